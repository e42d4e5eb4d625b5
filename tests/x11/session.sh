# shellcheck shell=bash
# The one X session of every script that runs the real program on a real
# X server: the tests in tests/x11, tests/robust and tests/wayland, the
# package test, the README's screenshots and the benchmarks. An Xvfb on a
# display nobody uses and openbox managing it, both private to the caller;
# or the X server alone. Sourced (bash); safe under `set -euo pipefail`.
#
#   xsession_start DIR [WIDTHxHEIGHT [Xvfb option...]]
#       starts them (1280x1024 unless told, 24 bits) and returns once the
#       session is ready; DIR gets xvfb.log, openbox.log and xsession.pids
#       (their process ids while they run). Exports DISPLAY, sets
#       XSESSION_XVFB_PID and XSESSION_WM_PID. On failure says why on stderr
#       and returns non-zero.
#   xsession_start_server DIR [WIDTHxHEIGHT [Xvfb option...]]
#       the same without a window manager: the X server alone, returned
#       once it listens (for a compositor that runs on X, or a server that
#       refuses clients without its cookie).
#   xsession_stop
#       ends them, by process id.
#   xsession_wait_for SECONDS COMMAND...
#       runs COMMAND every 0.1 s until it succeeds; false once the time is
#       up, or at once when COMMAND returns 125 (no point in waiting).
#   stop_pid PID
#       ends one process the caller started: politely, then firmly.
#   xsession_isolate SCRIPT [ARG...]
#       runs SCRIPT again (with bash) as the first process of a process
#       namespace of its own, unless it already runs in one; see below.
#   XSESSION_TIE
#       the prefix that ties a child to the shell that starts it.
#
# Ready means: openbox has announced itself on the root window
# (_NET_SUPPORTING_WM_CHECK), and a probe window has been mapped inside an
# openbox frame and has gone again. openbox announces itself before it
# handles every window: one mapped in its first moments can stay unmanaged
# (and unmapped), so the probe is repeated until one is framed.
#
# Must not be called inside $( ): the processes must be children of the
# caller's shell, which waits for them.

XSESSION_DIR=
XSESSION_XVFB_PID=
XSESSION_WM_PID=
XSESSION_PROBE_PID=
XSESSION_PROBE_SECONDS=3
XSESSION_PROBE_TRIES=5

# Every process the session starts is tied to the shell that starts it:
# the kernel sends it SIGKILL when that shell ends, however it ends (a
# time-out's SIGKILL included). Start children straight from the test's
# shell, not from a subshell, for the tie to reach them.
XSESSION_TIE=(setpriv --pdeathsig KILL)

# A test runs as the first process of a process namespace of its own
# (--kill-child: the namespace goes when the `unshare` that CTest started is
# killed). When the first process ends, the kernel ends every process left
# in the namespace, those started by the test's children included (the
# AT-SPI launcher's bus, a screen reader's helpers). With /proc mounted
# afresh, what runs there sees no process outside: a screen reader started
# by the test finds no other and ends none. As a user, a user namespace
# maps the user to itself. Where no namespace can be had the test runs as
# it is, with its children tied to it and ZALMER_ISOLATED=none.
xsession_isolate() {
    [ -z "${ZALMER_ISOLATED:-}" ] || return 0
    local ns=(--pid --fork --mount-proc --kill-child=KILL)
    [ "$(id -u)" -eq 0 ] || ns=(--map-current-user "${ns[@]}")
    if command -v unshare >/dev/null 2>&1 && unshare "${ns[@]}" true 2>/dev/null; then
        ZALMER_ISOLATED=pid exec unshare "${ns[@]}" bash "$@"
    fi
    export ZALMER_ISOLATED=none
    echo "X session: no process namespace (unshare ${ns[*]} failed); the test's processes are tied to its shell only" >&2
}

# xsession_pointer_to X Y (root): moves the pointer there and makes sure it
# arrived; false when it did not. --sync waits for the move to arrive, and
# long or forever when there is nothing to move (the same place clicked
# again), hence the check first and the time limit.
xsession_pointer_to() {
    local try
    for try in 1 2 3 4 5; do
        [ "$(xsession_pointer_at)" = "$1 $2" ] && return 0
        timeout 5 xdotool mousemove --sync "$1" "$2" 2>/dev/null
    done
    return 1
}
xsession_pointer_at() { xdotool getmouselocation --shell 2>/dev/null | awk -F= '/^[XY]=/ {printf "%s%s", sep, $2; sep = " "}'; }

xsession_now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

