// The table at fractional pixel ratios (125 %, 150 %, 175 %): every card is
// the picture drawn for that ratio, copied onto whole device pixels, with
// an outline of one clean colour; the tile joins without seams; partial
// passes leave the same table as a full one. Below ratio 1, which this Qt
// paints at 1, the scale factors are raised so that the game shows at 1.

#include "CardEdges.h"
#include "Shell.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "art.h"

#include <QtTest>

#include <cmath>

using namespace zalmer;

namespace {

// One place to check. The corner stays in logical pixels; whoever compares it with the screen
// multiplies by the ratio.
struct Place {
    QPoint Logical;   // the card's top-left, logical pixels
    int Image;        // the picture shown there
};

// Upper piles 2 and 7 empty, lower pile 2 empty; courts, red and black
// outlines among the rest.
Arrangement MixedTable(int deckLeft)
{
    Arrangement table;
    const TCard upper[9] = {Card(Spades, Jack), Card(Hearts, King), {}, Card(Diamonds, Ace), Card(Clubs, Queen),
                            Card(Hearts, Seven), Card(Spades, Ace), {}, Card(Diamonds, Ten)};
    // Assigning the default TCard of piles 2 and 7 would make piles of one card, and PlacesOf
    // would then not see them as empty.
    for (int pile = 0; pile < 9; ++pile)
        if (pile != 2 && pile != 7)
            table.Upper[pile] = {upper[pile]};
    // The last card given is the top one: PlacesOf reads back(), so this pile must show the six of
    // diamonds, not the ace.
    table.Lower[0] = {Card(Hearts, Ace), Card(Diamonds, Six)};
    table.Lower[1] = {Card(Clubs, Jack)};
    table.DeckLeft = deckLeft;
    return table;
}

// Lists what each place must show: the top card of a filled pile, emptyPile for an empty one, and
// the deck last. The caller names the deck's picture, since it depends on the look and on whether
// cards are left.
std::vector<Place> PlacesOf(const Arrangement &table, int emptyPile, int deckImage)
{
    std::vector<Place> places;
    for (int entry = 0; entry < int(PilePlaces.size()); ++entry) {
        const TPilePlace &at = PilePlaces[entry];
        const auto &pile = at.Row == 0 ? table.Upper[at.Pile] : table.Lower[at.Pile];
        places.push_back({QPoint(at.X, at.Y), pile.empty() ? emptyPile : pile.back().imageIndex()});
    }
    places.push_back({DeckPlace, deckImage});
    return places;
}

// QImage's == is false for images of different formats, whatever their pixels, so both sides of a
// comparison go through here first.
QImage Opaque(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Where in the screen the picture lies exactly, looked for within a device
// pixel of where its logical corner maps; every place found.
QList<QPoint> FoundAt(const QImage &screen, const QImage &picture, QPoint logical, qreal ratio)
{
    QList<QPoint> found;
    const QPointF corner = QPointF(logical) * ratio;
    // Runs from one pixel before the corner's floor to one past its ceiling: a logical x of 13 at
    // ratio 1.25 maps to 16.25, so columns 15 to 18 are tried. QImage::copy fills in what lies
    // outside the screen, so the edges need no bounds check.
    for (int y = int(std::floor(corner.y())) - 1; y <= int(std::ceil(corner.y())) + 1; ++y)
        for (int x = int(std::floor(corner.x())) - 1; x <= int(std::ceil(corner.x())) + 1; ++x)
            if (Opaque(screen.copy(QRect(QPoint(x, y), picture.size()))) == picture)
                found << QPoint(x, y);
    return found;
}

// Where the label «[ ЗАЛМЕР ]» may leave ink: its text, 16-pixel bold Arial
// (Liberation Sans here), fills a cell of 87 x 18 logical pixels at its
// place; two pixels more all round for the antialiased edges of the glyphs.
constexpr QRect LabelBox(LabelPlace - QPoint(2, 2), QSize(87 + 4, 18 + 4));

bool InAnyCard(QPoint logical)
{
    if (QRect(DeckPlace, QSize(CardWidth, CardHeight)).contains(logical))
        return true;
    for (const TPilePlace &place : PilePlaces)
        if (QRect(place.X, place.Y, CardWidth, CardHeight).contains(logical))
            return true;
    return false;
}

// A device pixel within one device pixel of a card or the label.
bool NearACardOrLabel(QPoint device, qreal ratio, const QRect &label)
{
    // Four diagonal neighbours are enough: a card or the label is larger than the block of three
    // by three pixels around this one, so if it reaches into the block it holds one of the block's
    // corners.
    for (const int dy : {-1, 1})
        for (const int dx : {-1, 1}) {
            // floor, not a bare int(): at device x 0 and ratio 1.25 the left neighbour gives -0.8,
            // which must become logical -1; truncation would make it 0.
            const QPoint logical(int(std::floor((device.x() + dx) / ratio)), int(std::floor((device.y() + dy) / ratio)));
            if (InAnyCard(logical) || label.contains(logical))
                return true;
        }
    return false;
}

} // namespace

// The three painting tests show the table, set the ratio, paint, and only then read ScreenImage(),
// so what they judge was painted at the row's ratio. The two factor tests look at no window: they
// check the scale factors Shell works out from settings.
class TestFractional : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init();
    void cleanup();

