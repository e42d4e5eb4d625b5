/*
 * Keeps the deck and the piles as fixed arrays in which a Present flag, not removal, says whether
 * a card is there. InitDeck must run once before the first NewLayout, since shuffling only
 * reorders the entries and sets their flags again. Cards then go from the deck to the piles
 * through PlaceCard, and between piles through MoveTop.
 */
#include "Cards.h"

#include <cstdlib>
#include <utility>

namespace zalmer {

namespace {
constexpr int ShuffleExchanges = 2000;
constexpr int LastEntry = CardCount - 1;
}

void Cards::InitDeck()
{
    int k = 0;
    for (int suit = 0; suit < SuitCount; ++suit)
        for (int rank = 0; rank < RankCount; ++rank)
            Deck[k++] = TCard(suit, rank);
}

void Cards::ShuffleDeck()
{
    for (TCard &card : Deck)
        card.Present = true;
    // The mix works on whatever order the last game left: the deal of a run
    // is a function of the seed and of the games before it.
    for (int i = 0; i < ShuffleExchanges; ++i) {
        // j can equal LastEntry, and that exchange changes nothing.
        const int j = std::rand() % CardCount;
        std::swap(Deck[LastEntry], Deck[j]);
    }
}

TCard Cards::DrawFromDeck()
{
    for (TCard &card : Deck) {
        if (card.Present) {
            // The entry keeps its suit and rank, so ShuffleDeck can bring the card back.
            card.Present = false;
            return TCard(card.Suit, card.Rank);
        }
    }
    if (notify)
        notify(EmptyDeckMessage);
    return {};
}

bool Cards::DeckHasCards() const
{
    for (const TCard &card : Deck)
        if (card.Present)
            return true;
    return false;
}

TCard Cards::TakeTop(int row, int pile, bool peekOnly)
{
    TPile &slots = Table[row][pile];
    // PlaceCard fills the lowest free slot, so the highest present one is the top.
    for (int slot = PileCapacity - 1; slot >= 0; --slot) {
        if (slots[slot].Present) {
            const TCard top = slots[slot];
            if (!peekOnly)
                slots[slot].Present = false;
            return top;
        }
    }
    return {};
}

void Cards::PlaceCard(int row, int pile, bool fromDeck, TCard card)
{
    // Without this test an empty deck's blank result would be laid as a present card, suit 0 and
    // rank 0.
    if (fromDeck && !DeckHasCards())
        return;
    for (TCard &slot : Table[row][pile]) {
        if (!slot.Present) {
            // Drawn only once a free slot is found, so a full pile costs the deck no card.
            const TCard laid = fromDeck ? DrawFromDeck() : card;
            slot = TCard(laid.Suit, laid.Rank);
            return;
        }
    }
}

void Cards::MoveTop(int fromRow, int fromPile, int toRow, int toPile)
{
    // A full destination keeps the card where it is instead of losing it.
    if (PileSize(toRow, toPile) == PileCapacity)
        return;
    const TCard card = TakeTop(fromRow, fromPile, false);
    // An empty source pile yields a blank card, which PlaceCard would mark present.
    if (card.Present)
        PlaceCard(toRow, toPile, false, card);
}

void Cards::NewLayout(PlayCount &count)
{
    count = PlayCount{};
    ShuffleDeck();
    DealLayout();
}

void Cards::DealLayout()
{
    for (auto &row : Table)
        for (TPile &pile : row)
            for (TCard &slot : pile)
                slot.Present = false;
    for (int pile = 0; pile < PilesPerRow; ++pile)
        PlaceCard(UpperRow, pile, true);
    // Nine upper and three lower cards leave 24 of a full deck's 36.
    for (int pile = 0; pile < LowerPilesInUse; ++pile)
        PlaceCard(LowerRow, pile, true);
}

int Cards::PileSize(int row, int pile) const
{
    int n = 0;
    for (const TCard &slot : Table[row][pile])
        n += slot.Present ? 1 : 0;
    return n;
}

int Cards::CardsInDeck() const
{
    int n = 0;
    for (const TCard &card : Deck)
        n += card.Present ? 1 : 0;
    return n;
}

} // namespace zalmer
