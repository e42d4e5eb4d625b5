// The settings dialog: its stored layout, and what closing it does to the
// look of the table and to the clock.

#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

namespace {

// Tells whether a running timer was restarted: started again, or given an
// interval (even the same one), each of which begins a new phase.
class RestartWatch {
public:
    // The count is read here, so a watch must be made after the setup has started or stopped the
    // clock and before the step under test. Starts made earlier are not counted.
    explicit RestartWatch(const TTimer *timer) : timer(timer), startsBefore(timer->Starts()) {}

    bool Restarted() const { return timer->Starts() != startsBefore; }

private:
    // Borrowed, not owned: the timer must live at least as long as the watch.
    const TTimer *timer;
    int startsBefore;
};

} // namespace


// Each test function builds its own dialog or table, so no widget state carries over between them.
// What they do share are the globals behind the settings, which is why closing() sets its starting
// values itself.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    // Qt Test calls this before every test function and every data row. ClockText is global, so
    // text written by a clock that ran in one row would otherwise still be there in the next.
    void init() { ClockText.clear(); }

    void closing_data();
    void closing();
    void dialogGeometry_data();
    void dialogGeometry();
    void radioCaptionFits_data();
    void radioCaptionFits();
    void dialogAppearance();
    void pairsIndependent();
    void tabOrder();
    void enterPressesDefaultButton_data();
    void enterPressesDefaultButton();
};

// A row reads: state before, what is clicked, how the dialog is closed, state after. For example,
// "clock on from never run, by Enter" starts in the classic look with a fresh clock, leaves the
// look alone, clicks RadioButton3 and presses Return. It expects the classic look kept, ClockOff
// false, a 1 ms interval, an active timer and a repaint.
void TestSettings::closing_data()
{
    QTest::addColumn<bool>("classicBefore");
    QTest::addColumn<ClockState>("clockBefore");
    // The number N of the RadioButtonN to click: 1 or 2 here, 3 or 4 for the clock column. 0 means
    // no click in that pair, so the choice the dialog opened with is what gets applied.
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("clock");
    QTest::addColumn<Closing>("close");
    QTest::addColumn<bool>("classicAfter");
    QTest::addColumn<bool>("clockOffAfter");
    // The 10000 ms interval stays in the rows where a fresh clock is not switched on. Switching it
    // on must bring the interval to 1 ms, and switching it off must leave the interval as it was.
    QTest::addColumn<int>("intervalAfter");
    QTest::addColumn<bool>("activeAfter");
    QTest::addColumn<bool>("repaint");

    using C = ClockState;
    using K = Closing;
    // The dialog opens on the settings in force: OK without a click keeps
    // them (and still asks for a repaint).
    QTest::newRow("alt look, clock on, untouched OK: both kept")
        << false << C::On << 0 << 0 << K::OkButton << false << false << 1 << true << true;
    QTest::newRow("Залмер by the OK button") << true << C::Fresh << 2 << 0 << K::OkButton << false << true << 10000
                                             << false << true;
    QTest::newRow("Классический back from the alt look")
        << false << C::Fresh << 1 << 0 << K::OkButton << true << true << 10000 << false << true;
    QTest::newRow("clock on from never run, by Enter")
        << true << C::Fresh << 0 << 3 << K::Return << true << false << 1 << true << true;
    QTest::newRow("clock on from off, keypad Enter")
        << true << C::Off << 0 << 3 << K::KeypadEnter << true << false << 1 << true << true;
    QTest::newRow("clock on while running keeps its phase")
        << true << C::On << 0 << 3 << K::OkButton << true << false << 1 << true << true;
    // Stopping means ClockOff is already true while the timer still runs. Switching on must
    // therefore only take the flag back: the timer goes on, and closing() checks that it was not
    // started anew.
    QTest::newRow("clock on while stopping keeps the timer")
        << true << C::Stopping << 2 << 3 << K::OkButton << false << false << 1 << true << true;
    QTest::newRow("clock off while running") << true << C::On << 0 << 4 << K::OkButton << true << true << 1 << false
                                             << true;
    // No clock button is clicked: a stopping clock shows as off, so a plain OK confirms "off". The
    // timer must then be inactive straight away, without waiting for its next tick.
    QTest::newRow("clock off while stopping disables at once")
        << true << C::Stopping << 0 << 0 << K::Return << true << true << 1 << false << true;
    QTest::newRow("clock off when off changes no interval")
        << false << C::Fresh << 2 << 4 << K::OkButton << false << true << 10000 << false << true;
    // Buttons 1 and 4 are clicked before the close, so this row would fail if a click took effect
    // on the table or the clock without OK.
    QTest::newRow("title bar after choosing: nothing changes")
        << false << C::On << 1 << 4 << K::TitleBar << false << false << 1 << true << false;
    QTest::newRow("Escape after choosing: nothing changes")
        << true << C::Fresh << 2 << 3 << K::Escape << true << true << 10000 << false << false;
    QTest::newRow("title bar while stopping: still stopping")
        << true << C::Stopping << 0 << 3 << K::TitleBar << true << true << 1 << true << false;
}

