// Kings, Queens and Jacks: a framed, double-ended figure in red, yellow and
// black. The upper half is drawn once and repeated turned by 180 degrees.
#include "art.h"

#include <cmath>

namespace art {

namespace {

const QColor Red(214, 0, 0);
const QColor Yellow(255, 204, 0);
const QColor Gold(232, 164, 0);
const QColor Skin(255, 232, 204);
const QColor Ink(0, 0, 0);
const QColor White(255, 255, 255);

// The frame around the figure, in card units.
const QRectF Frame(12, 8, 47, 80);
constexpr double Line = 0.7; // outline width of the figure

struct Painter {
    QPainter &p;
    void fill(const QPainterPath &path, const QColor &c, double w = Line)
    {
        p.setPen(w > 0 ? QPen(Ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
        p.setBrush(c);
        p.drawPath(path);
    }
    void stroke(const QPainterPath &path, const QColor &c, double w)
    {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void dot(QPointF at, double r, const QColor &c)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at, r, r);
    }
};

QPainterPath poly(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : pts) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// Colours of the clothes: red and yellow take turns leading, so the four
// figures of a rank and the three ranks of a suit do not look alike.
struct Dress {
    QColor cloak, robe, panel, sleeve;
};

Dress dressFor(int suit, int rank)
{
    if ((suit + rank) % 2 == 1)
        return {Red, Yellow, Red, Red};
    return {Yellow, Red, Yellow, Yellow};
}

constexpr double CX = 36.5; // the figure's middle line

// --------------------------------------------------------------- the head

void drawFace(Painter &d, QPointF c, double rx, double ry, bool young, bool lady)
{
    QPainterPath face;
    face.moveTo(c.x() - rx, c.y() - ry * 0.35);
    face.cubicTo(c.x() - rx, c.y() - ry * 1.05, c.x() + rx, c.y() - ry * 1.05, c.x() + rx, c.y() - ry * 0.35);
    face.cubicTo(c.x() + rx, c.y() + ry * 0.45, c.x() + rx * 0.55, c.y() + ry, c.x(), c.y() + ry);
    face.cubicTo(c.x() - rx * 0.55, c.y() + ry, c.x() - rx, c.y() + ry * 0.45, c.x() - rx, c.y() - ry * 0.35);
    face.closeSubpath();
    d.fill(face, Skin);
    const double ey = c.y() - ry * 0.08;
    for (int side = -1; side <= 1; side += 2) {
        const QPointF eye(c.x() + side * rx * 0.42, ey);
        QPainterPath white;
        white.addEllipse(eye, 1.05, 0.6);
        d.fill(white, White, 0);
        d.dot(QPointF(eye.x() + side * 0.1, eye.y()), 0.55, Ink);
        QPainterPath brow;
        brow.moveTo(eye.x() - side * 1.3, eye.y() - 1.3);
        brow.quadTo(eye.x(), eye.y() - (lady ? 2.2 : 1.8), eye.x() + side * 1.4, eye.y() - 1.0);
        d.stroke(brow, lady ? QColor(150, 90, 0) : Ink, lady ? 0.4 : 0.55);
        if (lady) {
            QPainterPath lash;
            lash.moveTo(eye.x() - 1.1, eye.y() - 0.35);
            lash.quadTo(eye.x(), eye.y() - 1.0, eye.x() + 1.1, eye.y() - 0.35);
            d.stroke(lash, Ink, 0.45);
        }
    }
    QPainterPath nose;
    nose.moveTo(c.x() + 0.2, ey + 0.2);
    nose.cubicTo(c.x() - 0.3, ey + 1.4, c.x() - 1.0, ey + 2.4, c.x() - 0.7, ey + 2.7);
    nose.lineTo(c.x() + 0.6, ey + 2.7);
    d.stroke(nose, QColor(120, 60, 30), 0.45);
    const double my = ey + 4.0;
    if (lady || young) {
        d.dot(QPointF(c.x() - rx * 0.6, ey + 2.4), 0.9, QColor(255, 180, 160));
        d.dot(QPointF(c.x() + rx * 0.6, ey + 2.4), 0.9, QColor(255, 180, 160));
    }
    QPainterPath mouth;
    mouth.moveTo(c.x() - 1.3, my);
    mouth.quadTo(c.x(), my + (lady ? 0.9 : 0.5), c.x() + 1.3, my);
    if (lady) {
        mouth.quadTo(c.x(), my - 0.5, c.x() - 1.3, my);
        d.fill(mouth, Red, 0.3);
    } else {
        d.stroke(mouth, QColor(180, 0, 0), 0.6);
    }
}

void drawKingHead(Painter &d)
{
    const QPointF c(CX, 23.0);
    const double rx = 5.0, ry = 6.2;
    // Hair to the shoulders, behind the face.
    QPainterPath hair;
    hair.moveTo(c.x() - 5.8, 17.5);
    hair.cubicTo(c.x() - 7.8, 22, c.x() - 7.6, 27, c.x() - 8.2, 31.0);
    hair.lineTo(c.x() + 8.2, 31.0);
    hair.cubicTo(c.x() + 7.6, 27, c.x() + 7.8, 22, c.x() + 5.8, 17.5);
    hair.closeSubpath();
    d.fill(hair, Yellow);
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath lock;
        lock.moveTo(c.x() + side * 6.2, 21);
        lock.cubicTo(c.x() + side * 7.2, 24.5, c.x() + side * 6.6, 27.5, c.x() + side * 7.4, 30.6);
        d.stroke(lock, Gold, 0.45);
    }
    drawFace(d, c, rx, ry, false, false);

