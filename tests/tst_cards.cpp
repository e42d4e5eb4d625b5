/*
 * Pins down how Cards shuffles, deals, places and takes cards, with each card reduced to one
 * number from 0 to 35 so that whole deals compare as lists. Each test builds its own Cards, fills
 * the deck with InitDeck where it needs one, and reads Deck and Table directly as well as through
 * the methods. Shuffling draws on rand(), whose state belongs to the whole process, so a test that
 * shuffles calls srand first and does not depend on the tests before it. Refused moves are checked
 * against copies of the deck or table taken beforehand.
 */
#include "Cards.h"

#include <QtTest>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace zalmer;

namespace {

int ImageOf(const TCard &card)
{
    return card.imageIndex();
}

// Takes no account of Present: a dealt card keeps its suit and rank in its deck entry, so the list
// has all 36 numbers even after a deal. dealIsPinnedBySeed relies on this.
std::vector<int> DeckOrder(const Cards &cards)
{
    std::vector<int> order;
    for (const TCard &card : cards.Deck)
        order.push_back(ImageOf(card));
    return order;
}

// Every suit-and-rank pair once, counting the deck's present entries and
// every card on the table.
bool EveryCardOnce(const Cards &cards)
{
    // A multiset keeps duplicates, which a set would hide. The size alone is not enough: with card
    // 5 there twice and card 6 missing it is still 36, and only the count of each index shows it.
    std::multiset<int> seen;
    for (const TCard &card : cards.Deck)
        if (card.Present)
            seen.insert(ImageOf(card));
    for (const auto &row : cards.Table)
        for (const TPile &pile : row)
            for (const TCard &slot : pile)
                if (slot.Present)
                    seen.insert(ImageOf(slot));
    if (seen.size() != CardCount)
        return false;
    for (int i = 0; i < CardCount; ++i)
        if (seen.count(i) != 1)
            return false;
    return true;
}

} // namespace

class TestCards : public QObject {
    Q_OBJECT

private slots:
    void canonicalOrder();
    void shuffleKeepsEveryCard_data();
    void shuffleKeepsEveryCard();
    void dealIsPinnedBySeed_data();
    void dealIsPinnedBySeed();
    void newLayoutDealsTwelve_data();
    void newLayoutDealsTwelve();
    void takeTopPeeksAndRemoves();
    void emptyPile();
    void emptyDeck();
    void fullPile_data();
    void fullPile();
    void moveTopKeepsSuitAndRank();
};

void TestCards::canonicalOrder()
{
    Cards cards;
    cards.InitDeck();
    // Index = Suit * 9 + Rank, in entry order: ace of clubs first, six of hearts last.
    for (int k = 0; k < CardCount; ++k) {
        QVERIFY(cards.Deck[k].Present);
        QCOMPARE(ImageOf(cards.Deck[k]), k);
    }
    // The loop checks only the combined index; these four lines tie the names to it: 9 = 1 * 9 + 0
    // makes Spades suit 1 and Ace rank 0, 35 = 3 * 9 + 8 makes Hearts suit 3 and Six rank 8.
    QCOMPARE(cards.Deck[9].Suit, int(Spades));
    QCOMPARE(cards.Deck[9].Rank, int(Ace));
    QCOMPARE(cards.Deck[35].Suit, int(Hearts));
    QCOMPARE(cards.Deck[35].Rank, int(Six));
}

void TestCards::shuffleKeepsEveryCard_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("games");
    // The u suffix is needed: the type of a value has to match its column, here unsigned.
    QTest::newRow("first game") << 7u << 1;
    QTest::newRow("after five games, half dealt each") << 99u << 5;
    QTest::newRow("after a deck dealt out") << 12345u << 3;
}

void TestCards::shuffleKeepsEveryCard()
{
    QFETCH(unsigned, seed);
    QFETCH(int, games);
    Cards cards;
    cards.InitDeck();
    std::srand(seed);
    for (int game = 0; game < games; ++game) {
        // Leave the deck part-dealt and out of canonical order before the next shuffle.
        cards.ShuffleDeck();
        // Game 0 draws 10 cards, game 1 draws 23 and game 2 all 36. From game 3 on the limit is
        // past the deck (10 + 13 * 3 = 49), and DeckHasCards ends the loop at 36.
        for (int drawn = 0; drawn < 10 + 13 * game && cards.DeckHasCards(); ++drawn)
            QVERIFY(cards.DrawFromDeck().Present);
    }
    cards.ShuffleDeck();
    QCOMPARE(cards.CardsInDeck(), CardCount);
    // A set drops duplicates, so 36 distinct numbers in 36 entries mean that no card was lost or
    // doubled.
    std::set<int> distinct;
    for (const TCard &card : cards.Deck)
        distinct.insert(ImageOf(card));
    QCOMPARE(int(distinct.size()), CardCount);
    QVERIFY(DeckOrder(cards) != [] {
        std::vector<int> canonical;
        for (int i = 0; i < CardCount; ++i)
            canonical.push_back(i);
        return canonical;
    }());
}

