#!/usr/bin/env bash
# The real program played on a Wayland session, with input. weston's and
# sway's headless backends have no input devices, so sway runs on its X11
# backend inside a private Xvfb: xdotool's clicks and keys reach sway as a
# real pointer and keyboard, and sway hands them to the game over Wayland.
# sway refuses to run as root, so as root both sway and the game run as
# "nobody". DISPLAY of the game names an X display nobody serves: it comes
# up only on Qt's native Wayland platform.
#
# Checked: a deal and a move by the pointer (the places from the game's
# geometry, tests/geometry), the loss box, the settings dialog and the About
# box, and Exit, the menus opened by keys (Alt alone hands the bar the
# keyboard), a held key and keys sent back to back, with nothing printed by
# the program. Each box is a window of
# its own that belongs to the main window: the game's Wayland requests
# (WAYLAND_DEBUG) make it the main window's child (xdg_toplevel.set_parent),
# and sway shows it over the main window. A failed check is recorded and
# the test goes on where it can; the end lists every failure.
#
# With ZALMER_SWAY_MEMCHECK=1 the game runs under valgrind, and its end
# must read no freed memory (Qt 6.4's Wayland platform does, when it is
# taken down); every wait is then four times as long.
#
# Usage: sway.sh ZALMER TABLE_CHECK ILIST_DIR; screenshots are kept in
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
memcheck=${ZALMER_SWAY_MEMCHECK:-0}
slow=1
launcher=()
if [ "$memcheck" = 1 ]; then
    slow=4
    command -v valgrind >/dev/null || fail "expected valgrind (scripts/install-deps.sh installs it)"
fi

# The places and the card size, from the game's geometry.
table_geometry=${ZALMER_TABLE_GEOMETRY:-${ZALMER_BINARY_DIR:-.}/tests/table_geometry}
geometry=$("$table_geometry" --shell) ||
    fail "expected the helper table_geometry at $table_geometry (ZALMER_TABLE_GEOMETRY, set by tests/CMakeLists.txt)"
eval "$geometry"

MAIN_TITLE='Пасьянс "Залмер"'
SETTINGS_TITLE='Настройки пасьянса'
ABOUT_TITLE='О пасьянсе'
CLASSIC_USED_UP=36
CLASSIC_EMPTY_PILE=37
CLASSIC_BACK=38
RANKS=9

work=$(mktemp -d)
chmod 755 "$work"
sway_pid=""
zalmer_pid=""
cleanup() {
    stop_pid "$zalmer_pid"
    stop_pid "$sway_pid"
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT
# die MESSAGE: a failure after which nothing more can be checked.
die() {
    {
        [ -f "$work/zalmer.log" ] && { echo "-- the program's output:"; own_output; }
        [ -f "$work/sway.log" ] && { echo "-- sway's last words:"; tail -n 15 "$work/sway.log"; }
    } >&2
    fail "$*"
}
log() { echo "-- $*"; }

# as_user COMMAND...: runs COMMAND with a clean environment, as "nobody"
# when this script runs as root; tied to this shell (session.sh).
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups --pdeathsig KILL env -i PATH=/usr/bin:/bin "$@"
    else
        "${XSESSION_TIE[@]}" env -i PATH=/usr/bin:/bin "$@"
    fi
}

# Everything the unprivileged side reads lives in the work folder.
mkdir -p "$work/runtime" "$work/home" "$work/bin"
cp "$zalmer" "$work/bin/zalmer"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$work/runtime" "$work/home"
fi
chmod 700 "$work/runtime"
if [ "$memcheck" = 1 ]; then
    cp "$(dirname "${BASH_SOURCE[0]}")/valgrind.supp" "$work/valgrind.supp"
    launcher=(valgrind --error-exitcode=99 --suppressions="$work/valgrind.supp" --num-callers=30
        --log-file="$work/home/valgrind.log")
fi
printf 'output X11-1 resolution 1280x1024 scale 1\n' >"$work/sway.config"

