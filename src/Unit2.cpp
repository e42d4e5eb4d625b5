#include "Unit2.h"

#include "FocusFrameStyle.h"
#include "LeftCaptionRadioButton.h"
#include "Shell.h"
#include "ui_Unit2.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRadioButton>

TFormSet *FormSet = nullptr;

namespace {

constexpr QRgb DialogGreen = 0xff008000;

// The stock OK button's glyph drawn: a green check mark.
QIcon DrawCheckMark()
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap glyph(size, size);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        QPainterPath tick;
        tick.moveTo(2.0, 8.5);
        tick.lineTo(6.0, 12.5);
        tick.lineTo(14.0, 3.5);
        painter.setPen(QPen(QColor(0, 100, 0), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        painter.setPen(QPen(QColor(0, 190, 0), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        icon.addPixmap(glyph);
    }
    return icon;
}

// One check mark for all the dialogs: the style keeps its pictures in the
// pixmap cache under keys that name the icon, and Qt 6.4's cache keeps
// every key it was given.
const QIcon &CheckMarkGlyph()
{
    static const QIcon *const glyph = new QIcon(DrawCheckMark());   // the program's whole life
    return *glyph;
}

// A radio button of the dialog as screen readers see it: Qt's own, less
// the group box as its label. Readers say a radio button's label on every
// arrow inside the group (they know of no group the buttons share); the
// group box is said as the focus enters it, as the buttons' named panel.
class RadioInGroup : public QAccessibleWidget {
public:
    explicit RadioInGroup(QRadioButton *radio) : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return Radio()->text();
        return QAccessibleWidget::text(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Radio()->isChecked();
        return state;
    }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto all = QAccessibleWidget::relations(match);
        all.removeIf([](const auto &relation) { return qobject_cast<QGroupBox *>(relation.first->object()); });
        return all;
    }
    QStringList actionNames() const override
    {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name != toggleAction())
            return QAccessibleWidget::doAction(name);
        if (Radio()->isEnabled()) {
            Radio()->setFocus();
            Radio()->setChecked(true);
        }
    }

private:
    QRadioButton *Radio() const { return static_cast<QRadioButton *>(widget()); }
};

QAccessibleInterface *RadioOfTheDialog(const QString &, QObject *object)
{
    auto *radio = qobject_cast<LeftCaptionRadioButton *>(object);
    if (!radio || !qobject_cast<QGroupBox *>(radio->parentWidget()))
        return nullptr;
    return new RadioInGroup(radio);
}

} // namespace

TFormSet::TFormSet(QWidget *Owner) : QDialog(Owner), ui(std::make_unique<Ui::TFormSet>())
{
    static const bool heard = (QAccessible::installFactory(RadioOfTheDialog), true);
    Q_UNUSED(heard);
    ui->setupUi(this);
    Shell::MakeFixedBox(*this, DialogGreen);
    ui->BitBtn1->setIcon(CheckMarkGlyph());
    ui->BitBtn1->setAutoFillBackground(false);
    FocusFrameStyle::Apply(*this);
}

TFormSet::~TFormSet()
{
    // What the style drew for this dialog (the circles, the frames, the
    // button) would stay in the application's pixmap cache: let it all go.
    // The keys Qt keeps through this are those the next dialog draws under.
    QPixmapCache::clear();
}

void TFormSet::ShowSettings(bool classic, bool clockOn)
{
    (classic ? ui->RadioButton1 : ui->RadioButton2)->setChecked(true);
    (clockOn ? ui->RadioButton3 : ui->RadioButton4)->setChecked(true);
}

bool TFormSet::ClassicChosen() const
{
    return ui->RadioButton1->isChecked();
}

bool TFormSet::ClockChosen() const
{
    return ui->RadioButton3->isChecked();
}
