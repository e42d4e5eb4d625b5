#include "Startup.h"

#include "BusFailures.h"
#include "Shell.h"
#include "Unit1.h"
#include "productinfo.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Without a window system Qt would abort before saying why.
bool DisplayAvailable()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Qt's menu bar and accessibility ask for the session bus. Where there is
// none, libdbus would launch one through the X server (dbus-launch), which
// outlives the program and writes ~/.dbus: with no bus, the program asks
// for one at an address that cannot answer. Where a bus exists, nothing
// changes: screen readers reach the program through it.
bool BusInRuntimeFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat bus {};
    return stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

// The machine's id as libdbus reads it, first from its own file.
// Read with Qt's files: the standard streams' first use wakes their locale
// machinery, about 0.4 MB of the program's memory for one line.
std::string MachineId()
{
    for (const char *path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray id = file.readLine(64).trimmed();
        if (!id.isEmpty())
            return id.toStdString();
    }
    return {};
}

// A bus that dbus-launch --autolaunch registered on the X display owns the
// selection named after the user and the machine; libdbus finds it there,
// when the address is left unset, and launches nothing.
bool BusOnDisplay(xcb_connection_t *connection)
{
    const passwd *user = getpwuid(getuid());
    const std::string machine = MachineId();
    if (!user || machine.empty())
        return false;
    const std::string selection = std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + machine;
    const auto atomCookie = xcb_intern_atom(connection, 1, std::uint16_t(selection.size()), selection.c_str());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// Asked through Qt's own connection to the X display (null elsewhere), once
// the application object exists and before the first window, whose menu bar
// and accessibility are the first to use the session bus. A connection of
// the program's own, made before Qt's, could leave an X server with no
// client for a moment, and such a server resets and turns Qt away.
void LaunchNoSessionBus(xcb_connection_t *display)
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((address && *address) || BusInRuntimeFolder() || (display && BusOnDisplay(display)))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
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
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
        if (!qEnvironmentVariableIsEmpty(name))
            set << QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
    return set.isEmpty() ? QStringLiteral("the screen's settings") : set.join(QLatin1Char(' '));
}

// The factor Qt has made of QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and
// the screen's own settings, checked on every screen before any window.
void RequireUsableScale()
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const qreal factor = screen->devicePixelRatio();
        if (UsableScale(factor))
            continue;
        std::fprintf(stderr, "zalmer: a scale factor of %g (%s) is outside %g to %g, where the window fits a screen\n",
                     factor, qPrintable(ScaleSettings()), SmallestScale, LargestScale);
        std::fflush(stderr);
        std::_Exit(1);
    }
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
        malloc_trim(0);
        deleteLater();
    }
};

// What libraries write straight to stderr while Qt sets up its window
// system (Xlib tells a refused connection that way) is held in memory: a
// set-up that works lets it through, a failed one replaces it with the
// program's own line.
class StderrHold {
public:
    StderrHold()
    {
        held = memfd_create("zalmer-stderr", MFD_CLOEXEC);
        saved = held >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
        if (saved < 0 || dup2(held, STDERR_FILENO) < 0)
            Close();
    }
    ~StderrHold() { Release(false); }
    StderrHold(const StderrHold &) = delete;
    StderrHold &operator=(const StderrHold &) = delete;

    // Gives stderr back, with what was written meanwhile when passOn.
    void Release(bool passOn)
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        if (passOn)
            PassOn();
        Close();
    }

private:
    int held = -1;
    int saved = -1;

    void PassOn() const
    {
        char buffer[4096];
        ssize_t count;
        lseek(held, 0, SEEK_SET);
        while ((count = read(held, buffer, sizeof buffer)) > 0)
            if (write(STDERR_FILENO, buffer, std::size_t(count)) != count)
                return;
    }

    void Close()
    {
        for (int *fd : {&held, &saved}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
    }
};

StderrHold *HeldStderr = nullptr;

