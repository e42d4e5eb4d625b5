# The program starts whatever its command line says, shows its fixed-size
# window centred on the desktop with a dealt table, and ends with exit code 0
# when the player closes the window or chooses "Выход".
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

x11_start

# Qt's own options must not reach Qt: the window still comes up on this
# X server, at its own size and place, laid out left to right.
zalmer_start -platform offscreen -reverse -geometry 100x100+0+0 --junk 'карты' ''
shot start

want_x=$(((SCREEN_W - OUTER_W) / 2))
want_y=$(((SCREEN_H - OUTER_H) / 2))
placed() {
    window_geometry "$MAIN_WIN" && [ "$OW" -eq "$OUTER_W" ] && [ "$OH" -eq "$OUTER_H" ] &&
        [ "$OX" -eq "$want_x" ] && [ "$OY" -eq "$want_y" ]
}
wait_for 5 placed ||
    fail "expected the window's outer rectangle ${OUTER_W}x${OUTER_H}+${want_x}+${want_y} (frame and menu bar included, centred); it is ${OW}x${OH}+${OX}+${OY} (frame ${FL},${FR},${FT},${FB})"
table_origin

# The table is plain green wherever no card lies.
for at in "5 5" "$((TW / 2)) $((TH - 5))" "$((TW - 5)) $((TH / 2))"; do
    colour=$(pixel $at)
    [ "$colour" = "$GREEN" ] || fail "expected the table's green #$GREEN at $at; found #${colour:-nothing}"
done
# Above and left of the cards, right of the upper row, between the rows,
# and right of the lower row under the label down to the bottom.
right_of_lower=$((PLACE_X[PLACE_LOWER_RIGHT] + CARD_W + 21))
for area in "0 0 $TW $BAND_Y" "0 0 $BAND_X $TH" "$((BAND_X + BAND_W + PILE_GAP)) 0 $((TW - BAND_X - BAND_W - PILE_GAP)) $TH" \
    "0 $((UPPER_Y + CARD_H)) $TW $((LOWER_Y - UPPER_Y - CARD_H))" \
    "$right_of_lower $((LABEL_Y + 30)) $((TW - right_of_lower)) $((TH - LABEL_Y - 30))"; do
    read -r x y w h <<<"$area"
    other=$(count_besides "$GREEN" "$x" "$y" "$w" "$h")
    [ "$other" -eq 0 ] || fail "expected table green #$GREEN in the empty area ${w}x${h}+${x}+${y}; $other pixels are not"
done

# Nine different cards in the upper row, one on each lower pile, the deck
# face down.
table_state
table_painted
for i in 0 1 2 3 4 5 6 7 8; do
    [ "${PAINTED_UP[$i]}" -eq 1 ] || fail "expected a card (mostly neither green nor black) on upper pile $i"
done
for i in 0 1 2; do
    [ "${PAINTED_LOW[$i]}" -eq 1 ] || fail "expected a card on lower pile $i"
done
[ "$PAINTED_DECK" -eq 1 ] || fail "expected the deck's back at $DECK_X,$DECK_Y"
distinct=$(printf '%s\n' "${SIG_UP[@]}" "${SIG_LOW[@]}" | sort -u | wc -l)
[ "$distinct" -eq 12 ] || fail "expected twelve different cards on the upper row and the lower piles; $distinct different pictures"

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4 on its window"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0 after closing the window; got $EXIT_CODE"

# "Игра" -> "Выход" ends it too: the mouse on the caption where the screen
# shows it, the keyboard in the drop-down.
zalmer_start
menu_open_by_click "$MENU_GAME"
shot game-menu
menu_choose 1
wait_exit 10 || fail "expected the program to end within 10 s of choosing Игра -> Выход"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0 after Игра -> Выход; got $EXIT_CODE"
finish
