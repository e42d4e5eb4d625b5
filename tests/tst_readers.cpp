// The table as screen readers and assistive tools reach it: the places and
// their names, states and rectangles, the messages that tell results, the
// press action, the painted words, and the places going with the table.
// The tests watch the events Qt really sends, through its update handler.

#include "BusFailures.h"
#include "Startup.h"
#include "TableAccessible.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace zalmer;

namespace {

// An event as a reader saw it when it came, and the object it came from,
// to be read again later as a late reader would.
struct SeenEvent {
    QAccessible::Event Type;
    int Place;          // the table's child it is about, or -1
    QAccessible::Role Role;
    QString Name;
    QAccessible::Id Object;
};
QList<SeenEvent> seen;

void Watch(QAccessibleEvent *event)
{
    QAccessibleInterface *about = event->accessibleInterface();
    QAccessibleInterface *parent = about ? about->parent() : nullptr;
    const bool place = dynamic_cast<TableAccessible *>(parent) != nullptr;
    seen.append({event->type(), place ? parent->indexOfChild(about) : -1,
                 about ? about->role() : QAccessible::NoRole, about ? about->text(QAccessible::Name) : QString(),
                 about ? QAccessible::uniqueId(about) : 0});
}

// The messages told, in order.
QStringList Messages()
{
    QStringList said;
    for (const SeenEvent &event : seen)
        if (event.Type == QAccessible::ObjectShow && event.Role == QAccessible::Notification)
            said << event.Name;
    return said;
}

} // namespace

class TestReaders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placesShowWhatLiesThere();
    void statesAndRectangles();
    void resultsAreMessages_data();
    void resultsAreMessages();
    void quickKeysKeepEveryMessage();
    void focusIsTold();
    void clicksAreTold();
    void slowReaderHearsEverything();
    void pressActionPlaysAsSpace_data();
    void pressActionPlaysAsSpace();
    void paintedWordsAreText();
    void boxBlocksEveryInput_data();
    void boxBlocksEveryInput();
    void heldKeysAndBurstsKeepEveryMessage();
    void changesAreToldFromTheFocusedPlace();
    void firstFocusTellsTheDeal();
    void theEndIsToldBeforeItsBox_data();
    void theEndIsToldBeforeItsBox();
    void edgeOfARowIsTold();
    void settingsAreTold_data();
    void settingsAreTold();
    void menuPressReturnsBeforeTheBox_data();
    void menuPressReturnsBeforeTheBox();
    void placesGoWithTheTable();

private:
    std::unique_ptr<TForm1> form;
    QAccessibleInterface *table = nullptr;
    void ShowSample();
};

void TestReaders::initTestCase()
{
    PrepareApplication();
    QAccessible::installUpdateHandler(Watch);
    // Qt's bridge switches on once it has reached the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
}

void TestReaders::init()
{
    seen.clear();
    Selection = TSelection{};
}

void TestReaders::cleanup()
{
    form.reset();
}

void TestReaders::ShowSample()
{
    form = std::make_unique<TForm1>();
    QVERIFY(ShowTable(*form));
    CardsOf(*form).InitDeck();   // the deck in its fixed order
    Arrange(*form, SampleTable());
    QVERIFY(PaintNow(*form));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    table = QAccessible::queryAccessibleInterface(form->Surface());
    QVERIFY(table);
    ServePending();   // the first deal told as the window took the focus
    seen.clear();
}

