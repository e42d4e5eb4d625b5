# Sourced by the scripts that run the packaged or built program in a real X
# session (tests/packaging/deb.sh, scripts/screenshot.sh): the X session of
# tests/x11/session.sh at 1024x768, with a private home.
#
#   x_session_start DIR    starts it; DIR holds the logs and settings
#   x_session_stop         ends it
#   x_wait_window REGEX [SECONDS]
#                          prints the id of the visible window whose title
#                          matches REGEX once it is mapped
#   x_frame_of ID          prints the id of the window manager's frame of ID

source "$(dirname "${BASH_SOURCE[0]}")/../x11/session.sh"

x_session_start() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/runtime"
    export LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    xsession_start "$dir" 1024x768
}

x_session_stop() {
    xsession_stop
}

x_visible_window() {
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && echo "$id"
}

x_wait_window() {
    local regex=$1 seconds=${2:-30}
    xsession_wait_for "$seconds" x_visible_window "$regex" && return 0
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
