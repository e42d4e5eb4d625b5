#pragma once

#include "CardImages.h"

#include <QPoint>
#include <QRgb>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>

// Where things lie on the table, in client pixels. Painting, the hit regions
// of a release, the keyboard's focus ring and the places a screen reader is
// shown all take their rectangles from here.

struct TPilePlace {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Row;
    std::int32_t Pile;
};

// The nine upper piles, then the three lower ones; entry 10 is the target
// pile. The rest of the game numbers the table by its places (Places below).
constexpr std::array<TPilePlace, 12> PilePlaces{{
    {25, 25, 0, 0},   {106, 25, 0, 1},  {187, 25, 0, 2},  {268, 25, 0, 3},
    {349, 25, 0, 4},  {430, 25, 0, 5},  {511, 25, 0, 6},  {592, 25, 0, 7},
    {673, 25, 0, 8},  {106, 141, 1, 0}, {187, 141, 1, 1}, {268, 141, 1, 2},
}};
constexpr QPoint DeckPlace{25, 141};
constexpr QPoint LabelPlace{186, 240};
constexpr int ClockRightOffset = 150;
constexpr int ClockBottomOffset = 25;
constexpr int PileGap = 10;   // between neighbouring cards of a row

// The focus ring: dark, light and dark bands just outside the card, so that
// one of them stands out on any ground (the green table, light and dark
// stones, a white card edge); it stays inside the gaps between cards.
struct RingBand {
    int Outset;   // logical pixels from the card to the band's outer edge
    int Width;
    QRgb Colour;
};
constexpr std::array<RingBand, 3> FocusRingBands{{
    {1, 1, 0xff000000},
    {3, 2, 0xffffff00},
    {4, 1, 0xff000000},
}};
constexpr int FocusRingOutset = FocusRingBands.back().Outset;
static_assert(FocusRingOutset < PileGap / 2, "a ring never reaches the neighbouring card");

// The thirteen places of the table in the order of play: the nine upper
// piles, then the lower row from the left, the deck first.
namespace Places {
constexpr int Count = 13;
constexpr int UpperCount = 9;
constexpr int Deck = 9;
constexpr int LowerLeft = 10;
constexpr int Target = 11;
constexpr int LowerRight = 12;
constexpr std::array<int, 4> LowerRow{Deck, LowerLeft, Target, LowerRight};   // left to right

// The entry of PilePlaces a place shows; -1 for the deck.
constexpr int PileEntry(int place)
{
    return place < UpperCount ? place : place == Deck ? -1 : place - 1;
}
constexpr int OfPileEntry(int entry)
{
    return entry < UpperCount ? entry : entry + 1;
}
constexpr bool IsUpper(int place)
{
    return place >= 0 && place < UpperCount;
}

// Moves of the keyboard's focus: along a row, to its ends, to the place
// straight above or below (the nearest one where the row is shorter), or
// to the other row in the same way.
enum class Step { Left, Right, First, Last, Up, Down, OtherRow };

constexpr int Moved(int place, Step step)
{
    const bool upper = IsUpper(place);
    const int first = upper ? 0 : Deck;
    const int last = upper ? UpperCount - 1 : Count - 1;
    const int column = place - first;
    switch (step) {
    case Step::Left:
        return place > first ? place - 1 : place;
    case Step::Right:
        return place < last ? place + 1 : place;
    case Step::First:
        return first;
    case Step::Last:
        return last;
    case Step::Up:
        return upper ? place : column;
    case Step::Down:
        return upper ? LowerRow[column < int(LowerRow.size()) ? column : LowerRow.size() - 1] : place;
    case Step::OtherRow:
        return Moved(place, upper ? Step::Down : Step::Up);
    }
    return place;
}
} // namespace Places

constexpr QPoint CardTopLeft(const TPilePlace &place)
{
    return {place.X, place.Y};
}

// The top-left corner of a place's card.
constexpr QPoint PlaceTopLeft(int place)
{
    const int entry = Places::PileEntry(place);
    return entry < 0 ? DeckPlace : CardTopLeft(PilePlaces[entry]);
}

// The pixels a place's card covers.
constexpr QRect PlaceRect(int place)
{
    return {PlaceTopLeft(place), QSize(zalmer::CardWidth, zalmer::CardHeight)};
}

// A region of a release: every bound is strict, so the edge lines of the
// rectangle a region is made from lie outside it.
struct Region {
    int Left, Right, Top, Bottom;
    constexpr bool Contains(int x, int y) const { return x > Left && x < Right && y > Top && y < Bottom; }
};

constexpr Region HitRegion(QPoint topLeft, int width, int height)
{
    return {topLeft.x(), topLeft.x() + width, topLeft.y(), topLeft.y() + height};
}

// The card of a place as a region of a release.
constexpr Region PlaceRegion(int place)
{
    return HitRegion(PlaceTopLeft(place), zalmer::CardWidth, zalmer::CardHeight);
}

constexpr Region DeckRegion = PlaceRegion(Places::Deck);
constexpr Region TargetRegion = PlaceRegion(Places::Target);
// The upper row, the gaps between its cards and one gap past the last.
constexpr Region UpperBand = HitRegion(PlaceTopLeft(0),
                                       PilePlaces[Places::UpperCount - 1].X + zalmer::CardWidth + PileGap
                                           - PilePlaces[0].X,
                                       zalmer::CardHeight);

// The place whose card a release at (x, y) hits, by the strict bounds of
// the regions above; -1 for a release in no place (a gap, the label, the
// bare table).
constexpr int PlaceAt(int x, int y)
{
    for (int place = 0; place < Places::Count; ++place)
        if (PlaceRegion(place).Contains(x, y))
            return place;
    return -1;
}

static_assert(DeckRegion.Left == 25 && DeckRegion.Right == 96 && DeckRegion.Top == 141 && DeckRegion.Bottom == 237);
static_assert(UpperBand.Left == 25 && UpperBand.Right == 754 && UpperBand.Top == 25 && UpperBand.Bottom == 121);
static_assert(TargetRegion.Left == 187 && TargetRegion.Right == 258 && TargetRegion.Top == 141
              && TargetRegion.Bottom == 237);
static_assert(Places::PileEntry(Places::Target) == 10, "the target pile is entry 10 of PilePlaces");
static_assert(PlaceAt(25, 141) == -1 && PlaceAt(26, 142) == Places::Deck && PlaceAt(100, 60) == -1
              && PlaceAt(95, 120) == 0 && PlaceAt(96, 120) == -1);
