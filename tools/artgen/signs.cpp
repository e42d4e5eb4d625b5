// Suit signs and rank indices.
//
// At the small size the indices and the little suit signs under them are
// pixel glyphs, so they stay crisp; at the double size they are stroked and
// filled paths of the same design.
#include "art.h"

#include <array>
#include <cstring>

namespace art {

namespace {

// Puts suit signs and rank indices on a card in one of two ways, chosen by whether scale is
// exactly 1. At 1, drawIndices and drawSmallSuit copy character bitmaps pixel by pixel; at other
// scales they open a painter and use paths. The suit paths fill a box of height 1 centred on the
// origin, so drawSuit only has to move, turn and scale them. The bitmaps also supply the height of
// the drawn signs, which ties both ways to the same layout.
QPainterPath heartPath()
{
    QPainterPath p;
    p.moveTo(0, 0.5);
    p.cubicTo(-0.07, 0.36, -0.5, 0.1, -0.5, -0.19);
    p.cubicTo(-0.5, -0.38, -0.38, -0.5, -0.25, -0.5);
    p.cubicTo(-0.12, -0.5, -0.03, -0.42, 0, -0.31);
    p.cubicTo(0.03, -0.42, 0.12, -0.5, 0.25, -0.5);
    p.cubicTo(0.38, -0.5, 0.5, -0.38, 0.5, -0.19);
    p.cubicTo(0.5, 0.1, 0.07, 0.36, 0, 0.5);
    p.closeSubpath();
    return p;
}

QPainterPath spadePath()
{
    QPainterPath p;
    p.moveTo(0, -0.5);
    p.cubicTo(0.1, -0.33, 0.5, -0.12, 0.5, 0.11);
    p.cubicTo(0.5, 0.27, 0.39, 0.35, 0.27, 0.35);
    p.cubicTo(0.16, 0.35, 0.08, 0.3, 0.04, 0.22);
    p.cubicTo(0.05, 0.36, 0.12, 0.45, 0.22, 0.5);
    p.lineTo(-0.22, 0.5);
    p.cubicTo(-0.12, 0.45, -0.05, 0.36, -0.04, 0.22);
    p.cubicTo(-0.08, 0.3, -0.16, 0.35, -0.27, 0.35);
    p.cubicTo(-0.39, 0.35, -0.5, 0.27, -0.5, 0.11);
    p.cubicTo(-0.5, -0.12, -0.1, -0.33, 0, -0.5);
    p.closeSubpath();
    return p;
}

// Overlapping parts need the winding rule, since odd-even filling would leave holes where they
// cross. simplified then merges them into one outline.
QPainterPath clubPath()
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    const double r = 0.225;
    p.addEllipse(QPointF(0, -0.275), r, r);
    p.addEllipse(QPointF(-0.275, 0.07), r, r);
    p.addEllipse(QPointF(0.275, 0.07), r, r);
    // The leaves stop about 0.05 short of the origin; this small disc closes the hole between
    // them.
    p.addEllipse(QPointF(0, 0.0), 0.13, 0.13);
    QPainterPath stem;
    stem.moveTo(-0.045, 0.05);
    stem.cubicTo(-0.045, 0.3, -0.11, 0.44, -0.22, 0.5);
    stem.lineTo(0.22, 0.5);
    stem.cubicTo(0.11, 0.44, 0.045, 0.3, 0.045, 0.05);
    stem.closeSubpath();
    p.addPath(stem);
    return p.simplified();
}

// The control points at 0.16 lie inside the straight edges, which pass x = 0.21 at that height, so
// the sides curve inwards.
QPainterPath diamondPath()
{
    const double w = 0.37;
    QPainterPath p;
    p.moveTo(0, -0.5);
    p.quadTo(0.16, -0.21, w, 0);
    p.quadTo(0.16, 0.21, 0, 0.5);
    p.quadTo(-0.16, 0.21, -w, 0);
    p.quadTo(-0.16, -0.21, 0, -0.5);
    p.closeSubpath();
    return p;
}

// Pixel glyphs for the small size, '#' is ink.
struct Bitmap {
    int width;
    std::array<const char *, 9> rows;
};

// rank is used as an index without a check, so it must lie from 0 to RankCount - 1. The glyphs run
// from ace, king, queen and jack down to six, and the rank values must keep that order.
const Bitmap &rankBitmap(int rank)
{
    static const Bitmap glyphs[RankCount] = {
        {7, {"..###..", "..###..", ".##.##.", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##"}},
        {7, {"##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.", "##...##"}},
        {7, {".#####.", "##...##", "##...##", "##...##", "##...##", "##.#.##", "##..##.", ".###.##", ".....##"}},
        {7, {"..#####", "....##.", "....##.", "....##.", "....##.", "....##.", "##..##.", "##..##.", ".####.."}},
        {10, {".##..####.", "###.##..##", ".##.##..##", ".##.##..##", ".##.##..##", ".##.##..##",
              ".##.##..##", ".##.##..##", ".##..####."}},
        {7, {".#####.", "##...##", "##...##", "##...##", ".######", ".....##", ".....##", "##...##", ".#####."}},
        {7, {".#####.", "##...##", "##...##", ".#####.", "##...##", "##...##", "##...##", "##...##", ".#####."}},
        {7, {"#######", "##...##", ".....##", "....##.", "....##.", "...##..", "...##..", "..##...", "..##..."}},
        {7, {".#####.", "##...##", "##.....", "##.....", "######.", "##...##", "##...##", "##...##", ".#####."}},
    };
    return glyphs[rank];
}

struct SmallSign {
    // Rows from height on are null pointers, so loops must stop here and not at 9.
    int height;
    std::array<const char *, 9> rows;
};

// The order is clubs, spades, diamonds, hearts, the same as in suitPath; a change to one needs the
// other.
const SmallSign &suitBitmap(int suit)
{
    static const SmallSign signs[SuitCount] = {
        {8, {"..###..", ".#####.", "..###..", "##.#.##", "#######", "##.#.##", "...#...", "..###..", nullptr}},
        {8, {"...#...", "..###..", ".#####.", "#######", "#######", "##.#.##", "...#...", "..###..", nullptr}},
        {9, {"...#...", "..###..", "..###..", ".#####.", "#######", ".#####.", "..###..", "..###..", "...#..."}},
        {7, {".##.##.", "#######", "#######", "#######", ".#####.", "..###..", "...#...", nullptr, nullptr}},
    };
    return signs[suit];
}

// Rank indices as strokes for the double size, in the 7 x 9 box of the pixel
// glyphs (ten is 10 wide).
QPainterPath rankStrokes(int rank)
{
    QPainterPath p;
    auto loop = [&p](double l, double t, double r, double b, double rad) {
        p.addRoundedRect(QRectF(QPointF(l, t), QPointF(r, b)), rad, rad);
    };
    // Half the pen of 1.7 is 0.85, and 7 - 0.85 is 6.15, so strokes along these lines just fill
    // the box from 0 to 7.
    const double a = 0.85, z = 6.15;
    // A rank without a case leaves the path empty, and nothing is drawn.
    switch (rank) {
    case Ace:
        p.moveTo(a, 9);
        p.lineTo(2.75, a);
        p.lineTo(4.25, a);
        p.lineTo(z, 9);
        p.moveTo(1.7, 6.4);
        p.lineTo(5.3, 6.4);
        break;
    case King:
        p.moveTo(a, 0);
        p.lineTo(a, 9);
        p.moveTo(6.3, 0.2);
        p.lineTo(1.6, 5.0);
        p.moveTo(3.0, 3.7);
        p.lineTo(6.4, 9);
        break;
    case Queen:
        loop(a, a, z, 7.4, 2.4);
        p.moveTo(3.6, 5.4);
        p.lineTo(6.6, 9);
        break;
    case Jack:
        p.moveTo(2.2, a);
        p.lineTo(6.8, a);
        p.moveTo(5.1, a);
        p.lineTo(5.1, 6.3);
        p.quadTo(5.1, 8.15, 3.0, 8.15);
        p.quadTo(a, 8.15, a, 6.0);
        break;
    case Ten:
        p.moveTo(1.9, 9);
        p.lineTo(1.9, 0.3);
        p.moveTo(2.0, 0.9);
        p.lineTo(0.2, 2.2);
        // With half the pen added the zero spans 4 to 10, the right end of the wider box.
        loop(4.85, a, 9.15, 8.15, 2.1);
        break;
    case Nine:
        loop(a, a, z, 4.75, 2.0);
        p.moveTo(z, 2.6);
        p.lineTo(z, 6.2);
        p.quadTo(z, 8.15, 3.5, 8.15);
        p.quadTo(1.1, 8.15, a, 6.6);
        break;
    case Eight:
        loop(1.25, a, 5.75, 4.0, 1.6);
        loop(a, 4.0, z, 8.15, 2.0);
        break;
    case Seven:
        p.moveTo(a, 2.4);
        p.lineTo(a, a);
        p.lineTo(z, a);
        p.lineTo(z, 2.2);
        p.lineTo(3.0, 9);
        break;
    case Six:
        loop(a, 4.0, z, 8.15, 2.0);
        p.moveTo(a, 6.0);
        p.lineTo(a, 3.0);
        p.quadTo(a, a, 3.5, a);
        p.quadTo(5.8, a, z, 2.4);
        break;
    }
    return p;
}

// A rank glyph fills rows 4 to 12, which leaves row 13 empty above the sign.
constexpr int IndexX = 3, IndexY = 4, SignY = 14;

// Sets every ink pixel twice, the second time turned half round the card. The image must be
// CardWidth by CardHeight, as the far corner is worked out from those constants.
void drawBitmap(QImage &img, int x0, int y0, int width, const char *const *rows, int height, QRgb colour)
{
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (rows[r][c] != '#')
                continue;
            img.setPixel(x0 + c, y0 + r, colour);
            // Column 3 goes to CardWidth - 4; the extra 1 is there because pixels count from 0.
            img.setPixel(CardWidth - 1 - (x0 + c), CardHeight - 1 - (y0 + r), colour);
        }
    }
}

} // namespace