void TestReaders::placesShowWhatLiesThere()
{
    ShowSample();
    Arrangement arranged = SampleTable();
    arranged.Upper[6].clear();
    arranged.Upper[1] = {Card(Diamonds, Six)};
    Arrange(*form, arranged);
    QCOMPARE(table->childCount(), Places::Count);
    const QStringList expected{"Туз треф",      "Шестёрка бубен",   "Дама червей",    "Валет треф",
                               "Десятка пик",   "Девятка треф",     "Место 7 пусто",  "Семёрка треф",
                               "Шестёрка треф", "Колода: 24 карты", "Туз бубен",      "Десятка червей",
                               "Король бубен"};
    for (int place = 0; place < Places::Count; ++place) {
        QCOMPARE(table->child(place)->text(QAccessible::Name), expected[place]);
        QCOMPARE(table->child(place)->role(), QAccessible::Button);
    }
    QCOMPARE(table->child(Places::Target)->text(QAccessible::Description), QStringLiteral("средняя стопка"));
    QCOMPARE(table->child(4)->text(QAccessible::Description), QStringLiteral("место 5"));

    // The pick shows in the name, and the name says nothing else.
    PressKeys(form->Surface(), {{Qt::Key_3}, {Qt::Key_Right}});
    QCOMPARE(table->child(2)->text(QAccessible::Name), QStringLiteral("Дама червей, выбрана"));
    arranged.DeckLeft = 0;
    Arrange(*form, arranged);
    QCOMPARE(table->child(Places::Deck)->text(QAccessible::Name),
             QStringLiteral("Колода пуста: нажатие на неё закончит игру"));
}

void TestReaders::statesAndRectangles()
{
    ShowSample();
    PressKeys(form->Surface(), {{Qt::Key_4}, {Qt::Key_End}});
    for (int place = 0; place < Places::Count; ++place) {
        QAccessibleInterface *child = table->child(place);
        QCOMPARE(child->state().focused, place == 8);
        QCOMPARE(child->state().selected, place == 3);
        QCOMPARE(child->state().selectable, place < 9);
        QCOMPARE(table->indexOfChild(child), place);
    }
    // The rectangles on the screen: the table's cards, 71 × 96 each.
    const QPoint origin = form->Surface()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(table->child(0)->rect(), QRect(origin + QPoint(25, 25), QSize(71, 96)));
    QCOMPARE(table->child(8)->rect(), QRect(origin + QPoint(673, 25), QSize(71, 96)));
    QCOMPARE(table->child(Places::Deck)->rect(), QRect(origin + QPoint(25, 141), QSize(71, 96)));
    QCOMPARE(table->child(Places::Target)->rect(), QRect(origin + QPoint(187, 141), QSize(71, 96)));
    QCOMPARE(table->childAt(origin.x() + 200, origin.y() + 150), table->child(Places::Target));
    QCOMPARE(table->childAt(origin.x() + 100, origin.y() + 60), nullptr);   // a gap
    QCOMPARE(table->focusChild(), table->child(8));
}

void TestReaders::resultsAreMessages_data()
{
    QTest::addColumn<Presses>("keys");
    QTest::addColumn<QString>("message");   // the last one told

    const QString help = QStringLiteral(
        "Цель — убрать весь верхний ряд: его карту кладут на среднюю стопку, если достоинства совпадают, "
        "масть не важна. Клавиши.");
    QTest::newRow("a pick") << Presses{{Qt::Key_3}} << "Выбрана дама червей";
    QTest::newRow("a move") << Presses{{Qt::Key_5}, {Qt::Key_0}}
                            << "Десятка пик переложена; в верхнем ряду осталось 8 карт";
    QTest::newRow("no match") << Presses{{Qt::Key_2}, {Qt::Key_T}} << "Не совпадает: король и десятка. Выбор снят";
    QTest::newRow("Escape names the card dropped, wherever the focus is")
        << Presses{{Qt::Key_3}, {Qt::Key_End}, {Qt::Key_Escape}} << "Выбор снят: дама червей";
    QTest::newRow("three new cards")
        << Presses{{Qt::Key_D}} << "Сдано: на средней десятка пик. Подходит место 5. В колоде осталась 21 карта";
    QTest::newRow("Space on the focused place")
        << Presses{{Qt::Key_Right}, {Qt::Key_Space}} << "Выбран король треф";
    QTest::newRow("R reads the table")
        << Presses{{Qt::Key_5}, {Qt::Key_R}}
        << "Верхний ряд: 1 туз треф, 2 король треф, 3 дама червей, 4 валет треф, 5 десятка пик, 6 девятка треф, "
           "7 восьмёрка треф, 8 семёрка треф, 9 шестёрка треф. Средняя стопка: десятка червей. Левая: туз бубен. "
           "Правая: король бубен. В колоде 24 карты. Выбрана десятка пик";
    QTest::newRow("К in the Russian layout too") << Presses{{0x041a}} << "";
    QTest::newRow("C: the clock is off") << Presses{{Qt::Key_C}} << "Часы выключены";
    QTest::newRow("H tells the keys") << Presses{{Qt::Key_H}} << help;
    QTest::newRow("? tells the keys") << Presses{{Qt::Key_Question, Qt::ShiftModifier}} << help;
    QTest::newRow("Р tells the keys") << Presses{{0x0420}} << help;
    QTest::newRow("L repeats the last") << Presses{{Qt::Key_3}, {Qt::Key_Right}, {Qt::Key_L}}
                                        << "Выбрана дама червей";
}