    // A full beard ending in a point on the chest, and a curled moustache.
    QPainterPath beard;
    beard.moveTo(c.x() - rx, 21.6);
    beard.cubicTo(c.x() - 5.6, 28.5, c.x() - 3.2, 32.5, c.x(), 35.8);
    beard.cubicTo(c.x() + 3.2, 32.5, c.x() + 5.6, 28.5, c.x() + rx, 21.6);
    beard.cubicTo(c.x() + 4.4, 25.0, c.x() + 3.0, 27.4, c.x() + 1.6, 27.6);
    beard.quadTo(c.x(), 28.3, c.x() - 1.6, 27.6);
    beard.cubicTo(c.x() - 3.0, 27.4, c.x() - 4.4, 25.0, c.x() - rx, 21.6);
    beard.closeSubpath();
    d.fill(beard, Yellow);
    for (int i = -2; i <= 2; ++i) {
        QPainterPath strand;
        strand.moveTo(c.x() + i * 1.5, 29.0 - std::abs(i) * 0.6);
        strand.quadTo(c.x() + i * 1.3, 31.5, c.x() + i * 0.45, 34.0 - std::abs(i) * 0.4);
        d.stroke(strand, Gold, 0.4);
    }
    QPainterPath tache;
    tache.moveTo(c.x(), 25.9);
    tache.cubicTo(c.x() - 1.6, 25.0, c.x() - 3.2, 25.6, c.x() - 3.8, 27.4);
    tache.cubicTo(c.x() - 2.8, 26.6, c.x() - 1.4, 26.8, c.x(), 26.8);
    tache.cubicTo(c.x() + 1.4, 26.8, c.x() + 2.8, 26.6, c.x() + 3.8, 27.4);
    tache.cubicTo(c.x() + 3.2, 25.6, c.x() + 1.6, 25.0, c.x(), 25.9);
    tache.closeSubpath();
    d.fill(tache, Gold, 0.4);

