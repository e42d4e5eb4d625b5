// Start-up, in the order RunZalmer runs it: the settings Qt cannot use are
// refused before Qt starts; a session bus that does not answer is left out;
// the application object sets up its window system while Qt's platform
// chatter is held and a library's exit or a crash in Qt's set-up still
// says what was said; a platform with no screen or a scale at which the
// window fits no screen ends it; the buses are settled; the window comes.
// Every failure is told in the words of whoever knows it, and the
// program's own line comes last.
#include "Startup.h"

#include "BusFailures.h"
#include "ImageList.h"
#include "Shell.h"
#include "Unit1.h"
#include "productinfo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

bool Armed = false;   // RunZalmer runs the program, and a return is its own end
void EndElsewhereFirst();

// Without a window system Qt would abort before saying why.
bool DisplayAvailable()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

xcb_connection_t *X11Connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// QT_SCALE_FACTOR of 0, below 0 or not a number leaves Qt with no usable
// window: the program says so instead. An empty one Qt ignores, and so does
// the program.
bool ScaleFactorRefused()
{
    const QString value = QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"));
    if (value.isEmpty())
        return false;
    bool number = false;
    const double factor = value.toDouble(&number);
    if (number && std::isfinite(factor) && factor > 0.0)
        return false;
    std::fprintf(stderr, "zalmer: QT_SCALE_FACTOR must be a number above 0, not \"%s\"\n", qPrintable(value));
    return true;
}

// The window's fixed size on a real screen: down to a quarter of its pixels
// (the cards still cards) and up to eight times them (the whole window on
// an 8K screen). Beyond these Qt makes a window of no pixels at all, or one
// of X's largest size whose pictures take gigabytes, and either way nothing
// a player can see or close.
constexpr double SmallestScale = 0.25;
constexpr double LargestScale = 8.0;

bool UsableScale(qreal factor)
{
    return factor >= SmallestScale && factor <= LargestScale;
}

// Where a factor came from: the variables that set one.
QString ScaleSettings()
{
    QStringList set;
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        if (!qEnvironmentVariableIsEmpty(name))
            set << QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
    return set.isEmpty() ? QStringLiteral("the screen's settings") : set.join(QLatin1Char(' '));
}

// The factor Qt has made of QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS,
// QT_FONT_DPI and the screen's own settings, checked on every screen before
// any window.
bool ScaleRefused()
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const qreal factor = screen->devicePixelRatio();
        if (UsableScale(factor))
            continue;
        std::fprintf(stderr, "zalmer: a scale factor of %g (%s) is outside %g to %g, where the window fits a screen\n",
                     factor, qPrintable(ScaleSettings()), SmallestScale, LargestScale);
        return true;
    }
    return false;
}

// The sizes window managers and task bars show; launchers and menus take
// the larger ones from the installed icon theme. Each size is decoded when
// added and sent to the window system with the window.
constexpr int WindowIconSizes[] = {16, 32, 48, 64};

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : WindowIconSizes)
        icon.addFile(QStringLiteral(":/icons/%1-apps-zalmer.png").arg(size), QSize(size, size));
    return icon;
}

// What the first frame does not need waits until it is out: the window icon
// (the window manager takes it when it is set later), then the heap that
// start-up freed (font configuration, decoded pictures) goes back to the
// system.
class AfterFirstFrame : public QObject {
public:
    explicit AfterFirstFrame(QObject *application) : QObject(application)
    {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A paint is handed to the window system before the event loop
        // turns again.
        if (event->type() == QEvent::Paint && !scheduled) {
            scheduled = true;
            QTimer::singleShot(0, this, [this] { Finish(); });
        }
        return false;
    }

private:
    bool scheduled = false;

    void Finish()
    {
        parent()->removeEventFilter(this);
        QGuiApplication::setWindowIcon(ApplicationIcon());
        if (Armed)
            EndElsewhereFirst();   // ahead of what showing the window made
        malloc_trim(0);
        deleteLater();
    }
};

// ---- What Qt says while it sets up its window system -------------------------
//
// Nothing is taken from stderr: what libraries and the X server write goes
// to the terminal as they write it. Of what Qt says through its message
// handler, only its platform plugins' words (the categories "qt.qpa.*", and
// the system errors they report) are kept back while the application
// object sets up: they are the chatter of the platforms Qt tries and gives
// up (a Wayland display named but missing, when X11 then works), dropped
// once a platform is up, and shown if the program ends before. Everything
// else passes at once.

