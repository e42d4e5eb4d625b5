/*
 * Turns snapshots of the game into the Russian sentences a player hears. The helpers in the
 * unnamed namespace make card names fit mid-sentence, agree verbs with a card's gender and
 * describe the upper row; the Speech functions join these pieces. PlayResult works out what
 * happened by comparing the snapshot taken before the action with the one after it, so the first
 * must be copied before the game changes. Nothing is kept between calls, and the same snapshots
 * give the same words, which lets TableTeller::TellChanges detect a change by comparing texts.
 */
#include "Speech.h"

#include "CardNames.h"
#include "CardImages.h"

#include <QStringList>

#include <algorithm>

namespace {

using zalmer::Images::IsFace;

// Queens and the numbered ranks are feminine in Russian; aces, kings and
// jacks masculine.
bool IsFeminine(int picture)
{
    // The remainder is the rank: pictures RankCount apart differ in suit alone. Callers pass a
    // real card, checked with IsFace or taken from a picked place.
    const int rank = picture % zalmer::RankCount;
    return rank != zalmer::Ace && rank != zalmer::King && rank != zalmer::Jack;
}

QString Picked(int picture)
{
    return IsFeminine(picture) ? QStringLiteral("выбрана") : QStringLiteral("выбран");
}

QString Moved(int picture)
{
    return IsFeminine(picture) ? QStringLiteral("переложена") : QStringLiteral("переложен");
}

QString LowerFirst(const QString &text)
{
    // Lowers the first letter alone, since CardName starts with a capital and is also used as it
    // stands at the start of a sentence.
    return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
}

// A card in the middle of a sentence: "валет пик".
QString Card(int picture)
{
    return LowerFirst(CardName(picture));
}

// "Выбрана дама червей": the pick as news.
QString PickedCard(int picture)
{
    return (IsFeminine(picture) ? QStringLiteral("Выбрана ") : QStringLiteral("Выбран ")) + Card(picture);
}

int UpperCardsLeft(const GameView &game)
{
    // The upper row fills indexes 0 to UpperCount - 1, so the range stops before the lower piles.
    return int(std::count_if(game.Pictures.begin(), game.Pictures.begin() + Places::UpperCount, IsFace));
}

QString DeckLeft(int count)
{
    // CardsLeft brings its own verb: 5 gives "В колоде осталось 5 карт".
    return count > 0 ? QStringLiteral("В колоде %1").arg(Speech::CardsLeft(count)) : QStringLiteral("Колода пуста");
}

// "1 туз пик, 2 пусто, 4–9 пусто": each upper place by its number, a run
// of empty places as one.
QString UpperRow(const GameView &game)
{
    QStringList places;
    for (int place = 0; place < Places::UpperCount; ++place) {
        const int picture = game.Pictures[place];
        if (IsFace(picture)) {
            places << QStringLiteral("%1 %2").arg(place + 1).arg(Card(picture));
            continue;
        }
        int last = place;
        // The bound is tested before the next place is read, so a run at the end of the row cannot
        // spill into the lower piles. With nine places and cards only on the first three, the run
        // starts at index 3, last stops at 8, and "4–9 пусто" is added.
        while (last + 1 < Places::UpperCount && !IsFace(game.Pictures[last + 1]))
            ++last;
        places << (last == place ? QStringLiteral("%1 пусто").arg(place + 1)
                                 : QStringLiteral("%1–%2 пусто").arg(place + 1).arg(last + 1));
        // Skips the run just told; the loop's own increment then goes to the card after it, or
        // ends the row.
        place = last;
    }
    return places.join(QStringLiteral(", "));
}

QString PileOrEmpty(int picture)
{
    return IsFace(picture) ? Card(picture) : QStringLiteral("пусто");
}

// "в верхнем ряду осталось 5 карт", or that the row is cleared.
QString UpperRowLeft(const GameView &game)
{
    const int left = UpperCardsLeft(game);
    // Starts in lower case because PlayResult puts it after a semicolon.
    return left > 0 ? QStringLiteral("в верхнем ряду ") + Speech::CardsLeft(left) : QStringLiteral("верхний ряд пуст");
}

// What the player can do now: the upper places whose card has the middle
// pile's rank. "Подходит место 4", "Подходят места 2, 5 и 8", "Ничего не подходит".
QString Matches(const GameView &game)
{
    const int target = game.Pictures[Places::Target];
    QStringList places;
    // An empty middle pile stops the loop at once, which leads to "Ничего не подходит".
    for (int place = 0; place < Places::UpperCount && IsFace(target); ++place) {
        const int picture = game.Pictures[place];
        // Comparing remainders ignores the suit. The IsFace test keeps an empty place's value from
        // matching a rank by chance.
        if (IsFace(picture) && picture % zalmer::RankCount == target % zalmer::RankCount)
            places << QString::number(place + 1);
    }
    if (places.isEmpty())
        return QStringLiteral("Ничего не подходит");
    if (places.size() == 1)
        return QStringLiteral("Подходит место ") + places.first();
    // At least two places are left here. The last is taken out so that the others can be joined by
    // commas: 2, 5, 8 becomes "2, 5" and "8".
    const QString last = places.takeLast();
    return QStringLiteral("Подходят места %1 и %2").arg(places.join(QStringLiteral(", ")), last);
}

} // namespace