    // Crown: a band with three points ending in balls, and jewels.
    const double l = c.x() - 6.2, r = c.x() + 6.2, band = 18.2, top = 15.0;
    QPainterPath crown = poly({{l, band}, {l - 0.8, 10.8}, {l + 3.2, 14.0}, {c.x(), 9.6}, {r - 3.2, 14.0},
                               {r + 0.8, 10.8}, {r, band}});
    d.fill(crown, Yellow);
    d.fill(poly({{l - 0.3, top}, {r + 0.3, top}, {r + 0.3, band}, {l - 0.3, band}}), Yellow);
    d.dot(QPointF(c.x(), 16.6), 1.0, Red);
    d.dot(QPointF(c.x() - 3.6, 16.6), 0.75, Ink);
    d.dot(QPointF(c.x() + 3.6, 16.6), 0.75, Ink);
    for (QPointF tip : {QPointF(l - 0.8, 10.3), QPointF(c.x(), 9.1), QPointF(r + 0.8, 10.3)}) {
        QPainterPath ball;
        ball.addEllipse(tip, 1.05, 1.05);
        d.fill(ball, Yellow, 0.5);
    }
    d.dot(QPointF(c.x(), 13.2), 0.8, Red);
}

void drawQueenHead(Painter &d)
{
    const QPointF c(CX, 23.6);
    const double rx = 4.6, ry = 5.8;
    // A black veil falling from the back of the crown.
    QPainterPath veil;
    veil.moveTo(c.x() - 3.0, 16.0);
    veil.cubicTo(c.x() - 9.5, 17.0, c.x() - 11.0, 27.0, c.x() - 14.5, 35.5);
    veil.lineTo(c.x() - 8.0, 37.0);
    veil.lineTo(c.x() - 4.0, 20.0);
    veil.closeSubpath();
    d.fill(veil, Ink, 0.5);
    // Long hair in waves down to the shoulders.
    QPainterPath hair;
    hair.moveTo(c.x() - 5.2, 17.2);
    hair.cubicTo(c.x() - 8.5, 20, c.x() - 6.0, 24, c.x() - 8.4, 27.5);
    hair.cubicTo(c.x() - 10.2, 30.5, c.x() - 7.4, 33, c.x() - 9.8, 36.8);
    hair.quadTo(c.x() - 8.2, 37.6, c.x() - 7.4, 36.2);
    hair.quadTo(c.x() - 6.2, 37.4, c.x() - 5.0, 35.6);
    hair.cubicTo(c.x() - 4.6, 33.0, c.x() - 3.8, 30.0, c.x() - 2.5, 28.0);
    hair.lineTo(c.x() + 2.5, 28.0);
    hair.cubicTo(c.x() + 3.8, 30.0, c.x() + 4.6, 33.0, c.x() + 5.0, 35.6);
    hair.quadTo(c.x() + 6.2, 37.4, c.x() + 7.4, 36.2);
    hair.quadTo(c.x() + 8.2, 37.6, c.x() + 9.8, 36.8);
    hair.cubicTo(c.x() + 7.4, 33, c.x() + 10.2, 30.5, c.x() + 8.4, 27.5);
    hair.cubicTo(c.x() + 6.0, 24, c.x() + 8.5, 20, c.x() + 5.2, 17.2);
    hair.closeSubpath();
    d.fill(hair, Yellow);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 2; ++k) {
            QPainterPath lock;
            const double o = 5.6 + k * 1.8;
            lock.moveTo(c.x() + side * o, 20.5 + k);
            lock.cubicTo(c.x() + side * (o + 1.8), 25, c.x() + side * (o - 0.4), 29, c.x() + side * (o + 1.2), 35.0);
            d.stroke(lock, Gold, 0.4);
        }
    drawFace(d, c, rx, ry, true, true);
    // Hair parted in the middle over the forehead.
    QPainterPath fringe;
    fringe.moveTo(c.x() - rx - 0.2, 22.0);
    fringe.cubicTo(c.x() - 4.4, 18.6, c.x() - 1.6, 18.4, c.x(), 19.6);
    fringe.cubicTo(c.x() + 1.6, 18.4, c.x() + 4.4, 18.6, c.x() + rx + 0.2, 22.0);
    fringe.lineTo(c.x() + rx + 0.4, 17.5);
    fringe.lineTo(c.x() - rx - 0.4, 17.5);
    fringe.closeSubpath();
    d.fill(fringe, Yellow, 0.45);

