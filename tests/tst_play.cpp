#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QtTest>

using namespace zalmer;

namespace {

// A deck order whose ranks are chosen per entry; suits are filled in so that
// every card is there once.
std::array<int, 36> OrderFromRanks(const std::array<int, 36> &ranks)
{
    std::array<int, 36> order{};
    std::array<int, 9> suitsUsed{};
    for (int k = 0; k < 36; ++k)
        order[k] = suitsUsed[ranks[k]]++ * 9 + ranks[k];
    return order;
}

// Upper pile i holds rank i (ace, king, ... six); the target pile's top card
// is a ten of hearts; pile 4 holds the ten of spades.
std::array<int, 36> RankPerPileOrder()
{
    std::array<int, 36> order{};
    for (int i = 0; i < 9; ++i)
        order[i] = (i == Ten ? Spades : Clubs) * 9 + i;
    order[9] = Diamonds * 9 + Ace;
    order[10] = Hearts * 9 + Ten;
    order[11] = Diamonds * 9 + King;
    int k = 12;
    for (int index = 0; index < 36; ++index)
        if (std::find(order.begin(), order.begin() + 12, index) == order.begin() + 12)
            order[k++] = index;
    return order;
}

// Clears the upper row with moves alone once the deck has run out: aces on
// the first target card, kings on the first deal's, sixes on the last deal's.
std::array<int, 36> LateWinOrder()
{
    std::array<int, 36> ranks{Ace, Ace, Ace, King, King, King, Six, Six, Six,
                              Queen, Ace, Queen, Queen, King, Jack, Jack, Queen, Jack,
                              Jack, Ten, Ten, Ten, Ten, Nine, Nine, Nine, Nine,
                              Eight, Eight, Eight, Eight, Seven, Seven, Seven, Six, Seven};
    // Deal k lays entries 12+3(k-1) .. 14+3(k-1) and the target gets the
    // middle one: a king at the first deal, a six at the eighth.
    return OrderFromRanks(ranks);
}

int TopImage(const TForm1 &form, int row, int pile)
{
    return form.PileImage(row, pile);
}

// The screen shows, at every pile and at the deck, what a fresh full pass of
// the current state would. (The direct paint of a new deal draws the label
// over itself, so only the pictures are compared.)
bool PicturesOnScreenMatchState(const TForm1 &form)
{
    const QImage fresh = form.Surface()->ComposeFullPass();
    const QImage &screen = form.Surface()->ScreenImage();
    QList<QPoint> spots{DeckPlace};
    for (const TPilePlace &place : PilePlaces)
        spots << QPoint(place.X, place.Y);
    for (const QPoint &spot : spots) {
        const QRect area(spot, QSize(CardWidth, CardHeight));
        if (screen.copy(area) != fresh.copy(area))
            return false;
    }
    return true;
}

} // namespace

class TestPlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init();
    void cleanup();

    void hitRegions_data();
    void hitRegions();

    void pickAndMove();
    void otherRankUsesUpThePick();
    void pickSurvivesADeal();
    void emptyPilePicksNothing();
    void gapDropsThePick();
    void eighthDealEmptiesTheDeckNinthLoses();
    void winByMovesAloneAfterTheDeckRanOut();
    void newDealDropsThePick_data();
    void newDealDropsThePick();
    void newGamePaintsAtOnce();

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<PaintCounter> paints;

    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        form->FormMouseUp(form.get(), button, {}, x, y);
    }
    void Click(const TPilePlace &place) { Release(place.X + 30, place.Y + 40); }
    void ClickDeck() { Release(DeckPlace.x() + 30, DeckPlace.y() + 40); }
    void ClickTarget() { Click(PilePlaces[10]); }
    int PaintsAfter(const std::function<void()> &action)
    {
        ServePending();
        const int before = paints->Paints;
        action();
        ServePending();
        return paints->Paints - before;
    }
};

void TestPlay::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    paints = std::make_unique<PaintCounter>(form->Surface());
    ServePending();
}

void TestPlay::cleanup()
{
    paints.reset();
    form.reset();
}

