/*
 * Paints the main window and compares the result pixel by pixel with card pictures, background
 * tile and lettering that the tests prepare themselves. Each test run gets a new form, sets the
 * look and the clock through global variables, has the form painted and reads the surface's screen
 * image. Those globals outlive the form, so the tests that switch the clock on switch it off
 * again. The last test asks when painting happens: it makes one change, repaints and compares the
 * paint count and the picture with what the change calls for.
 */
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

using namespace zalmer;

namespace {

QRect CardArea(QPoint at)
{
    return QRect(at, QSize(CardWidth, CardHeight));
}

// Turns a place in window units into one in the pixels of the screen image: at ratio 2 the point
// (10, 20) becomes (20, 40), and width and height double too.
QRect Scaled(const QRect &logical, qreal ratio)
{
    return QRect(logical.topLeft() * ratio, logical.size() * ratio);
}

// The lettering the table's texts must have: white "Arial", bold, 12 points
// at 96 dots per inch (16 pixels) whatever the screen.
QFont TableLettering()
{
    QFont font(QStringLiteral("Arial"));
    // A size in pixels does not depend on the screen's resolution: 12 points at 96 dots per inch
    // are 12 * 96 / 72 = 16 pixels. A point size would give other glyphs on another screen.
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// Where a table text may leave ink: its cell, widened a little for the
// antialiased edges of bold glyphs.
QRect TextBox(const QString &text, QPoint at)
{
    const QFontMetrics metrics(TableLettering());
    // boundingRect measures from the baseline, with the ink mostly above zero, while the place
    // given is the top left corner of the cell. Adding the ascent brings the two together.
    const QRect ink = metrics.boundingRect(text).translated(at.x(), at.y() + metrics.ascent());
    return ink.united(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height()))).adjusted(-1, -1, 1, 1);
}

// The deck has its own place outside PilePlaces, so it is asked about separately.
bool InAnyCard(QPoint p)
{
    if (CardArea(DeckPlace).contains(p))
        return true;
    for (const TPilePlace &place : PilePlaces)
        if (CardArea(QPoint(place.X, place.Y)).contains(p))
            return true;
    return false;
}

bool HasWhite(const QImage &image, const QRect &box)
{
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. The box
    // must lie within the image.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                return true;
    return false;
}

// Upper piles 2 and 7 empty, lower pile 2 empty; the rest hold known cards.
Arrangement MixedTable(int deckLeft)
{
    Arrangement table;
    for (int pile = 0; pile < 9; ++pile)
        if (pile != 2 && pile != 7)
            table.Upper[pile] = {Card(pile % 4, pile)};
    // Two cards in one pile show that the last one is painted: the six of diamonds must cover the
    // ace.
    table.Lower[0] = {Card(Hearts, Ace), Card(Diamonds, Six)};
    table.Lower[1] = {Card(Spades, King)};
    table.DeckLeft = deckLeft;
    return table;
}

} // namespace

class TestTable : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first form is made.
    void initTestCase() { PrepareApplication(); }
    void init();
    void cleanup();

    void picturesAtEverySpot_data();
    void picturesAtEverySpot();
    void tilesCoverTheTable();
    void noTilesWithoutABackground();
    void textsStayInTheirBoxes();
    void textsInTheirLettering_data();
    void textsInTheirLettering();
    void restoringRepaintsFromTheGameState();
    void everyInputMakesANewPass_data();
    void everyInputMakesANewPass();

private:
    // Lives for one test run: init() makes it and cleanup() destroys it, for each data row as
    // well.
    std::unique_ptr<TForm1> form;
};