void TestReaders::resultsAreMessages()
{
    QFETCH(Presses, keys);
    QFETCH(QString, message);

    ShowSample();
    QStringList namesBefore;
    PressKeys(form->Surface(), keys);
    const QStringList said = Messages();
    QVERIFY2(!said.isEmpty(), "nothing was told");
    if (message.isEmpty())   // the same as the Latin key
        QVERIFY(said.last().startsWith(QStringLiteral("Верхний ряд: 1 туз треф")));
    else if (message.endsWith(QLatin1Char('.')))
        QVERIFY2(said.last().startsWith(message), qPrintable(said.last()));
    else
        QCOMPARE(said.last(), message);
    // The focused place's name is only what lies there.
    const QString focused = table->focusChild()->text(QAccessible::Name);
    QVERIFY2(!focused.contains(said.last()), qPrintable(focused));
}

// Keys typed faster than a reader reads: every result is told, each as its
// own object, which still says it when the reader comes to it.
void TestReaders::quickKeysKeepEveryMessage()
{
    ShowSample();
    PressKeys(form->Surface(), {{Qt::Key_5}, {Qt::Key_0}, {Qt::Key_3}, {Qt::Key_D}, {Qt::Key_Escape}});
    const QStringList expected{"Выбрана десятка пик", "Десятка пик переложена; в верхнем ряду осталось 8 карт",
                               "Выбрана дама червей",
                               "Сдано: на средней десятка пик. Ничего не подходит. В колоде осталась 21 карта",
                               "Выбор снят: дама червей"};
    QCOMPARE(Messages(), expected);
    QStringList readLate;
    for (const SeenEvent &event : seen)
        if (event.Type == QAccessible::ObjectShow && event.Role == QAccessible::Notification)
            readLate << QAccessible::accessibleInterface(event.Object)->text(QAccessible::Name);
    QCOMPARE(readLate, expected);
}

void TestReaders::focusIsTold()
{
    ShowSample();
    PressKeys(form->Surface(), {{Qt::Key_Right}, {Qt::Key_Tab}});
    QStringList focused;
    for (const SeenEvent &event : seen)
        if (event.Type == QAccessible::Focus)
            focused << QStringLiteral("%1 %2").arg(event.Place).arg(event.Name);
    QCOMPARE(focused, (QStringList{"1 Король треф", "10 Туз бубен"}));
    // A key that plays a place leaves the focus where it is.
    seen.clear();
    PressKeys(form->Surface(), {{Qt::Key_7}, {Qt::Key_D}});
    for (const SeenEvent &event : seen)
        QVERIFY(event.Type != QAccessible::Focus);
    QCOMPARE(form->Surface()->FocusPlace(), int(Places::LowerLeft));
}

// A player who uses the mouse with a screen reader hears the same results;
// a release in no place plays nothing and says nothing.
void TestReaders::clicksAreTold()
{
    ShowSample();
    QTest::mouseClick(form->Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));   // a gap
    QTest::mouseClick(form->Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 72));    // the ace of clubs
    QTest::mouseClick(form->Surface(), Qt::RightButton, Qt::NoModifier, QPoint(222, 189)); // the middle pile
    QTest::mouseClick(form->Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(222, 189));
    QCOMPARE(Messages(), (QStringList{"Выбран туз треф", "Не совпадает: туз и десятка. Выбор снят"}));
}

