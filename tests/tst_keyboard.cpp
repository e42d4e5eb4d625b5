#include "FocusFrameStyle.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyleOption>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace zalmer;

namespace {

void ClickPlaces(TForm1 &form, const QList<int> &places)
{
    for (const int place : places) {
        const QPoint at = PlaceRect(place).center();
        QTest::mouseClick(form.Surface(), Qt::LeftButton, Qt::NoModifier, at);
    }
}

} // namespace

namespace {

// What play can change: the cards, the pick and the count.
struct GameState {
    TTable Table;
    std::array<bool, CardCount> InDeck{};
    int Picked;
    int FromPile;
    int PilesLeft;

    bool operator==(const GameState &other) const
    {
        return Table == other.Table && InDeck == other.InDeck && Picked == other.Picked
               && (Picked == -1 || FromPile == other.FromPile) && PilesLeft == other.PilesLeft;
    }
};

GameState StateOf(TForm1 &form)
{
    GameState state{CardsOf(form).Table, {}, Selection.PickedRank, Selection.FromPile, Play.PilesLeft};
    for (int k = 0; k < CardCount; ++k)
        state.InDeck[k] = CardsOf(form).Deck[k].Present;
    return state;
}

// WCAG's contrast ratio of two colours: the measure of a focus ring that
// must stand out on the stone tiles, whatever their colours.
double Luminance(QRgb rgb)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A key sequence, as steps a window receives.
enum class Start { Sample, OnDeck, DeckUsedUp, LastLay };

struct KeyStep {
    enum Kind { Press, Release, MarkedRepeat, Menu, Mark } What;
    int Key = 0;
    QString Action;   // Menu: the action triggered, by its object name
};
using KeySteps = QList<QList<KeyStep>>;

QList<KeyStep> Tap(int key, int times = 1)
{
    QList<KeyStep> steps;
    for (int i = 0; i < times; ++i)
        steps << KeyStep{KeyStep::Press, key, {}} << KeyStep{KeyStep::Release, key, {}};
    return steps;
}

// A key held: its press, then the keyboard's repeats: presses alone (as the
// X server sends them when asked), or a release and a press marked as a
// repeat (as Qt makes them on Wayland). The release is a step of its own.
QList<KeyStep> Hold(int key, int repeats, bool marked = false)
{
    QList<KeyStep> steps{KeyStep{KeyStep::Press, key, {}}};
    for (int i = 0; i < repeats; ++i)
        steps << KeyStep{marked ? KeyStep::MarkedRepeat : KeyStep::Press, key, {}};
    return steps;
}

QList<KeyStep> Up(int key)
{
    return {KeyStep{KeyStep::Release, key, {}}};
}

QList<KeyStep> Open(const char *action)
{
    return {KeyStep{KeyStep::Menu, 0, QString::fromLatin1(action)}};
}

// A mark in what the script saw: where the steps before it ended.
QList<KeyStep> Then()
{
    return {KeyStep{KeyStep::Mark, 0, {}}};
}

// The X keyboard's codes of the keys the rows press: a bridge's copies keep them.
quint32 NativeCode(int key)
{
    constexpr std::pair<int, quint32> Codes[] = {{Qt::Key_D, 40}, {0x0412, 40}, {Qt::Key_Return, 36},
                                                 {Qt::Key_Space, 65}, {Qt::Key_Escape, 9}, {Qt::Key_Right, 114},
                                                 {Qt::Key_End, 115}, {Qt::Key_F2, 68}, {Qt::Key_5, 14}};
    for (const auto &[qtKey, code] : Codes)
        if (qtKey == key)
            return code;
    return 0;
}

// Runs the steps from the event loop, one at a time, each sent to the
// window in front: a box's nested event loop runs the steps that follow.
// Records the boxes shown and closed; closes what is left open at the end.
class KeyScript : public QObject {
public:
    KeyScript(TForm1 &form, const KeySteps &groups) : form(form)
    {
        for (const QList<KeyStep> &group : groups)
            steps << group;
        qApp->installEventFilter(this);
        Next();
    }

