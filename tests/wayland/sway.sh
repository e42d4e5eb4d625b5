#!/usr/bin/env bash
# The real program played on a Wayland session, with input. weston's and
# sway's headless backends have no input devices, so sway runs on its X11
# backend inside a private Xvfb: xdotool's clicks and keys reach sway as a
# real pointer and keyboard, and sway hands them to the game over Wayland.
# sway refuses to run as root, so as root both sway and the game run as
# "nobody". DISPLAY of the game names an X display nobody serves: it comes
# up only on Qt's native Wayland platform.
#
# Checked: a deal, a move, the loss box, the settings dialog and the About
# box, and Exit from the menu, with nothing printed by the program. Each box
# is a window of its own that belongs to the main window: the game's
# Wayland requests (WAYLAND_DEBUG) make it the main window's child
# (xdg_toplevel.set_parent), and sway shows it over the main window.
#
# Usage: sway.sh ZALMER TABLE_CHECK ILIST_DIR; screenshots are kept in
# ${ZALMER_BINARY_DIR:-.}/wayland-shots/.
set -euo pipefail
# shellcheck source=tests/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
# shellcheck source=tests/x11/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x11/session.sh"
zalmer=$1
table_check=$2
ilist=$3
shots=${ZALMER_BINARY_DIR:-$PWD}/wayland-shots
mkdir -p "$shots"
export LC_ALL=C.UTF-8

MAIN_TITLE='Пасьянс "Залмер"'
SETTINGS_TITLE='Настройки пасьянса'
ABOUT_TITLE='О пасьянсе'
# Menu places, measured from the table's top left corner (DejaVu Sans 9 pt).
MENU_Y=-10
GAME_X=25
SETTINGS_X=88
HELP_X=163
FIRST_ITEM_Y=11
SECOND_ITEM_Y=33
ITEM_DX=30
CARD_W=71
CARD_H=96
CLASSIC_USED_UP=36
CLASSIC_EMPTY_PILE=37
CLASSIC_BACK=38
RANKS=9

work=$(mktemp -d)
chmod 755 "$work"
sway_pid=""
zalmer_pid=""
cleanup() {
    stop "$zalmer_pid"
    stop "$sway_pid"
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT
die() {
    echo "FAIL: $*" >&2
    [ -f "$work/zalmer.log" ] && { echo "-- the program's output:"; own_output; } >&2
    [ -f "$work/sway.log" ] && { echo "-- sway's last words:"; tail -n 15 "$work/sway.log"; } >&2
    exit 1
}
log() { echo "-- $*"; }

# as_user COMMAND...: runs COMMAND with a clean environment, as "nobody"
# when this script runs as root.
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin "$@"
    else
        env -i PATH=/usr/bin:/bin "$@"
    fi
}

# Everything the unprivileged side reads lives in the work folder.
mkdir -p "$work/runtime" "$work/home" "$work/bin"
cp "$zalmer" "$work/bin/zalmer"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$work/runtime" "$work/home"
fi
chmod 700 "$work/runtime"
printf 'output X11-1 resolution 1280x1024 scale 1\n' >"$work/sway.config"

# sway is the window manager here: the X server runs alone.
xsession_start_server "$work/x" 1280x1024 2>"$work/xsession.log" || die "no X server: $(cat "$work/xsession.log")"

as_user HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" \
    WLR_BACKENDS=x11 WLR_RENDERER=pixman sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
socket="" swaysock=""
for ((i = 0; i < 100; i++)); do
    socket=$(cd "$work/runtime" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n1 || true)
    swaysock=$(ls "$work/runtime"/sway-ipc.* 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -n "$swaysock" ] && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$socket" ] && [ -n "$swaysock" ] || die "sway did not start"

# An X display number with no server behind it, for the game.
for ((x = 60300; x < 60400; x++)); do
    [ -e "/tmp/.X11-unix/X$x" ] || [ -e "/tmp/.X$x-lock" ] || break
done
as_user HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$socket" DISPLAY=":$x" \
    LC_ALL=C.UTF-8 WAYLAND_DEBUG=client "$work/bin/zalmer" >"$work/zalmer.log" 2>&1 &
zalmer_pid=$!

