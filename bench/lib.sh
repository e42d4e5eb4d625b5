# Helpers of ./bench.sh: an X session of its own, statistics, and the
# measurements that drive the real program. Sourced, not run.

# ---- The X session --------------------------------------------------------

# shellcheck source=tests/x11/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/x11/session.sh"

# Starts Xvfb (1024x768, with the DAMAGE extension the screen poller uses)
# on a free display with openbox managing it, and waits until it is ready
# (tests/x11/session.sh); sets DISPLAY, BENCH_XVFB_PID and BENCH_WM_PID.
bench_start_x() {
    xsession_start "$1" 1024x768 -br +extension DAMAGE || { echo "bench: no X session" >&2; return 1; }
    BENCH_XVFB_PID=$XSESSION_XVFB_PID
    BENCH_WM_PID=$XSESSION_WM_PID
}

# No client window left on the screen: what a run leaves has gone, and the
# next one starts on an empty desktop. Waits for it, 5 s at most.
bench_screen_clear() { [ -z "$(xdotool search --onlyvisible --maxdepth 2 --name . 2>/dev/null)" ]; }
bench_wait_clear() {
    xsession_wait_for 5 bench_screen_clear || echo "bench: windows stay on the screen after the run" >&2
}

bench_stop_x() {
    xsession_stop
    BENCH_WM_PID=
    BENCH_XVFB_PID=
}

# ---- Figures --------------------------------------------------------------

# Numbers on standard input, one a line: prints "median min max".
bench_stats() {
    sort -g | awk '
        { v[NR] = $1 }
        END {
            if (NR == 0) { print "n/a n/a n/a"; exit }
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%.4g %.4g %.4g\n", m, v[1], v[NR]
        }'
}

bench_rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# CPU time of all threads of process $1 in ns, as the scheduler counts it
# (the first field of each task's schedstat): exact for work in many short
# wake-ups, which the ticks of /proc/PID/stat only sample.
bench_cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'
}

# Voluntary and involuntary context switches of all threads: every wake-up
# of a thread from sleep counts one.
bench_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

# Percentage of one core taken by process $1 and its wake-ups per second
# over $2 seconds: prints "cpu_percent wakeups_per_second", and for the
# X server "xserver_cpu_percent".
bench_cpu_over() {
    local pid=$1 seconds=$2
    local p0 x0 s0 p1 x1 s1 t0 t1
    t0=$(date +%s.%N); p0=$(bench_cpu_ns "$pid"); x0=$(bench_cpu_ns "$BENCH_XVFB_PID"); s0=$(bench_switches "$pid")
    sleep "$seconds"
    t1=$(date +%s.%N); p1=$(bench_cpu_ns "$pid"); x1=$(bench_cpu_ns "$BENCH_XVFB_PID"); s1=$(bench_switches "$pid")
    awk -v p0="$p0" -v p1="$p1" -v x0="$x0" -v x1="$x1" -v s="$((s1 - s0))" -v t0="$t0" -v t1="$t1" \
        'BEGIN { t = t1 - t0; printf "%.3f %.3f %.1f\n", (p1 - p0) / 1e7 / t, (x1 - x0) / 1e7 / t, s / t }'
}

# ---- Driving the real program ---------------------------------------------

# Starts the program in the background and waits for its table; sets
# ZALMER_PID, ZALMER_WINDOW, ZALMER_STARTED (seconds since the epoch) and
# ZALMER_MENU (the menu entries' centres "x,y x,y x,y", window pixels).
# $1: the program, if not this build's.
bench_start_zalmer() {
    ZALMER_STARTED=$(date +%s.%N)
    "${1:-$BENCH_BIN/src/zalmer}" >>"$BENCH_OUT/zalmer.log" 2>&1 &
    ZALMER_PID=$!
    local probe
    probe=$("$BENCH_BIN/bench/zalmer_xpoll" probe --pid "$ZALMER_PID") || return 1
    ZALMER_WINDOW=$(awk '$1 == "window" { print $2 }' <<<"$probe")
    ZALMER_MENU=$(awk '$1 == "menu" { printf "%s,%s ", $2, $3 }' <<<"$probe")
    local entries
    entries=$(wc -w <<<"$ZALMER_MENU")
    if [ "$entries" -ne 3 ]; then
        echo "bench: expected 3 menu bar entries, found $entries ($ZALMER_MENU)" >&2
        return 1
    fi
}

