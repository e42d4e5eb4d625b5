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
# BENCH_COMPARE_DIR: the build-bench directory of another tree (built with
# its own ./bench.sh); its program is then measured in the same rounds as
# this one (paired runs) and shown in a column of its own.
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
rm -f "$BENCH_OUT"/startup-*.txt "$BENCH_OUT"/memory*.txt "$BENCH_OUT"/table*.txt "$BENCH_OUT"/clock*.txt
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

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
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
    # The click again in a window of pixel ratio 2: everything it sends to
    # the X server has four times the pixels.
    QT_SCALE_FACTOR=2 "$BENCH_BIN/bench/zalmer_bench_table" --benchmark_color=false --benchmark_filter=click 2>&1 |
        tee "$BENCH_OUT/table-console-x2.txt" | grep -o 'RESULT .*' >>"$BENCH_OUT/table.txt"
    if [ -n "${BENCH_COMPARE_DIR:-}" ]; then
        echo "bench: paint and click of the compared build"
        # An older build names its click without the ratio.
        "$BENCH_COMPARE_DIR/bench/zalmer_bench_table" --benchmark_color=false 2>&1 | grep -o 'RESULT .*' |
            sed 's|^RESULT click/deck |RESULT click/deck/x1 |' >"$BENCH_OUT/table-compare.txt"
        QT_SCALE_FACTOR=2 "$BENCH_COMPARE_DIR/bench/zalmer_bench_table" --benchmark_color=false --benchmark_filter=click 2>&1 |
            grep -o 'RESULT .*' | sed 's|^RESULT click/deck |RESULT click/deck/x2 |' >>"$BENCH_OUT/table-compare.txt"
    fi
fi
if wants clock; then
    echo "bench: clock, $clock_runs runs of $clock_seconds s on and off"
    "$BENCH_BIN/bench/zalmer_bench_clock" "$clock_seconds" "$clock_runs" >"$BENCH_OUT/clock-inproc.txt"
    bench_measure_clock "$clock_runs" "$clock_seconds"
fi

# ---- The table ----------------------------------------------------------------