    void cardsAreTheirPicturesOnWholePixels_data();
    void cardsAreTheirPicturesOnWholePixels();
    void tileJoinsWithoutSeams_data();
    void tileJoinsWithoutSeams();
    void passesOfPartsEqualAFullPass_data();
    void passesOfPartsEqualAFullPass();
    void factorsBelowOneRaised_data();
    void factorsBelowOneRaised();
    void ownScreenFactor_data();
    void ownScreenFactor();

private:
    std::unique_ptr<TForm1> form;
};

void TestFractional::init()
{
    form = std::make_unique<TForm1>();
    ClockOff = true;
}

// Runs after each row, failed or not, and destroys the old window before init() makes the next;
// the assignment in init() alone would have both alive for a moment.
void TestFractional::cleanup()
{
    form.reset();
}

void TestFractional::cardsAreTheirPicturesOnWholePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("classic");
    QTest::addColumn<int>("deckLeft");
    QTest::addColumn<int>("deckImage");   // the picture the deck must show
    // The two rows after the loop add the opposite deck states at 1.5, so at that ratio both looks
    // are seen with cards left and with the deck used up.
    for (const qreal ratio : {1.25, 1.5, 1.75}) {
        QTest::addRow("%g, classic", ratio) << ratio << true << 12 << Images::ClassicCardBack;
        QTest::addRow("%g, alternative, deck used up", ratio) << ratio << false << 0 << Images::AltDeckUsedUp;
    }
    QTest::addRow("1.5, alternative, deck holds cards") << 1.5 << false << 12 << Images::AltCardBack;
    QTest::addRow("1.5, classic, deck used up") << 1.5 << true << 0 << Images::ClassicDeckUsedUp;
}

void TestFractional::cardsAreTheirPicturesOnWholePixels()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, classic);
    QFETCH(int, deckLeft);
    QFETCH(int, deckImage);

    QVERIFY(ShowTable(*form, classic ? Look::Classic : Look::Alternative));
    const Arrangement table = MixedTable(deckLeft);
    Arrange(*form, table);
    form->Surface()->SetPixelRatio(ratio);
    QVERIFY(PaintNow(*form));
    const QImage &screen = form->Surface()->ScreenImage();

    QStringList faults;
    QSize cardSize;
    for (const Place &place : PlacesOf(table, EmptyPileImage, deckImage)) {
        const QImage picture = Opaque(art::drawImage(place.Image, ratio));
        if (cardSize.isEmpty())
            cardSize = picture.size();
        QCOMPARE(picture.size(), cardSize);
        const QString where = QStringLiteral("picture %1 at (%2, %3): ").arg(place.Image).arg(place.Logical.x()).arg(
            place.Logical.y());
        const QList<QPoint> found = FoundAt(screen, picture, place.Logical, ratio);
        // No match means the picture was altered on its way to the screen or lies elsewhere.
        // Several matches leave its place in doubt, so they count as a fault too.
        if (found.size() != 1)
            faults << where + QStringLiteral("found %1 times").arg(found.size());
        // The outline is judged where the picture lies, or else where its
        // corner maps, rounded.
        const QPoint corner = found.size() == 1 ? found.front() : (QPointF(place.Logical) * ratio).toPoint();
        // The match above only compares the screen with the artwork's picture; this judges the
        // outline on the screen against its colour. An empty string means no fault.
        const QString fault = OutlineFault(screen, QRect(corner, cardSize), art::outlineColour(place.Image).rgb(), ratio);
        if (!fault.isEmpty())
            faults << where + fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

void TestFractional::tileJoinsWithoutSeams_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("1.75") << 1.75;
}

