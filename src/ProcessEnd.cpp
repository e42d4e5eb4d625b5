/*
 * Gives an end forced by a library, or a crash in the set-up, its own line on stderr. RunFirst
 * registers EndedElsewhere, once Arm has been called, and Return sets the flag that makes that
 * handler step aside. WatchSetUpCrashes swaps CrashedInSetUp in and out around the set-up, apart
 * from the exit path.
 */
#include "ProcessEnd.h"

#include "ImageList.h"
#include "SetUpFailures.h"

#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

std::atomic<bool> Armed = false;
std::atomic<bool> EndingOwnWay = false;
std::atomic<bool> Ended = false;
std::atomic<bool> ArmedForBrokenConnection = false;
std::atomic<xcb_connection_t *> XConnection = nullptr;

void EndedElsewhere(int status, void *)
{
    // The exchange comes last, so only a call that really reports sets Ended; a repeated call then
    // returns here.
    if (!Armed || EndingOwnWay || Ended.exchange(true))
        return;
    TImageList::StopPreloading();
    PassOnHeldChatter();
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QByteArray display = qgetenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    if (SettingUp())
        std::fprintf(stderr, "zalmer: Qt ended the program while it connected to the display %s\n",
                     display.constData());
    else
        std::fprintf(stderr, "zalmer: the connection to the display %s broke; the game ends\n", display.constData());
    std::fflush(stderr);
    std::_Exit(status);
}

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction CrashActionsBefore[std::size(CrashSignals)];
constexpr char CrashLine[] = "zalmer: Qt crashed while it set up its connection to the display\n";

// Only writes of what exists already: a signal handler may build nothing.
void CrashedInSetUp(int signal)
{
    const std::string &held = HeldChatter();
    [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, held.data(), held.size());
    [[maybe_unused]] const ssize_t told = write(STDERR_FILENO, CrashLine, sizeof CrashLine - 1);
    // The old actions go back first: the signal is blocked while its handler runs, so the raised
    // one arrives on return and meets the old action.
    for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
        sigaction(CrashSignals[i], &CrashActionsBefore[i], nullptr);
    std::raise(signal);
}

} // namespace

namespace ProcessEnd {

void Arm()
{
    Armed = true;
    RunFirst();
}

void RunFirst()
{
    // on_exit, unlike atexit, hands over the exit status, which EndedElsewhere passes to _Exit.
    if (Armed)
        on_exit(EndedElsewhere, nullptr);
}

void WatchXConnection(xcb_connection_t *connection)
{
    XConnection = connection;
}

void NoticeWarning()
{
    xcb_connection_t *connection = XConnection;
    // Tested in this order, warnings on a working connection do not use up the single
    // registration.
    if (connection && xcb_connection_has_error(connection) && !ArmedForBrokenConnection.exchange(true))
        RunFirst();
}

void WatchSetUpCrashes(bool on)
{
    for (std::size_t i = 0; i < std::size(CrashSignals); ++i) {
        if (on) {
            struct sigaction action {};
            action.sa_handler = CrashedInSetUp;
            // Switching on twice running would save CrashedInSetUp as the earlier action.
            sigaction(CrashSignals[i], &action, &CrashActionsBefore[i]);
        } else {
            sigaction(CrashSignals[i], &CrashActionsBefore[i], nullptr);
        }
    }
}

int Return(int status)
{
    EndingOwnWay = true;
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // _Exit flushes no stdio buffers.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
#endif
    return status;
}

} // namespace ProcessEnd