namespace Speech {

QString CardsLeft(int count)
{
    // The singular verb goes with 1, 21 and 101, but not with 11 or 111, hence the second
    // remainder. CountOfCards adds the number and its noun.
    const bool one = count % 10 == 1 && count % 100 != 11;
    return (one ? QStringLiteral("осталась ") : QStringLiteral("осталось ")) + CountOfCards(count);
}

QString PlaceName(const GameView &game, int place)
{
    // The deck is answered from DeckLeft before Pictures is indexed, as its entry there carries no
    // meaning.
    if (place == Places::Deck) {
        return game.DeckLeft > 0 ? QStringLiteral("Колода: %1").arg(CountOfCards(game.DeckLeft))
                                 : QStringLiteral("Колода пуста: нажатие на неё закончит игру");
    }
    const int picture = game.Pictures[place];
    if (!IsFace(picture)) {
        switch (place) {
        case Places::LowerLeft: return QStringLiteral("Левая стопка пуста");
        case Places::Target: return QStringLiteral("Средняя стопка пуста");
        case Places::LowerRight: return QStringLiteral("Правая стопка пуста");
        default: return QStringLiteral("Место %1 пусто").arg(place + 1);
        }
    }
    // The pick is part of the name, so picking or dropping a card changes the text and TellChanges
    // notices it.
    if (place == game.Picked)
        return CardName(picture) + QStringLiteral(", ") + Picked(picture);
    return CardName(picture);
}

QString PlaceDescription(const GameView &game, int place)
{
    // Only the deck's description depends on the game; the others are fixed by the place, which is
    // why TellChanges watches the deck's alone.
    switch (place) {
    case Places::Deck:
        return game.DeckLeft > 0 ? QStringLiteral("сдаёт по карте на нижние стопки")
                                 : QStringLiteral("сдавать больше нечего");
    case Places::LowerLeft:
        return QStringLiteral("левая стопка");
    case Places::Target:
        return QStringLiteral("средняя стопка");
    case Places::LowerRight:
        return QStringLiteral("правая стопка");
    default:
        return QStringLiteral("место %1").arg(place + 1);
    }
}

QString PlayResult(int place, const GameView &before, const GameView &after)
{
    // Comes first: after a new deal the cards of the two snapshots belong to different games, and
    // comparing them would tell a false move.
    if (after.Deals != before.Deals)
        return NewDeal(after);
    if (place == Places::Deck) {
        // Tests the deck as it was before. Dealing the last cards also leaves it at 0 afterwards,
        // but that is still a deal and is told below, ending in "Колода пуста".
        if (before.DeckLeft == 0)   // the loss, told before its box
            return QStringLiteral("Сдавать нечего; ") + UpperRowLeft(after);
        // Only the middle pile's card plays: the side piles are read by R.
        return QStringLiteral("Сдано: на средней %1. %2. %3")
            .arg(PileOrEmpty(after.Pictures[Places::Target]), Matches(after), DeckLeft(after.DeckLeft));
    }
    if (Places::IsUpper(place)) {
        if (after.Picked == place) {
            const int picture = after.Pictures[place];
            return PickedCard(picture);
        }
        QString said = QStringLiteral("Место %1 пусто").arg(place + 1);
        // The dropped card is named from the earlier snapshot, which still holds the pick.
        if (before.Picked >= 0)
            said += QStringLiteral(". Выбор снят: ") + Card(before.Pictures[before.Picked]);
        return said;
    }
    if (place != Places::Target)
        return QStringLiteral("Здесь хода нет");
    // Also keeps -1 from being used as an index below.
    if (before.Picked < 0)
        return QStringLiteral("Сначала выберите карту верхнего ряда");
    const int card = before.Pictures[before.Picked];
    // A changed middle picture is the sign that the card was accepted. If it is the same, the move
    // was refused, and just the two ranks are named because the suit plays no part.
    if (after.Pictures[Places::Target] != before.Pictures[Places::Target]) {
        return QStringLiteral("%1 %2; %3").arg(CardName(card), Moved(card), UpperRowLeft(after));
    }
    return QStringLiteral("Не совпадает: %1 и %2. Выбор снят")
        .arg(RankName(card % zalmer::RankCount), RankName(before.Pictures[Places::Target] % zalmer::RankCount));
}

QString DropResult(const GameView &before)
{
    if (before.Picked < 0)
        return QStringLiteral("Ничего не выбрано");
    return QStringLiteral("Выбор снят: ") + Card(before.Pictures[before.Picked]);
}

QString NewDeal(const GameView &game)
{
    // Ends without a full stop, so that FirstDeal can go on with its hint.
    return QStringLiteral("Новая раскладка. Верхний ряд: %1. Средняя стопка: %2. %3")
        .arg(UpperRow(game), PileOrEmpty(game.Pictures[Places::Target]), Matches(game));
}

QString FirstDeal(const GameView &game)
{
    return NewDeal(game) + QStringLiteral(". H — клавиши");
}

QString SettingsUnchanged()
{
    return QStringLiteral("Настройки не изменены");
}

QString Edge()
{
    return QStringLiteral("Край");
}

QString SettingsInForce(bool classic, bool clockOn)
{
    return QStringLiteral("Настройки приняты: вид %1, часы %2")
        .arg(classic ? QStringLiteral("классический") : QStringLiteral("«Залмер»"),
             clockOn ? QStringLiteral("включены") : QStringLiteral("выключены"));
}

QString TableReading(const GameView &game)
{
    QString said = QStringLiteral("Верхний ряд: %1. Средняя стопка: %2. Левая: %3. Правая: %4. %5")
                       .arg(UpperRow(game), PileOrEmpty(game.Pictures[Places::Target]),
                            PileOrEmpty(game.Pictures[Places::LowerLeft]),
                            PileOrEmpty(game.Pictures[Places::LowerRight]),
                            game.DeckLeft > 0 ? QStringLiteral("В колоде %1").arg(CountOfCards(game.DeckLeft))
                                              : QStringLiteral("Колода пуста"));
    // The sign of Picked is tested first, since -1 must not index Pictures.
    if (game.Picked >= 0 && IsFace(game.Pictures[game.Picked]))
        said += QStringLiteral(". ") + PickedCard(game.Pictures[game.Picked]);
    return said;
}

QString KeyHelp()
{
    // The Russian letters are those on the same physical keys in the Russian layout. The text is
    // fixed, so a change to the keys has to be made here too.
    return QStringLiteral(
        "Цель — убрать весь верхний ряд: его карту кладут на среднюю стопку, если достоинства совпадают, "
        "масть не важна. "
        "Клавиши. Стрелки, Home и End выбирают место, Tab переходит в другой ряд. "
        "Пробел или Enter делает ход на выбранном месте. "
        "Цифры от 1 до 9 берут карту верхнего ряда, 0 или T, по-русски Е, кладёт её на среднюю стопку, "
        "D, по-русски В, сдаёт из колоды, Escape снимает выбор. "
        "R, по-русски К, читает весь стол, C, по-русски С, говорит время, "
        "L, по-русски Д, повторяет последнее сообщение, H, по-русски Р, или вопрос — эта справка. "
        "F2 или Control N, по-русски Т, начинает новую игру. Alt открывает меню.");
}

QString ClockReading(const QString &clockText)
{
    return clockText.isEmpty() ? QStringLiteral("Часы выключены") : QStringLiteral("Часы: ") + clockText;
}

QString RulesReading(const QString &title, const QStringList &lines)
{
    // The title is spelled out letter by letter on the table; heard, it is
    // two words.
    QString heard = title;
    // Three spaces part the words and single ones the letters. The wide gap is kept as a line
    // break while single spaces are removed, then turned back into one space: "А Б   В Г" becomes
    // "АБ ВГ", and the next step makes it "Аб вг". Removing spaces first would run the words
    // together.
    heard.replace(QStringLiteral("   "), QStringLiteral("\n"));
    heard.remove(QLatin1Char(' '));
    heard.replace(QLatin1Char('\n'), QLatin1Char(' '));
    heard = heard.left(1) + heard.mid(1).toLower();
    return heard + QStringLiteral(". ") + lines.join(QLatin1Char(' '));
}

} // namespace Speech
