#include "FocusFrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

constexpr int FrameWidth = 2;

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor &colour)
{
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

// Black or white, whichever differs more from the ground.
QColor FrameColourOn(const QColor &ground)
{
    const double luminance = RelativeLuminance(ground);
    const double againstWhite = 1.05 / (luminance + 0.05);
    const double againstBlack = (luminance + 0.05) / 0.05;
    return againstWhite >= againstBlack ? Qt::white : Qt::black;
}

void DrawFrame(QPainter &painter, const QRect &rect, const QColor &ground)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = FrameColourOn(ground);
    const QRect inner = rect.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    for (const QRect &part : QRegion(rect).subtracted(QRegion(inner)))
        painter.fillRect(part, colour);
    painter.restore();
}

} // namespace

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        const QColor ground = widget ? widget->palette().color(widget->backgroundRole())
                                     : option->palette.color(QPalette::Window);
        DrawFrame(*painter, option->rect, ground);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // A push button shows its focus inside its face.
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        const int inset = 3;
        DrawFrame(*painter, option->rect.adjusted(inset, inset, -inset, -inset),
                  option->palette.color(QPalette::Button));
    }
}

void FocusFrameStyle::Apply(QWidget &dialog)
{
    static FocusFrameStyle *const style = [] {
        auto *shared = new FocusFrameStyle;
        shared->setParent(qApp);
        return shared;
    }();
    dialog.setStyle(style);
    for (QWidget *control : dialog.findChildren<QWidget *>())
        control->setStyle(style);
}
