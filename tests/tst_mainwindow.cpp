/*
 * Checks the main window from outside: its menus, frame, timer, first deal, first painting, and
 * how errors are worded and shown. Most tests build their own TForm1 on the stack, so each starts
 * from a newly constructed window, though game state and settings live in globals that outlast it.
 * The error test needs no window; it posts events to an object that throws and relies on the
 * application object created in main to catch the exception.
 */
#include "Shell.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

struct MenuItem {
    const char *name;
    const char *caption;
};

// Gives one "name=caption" string per action, in menu order. An action that opens a submenu is
// listed under the menu's object name, not its own, so "mnuGame=Игра" checks the QMenu's name
// beside the action's text.
QStringList Describe(const QList<QAction *> &actions)
{
    QStringList items;
    for (const QAction *action : actions) {
        QString name = action->menu() ? action->menu()->objectName() : action->objectName();
        items << name + QLatin1Char('=') + action->text();
    }
    return items;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void menuStructure();
    void windowIsFixedWithoutMaximise();
    void clockTimerStoredDisabled();
    void defaultsAndFirstDeal();
    void firstPaintShowsTheDeal();
    void formIsKnownDuringConstruction();
    void errorText_data();
    void errorText();
    void errorEscapingAHandlerIsShownAndPlayGoesOn();
};

void TestMainWindow::menuStructure()
{
    TForm1 form;
    auto *bar = form.findChild<QMenuBar *>(QStringLiteral("MainMenu"));
    QVERIFY(bar);
    QCOMPARE(Describe(bar->actions()),
             QStringList({"mnuGame=Игра", "Nastrojki=Настройки", "N2=Справка"}));
    // A failed QCOMPARE leaves the test function, so the indexes 0 to 2 used from here on are
    // reached only when the bar holds exactly three entries.
    QCOMPARE(Describe(bar->actions()[0]->menu()->actions()),
             QStringList({"mnuNew_Game=Новая Игра", "mnuExit=Выход"}));
    QVERIFY(!bar->actions()[1]->menu());   // a command on the bar itself
    QCOMPARE(Describe(bar->actions()[2]->menu()->actions()),
             QStringList({"Rules=Правила", "Autor=О пасьянсе"}));
    for (QAction *action : form.findChildren<QAction *>()) {
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        // An ampersand in a Qt action text marks a keyboard mnemonic, so this rules out Alt-key
        // access as the check above rules out shortcuts.
        QVERIFY(!action->text().contains(QLatin1Char('&')));
        QVERIFY(!action->isCheckable());
        QVERIFY(action->icon().isNull());
        QVERIFY(!action->isSeparator());
    }
}

void TestMainWindow::windowIsFixedWithoutMaximise()
{
    TForm1 form;
    form.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Пасьянс \"Залмер\""));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // The outer size counts the frame and the menu bar.
    QTRY_COMPARE(form.frameGeometry().size(), QSize(777, 555));
    // Centring uses the whole screen, not the area left free by a taskbar, and integer division:
    // on a 1920 x 1080 screen the corner is expected at (571, 262).
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(form.frameGeometry().topLeft(), QPoint((desk.width() - 777) / 2, (desk.height() - 555) / 2));
    QVERIFY(form.ClientHeight() < 555);
}

void TestMainWindow::clockTimerStoredDisabled()
{
    TForm1 form;
    QCOMPARE(form.findChild<TTimer *>(QStringLiteral("ClockTimer")), &ClockTimerOf(form));
    QVERIFY(!ClockTimerOf(form).isActive());
    QCOMPARE(ClockTimerOf(form).interval(), 10000);
}

void TestMainWindow::defaultsAndFirstDeal()
{
    // These globals are first set to values other than the expected ones, so the checks pass only
    // if building the form writes them.
    ClassicInterface = false;
    ClockOff = false;
    EmptyPileImage = 40;
    Play.PilesLeft = 2;
    Play.GameWon = true;
    TForm1 form;
    QVERIFY(ClassicInterface);
    QVERIFY(ClockOff);
    QCOMPARE(EmptyPileImage, 37);
    QCOMPARE(Play.PilesLeft, 9);
    QVERIFY(!Play.GameWon);
    // Of 36 cards, nine go to the upper row and three to the lower one, which leaves 24.
    QCOMPARE(CardsOf(form).CardsInDeck(), 24);
    for (int pile = 0; pile < 9; ++pile)
        QCOMPARE(CardsOf(form).PileSize(zalmer::UpperRow, pile), 1);
}

