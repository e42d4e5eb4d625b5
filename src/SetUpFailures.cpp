#include "SetUpFailures.h"

#include "DisplayAnswer.h"
#include "ProcessEnd.h"
#include "Shell.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

QString EnvironmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// ---- The words said while Qt sets up ---------------------------------------------
//
// Nothing is taken from stderr: what libraries and the X server write goes
// to the terminal as they write it. Of what Qt says through its message
// handler, only the platform plugins' words (the categories "qt.qpa.*", and
// the system errors they report without one) are held during the set-up.

QtMessageHandler OrdinaryMessages = nullptr;   // Qt's own, or whoever's before ours
std::atomic<bool> InSetUp = false;

struct HeldMessage {
    QtMsgType type;
    const char *category;   // Qt's categories are static strings
    QString text;
};

std::vector<HeldMessage> Held;
std::string HeldText;   // the same, as printed

bool PlatformChatter(QtMsgType type, const char *category)
{
    if (!category || !*category)
        return type == QtCriticalMsg;
    return std::strncmp(category, "qt.qpa.", 7) == 0;
}

// A platform plugin told a system error (Wayland's: a socket that is not there).
bool ToldSystemError()
{
    return std::any_of(Held.begin(), Held.end(), [](const HeldMessage &message) {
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

void Hold(QtMsgType type, const char *category, const QString &text)
{
    Held.push_back({type, category, text});
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    HeldText += qFormatLogMessage(type, context, text).toLocal8Bit().toStdString() + '\n';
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

// ---- Telling why the set-up failed --------------------------------------------------

void ReportNoDisplay(bool wayland)
{
    const QString display = EnvironmentValue("DISPLAY");
    const QString shown = wayland ? WaylandDisplayName() : display.isEmpty() ? QStringLiteral("(none)") : display;
    std::fprintf(stderr, "zalmer: cannot open the %sdisplay %s; start it from a desktop session\n",
                 wayland ? "Wayland " : "", qPrintable(shown));
}

void ReportXAnswer(XAnswer answer)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (answer == XAnswer::BadName) {
        std::fprintf(stderr, "zalmer: the display name DISPLAY=%s cannot be read\n", display.constData());
    } else if (answer == XAnswer::NoSuchScreen) {
        char *host = nullptr;
        int number = 0;
        int screen = 0;
        xcb_parse_display(display.constData(), &host, &number, &screen);
        std::free(host);
        std::fprintf(stderr, "zalmer: the X server of the display %s has no screen %d\n", display.constData(), screen);
    } else {
        std::fprintf(stderr,
                     "zalmer: the X server of the display %s turned the program away; the display's authorisation "
                     "(XAUTHORITY, xauth, xhost) does not let this user in\n",
                     display.constData());
    }
}

// Qt's words as Qt said them, then the setting that chose the platform.
void ReportPlatformFailure(const QString &fatal)
{
    PassOnHeldChatter();
    PassOn(QtFatalMsg, "default", fatal.trimmed());
    const QString requested = EnvironmentValue("QT_QPA_PLATFORM");
    if (requested.isEmpty())
        std::fprintf(stderr, "zalmer: Qt cannot start a window system here\n");
    else
        std::fprintf(stderr, "zalmer: Qt cannot start the platform QT_QPA_PLATFORM=%s\n", qPrintable(requested));
}

// The display's own answer decides: X11's from xcb, Wayland's from its
// plugin's system error and its socket. A display that is not there is
// told in the short line; a name, a screen or a refusal the X server
// answered with is told as that; anything else is Qt's to say.
void ReportSetUpFailure(const QString &fatal)
{
    const QStringList tried = TriedPlatforms();
    const bool x11 = tried.contains(QLatin1String("xcb"));
    const bool wayland = std::any_of(tried.begin(), tried.end(), IsWayland);
    const bool onlyDisplays = std::all_of(tried.begin(), tried.end(), [](const QString &platform) {
        return IsWayland(platform) || platform == QLatin1String("xcb");
    });
    const XAnswer x = x11 ? AskXServer() : XAnswer::NotAsked;
    const bool waylandThere = wayland && CompositorListens();
    const bool displaysAsked = x11 || ToldSystemError();
    if (onlyDisplays && displaysAsked && !waylandThere && (x == XAnswer::NotAsked || x == XAnswer::NoServer)) {
        DropHeldChatter();
        const bool namesWayland = IsWayland(tried.front()) && (!x11 || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
        ReportNoDisplay(namesWayland);
    } else if (!waylandThere && (x == XAnswer::BadName || x == XAnswer::NoSuchScreen || x == XAnswer::Refused)) {
        DropHeldChatter();
        ReportXAnswer(x);
    } else {
        ReportPlatformFailure(fatal);
    }
}

void Messages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && InSetUp) {
        ReportSetUpFailure(message);
        std::fflush(stderr);
        // Qt's fatal handler may not return, and its half-built application
        // object cannot be taken down.
        std::_Exit(1);
    }
    if (InSetUp && PlatformChatter(type, context.category))
        Hold(type, context.category, message);
    else
        PassOn(type, context.category, message);
    // Last: whatever passing the message on made is older than the handler.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        ProcessEnd::NoticeWarning();
}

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

} // namespace

bool NoDisplayNamed()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return false;
    std::fprintf(stderr, "zalmer: no display found (DISPLAY is not set); start it from a desktop session\n");
    return true;
}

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

void InstallMessageHandler()
{
    OrdinaryMessages = qInstallMessageHandler(Messages);
}

void BeginSetUp()
{
    InSetUp = true;
}

void EndSetUp()
{
    InSetUp = false;
}

bool SettingUp()
{
    return InSetUp;
}

void DropHeldChatter()
{
    Held.clear();
    Held.shrink_to_fit();
    HeldText.clear();
    HeldText.shrink_to_fit();
}

void PassOnHeldChatter()
{
    for (const HeldMessage &message : Held)
        PassOn(message.type, message.category, message.text);
    DropHeldChatter();
}

const std::string &HeldChatter()
{
    return HeldText;
}

bool ScreenMissing()
{
    if (QGuiApplication::primaryScreen())
        return false;
    PassOnHeldChatter();
    std::fprintf(stderr, "zalmer: Qt's \"%s\" platform has no screen (QT_QPA_PLATFORM=%s)\n",
                 qPrintable(QGuiApplication::platformName()), qPrintable(EnvironmentValue("QT_QPA_PLATFORM")));
    return true;
}

bool ScaleRefused()
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const qreal factor = screen->devicePixelRatio();
        if (!UsableScale(factor)) {
            std::fprintf(stderr, "zalmer: a scale factor of %g (%s) is outside %g to %g, where the window fits a screen\n",
                         factor, qPrintable(ScaleSettings()), SmallestScale, LargestScale);
            return true;
        }
        if (!Shell::ShowsWholeAt(factor)) {
            std::fprintf(stderr, "zalmer: Qt %s shows only part of the window at a scale factor of %g (%s)\n",
                         qVersion(), factor, qPrintable(ScaleSettings()));
            return true;
        }
    }
    return false;
}
