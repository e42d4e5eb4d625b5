// The six pictures after the cards: for each of the two looks the used-up
// deck, the empty pile and the card back.
#include "art.h"

#include <cmath>

namespace art {

namespace {

const QColor TableGreen(0, 128, 0);
const QColor BrightGreen(0, 255, 0);

// Inside of the frame, in logical pixels: the outline and the one-pixel white
// margin stay around it.
const QRect Inside(2, 2, CardWidth - 4, CardHeight - 4);

void fillInside(QImage &img, int scale, const QColor &c)
{
    QPainter p(&img);
    p.fillRect(QRect(Inside.topLeft() * scale, Inside.size() * scale), c);
}

void drawUsedUp(QImage &img, int scale)
{
    fillInside(img, scale, TableGreen);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QRectF r(Inside);
    p.setClipRect(r);
    QPen bar(BrightGreen, 10);
    bar.setCapStyle(Qt::SquareCap);
    p.setPen(bar);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void drawEmptyPile(QImage &img, int scale)
{
    fillInside(img, scale, TableGreen);
    // A sparse regular sprinkle of black dots: every other row, a dot every
    // eight pixels, shifted by four on alternate dotted rows.
    for (int y = Inside.top(); y <= Inside.bottom(); ++y) {
        const int row = y - Inside.top() - 1;
        if (row < 0 || row % 2 != 0)
            continue;
        const int shift = (row / 2) % 2 ? 4 : 0;
        for (int x = Inside.left() + 1; x <= Inside.right(); ++x)
            if ((x - Inside.left() - 1 + shift) % 8 == 0)
                putCell(img, scale, x, y, qRgb(0, 0, 0));
    }
}

// Basket weave: square cells of two bars each, lying (yellow over green) and
// standing (blue beside cyan) in turn, outlined in black, with a red dot in
// the small gap where four cells meet.
void drawWeave(QImage &img, int scale)
{
    const QColor lying[2] = {QColor(255, 255, 0), QColor(0, 160, 0)};
    const QColor standing[2] = {QColor(0, 0, 255), QColor(0, 255, 255)};
    const QColor black(0, 0, 0), red(255, 0, 0);
    constexpr int Cell = 8;
    const QRect area(3, 3, CardWidth - 6, CardHeight - 7); // inside a two-pixel white margin

    if (scale == 1) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const int u = x - area.left(), v = y - area.top();
                const int cu = u / Cell, cv = v / Cell, iu = u % Cell, iv = v % Cell;
                QColor c;
                const bool lies = (cu + cv) % 2 == 0;
                if (iu == 0 && iv == 0)
                    c = red; // the gap where four cells meet
                else if (iu == 0 || iv == 0)
                    c = black;
                else if ((iu == 1 || iu == Cell - 1) && (iv == 1 || iv == Cell - 1))
                    c = black; // rounded bar ends
                else if (lies)
                    c = iv == Cell / 2 ? black : lying[iv > Cell / 2];
                else
                    c = iu == Cell / 2 ? black : standing[iu > Cell / 2];
                putCell(img, 1, x, y, c.rgb());
            }
        }
        return;
    }

    // Double size: the same weave drawn as rounded bars.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.fillRect(QRectF(area.left(), area.top(), area.width(), area.height()), black);
    p.setClipRect(QRectF(area.left(), area.top(), area.width(), area.height()));
    const double half = 0.5;
    for (int cv = 0; cv * Cell <= area.height(); ++cv) {
        for (int cu = 0; cu * Cell <= area.width(); ++cu) {
            const double x0 = area.left() + cu * Cell, y0 = area.top() + cv * Cell;
            const bool lies = (cu + cv) % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const QRectF bar = lies ? QRectF(x0 + 1, y0 + 1 + k * Cell / 2, Cell - 1, Cell / 2 - 1)
                                        : QRectF(x0 + 1 + k * Cell / 2, y0 + 1, Cell / 2 - 1, Cell - 1);
                const QColor &fill = lies ? lying[k] : standing[k];
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawRoundedRect(bar, 1.2, 1.2);
                // A little shine along each bar.
                p.setBrush(shade(fill, 1.0).lighter(135));
                QRectF shine = lies ? QRectF(bar.left() + 1.2, bar.top() + 0.5, bar.width() - 2.4, 0.5)
                                    : QRectF(bar.left() + 0.5, bar.top() + 1.2, 0.5, bar.height() - 2.4);
                p.drawRect(shine);
            }
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    for (int cv = 0; cv * Cell <= area.height() + Cell; ++cv)
        for (int cu = 0; cu * Cell <= area.width() + Cell; ++cu)
            p.drawEllipse(QPointF(area.left() + cu * Cell + half, area.top() + cv * Cell + half), 0.62, 0.62);
}

void drawStoneBlocks(QImage &img, int scale, const StoneStyle &style, std::uint32_t seed, double specks)
{
    const StoneWall wall(style, CardWidth, CardHeight, 0, seed);
    for (int y = Inside.top() * scale; y <= (Inside.bottom() + 1) * scale - 1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = Inside.left() * scale; x <= (Inside.right() + 1) * scale - 1; ++x) {
            const double lx = (x + 0.5) / scale, ly = (y + 0.5) / scale;
            QColor c = wall.at(lx, ly);
            if (specks > 0) {
                const double h = hashUnit(int(lx * 1.5), int(ly * 1.5), seed + 99);
                if (h < specks * 0.5)
                    c = mix(c, QColor(96, 98, 40), 0.7); // olive
                else if (h < specks)
                    c = mix(c, QColor(120, 30, 24), 0.6); // dark red
            }
            line[x] = c.rgb();
        }
    }
}

