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

void fillInside(QImage &img, double scale, const QColor &c)
{
    fillCells(img, cardGrid(scale), Inside, c.rgb());
}

void drawUsedUp(QImage &img, double scale)
{
    fillInside(img, scale, TableGreen);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(cardGrid(scale).cells(Inside));
    p.scale(scale, scale);
    const QRectF r(Inside);
    QPen bar(BrightGreen, 10);
    bar.setCapStyle(Qt::SquareCap);
    p.setPen(bar);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void drawEmptyPile(QImage &img, double scale)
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
void drawWeave(QImage &img, double scale)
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

    // Larger: the same weave drawn as rounded bars, in an area of whole
    // device pixels.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect deviceArea = cardGrid(scale).cells(area);
    p.fillRect(deviceArea, black);
    p.setClipRect(deviceArea);
    p.scale(scale, scale);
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

void drawStoneBlocks(QImage &img, double scale, const StoneStyle &style, std::uint32_t seed, double specks)
{
    const StoneWall wall(style, CardWidth, CardHeight, 0, seed);
    const QRect device = cardGrid(scale).cells(Inside);
    uchar *const bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    forEachRow(device.top(), device.bottom(), [&](int y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        for (int x = device.left(); x <= device.right(); ++x) {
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
    });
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

// The barred window of the used-up deck, drawn on whole logical pixels so
// that the bars and the prisoner behind them stay sharp at every scale: a
// dressed stone surround, a black opening, a pale figure in a white shirt
// whose face looks out between the two middle bars and whose hands grip them.
void drawBarredWindow(QImage &img, double scale)
{
    drawStoneBlocks(img, scale, wallStyle(), 39, 0.035);
    const PixelGrid grid = cardGrid(scale);
    QRect clip = Inside;
    auto box = [&](int x, int y, int w, int h, const QColor &c) {
        fillCells(img, grid, QRect(x, y, w, h).intersected(clip), c.rgb());
    };

    const QRect hole(17, 20, 37, 58);
    // Dressed stones round the opening: lit on the top and left, joints dark.
    const QColor dressed(178, 176, 168), lit(222, 220, 212), shadow(110, 108, 102), joint(40, 38, 34);
    const QRect surround = hole.adjusted(-4, -4, 4, 4);
    box(surround.x() - 1, surround.y() - 1, surround.width() + 2, surround.height() + 2, joint);
    box(surround.x(), surround.y(), surround.width(), surround.height(), dressed);
    box(surround.x(), surround.y(), surround.width(), 1, lit);
    box(surround.x(), surround.y(), 1, surround.height(), lit);
    box(surround.x(), surround.bottom(), surround.width(), 1, shadow);
    box(surround.right(), surround.y(), 1, surround.height(), shadow);
    for (int i = 1; i <= 5; ++i) {
        const int y = surround.top() + surround.height() * i / 6;
        box(surround.left(), y, 4, 1, joint);
        box(hole.right() + 1, y + 3, 4, 1, joint);
    }
    for (int x : {hole.left() + 11, hole.left() + 25})
        box(x, surround.top(), 1, 4, joint);
    box(hole.left() + 17, hole.bottom() + 1, 1, 4, joint);

    // The black opening.
    box(hole.x(), hole.y(), hole.width(), hole.height(), QColor(6, 6, 6));

    // The figure.
    const QColor shirt(238, 238, 230), fold(186, 186, 178), shirtShadow(136, 136, 130);
    const QColor skin(226, 210, 188), skinShadow(170, 150, 128), hair(62, 52, 44), dark(18, 16, 14);
    clip = hole;
    // Shoulders and shirt down to the sill, the far side in shadow.
    box(24, 52, 24, 26, shirt);
    box(22, 56, 2, 22, shirt);
    box(48, 56, 2, 22, shirtShadow);
    box(42, 52, 6, 26, fold);
    box(46, 52, 2, 26, shirtShadow);
    box(26, 50, 20, 2, shirt);
    box(31, 60, 1, 18, fold);
    box(39, 62, 1, 16, fold);
    // The open neck.
    box(33, 50, 6, 3, skin);
    box(34, 53, 4, 2, skin);
    box(35, 55, 2, 1, skin);
    // Raised arms: white sleeves up to the hands on the bars.
    box(24, 40, 5, 14, shirt);
    box(43, 40, 5, 14, fold);
    box(47, 40, 1, 14, shirtShadow);
    // The head: dark hair round a pale, shaven face.
    box(30, 28, 12, 4, hair);
    box(29, 31, 2, 12, hair);
    box(41, 31, 2, 12, hair);
    box(31, 31, 10, 15, skin);
    box(39, 33, 2, 12, skinShadow);
    box(32, 45, 8, 2, skin); // the chin
    box(31, 31, 10, 2, hair); // the fringe
    box(32, 34, 3, 1, hair);  // brows
    box(37, 34, 3, 1, hair);
    box(32, 36, 1, 1, skin); // eyes: white and pupil
    box(33, 36, 2, 1, dark);
    box(37, 36, 2, 1, dark);
    box(39, 36, 1, 1, skinShadow);
    box(35, 37, 1, 3, skinShadow); // nose
    box(34, 40, 1, 1, skinShadow);
    box(33, 42, 5, 1, QColor(140, 70, 60)); // mouth
    box(32, 44, 7, 1, skinShadow);           // under the lip
    clip = Inside;

    // The bars: dark olive iron, lit on the left and the top.
    const QColor iron(84, 86, 32), ironLight(140, 142, 70), ironDark(34, 34, 12);
    const int barsX[] = {23, 29, 42, 48};
    const int barsY[] = {26, 49, 68};
    for (int x : barsX) {
        box(x - 1, hole.top() - 2, 1, hole.height() + 4, ironLight);
        box(x, hole.top() - 2, 2, hole.height() + 4, iron);
        box(x + 2, hole.top() - 2, 1, hole.height() + 4, ironDark);
    }
    for (int y : barsY) {
        box(hole.left() - 2, y - 1, hole.width() + 4, 1, ironLight);
        box(hole.left() - 2, y, hole.width() + 4, 2, iron);
        box(hole.left() - 2, y + 2, hole.width() + 4, 1, ironDark);
    }
    for (int x : barsX)
        for (int y : barsY)
            box(x, y, 1, 1, ironLight); // rivets
    // Hands gripping the two middle bars, in front of them.
    for (int x : {barsX[0] + 1, barsX[3] - 1}) {
        box(x - 3, 37, 7, 6, dark);
        box(x - 2, 38, 5, 4, skin);
        box(x - 2, 41, 5, 1, skinShadow);
        box(x - 2, 39, 5, 1, skinShadow); // between the fingers
    }
}

void drawStoneCloseUp(QImage &img, double scale)
{
    StoneStyle s;
    s.courseMin = 24;
    s.courseMax = 34;
    s.blockMin = 30;
    s.blockMax = 48;
    s.joint = 1.6;
    s.round = 7.0;
    s.stones = WallStones;
    s.jointColour = WallJoints;
    s.roughness = 0.25;
    drawStoneBlocks(img, scale, s, 40, 0);
}

void drawIslandBack(QImage &img, double scale)
{
    SeaScene scene;
    // A fortress filling most of the width, so that it reads at 1x.
    scene.horizon = 0.5;
    scene.islandX = 0.47;
    scene.islandWidth = 0.98;
    scene.fortressWidth = 0.88;
    scene.outline = 0.8;
    scene.waves = 0.7;
    scene.boats = false;
    scene.darkSky = false;
    scene.seed = 41;
    drawSeaScene(img, scale, QRectF(Inside), scene);
}

} // namespace

void drawSpecial(QImage &img, int index, double scale)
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
