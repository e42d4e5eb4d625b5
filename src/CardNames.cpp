/*
 * Builds Russian card, rank and count phrases from constant word tables. An index outside the deck
 * or the ranks gives an empty string instead of reading past a table.
 */
#include "CardNames.h"

#include "Cards.h"

#include <array>

namespace {

// In the order of the model's ranks and suits.
constexpr std::array<const char16_t *, zalmer::RankCount> Ranks{
    u"Туз", u"Король", u"Дама", u"Валет", u"Десятка", u"Девятка", u"Восьмёрка", u"Семёрка", u"Шестёрка",
};
constexpr std::array<const char16_t *, zalmer::SuitCount> SuitsOf{u"треф", u"пик", u"бубен", u"червей"};

} // namespace

QString CardName(int imageIndex)
{
    if (imageIndex < 0 || imageIndex >= zalmer::CardCount)
        return {};
    // The index runs suit by suit: with nine ranks, 29 is suit 3, rank 2, "Дама червей".
    const int suit = imageIndex / zalmer::RankCount;
    const int rank = imageIndex % zalmer::RankCount;
    return QString::fromUtf16(Ranks[rank]) + QLatin1Char(' ') + QString::fromUtf16(SuitsOf[suit]);
}

QString RankName(int rank)
{
    if (rank < 0 || rank >= zalmer::RankCount)
        return {};
    return QString::fromUtf16(Ranks[rank]).toLower();
}

QString CountOfCards(int count)
{
    // Numbers ending in 11 to 14 keep "карт" despite their last digit: 12 gives "карт", 22
    // "карты".
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char16_t *word = u"карт";
    if (last == 1 && lastTwo != 11)
        word = u"карта";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = u"карты";
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf16(word);
}
