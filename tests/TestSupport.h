#pragma once

// Helpers shared by the widget tests: modal boxes closed as they appear,
// and tables arranged card by card.

#include "Cards.h"
#include "Unit1.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <initializer_list>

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
    zalmer::Cards &cards = form.Cards;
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

// Deals a game from a given deck order (image indices of entries 0..35)
// exactly as a new deal does after its shuffle: upper pile i gets entry i,
// the lower piles entries 9..11, and entries 12..35 stay in the deck.
inline void DealOrder(TForm1 &form, const std::array<int, 36> &order)
{
    zalmer::Cards &cards = form.Cards;
    for (int k = 0; k < zalmer::CardCount; ++k)
        cards.Deck[k] = zalmer::TCard(order[k] / zalmer::RankCount, order[k] % zalmer::RankCount);
    for (auto &row : cards.Table)
        for (auto &pile : row)
            for (auto &slot : pile)
                slot.Present = false;
    for (int pile = 0; pile < 9; ++pile)
        cards.PlaceCard(zalmer::UpperRow, pile, true);
    for (int pile = 0; pile < 3; ++pile)
        cards.PlaceCard(zalmer::LowerRow, pile, true);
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
