# Sourced by the scripts that run the real program in a real X session:
# an Xvfb on a free display with openbox managing its windows, both private
# to the caller and ended by x_session_stop.
#
#   x_session_start DIR    starts them; DIR holds their logs and settings
#   x_session_stop         ends them
#   x_wait_window REGEX [SECONDS]
#                          prints the id of the visible window whose title
#                          matches REGEX once it is mapped
#   x_frame_of ID          prints the id of the window manager's frame of ID

XVFB_PID=""
OPENBOX_PID=""

x_session_start() {
    local dir=$1 i
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/runtime"
    export LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    # Xvfb picks a display nobody uses and writes its number once it listens.
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for ((i = 0; i < 100; i++)); do
        [ -s "$dir/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || { cat "$dir/xvfb.log" >&2; return 1; }
        sleep 0.1
    done
    [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$dir/display")"
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    # openbox is managing once it has announced itself on the root window.
    for ((i = 0; i < 100; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "openbox did not start on $DISPLAY" >&2
    cat "$dir/openbox.log" >&2
    return 1
}

x_session_stop() {
    [ -n "$OPENBOX_PID" ] && kill "$OPENBOX_PID" 2>/dev/null && wait "$OPENBOX_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    OPENBOX_PID=""
    XVFB_PID=""
    return 0
}

x_wait_window() {
    local regex=$1 seconds=${2:-30} i id
    for ((i = 0; i < seconds * 10; i++)); do
        id=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "no window titled /$regex/ within ${seconds}s" >&2
    return 1
}

x_frame_of() {
    local id=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while :; do
        parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ {print $4}')
        [ -z "$parent" ] || [ "$parent" = "$root" ] && break
        id=$parent
    done
    echo "$id"
}