    // A low crown of rounded fleurons with a red flower on top.
    const double l = c.x() - 5.0, r = c.x() + 5.0, band = 18.4;
    QPainterPath crown;
    crown.moveTo(l, band);
    crown.lineTo(l, 15.4);
    crown.quadTo(l + 1.2, 12.4, l + 2.5, 15.2);
    crown.quadTo(c.x() - 1.7, 11.8, c.x(), 14.6);
    crown.quadTo(c.x() + 1.7, 11.8, r - 2.5, 15.2);
    crown.quadTo(r - 1.2, 12.4, r, 15.4);
    crown.lineTo(r, band);
    crown.closeSubpath();
    d.fill(crown, Yellow);
    d.fill(poly({{l - 0.3, 16.4}, {r + 0.3, 16.4}, {r + 0.3, band}, {l - 0.3, band}}), Yellow);
    for (int i = -1; i <= 1; ++i)
        d.dot(QPointF(c.x() + i * 2.6, 17.4), 0.55, i == 0 ? Red : Ink);
    const QPointF f(c.x(), 11.6);
    for (int i = 0; i < 5; ++i) {
        const double a = (i * 72 - 90) * M_PI / 180.0;
        QPainterPath petal;
        petal.addEllipse(QPointF(f.x() + std::cos(a) * 1.35, f.y() + std::sin(a) * 1.35), 1.15, 1.15);
        d.fill(petal, Red, 0.35);
    }
    d.dot(f, 0.75, Yellow);
}

void drawJackHead(Painter &d)
{
    const QPointF c(CX, 24.0);
    const double rx = 4.6, ry = 5.8;
    // Hair cut at the jaw, curling outwards.
    QPainterPath hair;
    hair.moveTo(c.x() - 5.6, 18.5);
    hair.cubicTo(c.x() - 7.0, 23, c.x() - 6.6, 27.5, c.x() - 7.6, 29.6);
    hair.quadTo(c.x() - 6.0, 30.6, c.x() - 4.6, 29.4);
    hair.lineTo(c.x() + 4.6, 29.4);
    hair.quadTo(c.x() + 6.0, 30.6, c.x() + 7.6, 29.6);
    hair.cubicTo(c.x() + 6.6, 27.5, c.x() + 7.0, 23, c.x() + 5.6, 18.5);
    hair.closeSubpath();
    d.fill(hair, Yellow);
    drawFace(d, c, rx, ry, true, false);

    // A feather sweeping up and back from the cap.
    QPainterPath feather;
    feather.moveTo(c.x() + 2.0, 16.0);
    feather.cubicTo(c.x() + 5.0, 10.5, c.x() + 10.5, 8.6, c.x() + 14.0, 10.2);
    feather.cubicTo(c.x() + 10.5, 11.6, c.x() + 7.5, 14.0, c.x() + 5.5, 17.5);
    feather.closeSubpath();
    d.fill(feather, White, 0.5);
    QPainterPath quill;
    quill.moveTo(c.x() + 2.8, 16.2);
    quill.cubicTo(c.x() + 6.0, 12.0, c.x() + 10.0, 10.2, c.x() + 13.6, 10.3);
    d.stroke(quill, Red, 0.55);

    // A wide beret worn at a slant, with a band and a brooch.
    QPainterPath cap;
    cap.moveTo(c.x() - 7.4, 20.0);
    cap.cubicTo(c.x() - 9.0, 13.5, c.x() - 1.0, 10.2, c.x() + 6.8, 13.0);
    cap.cubicTo(c.x() + 9.6, 14.2, c.x() + 8.8, 17.6, c.x() + 6.2, 18.6);
    cap.closeSubpath();
    d.fill(cap, Red);
    QPainterPath band;
    band.moveTo(c.x() - 7.2, 20.2);
    band.quadTo(c.x(), 17.2, c.x() + 6.4, 18.8);
    band.lineTo(c.x() + 6.2, 17.2);
    band.quadTo(c.x(), 15.6, c.x() - 7.1, 18.4);
    band.closeSubpath();
    d.fill(band, Ink, 0.3);
    d.dot(QPointF(c.x() + 3.6, 16.7), 1.0, Yellow);
    d.dot(QPointF(c.x() + 3.6, 16.7), 0.45, Red);
}

// --------------------------------------------------------------- the body

constexpr double HandRX = CX + 15.5, HandRY = 41.0; // hand holding the item

// A sleeve from the shoulder, bent at the elbow, to a lace cuff at `cuff`,
// with slashes showing the lining.
void drawSleeve(Painter &d, int side, QPointF cuff, const QColor &cloth, const QColor &lining)
{
    const double s = side;
    QPainterPath sleeve;
    sleeve.moveTo(CX + s * 10.5, 30.8);
    sleeve.cubicTo(CX + s * 16.5, 30.6, CX + s * 20.5, 33.0, CX + s * 21.0, 37.5);
    sleeve.cubicTo(CX + s * 21.4, 41.0, CX + s * 21.0, 44.0, CX + s * 19.5, 45.6);
    sleeve.cubicTo(cuff.x() + s * 2.0, cuff.y() + 1.4, cuff.x() + s * 0.6, cuff.y() + 1.2, cuff.x() - s * 0.6, cuff.y() + 1.0);
    sleeve.lineTo(cuff.x() - s * 0.4, cuff.y() - 2.6);
    sleeve.cubicTo(cuff.x() + s * 1.6, cuff.y() - 2.4, CX + s * 15.4, cuff.y() - 2.0, CX + s * 14.6, 38.0);
    sleeve.cubicTo(CX + s * 14.2, 35.0, CX + s * 12.0, 33.4, CX + s * 10.2, 33.4);
    sleeve.closeSubpath();
    d.fill(sleeve, cloth);
    for (int k = 0; k < 2; ++k) {
        const double x = CX + s * (15.6 + k * 2.6);
        QPainterPath slash;
        slash.moveTo(x, 32.4 + k * 0.6);
        slash.quadTo(x + s * 0.9, 35.0, x + s * 0.5, 38.0 + k * 0.3);
        d.stroke(slash, lining, 0.7);
    }
    // A white cuff at the wrist.
    d.fill(poly({{cuff.x() - s * 0.4, cuff.y() - 2.7}, {cuff.x() - s * 1.9, cuff.y() - 2.6},
                 {cuff.x() - s * 2.1, cuff.y() + 1.2}, {cuff.x() - s * 0.6, cuff.y() + 1.1}}),
           White, 0.4);
}

void drawBody(Painter &d, const Dress &dress, int rank)
{
    // A cloak behind the figure, spreading to the sides of the frame.
    QPainterPath cloak;
    cloak.moveTo(CX - 10, 30.0);
    cloak.cubicTo(CX - 19, 31.0, CX - 23.5, 36.0, CX - 24.6, 40.5);
    cloak.lineTo(CX - 24.6, 60);
    cloak.lineTo(CX + 22.6, 60);
    cloak.lineTo(CX + 22.6, 40.5);
    cloak.cubicTo(CX + 21.5, 36.0, CX + 19, 31.0, CX + 10, 30.0);
    cloak.closeSubpath();
    d.fill(cloak, dress.cloak);
    // Its black lining shows along the edges.
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath lining;
        lining.moveTo(CX + side * 20.5, 36.0);
        lining.cubicTo(CX + side * 21.8, 39.0, CX + side * 22.2, 44.0, CX + side * 22.4, 60);
        lining.lineTo(CX + side * 23.6, 60);
        lining.lineTo(CX + side * 23.6, 41.0);
        lining.cubicTo(CX + side * 23.0, 38.5, CX + side * 22.2, 37.0, CX + side * 20.5, 36.0);
        lining.closeSubpath();
        d.fill(lining, Ink, 0);
    }

