// The pictures built into the program (the zalmer_art resources): sizes and
// formats, the card frame, the seamless background tile, the order of the
// card list and the court figures, checked from the pixels.
#include "CardImages.h"

#include <QFile>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using zalmer::CardHeight;
using zalmer::CardWidth;
using zalmer::RankCount;
namespace Images = zalmer::Images;

const char *const SuitNames[] = {"clubs", "spades", "diamonds", "hearts"};
const char *const RankNames[] = {"ace", "king", "queen", "jack", "ten", "nine", "eight", "seven", "six"};

QString imagePath(int index, int scale)
{
    return QStringLiteral(":/ilist/%1%2.png").arg(index, 2, 10, QLatin1Char('0')).arg(scale == 2 ? "@2x" : "");
}

QByteArray imageName(int index)
{
    if (Images::IsFace(index))
        return QByteArray::number(index) + ' ' + RankNames[index % RankCount] + " of " + SuitNames[index / RankCount];
    const char *const specials[] = {"classic used-up deck", "classic empty pile", "classic back",
                                    "alternative used-up deck", "alternative empty pile", "alternative back"};
    return QByteArray::number(index) + ' ' + specials[index - Images::FaceCount];
}

// Colour type and bit depth from the IHDR chunk of a PNG file.
struct PngHeader {
    int bitDepth = -1;
    int colourType = -1;
};

PngHeader pngHeader(const QString &path)
{
    QFile f(path);
    PngHeader h;
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray head = f.read(26);
    if (head.size() == 26 && head.mid(12, 4) == "IHDR") {
        h.bitDepth = uchar(head[24]);
        h.colourType = uchar(head[25]);
    }
    return h;
}

enum class Kind { Card, Tile, About, Icon };

// Number of 8-connected regions of pixels accepted by `ink` inside `area`.
template<typename Pred>
int countRegions(const QImage &img, const QRect &area, Pred ink)
{
    std::vector<int> seen(std::size_t(area.width() * area.height()), 0);
    auto at = [&](int x, int y) -> int & { return seen[std::size_t((y - area.top()) * area.width() + x - area.left())]; };
    int regions = 0;
    std::vector<QPoint> stack;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(x, y) || !ink(img.pixel(x, y)))
                continue;
            ++regions;
            at(x, y) = 1;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        if (!area.contains(q) || at(q.x(), q.y()) || !ink(img.pixel(q)))
                            continue;
                        at(q.x(), q.y()) = 1;
                        stack.push_back(q);
                    }
            }
        }
    }
    return regions;
}

bool isInk(QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) < 150; }
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70; }
bool isBlack(QRgb c) { return qRed(c) < 70 && qGreen(c) < 70 && qBlue(c) < 70; }

// The picture of a court card inside its frame line, between the corner
// indices, in pixels of an image at `scale`.
QRect courtPicture(int scale)
{
    return QRect(13 * scale, 9 * scale, 45 * scale, 78 * scale);
}

bool differ(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 40;
}

// A light, warm tone: the skin of a face.
bool isSkin(QRgb c) { return qRed(c) > 235 && qGreen(c) > 190 && qGreen(c) < 240 && qBlue(c) > 150 && qBlue(c) < 220; }

double columnDifference(const QImage &img, int a, int b)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb p = img.pixel(a, y), q = img.pixel(b, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return sum / img.height();
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void sizesAndFormats_data();
    void sizesAndFormats();
    void frame_data();
    void frame();
    void tileJoinsWithoutSeams_data();
    void tileJoinsWithoutSeams();
    void cardOrder_data();
    void cardOrder();
    void sameRankCourtsDiffer_data();
    void sameRankCourtsDiffer();
    void courtFiguresAreCrisp_data();
    void courtFiguresAreCrisp();
};

void TestArtwork::sizesAndFormats_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Kind>("kind");
    for (int scale = 1; scale <= 2; ++scale)
        for (int i = 0; i < Images::Count; ++i)
            QTest::addRow("%s %dx", imageName(i).constData(), scale)
                << imagePath(i, scale) << QSize(CardWidth * scale, CardHeight * scale) << Kind::Card;
    QTest::addRow("tile 1x") << QStringLiteral(":/ZALMER.png") << QSize(128, 128) << Kind::Tile;
    QTest::addRow("tile 2x") << QStringLiteral(":/ZALMER@2x.png") << QSize(256, 256) << Kind::Tile;
    QTest::addRow("about 1x") << QStringLiteral(":/about.png") << QSize(145, 194) << Kind::About;
    QTest::addRow("about 2x") << QStringLiteral(":/about@2x.png") << QSize(290, 388) << Kind::About;
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("icon %d", size) << QStringLiteral(":/icons/%1-apps-zalmer.png").arg(size) << QSize(size, size)
                                       << Kind::Icon;
}

