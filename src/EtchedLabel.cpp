/*
 * Paints a disabled label's text itself in two offset passes and leaves an enabled one to QLabel.
 * Measuring and drawing share one set of alignment and wrap flags, so the size found fits what is
 * drawn.
 */
#include "EtchedLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int SmallestPixelSize = 6;
}

QFont EtchedLabel::FittingFont(const QRect &room, int flags) const
{
    QFont lettering = font();
    // QFontInfo gives a pixel size even for a font set in points. If no size fits, the smallest
    // one tried is returned.
    for (int size = QFontInfo(lettering).pixelSize(); size >= SmallestPixelSize; --size) {
        lettering.setPixelSize(size);
        const QRect needed = QFontMetrics(lettering, this).boundingRect(room, flags, text());
        if (needed.width() <= room.width() && needed.height() <= room.height())
            break;
    }
    return lettering;
}

void EtchedLabel::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect box = contentsRect();
    int flags = int(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    QPainter painter(this);
    // The highlight copy needs one pixel more to the right and below.
    painter.setFont(FittingFont(box.adjusted(0, 0, -1, -1), flags));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(box.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(box, flags, text());
}