    bool Done = false;
    QStringList Seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWindow() || !widget->isModal())
            return false;
        if (event->type() == QEvent::Show) {
            const auto *box = qobject_cast<QMessageBox *>(widget);
            Seen << (box ? box->text() : widget->windowTitle());
        } else if (event->type() == QEvent::Hide) {
            Seen << QStringLiteral("closed");
        }
        return false;
    }

private:
    TForm1 &form;
    QList<KeyStep> steps;
    qsizetype done = 0;

    void Next()
    {
        QTimer::singleShot(0, this, [this] { RunOne(); });
    }

    void RunOne()
    {
        if (done == steps.size()) {
            while (QWidget *open = QApplication::activeModalWidget()) {
                Seen << QStringLiteral("left open");
                open->close();
            }
            Done = true;
            return;
        }
        const KeyStep step = steps.at(done++);
        Next();   // before the step: a box it opens runs the rest
        QWidget *box = QApplication::activeModalWidget();
        QWindow *window = (box ? box : static_cast<QWidget *>(&form))->windowHandle();
        switch (step.What) {
        case KeyStep::Press:
            Send(window, QEvent::KeyPress, step.Key, false);
            break;
        case KeyStep::Release:
            Send(window, QEvent::KeyRelease, step.Key, false);
            break;
        case KeyStep::MarkedRepeat:
            Send(window, QEvent::KeyRelease, step.Key, true);
            Send(window, QEvent::KeyPress, step.Key, true);
            break;
        case KeyStep::Menu:
            form.findChild<QAction *>(step.Action)->trigger();
            break;
        case KeyStep::Mark:
            Seen << QStringLiteral("then");
            break;
        }
    }

    static void Send(QWindow *window, QEvent::Type type, int key, bool marked)
    {
        const QString text = key >= 0x400 ? QString(QChar(char16_t(key))) : QString();
        QKeyEvent event(type, key, Qt::NoModifier, NativeCode(key), 0, 0, text, marked);
        event.setTimestamp(1000);
        QCoreApplication::sendEvent(window, &event);
    }
};

// Holds the keys the window system sends, as a screen reader's bridge does
// while the reader answers, and hands on copies of them (without their
// times, as the bridge makes them) when told.
class LateBridge : public QObject {
public:
    LateBridge() { qApp->installEventFilter(this); }
    ~LateBridge() override { qApp->removeEventFilter(this); }

    void HandOn()
    {
        for (const auto &[target, copy] : held)
            if (target)
                QCoreApplication::sendEvent(target, copy.get());
        held.clear();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        held.emplace_back(receiver, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                                 key->nativeScanCode(), key->nativeVirtualKey(),
                                                                 key->nativeModifiers(), key->text(),
                                                                 key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held;
};

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(KeySteps)

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init();
    void cleanup();

    void tableHasFocusOnOpening();
    void focusMoves_data();
    void focusMoves();
    void keysPlayAsClicks_data();
    void keysPlayAsClicks();
    void escapeDropsThePick();
    void keySequences_data();
    void keySequences();
    void ringAndPickShownOnlyForTheKeyboard_data();
    void ringAndPickShownOnlyForTheKeyboard();
    void ringStandsOut_data();
    void ringStandsOut();
    void focusComesBackAfterABox();
    void menuBarShowsTheKeyboardsItem();
    void altReachesTheBarPastALateBridge_data();
    void altReachesTheBarPastALateBridge();
    void focusComesBackAfterACommandOnTheBar();
    void rulesStayWhenTheKeyboardComesBack();

    void dialogFocusFrameStandsOut_data();
    void dialogFocusFrameStandsOut();

private:
    std::unique_ptr<TForm1> form;
    void ShowSample(Look look = Look::Classic);
};

void TestKeyboard::init()
{
    Selection = TSelection{};
}

void TestKeyboard::cleanup()
{
    form.reset();
}

void TestKeyboard::ShowSample(Look look)
{
    form = std::make_unique<TForm1>();
    QVERIFY(ShowTable(*form, look));
    // The deck in its fixed order: a window made in another second would
    // deal other cards.
    CardsOf(*form).InitDeck();
    Arrange(*form, SampleTable());
    QVERIFY(PaintNow(*form));
}

void TestKeyboard::tableHasFocusOnOpening()
{
    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), form->Surface());
}

