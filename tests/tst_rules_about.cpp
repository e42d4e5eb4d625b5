// "Правила" writes the rules over the table until it is painted again;
// "О пасьянсе" opens a new About box each time.

#include "EtchedLabel.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit3.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QtTest>

namespace {

// Where the screen image differs from a full pass of the current state,
// within a band of the table (logical pixels).
struct Ink {
    int Count = 0;
    QRect Bounds;
    bool OnlyLighter = true;   // text over the table, never a box under it
    int LongestRow = 0;        // the longest run of changed pixels in a row
};

Ink InkIn(const TForm1 &form, const QRect &band)
{
    const QImage &screen = form.Surface()->ScreenImage();
    const QImage pass = form.Surface()->ComposeFullPass();
    Ink ink;
    const QRect area = band & QRect(0, 0, form.ClientWidth(), form.ClientHeight());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor s = screen.pixelColor(x, y);
            const QColor p = pass.pixelColor(x, y);
            if (s == p) {
                run = 0;
                continue;
            }
            ++ink.Count;
            ink.Bounds |= QRect(x, y, 1, 1);
            ink.OnlyLighter = ink.OnlyLighter && s.red() >= p.red() && s.green() >= p.green() && s.blue() >= p.blue();
            ink.LongestRow = std::max(ink.LongestRow, ++run);
        }
    }
    return ink;
}

// The lettering the rules must have: white "Tahoma", bold; the title at 14
// points and underlined, the lines at 11 points, both at 96 dots per inch
// (19 and 15 pixels) whatever the screen.
QFont TitleFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(19);
    font.setBold(true);
    font.setUnderline(true);
    return font;
}

QFont LineFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

// The table with the rules as the player must see them: a full pass, then
// each text in white with the top-left corner of its first cell at its place.
QImage TableWithRules(const TForm1 &form)
{
    QImage expected = form.Surface()->ComposeFullPass();
    QPainter canvas(&expected);
    canvas.setPen(Qt::white);
    const auto write = [&](const QFont &font, QPoint at, const QString &text) {
        canvas.setFont(font);
        canvas.drawText(at + QPoint(0, QFontMetrics(font, &expected).ascent()), text);
    };
    write(TitleFont(), QPoint(400, 200), RulesTitle);
    for (int i = 0; i < int(RulesText.size()); ++i)
        write(LineFont(), QPoint(20, 270 + 25 * i), RulesText[i]);
    return expected;
}

// The band of the rule lines, clear of the cards, the name and the clock.
QRect LinesBand(const TForm1 &form)
{
    return QRect(0, 262, form.ClientWidth(), 230);
}

bool Near(int actual, int expected, int slack)
{
    return std::abs(actual - expected) <= slack;
}

} // namespace

class TestRulesAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }

    void rulesWrittenOverTheTable_data();
    void rulesWrittenOverTheTable();
    void rulesFitOnTheTable();
    void fullPassRemovesRules_data();
    void fullPassRemovesRules();
    void newGameOverRules_data();
    void newGameOverRules();
    void releaseOverRules_data();
    void releaseOverRules();
    void runningClockStopsUnderRules();

    void aboutControls_data();
    void aboutControls();
    void aboutBox();
    void aboutEachUseAddsABox();
    void etchedLettering();
    void letteringFitsItsLabel_data();
    void letteringFitsItsLabel();
};

void TestRulesAbout::rulesWrittenOverTheTable_data()
{
    QTest::addColumn<bool>("classic");
    QTest::newRow("classic look") << true;
    QTest::newRow("alternative look") << false;
}

