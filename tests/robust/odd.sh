# The real program in odd surroundings: no locale at all or the plain C
# locale, ten thousand arguments, arguments that are not UTF-8, no display,
# a display that does not answer, and an X server that dies under it. It
# either comes up as usual or ends quickly with a non-zero exit code; it
# never hangs.
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh"

ulimit -c 0   # an abort must not leave a core file in the build tree

# odd_start COMMAND...: starts the program through COMMAND (env settings and
# arguments around "$ZALMER"), its stderr kept apart, and waits for its
# window, found by the Cyrillic part of its title.
odd_start() {
    : >"$WORK/zalmer.log"
    : >"$WORK/stderr"
    "$@" >"$WORK/zalmer.log" 2>"$WORK/stderr" &
    ZPID=$!
    wait_for 20 titled_window ||
        fail "expected a visible window found by the title 'Залмер' within 20 s; none appeared"
}

titled_window() {
    zalmer_running || fail "the program ended before showing its window: $(head -c 2000 "$WORK/stderr")"
    local w
    w=$(xdotool search --onlyvisible --pid "$ZPID" --name 'Залмер' 2>/dev/null | head -1)
    [ -n "$w" ] || return 1
    MAIN_WIN=$w
    local name
    name=$(xdotool getwindowname "$w")
    [ "$name" = "$MAIN_TITLE" ] || fail "expected the title '$MAIN_TITLE'; the window is titled '$name'"
}

# close_and_check WHAT: alt+F4 ends the program with exit code 0.
close_and_check() {
    close_by_keyboard "$MAIN_WIN"
    wait_exit 10 || fail "$1: expected the program to end within 10 s of alt+F4"
    [ "$EXIT_CODE" -eq 0 ] || fail "$1: expected exit code 0 after closing the window; got $EXIT_CODE"
    [ -s "$WORK/stderr" ] && log "$1: stderr: $(head -c 600 "$WORK/stderr" | tr '\n' ' ')"
    log "$1: pass"
}

# run_quick SECONDS COMMAND...: runs the program to its end in the background,
# at most SECONDS; sets EXIT_CODE, or fails when it is still running.
run_quick() {
    local limit=$1
    shift
    : >"$WORK/stderr"
    "$@" >"$WORK/zalmer.log" 2>"$WORK/stderr" &
    ZPID=$!
    wait_exit "$limit" || fail "expected the program to end within $limit s (${*:1:6}); it still runs"
}

x11_start

# ---- locales -------------------------------------------------------------------

odd_start env -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE "$ZALMER"
close_and_check "LANG and LC_ALL unset"

odd_start env -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE LANG=C LC_ALL=C "$ZALMER"
close_and_check "LANG=C LC_ALL=C"

# ---- the command line ------------------------------------------------------------

many=()
for ((i = 0; i < 10000; i++)); do
    many+=("--argument-$i")
done
many[5000]=$(printf 'x%.0s' $(seq 1 100000))   # one of 100 000 bytes
odd_start "$ZALMER" "${many[@]}"
close_and_check "10 000 arguments"

odd_start "$ZALMER" $'\xff\xfe' $'caf\xe9' $'\xc0\x80' $'\xed\xa0\x80' $'\xf4\x90\x80\x80' $'-\x80' $'\xd0'
close_and_check "arguments that are not UTF-8"

# ---- no display -------------------------------------------------------------------

run_quick 5 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ZALMER"
[ "$EXIT_CODE" -ne 0 ] || flunk "no display: expected a non-zero exit code; got 0"
lines=$(wc -l <"$WORK/stderr")
chars=$(wc -c <"$WORK/stderr")
if [ "$lines" -ne 1 ] || [ "$(tail -c 1 "$WORK/stderr" | od -An -c | tr -d ' ')" != '\n' ]; then
    flunk "no display: expected exactly one line on stderr; got $lines line(s), $chars bytes: $(head -c 600 "$WORK/stderr")"
elif ! grep -qi 'display' "$WORK/stderr"; then
    flunk "no display: expected the line on stderr to say that there is no display; it says: $(cat "$WORK/stderr")"
fi
[ -s "$WORK/zalmer.log" ] && flunk "no display: expected nothing on stdout; got: $(head -c 300 "$WORK/zalmer.log")"
log "no display: exit code $EXIT_CODE, stderr: $(cat "$WORK/stderr")"

# A display that nobody serves: a quick end with a non-zero code.
for ((n = 60000; n < 60100; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
run_quick 5 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$n "$ZALMER"
[ "$EXIT_CODE" -ne 0 ] || flunk "display :$n without a server: expected a non-zero exit code; got 0"
log "display :$n without a server: exit code $EXIT_CODE, $(wc -l <"$WORK/stderr") line(s) on stderr"

# ---- the X server dies under it ------------------------------------------------------

# kill_x_server WHAT: kills the X server and expects the program to end
# within 5 s.
kill_x_server() {
    kill -KILL "$XSESSION_XVFB_PID"
    wait "$XSESSION_XVFB_PID" 2>/dev/null
    XSESSION_XVFB_PID=
    xsession_record_pids
    wait_exit 5 || fail "$1: expected the program to end within 5 s of the X server's death; it still runs"
    [ "$EXIT_CODE" -ne 0 ] || flunk "$1: expected a non-zero exit code once the X server died; got 0"
    log "$1: the program ended with exit code $EXIT_CODE; stderr: $(head -c 600 "$WORK/stderr" | tr '\n' ' ')"
}

# With the table alone on the screen.
odd_start "$ZALMER"
kill_x_server "X server killed under the table"
xsession_stop

# With the clock ticking and the settings dialog open over the table.
x11_start
odd_start "$ZALMER"
table_origin
settings_open
settings_choose classic on
settings_accept
wait_for 5 clock_shown || fail "expected the clock on the table after switching it on"
settings_open
kill_x_server "X server killed under a dialog with the clock on"
finish