# windows: "x y width height<TAB>title" of every client window sway shows.
windows() {
    as_user XDG_RUNTIME_DIR="$work/runtime" SWAYSOCK="$swaysock" swaymsg -t get_tree -r |
        jq -r '.. | objects | select(.pid? != null and .visible == true)
               | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)\t\(.name)"'
}
window_count() { windows | wc -l; }
# wait_windows N: waits until sway shows N client windows.
wait_windows() {
    local want=$1 i
    for ((i = 0; i < 50; i++)); do
        [ "$(window_count)" -eq "$want" ] && return 0
        sleep 0.1
    done
    return 1
}

# look: takes a screenshot, finds the table and reads the picture at every
# pile place into PICTURE[0..12] (12 is the deck; -1 where none matches).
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
    local slot
    for ((slot = 0; slot <= 12; slot++)); do
        PICTURE[slot]=$(sed -n "s/^[a-z]* $slot at ([0-9]*, [0-9]*): picture \([0-9]*\).*/\1/p" "$work/check.log")
        [ -n "${PICTURE[slot]}" ] || PICTURE[slot]=-1
    done
}
keep() { cp "$work/shot.png" "$shots/sway-$1.png"; }
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
}
click_table() { click $((TX + $1)) $((TY + $2)); }
click_upper() { click_table $((25 + 81 * $1 + CARD_W / 2)) $((25 + CARD_H / 2)); }
click_target() { click_table $((187 + CARD_W / 2)) $((141 + CARD_H / 2)); }
click_deck() { click_table $((25 + CARD_W / 2)) $((141 + CARD_H / 2)); }
menu() { click_table "$1" "$MENU_Y"; sleep 0.5; click_table $(($1 + ITEM_DX)) "$2"; }
# settle CONDITION...: looks until CONDITION holds, for up to 5 s.
settle() {
    local i
    for ((i = 0; i < 25; i++)); do
        look && "$@" && return 0
        sleep 0.2
    done
    return 1
}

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
    [ "$now" -gt "$2" ] || fail "$1 was not made a child of the main window"
}

# over_main TITLE: the window TITLE lies within the main window's rectangle.
over_main() {
    local main other mx my mw mh ox oy ow oh
    main=$(windows | awk -F'\t' -v t="$MAIN_TITLE" '$2 == t {print $1; exit}')
    other=$(windows | awk -F'\t' -v t="$1" '$2 == t {print $1}' | tail -n1)
    read -r mx my mw mh <<<"$main"
    read -r ox oy ow oh <<<"$other"
    echo "main window $mw x $mh at $mx,$my; '$1' $ow x $oh at $ox,$oy"
    [ "$ox" -ge "$mx" ] && [ "$oy" -ge "$my" ] && [ $((ox + ow)) -le $((mx + mw)) ] && [ $((oy + oh)) -le $((my + mh)) ]
}

# ---- the first deal ------------------------------------------------------------
started() { grep -q "every pile place shows its picture exactly" "$work/check.log"; }
settle started || die "no dealt table on the screen: $(cat "$work/check.log")"
keep 01-first-deal
MAIN_TOPLEVEL=$(grep -m1 -o 'get_toplevel(new id xdg_toplevel@[0-9]*' "$work/zalmer.log" | sed 's/.*@//')
[ -n "$MAIN_TOPLEVEL" ] || die "no xdg_toplevel request in the program's log"
log "table at $TX,$TY: ${PICTURE[*]}"

# ---- a deal ---------------------------------------------------------------------
before=("${PICTURE[@]}")
click_deck
dealt() { [ "${PICTURE[9]}" != "${before[9]}" ] && [ "${PICTURE[10]}" != "${before[10]}" ] && [ "${PICTURE[11]}" != "${before[11]}" ]; }
if settle dealt; then
    keep 02-deal
    log "dealt: ${PICTURE[9]} ${PICTURE[10]} ${PICTURE[11]} on the lower piles"
    [ "${PICTURE[12]}" = "$CLASSIC_BACK" ] || fail "the deck shows picture ${PICTURE[12]} after one deal"
else
    fail "a click on the deck dealt nothing: ${PICTURE[*]}"
fi

