#include "FocusFrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <cmath>
#include <vector>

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

// Qt's styles keep what they draw in the pixmap cache under keys that name
// the palette by its cache key, and each new widget with colours of its own
// gets a palette with a new cache key, even with the same colours. Qt 6.4's
// cache keeps every key it was given, even through clear(): a dialog opened
// a hundred times would leave a hundred sets of keys. Drawn with one palette
// object for each set of colours, a dialog opened again uses the keys of
// the last one.
const QPalette &SharedPalette(const QPalette &palette)
{
    static std::vector<QPalette> known;   // one for each set of colours met
    for (const QPalette &candidate : known)
        if (candidate == palette && candidate.resolveMask() == palette.resolveMask())
            return candidate;
    known.push_back(palette);
    return known.back();
}

// Lends an option the shared palette of its colours while it is drawn. The
// options come from the controls' own paint code, made on its stack.
class WithSharedPalette {
public:
    explicit WithSharedPalette(const QStyleOption *option)
        : option(const_cast<QStyleOption *>(option)), own(option->palette)
    {
        this->option->palette = SharedPalette(own);
        this->option->palette.setCurrentColorGroup(own.currentColorGroup());   // not part of the colours
    }
    ~WithSharedPalette() { option->palette = own; }
    WithSharedPalette(const WithSharedPalette &) = delete;
    WithSharedPalette &operator=(const WithSharedPalette &) = delete;

private:
    QStyleOption *option;
    QPalette own;
};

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
    const WithSharedPalette shared(option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    {
        const WithSharedPalette shared(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // A push button shows its focus inside its face.
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        const int inset = 3;
        DrawFrame(*painter, option->rect.adjusted(inset, inset, -inset, -inset),
                  option->palette.color(QPalette::Button));
    }
}

void FocusFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    const WithSharedPalette shared(option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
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
