// What the game says, sentence by sentence: card names, the Russian forms
// of numbers and genders, and the result of every kind of action.

#include "CardNames.h"
#include "CardImages.h"
#include "Speech.h"

#include <QtTest>

using namespace zalmer;

namespace {

// In these tests a pile without a card is told to the speech code by this picture index, the
// classic look's empty pile.
constexpr int Empty = Images::ClassicEmptyPile;

// A table: upper pile i holds rank i of clubs (the ace of clubs first),
// pile 2 the queen of hearts; lower piles the ace of diamonds, the ten of
// hearts (the middle one) and the king of diamonds; 21 cards in the deck.
GameView Sample()
{
    // Places count from zero here and are spoken from one. The loop uses one number for both place
    // and rank, so place 3 gets the jack of clubs, which the game calls "место 4".
    GameView game;
    for (int place = 0; place < Places::UpperCount; ++place)
        game.Pictures[place] = Images::Face(Clubs, place);
    // Only the suit changes here. The rank of place 2 stays a queen, so the ten at place 4 is
    // still the one upper card that matches the ten in the middle.
    game.Pictures[2] = Images::Face(Hearts, Queen);
    game.Pictures[Places::Deck] = Images::ClassicCardBack;
    game.Pictures[Places::LowerLeft] = Images::Face(Diamonds, Ace);
    game.Pictures[Places::Target] = Images::Face(Hearts, Ten);
    game.Pictures[Places::LowerRight] = Images::Face(Diamonds, King);
    game.DeckLeft = 21;
    game.Deals = 1;
    return game;
}

// The view comes in by value, so Picking(3, emptied) leaves the caller's emptied without a pick.
// The default argument is evaluated anew at each call, so no test sees another's changes.
GameView Picking(int place, GameView game = Sample())
{
    // The pick is a place number, not a card: the spoken card is looked up in Pictures at that
    // place. A value of -1 stands for no pick, as readings() uses it.
    game.Picked = place;
    return game;
}

} // namespace

// Lets a GameView travel through the QVariant cells of a test table; addColumn<GameView> and
// QFETCH would not compile without it.
Q_DECLARE_METATYPE(GameView)

class TestSpeech : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then the slot it is named after, once for each
    // row. Both must be slots, or the test runner does not find them.
    void counts_data();
    void counts();
    void cardNames();
    void placeNames_data();
    void placeNames();
    void namesAreUnique();
    void results_data();
    void results();
    void readings();
};

// The noun has three forms, chosen by the last digits, and the verb two: "осталась" goes only with
// the singular "карта", "осталось" with the other two forms.
void TestSpeech::counts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("left");
    QTest::newRow("1") << 1 << "1 карта" << "осталась 1 карта";
    QTest::newRow("2") << 2 << "2 карты" << "осталось 2 карты";
    QTest::newRow("5") << 5 << "5 карт" << "осталось 5 карт";
    // The numbers 11 and 12 break the last-digit rule: by their last digit they would take the
    // forms of 1 and 2, yet they take that of 5.
    QTest::newRow("11") << 11 << "11 карт" << "осталось 11 карт";
    QTest::newRow("12") << 12 << "12 карт" << "осталось 12 карт";
    // From 21 on the last digit rules again: 21 goes like 1, down to the feminine verb, 22 like 2
    // and 25 like 5.
    QTest::newRow("21") << 21 << "21 карта" << "осталась 21 карта";
    QTest::newRow("22") << 22 << "22 карты" << "осталось 22 карты";
    QTest::newRow("25") << 25 << "25 карт" << "осталось 25 карт";
    // Zero takes the form of 5. The deck does get to zero, though PlayResult and TableReading then
    // say "Колода пуста" instead of a number.
    QTest::newRow("0") << 0 << "0 карт" << "осталось 0 карт";
}

void TestSpeech::counts()
{
    QFETCH(int, count);
    QFETCH(QString, cards);
    QFETCH(QString, left);
    // The bare count and the phrase with the verb are checked for the same number, so noun and
    // verb cannot drift apart.
    QCOMPARE(CountOfCards(count), cards);
    QCOMPARE(Speech::CardsLeft(count), left);
}

