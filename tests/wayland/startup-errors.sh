#!/usr/bin/env bash
# The program when Qt cannot set up its window system. A missing display
# (X11 or Wayland) gets the one short line about the display; an X server
# that refuses the cookie gets what the X library says and a line about the
# display's authorisation; a screen the X server does not have and a name
# xcb cannot read get a line saying so; any other failure gets Qt's own words and a line
# naming the setting; a platform with no screen and a scale factor Qt cannot
# use, or at which the window fits no screen, get one line naming the
# setting. The exit code is 1 in every case, and nothing hangs. The factors
# real screens use start the program.
#
# "Wayland without its plugin" runs a copy of the program whose qt.conf
# points at a plugin folder holding every platform but Wayland's.
#
# Usage: startup-errors.sh ZALMER
set -euo pipefail
# shellcheck source=tests/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
# Its own process namespace: nothing it starts outlives it (session.sh).
xsession_isolate "${BASH_SOURCE[0]}" "$@"
# shellcheck source=tests/x11/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x11/session.sh"
zalmer=$1
export LC_ALL=C.UTF-8

xsession_scratch

# expect WHAT LINES REGEX ENV...: runs the program with only ENV (besides a
# private home) and expects exit code 1 within 10 s and at most LINES lines
# on stderr, the last of which matches REGEX; nothing on stdout.
expect() {
    local what=$1 lines=$2 regex=$3 status=0
    shift 3
    env -i PATH="$PATH" LC_ALL=C.UTF-8 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" "$@" \
        timeout 10 "${program:-$zalmer}" >"$work/out" 2>"$work/err" || status=$?
    echo "-- $what: exit code $status"
    sed 's/^/   /' "$work/err"
    [ "$status" -eq 1 ] || flunk "$what: exit code $status, want 1"
    [ -s "$work/out" ] && flunk "$what: printed on stdout: $(head -c 300 "$work/out")"
    local count
    count=$(wc -l <"$work/err")
    [ "$count" -ge 1 ] && [ "$count" -le "$lines" ] || flunk "$what: $count line(s) on stderr, want 1 to $lines"
    tail -n1 "$work/err" | grep -Eq -- "$regex" || flunk "$what: the last line does not match /$regex/"
}