QtMessageHandler OrdinaryMessages = nullptr;   // Qt's own, or whoever's before ours
bool SettingUp = false;                        // inside the application object's set-up

struct HeldMessage {
    QtMsgType type;
    const char *category;   // Qt's categories are static strings
    QString text;
};

std::vector<HeldMessage> &Held()
{
    static std::vector<HeldMessage> held;
    return held;
}

// The platform plugins' own categories, and the system errors they report
// (a critical message with no category: a socket or device that failed).
bool PlatformChatter(QtMsgType type, const char *category)
{
    if (!category || !*category)
        return type == QtCriticalMsg;
    return std::strncmp(category, "qt.qpa.", 7) == 0;
}

bool HeardFrom(const char *prefix)
{
    return std::any_of(Held().begin(), Held().end(), [prefix](const HeldMessage &message) {
        return message.category && std::strncmp(message.category, prefix, std::strlen(prefix)) == 0;
    });
}

// A platform plugin told a system error (Wayland's, a socket that is not there).
bool ToldSystemError()
{
    return std::any_of(Held().begin(), Held().end(),
                       [](const HeldMessage &message) {
                           return (!message.category || !*message.category) && message.type == QtCriticalMsg;
                       });
}

void PassOn(QtMsgType type, const char *category, const QString &text)
{
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    if (OrdinaryMessages)
        OrdinaryMessages(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The held words as they would be printed, for a crash inside Qt's set-up.
std::string &HeldText()
{
    static std::string text;
    return text;
}

void Hold(QtMsgType type, const char *category, const QString &text)
{
    Held().push_back({type, category, text});
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    HeldText() += qFormatLogMessage(type, context, text).toLocal8Bit().toStdString() + '\n';
}

void DropHeld()
{
    Held().clear();
    Held().shrink_to_fit();
    HeldText().clear();
    HeldText().shrink_to_fit();
}

void PassOnHeld()
{
    for (const HeldMessage &message : Held())
        PassOn(message.type, message.category, message.text);
    DropHeld();
}

// Qt's X platform now and then crashes inside its own set-up when the X
// server goes away meanwhile: what it said then still reaches the terminal,
// with a line saying where it crashed, and the crash goes on as a crash.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction CrashActionsBefore[std::size(CrashSignals)];

void CrashedInSetUp(int signal)
{
    static constexpr char line[] = "zalmer: Qt crashed while it set up its connection to the display\n";
    const std::string &held = HeldText();
    [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, held.data(), held.size());
    [[maybe_unused]] const ssize_t told = write(STDERR_FILENO, line, sizeof line - 1);
    for (std::size_t i = 0; i < std::size(CrashSignals); ++i)
        sigaction(CrashSignals[i], &CrashActionsBefore[i], nullptr);
    std::raise(signal);
}

void WatchSetUpCrashes(bool on)
{
    for (std::size_t i = 0; i < std::size(CrashSignals); ++i) {
        if (on) {
            struct sigaction action {};
            action.sa_handler = CrashedInSetUp;
            sigaction(CrashSignals[i], &action, &CrashActionsBefore[i]);
        } else {
            sigaction(CrashSignals[i], &CrashActionsBefore[i], nullptr);
        }
    }
}

QString EnvironmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// ---- Whether a display is there: asked of its socket, once Qt has failed -----

// True when something accepts a connection on that Unix socket (an abstract
// one when the name starts with '@').
bool SocketListens(const std::string &name)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool listens = ConnectUnix(fd, name);
    close(fd);
    return listens;
}

// An X server of this machine listens on its abstract socket or its file.
// A display on another host is taken as there: only its server can tell.
bool XServerListens()
{
    const QByteArray name = qgetenv("DISPLAY");
    char *host = nullptr;
    int number = 0;
    if (name.isEmpty() || !xcb_parse_display(name.constData(), &host, &number, nullptr))
        return false;
    const std::string hostName = host ? host : "";
    std::free(host);
    if (!hostName.empty() && hostName != "unix")
        return true;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return SocketListens("@" + path) || SocketListens(path);
}

QString WaylandDisplayName()
{
    const QString name = EnvironmentValue("WAYLAND_DISPLAY");
    return name.isEmpty() ? QStringLiteral("wayland-0") : name;
}

bool CompositorListens()
{
    const QString name = WaylandDisplayName();
    const QString path =
        name.startsWith(QLatin1Char('/')) ? name : EnvironmentValue("XDG_RUNTIME_DIR") + QLatin1Char('/') + name;
    return SocketListens(path.toStdString());
}

// ---- Telling why the set-up failed ------------------------------------------------

void ReportNoDisplay(bool wayland)
{
    const QString display = EnvironmentValue("DISPLAY");
    const QString shown = wayland ? WaylandDisplayName() : display.isEmpty() ? QStringLiteral("(none)") : display;
    std::fprintf(stderr, "zalmer: cannot open the %sdisplay %s; start it from a desktop session\n",
                 wayland ? "Wayland " : "", qPrintable(shown));
}

void ReportRefusedDisplay()
{
    std::fprintf(stderr,
                 "zalmer: the X server of the display %s turned the program away; the display's authorisation "
                 "(XAUTHORITY, xauth, xhost) does not let this user in\n",
                 qPrintable(EnvironmentValue("DISPLAY")));
}

// Qt's words as Qt said them, then the setting that chose the platform.
void ReportPlatformFailure(const QString &fatal)
{
    PassOnHeld();
    PassOn(QtFatalMsg, "default", fatal.trimmed());
    const QString requested = EnvironmentValue("QT_QPA_PLATFORM");
    if (requested.isEmpty())
        std::fprintf(stderr, "zalmer: Qt cannot start a window system here\n");
    else
        std::fprintf(stderr, "zalmer: Qt cannot start the platform QT_QPA_PLATFORM=%s\n", qPrintable(requested));
}

// The platforms Qt tries: those QT_QPA_PLATFORM names, or by default
// Wayland's and then X11's.
QStringList TriedPlatforms()
{
    const QString requested = EnvironmentValue("QT_QPA_PLATFORM");
    if (requested.isEmpty())
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    QStringList names;
    for (const QString &entry : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0);
    return names;
}

bool IsWayland(const QString &platform)
{
    return platform.startsWith(QLatin1String("wayland"));
}

// When every platform tried needs a display, their plugins asked for it,
// and none is there, the display is what is missing (named after the one asked for first). An X server
// that is there, and of which Qt's X platform spoke, turned the program
// away (a wrong or missing cookie). Anything else is Qt's to say.
void ReportSetUpFailure(const QString &fatal)
{
    const QStringList tried = TriedPlatforms();
    const bool x11 = tried.contains(QLatin1String("xcb"));
    const bool wayland = std::any_of(tried.begin(), tried.end(), IsWayland);
    const bool onlyDisplays = std::all_of(tried.begin(), tried.end(), [](const QString &platform) {
        return IsWayland(platform) || platform == QLatin1String("xcb");
    });
    const bool x11There = x11 && XServerListens();
    const bool waylandThere = wayland && CompositorListens();
    const bool displaysAsked = HeardFrom("qt.qpa.xcb") || ToldSystemError();
    if (onlyDisplays && displaysAsked && !x11There && !waylandThere) {
        DropHeld();
        const bool namesWayland = IsWayland(tried.front()) && (!x11 || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
        ReportNoDisplay(namesWayland);
    } else if (x11There && !waylandThere && HeardFrom("qt.qpa.xcb")) {
        DropHeld();
        ReportRefusedDisplay();
    } else {
        ReportPlatformFailure(fatal);
    }
}

// Qt tells a broken display connection as a warning and then ends the
// program at once (exit(1), from Xlib or from its X platform): armed again
// with each warning, the exit handler runs before whatever Qt made since is
// torn down. A bound keeps a chatty run from growing the list of handlers.
constexpr int MostArmings = 256;

void Messages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && SettingUp) {
        ReportSetUpFailure(message);
        std::fflush(stderr);
        // Qt's fatal handler may not return, and its half-built application
        // object cannot be taken down.
        std::_Exit(1);
    }
    static std::atomic<int> armings = 0;   // Qt's threads speak too
    if ((type == QtWarningMsg || type == QtCriticalMsg) && Armed && armings++ < MostArmings)
        EndElsewhereFirst();
    if (SettingUp && PlatformChatter(type, context.category))
        Hold(type, context.category, message);
    else
        PassOn(type, context.category, message);
}

