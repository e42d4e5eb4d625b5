# Keys as the X server hands them on, from a player holding a key and from a
# typing tool or voice control that sends keys with no pause between them:
# every distinct press acts once, a held key that plays acts once, and a
# key held into a box, or out of one, acts on nothing there. Every check
# ends with an arrow key and waits for the ring to move: all keys before it
# have been handled then, and no box is open (a box would take the arrow).
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# ring_on PLACE: the keyboard's ring shows around that place.
ring_on() {
    grab_main
    [ "$(pixel $((PLACE_X[$1] - 3)) $((PLACE_Y[$1] + CARD_H / 2)))" = FFFF00 ]
}

# hold KEY SECONDS: the key held down, repeated by the X server meanwhile.
hold() {
    xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1" || fail "xdotool could not hold $1"
}

# arrow_then_ring KEY PLACE WHAT: presses the arrow and waits for the ring.
arrow_then_ring() {
    xdotool key "$1" || fail "xdotool could not press $1"
    wait_for 5 ring_on "$2" ||
        fail "$3: expected the ring on place $2 after $1; boxes open: $(windows_titled "$MAIN_TITLE" | grep -vxc "$MAIN_WIN"), about: $(windows_titled "$ABOUT_TITLE" | wc -l)"
}

no_box() {
    [ -z "$(windows_titled "$MAIN_TITLE" | grep -vx "$MAIN_WIN")" ]
}
deck_shows() {
    grab_main
    table_state
    [ "$SIG_DECK" = "$1" ]
}

ABOUT_TITLE='О пасьянсе'

x11_start
zalmer_start
table_state
BACK=$SIG_DECK
activate "$MAIN_WIN"

# D held: one deal. Then seven D's back to back: seven deals, and the deck
# is used up with no loss box (a second deal from the hold would be a ninth).
hold d 1.5
xdotool key --delay 0 d d d d d d d || fail "xdotool could not press d seven times"
arrow_then_ring Right 1 "D held, then seven D's back to back"
table_state
[ "$SIG_DECK" != "$BACK" ] ||
    fail "expected the deck used up by one deal for the held D and seven for the D's sent back to back; it still shows its back"
USED_UP=$SIG_DECK
keep deck-used-up-by-keys

# Return held on the used-up deck: the loss box opens and stays, its
# button untouched by the repeats.
xdotool key Left Down || fail "xdotool could not press Left Down"
wait_for 5 ring_on "$PLACE_DECK" || fail "expected the ring on the deck after Left, Down"
hold Return 1.5
wait_for 5 find_other_window "$MAIN_TITLE" || fail "expected the loss box after Return on the used-up deck"
BOX=$OTHER_WIN
box_gone() { ! xwininfo -id "$BOX" 2>/dev/null | grep -q IsViewable; }
wait_for 1 box_gone && fail "expected the loss box to stay open after Return was held on the deck; the keyboard's repeat closed it"
shot loss-box-after-held-return
deck_shows "$USED_UP" || fail "expected the used-up deck behind the loss box"

# Return held in the box: its press closes it, its repeats act on nothing on
# the new deal, whose eight deals then use up the deck with no box.
activate "$BOX"
hold Return 1.5
wait_for 5 box_gone || fail "expected the loss box to close on Return"
wait_for 5 deck_shows "$BACK" || fail "expected a new deal, the deck's back, after the loss box"
activate "$MAIN_WIN"
xdotool key --delay 0 d d d d d d d d || fail "xdotool could not press d eight times"
arrow_then_ring Right $((PLACE_DECK + 1)) "Return held out of the loss box, then eight D's"
deck_shows "$USED_UP" || fail "expected the deck used up by eight D's after the loss box; the held Return dealt on the new deal, or a D was lost"

# D held in the About box; Escape closes it; then three D's 250 ms apart
# and five back to back: eight deals, and no box.
xdotool key F2 || fail "xdotool could not press F2"
wait_for 5 deck_shows "$BACK" || fail "expected a new deal after F2"
menu_pick "$MENU_HELP" 1
wait_for 5 find_other_window "$ABOUT_TITLE" || fail "expected the About box after Справка -> О пасьянсе"
ABOUT=$OTHER_WIN
activate "$ABOUT"
hold d 1.5
xdotool key Escape || fail "xdotool could not press Escape"
about_gone() { ! xwininfo -id "$ABOUT" 2>/dev/null | grep -q IsViewable; }
wait_for 5 about_gone || fail "expected the About box to close on Escape"
activate "$MAIN_WIN"
xdotool key --delay 250 d d d || fail "xdotool could not press d three times"
xdotool key --delay 0 d d d d d || fail "xdotool could not press d five times"
arrow_then_ring Left "$PLACE_DECK" "D held in the About box, then eight D's on the table"
deck_shows "$USED_UP" || fail "expected the deck used up by eight D's after D was held in the About box; presses were lost"
no_box || fail "expected no loss box after eight deals"

# Return on the bar's Настройки: the dialog opens on its press, and Qt drops
# its release, which reaches the main window while the dialog blocks it; the
# next Return, in the dialog, still presses OK.
settings_open
settings_accept

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0; got $EXIT_CODE"
finish