// While the application object sets up its window system, what Qt says is
// kept back. If the set-up fails, a display that cannot be opened ends the
// program with one clear line, and any other failure with Qt's own reason in
// one or two lines, instead of the platform plugin's report and an abort.
// If it succeeds, what was kept goes on to the ordinary handler, less the
// platform plugins' chatter and what the platforms given up on said (a
// Wayland display named but missing, when X11 then works).
QtMessageHandler OrdinaryMessages = nullptr;

struct StartupNote {
    QtMsgType type;
    const char *category;   // Qt's categories are static strings
    QString text;
};

std::vector<StartupNote> &StartupNotes()
{
    static std::vector<StartupNote> notes;
    return notes;
}

// One platform plugin tried and given up, with everything said meanwhile.
struct PlatformAttempt {
    QString platform;
    QStringList said;
    bool displayFailed = false;
};

// The platform plugins' own words for a display that is missing or refuses
// the connection.
bool SaysDisplayFailed(const QString &text)
{
    return text.startsWith(QLatin1String("could not connect to display"))
        || text.startsWith(QLatin1String("Failed to create wl_display"));
}

QString EnvironmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// The platform asked for when Qt's words name none (a plugin that ends the
// program itself).
QString RequestedPlatform()
{
    const QString requested = EnvironmentValue("QT_QPA_PLATFORM").section(QLatin1Char(';'), 0, 0);
    return requested.isEmpty() ? QStringLiteral("default") : requested.section(QLatin1Char(':'), 0, 0);
}

// Qt's verdict on a platform it gave up on names the plugin.
const QRegularExpression &PlatformVerdict()
{
    static const QRegularExpression verdict(QStringLiteral("platform plugin \"([^\"]*)\""));
    return verdict;
}

// Splits what Qt said into the plugins it tried: each try ends with its
// verdict, which names the plugin. `fatal` is Qt's last word.
std::vector<PlatformAttempt> PlatformAttempts(const QString &fatal)
{
    std::vector<PlatformAttempt> attempts;
    PlatformAttempt current;
    for (const StartupNote &note : StartupNotes()) {
        // Remarks about the runtime folder never say why a platform failed.
        if (note.text.startsWith(QLatin1String("QStandardPaths:")))
            continue;
        current.said << note.text;
        current.displayFailed = current.displayFailed || SaysDisplayFailed(note.text);
        if (const QRegularExpressionMatch match = PlatformVerdict().match(note.text); match.hasMatch()) {
            current.platform = match.captured(1);
            attempts.push_back(current);
            current = {};
        }
    }
    if (!fatal.contains(QLatin1String("no Qt platform plugin could be initialized")))
        current.said << fatal.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!current.said.isEmpty()) {
        current.platform = RequestedPlatform();
        attempts.push_back(current);
    }
    return attempts;
}

void ReportDisplayFailure(const PlatformAttempt &attempt)
{
    const bool wayland = attempt.platform.startsWith(QLatin1String("wayland"));
    const QString display = EnvironmentValue(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    const QString shown = !display.isEmpty() ? display : wayland ? QStringLiteral("wayland-0") : QStringLiteral("(none)");
    std::fprintf(stderr, "zalmer: cannot open the %sdisplay %s; start it from a desktop session\n",
                 wayland ? "Wayland " : "", qPrintable(shown));
}

// The platform and Qt's reason; then the platforms Qt has, where it says.
void ReportPlatformFailure(const PlatformAttempt &failed, const QString &fatal)
{
    const QString reason =
        failed.said.isEmpty() ? fatal.section(QLatin1Char('\n'), 0, 0) : failed.said.join(QLatin1String("; "));
    const QString platform = failed.platform.isEmpty() ? RequestedPlatform() : failed.platform;
    std::fprintf(stderr, "zalmer: Qt cannot start its \"%s\" platform: %s\n", qPrintable(platform),
                 qPrintable(reason));
    static const QLatin1String available("Available platform plugins are: ");
    if (const qsizetype at = fatal.indexOf(available); at >= 0) {
        QString list = fatal.mid(at + available.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (list.endsWith(QLatin1Char('.')))
            list.chop(1);
        std::fprintf(stderr, "zalmer: the platforms Qt has here: %s\n", qPrintable(list));
    }
}

// A display problem only when every platform tried failed on its display.
[[noreturn]] void ReportStartupFailure(const QString &fatal)
{
    if (HeldStderr)
        HeldStderr->Release(false);
    const std::vector<PlatformAttempt> attempts = PlatformAttempts(fatal);
    const auto otherwise = std::find_if(attempts.begin(), attempts.end(),
                                        [](const PlatformAttempt &attempt) { return !attempt.displayFailed; });
    if (otherwise == attempts.end() && !attempts.empty())
        ReportDisplayFailure(attempts.front());
    else
        ReportPlatformFailure(otherwise != attempts.end() ? *otherwise : PlatformAttempt{}, fatal);
    std::fflush(stderr);
    std::_Exit(1);
}

void StartupMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg)
        ReportStartupFailure(message);
    StartupNotes().push_back({type, context.category, message});
}

