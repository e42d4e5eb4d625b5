# Shared pieces of the tests that drive the real program in a real X window.
#
# A test script is run as `bash tests/x11/<test>.sh path/to/zalmer` and
# sources this file, which
#   - starts an X session of its own (session.sh: Xvfb 1280x1024x24 on a
#     free display number, openbox managing it) and waits until it is ready;
#   - gives the program a private XDG_RUNTIME_DIR (mode 0700) and private
#     configuration and cache folders;
#   - runs the test as the first process of a process namespace of its
#     own (session.sh, xsession_isolate): nothing the test started outlives
#     it, however it ends, and a screen reader it starts sees no other;
#   - on every exit runs the test's clean-up list (on_exit), then stops the
#     program and the X session, by process id.
#
# Each test has a display of its own, so they may run side by side. Run
# them all with `ctest --test-dir build -L x11 -j2`, or one by hand:
#   ZALMER_BINARY_DIR=build bash tests/x11/play.sh build/src/zalmer
# (x11_win also wants ZALMER_FIND_SEED=build/tests/x11_find_seed).
#
# `fail` stops a test at once; `flunk` records a failed check and lets it go
# on; `finish` ends it, failed if anything flunked. Every message says what
# was expected and what was found.
#
# Coordinates: "table" coordinates are those of the green table (the main
# window's client area under the menu bar), as the game itself uses them;
# "root" coordinates are those of the screen. Screenshots are whole screens;
# the ones a test keeps go to ${ZALMER_BINARY_DIR}/x11-shots/<test>-NN-<what>.png.

set -u -o pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
xsession_isolate "${BASH_SOURCE[-1]}" "$@"