    // The body.
    QPainterPath robe;
    robe.moveTo(CX - 6, 29.4);
    robe.cubicTo(CX - 10, 29.6, CX - 13.5, 30.6, CX - 14.5, 33.0);
    robe.lineTo(CX - 15.5, 60);
    robe.lineTo(CX + 15.5, 60);
    robe.lineTo(CX + 14.5, 33.0);
    robe.cubicTo(CX + 13.5, 30.6, CX + 10, 29.6, CX + 6, 29.4);
    robe.closeSubpath();
    d.fill(robe, dress.robe);

    // Front of the garment: a panel with a row of lozenges, or stripes.
    QPainterPath panel = poly({{CX - 4.4, 29.4}, {CX + 4.4, 29.4}, {CX + 7.0, 60}, {CX - 7.0, 60}});
    d.fill(panel, dress.panel);
    if (rank == Jack) {
        for (int k = -2; k <= 2; ++k) {
            QPainterPath stripe;
            stripe.moveTo(CX + k * 1.8, 29.4);
            stripe.lineTo(CX + k * 2.8, 60);
            d.stroke(stripe, k % 2 ? dress.robe : Ink, 0.7);
        }
        d.fill(poly({{CX - 15.2, 44.0}, {CX + 15.2, 44.0}, {CX + 15.3, 46.0}, {CX - 15.3, 46.0}}), Ink, 0.3);
        d.fill(poly({{CX - 1.6, 43.6}, {CX + 1.6, 43.6}, {CX + 1.6, 46.4}, {CX - 1.6, 46.4}}), Yellow, 0.4);
    } else {
        for (int i = 0; i < 4; ++i) {
            const double y = 35.0 + i * 4.2;
            d.fill(poly({{CX, y - 1.6}, {CX + 1.3, y}, {CX, y + 1.6}, {CX - 1.3, y}}), Ink, 0);
            d.dot(QPointF(CX - 2.5 - i * 0.2, y + 2.1), 0.45, dress.robe);
            d.dot(QPointF(CX + 2.5 + i * 0.2, y + 2.1), 0.45, dress.robe);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath edge;
        edge.moveTo(CX + side * 4.4, 29.4);
        edge.lineTo(CX + side * 7.0, 60);
        d.stroke(edge, Ink, 0.9);
    }

    drawSleeve(d, +1, QPointF(HandRX - 2.2, HandRY), dress.sleeve, dress.robe);
    // The other arm rests under the cloak: a plain sleeve with a border.
    QPainterPath armL;
    armL.moveTo(CX - 10.5, 30.8);
    armL.cubicTo(CX - 16.5, 30.6, CX - 20.5, 33.0, CX - 21.0, 37.5);
    armL.lineTo(CX - 21.4, 60);
    armL.lineTo(CX - 15.0, 60);
    armL.lineTo(CX - 14.4, 36.0);
    armL.cubicTo(CX - 14.0, 34.4, CX - 12.0, 33.4, CX - 10.2, 33.4);
    armL.closeSubpath();
    d.fill(armL, dress.sleeve);
    for (int k = 0; k < 4; ++k)
        d.dot(QPointF(CX - 18.0 - k * 0.1, 37.5 + k * 3.6), 0.75, dress.robe);

    if (rank == King) {
        // An ermine collar over the shoulders.
        QPainterPath cape;
        cape.moveTo(CX - 14.6, 33.0);
        cape.cubicTo(CX - 11.0, 29.4, CX - 6.0, 28.6, CX, 28.8);
        cape.cubicTo(CX + 6.0, 28.6, CX + 11.0, 29.4, CX + 14.6, 33.0);
        cape.lineTo(CX + 13.4, 35.4);
        cape.cubicTo(CX + 10.0, 32.8, CX + 6.0, 32.0, CX, 32.2);
        cape.cubicTo(CX - 6.0, 32.0, CX - 10.0, 32.8, CX - 13.4, 35.4);
        cape.closeSubpath();
        d.fill(cape, White);
        for (int i = -3; i <= 3; ++i) {
            if (i == 0)
                continue;
            const double x = CX + i * 3.9;
            const double y = 31.0 + std::abs(i) * std::abs(i) * 0.25;
            d.fill(poly({{x, y - 0.9}, {x + 0.65, y + 0.9}, {x - 0.65, y + 0.9}}), Ink, 0);
        }
    } else if (rank == Queen) {
        // A square neckline with a chemise, a string of beads and an edging.
        d.fill(poly({{CX - 4.6, 29.6}, {CX + 4.6, 29.6}, {CX + 3.9, 35.2}, {CX - 3.9, 35.2}}), White, 0.5);
        d.fill(poly({{CX - 5.6, 35.0}, {CX + 5.6, 35.0}, {CX + 5.8, 36.6}, {CX - 5.8, 36.6}}), Ink, 0);
        for (int i = -2; i <= 2; ++i)
            d.dot(QPointF(CX + i * 2.1, 35.8), 0.5, Yellow);
        for (int i = -3; i <= 3; ++i) {
            const double t = i / 3.0;
            d.dot(QPointF(CX + t * 3.4, 30.4 + (1 - t * t) * 2.8), 0.5, Red);
        }
    } else {
        // A black collar edged in yellow.
        QPainterPath collar;
        collar.moveTo(CX - 8.0, 29.6);
        collar.quadTo(CX, 35.6, CX + 8.0, 29.6);
        collar.lineTo(CX + 7.0, 32.4);
        collar.quadTo(CX, 37.8, CX - 7.0, 32.4);
        collar.closeSubpath();
        d.fill(collar, Ink, 0.3);
        QPainterPath edge;
        edge.moveTo(CX - 7.0, 32.4);
        edge.quadTo(CX, 37.8, CX + 7.0, 32.4);
        d.stroke(edge, Yellow, 0.6);
    }
}

void drawHand(Painter &d, QPointF c)
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(c.x() - 2.0, c.y() - 1.7, 4.0, 3.4), 1.5, 1.5);
    d.fill(hand, Skin, 0.5);
}