void TestPlay::hitRegions_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("effect");
    // Before each release upper pile 4 (a ten) is picked and the target's
    // top card is a ten. Effects: "deal" three cards from the deck; "pick N"
    // picks upper pile N; "drop" leaves nothing picked; "move" lays the
    // picked ten on the target; "repaint" only asks for a repaint; "none"
    // does nothing at all.
    const auto row = [](const char *name, int x, int y, const char *effect, Qt::MouseButton button = Qt::LeftButton) {
        QTest::newRow(name) << x << y << button << QString::fromLatin1(effect);
    };
    row("deck inside top-left", 26, 142, "deal");
    row("deck inside bottom-right", 95, 236, "deal");
    row("deck left edge x=25", 25, 180, "repaint");
    row("deck right edge x=96", 96, 180, "repaint");
    row("deck top edge y=141", 50, 141, "repaint");
    row("deck bottom edge y=237", 50, 237, "repaint");
    row("deck middle button", 60, 200, "deal", Qt::MiddleButton);
    row("deck right button", 60, 200, "none", Qt::RightButton);

    row("pile 0 inside top-left", 26, 26, "pick 0");
    row("pile 0 inside bottom-right", 95, 120, "pick 0");
    row("band left edge x=25", 25, 60, "repaint");
    row("band top edge y=25", 60, 25, "repaint");
    row("band bottom edge y=121", 60, 121, "repaint");
    row("pile 0 right edge x=96 is a gap", 96, 60, "drop");
    row("gap between piles 0 and 1", 100, 60, "drop");
    row("pile 1 left edge x=106 is a gap", 106, 60, "drop");
    row("pile 1 inside left", 107, 60, "pick 1");
    row("pile 4 middle button", 380, 70, "pick 4", Qt::MiddleButton);
    row("pile 8 inside right", 743, 60, "pick 8");
    row("pile 8 right edge x=744 is past the cards", 744, 60, "drop");
    row("past the last card", 753, 60, "drop");
    row("band right edge x=754", 754, 60, "repaint");
    row("band right button", 380, 70, "none", Qt::RightButton);

    row("target inside top-left", 188, 142, "move");
    row("target inside bottom-right", 257, 236, "move");
    row("target left edge x=187", 187, 180, "repaint");
    row("target right edge x=258", 258, 180, "repaint");
    row("target top edge y=141", 220, 141, "repaint");
    row("target bottom edge y=237", 220, 237, "repaint");
    row("target middle button", 220, 180, "move", Qt::MiddleButton);
    row("target right button", 220, 180, "none", Qt::RightButton);

    row("lower pile 0", 140, 180, "repaint");
    row("lower pile 2", 300, 180, "repaint");
    row("label", 200, 250, "repaint");
    row("bare table", 600, 400, "repaint");
    row("outside the window, negative", -5, -5, "repaint");
    row("outside the window, far", 100000, 100000, "repaint");
}

void TestPlay::hitRegions()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, effect);

    DealOrder(*form, RankPerPileOrder());
    Click(PilePlaces[4]);
    QCOMPARE(Selection.PickedRank, int(Ten));
    const TTable before = CardsOf(*form).Table;
    const int deckBefore = CardsOf(*form).CardsInDeck();
    Play.PilesLeft = 3;   // every release starts the count afresh
    Play.GameWon = true;

    const int repaints = PaintsAfter([&] { Release(x, y, button); });

    QCOMPARE(Play.PilesLeft, effect == "move" ? 8 : 9);
    QCOMPARE(Play.GameWon, false);
    QCOMPARE(repaints > 0, effect != "none");
    if (effect == "deal") {
        QCOMPARE(CardsOf(*form).CardsInDeck(), deckBefore - 3);
        for (int pile = 0; pile < 3; ++pile)
            QCOMPARE(CardsOf(*form).PileSize(LowerRow, pile), 2);
        QCOMPARE(Selection.PickedRank, int(Ten));
        return;
    }
    QCOMPARE(CardsOf(*form).CardsInDeck(), deckBefore);
    if (effect == "move") {
        QCOMPARE(TopImage(*form, UpperRow, 4), EmptyPileImage);
        QCOMPARE(TopImage(*form, LowerRow, 1), Spades * 9 + Ten);
        QCOMPARE(Selection.PickedRank, -1);
        return;
    }
    QVERIFY(CardsOf(*form).Table == before);
    if (effect.startsWith("pick")) {
        const int pile = effect.mid(5).toInt();
        QCOMPARE(Selection.PickedRank, pile);   // pile i holds rank i
        QCOMPARE(Selection.FromRow, 0);
        QCOMPARE(Selection.FromPile, pile);
    } else if (effect == "drop") {
        QCOMPARE(Selection.PickedRank, -1);
    } else {
        QCOMPARE(Selection.PickedRank, int(Ten));
    }
}