void TestCards::dealIsPinnedBySeed_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("games");
    QTest::addColumn<std::vector<int>>("order");
    // Worked out apart from this code, from the C library's rand() and the
    // 2000 exchanges of the last entry with entry rand() % 36.
    QTest::newRow("seed 1") << 1u << 1
                            << std::vector<int>{19, 23, 18, 31, 32, 7, 14, 26, 29, 21, 13, 16, 30, 0, 6, 4, 27, 25,
                                                15, 35, 5, 10, 9, 22, 12, 20, 28, 2, 17, 33, 1, 11, 8, 34, 24, 3};
    // No InitDeck and no srand come between the two games, so the second shuffle depends on the
    // order the first one left and on how far rand() has got.
    QTest::newRow("seed 1, second game starts from the first game's order")
        << 1u << 2
        << std::vector<int>{6, 31, 22, 1, 2, 4, 35, 13, 7, 9, 29, 10, 17, 18, 14, 33, 19, 23,
                            28, 5, 21, 32, 12, 30, 8, 16, 24, 15, 27, 11, 26, 34, 0, 3, 25, 20};
    QTest::newRow("seed 20261216") << 20261216u << 1
                                   << std::vector<int>{35, 33, 31, 32, 13, 3, 26, 15, 5, 4, 10, 18, 28, 34, 23, 1, 20, 16,
                                                       25, 17, 30, 11, 6, 21, 8, 27, 7, 0, 9, 14, 22, 24, 12, 29, 19, 2};
}

void TestCards::dealIsPinnedBySeed()
{
    QFETCH(unsigned, seed);
    QFETCH(int, games);
    QFETCH(std::vector<int>, order);
    Cards cards;
    cards.InitDeck();
    std::srand(seed);
    PlayCount count;
    for (int game = 0; game < games; ++game)
        cards.NewLayout(count);
    QCOMPARE(DeckOrder(cards), order);
    // Upper pile i holds entry i; lower piles 0..2 hold entries 9..11.
    for (int pile = 0; pile < PilesPerRow; ++pile)
        QCOMPARE(ImageOf(cards.Table[UpperRow][pile][0]), order[pile]);
    // Nine upper and three lower piles use up entries 0 to 11, which leaves entry 12 as the next
    // one to draw.
    for (int pile = 0; pile < LowerPilesInUse; ++pile)
        QCOMPARE(ImageOf(cards.Table[LowerRow][pile][0]), order[9 + pile]);
    // Dealing goes on in entry order.
    QCOMPARE(ImageOf(cards.DrawFromDeck()), order[12]);
}

void TestCards::newLayoutDealsTwelve_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("tableWasCluttered");
    QTest::newRow("fresh table") << 3u << false;
    QTest::newRow("over a played table") << 4u << true;
}

void TestCards::newLayoutDealsTwelve()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, tableWasCluttered);
    Cards cards;
    cards.InitDeck();
    std::srand(seed);
    PlayCount count;
    if (tableWasCluttered) {
        cards.NewLayout(count);
        // Makes the table and the count differ from a fresh deal in every way checked below: a
        // tall pile in use, a card on a pile that gets none, and both fields of count at other
        // values. A NewLayout that only added cards would fail on the pile sizes.
        for (int i = 0; i < 8; ++i)
            cards.PlaceCard(LowerRow, 1, true);
        cards.Table[LowerRow][7][0] = TCard(Hearts, Ace);   // a stray card on an unused pile
        count.PilesLeft = 0;
        count.GameWon = true;
    }
    cards.NewLayout(count);
    QCOMPARE(count.PilesLeft, 9);
    QCOMPARE(count.GameWon, false);
    QCOMPARE(cards.CardsInDeck(), 24);
    int onTable = 0;
    for (int row = 0; row < RowCount; ++row) {
        for (int pile = 0; pile < PilesPerRow; ++pile) {
            const bool dealt = row == UpperRow || pile < LowerPilesInUse;
            QCOMPARE(cards.PileSize(row, pile), dealt ? 1 : 0);
            if (dealt)
                QVERIFY(cards.Table[row][pile][0].Present);
            onTable += cards.PileSize(row, pile);
        }
    }
    QCOMPARE(onTable, 12);
    // The 24 cards still present in the deck and the 12 on the table must make up the full 36; a
    // dealt card still marked Present in the deck would be counted twice.
    QVERIFY(EveryCardOnce(cards));
}

void TestCards::takeTopPeeksAndRemoves()
{
    Cards cards;
    cards.PlaceCard(UpperRow, 4, false, TCard(Clubs, King));
    cards.PlaceCard(UpperRow, 4, false, TCard(Diamonds, Seven));

    // The last argument decides: true only looks at the top card, so the pile still holds two;
    // false removes it.
    const TCard peeked = cards.TakeTop(UpperRow, 4, true);
    QVERIFY(peeked.Present);
    QCOMPARE(ImageOf(peeked), Diamonds * 9 + Seven);
    QCOMPARE(cards.PileSize(UpperRow, 4), 2);

    const TCard taken = cards.TakeTop(UpperRow, 4, false);
    QCOMPARE(ImageOf(taken), ImageOf(peeked));
    QCOMPARE(cards.PileSize(UpperRow, 4), 1);
    QCOMPARE(ImageOf(cards.TakeTop(UpperRow, 4, false)), Clubs * 9 + King);
    QCOMPARE(cards.PileSize(UpperRow, 4), 0);
}

