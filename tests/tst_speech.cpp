// What the game says, sentence by sentence: card names, the Russian forms
// of numbers and genders, and the result of every kind of action.

#include "CardNames.h"
#include "CardImages.h"
#include "Speech.h"

#include <QtTest>

using namespace zalmer;

namespace {

constexpr int Empty = Images::ClassicEmptyPile;

// A table: upper pile i holds rank i of clubs (the ace of clubs first),
// pile 2 the queen of hearts; lower piles the ace of diamonds, the ten of
// hearts (the middle one) and the king of diamonds; 21 cards in the deck.
GameView Sample()
{
    GameView game;
    for (int place = 0; place < Places::UpperCount; ++place)
        game.Pictures[place] = Images::Face(Clubs, place);
    game.Pictures[2] = Images::Face(Hearts, Queen);
    game.Pictures[Places::Deck] = Images::ClassicCardBack;
    game.Pictures[Places::LowerLeft] = Images::Face(Diamonds, Ace);
    game.Pictures[Places::Target] = Images::Face(Hearts, Ten);
    game.Pictures[Places::LowerRight] = Images::Face(Diamonds, King);
    game.DeckLeft = 21;
    game.Deals = 1;
    return game;
}

GameView Picking(int place, GameView game = Sample())
{
    game.Picked = place;
    return game;
}

} // namespace

Q_DECLARE_METATYPE(GameView)

class TestSpeech : public QObject {
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void cardNames();
    void placeNames_data();
    void placeNames();
    void results_data();
    void results();
    void readings();
};

void TestSpeech::counts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("left");
    QTest::newRow("1") << 1 << "1 карта" << "осталась 1 карта";
    QTest::newRow("2") << 2 << "2 карты" << "осталось 2 карты";
    QTest::newRow("5") << 5 << "5 карт" << "осталось 5 карт";
    QTest::newRow("11") << 11 << "11 карт" << "осталось 11 карт";
    QTest::newRow("12") << 12 << "12 карт" << "осталось 12 карт";
    QTest::newRow("21") << 21 << "21 карта" << "осталась 21 карта";
    QTest::newRow("22") << 22 << "22 карты" << "осталось 22 карты";
    QTest::newRow("25") << 25 << "25 карт" << "осталось 25 карт";
    QTest::newRow("0") << 0 << "0 карт" << "осталось 0 карт";
}

void TestSpeech::counts()
{
    QFETCH(int, count);
    QFETCH(QString, cards);
    QFETCH(QString, left);
    QCOMPARE(CountOfCards(count), cards);
    QCOMPARE(Speech::CardsLeft(count), left);
}

void TestSpeech::cardNames()
{
    QCOMPARE(CardName(Images::Face(Hearts, Queen)), QStringLiteral("Дама червей"));
    QCOMPARE(CardName(Images::Face(Diamonds, Six)), QStringLiteral("Шестёрка бубен"));
    QCOMPARE(CardName(Images::Face(Spades, Ace)), QStringLiteral("Туз пик"));
    QCOMPARE(CardName(Images::Face(Clubs, Eight)), QStringLiteral("Восьмёрка треф"));
    QCOMPARE(CardName(Empty), QString());
}

void TestSpeech::placeNames_data()
{
    QTest::addColumn<GameView>("game");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    GameView emptied = Sample();
    emptied.Pictures[6] = Empty;
    GameView usedUp = Sample();
    usedUp.DeckLeft = 0;
    QTest::newRow("a card") << Sample() << 3 << "Валет треф" << "место 4";
    QTest::newRow("a picked jack") << Picking(3) << 3 << "Валет треф, выбран" << "место 4";
    QTest::newRow("a picked queen") << Picking(2) << 2 << "Дама червей, выбрана" << "место 3";
    QTest::newRow("a picked ace") << Picking(0) << 0 << "Туз треф, выбран" << "место 1";
    QTest::newRow("a picked six") << Picking(8) << 8 << "Шестёрка треф, выбрана" << "место 9";
    QTest::newRow("a pick elsewhere") << Picking(2) << 3 << "Валет треф" << "место 4";
    QTest::newRow("an empty place") << emptied << 6 << "Пусто" << "место 7";
    QTest::newRow("the middle pile") << Sample() << int(Places::Target) << "Десятка червей" << "средняя стопка";
    QTest::newRow("the left pile") << Sample() << int(Places::LowerLeft) << "Туз бубен" << "левая стопка";
    QTest::newRow("the deck") << Sample() << int(Places::Deck) << "Колода: 21 карта"
                              << "сдаёт по карте на нижние стопки";
    QTest::newRow("the used-up deck warns") << usedUp << int(Places::Deck)
                                            << "Колода пуста: нажатие на неё закончит игру"
                                            << "сдаёт по карте на нижние стопки";
}

void TestSpeech::placeNames()
{
    QFETCH(GameView, game);
    QFETCH(int, place);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QCOMPARE(Speech::PlaceName(game, place), name);
    QCOMPARE(Speech::PlaceDescription(place), description);
}