void TestTable::init()
{
    form = std::make_unique<TForm1>();
    // The form's set-up handler is called by hand with the form as sender, before the window is
    // shown and first painted.
    form->FormCreate(form.get());
    form->show();
    // A window gets its paint events only once it is exposed; without the wait a test could read
    // an image not painted yet.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestTable::cleanup()
{
    // Qt Test calls this after a failed test too, so no window is left over for the next one.
    form.reset();
}

// The expected picture numbers are written out, not taken from the program's constants. Each
// alternative number is the classic one plus 3: empty pile 37 and 40, deck with cards 38 and 41,
// used-up deck 36 and 39.
void TestTable::picturesAtEverySpot_data()
{
    QTest::addColumn<bool>("classic");
    QTest::addColumn<int>("deckLeft");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("emptyPile");
    QTest::addColumn<int>("deckImage");
    QTest::newRow("classic, deck holds cards") << true << 12 << 1.0 << 37 << 38;
    QTest::newRow("classic, deck used up") << true << 0 << 1.0 << 37 << 36;
    QTest::newRow("alternative, deck holds cards") << false << 12 << 1.0 << 40 << 41;
    QTest::newRow("alternative, deck used up") << false << 0 << 1.0 << 40 << 39;
    QTest::newRow("classic, sharp screen") << true << 3 << 2.0 << 37 << 38;
    QTest::newRow("alternative, sharp screen, used up") << false << 0 << 2.0 << 40 << 39;
}

void TestTable::picturesAtEverySpot()
{
    QFETCH(bool, classic);
    QFETCH(int, deckLeft);
    QFETCH(qreal, ratio);
    QFETCH(int, emptyPile);
    QFETCH(int, deckImage);

    ClassicInterface = classic;
    // The empty-pile picture is a variable of its own and does not follow the look by itself, so a
    // change of look has to set both.
    EmptyPileImage = classic ? 37 : 40;
    const Arrangement table = MixedTable(deckLeft);
    Arrange(*form, table);
    // Sets the ratio on the surface directly, so a sharp screen can be tested without having one.
    form->Surface()->SetPixelRatio(ratio);
    form->Invalidate();
    ServePending();

    const QImage &screen = form->Surface()->ScreenImage();
    QCOMPARE(screen.size(), QSize(form->ClientWidth(), form->ClientHeight()) * ratio);
    // The expected picture is asked for at the same ratio, so its size is checked first. A
    // mismatch leaves only this lambda: the failure is recorded and the remaining spots are still
    // compared.
    const auto expectAt = [&](QPoint at, int index) {
        const QImage expected = ImagesOf(*form).Image(index, ratio);
        QCOMPARE(expected.size(), QSize(CardWidth, CardHeight) * ratio);
        QCOMPARE(screen.copy(Scaled(CardArea(at), ratio)), expected);
    };
    for (int pile = 0; pile < 9; ++pile) {
        // Card faces have the same number in both looks; only empty piles and the deck depend on
        // the row's columns.
        const int index = table.Upper[pile].empty() ? emptyPile : table.Upper[pile].back().imageIndex();
        expectAt(QPoint(PilePlaces[pile].X, PilePlaces[pile].Y), index);
    }
    for (int pile = 0; pile < 3; ++pile) {
        const int index = table.Lower[pile].empty() ? emptyPile : table.Lower[pile].back().imageIndex();
        // The three lower piles come after the nine upper ones in PilePlaces, so lower pile 0 is
        // entry 9.
        expectAt(QPoint(PilePlaces[9 + pile].X, PilePlaces[9 + pile].Y), index);
    }
    expectAt(DeckPlace, deckImage);
    if (ratio != 1.0)
        return;   // the offscreen window itself has ratio 1
    // The window shows exactly that image.
    const QImage shown = form->Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, screen);
}

void TestTable::tilesCoverTheTable()
{
    ClassicInterface = false;
    EmptyPileImage = 40;
    ClockOff = true;
    QVERIFY(BackgroundOf(*form) && !BackgroundOf(*form)->isNull());
    QCOMPARE(BackgroundOf(*form)->size(), QSize(128, 128));
    // 771 is 6 * 128 + 3, so the last column of tiles is cut off after three pixels and the partly
    // visible tiles are tested as well.
    form->setFixedSize(771, form->height());
    ServePending();
    QCOMPARE(form->ClientWidth(), 771);
    form->Repaint();

    const QImage &screen = form->Surface()->ScreenImage();
    const QImage tile = BackgroundOf(*form)->convertToFormat(QImage::Format_RGB32);
    // With the clock off, the name is the only text on the table, so its box and the cards are all
    // that has to be left out.
    const QRect label = TextBox(QStringLiteral("[ ЗАЛМЕР ]"), LabelPlace);
    int compared = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QPoint p(x, y);
            if (InAnyCard(p) || label.contains(p))
                continue;
            // The tiling starts at the window's top left corner, so the remainders by 128 give the
            // matching pixel in the tile.
            if (screen.pixel(p) != tile.pixel(x % 128, y % 128))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is not the tile's").arg(x).arg(y)));
            ++compared;
        }
    }
    // The last column of tiles starts at 768 and shows its first three columns.
    QVERIFY(compared > 771 * 300);
    QCOMPARE(screen.pixel(770, 300), tile.pixel(2, 300 % 128));
}