void TestCards::emptyPile()
{
    Cards cards;
    cards.InitDeck();
    cards.PlaceCard(LowerRow, 1, false, TCard(Spades, Queen));
    // The whole deck is compared at the end, since a changed entry could leave the number of cards
    // as it was.
    const TDeck deckBefore = cards.Deck;

    QVERIFY(!cards.TakeTop(UpperRow, 2, true).Present);
    QVERIFY(!cards.TakeTop(UpperRow, 2, false).Present);
    cards.MoveTop(UpperRow, 2, LowerRow, 1);
    QCOMPARE(cards.PileSize(UpperRow, 2), 0);
    QCOMPARE(cards.PileSize(LowerRow, 1), 1);
    QCOMPARE(ImageOf(cards.TakeTop(LowerRow, 1, true)), Spades * 9 + Queen);
    QCOMPARE(cards.CardsInDeck(), CardCount);
    QVERIFY(cards.Deck == deckBefore);
}

void TestCards::emptyDeck()
{
    Cards cards;
    std::vector<std::string> messages;
    // The text is copied into a string, because a view need not stay valid after the call.
    cards.setNotifier([&](std::string_view text) { messages.emplace_back(text); });
    cards.InitDeck();
    for (int i = 0; i < CardCount; ++i)
        QCOMPARE(ImageOf(cards.DrawFromDeck()), i);   // entry order
    QVERIFY(!cards.DeckHasCards());

    // Laying from an empty deck is quiet and places nothing.
    cards.PlaceCard(LowerRow, 0, true);
    QCOMPARE(cards.PileSize(LowerRow, 0), 0);
    QVERIFY(messages.empty());

    // Drawing from it says so and hands back no card.
    QVERIFY(!cards.DrawFromDeck().Present);
    // The list was empty until this draw, so a size of one means a single message for a single
    // failed draw.
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(QString::fromStdString(messages.front()), QStringLiteral("Запрошена карта из пустой колоды"));

    std::srand(5);
    cards.ShuffleDeck();
    QVERIFY(cards.DeckHasCards());
    QCOMPARE(cards.CardsInDeck(), CardCount);
}

void TestCards::fullPile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("given card") << "given";
    QTest::newRow("from the deck") << "deck";
    QTest::newRow("moved from another pile") << "move";
}

void TestCards::fullPile()
{
    QFETCH(QString, how);
    Cards cards;
    cards.InitDeck();
    // The filling cards are given, not drawn, so the deck still has all 36 afterwards and the
    // check of CardsInDeck can tell whether a refused deal used one up.
    for (int i = 0; i < PileCapacity; ++i)
        cards.PlaceCard(LowerRow, 1, false, TCard(i % SuitCount, i % RankCount));
    cards.PlaceCard(UpperRow, 0, false, TCard(Hearts, Jack));
    // Taken once both piles are set up, so the comparison covers the full pile and, for a move,
    // the source pile too.
    const TTable tableBefore = cards.Table;

    if (how == "given")
        cards.PlaceCard(LowerRow, 1, false, TCard(Clubs, Ace));
    else if (how == "deck")
        cards.PlaceCard(LowerRow, 1, true);
    else
        cards.MoveTop(UpperRow, 0, LowerRow, 1);

    QVERIFY(cards.Table == tableBefore);
    // The deck keeps the card it would have dealt; the moved card stays put.
    QCOMPARE(cards.CardsInDeck(), CardCount);
    QCOMPARE(ImageOf(cards.TakeTop(UpperRow, 0, true)), Hearts * 9 + Jack);
}

void TestCards::moveTopKeepsSuitAndRank()
{
    Cards cards;
    cards.PlaceCard(UpperRow, 3, false, TCard(Spades, Ten));
    cards.PlaceCard(UpperRow, 3, false, TCard(Hearts, Nine));
    cards.PlaceCard(LowerRow, 1, false, TCard(Clubs, Nine));

    cards.MoveTop(UpperRow, 3, LowerRow, 1);
    QCOMPARE(cards.PileSize(LowerRow, 1), 2);
    QCOMPARE(ImageOf(cards.TakeTop(LowerRow, 1, true)), Hearts * 9 + Nine);
    QCOMPARE(ImageOf(cards.TakeTop(UpperRow, 3, true)), Spades * 9 + Ten);

    // The second move empties the source pile, and its card has to land on top of the nine of
    // hearts moved before it.
    cards.MoveTop(UpperRow, 3, LowerRow, 1);
    QVERIFY(!cards.TakeTop(UpperRow, 3, true).Present);
    QCOMPARE(ImageOf(cards.TakeTop(LowerRow, 1, true)), Spades * 9 + Ten);
}

QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"