ZALMER=${1:-}
TEST_NAME=$(basename "${BASH_SOURCE[1]:-x11}" .sh)
TEST_NAME=x11_${TEST_NAME#x11_}
SHOTS=${ZALMER_BINARY_DIR:-$PWD}/x11-shots
export LC_ALL=C.UTF-8

# The real ImageMagick, not whatever stands in front of it on the PATH.
IM_CONVERT=convert
IM_IMPORT=import
[ -x /usr/bin/convert ] && IM_CONVERT=/usr/bin/convert
[ -x /usr/bin/import ] && IM_IMPORT=/usr/bin/import

MAIN_TITLE='Пасьянс "Залмер"'
SCREEN_W=1280
SCREEN_H=1024
OUTER_W=777
OUTER_H=555
GREEN=008000

# Where everything lies on the table (places, card size, clock, the focus
# ring's outset), from the game's own geometry: see
# tests/geometry/table_geometry.cpp for the names.
TABLE_GEOMETRY=${ZALMER_TABLE_GEOMETRY:-${ZALMER_BINARY_DIR:-.}/tests/table_geometry}
if ! TABLE_GEOMETRY_TEXT=$("$TABLE_GEOMETRY" --shell 2>&1); then
    printf '[%s] FAIL: expected the helper table_geometry at %s (ZALMER_TABLE_GEOMETRY, set by tests/CMakeLists.txt): %s\n' \
        "$TEST_NAME" "$TABLE_GEOMETRY" "$TABLE_GEOMETRY_TEXT" >&2
    exit 1
fi
eval "$TABLE_GEOMETRY_TEXT"
export ZALMER_TABLE_GEOMETRY=$TABLE_GEOMETRY

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zalmer-x11.XXXXXX")
ZPID=
ZALMER_ENV=()
SHOT_SEQ=0
GRAB=$WORK/grab.ppm
GRAB_WINDOW=
GRAB_X0=0
GRAB_Y0=0
MAIN_WIN=
OTHER_WIN=
POPUP_WIN=
SETTINGS=
MENU_X=()
EXIT_CODE=
CX= CY= CW= CH= FL= FR= FT= FB= OX= OY= OW= OH=

START_MS=${EPOCHREALTIME/./}
START_MS=$((START_MS / 1000))
log() { printf '[%s %5.1fs] %s\n' "$TEST_NAME" "$(( ${EPOCHREALTIME/./} / 1000 - START_MS ))e-3" "$*"; }

# Stops the test: says what was expected, keeps a last screenshot and the
# program's output for whoever reads the failure.
fail() {
    printf '[%s] FAIL: %s\n' "$TEST_NAME" "$*" >&2
    if [ -n "${DISPLAY:-}" ] && [ -n "$XSESSION_XVFB_PID" ] && kill -0 "$XSESSION_XVFB_PID" 2>/dev/null; then
        mkdir -p "$SHOTS"
        if "$IM_IMPORT" -window root "$SHOTS/$TEST_NAME-failure.png" 2>/dev/null; then
            printf '[%s] screen at the failure: %s\n' "$TEST_NAME" "$SHOTS/$TEST_NAME-failure.png" >&2
        fi
    fi
    if [ -s "$WORK/zalmer.log" ]; then
        printf '[%s] program output:\n' "$TEST_NAME" >&2
        sed 's/^/    /' "$WORK/zalmer.log" >&2
    fi
    exit 1
}

# flunk MESSAGE: a failed check after which the test can go on; finish
# reports them all.
FLUNKED=()
flunk() {
    printf '[%s] FAIL: %s\n' "$TEST_NAME" "$*" >&2
    FLUNKED+=("$*")
    if [ -n "$XSESSION_XVFB_PID" ]; then
        mkdir -p "$SHOTS"
        "$IM_IMPORT" -window root "$SHOTS/$TEST_NAME-failure-${#FLUNKED[@]}.png" 2>/dev/null &&
            printf '[%s] screen at the failure: %s\n' "$TEST_NAME" "$SHOTS/$TEST_NAME-failure-${#FLUNKED[@]}.png" >&2
    fi
}

# finish: the end of a test: passed, or the list of what failed.
finish() {
    if [ ${#FLUNKED[@]} -gt 0 ]; then
        printf '[%s] %d check(s) failed:\n' "$TEST_NAME" ${#FLUNKED[@]} >&2
        printf '    %s\n' "${FLUNKED[@]}" >&2
        if [ -s "$WORK/zalmer.log" ]; then
            printf '[%s] program output:\n' "$TEST_NAME" >&2
            sed 's/^/    /' "$WORK/zalmer.log" >&2
        fi
        exit 1
    fi
    log "pass"
    exit 0
}

# The guard: a watcher that stops what the harness started when the test
# runs past its limit (the X server goes first, so that whatever waits on it
# returns) or when the test's shell is gone without cleaning up. The X
# session keeps its own process ids in $WORK/xsession.pids.
TEST_LIMIT=${ZALMER_X11_TEST_LIMIT:-240}
GUARD_PID=
record_pids() {
    echo "$ZPID" >"$WORK/pids"
}
start_guard() {
    # One guard for the whole test, however many X servers it starts.
    [ -n "$GUARD_PID" ] && kill -0 "$GUARD_PID" 2>/dev/null && return 0
    local parent=$$
    (
        for ((i = 0; i < TEST_LIMIT; i++)); do
            sleep 1
            if ! kill -0 "$parent" 2>/dev/null; then
                kill -KILL $(cat "$WORK/pids" "$WORK/xsession.pids" 2>/dev/null) 2>/dev/null
                rm -rf "$WORK"
                exit 0
            fi
        done
        printf '[%s] FAIL: still running after %d s; stopping its X server\n' "$TEST_NAME" "$TEST_LIMIT" >&2
        kill -TERM $(cat "$WORK/xsession.pids" "$WORK/pids" 2>/dev/null) 2>/dev/null
        kill -TERM "$parent"
    ) &
    GUARD_PID=$!
}

# The clean-up list: on_exit COMMAND adds a command that the end of the
# test runs, whatever ends it, before the program and the X session stop;
# the last added runs first.
ON_EXIT=()
on_exit() { ON_EXIT+=("$*"); }

cleanup() {
    local status=$? i
    if [ -n "$GUARD_PID" ]; then
        kill "$GUARD_PID" 2>/dev/null
        wait "$GUARD_PID" 2>/dev/null
    fi
    for ((i = ${#ON_EXIT[@]} - 1; i >= 0; i--)); do
        eval "${ON_EXIT[$i]}"
    done
    stop_pid "$ZPID"
    xsession_stop
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds;
# false when the time is up.
wait_for() { xsession_wait_for "$@"; }

# ---- the X server and the window manager -----------------------------------

need_tools() {
    local tool missing=()
    for tool in xdotool xwininfo xprop "$IM_CONVERT" "$IM_IMPORT"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] || fail "tools missing: ${missing[*]} (scripts/install-deps.sh installs them)"
}

x11_start() {
    need_tools
    [ -n "$ZALMER" ] && [ -x "$ZALMER" ] || fail "usage: $0 path/to/zalmer (got '${ZALMER}')"
    mkdir -p "$SHOTS" "$WORK/runtime" "$WORK/config" "$WORK/cache"
    chmod 700 "$WORK/runtime"
    if [ -z "${SHOTS_CLEARED:-}" ]; then   # the last run's pictures, once
        rm -f "$SHOTS/$TEST_NAME"-*.png
        SHOTS_CLEARED=1
    fi
    export XDG_RUNTIME_DIR=$WORK/runtime
    export XDG_CONFIG_HOME=$WORK/config
    export XDG_CACHE_HOME=$WORK/cache
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME \
        SESSION_MANAGER
    export XAUTHORITY=$WORK/Xauthority
    : >"$XAUTHORITY"

    start_guard
    xsession_start "$WORK" "${SCREEN_W}x${SCREEN_H}" 2>"$WORK/xsession.log" ||
        fail "no X session: $(cat "$WORK/xsession.log")"
    [ -s "$WORK/xsession.log" ] && log "$(cat "$WORK/xsession.log")"
    log "X server $DISPLAY (pid $XSESSION_XVFB_PID), openbox (pid $XSESSION_WM_PID)"
}

# ---- the program ---------------------------------------------------------------

# zalmer_start ARG...: starts the program with ZALMER_ENV added to its
# environment, and waits for its main window (sets MAIN_WIN and the geometry).
zalmer_start() {
    MAIN_WIN=
    MENU_X=()
    : >"$WORK/zalmer.log"
    "${XSESSION_TIE[@]}" env "${ZALMER_ENV[@]}" "$ZALMER" "$@" >"$WORK/zalmer.log" 2>&1 &
    ZPID=$!
    record_pids
    wait_for 20 find_main_window ||
        fail "expected a visible window titled '$MAIN_TITLE' from pid $ZPID within 20 s; none appeared"
    table_origin
    log "main window $MAIN_WIN: outer ${OW}x${OH}+${OX}+${OY}, table at root ${TX},${TY}, menu bar ${MB} px"
}

zalmer_running() { [ -n "$ZPID" ] && kill -0 "$ZPID" 2>/dev/null; }

# Visible top-level windows of the program with exactly this title.
windows_titled() {
    local title=$1 w name
    for w in $(xdotool search --all --onlyvisible --pid "$ZPID" --name "$title" 2>/dev/null); do
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        [ "$name" = "$title" ] && echo "$w"
    done
    return 0
}

find_main_window() {
    zalmer_running || fail "the program ended before showing its window: $(tail -5 "$WORK/zalmer.log")"
    local w
    w=$(windows_titled "$MAIN_TITLE" | head -1)
    [ -n "$w" ] || return 1
    MAIN_WIN=$w
    window_geometry "$MAIN_WIN"
}

# A window of the program titled TITLE other than the main one.
find_other_window() {
    local title=$1 w
    OTHER_WIN=
    for w in $(windows_titled "$title"); do
        [ "$w" = "${MAIN_WIN:-}" ] && continue
        OTHER_WIN=$w
        window_geometry "$w" && return 0
    done
    return 1
}

# window_geometry W: sets CX CY CW CH (client area, root coordinates),
# FL FR FT FB (the frame around it) and OX OY OW OH (outer rectangle).
window_geometry() {
    local info extents
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    CX=$(awk -F: '/Absolute upper-left X/ {print $2+0}' <<<"$info")
    CY=$(awk -F: '/Absolute upper-left Y/ {print $2+0}' <<<"$info")
    CW=$(awk -F: '/^ *Width:/ {print $2+0}' <<<"$info")
    CH=$(awk -F: '/^ *Height:/ {print $2+0}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
    [ -n "$extents" ] || return 1
    IFS=', ' read -r FL FR FT FB <<<"$extents"
    OX=$((CX - FL))
    OY=$((CY - FT))
    OW=$((CW + FL + FR))
    OH=$((CH + FT + FB))
    return 0
}

# Table origin: the menu bar takes the first rows of the client area; the
# table starts at the first row that is table green at its left edge.
table_origin() {
    window_geometry "$MAIN_WIN" || fail "no geometry for window $MAIN_WIN"
    wait_for 10 grab_has_green_column || fail "expected the green table under the menu bar; column x=3 of the client area has no green"
    MB=$TABLE_TOP
    MAIN_CX=$CX
    MAIN_CY=$CY
    MAIN_CW=$CW
    MAIN_CH=$CH
    MAIN_OX=$OX
    MAIN_OY=$OY
    MAIN_OW=$OW
    MAIN_OH=$OH
    TX=$CX
    TY=$((CY + MB))
    TW=$CW
    TH=$((CH - MB))
}

grab_has_green_column() {
    grab
    TABLE_TOP=$(pixels_txt "$(root_crop $((CX + 3)) "$CY" 1 60)" |
        awk -F'[ :,]+' 'NR > 1 && tolower($0) ~ /#008000/ {print $2; exit}')
    [ -n "$TABLE_TOP" ] && [ "$TABLE_TOP" -gt 5 ]
}

# wait_exit SECONDS: waits for the program to end; sets EXIT_CODE.
zalmer_ended() { ! kill -0 "$ZPID" 2>/dev/null; }
wait_exit() {
    wait_for "$1" zalmer_ended || return 1
    wait "$ZPID"
    EXIT_CODE=$?
    ZPID=
    return 0
}

# ---- the pointer and the keyboard ---------------------------------------------

# pointer_to X Y (root): moves the pointer there and makes sure it arrived.
pointer_to() {
    xsession_pointer_to "$1" "$2" || fail "expected the pointer at $1,$2; it stays at $(xsession_pointer_at)"
}

click_root() {
    pointer_to "$1" "$2"
    xdotool click 1 || fail "xdotool could not click at $1,$2"
}

# click_table X Y: one click of the left button at table coordinates.
click_table() {
    click_root $((TX + $1)) $((TY + $2))
}

# Moves the pointer off the table and the menu bar, where it hides nothing.
pointer_away() {
    pointer_to $((SCREEN_W - 5)) $((SCREEN_H - 5))
}

# activate W: gives W the keyboard focus and checks that it has it.
activate() {
    local w=$1 try
    for try in 1 2 3 4 5; do
        timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ] && return 0
        sleep 0.2
    done
    fail "expected window $w to become active; the active one is $(xdotool getactivewindow 2>/dev/null)"
}

# key_to W KEY...: presses keys with W active.
key_to() {
    local w=$1
    shift
    activate "$w"
    xdotool key --clearmodifiers "$@" || fail "xdotool could not press $*"
}

# Closes W the way a player does: alt+F4, which openbox turns into a
# close request to the program.
close_by_keyboard() {
    key_to "$1" alt+F4
}

# Closes W with the close button at the right end of its title bar.
close_by_button() {
    window_geometry "$1" || fail "no geometry for window $1"
    click_root $((OX + OW - FR - FT / 2 - 2)) $((OY + FT / 2))
}

# ---- screenshots and pixels -----------------------------------------------------

# grab: takes a screenshot of the whole screen into $GRAB (uncompressed: the
# tests read it many times). grab_main: only the main window's client area,
# several times faster, for polling. Every reading below takes coordinates
# on the screen and knows where the last grab lies (GRAB_X0, GRAB_Y0).
grab() {
    grab_window root 0 0
}

grab_main() {
    grab_window "$MAIN_WIN" "$MAIN_CX" "$MAIN_CY"
}

grab_window() {
    local try
    for try in 1 2 3; do
        if "$IM_IMPORT" -window "$1" -depth 8 "ppm:$GRAB" 2>"$WORK/import.log"; then
            GRAB_WINDOW=$1
            GRAB_X0=$2
            GRAB_Y0=$3
            return 0
        fi
        sleep 0.2
    done
    fail "could not take a screenshot of window $1: $(cat "$WORK/import.log")"
}

# keep WHAT: keeps the screen as <test>-NN-WHAT.png: the last grab when it
# was of the whole screen, a new one otherwise.
keep() {
    [ "${GRAB_WINDOW:-}" = root ] || grab
    SHOT_SEQ=$((SHOT_SEQ + 1))
    KEPT=$SHOTS/$(printf '%s-%02d-%s.png' "$TEST_NAME" "$SHOT_SEQ" "$1")
    "$IM_CONVERT" "ppm:$GRAB" "$KEPT" || fail "could not write $KEPT"
}

# shot WHAT: grab and keep.
shot() {
    grab
    keep "$1"
}

# The crop geometry of a region of the screen (X Y W H) in the last grab.
root_crop() { echo "${3}x${4}+$(($1 - GRAB_X0))+$(($2 - GRAB_Y0))"; }
# The same for a region of the table.
table_crop() { root_crop $((TX + $1)) $((TY + $2)) "$3" "$4"; }

# pixels_txt GEOMETRY: the pixels of a crop of the last grab, as
# ImageMagick's text lines "x,y: (r,g,b) #RRGGBB ...".
pixels_txt() {
    "$IM_CONVERT" "$GRAB" -crop "$1" +repage -depth 8 txt:- 2>/dev/null
}

# pixel X Y: the colour of one table pixel in the last grab, as RRGGBB.
pixel() {
    pixels_txt "$(table_crop "$1" "$2" 1 1)" |
        awk 'NR == 2 {match($0, /#[0-9A-Fa-f]+/); print toupper(substr($0, RSTART + 1, 6))}'
}

# histogram_of GEOMETRY: lines "count RRGGBB" for a crop of the last grab.
histogram_of() {
    "$IM_CONVERT" "$GRAB" -crop "$1" +repage -depth 8 -format %c histogram:info:- 2>/dev/null |
        awk '{n = $1; sub(":", "", n); match($0, /#[0-9A-Fa-f]+/); print n, toupper(substr($0, RSTART + 1, 6))}'
}

# count_of "RRGGBB ..." X Y W H: pixels of a table region in those colours.
count_of() {
    histogram_of "$(table_crop "$2" "$3" "$4" "$5")" |
        awk -v c=" ${1^^} " 'index(c, " " $2 " ") {s += $1} END {print s + 0}'
}

# count_besides "RRGGBB ..." X Y W H: pixels of a table region in any other colour.
count_besides() {
    histogram_of "$(table_crop "$2" "$3" "$4" "$5")" |
        awk -v c=" ${1^^} " '!index(c, " " $2 " ") {s += $1} END {print s + 0}'
}

# colours_in X Y W H: how many different colours a table region has.
colours_in() {
    histogram_of "$(table_crop "$@")" | wc -l
}

# root_signature X Y W H: a checksum of the pixels of a region of the screen.
root_signature() {
    "$IM_CONVERT" "$GRAB" -crop "$(root_crop "$@")" +repage -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32
}

# Places on the table, from the geometry above.
upper_x() { echo "${PLACE_X[$1]}"; }
UPPER_Y=${PLACE_Y[0]}
lower_x() { echo "${PLACE_X[$((PLACE_LOWER_LEFT + $1))]}"; }
LOWER_Y=${PLACE_Y[$PLACE_LOWER_LEFT]}
DECK_X=${PLACE_X[$PLACE_DECK]}
DECK_Y=${PLACE_Y[$PLACE_DECK]}
TARGET_X=${PLACE_X[$PLACE_TARGET]}

# click_place N: a click in the middle of place N's card.
click_place() { click_table $((PLACE_X[$1] + CARD_W / 2)) $((PLACE_Y[$1] + CARD_H / 2)); }

# The places in the order table_state and table_painted read them (the
# deck, the upper row, the lower piles) as "X Y", and the band of the
# table that holds them all: BAND_X BAND_Y BAND_W BAND_H.
READ_PLACES=("$DECK_X $DECK_Y")
for ((i = 0; i < PLACE_COUNT; i++)); do
    [ "$i" -eq "$PLACE_DECK" ] || READ_PLACES+=("${PLACE_X[$i]} ${PLACE_Y[$i]}")
done
read -r BAND_X BAND_Y BAND_W BAND_H < <(printf '%s\n' "${READ_PLACES[@]}" | awk -v w="$CARD_W" -v h="$CARD_H" '
    NR == 1 || $1 < x0 { x0 = $1 } NR == 1 || $2 < y0 { y0 = $2 }
    $1 + w > x1 { x1 = $1 + w } $2 + h > y1 { y1 = $2 + h }
    END { print x0, y0, x1 - x0, y1 - y0 }')

# table_state: checksums of every place on the table, in one pass:
# SIG_DECK, SIG_UP[0..8], SIG_LOW[0..2].
table_state() {
    local args=() i x y
    local places=("${READ_PLACES[@]}")
    rm -f "$WORK"/place-*.rgb
    for i in "${!places[@]}"; do
        read -r x y <<<"${places[$i]}"
        args+=('(' +clone -crop "${CARD_W}x${CARD_H}+$((x - BAND_X))+$((y - BAND_Y))" +repage -write "rgb:$WORK/place-$i.rgb" +delete ')')
    done
    # The band of the table that the cards cover, then each place in it.
    "$IM_CONVERT" "$GRAB" -crop "$(table_crop "$BAND_X" "$BAND_Y" "$BAND_W" "$BAND_H")" +repage \
        -depth 8 "${args[@]}" null: 2>/dev/null || fail "could not read the table from the screenshot"
    local sums=() sum file
    while read -r sum file; do
        sums+=("$sum")
    done < <(cd "$WORK" && md5sum $(printf 'place-%d.rgb ' "${!places[@]}"))
    [ ${#sums[@]} -eq ${#places[@]} ] || fail "could not read the places of the table from the screenshot"
    SIG_DECK=${sums[0]}
    SIG_UP=("${sums[@]:1:9}")
    SIG_LOW=("${sums[@]:10:3}")
}

# table_painted: which places show a card's picture, that is a rectangle
# mostly neither table green nor black, in one pass: PAINTED_DECK,
# PAINTED_UP[0..8], PAINTED_LOW[0..2] (1 or 0).
table_painted() {
    local args=() i x y n result=()
    local places=("${READ_PLACES[@]}")
    rm -f "$WORK"/hist-*.txt
    for i in "${!places[@]}"; do
        read -r x y <<<"${places[$i]}"
        args+=('(' +clone -crop "${CARD_W}x${CARD_H}+$((x - BAND_X))+$((y - BAND_Y))" +repage -format %c
            -write "histogram:info:$WORK/hist-$i.txt" +delete ')')
    done
    "$IM_CONVERT" "$GRAB" -crop "$(table_crop "$BAND_X" "$BAND_Y" "$BAND_W" "$BAND_H")" +repage \
        -depth 8 "${args[@]}" null: 2>/dev/null || fail "could not read the table from the screenshot"
    for i in "${!places[@]}"; do
        n=$(awk '{n = $1; sub(":", "", n)} !/#008000|#000000/ {s += n} END {print s + 0}' "$WORK/hist-$i.txt" 2>/dev/null)
        result+=($([ "${n:-0}" -ge $((CARD_W * CARD_H / 2)) ] && echo 1 || echo 0))
    done
    PAINTED_DECK=${result[0]}
    PAINTED_UP=("${result[@]:1:9}")
    PAINTED_LOW=("${result[@]:10:3}")
}

# ---- the menu bar -------------------------------------------------------------------

# The bar holds "Игра" (a drop-down: "Новая Игра", "Выход"), "Настройки" (a
# command on the bar itself) and "Справка" (a drop-down: "Правила",
# "О пасьянсе"). No caption or entry has a mnemonic or a shortcut.
MENU_GAME=0
MENU_SETTINGS=1
MENU_HELP=2

# The keyboard, as a player without a mouse: Alt pressed and released alone
# hands the bar the keyboard (Fusion style; F10 does nothing here), Right
# moves to the next caption, Down opens a drop-down with its first entry
# active, Return chooses. Escape twice leaves whatever half-open state a
# failed try left behind.
# menu_keys N KEY...: alt, Right N times, then KEY...
menu_keys() {
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Right); done
    keys+=("${@:2}")
    activate "$MAIN_WIN"
    xdotool key alt || fail "xdotool could not press alt"
    xdotool key "${keys[@]}" || fail "xdotool could not press ${keys[*]}"
}
menu_reset() {
    xdotool key Escape Escape
}

# menu_command N: the command caption N (Настройки) by the keyboard.
menu_command() {
    menu_keys "$1" Return
}

# menu_open N: opens the Nth drop-down of the bar by the keyboard, its first
# entry active.
menu_open() {
    local try
    POPUP_WIN=
    for try in 1 2 3; do
        menu_keys "$1" Down
        wait_for 3 find_popup && return 0
        log "no drop-down after alt, $1 x Right, Down (try $try)"
        menu_reset
    done
    fail "expected the drop-down of caption $1 of the menu bar after alt, $1 x Right, Down; none opened"
}

# menu_open_by_click N: the same with the mouse, on the caption where the
# screen shows it; Down then makes its first entry active, as above.
menu_open_by_click() {
    local try
    POPUP_WIN=
    for try in 1 2 3; do
        menu_click "$1"
        if wait_for 3 find_popup; then
            xdotool key Down || fail "xdotool could not press Down"
            return 0
        fi
        log "no drop-down after a click on caption $1 at x=$((MAIN_CX + MENU_X[$1])) (try $try)"
        menu_reset
    done
    fail "expected a drop-down menu under caption $1 of the menu bar (x=$((MAIN_CX + MENU_X[$1]))); none opened"
}

# menu_choose ITEM: chooses the ITEMth entry (from 0) of the open drop-down,
# whose first entry is active, and waits for it to close.
menu_choose() {
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return || fail "xdotool could not press ${keys[*]} Return"
    wait_for 3 popup_closed || fail "expected the drop-down to close after choosing entry $1"
}
popup_closed() { ! grep -q IsViewable <<<"$(xwininfo -id "$POPUP_WIN" 2>/dev/null)"; }

# menu_pick N ITEM: both, by the keyboard.
menu_pick() {
    menu_open "$1"
    menu_choose "$2"
}

# menu_items: finds the captions on the menu bar in a screenshot (runs of
# columns with dark text pixels, a gap of 6 or more columns apart) and sets
# MENU_X to their centres, in client coordinates.
menu_items() {
    wait_for 5 menu_captions_seen ||
        fail "expected three captions on the menu bar (Игра, Настройки, Справка); found ${#MENU_X[@]} (x = ${MENU_X[*]:-none})"
    local i
    for i in "${!MENU_X[@]}"; do
        MENU_X[$i]=$(((${MENU_X[$i]%-*} + ${MENU_X[$i]#*-}) / 2))
    done
}
menu_captions_seen() {
    pointer_away
    grab
    MENU_X=($(pixels_txt "$(root_crop "$MAIN_CX" "$MAIN_CY" "$MAIN_CW" "$MB")" |
        awk -F'[ :,()]+' 'NR > 1 {
                if ($3 + $4 + $5 < 300) dark[$1] = 1
            }
            END {
                start = -1
                for (x = 0; x <= '"$MAIN_CW"' + 6; x++) {
                    if (x in dark) { if (start < 0) start = x; last = x }
                    else if (start >= 0 && x - last >= 6) { print start "-" last; start = -1 }
                }
            }'))
    [ ${#MENU_X[@]} -eq 3 ]
}

# menu_click N: clicks the Nth caption where the screen shows it.
menu_click() {
    [ ${#MENU_X[@]} -eq 3 ] || menu_items
    click_root $((MAIN_CX + MENU_X[$1])) $((MAIN_CY + MB / 2))
}

# The drop-down menu: the program's visible window that is neither the main
# window nor titled; sets POPUP_WIN and its geometry PX PY PW PH.
find_popup() {
    local w info
    for w in $(xdotool search --all --onlyvisible --pid "$ZPID" 2>/dev/null); do
        [ "$w" = "$MAIN_WIN" ] && continue
        info=$(xwininfo -id "$w" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        PX=$(awk -F: '/Absolute upper-left X/ {print $2+0}' <<<"$info")
        PY=$(awk -F: '/Absolute upper-left Y/ {print $2+0}' <<<"$info")
        PW=$(awk -F: '/^ *Width:/ {print $2+0}' <<<"$info")
        PH=$(awk -F: '/^ *Height:/ {print $2+0}' <<<"$info")
        [ "$PW" -gt 20 ] && [ "$PH" -gt 20 ] || continue
        POPUP_WIN=$w
        return 0
    done
    return 1
}

# ---- the settings dialog and the About box ------------------------------------------

SETTINGS_TITLE='Настройки пасьянса'
ABOUT_TITLE='О пасьянсе'

# settings_open: Настройки on the menu bar; waits for the dialog and sets
# SETTINGS and the origin of its client area DX DY (root coordinates).
settings_open() {
    local try
    for try in 1 2 3; do
        menu_command "$MENU_SETTINGS"
        if wait_for 5 find_other_window "$SETTINGS_TITLE"; then
            SETTINGS=$OTHER_WIN
            DX=$CX
            DY=$CY
            activate "$SETTINGS"
            return 0
        fi
        log "no settings dialog after alt, Right, Return (try $try)"
        menu_reset
    done
    fail "expected the dialog '$SETTINGS_TITLE' after alt, Right, Return on the main window; none appeared"
}

# settings_choose classic|zalmer on|off: the radio buttons by the keyboard.
# The dialog opens with the keyboard on the look's group ("Интерфейс"): Up
# goes to its first button (Классический), Down to the second; space checks
# the one with the keyboard. Only the selected button of a group is a tab
# stop: Tab leaves the group for OK, and Tab again enters the clock's group
# ("Часы") at its selected button, Выключить as the dialog opens; Up goes to
# Включить, Down back to Выключить.
settings_choose() {
    local keys=(Up)
    case $1 in
        classic) keys+=(space) ;;
        zalmer) keys+=(Down space) ;;
        *) fail "settings_choose: no look '$1'" ;;
    esac
    keys+=(Tab Tab Up)
    case $2 in
        on) keys+=(space) ;;
        off) keys+=(Down space) ;;
        *) fail "settings_choose: no clock setting '$2'" ;;
    esac
    key_to "$SETTINGS" "${keys[@]}"
}

# settings_accept: Return, which presses OK (the default button); waits for
# the dialog to close.
settings_accept() {
    key_to "$SETTINGS" Return
    wait_for 5 settings_closed || fail "expected the settings dialog to close on Return"
}
settings_closed() { [ -z "$(windows_titled "$SETTINGS_TITLE")" ]; }

# The clock's box, table coordinates: its text starts there and runs to
# the table's right and bottom edges.
clock_box() { echo $((TW - CLOCK_RIGHT)) $((TH - CLOCK_BOTTOM)) "$CLOCK_RIGHT" "$CLOCK_BOTTOM"; }

# clock_shown: the clock's white text at the bottom right of the table.
clock_shown() {
    grab_main
    [ "$(count_of FFFFFF $(clock_box))" -gt 20 ]
}
