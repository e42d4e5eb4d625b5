#include "CardNames.h"
#include "FocusFrameStyle.h"
#include "Startup.h"
#include "TableAccessible.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QMenuBar>
#include <QStyleOption>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace zalmer;

namespace {

// Upper pile i holds rank i of clubs, but pile 4 the ten of spades and
// pile 2 the queen of hearts; the lower piles: the ace of diamonds, the ten
// of hearts (the target) and the king of diamonds.
Arrangement SampleTable()
{
    Arrangement table;
    for (int i = 0; i < 9; ++i)
        table.Upper[i] = {Card(Clubs, i)};
    table.Upper[2] = {Card(Hearts, Queen)};
    table.Upper[4] = {Card(Spades, Ten)};
    table.Lower[0] = {Card(Diamonds, Ace)};
    table.Lower[1] = {Card(Hearts, Ten)};
    table.Lower[2] = {Card(Diamonds, King)};
    return table;
}

// A key as the tests press it: a Qt key, or a character of the Russian
// layout (whose key code is the character).
struct Press {
    int Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};
using Presses = QList<Press>;

void PressKeys(TForm1 &form, const Presses &presses)
{
    for (const Press &press : presses) {
        if (press.Key < 0x400) {
            QTest::keyClick(form.Surface(), Qt::Key(press.Key), press.Modifiers);
            continue;
        }
        // A letter of the Russian layout: Qt's key code is the letter.
        const QString text(QChar(char16_t(press.Key)));
        QKeyEvent down(QEvent::KeyPress, press.Key, press.Modifiers, text);
        QKeyEvent up(QEvent::KeyRelease, press.Key, press.Modifiers, text);
        QApplication::sendEvent(form.Surface(), &down);
        QApplication::sendEvent(form.Surface(), &up);
    }
}

void ClickPlaces(TForm1 &form, const QList<int> &places)
{
    for (const int place : places) {
        const QPoint at = PlaceCentre(place);
        QTest::mouseClick(form.Surface(), Qt::LeftButton, Qt::NoModifier, at);
    }
}

} // namespace
Q_DECLARE_METATYPE(Presses)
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

// Collects what the table tells screen readers.
struct Told {
    int Type;
    int Child;
    QString Name;
};
QList<Told> told;

void Listen(QAccessibleEvent *event)
{
    QAccessibleInterface *about = event->accessibleInterface();
    QAccessibleInterface *parent = about ? about->parent() : nullptr;
    const int child = parent ? parent->indexOfChild(about) : -1;
    told.append({int(event->type()), child, about ? about->text(QAccessible::Name) : QString()});
}

} // namespace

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
    void ringAndPickShownOnlyForTheKeyboard_data();
    void ringAndPickShownOnlyForTheKeyboard();
    void ringStandsOut_data();
    void ringStandsOut();
    void focusComesBackAfterABox();
    void menuBarShowsTheKeyboardsItem();
    void focusComesBackAfterACommandOnTheBar();

    void namesTellWhatLiesThere();
    void statesAndRectangles();
    void actionsAreTold_data();
    void actionsAreTold();
    void paintedWordsAreText();
    void cardNames_data();
    void cardNames();
    void dialogFocusFrameStandsOut_data();
    void dialogFocusFrameStandsOut();

private:
    std::unique_ptr<TForm1> form;
    void ShowSample(Look look = Look::Classic);
};

void TestKeyboard::init()
{
    told.clear();
    Selection = TSelection{};
}

void TestKeyboard::cleanup()
{
    form.reset();
    TableAccessible::SetListener(nullptr);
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
    QTest::newRow("Tab deals three") << Presses{{Qt::Key_Tab}} << QList<int>{deck};
    QTest::newRow("D deals, and so does В") << Presses{{Qt::Key_D}, {0x0412}} << QList<int>{deck, deck};
    QTest::newRow("Space on the focused place")
        << Presses{{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Space}} << QList<int>{2};
    QTest::newRow("Enter on the target after arrows")
        << Presses{{Qt::Key_5}, {Qt::Key_Down}, {Qt::Key_Left}, {Qt::Key_Return}}
        << QList<int>{4, target};
    QTest::newRow("keypad Enter on a lower side pile keeps the pick")
        << Presses{{Qt::Key_5}, {Qt::Key_Down}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Up}, {Qt::Key_Up}}
        << QList<int>{4, target + 1};
    QTest::newRow("pick survives a deal") << Presses{{Qt::Key_2}, {Qt::Key_Tab}, {Qt::Key_0}}
                                          << QList<int>{1, deck, target};
    QTest::newRow("an empty pile picks nothing")
        << Presses{{Qt::Key_5}, {Qt::Key_0}, {Qt::Key_5}, {Qt::Key_0}} << QList<int>{4, target, 4, target};
}

