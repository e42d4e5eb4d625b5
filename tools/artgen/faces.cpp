// Card faces: the pips of the number cards, the Aces, and the assembly of
// every image of the list.
#include "art.h"

#include <cmath>

namespace art {

namespace {

constexpr double PipHeight = 12.5;
// Card units, before scaling. The two outer columns and the middle one carry the pips, and MidY is
// the line that decides which signs are turned.
constexpr double ColLeft = 21.0, ColRight = 50.0, ColCentre = CardWidth / 2.0, MidY = CardHeight / 2.0;

// Centres of the signs of a number card, upper half first.
std::vector<QPointF> pipCentres(int rank)
{
    std::vector<QPointF> at;
    // Ten and Nine start from four rows of two, the lower ranks from three. The switch below then
    // adds the middle column: Ten is 8 + 2, Nine 8 + 1, Eight 6 + 2 and Seven 6 + 1.
    const bool fourRows = rank == Ten || rank == Nine;
    const double rows3[] = {18, 48, 78};
    const double rows4[] = {18, 38, 58, 78};
    if (fourRows) {
        for (double y : rows4) {
            at.emplace_back(ColLeft, y);
            at.emplace_back(ColRight, y);
        }
    } else {
        for (double y : rows3) {
            at.emplace_back(ColLeft, y);
            at.emplace_back(ColRight, y);
        }
    }
    switch (rank) {
    case Ten:
        at.emplace_back(ColCentre, 28);
        at.emplace_back(ColCentre, 68);
        break;
    case Nine:
        at.emplace_back(ColCentre, 48);
        break;
    case Eight:
        at.emplace_back(ColCentre, 33);
        at.emplace_back(ColCentre, 63);
        break;
    case Seven:
        at.emplace_back(ColCentre, 33);
        break;
    default:
        break;
    }
    return at;
}

void drawSpadeAce(QPainter &p)
{
    const QPointF c(ColCentre, MidY - 1);
    const double h = 46;
    const QColor ink = cardBlack();

    // Scrolls curling away from the foot of the stem, under the lobes.
    p.save();
    QPen scroll(ink, 1.5);
    scroll.setCapStyle(Qt::RoundCap);
    // Raised by half the 1.5 pen width, so the lower edge of the stroke starts level with c.y() +
    // h / 2.
    const double foot = c.y() + h * 0.5 - 0.75;
    // The side is -1, then 1, and multiplies each x offset, so one set of curve points gives both
    // mirrored scrolls.
    for (int side = -1; side <= 1; side += 2) {
        const double s = side;
        QPainterPath path;
        path.moveTo(c.x() + s * 8.5, foot);
        path.cubicTo(c.x() + s * 13.5, foot + 0.2, c.x() + s * 17.5, foot - 0.6, c.x() + s * 17.5, foot - 3.4);
        path.cubicTo(c.x() + s * 17.5, foot - 5.4, c.x() + s * 14.8, foot - 5.6, c.x() + s * 14.4, foot - 3.9);
        p.setPen(scroll);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(c.x() + s * 14.9, foot - 3.2), 1.25, 1.25);
    }
    p.restore();

    // Drawn after the scrolls, so the sign covers them wherever they overlap.
    drawSuit(p, Spades, c, h, false, ink);

    // A white line inside the sign, open at the foot so the sign stays one
    // piece, and a small white flower in the middle.
    p.save();
    p.translate(c.x(), c.y() - 1.5);
    p.scale(h * 0.8, h * 0.8);
    // Set after the scaling, so it is in the units of the path and cuts the line off below y =
    // 0.2. It replaces the clip set by the caller until restore() brings that back.
    p.setClipRect(QRectF(-1, -1, 2, 1.2));
    // The pen is scaled along with the path by 36.8, so dividing by the same factor leaves a line
    // one card unit wide.
    QPen line(Qt::white, 1.0 / (h * 0.8));
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPath(suitPath(Spades));
    p.restore();

    p.save();
    p.translate(c.x(), c.y() + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Petals point along the diagonals at 45, 135, 225 and 315 degrees. The inner save and restore
    // keep the rotations from adding up.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.rotate(45 + 90 * i);
        QPainterPath petal;
        petal.moveTo(0, 0);
        petal.cubicTo(1.8, -1.2, 2.4, -4.2, 0, -5.6);
        petal.cubicTo(-2.4, -4.2, -1.8, -1.2, 0, 0);
        p.drawPath(petal);
        p.restore();
    }
    QPainterPath drop;
    drop.moveTo(0, -8.5);
    drop.cubicTo(1.5, -11, 0.9, -13.5, 0, -15);
    drop.cubicTo(-0.9, -13.5, -1.5, -11, 0, -8.5);
    p.drawPath(drop);
    p.restore();
}

} // namespace

void drawPips(QPainter &p, int suit, int rank)
{
    const QColor colour = Images::IsRedSuit(suit) ? cardRed() : cardBlack();
    // A sign exactly on MidY is not turned, because the comparison is strict.
    for (const QPointF &c : pipCentres(rank))
        drawSuit(p, suit, c, PipHeight, c.y() > MidY, colour);
}

void drawAce(QPainter &p, int suit)
{
    if (suit == Spades) {
        drawSpadeAce(p);
        return;
    }
    const QColor colour = Images::IsRedSuit(suit) ? cardRed() : cardBlack();
    const double h = suit == Diamonds ? 30 : 26;
    drawSuit(p, suit, QPointF(ColCentre, MidY), h, false, colour);
}

QImage drawImage(int index, double scale)
{
    const PixelGrid grid = cardGrid(scale);
    QImage img(grid.device(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn.
    img.fill(Qt::white);
    if (index >= Images::FaceCount) {
        drawSpecial(img, index, scale);
    } else {
        // Faces run suit by suit: index RankCount + King gives suit 1 and King.
        const int suit = index / RankCount, rank = index % RankCount;
        {
            // This painter lives in its own block because drawCourt opens another on the same
            // image, and a QImage takes only one at a time.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // Clipped on whole device pixels, inside the frame.
            p.setClipRect(grid.cells(QRect(2, 2, CardWidth - 4, CardHeight - 4)));
            p.scale(scale, scale);
            if (rank == Ace)
                drawAce(p, suit);
            else if (rank > Jack)
                drawPips(p, suit, rank);
        }
        if (rank >= King && rank <= Jack)
            drawCourt(img, scale, suit, rank);
        drawIndices(img, scale, suit, rank);
    }
    // Comes last for faces and special images alike, so the frame lies over whatever was drawn
    // before.
    drawFrame(img, scale, outlineColour(index));
    return img;
}

} // namespace art
