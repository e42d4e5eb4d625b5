// The settings dialog and the About box as the player meets them: where the
// captions stand, where a press selects, where Tab goes, which pixels the
// About picture shows, and what a closed dialog gives back.

#define Q_TEST_QPIXMAPCACHE   // QPixmapCache::totalUsed()

#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "art.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <utility>

namespace {

// The settings dialog shown and active, as the menu command opens it.
struct ShownSettings {
    TFormSet Dialog;
    bool Ready()
    {
        Dialog.show();
        return QTest::qWaitForWindowActive(&Dialog);
    }
};

// Pixels that are neither the dialog's green nor close to it: lettering and
// the circles.
bool Ink(const QColor &colour)
{
    return colour.red() + std::abs(colour.green() - 128) + colour.blue() > 90;
}

// Leftmost and rightmost columns with ink, in device pixels of the image.
std::pair<int, int> InkColumns(const QImage &shot)
{
    int left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (Ink(shot.pixelColor(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

bool KeepsAPicture(const QWidget &box)
{
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [](const QLabel *label) { return !label->pixmap().isNull(); });
}

// What the pixmap cache holds, in kB. Qt tells it only in whole megabytes,
// rounded up; the size of the smallest probe that tips the total over the
// next megabyte tells the rest.
int PixmapCacheKilobytes()
{
    const int megabytes = QPixmapCache::totalUsed();
    const QString probeKey = QStringLiteral("tst_dialogs probe");
    const auto tipsOver = [&](int kilobytes) {
        QPixmapCache::insert(probeKey, QPixmap(256, kilobytes));   // 1 kB a row at 32 bits
        const bool over = QPixmapCache::totalUsed() > megabytes;
        QPixmapCache::remove(probeKey);
        return over;
    };
    int low = 1, high = 1024;   // tipsOver(high) holds
    while (low < high) {
        const int middle = (low + high) / 2;
        if (tipsOver(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return 1024 * megabytes - low + 1;
}

// A row at another pixel ratio than this process's (the ratio is set when
// the application starts) is run by a copy of this test started with
// QT_SCALE_FACTOR at that ratio.
struct CopyAtRatio {
    bool Ran = false;     // false: this process runs at the ratio itself
    bool Passed = false;
    QString Output;
};

CopyAtRatio RunAtRatio(qreal ratio, const char *function)
{
    // The application's ratio is never below 1; the screen's is what Qt made
    // of QT_SCALE_FACTOR.
    const qreal current = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (qFuzzyCompare(current, ratio))
        return {};
    if (qEnvironmentVariableIsSet("TST_DIALOGS_AT_RATIO"))
        return {true, false,
                QStringLiteral("QT_SCALE_FACTOR=%1 gave the ratio %2")
                    .arg(qEnvironmentVariable("QT_SCALE_FACTOR"))
                    .arg(current)};
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    environment.insert(QStringLiteral("TST_DIALOGS_AT_RATIO"), QString::number(ratio));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("%1:%2").arg(QLatin1String(function), QString::fromUtf8(QTest::currentDataTag()))});
    const bool finished = child.waitForFinished(60000);
    return {true, finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            QString::fromLocal8Bit(child.readAll())};
}

// The mean colour of each square of `side` device pixels that lies wholly
// outside `skip`; the squares' top-left corners as keys.
QMap<QPoint, QRgb> SquareMeans(const QImage &image, int side, const QRegion &skip)
{
    QMap<QPoint, QRgb> means;
    for (int top = 0; top + side <= image.height(); top += side)
        for (int left = 0; left + side <= image.width(); left += side) {
            const QRect square(left, top, side, side);
            if (skip.intersects(square))
                continue;
            int red = 0, green = 0, blue = 0;
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            const int count = side * side;
            means.insert(square.topLeft(), qRgb(red / count, green / count, blue / count));
        }
    return means;
}

} // namespace

// QMap's keys: points in reading order.
inline bool operator<(const QPoint &a, const QPoint &b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }

    void captionsStartAtTheLeftEdge_data();
    void captionsStartAtTheLeftEdge();
    void pressAnywhereInTheBoxSelects_data();
    void pressAnywhereInTheBoxSelects();
    void onlySelectedButtonsAreTabStops_data();
    void onlySelectedButtonsAreTabStops();
    void aboutPictureShowsUnscaled_data();
    void aboutPictureShowsUnscaled();
    void aboutBoxWholeBelowRatioOne_data();
    void aboutBoxWholeBelowRatioOne();
    void closedAboutBoxGivesBack();
    void aboutBoxClosesByAnyTool_data();
    void aboutBoxClosesByAnyTool();
    void radioButtonsNotLabelledByTheirGroup();
    void closedSettingsLeaveNoStylePixmaps();
    void settingsGiveTheirMemoryBack();
    void fixedBoxes_data();
    void fixedBoxes();
};

void TestDialogs::captionsStartAtTheLeftEdge_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("Классический") << 1;
    QTest::newRow("Залмер") << 2;
    QTest::newRow("Включить") << 3;
    QTest::newRow("Выключить") << 4;
}

// The caption starts at the left edge of the button's box and the circle
// ends at its right edge, with room between them.
void TestDialogs::captionsStartAtTheLeftEdge()
{
    QFETCH(int, number);
    ShownSettings settings;
    QVERIFY(settings.Ready());
    QRadioButton *radio = Radio(&settings.Dialog, number);
    QVERIFY(radio);
    const QImage shot = radio->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const auto [left, right] = InkColumns(shot);
    const QString where = QStringLiteral("ink from x %1 to %2 in a box %3 wide (device pixels)")
                              .arg(left)
                              .arg(right)
                              .arg(shot.width());
    QVERIFY2(left <= 2 * ratio, qPrintable(where));
    QVERIFY2(right >= shot.width() - 3 * ratio, qPrintable(where));

    // The caption's room lies left of the circle; the accessible name is the caption.
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect circle = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    const int captionWidth = radio->fontMetrics().horizontalAdvance(radio->text());
    QVERIFY2(captionWidth < circle.left(), qPrintable(where));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(radio);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), radio->text());
}