void TestKeyboard::focusMoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    const int deck = Places::Deck;
    const int target = Places::Target;
    QTest::newRow("right along the upper row") << 3 << int(Qt::Key_Right) << 4;
    QTest::newRow("right stops at the last upper pile") << 8 << int(Qt::Key_Right) << 8;
    QTest::newRow("left stops at the first upper pile") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("home in the upper row") << 6 << int(Qt::Key_Home) << 0;
    QTest::newRow("end in the upper row") << 2 << int(Qt::Key_End) << 8;
    QTest::newRow("down from the first pile: the deck") << 0 << int(Qt::Key_Down) << deck;
    QTest::newRow("down from the third pile: the target") << 2 << int(Qt::Key_Down) << target;
    QTest::newRow("down from far right: the right lower pile") << 7 << int(Qt::Key_Down) << target + 1;
    QTest::newRow("up from the deck") << deck << int(Qt::Key_Up) << 0;
    QTest::newRow("up from the target") << target << int(Qt::Key_Up) << 2;
    QTest::newRow("left from the deck stays") << deck << int(Qt::Key_Left) << deck;
    QTest::newRow("right along the lower row") << deck << int(Qt::Key_Right) << deck + 1;
    QTest::newRow("end in the lower row") << deck << int(Qt::Key_End) << target + 1;
    QTest::newRow("down in the lower row stays") << target << int(Qt::Key_Down) << target;
    QTest::newRow("Tab: to the lower row") << 2 << int(Qt::Key_Tab) << target;
    QTest::newRow("Tab: back to the upper row") << target + 1 << int(Qt::Key_Tab) << 3;
    QTest::newRow("Shift+Tab: to the upper row") << target << int(Qt::Key_Backtab) << 2;
    QTest::newRow("Shift+Tab: to the lower row") << 0 << int(Qt::Key_Backtab) << deck;
}

void TestKeyboard::focusMoves()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    ShowSample();
    form->Surface()->SetFocusPlace(from);
    const GameState before = StateOf(*form);
    QTest::keyClick(form->Surface(), Qt::Key(key));
    QCOMPARE(form->Surface()->FocusPlace(), to);
    QVERIFY2(StateOf(*form) == before, "moving the focus changed the game");
}

void TestKeyboard::keysPlayAsClicks_data()
{
    QTest::addColumn<Presses>("keys");
    QTest::addColumn<QList<int>>("clicks");   // the places a mouse player clicks for the same

    const int deck = Places::Deck;
    const int target = Places::Target;
    QTest::newRow("digit picks an upper card") << Presses{{Qt::Key_3}} << QList<int>{2};
    QTest::newRow("pick and lay a match with 0") << Presses{{Qt::Key_5}, {Qt::Key_0}} << QList<int>{4, target};
    QTest::newRow("a mismatch uses up the pick, a match still lies")
        << Presses{{Qt::Key_1}, {Qt::Key_T}, {Qt::Key_5}, {Qt::Key_T}} << QList<int>{0, target, 4, target};
    QTest::newRow("Russian layout: Е lays on the target")
        << Presses{{Qt::Key_5}, {0x0415}} << QList<int>{4, target};
    QTest::newRow("D deals three") << Presses{{Qt::Key_D}} << QList<int>{deck};
    QTest::newRow("D deals, and so does В") << Presses{{Qt::Key_D}, {0x0412}} << QList<int>{deck, deck};
    QTest::newRow("Space on the focused place")
        << Presses{{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Space}} << QList<int>{2};
    QTest::newRow("Enter on the target after arrows")
        << Presses{{Qt::Key_5}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Down}, {Qt::Key_Return}}
        << QList<int>{4, target};
    QTest::newRow("keypad Enter on a lower side pile keeps the pick")
        << Presses{{Qt::Key_5}, {Qt::Key_End}, {Qt::Key_Tab}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Up}}
        << QList<int>{4, target + 1};
    QTest::newRow("pick survives a deal") << Presses{{Qt::Key_2}, {Qt::Key_D}, {Qt::Key_0}}
                                          << QList<int>{1, deck, target};
    QTest::newRow("Tab never deals") << Presses{{Qt::Key_Tab}, {Qt::Key_Backtab}, {Qt::Key_Tab}, {Qt::Key_Space}}
                                     << QList<int>{deck};
    QTest::newRow("an empty pile picks nothing")
        << Presses{{Qt::Key_5}, {Qt::Key_0}, {Qt::Key_5}, {Qt::Key_0}} << QList<int>{4, target, 4, target};
}

