#!/usr/bin/env bash
# Takes the README's screenshots from the real program in an X session of
# its own (Xvfb with openbox), window and frame only:
#   docs/screenshot.png      the classic look, a game just dealt
#   docs/screenshot-alt.png  the "Залмер" look with the clock, switched on
#                            through the settings dialog as a player would
# The program starts at a fixed time of day, so the deal (seeded from the
# clock) and the pictures come out the same on every run.
#
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build; built if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target zalmer
program=$build/src/zalmer
docs=$root/docs
mkdir -p "$docs"
source "$root/tests/packaging/x11-session.sh"

START_TIME="2026-12-16 10:00:00"
TITLE='^Пасьянс "Залмер"$'
SETTINGS_TITLE='^Настройки пасьянса$'

work=$(mktemp -d)
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    x_session_stop
    rm -rf "$work"
}
trap cleanup EXIT

# shot WINDOW FILE: the window with its frame, as it is on the screen.
shot() {
    local frame
    frame=$(x_frame_of "$1")
    /usr/bin/import -window "$frame" "$work/shot.png"
    # Stripped of the time stamps ImageMagick writes, so that the same
    # picture gives the same file.
    /usr/bin/convert "$work/shot.png" -strip "$2"
    echo "saved $2 ($(/usr/bin/identify -format '%wx%h' "$2"))"
}

# click WINDOW X Y: a left click at client coordinates of WINDOW.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}

x_session_start "$work/x"
launcher=()
if command -v faketime >/dev/null; then
    # Only the wall clock moves to START_TIME; timers keep the real one.
    launcher=(env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime "$START_TIME")
else
    echo "faketime is missing: the deal will differ from run to run" >&2
fi
"${launcher[@]}" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
main=$(x_wait_window "$TITLE" 30) || { cat "$work/program.log" >&2; exit 1; }
xdotool windowactivate --sync "$main"
xdotool mousemove 0 0
sleep 1
shot "$main" "$docs/screenshot.png"

# "Настройки" on the menu bar, between "Игра" and "Справка".
click "$main" 89 10
dialog=$(x_wait_window "$SETTINGS_TITLE" 10) || { echo "the settings dialog did not open" >&2; exit 1; }
xdotool windowactivate --sync "$dialog"
click "$dialog" $((13 + 113 / 2)) $((53 + 17 / 2))   # Интерфейс: Залмер
click "$dialog" $((148 + 90 / 2)) $((29 + 17 / 2))   # Часы: Включить
xdotool key Return
for ((i = 0; i < 50; i++)); do
    xdotool search --onlyvisible --name "$SETTINGS_TITLE" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool mousemove 0 0
sleep 2   # the clock shows from its first tick on
shot "$main" "$docs/screenshot-alt.png"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
wait "$program_pid" || true
program_pid=""