void TestDialogs::pressAnywhereInTheBoxSelects_data()
{
    QTest::addColumn<QPoint>("at");   // in the dialog's client area
    QTest::addColumn<int>("number");
    // Залмер's box is (13, 53) 113 x 17, Включить's (148, 29) 90 x 17.
    QTest::newRow("Залмер, left of where a mirrored caption began") << QPoint(43, 61) << 2;
    QTest::newRow("Залмер, left edge") << QPoint(13, 61) << 2;
    QTest::newRow("Залмер, bottom-left corner") << QPoint(13, 69) << 2;
    QTest::newRow("Залмер, top right corner") << QPoint(125, 53) << 2;
    QTest::newRow("Включить, left edge") << QPoint(148, 37) << 3;
    QTest::newRow("Включить, between caption and circle") << QPoint(215, 30) << 3;
    QTest::newRow("Включить, bottom right corner") << QPoint(237, 45) << 3;
}

void TestDialogs::pressAnywhereInTheBoxSelects()
{
    QFETCH(QPoint, at);
    QFETCH(int, number);
    ShownSettings settings;
    QVERIFY(settings.Ready());
    QRadioButton *radio = Radio(&settings.Dialog, number);
    QVERIFY(radio);
    QCOMPARE(settings.Dialog.childAt(at), radio);
    QVERIFY(!radio->isChecked());
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, radio->mapFrom(&settings.Dialog, at));
    QVERIFY(radio->isChecked());
}

