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
        return 0;
    }
    std::fprintf(stderr, "no winnable first deal for seconds %lld..%lld\n", from, from + count - 1);
    return 1;
}