# A display number with nothing behind it.
for ((n = 60200; n < 60300; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done

echo "== a missing or refused display: the short line"
expect "X display :$n that nobody serves" 1 "^zalmer: cannot open the display :$n; start it from a desktop session$" \
    DISPLAY=":$n"
expect "Wayland display that does not exist" 1 \
    "^zalmer: cannot open the Wayland display no-such-socket; start it from a desktop session$" \
    WAYLAND_DISPLAY=no-such-socket
expect "QT_QPA_PLATFORM=wayland, no compositor" 1 \
    "^zalmer: cannot open the Wayland display no-such-socket; start it from a desktop session$" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=no-such-socket
expect "QT_QPA_PLATFORM=xcb, no DISPLAY" 1 "^zalmer: cannot open the display \\(none\\); start it from a desktop session$" \
    QT_QPA_PLATFORM=xcb

# An X server that wants a cookie. Without it, or with a wrong one, the X
# library writes the server's reason to stderr, and it reaches the terminal
# as written; the program's line points at the display's authorisation.
cookie=$(mcookie)
: >"$work/server-xauthority"
xauth -q -f "$work/server-xauthority" add ":$n" . "$cookie"
# -noreset: the programs run one after the other, and a server left without
# clients resets and turns away whoever comes meanwhile.
xsession_start_server "$work/x" 1280x1024 -auth "$work/server-xauthority" -noreset 2>"$work/xsession.log" ||
    fail "no X server with a cookie: $(cat "$work/xsession.log")"
served=$DISPLAY
unset DISPLAY
: >"$work/xauthority"
xauth -q -f "$work/xauthority" add "$served" . "$cookie"
DISPLAY=$served XAUTHORITY=$work/xauthority xprop -root _NET_NOTHING >/dev/null 2>&1 ||
    fail "the X server $served does not let in the client with its cookie"
for xauthority in /dev/null "$work/wrong-xauthority"; do
    if [ "$xauthority" != /dev/null ]; then
        : >"$xauthority"
        xauth -q -f "$xauthority" add "$served" . "$(mcookie)"
    fi
    expect "X display $served refusing the cookie of $xauthority" 3 \
        "^zalmer: the X server of the display $served turned the program away; the display's authorisation \\(XAUTHORITY, xauth, xhost\\) does not let this user in$" \
        DISPLAY="$served" XAUTHORITY="$xauthority"
    grep -q 'desktop session' "$work/err" && flunk "refused cookie: the line sends the player to a desktop session"
    [ "$(wc -l <"$work/err")" -ge 2 ] || flunk "refused cookie ($xauthority): the X library's own reason is missing"
done

# What the X server itself answers: a screen it does not have, a name xcb
# cannot read, a TCP port nobody serves (the server listens on its local
# socket only).
expect "X display $served.5, a screen the server does not have" 1 \
    "^zalmer: the X server of the display $served.5 has no screen 5$" DISPLAY="$served.5" XAUTHORITY="$work/xauthority"
expect "X display name ${served}x that xcb cannot read" 1 "^zalmer: the display name DISPLAY=${served}x cannot be read$" \
    DISPLAY="${served}x" XAUTHORITY="$work/xauthority"
expect "X display localhost$served, by TCP where nothing listens" 1 \
    "^zalmer: cannot open the display localhost$served; start it from a desktop session$" \
    DISPLAY="localhost$served" XAUTHORITY="$work/xauthority"

echo "== a platform with no screen"
expect "QT_QPA_PLATFORM=linuxfb with no frame buffer" 4 \
    "^zalmer: Qt's \"linuxfb\" platform has no screen \\(QT_QPA_PLATFORM=linuxfb:fb=$work/no-frame-buffer\\)$" \
    QT_QPA_PLATFORM="linuxfb:fb=$work/no-frame-buffer"
grep -q 'no-frame-buffer (No such file' "$work/err" || flunk "linuxfb: Qt's reason is missing"

echo "== a scale factor Qt cannot use, on a display that works"
for factor in 0 -1.5 abc; do
    expect "QT_SCALE_FACTOR=$factor" 1 "^zalmer: QT_SCALE_FACTOR must be a number above 0, not \"$factor\"$" \
        DISPLAY="$served" XAUTHORITY="$work/xauthority" QT_SCALE_FACTOR="$factor"
done

# Factors that are numbers, but at which the fixed window would have no
# pixels, or more than any screen (Qt would make one of X's largest size,
# gigabytes of pictures, with nothing a player can see or close).
echo "== a scale factor at which the window fits no screen"
for setting in QT_SCALE_FACTOR=1e-9 QT_SCALE_FACTOR=0.2 QT_SCALE_FACTOR=8.5 QT_SCALE_FACTOR=100 QT_SCALE_FACTOR=1e308 \
    QT_SCREEN_SCALE_FACTORS=1e9 QT_SCREEN_SCALE_FACTORS=0.0001 "QT_SCALE_FACTOR=4 QT_SCREEN_SCALE_FACTORS=4" \
    QT_FONT_DPI=1000000; do
    read -ra settings <<<"$setting"
    expect "$setting" 1 "^zalmer: a scale factor of [0-9.e+-]+ \\($setting\\) is outside 0.25 to 8, where the window fits a screen$" \
        DISPLAY="$served" XAUTHORITY="$work/xauthority" "${settings[@]}"
done

# expect_window SETTING...: the program with these settings shows its window
# within 10 s and is still running; it is then stopped.
expect_window() {
    env -i PATH="$PATH" LC_ALL=C.UTF-8 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$served" \
        XAUTHORITY="$work/xauthority" "$@" "$zalmer" >"$work/out" 2>"$work/err" &
    local pid=$! shown=
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        shown=$(DISPLAY=$served XAUTHORITY=$work/xauthority xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null) || true
        [ -n "$shown" ] && break
        sleep 0.1
    done
    echo "-- $*: window ${shown:-none}"
    [ -n "$shown" ] || flunk "$*: expected the window within 10 s; stderr: $(head -c 300 "$work/err")"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
}

echo "== the factors real screens use"
for setting in QT_SCALE_FACTOR=0.5 QT_SCALE_FACTOR=0.75 QT_SCALE_FACTOR=4 QT_SCREEN_SCALE_FACTORS=2 \
    "QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=1.5"; do
    read -ra settings <<<"$setting"
    expect_window "${settings[@]}"
done

echo "== any other failure: Qt's own words, then the setting"
expect "QT_QPA_PLATFORM=bogus" 6 '^zalmer: Qt cannot start the platform QT_QPA_PLATFORM=bogus$' QT_QPA_PLATFORM=bogus
grep -q 'Could not find the Qt platform plugin "bogus"' "$work/err" || flunk "QT_QPA_PLATFORM=bogus: Qt's reason is missing"
grep -q 'Available platform plugins are: .*\bxcb\b' "$work/err" || flunk "QT_QPA_PLATFORM=bogus: Qt's list of platforms is missing"
grep -q 'cannot open' "$work/err" && flunk "QT_QPA_PLATFORM=bogus: the message blames a display"

plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
mkdir -p "$work/nowayland/bin" "$work/nowayland/plugins/platforms"
for plugin in "$plugins"/platforms/*.so; do
    case $(basename "$plugin") in
    *wayland*) ;;
    *) ln -s "$plugin" "$work/nowayland/plugins/platforms/" ;;
    esac
done
cp "$zalmer" "$work/nowayland/bin/zalmer"
printf '[Paths]\nPlugins=%s\n' "$work/nowayland/plugins" >"$work/nowayland/bin/qt.conf"
program=$work/nowayland/bin/zalmer expect "QT_QPA_PLATFORM=wayland without the plugin" 6 \
    '^zalmer: Qt cannot start the platform QT_QPA_PLATFORM=wayland$' QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0
grep -q 'Could not find the Qt platform plugin "wayland"' "$work/err" ||
    flunk "wayland without the plugin: Qt's reason is missing"
grep -q 'cannot open' "$work/err" && flunk "wayland without the plugin: the message blames a display"

stop_if_failed
echo "every start-up failure is told plainly"
