# The accessibility bus stops answering, answers again, then dies, while a
# screen reader's listener has Qt's bridge hand every key to it, and with
# Qt's warnings switched off (QT_LOGGING_RULES, a common setting: the watch
# asks the bus itself). The game still takes every key at once and says so
# once for each failure on stderr; the keys held for a bus that no longer
# reads cost it no memory each; once the bus answers again, the bridge has
# the keys again.
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../x11/atspi.sh"

KEYS=800              # pressed while the bus is frozen
MAX_GROWTH_KB=400     # the bridge's queue took about 2 kB a key

x11_start
a11y_start

# A listener, as a screen reader registers one: only then does the bridge
# send the keys to the bus.
"$ATSPI_PYTHON" -c '
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
pyatspi.Registry.start()
' >"$WORK/listener.log" 2>&1 &
A11Y_PIDS+=($!)
listener_registered() {
    dbus-send --bus="$A11Y_BUS" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
        org.a11y.atspi.Registry.GetRegisteredEvents 2>/dev/null | grep -qi 'StateChanged:Focused'
}
wait_for 10 listener_registered || fail "the AT-SPI listener did not register: $(cat "$WORK/listener.log")"

ZALMER_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "QT_LOGGING_RULES=*.warning=false")
zalmer_start

# press_many N KEY: N presses of KEY on the main window.
press_many() {
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=("$2"); done
    activate "$MAIN_WIN"
    xdotool key --delay 2 "${keys[@]}" || fail "xdotool could not press $2 $1 times"
}

# deal_seen WHAT: D deals three cards; the lower piles change within 10 s.
deal_seen() {
    grab_main
    table_state
    local before="${SIG_LOW[*]}"
    key_to "$MAIN_WIN" d
    lower_changed() { grab_main && table_state && [ "${SIG_LOW[*]}" != "$before" ]; }
    wait_for 10 lower_changed || fail "$1: expected D to deal three cards within 10 s; the lower piles stay as they were"
    log "$1: D dealt"
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$ZPID/status"; }
lost_keys_told() { grep -c '^zalmer: the accessibility bus does not answer' "$WORK/zalmer.log"; }

# The keys the bridge hands to the bus, as the bus sees them.
dbus-monitor --address "$A11Y_BUS" "type='method_call',member='NotifyListenersSync'" >"$WORK/monitor.log" 2>&1 &
A11Y_PIDS+=($!)
# F12 (key symbol 0xffc9), which the game leaves alone, is the bridge's
# probe: the keys held while the bus was frozen reach it when it thaws.
bridge_calls() { grep -c 'int32 65481' "$WORK/monitor.log"; }
monitor_ready() { grep -q 'NameAcquired\|signal' "$WORK/monitor.log"; }
wait_for 5 monitor_ready || fail "dbus-monitor did not start on the AT-SPI bus: $(cat "$WORK/monitor.log")"

# bridge_takes_keys WHAT: F12, pressed until the bus sees the bridge hand it
# on, within 10 s.
bridge_takes_keys() {
    local before
    before=$(bridge_calls)
    bridge_called() { key_to "$MAIN_WIN" F12 && [ "$(bridge_calls)" -gt "$before" ]; }
    wait_for 10 bridge_called || fail "$1: expected the bridge to hand the keys to the bus; it sent none in 10 s"
    log "$1: the bridge hands the keys to the bus"
}

deal_seen "bus answering"
bridge_takes_keys "bus answering"
[ "$(lost_keys_told)" -eq 0 ] || fail "expected no complaint while the bus answers; got: $(head -c 600 "$WORK/zalmer.log")"

a11y_daemon=$(pgrep -P "${A11Y_PIDS[1]}" -x dbus-daemon | head -1)
[ -n "$a11y_daemon" ] || fail "no dbus-daemon under the AT-SPI bus launcher (pid ${A11Y_PIDS[1]})"

# ---- the bus stops answering: its daemon stopped -------------------------------

kill -STOP "$a11y_daemon"
key_to "$MAIN_WIN" Escape   # nothing to drop: the game does nothing with it
lost_key_told() { [ "$(lost_keys_told)" -ge 1 ]; }
wait_for 5 lost_key_told || fail "expected the frozen bus told on stderr within 5 s; got: $(head -c 600 "$WORK/zalmer.log")"
rss_before=$(rss_kb)
press_many "$KEYS" Escape
deal_seen "bus frozen, after $KEYS keys"
rss_after=$(rss_kb)
growth=$((rss_after - rss_before))
log "bus frozen: resident memory $rss_before kB before $KEYS keys, $rss_after kB after"
[ "$growth" -le "$MAX_GROWTH_KB" ] ||
    flunk "bus frozen: expected at most $MAX_GROWTH_KB kB more memory after $KEYS keys; it grew by $growth kB ($((growth * 1024 / KEYS)) bytes a key)"

told=$(lost_keys_told)
[ "$told" -eq 1 ] ||
    flunk "bus frozen: expected the lost keys told once on stderr; $told lines say so: $(head -c 600 "$WORK/zalmer.log" | tr '\n' ' ')"

# ---- the bus answers again ------------------------------------------------------------

kill -CONT "$a11y_daemon"
bridge_takes_keys "bus answering again"
deal_seen "bus answering again"

# ---- the bus dies ---------------------------------------------------------------------

kill -KILL "$a11y_daemon"
press_many 50 Escape
deal_seen "bus dead"
told_again() { [ "$(lost_keys_told)" -gt "$told" ]; }
wait_for 5 told_again || true
told=$(($(lost_keys_told) - told))
[ "$told" -eq 1 ] ||
    flunk "bus dead: expected the lost keys told once more on stderr; $told more lines say so: $(tail -c 600 "$WORK/zalmer.log" | tr '\n' ' ')"

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4 with its accessibility bus gone"
[ "$EXIT_CODE" -eq 0 ] || flunk "expected exit code 0; got $EXIT_CODE"
finish
