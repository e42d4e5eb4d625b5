#!/usr/bin/env bash
# The real program on a Wayland session: weston's headless backend, at output
# scale 1 and then 2. DISPLAY names an X display nobody serves, so the game
# comes up only if Qt takes its native Wayland platform. At each scale the
# table must show the generated 1x or 2x pictures pixel for pixel at every
# pile place and keep its fixed width, and the program must say nothing: it
# leaves the placing of its window to the compositor.
#
# weston's headless backend has no input devices, so nothing is clicked
# here; tests/wayland/sway.sh plays the game on sway.
#
# Usage: weston.sh ZALMER TABLE_CHECK ILIST_DIR; the screenshots are kept in
# ${ZALMER_BINARY_DIR:-.}/wayland-shots/.
set -euo pipefail
# shellcheck source=tests/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
# Its own process namespace: nothing it starts outlives it (session.sh).
xsession_isolate "${BASH_SOURCE[0]}" "$@"
zalmer=$1
table_check=$2
ilist=$3
shots=${ZALMER_BINARY_DIR:-$PWD}/wayland-shots
mkdir -p "$shots"
export LC_ALL=C.UTF-8

work=$(mktemp -d)
weston_pid=""
zalmer_pid=""
cleanup() {
    stop_pid "$zalmer_pid"
    stop_pid "$weston_pid"
    rm -rf "$work"
}
trap cleanup EXIT

# An X display number with no server behind it.
for ((x = 60100; x < 60200; x++)); do
    [ -e "/tmp/.X11-unix/X$x" ] || [ -e "/tmp/.X$x-lock" ] || break
done

# run_at_scale SCALE: one weston, one game, one checked screenshot.
run_at_scale() {
    local scale=$1
    local dir=$work/scale-$scale socket i shot=""
    socket=zalmer-test-$$-$scale
    mkdir -p "$dir/runtime" "$dir/home" "$dir/grab"
    chmod 700 "$dir/runtime"
    XDG_RUNTIME_DIR=$dir/runtime "${XSESSION_TIE[@]}" weston --backend=headless-backend.so --use-pixman \
        --width=1280 --height=1024 --scale="$scale" --debug --socket="$socket" \
        >"$dir/weston.log" 2>&1 &
    weston_pid=$!
    for ((i = 0; i < 100; i++)); do
        [ -S "$dir/runtime/$socket" ] && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$dir/runtime/$socket" ]; then
        cat "$dir/weston.log" >&2
        flunk "scale $scale: weston did not start"
        return
    fi

    "${XSESSION_TIE[@]}" env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
        HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" WAYLAND_DISPLAY="$socket" DISPLAY=":$x" \
        "$zalmer" >"$dir/zalmer.log" 2>&1 &
    zalmer_pid=$!

    # The window comes up wherever weston puts it; look until the table is
    # there and fully painted.
    for ((i = 0; i < 40; i++)); do
        sleep 0.5
        if ! kill -0 "$zalmer_pid" 2>/dev/null; then
            flunk "scale $scale: the program ended: $(cat "$dir/zalmer.log")"
            break
        fi
        rm -f "$dir/grab"/*.png
        (cd "$dir/grab" && XDG_RUNTIME_DIR=$dir/runtime WAYLAND_DISPLAY=$socket weston-screenshooter) \
            >>"$dir/screenshooter.log" 2>&1 || continue
        shot=$(ls "$dir/grab"/*.png 2>/dev/null | head -n1)
        [ -n "$shot" ] || continue
        "$table_check" "$shot" "$ilist" "$scale" >"$dir/check.log" 2>&1 && break
    done
    if [ -n "$shot" ]; then
        cp "$shot" "$shots/weston-scale-$scale.png"
        echo "-- scale $scale: $shots/weston-scale-$scale.png ($(identify -format '%wx%h' "$shot"))"
        cat "$dir/check.log"
        grep -q "every pile place shows its picture exactly" "$dir/check.log" \
            || flunk "scale $scale: the table does not show the ${scale}x pictures"
        # The window keeps its fixed size: the table is as wide as the whole
        # window is on X11, the frame lying outside it.
        width=$(sed -n 's/.* \([0-9]*\)x[0-9]* pixels of green.*/\1/p' "$dir/check.log")
        [ "$width" = $((777 * scale)) ] || flunk "scale $scale: the table is '$width' pixels wide, want $((777 * scale))"
    else
        flunk "scale $scale: no screenshot: $(tail -3 "$dir/screenshooter.log" 2>/dev/null)"
    fi
    kill -0 "$zalmer_pid" 2>/dev/null || flunk "scale $scale: the program is not running"
    [ -s "$dir/zalmer.log" ] && flunk "scale $scale: the program printed: $(head -c 600 "$dir/zalmer.log")"
    stop_pid "$zalmer_pid"
    zalmer_pid=""
    stop_pid "$weston_pid"
    weston_pid=""
}

run_at_scale 1
run_at_scale 2

stop_if_failed
echo "the game runs natively on Wayland at scale 1 and 2"
