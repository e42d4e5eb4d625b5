# The real program at 125, 150 and 175 % (QT_SCALE_FACTOR): every card on
# the screen is, pixel for pixel, a picture the artwork draws for that factor
# (artgen --scale), all of one device size; across each card's edge the
# device pixels are the table's green, then the outline's one colour, then
# the white margin, with no blend of them; and after a deal, which repaints
# only the cards, the table is what a full repaint shows.
# At 75 and 50 %, which Qt 6.4 cannot paint, also with screen factors Qt
# ignores beside them, the game is shown whole at its own size with one
# line on stderr: the window of 777 x 555, all thirteen
# places with their 1x pictures where they lie at 1x, a click on the ninth
# upper card picks that card, and the menu's words are whole.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

ARTGEN=${ZALMER_BINARY_DIR:-}/tools/artgen/artgen
[ -x "$ARTGEN" ] || fail "expected artgen at $ARTGEN (ZALMER_BINARY_DIR=${ZALMER_BINARY_DIR:-unset})"
CARD_EDGES=${ZALMER_CARD_EDGES:-${ZALMER_BINARY_DIR:-}/tests/x11_card_edges}
[ -x "$CARD_EDGES" ] || fail "expected the helper x11_card_edges in ZALMER_CARD_EDGES (tests/CMakeLists.txt sets it); got '$CARD_EDGES'"
# Room for the window at 175 %: 777 x 555 logical pixels.
SCREEN_W=1600
SCREEN_H=1200
x11_start

# The device pixels of logical pixel v of the table at factor F: Qt maps the
# table's logical pixels to whole device pixels by rounding.
dev() { awk -v v="$1" -v f="$FACTOR" 'BEGIN { printf "%d", v * f + 0.5 }'; }

