#include "TablePicture.h"

#include "ImageList.h"

#include <QPainter>

#include <cstring>

QImage TablePicture::Compose(const TableScene &scene) const
{
    QImage image(scene.Size * scene.Ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(scene.Ratio);
    ComposeInto(image, scene);
    return image;
}

// A full pass over every pixel of image.
void TablePicture::ComposeInto(QImage &image, const TableScene &scene) const
{
    // The alternative look's tiles cover the whole table.
    if (!scene.Tile || scene.Tile->isNull())
        image.fill(TableGreen);
    QPainter canvas(&image);
    // Only a fractional pixel ratio scales pictures; smooth them then.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintScene(canvas, scene, images);
}

bool TablePicture::Fits(const TableScene &scene) const
{
    return !screen.isNull() && screen.size() == scene.Size * scene.Ratio;
}

std::vector<int> TablePicture::PlacesChangedFor(const TableScene &scene) const
{
    if (!screenMatchesLastPass || !Fits(scene))
        return {};
    TableScene sameCards = scene;
    sameCards.Pictures = lastPass.Pictures;
    if (!(sameCards == lastPass))
        return {};
    std::vector<int> changed;
    for (int place = 0; place < Places::Count; ++place)
        if (scene.Pictures[place] != lastPass.Pictures[place])
            changed.push_back(place);
    // The ring and the pick mark lie over cards: a card under them is
    // drawn again with them, in a full pass.
    for (const int place : changed)
        if (place == scene.FocusRing || place == scene.Picked)
            return {};
    return changed;
}

void TablePicture::Pass(const TableScene &scene)
{
    const std::vector<int> changed = PlacesChangedFor(scene);
    if (!changed.empty()) {
        // Only cards differ, and each covers its own place: the rest of the
        // screen already shows what a pass would paint.
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const int place : changed) {
            const QPoint at = PlaceTopLeft(place);
            images.Draw(canvas, at.x(), at.y(), scene.Pictures[place]);
        }
    } else if (Fits(scene) && screen.devicePixelRatio() == scene.Ratio && screen.format() == QImage::Format_RGB32) {
        // Into the picture on the screen: a fresh one of 1.6 MB (6.6 MB at
        // ratio 2) would cost its page faults every pass.
        ComposeInto(screen, scene);
    } else {
        screen = Compose(scene);
    }
    lastPass = scene;
    screenMatchesLastPass = true;
    drawnWords.clear();
}

void TablePicture::Patch(const TableScene &scene, const QRect &area)
{
    // Whole device pixels, copied as they are: at any ratio the patch is
    // what a full pass leaves there.
    const QImage fresh = Compose(scene);
    const QRect device = QRectF(QPointF(area.topLeft()) * scene.Ratio, QSizeF(area.size()) * scene.Ratio)
                             .toAlignedRect()
                             .intersected(screen.rect());
    if (fresh.size() != screen.size() || fresh.format() != screen.format() || device.isEmpty())
        return;
    const int bytes = device.width() * 4;
    for (int y = device.top(); y <= device.bottom(); ++y)
        std::memcpy(screen.scanLine(y) + device.left() * 4, fresh.constScanLine(y) + device.left() * 4, bytes);
    // Where nothing was drawn over the last pass and only the ring moved,
    // the picture now shows a pass of this scene.
    TableScene ringAsBefore = scene;
    ringAsBefore.FocusRing = lastPass.FocusRing;
    if (screenMatchesLastPass && ringAsBefore == lastPass)
        lastPass = scene;
    else
        screenMatchesLastPass = false;
}

QRegion TablePicture::Damage(const TableScene &scene) const
{
    QRegion places;
    for (const int place : PlacesChangedFor(scene))
        // A logical pixel more all round: at a fractional pixel ratio the
        // card's whole device pixels reach past its logical place.
        places += PlaceRect(place).adjusted(-1, -1, 1, 1);
    return places;
}

void TablePicture::DrawOver(const TableScene &scene, const std::function<void(QPainter &)> &draw,
                            const PaintedLines &words)
{
    if (!Fits(scene))
        Pass(scene);
    if (!words.empty())
        drawnWords = words;
    QPainter canvas(&screen);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(canvas);
    screenMatchesLastPass = false;
}

PaintedLines TablePicture::Words() const
{
    PaintedLines words = drawnWords;
    const PaintedLines own = SceneWords(lastPass);
    words.insert(words.end(), own.begin(), own.end());
    return words;
}
