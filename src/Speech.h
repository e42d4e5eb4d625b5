#pragma once

#include "TableGeometry.h"

#include <QString>

#include <array>

// What the game says to a player who hears it: the names of the table's
// places and the result of every action, in Russian, as pure functions of
// the game as it was before an action and as it is after it. The screen
// reader's table and the keys that read the table aloud take every sentence
// from here.

// The game as a player hears it.
struct GameView {
    std::array<int, Places::Count> Pictures{};   // the picture on each place; the deck's is not read
    int Picked = -1;      // the place of the picked card; -1: none
    int DeckLeft = 0;     // cards still in the deck
    int Deals = 0;        // games dealt so far: a change means a new deal
    bool operator==(const GameView &) const = default;
};

namespace Speech {

// What a player sees on a place, and whether it is picked: "Валет пик",
// "Дама червей, выбрана", "Место 7 пусто", "Колода: 21 карта". No two
// places share a name at any moment: a card lies in one place only, and an
// empty place says which it is.
QString PlaceName(const GameView &game, int place);
// Where a place lies, or what it does, short enough to hear every time:
// "место 7", "средняя стопка", "сдаёт по карте на нижние стопки".
QString PlaceDescription(const GameView &game, int place);

// The result of playing a place (a click, a key or an assistive tool): a
// deal names the middle pile's new card and the upper places that match
// it; the last move before the win and the loss say what is left above.
QString PlayResult(int place, const GameView &before, const GameView &after);
// The result of dropping the pick: names the card that was picked.
QString DropResult(const GameView &before);
// A new deal: the upper row, the middle pile and the places that match it.
QString NewDeal(const GameView &game);
// The first deal as the window first takes the focus, with the hint of H.
QString FirstDeal(const GameView &game);
// The settings in force after the settings dialog's OK, or that nothing
// changed when it was closed otherwise.
QString SettingsInForce(bool classic, bool clockOn);
QString SettingsUnchanged();
// A move key at the end of its row: the focus stays.
QString Edge();

// The whole table; the goal and the rule, then the keys; the clock.
QString TableReading(const GameView &game);
QString KeyHelp();
QString ClockReading(const QString &clockText);
// The rules, as they are read instead of shown.
QString RulesReading(const QString &title, const QStringList &lines);

// "осталась 1 карта", "осталось 5 карт", "осталось 22 карты".
QString CardsLeft(int count);

} // namespace Speech
