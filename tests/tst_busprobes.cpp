// Start-up's question to a D-Bus bus, at every form of bus address libdbus
// reads (lists, TCP, abstract sockets, escapes), against a real bus daemon
// and against sockets that never finish the handshake.
#include "BusProbes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// QTest carries the values of a data row as variants, so BusAnswer needs a metatype; the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(BusAnswer)

namespace {

// The probe's deadline here: long enough for a real daemon on a busy
// machine, and the time each silent row costs.
constexpr int DeadlineMs = 1000;

int ListeningUnixSocket(const std::string &name, bool abstract)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path starts at byte 0 of sun_path, an abstract name at byte 1, after the zero byte that
    // marks it as abstract on Linux. The name has to fit in what is left of sun_path.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    // The length counts just the bytes in use. For an abstract socket it decides the name: with
    // sizeof address the trailing zeros would belong to it, and a client asking for the plain name
    // would find nothing.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 1 : 0));
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0 || listen(fd, 8) != 0)
        qFatal("cannot listen at %s", name.c_str());
    return fd;
}

// A TCP socket of 127.0.0.1 with its port; listening or not.
int TcpSocket(bool listening, int &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero from address{}, so bind lets the kernel pick a free one and
    // getsockname writes it back into address. Without listen the socket holds the port but
    // connections to it are refused, so no other program can start answering there during the run.
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || (listening && listen(fd, 8) != 0))
        qFatal("cannot bind a TCP socket");
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

class TestBusProbes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addressForms_data();
    void addressForms();

private:
    // Declared first, so destroyed last: the folder goes after the daemon object, whose process
    // keeps its socket in it.
    QTemporaryDir folder;
    QProcess daemon;
    std::string realBus;   // the daemon's socket file
    std::vector<int> sockets;
    int tcpSilentPort = 0;
    int tcpClosedPort = 0;
    std::string abstractName;
    std::string afterAuthPath;
    std::thread afterAuth;
    std::atomic<bool> stopping = false;

    std::string Address(QString form) const;
};

// A bus daemon of its own, sockets that take connections and read nothing,
// a port nobody listens on, and a socket that answers the first line of
// the authentication with OK and then nothing.
void TestBusProbes::initTestCase()
{
    QVERIFY(folder.isValid());
    realBus = folder.filePath(QStringLiteral("real-bus")).toStdString();
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--address=unix:path=") + QString::fromStdString(realBus)});
    QVERIFY2(daemon.waitForStarted(5000), "dbus-daemon is needed (scripts/install-deps.sh installs it)");
    // The daemon prints its address once it has set up its socket, so a line of output, not the
    // mere start of the process, is the sign that realBus can be asked.
    QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 10000);

    sockets.push_back(ListeningUnixSocket(folder.filePath(QStringLiteral("silent")).toStdString(), false));
    // Abstract names lie outside the temporary folder and are shared across the network namespace;
    // the process id keeps two runs at the same time from clashing.
    abstractName = "zalmer-silent-" + std::to_string(getpid());
    sockets.push_back(ListeningUnixSocket(abstractName, true));
    sockets.push_back(TcpSocket(true, tcpSilentPort));
    sockets.push_back(TcpSocket(false, tcpClosedPort));

    afterAuthPath = folder.filePath(QStringLiteral("after-auth")).toStdString();
    const int server = ListeningUnixSocket(afterAuthPath, false);
    sockets.push_back(server);
    afterAuth = std::thread([this, server] {
        std::vector<int> clients;
        // Ends when stopping is set or accept fails, which the shutdown in cleanupTestCase brings
        // about. Clients stay open in the list: closing one after its OK would show the probe an
        // end of stream in place of silence.
        for (int client; !stopping && (client = accept(server, nullptr, nullptr)) >= 0;) {
            clients.push_back(client);
            std::string line;
            char byte = 0;
            while (line.find("\r\n") == std::string::npos && read(client, &byte, 1) == 1)
                line += byte;
            static constexpr char ok[] = "OK 00112233445566778899aabbccddeeff\r\n";
            [[maybe_unused]] const ssize_t sent = write(client, ok, sizeof ok - 1);
        }
        for (const int client : clients)
            close(client);
    });
}

void TestBusProbes::cleanupTestCase()
{
    // The order matters: the flag first, so that the thread does not go back to accept; then
    // shutdown, which wakes it; close only after the join, so that no descriptor number is freed
    // while accept still uses it.
    stopping = true;
    for (const int fd : sockets)
        shutdown(fd, SHUT_RDWR);
    // A failed check in initTestCase returns before the thread exists, and join on a thread that
    // never started would throw.
    if (afterAuth.joinable())
        afterAuth.join();
    for (const int fd : sockets)
        close(fd);
    daemon.kill();
    daemon.waitForFinished();
}