void TestKeyboard::keysPlayAsClicks()
{
    QFETCH(Presses, keys);
    QFETCH(QList<int>, clicks);

    ShowSample();
    const GameState fresh = StateOf(*form);
    PressKeys(form->Surface(), keys);
    const GameState byKeys = StateOf(*form);

    Selection = TSelection{};
    ShowSample();
    ClickPlaces(*form, clicks);
    const GameState byMouse = StateOf(*form);

    QVERIFY2(!(fresh == byMouse), "the row changes nothing, so it proves nothing");
    QVERIFY2(byKeys == byMouse, "the keys did not play as the clicks do");
}

// Key sequences as a window receives them: through the window, as the X
// server, a compositor or a screen reader's bridge (whose copies carry no
// time) hands them on, all at one moment (X gives keys sent back to back
// one time). A key that plays acts on its first press only (holding D must
// not deal the deck away); a key that moves the focus keeps moving it; a key
// held into a box, or out of one, acts on nothing there; every distinct
// press acts. Boxes stay open until a step presses a key in them.
void TestKeyboard::keySequences_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<KeySteps>("steps");
    QTest::addColumn<QStringList>("seen");   // boxes shown and closed, and the marks, in order
    QTest::addColumn<int>("deckLeft");       // cards in the deck afterwards
    QTest::addColumn<int>("newGames");
    QTest::addColumn<int>("picked");         // the picked rank afterwards, or -1
    QTest::addColumn<int>("focus");          // the focused place afterwards

    const int deck = Places::Deck;
    const int target = Places::Target;
    const int d = Qt::Key_D;
    const int ret = Qt::Key_Return;
    const int esc = Qt::Key_Escape;
    const QString closed = QStringLiteral("closed");
    const QString then = QStringLiteral("then");
    const QString about = QStringLiteral("О пасьянсе");
    const QString settings = QStringLiteral("Настройки пасьянса");

    // Held: the X server's presses alone, or a compositor's marked repeats.
    for (const bool marked : {false, true}) {
        const auto row = [marked](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) + (marked ? ", marked repeats" : ", presses alone")));
        };
        const auto held = [marked](int key, int repeats) { return Hold(key, repeats, marked); };
        row("D held: one deal, no loss") << Start::Sample << KeySteps{held(d, 12), Up(d)} << QStringList{} << 21 << 0
                                         << -1 << 0;
        row("В held: one deal") << Start::Sample << KeySteps{held(0x0412, 12), Up(0x0412)} << QStringList{} << 21 << 0
                                << -1 << 0;
        row("Space held on the deck: one deal") << Start::OnDeck << KeySteps{held(Qt::Key_Space, 12), Up(Qt::Key_Space)}
                                                << QStringList{} << 21 << 0 << -1 << deck;
        row("Return held on the deck: one deal") << Start::OnDeck << KeySteps{held(ret, 12), Up(ret)} << QStringList{}
                                                 << 21 << 0 << -1 << deck;
        row("F2 held: one new game") << Start::Sample << KeySteps{held(Qt::Key_F2, 12), Up(Qt::Key_F2)}
                                     << QStringList{} << 24 << 1 << -1 << 0;
        row("Right held keeps moving") << Start::Sample << KeySteps{held(Qt::Key_Right, 12), Up(Qt::Key_Right)}
                                       << QStringList{} << 24 << 0 << -1 << 8;
        row("End held stays at the end") << Start::OnDeck << KeySteps{held(Qt::Key_End, 5), Up(Qt::Key_End)}
                                         << QStringList{} << 24 << 0 << -1 << deck + 3;
        row("Return held on the used-up deck: the loss box stays; Return held out of it acts on nothing")
            << Start::DeckUsedUp << KeySteps{held(ret, 10), Up(ret), Then(), held(ret, 10), Up(ret)}
            << QStringList{LossMessage, then, closed} << 24 << 1 << -1 << deck;
        row("Space held on the last lay: the win box stays until a fresh press")
            << Start::LastLay << KeySteps{Tap(Qt::Key_5), held(Qt::Key_Space, 10), Up(Qt::Key_Space), Then(), Tap(ret)}
            << QStringList{WinMessage, then, closed} << 24 << 1 << -1 << target;
    }
    QTest::newRow("eight D's back to back deal eight times")
        << Start::Sample << KeySteps{Tap(d, 8)} << QStringList{} << 0 << 0 << -1 << 0;
    QTest::newRow("nine D's back to back: the loss box, closed by Return")
        << Start::Sample << KeySteps{Tap(d, 9), Then(), Tap(ret)} << QStringList{LossMessage, then, closed} << 24 << 1
        << -1 << 0;
    QTest::newRow("D, then D held, then D: three deals")
        << Start::Sample << KeySteps{Tap(d), Hold(d, 8), Up(d), Tap(d)} << QStringList{} << 15 << 0 << -1 << 0;
    QTest::newRow("D held in the About box, closed by Escape: three D's after it deal three times")
        << Start::Sample << KeySteps{Open("Autor"), Hold(d, 10), Tap(esc), Then(), Hold(d, 5), Up(d), Tap(d, 3)}
        << QStringList{about, closed, then} << 15 << 0 << -1 << 0;
    QTest::newRow("Escape held out of the About box: the pick stays")
        << Start::Sample << KeySteps{Tap(Qt::Key_5), Open("Autor"), Hold(esc, 8), Up(esc)}
        << QStringList{about, closed} << 24 << 0 << int(Ten) << 0;
    QTest::newRow("Return held out of the settings dialog: nothing on the table")
        << Start::OnDeck << KeySteps{Open("Nastrojki"), Hold(ret, 8), Up(ret)} << QStringList{settings, closed} << 24
        << 0 << -1 << deck;
}