void TestDialogs::onlySelectedButtonsAreTabStops_data()
{
    QTest::addColumn<QList<int>>("clicks");   // radio buttons clicked first
    QTest::addColumn<QList<Qt::Key>>("keys"); // then keys pressed, from the first focus
    QTest::addColumn<QStringList>("chain");   // the focus after each of four Tabs

    const QStringList opened = {"BitBtn1", "RadioButton4", "RadioButton1", "BitBtn1"};
    QTest::newRow("as opened") << QList<int>{} << QList<Qt::Key>{} << opened;
    const QStringList changed = {"RadioButton2", "BitBtn1", "RadioButton3", "RadioButton2"};
    QTest::newRow("Залмер and Включить clicked") << QList<int>{2, 3} << QList<Qt::Key>{} << changed;
    QTest::newRow("Залмер and Включить by the arrow keys")
        << QList<int>{} << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Up} << changed;
    QTest::newRow("pressed but let go outside: the selection stays the tab stop")
        << QList<int>{-2} << QList<Qt::Key>{} << opened;
}

void TestDialogs::onlySelectedButtonsAreTabStops()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QStringList, chain);
    ShownSettings settings;
    QVERIFY(settings.Ready());
    QTRY_VERIFY(QApplication::focusWidget() == Radio(&settings.Dialog, 1));

    for (const int click : clicks) {
        QRadioButton *radio = Radio(&settings.Dialog, std::abs(click));
        if (click > 0) {
            QTest::mouseClick(radio, Qt::LeftButton);
        } else {
            // A press gives the focus; released off the button, it selects nothing.
            QTest::mousePress(radio, Qt::LeftButton);
            QTest::mouseRelease(radio, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
            QVERIFY(!radio->isChecked());
            QCOMPARE(QApplication::focusWidget(), radio);
        }
    }
    for (const Qt::Key key : keys)
        QTest::keyClick(QApplication::focusWidget(), key);

    QStringList seen;
    for (int i = 0; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, chain);
    // Backwards too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), chain[chain.size() - 2]);
}

void TestDialogs::aboutPictureShowsUnscaled_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("picture");   // empty: the picture the artwork draws for the ratio
    QTest::newRow("ratio 1") << 1.0 << ":/about.png";
    QTest::newRow("ratio 2") << 2.0 << ":/about@2x.png";
    QTest::newRow("ratio 1.25, drawn for it") << 1.25 << QString();
    QTest::newRow("ratio 1.5, drawn for it") << 1.5 << QString();
    QTest::newRow("ratio 1.75, drawn for it") << 1.75 << QString();
}

// Wherever no lettering lies over it, the box shows the stored picture (at
// ratios 1 and 2) or the picture drawn for the ratio pixel for pixel, not
// resampled, and the grey strip right of it and below. At a fractional
// ratio the device pixels the picture's edge runs through, and those the
// lettering's, are left out.
void TestDialogs::aboutPictureShowsUnscaled()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, picture);
    if (const CopyAtRatio copy = RunAtRatio(ratio, "aboutPictureShowsUnscaled"); copy.Ran) {
        QVERIFY2(copy.Passed, qPrintable(copy.Output));
        return;
    }

    const QImage stored = (picture.isEmpty() ? art::drawAbout(ratio) : QImage(picture)).convertToFormat(QImage::Format_RGB32);
    const QSizeF logicalPicture(145, 194);
    const QSizeF edge = logicalPicture * ratio;   // where the picture ends, device pixels
    QCOMPARE(stored.size(), QSize(int(std::ceil(edge.width())), int(std::ceil(edge.height()))));
    TAuthorForm box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(147, 196) * ratio);

    const bool whole = std::floor(ratio) == ratio;
    QRegion skipped;
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = box.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        const QRectF area(label->geometry());
        const QRect device = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect();
        skipped += whole ? device : device.adjusted(-1, -1, 1, 1);
    }
    if (!whole) {
        skipped += QRect(int(edge.width()), 0, 1, shot.height());
        skipped += QRect(0, int(edge.height()), shot.width(), 1);
    }
    int differing = 0, compared = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (skipped.contains(QPoint(x, y)))
                continue;
            const QRgb expected = x < edge.width() && y < edge.height() ? stored.pixel(x, y) : qRgb(128, 128, 128);
            ++compared;
            differing += shot.pixel(x, y) != expected;
        }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 of %2 pixels differ from %3 and the grey strip")
                                            .arg(differing)
                                            .arg(compared)
                                            .arg(picture.isEmpty() ? QStringLiteral("the picture drawn for the ratio")
                                                                   : picture)));
}