void TestFractional::tileJoinsWithoutSeams()
{
    QFETCH(qreal, ratio);

    QVERIFY(ShowTable(*form, Look::Alternative));
    form->Surface()->SetPixelRatio(ratio);
    QVERIFY(PaintNow(*form));
    const QImage &screen = form->Surface()->ScreenImage();
    const QImage tile = Opaque(art::drawTile(ratio));
    // The sides must be whole: 128 logical pixels give 160, 192 and 224 device pixels. A rounded
    // side would make the pattern drift with each repeat.
    QCOMPARE(QSizeF(tile.size()), QSizeF(128, 128) * ratio);
    // Away from the cards and the label, every device pixel is the tile's.
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (NearACardOrLabel(QPoint(x, y), ratio, LabelBox))
                continue;
            // The first tile starts at device pixel (0, 0), so the remainder picks the tile's own
            // pixel: at 1.25, x = 160 must show column 0 again.
            if (screen.pixel(x, y) != tile.pixel(x % tile.width(), y % tile.height()))
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is not the tile's").arg(x).arg(y)));
        }
    }
}

// What a player does; each must leave the screen as a fresh full pass.
using Action = std::function<void(TForm1 &)>;
Q_DECLARE_METATYPE(Action)

void TestFractional::passesOfPartsEqualAFullPass_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("classic");
    QTest::addColumn<Action>("action");
    // Calls the window's mouse handler directly. The point is in logical pixels, inside the deck's
    // picture, so it serves every ratio.
    const Action dealFromDeck = [](TForm1 &form) {
        form.FormMouseUp(&form, Qt::LeftButton, {}, DeckPlace.x() + 30, DeckPlace.y() + 40);
    };
    const Action moveACard = [](TForm1 &form) {
        // The cards are changed directly, past the window's handlers, so the repaint has to be
        // asked for with Invalidate().
        CardsOf(form).MoveTop(UpperRow, 4, LowerRow, 1);
        form.Invalidate();
    };
    for (const qreal ratio : {1.25, 1.5, 1.75}) {
        QTest::addRow("%g, classic, deal from the deck", ratio) << ratio << true << dealFromDeck;
        QTest::addRow("%g, alternative, a card moved", ratio) << ratio << false << moveACard;
    }
    QTest::addRow("1.5, alternative, deal from the deck") << 1.5 << false << dealFromDeck;
}

void TestFractional::passesOfPartsEqualAFullPass()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, classic);
    QFETCH(Action, action);

    QVERIFY(ShowTable(*form, classic ? Look::Classic : Look::Alternative));
    Arrange(*form, MixedTable(12));
    form->Surface()->SetPixelRatio(ratio);
    QVERIFY(PaintNow(*form));
    // Work still pending is done before the picture is kept, or its changes would be counted as
    // the action's.
    ServePending();
    const QImage before = form->Surface()->ScreenImage();
    // Must exist before the action runs: a box the action opened would otherwise wait for an
    // answer in its own event loop.
    ModalCloser closer;
    action(*form);
    ServePending();
    // Without this, an action that changed nothing would pass the comparison below and prove
    // nothing about partial passes.
    QVERIFY(form->Surface()->ScreenImage() != before);
    QCOMPARE(form->Surface()->ScreenImage(), form->Surface()->ComposeFullPass());
}