void TestRulesAbout::rulesWrittenOverTheTable()
{
    QFETCH(bool, classic);
    TForm1 form;
    QVERIFY(ShowTable(form, classic ? Look::Classic : Look::Alternative));
    QVERIFY(form.ClientHeight() - ClockBottomOffset > LinesBand(form).bottom());
    ClockOff = false;

    form.RulesClick(nullptr);
    QVERIFY(ClockOff);

    // The title: 19 px bold underlined, its cell's top-left corner at (400, 200).
    {
        const QFontMetrics metrics(TitleFont());
        const Ink ink = InkIn(form, QRect(380, 190, form.ClientWidth() - 380, 45));
        QVERIFY(ink.Count > 200);
        QVERIFY(ink.OnlyLighter);
        const QRect glyphs = metrics.tightBoundingRect(RulesTitle).translated(400, 200 + metrics.ascent());
        QVERIFY2(Near(ink.Bounds.left(), 400, 2), qPrintable(QString::number(ink.Bounds.left())));
        QVERIFY2(Near(ink.Bounds.top(), glyphs.top(), 2), qPrintable(QString::number(ink.Bounds.top())));
        // The underline runs the whole width of the title.
        const int advance = metrics.horizontalAdvance(RulesTitle);
        QVERIFY2(Near(ink.Bounds.right(), 400 + advance - 1, 3), qPrintable(QString::number(ink.Bounds.right())));
        QVERIFY2(ink.LongestRow >= advance - 3, qPrintable(QString::number(ink.LongestRow)));
        QVERIFY(ink.Bounds.bottom() > 200 + metrics.ascent());
        QVERIFY(ink.Bounds.bottom() <= 200 + metrics.height() + 1);
    }
    // The nine lines: 15 px bold, 25 px apart, from (20, 270).
    const QFontMetrics metrics(LineFont());
    for (int i = 0; i < int(RulesText.size()); ++i) {
        const int top = 270 + 25 * i;
        const Ink ink = InkIn(form, QRect(0, top - 3, form.ClientWidth(), 25));
        const QRect glyphs = metrics.tightBoundingRect(RulesText[i]).translated(20, top + metrics.ascent());
        const QString where = QStringLiteral("line %1: ink %2,%3 %4x%5, glyphs %6,%7 %8x%9")
                                  .arg(i)
                                  .arg(ink.Bounds.x())
                                  .arg(ink.Bounds.y())
                                  .arg(ink.Bounds.width())
                                  .arg(ink.Bounds.height())
                                  .arg(glyphs.x())
                                  .arg(glyphs.y())
                                  .arg(glyphs.width())
                                  .arg(glyphs.height());
        QVERIFY2(ink.Count > 300, qPrintable(where));
        QVERIFY2(ink.OnlyLighter, qPrintable(where));
        QVERIFY2(Near(ink.Bounds.left(), glyphs.left(), 2), qPrintable(where));
        QVERIFY2(Near(ink.Bounds.top(), glyphs.top(), 2), qPrintable(where));
        QVERIFY2(Near(ink.Bounds.bottom(), glyphs.bottom(), 2), qPrintable(where));
        // A line too long for the table runs off its right edge.
        if (glyphs.right() < form.ClientWidth())
            QVERIFY2(Near(ink.Bounds.right(), glyphs.right(), 2), qPrintable(where));
        else
            QVERIFY2(ink.Bounds.right() > form.ClientWidth() - 20, qPrintable(where));
    }

    // Pixel for pixel in the rules' lettering: face, size, weight, underline
    // and colour.
    QCOMPARE(form.Surface()->ScreenImage(), TableWithRules(form));

    // Drawn, not asked for: the event loop does not paint them away.
    const QImage written = form.Surface()->ScreenImage();
    ServePending();
    QCOMPARE(form.Surface()->ScreenImage(), written);
}