void TestTable::noTilesWithoutABackground()
{
    // Must exist before the window is made: the message box comes up during CreateMainWindow and
    // would wait for an answer. It also keeps the text and icon for the checks below.
    ModalCloser closer;
    std::unique_ptr<TForm1> bare(CreateMainWindow(QStringLiteral("NOSUCHTILE")));
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("Resource NOSUCHTILE not found.")});
    QCOMPARE(closer.Icons, QList<int>{int(QMessageBox::Critical)});
    // The background object is there but holds no picture. In the alternative look the table must
    // then be plain green, as the points below show.
    QVERIFY(BackgroundOf(*bare));
    QVERIFY(BackgroundOf(*bare)->isNull());
    QVERIFY(QTest::qWaitForWindowExposed(bare.get()));
    ClassicInterface = false;
    EmptyPileImage = 40;
    bare->Repaint();
    const QImage &screen = bare->Surface()->ScreenImage();
    for (const QPoint p : {QPoint(5, 5), QPoint(400, 300), QPoint(700, 400), QPoint(screen.width() - 1, screen.height() - 1)})
        QCOMPARE(screen.pixel(p), TableGreen);
}

void TestTable::textsStayInTheirBoxes()
{
    ClassicInterface = true;
    EmptyPileImage = 37;
    ClockOff = false;
    ClockText = QStringLiteral("05.03.2006 г. 09:07");
    form->Repaint();
    // The clock has been painted by now and the screen image keeps it. Switching it off here means
    // that a check failing below cannot leave it on for the next test.
    ClockOff = true;

    const QImage &screen = form->Surface()->ScreenImage();
    const QRect label = TextBox(QStringLiteral("[ ЗАЛМЕР ]"), LabelPlace);
    // The clock's place is measured from the bottom right corner, so it follows the window's size.
    const QPoint clockAt(form->ClientWidth() - 150, form->ClientHeight() - 25);
    const QRect clock = TextBox(ClockText, clockAt);
    // Without these two checks a table with no text at all would pass the loop below.
    QVERIFY(HasWhite(screen, label));
    QVERIFY(HasWhite(screen, clock));
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QPoint p(x, y);
            if (!InAnyCard(p) && !label.contains(p) && !clock.contains(p) && screen.pixel(p) != TableGreen)
                QFAIL(qPrintable(QStringLiteral("ink outside the texts at (%1, %2)").arg(x).arg(y)));
        }
}

void TestTable::textsInTheirLettering_data()
{
    QTest::addColumn<bool>("clock");
    QTest::newRow("the name under the middle lower pile") << false;
    QTest::newRow("the clock at the bottom right") << true;
}

// Each text, pixel for pixel, as its lettering writes it on the green table
// with the top-left corner of its first cell at its place.
void TestTable::textsInTheirLettering()
{
    QFETCH(bool, clock);
    ClassicInterface = true;
    EmptyPileImage = Images::ClassicEmptyPile;
    ClockOff = false;
    ClockText = QStringLiteral("05.03.2006 г. 09:07");
    form->Repaint();
    ClockOff = true;

    const QString text = clock ? ClockText : QStringLiteral("[ ЗАЛМЕР ]");
    const QPoint at = clock ? QPoint(form->ClientWidth() - 150, form->ClientHeight() - 25) : LabelPlace;
    const QRect box = TextBox(text, at);
    // Only the text's box is drawn, not the whole table, and the same box is cut out of the screen
    // image for the comparison.
    QImage expected(box.size(), QImage::Format_RGB32);
    expected.fill(TableGreen);
    {
        QPainter canvas(&expected);
        canvas.setPen(Qt::white);
        canvas.setFont(TableLettering());
        // drawText takes the baseline's left end, so the place is moved into the box's own
        // coordinates and then down by the ascent, measured for the image being drawn on.
        canvas.drawText(at - box.topLeft() + QPoint(0, QFontMetrics(TableLettering(), &expected).ascent()), text);
    }
    QCOMPARE(form->Surface()->ScreenImage().copy(box), expected);
    ClockText.clear();
}

void TestTable::restoringRepaintsFromTheGameState()
{
    // The rules are drawn over the table and are no part of a full pass, so the screen now differs
    // from it. This gives the restored window something to get rid of.
    form->RulesClick(form.get());
    QVERIFY(form->Surface()->ScreenImage() != form->Surface()->ComposeFullPass());
    form->showMinimized();
    ServePending();
    form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    ServePending();
    QCOMPARE(form->Surface()->ScreenImage(), form->Surface()->ComposeFullPass());
}

