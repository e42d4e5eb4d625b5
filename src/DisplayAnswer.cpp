#include "DisplayAnswer.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

QString EnvironmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// True when something accepts a connection at that Unix socket ('@' first:
// an abstract one).
bool UnixSocketListens(const std::string &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name.front() == '@')
        address.sun_path[0] = '\0';
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
    const bool listens = connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    close(fd);
    return listens;
}

constexpr int TcpAnswerMs = 1000;

bool TcpPortListens(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool listens = false;
    for (const addrinfo *at = found; at && !listens; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            listens = true;
        } else if (errno == EINPROGRESS) {
            pollfd done{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            listens = poll(&done, 1, TcpAnswerMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                      && error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return listens;
}

// Where xcb would connect for that display, something takes the connection.
bool XServerTakesConnections(const std::string &host, int display)
{
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
        return UnixSocketListens("@" + path) || UnixSocketListens(path);
    }
    constexpr int FirstXPort = 6000;
    return host.front() == '/' || TcpPortListens(host, FirstXPort + display);
}

// xcb's error code, and whether the server gave a reason for refusing the
// set-up. xcb writes that reason straight to stderr, where Qt's own attempt
// has put it already: for this second attempt it goes to a pipe instead.
struct XcbAnswer {
    int error;
    bool reasonGiven;
};

XcbAnswer ConnectOnce(const char *display)
{
    int reason[2];
    const int terminal = dup(STDERR_FILENO);
    const bool capture = terminal >= 0 && pipe2(reason, O_CLOEXEC | O_NONBLOCK) == 0;
    if (capture)
        dup2(reason[1], STDERR_FILENO);
    int screen = 0;   // xcb checks the screen only when asked for it
    xcb_connection_t *connection = xcb_connect(display, &screen);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    char byte = 0;
    bool reasonGiven = false;
    if (capture) {
        dup2(terminal, STDERR_FILENO);
        reasonGiven = read(reason[0], &byte, 1) == 1;
        close(reason[0]);
        close(reason[1]);
    }
    if (terminal >= 0)
        close(terminal);
    return {error, reasonGiven};
}

} // namespace

// xcb tells "nothing takes the connection" by the same code as a refusal:
// whether anything takes a connection there tells them apart.
XAnswer AskXServer()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return XAnswer::NoServer;
    char *host = nullptr;
    int display = 0;
    if (!xcb_parse_display(name.constData(), &host, &display, nullptr))
        return XAnswer::BadName;
    const std::string hostName = host ? host : "";
    std::free(host);
    if (!XServerTakesConnections(hostName, display))
        return XAnswer::NoServer;
    const XcbAnswer answer = ConnectOnce(name.constData());
    switch (answer.error) {
    case 0:
        return XAnswer::Connects;
    case XCB_CONN_ERROR:
        return answer.reasonGiven ? XAnswer::Refused : XAnswer::OtherError;
    case XCB_CONN_CLOSED_PARSE_ERR:
        return XAnswer::BadName;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return XAnswer::NoSuchScreen;
    default:
        return XAnswer::OtherError;
    }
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
    return UnixSocketListens(path.toStdString());
}