# Every picture the artwork draws for the factor, by the checksum of its
# pixels; sets CARD_DW and CARD_DH, the one device size of them all.
draw_pictures() {
    local dir=$WORK/art-$FACTOR
    QT_QPA_PLATFORM=offscreen "$ARTGEN" --scale "$FACTOR" "$dir" || fail "artgen --scale $FACTOR failed"
    "$IM_CONVERT" "$dir"/ilist/*.png -depth 8 +adjoin "rgb:$dir/picture-%02d.rgb" ||
        fail "could not read the pictures artgen drew for $FACTOR"
    (cd "$dir" && md5sum picture-*.rgb) >"$WORK/pictures-$FACTOR.txt"
    read -r CARD_DW CARD_DH < <(identify -format '%w %h\n' "$dir/ilist/00@${FACTOR}x.png")
}

# The places of the cards, in the game's order.
PLACES=()
for ((i = 0; i < PLACE_COUNT; i++)); do PLACES+=("${PLACE_X[$i]} ${PLACE_Y[$i]}"); done

# EDGES[i]: "L T R B", the device rectangle (root) of the card at place i:
# its edges where the table's green ends along its middle row and column,
# looked for a few device pixels around where its logical place maps.
find_cards() {
    local args=() i x y
    for i in "${!PLACES[@]}"; do
        read -r x y <<<"${PLACES[$i]}"
        args+=('(' +clone -crop "$(root_crop $((TX + $(dev "$x") - 4)) $((TY + $(dev $((y + CARD_H / 2))))) $((CARD_DW + 8)) 1)"
            +repage -write "txt:$WORK/row-$i.txt" +delete ')'
            '(' +clone -crop "$(root_crop $((TX + $(dev $((x + CARD_W / 2))))) $((TY + $(dev "$y") - 4)) 1 $((CARD_DH + 8)))"
            +repage -write "txt:$WORK/column-$i.txt" +delete ')')
    done
    "$IM_CONVERT" "$GRAB" -depth 8 "${args[@]}" null: 2>/dev/null || fail "could not read the table from the screenshot"
    EDGES=()
    for i in "${!PLACES[@]}"; do
        read -r x y <<<"${PLACES[$i]}"
        EDGES+=("$(awk -v x0=$((TX + $(dev "$x") - 4)) -v y0=$((TY + $(dev "$y") - 4)) '
            FNR > 1 && !/#008000/ {
                split($1, p, ","); sub(":", "", p[2])
                if (FILENAME ~ /row-/) { v = p[1] + x0; if (l == "") l = v; r = v }
                else { v = p[2] + y0; if (t == "") t = v; b = v }
            }
            END { print l, t, r, b }' "$WORK/row-$i.txt" "$WORK/column-$i.txt")")
    done
}

# Every card is one of the pictures drawn for the factor, and across its
# edges (x11_card_edges: the widget tests' check) the device pixels are the
# table's green, then the outline's one colour, then the white margin.
check_cards() {
    local what=$1 args=() i x y L T R B sum faults
    grab
    find_cards
    : >"$WORK/cards.txt"
    for i in "${!PLACES[@]}"; do
        read -r L T R B <<<"${EDGES[$i]}"
        [ -n "$B" ] || continue
        args+=('(' +clone -crop "$(root_crop "$L" "$T" "$CARD_DW" "$CARD_DH")" +repage -write "rgb:$WORK/card-$i.rgb" +delete ')')
        echo "$i $((L - GRAB_X0)) $((T - GRAB_Y0)) $CARD_DW $CARD_DH" >>"$WORK/cards.txt"
    done
    rm -f "$WORK"/card-*.rgb
    "$IM_CONVERT" "$GRAB" -depth 8 "${args[@]}" null: 2>/dev/null || fail "could not read the cards from the screenshot"
    "$CARD_EDGES" "$GRAB" "$FACTOR" <"$WORK/cards.txt" >"$WORK/edge-faults.txt"
    [ $? -le 1 ] || fail "x11_card_edges could not read the screenshot or the cards: $(cat "$WORK/edge-faults.txt")"
    for i in "${!PLACES[@]}"; do
        read -r x y <<<"${PLACES[$i]}"
        read -r L T R B <<<"${EDGES[$i]}"
        [ -n "$B" ] || { flunk "$what: no card found at table ($x, $y)"; continue; }
        if [ $((R - L + 1)) -ne "$CARD_DW" ] || [ $((B - T + 1)) -ne "$CARD_DH" ]; then
            flunk "$what: expected the card at ($x, $y) to be ${CARD_DW}x${CARD_DH} device pixels like every picture drawn for $FACTOR; it is $((R - L + 1))x$((B - T + 1))"
            continue
        fi
        sum=$(md5sum <"$WORK/card-$i.rgb" | cut -c1-32)
        grep -q "^$sum " "$WORK/pictures-$FACTOR.txt" ||
            flunk "$what: the card at ($x, $y), device ${L},${T}, is none of the pictures drawn for $FACTOR (resampled?)"
        faults=$(sed -n "s/^$i: //p" "$WORK/edge-faults.txt")
        [ -z "$faults" ] || flunk "$what: across the edge of the card at ($x, $y), device ${L},${T}: $faults"
    done
}

window_shown() { xwininfo -id "$MAIN_WIN" 2>/dev/null | grep -q IsViewable; }
window_hidden() { ! window_shown; }

# The table's pixels (client area under the menu bar), as a checksum.
table_signature() {
    grab_main
    root_signature "$TX" "$TY" "$TW" "$TH"
}

for FACTOR in 1.25 1.5 1.75; do
    log "factor $FACTOR: drawing its pictures"
    draw_pictures
    ZALMER_ENV=(QT_SCALE_FACTOR="$FACTOR")
    zalmer_start
    pointer_away
    log "checking the cards"
    check_cards "$FACTOR, the first deal"
    [ "$FACTOR" = 1.5 ] && keep "deal-at-$FACTOR"

    # A deal repaints the three lower piles only.
    before=$(table_signature)
    click_root $((TX + $(dev $((DECK_X + CARD_W / 2))))) $((TY + $(dev $((DECK_Y + CARD_H / 2)))))
    pointer_away
    dealt() { [ "$(table_signature)" != "$before" ]; }
    wait_for 5 dealt || fail "$FACTOR: expected a click on the deck to deal three cards; the table did not change"
    # The deal's repaint is over once two grabs in a row show the same table.
    last=
    still() {
        local now
        now=$(table_signature)
        [ "$now" = "$last" ] && return 0
        last=$now
        return 1
    }
    wait_for 5 still || fail "$FACTOR: expected the table to come to rest after the deal; it kept changing for 5 s"
    check_cards "$FACTOR, after a deal"
    after=$(table_signature)

    log "dealt; minimising and restoring"
    # Hidden and shown again, the window gets a full repaint.
    xdotool windowminimize "$MAIN_WIN" || fail "xdotool could not minimise the window"
    wait_for 5 window_hidden || fail "$FACTOR: expected the window to be hidden once minimised; it stays on the screen"
    activate "$MAIN_WIN"
    wait_for 10 window_shown || fail "$FACTOR: expected the window back on the screen once activated; it stays hidden"
    pointer_away
    # The geometry is read afresh on every try: openbox frames the restored
    # window again, and a read that comes before it has finds the old frame.
    same_after_full_pass() {
        window_geometry "$MAIN_WIN" && grab_has_green_column || return 1
        table_origin
        [ "$(table_signature)" = "$after" ]
    }
    wait_for 10 same_after_full_pass ||
        flunk "$FACTOR: expected the table after the deal to be what a full repaint shows; they differ"
    stop_pid "$ZPID"
    ZPID=
done

# Pixels of pure white in place N's card (the faces' margins have them).
white_in_place() {
    count_of FFFFFF "${PLACE_X[$1]}" "${PLACE_Y[$1]}" "$CARD_W" "$CARD_H"
}

FACTOR=1
draw_pictures
# Also 50 % beside screen factors Qt ignores or gives to a screen that is
# not there (Qt's global factor still reaches this screen), and 50 % of a
# screen at 150 % (QT_FONT_DPI=144).
for SMALL in QT_SCALE_FACTOR=0.75 QT_SCALE_FACTOR=0.5 "QT_SCALE_FACTOR=0.5 QT_SCREEN_SCALE_FACTORS=;;" \
    "QT_SCALE_FACTOR=0.5 QT_SCREEN_SCALE_FACTORS=abc" "QT_SCALE_FACTOR=0.5 QT_SCREEN_SCALE_FACTORS=HDMI-1=2" \
    "QT_SCALE_FACTOR=0.5 QT_FONT_DPI=144"; do
    log "$SMALL: shown at 1"
    read -ra ZALMER_ENV <<<"$SMALL"
    zalmer_start
    pointer_away
    [ "$MAIN_OW" -eq 777 ] && [ "$MAIN_OH" -eq 555 ] ||
        flunk "$SMALL: expected the window at its own size, 777x555 with its frame; it is ${MAIN_OW}x${MAIN_OH}"
    told=$(grep -c 'scale below 1' "$WORK/zalmer.log")
    [ "$told" -eq 1 ] ||
        flunk "$SMALL: expected one line on stderr saying the game is shown at 1; found $told: $(cat "$WORK/zalmer.log")"
    check_cards "$SMALL, the first deal"
    [ "$SMALL" = QT_SCALE_FACTOR=0.5 ] && keep "deal-at-0.5"
    menu_items
    [ "${MENU_X[2]}" -lt "$MAIN_CW" ] ||
        flunk "$SMALL: expected the three menu captions inside the window; the last is at x=${MENU_X[2]} of $MAIN_CW"
    menu_click "$MENU_GAME"
    wait_for 5 find_popup || fail "$SMALL: expected the Игра menu to open on a click"
    # Both entries lie whole inside the drop-down: dark text in its upper and
    # lower half, ending before its right edge.
    grab
    [ "$SMALL" = QT_SCALE_FACTOR=0.5 ] && keep "menu-at-0.5"
    for half in 0 1; do
        ink=$(pixels_txt "$(root_crop "$PX" $((PY + half * PH / 2)) "$PW" $((PH / 2)))" |
            awk -F'[ :,()]+' 'NR > 1 && $3 + $4 + $5 < 300 { if ($1 > r) r = $1; n++ } END { print n + 0, r + 0 }')
        read -r dark right <<<"$ink"
        [ "$dark" -gt 20 ] && [ "$right" -lt $((PW - 6)) ] ||
            flunk "$SMALL: expected entry $((half + 1)) of the Игра menu whole inside it (${PW}x${PH}); dark pixels $dark, the last at x=$right"
    done
    xdotool key Escape
    wait_for 5 popup_closed || fail "$SMALL: expected the Игра menu to close on Escape"

    # The pick is shown once the keyboard is in use: a click on the ninth
    # upper card, then an arrow key, veils that card and no other.
    grab_main
    [ "$(white_in_place 8)" -gt 0 ] || fail "$SMALL: expected white in the ninth upper card before the click"
    click_place 8
    pointer_away
    key_to "$MAIN_WIN" Right
    veiled() {
        grab_main
        [ "$(white_in_place 8)" -eq 0 ]
    }
    wait_for 5 veiled || flunk "$SMALL: expected the ninth upper card picked (veiled once a key is used); it is not"
    for i in 0 1 2 3 4 5 6 7; do
        [ "$(white_in_place "$i")" -gt 0 ] || flunk "$SMALL: expected upper card $((i + 1)) not picked; it is veiled"
    done
    [ "$SMALL" = QT_SCALE_FACTOR=0.5 ] && keep "picked-at-0.5"
    stop_pid "$ZPID"
    ZPID=
done
finish