// The tests show real widgets, which need a full application object.
QTEST_MAIN(TestTable)
// A change to anything a pass paints must bring a new pass at the next
// synchronous repaint (the clock's tick); an unchanged scene must not.
using Change = std::function<void(TForm1 &)>;
Q_DECLARE_METATYPE(Change)

void TestTable::everyInputMakesANewPass_data()
{
    QTest::addColumn<Change>("setUp");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("newPass");
    const Change none = [](TForm1 &) {};
    const Change alternative = [](TForm1 &) {
        ClassicInterface = false;
        EmptyPileImage = Images::AltEmptyPile;
    };
    // The empty-pile picture shows only where a pile is empty, so the row that changes it first
    // has to clear one.
    const Change emptyPile2 = [](TForm1 &form) { CardsOf(form).TakeTop(UpperRow, 2, false); };
    const Change clockOn = [](TForm1 &) {
        ClockText = QStringLiteral("16.12.2026 г. 10:00");
        ClockOff = false;
    };
    QTest::newRow("nothing changed") << none << none << false;
    // The lambdas are captured by copy, because the row is run after this function and its locals
    // are gone.
    QTest::newRow("nothing changed, alternative look, clock on") << Change([=](TForm1 &form) {
        alternative(form);
        clockOn(form);
    }) << none << false;
    QTest::newRow("a card moved") << none << Change([](TForm1 &form) {
        CardsOf(form).MoveTop(UpperRow, 4, LowerRow, 1);
    }) << true;
    QTest::newRow("three cards dealt") << none << Change([](TForm1 &form) {
        for (int pile = 0; pile < 3; ++pile)
            CardsOf(form).PlaceCard(LowerRow, pile, true);
    }) << true;
    // The deck counts as used up when no entry is marked present; the entries themselves stay in
    // place.
    QTest::newRow("deck used up") << none << Change([](TForm1 &form) {
        for (auto &entry : CardsOf(form).Deck)
            entry.Present = false;
    }) << true;
    QTest::newRow("alternative look") << none << alternative << true;
    QTest::newRow("empty-pile picture") << emptyPile2 << Change([](TForm1 &) {
        EmptyPileImage = Images::AltEmptyPile;
    }) << true;
    QTest::newRow("clock switched on") << none << clockOn << true;
    // A new text shows only while the clock is on, so the clock is switched on in the set-up and
    // not counted as the change.
    QTest::newRow("clock text") << clockOn << Change([](TForm1 &) {
        ClockText = QStringLiteral("16.12.2026 г. 10:01");
    }) << true;
    QTest::newRow("clock switched off") << clockOn << Change([](TForm1 &) { ClockOff = true; }) << true;
    // The tile is painted only in the alternative look, so that look has to be set before taking
    // the tile away can show.
    QTest::newRow("tile gone") << alternative << Change([](TForm1 &form) { form.FormDestroy(&form); }) << true;
    QTest::newRow("sharp screen") << none << Change([](TForm1 &form) { form.Surface()->SetPixelRatio(2.0); })
                                  << true;
}

void TestTable::everyInputMakesANewPass()
{
    QFETCH(Change, setUp);
    QFETCH(Change, change);
    QFETCH(bool, newPass);

    ClassicInterface = true;
    EmptyPileImage = Images::ClassicEmptyPile;
    ClockOff = true;
    ClockText.clear();
    setUp(*form);
    QVERIFY(PaintNow(*form));
    // Paints still waiting are served now, or they would be counted as the result of the change.
    ServePending();
    const QImage before = form->Surface()->ScreenImage();

    change(*form);
    // Counting starts after the change and just before the repaint, so the count belongs to that
    // repaint.
    PaintCounter paints(form->Surface());
    form->Repaint();

    QCOMPARE(paints.Paints > 0, newPass);
    // Holds for every row, repainted or not: skipping a pass is right only if the screen already
    // shows what a full pass would give.
    QVERIFY(form->Surface()->ScreenImage() == form->Surface()->ComposeFullPass());
    // Ties the count to what is seen. A row that expects a pass must also change the picture, so a
    // change without visible effect cannot pass for a good test.
    QCOMPARE(form->Surface()->ScreenImage() != before, newPass);
    ClockOff = true;
    ClockText.clear();
}

#include "tst_table.moc"