// Every line, in the font the rules get on this system, ends on the table.
void TestRulesAbout::rulesFitOnTheTable()
{
    TForm1 form;
    QVERIFY(ShowTable(form));
    QStringList overflowing;
    const QFontMetrics title(TitleFont());
    if (400 + title.horizontalAdvance(RulesTitle) > form.ClientWidth())
        overflowing << QStringLiteral("title: %1 px").arg(400 + title.horizontalAdvance(RulesTitle));
    const QFontMetrics lines(LineFont());
    for (int i = 0; i < int(RulesText.size()); ++i)
        if (20 + lines.horizontalAdvance(RulesText[i]) > form.ClientWidth())
            overflowing << QStringLiteral("line %1: %2 px").arg(i).arg(20 + lines.horizontalAdvance(RulesText[i]));
    QVERIFY2(overflowing.isEmpty(), qPrintable(QStringLiteral("in %1 on a table %2 px wide: %3")
                                                   .arg(QFontInfo(LineFont()).family())
                                                   .arg(form.ClientWidth())
                                                   .arg(overflowing.join(QStringLiteral(", ")))));
}

void TestRulesAbout::fullPassRemovesRules_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("repaint now") << true;
    QTest::newRow("repaint asked for") << false;
}

void TestRulesAbout::fullPassRemovesRules()
{
    QFETCH(bool, atOnce);
    TForm1 form;
    QVERIFY(ShowTable(form));
    form.RulesClick(nullptr);
    QVERIFY(InkIn(form, LinesBand(form)).Count > 1000);
    if (atOnce) {
        form.Repaint();
        QCOMPARE(form.Surface()->ScreenImage(), form.Surface()->ComposeFullPass());
    } else {
        form.Invalidate();
        QTRY_COMPARE(form.Surface()->ScreenImage(), form.Surface()->ComposeFullPass());
    }
}

void TestRulesAbout::newGameOverRules_data()
{
    QTest::addColumn<bool>("classic");
    QTest::addColumn<bool>("rulesStay");
    QTest::newRow("classic look: painted around the rules") << true << true;
    QTest::newRow("alternative look: the tiles cover them") << false << false;
}

void TestRulesAbout::newGameOverRules()
{
    QFETCH(bool, classic);
    QFETCH(bool, rulesStay);
    TForm1 form;
    QVERIFY(ShowTable(form, classic ? Look::Classic : Look::Alternative));
    form.RulesClick(nullptr);
    const Ink before = InkIn(form, LinesBand(form));
    QVERIFY(before.Count > 1000);

    form.mnuNew_GameClick(nullptr);
    QCoreApplication::processEvents();
    if (rulesStay) {
        const Ink after = InkIn(form, LinesBand(form));
        QCOMPARE(after.Count, before.Count);
        QCOMPARE(after.Bounds, before.Bounds);
    } else {
        QCOMPARE(form.Surface()->ScreenImage(), form.Surface()->ComposeFullPass());
    }
}

void TestRulesAbout::releaseOverRules_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("rulesStay");
    QTest::newRow("right on the rules") << Qt::RightButton << QPoint(300, 300) << true;
    QTest::newRow("right on the deck") << Qt::RightButton << QPoint(60, 190) << true;
    QTest::newRow("right on an upper card") << Qt::RightButton << QPoint(140, 70) << true;
    QTest::newRow("right on the target pile") << Qt::RightButton << QPoint(220, 190) << true;
    QTest::newRow("left on the rules repaints") << Qt::LeftButton << QPoint(300, 300) << false;
}

void TestRulesAbout::releaseOverRules()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(bool, rulesStay);
    TForm1 form;
    QVERIFY(ShowTable(form));
    form.RulesClick(nullptr);
    const QImage written = form.Surface()->ScreenImage();
    const int deck = CardsOf(form).CardsInDeck();

    QTest::mouseClick(form.Surface(), button, Qt::NoModifier, at);
    if (rulesStay) {
        ServePending();
        QCOMPARE(form.Surface()->ScreenImage(), written);
        QCOMPARE(CardsOf(form).CardsInDeck(), deck);
    } else {
        QTRY_COMPARE(form.Surface()->ScreenImage(), form.Surface()->ComposeFullPass());
    }
}