bench_stop_zalmer() {
    kill "$ZALMER_PID" 2>/dev/null || true
    wait "$ZALMER_PID" 2>/dev/null || true
    ZALMER_PID=
    bench_wait_clear
}

# Clicks menu bar entry $1 (1..3) of the program's window.
bench_click_menu() {
    local at
    at=$(awk -v n="$1" '{ print $n }' <<<"$ZALMER_MENU")
    xdotool mousemove --window "$ZALMER_WINDOW" "${at%,*}" "${at#*,}" click 1
}

# Waits for a visible window titled exactly $1; prints its id.
bench_wait_window() {
    { timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; } || true
}

# Presses key $2 until no visible window titled $1 is left.
bench_close_window() {
    local title=$1 key=$2 i
    for i in $(seq 40); do
        [ $((i % 10)) -eq 1 ] && xdotool key "$key"
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    echo "bench: the window \"$title\" does not close" >&2
    return 1
}

readonly BENCH_SETTINGS_TITLE="Настройки пасьянса"
readonly BENCH_ABOUT_TITLE="О пасьянсе"

bench_settings_once() {
    bench_click_menu 2
    [ -n "$(bench_wait_window "$BENCH_SETTINGS_TITLE")" ] || { echo "bench: no settings dialog" >&2; return 1; }
    bench_close_window "$BENCH_SETTINGS_TITLE" Return
}

bench_about_once() {
    bench_click_menu 3
    xdotool key Down Down Return
    [ -n "$(bench_wait_window "$BENCH_ABOUT_TITLE")" ] || { echo "bench: no About box" >&2; return 1; }
    bench_close_window "$BENCH_ABOUT_TITLE" Escape
}

# Switches the clock on (or off) in the settings dialog.
bench_set_clock() {
    local on=$1 dialog
    bench_click_menu 2
    dialog=$(bench_wait_window "$BENCH_SETTINGS_TITLE")
    [ -n "$dialog" ] || { echo "bench: no settings dialog" >&2; return 1; }
    # The dialog opens on the settings in force with the keyboard on the
    # look's button: Tab, Tab reach the clock's, Up chooses "Включить" and
    # Down "Выключить"; Return (below) presses OK.
    if [ "$on" = on ]; then
        xdotool key Tab Tab Up
    else
        xdotool key Tab Tab Down
    fi
    bench_close_window "$BENCH_SETTINGS_TITLE" Return
}

# ---- Measurements -----------------------------------------------------------
# The fixed `sleep`s below are the moments and spans a figure is taken
# over (memory 2 s after the start, processor time over N seconds after a
# second of warm-up); every wait for something to happen is on a condition.

# Start-up: exec to the table on the screen, the program and the empty
# window alternately (and the program of BENCH_COMPARE_DIR, when given, in
# the same rounds); one discarded warm-up each. One line per run:
# "managed_ms T viewable_ms T shown_ms T cpu_ms T".
bench_measure_startup() {
    local runs=$1 i
    : >"$BENCH_OUT/startup-zalmer.txt"
    : >"$BENCH_OUT/startup-empty.txt"
    : >"$BENCH_OUT/startup-compare.txt"
    for i in $(seq 0 "$runs"); do
        local z e c=
        z=$("$BENCH_BIN/bench/zalmer_xpoll" startup --expect cards -- "$BENCH_BIN/src/zalmer") || return 1
        bench_wait_clear
        e=$("$BENCH_BIN/bench/zalmer_xpoll" startup --expect green -- "$BENCH_BIN/bench/zalmer_emptywindow") || return 1
        bench_wait_clear
        if [ -n "${BENCH_COMPARE_DIR:-}" ]; then
            c=$("$BENCH_BIN/bench/zalmer_xpoll" startup --expect cards -- "$BENCH_COMPARE_DIR/src/zalmer") || return 1
            bench_wait_clear
        fi
        [ "$i" -eq 0 ] && continue
        echo $z >>"$BENCH_OUT/startup-zalmer.txt"
        echo $e >>"$BENCH_OUT/startup-empty.txt"
        [ -z "$c" ] || echo $c >>"$BENCH_OUT/startup-compare.txt"
    done
}

