#pragma once

#include <QProxyStyle>

class QWidget;

// The dialogs' style: the application's own, but the control that has the
// keyboard focus always wears a solid frame that stands out from what lies
// around it (white on dark grounds such as the settings dialog's green,
// black on light ones such as a button's face), not only after the Tab key.
class FocusFrameStyle : public QProxyStyle {
public:
    FocusFrameStyle() = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

    // Gives a dialog and all its controls this style.
    static void Apply(QWidget &dialog);
};
