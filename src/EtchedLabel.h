#pragma once

#include <QLabel>

// A text label that, when disabled, shows etched lettering: the text in the
// highlight colour one pixel right and down, then in the shadow colour at
// its place. Enabled, it is an ordinary label.
//
// The boxes were laid out for their fonts' own faces; where a wider or
// taller face stands in, the etched lettering is drawn as much smaller as
// it takes to stay whole inside the label.
class EtchedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont FittingFont(const QRect &room, int flags) const;
};