# VmRSS of a fresh process of "$@" 2 s after its start, in kB.
bench_rss_after_start() {
    local pid
    "$@" >>"$BENCH_OUT/zalmer.log" 2>&1 &
    pid=$!
    sleep 2
    bench_rss_kb "$pid"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    bench_wait_clear
}

# Memory: VmRSS 2 s after the start, after 10 settings dialogs, after 50,
# after 10 About boxes more, after 50. One line per run:
# "start settings10 settings50 about10 about50", in kB. What the first uses
# add once (code, fonts, caches) shows in the first ten; a leak shows as a
# steady growth from the 10th to the 50th. In the same rounds, the empty
# window's VmRSS 2 s after its start (memory-empty.txt) and, when
# BENCH_COMPARE_DIR is given, that build's (memory-compare.txt).
bench_measure_memory() {
    local runs=$1 run i
    : >"$BENCH_OUT/memory.txt"
    : >"$BENCH_OUT/memory-empty.txt"
    : >"$BENCH_OUT/memory-compare.txt"
    for run in $(seq "$runs"); do
        bench_rss_after_start "$BENCH_BIN/bench/zalmer_emptywindow" >>"$BENCH_OUT/memory-empty.txt"
        if [ -n "${BENCH_COMPARE_DIR:-}" ]; then
            bench_rss_after_start "$BENCH_COMPARE_DIR/src/zalmer" >>"$BENCH_OUT/memory-compare.txt"
        fi
        bench_start_zalmer || return 1
        sleep "$(awk -v now="$(date +%s.%N)" -v then="$ZALMER_STARTED" 'BEGIN { w = 2 - (now - then); print (w > 0 ? w : 0) }')"
        local figures
        figures=$(bench_rss_kb "$ZALMER_PID")
        for i in $(seq 50); do
            bench_settings_once || return 1
            if [ "$i" -eq 10 ] || [ "$i" -eq 50 ]; then
                sleep 0.5
                figures="$figures $(bench_rss_kb "$ZALMER_PID")"
            fi
        done
        for i in $(seq 50); do
            bench_about_once || return 1
            if [ "$i" -eq 10 ] || [ "$i" -eq 50 ]; then
                sleep 0.5
                figures="$figures $(bench_rss_kb "$ZALMER_PID")"
            fi
        done
        echo "$figures" >>"$BENCH_OUT/memory.txt"
        bench_stop_zalmer
    done
}

# Clock: CPU of the program and of the X server and the program's wake-ups
# over $2 seconds, with the clock on and, in a fresh program, off; and the
# same for the empty window running a 1 ms timer that does nothing, and
# (when BENCH_COMPARE_DIR is given) the clock on in that build's program.
# Lines: "on|off|floor|compare program_pct xserver_pct wakeups_per_s".
bench_measure_clock() {
    local runs=$1 seconds=$2 run
    : >"$BENCH_OUT/clock.txt"
    for run in $(seq "$runs"); do
        if [ -n "${BENCH_COMPARE_DIR:-}" ]; then
            bench_start_zalmer "$BENCH_COMPARE_DIR/src/zalmer" || return 1
            bench_set_clock on || return 1
            sleep 1
            echo "compare $(bench_cpu_over "$ZALMER_PID" "$seconds")" >>"$BENCH_OUT/clock.txt"
            bench_stop_zalmer
        fi
        bench_start_zalmer || return 1
        bench_set_clock on || return 1
        sleep 1
        echo "on $(bench_cpu_over "$ZALMER_PID" "$seconds")" >>"$BENCH_OUT/clock.txt"
        bench_stop_zalmer
        bench_start_zalmer || return 1
        sleep 2
        echo "off $(bench_cpu_over "$ZALMER_PID" "$seconds")" >>"$BENCH_OUT/clock.txt"
        bench_stop_zalmer
        # The floor: the empty window with the game's timer at 1 ms, doing nothing.
        local empty
        "$BENCH_BIN/bench/zalmer_emptywindow" --tick-ms 1 >>"$BENCH_OUT/zalmer.log" 2>&1 &
        empty=$!
        sleep 2
        echo "floor $(bench_cpu_over "$empty" "$seconds")" >>"$BENCH_OUT/clock.txt"
        kill "$empty" 2>/dev/null || true
        wait "$empty" 2>/dev/null || true
        bench_wait_clear
    done
}
