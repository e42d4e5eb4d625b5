# The menu bar in a real window: "Настройки" switches the look of the table
# and the clock, "Справка" -> "Правила" writes the rules on the table,
# "Справка" -> "О пасьянсе" opens the About box over the main window. The
# menus and the dialog are driven by the keyboard (harness.sh: menu_keys);
# the dialog's radio buttons are read through AT-SPI (atspi.sh).
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

WHITE=FFFFFF

x11_start
a11y_start
ZALMER_ENV=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
zalmer_start

# ---- the settings: the alternative look and the clock --------------------

open_settings() {
    settings_open
    window_geometry "$SETTINGS" || fail "no geometry for the settings dialog $SETTINGS"
    [ "$CW" -eq 268 ] && [ "$CH" -eq 122 ] || fail "expected the settings dialog's client area 268x122; it is ${CW}x${CH}"
}

# radios_are "Классический=1 Залмер=0 Включить=0 Выключить=1": which of
# the dialog's radio buttons AT-SPI reads as checked (? for one it cannot find).
RADIOS=(Классический Залмер Включить Выключить)
CLASSIC_OFF="Классический=1 Залмер=0 Включить=0 Выключить=1"
ZALMER_ON="Классический=0 Залмер=1 Включить=1 Выключить=0"
radios_are() {
    RADIOS_READ=$(atspi_query checked "${RADIOS[@]}" | paste -sd' ')
    [ "$RADIOS_READ" = "$1" ]
}

# The dialog opens on the settings in force: Классический and Выключить.
open_settings
pointer_away
shot settings-opened
wait_for 5 radios_are "$CLASSIC_OFF" ||
    fail "expected the dialog to open with Классический and Выключить chosen ($CLASSIC_OFF); AT-SPI reads $RADIOS_READ"

settings_choose zalmer on
wait_for 5 radios_are "$ZALMER_ON" ||
    fail "expected Залмер and Включить chosen by the keyboard (Up, Down, space, Tab, Tab, Up, space); AT-SPI reads $RADIOS_READ"
pointer_away
shot settings-chosen

# Enter presses OK, the default button.
settings_accept
CLOCK_AREA=($(clock_box))
ABOVE_CLOCK=("${CLOCK_AREA[0]}" $((CLOCK_AREA[1] - 30)) "${CLOCK_AREA[2]}" "${CLOCK_AREA[3]}")   # the same tiles, no text
EMPTY_AREA=(300 $((LABEL_Y + 30)) 400 200)   # no card, label or clock there
zalmer_look_with_clock() {
    grab_main
    GREEN_LEFT=$(count_of "$GREEN" "${EMPTY_AREA[@]}")
    STONE_COLOURS=$(colours_in "${EMPTY_AREA[@]}")
    CLOCK_WHITE=$(count_of "$WHITE" "${CLOCK_AREA[@]}")
    TILE_WHITE=$(count_of "$WHITE" "${ABOVE_CLOCK[@]}")
    [ "$GREEN_LEFT" -lt 400 ] && [ "$STONE_COLOURS" -gt 16 ] && [ "$CLOCK_WHITE" -ge $((TILE_WHITE + 40)) ]
}
wait_for 5 zalmer_look_with_clock ||
    fail "expected, after OK, the stone tiles in the empty area ${EMPTY_AREA[*]} (found ${GREEN_LEFT:-?} green pixels of 80000 and ${STONE_COLOURS:-?} colours) and the clock's white text at ${CLOCK_AREA[*]} (found ${CLOCK_WHITE:-?} white pixels there, ${TILE_WHITE:-?} in the tiles just above)"
shot zalmer-look-and-clock
table_state
table_painted
for i in 0 1 2 3 4 5 6 7 8; do
    [ "${PAINTED_UP[$i]}" -eq 1 ] || fail "expected upper card $i still painted over the tiles"
done

# ---- the rules ---------------------------------------------------------------

