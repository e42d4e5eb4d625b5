// The clock in the lower right corner of the table: its states, its tick
// (paint first, then read the time: the picture lags one tick), the text,
// and the timer's pace: one tick per beat of the system timer at most.

#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QDateTime>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {

enum class Event { SettingsOn, SettingsOff, SettingsClosed, Rules, Tick };

// Off whatever the interval; On only at one millisecond.
ClockState Observe(const TForm1 &form)
{
    const bool active = ClockTimerOf(form).isActive();
    if (ClockOff)
        return active ? ClockState::Stopping : ClockState::Off;
    return active && ClockTimerOf(form).interval() == 1 ? ClockState::On : ClockState::Invalid;
}

// Opens the settings, picks a clock button (3 = Включить, 4 = Выключить)
// and closes with OK, or from the title bar. No tick runs meanwhile.
void Settings(TForm1 &form, int clockButton, bool ok)
{
    OpenSettings(form, Visit{0, clockButton, ok ? Closing::OkButton : Closing::TitleBar});
}

void Tick(TForm1 &form)
{
    form.ClockTimerTimer(&ClockTimerOf(form));
}

QString Now()
{
    return FormatClockText(QDateTime::currentDateTime());
}

// A full pass of the current state with another clock text.
QImage PassShowing(const TForm1 &form, const QString &clockText)
{
    const QString kept = ClockText;
    ClockText = clockText;
    QImage image = form.Surface()->ComposeFullPass();
    ClockText = kept;
    return image;
}

// Near-white pixels in the clock's corner of the screen image.
int ClockInk(const TForm1 &form)
{
    const QImage &screen = form.Surface()->ScreenImage();
    const qreal ratio = screen.devicePixelRatio();
    const QRect corner(form.ClientWidth() - ClockRightOffset, form.ClientHeight() - ClockBottomOffset,
                       ClockRightOffset, ClockBottomOffset);
    int ink = 0;
    for (int y = int(corner.top() * ratio); y < int((corner.bottom() + 1) * ratio); ++y)
        for (int x = int(corner.left() * ratio); x < int((corner.right() + 1) * ratio); ++x) {
            const QColor c = screen.pixelColor(x, y);
            ink += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    return ink;
}

// Shows the table and paints it, leaving no repaint request waiting; from
// here on only the test ticks the clock.
bool ShowTableStill(TForm1 &form)
{
    ClockTimerOf(form).blockSignals(true);
    return ShowTable(form);
}

} // namespace

Q_DECLARE_METATYPE(Event)

class TestClock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init() { ClockText.clear(); }

    void clockText_data();
    void clockText();
    void states_data();
    void states();
    void pictureLagsOneTick();
    void switchedOnAgainShowsTheOldTimeFirst();
    void everyTickLeavesAFullPass_data();
    void everyTickLeavesAFullPass();
    void timerDrivesTheClock();
    void nextTickDue_data();
    void nextTickDue();
    void ticksComeOnDistinctBeats();
};

void TestClock::clockText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    // Day, month, hour and minute take two digits, the year at least four:
    // a year before 1000 is padded with zeros.
    QTest::newRow("leading zeros") << QDateTime(QDate(2006, 3, 5), QTime(9, 7)) << "05.03.2006 г. 09:07";
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << "01.01.2000 г. 00:00";
    QTest::newRow("seconds dropped, not rounded") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))
                                                  << "31.12.1999 г. 23:59";
    QTest::newRow("two-digit fields") << QDateTime(QDate(2024, 11, 25), QTime(17, 45)) << "25.11.2024 г. 17:45";
    QTest::newRow("year 999") << QDateTime(QDate(999, 8, 7), QTime(12, 30)) << "07.08.0999 г. 12:30";
    QTest::newRow("year 45") << QDateTime(QDate(45, 1, 2), QTime(3, 4)) << "02.01.0045 г. 03:04";
}

void TestClock::clockText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QCOMPARE(FormatClockText(moment), text);
}

void TestClock::states_data()
{
    QTest::addColumn<ClockState>("before");
    QTest::addColumn<Event>("event");
    QTest::addColumn<ClockState>("after");
    QTest::addColumn<bool>("clockTextRead");   // the tick read the time
    QTest::addColumn<bool>("paintedAtOnce");   // the table was painted again before returning

    using S = ClockState;
    using E = Event;
    const struct {
        S before;
        const char *name;
    } starts[] = {{S::Fresh, "never run"}, {S::Off, "off"}, {S::On, "on"}, {S::Stopping, "stopping"}};
    for (const auto &start : starts) {
        const bool on = start.before == S::On;
        const S off = start.before == S::Fresh ? S::Fresh : S::Off;
        QTest::addRow("%s, settings Включить", start.name) << start.before << E::SettingsOn << S::On << false << false;
        QTest::addRow("%s, settings Выключить", start.name) << start.before << E::SettingsOff << off << false << false;
        QTest::addRow("%s, settings closed", start.name) << start.before << E::SettingsClosed << start.before << false
                                                         << false;
        QTest::addRow("%s, Правила", start.name) << start.before << E::Rules << (on ? S::Stopping : start.before)
                                                 << false << false;
        QTest::addRow("%s, tick", start.name) << start.before << E::Tick << (on ? S::On : off) << on << on;
    }
}

