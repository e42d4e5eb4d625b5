// artgen: draws every picture of the game and writes them as PNG files.
//
//   artgen OUTPUT_DIR
//
// writes ilist/NN.png and ilist/NN@2x.png (the 42 images of the card list),
// ZALMER.png and ZALMER@2x.png (the background tile), about.png and
// about@2x.png, icons/SIZE-apps-zalmer.png, and contact-sheet.png and
// contact-sheet@2x.png with all of them together.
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_DIR\n");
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
