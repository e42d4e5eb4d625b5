# The program's boxes destroyed by another X client (a task switcher's
# "close", xdotool windowclose): the About box, the settings dialog and the
# loss message. Each time the game goes on as if the box had been closed
# with its Close button: the menu bar answers again, the loss box's close
# deals a new game, and X's complaints about the window that is gone stay
# off stderr. At the end alt+F4 still ends the program with exit code 0.
source "$(dirname "${BASH_SOURCE[0]}")/../x11/harness.sh"

ABOUT_TITLE='О пасьянсе'

# destroy_box WHAT WINDOW: destroys WINDOW as another client would and waits
# until no box of the program is left on the screen.
destroy_box() {
    local what=$1 window=$2
    xdotool windowclose "$window" || fail "$what: xdotool could not destroy window $window"
    wait_for 5 only_main_window ||
        fail "$what: expected the box gone within 5 s of its window's destruction; the program shows $(xdotool search --all --onlyvisible --pid "$ZPID" 2>/dev/null | tr '\n' ' ')"
}
only_main_window() {
    zalmer_running || fail "the program ended; stderr: $(head -c 600 "$WORK/zalmer.log")"
    [ -z "$(find_other_titled "$ABOUT_TITLE")$(find_other_titled "$SETTINGS_TITLE")$(find_other_titled "$MAIN_TITLE")" ]
}
find_other_titled() { windows_titled "$1" | grep -vx "$MAIN_WIN" || true; }

# menu_answers WHAT: the main window is no longer blocked by the box: the
# game's drop-down opens from the keyboard and closes again.
menu_answers() {
    menu_open "$MENU_GAME"
    menu_reset
    wait_for 3 popup_closed || fail "$1: expected the drop-down to close on Escape"
    log "$1: the game goes on"
}

x11_start
zalmer_start

menu_pick "$MENU_HELP" 1
wait_for 5 find_other_window "$ABOUT_TITLE" || fail "expected the About box after Справка -> О пасьянсе"
destroy_box "About box" "$OTHER_WIN"
menu_answers "About box destroyed"
# The next About box opens as ever, and closes on alt+F4.
menu_pick "$MENU_HELP" 1
wait_for 5 find_other_window "$ABOUT_TITLE" || fail "expected the About box again after the first was destroyed"
close_by_keyboard "$OTHER_WIN"
wait_for 5 only_main_window || fail "expected the second About box to close on alt+F4"

settings_open
destroy_box "settings dialog" "$SETTINGS"
menu_answers "settings dialog destroyed"

# Eight deals empty the deck; the ninth key on it is the loss.
key_to "$MAIN_WIN" d d d d d d d d d
wait_for 5 find_other_window "$MAIN_TITLE" || fail "expected the loss box after nine deals"
destroy_box "loss box" "$OTHER_WIN"
new_deal_shown() {
    grab_main
    table_painted
    [ "$PAINTED_DECK" = 1 ] && [ "${PAINTED_UP[*]}" = "1 1 1 1 1 1 1 1 1" ]
}
wait_for 5 new_deal_shown ||
    fail "loss box destroyed: expected a new deal, as after OK (a full deck and nine upper cards); deck ${PAINTED_DECK}, upper ${PAINTED_UP[*]}"
menu_answers "loss box destroyed"
shot after-boxes

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4 after its boxes were destroyed"
[ "$EXIT_CODE" -eq 0 ] || flunk "expected exit code 0; got $EXIT_CODE"
[ -s "$WORK/zalmer.log" ] && flunk "expected nothing on stderr or stdout; got: $(head -c 600 "$WORK/zalmer.log")"
finish
