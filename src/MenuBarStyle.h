#pragma once

#include <QProxyStyle>

// The menu bar's style: the application's own, with two additions for the
// keyboard. Alt alone takes the keyboard to the menu bar, and the item the
// keyboard is on is highlighted as an open menu's item is, also while no
// menu is open. With the mouse the bar looks and behaves as before.
class MenuBarStyle : public QProxyStyle {
public:
    MenuBarStyle() = default;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};
