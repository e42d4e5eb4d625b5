# Start-up beside what does not answer or fails on its own: a session bus
# whose daemon is stopped, for good or for a moment; buses that never finish
# the handshake, at every form of address (a list, TCP, an abstract socket,
# escaped bytes; silent from the start or after the first authentication
# line); an accessibility bus stopped while a screen reader's settings ask
# for it; a compositor socket that hangs up at once; a library that writes
# its reason and aborts while the display is opened. The window comes
# (within 10 s, with one line saying what was left out), or the program
# ends with what the failing part said still on stderr.
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../x11/atspi.sh"

ulimit -c 0   # an abort must not leave a core file in the build tree

# window_within SECONDS WHAT: the program's window shows within SECONDS.
window_within() {
    : >"$WORK/zalmer.log"
    "${XSESSION_TIE[@]}" env "${ZALMER_ENV[@]}" "$ZALMER" >"$WORK/zalmer.log" 2>&1 &
    ZPID=$!
    record_pids
    wait_for "$1" find_main_window ||
        fail "$2: expected the window within $1 s; none came (stderr: $(head -c 600 "$WORK/zalmer.log"))"
    log "$2: window $MAIN_WIN; stderr: $(tr '\n' '|' <"$WORK/zalmer.log")"
}

close_and_check() {
    close_by_keyboard "$MAIN_WIN"
    wait_exit 10 || fail "$1: expected the program to end within 10 s of alt+F4"
    [ "$EXIT_CODE" -eq 0 ] || flunk "$1: expected exit code 0 after closing the window; got $EXIT_CODE"
}

x11_start

# ---- a session bus that does not answer -----------------------------------------

"${XSESSION_TIE[@]}" dbus-daemon --session --nofork --address="unix:path=$WORK/frozen-bus" >"$WORK/bus.log" 2>&1 &
frozen=$!
on_exit "stop_pid $frozen"
wait_for 5 test -S "$WORK/frozen-bus" || fail "dbus-daemon did not start: $(cat "$WORK/bus.log")"
kill -STOP "$frozen"
on_exit "kill -CONT $frozen 2>/dev/null"
ZALMER_ENV=(DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/frozen-bus")
window_within 10 "session bus stopped"
grep -q '^zalmer: the session bus .* does not answer; the game starts without it$' "$WORK/zalmer.log" ||
    flunk "session bus stopped: expected the one line about the session bus; stderr: $(cat "$WORK/zalmer.log")"
close_and_check "session bus stopped"
kill -CONT "$frozen"

# Buses that never finish the handshake, at each form of bus address libdbus
# reads: the window comes at once, with the one line.
# quiet_bus MODE WHERE: tests/robust/quiet_bus.py started; sets QUIET_ADDRESS.
quiet_buses=0
quiet_bus() {
    local told=$WORK/quiet-address-$((++quiet_buses))
    "${XSESSION_TIE[@]}" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/quiet_bus.py" "$1" "$2" \
        >"$told" 2>"$WORK/quiet.log" &
    on_exit "stop_pid $!"
    wait_for 5 test -s "$told" || fail "quiet_bus.py $1 $2 did not start: $(cat "$WORK/quiet.log")"
    QUIET_ADDRESS=$(head -1 "$told")
}
# quiet_start WHAT ADDRESS: the window within 5 s and the one line; closed.
quiet_start() {
    ZALMER_ENV=(DBUS_SESSION_BUS_ADDRESS="$2")
    window_within 5 "$1"
    grep -qxF "zalmer: the session bus ($2) does not answer; the game starts without it" "$WORK/zalmer.log" ||
        flunk "$1: expected the one line about the session bus at $2; stderr: $(cat "$WORK/zalmer.log")"
    close_and_check "$1"
}
quiet_bus silent "path:$WORK/mute-bus"
mute=$QUIET_ADDRESS
quiet_start "a socket that takes connections and never reads" "$mute"
quiet_start "a list whose first entry is gone" "unix:path=$WORK/gone;$mute"
quiet_start "the socket's path with escaped bytes" "unix:path=${WORK//\//%2f}%2fmute-bus"
quiet_bus silent tcp
quiet_start "a TCP port that never answers" "$QUIET_ADDRESS"
quiet_bus after-auth "abstract:zalmer-quiet-$$"
quiet_start "a bus that answers the first authentication line, then falls silent" "$QUIET_ADDRESS"

# ---- an accessibility bus that does not answer at start-up ------------------------

a11y_start
a11y_daemon=$(pgrep -P "${A11Y_PIDS[1]}" -x dbus-daemon | head -1)
[ -n "$a11y_daemon" ] || fail "no dbus-daemon under the AT-SPI bus launcher (pid ${A11Y_PIDS[1]})"
kill -STOP "$a11y_daemon"
on_exit "kill -CONT $a11y_daemon 2>/dev/null"
ZALMER_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
window_within 10 "accessibility bus stopped"
grep -q '^zalmer: the accessibility bus .*does not answer' "$WORK/zalmer.log" ||
    flunk "accessibility bus stopped: expected a line about the accessibility bus; stderr: $(cat "$WORK/zalmer.log")"
close_and_check "accessibility bus stopped"
kill -CONT "$a11y_daemon"

# And with the bus answering, a screen reader still reaches the game.
window_within 10 "accessibility bus answering"
in_tree() { atspi_query extents frame "$MAIN_TITLE" >/dev/null 2>&1; }
wait_for 10 in_tree || flunk "accessibility bus answering: the game is not in the AT-SPI tree"
[ -s "$WORK/zalmer.log" ] && flunk "accessibility bus answering: expected nothing on stderr; got $(head -c 300 "$WORK/zalmer.log")"
close_and_check "accessibility bus answering"

# The session bus stopped for a moment while the game starts: the window
# comes as soon as the bus answers, and screen readers find the game.
session_daemon=${A11Y_PIDS[0]}
kill -STOP "$session_daemon"
on_exit "kill -CONT $session_daemon 2>/dev/null"
ZALMER_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
(sleep 0.45 && kill -CONT "$session_daemon") &
window_within 3 "session bus stopped for 450 ms"
kill -CONT "$session_daemon"
wait_for 10 in_tree ||
    flunk "session bus stopped for 450 ms: the game is not in the AT-SPI tree; stderr: $(cat "$WORK/zalmer.log")"
close_and_check "session bus stopped for 450 ms"
a11y_stop
unset DBUS_SESSION_BUS_ADDRESS

# ---- a compositor socket that hangs up --------------------------------------------

"${XSESSION_TIE[@]}" python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8)
while True:
    c = s.accept()[0]; c.recv(4096); c.close()' "$XDG_RUNTIME_DIR/hangs-up" &