// ---- A library that ends the program itself ------------------------------------
//
// Xlib and Qt's X platform call exit(1) when the display's connection breaks,
// from the middle of whatever X call noticed it. The program then says so in
// one line and ends with that code at once: the picture-preloading thread is
// joined first, and the static destructors of Qt and the libraries never run
// under Qt's own threads (they crash or abort when they do).

bool EndingOwnWay = false;   // RunZalmer returns

void EndedElsewhere(int status, void *)
{
    static bool ran = false;
    if (!Armed || EndingOwnWay || ran)
        return;
    ran = true;
    TImageList::StopPreloading();
    PassOnHeld();
    const QString display = EnvironmentValue(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                                                 ? "WAYLAND_DISPLAY" : "DISPLAY");
    if (SettingUp)
        std::fprintf(stderr, "zalmer: Qt ended the program while it connected to the display %s\n",
                     qPrintable(display));
    else
        std::fprintf(stderr, "zalmer: the connection to the display %s broke; the game ends\n", qPrintable(display));
    std::fflush(stderr);
    std::_Exit(status);
}

// Exit handlers run last-registered first: registered again once Qt's and
// the artwork's statics exist, the handler runs before their destructors.
void EndElsewhereFirst()
{
    on_exit(EndedElsewhere, nullptr);
}

