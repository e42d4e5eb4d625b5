// The clock in process: the main window, shown, with the clock switched on
// through the settings dialog as a player does it; counts the clock timer's
// ticks (a counter on its timeout signal), the table's paint events and the
// process's own CPU time over several periods, then switches the clock off
// and counts again. One line per figure and period:
//   on  <seconds> <ticks/s> <paints> <cpu %>
//   off <seconds> <ticks/s> <paints> <cpu %>

#include "Shell.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEvent>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Runs the event loop as the program does; QTest::qWait would sleep between
// its looks at the queue and starve a 1 ms timer.
void Run(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Opens the settings dialog, chooses the clock radio button by its name and
// presses OK.
void ChooseClock(TForm1 &form, const char *button)
{
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (auto *radio = dialog->findChild<QRadioButton *>(QString::fromLatin1(button)))
            radio->setChecked(true);
        dialog->accept();
    });
    closer.start();
    form.NastrojkiClick(&form);
}

void Count(TForm1 &form, const PaintCounter &paints, const char *label, double seconds, int periods)
{
    int ticks = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&ClockTimerOf(form), &TTimer::timeout, [&ticks] { ++ticks; });
    for (int period = 0; period < periods; ++period) {
        ticks = 0;
        const int paintsBefore = paints.Paints;
        const double cpuBefore = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        Run(int(seconds * 1000));
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = CpuSeconds() - cpuBefore;
        std::printf("%s %.2f %.1f %d %.2f\n", label, elapsed, ticks / elapsed, paints.Paints - paintsBefore,
                    100.0 * cpu / elapsed);
        std::fflush(stdout);
    }
    QObject::disconnect(counting);
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int periods = argc > 2 ? std::atoi(argv[2]) : 3;
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    PrepareApplication();
    std::unique_ptr<TForm1> form(CreateMainWindow());
    if (!QTest::qWaitForWindowExposed(form.get(), 10000)) {
        std::fprintf(stderr, "zalmer_bench_clock: the window was not shown\n");
        return 1;
    }
    PaintCounter paints(form->Surface());

    ChooseClock(*form, "RadioButton3");
    if (ClockOff || !ClockTimerOf(*form).isActive()) {
        std::fprintf(stderr, "zalmer_bench_clock: the clock did not start\n");
        return 1;
    }
    Run(1000);
    Count(*form, paints, "on", seconds, periods);

    ChooseClock(*form, "RadioButton4");
    if (!ClockOff || ClockTimerOf(*form).isActive()) {
        std::fprintf(stderr, "zalmer_bench_clock: the clock did not stop\n");
        return 1;
    }
    Run(500);
    Count(*form, paints, "off", seconds, 1);
    return 0;
}