void TestClock::states()
{
    QFETCH(ClockState, before);
    QFETCH(Event, event);
    QFETCH(ClockState, after);
    QFETCH(bool, clockTextRead);
    QFETCH(bool, paintedAtOnce);

    TForm1 form;
    QVERIFY(ShowTableStill(form));
    SetClockState(form, before);
    form.Repaint();
    const QString earlier = QStringLiteral("01.02.2003 г. 04:05");
    ClockText = earlier;
    Mark(form);

    const QString now = Now();
    switch (event) {
    case Event::SettingsOn:
        Settings(form, 3, true);
        break;
    case Event::SettingsOff:
        Settings(form, 4, true);
        break;
    case Event::SettingsClosed:
        Settings(form, before == ClockState::On ? 4 : 3, false);
        break;
    case Event::Rules:
        form.RulesClick(nullptr);
        break;
    case Event::Tick:
        Tick(form);
        break;
    }

    const ClockState state = Observe(form);
    QCOMPARE(state == ClockState::Off && ClockTimerOf(form).interval() == 10000 ? ClockState::Fresh : state, after);
    if (clockTextRead)
        QVERIFY2(ClockText == now || ClockText == Now(), qPrintable(ClockText));
    else
        QCOMPARE(ClockText, earlier);
    QCOMPARE(!MarkShown(form), paintedAtOnce);
}

void TestClock::pictureLagsOneTick()
{
    TForm1 form;
    QVERIFY(ShowTableStill(form));
    QVERIFY(ClockText.isEmpty());   // never run
    Settings(form, 3, true);
    QCOMPARE(Observe(form), ClockState::On);
    QVERIFY(PaintedAfresh(form));
    QCOMPARE(ClockInk(form), 0);

    // First tick: the empty text is painted, then the time is read.
    QString now = Now();
    Tick(form);
    QVERIFY2(ClockText == now || ClockText == Now(), qPrintable(ClockText));
    QCOMPARE(ClockInk(form), 0);
    QCOMPARE(form.Surface()->ScreenImage(), PassShowing(form, QString()));

    // Second tick: the time read by the first one is painted.
    const QString first = ClockText;
    now = Now();
    Tick(form);
    QVERIFY2(ClockText == now || ClockText == Now(), qPrintable(ClockText));
    QVERIFY(ClockInk(form) > 50);
    QCOMPARE(form.Surface()->ScreenImage(), PassShowing(form, first));
    QVERIFY(form.Surface()->ScreenImage() != PassShowing(form, QString()));
}

void TestClock::switchedOnAgainShowsTheOldTimeFirst()
{
    TForm1 form;
    QVERIFY(ShowTableStill(form));
    Settings(form, 3, true);
    QVERIFY(PaintedAfresh(form));
    Tick(form);
    Tick(form);
    QVERIFY(ClockInk(form) > 50);

    Settings(form, 4, true);
    QVERIFY(PaintedAfresh(form));
    QCOMPARE(ClockInk(form), 0);
    // The last reading, from long ago as far as the player is concerned.
    const QString old = QStringLiteral("17.06.2011 г. 08:09");
    ClockText = old;

    Settings(form, 3, true);
    QVERIFY(PaintedAfresh(form));
    const QImage oldPicture = PassShowing(form, old);
    QVERIFY(oldPicture != PassShowing(form, Now()));
    QCOMPARE(form.Surface()->ScreenImage(), oldPicture);
    Tick(form);
    QCOMPARE(form.Surface()->ScreenImage(), oldPicture);
    QVERIFY(ClockText != old);
    const QString read = ClockText;
    Tick(form);
    QCOMPARE(form.Surface()->ScreenImage(), PassShowing(form, read));
}

void TestClock::everyTickLeavesAFullPass_data()
{
    QTest::addColumn<int>("change");
    // What happens between two ticks of a running clock.
    QTest::newRow("nothing: the tick may skip its pass") << 0;
    QTest::newRow("something drawn over the table") << 1;
    QTest::newRow("a new deal painted over the table") << 2;
    QTest::newRow("a card placed, nothing painted") << 3;
    QTest::newRow("the look changed, nothing painted") << 4;
    QTest::newRow("the rules drawn, then the clock switched on") << 5;
}

