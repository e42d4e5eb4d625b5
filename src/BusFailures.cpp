#include "BusFailures.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// While a screen reader may listen, the bus is asked this often whether it
// answers, and given this long to answer. The bus daemon answers in a few
// milliseconds even when a reader is busy; until it has answered, what the
// game tells may wait in memory for a frozen bus, so the wait is short.
constexpr int AskIntervalMs = 1000;
constexpr int AnswerTimeoutMs = 250;

// Qt's bridge talks to the accessibility bus through the connection it
// names so; Qt offers no public way to reach or give the bridge's connection.
QDBusConnection AccessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

// While Qt's bridge is active, the bus daemon is asked now and then, with a
// message of its own rather than a key, whether it answers: a ping with a
// deadline, whatever the logging rules let Qt say. When it gives no answer
// or its connection is gone, that is said once on stderr, and each key goes
// straight to its receiver, past the bridge, as the bridge itself does once
// the bus has answered: posted, so that the keys keep their order behind
// those the bridge still holds. Once the bus answers again, the bridge has
// the keys back, and a later failure is told again.
//
// The bridge gives a screen reader 100 ms for each key, and a busy reader
// often takes longer while the bus itself answers at once: only the bus's
// own silence counts, so that a slow reader still hears everything.
class BusWatch : public QObject, public QAccessible::ActivationObserver {
public:
    explicit BusWatch(QObject *application) : QObject(application)
    {
        asking.setInterval(AskIntervalMs);
        connect(&asking, &QTimer::timeout, this, &BusWatch::AskTheBus);
        QAccessible::installActivationObserver(this);
        accessibilityActiveChanged(QAccessible::isActive());
    }
    ~BusWatch() override { QAccessible::removeActivationObserver(this); }

    bool Failing() const { return unanswered; }

    // A bus left out at start-up never answers: no asking, keys past it.
    void LeftOut()
    {
        leftOut = true;
        asking.stop();
        Unanswered(false);
    }

    void accessibilityActiveChanged(bool active) override
    {
        if (leftOut)
            return;
        if (active && !asking.isActive())
            asking.start();
        else if (!active && !unanswered)
            asking.stop();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!unanswered || !event->spontaneous() || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        QCoreApplication::postEvent(receiver, new QKeyEvent(type, key->key(), key->modifiers(), key->nativeScanCode(),
                                                            key->nativeVirtualKey(), key->nativeModifiers(),
                                                            key->text(), key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    bool unanswered = false;   // asked, the bus gave no answer, or it is gone
    bool asked = false;        // a question is on its way
    bool connected = false;    // the bridge's connection has been seen up
    bool leftOut = false;      // start-up gave the bridge a closed connection
    QTimer asking;

    void AskTheBus()
    {
        QDBusConnection bus = AccessibilityBus();
        if (!bus.isConnected()) {
            // Not yet made is no failure; made and lost is, for good: Qt
            // does not connect again.
            if (connected) {
                Unanswered();
                asking.stop();
            }
            return;
        }
        connected = true;
        if (asked)
            return;
        asked = true;
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(ping, AnswerTimeoutMs), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
            asked = false;
            if (call->isError())
                Unanswered();
            else
                Answered();
            call->deleteLater();
        });
    }

    // Sits on the application ahead of the bridge's own key filter (the
    // later filter runs first).
    void Unanswered(bool tell = true)
    {
        if (unanswered)
            return;
        unanswered = true;
        parent()->removeEventFilter(this);
        parent()->installEventFilter(this);
        if (!tell)
            return;
        std::fprintf(stderr, "zalmer: the accessibility bus does not answer; keys go straight to the game and "
                             "nothing is told to screen readers until it does\n");
        std::fflush(stderr);
    }

    void Answered()
    {
        if (!unanswered)
            return;
        unanswered = false;
        parent()->removeEventFilter(this);
        if (!QAccessible::isActive())
            asking.stop();
    }
};

BusWatch *Watch = nullptr;

// Qt's bridge is given a connection that is closed from the start; keys go
// straight to the game for good, and nothing is told.
void LeaveOutAccessibilityBus()
{
    // Qt's bridge takes the connection of this name when it exists.
    QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("a11y"));
    WatchAccessibilityBus();
    Watch->LeftOut();
}
} // namespace

bool AccessibilityBusFailing()
{
    return Watch && Watch->Failing();
}

void WatchAccessibilityBus()
{
    if (Watch)
        return;
    Watch = new BusWatch(QCoreApplication::instance());
    QObject::connect(Watch, &QObject::destroyed, [] { Watch = nullptr; });
}

// Connects a socket to a Unix socket's name; '@' first names an abstract one.
bool ConnectUnix(int fd, const std::string &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name.front() == '@')
        address.sun_path[0] = '\0';
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
    return connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
}