// The watch asks the bus itself, now and then, while the bridge is active:
// a bus that answers is no failure, whatever a slow screen reader does with
// the keys, and the results are told as before.
void TestReaders::slowReaderHearsEverything()
{
    WatchAccessibilityBus();
    ShowSample();
    PressKeys(form->Surface(), {{Qt::Key_5}, {Qt::Key_0}});
    QTRY_COMPARE_WITH_TIMEOUT(Messages(), (QStringList{"Выбрана десятка пик", "Десятка пик переложена; в верхнем ряду осталось 8 карт"}), 2000);
    QTest::qWait(1500);   // longer than one question and its deadline
    QVERIFY(!AccessibilityBusFailing());
}

void TestReaders::pressActionPlaysAsSpace_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<Presses>("before");   // keys first
    QTest::addColumn<QString>("message");
    const int target = Places::Target;
    QTest::newRow("the deck deals three")
        << int(Places::Deck) << Presses{}
        << "Сдано: на средней десятка пик. Подходит место 5. В колоде осталась 21 карта";
    QTest::newRow("an upper card is picked") << 2 << Presses{} << "Выбрана дама червей";
    QTest::newRow("the middle pile takes the pick")
        << target << Presses{{Qt::Key_5}} << "Десятка пик переложена; в верхнем ряду осталось 8 карт";
}

void TestReaders::pressActionPlaysAsSpace()
{
    QFETCH(int, place);
    QFETCH(Presses, before);
    QFETCH(QString, message);

    ShowSample();
    PressKeys(form->Surface(), before);
    const TTable tableBefore = CardsOf(*form).Table;
    const int deckBefore = CardsOf(*form).CardsInDeck();
    QAccessibleActionInterface *press = table->child(place)->actionInterface();
    QVERIFY2(press, "the place offers no action");
    QCOMPARE(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    seen.clear();
    press->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(Messages(), QStringList{message});
    if (place == Places::Deck)
        QCOMPARE(CardsOf(*form).CardsInDeck(), deckBefore - 3);
    else if (place == Places::Target)
        QCOMPARE(form->PileImage(LowerRow, 1), Images::Face(Spades, Ten));
    else
        QCOMPARE(Selection.PickedRank, int(Queen));
    QVERIFY(!(CardsOf(*form).Table == tableBefore) || place != Places::Deck);
}

void TestReaders::paintedWordsAreText()
{
    ShowSample();
    QAccessibleTextInterface *text = table->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 0);

    form->RulesClick(nullptr);
    const QString rules = text->text(0, text->characterCount());
    QVERIFY(rules.startsWith(RulesTitle + QLatin1Char('\n') + RulesText[0]));
    QVERIFY(rules.endsWith(RulesText[8]));
    // The rules are read out as they appear.
    QVERIFY2(Messages().value(0).startsWith(QStringLiteral("Правила игры. Пасьянс сходится чрезвычайно редко.")),
             qPrintable(Messages().value(0)));
    // Each character has its box where it is painted: the title from
    // (400, 200), the first line of the rules from (20, 270).
    const QPoint origin = form->Surface()->mapToGlobal(QPoint(0, 0));
    const QRect first = text->characterRect(0);
    QCOMPARE(first.topLeft(), origin + QPoint(400, 200));
    QVERIFY(first.width() > 5 && first.height() > 10);
    const int line = int(RulesTitle.size()) + 1;
    QCOMPARE(text->characterRect(line).topLeft(), origin + QPoint(20, 270));
    const QRect fifth = text->characterRect(line + 4);
    QVERIFY(fifth.left() > text->characterRect(line + 3).left());
    QCOMPARE(text->offsetAtPoint(fifth.center()), line + 4);
    QCOMPARE(text->offsetAtPoint(origin + QPoint(700, 20)), -1);

    // A repaint from the game state wipes the rules, and their words go too.
    QTest::keyClick(form->Surface(), Qt::Key_Right);
    QVERIFY(PaintedAfresh(*form));
    QCOMPARE(text->characterCount(), 0);

    ClockText = QStringLiteral("05.03.2006 г. 09:07");
    ClockOff = false;
    form->Repaint();
    QCOMPARE(text->text(0, text->characterCount()), ClockText);
    QCOMPARE(text->characterRect(0).topLeft(),
             origin + QPoint(form->Surface()->width() - 150, form->Surface()->height() - 25));
    QTest::keyClick(form->Surface(), Qt::Key_C);
    QCOMPARE(Messages().last(), QStringLiteral("Часы: 05.03.2006 г. 09:07"));
    ClockOff = true;
    form->Repaint();
    QCOMPARE(text->characterCount(), 0);
}