# sway is the window manager here: the X server runs alone.
xsession_start_server "$work/x" 1280x1024 2>"$work/xsession.log" || die "no X server: $(cat "$work/xsession.log")"

as_user HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" \
    WLR_BACKENDS=x11 WLR_RENDERER=pixman sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
socket="" swaysock=""
sway_up() {
    socket=$(cd "$work/runtime" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n1 || true)
    swaysock=$(ls "$work/runtime"/sway-ipc.* 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -n "$swaysock" ] && return 0
    kill -0 "$sway_pid" 2>/dev/null || return 125
    return 1
}
xsession_wait_for 10 sway_up || die "sway did not start within 10 s"

# An X display number with no server behind it, for the game.
for ((x = 60300; x < 60400; x++)); do
    [ -e "/tmp/.X11-unix/X$x" ] || [ -e "/tmp/.X$x-lock" ] || break
done
as_user HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$socket" DISPLAY=":$x" \
    LC_ALL=C.UTF-8 WAYLAND_DEBUG=client "${launcher[@]}" "$work/bin/zalmer" >"$work/zalmer.log" 2>&1 &
zalmer_pid=$!

# windows: "x y width height<TAB>title" of every client window sway shows.
windows() {
    as_user XDG_RUNTIME_DIR="$work/runtime" SWAYSOCK="$swaysock" swaymsg -t get_tree -r |
        jq -r '.. | objects | select(.pid? != null and .visible == true)
               | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)\t\(.name)"'
}
window_count_is() { [ "$(windows | wc -l)" -eq "$1" ]; }
# wait_windows N: waits until sway shows N client windows.
wait_windows() { xsession_wait_for $((5 * slow)) window_count_is "$1"; }

# look: takes a screenshot, finds the table and reads the picture at every
# place into PICTURE[0..12], numbered as the game numbers them (-1 where
# none matches).
TX="" TY=""
PICTURE=()
look() {
    import -window root "$work/shot.png"
    "$table_check" "$work/shot.png" "$ilist" 1 >"$work/check.log" 2>&1 || true
    local corner
    corner=$(sed -n 's/^table at (\([0-9]*\), \([0-9]*\)).*/\1 \2/p' "$work/check.log")
    [ -n "$corner" ] || return 1
    read -r TX TY <<<"$corner"
    PICTURE=()
    local place
    for ((place = 0; place < PLACE_COUNT; place++)); do
        PICTURE[place]=$(sed -n "s/^[a-z]* $place at ([0-9]*, [0-9]*): picture \([0-9]*\).*/\1/p" "$work/check.log")
        [ -n "${PICTURE[place]}" ] || PICTURE[place]=-1
    done
}
keep() { cp "$work/shot.png" "$shots/sway-$1.png"; }
# look_steady: looks until two screenshots in a row are the same, for up to
# 5 s (a window that has just opened is painted by then).
last_shot=""
shot_steady() {
    import -window root "$work/shot.png"
    local now
    now=$(md5sum <"$work/shot.png")
    [ "$now" = "$last_shot" ] && return 0
    last_shot=$now
    return 1
}
look_steady() {
    last_shot=""
    xsession_wait_for $((5 * slow)) shot_steady || log "the screen kept changing for $((5 * slow)) s"
}
click() {
    xsession_pointer_to "$1" "$2" || flunk "expected the pointer at $1,$2; it stays at $(xsession_pointer_at)"
    xdotool click 1
}
# click_place N: a click in the middle of place N's card.
click_place() { click $((TX + PLACE_X[$1] + CARD_W / 2)) $((TY + PLACE_Y[$1] + CARD_H / 2)); }
click_deck() { click_place "$PLACE_DECK"; }
click_target() { click_place "$PLACE_TARGET"; }
# settle CONDITION...: looks until CONDITION holds, for up to 5 s.
looked_and() { look && "$@"; }
settle() { xsession_wait_for $((5 * slow)) looked_and "$@"; }

