#pragma once

// The one check of a card's edges on a screen at any pixel ratio, for the
// widget tests and for the X test's screenshots (x11_card_edges).

#include <QImage>
#include <QRect>
#include <QString>

#include <cmath>
#include <optional>

// Across each edge of a card, from the edge inwards over the outline and the
// white margin (two logical pixels): the outline's colour, then white, and
// the outline as deep everywhere; with `outside`, the device pixel just
// outside the edge in that colour. The cut corners are left out. Empty when
// so, else what was found.
inline QString OutlineFault(const QImage &screen, const QRect &card, QRgb outline, qreal ratio,
                            std::optional<QRgb> outside = std::nullopt)
{
    const int depth = int(std::floor(2 * ratio));
    const int corner = int(std::ceil(2 * ratio));
    const auto colour = [&](QPoint p) { return screen.rect().contains(p) ? screen.pixel(p) | 0xff000000u : 0u; };
    const auto hex = [](QRgb rgb) { return QStringLiteral("#%1").arg(rgb & 0xffffff, 6, 16, QLatin1Char('0')); };
    int outlineDepth = -1;
    // (edge start, step along the edge, step inwards, length along)
    const struct {
        QPoint start, along, in;
        int length;
    } edges[] = {
        {card.topLeft(), {1, 0}, {0, 1}, card.width()},
        {card.bottomLeft(), {1, 0}, {0, -1}, card.width()},
        {card.topLeft(), {0, 1}, {1, 0}, card.height()},
        {card.topRight(), {0, 1}, {-1, 0}, card.height()},
    };
    for (const auto &edge : edges) {
        for (int i = corner; i < edge.length - corner; ++i) {
            const QPoint at = edge.start + edge.along * i;
            if (outside && colour(at - edge.in) != (*outside | 0xff000000u))
                return QStringLiteral("device pixel (%1, %2) just outside the card is %3, not %4")
                    .arg(at.x() - edge.in.x())
                    .arg(at.y() - edge.in.y())
                    .arg(hex(colour(at - edge.in)), hex(*outside));
            int ink = 0;
            while (ink < depth && colour(at + edge.in * ink) == (outline | 0xff000000u))
                ++ink;
            for (int k = ink; k < depth; ++k) {
                const QPoint p = at + edge.in * k;
                if (colour(p) != qRgb(255, 255, 255))
                    return QStringLiteral("device pixel (%1, %2) is %3, neither the outline %4 nor the margin")
                        .arg(p.x())
                        .arg(p.y())
                        .arg(hex(colour(p)), hex(outline));
            }
            if (ink == 0 || (outlineDepth >= 0 && ink != outlineDepth))
                return QStringLiteral("the outline %1 is %2 device pixels deep at %3 along an edge, %4 elsewhere")
                    .arg(hex(outline))
                    .arg(ink)
                    .arg(i)
                    .arg(outlineDepth);
            outlineDepth = ink;
        }
    }
    return {};
}