StoneStyle wallStyle()
{
    StoneStyle s;
    s.courseMin = 11;
    s.courseMax = 16;
    s.blockMin = 15;
    s.blockMax = 26;
    s.joint = 1.0;
    s.round = 4.0;
    s.stones = {QColor(150, 150, 146), QColor(128, 128, 126), QColor(170, 168, 160), QColor(112, 114, 116)};
    s.jointColour = QColor(40, 36, 32);
    s.roughness = 0.28;
    return s;
}

void drawBarredWindow(QImage &img, int scale)
{
    drawStoneBlocks(img, scale, wallStyle(), 39, 0.035);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setClipRect(QRectF(Inside));

    const QRectF hole(18, 22, 35, 54);
    // Dressed stones round the opening.
    QPainterPath surround;
    surround.addRoundedRect(hole.adjusted(-4, -4, 4, 4), 2, 2);
    p.setPen(QPen(QColor(30, 28, 26), 0.8));
    p.setBrush(QColor(176, 174, 166));
    p.drawPath(surround);
    p.setPen(QPen(QColor(60, 56, 50), 0.6));
    for (int i = 0; i < 5; ++i) {
        const double y = hole.top() - 4 + (hole.height() + 8) * (i + 1) / 6.0;
        p.drawLine(QPointF(hole.left() - 4, y), QPointF(hole.left(), y));
        p.drawLine(QPointF(hole.right(), y + 3), QPointF(hole.right() + 4, y + 3));
    }
    p.drawLine(QPointF(hole.center().x() - 6, hole.top() - 4), QPointF(hole.center().x() - 6, hole.top()));
    p.drawLine(QPointF(hole.center().x() + 7, hole.top() - 4), QPointF(hole.center().x() + 7, hole.top()));
    p.drawLine(QPointF(hole.center().x() - 2, hole.bottom()), QPointF(hole.center().x() - 2, hole.bottom() + 4));
    // Light on the upper rims, shadow on the lower.
    p.setPen(QPen(QColor(222, 220, 212), 0.8));
    p.drawLine(QPointF(hole.left() - 3.6, hole.top() - 3.6), QPointF(hole.right() + 3.6, hole.top() - 3.6));
    p.drawLine(QPointF(hole.left() - 3.6, hole.top() - 3.6), QPointF(hole.left() - 3.6, hole.bottom() + 3.6));

    // The black opening.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 6, 6));
    p.drawRect(hole);

    // The figure standing behind the bars, in pale light from the window.
    p.save();
    p.setClipRect(hole, Qt::IntersectClip);
    const double cx = hole.center().x() + 1;
    QPainterPath body;
    body.moveTo(cx - 6, 45);
    body.cubicTo(cx - 10, 47, cx - 12, 52, cx - 13, 62);
    body.lineTo(cx - 15, 80);
    body.lineTo(cx + 15, 80);
    body.lineTo(cx + 13, 62);
    body.cubicTo(cx + 12, 52, cx + 10, 47, cx + 6, 45);
    body.closeSubpath();
    QLinearGradient cloth(cx - 13, 0, cx + 13, 0);
    cloth.setColorAt(0, QColor(150, 150, 146));
    cloth.setColorAt(0.35, QColor(246, 246, 240));
    cloth.setColorAt(0.7, QColor(214, 214, 206));
    cloth.setColorAt(1, QColor(96, 96, 92));
    p.setBrush(cloth);
    p.drawPath(body);
    // Folds of the shirt.
    p.setPen(QPen(QColor(150, 150, 144), 0.6));
    p.drawLine(QPointF(cx - 3, 50), QPointF(cx - 5, 76));
    p.drawLine(QPointF(cx + 3.5, 51), QPointF(cx + 5, 76));
    p.drawLine(QPointF(cx, 47), QPointF(cx, 56));
    // Neck and head.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 190, 176));
    p.drawRect(QRectF(cx - 2, 41, 4, 5));
    QRadialGradient skin(QPointF(cx - 1.5, 35), 7);
    skin.setColorAt(0, QColor(236, 228, 214));
    skin.setColorAt(1, QColor(150, 140, 128));
    p.setBrush(skin);
    p.drawEllipse(QPointF(cx, 37), 4.6, 5.6);
    // Long dark hair and beard of a man held long.
    p.setBrush(QColor(58, 52, 46));
    QPainterPath hair;
    hair.moveTo(cx - 4.8, 37);
    hair.cubicTo(cx - 5.5, 30, cx + 5.5, 30, cx + 4.8, 37);
    hair.cubicTo(cx + 4.0, 33.5, cx - 4.0, 33.5, cx - 4.8, 37);
    p.drawPath(hair);
    QPainterPath beard;
    beard.moveTo(cx - 3.8, 39);
    beard.cubicTo(cx - 3, 44, cx + 3, 44, cx + 3.8, 39);
    beard.cubicTo(cx + 2, 40.5, cx - 2, 40.5, cx - 3.8, 39);
    p.setBrush(QColor(90, 84, 76));
    p.drawPath(beard);
    p.setBrush(QColor(20, 18, 16));
    p.drawEllipse(QPointF(cx - 1.7, 36.4), 0.7, 0.5);
    p.drawEllipse(QPointF(cx + 1.7, 36.4), 0.7, 0.5);
    // Hands holding the bars.
    p.setBrush(QColor(226, 218, 204));
    p.drawEllipse(QPointF(hole.left() + 13.5, 51.5), 1.8, 2.2);
    p.drawEllipse(QPointF(hole.left() + 21.5, 51.5), 1.8, 2.2);
    p.restore();

    // The bars: dark olive iron, lit on one side.
    const QColor iron(78, 80, 30), ironLight(132, 134, 64), ironDark(36, 36, 14);
    auto barV = [&](double x) {
        p.setPen(Qt::NoPen);
        p.setBrush(ironDark);
        p.drawRect(QRectF(x - 1.3, hole.top() - 2, 2.6, hole.height() + 4));
        p.setBrush(iron);
        p.drawRect(QRectF(x - 0.9, hole.top() - 2, 1.8, hole.height() + 4));
        p.setBrush(ironLight);
        p.drawRect(QRectF(x - 0.8, hole.top() - 2, 0.6, hole.height() + 4));
    };
    auto barH = [&](double y) {
        p.setPen(Qt::NoPen);
        p.setBrush(ironDark);
        p.drawRect(QRectF(hole.left() - 2, y - 1.4, hole.width() + 4, 2.8));
        p.setBrush(iron);
        p.drawRect(QRectF(hole.left() - 2, y - 1.0, hole.width() + 4, 2.0));
        p.setBrush(ironLight);
        p.drawRect(QRectF(hole.left() - 2, y - 0.9, hole.width() + 4, 0.6));
    };
    // The face looks out between two bars and under the top crossbar.
    const double barsX[] = {hole.left() + 6.5, hole.left() + 13.5, hole.left() + 21.5, hole.left() + 28.5};
    const double barsY[] = {hole.top() + 8.5, hole.top() + 27.5, hole.top() + 45.5};
    for (double x : barsX)
        barV(x);
    for (double y : barsY)
        barH(y);
    // Rivets where the bars cross.
    p.setBrush(ironLight);
    for (double x : barsX)
        for (double y : barsY)
            p.drawEllipse(QPointF(x - 0.3, y - 0.3), 0.7, 0.7);
}