# The menu bar by the keyboard, as on X11 (tests/x11/harness.sh): Alt
# pressed and released alone hands the bar the keyboard, Right moves to the
# next caption, Down opens a drop-down with its first entry active, Return
# chooses. The bar holds "Игра" (Новая Игра, Выход), "Настройки" (a command)
# and "Справка" (Правила, О пасьянсе).
# menu_keys N KEY...: alt, Right N times, then KEY...
menu_keys() {
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Right); done
    keys+=("${@:2}")
    xdotool key alt
    xdotool key "${keys[@]}"
}
menu_reset() { xdotool key Escape Escape; }

# The Wayland requests go to the log as "[time]  -> object@id.request(...)";
# anything else there the program printed itself.
own_output() { grep -v '^\[[ 0-9.]*\] ' "$work/zalmer.log" || true; }
MAIN_TOPLEVEL=""
children() { grep -c "xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@$MAIN_TOPLEVEL)" "$work/zalmer.log" || true; }
# belongs_to_main WHAT BEFORE: one more window was made a child of the main
# window than BEFORE.
belongs_to_main() {
    local now
    now=$(children)
    echo "$1: $now window(s) so far made children of the main window"
    [ "$now" -gt "$2" ] || flunk "expected $1 made a child of the main window (xdg_toplevel.set_parent); it was not"
}

# over_main TITLE: the window TITLE lies within the main window's rectangle.
over_main() {
    local main other mx my mw mh ox oy ow oh
    main=$(windows | awk -F'\t' -v t="$MAIN_TITLE" '$2 == t {print $1; exit}')
    other=$(windows | awk -F'\t' -v t="$1" '$2 == t {print $1}' | tail -n1)
    read -r mx my mw mh <<<"$main"
    read -r ox oy ow oh <<<"$other"
    echo "main window $mw x $mh at $mx,$my; '$1' $ow x $oh at $ox,$oy"
    [ -n "$oh" ] && [ "$ox" -ge "$mx" ] && [ "$oy" -ge "$my" ] && [ $((ox + ow)) -le $((mx + mw)) ] &&
        [ $((oy + oh)) -le $((my + mh)) ]
}

# open_box WHAT TITLE N KEY...: opens a box by the menu keys (menu_keys N
# KEY...), three tries; checks that it belongs to the main window and lies
# over it. True when the box is open.
open_box() {
    local what=$1 title=$2 try before_box
    shift 2
    look || die "the table is gone before $what"
    before_box=$(children)
    for try in 1 2 3; do
        menu_keys "$@"
        wait_windows 2 && break
        log "no $what after alt, $1 x Right, ${*:2} (try $try)"
        menu_reset
    done
    if ! window_count_is 2; then
        flunk "expected $what after alt, $1 x Right, ${*:2}; sway shows: $(windows | paste -sd';')"
        return 1
    fi
    belongs_to_main "$what" "$before_box"
    look_steady
    keep "$what"
    over_main "$title" || flunk "expected $what ('$title') over the main window; sway shows: $(windows | paste -sd';')"
    return 0
}

# ---- the first deal ------------------------------------------------------------
started() { grep -q "every pile place shows its picture exactly" "$work/check.log"; }
xsession_wait_for $((20 * slow)) looked_and started ||
    die "no dealt table on the screen within $((20 * slow)) s: $(cat "$work/check.log")"
keep 01-first-deal
MAIN_TOPLEVEL=$(grep -m1 -o 'get_toplevel(new id xdg_toplevel@[0-9]*' "$work/zalmer.log" | sed 's/.*@//')
[ -n "$MAIN_TOPLEVEL" ] || die "no xdg_toplevel request in the program's log"
log "table at $TX,$TY: ${PICTURE[*]}"