void TestPlay::pickAndMove()
{
    DealOrder(*form, RankPerPileOrder());
    Click(PilePlaces[4]);
    ClickTarget();
    QCOMPARE(TopImage(*form, UpperRow, 4), Images::ClassicEmptyPile);
    QCOMPARE(CardsOf(*form).PileSize(LowerRow, 1), 2);
    QCOMPARE(TopImage(*form, LowerRow, 1), Spades * 9 + Ten);   // other suit, same rank
    QCOMPARE(Play.PilesLeft, 8);
    ServePending();
    // The screen shows the empty pile and the moved card.
    QCOMPARE(form->Surface()->ScreenImage(), form->Surface()->ComposeFullPass());
    const QRect pile4(PilePlaces[4].X, PilePlaces[4].Y, CardWidth, CardHeight);
    QCOMPARE(form->Surface()->ScreenImage().copy(pile4), ImagesOf(*form).Image(Images::ClassicEmptyPile));
}

void TestPlay::otherRankUsesUpThePick()
{
    DealOrder(*form, RankPerPileOrder());
    Click(PilePlaces[2]);   // a queen
    QCOMPARE(Selection.PickedRank, int(Queen));
    const TTable before = CardsOf(*form).Table;
    ClickTarget();
    QVERIFY(CardsOf(*form).Table == before);
    QCOMPARE(Selection.PickedRank, -1);
    QCOMPARE(Selection.TargetRank, int(Ten));
    // With the pick used up, the next release on the target does nothing.
    QCOMPARE(PaintsAfter([&] { ClickTarget(); }), 0);
    QVERIFY(CardsOf(*form).Table == before);
    QCOMPARE(Selection.TargetRank, -1);
}

void TestPlay::pickSurvivesADeal()
{
    std::array<int, 36> order = RankPerPileOrder();
    // The first deal lays a seven on the target.
    const auto seven = std::find(order.begin() + 12, order.end(), Hearts * 9 + Seven);
    std::iter_swap(order.begin() + 13, seven);
    DealOrder(*form, order);
    Click(PilePlaces[7]);   // the seven of clubs
    ClickDeck();
    QCOMPARE(Selection.PickedRank, int(Seven));
    QCOMPARE(TopImage(*form, LowerRow, 1), Hearts * 9 + Seven);
    ClickTarget();
    QCOMPARE(TopImage(*form, LowerRow, 1), Clubs * 9 + Seven);
    QCOMPARE(CardsOf(*form).PileSize(UpperRow, 7), 0);
}

void TestPlay::emptyPilePicksNothing()
{
    DealOrder(*form, RankPerPileOrder());
    Click(PilePlaces[4]);
    ClickTarget();   // pile 4 is now empty
    Click(PilePlaces[4]);
    QCOMPARE(Selection.PickedRank, -1);
    const TTable before = CardsOf(*form).Table;
    QCOMPARE(PaintsAfter([&] { ClickTarget(); }), 0);
    QVERIFY(CardsOf(*form).Table == before);
}

void TestPlay::gapDropsThePick()
{
    DealOrder(*form, RankPerPileOrder());
    Click(PilePlaces[4]);
    Release(100, 60);
    QCOMPARE(Selection.PickedRank, -1);
    const TTable before = CardsOf(*form).Table;
    ClickTarget();
    QVERIFY(CardsOf(*form).Table == before);
}