// Puts the table into the row's starting state, lets OpenSettings run the whole visit, then checks
// three things in turn: what the dialog showed while open, the globals and timer after it closed,
// and whether a repaint is pending.
void TestSettings::closing()
{
    QFETCH(bool, classicBefore);
    QFETCH(ClockState, clockBefore);
    QFETCH(int, look);
    QFETCH(int, clock);
    QFETCH(Closing, close);
    QFETCH(bool, classicAfter);
    QFETCH(bool, clockOffAfter);
    QFETCH(int, intervalAfter);
    QFETCH(bool, activeAfter);
    QFETCH(bool, repaint);

    TForm1 form;
    QVERIFY(ShowTable(form));
    ClassicInterface = classicBefore;
    // The empty pile picture goes with the look, 37 for classic and 40 for the alternative, so
    // both globals are set together. The same pairing is checked after the visit.
    EmptyPileImage = classicBefore ? 37 : 40;
    SetClockState(form, clockBefore);
    // The look was changed through globals after the table had been shown, so the screen is
    // painted again before the mark goes on. A later paint would wipe the mark and spoil the test.
    QVERIFY(PaintNow(form));
    const bool runningBefore = ClockTimerOf(form).isActive();
    const RestartWatch watch(&ClockTimerOf(form));
    Mark(form);
    QVERIFY(MarkShown(form));

    const Seen seen = OpenSettings(form, Visit{look, clock, close});

    QVERIFY(seen.FormSetNullBefore);
    QVERIFY2(seen.WasFormSet, "no settings dialog named by FormSet showed");
    // The clock is in force only while it runs; stopping after the rules, it is off.
    const bool clockInForce = clockBefore == ClockState::On;
    QVERIFY2(classicBefore ? seen.OpenedClassic : seen.OpenedAltLook, "the look in force is not selected");
    QVERIFY2(clockInForce ? seen.OpenedClockOn : seen.OpenedClockOff, "the clock setting in force is not selected");
    QVERIFY(seen.ClicksTookEffect);
    QVERIFY2(seen.Dialog.isNull(), "the dialog outlived its use");
    QVERIFY2(FormSet == nullptr, "FormSet still names the deleted dialog");

    QCOMPARE(ClassicInterface, classicAfter);
    QCOMPARE(EmptyPileImage, classicAfter ? 37 : 40);
    QCOMPARE(ClockOff, clockOffAfter);
    QCOMPARE(ClockTimerOf(form).interval(), intervalAfter);
    QCOMPARE(ClockTimerOf(form).isActive(), activeAfter);
    // Only a clock that ran before and still runs has a phase to keep. This covers both the On and
    // the Stopping rows; a clock started from Fresh or Off is meant to begin anew.
    if (runningBefore && activeAfter)
        QVERIFY2(!watch.Restarted(), "a running clock was restarted and lost its phase");

    // The repaint is asked for, not done at once: the mark is still there
    // until the event loop serves the request.
    QVERIFY(MarkShown(form));
    // The event loop runs from here on. With its signals blocked the 1 ms timer cannot draw the
    // clock, so any change on the screen comes from the repaint alone.
    ClockTimerOf(form).blockSignals(true);
    if (repaint) {
        QTRY_VERIFY(!MarkShown(form));
        QCOMPARE(form.Surface()->ScreenImage(), form.Surface()->ComposeFullPass());
    } else {
        // To show that no repaint was asked for, pending events are served first; checking the
        // mark without that would pass even with a request still waiting.
        ServePending();
        QVERIFY(MarkShown(form));
    }
}