void TestFractional::factorsBelowOneRaised_data()
{
    // A screen's factor is the global one times its own entry, or times QT_FONT_DPI / 96 if no
    // entry names it. In these rows a product from 0.25 up to 1 is brought to 1 and a product of 1
    // or more is kept; the last column says whether a variable was rewritten.
    QTest::addColumn<QString>("global");    // QT_SCALE_FACTOR; empty: not set
    QTest::addColumn<QString>("screens");   // QT_SCREEN_SCALE_FACTORS; empty: not set
    QTest::addColumn<QString>("fontDpi");   // QT_FONT_DPI; empty: not set
    QTest::addColumn<QString>("globalAfter");
    QTest::addColumn<QString>("screensAfter");
    QTest::addColumn<bool>("raised");

    QTest::newRow("0.75") << "0.75" << "" << "" << "1" << "" << true;
    QTest::newRow("0.5") << "0.5" << "" << "" << "1" << "" << true;
    QTest::newRow("0.5 between spaces, a number to Qt") << " 0.5 " << "" << "" << "1" << "" << true;
    QTest::newRow("0.25, the smallest accepted") << "0.25" << "" << "" << "1" << "" << true;
    QTest::newRow("0.2: left to be refused") << "0.2" << "" << "" << "0.2" << "" << false;
    QTest::newRow("1") << "1" << "" << "" << "1" << "" << false;
    QTest::newRow("1.5") << "1.5" << "" << "" << "1.5" << "" << false;
    QTest::newRow("none") << "" << "" << "" << "" << "" << false;
    QTest::newRow("a screen at 0.75") << "" << "0.75" << "" << "" << "1" << true;
    QTest::newRow("a named screen at 0.5 beside one at 1.5") << "" << "HDMI-1=0.5;DP-1=1.5" << "" << ""
                                                              << "HDMI-1=1;DP-1=1.5" << true;
    QTest::newRow("2 on a screen at 0.4: the screen to 0.5") << "2" << "0.4" << "" << "2" << "0.5" << true;
    // The global factor also reaches the screens no entry names.
    QTest::newRow("0.75 on screens at 2 and 1: 1.5 and 1, the others 1") << "0.75" << "HDMI-1=2;DP-1=1" << "" << "1"
                                                                          << "HDMI-1=1.5;DP-1=1" << true;
    QTest::newRow("0.75 on a first screen at 2: 1.5, the others 1") << "0.75" << "2" << "" << "1" << "1.5" << true;
    QTest::newRow("0.5 beside empty entries") << "0.5" << ";;" << "" << "1" << ";;" << true;
    QTest::newRow("0.5 beside an entry that is no number") << "0.5" << "abc" << "" << "1" << "abc" << true;
    // The named screen already has 0.5 x 2 = 1. The global factor still rises for other screens,
    // so the entry is halved to keep this one at 1.
    QTest::newRow("0.5 beside a screen that may not be there") << "0.5" << "HDMI-1=2" << "" << "1" << "HDMI-1=1"
                                                                << true;
    QTest::newRow("an entry that is no number takes no place") << "" << "abc;0.5" << "" << "" << "abc;1" << true;
    QTest::newRow("a name with '=' in it") << "" << "a=b=0.5" << "" << "" << "a=b=1" << true;
    // A screen no entry names has the factor of QT_FONT_DPI.
    QTest::newRow("0.5 at a font DPI of 192: 1 already") << "0.5" << "" << "192" << "0.5" << "" << false;
    // 144 / 96 = 1.5 and 0.5 x 1.5 = 0.75, so the global factor becomes 1 / 1.5. The result is
    // compared as text, hence all the digits.
    QTest::newRow("0.5 at a font DPI of 144: 0.75, to 1") << "0.5" << "" << "144" << "0.66666666666666663" << ""
                                                           << true;
    // The font DPI does not count for a screen with its own entry: 0.5 x 4 = 2 before and 0.667 x
    // 3 = 2 after.
    QTest::newRow("0.5 at a font DPI of 144, a screen at 4: 2, kept") << "0.5" << "4" << "144"
                                                                       << "0.66666666666666663" << "3" << true;
    // The global 0.2 is under the limit of 0.25 and stays, but 0.2 x 4 = 0.8 is not, so the entry
    // becomes 1 / 0.2 = 5.
    QTest::newRow("0.2 on a screen at 4: 0.8, raised") << "0.2" << "4" << "" << "0.2" << "5" << true;
}