void TestPlay::eighthDealEmptiesTheDeckNinthLoses()
{
    DealOrder(*form, RankPerPileOrder());
    for (int deal = 1; deal <= 8; ++deal) {
        ClickDeck();
        QCOMPARE(CardsOf(*form).CardsInDeck(), 24 - 3 * deal);
    }
    for (int pile = 0; pile < 3; ++pile)
        QCOMPARE(CardsOf(*form).PileSize(LowerRow, pile), 9);
    ServePending();
    const QRect deck(DeckPlace, QSize(CardWidth, CardHeight));
    QCOMPARE(form->Surface()->ScreenImage().copy(deck), ImagesOf(*form).Image(Images::ClassicDeckUsedUp));

    ModalCloser closer;
    ClickDeck();
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("Увы, пасьянс не сошелся. Колода закончилась.")});
    QCOMPARE(closer.Titles, QStringList{QStringLiteral("Пасьянс \"Залмер\"")});
    QCOMPARE(closer.Icons, QList<int>{int(QMessageBox::NoIcon)});
    // A fresh deal, already on the screen.
    QCOMPARE(CardsOf(*form).CardsInDeck(), 24);
    QCOMPARE(CardsOf(*form).PileSize(LowerRow, 1), 1);
    QCOMPARE(form->Surface()->ScreenImage().copy(deck), ImagesOf(*form).Image(Images::ClassicCardBack));
}

void TestPlay::winByMovesAloneAfterTheDeckRanOut()
{
    const std::array<int, 36> order = LateWinOrder();
    DealOrder(*form, order);
    const auto moveAllOfRank = [&](int rank) {
        for (int pile = 0; pile < 9; ++pile) {
            const TCard top = CardsOf(*form).TakeTop(UpperRow, pile, true);
            if (top.Present && top.Rank == rank) {
                Click(PilePlaces[pile]);
                ClickTarget();
            }
        }
    };
    moveAllOfRank(Ace);
    ClickDeck();
    moveAllOfRank(King);
    for (int deal = 2; deal <= 8; ++deal)
        ClickDeck();
    QVERIFY(!CardsOf(*form).DeckHasCards());
    QCOMPARE(CardsOf(*form).TakeTop(LowerRow, 1, true).Rank, int(Six));

    ModalCloser closer;
    moveAllOfRank(Six);
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("ИГРА ОКОНЧЕНА, ПАСЬЯНС СОШЕЛСЯ !")});
    QCOMPARE(closer.Icons, QList<int>{int(QMessageBox::NoIcon)});
    // The next game is dealt and painted at once.
    QCOMPARE(CardsOf(*form).CardsInDeck(), 24);
    QCOMPARE(Play.PilesLeft, 9);
    QCOMPARE(Play.GameWon, false);
    QVERIFY(PicturesOnScreenMatchState(*form));
}

void TestPlay::newDealDropsThePick_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("New Game from the menu") << "menu";
    QTest::newRow("after a loss") << "loss";
}

void TestPlay::newDealDropsThePick()
{
    QFETCH(QString, how);
    DealOrder(*form, RankPerPileOrder());
    Click(PilePlaces[3]);   // a jack, picked in the old game
    QCOMPARE(Selection.PickedRank, int(Jack));
    ModalCloser closer;
    if (how == "menu") {
        form->mnuNew_GameClick(form.get());
    } else {
        while (CardsOf(*form).DeckHasCards())
            ClickDeck();
        ClickDeck();
        QCOMPARE(closer.Texts.size(), 1);
    }
    QCOMPARE(Selection.PickedRank, -1);
    // Whatever the new target card is, the old pick moves nothing.
    const TTable before = CardsOf(*form).Table;
    ClickTarget();
    QVERIFY(CardsOf(*form).Table == before);
}

void TestPlay::newGamePaintsAtOnce()
{
    ServePending();
    const int cardsBefore = paints->Paints;
    form->mnuNew_GameClick(form.get());
    // Painted before control returns to the event loop.
    QVERIFY(paints->Paints > cardsBefore);
    QVERIFY(PicturesOnScreenMatchState(*form));
}

QTEST_MAIN(TestPlay)
#include "tst_play.moc"
