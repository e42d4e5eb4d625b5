#pragma once

// Helpers shared by the widget tests, each defined once: the window's
// parts the tests reach, modal boxes closed as they appear, the table shown
// and painted, the clock put in a state, the settings dialog driven, marks
// drawn over the table, paint counters, and tables arranged card by card.

#include "Cards.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>

// The parts of the main window that tests and benchmarks reach on purpose.
struct TForm1Access {
    static zalmer::Cards &Cards(TForm1 &form) { return form.Cards; }
    static TTimer &ClockTimer(const TForm1 &form) { return *form.ClockTimer; }
    static const TImageList &IList(const TForm1 &form) { return form.IList; }
    static const QImage *Background(const TForm1 &form) { return form.Background.get(); }
};

inline zalmer::Cards &CardsOf(TForm1 &form)
{
    return TForm1Access::Cards(form);
}
inline TTimer &ClockTimerOf(const TForm1 &form)
{
    return TForm1Access::ClockTimer(form);
}
inline const TImageList &ImagesOf(const TForm1 &form)
{
    return TForm1Access::IList(form);
}
inline const QImage *BackgroundOf(const TForm1 &form)
{
    return TForm1Access::Background(form);
}

// Closes every modal window as soon as it shows, keeping what boxes said.
// An optional action runs on each modal window before it is closed (and may
// close it itself).
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(QWidget *)> action = {}) : action(std::move(action))
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
        timer.start();
    }

    QStringList Texts;          // message box texts, in order
    QStringList Titles;         // their window titles
    QList<int> Icons;           // their icons (QMessageBox::Icon)
    int Closed = 0;

private:
    QTimer timer;
    std::function<void(QWidget *)> action;

    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            Texts << box->text();
            Titles << box->windowTitle();
            Icons << int(box->icon());
        }
        if (action)
            action(modal);
        if (modal->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        ++Closed;
    }
};

// A card as the tests write it.
inline zalmer::TCard Card(int suit, int rank)
{
    return zalmer::TCard(suit, rank);
}

// Clears the table and lays the given cards, bottom first, on each pile.
struct Arrangement {
    std::array<std::vector<zalmer::TCard>, 9> Upper;
    std::array<std::vector<zalmer::TCard>, 3> Lower;
    int DeckLeft = 24;   // cards still in the deck
};

inline void Arrange(TForm1 &form, const Arrangement &arrangement)
{
    zalmer::Cards &cards = CardsOf(form);
    for (auto &row : cards.Table)
        for (auto &pile : row)
            for (auto &slot : pile)
                slot.Present = false;
    for (int pile = 0; pile < 9; ++pile)
        for (const zalmer::TCard &card : arrangement.Upper[pile])
            cards.PlaceCard(zalmer::UpperRow, pile, false, card);
    for (int pile = 0; pile < 3; ++pile)
        for (const zalmer::TCard &card : arrangement.Lower[pile])
            cards.PlaceCard(zalmer::LowerRow, pile, false, card);
    for (int entry = 0; entry < zalmer::CardCount; ++entry)
        cards.Deck[entry].Present = entry >= zalmer::CardCount - arrangement.DeckLeft;
}

// Upper pile i holds rank i of clubs, but pile 4 the ten of spades and
// pile 2 the queen of hearts; the lower piles: the ace of diamonds, the ten
// of hearts (the target) and the king of diamonds.
inline Arrangement SampleTable()
{
    using namespace zalmer;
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
Q_DECLARE_METATYPE(Presses)

inline void PressKeys(QWidget *table, const Presses &presses)
{
    for (const Press &press : presses) {
        if (press.Key < 0x400) {
            QTest::keyClick(table, Qt::Key(press.Key), press.Modifiers);
            continue;
        }
        // A letter of the Russian layout: Qt's key code is the letter.
        const QString text(QChar(char16_t(press.Key)));
        QKeyEvent down(QEvent::KeyPress, press.Key, press.Modifiers, text);
        QKeyEvent up(QEvent::KeyRelease, press.Key, press.Modifiers, text);
        QApplication::sendEvent(table, &down);
        QApplication::sendEvent(table, &up);
    }
}

// Deals a game from a given deck order (image indices of entries 0..35)
// with the deal that follows a new game's shuffle: upper pile i gets entry
// i, the lower piles entries 9..11, and entries 12..35 stay in the deck.
inline void DealOrder(TForm1 &form, const std::array<int, 36> &order)
{
    zalmer::Cards &cards = CardsOf(form);
    for (int k = 0; k < zalmer::CardCount; ++k)
        cards.Deck[k] = zalmer::TCard(order[k] / zalmer::RankCount, order[k] % zalmer::RankCount);
    cards.DealLayout();
    Play = zalmer::PlayCount{};
    Selection = TSelection{};
}

// Counts the paint passes that reach a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// Serves everything already asked for: every posted event (a widget's
// update request among them, which paints it) and the window system's
// events, and what they post in turn, until a round delivers nothing but
// timer ticks. A check that nothing happened then sees the end of it, with
// no wait that a late repaint could outlast.
inline void ServePending()
{
    struct Deliveries : QObject {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::Timer)
                ++Count;
            return false;
        }
    } deliveries;
    QCoreApplication::instance()->installEventFilter(&deliveries);
    for (int round = 0; round < 100; ++round) {
        deliveries.Count = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (deliveries.Count == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&deliveries);
}

// Waits for the paint that the last command asked for; true when the
// screen then shows a fresh full pass of the game.
inline bool PaintedAfresh(TForm1 &form)
{
    PaintCounter paints(form.Surface());
    return QTest::qWaitFor([&] { return paints.Paints > 0; }, 5000)
           && form.Surface()->ScreenImage() == form.Surface()->ComposeFullPass();
}