void TestRulesAbout::runningClockStopsUnderRules()
{
    TForm1 form;
    QVERIFY(ShowTable(form));
    ClockText.clear();
    ClockOff = false;
    ClockTimerOf(form).setInterval(1);
    ClockTimerOf(form).start();
    QTRY_VERIFY(!ClockText.isEmpty());

    form.RulesClick(nullptr);
    const QImage written = form.Surface()->ScreenImage();
    const QString shown = ClockText;
    QVERIFY(ClockTimerOf(form).isActive());
    QTRY_VERIFY(!ClockTimerOf(form).isActive());
    QVERIFY(ClockOff);
    QCOMPARE(ClockText, shown);
    QCOMPARE(form.Surface()->ScreenImage(), written);
    QVERIFY(InkIn(form, LinesBand(form)).Count > 1000);
}

void TestRulesAbout::aboutControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("pointSize");

    QTest::newRow("picture") << "Image2" << QRect(0, 0, 145, 194) << 0 << 0;
    QTest::newRow("name") << "Label1" << QRect(2, 2, 142, 64) << int(Qt::AlignHCenter | Qt::AlignTop) << 20;
    QTest::newRow("credit") << "Label2" << QRect(10, 136, 127, 57) << int(Qt::AlignCenter) << 12;
}

void TestRulesAbout::aboutControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, alignment);
    QFETCH(int, pointSize);

    TAuthorForm box;
    auto *label = box.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &box);
    QCOMPARE(label->geometry(), geometry);
    if (pointSize == 0) {
        QVERIFY(label->hasScaledContents());
        QVERIFY(!label->pixmap().isNull());
        return;
    }
    QVERIFY(qobject_cast<EtchedLabel *>(label));
    QVERIFY(!label->isEnabled());
    QCOMPARE(int(label->alignment()), alignment);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->font().family(), QStringLiteral("Bookman Old Style"));
    QCOMPARE(label->font().pointSize(), pointSize);
    QVERIFY(label->font().bold());
    QVERIFY(!label->text().trimmed().isEmpty());
    if (name == QLatin1String("Label1"))
        QCOMPARE(label->text(), QStringLiteral("ПАСЬЯНС  \"ЗАЛМЕР\""));
}

void TestRulesAbout::aboutBox()
{
    TAuthorForm box;
    QCOMPARE(box.windowTitle(), QStringLiteral("О пасьянсе"));
    QCOMPARE(box.size(), QSize(147, 196));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The picture leaves a one-pixel grey edge on the right and at the bottom.
    const QImage shot = box.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    QCOMPARE(shot.pixelColor(QPoint(146, 100) * ratio), QColor(128, 128, 128));
    QCOMPARE(shot.pixelColor(QPoint(70, 195) * ratio), QColor(128, 128, 128));
}

void TestRulesAbout::aboutEachUseAddsABox()
{
    TForm1 form;
    QVERIFY(ShowTable(form));
    // Up and left, partly off the screen, so that centring on the screen
    // would show; the box still fits on the screen there.
    form.move(-250, -150);
    QTRY_COMPARE(form.pos(), QPoint(-250, -150));
    const int boxesBefore = form.findChildren<TAuthorForm *>().size();

    QList<QPointer<QWidget>> seen;
    QList<bool> modal;
    QList<QPoint> offCentre;
    ModalCloser closer([&](QWidget *box) {
        seen << box;
        modal << (box->isModal() && box == AuthorForm);
        offCentre << box->frameGeometry().center() - form.frameGeometry().center();
        box->close();
    });
    form.AutorClick(nullptr);
    form.AutorClick(nullptr);

    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[0] && seen[1]);
    QVERIFY(seen[0] != seen[1]);
    QCOMPARE(modal, QList<bool>({true, true}));
    QCOMPARE(AuthorForm, seen[1].data());
    QCOMPARE(form.findChildren<TAuthorForm *>().size(), boxesBefore + 2);
    for (const QPointer<QWidget> &box : seen)
        QVERIFY(!box->isVisible());   // closed means hidden, not gone

    // Closed, a box keeps no picture.
    const auto pictured = [](const QWidget *box) {
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [](const QLabel *label) { return !label->pixmap().isNull(); });
    };
    QTRY_VERIFY(!pictured(seen[0]) && !pictured(seen[1]));

    // Centred over the main window; the platform's frames may differ by a few pixels.
    for (const QPoint &off : offCentre)
        QVERIFY2(std::abs(off.x()) <= 4 && std::abs(off.y()) <= 12,
                 qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));

    // The global never names a box that is gone.
    delete seen[1].data();
    QVERIFY2(AuthorForm == nullptr, "AuthorForm still names the deleted box");
}

