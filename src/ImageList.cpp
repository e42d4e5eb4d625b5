#include "ImageList.h"

#include "art.h"

#include <QPainter>
#include <QRect>
#include <QTransform>

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace {
QString ResourcePath(const QString &name, qreal devicePixelRatio)
{
    return devicePixelRatio > 1.0 ? QStringLiteral(":/%1@2x.png").arg(name)
                                  : QStringLiteral(":/%1.png").arg(name);
}

QString ImageName(int index)
{
    return QStringLiteral("ilist/%1").arg(index, 2, 10, QLatin1Char('0'));
}

// Opaque 32-bit pixels are what the raster engine copies fastest.
QImage Opaque(QImage image, qreal devicePixelRatio)
{
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// The same pixels, not copied, seen at ratio 1.
QImage PixelsOf(const QImage &image)
{
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
}

// The artwork's drawing code behind a stored picture: the card list's
// pictures and the tile's; none for any other name.
TPicture::Drawing DrawingOf(const QString &resourceName)
{
    if (resourceName == QLatin1String("ZALMER"))
        return [](qreal ratio) { return art::drawTile(ratio); };
    for (int index = 0; index < zalmer::Images::Count; ++index)
        if (resourceName == ImageName(index))
            return [index](qreal ratio) { return art::drawImage(index, ratio); };
    return {};
}
} // namespace

QImage LoadBitmapResource(const QString &name, qreal devicePixelRatio)
{
    QImage image(ResourcePath(name, devicePixelRatio));
    if (image.isNull())
        throw std::runtime_error("Resource " + name.toStdString() + " not found");
    image.setDevicePixelRatio(devicePixelRatio > 1.0 ? 2.0 : 1.0);
    return image;
}

// ---- TPicture -----------------------------------------------------------------

TPicture::TPicture(const QString &resourceName) : resourceName(resourceName), drawing(DrawingOf(resourceName))
{
}

TPicture::TPicture(const QString &resourceName, const QImage &normal)
    : resourceName(resourceName), drawing(DrawingOf(resourceName)), normal(Opaque(normal, 1.0))
{
}

TPicture::TPicture(const QImage &normal, const QImage &sharp, Drawing drawing)
    : drawing(std::move(drawing)), normal(Opaque(normal, 1.0)), sharp(sharp.isNull() ? QImage() : Opaque(sharp, 2.0)),
      sharpTried(true)
{
    if (!this->sharp.isNull())
        sharpPixels = PixelsOf(this->sharp);
}

const QImage &TPicture::Normal() const
{
    if (normal.isNull() && !resourceName.isEmpty())
        normal = Opaque(QImage(ResourcePath(resourceName, 1.0)), 1.0);
    return normal;
}

const QImage &TPicture::Sharp() const
{
    if (!sharpTried) {
        sharpTried = true;
        if (!resourceName.isEmpty()) {
            sharp = Opaque(QImage(ResourcePath(resourceName, 2.0)), 2.0);
            if (!sharp.isNull())
                sharpPixels = PixelsOf(sharp);
        }
    }
    return sharp;
}

const QImage &TPicture::Image(qreal devicePixelRatio) const
{
    if (devicePixelRatio > 1.0 && !Sharp().isNull())
        return sharp;
    return Normal();
}

// The picture in logical pixels, from the form that ratio uses (a picture
// drawn for its ratio needs no stored sharp form).
QSize TPicture::LogicalSize(qreal devicePixelRatio) const
{
    const bool drawnForRatio = drawing && devicePixelRatio != 2.0;
    if (devicePixelRatio > 1.0 && !drawnForRatio && !Sharp().isNull())
        return sharp.size() / 2;
    return Normal().size();
}

// The picture as device pixels for a painter that scales by scale: one of
// the two forms, or the copy made for that scale and kept.
const QImage &TPicture::DevicePixels(qreal scale) const
{
    if (scale == 1.0)
        return Normal();
    if (scale == 2.0 && !Sharp().isNull())
        return sharpPixels;
    if (scaledFor != scale) {
        scaled = MadeFor(scale);
        scaledFor = scale;
    }
    return scaled;
}

// Drawn afresh for the scale, so that lines and edges fall on whole device
// pixels; only a picture without drawing code (or a scale below 1, which the
// artwork is not drawn for) is resampled.
QImage TPicture::MadeFor(qreal scale) const
{
    if (drawing && scale > 1.0 && !Normal().isNull())
        return Opaque(drawing(scale), 1.0);
    const QImage &source = scale > 1.0 && !Sharp().isNull() ? sharpPixels : Normal();
    const QSize logical = LogicalSize(scale);
    const QSize size(int(std::ceil(logical.width() * scale)), int(std::ceil(logical.height() * scale)));
    return Opaque(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 1.0);
}

// How the picture goes onto a painter: device pixel for device pixel when
// the painter's whole mapping to the device is a scale, alike on both axes,
// and a shift; otherwise through the painter as it is.
struct TPicture::Placement {
    bool DevicePixels = false;
    QTransform ToDevice;
    const QImage *Pixels = nullptr;
};

TPicture::Placement TPicture::PlaceOn(const QPainter &canvas) const
{
    Placement placement;
    placement.ToDevice = canvas.deviceTransform();
    const qreal scale = placement.ToDevice.m11();
    placement.DevicePixels = placement.ToDevice.type() <= QTransform::TxScale && scale > 0.0
                             && placement.ToDevice.m22() == scale;
    if (placement.DevicePixels)
        placement.Pixels = &DevicePixels(scale);
    return placement;
}

void TPicture::Draw(QPainter &canvas, int x, int y) const
{
    Tile(canvas, QRect(x, y, 1, 1));
}

void TPicture::Tile(QPainter &canvas, const QRect &area) const
{
    if (area.isEmpty())
        return;
    const qreal ratio = canvas.device()->devicePixelRatio();
    const QSize step = LogicalSize(ratio);
    if (step.isEmpty())
        return;
    const Placement placement = PlaceOn(canvas);
    if (!placement.DevicePixels) {
        const QImage &picture = Image(ratio);
        for (int y = area.top(); y <= area.bottom(); y += step.height())
            for (int x = area.left(); x <= area.right(); x += step.width())
                canvas.drawImage(QPoint(x, y), picture);
        return;
    }
    // The painter maps nothing any more while the pixels are copied: the
    // world transform is set to undo the rest of the mapping.
    const QTransform world = canvas.worldTransform();
    const bool mapped = !placement.ToDevice.isIdentity();
    if (mapped)
        canvas.setWorldTransform(placement.ToDevice.inverted() * world);
    for (int y = area.top(); y <= area.bottom(); y += step.height()) {
        for (int x = area.left(); x <= area.right(); x += step.width()) {
            const QPointF at = placement.ToDevice.map(QPointF(x, y));
            canvas.drawImage(QPoint(qRound(at.x()), qRound(at.y())), *placement.Pixels);
        }
    }
    if (mapped)
        canvas.setWorldTransform(world);
}

// ---- TImageList ---------------------------------------------------------------

namespace {
// The lists whose preloading thread may still run; only the windows' thread
// starts, joins and reads them.
std::set<const TImageList *> &Preloading()
{
    static std::set<const TImageList *> lists;
    return lists;
}
} // namespace

TImageList::TImageList()
{
    for (int i = 0; i < Count; ++i)
        pictures[i] = TPicture(ImageName(i));
}

TImageList::~TImageList()
{
    JoinPreloading();
}

// The future's last owner joins the thread when it lets the future go.
void TImageList::JoinPreloading() const
{
    if (preloading.valid())
        preloading = std::future<void>();
    Preloading().erase(this);
}

void TImageList::StopPreloading()
{
    while (!Preloading().empty())
        (*Preloading().begin())->JoinPreloading();
}

void TImageList::Preload(std::span<const int> indices, qreal devicePixelRatio)
{
    if (preloading.valid())
        preloading.get();
    Preloading().insert(this);
    std::vector<const TPicture *> wanted;
    for (const int index : indices)
        if (index >= 0 && index < Count)
            wanted.push_back(&pictures[index]);
    preloading = std::async(std::launch::async, [wanted = std::move(wanted), devicePixelRatio] {
        for (const TPicture *picture : wanted)
            picture->DevicePixels(devicePixelRatio);
    });
}

const TPicture &TImageList::Picture(int index) const
{
    if (preloading.valid())
        preloading.get();
    return pictures[index];
}

const QImage &TImageList::Image(int index, qreal devicePixelRatio) const
{
    return Picture(index).Image(devicePixelRatio);
}

void TImageList::Draw(QPainter &canvas, int x, int y, int index) const
{
    Picture(index).Draw(canvas, x, y);
}