table="$BENCH_OUT/table.md"
compared=${BENCH_COMPARE_DIR:+yes}
# figure, "median min max", runs, empty window's median, target text,
# verdict[, the compared build's median]
row() {
    local figure=$1 stats=$2 runs=$3 empty=$4 target=$5 verdict=$6 other=${7:-}
    read -r median low high <<<"$stats"
    printf '| %s | %s | %s–%s | %s | %s | %s | %s |' "$figure" "$median" "$low" "$high" "$runs" "$empty" "$target" "$verdict"
    [ -z "$compared" ] || printf ' %s |' "$other"
    printf '\n'
}
verdict() {   # value, comparison, limit
    awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
        if (v == "" || v == "n/a" || l == "" || l == "n/a") { print "n/a"; exit }
        ok = (op == "<") ? v < l : (op == "<=") ? v <= l : (op == "==") ? v == l : 0
        print ok ? "met" : "NOT met" }'
}
column() {   # file, field number[, filter on field 1]
    [ -s "$1" ] || return 0
    if [ $# -gt 2 ]; then
        awk -v f="$2" -v k="$3" '$1 == k { print $f }' "$1"
    else
        awk -v f="$2" '{ print $f }' "$1"
    fi
}
median() { bench_stats | cut -d' ' -f1; }
calc() { awk "BEGIN { printf \"%.4g\", $1 }"; }

{
    echo "Date: $(date '+%Y-%m-%d %H:%M %Z'); nproc: $(nproc); $(uname -srm); load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    [ -z "$compared" ] || echo "Compared build: $BENCH_COMPARE_DIR (measured in the same rounds)"
    echo
    printf '| Figure | Median | Min–max | Runs | Empty window | Target | Verdict |'
    [ -z "$compared" ] || printf ' Compared build |'
    printf '\n|---|---|---|---|---|---|---|'
    [ -z "$compared" ] || printf -- '---|'
    printf '\n'
    if [ -s "$BENCH_OUT/startup-zalmer.txt" ]; then
        n=$(wc -l <"$BENCH_OUT/startup-zalmer.txt")
        z=$(column "$BENCH_OUT/startup-zalmer.txt" 6 | bench_stats)
        e=$(column "$BENCH_OUT/startup-empty.txt" 6 | median)
        c=$(column "$BENCH_OUT/startup-compare.txt" 6 | median)
        limit=$(calc "1.15 * $e")
        row "Start-up: exec → cards on the screen (ms)" "$z" "$n" "$e" "≤ 1.15 × empty ($limit)" "$(verdict "${z%% *}" "<=" "$limit")" "$c"
        ratio=$(calc "${z%% *} / $e")
        row "… ÷ the empty window's (medians)" "$ratio $ratio $ratio" "$n" "1" "≤ 1.15" "$(verdict "$ratio" "<=" 1.15)" \
            "${c:+$(calc "$c / $e")}"
        # Each round's ratio: the load of the moment weighs on both programs.
        rounds() {   # file, field
            paste -d' ' <(column "$1" "$2") <(column "$BENCH_OUT/startup-empty.txt" "$2") | awk 'NF == 2 { print $1 / $2 }'
        }
        pr=$(rounds "$BENCH_OUT/startup-zalmer.txt" 6 | bench_stats)
        row "… ÷ the empty window's, round by round" "$pr" "$n" "1" "≤ 1.15" "$(verdict "${pr%% *}" "<=" 1.15)" \
            "$(rounds "$BENCH_OUT/startup-compare.txt" 6 | median)"
        row "… CPU time ÷ the empty window's, round by round" "$(rounds "$BENCH_OUT/startup-zalmer.txt" 8 | bench_stats)" "$n" "1" "" "" \
            "$(rounds "$BENCH_OUT/startup-compare.txt" 8 | median)"
        row "… exec → window mapped (ms)" "$(column "$BENCH_OUT/startup-zalmer.txt" 4 | bench_stats)" "$n" \
            "$(column "$BENCH_OUT/startup-empty.txt" 4 | median)" "" "" "$(column "$BENCH_OUT/startup-compare.txt" 4 | median)"
        row "… CPU time used until the table showed (ms)" "$(column "$BENCH_OUT/startup-zalmer.txt" 8 | bench_stats)" "$n" \
            "$(column "$BENCH_OUT/startup-empty.txt" 8 | median)" "" "" "$(column "$BENCH_OUT/startup-compare.txt" 8 | median)"
    fi
    if [ -s "$BENCH_OUT/memory.txt" ]; then
        n=$(wc -l <"$BENCH_OUT/memory.txt")
        mem() { awk "{ printf \"%.2f\\n\", $1 }" "$BENCH_OUT/memory.txt" | bench_stats; }
        start=$(mem '$1 / 1024')
        e=$(awk '{ printf "%.2f\n", $1 / 1024 }' "$BENCH_OUT/memory-empty.txt" | median)
        c=$(column "$BENCH_OUT/memory-compare.txt" 1 | awk '{ printf "%.2f\n", $1 / 1024 }' | median)
        limit=$(calc "1.1 * $e")
        row "RSS 2 s after start (MB)" "$start" "$n" "$e" "≤ 1.1 × empty ($limit)" "$(verdict "${start%% *}" "<=" "$limit")" "$c"
        row "RSS after 50 settings dialogs and 50 About boxes (MB)" "$(mem '$5 / 1024')" "$n" "" "" ""
        growth=$(mem '($5 - $1) / 1024')
        row "RSS growth after the 100 dialogs (MB)" "$growth" "$n" "" "< 2" "$(verdict "${growth%% *}" "<" 2)"
        row "… of it, the first 10 settings dialogs (MB)" "$(mem '($2 - $1) / 1024')" "$n" "" "" ""
        row "… of it, each settings dialog from the 11th to the 50th (kB)" "$(mem '($3 - $2) / 40')" "$n" "" "≈ 0" ""
        row "… of it, the first 10 About boxes (MB)" "$(mem '($4 - $3) / 1024')" "$n" "" "" ""
        row "… of it, each About box from the 11th to the 50th (kB)" "$(mem '($5 - $4) / 40')" "$n" "" "≈ 0" ""
    fi
    if [ -s "$BENCH_OUT/table.txt" ]; then
        figure() { awk -v k="$1" '$2 == k { print $3, $4, $5 }' "$BENCH_OUT/table.txt"; }
        cputime() { awk -v k="$1" '$2 == k { print $7, $8, $9 }' "$BENCH_OUT/table.txt"; }
        other() { [ -s "$BENCH_OUT/table-compare.txt" ] && awk -v k="$1" '$2 == k { print $3 }' "$BENCH_OUT/table-compare.txt"; }
        for look in classic alternative; do
            s1=$(figure "paint/$look/x1")
            s2=$(figure "paint/$look/x2")
            row "Paint, full pass, $look look, ratio 1 (µs)" "$s1" 10 "—" "< 60" "$(verdict "${s1%% *}" "<" 60)" "$(other "paint/$look/x1")"
            row "… CPU time of it (µs)" "$(cputime "paint/$look/x1")" 10 "—" "" ""
            limit=$(calc "4 * ${s1%% *}")
            row "Paint, full pass, $look look, ratio 2 (µs)" "$s2" 10 "—" "≤ 4 × ratio 1 ($limit)" \
                "$(verdict "${s2%% *}" "<=" "$limit")" "$(other "paint/$look/x2")"
            row "… CPU time of it (µs)" "$(cputime "paint/$look/x2")" 10 "—" "" ""
            s15=$(figure "paint/$look/x1.5")
            [ -z "$s15" ] || row "Paint, full pass, $look look, ratio 1.5, pictures kept (µs)" "$s15" 10 "—" "≤ 4 × ratio 1 ($limit)" \
                "$(verdict "${s15%% *}" "<=" "$limit")" "$(other "paint/$look/x1.5")"
            first=$(figure "first/$look/x1.5" | awk '{ printf "%.1f %.1f %.1f", $1 / 1000, $2 / 1000, $3 / 1000 }')
            [ -z "$first" ] || row "First pass at ratio 1.5: the 13 pictures and the tile drawn for it (ms)" "$first" 10 "—" \
                "< 100 (no visible wait)" "$(verdict "${first%% *}" "<" 100)"
        done
        for x in 1 2; do
            s=$(figure "click/deck/x$x")
            row "Click on the deck → frame out, window of ratio $x (µs)" "$s" 10 "—" "< 1000" "$(verdict "${s%% *}" "<" 1000)" \
                "$(other "click/deck/x$x")"
            row "… CPU time of it (µs)" "$(cputime "click/deck/x$x")" 10 "—" "" ""
        done
    fi
    if [ -s "$BENCH_OUT/clock.txt" ]; then
        n=$(column "$BENCH_OUT/clock.txt" 2 on | wc -l)
        floor=$(awk '$1 == "floor" { print $2 + $3 }' "$BENCH_OUT/clock.txt" | median)
        other=$(awk '$1 == "compare" { print $2 + $3 }' "$BENCH_OUT/clock.txt" | median)
        both=$(awk '$1 == "on" { print $2 + $3 }' "$BENCH_OUT/clock.txt" | bench_stats)
        row "Clock on: program + X server CPU (% of a core)" "$both" "$n" "$floor" "≤ 0.5" \
            "$(verdict "${both%% *}" "<=" 0.5)" "$other"
        row "… program CPU (% of a core)" "$(column "$BENCH_OUT/clock.txt" 2 on | bench_stats)" "$n" \
            "$(column "$BENCH_OUT/clock.txt" 2 floor | median)" "" "" "$(column "$BENCH_OUT/clock.txt" 2 compare | median)"
        row "… X server CPU (% of a core)" "$(column "$BENCH_OUT/clock.txt" 3 on | bench_stats)" "$n" \
            "$(column "$BENCH_OUT/clock.txt" 3 floor | median)" "" "" "$(column "$BENCH_OUT/clock.txt" 3 compare | median)"
        wakeOn=$(column "$BENCH_OUT/clock.txt" 4 on | bench_stats)
        row "… program wake-ups per second (all its threads)" "$wakeOn" "$n" \
            "$(column "$BENCH_OUT/clock.txt" 4 floor | median)" "≤ 70" "$(verdict "${wakeOn%% *}" "<=" 70)" \
            "$(column "$BENCH_OUT/clock.txt" 4 compare | median)"
        row "… ticks per second (in process)" "$(column "$BENCH_OUT/clock-inproc.txt" 3 on | bench_stats)" "$n" "" "" ""
        row "… table repaints in $clock_seconds s (in process)" "$(column "$BENCH_OUT/clock-inproc.txt" 4 on | bench_stats)" "$n" "" "" ""
        row "Clock off: ticks per second (in process)" "$(column "$BENCH_OUT/clock-inproc.txt" 3 off | bench_stats)" 1 "" "0" \
            "$(verdict "$(column "$BENCH_OUT/clock-inproc.txt" 3 off | bench_stats | cut -d' ' -f3)" "==" 0)"
        idle=$(column "$BENCH_OUT/clock.txt" 2 off | bench_stats)
        row "Clock off: program CPU idle (% of a core)" "$idle" "$n" "" "0" "$(verdict "${idle##* }" "==" 0)"
        wake=$(column "$BENCH_OUT/clock.txt" 4 off | bench_stats)
        row "Clock off: program wake-ups per second" "$wake" "$n" "" "0" "$(verdict "${wake##* }" "==" 0)"
    fi
} >"$table"

echo
cat "$table"
echo
echo "bench: table in $table, raw figures in $BENCH_OUT"
