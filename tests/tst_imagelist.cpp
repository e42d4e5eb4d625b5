// The table's pictures land on the device pixels they should, at every
// pixel ratio, whatever shift the painter carries.

#include "ImageList.h"
#include "Startup.h"
#include "art.h"

#include <QPainter>
#include <QtTest>

// Both tests paint on a QImage with a pixel ratio of its own, so no window is needed, and then
// compare device pixels exactly with the picture expected at that ratio.
class TestImageList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void drawsDevicePixels_data();
    void drawsDevicePixels();
    void tilesWithoutSeams_data();
    void tilesWithoutSeams();
};

namespace {
// Opaque, because pixel() reports an alpha of 255 for an RGB32 image and the comparisons include
// it.
constexpr QRgb Backdrop = 0xff123456;
constexpr int Picture = 5;

QImage Canvas(QSize logical, qreal ratio)
{
    // The size is in device pixels, 200 x 200 logical at 1.25 giving 250 x 250. Setting the ratio
    // then lets a painter work in logical coordinates.
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Backdrop);
    return image;
}

// The picture the device should show: the sharp one at ratio 2, otherwise
// the picture the artwork draws for that ratio.
QImage Expected(const QImage &normal, const QImage &sharp, qreal ratio, const QImage &drawn)
{
    if (ratio == 1.0)
        return normal;
    if (ratio == 2.0)
        return sharp;
    return drawn.convertToFormat(QImage::Format_RGB32);
}

// Compares through pixel(), so the two images may differ in format, which QImage's == would not
// allow. The sizes come first, since pixel() must stay within the image.
bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}
} // namespace

void TestImageList::drawsDevicePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("shift");
    QTest::newRow("ratio 1") << 1.0 << QPoint();
    QTest::newRow("ratio 2") << 2.0 << QPoint();
    QTest::newRow("ratio 2, painter shifted") << 2.0 << QPoint(3, -4);
    QTest::newRow("ratio 1.5") << 1.5 << QPoint();
    QTest::newRow("ratio 1.25, painter shifted") << 1.25 << QPoint(8, 4);
    QTest::newRow("ratio 3") << 3.0 << QPoint();
}

void TestImageList::drawsDevicePixels()
{
    QFETCH(qreal, ratio);
    QFETCH(QPoint, shift);

    const TImageList list;
    const QImage normal = list.Image(Picture, 1.0);
    const QImage sharp = list.Image(Picture, 2.0);
    QCOMPARE(sharp.size(), normal.size() * 2);
    QImage canvas = Canvas(QSize(200, 200), ratio);
    const QPoint at(25, 41);
    {
        QPainter painter(&canvas);
        // With smoothing on, a picture that was rescaled or laid between device pixels would be
        // blurred and fail the exact comparison.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(shift);
        // Twice: a second pass must show the same.
        list.Draw(painter, at.x(), at.y(), Picture);
        list.Draw(painter, at.x(), at.y(), Picture);
    }
    const QPointF corner = QPointF(at + shift) * ratio;
    const QImage expected = Expected(normal, sharp, ratio, art::drawImage(Picture, ratio));
    // A corner between device pixels is rounded: (25, 41) at 1.5 maps to (37.5, 61.5) and gives
    // (38, 62); shifted by (8, 4) at 1.25 it maps to (41.25, 56.25) and gives (41, 56).
    const QRect device(QPoint(qRound(corner.x()), qRound(corner.y())), expected.size());
    QVERIFY(SamePixels(canvas.copy(device), expected));
    // Nothing beyond the picture's place.
    QCOMPARE(canvas.pixel(device.left() - 1, device.top() - 1), Backdrop);
    // QRect's right() and bottom() are the last pixels inside, so + 2 leaves one pixel between the
    // picture and the point tested.
    QCOMPARE(canvas.pixel(device.right() + 2, device.bottom() + 2), Backdrop);
}

void TestImageList::tilesWithoutSeams_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
    QTest::newRow("ratio 1.5") << 1.5;
}

void TestImageList::tilesWithoutSeams()
{
    QFETCH(qreal, ratio);

    const TPicture tile(QStringLiteral("ZALMER"));
    const QImage normal = tile.Image(1.0);
    const QImage sharp = tile.Image(2.0);
    QVERIFY(!normal.isNull());
    // Two tiles and a strip across, one tile and a strip down: the area holds joins in both
    // directions and tiles cut off at the edge.
    const QSize area(normal.width() * 2 + 5, normal.height() + 7);
    QImage canvas = Canvas(area, ratio);
    {
        QPainter painter(&canvas);
        tile.Tile(painter, QRect(QPoint(), area));
    }
    const QImage expected = Expected(normal, sharp, ratio, art::drawTile(ratio));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The remainder restarts the tile at each join: x = expected.width() must show column
            // 0 again, with no gap or overlap.
            if (canvas.pixel(x, y) != expected.pixel(x % expected.width(), y % expected.height()))
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is not the tile's").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