void TestKeyboard::keysPlayAsClicks()
{
    QFETCH(Presses, keys);
    QFETCH(QList<int>, clicks);

    ShowSample();
    const GameState fresh = StateOf(*form);
    PressKeys(*form, keys);
    const GameState byKeys = StateOf(*form);

    Selection = TSelection{};
    ShowSample();
    ClickPlaces(*form, clicks);
    const GameState byMouse = StateOf(*form);

    QVERIFY2(!(fresh == byMouse), "the row changes nothing, so it proves nothing");
    QVERIFY2(byKeys == byMouse, "the keys did not play as the clicks do");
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

    QTest::keyClick(form->Surface(), Qt::Key_3);   // picks the queen on pile 2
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
    QTest::keyClick(form->Surface(), Qt::Key_Tab);   // the used-up deck: the loss box, then a new deal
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
    const QImage before = bar->grab().toImage();
    QTest::keyClick(form->Surface(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), bar->actions().value(0));
    const QRect first = bar->actionGeometry(bar->actions().value(0));
    const QImage keyed = bar->grab().toImage();
    QVERIFY2(keyed.copy(first) != before.copy(first), "the item the keyboard is on looks as before");
    QTest::keyClick(bar, Qt::Key_Escape);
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

// ---- Screen readers -------------------------------------------------------------

void TestKeyboard::namesTellWhatLiesThere()
{
    ShowSample();
    Arrangement table = SampleTable();
    table.Upper[6].clear();
    table.Upper[1] = {Card(Diamonds, Six)};
    table.Upper[3] = {Card(Spades, Ace)};
    Arrange(*form, table);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(form->Surface());
    QVERIFY(access);
    QCOMPARE(access->childCount(), Places::Count);
    const QStringList expected{
        "Туз треф",  "Шестёрка бубен", "Дама червей",    "Туз пик",        "Десятка пик", "Девятка треф",
        "Пусто",     "Семёрка треф",   "Шестёрка треф",  "Колода: 24 карты", "Туз бубен", "Десятка червей",
        "Король бубен"};
    for (int place = 0; place < Places::Count; ++place)
        QCOMPARE(access->child(place)->text(QAccessible::Name), expected[place]);
    QVERIFY(access->child(Places::Target)->text(QAccessible::Description).contains("средняя"));
    QCOMPARE(access->child(4)->text(QAccessible::Description), QStringLiteral("Верхний ряд, место 5 из 9"));

    table.DeckLeft = 0;
    Arrange(*form, table);
    QCOMPARE(access->child(Places::Deck)->text(QAccessible::Name), QStringLiteral("Колода пуста"));
}

void TestKeyboard::statesAndRectangles()
{
    // Where each place's card lies on the table: the upper row, the deck,
    // then the lower row.
    const QPoint TopLefts[Places::Count] = {{25, 25},   {106, 25},  {187, 25},  {268, 25}, {349, 25},
                                            {430, 25},  {511, 25},  {592, 25},  {673, 25}, {25, 141},
                                            {106, 141}, {187, 141}, {268, 141}};
    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(form->Surface());
    QTest::keyClick(form->Surface(), Qt::Key_4);
    for (int place = 0; place < Places::Count; ++place) {
        QAccessibleInterface *child = access->child(place);
        QCOMPARE(child->state().focused, place == 3);
        QCOMPARE(child->state().selected, place == 3);
        QCOMPARE(child->rect(), QRect(form->Surface()->mapToGlobal(TopLefts[place]), QSize(71, 96)));
        QCOMPARE(access->childAt(child->rect().center().x(), child->rect().center().y()), child);
        QCOMPARE(access->indexOfChild(child), place);
    }
    QCOMPARE(access->focusChild(), access->child(3));
}

void TestKeyboard::actionsAreTold_data()
{
    QTest::addColumn<Presses>("keys");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inPlace");     // the focus stayed: the announcer says it
    QTest::addColumn<int>("selection");    // the selection event told for the place, or 0

    const int target = Places::Target;
    const int add = QAccessible::SelectionAdd;
    const int remove = QAccessible::SelectionRemove;
    QTest::newRow("a pick") << Presses{{Qt::Key_3}} << 2 << "Дама червей. Выбрана" << false << add;
    QTest::newRow("a pick moves the focus to the first pile")
        << Presses{{Qt::Key_Right}, {Qt::Key_1}} << 0 << "Туз треф. Выбрана" << false << add;
    QTest::newRow("a move") << Presses{{Qt::Key_5}, {Qt::Key_0}} << target
                            << "Десятка пик. Переложена сюда с места 5 верхнего ряда; там осталось 8 карт" << false
                            << 0;
    QTest::newRow("no match") << Presses{{Qt::Key_2}, {Qt::Key_0}} << target
                              << "Десятка червей. Не совпадает по достоинству: король и десятка. Выбор снят" << false
                              << 0;
    QTest::newRow("nothing picked") << Presses{{Qt::Key_0}} << target
                                    << "Десятка червей. Сначала выберите карту верхнего ряда" << false << 0;
    // The sample deck lies in its fixed order: entries 12.. are the spades
    // from the jack down.
    QTest::newRow("three new cards") << Presses{{Qt::Key_Tab}} << int(Places::Deck)
                                     << "Колода: 21 карта. Открыты: Валет пик, Десятка пик, Девятка пик" << false << 0;
    QTest::newRow("three more, the focus in place")
        << Presses{{Qt::Key_Tab}, {Qt::Key_Tab}} << int(Places::Deck)
        << "Колода: 18 карт. Открыты: Восьмёрка пик, Семёрка пик, Шестёрка пик" << true << 0;
    QTest::newRow("the pick dropped in place") << Presses{{Qt::Key_3}, {Qt::Key_Escape}} << 2
                                               << "Дама червей. Выбор снят" << true << remove;
    QTest::newRow("a new deal in place") << Presses{{Qt::Key_F2}} << 0 << "" << true << 0;
}

void TestKeyboard::actionsAreTold()
{
    QFETCH(Presses, keys);
    QFETCH(int, place);
    QFETCH(QString, name);
    QFETCH(bool, inPlace);
    QFETCH(int, selection);

    ShowSample();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TableAccessible::SetListener(Listen);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(form->Surface());
    form->Surface()->TellChanges();   // what a reader knows before the keys
    told.clear();
    PressKeys(*form, keys);

    QCOMPARE(form->Surface()->FocusPlace(), place);
    const QString said = access->child(place)->text(QAccessible::Name);
    if (name.isEmpty())
        QVERIFY2(said.endsWith(QStringLiteral(". Новая раскладка")), qPrintable(said));
    else
        QCOMPARE(said, name);
    const auto toldAbout = [](int type, int child, const QString &text) {
        return std::any_of(told.begin(), told.end(), [&](const Told &event) {
            return event.Type == type && event.Child == child && event.Name == text;
        });
    };
    QVERIFY2(toldAbout(QAccessible::NameChanged, place, said), "no name change told for the focused place");
    const auto toldOfType = [](int type, const std::function<bool(const Told &)> &also) {
        return std::any_of(told.begin(), told.end(), [&](const Told &event) { return event.Type == type && also(event); });
    };
    if (!inPlace)   // the focus moved there
        QVERIFY2(toldOfType(QAccessible::Focus, [&](const Told &event) { return event.Child == place; }),
                 "the focus on the place was not told");
    // Where the focus stays, the announcer shows with the place's new name.
    QCOMPARE(toldOfType(QAccessible::ObjectShow, [&](const Told &event) { return event.Name == said; }), inPlace);
    if (selection)
        QVERIFY2(toldOfType(selection, [&](const Told &event) { return event.Child == place; }),
                 "the change of the pick was not told");
}

void TestKeyboard::paintedWordsAreText()
{
    ShowSample();
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(form->Surface());
    QAccessibleTextInterface *text = access->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 0);

    form->RulesClick(nullptr);
    const QString rules = text->text(0, text->characterCount());
    QVERIFY(rules.startsWith(RulesTitle + QLatin1Char('\n') + RulesText[0]));
    QVERIFY(rules.endsWith(RulesText[8]));

    // A repaint from the game state wipes the rules, and their words go too.
    QTest::keyClick(form->Surface(), Qt::Key_Right);
    QVERIFY(PaintedAfresh(*form));
    QCOMPARE(text->characterCount(), 0);

    ClockText = QStringLiteral("05.03.2006 г. 09:07");
    ClockOff = false;
    form->Repaint();
    QCOMPARE(text->text(0, text->characterCount()), ClockText);
    ClockOff = true;
    form->Repaint();
    QCOMPARE(text->characterCount(), 0);
}

void TestKeyboard::cardNames_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("words");
    QTest::newRow("1") << 1 << "1 карта";
    QTest::newRow("3") << 3 << "3 карты";
    QTest::newRow("0") << 0 << "0 карт";
    QTest::newRow("11") << 11 << "11 карт";
    QTest::newRow("12") << 12 << "12 карт";
    QTest::newRow("21") << 21 << "21 карта";
    QTest::newRow("24") << 24 << "24 карты";
}

void TestKeyboard::cardNames()
{
    QFETCH(int, count);
    QFETCH(QString, words);
    QCOMPARE(CountOfCards(count), words);
    QCOMPARE(CardName(Images::Face(Hearts, Queen)), QStringLiteral("Дама червей"));
    QCOMPARE(CardName(Images::Face(Diamonds, Six)), QStringLiteral("Шестёрка бубен"));
    QCOMPARE(CardName(Images::Face(Spades, Ace)), QStringLiteral("Туз пик"));
    QCOMPARE(CardName(Images::Face(Clubs, Eight)), QStringLiteral("Восьмёрка треф"));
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
