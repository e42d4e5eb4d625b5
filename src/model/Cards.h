#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zalmer {

enum Suit : std::int32_t { Clubs = 0, Spades = 1, Diamonds = 2, Hearts = 3 };
enum Rank : std::int32_t { Ace = 0, King, Queen, Jack, Ten, Nine, Eight, Seven, Six };

constexpr int SuitCount = 4;
constexpr int RankCount = 9;
constexpr int CardCount = SuitCount * RankCount;   // 36
constexpr int RowCount = 2;
constexpr int PilesPerRow = 9;
constexpr int PileCapacity = 36;
constexpr int UpperRow = 0;
constexpr int LowerRow = 1;
constexpr int LowerPilesInUse = 3;

// One card, or one slot of a pile. Present false means "no card"; Suit and
// Rank of such a value are leftovers.
struct TCard {
    std::int32_t Suit = 0;
    std::int32_t Rank = 0;
    bool Present = false;

    constexpr TCard() = default;
    constexpr TCard(std::int32_t suit, std::int32_t rank) : Suit(suit), Rank(rank), Present(true) {}

    constexpr std::int32_t suit() const { return Suit; }
    constexpr std::int32_t rank() const { return Rank; }
    // The picture of the card in the image list.
    constexpr int imageIndex() const { return Suit * RankCount + Rank; }

    friend constexpr bool operator==(const TCard &, const TCard &) = default;
};

using TDeck = std::array<TCard, CardCount>;
using TPile = std::array<TCard, PileCapacity>;
using TTable = std::array<std::array<TPile, PilesPerRow>, RowCount>;

// Shows a message to the player; the window hands one in so that the model
// stays free of the toolkit.
using Notifier = std::function<void(std::string_view)>;

inline constexpr std::string_view EmptyDeckMessage = "Запрошена карта из пустой колоды";

// What play keeps about the game beyond the cards: how many upper piles
// still hold a card and whether the game has just been won. Reset by every
// new deal.
struct PlayCount {
    std::int32_t PilesLeft = 9;
    bool GameWon = false;
};

// The deck and the table of piles, with the operations that shuffle, deal,
// take and lay cards. Plain fixed-size arrays; nothing here allocates.
// Callers pass valid rows (0..1) and piles (0..8); nothing checks them.
class Cards {
public:
    TDeck Deck{};
    TTable Table{};

    void setNotifier(Notifier notifier) { notify = std::move(notifier); }

    void InitDeck();
    void ShuffleDeck();
    TCard DrawFromDeck();
    bool DeckHasCards() const;
    TCard TakeTop(int row, int pile, bool peekOnly);
    void PlaceCard(int row, int pile, bool fromDeck, TCard card = {});
    void MoveTop(int fromRow, int fromPile, int toRow, int toPile);
    // Shuffles and deals a new game; resets the play count it is given.
    void NewLayout(PlayCount &count);
    // The deal of a new game from the deck as it lies: the table cleared,
    // then one card on each upper pile and on each lower pile in use.
    void DealLayout();

    // Number of cards on a pile (its slots 0..n-1 hold them).
    int PileSize(int row, int pile) const;
    int CardsInDeck() const;

private:
    Notifier notify;
};

} // namespace zalmer