// Positions are relative to the parent, which is why the parent has a column of its own.
// RadioButton1 at (8, 24) inside GroupBox1 at (5, 5) stands at (13, 29) in the dialog.
void TestSettings::dialogGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");

    QTest::newRow("GroupBox1") << "GroupBox1" << "FormSet" << QRect(5, 5, 129, 80) << "Интерфейс" << 8;
    QTest::newRow("RadioButton1") << "RadioButton1" << "GroupBox1" << QRect(8, 24, 113, 17) << "Классический" << 10;
    QTest::newRow("RadioButton2") << "RadioButton2" << "GroupBox1" << QRect(8, 48, 113, 17) << "Залмер" << 10;
    QTest::newRow("BitBtn1") << "BitBtn1" << "FormSet" << QRect(8, 90, 252, 25) << "OK" << 8;
    QTest::newRow("GroupBox2") << "GroupBox2" << "FormSet" << QRect(140, 5, 121, 80) << "Часы" << 8;
    QTest::newRow("RadioButton3") << "RadioButton3" << "GroupBox2" << QRect(8, 24, 90, 17) << "Включить" << 10;
    QTest::newRow("RadioButton4") << "RadioButton4" << "GroupBox2" << QRect(8, 48, 90, 17) << "Выключить" << 10;
}

void TestSettings::dialogGeometry()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pointSize);

    TFormSet dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("FormSet"));
    auto *widget = dialog.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(box->title(), text);
    else
        QCOMPARE(qobject_cast<QAbstractButton *>(widget)->text(), text);
    // family() gives the family asked for, not the one the system puts in its place, so this holds
    // on machines without the font.
    QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(widget->font().pointSize(), pointSize);

    if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        // The caption stands to the left of the circle.
        QStyleOptionButton option;
        // initFrom copies the widget's rectangle and layout direction into the option. A bare
        // option has an empty rectangle and runs left to right, and the two rectangles below would
        // say nothing about this button.
        option.initFrom(radio);
        const QRect circle = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        const QRect caption = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        QVERIFY2(caption.right() < circle.left(), qPrintable(name));
    }
}

void TestSettings::radioCaptionFits_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("Классический") << 1;
    QTest::newRow("Залмер") << 2;
    QTest::newRow("Включить") << 3;
    QTest::newRow("Выключить") << 4;
}

// The caption, in the font the dialog gets on this system, is not cut off
// by the fixed size of its button.
void TestSettings::radioCaptionFits()
{
    QFETCH(int, number);
    TFormSet dialog;
    QRadioButton *radio = Radio(&dialog, number);
    QVERIFY(radio);
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect caption = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    const int needed = radio->fontMetrics().horizontalAdvance(radio->text());
    QVERIFY2(needed <= caption.width(), qPrintable(QStringLiteral("\"%1\" in %2: %3 px wide, room for %4")
                                                       .arg(radio->text(), QFontInfo(radio->font()).family())
                                                       .arg(needed)
                                                       .arg(caption.width())));
}