LOWER=("$PLACE_LOWER_LEFT" "$PLACE_TARGET" "$PLACE_LOWER_RIGHT")
# ---- a deal ---------------------------------------------------------------------
before=("${PICTURE[@]}")
click_deck
dealt() {
    local place
    for place in "${LOWER[@]}"; do [ "${PICTURE[place]}" != "${before[place]}" ] || return 1; done
}
if settle dealt; then
    keep 02-deal
    log "dealt: ${PICTURE[PLACE_LOWER_LEFT]} ${PICTURE[PLACE_TARGET]} ${PICTURE[PLACE_LOWER_RIGHT]} on the lower piles"
    [ "${PICTURE[PLACE_DECK]}" = "$CLASSIC_BACK" ] ||
        flunk "expected the deck's back ($CLASSIC_BACK) after one deal; the deck shows picture ${PICTURE[PLACE_DECK]}"
else
    flunk "expected a click on the deck to deal three cards; the places show ${PICTURE[*]}"
fi

# ---- a move: an upper card of the target's rank goes onto the target ---------------
moved=""
for ((deal = 0; deal < 8 && ${#moved} == 0; deal++)); do
    look || break
    target=${PICTURE[PLACE_TARGET]}
    for ((pile = 0; pile < PLACE_DECK; pile++)); do
        card=${PICTURE[pile]}
        if [ "$card" -ge 0 ] && [ "$card" -lt "$CLASSIC_USED_UP" ] && [ $((card % RANKS)) -eq $((target % RANKS)) ]; then
            click_place "$pile"
            click_target
            done_move() { [ "${PICTURE[pile]}" = "$CLASSIC_EMPTY_PILE" ] && [ "${PICTURE[PLACE_TARGET]}" = "$card" ]; }
            if settle done_move; then
                moved="card $card from upper pile $pile onto the target"
                keep 03-move
            else
                flunk "expected card $card to go from upper pile $pile onto the target ($target) by two clicks; the places show ${PICTURE[*]}"
                moved=failed
            fi
            break
        fi
    done
    if [ -z "$moved" ]; then
        [ "${PICTURE[PLACE_DECK]}" = "$CLASSIC_BACK" ] || break
        before=("${PICTURE[@]}")
        click_deck
        settle dealt || flunk "expected a click on the deck to deal while looking for a move; the places show ${PICTURE[*]}"
    fi
done
if [ -z "$moved" ]; then
    log "no upper card matched the target in this game: the move is not checked"
else
    log "moved $moved"
fi

# ---- the loss box ------------------------------------------------------------------
used_up() { [ "${PICTURE[PLACE_DECK]}" = "$CLASSIC_USED_UP" ]; }
for ((deal = 0; deal < 9; deal++)); do
    look && used_up && break
    before=("${PICTURE[@]}")
    click_deck
    settle dealt || true
done
if settle used_up; then
    before_box=$(children)
    click_deck
    if wait_windows 2; then
        belongs_to_main "the loss box" "$before_box"
        look_steady
        keep 04-loss-box
        box=$(windows | awk -F'\t' -v t="$MAIN_TITLE" '$2 == t' | wc -l)
        [ "$box" -eq 2 ] || flunk "expected the second window to be the loss box (titled '$MAIN_TITLE'); sway shows: $(windows | paste -sd';')"
        over_main "$MAIN_TITLE" || flunk "expected the loss box over the main window"
        xdotool key Return
        wait_windows 1 || flunk "expected the loss box to close on Return; sway shows: $(windows | paste -sd';')"
        new_game() { [ "${PICTURE[PLACE_DECK]}" = "$CLASSIC_BACK" ]; }
        settle new_game || flunk "expected a new deal after the loss box; the places show ${PICTURE[*]}"
    else
        flunk "expected the loss box after a click on the used-up deck; sway shows: $(windows | paste -sd';')"
    fi
else
    flunk "expected the deck used up after eight deals; the places show ${PICTURE[*]}"
fi
wait_windows 1 || die "expected the main window alone before the menus; sway shows: $(windows | paste -sd';')"

# ---- keys held and keys back to back ----------------------------------------------------
# Qt repeats a held key itself here and marks its repeats. D held deals
# once; seven D's sent back to back then deal seven times: the deck is used
# up, and no loss box opens (a second deal from the hold would be a ninth).
# Return held on the used-up deck opens the loss box, and its repeats leave
# the box open.
xdotool keydown d && sleep 1.5 && xdotool keyup d
xdotool key --delay 0 d d d d d d d
if settle used_up; then
    xsession_wait_for 1 window_count_is 2 &&
        flunk "expected no loss box after D held and seven D's back to back (eight deals); sway shows: $(windows | paste -sd';')"
    keep 05-deck-used-up-by-keys
    xdotool key Home Down
    xdotool keydown Return && sleep 1.5 && xdotool keyup Return
    if wait_windows 2; then
        xsession_wait_for 1 window_count_is 1 &&
            flunk "expected the loss box to stay open after Return was held on the deck; the keyboard's repeat closed it"
        xdotool key Return
        wait_windows 1 || flunk "expected the loss box to close on a fresh Return; sway shows: $(windows | paste -sd';')"
    else
        flunk "expected the loss box after Return held on the used-up deck; sway shows: $(windows | paste -sd';')"
    fi
else
    flunk "expected the deck used up after D held and seven D's back to back; the places show ${PICTURE[*]}"
fi
wait_windows 1 || die "expected the main window alone after the keys; sway shows: $(windows | paste -sd';')"

# ---- the settings dialog and the About box ----------------------------------------------
if open_box "the settings dialog" "$SETTINGS_TITLE" 1 Return; then
    xdotool key Return
    wait_windows 1 || flunk "expected the settings dialog to close on Return; sway shows: $(windows | paste -sd';')"
fi
wait_windows 1 || die "expected the main window alone after the settings dialog; sway shows: $(windows | paste -sd';')"
if open_box "the About box" "$ABOUT_TITLE" 2 Down Down Return; then
    xdotool key Escape
    wait_windows 1 || flunk "expected the About box to close on Escape; sway shows: $(windows | paste -sd';')"
fi
wait_windows 1 || die "expected the main window alone after the About box; sway shows: $(windows | paste -sd';')"

# ---- Exit ----------------------------------------------------------------------------
look || die "the table is gone before Exit"
zalmer_ended() { ! kill -0 "$zalmer_pid" 2>/dev/null; }
status=""
for ((attempt = 1; attempt <= 3; attempt++)); do
    menu_keys 0 Down Down Return
    # A program whose window has gone is ending: it gets longer.
    if xsession_wait_for $((5 * slow)) zalmer_ended || { window_count_is 0 && xsession_wait_for $((20 * slow)) zalmer_ended; }; then
        status=0
        wait "$zalmer_pid" || status=$?
        zalmer_pid=""
        break
    fi
    import -window root "$work/shot.png" && keep "07-exit-try-$attempt"
    window_count_is 0 && break
    log "still running after alt, Down, Down, Return (try $attempt)"
    menu_reset
done
if [ -z "$status" ] && window_count_is 0; then
    flunk "expected the program to end after Игра -> Выход (alt, Down, Down, Return); its window has gone, but it still runs 25 s later (its last words: $(own_output | tail -n 3 | paste -sd'|'))"
elif [ -z "$status" ]; then
    flunk "expected the program to end after Игра -> Выход (alt, Down, Down, Return), three tries; it still runs"
elif [ "$status" -eq 99 ] && [ "$memcheck" = 1 ]; then
    flunk "expected the game to read no freed memory; valgrind found: $(grep -A12 -m3 -E '^==[0-9]+== (Invalid|Conditional|Use of|Mismatched|Syscall)' "$work/home/valgrind.log" | head -c 3000)"
elif [ "$status" -ne 0 ]; then
    flunk "expected exit code 0 after Игра -> Выход; got $status"
fi
printed=$(own_output)
[ -z "$printed" ] || flunk "expected the program to print nothing; it printed: $(head -c 600 <<<"$printed")"

stop_if_failed
echo "a deal, a move, the loss box, the dialogs and Exit work on Wayland"
