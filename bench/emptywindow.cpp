// The floor for start-up: the least a Qt 6 program with the game's window
// shape does before its window is on the screen. A main window of 777 x 555
// with a menu bar of three entries and a green central widget; no artwork,
// no translations, no game.
//
// With --tick-ms N it also runs the game's timer (TTimer: at most one tick
// per beat of 15.625 ms) with an interval of N ms, doing nothing on each
// tick: the floor for the game's clock.

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QWidget>

#include "Timer.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Пустое окно"));
    QMenuBar *bar = window.menuBar();
    bar->setNativeMenuBar(false);
    QMenu *game = bar->addMenu(QStringLiteral("Игра"));
    game->addAction(QStringLiteral("Новая Игра"));
    game->addAction(QStringLiteral("Выход"), &application, &QApplication::quit);
    bar->addAction(QStringLiteral("Настройки"));
    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    help->addAction(QStringLiteral("Правила"));
    help->addAction(QStringLiteral("О пасьянсе"));

    auto *table = new QWidget(&window);
    QPalette green = table->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    table->setPalette(green);
    table->setAutoFillBackground(true);
    window.setCentralWidget(table);

    TTimer tick;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--tick-ms") == 0) {
            tick.setInterval(std::atoi(argv[i + 1]));
            QObject::connect(&tick, &TTimer::timeout, [] {});
            tick.start();
        }
    }

    window.resize(777, 555);
    window.show();
    return application.exec();
}