void TestSpeech::cardNames()
{
    QCOMPARE(CardName(Images::Face(Hearts, Queen)), QStringLiteral("Дама червей"));
    QCOMPARE(CardName(Images::Face(Diamonds, Six)), QStringLiteral("Шестёрка бубен"));
    QCOMPARE(CardName(Images::Face(Spades, Ace)), QStringLiteral("Туз пик"));
    QCOMPARE(CardName(Images::Face(Clubs, Eight)), QStringLiteral("Восьмёрка треф"));
    // The empty-pile picture is no card and gives an empty name, not some card's name.
    QCOMPARE(CardName(Empty), QString());
}

// The name tells what lies at a place and whether it is picked; the description tells where the
// place is. A pick must therefore change the first and leave the second alone.
void TestSpeech::placeNames_data()
{
    QTest::addColumn<GameView>("game");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The variants are copies of Sample() with one thing changed, so a failing row points at that
    // one thing.
    GameView emptied = Sample();
    emptied.Pictures[6] = Empty;
    GameView usedUp = Sample();
    usedUp.DeckLeft = 0;
    QTest::newRow("a card") << Sample() << 3 << "Валет треф" << "место 4";
    // The participle agrees with the gender of the rank, not the suit: jack and ace take "выбран",
    // queen and six "выбрана". These four rows cover two ranks of each gender.
    QTest::newRow("a picked jack") << Picking(3) << 3 << "Валет треф, выбран" << "место 4";
    QTest::newRow("a picked queen") << Picking(2) << 2 << "Дама червей, выбрана" << "место 3";
    QTest::newRow("a picked ace") << Picking(0) << 0 << "Туз треф, выбран" << "место 1";
    QTest::newRow("a picked six") << Picking(8) << 8 << "Шестёрка треф, выбрана" << "место 9";
    // The pick is at place 2 while place 3 is asked for, so the name must compare the two numbers
    // and not just see that something is picked.
    QTest::newRow("a pick elsewhere") << Picking(2) << 3 << "Валет треф" << "место 4";
    // With no card to name, the place number moves into the name itself; otherwise two empty
    // places would sound the same.
    QTest::newRow("an empty place says which") << emptied << 6 << "Место 7 пусто" << "место 7";
    QTest::newRow("the middle pile") << Sample() << int(Places::Target) << "Десятка червей" << "средняя стопка";
    QTest::newRow("the left pile") << Sample() << int(Places::LowerLeft) << "Туз бубен" << "левая стопка";
    QTest::newRow("the deck") << Sample() << int(Places::Deck) << "Колода: 21 карта"
                              << "сдаёт по карте на нижние стопки";
    // Pressing an empty deck ends the game, so the warning belongs in the name, which is what
    // voice control and a listener meet first.
    QTest::newRow("the used-up deck warns") << usedUp << int(Places::Deck)
                                            << "Колода пуста: нажатие на неё закончит игру"
                                            << "сдавать больше нечего";
}

void TestSpeech::placeNames()
{
    QFETCH(GameView, game);
    QFETCH(int, place);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QCOMPARE(Speech::PlaceName(game, place), name);
    QCOMPARE(Speech::PlaceDescription(game, place), description);
}

// Voice control presses a place by its name: no two places share one, in
// any state of play, and a name stays a few words.
void TestSpeech::namesAreUnique()
{
    // A pick is held throughout, so the name with the added "выбран" takes part in both the
    // comparison and the word count.
    GameView game = Picking(3);
    // The view is not reset between rounds, so empty places pile up: after the round for place 2,
    // places 0, 1 and 2 are all empty. The names are compared again at each stage.
    for (int place = 0; place < Places::Count; ++place) {
        // The deck keeps its card back, and place 3 keeps the picked jack that the other names are
        // compared with.
        if (place == Places::Deck || place == 3)
            continue;
        game.Pictures[place] = Empty;   // not reached in play for the lower piles, but told apart all the same
        // A new set for each round: names may repeat from one state to the next, but not within
        // one.
        QSet<QString> names;
        for (int each = 0; each < Places::Count; ++each) {
            const QString name = Speech::PlaceName(game, each);
            QVERIFY2(!names.contains(name), qPrintable(QStringLiteral("%1 twice, with places up to %2 empty").arg(name).arg(place)));
            // The words are counted by single spaces, so "Валет треф, выбран" counts as three.
            QVERIFY2(name.split(QLatin1Char(' ')).size() <= 4, qPrintable(name));
            names.insert(name);
        }
    }
}