QPainterPath suitPath(int suit)
{
    static const QPainterPath paths[SuitCount] = {clubPath(), spadePath(), diamondPath(), heartPath()};
    return paths[suit];
}

// height is the full height of the sign, as the path runs from -0.5 to 0.5. Turning happens about
// centre, so an inverted sign keeps its place.
void drawSuit(QPainter &p, int suit, QPointF centre, double height, bool upsideDown, const QColor &colour)
{
    p.save();
    p.translate(centre);
    if (upsideDown)
        p.rotate(180);
    p.scale(height, height);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(suitPath(suit));
    p.restore();
}

// x and y are the top left corner of a box 7 wide. Unlike drawIndices it draws the sign once, with
// no turned copy.
void drawSmallSuit(QImage &img, double scale, int suit, int x, int y)
{
    const QColor colour = Images::IsRedSuit(suit) ? cardRed() : cardBlack();
    const SmallSign &s = suitBitmap(suit);
    if (scale == 1) {
        for (int r = 0; r < s.height; ++r)
            for (int c = 0; c < 7; ++c)
                if (s.rows[r][c] == '#')
                    img.setPixel(x + c, y + r, colour.rgb());
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    drawSuit(p, suit, QPointF(x + 3.5, y + s.height / 2.0), s.height, false, colour);
}

void drawIndices(QImage &img, double scale, int suit, int rank)
{
    const QColor colour = Images::IsRedSuit(suit) ? cardRed() : cardBlack();
    if (scale == 1) {
        const Bitmap &g = rankBitmap(rank);
        drawBitmap(img, IndexX, IndexY, g.width, g.rows.data(), 9, colour.rgb());
        const SmallSign &s = suitBitmap(suit);
        drawBitmap(img, IndexX, SignY, 7, s.rows.data(), s.height, colour.rgb());
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // The second pass turns the whole coordinate system about the middle of the card, so the same
    // drawing code lands in the opposite corner.
    for (int half = 0; half < 2; ++half) {
        p.save();
        if (half) {
            p.translate(CardWidth / 2.0, CardHeight / 2.0);
            p.rotate(180);
            p.translate(-CardWidth / 2.0, -CardHeight / 2.0);
        }
        // This inner save undoes the move to the index corner, because the sign below is placed in
        // card coordinates.
        p.save();
        p.translate(IndexX, IndexY);
        QPen pen(colour, 1.7);
        // Flat caps end a stroke exactly at its end point, such as y = 9; square ones would add
        // 0.85 and leave the box.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(rankStrokes(rank));
        p.restore();
        const double h = suitBitmap(suit).height;
        drawSuit(p, suit, QPointF(IndexX + 3.5, SignY + h / 2.0), h, false, colour);
        p.restore();
    }
}

} // namespace art