void TestFractional::factorsBelowOneRaised()
{
    QFETCH(QString, global);
    QFETCH(QString, screens);
    QFETCH(QString, fontDpi);
    QFETCH(QString, globalAfter);
    QFETCH(QString, screensAfter);
    QFETCH(bool, raised);

    // The variables belong to the whole process. They are put back before the first QCOMPARE,
    // because a failed one returns at once and would leave the row's values behind.
    const QByteArray keptGlobal = qgetenv("QT_SCALE_FACTOR");
    const QByteArray keptScreens = qgetenv("QT_SCREEN_SCALE_FACTORS");
    const QByteArray keptFontDpi = qgetenv("QT_FONT_DPI");
    const auto set = [](const char *name, const QString &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    set("QT_SCALE_FACTOR", global);
    set("QT_SCREEN_SCALE_FACTORS", screens);
    set("QT_FONT_DPI", fontDpi);
    // Qt reads these variables when the application starts, so the call rescales nothing here;
    // only its result and the rewritten texts are checked.
    const bool result = Shell::ShowWholeBelowRatioOne(0.25);
    const QString globalNow = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString screensNow = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS");
    set("QT_SCALE_FACTOR", QString::fromLocal8Bit(keptGlobal));
    set("QT_SCREEN_SCALE_FACTORS", QString::fromLocal8Bit(keptScreens));
    set("QT_FONT_DPI", QString::fromLocal8Bit(keptFontDpi));

    QCOMPARE(result, raised);
    QCOMPARE(globalNow, globalAfter);
    QCOMPARE(screensNow, screensAfter);
}

void TestFractional::ownScreenFactor_data()
{
    // The settings are passed as arguments, so this test leaves the environment alone. The factor
    // starts as the DPI over 96.
    QTest::addColumn<QString>("fontDpi");          // QT_FONT_DPI
    QTest::addColumn<QString>("enableHighDpi");    // QT_ENABLE_HIGHDPI_SCALING
    QTest::addColumn<QString>("roundingPolicy");   // QT_SCALE_FACTOR_ROUNDING_POLICY
    QTest::addColumn<double>("factor");

    QTest::newRow("nothing set") << "" << "" << "" << 1.0;
    QTest::newRow("144 dpi") << "144" << "" << "" << 1.5;
    QTest::newRow("144 dpi written in hex") << "0x90" << "" << "" << 1.5;
    // Digits followed by letters are no number at all, not 144, and the factor falls back to 1.
    QTest::newRow("no number") << "144abc" << "" << "" << 1.0;
    QTest::newRow("48 dpi: never below 1") << "48" << "" << "" << 1.0;
    QTest::newRow("scaling off") << "144" << "0" << "" << 1.0;
    QTest::newRow("scaling setting that is no number") << "144" << "abc" << "" << 1.5;
    QTest::newRow("rounded") << "144" << "" << "Round" << 2.0;
    QTest::newRow("rounded, named in small letters") << "144" << "" << "round" << 2.0;
    // 120 / 96 = 1.25 goes down to 1; in the next row 168 / 96 = 1.75 goes up to 2.
    QTest::newRow("1.25 rounded preferring down") << "120" << "" << "RoundPreferFloor" << 1.0;
    QTest::newRow("1.75 rounded preferring down") << "168" << "" << "RoundPreferFloor" << 2.0;
    QTest::newRow("an unknown policy passes through") << "144" << "" << "Sideways" << 1.5;
}

// As measured with Qt 6.4.2's own screens on an X server of 96 dpi.
void TestFractional::ownScreenFactor()
{
    QFETCH(QString, fontDpi);
    QFETCH(QString, enableHighDpi);
    QFETCH(QString, roundingPolicy);
    QFETCH(double, factor);

    QCOMPARE(Shell::OwnScreenFactor(fontDpi, enableHighDpi, roundingPolicy), factor);
}

QTEST_MAIN(TestFractional)
#include "tst_fractional.moc"
