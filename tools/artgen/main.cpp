// artgen: draws every picture of the game and writes them as PNG files.
//
//   artgen OUTPUT_DIR
//
// writes ilist/NN.png and ilist/NN@2x.png (the 42 images of the card list),
// ZALMER.png and ZALMER@2x.png (the background tile), about.png and
// about@2x.png, icons/SIZE-apps-zalmer.png, and contact-sheet.png and
// contact-sheet@2x.png with all of them together.
//
//   artgen --scale S OUTPUT_DIR
//
// writes the card list and the tile as the game draws them for a screen of
// pixel ratio S (ilist/NN@Sx.png, ZALMER@Sx.png), to look at and to weigh.
#include "art.h"

#include <QDir>
#include <QString>

#include <cstdio>

namespace {

bool save(const QImage &img, const QString &path)
{
    if (img.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
    return false;
}

int drawAtScale(double scale, const QDir &dir)
{
    if (!(scale >= 1.0) || !dir.mkpath(QStringLiteral("ilist")))
        return 2;
    const QString suffix = QStringLiteral("@%1x").arg(scale);
    bool ok = true;
    for (int i = 0; i < art::Images::Count; ++i)
        ok &= save(art::drawImage(i, scale),
                   dir.filePath(QStringLiteral("ilist/%1%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(suffix)));
    ok &= save(art::drawTile(scale), dir.filePath(QStringLiteral("ZALMER%1.png").arg(suffix)));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QString::fromLatin1(argv[1]) == QStringLiteral("--scale"))
        return drawAtScale(QString::fromLatin1(argv[2]).toDouble(), QDir(QString::fromLocal8Bit(argv[3])));
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_DIR | artgen --scale S OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QDir dir(out);
    if (!dir.mkpath(QStringLiteral("ilist")) || !dir.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "artgen: cannot create folders under %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    std::vector<QImage> icons;
    for (int size : art::IconSizes) {
        icons.push_back(art::drawIcon(size));
        ok &= save(icons.back(), dir.filePath(QStringLiteral("icons/%1-apps-zalmer.png").arg(size)));
    }
    for (int scale = 1; scale <= 2; ++scale) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
        art::SheetParts parts;
        for (int i = 0; i < art::Images::Count; ++i) {
            parts.images.push_back(art::drawImage(i, scale));
            ok &= save(parts.images.back(),
                       dir.filePath(QStringLiteral("ilist/%1%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(suffix)));
        }
        parts.tile = art::drawTile(scale);
        ok &= save(parts.tile, dir.filePath(QStringLiteral("ZALMER%1.png").arg(suffix)));
        parts.about = art::drawAbout(scale);
        ok &= save(parts.about, dir.filePath(QStringLiteral("about%1.png").arg(suffix)));
        parts.icons = icons;
        ok &= save(art::drawContactSheet(parts, scale), dir.filePath(QStringLiteral("contact-sheet%1.png").arg(suffix)));
    }
    return ok ? 0 : 1;
}