void TestDialogs::aboutBoxWholeBelowRatioOne_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 0.5") << 0.5;
    QTest::newRow("ratio 0.75") << 0.75;
    QTest::newRow("ratio 0.9") << 0.9;
}

// Below ratio 1 the box shows the whole picture made smaller, as the box
// looks at ratio 1, not the top-left part of it: outside the lettering,
// the mean colours of small squares match the stored picture's made
// smaller.
void TestDialogs::aboutBoxWholeBelowRatioOne()
{
    QFETCH(qreal, ratio);
    if (const CopyAtRatio copy = RunAtRatio(ratio, "aboutBoxWholeBelowRatioOne"); copy.Ran) {
        QVERIFY2(copy.Passed, qPrintable(copy.Output));
        return;
    }
    TAuthorForm box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(box.size(), QImage::Format_RGB32);
    expected.fill(qRgb(128, 128, 128));
    QPainter(&expected).drawImage(0, 0, QImage(QStringLiteral(":/about.png")));
    expected = expected.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QRegion lettering;
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = box.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        const QRectF area(label->geometry());
        lettering += QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    constexpr int Side = 4;
    constexpr int Tolerance = 40;   // of 255, each channel, for two ways of scaling
    const QMap<QPoint, QRgb> seen = SquareMeans(shot, Side, lettering);
    const QMap<QPoint, QRgb> wanted = SquareMeans(expected, Side, lettering);
    QVERIFY(seen.size() > 100);
    QStringList differing;
    for (auto at = wanted.begin(); at != wanted.end(); ++at) {
        const QRgb a = seen.value(at.key()), b = at.value();
        if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))})
            > Tolerance)
            differing << QStringLiteral("(%1,%2)").arg(at.key().x()).arg(at.key().y());
    }
    QVERIFY2(differing.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2 squares of %3 device pixels differ from the stored picture made "
                                       "smaller (%4 x %5), at %6")
                            .arg(differing.size())
                            .arg(wanted.size())
                            .arg(Side)
                            .arg(shot.width())
                            .arg(shot.height())
                            .arg(differing.mid(0, 12).join(QLatin1Char(' ')))));
}

// A closed box keeps no picture, native window or backing store; the next
// box opens whole, and so does a closed box shown once more.
void TestDialogs::closedAboutBoxGivesBack()
{
    TForm1 form;
    QVERIFY(ShowTable(form));
    QList<QPointer<TAuthorForm>> boxes;
    QList<bool> pictured;
    ModalCloser closer([&](QWidget *dialog) {
        auto *box = qobject_cast<TAuthorForm *>(dialog);
        boxes << box;
        auto *picture = dialog->findChild<QLabel *>(QStringLiteral("Image2"));
        pictured << (picture && !picture->pixmap().isNull());
    });
    form.AutorClick(nullptr);
    form.AutorClick(nullptr);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(pictured, QList<bool>({true, true}));
    QCOMPARE(AuthorForm, boxes[1].data());

    for (const QPointer<TAuthorForm> &box : boxes) {
        QVERIFY(box);
        QTRY_VERIFY2(!KeepsAPicture(*box), "a closed box keeps its picture");
        QVERIFY2(!box->testAttribute(Qt::WA_WState_Created), "a closed box keeps its native window");
        QVERIFY2(box->windowHandle() == nullptr, "a closed box keeps its window");
        QVERIFY2(box->backingStore() == nullptr, "a closed box keeps its backing store");
        QVERIFY(box->isHidden());
    }

    // Shown once more, the last box is laid out as stored again.
    boxes[1]->show();
    QVERIFY(QTest::qWaitForWindowExposed(boxes[1].data()));
    QVERIFY(KeepsAPicture(*boxes[1]));
    for (const char *name : {"Image2", "Label1", "Label2"})
        QVERIFY2(boxes[1]->findChild<QLabel *>(QLatin1String(name)), name);
    QCOMPARE(boxes[1]->size(), QSize(147, 196));
}