void TestSettings::dialogAppearance()
{
    TFormSet dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки пасьянса"));
    QCOMPARE(dialog.size(), QSize(268, 122));
    QCOMPARE(dialog.minimumSize(), QSize(268, 122));
    // Minimum and maximum both equal to the size mean that the dialog cannot be resized.
    QCOMPARE(dialog.maximumSize(), QSize(268, 122));
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pointSize(), 8);

    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    // The button's glyph is a green check mark.
    const QImage glyph = ok->icon().pixmap(16, 16).toImage();
    int green = 0;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) {
            const QColor c = glyph.pixelColor(x, y);
            // Counts nearly opaque pixels whose green exceeds both red and blue by more than 60.
            // (0, 128, 0) counts; a grey (128, 128, 128) does not, nor does a faint edge pixel.
            green += c.alpha() > 200 && c.green() > c.red() + 60 && c.green() > c.blue() + 60;
        }
    QVERIFY2(green >= 10, qPrintable(QString::number(green)));

    // The dialog's own area between and below the controls is green.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The points miss every control: x = 137 lies between GroupBox1, which ends at 133, and
    // GroupBox2, which starts at 140; (265, 119) is right of and below the button, and (3, 100) is
    // left of it. Multiplying by the ratio turns logical points into image pixels, so at ratio 2
    // (137, 40) is read at (274, 80).
    for (const QPoint at : {QPoint(137, 40), QPoint(2, 2), QPoint(265, 119), QPoint(3, 100)})
        QCOMPARE(shot.pixelColor(at * ratio), QColor(0, 128, 0));
}

void TestSettings::pairsIndependent()
{
    TFormSet dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Slot 0 is unused so that radio[N] is RadioButtonN.
    QRadioButton *radio[5] = {nullptr, Radio(&dialog, 1), Radio(&dialog, 2), Radio(&dialog, 3), Radio(&dialog, 4)};
    const auto checked = [&] {
        QString state;
        for (int i = 1; i <= 4; ++i)
            state += radio[i]->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return state;
    };
    // One digit per button, 1 to 4: a new dialog has the classic look and the clock off. Each
    // click below may change only its own half, as when clicking button 2 turns 1001 into 0101 and
    // leaves the 01 of the clock pair.
    QCOMPARE(checked(), QStringLiteral("1001"));
    QTest::mouseClick(radio[2], Qt::LeftButton);
    QCOMPARE(checked(), QStringLiteral("0101"));
    QTest::mouseClick(radio[3], Qt::LeftButton);
    QCOMPARE(checked(), QStringLiteral("0110"));
    QTest::mouseClick(radio[1], Qt::LeftButton);
    QCOMPARE(checked(), QStringLiteral("1010"));
    QTest::mouseClick(radio[4], Qt::LeftButton);
    QCOMPARE(checked(), QStringLiteral("1001"));
    QCOMPARE(dialog.ClassicChosen(), true);
    QCOMPARE(dialog.ClockChosen(), false);
}

void TestSettings::tabOrder()
{
    TFormSet dialog;
    QStringList order;
    QWidget *widget = &dialog;
    // The focus chain is a ring holding every child, focusable or not, so the walk ends on coming
    // back to the dialog. The policy test drops group boxes and unselected radio buttons, which
    // Tab must skip.
    do {
        widget = widget->nextInFocusChain();
        if (widget != &dialog && (widget->focusPolicy() & Qt::TabFocus))
            order << widget->objectName();
    } while (widget != &dialog);
    QCOMPARE(order, QStringList({"RadioButton1", "BitBtn1", "RadioButton4"}));   // the selected buttons and OK
}

void TestSettings::enterPressesDefaultButton_data()
{
    QTest::addColumn<int>("focused");   // 0 = the dialog itself, else RadioButtonN
    QTest::addColumn<int>("key");
    QTest::newRow("Return on the look pair") << 2 << int(Qt::Key_Return);
    QTest::newRow("Return on the clock pair") << 3 << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on the dialog") << 0 << int(Qt::Key_Enter);
}

// The radio buttons do not use Return themselves, so the key passes up to the dialog, which
// presses its default button.
void TestSettings::enterPressesDefaultButton()
{
    QFETCH(int, focused);
    QFETCH(int, key);
    TFormSet dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    QVERIFY(ok);
    QSignalSpy clicked(ok, &QAbstractButton::clicked);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // The cast is needed because the two branches have different pointer types, and neither
    // converts to the other.
    QWidget *target = focused ? static_cast<QWidget *>(Radio(&dialog, focused)) : &dialog;
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Exactly one click and one acceptance: a key handled twice on its way up would fail here, as
    // would a dialog accepted without its button being pressed.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