# White pixels in the title's place and in each line's, before and after.
RULE_AREAS=("400 200 330 22")
for i in 0 1 2 3 4 5 6 7 8; do RULE_AREAS+=("20 $((270 + 25 * i)) 700 18"); done
rule_whites() {
    local area x y w h
    WHITES=()
    for area in "${RULE_AREAS[@]}"; do
        read -r x y w h <<<"$area"
        WHITES+=("$(count_of "$WHITE" "$x" "$y" "$w" "$h")")
    done
}
rule_whites
BEFORE=("${WHITES[@]}")
menu_pick "$MENU_HELP" 0
rules_written() {
    grab_main
    rule_whites
    local i
    for i in "${!RULE_AREAS[@]}"; do
        [ "${WHITES[$i]}" -ge $((BEFORE[i] + 60)) ] || return 1
    done
}
wait_for 5 rules_written ||
    flunk "expected the rules in white: the title at 400,200 and nine lines at 20,270+25i; white pixels in those places before ${BEFORE[*]}, after ${WHITES[*]}"
pointer_away
shot rules

# ---- the About box -----------------------------------------------------------

menu_pick "$MENU_HELP" 1
wait_for 5 find_other_window "$ABOUT_TITLE" ||
    fail "expected the About box '$ABOUT_TITLE' within 5 s of Справка -> О пасьянсе; none appeared"
ABOUT=$OTHER_WIN
about_placed() {
    window_geometry "$ABOUT" && [ "$CW" -eq 147 ] && [ "$CH" -eq 196 ]
}
wait_for 5 about_placed || fail "expected the About box's client area 147x196; it is ${CW}x${CH}"
pointer_away
shot about
# Over the middle of the main window: the box's outer centre between the
# centre of the main window's outer rectangle and that of its client area.
main_x2=$((2 * MAIN_OX + MAIN_OW))
main_y2=$((2 * MAIN_OY + MAIN_OH))
client_y2=$((2 * MAIN_CY + MAIN_CH))
about_x2=$((2 * OX + OW))
about_y2=$((2 * OY + OH))
if [ $((about_x2 - main_x2)) -lt -6 ] || [ $((about_x2 - main_x2)) -gt 6 ] ||
    [ "$about_y2" -lt $((main_y2 - 6)) ] || [ "$about_y2" -gt $((client_y2 + 6)) ]; then
    flunk "expected the About box centred over the main window: its outer centre at x $((main_x2 / 2)), y from $((main_y2 / 2)) (outer rectangle's centre) to $((client_y2 / 2)) (client area's); it is at $((about_x2 / 2)),$((about_y2 / 2)) (outer ${OW}x${OH}+${OX}+${OY})"
fi
colours=$(histogram_of "$(root_crop "$CX" "$CY" "$CW" "$CH")" | wc -l)
[ "$colours" -ge 16 ] || fail "expected the About box to show its picture; its client area has $colours colours"

close_by_keyboard "$ABOUT"
about_closed() { [ -z "$(windows_titled "$ABOUT_TITLE")" ]; }
wait_for 5 about_closed ||
    fail "expected the About box to close on alt+F4"
zalmer_running || fail "expected the program to go on after the About box closed"

# ---- back to the classic look without the clock -----------------------------------

# Showing the rules stopped the clock, so Выключить is in force now.
ZALMER_OFF="Классический=0 Залмер=1 Включить=0 Выключить=1"
open_settings
wait_for 5 radios_are "$ZALMER_OFF" ||
    fail "expected the dialog to open again on the settings in force, Залмер and Выключить after the rules ($ZALMER_OFF); AT-SPI reads $RADIOS_READ"
settings_choose classic off
wait_for 5 radios_are "$CLASSIC_OFF" ||
    fail "expected Классический and Выключить chosen by the keyboard (Up, space, Tab, Tab, Up, Down, space); AT-SPI reads $RADIOS_READ"
settings_accept
classic_look() {
    grab_main
    [ "$(count_besides "$GREEN" "${EMPTY_AREA[@]}")" -eq 0 ] &&
        [ "$(count_of "$WHITE" "${CLOCK_AREA[@]}")" -eq 0 ]
}
wait_for 5 classic_look ||
    fail "expected the plain green table without clock (and without the rules) after choosing Классический and Выключить"
shot classic-again

close_by_keyboard "$MAIN_WIN"
wait_exit 10 || fail "expected the program to end within 10 s of alt+F4"
[ "$EXIT_CODE" -eq 0 ] || fail "expected exit code 0; got $EXIT_CODE"
finish