// While a box or a dialog is open over the table, nothing reaches the game:
// a storm of press actions on the places, the menu's commands triggered
// past the box (an assistive tool can) and keys sent straight to the table
// change nothing and open no second box; the places read as disabled. The
// box closed, a loss or a win deals once and tells it once.
void TestReaders::boxBlocksEveryInput_data()
{
    QTest::addColumn<QString>("opens");   // "deck", "win", or the name of a menu command
    QTest::addColumn<bool>("dealsAfter");
    QTest::newRow("the loss box") << "deck" << true;
    QTest::newRow("the win box") << "win" << true;
    QTest::newRow("the settings dialog") << "Nastrojki" << false;
    QTest::newRow("the About box") << "Autor" << false;
}

void TestReaders::boxBlocksEveryInput()
{
    QFETCH(QString, opens);
    QFETCH(bool, dealsAfter);

    ShowSample();
    Arrangement arranged = SampleTable();
    if (opens == QLatin1String("deck")) {
        arranged.DeckLeft = 0;
    } else if (opens == QLatin1String("win")) {
        for (int pile = 0; pile < 9; ++pile)
            if (pile != 4)
                arranged.Upper[pile].clear();   // the ten of spades alone, over the ten of hearts
    }
    Arrange(*form, arranged);
    const int dealsBefore = form->Surface()->Game().Deals;

    struct InTheBox {
        QStringList faults;
        int storms = 0;
        bool busy = false;
    } box;
    QTimer storm;
    storm.setInterval(10);
    QObject::connect(&storm, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (box.busy || !modal || !modal->isVisible())
            return;
        box.busy = true;
        const GameView before = form->Surface()->Game();
        for (int place = 0; place < Places::Count; ++place)
            if (!table->child(place)->state().disabled)
                box.faults << QStringLiteral("place %1 reads as enabled").arg(place);
        for (int round = 0; round < 100; ++round) {
            for (const int place : {int(Places::Deck), 0, 4, int(Places::Target)})
                table->child(place)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            for (const char *command : {"mnuNew_Game", "Nastrojki", "Rules", "Autor"})
                form->findChild<QAction *>(QLatin1String(command))->trigger();
            PressKeys(form->Surface(), {{Qt::Key_D}, {Qt::Key_5}, {Qt::Key_F2}});
            QCoreApplication::processEvents();
        }
        ServePending();
        if (QApplication::activeModalWidget() != modal)
            box.faults << QStringLiteral("another box opened over the first");
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += window != form.get() && window->isVisible() && window->isWindow() && window->isModal();
        if (shown != 1)
            box.faults << QStringLiteral("%1 boxes shown").arg(shown);
        if (!(form->Surface()->Game() == before))
            box.faults << QStringLiteral("the game changed under the box");
        ++box.storms;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        box.busy = false;
    });
    storm.start();
    if (opens == QLatin1String("deck")) {
        table->child(Places::Deck)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else if (opens == QLatin1String("win")) {
        PressKeys(form->Surface(), {{Qt::Key_5}, {Qt::Key_0}});
    } else {
        form->findChild<QAction *>(opens)->trigger();
    }
    QTRY_COMPARE(box.storms, 1);
    ServePending();
    storm.stop();
    QVERIFY2(box.faults.isEmpty(), qPrintable(box.faults.join(QStringLiteral("; "))));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(form->Surface()->Game().Deals, dealsBefore + (dealsAfter ? 1 : 0));
    for (int place = 0; place < Places::Count; ++place)
        QVERIFY(!table->child(place)->state().disabled);
    const QStringList deals = Messages().filter(QRegularExpression(QStringLiteral("^Новая раскладка")));
    QCOMPARE(deals.size(), dealsAfter ? 1 : 0);
    // Readers heard the focused place become disabled and enabled again;
    // the others read so when asked.
    QStringList stateChanges;
    for (const SeenEvent &event : seen)
        if (event.Type == QAccessible::StateChanged && event.Place >= 0)
            stateChanges << QString::number(event.Place);
    const QString focused = QString::number(form->Surface()->FocusPlace());
    QCOMPARE(stateChanges, (QStringList{focused, focused}));
}