// Each row gives the place pressed and the table before and after the press. The sentence has to
// be worked out from the differences between the two views, so the rows are built to differ in
// just what matters.
void TestSpeech::results_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<GameView>("before");
    QTest::addColumn<GameView>("after");
    QTest::addColumn<QString>("said");

    const int target = Places::Target;
    // The source is place index 4. Its picture must be copied to the middle before the place is
    // emptied, or the empty picture would land on the pile.
    GameView moved = Sample();   // the ten of clubs from place 5 onto the ten of hearts
    moved.Pictures[target] = moved.Pictures[4];
    moved.Pictures[4] = Empty;
    GameView lastButOne = moved;   // one upper card left after the move
    // Starts at 1 so that the ace at place 0 is the one card left, which calls for the singular
    // "осталась 1 карта".
    for (int place = 1; place < Places::UpperCount; ++place)
        lastButOne.Pictures[place] = Empty;
    // Nine places less the moved ten and these three leave five cards, enough for the form "карт".
    GameView fiveLeft = moved;
    for (const int place : {0, 1, 2})
        fiveLeft.Pictures[place] = Empty;
    GameView queenMoved = Sample();
    queenMoved.Pictures[target] = Images::Face(Hearts, Queen);
    queenMoved.Pictures[2] = Empty;
    // A deal changes all three lower piles and takes three cards: 21 - 3 = 18. The jack in the
    // middle matches only the jack at index 3, spoken as place 4.
    GameView dealt = Sample();
    dealt.Pictures[Places::LowerLeft] = Images::Face(Spades, Seven);
    dealt.Pictures[target] = Images::Face(Hearts, Jack);
    dealt.Pictures[Places::LowerRight] = Images::Face(Diamonds, Nine);
    dealt.DeckLeft = 18;
    GameView lastDeal = dealt;
    lastDeal.DeckLeft = 0;
    GameView twoLeft = dealt;
    twoLeft.DeckLeft = 2;   // not reached in play, but the words must agree
    // The middle queen would match the queen of hearts at index 2, so that card becomes a king;
    // with no other queen in the row nothing matches.
    GameView noMatch = dealt;
    noMatch.Pictures[target] = Images::Face(Diamonds, Queen);
    noMatch.Pictures[2] = Images::Face(Spades, King);
    // Indexes 0 and 4 are given sevens, while index 7 has held the seven of clubs since Sample().
    // Index 3 is emptied to show that an empty place is never named as a match.
    GameView threeMatch = dealt;   // the sevens of places 1, 5 and 8 match the seven of diamonds
    threeMatch.Pictures[target] = Images::Face(Diamonds, Seven);
    threeMatch.Pictures[0] = Images::Face(Hearts, Seven);
    threeMatch.Pictures[4] = Images::Face(Spades, Seven);
    threeMatch.Pictures[3] = Empty;
    // Taking away the seven at index 7 leaves two matches, so the list has only "и" and no comma.
    GameView twoMatch = threeMatch;
    twoMatch.Pictures[7] = Empty;
    GameView cleared = moved;   // the last upper card laid
    for (int place = 0; place < Places::UpperCount; ++place)
        cleared.Pictures[place] = Empty;
    GameView usedUp = Sample();
    usedUp.DeckLeft = 0;
    // Four of the nine places are emptied, so five cards are left when the deck runs out.
    GameView lostWithFive = usedUp;
    for (const int place : {1, 3, 6, 8})
        lostWithFive.Pictures[place] = Empty;
    GameView emptied = Sample();
    emptied.Pictures[6] = Empty;
    // The table is the same as Sample() but for the deal count. A changed Deals alone must be
    // enough to have the whole new row read, since a new deal could look like the old one.
    GameView newDeal = Sample();
    newDeal.Deals = 2;
    const QString newDealSaid = QStringLiteral(
        "Новая раскладка. Верхний ряд: 1 туз треф, 2 король треф, 3 дама червей, 4 валет треф, 5 десятка треф, "
        "6 девятка треф, 7 восьмёрка треф, 8 семёрка треф, 9 шестёрка треф. Средняя стопка: десятка червей. "
        "Подходит место 5");

    QTest::newRow("a jack picked") << 3 << Sample() << Picking(3) << "Выбран валет треф";
    QTest::newRow("a queen picked") << 2 << Sample() << Picking(2) << "Выбрана дама червей";
    QTest::newRow("another card picked") << 0 << Picking(2) << Picking(0) << "Выбран туз треф";
    QTest::newRow("an empty place") << 6 << emptied << emptied << "Место 7 пусто";
    // The pick is there before and gone after. The dropped card has to be named from the view
    // before, as the later one no longer tells which it was.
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
    // The pictures are the same on both sides and only the pick is gone, which tells a refused
    // move from a made one. Only ranks are named, because suits play no part in a match.
    QTest::newRow("no match") << target << Picking(3) << Sample() << "Не совпадает: валет и десятка. Выбор снят";
    QTest::newRow("nothing picked") << target << Sample() << Sample() << "Сначала выберите карту верхнего ряда";
    QTest::newRow("a side pile") << int(Places::LowerLeft) << Sample() << Sample() << "Здесь хода нет";
    QTest::newRow("the last move empties the row") << target << Picking(4) << cleared
                                                   << "Десятка треф переложена; верхний ряд пуст";
    QTest::newRow("a deal: one place matches, 18 left")
        << int(Places::Deck) << Sample() << dealt << "Сдано: на средней валет червей. Подходит место 4. В колоде осталось 18 карт";
    QTest::newRow("a deal: 2 left") << int(Places::Deck) << Sample() << twoLeft
                                    << "Сдано: на средней валет червей. Подходит место 4. В колоде осталось 2 карты";
    QTest::newRow("a deal: nothing matches") << int(Places::Deck) << Sample() << noMatch
                                             << "Сдано: на средней дама бубен. Ничего не подходит. В колоде осталось 18 карт";
    QTest::newRow("a deal: two places match, an empty place skipped")
        << int(Places::Deck) << Sample() << twoMatch
        << "Сдано: на средней семёрка бубен. Подходят места 1 и 5. В колоде осталось 18 карт";
    QTest::newRow("a deal: three places match")
        << int(Places::Deck) << Sample() << threeMatch
        << "Сдано: на средней семёрка бубен. Подходят места 1, 5 и 8. В колоде осталось 18 карт";
    QTest::newRow("the last deal") << int(Places::Deck) << Sample() << lastDeal
                                   << "Сдано: на средней валет червей. Подходит место 4. Колода пуста";
    // Both views are the same and the deal count has not moved: this is the sentence for the
    // moment between the press and the new deal.
    QTest::newRow("the used-up deck: what was left above, before the loss")
        << int(Places::Deck) << lostWithFive << lostWithFive << "Сдавать нечего; в верхнем ряду осталось 5 карт";
    QTest::newRow("a loss or a win: the new deal is read") << int(Places::Deck) << Sample() << newDeal
                                                          << newDealSaid;
    // Here the middle pile was pressed, not the deck, yet the new deal takes the place of the
    // sentence about the move.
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
    // DropResult gets the view from before the drop, while the pick is still in it.
    QCOMPARE(Speech::DropResult(Picking(2)), QStringLiteral("Выбор снят: дама червей"));
    QCOMPARE(Speech::DropResult(Sample()), QStringLiteral("Ничего не выбрано"));

    // Single empty places are read with their own number and no range; the pick comes last, after
    // the deck.
    GameView game = Picking(3);
    game.Pictures[1] = Empty;
    game.Pictures[7] = Empty;
    QCOMPARE(Speech::TableReading(game),
             QStringLiteral("Верхний ряд: 1 туз треф, 2 пусто, 3 дама червей, 4 валет треф, 5 десятка треф, "
                            "6 девятка треф, 7 восьмёрка треф, 8 пусто, 9 шестёрка треф. Средняя стопка: десятка "
                            "червей. Левая: туз бубен. Правая: король бубен. В колоде 21 карта. Выбран валет треф"));
    // Runs of empty places are said as one, at the start, in the middle and at the end of the row.
    for (const int place : {0, 4, 5, 6, 8})
        game.Pictures[place] = Empty;
    game.Pictures[7] = Images::Face(Spades, Seven);
    QVERIFY2(Speech::TableReading(game).startsWith(QStringLiteral(
                 "Верхний ряд: 1–2 пусто, 3 дама червей, 4 валет треф, 5–7 пусто, 8 семёрка пик, 9 пусто. Средняя стопка")),
             qPrintable(Speech::TableReading(game)));
    // Now indexes 0 to 7 are empty and one card is left at the far end, which makes the longest
    // run that still has a card after it.
    game.Pictures[2] = game.Pictures[3] = game.Pictures[7] = Empty;
    game.Pictures[8] = Images::Face(Spades, Six);
    QVERIFY2(Speech::TableReading(game).startsWith(QStringLiteral("Верхний ряд: 1–8 пусто, 9 шестёрка пик. ")),
             qPrintable(Speech::TableReading(game)));
    // Without a pick and without cards in the deck the reading must stop at "Колода пуста", with
    // no sentence about a pick after it; endsWith checks just that.
    game.DeckLeft = 0;
    game.Picked = -1;
    QVERIFY(Speech::TableReading(game).endsWith(QStringLiteral("Правая: король бубен. Колода пуста")));

    QCOMPARE(Speech::ClockReading(QStringLiteral("05.03.2006 г. 09:07")), QStringLiteral("Часы: 05.03.2006 г. 09:07"));
    QCOMPARE(Speech::ClockReading({}), QStringLiteral("Часы выключены"));
    // The heading is set with a space between letters and three between words. Speech must join
    // the letters, keep the word gap and lower the capitals after the first, or it would be
    // spelled out.
    QCOMPARE(Speech::RulesReading(QStringLiteral("П Р А В И Л А   И Г Р Ы"), {"Первая строка.", "Вторая."}),
             QStringLiteral("Правила игры. Первая строка. Вторая."));
    // The help starts with the goal and the rule in one sentence, then names
    // every key the table takes, the letters in both layouts, and the menu's.
    const QString help = Speech::KeyHelp();
    QVERIFY2(help.startsWith(QStringLiteral("Цель — убрать весь верхний ряд: ")), qPrintable(help));
    // "масть не важна" is 14 characters long, so this holds the first full stop of the whole help
    // to the one closing that phrase: the goal and the rule stay one sentence.
    QCOMPARE(help.indexOf(QLatin1Char('.')), help.indexOf(QStringLiteral("масть не важна.")) + 14);
    // Each Russian letter is the one on the same physical key, for instance "В" on the D key. The
    // words are kept as UTF-8 bytes so that a failing one can be printed as it is.
    for (const char *key : {"Стрелки", "Tab", "Пробел", "Enter", "1 до 9", "0 или T, по-русски Е", "D, по-русски В",
                            "Escape", "R, по-русски К", "C, по-русски С", "L, по-русски Д", "H, по-русски Р", "F2",
                            "Control N, по-русски Т", "Alt открывает меню"})
        QVERIFY2(help.contains(QString::fromUtf8(key)), key);

    // The first flag is true for the classic look and the second for a running clock; the two
    // calls swap both, so each wording is heard once.
    QCOMPARE(Speech::SettingsInForce(true, false), QStringLiteral("Настройки приняты: вид классический, часы выключены"));
    QCOMPARE(Speech::SettingsInForce(false, true), QStringLiteral("Настройки приняты: вид «Залмер», часы включены"));
    // The first deal is read just like a later one, with the hint about the help key added after
    // it.
    QVERIFY(Speech::FirstDeal(Sample()).startsWith(Speech::NewDeal(Sample()) + QStringLiteral(". H — клавиши")));
}


// Only strings are checked, so the tests run without a screen or a GUI application.
QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
