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

# settled WINDOW: the window is framed and painted, and looks the same as
# at the last call (which left its checksum in $work/last).
settled() {
    local frame sum
    frame=$(x_frame_of "$1")
    [ "$frame" != "$1" ] || return 1
    sum=$(/usr/bin/import -window "$frame" -depth 8 rgb:- 2>/dev/null | md5sum)
    [ "$sum" = "$(cat "$work/last" 2>/dev/null)" ] && return 0
    echo "$sum" >"$work/last"
    return 1
}

# clock_shown WINDOW: white text at the bottom right of its client area.
clock_shown() {
    local whites
    whites=$(/usr/bin/import -window "$1" -depth 8 ppm:- 2>/dev/null |
        /usr/bin/convert ppm:- -gravity southeast -crop 150x25+0+0 +repage txt:- 2>/dev/null | grep -ci '#FFFFFF') || true
    [ "${whites:-0}" -gt 20 ]
}

# wait_until WHAT SECONDS COMMAND...
wait_until() {
    local what=$1 seconds=$2
    shift 2
    xsession_wait_for "$seconds" "$@" || { echo "screenshot: $what: not within $seconds s" >&2; exit 1; }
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
wait_until "the main window painted" 10 settled "$main"
shot "$main" "$docs/screenshot.png"

# Настройки (the second caption of the menu bar, a command) by the keyboard:
# Alt alone hands the bar the keyboard, Right moves to the caption.
xdotool key alt
xdotool key Right Return
dialog=$(x_wait_window "$SETTINGS_TITLE" 10) || { echo "the settings dialog did not open" >&2; exit 1; }
xdotool windowactivate --sync "$dialog"
# The keyboard starts on "Интерфейс": Up, Down and space choose Залмер; Tab
# goes to OK and Tab again to the selected button of "Часы", where Up and
# space choose Включить; Return
# presses OK.
xdotool key Up Down space Tab Tab Up space Return
settings_closed() { ! xdotool search --onlyvisible --name "$SETTINGS_TITLE" >/dev/null 2>&1; }
wait_until "the settings dialog closed" 10 settings_closed
xdotool mousemove 0 0
wait_until "the clock on the table" 10 clock_shown "$main"
rm -f "$work/last"
wait_until "the Залмер look painted" 10 settled "$main"
shot "$main" "$docs/screenshot-alt.png"

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
wait "$program_pid" || true
program_pid=""