hangs=$!
on_exit "stop_pid $hangs"
wait_for 5 test -S "$XDG_RUNTIME_DIR/hangs-up" || fail "no hanging-up socket"
# It reads the first request and hangs up: Qt ends the program itself.
for platform in wayland wayland "wayland;xcb"; do
    "${XSESSION_TIE[@]}" env QT_QPA_PLATFORM="$platform" WAYLAND_DISPLAY=hangs-up "$ZALMER" >"$WORK/zalmer.log" 2>&1 &
    ZPID=$!
    wait_exit 10 || fail "compositor hanging up: expected the program to end within 10 s"
    log "compositor hanging up ($platform): exit code $EXIT_CODE; stderr: $(tr '\n' '|' <"$WORK/zalmer.log")"
    [ "$EXIT_CODE" -eq 1 ] || flunk "compositor hanging up ($platform): expected exit code 1; got $EXIT_CODE"
    grep -q 'Wayland' "$WORK/zalmer.log" ||
        flunk "compositor hanging up ($platform): expected a line about the Wayland connection on stderr; got: $(cat "$WORK/zalmer.log")"
done

# ---- a library that writes its reason and aborts while the display opens -------------

[ -n "${ZALMER_XOPEN_ABORTS:-}" ] || fail "ZALMER_XOPEN_ABORTS (the library that aborts in XOpenDisplay) is not set"
# (A sanitizer build lets the library come before its runtime.)
"${XSESSION_TIE[@]}" env LD_PRELOAD="$ZALMER_XOPEN_ABORTS" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$ZALMER" >"$WORK/zalmer.log" 2>&1 &
ZPID=$!
wait_exit 10 || fail "library aborting: expected the program to end within 10 s"
log "library aborting: exit code $EXIT_CODE; stderr: $(tr '\n' '|' <"$WORK/zalmer.log")"
[ "$EXIT_CODE" -ne 0 ] || flunk "library aborting: expected a non-zero exit code"
grep -qx 'xopen_aborts: this display cannot be opened here' "$WORK/zalmer.log" ||
    flunk "library aborting: expected the library's own line on stderr; got $(head -c 300 "$WORK/zalmer.log")"
finish
