#include "ImageList.h"

#include <QPainter>

#include <stdexcept>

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
    image = image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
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

TImageList::TImageList()
{
    for (int i = 0; i < Count; ++i)
        normal[i] = Opaque(QImage(ResourcePath(ImageName(i), 1.0)), 1.0);
}

const QImage &TImageList::Image(int index, qreal devicePixelRatio) const
{
    if (devicePixelRatio <= 1.0)
        return normal[index];
    QImage &image = sharp[index];
    if (image.isNull())
        image = Opaque(QImage(ResourcePath(ImageName(index), 2.0)), 2.0);
    return image.isNull() ? normal[index] : image;
}

void TImageList::Draw(QPainter &canvas, int x, int y, int index) const
{
    canvas.drawImage(QPoint(x, y), Image(index, canvas.device()->devicePixelRatio()));
}