// The About box has no button: its picture, which holds the focus, closes it
// by its first accessible action (a switch or a voice tool) and by the keys
// of a button. Each of its words reaches readers once: the credit as the
// box's text, the game's name in the picture's description.
void TestDialogs::aboutBoxClosesByAnyTool_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the picture's first action") << "action";
    QTest::newRow("Enter") << "Return";
    QTest::newRow("keypad Enter") << "Enter";
    QTest::newRow("Space") << "Space";
    QTest::newRow("Escape") << "Escape";
}

void TestDialogs::aboutBoxClosesByAnyTool()
{
    QFETCH(QString, how);
    TForm1 form;
    QVERIFY(ShowTable(form));
    QStringList actions;
    QString description, credit;
    bool closedByIt = false;
    // Closes the box itself; the closer's own reject is the fallback that
    // a box this test could not close needs to end.
    ModalCloser closer([&](QWidget *dialog) {
        auto *picture = dialog->findChild<QLabel *>(QStringLiteral("Image2"));
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(picture);
        if (!picture || !access || !access->actionInterface())
            return;
        actions = access->actionInterface()->actionNames();
        description = access->text(QAccessible::Description);
        if (const auto *label = dialog->findChild<QLabel *>(QStringLiteral("Label2")))
            credit = label->text();
        if (how == QLatin1String("action")) {
            access->actionInterface()->doAction(actions.value(0));
        } else {
            const QMap<QString, Qt::Key> keys{{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},
                                              {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}};
            QTest::keyClick(picture, keys[how], how == QLatin1String("Enter") ? Qt::KeypadModifier : Qt::NoModifier);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 2000);
        closedByIt = !dialog->isVisible();
    });
    form.AutorClick(nullptr);
    QCOMPARE(closer.Closed, 1);
    QVERIFY2(closedByIt, qPrintable(how));
    QCOMPARE(actions.value(0), QAccessibleActionInterface::pressAction());
    QVERIFY(!credit.isEmpty());
    QVERIFY2(!description.contains(credit), qPrintable(description));
    QCOMPARE(description, QStringLiteral("ПАСЬЯНС \"ЗАЛМЕР\""));
}