void drawKingItem(Painter &d, int suit)
{
    const double x = HandRX;
    if (suit == Diamonds) {
        // A battle axe.
        d.fill(poly({{x - 0.6, 14}, {x + 0.6, 14}, {x + 0.6, 49}, {x - 0.6, 49}}), Gold, 0.5);
        QPainterPath blade;
        blade.moveTo(x - 0.6, 15.0);
        blade.cubicTo(x - 4.5, 13.0, x - 6.5, 17.0, x - 5.6, 22.5);
        blade.cubicTo(x - 3.8, 20.8, x - 2.0, 20.6, x - 0.6, 21.2);
        blade.closeSubpath();
        d.fill(blade, White);
        d.fill(poly({{x + 0.6, 16.0}, {x + 3.0, 17.6}, {x + 0.6, 19.0}}), White, 0.45);
    } else if (suit == Spades) {
        // A sceptre topped with a lily.
        d.fill(poly({{x - 0.7, 18}, {x + 0.7, 18}, {x + 0.7, 49}, {x - 0.7, 49}}), Yellow, 0.5);
        QPainterPath lily;
        lily.moveTo(x, 11.0);
        lily.cubicTo(x + 1.8, 13.0, x + 1.2, 15.5, x, 17.0);
        lily.cubicTo(x - 1.2, 15.5, x - 1.8, 13.0, x, 11.0);
        lily.moveTo(x + 0.6, 17.0);
        lily.cubicTo(x + 3.6, 13.6, x + 4.4, 17.0, x + 2.8, 18.0);
        lily.lineTo(x + 0.6, 18.0);
        lily.moveTo(x - 0.6, 17.0);
        lily.cubicTo(x - 3.6, 13.6, x - 4.4, 17.0, x - 2.8, 18.0);
        lily.lineTo(x - 0.6, 18.0);
        d.fill(lily, Yellow, 0.5);
        d.fill(poly({{x - 2.4, 18}, {x + 2.4, 18}, {x + 2.4, 19.4}, {x - 2.4, 19.4}}), Red, 0.45);
    } else {
        // A sword held upright.
        d.fill(poly({{x - 1.1, 13.2}, {x, 11.0}, {x + 1.1, 13.2}, {x + 1.1, 36.2}, {x - 1.1, 36.2}}), White);
        QPainterPath groove;
        groove.moveTo(x, 13.5);
        groove.lineTo(x, 35.5);
        d.stroke(groove, QColor(150, 150, 150), 0.4);
        d.fill(poly({{x - 3.8, 36.0}, {x + 3.8, 36.0}, {x + 3.8, 37.6}, {x - 3.8, 37.6}}), Yellow, 0.5);
        d.fill(poly({{x - 0.75, 37.6}, {x + 0.75, 37.6}, {x + 0.75, 44.5}, {x - 0.75, 44.5}}), Red, 0.5);
        QPainterPath pommel;
        pommel.addEllipse(QPointF(x, 45.2), 1.2, 1.2);
        d.fill(pommel, Yellow, 0.5);
    }
    drawHand(d, QPointF(HandRX, HandRY));
}