// Where what the platforms given up on said ends.
std::size_t FailedAttemptsEnd()
{
    const std::vector<StartupNote> &notes = StartupNotes();
    std::size_t end = 0;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (PlatformVerdict().match(notes[i].text).hasMatch())
            end = i + 1;
    return end;
}

// A platform that came up with no screen at all (linuxfb with no frame
// buffer) cannot show a window: Qt would abort at the first one.
void RequireScreen()
{
    if (QGuiApplication::primaryScreen())
        return;
    QString reason;
    for (const StartupNote &note : StartupNotes())
        if (reason.isEmpty() && !note.text.startsWith(QLatin1String("QStandardPaths:")))
            reason = note.text;
    std::fprintf(stderr, "zalmer: Qt's \"%s\" platform has no screen%s%s\n",
                 qPrintable(QGuiApplication::platformName()), reason.isEmpty() ? "" : ": ", qPrintable(reason));
    std::fflush(stderr);
    std::_Exit(1);
}

// Hands on what Qt said during a set-up that worked.
void ReleaseStartupNotes()
{
    const std::vector<StartupNote> &notes = StartupNotes();
    for (std::size_t i = FailedAttemptsEnd(); i < notes.size(); ++i) {
        const StartupNote &note = notes[i];
        if (note.category && std::strncmp(note.category, "qt.qpa", 6) == 0)
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr, note.category);
        if (OrdinaryMessages)
            OrdinaryMessages(note.type, context, note.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(note.type, context, note.text)));
    }
    StartupNotes().clear();
    StartupNotes().shrink_to_fit();
}

// Qt 6.4's Wayland platform frees its display connection and then destroys
// an event queue that locks the freed connection's mutex (valgrind shows the
// reads of freed memory at every exit); now and then that crashes the game
// after its window has gone. On Wayland the game therefore ends once its
// windows are gone, without taking the platform down: there is nothing to
// save, and the compositor frees what the connection held when it closes.
void EndBeforeWaylandTeardown()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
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
    form->ShowCentred();
    return form;
}

int RunZalmer(int argc, char **argv)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "zalmer: no display found (DISPLAY is not set); start it from a desktop session\n");
        return 1;
    }
    if (ScaleFactorRefused())
        return 1;
    Shell::ShowWholeBelowRatioOne(SmallestScale);
    // Qt sees only the program's name: the command line means nothing here.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    OrdinaryMessages = qInstallMessageHandler(StartupMessages);
    StderrHold hold;
    HeldStderr = &hold;
    TApplication application(qtArgc, qtArgv);
    HeldStderr = nullptr;
    hold.Release(true);
    qInstallMessageHandler(OrdinaryMessages);
    WatchAccessibilityBus();
    RequireScreen();
    RequireUsableScale();
    LaunchNoSessionBus(X11Connection());
    ReleaseStartupNotes();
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
    EndBeforeWaylandTeardown();
    return 0;
}
