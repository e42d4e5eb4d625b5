#include "TableSurface.h"

#include "ImageList.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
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
    if (!scene.Tile || scene.Tile->isNull())
        return;
    const bool sharp = canvas.device()->devicePixelRatio() > 1.0 && scene.SharpTile && !scene.SharpTile->isNull();
    const QImage &tile = sharp ? *scene.SharpTile : *scene.Tile;
    const int width = scene.Tile->width();
    const int height = scene.Tile->height();
    for (int y = 0; y < scene.Size.height(); y += height)
        for (int x = 0; x < scene.Size.width(); x += width)
            canvas.drawImage(QPoint(x, y), tile);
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
    image.fill(TableGreen);
    QPainter canvas(&image);
    // Only a fractional pixel ratio scales pictures; smooth them then.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintScene(canvas, scene, images);
    return image;
}

bool TableSurface::ScreenFitsSurface() const
{
    return !screen.isNull() && screen.size() == size() * PixelRatio();
}

void TableSurface::FullPass()
{
    screen = ComposeFullPass();
    lastPass = CurrentScene();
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
    update();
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