void TestKeyboard::keySequences()
{
    QFETCH(Start, start);
    QFETCH(KeySteps, steps);
    QFETCH(QStringList, seen);
    QFETCH(int, deckLeft);
    QFETCH(int, newGames);
    QFETCH(int, picked);
    QFETCH(int, focus);

    ShowSample();
    if (start == Start::OnDeck) {
        form->Surface()->SetFocusPlace(Places::Deck);
    } else if (start == Start::DeckUsedUp) {
        Arrangement table = SampleTable();
        table.DeckLeft = 0;
        Arrange(*form, table);
        form->Surface()->SetFocusPlace(Places::Deck);
    } else if (start == Start::LastLay) {
        Arrangement table;   // only the ten of spades left above, a ten on the target
        table.Upper[4] = {Card(Spades, Ten)};
        table.Lower[1] = {Card(Hearts, Ten)};
        Arrange(*form, table);
        Play.PilesLeft = 9;   // each empty upper pile counts once at the next lay
        form->Surface()->SetFocusPlace(Places::Target);
    }
    const int deals = form->Surface()->Game().Deals;
    KeyScript script(*form, steps);
    QTRY_VERIFY_WITH_TIMEOUT(script.Done, 20000);
    QCOMPARE(script.Seen, seen);
    QCOMPARE(CardsOf(*form).CardsInDeck(), deckLeft);
    QCOMPARE(form->Surface()->Game().Deals - deals, newGames);
    QCOMPARE(Selection.PickedRank, picked);
    QCOMPARE(form->Surface()->FocusPlace(), focus);
}