// A held key acts once; the message objects of a burst of thirty keys all
// stay for a late reader; a storm of messages keeps a bounded few.
void TestReaders::heldKeysAndBurstsKeepEveryMessage()
{
    ShowSample();
    const int deck = CardsOf(*form).CardsInDeck();
    // Through the window, where the keyboard's repeat is told from a press.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::sendEvent(form->windowHandle(), &first);
    for (int repeat = 0; repeat < 20; ++repeat) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"), true);
        QApplication::sendEvent(form->windowHandle(), &held);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::sendEvent(form->windowHandle(), &up);
    QCOMPARE(CardsOf(*form).CardsInDeck(), deck - 3);
    QCOMPARE(Messages().size(), 1);

    seen.clear();
    for (int press = 0; press < 30; ++press)
        PressKeys(form->Surface(), {{Qt::Key_C}});
    ServePending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // what the burst let go of is gone
    QCOMPARE(Messages().size(), 30);
    // One event each, that it shows: a reader that falls behind drops such
    // events once its queue is long, and every other event lengthens it.
    int aboutMessages = 0;
    for (const SeenEvent &event : seen)
        aboutMessages += event.Role == QAccessible::Notification;
    QCOMPARE(aboutMessages, 30);
    for (const SeenEvent &event : seen)
        if (event.Type == QAccessible::ObjectShow && event.Role == QAccessible::Notification) {
            QAccessibleInterface *late = QAccessible::accessibleInterface(event.Object);
            QVERIFY2(late && late->text(QAccessible::Name) == QStringLiteral("Часы выключены"),
                     "a message of the burst was gone before a reader came to it");
        }

    for (int press = 0; press < 1000; ++press)
        PressKeys(form->Surface(), {{Qt::Key_C}});
    ServePending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto *bar = form->findChild<QWidget *>(QStringLiteral("Messages"));
    QVERIFY(bar);
    QVERIFY2(bar->children().size() <= 128, qPrintable(QString::number(bar->children().size())));
}

// Name and selection changes come from the focused place only: readers take
// them from nowhere else, and each one more makes a slow reader drop
// messages. The others read right when asked.
void TestReaders::changesAreToldFromTheFocusedPlace()
{
    ShowSample();
    const auto changesOf = [] {
        QStringList changes;
        for (const SeenEvent &event : seen)
            if (event.Place >= 0 && event.Type != QAccessible::Focus)
                changes << QStringLiteral("%1 %2").arg(event.Place).arg(int(event.Type), 0, 16);
        return changes;
    };
    PressKeys(form->Surface(), {{Qt::Key_3}, {Qt::Key_5}, {Qt::Key_0}, {Qt::Key_D}});   // the focus stays on place 0
    QCOMPARE(changesOf(), QStringList());
    QCOMPARE(table->child(4)->text(QAccessible::Name), QStringLiteral("Место 5 пусто"));
    QCOMPARE(table->child(Places::Target)->text(QAccessible::Name), QStringLiteral("Десятка пик"));

    PressKeys(form->Surface(), {{Qt::Key_Space}});   // picks the focused ace of clubs
    const QStringList expected{QStringLiteral("0 %1").arg(int(QAccessible::NameChanged), 0, 16),
                               QStringLiteral("0 %1").arg(int(QAccessible::SelectionAdd), 0, 16)};
    QCOMPARE(changesOf(), expected);
    QVERIFY(table->child(0)->state().selected);
}

