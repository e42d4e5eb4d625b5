// The contact sheet: every picture on one page.
#include "art.h"

#include <algorithm>

namespace art {

// Measures all the parts first, because the sheet needs its size before anything can be painted,
// and then places them by the same sums. Cards fill a grid on the left with the icons in a row
// beneath; the tile, repeated three by three, stands on the right above the About picture. A
// changed gap therefore has to be changed in both the measuring and the painting.
QImage drawContactSheet(const SheetParts &parts, int scale)
{
    constexpr int Gap = 6, Pad = 10, Columns = RankCount;
    const int cw = CardWidth * scale, ch = CardHeight * scale, gap = Gap * scale, pad = Pad * scale;
    const int cardsW = Columns * cw + (Columns - 1) * gap;
    // Division rounded up, so a last row that is only partly filled still gets its height.
    const int rows = (int(parts.images.size()) + Columns - 1) / Columns;
    const int cardsH = rows * ch + (rows - 1) * gap;
    // Also used as the height of the repeated tile, which must therefore be square.
    const int tileW = parts.tile.width() * 3;
    int iconsW = 0, iconsH = 0;
    for (const QImage &icon : parts.icons) {
        iconsW += icon.width() + 2 * gap;
        iconsH = std::max(iconsH, icon.height());
    }
    const int width = pad + std::max(cardsW, iconsW) + 2 * pad + std::max(tileW, parts.about.width()) + pad;
    const int rightH = tileW + 2 * pad + parts.about.height();
    const int height = pad + std::max(cardsH + 2 * pad + iconsH + gap, rightH) + pad;

    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(58, 66, 62));
    QPainter p(&sheet);
    for (std::size_t i = 0; i < parts.images.size(); ++i) {
        const int c = int(i) % Columns, r = int(i) / Columns;
        p.drawImage(pad + c * (cw + gap), pad + r * (ch + gap), parts.images[i]);
    }
    // Icons on a light check board so their transparency shows.
    int x = pad;
    const int iy = pad + cardsH + 2 * pad;
    for (const QImage &icon : parts.icons) {
        const QRect box(x - gap / 2, iy - gap / 2, icon.width() + gap, icon.height() + gap);
        const int sq = 4 * scale;
        // QRect's bottom and right are the last pixels inside, hence the <=. Squares that would
        // stick out are trimmed to the box.
        for (int yy = box.top(); yy <= box.bottom(); yy += sq)
            for (int xx = box.left(); xx <= box.right(); xx += sq)
                p.fillRect(QRect(xx, yy, sq, sq).intersected(box),
                           ((xx - box.left()) / sq + (yy - box.top()) / sq) % 2 ? QColor(200, 200, 200)
                                                                                  : QColor(236, 236, 236));
        p.drawImage(x, iy, icon);
        x += icon.width() + 2 * gap;
    }
    const int rx = pad + std::max(cardsW, iconsW) + 2 * pad;
    const QImage tile = parts.tile.convertToFormat(QImage::Format_RGB32);
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx)
            p.drawImage(rx + tx * tile.width(), pad + ty * tile.height(), tile);
    p.drawImage(rx, pad + tileW + 2 * pad, parts.about);
    return sheet;
}

} // namespace art