# ---- a move: an upper card of the target's rank goes onto the target ---------------
moved=""
for ((deal = 0; deal < 8 && ${#moved} == 0; deal++)); do
    look || break
    target=${PICTURE[10]}
    for ((pile = 0; pile < 9; pile++)); do
        card=${PICTURE[pile]}
        if [ "$card" -ge 0 ] && [ "$card" -lt "$CLASSIC_USED_UP" ] && [ $((card % RANKS)) -eq $((target % RANKS)) ]; then
            click_upper "$pile"
            sleep 0.3
            click_target
            done_move() { [ "${PICTURE[pile]}" = "$CLASSIC_EMPTY_PILE" ] && [ "${PICTURE[10]}" = "$card" ]; }
            if settle done_move; then
                moved="card $card from upper pile $pile onto the target"
                keep 03-move
            else
                fail "card $card did not go from upper pile $pile onto the target ($target): ${PICTURE[*]}"
                moved=failed
            fi
            break
        fi
    done
    if [ -z "$moved" ]; then
        [ "${PICTURE[12]}" = "$CLASSIC_BACK" ] || break
        before=("${PICTURE[@]}")
        click_deck
        settle dealt || fail "a click on the deck dealt nothing while looking for a move"
    fi
done
if [ -z "$moved" ]; then
    log "no upper card matched the target in this game: the move is not checked"
else
    log "moved $moved"
fi

# ---- the loss box ------------------------------------------------------------------
used_up() { [ "${PICTURE[12]}" = "$CLASSIC_USED_UP" ]; }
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
        sleep 0.3
        look || true
        keep 04-loss-box
        box=$(windows | awk -F'\t' -v t="$MAIN_TITLE" '$2 == t' | wc -l)
        [ "$box" -eq 2 ] || fail "the second window is not the loss box: $(windows)"
        over_main "$MAIN_TITLE" || fail "the loss box is not over the main window"
        xdotool key Return
        wait_windows 1 || fail "the loss box did not close on Return"
        new_game() { [ "${PICTURE[12]}" = "$CLASSIC_BACK" ]; }
        settle new_game || fail "no new deal after the loss box: ${PICTURE[*]}"
    else
        fail "no loss box after a click on the used-up deck: $(windows)"
    fi
else
    fail "the deck is not used up after eight deals: ${PICTURE[*]}"
fi

# ---- the settings dialog and the About box ----------------------------------------------
look || die "the table is gone"
before_box=$(children)
click_table "$SETTINGS_X" "$MENU_Y"   # a top-level item without a submenu
if wait_windows 2; then
    belongs_to_main "the settings dialog" "$before_box"
    sleep 0.3
    look || true
    keep 05-settings
    over_main "$SETTINGS_TITLE" || fail "the settings dialog is not over the main window"
    xdotool key Return
    wait_windows 1 || fail "the settings dialog did not close on Return"
else
    fail "no settings dialog from the menu: $(windows)"
fi
look || die "the table is gone"
before_box=$(children)
menu "$HELP_X" "$SECOND_ITEM_Y"
if wait_windows 2; then
    belongs_to_main "the About box" "$before_box"
    sleep 0.3
    look || true
    keep 06-about
    over_main "$ABOUT_TITLE" || fail "the About box is not over the main window"
    xdotool key Escape
    wait_windows 1 || fail "the About box did not close on Escape"
else
    fail "no About box from the menu: $(windows)"
fi

# ---- Exit ----------------------------------------------------------------------------
look || die "the table is gone"
# A loaded machine may open the drop-down after the second click has gone
# by; then the menu is closed and chosen again.
status=""
for ((attempt = 0; attempt < 3; attempt++)); do
    [ -z "$status" ] || break
    menu "$GAME_X" "$SECOND_ITEM_Y"
    for ((i = 0; i < 50; i++)); do
        if ! kill -0 "$zalmer_pid" 2>/dev/null; then
            status=0
            wait "$zalmer_pid" || status=$?
            zalmer_pid=""
            break
        fi
        sleep 0.1
    done
    if [ -z "$status" ]; then
        import -window root "$work/shot.png" && keep "07-exit-try-$attempt"
        xdotool key Escape
    fi
done
if [ -z "$status" ]; then
    fail "the program still runs after three tries of Игра -> Выход"
elif [ "$status" -ne 0 ]; then
    fail "the program ended with exit code $status"
fi
printed=$(own_output)
[ -z "$printed" ] || fail "the program printed: $(head -c 600 <<<"$printed")"

stop_if_failed
echo "a deal, a move, the loss box, the dialogs and Exit work on Wayland"