// The places an address form names: {real} the daemon's socket, {real-escaped}
// the same with every '/' escaped as %2f, {silent}, {abstract}, {after-auth},
// {gone} (nothing there), {tcp-silent} and {tcp-closed} (ports).
std::string TestBusProbes::Address(QString form) const
{
    const QString real = QString::fromStdString(realBus);
    // The closing brace is part of the match, so {real-escaped} is left for the next line, which
    // works on a copy and turns /tmp/a/real-bus into %2ftmp%2fa%2freal-bus.
    form.replace(QLatin1String("{real}"), real);
    form.replace(QLatin1String("{real-escaped}"), QString(real).replace(QLatin1Char('/'), QLatin1String("%2f")));
    form.replace(QLatin1String("{silent}"), folder.filePath(QStringLiteral("silent")));
    form.replace(QLatin1String("{abstract}"), QString::fromStdString(abstractName));
    form.replace(QLatin1String("{after-auth}"), QString::fromStdString(afterAuthPath));
    form.replace(QLatin1String("{gone}"), folder.filePath(QStringLiteral("gone")));
    form.replace(QLatin1String("{tcp-silent}"), QString::number(tcpSilentPort));
    form.replace(QLatin1String("{tcp-closed}"), QString::number(tcpClosedPort));
    return form.toStdString();
}

void TestBusProbes::addressForms_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<BusAnswer>("answer");

    QTest::newRow("a bus by its socket") << "unix:path={real}" << BusAnswer::Answers;
    QTest::newRow("a bus by its socket, every '/' escaped") << "unix:path={real-escaped}" << BusAnswer::Answers;
    QTest::newRow("a list: nothing there, then a bus") << "unix:path={gone};unix:path={real}" << BusAnswer::Answers;
    // List entries are tried from the left. The bus answers first, so the silent entry must not
    // cost the caller its deadline.
    QTest::newRow("a list: a bus, then a silent socket") << "unix:path={real};unix:path={silent}"
                                                         << BusAnswer::Answers;
    QTest::newRow("a list ending in ';'") << "unix:path={real};" << BusAnswer::Answers;
    // Nobody calls accept on this socket, yet a connect succeeds, because the kernel queues the
    // connection in the backlog. The probe gets through and then waits for a reply that does not
    // come.
    QTest::newRow("a socket that never reads") << "unix:path={silent}" << BusAnswer::Silent;
    QTest::newRow("a list: nothing there, then a silent socket") << "unix:path={gone};unix:path={silent}"
                                                                 << BusAnswer::Silent;
    QTest::newRow("an abstract socket that never reads") << "unix:abstract={abstract}" << BusAnswer::Silent;
    QTest::newRow("a TCP port that never answers") << "tcp:host=127.0.0.1,port={tcp-silent}" << BusAnswer::Silent;
    QTest::newRow("a TCP port with a family") << "tcp:host=127.0.0.1,port={tcp-silent},family=ipv4"
                                              << BusAnswer::Silent;
    QTest::newRow("silent after the first authentication line") << "unix:path={after-auth}" << BusAnswer::Silent;
    QTest::newRow("nothing there") << "unix:path={gone}" << BusAnswer::Fails;
    QTest::newRow("a TCP port nobody listens on") << "tcp:host=127.0.0.1,port={tcp-closed}" << BusAnswer::Fails;
    QTest::newRow("disabled, as the game leaves a bus out") << "disabled:" << BusAnswer::Fails;
    QTest::newRow("no address form at all") << "not an address" << BusAnswer::Fails;
    QTest::newRow("a transport libdbus does not know") << "carrier-pigeon:loft=roof" << BusAnswer::Fails;
}

void TestBusProbes::addressForms()
{
    QFETCH(QString, address);
    QFETCH(BusAnswer, answer);

    const std::string full = Address(address);
    QElapsedTimer waited;
    // Started right before the question, so the last check times AskBus: with a deadline of 1000
    // ms it has to be back in under 1500 ms, whatever the answer.
    waited.start();
    const BusAnswer got = AskBus(full, DeadlineMs);
    QVERIFY2(got == answer, qPrintable(QStringLiteral("%1: answer %2, expected %3")
                                           .arg(QString::fromStdString(full))
                                           .arg(int(got))
                                           .arg(int(answer))));
    // Asked on a thread of its own: a silent bus never holds the caller
    // past the deadline.
    QVERIFY2(waited.elapsed() < DeadlineMs + 500, qPrintable(QStringLiteral("waited %1 ms").arg(waited.elapsed())));
}

QTEST_GUILESS_MAIN(TestBusProbes)
#include "tst_busprobes.moc"
