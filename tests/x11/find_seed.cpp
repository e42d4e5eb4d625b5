// Finds a second whose seed gives a winnable first deal, and says how to
// win it.
//
//   x11_find_seed FROM [COUNT]
//
// tries the seconds FROM, FROM+1, ... (COUNT of them, 100000 by default)
// the way the main window seeds its first deal: InitDeck, srand(second),
// NewLayout. The first deal is won when the ranks the target pile shows
// (deck entries 10, 13, ..., 34) cover the ranks of the nine upper cards:
// moves never change the target's rank, so moving every match before each
// deal wins whenever anything does. Prints
//
//   seed <second>
//   upper <rank of upper card 0> ... <rank of upper card 8>
//   target <rank on the target after 0 deals> ... <after 8 deals>
//   plan <step> ...       each step "m<i>" (upper card i onto the target)
//                         or "d" (a click on the deck)
//   deal <n> <card> ...   the deck of the run's game n (0, 1, 2) in the
//                         order of dealing, each card as its picture's
//                         number (suit * 9 + rank): nine upper cards, the
//                         three lower ones, then three per click on the deck
//
// A new deal shuffles the deck in the order the last one left it, and play
// never reorders the deck, so the games after the first follow from the
// seed alone, however the earlier ones were played.
//
// and exits 0, or exits 1 when no second in the range wins.

#include "Cards.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int Deals = 8;

int TargetEntry(int deals)
{
    return 10 + 3 * deals;
}

std::string WinningPlan(const zalmer::TDeck &deck)
{
    std::array<bool, zalmer::PilesPerRow> moved{};
    int left = zalmer::PilesPerRow;
    std::string plan;
    for (int deals = 0; deals <= Deals; ++deals) {
        if (deals > 0)
            plan += " d";
        const int target = deck[TargetEntry(deals)].Rank;
        for (int i = 0; i < zalmer::PilesPerRow; ++i) {
            if (!moved[i] && deck[i].Rank == target) {
                moved[i] = true;
                plan += " m" + std::to_string(i);
                if (--left == 0)
                    return plan;
            }
        }
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FROM [COUNT]\n", argv[0]);
        return 2;
    }
    const long long from = std::atoll(argv[1]);
    const long long count = argc > 2 ? std::atoll(argv[2]) : 100000;
    for (long long second = from; second < from + count; ++second) {
        zalmer::Cards cards;
        cards.InitDeck();
        std::srand(static_cast<unsigned>(second));
        zalmer::PlayCount play;
        cards.NewLayout(play);
        const std::string plan = WinningPlan(cards.Deck);
        if (plan.empty())
            continue;
        std::printf("seed %lld\nupper", second);
        for (int i = 0; i < zalmer::PilesPerRow; ++i)
            std::printf(" %d", int(cards.Deck[i].Rank));
        std::printf("\ntarget");
        for (int deals = 0; deals <= Deals; ++deals)
            std::printf(" %d", int(cards.Deck[TargetEntry(deals)].Rank));
        std::printf("\nplan%s\n", plan.c_str());
        for (int game = 0; game < 3; ++game) {
            if (game > 0)
                cards.NewLayout(play);
            std::printf("deal %d", game);
            for (const zalmer::TCard &card : cards.Deck)
                std::printf(" %d", card.imageIndex());
            std::printf("\n");
        }
        return 0;
    }
    std::fprintf(stderr, "no winnable first deal for seconds %lld..%lld\n", from, from + count - 1);
    return 1;
}