void TestArtwork::sizesAndFormats()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(Kind, kind);
    const QImage img(path);
    QVERIFY2(!img.isNull(), qPrintable(path + " does not load"));
    QCOMPARE(img.size(), size);
    const PngHeader png = pngHeader(path);
    switch (kind) {
    case Kind::Card:
        QVERIFY(!img.hasAlphaChannel());
        break;
    case Kind::Tile:
        // 8 bits per pixel with a palette of at most 256 colours.
        QCOMPARE(png.colourType, 3);
        QCOMPARE(png.bitDepth, 8);
        QCOMPARE(img.format(), QImage::Format_Indexed8);
        QVERIFY(img.colorCount() > 16);
        QVERIFY(img.colorCount() <= 256);
        break;
    case Kind::About:
        // 24-bit colour: 8-bit RGB without alpha.
        QCOMPARE(png.colourType, 2);
        QCOMPARE(png.bitDepth, 8);
        QVERIFY(!img.hasAlphaChannel());
        break;
    case Kind::Icon: {
        QVERIFY(img.hasAlphaChannel());
        const int m = size.width() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(m, 0), QPoint(0, m), QPoint(m, m)})
            QCOMPARE(qAlpha(img.pixel(corner)), 0);
        // Something is drawn: the middle is opaque.
        QCOMPARE(qAlpha(img.pixel(size.width() / 2, size.height() / 2)), 255);
        break;
    }
    }
}

void TestArtwork::frame_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("scale");
    for (int scale = 1; scale <= 2; ++scale)
        for (int i = 0; i < Images::Count; ++i)
            QTest::addRow("%s %dx", imageName(i).constData(), scale) << i << scale;
}

// A one-pixel outline along the edges with a one-pixel white margin inside;
// each corner is cut by a diagonal step (corner pixel and its two neighbours
// white, the pixel diagonally inside them outline). The outline is red on the
// Aces and number cards of diamonds and hearts, black on everything else.
// At double size every pixel of this design is a 2 x 2 block.
void TestArtwork::frame()
{
    QFETCH(int, index);
    QFETCH(int, scale);
    const QImage img = QImage(imagePath(index, scale)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(CardWidth * scale, CardHeight * scale));

    const int suit = index / RankCount, rank = index % RankCount;
    const bool red = Images::IsFace(index) && Images::IsRedSuit(suit) && (rank == zalmer::Ace || rank >= zalmer::Ten);
    const QRgb outline = red ? qRgb(255, 0, 0) : qRgb(0, 0, 0), white = qRgb(255, 255, 255);

    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const int gx = x / scale, gy = y / scale;
            const int mx = std::min(gx, CardWidth - 1 - gx), my = std::min(gy, CardHeight - 1 - gy);
            if (mx >= 2 && my >= 2)
                continue;
            const bool isOutline = (mx + my >= 2) && (mx == 0 || my == 0 || (mx == 1 && my == 1));
            const QRgb want = isOutline ? outline : white;
            if (img.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, expected #%4 (%5)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(img.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                                     .arg(want & 0xffffff, 6, 16, QLatin1Char('0'))
                                     .arg(isOutline ? "outline" : "white")));
        }
    }
}

void TestArtwork::tileJoinsWithoutSeams_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("1x") << QStringLiteral(":/ZALMER.png");
    QTest::addRow("2x") << QStringLiteral(":/ZALMER@2x.png");
}

// Opposite edges continue each other: the step from the last column to the
// first (and last row to the first) is no larger than steps between
// neighbouring columns (rows) inside the tile, while columns that are not
// neighbours differ far more.
void TestArtwork::tileJoinsWithoutSeams()
{
    QFETCH(QString, path);
    const QImage tile = QImage(path).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!tile.isNull());
    QTransform turn;
    turn.rotate(90);
    for (const QImage &img : {tile, tile.transformed(turn)}) {
        const int n = img.width();
        std::vector<double> inside;
        for (int x = 0; x + 1 < n; ++x)
            inside.push_back(columnDifference(img, x, x + 1));
        std::sort(inside.begin(), inside.end());
        const double across = columnDifference(img, n - 1, 0);
        const double typical = inside[inside.size() / 2];
        const double largest = inside.back();
        const double apart = columnDifference(img, 0, n / 2);
        QVERIFY2(apart > 2 * typical, "neighbouring columns should be much closer than distant ones");
        QVERIFY2(across <= largest,
                 qPrintable(QStringLiteral("seam: %1 across the edge, %2 typical, %3 largest inside")
                                .arg(across)
                                .arg(typical)
                                .arg(largest)));
    }
}

void TestArtwork::cardOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("scale");
    for (int scale = 1; scale <= 2; ++scale)
        for (int i = 0; i < Images::FaceCount; ++i)
            QTest::addRow("%s %dx", imageName(i).constData(), scale) << i << scale;
}