void TestRulesAbout::etchedLettering()
{
    TAuthorForm box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label);
    QVERIFY(!label->isEnabled());

    // As the box shows it: both the highlight and the shadow colour appear.
    {
        const QImage shot = label->grab().toImage();
        const QColor light = label->palette().color(QPalette::Disabled, QPalette::Light);
        const QColor dark = label->palette().color(QPalette::Disabled, QPalette::Dark);
        QVERIFY(light != dark);
        int lights = 0, darks = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                lights += c == light;
                darks += c == dark;
            }
        QVERIFY2(lights > 20 && darks > 20, qPrintable(QStringLiteral("%1 %2").arg(lights).arg(darks)));
    }

    // With plain colours and no smoothing the two copies are exact: the
    // shadow copy lies on top, the highlight shows one pixel right and down.
    QPalette plain = label->palette();
    plain.setColor(QPalette::Disabled, QPalette::Light, Qt::red);
    plain.setColor(QPalette::Disabled, QPalette::Dark, Qt::blue);
    label->setPalette(plain);
    QFont font = label->font();
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
    const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto colour = [&](int x, int y) {
        return x < 0 || y < 0 || x >= shot.width() || y >= shot.height() ? QColor(Qt::transparent)
                                                                         : shot.pixelColor(x, y);
    };
    const QColor ground = shot.pixelColor(0, 0);   // the box's grey behind the label
    QVERIFY(ground != QColor(Qt::red) && ground != QColor(Qt::blue));
    int reds = 0, blues = 0, others = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = colour(x, y);
            if (c == QColor(Qt::red)) {
                ++reds;
                QVERIFY2(colour(x - 1, y - 1) == QColor(Qt::blue), qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
            } else if (c == QColor(Qt::blue)) {
                ++blues;
                const QColor below = colour(x + 1, y + 1);
                QVERIFY2(below == QColor(Qt::blue) || below == QColor(Qt::red),
                         qPrintable(QStringLiteral("blue at %1,%2").arg(x).arg(y)));
            } else if (c != ground) {
                ++others;
            }
        }
    QVERIFY(reds > 20);
    QVERIFY(blues > 100);
    QCOMPARE(others, 0);
}

void TestRulesAbout::letteringFitsItsLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("name") << "Label1";
    QTest::newRow("credit") << "Label2";
}

// Whatever face stands in for the label's font, no letter is cut off by the
// label's edges: its outermost rows and columns show only the box's grey.
void TestRulesAbout::letteringFitsItsLabel()
{
    QFETCH(QString, name);
    TAuthorForm box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>(name);
    QVERIFY(label);
    const QImage shot = label->grab().toImage();
    const QColor grey(128, 128, 128);
    int inked = 0;
    for (int x = 0; x < shot.width(); ++x)
        inked += (shot.pixelColor(x, 0) != grey) + (shot.pixelColor(x, shot.height() - 1) != grey);
    for (int y = 0; y < shot.height(); ++y)
        inked += (shot.pixelColor(0, y) != grey) + (shot.pixelColor(shot.width() - 1, y) != grey);
    QVERIFY2(inked == 0, qPrintable(QStringLiteral("%1 edge pixels inked, in %2")
                                        .arg(inked)
                                        .arg(QFontInfo(label->font()).family())));
}

QTEST_MAIN(TestRulesAbout)
#include "tst_rules_about.moc"