void TestKeyboard::escapeDropsThePick()
{
    ShowSample();
    QTest::keyClick(form->Surface(), Qt::Key_5);
    QCOMPARE(Selection.PickedRank, int(Ten));
    QTest::keyClick(form->Surface(), Qt::Key_Escape);
    QCOMPARE(Selection.PickedRank, -1);
    QTest::keyClick(form->Surface(), Qt::Key_0);
    QCOMPARE(form->PileImage(LowerRow, 1), Images::Face(Hearts, Ten));
}

void TestKeyboard::ringAndPickShownOnlyForTheKeyboard_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

void TestKeyboard::ringAndPickShownOnlyForTheKeyboard()
{
    QFETCH(qreal, ratio);

    ShowSample();
    form->Surface()->SetPixelRatio(ratio);
    QVERIFY(PaintNow(*form));
    const QImage mouseOnly = form->Surface()->ScreenImage();

    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space})   // picks the queen on pile 2
        QTest::keyClick(form->Surface(), key);
    QVERIFY(PaintedAfresh(*form));
    const TableScene scene = form->Surface()->CurrentScene();
    QCOMPARE(scene.FocusRing, 2);
    QCOMPARE(scene.Picked, 2);
    const QImage &keyed = form->Surface()->ScreenImage();
    // The ring lies in the gap left of the card, the pick over the card.
    const QRect card = PlaceRect(2);
    const QPoint ringBand = (card.topLeft() + QPoint(-3, card.height() / 2)) * ratio;
    QCOMPARE(QColor(keyed.pixel(ringBand)), QColor(Qt::yellow));
    QCOMPARE(QColor(mouseOnly.pixel(ringBand)), QColor::fromRgb(TableGreen));
    const QPoint inCard = (card.topLeft() + QPoint(35, 60)) * ratio;
    QVERIFY(keyed.pixel(inCard) != mouseOnly.pixel(inCard));

    // A mouse press hides both, though the pick stays in the game.
    const QPoint bareTable(600, 400);
    QTest::mouseClick(form->Surface(), Qt::RightButton, Qt::NoModifier, bareTable);
    QVERIFY(PaintedAfresh(*form));
    QCOMPARE(Selection.PickedRank, int(Queen));
    QCOMPARE(form->Surface()->ScreenImage(), mouseOnly);
}

void TestKeyboard::ringStandsOut_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("place");
    QTest::newRow("green table, ratio 1") << Look::Classic << 1.0 << 4;
    QTest::newRow("green table, ratio 2, the target") << Look::Classic << 2.0 << int(Places::Target);
    QTest::newRow("stone wall, ratio 1") << Look::Alternative << 1.0 << 7;
    QTest::newRow("stone wall, ratio 2, the deck") << Look::Alternative << 2.0 << int(Places::Deck);
}