// ---- Start-up's questions to the buses ----------------------------------------------

namespace {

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

// Qt's menu bar and accessibility wait for the session bus without a
// deadline: a bus whose daemon is stopped (as a hung desktop leaves it), or
// a socket that takes connections and never answers, would keep the window
// away for good. The bus is asked first, as libdbus begins, to
// authenticate; one that gives no answer in time is left out, as where
// there is none.
constexpr int BusAnswerMs = 300;

// "%2f" and the like in a D-Bus address stand for one byte.
std::string Unescaped(const std::string &value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            plain += char(std::strtol(value.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// The socket of the first "unix:" address of a D-Bus address list ('@' first
// for an abstract one); empty for any other transport.
std::string BusSocket(const std::string &addresses)
{
    std::size_t from = 0;
    while (from < addresses.size()) {
        const std::size_t end = std::min(addresses.find(';', from), addresses.size());
        const std::string address = addresses.substr(from, end - from);
        from = end + 1;
        if (address.rfind("unix:", 0) != 0)
            continue;
        std::size_t at = 5;
        while (at < address.size()) {
            const std::size_t next = std::min(address.find(',', at), address.size());
            const std::string pair = address.substr(at, next - at);
            at = next + 1;
            if (pair.rfind("path=", 0) == 0)
                return Unescaped(pair.substr(5));
            if (pair.rfind("abstract=", 0) == 0)
                return std::string(1, '@').append(Unescaped(pair.substr(9)));
        }
    }
    return {};
}

// Whether the bus at that socket takes the connection but gives no answer
// to the first line of D-Bus's authentication within the deadline. A bus
// that refuses the connection or hangs up is no wait: libdbus gives up at once.
bool BusSilent(const std::string &name)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool silent = false;
    if (!ConnectUnix(fd, name)) {
        silent = errno == EAGAIN;   // a full backlog: nobody takes connections
    } else {
        // The user id in decimal, each digit as two hex digits.
        std::string line = std::string(1, '\0') + "AUTH EXTERNAL ";
        for (const char digit : std::to_string(getuid())) {
            line += '3';
            line += digit;
        }
        line += "\r\n";
        pollfd answer{fd, POLLIN, 0};
        silent = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())
                 && poll(&answer, 1, BusAnswerMs) == 0;
    }
    close(fd);
    return silent;
}

} // namespace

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
void LeaveOutSilentSessionBus()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string socket = address && *address ? BusSocket(address)
                               : runtime && *runtime ? std::string(runtime) + "/bus"
                                                     : std::string();
    if (!BusSilent(socket))
        return;
    std::fprintf(stderr, "zalmer: the session bus (%s) does not answer; the game starts without it\n",
                 address && *address ? address : socket.c_str());
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

namespace {

// Qt's accessibility bridge connects to the accessibility bus without a
// deadline the first time anyone asks whether accessibility is active: a
// bus whose daemon is stopped would keep the window away. Its address is
// found where the bridge finds it (the X display's root window, else the
// session bus), and the bus is asked first.
std::string RootProperty(xcb_connection_t *connection, const std::string &name)
{
    const auto atomCookie = xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.c_str());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || !screen)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
                               nullptr),
        &std::free);
    if (!property)
        return {};
    const auto *text = static_cast<const char *>(xcb_get_property_value(property.get()));
    return std::string(text, std::size_t(xcb_get_property_value_length(property.get())));
}

QVariant AskSessionBus(const QString &method, const QVariantList &arguments, const QString &service,
                       const QString &path, const QString &interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, BusAnswerMs);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

std::string AccessibilityBusAddress(xcb_connection_t *display)
{
    if (display)
        if (std::string address = RootProperty(display, "AT_SPI_BUS"); !address.empty())
            return address;
    // Where start-up found no session bus, there is none to ask.
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS") == "disabled:" || !QDBusConnection::sessionBus().isConnected())
        return {};
    const QString a11y = QStringLiteral("org.a11y.Bus");
    if (!AskSessionBus(QStringLiteral("NameHasOwner"), {a11y}, QStringLiteral("org.freedesktop.DBus"),
                       QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"))
             .toBool())
        return {};
    return AskSessionBus(QStringLiteral("GetAddress"), {}, a11y, QStringLiteral("/org/a11y/bus"), a11y)
        .toString()
        .toStdString();
}

} // namespace

void WatchOrLeaveOutAccessibilityBus(xcb_connection_t *display)
{
    const std::string address = AccessibilityBusAddress(display);
    if (address.empty() || !BusSilent(BusSocket(address))) {
        WatchAccessibilityBus();
        return;
    }
    std::fprintf(stderr, "zalmer: the accessibility bus (%s) does not answer; the game starts without it\n",
                 address.c_str());
    LeaveOutAccessibilityBus();
}

