#include "BusFailures.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>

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

} // namespace

void LeaveOutAccessibilityBus()
{
    // Qt's bridge takes the connection of this name when it exists.
    QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("a11y"));
    WatchAccessibilityBus();
    Watch->LeftOut();
}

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
