# A game played to the end of the deck: every click on the deck lays three
# cards, the ninth finds the deck used up and the loss box, and closing the
# box deals a new game. "Игра" -> "Новая Игра" deals one too.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

x11_start
zalmer_start
shot first-deal
table_state
BACK=$SIG_DECK
UPPER=("${SIG_UP[@]}")
LOWER=("${SIG_LOW[@]}")

click_deck() {
    click_place "$PLACE_DECK"
}

lower_piles_changed() {
    grab_main
    table_state
    local j
    for j in 0 1 2; do
        [ "${SIG_LOW[$j]}" != "${LOWER[$j]}" ] || return 1
    done
}

upper_row_kept() {
    local i
    for i in 0 1 2 3 4 5 6 7 8; do
        [ "${SIG_UP[$i]}" = "${UPPER[$i]}" ] || fail "$1: expected upper pile $i to keep its card; its picture changed"
    done
}

for deal in 1 2 3 4 5 6 7 8; do
    click_deck
    wait_for 5 lower_piles_changed ||
        fail "expected deal $deal to lay a new card on each of the three lower piles within 5 s; they still show the cards before it"
    upper_row_kept "deal $deal"
    if [ "$deal" -lt 8 ]; then
        [ "$SIG_DECK" = "$BACK" ] || fail "expected the deck's back after deal $deal ($((24 - 3 * deal)) cards left); the deck's picture changed"
    else
        [ "$SIG_DECK" != "$BACK" ] || fail "expected the used-up deck's picture after deal 8; the deck still shows its back"
    fi
    [ "$deal" -eq 1 ] && keep deal-1
    LOWER=("${SIG_LOW[@]}")
done
keep deal-8-deck-used-up
USED_UP=$SIG_DECK

# The ninth click: the loss box, modal, over a table that keeps the last deal.
click_deck
wait_for 5 find_other_window "$MAIN_TITLE" ||
    fail "expected the loss box (a second window titled '$MAIN_TITLE') within 5 s of clicking the used-up deck; none appeared"
BOX=$OTHER_WIN
shot loss-box
table_state
[ "$SIG_DECK" = "$USED_UP" ] || fail "expected the used-up deck on the table while the loss box is open; the deck's picture changed"
upper_row_kept "while the loss box is open"
# The box is modal: a click on the table goes nowhere (the deck is used up,
# so a click that got through would open a second box).
click_deck

key_to "$BOX" Return
new_game_shown() {
    [ -z "$(windows_titled "$MAIN_TITLE" | grep -vx "$MAIN_WIN")" ] || return 1
    grab_main
    table_state
    [ "$SIG_DECK" = "$BACK" ]
}
wait_for 5 new_game_shown ||
    fail "expected the box to close on Return and a new deal with the deck's back on the table; boxes open: $(windows_titled "$MAIN_TITLE" | grep -vxc "$MAIN_WIN"), deck $([ "$SIG_DECK" = "$USED_UP" ] && echo used up || echo changed)"
keep new-game-after-loss
table_painted
for i in 0 1 2 3 4 5 6 7 8; do
    [ "${PAINTED_UP[$i]}" -eq 1 ] || fail "expected a card on upper pile $i of the new deal"
done
UPPER=("${SIG_UP[@]}")
LOWER=("${SIG_LOW[@]}")

# The new game has a full deck: a deal lays three cards and the back stays.
click_deck
wait_for 5 lower_piles_changed || fail "expected the first deal of the new game to lay three cards"
upper_row_kept "first deal of the new game"
[ "$SIG_DECK" = "$BACK" ] || fail "expected the deck's back after the first deal of the new game"

# "Игра" -> "Новая Игра": another deal, the deck full again.
LOWER=("${SIG_LOW[@]}")
menu_pick "$MENU_GAME" 0
redealt() {
    grab_main
    table_state
    local i changed=0
    for i in 0 1 2 3 4 5 6 7 8; do
        [ "${SIG_UP[$i]}" != "${UPPER[$i]}" ] && changed=1
    done
    [ "$changed" -eq 1 ] && [ "$SIG_DECK" = "$BACK" ]
}
wait_for 5 redealt || fail "expected Игра -> Новая Игра to deal a new upper row; it still shows the old one"
keep new-game-from-menu
UPPER=("${SIG_UP[@]}")
LOWER=("${SIG_LOW[@]}")
click_deck
wait_for 5 lower_piles_changed || fail "expected a deal after Новая Игра to lay three cards"
[ "$SIG_DECK" = "$BACK" ] || fail "expected the deck's back after the first deal after Новая Игра"

close_by_button "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of a click on its title bar's close button"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0 after the close button; got $EXIT_CODE"
finish
