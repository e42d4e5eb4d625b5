# The real program at 125, 150 and 175 % (QT_SCALE_FACTOR): every card on
# the screen is, pixel for pixel, a picture the artwork draws for that factor
# (artgen --scale), all of one device size; across each card's edge the
# device pixels are the table's green, then the outline's one colour, then
# the white margin, with no blend of them; and after a deal, which repaints
# only the cards, the table is what a full repaint shows.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

ARTGEN=${ZALMER_BINARY_DIR:-}/tools/artgen/artgen
[ -x "$ARTGEN" ] || fail "expected artgen at $ARTGEN (ZALMER_BINARY_DIR=${ZALMER_BINARY_DIR:-unset})"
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
    DEPTH=$(awk -v f="$FACTOR" 'BEGIN { printf "%d", 2 * f }')
}

# The places of the cards: the nine upper piles, the three lower ones, the deck.
PLACES=()
for i in 0 1 2 3 4 5 6 7 8; do PLACES+=("$((25 + 81 * i)) 25"); done
for i in 0 1 2; do PLACES+=("$((106 + 81 * i)) 141"); done
PLACES+=("25 141")

# EDGES[i]: "L T R B", the device rectangle (root) of the card at place i:
# its edges where the table's green ends along its middle row and column,
# looked for a few device pixels around where its logical place maps.
find_cards() {
    local args=() i x y
    for i in "${!PLACES[@]}"; do
        read -r x y <<<"${PLACES[$i]}"
        args+=('(' +clone -crop "$(root_crop $((TX + $(dev "$x") - 4)) $((TY + $(dev $((y + 48))))) $((CARD_DW + 8)) 1)"
            +repage -write "txt:$WORK/row-$i.txt" +delete ')'
            '(' +clone -crop "$(root_crop $((TX + $(dev $((x + 35))))) $((TY + $(dev "$y") - 4)) 1 $((CARD_DH + 8)))"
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

# The strips along the four edges of a card at L T, a device pixel outside
# and DEPTH inside, as convert arguments writing ImageMagick text files
# edge-I-{top,bottom,left,right}.txt; STRIP_ORIGINS gets their top-left
# corners in card coordinates.
DEPTH=0
edge_strips() {
    local i=$1 L=$2 T=$3 w=$CARD_DW h=$CARD_DH d=$DEPTH
    STRIP_ARGS=()
    local strip
    for strip in "top -1 -1 $((w + 2)) $((d + 1))" "bottom -1 $((h - d)) $((w + 2)) $((d + 1))" \
        "left -1 -1 $((d + 1)) $((h + 2))" "right $((w - d)) -1 $((d + 1)) $((h + 2))"; do
        read -r name x y sw sh <<<"$strip"
        STRIP_ARGS+=('(' +clone -crop "$(root_crop $((L + x)) $((T + y)) "$sw" "$sh")" +repage
            -write "txt:$WORK/edge-$i-$name.txt" +delete ')')
    done
}

# What is wrong across the edges of card I (the strips above): one device
# pixel outside, the green; then from the edge inwards over two logical
# pixels, the outline's colour (black or red) and then white, the outline as
# deep all round. The cut corners are left out. Prints nothing when all is
# well.
edge_faults() {
    local i=$1 w=$CARD_DW h=$CARD_DH d=$DEPTH
    awk -v w="$w" -v h="$h" -v f="$FACTOR" '
        FNR > 1 {
            split($1, p, ","); sub(":", "", p[2])
            match($0, /#[0-9A-Fa-f]+/); c[(p[1] + ox) "," (p[2] + oy)] = toupper(substr($0, RSTART + 1, 6))
        }
        function check(x, y, dx, dy,    k, first, d, colour) {
            # (x, y): a pixel of the edge; (dx, dy): inwards.
            if (c[(x - dx) "," (y - dy)] != "008000") { print "not green outside the card at " x "," y; return 1 }
            first = c[x "," y]
            if (first != "000000" && first != "FF0000") { print "edge pixel " x "," y " is #" first; return 1 }
            if (ink == "") ink = first
            if (first != ink) { print "outline #" first " at " x "," y ", #" ink " elsewhere"; return 1 }
            d = 0
            while (d < depth && c[(x + dx * d) "," (y + dy * d)] == ink) d++
            for (k = d; k < depth; k++) {
                colour = c[(x + dx * k) "," (y + dy * k)]
                if (colour != "FFFFFF") { print "pixel " (x + dx * k) "," (y + dy * k) " is #" colour ", neither outline nor margin"; return 1 }
            }
            if (deep != "" && d != deep) { print "outline " d " deep at " x "," y ", " deep " elsewhere"; return 1 }
            deep = d
            return 0
        }
        END {
            depth = int(2 * f); corner = int(2 * f + 0.999)
            for (i = corner; i < w - corner; i++)
                if (check(i, 0, 0, 1) || check(i, h - 1, 0, -1)) exit
            for (i = corner; i < h - corner; i++)
                if (check(0, i, 1, 0) || check(w - 1, i, -1, 0)) exit
        }' ox=-1 oy=-1 "$WORK/edge-$i-top.txt" ox=-1 oy=$((h - d)) "$WORK/edge-$i-bottom.txt" \
        ox=-1 oy=-1 "$WORK/edge-$i-left.txt" ox=$((w - d)) oy=-1 "$WORK/edge-$i-right.txt"
}

check_cards() {
    local what=$1 args=() i x y L T R B sum faults
    grab
    find_cards
    for i in "${!PLACES[@]}"; do
        read -r L T R B <<<"${EDGES[$i]}"
        [ -n "$B" ] || continue
        edge_strips "$i" "$L" "$T"
        args+=('(' +clone -crop "$(root_crop "$L" "$T" "$CARD_DW" "$CARD_DH")" +repage -write "rgb:$WORK/card-$i.rgb" +delete ')'
            "${STRIP_ARGS[@]}")
    done
    rm -f "$WORK"/card-*.rgb "$WORK"/edge-*.txt
    "$IM_CONVERT" "$GRAB" -depth 8 "${args[@]}" null: 2>/dev/null || fail "could not read the cards from the screenshot"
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
        faults=$(edge_faults "$i")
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
    click_root $((TX + $(dev 60))) $((TY + $(dev 189)))
    pointer_away
    dealt() { [ "$(table_signature)" != "$before" ]; }
    wait_for 5 dealt || fail "$FACTOR: expected a click on the deck to deal three cards; the table did not change"
    sleep 0.3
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
finish