// Every pixel that borders the ring, outside or inside, differs by at
// least 3:1 from the ring's band next to it.
void TestKeyboard::ringStandsOut()
{
    QFETCH(Look, look);
    QFETCH(qreal, ratio);
    QFETCH(int, place);

    ShowSample(look);
    form->Surface()->SetPixelRatio(ratio);
    QVERIFY(PaintNow(*form));
    const QImage bare = form->Surface()->ScreenImage();
    form->Surface()->SetFocusPlace(place);
    // A key that leaves the focus where it is brings the ring.
    QTest::keyClick(form->Surface(), Places::IsUpper(place) ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(form->Surface()->FocusPlace(), place);
    QVERIFY(PaintedAfresh(*form));
    const QImage ringed = form->Surface()->ScreenImage();

    // The pixels the ring covers: those that changed around the card.
    const QRect around = QRect(PlaceRect(place).topLeft() * ratio, PlaceRect(place).size() * ratio)
                             .adjusted(-int(8 * ratio), -int(8 * ratio), int(8 * ratio), int(8 * ratio));
    const auto inRing = [&](int x, int y) {
        return around.contains(x, y) && x >= 0 && y >= 0 && x < ringed.width() && y < ringed.height()
               && ringed.pixel(x, y) != bare.pixel(x, y)
               && !QRect(PlaceRect(place).topLeft() * ratio, PlaceRect(place).size() * ratio).contains(x, y);
    };
    int borders = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (!inRing(x, y))
                continue;
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint next(x + step.x(), y + step.y());
                if (inRing(next.x(), next.y()) || !ringed.rect().contains(next))
                    continue;
                ++borders;
                // The ring stands out where one of its bands, within the
                // ring's width of the neighbour, differs enough from it.
                const QRgb ground = ringed.pixel(next);
                const int reach = int(3 * ratio);
                bool standsOut = false;
                for (int dy = -reach; dy <= reach && !standsOut; ++dy)
                    for (int dx = -reach; dx <= reach && !standsOut; ++dx)
                        standsOut = inRing(x + dx, y + dy) && Contrast(ringed.pixel(x + dx, y + dy), ground) >= 3.0;
                if (!standsOut)
                    QFAIL(qPrintable(QStringLiteral("the ring at (%1, %2) beside %3 has no band of 3:1")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(ground).name())));
            }
        }
    }
    QVERIFY2(borders > 0, "no ring was drawn");
}

void TestKeyboard::focusComesBackAfterABox()
{
    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Arrangement table = SampleTable();
    table.DeckLeft = 0;
    Arrange(*form, table);
    ModalCloser closer;
    QTest::keyClick(form->Surface(), Qt::Key_D);   // the used-up deck: the loss box, then a new deal
    QCOMPARE(closer.Texts, QStringList{LossMessage});
    // The window's own focus, which its activation by the window manager
    // gives the keyboard to. (Activating it here would prove nothing: Qt
    // then gives the focus to the table, the one widget that takes it,
    // even when the game has dropped it; and the offscreen platform
    // activates nothing when a box closes.)
    QTRY_COMPARE(form->focusWidget(), form->Surface());
    QVERIFY(form->Surface()->hasFocus() || !form->isActiveWindow());
    QCOMPARE(CardsOf(*form).CardsInDeck(), 24);
}

void TestKeyboard::menuBarShowsTheKeyboardsItem()
{
    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *bar = form->findChild<QMenuBar *>();
    QVERIFY(bar);
    QTest::keyClick(form->Surface(), Qt::Key_Right);   // the ring on place 1
    QVERIFY(PaintedAfresh(*form));
    const QPoint ringBand = PlaceRect(1).topLeft() + QPoint(-3, 40);
    QCOMPARE(QColor(form->Surface()->ScreenImage().pixel(ringBand)), QColor(Qt::yellow));
    const QImage before = bar->grab().toImage();
    QTest::keyClick(form->Surface(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), bar->actions().value(0));
    const QRect first = bar->actionGeometry(bar->actions().value(0));
    const QImage keyed = bar->grab().toImage();
    QVERIFY2(keyed.copy(first) != before.copy(first), "the item the keyboard is on looks as before");
    // One focus mark at a time: the table's ring goes while the bar has the keyboard.
    QVERIFY(PaintedAfresh(*form));
    QCOMPARE(QColor(form->Surface()->ScreenImage().pixel(ringBand)), QColor::fromRgb(TableGreen));
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), form->Surface());
    QVERIFY(PaintedAfresh(*form));
    QCOMPARE(QColor(form->Surface()->ScreenImage().pixel(ringBand)), QColor(Qt::yellow));
}

// A screen reader's bridge holds each key until the reader has answered and
// then hands on a copy; the menu bar sees Alt's release as it comes. Alt
// pressed and released alone gives the bar the keyboard, and it keeps it,
// whether the copies come before the release or after it.
void TestKeyboard::altReachesTheBarPastALateBridge_data()
{
    QTest::addColumn<bool>("copiesAfterRelease");
    QTest::newRow("the reader answers before the release") << false;
    QTest::newRow("the reader answers after the release") << true;
}