void TestMainWindow::firstPaintShowsTheDeal()
{
    TForm1 form;
    form.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QImage comparison also takes the pixel format into account, so the grab is brought to RGB32
    // before it is compared with the card picture.
    const QImage shown = form.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect first(PilePlaces[0].X, PilePlaces[0].Y, CardWidth, CardHeight);
    QCOMPARE(shown.copy(first), ImagesOf(form).Image(form.PileImage(0, 0)));
}

// Form1 names the window from the moment the window object exists: each
// child the window takes while its constructor runs finds Form1 naming it.
// (A cast to TForm1 succeeds only once the base class is built.)
void TestMainWindow::formIsKnownDuringConstruction()
{
    struct ChildrenWatch : QObject {
        int Added = 0;
        int AddedWhileFormUnknown = 0;
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded)
                if (auto *form = dynamic_cast<TForm1 *>(receiver)) {
                    ++Added;
                    // The comparison adds 1 for a child that arrives while Form1 does not point to
                    // this form, otherwise 0.
                    AddedWhileFormUnknown += Form1 != form;
                }
            // Returning false lets the event go on to its receiver, so watching does not alter
            // construction.
            return false;
        }
    } watch;
    Form1 = nullptr;
    {
        // The filter sits on the application because the form does not exist yet and could not
        // take one of its own.
        qApp->installEventFilter(&watch);
        TForm1 form;
        qApp->removeEventFilter(&watch);
        QVERIFY2(watch.Added > 0, "no child was added while the window was built");
        QCOMPARE(watch.AddedWhileFormUnknown, 0);
        QCOMPARE(Form1, &form);
    }
    // The form was destroyed at the closing brace, so its destruction must have reset the pointer.
    QCOMPARE(Form1, nullptr);
}

void TestMainWindow::errorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Resource X not found" << "Resource X not found.";
    QTest::newRow("ends in a full stop") << "Done." << "Done.";
    // These rows pin down an ordering test on the last character, not a test for punctuation:
    // comma (44) sorts before the stop (46) and gets nothing, while slash (47) sorts after it and
    // gets a stop.
    QTest::newRow("ends in a comma, which sorts before the stop") << "a," << "a,";
    QTest::newRow("ends in a slash, which sorts after it") << "a/" << "a/.";
    QTest::newRow("ends in a Cyrillic letter") << "Ошибка" << "Ошибка.";
    QTest::newRow("empty") << "" << "";
}

void TestMainWindow::errorText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Shell::ErrorText(message), shown);
}

void TestMainWindow::errorEscapingAHandlerIsShownAndPlayGoesOn()
{
    class Thrower : public QObject {
    public:
        int Served = 0;
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                throw std::runtime_error("Broken handler");
            if (e->type() == QEvent::User + 1)
                ++Served;
            return QObject::event(e);
        }
    } thrower;

    // The closer must exist before the event loop runs, since the message box appears while the
    // posted events are being served.
    ModalCloser closer;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
    // QTRY_COMPARE keeps processing events while it waits. Posted events of equal priority arrive
    // in order, so Served reaches 1 only if the loop survived the earlier throw.
    QTRY_COMPARE(thrower.Served, 1);   // the next event is served as usual
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("Broken handler.")});
    QCOMPARE(closer.Icons, QList<int>{int(QMessageBox::Critical)});
    QCOMPARE(closer.Titles, QStringList{QStringLiteral("Пасьянс \"Залмер\"")});
}

// The program's own application object, which catches what escapes a handler.
int main(int argc, char **argv)
{
    // Built by hand because QTEST_MAIN would create a plain QApplication, without the catching
    // that the error test depends on.
    TApplication application(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
