// The table's pictures land on the device pixels they should, at every
// pixel ratio, whatever shift the painter carries.

#include "ImageList.h"
#include "Startup.h"

#include <QPainter>
#include <QtTest>

#include <array>
#include <cmath>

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
constexpr QRgb Backdrop = 0xff123456;

// A picture of four plain quarters, 22 x 22 logical pixels (a size that
// some ratios make fractional); its sharp form has other colours, so that
// the pixels tell which form was drawn.
constexpr int Side = 22;
constexpr std::array<QRgb, 4> NormalQuarters{0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
constexpr std::array<QRgb, 4> SharpQuarters{0xff800000, 0xff008000, 0xff000080, 0xff808000};

QImage Quarters(int side, const std::array<QRgb, 4> &colours)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, colours[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)]);
    return image;
}

const TPicture &Fixture()
{
    static const TPicture picture(Quarters(Side, NormalQuarters), Quarters(2 * Side, SharpQuarters));
    return picture;
}

QImage Canvas(QSize logical, qreal ratio)
{
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Backdrop);
    return image;
}

// Where the picture with its top-left at a logical point lies on the
// device: from the nearest device pixel, whole device pixels covering it.
QRect DevicePlace(QPointF logical, qreal ratio)
{
    const QPointF corner = logical * ratio;
    const int side = int(std::ceil(Side * ratio));
    return QRect(QPoint(qRound(corner.x()), qRound(corner.y())), QSize(side, side));
}

// Where the device shows the picture differently from what it must: at
// ratio 1 the ordinary form and at ratio 2 the sharp one, pixel for pixel;
// at any other ratio the form of that side of 1, scaled smoothly to the
// place: each quarter its plain colour clear of the lines where quarters
// meet, and a device pixel such a line crosses a mix of both sides. Empty
// when it shows it right.
QString Misdrawn(const QImage &canvas, const QRect &place, qreal ratio)
{
    if (ratio == 1.0 || ratio == 2.0) {
        const QImage form = ratio == 1.0 ? Quarters(Side, NormalQuarters) : Quarters(2 * Side, SharpQuarters);
        return canvas.copy(place) == form ? QString() : QStringLiteral("not the form's pixels");
    }
    const std::array<QRgb, 4> &colours = ratio > 1.0 ? SharpQuarters : NormalQuarters;
    const qreal middle = place.width() / 2.0;   // the whole form fills the place
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x) {
            if (std::abs(x + 0.5 - middle) < 1.5 || std::abs(y + 0.5 - middle) < 1.5)
                continue;
            const QRgb want = colours[(y + 0.5 < middle ? 0 : 2) + (x + 0.5 < middle ? 0 : 1)];
            const QRgb got = canvas.pixel(place.topLeft() + QPoint(x, y));
            if (got != want)
                return QStringLiteral("device pixel (%1, %2) of the picture is #%3, want #%4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want, 8, 16, QLatin1Char('0'));
        }
    }
    const int crossed = int(std::floor(middle));
    if (crossed != middle) {
        const QRgb mixed = canvas.pixel(place.topLeft() + QPoint(crossed, 0));
        if (mixed == colours[0] || mixed == colours[1])
            return QStringLiteral("device pixel (%1, 0), which the line between quarters crosses, is one quarter's "
                                  "colour: not scaled smoothly")
                .arg(crossed);
    }
    return QString();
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

    QImage canvas = Canvas(QSize(200, 200), ratio);
    const QPoint at(25, 41);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(shift);
        // Twice: a second pass must show the same.
        Fixture().Draw(painter, at.x(), at.y());
        Fixture().Draw(painter, at.x(), at.y());
    }
    const QRect device = DevicePlace(at + shift, ratio);
    const QString misdrawn = Misdrawn(canvas, device, ratio);
    QVERIFY2(misdrawn.isEmpty(), qPrintable(misdrawn));
    // Nothing beyond the picture's place.
    QCOMPARE(canvas.pixel(device.left() - 1, device.top() - 1), Backdrop);
    QCOMPARE(canvas.pixel(device.right() + 2, device.bottom() + 2), Backdrop);
}

void TestImageList::tilesWithoutSeams_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
    QTest::newRow("ratio 1.5") << 1.5;
}

// Every copy shows the picture as drawn alone, side by side with no gap or
// overlap, up to the edges of the area.
void TestImageList::tilesWithoutSeams()
{
    QFETCH(qreal, ratio);

    const QSize area(Side * 2 + 5, Side + 7);
    QImage canvas = Canvas(area, ratio);
    {
        QPainter painter(&canvas);
        Fixture().Tile(painter, QRect(QPoint(), area));
    }
    const QRect first = DevicePlace(QPointF(), ratio);
    const QString misdrawn = Misdrawn(canvas, first, ratio);
    QVERIFY2(misdrawn.isEmpty(), qPrintable(misdrawn));
    const int step = first.width();
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != canvas.pixel(x % step, y % step))
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) differs from the first copy's").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
