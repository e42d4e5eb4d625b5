/*
 * Paints a whole table from a TableScene, back to front: tile, clock, label, cards, the veil on
 * the picked card, the focus ring. SceneWords supplies the clock line both to this painting and to
 * TablePicture::Words, so the words reported are the ones painted. Nothing is kept between calls
 * except what the canvas itself holds, its pen and font.
 */
#include "TableScene.h"

#include "ImageList.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

namespace {

const QString LabelText = QStringLiteral("[ ЗАЛМЕР ]");

// "Arial", 12 points bold at 96 dots per inch; a pixel size keeps the text
// the same size on every screen setting.
QFont TableTextFont()
{
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The picked card under a blue veil.
constexpr QRgb PickVeil = qRgba(0, 70, 255, 110);

void DrawFocusRing(QPainter &canvas, int place)
{
    const QRect card = PlaceRect(place);
    for (const RingBand &band : FocusRingBands) {
        const QRect outer = card.adjusted(-band.Outset, -band.Outset, band.Outset, band.Outset);
        const QRect inner = outer.adjusted(band.Width, band.Width, -band.Width, -band.Width);
        // Only the frame between the two rectangles is filled, leaving the card untouched: the
        // band with outset 3 and width 2 covers the second and third pixels outside it.
        QRegion ring = QRegion(outer).subtracted(QRegion(inner));
        for (const QRect &part : ring)
            canvas.fillRect(part, QColor::fromRgba(band.Colour));
    }
}

void DrawPickMark(QPainter &canvas, int place)
{
    canvas.fillRect(PlaceRect(place), QColor::fromRgba(PickVeil));
}

} // namespace

void TextOut(QPainter &canvas, int x, int y, const QString &text)
{
    // drawText takes the baseline, so the ascent is added to make y the top of the cell.
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

void PaintLines(QPainter &canvas, const PaintedLines &lines)
{
    canvas.setPen(Qt::white);
    for (const PaintedLine &line : lines) {
        canvas.setFont(line.Font);
        TextOut(canvas, line.At.x(), line.At.y(), line.Text);
    }
}

QRect CharacterBox(const PaintedLine &line, int index)
{
    const QFontMetricsF metrics(line.Font);
    // Measuring whole prefixes counts kerning; rounding outwards afterwards may make neighbouring
    // boxes overlap by a pixel.
    const qreal left = metrics.horizontalAdvance(line.Text.left(index));
    const qreal right = metrics.horizontalAdvance(line.Text.left(index + 1));
    return QRectF(line.At.x() + left, line.At.y(), right - left, metrics.height()).toAlignedRect();
}

PaintedLines SceneWords(const TableScene &scene)
{
    PaintedLines words;
    // Placed from the bottom right corner: an 800 by 600 area puts the clock at (650, 575).
    if (!scene.Clock.isEmpty())
        words.push_back({TableTextFont(),
                         {scene.Size.width() - ClockRightOffset, scene.Size.height() - ClockBottomOffset},
                         scene.Clock});
    return words;
}

void TileScene(QPainter &canvas, const TableScene &scene)
{
    // TablePicture::ComposeInto fills with green on the opposite of this test; keep the two in
    // step, or the background stays unpainted.
    if (scene.Tile && !scene.Tile->isNull())
        scene.Tile->Tile(canvas, QRect(QPoint(0, 0), scene.Size));
}

void PaintScene(QPainter &canvas, const TableScene &scene, const TImageList &images)
{
    TileScene(canvas, scene);
    PaintLines(canvas, SceneWords(scene));
    // The label relies on the white pen PaintLines leaves behind; the font is set again because
    // without a clock PaintLines sets none.
    canvas.setFont(TableTextFont());
    TextOut(canvas, LabelPlace.x(), LabelPlace.y(), LabelText);
    for (int place = 0; place < Places::Count; ++place) {
        const QPoint at = PlaceTopLeft(place);
        images.Draw(canvas, at.x(), at.y(), scene.Pictures[place]);
    }
    if (scene.Picked >= 0)
        DrawPickMark(canvas, scene.Picked);
    if (scene.FocusRing >= 0)
        DrawFocusRing(canvas, scene.FocusRing);
}
