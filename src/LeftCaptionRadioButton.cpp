#include "LeftCaptionRadioButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

LeftCaptionRadioButton::LeftCaptionRadioButton(QWidget *parent) : QRadioButton(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    connect(this, &QAbstractButton::toggled, this, &LeftCaptionRadioButton::FollowSelection);
    FollowSelection();
}

bool LeftCaptionRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void LeftCaptionRadioButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton circle = option;
    circle.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, circle);

    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    QStyleOptionButton caption = option;
    caption.rect = contents;
    caption.direction = Qt::LeftToRight;
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawControl(QStyle::CE_RadioButtonLabel, caption);

    if (option.state & QStyle::State_HasFocus) {
        // The style frames the caption where a mirrored button writes it,
        // against the circle; mirrored within the caption's room, the frame
        // lies around the caption as written here.
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        const QRect againstCircle = style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this);
        frame.rect = QStyle::visualRect(Qt::RightToLeft, contents, againstCircle) & rect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
}

void LeftCaptionRadioButton::focusInEvent(QFocusEvent *event)
{
    // The base class makes the focused button its group's tab stop; here it
    // stays the selected one, also while an unselected button has the focus.
    QRadioButton::focusInEvent(event);
    if (QWidget *group = parentWidget())
        for (auto *button : group->findChildren<LeftCaptionRadioButton *>(Qt::FindDirectChildrenOnly))
            button->FollowSelection();
}

void LeftCaptionRadioButton::FollowSelection()
{
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus) : Qt::FocusPolicy(policy & ~Qt::TabFocus));
}