// A radio button's label is said on every arrow inside its group: the
// buttons have none, and the group box, a named panel, is said as the
// focus enters it.
void TestDialogs::radioButtonsNotLabelledByTheirGroup()
{
    ShownSettings settings;
    QVERIFY(settings.Ready());
    for (const char *title : {"Интерфейс", "Часы"}) {
        QGroupBox *group = nullptr;
        for (QGroupBox *box : settings.Dialog.findChildren<QGroupBox *>())
            if (box->title() == QString::fromUtf8(title))
                group = box;
        QVERIFY2(group, title);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(group);
        QCOMPARE(access->role(), QAccessible::Grouping);
        QCOMPARE(access->text(QAccessible::Name), QString::fromUtf8(title));
    }
    for (int number = 1; number <= 4; ++number) {
        QRadioButton *radio = Radio(&settings.Dialog, number);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(radio);
        QCOMPARE(access->role(), QAccessible::RadioButton);
        QCOMPARE(access->text(QAccessible::Name), radio->text());
        QVERIFY(access->relations(QAccessible::Label).isEmpty());
        QCOMPARE(access->state().checked, radio->isChecked());
        QVERIFY(access->state().checkable);
        QCOMPARE(access->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    }
    // The toggle selects, as a click does.
    QAccessible::queryAccessibleInterface(Radio(&settings.Dialog, 2))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(Radio(&settings.Dialog, 2)->isChecked());
    QVERIFY(!Radio(&settings.Dialog, 1)->isChecked());
}

// The style draws the dialog's circles, frames and button through the
// application's pixmap cache; a closed dialog leaves nothing there.
void TestDialogs::closedSettingsLeaveNoStylePixmaps()
{
    TForm1 form;
    QVERIFY(ShowTable(form));
    QCoreApplication::processEvents();
    QCOMPARE(QPixmap(1, 1).depth(), 32);
    const int before = PixmapCacheKilobytes();
    int during = 0;
    ModalCloser closer([&](QWidget *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->grab();
        during = PixmapCacheKilobytes();
    });
    form.NastrojkiClick(nullptr);
    QCOMPARE(closer.Closed, 1);
    QVERIFY2(during > before, "the dialog was drawn without the pixmap cache");
    const int after = PixmapCacheKilobytes();
    QVERIFY2(after <= before,
             qPrintable(QStringLiteral("%1 kB in the cache before the dialog, %2 kB while it showed, %3 kB after")
                            .arg(before)
                            .arg(during)
                            .arg(after)));
}

// Opened and closed again and again, the settings dialog leaves no memory
// behind: no string keys in the pixmap cache for each dialog's palette,
// nor for each OK button's glyph.
void TestDialogs::settingsGiveTheirMemoryBack()
{
    TForm1 form;
    QVERIFY(ShowTable(form));
    ModalCloser closer([](QWidget *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->grab();   // every control drawn
    });
    const auto inUse = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qint64(mallinfo2().uordblks);
    };
    // The first openings fill Qt's tables once; from then on each opening
    // gives back all it took.
    constexpr int Warming = 100, Opened = 200;
    constexpr qint64 Allowed = 100;   // bytes an opening, on average
    for (int i = 0; i < Warming; ++i)
        form.NastrojkiClick(nullptr);
    const qint64 before = inUse();
    for (int i = 0; i < Opened; ++i)
        form.NastrojkiClick(nullptr);
    const qint64 kept = inUse() - before;
    QCOMPARE(closer.Closed, Warming + Opened);
    QVERIFY2(kept <= Allowed * Opened,
             qPrintable(QStringLiteral("%1 bytes more in use after %2 more openings: %3 each, allowed %4")
                            .arg(kept)
                            .arg(Opened)
                            .arg(double(kept) / Opened, 0, 'f', 1)
                            .arg(Allowed)));
}

QTEST_MAIN(TestDialogs)

using MakeBox = std::function<QDialog *()>;
Q_DECLARE_METATYPE(MakeBox)

void TestDialogs::fixedBoxes_data()
{
    QTest::addColumn<MakeBox>("make");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("settings") << MakeBox([] { return new TFormSet; }) << QSize(268, 122) << QColor(0, 128, 0);
    QTest::newRow("About") << MakeBox([] { return new TAuthorForm; }) << QSize(147, 196) << QColor(128, 128, 128);
}

// Both boxes: a title bar with the Close button alone, their stored size
// kept, and their own colour.
void TestDialogs::fixedBoxes()
{
    QFETCH(MakeBox, make);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    const std::unique_ptr<QDialog> box(make());
    const Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    QCOMPARE(box->windowFlags() & frame, frame);
    QCOMPARE(box->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint), Qt::WindowFlags());
    QCOMPARE(box->minimumSize(), size);
    QCOMPARE(box->maximumSize(), size);
    QCOMPARE(box->palette().color(QPalette::Window), colour);
}

#include "tst_dialogs.moc"
