# A minute of the real program with the clock on: the clock ticks every
# millisecond, so whatever a tick leaks or writes shows here. Resident memory
# must not grow by more than 2 MB between 5 s after the clock was switched
# on and the end, nothing may appear on stderr, and the program must end
# with exit code 0 when its window is closed.
#
# ZALMER_SOAK_SECONDS sets the length of the run (60 by default).
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh"

SOAK_SECONDS=${ZALMER_SOAK_SECONDS:-60}
ALLOWED_GROWTH_KB=2048

x11_start

# The program's stderr on its own; stdout goes to the harness's log.
: >"$WORK/zalmer.log"
: >"$WORK/stderr"
"$ZALMER" >"$WORK/zalmer.log" 2>"$WORK/stderr" &
ZPID=$!
wait_for 20 find_main_window ||
    fail "expected a visible window titled '$MAIN_TITLE' within 20 s; none appeared"
table_origin

rss_kb() {
    awk '/^VmRSS:/ {print $2}' "/proc/$ZPID/status" 2>/dev/null
}

# Настройки -> Часы: Включить -> OK.
settings_open
settings_choose classic on
settings_accept
pointer_away

# The clock writes the date and time in white at the bottom right.
wait_for 5 clock_shown || fail "expected the clock in white at the bottom right of the table after switching it on"
log "clock on"

sleep 5
zalmer_running || fail "the program ended 5 s after the clock was switched on"
start_rss=$(rss_kb)
log "resident memory 5 s after switching the clock on: $start_rss kB"
peak_rss=$start_rss
for ((elapsed = 5; elapsed < SOAK_SECONDS; elapsed += 5)); do
    sleep 5
    zalmer_running || fail "the program ended ${elapsed} s into the run with the clock on"
    now_rss=$(rss_kb)
    [ "$now_rss" -gt "$peak_rss" ] && peak_rss=$now_rss
done
end_rss=$(rss_kb)
log "resident memory after ${SOAK_SECONDS} s: $end_rss kB (peak $peak_rss kB)"
clock_shown || fail "expected the clock still on the table after ${SOAK_SECONDS} s"

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4 on its window"

[ $((end_rss - start_rss)) -le $ALLOWED_GROWTH_KB ] ||
    flunk "resident memory grew from $start_rss kB to $end_rss kB with the clock on (more than $ALLOWED_GROWTH_KB kB)"
[ "$EXIT_CODE" -eq 0 ] || flunk "expected exit code 0 after closing the window; got $EXIT_CODE"
if [ -s "$WORK/stderr" ]; then
    flunk "expected nothing on stderr; the program wrote: $(head -c 2000 "$WORK/stderr")"
fi
finish