// ---- Checks after the set-up ----------------------------------------------------

// A platform that came up with no screen at all (linuxfb with no frame
// buffer) cannot show a window: Qt would abort at the first one.
bool ScreenMissing()
{
    if (QGuiApplication::primaryScreen())
        return false;
    PassOnHeld();
    std::fprintf(stderr, "zalmer: Qt's \"%s\" platform has no screen (QT_QPA_PLATFORM=%s)\n",
                 qPrintable(QGuiApplication::platformName()), qPrintable(EnvironmentValue("QT_QPA_PLATFORM")));
    return true;
}

// Qt 6.4's Wayland platform frees its display connection and then destroys
// an event queue that locks the freed connection's mutex (valgrind shows the
// reads of freed memory at every exit); now and then that crashes the game
// after its window has gone. Under such a Qt the game ends on Wayland once
// its windows are gone, without taking the platform down: there is nothing
// to save, and the compositor frees what the connection held.
int EndBeforeWaylandTeardown(int status)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
#endif
    return status;
}

} // namespace

void PrepareApplication()
{
    Q_INIT_RESOURCE(artwork);
    QCoreApplication::setApplicationName(QStringLiteral(ZALMER_EXECUTABLE_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZALMER_VERSION_STRING));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZALMER_APP_ID_STRING));
    Shell::SetTitle(QString::fromUtf8(ZALMER_PRODUCT_NAME_STRING));
    new AfterFirstFrame(QCoreApplication::instance());
    // The dialog and rules fonts were laid out for narrow faces; a face of
    // Arial's widths keeps captions and rule lines inside their room.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    // Whatever Qt itself shows (standard buttons, text-field menus) in Russian.
    static QTranslator translator;
    if (translator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

TForm1 *CreateMainWindow(const QString &tileResource)
{
    auto *form = new TForm1();
    try {
        form->FormCreate(form, tileResource);
    } catch (...) {
        Shell::ShowCurrentException();
    }
    // The tile has been read: what the preloading thread uses exists now,
    // and an exit by a library joins that thread before it is torn down.
    if (Armed)
        EndElsewhereFirst();
    form->ShowCentred();
    return form;
}

// A return ends the program its own way; on Wayland under a Qt that needs
// it, before the platform is taken down.
int Ending(int status)
{
    EndingOwnWay = true;
    return EndBeforeWaylandTeardown(status);
}

int RunZalmer(int argc, char **argv)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "zalmer: no display found (DISPLAY is not set); start it from a desktop session\n");
        return 1;
    }
    if (ScaleFactorRefused())
        return 1;
    LeaveOutSilentSessionBus();   // before anything of Qt's waits for it
    Shell::ShowWholeBelowRatioOne(SmallestScale);
    // Qt sees only the program's name: the command line means nothing here.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    Armed = true;
    EndElsewhereFirst();   // Xlib may end the program inside the set-up
    OrdinaryMessages = qInstallMessageHandler(Messages);
    SettingUp = true;
    WatchSetUpCrashes(true);
    TApplication application(qtArgc, qtArgv);
    WatchSetUpCrashes(false);
    SettingUp = false;
    if (ScreenMissing())
        return Ending(1);
    DropHeld();   // what the platforms given up on said
    if (ScaleRefused())
        return Ending(1);
    LaunchNoSessionBus(X11Connection());
    WatchOrLeaveOutAccessibilityBus(X11Connection());   // before the bridge connects
    PrepareApplication();
    std::unique_ptr<TForm1> form;
    try {
        Shell::CloseWindowsDestroyedElsewhere();
        form.reset(CreateMainWindow());
        application.exec();
    } catch (...) {
        Shell::ShowCurrentException();
    }
    form.reset();
    return Ending(0);
}