void TestClock::everyTickLeavesAFullPass()
{
    QFETCH(int, change);
    TForm1 form;
    QVERIFY(ShowTableStill(form));
    Settings(form, 3, true);
    QVERIFY(PaintedAfresh(form));
    for (int i = 0; i < 3; ++i)
        Tick(form);

    switch (change) {
    case 1:
        Mark(form);
        break;
    case 2:
        form.mnuNew_GameClick(nullptr);
        break;
    case 3:
        CardsOf(form).PlaceCard(zalmer::LowerRow, 0, false, Card(2, 5));
        break;
    case 4:
        ClassicInterface = false;
        EmptyPileImage = Images::AltEmptyPile;
        break;
    case 5:
        form.RulesClick(nullptr);
        Settings(form, 3, true);
        break;
    }

    for (int i = 0; i < 3; ++i) {
        const QString shown = ClockText;
        Tick(form);
        QVERIFY2(form.Surface()->ScreenImage() == PassShowing(form, shown), qPrintable(QString::number(i)));
    }
    if (change == 1)
        QVERIFY(!MarkShown(form));
}

void TestClock::timerDrivesTheClock()
{
    TForm1 form;
    QVERIFY(ShowTableStill(form));
    ClockTimerOf(form).blockSignals(false);
    Settings(form, 3, true);
    // The timer alone brings the time to the corner.
    QTRY_VERIFY_WITH_TIMEOUT(ClockInk(form) > 50, 5000);
    QVERIFY(ClockText == Now() || QTest::qWaitFor([] { return ClockText == Now(); }, 1000));
    QCOMPARE(Observe(form), ClockState::On);
}

void TestClock::nextTickDue_data()
{
    QTest::addColumn<qint64>("lastDue");   // ns, on a beat
    QTest::addColumn<int>("interval");     // ms
    QTest::addColumn<qint64>("now");       // ns
    QTest::addColumn<qint64>("due");       // ns

    constexpr qint64 Beat = TTimer::BeatNs;
    const qint64 b = 1000 * Beat;   // some beat
    QTest::newRow("1 ms: the next beat") << b << 1 << b + 300'000 << b + Beat;
    QTest::newRow("0 ms: still the next beat") << b << 0 << b << b + Beat;
    QTest::newRow("15 ms: the next beat") << b << 15 << b + 1'000'000 << b + Beat;
    QTest::newRow("16 ms: two beats on") << b << 16 << b + 1'000'000 << b + 2 * Beat;
    QTest::newRow("20 ms: two beats on") << b << 20 << b + 1'000'000 << b + 2 * Beat;
    QTest::newRow("31 ms: two beats on") << b << 31 << b << b + 2 * Beat;
    QTest::newRow("1 ms, served late within a beat") << b << 1 << b + Beat - 1 << b + Beat;
    QTest::newRow("1 ms, held up 2.5 beats: the beats missed are dropped") << b << 1 << b + 5 * Beat / 2
                                                                            << b + 3 * Beat;
    QTest::newRow("1 ms, served one beat late: the beat after") << b << 1 << b + Beat << b + 2 * Beat;
    QTest::newRow("10 s, the stored interval") << b << 10000 << b + 1'000'000 << b + 640 * Beat;
}

void TestClock::nextTickDue()
{
    QFETCH(qint64, lastDue);
    QFETCH(int, interval);
    QFETCH(qint64, now);
    QFETCH(qint64, due);
    QCOMPARE(NextTickDue(lastDue, interval, now), due);
}

// The timer at 1 ms, running: every tick comes in a later beat of 15.625 ms
// than the one before, so never more than 64 a second, and its interval
// stays the one asked for.
void TestClock::ticksComeOnDistinctBeats()
{
    TForm1 form;
    QVERIFY(ShowTableStill(form));
    TTimer &timer = ClockTimerOf(form);
    QList<qint64> beats;
    const QMetaObject::Connection counting =
        QObject::connect(&timer, &TTimer::timeout, [&beats] { beats << SteadyNowNs() / TTimer::BeatNs; });
    Settings(form, 3, true);
    QCOMPARE(timer.interval(), 1);
    QVERIFY(timer.isActive());
    timer.blockSignals(false);
    QTRY_VERIFY_WITH_TIMEOUT(beats.size() >= 12, 5000);
    QObject::disconnect(counting);
    for (int i = 1; i < beats.size(); ++i)
        QVERIFY2(beats[i] > beats[i - 1], qPrintable(QStringLiteral("ticks %1 and %2 came in the same beat (%3)")
                                                         .arg(i - 1)
                                                         .arg(i)
                                                         .arg(beats[i])));
    QCOMPARE(timer.interval(), 1);
}

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
