// Finds the game's table in a screenshot of a whole output and checks that
// every pile place shows one of the generated pictures pixel for pixel: the
// 1x pictures at output scale 1, the 2x ones at scale 2. At the start of a
// game the nine upper piles and the three lower ones show twelve different
// faces and the deck shows the classic back.
//
// Usage: wayland_table_check SCREENSHOT.png ILIST_DIR SCALE
// The places are numbered as the game numbers them (TableGeometry.h).
// Prints what it found; exit code 0 when everything matches, 1 otherwise.

#include "CardImages.h"
#include "TableGeometry.h"

#include <QImage>
#include <QPoint>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using zalmer::CardHeight;
using zalmer::CardWidth;
namespace Images = zalmer::Images;

constexpr QRgb TableGreen = 0xff008000;
// A run of table green this long, across and down, marks the table's corner.
constexpr int CornerRun = 300;

QRgb Pixel(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000u;
}

bool GreenRun(const QImage &shot, QPoint from, QPoint step, int length)
{
    for (int i = 0; i < length; ++i) {
        const QPoint p = from + step * i;
        if (!shot.rect().contains(p) || Pixel(shot, p.x(), p.y()) != TableGreen)
            return false;
    }
    return true;
}

// The top left pixel of the table: green, with green to its right and below
// it, and no green just above or to the left.
std::optional<QPoint> TableCorner(const QImage &shot, int scale)
{
    const int run = CornerRun * scale;
    for (int y = 0; y + run <= shot.height(); ++y)
        for (int x = 0; x + run <= shot.width(); ++x) {
            if (Pixel(shot, x, y) != TableGreen)
                continue;
            if ((y > 0 && Pixel(shot, x, y - 1) == TableGreen) || (x > 0 && Pixel(shot, x - 1, y) == TableGreen))
                continue;
            if (GreenRun(shot, {x, y}, {1, 0}, run) && GreenRun(shot, {x, y}, {0, 1}, run))
                return QPoint(x, y);
        }
    return std::nullopt;
}

int GreenLength(const QImage &shot, QPoint from, QPoint step)
{
    int length = 0;
    for (QPoint p = from; shot.rect().contains(p) && Pixel(shot, p.x(), p.y()) == TableGreen; p += step)
        ++length;
    return length;
}

int Mismatches(const QImage &shot, QPoint at, const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (!shot.rect().contains(p) || Pixel(shot, p.x(), p.y()) != Pixel(picture, x, y))
                ++count;
        }
    return count;
}

std::vector<QImage> LoadPictures(const QString &dir, int scale)
{
    std::vector<QImage> pictures;
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    for (int i = 0; i < Images::Count; ++i) {
        const QString path = QStringLiteral("%1/%2%3.png").arg(dir).arg(i, 2, 10, QLatin1Char('0')).arg(suffix);
        QImage picture(path);
        if (picture.size() != QSize(CardWidth, CardHeight) * scale) {
            std::fprintf(stderr, "cannot read %s as a %dx%d picture\n", qPrintable(path), CardWidth * scale,
                         CardHeight * scale);
            return {};
        }
        pictures.push_back(picture.convertToFormat(QImage::Format_RGB32));
    }
    return pictures;
}

// The picture shown at a place, or -1; `closest` gets the fewest mismatched
// pixels over all pictures when none matches.
int PictureAt(const QImage &shot, QPoint at, const std::vector<QImage> &pictures, int &closest)
{
    closest = CardWidth * CardHeight * 4;
    for (int i = 0; i < int(pictures.size()); ++i) {
        const int wrong = Mismatches(shot, at, pictures[i]);
        if (wrong == 0)
            return i;
        closest = std::min(closest, wrong);
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png ILIST_DIR SCALE\n", argv[0]);
        return 2;
    }
    const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const int scale = std::atoi(argv[3]);
    if (shot.isNull() || scale < 1) {
        std::fprintf(stderr, "cannot read the screenshot %s, or the scale %s is wrong\n", argv[1], argv[3]);
        return 2;
    }
    const std::vector<QImage> pictures = LoadPictures(QString::fromLocal8Bit(argv[2]), scale);
    if (pictures.empty())
        return 2;

    const std::optional<QPoint> corner = TableCorner(shot, scale);
    if (!corner) {
        std::printf("no table in the %dx%d screenshot\n", shot.width(), shot.height());
        return 1;
    }
    std::printf("table at (%d, %d) of the %dx%d screenshot, %dx%d pixels of green along its top and left edges\n",
                corner->x(), corner->y(), shot.width(), shot.height(), GreenLength(shot, *corner, {1, 0}),
                GreenLength(shot, *corner, {0, 1}));

    bool ok = true;
    QSet<int> faces;
    // The places in the game's order: the nine upper piles, the deck, then
    // the three lower piles.
    for (int place = 0; place < Places::Count; ++place) {
        const QPoint topLeft = PlaceRect(place).topLeft();
        const QPoint at = *corner + topLeft * scale;
        int closest = 0;
        const int shown = PictureAt(shot, at, pictures, closest);
        const bool deck = place == Places::Deck;
        std::printf("%s %d at (%d, %d): ", deck ? "deck" : "pile", place, topLeft.x(), topLeft.y());
        if (shown < 0) {
            std::printf("no %dx picture; the closest differs in %d pixels\n", scale, closest);
            ok = false;
        } else if (deck ? shown != Images::ClassicCardBack : !Images::IsFace(shown) || faces.contains(shown)) {
            std::printf("picture %d, which does not belong there\n", shown);
            ok = false;
        } else {
            std::printf("picture %d\n", shown);
            faces.insert(shown);
        }
    }
    std::printf("%s\n", ok ? "every pile place shows its picture exactly" : "MISMATCH");
    return ok ? 0 : 1;
}