// Paints the table now, so that no repaint request is left waiting to wipe
// what a test draws over it; true when the screen shows a fresh full pass.
inline bool PaintNow(TForm1 &form)
{
    form.Invalidate();
    form.Repaint();
    return form.Surface()->ScreenImage() == form.Surface()->ComposeFullPass();
}

enum class Look { Classic, Alternative };

// The table as the player sees it: with its tile, in the given look, shown,
// exposed and painted.
inline bool ShowTable(TForm1 &form, Look look = Look::Classic)
{
    form.FormCreate(&form);
    ClassicInterface = look == Look::Classic;
    EmptyPileImage = ClassicInterface ? Images::ClassicEmptyPile : Images::AltEmptyPile;
    form.show();
    return QTest::qWaitForWindowExposed(&form) && PaintNow(form);
}

// A mark drawn over the table where no full pass paints anything like it:
// it stays on the screen until the table is painted again from the game
// state. It lies clear of the cards, the name, the rules and the clock.
constexpr QPoint MarkAt{360, 180};
inline const QColor MarkColour(255, 0, 255);

inline void Mark(TForm1 &form)
{
    form.Surface()->DrawOnTable(
        [](QPainter &canvas) { canvas.fillRect(QRect(MarkAt - QPoint(5, 5), QSize(10, 10)), MarkColour); });
}

inline bool MarkShown(const TForm1 &form)
{
    const QImage &screen = form.Surface()->ScreenImage();
    return screen.pixelColor(MarkAt * screen.devicePixelRatio()) == MarkColour;
}

// The clock as the program leaves it: Fresh = never switched on (the stored
// 10 s interval), Off = switched off after running, On = running every
// millisecond, Stopping = "Правила" chosen while running. Invalid is no
// state the program can reach.
enum class ClockState { Fresh, Off, On, Stopping, Invalid };
Q_DECLARE_METATYPE(ClockState)

inline void SetClockState(TForm1 &form, ClockState state)
{
    TTimer &timer = ClockTimerOf(form);
    timer.stop();
    timer.setInterval(state == ClockState::Fresh ? 10000 : 1);
    ClockOff = state != ClockState::On;
    if (state == ClockState::On || state == ClockState::Stopping)
        timer.start();
}

// ---- The settings dialog, as a player uses it ------------------------------

enum class Closing { OkButton, Return, KeypadEnter, TitleBar, Escape };
Q_DECLARE_METATYPE(Closing)

// What the player does in the dialog: the radio buttons clicked (0 for
// none, else the number in RadioButtonN) and how the dialog is closed.
struct Visit {
    int Look = 0;
    int Clock = 0;
    Closing Close = Closing::OkButton;
};

// What the test saw while the dialog was open.
struct Seen {
    QPointer<QWidget> Dialog;
    bool WasFormSet = false;       // the global named the dialog on the screen
    // The buttons selected when it opened (each exactly one of its pair).
    bool OpenedClassic = false;
    bool OpenedAltLook = false;
    bool OpenedClockOn = false;
    bool OpenedClockOff = false;
    bool ClicksTookEffect = false;
    bool FormSetNullBefore = false;
};

inline QRadioButton *Radio(QWidget *dialog, int number)
{
    return dialog->findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(number));
}

inline QWidget *KeyTarget(QWidget *dialog)
{
    QWidget *focus = dialog->focusWidget();
    return focus ? focus : dialog;
}

inline void CloseSettings(QWidget *dialog, Closing close)
{
    switch (close) {
    case Closing::OkButton:
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Closing::Return:
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Return);
        break;
    case Closing::KeypadEnter:
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Closing::TitleBar:
        dialog->close();
        break;
    case Closing::Escape:
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Escape);
        break;
    }
}

// Opens the settings through the menu handler and plays the visit. The
// clock cannot tick while the dialog is open, so the state it had when the
// dialog opened is the state the choice meets.
inline Seen OpenSettings(TForm1 &form, const Visit &visit)
{
    Seen seen;
    seen.FormSetNullBefore = FormSet == nullptr;
    const bool blocked = ClockTimerOf(form).blockSignals(true);
    ModalCloser closer([&](QWidget *modal) {
        seen.Dialog = modal;
        seen.WasFormSet = FormSet == modal;
        QRadioButton *buttons[5] = {nullptr, Radio(modal, 1), Radio(modal, 2), Radio(modal, 3), Radio(modal, 4)};
        if (!buttons[1] || !buttons[2] || !buttons[3] || !buttons[4])
            return;
        seen.OpenedClassic = buttons[1]->isChecked() && !buttons[2]->isChecked();
        seen.OpenedAltLook = buttons[2]->isChecked() && !buttons[1]->isChecked();
        seen.OpenedClockOn = buttons[3]->isChecked() && !buttons[4]->isChecked();
        seen.OpenedClockOff = buttons[4]->isChecked() && !buttons[3]->isChecked();
        seen.ClicksTookEffect = true;
        for (const int number : {visit.Look, visit.Clock}) {
            if (number == 0)
                continue;
            QTest::mouseClick(buttons[number], Qt::LeftButton);
            seen.ClicksTookEffect = seen.ClicksTookEffect && buttons[number]->isChecked();
        }
        CloseSettings(modal, visit.Close);
    });
    form.NastrojkiClick(form.findChild<QAction *>(QStringLiteral("Nastrojki")));
    ClockTimerOf(form).blockSignals(blocked);
    return seen;
}
