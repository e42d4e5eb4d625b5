#!/usr/bin/env bash
# The X server killed at a random moment while the program starts (0 to
# 300 ms after its exec, a few dozen rounds): every round ends with exit
# code 1 and the program's own line last on stderr, never silence and never
# advice for a broken installation, within 10 s. The one crash allowed is Qt's own, inside its set-up of the
# connection, and only with what it said and the program's line saying so.
#
# Usage: xkilled.sh ZALMER [ROUNDS]
set -euo pipefail
# shellcheck source=tests/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
# Its own process namespace: nothing it starts outlives it (session.sh).
xsession_isolate "${BASH_SOURCE[0]}" "$@"
# shellcheck source=tests/x11/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x11/session.sh"
zalmer=$1
rounds=${2:-40}
ulimit -c 0   # a crash must not leave a core file in the build tree

xsession_scratch

ended() { ! kill -0 "$pid" 2>/dev/null; }

declare -A outcomes=()
for ((round = 1; round <= rounds; round++)); do
    xsession_start_server "$work/x" 1024x768 || fail "round $round: no X server"
    delay=$((RANDOM % 301))
    "${XSESSION_TIE[@]}" env -i PATH="$PATH" LC_ALL=C.UTF-8 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: "$zalmer" >"$work/out" 2>"$work/err" &
    pid=$!
    sleep "$(printf '0.%03d' "$delay")"
    kill -KILL "$XSESSION_XVFB_PID"
    wait "$XSESSION_XVFB_PID" 2>/dev/null || true
    XSESSION_XVFB_PID=
    xsession_wait_for 10 ended || { stop_pid "$pid"; fail "round $round (killed after $delay ms): still running 10 s later"; }
    status=0
    wait "$pid" || status=$?
    last=$(tail -n1 "$work/err")
    outcomes["$status"]=$((${outcomes["$status"]:-0} + 1))
    if [ "$status" -gt 128 ] && [ "$last" = "zalmer: Qt crashed while it set up its connection to the display" ]; then
        echo "round $round (killed after $delay ms): Qt crashed in its set-up, exit code $status: $(tr '\n' '|' <"$work/err")"
    elif [ "$status" -ne 1 ] || [[ $last != zalmer:* ]]; then
        flunk "round $round (killed after $delay ms): exit code $status, want 1 with the program's line last; stderr: $(head -c 600 "$work/err" | tr '\n' '|')"
    elif grep -q 'Reinstalling\|cannot start a window system' "$work/err"; then
        flunk "round $round (killed after $delay ms): advice for a broken installation where the display went away: $(head -c 600 "$work/err" | tr '\n' '|')"
    fi
done
for status in "${!outcomes[@]}"; do
    echo "exit code $status: ${outcomes[$status]} of $rounds rounds"
done
stop_if_failed
echo "the X server killed during start-up: exit code 1 and a line, $rounds of $rounds rounds"
