#include "BusProbes.h"

#include "BusFailures.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dbus/dbus.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// A healthy bus daemon finishes the handshake in a few milliseconds; a
// stopped one never does, and Qt would wait for it without a deadline.
constexpr int BusAnswerMs = 400;

// Qt's accessibility bridge asks the session bus for the accessibility bus
// once, when the first widget is made, and never again: a session bus left
// out costs screen readers the whole run. A session bus that stalls is
// therefore given this long to come back before the first window.
constexpr int SessionBusGraceMs = 1000;

// What the asking thread found, shared with a caller that may have stopped
// waiting for it.
struct BusQuestion {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> registered;
};

// The thread gives up on a silent bus this long after its question.
constexpr int AskingThreadGivesUpMs = 5000;

// libdbus's own connection and Hello: whatever address form libdbus
// accepts, the probe accepts. The Hello is sent as a plain call:
// dbus_bus_register would hold a lock of libdbus's that Qt's own
// connections need, for as long as a silent bus keeps it waiting.
bool BusRegisters(const std::string &address)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_connection_open_private(address.c_str(), &error);
    bool registered = false;
    if (connection) {
        dbus_connection_set_exit_on_disconnect(connection, false);
        DBusMessage *hello =
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
        DBusMessage *reply = hello ? dbus_connection_send_with_reply_and_block(connection, hello,
                                                                               AskingThreadGivesUpMs, &error)
                                   : nullptr;
        registered = reply != nullptr;
        if (reply)
            dbus_message_unref(reply);
        if (hello)
            dbus_message_unref(hello);
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    dbus_error_free(&error);
    return registered;
}

// A silent bus keeps the thread until it gives up; it holds nothing of the
// program's but the shared answer.
void AskOnThisThread(const std::string &address, const std::shared_ptr<BusQuestion> &question)
{
    const bool registered = BusRegisters(address);
    {
        const std::lock_guard lock(question->mutex);
        question->registered = registered;
    }
    question->answered.notify_all();
}

// Where there is no address, libdbus takes the socket "bus" in the runtime
// folder when it exists, and otherwise launches a bus (LaunchNoSessionBus).
std::string RuntimeBusSocket()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat bus {};
    return stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode) ? path : std::string();
}

std::string SessionBusAddress()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const std::string socket = RuntimeBusSocket();
    if (socket.empty())
        return {};
    char *escaped = dbus_address_escape_value(socket.c_str());
    const std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

bool QtHasNoSessionBus()
{
    return qgetenv("DBUS_SESSION_BUS_ADDRESS") == "disabled:";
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

template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *connection, const std::string &name)
{
    const XReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.c_str()),
                              nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A bus that dbus-launch --autolaunch registered on the X display owns the
// selection named after the user and the machine; libdbus finds it there.
bool BusOnDisplay(xcb_connection_t *connection)
{
    const passwd *user = getpwuid(getuid());
    const std::string machine = MachineId();
    if (!user || machine.empty())
        return false;
    const xcb_atom_t selection =
        Atom(connection, std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + machine);
    if (selection == XCB_ATOM_NONE)
        return false;
    const XReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// The accessibility bus's address as the AT-SPI bus launcher leaves it on
// the X display's root window.
std::string RootWindowBusAddress(xcb_connection_t *connection)
{
    const xcb_atom_t name = Atom(connection, "AT_SPI_BUS");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (name == XCB_ATOM_NONE || !screen)
        return {};
    const XReply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen->root, name, XCB_ATOM_STRING, 0, 1024), nullptr),
        &std::free);
    if (!property)
        return {};
    const auto *text = static_cast<const char *>(xcb_get_property_value(property.get()));
    return std::string(text, std::size_t(xcb_get_property_value_length(property.get())));
}

QVariant AskSessionBus(const QString &service, const QString &path, const QString &interface, const QString &method,
                       const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, BusAnswerMs);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

std::string SessionBusAccessibilityAddress()
{
    if (QtHasNoSessionBus() || !QDBusConnection::sessionBus().isConnected())
        return {};
    const QString a11y = QStringLiteral("org.a11y.Bus");
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    if (!AskSessionBus(bus, QStringLiteral("/org/freedesktop/DBus"), bus, QStringLiteral("NameHasOwner"), {a11y})
             .toBool())
        return {};
    return AskSessionBus(a11y, QStringLiteral("/org/a11y/bus"), a11y, QStringLiteral("GetAddress"))
        .toString()
        .toStdString();
}

} // namespace

BusAnswer AskBus(const std::string &address, int deadlineMs)
{
    const auto question = std::make_shared<BusQuestion>();
    std::thread(AskOnThisThread, address, question).detach();
    std::unique_lock lock(question->mutex);
    if (!question->answered.wait_for(lock, std::chrono::milliseconds(deadlineMs),
                                     [&] { return question->registered.has_value(); }))
        return BusAnswer::Silent;
    return *question->registered ? BusAnswer::Answers : BusAnswer::Fails;
}

void LeaveOutSilentSessionBus()
{
    const std::string address = SessionBusAddress();
    if (address.empty() || AskBus(address, SessionBusGraceMs) != BusAnswer::Silent)
        return;
    std::fprintf(stderr, "zalmer: the session bus (%s) does not answer; the game starts without it\n", address.c_str());
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Asked through Qt's own connection to the X display: a connection of the
// program's own, made before Qt's, could leave an X server with no client
// for a moment, and such a server resets and turns Qt away.
void LaunchNoSessionBus(xcb_connection_t *display)
{
    if (!SessionBusAddress().empty() || (display && BusOnDisplay(display)))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The address the bridge uses: AT_SPI_BUS_ADDRESS, else the one the X
// display names, else the session bus's answer.
void WatchOrLeaveOutAccessibilityBus(xcb_connection_t *display)
{
    std::string address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS").toStdString();
    if (address.empty() && display)
        address = RootWindowBusAddress(display);
    if (address.empty())
        address = SessionBusAccessibilityAddress();
    if (!address.empty() && AskBus(address, BusAnswerMs) == BusAnswer::Silent) {
        std::fprintf(stderr, "zalmer: the accessibility bus (%s) does not answer; the game starts without it\n",
                     address.c_str());
        LeaveOutAccessibilityBus();
        return;
    }
    WatchAccessibilityBus();
}
