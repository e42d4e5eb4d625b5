#include "TableSurface.h"

#include "ImageList.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <cmath>

namespace {

const QString LabelText = QStringLiteral("[ ЗАЛМЕР ]");

// "Arial", 12 points bold at 96 dots per inch; a pixel size keeps the text
// the same size on every screen setting.
QFont TableTextFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

} // namespace

void TextOut(QPainter &canvas, int x, int y, const QString &text)
{
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

void TileScene(QPainter &canvas, const TableScene &scene)
{
    if (scene.Tile && !scene.Tile->isNull())
        scene.Tile->Tile(canvas, QRect(QPoint(0, 0), scene.Size));
}

void PaintScene(QPainter &canvas, const TableScene &scene, const TImageList &images)
{
    TileScene(canvas, scene);
    canvas.setPen(Qt::white);
    canvas.setFont(TableTextFont());
    if (!scene.Clock.isEmpty())
        TextOut(canvas, scene.Size.width() - ClockRightOffset, scene.Size.height() - ClockBottomOffset, scene.Clock);
    TextOut(canvas, LabelPlace.x(), LabelPlace.y(), LabelText);
    for (std::size_t i = 0; i < PilePlaces.size(); ++i)
        images.Draw(canvas, PilePlaces[i].X, PilePlaces[i].Y, scene.PileImages[i]);
    images.Draw(canvas, DeckPlace.x(), DeckPlace.y(), scene.DeckImage);
}

TableSurface::TableSurface(QWidget *parent, const TImageList &images, Handlers handlers)
    : QWidget(parent), images(images), handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("Table"));
    // Every pass covers the whole area: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor::fromRgb(TableGreen));
    setPalette(green);
    if (parent)
        parent->installEventFilter(this);   // restored from minimised
}

TableScene TableSurface::CurrentScene() const
{
    TableScene scene = handlers.Scene();
    scene.Size = size();
    scene.Ratio = PixelRatio();
    return scene;
}

qreal TableSurface::PixelRatio() const
{
    return forcedPixelRatio > 0.0 ? forcedPixelRatio : devicePixelRatioF();
}

void TableSurface::SetPixelRatio(qreal ratio)
{
    forcedPixelRatio = ratio;
    fullPassPending = true;
}

QImage TableSurface::ComposeFullPass() const
{
    const TableScene scene = CurrentScene();
    QImage image(scene.Size * scene.Ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(scene.Ratio);
    ComposeInto(image, scene);
    return image;
}

// A full pass over every pixel of image.
void TableSurface::ComposeInto(QImage &image, const TableScene &scene) const
{
    // The alternative look's tiles cover the whole table.
    if (!scene.Tile || scene.Tile->isNull())
        image.fill(TableGreen);
    QPainter canvas(&image);
    // Only a fractional pixel ratio scales pictures; smooth them then.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintScene(canvas, scene, images);
}

QRect TableSurface::CardPlace(int place)
{
    const QPoint at = place == DeckPlaceIndex ? DeckPlace : QPoint(PilePlaces[place].X, PilePlaces[place].Y);
    return {at, QSize(zalmer::CardWidth, zalmer::CardHeight)};
}

std::vector<int> TableSurface::CardsChangedFor(const TableScene &scene) const
{
    if (!screenMatchesLastPass || !ScreenFitsSurface())
        return {};
    TableScene sameCards = scene;
    sameCards.PileImages = lastPass.PileImages;
    sameCards.DeckImage = lastPass.DeckImage;
    if (!(sameCards == lastPass))
        return {};
    std::vector<int> changed;
    for (std::size_t i = 0; i < scene.PileImages.size(); ++i)
        if (scene.PileImages[i] != lastPass.PileImages[i])
            changed.push_back(int(i));
    if (scene.DeckImage != lastPass.DeckImage)
        changed.push_back(DeckPlaceIndex);
    return changed;
}

bool TableSurface::ScreenFitsSurface() const
{
    return !screen.isNull() && screen.size() == size() * PixelRatio();
}

void TableSurface::FullPass()
{
    const TableScene scene = CurrentScene();
    const std::vector<int> changed = CardsChangedFor(scene);
    if (!changed.empty()) {
        // Only cards differ, and each covers its own place: the rest of the
        // screen already shows what a pass would paint.
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const int place : changed) {
            const QPoint at = CardPlace(place).topLeft();
            images.Draw(canvas, at.x(), at.y(),
                        place == DeckPlaceIndex ? scene.DeckImage : scene.PileImages[place]);
        }
    } else if (ScreenFitsSurface() && screen.devicePixelRatio() == scene.Ratio
               && screen.format() == QImage::Format_RGB32) {
        // Into the picture on the screen: a fresh one of 1.6 MB (6.6 MB at
        // ratio 2) would cost its page faults every pass.
        ComposeInto(screen, scene);
    } else {
        screen = ComposeFullPass();
    }
    lastPass = scene;
    screenMatchesLastPass = true;
    fullPassPending = false;
}

void TableSurface::paintEvent(QPaintEvent *)
{
    handlers.Paint();
}

void TableSurface::ServePaint()
{
    if (fullPassPending || !ScreenFitsSurface())
        FullPass();
    QPainter canvas(this);
    canvas.drawImage(QPoint(0, 0), screen);
}

void TableSurface::Invalidate()
{
    fullPassPending = true;
    // A move of cards sends only their places to the window system.
    const std::vector<int> changed = CardsChangedFor(CurrentScene());
    if (changed.empty()) {
        update();
        return;
    }
    QRegion places;
    for (const int place : changed)
        // A logical pixel more all round: at a fractional pixel ratio the
        // card's whole device pixels reach past its logical place.
        places += CardPlace(place).adjusted(-1, -1, 1, 1);
    update(places);
}

void TableSurface::Repaint()
{
    // A pass is a function of its scene: when the scene is the same and
    // nothing has been drawn over the table since, the screen already shows
    // what the pass would paint.
    if (screenMatchesLastPass && !fullPassPending && lastPass == CurrentScene())
        return;
    fullPassPending = true;
    if (isVisible())
        repaint();
    else
        FullPass();
}

void TableSurface::DrawOnTable(const std::function<void(QPainter &)> &draw)
{
    if (!ScreenFitsSurface())
        FullPass();
    {
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(canvas);
    }
    screenMatchesLastPass = false;
    if (isVisible())
        repaint();
}

void TableSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    const QPointF at = event->position();
    handlers.Release(button, event->modifiers(), int(std::floor(at.x())), int(std::floor(at.y())));
}

void TableSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWindow *handle = window()->windowHandle())
        handle->installEventFilter(this);   // installing twice keeps one filter
}

bool TableSurface::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again after being unmapped (restored, back on the desktop): the
    // table is painted afresh from the game state. A window that was only
    // partly covered gets its pixels back from the screen image, so a
    // closing menu leaves the rules where they are.
    if (event->type() == QEvent::Expose && watched == window()->windowHandle()) {
        const bool exposed = window()->windowHandle()->isExposed();
        if (exposed && !windowExposed)
            Invalidate();
        windowExposed = exposed;
    } else if (event->type() == QEvent::WindowStateChange && watched == window() && !window()->isMinimized()) {
        Invalidate();
    }
    return QWidget::eventFilter(watched, event);
}