xsession_wait_for() {
    local limit=$1
    shift
    local deadline=$(($(xsession_now_ms) + ${limit%.*} * 1000))
    while :; do
        "$@" && return 0
        [ $? -ne 125 ] || return 1
        [ "$(xsession_now_ms)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

stop_pid() {
    local pid=${1:-} i
    [ -n "$pid" ] || return 0
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        for ((i = 0; i < 30; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    return 0
}

xsession_record_pids() {
    [ -n "$XSESSION_DIR" ] || return 0
    echo "$XSESSION_XVFB_PID $XSESSION_WM_PID $XSESSION_PROBE_PID" >"$XSESSION_DIR/xsession.pids"
}

xsession_fail() {
    echo "X session: $*" >&2
    return 1
}

xsession_display_known() {
    kill -0 "$XSESSION_XVFB_PID" 2>/dev/null || return 125
    grep -q '^[0-9][0-9]*$' "$XSESSION_DIR/display"
}

xsession_wm_announced() {
    kill -0 "$XSESSION_WM_PID" 2>/dev/null || return 125
    # (A here-string, not a pipe: grep -q may leave before xprop has
    # written, and pipefail would count xprop's broken pipe.)
    grep -q 'window id' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"
}

# The probe window W (client window, found by its title) is viewable,
# inside a frame (its parent is not the root window) and carries the
# frame's extents.
xsession_probe_framed() {
    local title=$1 w info
    w=$(xdotool search --name "^$title\$" 2>/dev/null | head -1)
    [ -n "$w" ] || return 1
    info=$(xwininfo -tree -id "$w" 2>/dev/null) || return 1
    grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$w" 2>/dev/null)" || return 1
    [ "$(awk '/Parent window id:/ {print $4}' <<<"$info")" != "$(awk '/Root window id:/ {print $4}' <<<"$info")" ] ||
        return 1
    grep -q '=' <<<"$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null)"
}

xsession_probe_gone() {
    ! xdotool search --name "^$1\$" >/dev/null 2>&1
}

# One probe: maps a small window, waits for its frame, closes it and waits
# until it has gone. False when openbox did not frame it in time.
xsession_probe() {
    local title=xsession-probe-$$-$1 status=0
    "${XSESSION_TIE[@]}" xmessage -title "$title" -geometry +0+0 probe >/dev/null 2>&1 &
    XSESSION_PROBE_PID=$!
    xsession_record_pids
    xsession_wait_for "$XSESSION_PROBE_SECONDS" xsession_probe_framed "$title" || status=1
    stop_pid "$XSESSION_PROBE_PID"
    XSESSION_PROBE_PID=
    xsession_record_pids
    xsession_wait_for "$XSESSION_PROBE_SECONDS" xsession_probe_gone "$title" ||
        xsession_fail "the probe window '$title' stays after its client ended" || status=1
    return $status
}

xsession_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            xsession_fail "$tool is missing (scripts/install-deps.sh installs it)" || return 1
    done
}

xsession_start_server() {
    local dir=$1 size=${2:-1280x1024}
    shift $(($# < 2 ? $# : 2))
    xsession_need Xvfb setpriv || return 1
    xsession_stop
    mkdir -p "$dir"
    XSESSION_DIR=$dir

    # Xvfb picks a free display number and writes it once it listens.
    # -noreset: an X server resets when its last client leaves, and while it
    # does it refuses new ones; the session's own probes (xprop, the probe
    # window) are such clients, and openbox or the program, coming just
    # after one, would find the display closed.
    : >"$dir/display"
    "${XSESSION_TIE[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    XSESSION_XVFB_PID=$!
    xsession_record_pids
    xsession_wait_for 15 xsession_display_known ||
        xsession_fail "Xvfb did not report a display within 15 s: $(tail -5 "$dir/xvfb.log")" || return 1
    DISPLAY=:$(head -1 "$dir/display")
    export DISPLAY
}

# openbox running and announced on the session's display; 125 (no point in
# waiting) once it has ended.
xsession_wm_up() {
    kill -0 "$XSESSION_WM_PID" 2>/dev/null || return 125
    xsession_wm_announced
}

xsession_start() {
    local dir=$1 try
    xsession_need Xvfb openbox xdotool xwininfo xprop xmessage || return 1
    xsession_start_server "$@" || return 1
    xsession_wait_for 10 xprop -root _NET_NOTHING >/dev/null 2>&1 ||
        xsession_fail "the X server on $DISPLAY does not answer" || return 1
    "${XSESSION_TIE[@]}" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    XSESSION_WM_PID=$!
    xsession_record_pids
    xsession_wait_for 15 xsession_wm_up || {
        if kill -0 "$XSESSION_WM_PID" 2>/dev/null; then
            xsession_fail "openbox did not announce itself on $DISPLAY within 15 s: $(tail -5 "$dir/openbox.log")"
        else
            xsession_fail "openbox ended on $DISPLAY: $(tail -5 "$dir/openbox.log")"
        fi
        return 1
    }
    for ((try = 1; try <= XSESSION_PROBE_TRIES; try++)); do
        xsession_probe "$try" && return 0
        kill -0 "$XSESSION_WM_PID" 2>/dev/null ||
            xsession_fail "openbox ended: $(tail -5 "$dir/openbox.log")" || return 1
        echo "X session: openbox on $DISPLAY has not framed probe window $try within ${XSESSION_PROBE_SECONDS} s" >&2
    done
    xsession_fail "openbox on $DISPLAY does not manage new windows ($XSESSION_PROBE_TRIES probe windows stayed unframed)"
}

xsession_stop() {
    stop_pid "$XSESSION_PROBE_PID"
    stop_pid "$XSESSION_WM_PID"
    stop_pid "$XSESSION_XVFB_PID"
    XSESSION_PROBE_PID=
    XSESSION_WM_PID=
    XSESSION_XVFB_PID=
    xsession_record_pids
    return 0
}

# xsession_scratch: a scratch folder ($work) with a private runtime folder
# and a home, gone with the X session when the script ends.
xsession_scratch() {
    work=$(mktemp -d)
    trap 'xsession_stop; rm -rf "$work"' EXIT
    mkdir -p "$work/runtime" "$work/home"
    chmod 700 "$work/runtime"
}
