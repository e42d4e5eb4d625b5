# Keys while a screen reader listens and is slow with each of them: Qt's
# bridge holds every key until the reader has answered and then hands the
# program a copy (tests/x11/busy_reader.py answers 50 ms late). Alt pressed
# and released alone gives the menu bar the keyboard, every time, and the
# keys after it go to the bar; a held D deals once and D's sent back to back
# deal once each, from the copies too.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

ROUNDS=10

# ring_at: sets RING to the place the keyboard's ring shows around, of the
# upper row; false while it shows nowhere there.
ring_at() {
    grab_main
    local place
    for place in 0 1 2 3; do
        [ "$(pixel $((PLACE_X[place] - 3)) $((PLACE_Y[place] + CARD_H / 2)))" = FFFF00 ] && RING=$place && return 0
    done
    return 1
}
ring_on() { ring_at && [ "$RING" = "$1" ]; }
upper_row_changed() {
    grab_main
    table_state
    [ "${SIG_UP[*]}" != "$UPPER" ]
}
no_box() { [ -z "$(windows_titled "$MAIN_TITLE" | grep -vx "$MAIN_WIN")" ]; }

x11_start
a11y_start
"${XSESSION_TIE[@]}" "$ATSPI_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/busy_reader.py" 0.05 >"$WORK/reader.log" 2>&1 &
A11Y_PIDS+=($!)
wait_for 10 grep -q listening "$WORK/reader.log" || fail "the slow reader did not start: $(cat "$WORK/reader.log")"
ZALMER_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
zalmer_start
activate "$MAIN_WIN"
table_state

xdotool key Right
wait_for 5 ring_on 1 || fail "expected the ring on place 1 after Right"

# Alt, Right, Escape, F2: with the bar holding the keyboard, Right moves
# along the bar and Escape gives the keyboard back, the ring where it was;
# had the bar let go at once, Right would move the ring. F2's new deal
# shows when the keys before it have been handled.
bounced=0
for ((round = 1; round <= ROUNDS; round++)); do
    UPPER=${SIG_UP[*]}
    xdotool key alt Right Escape F2 || fail "xdotool could not press alt Right Escape F2"
    wait_for 10 upper_row_changed || fail "round $round: expected a new deal from F2 after alt, Right, Escape"
    ring_at || fail "round $round: expected the ring on the table after alt, Right, Escape, F2"
    if [ "$RING" != 1 ]; then
        bounced=$((bounced + 1))
        xdotool key Left
        wait_for 5 ring_on 1 || fail "expected the ring on place 1 again after Left"
    fi
done
[ "$bounced" -eq 0 ] ||
    flunk "expected Alt to give the menu bar the keyboard in each of $ROUNDS rounds; $bounced times it went back to the table at once and Right moved the ring"

# D held, then seven D's back to back: eight deals, the deck used up, no box.
table_state
BACK=$SIG_DECK
xdotool keydown d && sleep 1.5 && xdotool keyup d || fail "xdotool could not hold d"
xdotool key --delay 0 d d d d d d d Right || fail "xdotool could not press d seven times and Right"
wait_for 10 ring_on 2 ||
    fail "expected the ring on place 2 after D held, seven D's and Right; a box would take the Right (boxes open: $(windows_titled "$MAIN_TITLE" | grep -vxc "$MAIN_WIN"))"
table_state
[ "$SIG_DECK" != "$BACK" ] || flunk "expected the deck used up by one deal for the held D and seven for the D's back to back; it still shows its back"
no_box || flunk "expected no loss box after eight deals"

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0; got $EXIT_CODE"
finish