void TestKeyboard::altReachesTheBarPastALateBridge()
{
    QFETCH(bool, copiesAfterRelease);

    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *bar = form->findChild<QMenuBar *>();
    QWindow *window = form->windowHandle();
    QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(form->Surface()->FocusPlace(), 1);
    {
        LateBridge bridge;
        QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        if (!copiesAfterRelease)
            bridge.HandOn();
        QTest::keyRelease(window, Qt::Key_Alt, Qt::AltModifier);
        bridge.HandOn();
    }
    QVERIFY2(bar->hasFocus(), "the menu bar does not have the keyboard after Alt");
    QCOMPARE(bar->activeAction(), bar->actions().value(0));
    // The next key goes to the bar, not to the table.
    QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(form->Surface()->FocusPlace(), 1);
    QCOMPARE(bar->activeAction(), bar->actions().value(1));
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), form->Surface());
}

// "Настройки" lies on the bar itself: chosen by keys, it used to leave the
// keyboard on the bar once its dialog had closed.
void TestKeyboard::focusComesBackAfterACommandOnTheBar()
{
    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *bar = form->findChild<QMenuBar *>();
    QTest::keyClick(form->Surface(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_VERIFY(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->activeAction()->text(), QStringLiteral("Настройки"));
    ModalCloser closer;
    QTest::keyClick(bar, Qt::Key_Return);
    QTRY_COMPARE(closer.Closed, 1);
    form->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), form->Surface());
}

// The ring goes while the menu bar has the keyboard and comes back with it;
// the rules a command of the bar has just drawn stay on the table.
void TestKeyboard::rulesStayWhenTheKeyboardComesBack()
{
    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->Surface(), Qt::Key_Right);   // the ring on place 1
    QVERIFY(PaintedAfresh(*form));
    auto *bar = form->findChild<QMenuBar *>();
    QTest::keyClick(form->Surface(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_VERIFY(bar->hasFocus());
    auto *rules = form->findChild<QAction *>(QStringLiteral("Rules"));
    QVERIFY(rules);
    rules->trigger();
    QTRY_COMPARE(QApplication::focusWidget(), form->Surface());
    ServePending();
    const QImage &screen = form->Surface()->ScreenImage();
    const QRect rulesText(20, 270, 740, 220);
    QVERIFY2(screen.copy(rulesText) != form->Surface()->ComposeFullPass().copy(rulesText),
             "the rules were wiped when the keyboard came back to the table");
    const QPoint ringBand = PlaceRect(1).topLeft() + QPoint(-3, 40);
    QCOMPARE(QColor(screen.pixel(ringBand)), QColor(Qt::yellow));
}

void TestKeyboard::dialogFocusFrameStandsOut_data()
{
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("ink");   // black or white, whichever stands out more
    QTest::newRow("the settings dialog's green") << QColor(0, 128, 0) << QColor(Qt::white);
    QTest::newRow("a light grey box") << QColor(239, 239, 239) << QColor(Qt::black);
    QTest::newRow("the About grey") << QColor(128, 128, 128) << QColor(Qt::black);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
}

void TestKeyboard::dialogFocusFrameStandsOut()
{
    QFETCH(QColor, ground);
    QFETCH(QColor, ink);

    QWidget control;
    FocusFrameStyle::Apply(control);
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, ground);
    control.setPalette(palette);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(ground);
    QStyleOptionFocusRect frame;
    frame.initFrom(&control);
    frame.rect = QRect(5, 5, 30, 20);
    {
        QPainter painter(&image);
        control.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, &control);
    }
    for (const QPoint at : {QPoint(5, 5), QPoint(6, 15), QPoint(20, 24), QPoint(34, 10)})
        QVERIFY2(QColor(image.pixel(at)) == ink, qPrintable(QStringLiteral("frame %1 on %2, expected %3")
                                                                 .arg(QColor(image.pixel(at)).name(), ground.name(),
                                                                      ink.name())));
    QCOMPARE(QColor(image.pixel(20, 15)), ground);   // only a frame
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
