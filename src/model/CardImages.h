#pragma once

// The pictures of the table as numbers: their size and their places in the
// image list. The game, the artwork generator and the tests all read these;
// nothing here needs a toolkit.

#include "Cards.h"

namespace zalmer {

// Every picture of the list: a card face, a card back, a used-up deck or an
// empty pile.
constexpr int CardWidth = 71;
constexpr int CardHeight = 96;

// Image indices: the 36 faces come first (a card's index is
// Suit * RankCount + Rank, see TCard::imageIndex), then the special pictures
// of the classic look and of the alternative one.
namespace Images {
constexpr int FaceCount = CardCount;   // 0..35
constexpr int ClassicDeckUsedUp = 36;
constexpr int ClassicEmptyPile = 37;
constexpr int ClassicCardBack = 38;
constexpr int AltDeckUsedUp = 39;
constexpr int AltEmptyPile = 40;
constexpr int AltCardBack = 41;
constexpr int Count = 42;

constexpr int Face(int suit, int rank)
{
    return suit * RankCount + rank;
}
constexpr bool IsFace(int index)
{
    return index >= 0 && index < FaceCount;
}
constexpr bool IsRedSuit(int suit)
{
    return suit == Diamonds || suit == Hearts;
}
} // namespace Images

static_assert(Images::ClassicDeckUsedUp == Images::FaceCount, "the special pictures follow the faces");
static_assert(Images::AltCardBack + 1 == Images::Count, "the list has no gaps");

} // namespace zalmer