void drawQueenItem(Painter &d)
{
    // A tulip held up in the hand.
    const double x = HandRX;
    QPainterPath stem;
    stem.moveTo(x, 42);
    stem.cubicTo(x - 0.6, 35, x + 0.6, 30, x, 22.5);
    d.stroke(stem, Ink, 0.8);
    QPainterPath leaf;
    leaf.moveTo(x + 0.1, 32.0);
    leaf.cubicTo(x + 3.6, 31.0, x + 4.2, 28.0, x + 4.0, 26.2);
    leaf.cubicTo(x + 2.0, 27.2, x + 0.6, 29.0, x + 0.1, 32.0);
    d.fill(leaf, Ink, 0);
    QPainterPath bloom;
    bloom.moveTo(x - 3.0, 16.0);
    bloom.lineTo(x - 1.4, 17.8);
    bloom.lineTo(x, 15.2);
    bloom.lineTo(x + 1.4, 17.8);
    bloom.lineTo(x + 3.0, 16.0);
    bloom.cubicTo(x + 3.2, 21.0, x + 1.6, 23.0, x, 23.0);
    bloom.cubicTo(x - 1.6, 23.0, x - 3.2, 21.0, x - 3.0, 16.0);
    bloom.closeSubpath();
    d.fill(bloom, Red);
    drawHand(d, QPointF(HandRX, HandRY));
}

