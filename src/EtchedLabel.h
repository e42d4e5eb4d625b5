#pragma once

#include <QLabel>

// A text label that, when disabled, shows etched lettering: the text in the
// highlight colour one pixel right and down, then in the shadow colour at
// its place. Enabled, it is an ordinary label.
class EtchedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