// Image i is Suit * 9 + Rank: the number of suit signs on a number card equals
// its value and the Ace has one (counted as separate pieces of ink between the
// corner indices), and the ink is red exactly for diamonds and hearts.
void TestArtwork::cardOrder()
{
    QFETCH(int, index);
    QFETCH(int, scale);
    const QImage img = QImage(imagePath(index, scale)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!img.isNull());
    const int suit = index / RankCount, rank = index % RankCount;
    const bool redSuit = Images::IsRedSuit(suit);

    // The index in the top-left corner: rank and suit sign in the suit colour.
    const QRect corner(3 * scale, 4 * scale, 9 * scale, 19 * scale);
    int red = 0, black = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x) {
            red += isRed(img.pixel(x, y));
            black += isBlack(img.pixel(x, y));
        }
    QVERIFY2((redSuit ? red : black) > 20, "the corner index is missing");
    QCOMPARE(redSuit ? black : red, 0);
    // The two pieces of the index: rank and suit sign (ten has two digits).
    QCOMPARE(countRegions(img, corner, isInk), rank == zalmer::Ten ? 3 : 2);

    if (rank >= zalmer::King && rank <= zalmer::Jack)
        return; // court cards have a figure, not a number of signs
    const QRect pips(14 * scale, 3 * scale, 43 * scale, 90 * scale);
    const int want = rank == zalmer::Ace ? 1 : 10 - (rank - zalmer::Ten);
    QCOMPARE(countRegions(img, pips, isInk), want);
    red = black = 0;
    for (int y = pips.top(); y <= pips.bottom(); ++y)
        for (int x = pips.left(); x <= pips.right(); ++x) {
            red += isRed(img.pixel(x, y));
            black += isBlack(img.pixel(x, y));
        }
    QVERIFY((redSuit ? red : black) > 100);
    QCOMPARE(redSuit ? black : red, 0);
}

void TestArtwork::sameRankCourtsDiffer_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("suitA");
    QTest::addColumn<int>("suitB");
    QTest::addColumn<int>("scale");
    for (int scale = 1; scale <= 2; ++scale)
        for (int rank = zalmer::King; rank <= zalmer::Jack; ++rank)
            for (int a = 0; a < zalmer::SuitCount; ++a)
                for (int b = a + 1; b < zalmer::SuitCount; ++b)
                    QTest::addRow("%s: %s and %s %dx", RankNames[rank], SuitNames[a], SuitNames[b], scale)
                        << rank << a << b << scale;
}

// Each suit has its own King, Queen and Jack: two courts of the same rank
// differ in at least a quarter of the pixels of their pictures.
void TestArtwork::sameRankCourtsDiffer()
{
    QFETCH(int, rank);
    QFETCH(int, suitA);
    QFETCH(int, suitB);
    QFETCH(int, scale);
    const QImage a = QImage(imagePath(Images::Face(suitA, rank), scale)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(imagePath(Images::Face(suitB, rank), scale)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!a.isNull() && !b.isNull());
    const QRect area = courtPicture(scale);
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            differing += differ(a.pixel(x, y), b.pixel(x, y));
    const double share = double(differing) / (area.width() * area.height());
    QVERIFY2(share >= 0.25, qPrintable(QStringLiteral("only %1 % of the pixels differ").arg(share * 100, 0, 'f', 1)));
}

void TestArtwork::courtFiguresAreCrisp_data()
{
    QTest::addColumn<int>("index");
    for (int suit = 0; suit < zalmer::SuitCount; ++suit)
        for (int rank = zalmer::King; rank <= zalmer::Jack; ++rank)
            QTest::addRow("%s", imageName(Images::Face(suit, rank)).constData()) << Images::Face(suit, rank);
}

// At 1x a figure is drawn in flat colours on the pixel grid: its picture
// holds a small palette and no blended edges, and the face is wide enough
// to show eyes, nose and mouth (a row of skin at least ten pixels long in
// each half).
void TestArtwork::courtFiguresAreCrisp()
{
    QFETCH(int, index);
    const QImage img = QImage(imagePath(index, 1)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!img.isNull());
    const QRect area = courtPicture(1);
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(img.pixel(x, y));
    QVERIFY2(colours.size() <= 14, qPrintable(QStringLiteral("%1 colours: blended edges").arg(colours.size())));

    const int middle = CardHeight / 2;
    for (const auto &[top, bottom] : {std::pair(area.top(), middle - 1), std::pair(middle, area.bottom())}) {
        int widest = 0;
        for (int y = top; y <= bottom; ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                run = isSkin(img.pixel(x, y)) ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        QVERIFY2(widest >= 10, qPrintable(QStringLiteral("the face is %1 pixels wide").arg(widest)));
    }
}

QTEST_GUILESS_MAIN(TestArtwork)
#include "tst_artwork.moc"