void drawJackItem(Painter &d, int suit)
{
    // A halberd, or a pike with a pennant.
    const double x = HandRX;
    d.fill(poly({{x - 0.55, 15.5}, {x + 0.55, 15.5}, {x + 0.55, 49}, {x - 0.55, 49}}), Gold, 0.45);
    if (suit % 2 == 0) {
        d.fill(poly({{x, 10.6}, {x + 1.2, 13.6}, {x + 0.55, 15.8}, {x - 0.55, 15.8}, {x - 1.2, 13.6}}), White);
        QPainterPath blade;
        blade.moveTo(x - 0.55, 16.5);
        blade.cubicTo(x - 3.8, 15.5, x - 4.8, 18.0, x - 4.4, 21.5);
        blade.cubicTo(x - 3.2, 20.4, x - 1.8, 20.4, x - 0.55, 21.0);
        blade.closeSubpath();
        d.fill(blade, White);
        d.fill(poly({{x + 0.55, 17.0}, {x + 3.0, 18.0}, {x + 0.55, 19.2}}), White, 0.45);
    } else {
        d.fill(poly({{x, 11.0}, {x + 1.1, 14.0}, {x, 15.6}, {x - 1.1, 14.0}}), White);
        QPainterPath flag;
        flag.moveTo(x - 0.55, 16.5);
        flag.cubicTo(x - 3.5, 15.0, x - 5.0, 18.5, x - 8.0, 17.5);
        flag.lineTo(x - 6.0, 20.0);
        flag.lineTo(x - 8.0, 22.8);
        flag.cubicTo(x - 5.0, 23.8, x - 3.5, 20.5, x - 0.55, 22.0);
        flag.closeSubpath();
        d.fill(flag, Red);
    }
    drawHand(d, QPointF(HandRX, HandRY));
}

void drawHalf(QPainter &p, int suit, int rank)
{
    Painter d{p};
    drawBody(d, dressFor(suit, rank), rank);
    switch (rank) {
    case King:
        drawKingHead(d);
        drawKingItem(d, suit);
        break;
    case Queen:
        drawQueenHead(d);
        drawQueenItem(d);
        break;
    default:
        drawJackHead(d);
        drawJackItem(d, suit);
        break;
    }
    // The suit sign in the corner of the frame.
    const double h = suit == Diamonds ? 9 : 8;
    drawSuit(p, suit, QPointF(Frame.left() + 5.0, Frame.top() + 6.0), h, false,
             isRedSuit(suit) ? cardRed() : cardBlack());
}

} // namespace

void drawCourt(QPainter &p, int suit, int rank)
{
    const QPointF centre(CardW / 2.0, CardH / 2.0);
    // The halves meet along a slanted line through the centre.
    const QPointF cutL(Frame.left(), centre.y() + 3), cutR(Frame.right(), centre.y() - 3);
    QPainterPath upper = poly({Frame.topLeft(), Frame.topRight(), cutR, cutL});

    for (int half = 0; half < 2; ++half) {
        p.save();
        if (half) {
            p.translate(centre);
            p.rotate(180);
            p.translate(-centre);
        }
        p.setClipPath(upper, Qt::IntersectClip);
        drawHalf(p, suit, rank);
        p.restore();
    }

    p.save();
    p.setClipRect(Frame, Qt::IntersectClip);
    p.setPen(QPen(Ink, 0.8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(cutL, cutR);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Ink, 1.0));
    p.drawRect(Frame.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

} // namespace art