void TestSpeech::results_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<GameView>("before");
    QTest::addColumn<GameView>("after");
    QTest::addColumn<QString>("said");

    const int target = Places::Target;
    GameView moved = Sample();   // the ten of clubs from place 5 onto the ten of hearts
    moved.Pictures[target] = moved.Pictures[4];
    moved.Pictures[4] = Empty;
    GameView lastButOne = moved;   // one upper card left after the move
    for (int place = 1; place < Places::UpperCount; ++place)
        lastButOne.Pictures[place] = Empty;
    GameView fiveLeft = moved;
    for (const int place : {0, 1, 2})
        fiveLeft.Pictures[place] = Empty;
    GameView queenMoved = Sample();
    queenMoved.Pictures[target] = Images::Face(Hearts, Queen);
    queenMoved.Pictures[2] = Empty;
    GameView dealt = Sample();
    dealt.Pictures[Places::LowerLeft] = Images::Face(Spades, Seven);
    dealt.Pictures[target] = Images::Face(Hearts, Jack);
    dealt.Pictures[Places::LowerRight] = Images::Face(Diamonds, Nine);
    dealt.DeckLeft = 18;
    GameView lastDeal = dealt;
    lastDeal.DeckLeft = 0;
    GameView twoLeft = dealt;
    twoLeft.DeckLeft = 2;   // not reached in play, but the words must agree
    GameView emptied = Sample();
    emptied.Pictures[6] = Empty;
    GameView newDeal = Sample();
    newDeal.Deals = 2;
    const QString newDealSaid = QStringLiteral(
        "Новая раскладка. Верхний ряд: 1 туз треф, 2 король треф, 3 дама червей, 4 валет треф, 5 десятка треф, "
        "6 девятка треф, 7 восьмёрка треф, 8 семёрка треф, 9 шестёрка треф. Средняя стопка: десятка червей");

    QTest::newRow("a jack picked") << 3 << Sample() << Picking(3) << "Выбран валет треф";
    QTest::newRow("a queen picked") << 2 << Sample() << Picking(2) << "Выбрана дама червей";
    QTest::newRow("another card picked") << 0 << Picking(2) << Picking(0) << "Выбран туз треф";
    QTest::newRow("an empty place") << 6 << emptied << emptied << "Место 7 пусто";
    QTest::newRow("an empty place drops the pick")
        << 6 << Picking(3, emptied) << emptied << "Место 7 пусто. Выбор снят: валет треф";
    QTest::newRow("moved: 8 left") << target << Picking(4) << moved
                                   << "Десятка треф переложена; в верхнем ряду осталось 8 карт";
    QTest::newRow("moved: 5 left") << target << Picking(4) << fiveLeft
                                   << "Десятка треф переложена; в верхнем ряду осталось 5 карт";
    QTest::newRow("moved: 1 left") << target << Picking(4) << lastButOne
                                   << "Десятка треф переложена; в верхнем ряду осталась 1 карта";
    QTest::newRow("a queen moved") << target << Picking(2) << queenMoved
                                   << "Дама червей переложена; в верхнем ряду осталось 8 карт";
    QTest::newRow("no match") << target << Picking(3) << Sample() << "Не совпадает: валет и десятка. Выбор снят";
    QTest::newRow("nothing picked") << target << Sample() << Sample() << "Сначала выберите карту верхнего ряда";
    QTest::newRow("a side pile") << int(Places::LowerLeft) << Sample() << Sample() << "Здесь хода нет";
    QTest::newRow("a deal: 18 left") << int(Places::Deck) << Sample() << dealt
                                     << "Сдано: семёрка пик, валет червей, девятка бубен. В колоде осталось 18 карт";
    QTest::newRow("a deal: 2 left") << int(Places::Deck) << Sample() << twoLeft
                                    << "Сдано: семёрка пик, валет червей, девятка бубен. В колоде осталось 2 карты";
    QTest::newRow("the last deal") << int(Places::Deck) << Sample() << lastDeal
                                   << "Сдано: семёрка пик, валет червей, девятка бубен. Колода пуста";
    QTest::newRow("a loss or a win: the new deal is read") << int(Places::Deck) << Sample() << newDeal
                                                          << newDealSaid;
    QTest::newRow("the win after a move") << target << Picking(4) << newDeal << newDealSaid;
}

void TestSpeech::results()
{
    QFETCH(int, place);
    QFETCH(GameView, before);
    QFETCH(GameView, after);
    QFETCH(QString, said);
    QCOMPARE(Speech::PlayResult(place, before, after), said);
}

void TestSpeech::readings()
{
    QCOMPARE(Speech::DropResult(Picking(2)), QStringLiteral("Выбор снят: дама червей"));
    QCOMPARE(Speech::DropResult(Sample()), QStringLiteral("Ничего не выбрано"));

    GameView game = Picking(3);
    game.Pictures[1] = Empty;
    game.Pictures[7] = Empty;
    QCOMPARE(Speech::TableReading(game),
             QStringLiteral("Верхний ряд: 1 туз треф, 2 пусто, 3 дама червей, 4 валет треф, 5 десятка треф, "
                            "6 девятка треф, 7 восьмёрка треф, 8 пусто, 9 шестёрка треф. Средняя стопка: десятка "
                            "червей. Левая: туз бубен. Правая: король бубен. В колоде 21 карта. Выбран валет треф"));
    game.DeckLeft = 0;
    game.Picked = -1;
    QVERIFY(Speech::TableReading(game).endsWith(QStringLiteral("Правая: король бубен. Колода пуста")));

    QCOMPARE(Speech::ClockReading(QStringLiteral("05.03.2006 г. 09:07")), QStringLiteral("Часы: 05.03.2006 г. 09:07"));
    QCOMPARE(Speech::ClockReading({}), QStringLiteral("Часы выключены"));
    QCOMPARE(Speech::RulesReading(QStringLiteral("П Р А В И Л А   И Г Р Ы"), {"Первая строка.", "Вторая."}),
             QStringLiteral("Правила игры. Первая строка. Вторая."));
    // The help names every key the table takes.
    const QString help = Speech::KeyHelp();
    for (const char *key : {"Стрелки", "Tab", "Пробел", "Enter", "1 до 9", "0 или T", "D ", "Escape", "R ", "C ",
                            "L ", "H ", "F2", "русской раскладке"})
        QVERIFY2(help.contains(QString::fromUtf8(key)), key);
}


QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
