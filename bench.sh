#!/usr/bin/env bash
# Builds the game and its benchmarks (Release) and measures the real
# program: start-up, memory, painting, a click, the clock. Prints a table of
# median and min-max over repeated runs, each figure with its target.
#
#   ./bench.sh                 everything
#   ./bench.sh startup paint   only the parts named (startup memory paint clock)
#
# Environment: BENCH_BUILD_DIR (build-bench), BENCH_STARTUP_RUNS (10),
# BENCH_MEMORY_RUNS (3), BENCH_CLOCK_RUNS (3), BENCH_CLOCK_SECONDS (10).
# Raw figures and the table go to BENCH_BUILD_DIR/bench-out/.
# The benchmarks start their own X server (Xvfb with openbox); the machine
# should be otherwise idle while they run.
set -euo pipefail
cd "$(dirname "$0")"

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(startup memory paint clock)
wants() {
    local part
    for part in "${parts[@]}"; do [ "$part" = "$1" ] && return 0; done
    return 1
}

scripts/install-deps.sh
BENCH_BIN="$(pwd)/${BENCH_BUILD_DIR:-build-bench}"
mkdir -p "$BENCH_BIN"
# One run at a time: two would share the build, the figures' files and the
# cores.
exec 8>"$BENCH_BIN/.bench-lock"
if ! flock -n 8; then
    echo "bench: another ./bench.sh is running on $BENCH_BIN; waiting for it"
    flock 8
fi
cmake -S . -B "$BENCH_BIN" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZALMER_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BENCH_BIN" -j2 --target zalmer_benchmarks

BENCH_OUT="$BENCH_BIN/bench-out"
mkdir -p "$BENCH_OUT/runtime"
# The table shows what this run measured, nothing left from an earlier one.
rm -f "$BENCH_OUT"/startup-*.txt "$BENCH_OUT"/memory.txt "$BENCH_OUT"/table.txt "$BENCH_OUT"/clock*.txt
chmod 700 "$BENCH_OUT/runtime"
: >"$BENCH_OUT/zalmer.log"
export BENCH_BIN BENCH_OUT
export XDG_RUNTIME_DIR="$BENCH_OUT/runtime"
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM

# shellcheck source=bench/lib.sh
source bench/lib.sh
trap bench_stop_x EXIT
bench_start_x "$BENCH_OUT"

startup_runs=${BENCH_STARTUP_RUNS:-10}
memory_runs=${BENCH_MEMORY_RUNS:-3}
clock_runs=${BENCH_CLOCK_RUNS:-3}
clock_seconds=${BENCH_CLOCK_SECONDS:-10}

if wants startup; then
    echo "bench: start-up, $startup_runs runs each"
    bench_measure_startup "$startup_runs"
fi
if wants memory; then
    echo "bench: memory, $memory_runs runs of 100 dialogs"
    bench_measure_memory "$memory_runs"
fi
if wants paint; then
    echo "bench: paint and click, in process"
    "$BENCH_BIN/bench/zalmer_bench_table" --benchmark_color=false 2>&1 | tee "$BENCH_OUT/table-console.txt" |
        grep -o 'RESULT .*' >"$BENCH_OUT/table.txt"
fi
if wants clock; then
    echo "bench: clock, $clock_runs runs of $clock_seconds s on and off"
    "$BENCH_BIN/bench/zalmer_bench_clock" "$clock_seconds" "$clock_runs" >"$BENCH_OUT/clock-inproc.txt"
    bench_measure_clock "$clock_runs" "$clock_seconds"
fi

# ---- The table ----------------------------------------------------------------

