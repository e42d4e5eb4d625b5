# The real program in odd surroundings: no locale at all or the plain C
# locale, ten thousand arguments, arguments that are not UTF-8, a Wayland
# display named but missing, no session bus, no display, a display that
# does not answer, its window destroyed by another X client, and an X
# server that dies under it (also after 300 warnings from Qt and both
# dialogs opened: its own exit handler still runs first). It either comes up as usual or ends quickly
# with a non-zero exit code; it never hangs. Without a session bus it
# leaves nothing behind: no process, no file; with one (by its address, in
# the runtime folder, or registered on the X display) it uses it.
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh"

ulimit -c 0   # an abort must not leave a core file in the build tree

# A session bus this test starts ends with it, however the test ends.
bus_pid=
on_exit 'stop_pid "$bus_pid"'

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

# ---- the session bus ---------------------------------------------------------------

command -v dbus-launch >/dev/null && command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null ||
    fail "dbus-launch, dbus-daemon and dbus-send are needed (scripts/install-deps.sh installs them)"

# Processes whose environment holds this HOME: only the program's children
# and what they started carry it.
processes_with_home() {
    grep -lzx "HOME=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}

# No bus (no address, no socket in the runtime folder): libdbus would
# launch one through the X server, to outlive the program and write ~/.dbus.
# First thing in this X session: a bus launched once serves every later
# program on the same display, which would then launch nothing.
home=$WORK/home-without-bus
mkdir -p "$home"
odd_start env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" "$ZALMER"
close_and_check "no session bus"
left=$(processes_with_home "$home")
if [ -n "$left" ]; then
    flunk "no session bus: expected no process left behind; these outlive the program: $(ps -o pid=,args= -p ${left//$'\n'/,})"
    for pid in $left; do stop_pid "$pid"; done
fi
[ -e "$home/.dbus" ] && flunk "no session bus: expected nothing written to the home folder; found $(find "$home" | head -5 | tr '\n' ' ')"

# bus_client_pids ADDRESS: the process ids of the clients of the bus at ADDRESS.
bus_client_pids() {
    local name
    for name in $(DBUS_SESSION_BUS_ADDRESS=$1 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
        DBUS_SESSION_BUS_ADDRESS=$1 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            awk '/uint32/ {print $2}'
    done
}
program_on_bus() { bus_client_pids "$1" | grep -qx "$ZPID"; }

# A bus registered on the X display alone, as libdbus itself launches one
# (dbus-launch --autolaunch: no address, no socket in the runtime folder):
# the program finds it there and uses it, and starts no other.
home=$WORK/home-with-display-bus
mkdir -p "$home"
machine=$(cat /var/lib/dbus/machine-id 2>/dev/null || cat /etc/machine-id)
env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" dbus-launch --autolaunch="$machine" --sh-syntax >"$WORK/autolaunch" ||
    fail "session bus on the X display: dbus-launch --autolaunch failed"
address=$(sed -n "s/^DBUS_SESSION_BUS_ADDRESS='\(.*\)';\$/\1/p" "$WORK/autolaunch")
bus_pid=$(sed -n 's/^DBUS_SESSION_BUS_PID=\([0-9]*\);$/\1/p' "$WORK/autolaunch")
[ -n "$address" ] && [ -n "$bus_pid" ] || fail "session bus on the X display: dbus-launch said $(cat "$WORK/autolaunch")"
launched=$(processes_with_home "$home" | sort)
odd_start env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" "$ZALMER"
wait_for 10 program_on_bus "$address" ||
    flunk "session bus on the X display: expected the program among the clients of the bus; they are $(bus_client_pids "$address" | tr '\n' ' ')"
close_and_check "session bus on the X display"
left=$(processes_with_home "$home" | sort)
[ "$left" = "$launched" ] ||
    flunk "session bus on the X display: expected no process started besides the bus (${launched//$'\n'/ }); now there are ${left//$'\n'/ }"
for pid in $left; do stop_pid "$pid"; done
bus_pid=

# With a bus, by its address or by its socket in the runtime folder, the
# program uses it as ever: screen readers reach it there.
for where in address runtime-folder; do
    socket=$WORK/bus-$where
    [ "$where" = runtime-folder ] && socket=$XDG_RUNTIME_DIR/bus
    dbus-daemon --session --nofork --address="unix:path=$socket" >"$WORK/bus.log" 2>&1 &
    bus_pid=$!
    wait_for 5 test -S "$socket" || fail "session bus by $where: dbus-daemon did not start: $(cat "$WORK/bus.log")"
    if [ "$where" = address ]; then
        odd_start env DBUS_SESSION_BUS_ADDRESS="unix:path=$socket" "$ZALMER"
    else
        odd_start env -u DBUS_SESSION_BUS_ADDRESS "$ZALMER"
    fi
    wait_for 10 program_on_bus "unix:path=$socket" ||
        flunk "session bus by $where: expected the program among the clients of the bus; they are $(bus_client_pids "unix:path=$socket" | tr '\n' ' ')"
    close_and_check "session bus by $where"
    stop_pid "$bus_pid"
    bus_pid=
    rm -f "$socket"
done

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

# ---- a Wayland display named but missing --------------------------------------------

# Qt tries Wayland first and falls back to X11; what it said about the
# missing socket is no concern of the player's.
odd_start env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=no-such-socket "$ZALMER"
close_and_check "WAYLAND_DISPLAY naming no socket"
[ -s "$WORK/stderr" ] && flunk "WAYLAND_DISPLAY naming no socket: expected nothing on stderr; got: $(head -c 600 "$WORK/stderr")"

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

# start_with_clock: the program started, with its clock switched on and shown.
start_with_clock() {
    odd_start "$ZALMER"
    table_origin
    settings_open
    settings_choose classic on
    settings_accept
    wait_for 5 clock_shown || fail "expected the clock on the table after switching it on"
}

# ---- another X client destroys the main window ---------------------------------------

# As the Close button ends it: exit code 0, nothing said. With the clock
# running, the case where a program left behind would keep waking.
start_with_clock
xdotool windowclose "$MAIN_WIN" || fail "xdotool could not destroy window $MAIN_WIN"
wait_exit 10 || fail "main window destroyed by another client: expected the program to end within 10 s; it still runs"
[ "$EXIT_CODE" -eq 0 ] || flunk "main window destroyed by another client: expected exit code 0; got $EXIT_CODE"
[ -s "$WORK/stderr" ] && flunk "main window destroyed by another client: expected nothing on stderr; got: $(head -c 600 "$WORK/stderr")"
log "main window destroyed by another client: exit code $EXIT_CODE"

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
start_with_clock
settings_open
kill_x_server "X server killed under a dialog with the clock on"
xsession_stop

# After 300 warnings from Qt (a client message it does not know, each) and
# both dialogs opened and closed (what they make first is destroyed at
# exit): the program's exit handler still runs ahead of every static
# destructor, which late_destructors.so would tell.
[ -n "${ZALMER_LATE_DESTRUCTORS:-}" ] || fail "ZALMER_LATE_DESTRUCTORS (the library that tells static destructors) is not set"
x11_start
odd_start env LD_PRELOAD="$ZALMER_LATE_DESTRUCTORS" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$ZALMER"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/client_messages.py" "$MAIN_WIN" 300 ||
    fail "client_messages.py could not send to window $MAIN_WIN"
warned() { [ "$(grep -c 'Unhandled client message' "$WORK/stderr")" -ge 300 ]; }
wait_for 10 warned || fail "expected 300 warnings from Qt; stderr holds $(grep -c 'Unhandled client message' "$WORK/stderr")"
table_origin
settings_open
settings_accept
wait_for 5 settings_closed || fail "expected the settings dialog to close on OK"
menu_pick "$MENU_HELP" 1
wait_for 5 find_other_window "$ABOUT_TITLE" || fail "expected the About box within 5 s of Справка -> О пасьянсе"
close_by_keyboard "$OTHER_WIN"
about_closed() { [ -z "$(windows_titled "$ABOUT_TITLE")" ]; }
wait_for 5 about_closed || fail "expected the About box to close on alt+F4"
kill_x_server "X server killed after 300 warnings and both dialogs"
[ "$EXIT_CODE" -eq 1 ] || flunk "X server killed after 300 warnings and both dialogs: expected exit code 1; got $EXIT_CODE"
grep -q '^late_destructors:' "$WORK/stderr" &&
    flunk "X server killed after 300 warnings and both dialogs: $(grep -c '^late_destructors:' "$WORK/stderr") static destructor(s) ran before the program's exit handler"
[[ $(tail -n1 "$WORK/stderr") == "zalmer: the connection to the display "*" broke; the game ends" ]] ||
    flunk "X server killed after 300 warnings and both dialogs: expected the program's line last; stderr ends: $(tail -n3 "$WORK/stderr")"
finish
