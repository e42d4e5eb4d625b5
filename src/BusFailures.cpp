#include "BusFailures.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QKeyEvent>
#include <QTimer>

namespace {

QtMessageHandler Previous = nullptr;   // the handler before the watch's

// While the bus fails it is asked this often whether it answers again, and
// given this long to answer. The bus daemon answers in a few milliseconds
// even when a reader is busy; until it has answered, what the game tells
// may wait in memory for a frozen bus, so the wait is short.
constexpr int AskIntervalMs = 1000;
constexpr int AnswerTimeoutMs = 250;

bool SaysKeyLost(const QString &message)
{
    return message.startsWith(QLatin1String("QSpiApplication::keyEventError"));
}

// Qt's bridge talks to the accessibility bus through the connection it
// names so.
QDBusConnection AccessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

// Sits on the application ahead of the bridge's own key filter (the later
// filter runs first) and, once a key has failed, hands each key straight to
// its receiver, as the bridge itself does once the bus has answered:
// posted, so that the keys keep their order behind those the bridge still
// holds. The bus is asked at once, and then now and then, whether it
// answers, with a message of its own rather than a key, so that the keys
// never wait for it.
//
// The bridge gives a screen reader 100 ms for each key, and a busy reader
// often takes longer while the bus itself answers at once: such a key fails
// too. Only a bus that does not answer when asked counts as failing, so that
// a slow reader still hears everything; and only then is the bridge's report
// of the lost key let through to stderr, once for each failure.
class KeysPastFailedBus : public QObject {
public:
    explicit KeysPastFailedBus(QObject *application) : QObject(application)
    {
        asking.setInterval(AskIntervalMs);
        connect(&asking, &QTimer::timeout, this, &KeysPastFailedBus::AskTheBus);
    }

    // A key the bridge reports as lost, with the report it wrote.
    void Failed(QtMsgType type, const QString &report)
    {
        if (!told && held.isEmpty()) {
            heldType = type;
            held = report;
        }
        if (unanswered)
            TellFailure();
        if (bypassing)
            return;
        bypassing = true;
        parent()->removeEventFilter(this);
        parent()->installEventFilter(this);
        asking.start();
        AskTheBus();
    }

    bool Failing() const { return unanswered; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!bypassing || !event->spontaneous() || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        QCoreApplication::postEvent(receiver, new QKeyEvent(type, key->key(), key->modifiers(), key->nativeScanCode(),
                                                            key->nativeVirtualKey(), key->nativeModifiers(),
                                                            key->text(), key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    bool bypassing = false;
    bool unanswered = false;   // asked, the bus gave no answer, or it is gone
    bool asked = false;        // a question is on its way
    bool told = false;         // this failure has been told on stderr
    QString held;              // the bridge's report, until the bus is asked
    QtMsgType heldType = QtWarningMsg;
    QTimer asking;

    void Unanswered()
    {
        unanswered = true;
        TellFailure();
    }

    void TellFailure()
    {
        if (told || held.isEmpty())
            return;
        told = true;
        if (Previous)
            Previous(heldType, QMessageLogContext(), held);
        held.clear();
    }

    void AskTheBus()
    {
        QDBusConnection bus = AccessibilityBus();
        if (!bus.isConnected()) {
            Unanswered();
            asking.stop();   // gone for good: Qt does not connect again
            return;
        }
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

    // The bridge has the keys back, and a later failure is told again. A
    // reader that was only slow is no failure: its report is dropped.
    void Answered()
    {
        bypassing = false;
        asking.stop();
        parent()->removeEventFilter(this);
        unanswered = false;
        told = false;
        held.clear();
    }
};

KeysPastFailedBus *Watch = nullptr;

// The bridge's reports of lost keys go to the watch, which tells them once
// the bus has been asked; every other message goes on as it came.
void Messages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (Watch && SaysKeyLost(message)) {
        QMetaObject::invokeMethod(
            Watch, [type, message] {
                if (Watch)
                    Watch->Failed(type, message);
            },
            Qt::QueuedConnection);
        return;
    }
    if (Previous)
        Previous(type, context, message);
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
    Watch = new KeysPastFailedBus(QCoreApplication::instance());
    QObject::connect(Watch, &QObject::destroyed, [] { Watch = nullptr; });
    Previous = qInstallMessageHandler(Messages);
}
