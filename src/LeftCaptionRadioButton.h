#pragma once

#include <QRadioButton>

// A radio button whose caption stands on the left of its selection circle,
// left-justified: the caption starts at the left edge of the button and the
// circle sits at its right edge. The button is laid out mirrored, so that
// the style itself puts the circle (and its sizes) on the right; only the
// caption is then written from the left edge instead of against the circle.
//
// A press anywhere in the button selects it. Of its exclusive group only the
// selected button is a tab stop; the arrow keys still move within the group.
class LeftCaptionRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit LeftCaptionRadioButton(QWidget *parent = nullptr);

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void FollowSelection();
};
