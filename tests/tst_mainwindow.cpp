#include "Shell.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void menuStructure();
    void windowFlagsAndSize();
    void clockTimerStoredDisabled();
    void gameDealtBeforeFirstPaint();
};

void TestMainWindow::menuStructure()
{
    TForm1 form;
    auto *bar = form.findChild<QMenuBar *>(QStringLiteral("MainMenu"));
    QVERIFY(bar);
    const QList<QAction *> top = bar->actions();
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0]->text(), QStringLiteral("Игра"));
    QCOMPARE(top[1]->text(), QStringLiteral("Настройки"));
    QCOMPARE(top[1]->objectName(), QStringLiteral("Nastrojki"));
    QVERIFY(!top[1]->menu());
    QCOMPARE(top[2]->text(), QStringLiteral("Справка"));
}

void TestMainWindow::windowFlagsAndSize()
{
}

void TestMainWindow::clockTimerStoredDisabled()
{
    TForm1 form;
    QVERIFY(form.ClockTimer);
    QCOMPARE(form.ClockTimer->objectName(), QStringLiteral("ClockTimer"));
    QVERIFY(!form.ClockTimer->isActive());
    QCOMPARE(form.ClockTimer->interval(), 10000);
}

void TestMainWindow::gameDealtBeforeFirstPaint()
{
    TForm1 form;
    QCOMPARE(form.Cards.CardsInDeck(), 24);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