// The first focus of the window tells the deal and, once, that H tells the keys.
void TestReaders::firstFocusTellsTheDeal()
{
    form = std::make_unique<TForm1>();
    QVERIFY(ShowTable(*form));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QString first = Speech::FirstDeal(form->Surface()->Game());
    QTRY_COMPARE(Messages().filter(QStringLiteral("H — клавиши")), QStringList{first});
    // The focus back from the menu bar: the focused place, not the deal again.
    seen.clear();
    form->menuBar()->setFocus();
    form->Surface()->setFocus();
    ServePending();
    QVERIFY2(Messages().isEmpty(), qPrintable(Messages().join(QLatin1Char('|'))));
}

// The end of a game is told before its box hides the table: the last move
// of a win, what was left above on a loss; once the box is closed, the new
// deal, and nothing of the end again.
void TestReaders::theEndIsToldBeforeItsBox_data()
{
    QTest::addColumn<bool>("win");
    QTest::addColumn<Presses>("keys");
    QTest::addColumn<QString>("told");
    QTest::newRow("the win") << true << Presses{{Qt::Key_5}, {Qt::Key_0}}
                             << "Десятка пик переложена; верхний ряд пуст";
    QTest::newRow("the loss") << false << Presses{{Qt::Key_D}} << "Сдавать нечего; в верхнем ряду осталось 9 карт";
}

void TestReaders::theEndIsToldBeforeItsBox()
{
    QFETCH(bool, win);
    QFETCH(Presses, keys);
    QFETCH(QString, told);

    ShowSample();
    Arrangement arranged = SampleTable();
    if (win) {
        for (int pile = 0; pile < 9; ++pile)
            if (pile != 4)
                arranged.Upper[pile].clear();   // the ten of spades alone, over the ten of hearts
    } else {
        arranged.DeckLeft = 0;
    }
    Arrange(*form, arranged);
    QStringList toldUnderTheBox;
    ModalCloser closer([&](QWidget *) { toldUnderTheBox = Messages(); });
    PressKeys(form->Surface(), keys);
    QTRY_COMPARE(closer.Closed, 1);
    QVERIFY(!toldUnderTheBox.isEmpty());
    QCOMPARE(toldUnderTheBox.last(), told);
    const QStringList said = Messages();
    QCOMPARE(said.count(told), 1);
    QCOMPARE(said.last(), Speech::NewDeal(form->Surface()->Game()));
}

// Left on the first place says that the row ends there at every press of
// the key; a held key says it once, as it arrives there.
void TestReaders::edgeOfARowIsTold()
{
    ShowSample();
    PressKeys(form->Surface(), {{Qt::Key_Left}});
    QCOMPARE(Messages(), QStringList{"Край"});
    PressKeys(form->Surface(), {{Qt::Key_Left}, {Qt::Key_Left}});
    QCOMPARE(Messages(), (QStringList{"Край", "Край", "Край"}));
    PressKeys(form->Surface(), {{Qt::Key_End}, {Qt::Key_Right}, {Qt::Key_Home}, {Qt::Key_Left}});
    QCOMPARE(Messages(), (QStringList{"Край", "Край", "Край", "Край", "Край"}));
    QCOMPARE(form->Surface()->FocusPlace(), 0);

    // Held through the window, where the keyboard's repeat is told: presses
    // without a release between them.
    for (int press = 0; press < 5; ++press) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &held);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(form->windowHandle(), &up);
    QCOMPARE(Messages().size(), 6);
    QCOMPARE(form->Surface()->FocusPlace(), 0);
}