table="$BENCH_OUT/table.md"
row() {   # figure, "median min max", runs, target text, verdict
    local figure=$1 stats=$2 runs=$3 target=$4 verdict=$5
    read -r median low high <<<"$stats"
    printf '| %s | %s | %s–%s | %s | %s | %s |\n' "$figure" "$median" "$low" "$high" "$runs" "$target" "$verdict"
}
verdict() {   # value, comparison, limit
    awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
        if (v == "" || v == "n/a") { print "n/a"; exit }
        ok = (op == "<") ? v < l : (op == "<=") ? v <= l : (op == "==") ? v == l : 0
        print ok ? "met" : "NOT met" }'
}
column() {   # file, field number[, filter on field 1]
    if [ $# -gt 2 ]; then
        awk -v f="$2" -v k="$3" '$1 == k { print $f }' "$1"
    else
        awk -v f="$2" '{ print $f }' "$1"
    fi
}

{
    echo "Date: $(date '+%Y-%m-%d %H:%M %Z'); nproc: $(nproc); $(uname -srm); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| Figure | Median | Min–max | Runs | Target | Verdict |"
    echo "|---|---|---|---|---|---|"
    if [ -s "$BENCH_OUT/startup-zalmer.txt" ]; then
        z=$(column "$BENCH_OUT/startup-zalmer.txt" 6 | bench_stats)
        e=$(column "$BENCH_OUT/startup-empty.txt" 6 | bench_stats)
        n=$(wc -l <"$BENCH_OUT/startup-zalmer.txt")
        ratio=$(awk -v a="${z%% *}" -v b="${e%% *}" 'BEGIN { printf "%.2f", a / b }')
        row "Start-up, zalmer: exec → cards on the screen (ms)" "$z" "$n" "< 120" "$(verdict "${z%% *}" "<" 120)"
        row "Start-up, empty Qt window with menu bar (ms)" "$e" "$n" "floor" "—"
        row "Start-up, zalmer ÷ empty window (medians)" "$ratio $ratio $ratio" "$n" "≤ 1.5" "$(verdict "$ratio" "<=" 1.5)"
        row "… zalmer: exec → window mapped (ms)" "$(column "$BENCH_OUT/startup-zalmer.txt" 4 | bench_stats)" "$n" "" ""
        row "… empty: exec → window mapped (ms)" "$(column "$BENCH_OUT/startup-empty.txt" 4 | bench_stats)" "$n" "" ""
        zc=$(column "$BENCH_OUT/startup-zalmer.txt" 8 | bench_stats)
        ec=$(column "$BENCH_OUT/startup-empty.txt" 8 | bench_stats)
        row "… zalmer: CPU time used until the cards showed (ms)" "$zc" "$n" "" ""
        row "… empty: CPU time used until the window showed (ms)" "$ec" "$n" "" ""
    fi
    if [ -s "$BENCH_OUT/memory.txt" ]; then
        n=$(wc -l <"$BENCH_OUT/memory.txt")
        mem() { awk "{ printf \"%.2f\\n\", $1 }" "$BENCH_OUT/memory.txt" | bench_stats; }
        start=$(mem '$1 / 1024')
        row "RSS 2 s after start (MB)" "$start" "$n" "< 40" "$(verdict "${start%% *}" "<" 40)"
        row "RSS after 50 settings dialogs and 50 About boxes (MB)" "$(mem '$5 / 1024')" "$n" "" ""
        growth=$(mem '($5 - $1) / 1024')
        row "RSS growth after the 100 dialogs (MB)" "$growth" "$n" "< 3" "$(verdict "${growth%% *}" "<" 3)"
        row "… of it, the first 10 settings dialogs (MB)" "$(mem '($2 - $1) / 1024')" "$n" "" ""
        row "… of it, each settings dialog from the 11th to the 50th (kB)" "$(mem '($3 - $2) / 40')" "$n" "" ""
        row "… of it, the first 10 About boxes (MB)" "$(mem '($4 - $3) / 1024')" "$n" "" ""
        row "… of it, each About box from the 11th to the 50th (kB)" "$(mem '($5 - $4) / 40')" "$n" "" ""
    fi
    if [ -s "$BENCH_OUT/table.txt" ]; then
        figure() { awk -v k="$1" '$2 == k { print $3, $4, $5 }' "$BENCH_OUT/table.txt"; }
        cputime() { awk -v k="$1" '$2 == k { print $7, $8, $9 }' "$BENCH_OUT/table.txt"; }
        for look in classic alternative; do
            s=$(figure "paint/$look/x1")
            row "Paint, full pass, $look look, ratio 1 (µs)" "$s" 10 "< 60" "$(verdict "${s%% *}" "<" 60)"
            row "… CPU time of it (µs)" "$(cputime "paint/$look/x1")" 10 "" ""
        done
        for look in classic alternative; do
            row "Paint, full pass, $look look, ratio 2 (µs)" "$(figure "paint/$look/x2")" 10 "" ""
        done
        s=$(figure click/deck)
        row "Click on the deck → frame out (µs)" "$s" 10 "< 1000" "$(verdict "${s%% *}" "<" 1000)"
        row "… CPU time of it (µs)" "$(cputime click/deck)" 10 "" ""
    fi
    if [ -s "$BENCH_OUT/clock.txt" ]; then
        n=$(column "$BENCH_OUT/clock.txt" 2 on | wc -l)
        row "Clock on: ticks per second (in process)" "$(column "$BENCH_OUT/clock-inproc.txt" 3 on | bench_stats)" "$n" "" ""
        row "Clock on: table repaints in 10 s (in process)" "$(column "$BENCH_OUT/clock-inproc.txt" 4 on | bench_stats)" "$n" "" ""
        row "Clock on: program CPU (% of a core)" "$(column "$BENCH_OUT/clock.txt" 2 on | bench_stats)" "$n" "" ""
        row "Clock on: X server CPU (% of a core)" "$(column "$BENCH_OUT/clock.txt" 3 on | bench_stats)" "$n" "" ""
        both=$(awk '$1 == "on" { print $2 + $3 }' "$BENCH_OUT/clock.txt" | bench_stats)
        row "Clock on: program + X server CPU (% of a core)" "$both" "$n" "< 3" "$(verdict "${both%% *}" "<" 3)"
        row "Clock on: program wake-ups per second" "$(column "$BENCH_OUT/clock.txt" 4 on | bench_stats)" "$n" "" ""
        row "Clock floor: empty window with a 1 ms timer, CPU (% of a core)" "$(column "$BENCH_OUT/clock.txt" 2 floor | bench_stats)" "$n" "" ""
        row "Clock off: ticks per second (in process)" "$(column "$BENCH_OUT/clock-inproc.txt" 3 off | bench_stats)" 1 "0" \
            "$(verdict "$(column "$BENCH_OUT/clock-inproc.txt" 3 off | bench_stats | cut -d' ' -f3)" "==" 0)"
        idle=$(column "$BENCH_OUT/clock.txt" 2 off | bench_stats)
        row "Clock off: program CPU idle (% of a core)" "$idle" "$n" "0" "$(verdict "${idle##* }" "==" 0)"
        wake=$(column "$BENCH_OUT/clock.txt" 4 off | bench_stats)
        row "Clock off: program wake-ups per second" "$wake" "$n" "0" "$(verdict "${wake##* }" "==" 0)"
    fi
} >"$table"

echo
cat "$table"
echo
echo "bench: table in $table, raw figures in $BENCH_OUT"