void drawStoneCloseUp(QImage &img, int scale)
{
    StoneStyle s;
    s.courseMin = 24;
    s.courseMax = 34;
    s.blockMin = 30;
    s.blockMax = 48;
    s.joint = 1.6;
    s.round = 7.0;
    s.stones = {QColor(150, 148, 143), QColor(128, 137, 150), QColor(196, 181, 152), QColor(178, 150, 116),
                QColor(165, 160, 150)};
    s.jointColour = QColor(64, 44, 30);
    s.roughness = 0.25;
    drawStoneBlocks(img, scale, s, 40, 0);
}

void drawIslandBack(QImage &img, int scale)
{
    SeaScene scene;
    scene.horizon = 0.44;
    scene.islandX = 0.5;
    scene.islandWidth = 0.78;
    scene.waves = 0.7;
    scene.boats = false;
    scene.darkSky = false;
    scene.seed = 41;
    drawSeaScene(img, scale, QRectF(Inside), scene);
}

} // namespace

void drawSpecial(QImage &img, int index, int scale)
{
    switch (index) {
    case Images::ClassicDeckUsedUp:
        drawUsedUp(img, scale);
        break;
    case Images::ClassicEmptyPile:
        drawEmptyPile(img, scale);
        break;
    case Images::ClassicCardBack:
        drawWeave(img, scale);
        break;
    case Images::AltDeckUsedUp:
        drawBarredWindow(img, scale);
        break;
    case Images::AltEmptyPile:
        drawStoneCloseUp(img, scale);
        break;
    case Images::AltCardBack:
        drawIslandBack(img, scale);
        break;
    default:
        break;
    }
}

} // namespace art