// The settings dialog closed: the player hears what is in force after OK,
// or that nothing changed, once the focus is back on the table.
void TestReaders::settingsAreTold_data()
{
    QTest::addColumn<Closing>("close");
    QTest::addColumn<QString>("told");
    QTest::newRow("OK") << Closing::OkButton << "Настройки приняты: вид «Залмер», часы выключены";
    QTest::newRow("Escape") << Closing::Escape << "Настройки не изменены";
    QTest::newRow("the title bar") << Closing::TitleBar << "Настройки не изменены";
}

void TestReaders::settingsAreTold()
{
    QFETCH(Closing, close);
    QFETCH(QString, told);
    ShowSample();
    ModalCloser closer([close](QWidget *dialog) {
        if (auto *alternative = Radio(dialog, 2))
            alternative->setChecked(true);
        CloseSettings(dialog, close);
    });
    form->findChild<QAction *>(QStringLiteral("Nastrojki"))->trigger();
    QTRY_COMPARE(Messages(), QStringList{told});
}

// An assistive tool's press on a menu command that shows a box returns
// before the box shows (Qt answers the tool only once the press returns);
// a click on the menu still shows it at once.
void TestReaders::menuPressReturnsBeforeTheBox_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("Настройки") << "Настройки" << "Настройки пасьянса";
    QTest::newRow("О пасьянсе") << "О пасьянсе" << "О пасьянсе";
}

void TestReaders::menuPressReturnsBeforeTheBox()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    ShowSample();
    // The command as a tool finds it: through the menu bar's children, and
    // the menus' under them.
    std::function<QAccessibleInterface *(QAccessibleInterface *)> find = [&](QAccessibleInterface *node) {
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (!child)
                continue;
            if (child->role() == QAccessible::MenuItem && child->text(QAccessible::Name) == command)
                return child;
            if (QAccessibleInterface *found = find(child))
                return found;
        }
        return static_cast<QAccessibleInterface *>(nullptr);
    };
    QAccessibleInterface *item = find(QAccessible::queryAccessibleInterface(form->menuBar()));
    QVERIFY(item && item->actionInterface());
    QCOMPARE(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    // Which input was still running when the box showed.
    QString running;
    QStringList shown;
    ModalCloser closer([&](QWidget *box) { shown << running + QLatin1Char(' ') + box->windowTitle(); });
    running = QStringLiteral("press");
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    running = QStringLiteral("loop");
    QCOMPARE(shown, QStringList());
    QTRY_COMPARE(shown, QStringList{"loop " + title});

    if (command != QLatin1String("Настройки"))
        return;   // only this one lies on the bar itself, one click away
    shown.clear();
    auto *action = form->findChild<QAction *>(QStringLiteral("Nastrojki"));
    running = QStringLiteral("click");
    QTest::mouseClick(form->menuBar(), Qt::LeftButton, Qt::NoModifier, form->menuBar()->actionGeometry(action).center());
    running = QStringLiteral("loop");
    QCOMPARE(shown, QStringList{"click " + title});
}

// A reader may ask about a place at any time, also while the window is
// being destroyed: from then on the places read as gone.
void TestReaders::placesGoWithTheTable()
{
    ShowSample();
    QAccessibleInterface *place = table->child(3);
    const QAccessible::Id id = QAccessible::uniqueId(place);
    QVERIFY(place->isValid());
    PressKeys(form->Surface(), {{Qt::Key_4}});
    form.reset();
    // The registered place may be gone, or read as invalid and empty.
    if (QAccessibleInterface *left = QAccessible::accessibleInterface(id)) {
        QVERIFY(!left->isValid());
        QCOMPARE(left->text(QAccessible::Name), QString());
        QCOMPARE(left->rect(), QRect());
        QVERIFY(!left->state().focused);
    }
    for (const SeenEvent &event : seen)
        QVERIFY(event.Place < Places::Count);
}

QTEST_MAIN(TestReaders)
#include "tst_readers.moc"
