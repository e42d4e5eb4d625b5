# A deal that can be won, played to the win. The program seeds its first
# deal with the second it starts at; libfaketime (Debian package faketime)
# holds its clock at a second whose deal x11_find_seed knows how to win.
# Every matching upper card goes onto the target pile before each deal; the
# last one brings the win box, and closing it deals a new game.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

FIND_SEED=${ZALMER_FIND_SEED:-}
[ -n "$FIND_SEED" ] && [ -x "$FIND_SEED" ] ||
    fail "expected the helper x11_find_seed in ZALMER_FIND_SEED (tests/CMakeLists.txt sets it); got '${FIND_SEED}'"
FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$FAKETIME_LIB" ] || fail "expected libfaketime.so.1 (Debian package faketime, scripts/install-deps.sh installs it)"

# The first winnable second from a fixed start: the same deal every run.
SEARCH_FROM=${ZALMER_WIN_SEARCH_FROM:-1700000000}
found=$("$FIND_SEED" "$SEARCH_FROM") || fail "expected x11_find_seed to find a winnable deal from second $SEARCH_FROM"
SEED=$(awk '$1 == "seed" {print $2}' <<<"$found")
read -r -a UPPER_RANK <<<"$(awk '$1 == "upper" {$1 = ""; print}' <<<"$found")"
read -r -a TARGET_RANK <<<"$(awk '$1 == "target" {$1 = ""; print}' <<<"$found")"
read -r -a PLAN <<<"$(awk '$1 == "plan" {$1 = ""; print}' <<<"$found")"
[ -n "$SEED" ] && [ ${#UPPER_RANK[@]} -eq 9 ] && [ ${#PLAN[@]} -ge 9 ] || fail "could not read x11_find_seed's answer: $found"
MOMENT=$(TZ=UTC date -d "@$SEED" '+%Y-%m-%d %H:%M:%S')
log "seed $SEED ($MOMENT UTC), upper ranks ${UPPER_RANK[*]}, target ranks ${TARGET_RANK[*]}, plan ${PLAN[*]}"

# The wall clock stands still at that second (time(nullptr) in the window's
# constructor reads it); the monotonic clock, which Qt's timers use, runs.
ZALMER_ENV=(TZ=UTC "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=$MOMENT"
    FAKETIME_DONT_FAKE_MONOTONIC=1 DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1)

x11_start
zalmer_start
shot deal
table_state
BACK=$SIG_DECK
UPPER=("${SIG_UP[@]}")
LOWER=("${SIG_LOW[@]}")
EMPTY=
MOVED=()

click_upper() { click_place "$1"; }
click_target() { click_place "$PLACE_TARGET"; }
click_deck() { click_place "$PLACE_DECK"; }

# Only the upper piles in $1 (a list of numbers) changed their pictures.
upper_changed_only() {
    local i
    for i in 0 1 2 3 4 5 6 7 8; do
        if [[ " $1 " == *" $i "* ]]; then
            [ "${SIG_UP[$i]}" != "${UPPER[$i]}" ] || return 1
        else
            [ "${SIG_UP[$i]}" = "${UPPER[$i]}" ] ||
                fail "expected upper pile $i to keep its picture (moves so far: ${MOVED[*]:-none}); it changed"
        fi
    done
}

moved_to_target() {
    grab_main
    table_state
    [ "${SIG_LOW[1]}" != "${LOWER[1]}" ] && upper_changed_only "$1"
}

dealt() {
    grab_main
    table_state
    [ "${SIG_LOW[0]}" != "${LOWER[0]}" ] && [ "${SIG_LOW[1]}" != "${LOWER[1]}" ] &&
        [ "${SIG_LOW[2]}" != "${LOWER[2]}" ] && upper_changed_only ""
}

# A card of another rank than the target's stays where it is. (Checked by
# the screenshot after the next step, which changes the table anyway.)
MISMATCH=
for i in 0 1 2 3 4 5 6 7 8; do
    if [ "${UPPER_RANK[$i]}" != "${TARGET_RANK[0]}" ]; then
        MISMATCH=$i
        break
    fi
done
if [ -n "$MISMATCH" ]; then
    click_upper "$MISMATCH"
    click_target
fi

deals=0
step_no=0
for step in "${PLAN[@]}"; do
    step_no=$((step_no + 1))
    last=$([ "$step_no" -eq ${#PLAN[@]} ] && echo 1 || echo 0)
    if [ "$step" = d ]; then
        deals=$((deals + 1))
        click_deck
        wait_for 5 dealt || fail "expected deal $deals to lay a card on each lower pile within 5 s"
        [ "$deals" -lt 8 ] || [ "$SIG_DECK" != "$BACK" ] || fail "expected the used-up deck after deal 8"
        LOWER=("${SIG_LOW[@]}")
        continue
    fi
    pile=${step#m}
    if [ "$last" -eq 1 ]; then
        click_upper "$pile"
        click_target
        break
    fi
    moved=0
    for try in 1 2; do
        click_upper "$pile"
        click_target
        if wait_for 5 moved_to_target "$pile"; then
            moved=1
            break
        fi
        log "upper card $pile did not move; clicking it and the target again"
    done
    if [ "$moved" -ne 1 ]; then
        [ ${#MOVED[@]} -gt 0 ] ||
            fail "expected upper card $pile (rank ${UPPER_RANK[$pile]}) to go onto the target (rank ${TARGET_RANK[$deals]}): the program's first deal is not the one of second $SEED; did libfaketime reach time(nullptr)?"
        fail "expected upper card $pile (rank ${UPPER_RANK[$pile]}) to go onto the target (rank ${TARGET_RANK[$deals]}) after $deals deals"
    fi
    # Every emptied pile shows the same empty-pile picture.
    if [ -z "$EMPTY" ]; then
        EMPTY=${SIG_UP[$pile]}
        keep first-move
    fi
    [ "${SIG_UP[$pile]}" = "$EMPTY" ] || fail "expected the empty-pile picture on upper pile $pile after its card went; it shows something else"
    MOVED+=("$pile")
    UPPER=("${SIG_UP[@]}")
    LOWER=("${SIG_LOW[@]}")
    [ "${#MOVED[@]}" -eq 1 ] || [ -z "$MISMATCH" ] || [ "${UPPER[$MISMATCH]}" != "$EMPTY" ] ||
        fail "expected upper card $MISMATCH (rank ${UPPER_RANK[$MISMATCH]}) to stay put when put on a target of rank ${TARGET_RANK[0]}"
done
[ ${#MOVED[@]} -eq 8 ] || fail "expected eight cards moved before the last one; ${#MOVED[@]} were"

# The last card: the win box over a cleared upper row.
wait_for 5 find_other_window "$MAIN_TITLE" ||
    fail "expected the win box (a second window titled '$MAIN_TITLE') within 5 s of moving the last upper card; none appeared"
BOX=$OTHER_WIN
cleared() {
    grab_main
    table_state
    local i
    for i in 0 1 2 3 4 5 6 7 8; do
        [ "${SIG_UP[$i]}" = "$EMPTY" ] || return 1
    done
}
wait_for 5 cleared || fail "expected all nine upper piles to show the empty-pile picture while the win box is open"
keep win-box

key_to "$BOX" Return
new_game_shown() {
    [ -z "$(windows_titled "$MAIN_TITLE" | grep -vx "$MAIN_WIN")" ] || return 1
    grab_main
    table_state
    [ "$SIG_DECK" = "$BACK" ] || return 1
    local i
    for i in 0 1 2 3 4 5 6 7 8; do
        [ "${SIG_UP[$i]}" != "$EMPTY" ] || return 1
    done
}
wait_for 5 new_game_shown ||
    fail "expected the win box to close on Return and a new deal: nine upper cards and the deck's back"
keep new-game-after-win
table_painted
for i in 0 1 2 3 4 5 6 7 8; do
    [ "${PAINTED_UP[$i]}" -eq 1 ] || fail "expected a card on upper pile $i of the new deal"
done

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0; got $EXIT_CODE"
finish
