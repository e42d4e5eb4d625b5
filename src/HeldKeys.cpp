#include "HeldKeys.h"

#include "Shell.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
// The C header names a field "explicit", a word of C++.
#define explicit explicit_field
#include <xcb/xkb.h>
#undef explicit

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace {

// Asks the X server, on Qt's own connection, to send a held key as presses
// alone, without a release before each repeat; true when it does so now.
bool AskForHeldKeysAsPresses()
{
    xcb_connection_t *connection = Shell::QtX11Connection();
    if (!connection)
        return false;
    // xcb closes a connection that sends a request of a missing extension.
    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return false;
    constexpr std::uint32_t Detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const xcb_xkb_per_client_flags_cookie_t asked =
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, Detectable, Detectable, 0, 0, 0);
    xcb_generic_error_t *error = nullptr;
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> answer(
        xcb_xkb_per_client_flags_reply(connection, asked, &error), &std::free);
    std::free(error);
    return answer && (answer->supported & Detectable) && (answer->value & Detectable);
}

// What tells the keyboard's repeat from a new press here.
enum class RepeatSign {
    HeldWithoutRelease,   // X11, as asked: a held key comes as presses alone
    PlatformMark,         // Wayland (Qt repeats and marks), X11 refused (Qt's guess from equal times)
    Either,               // elsewhere (offscreen tests send both)
};

RepeatSign SignHere()
{
    if (AskForHeldKeysAsPresses())
        return RepeatSign::HeldWithoutRelease;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return RepeatSign::PlatformMark;
    return RepeatSign::Either;
}

// What a key is known by: the keyboard's own code where the platform gives
// one (screen readers' copies keep it), Qt's key otherwise.
quint32 Identity(const QKeyEvent &key)
{
    return key.nativeScanCode() ? key.nativeScanCode() : quint32(key.key());
}

// The box in front (the modal widget), or none.
struct Front {
    QPointer<QWidget> Box;
    bool Boxed = false;

    static Front Now()
    {
        QWidget *box = QApplication::activeModalWidget();
        return {box, box != nullptr};
    }
    // A box that is gone matches nothing, not even a new box at its address.
    bool Same(const Front &other) const { return Boxed == other.Boxed && (!Boxed || (Box && Box == other.Box)); }
};

// Whether a box blocks this top-level window: Qt then drops the key events
// the window system sends it, before any filter sees them.
bool BlockedByBox(const QWidget *window)
{
    const QWidget *box = QApplication::activeModalWidget();
    return window && box && window != box && !box->isAncestorOf(window);
}

class Judge : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Judge(QObject *application) : QObject(application), sign(SignHere())
    {
        application->installEventFilter(this);
        if (sign == RepeatSign::HeldWithoutRelease)
            qApp->installNativeEventFilter(this);
        // Keys released while another program has the keyboard are never
        // told: nothing is kept once the program has lost it (Qt tells that
        // only after a moment without focus, not while a box closes).
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
            if (!window)
                held.clear();
            else if (sign == RepeatSign::HeldWithoutRelease)
                ForgetKeysUp();
        });
    }

    // As the application's child the judge goes while the application object
    // is half gone; the filter's own destructor then takes it off the event
    // dispatcher.
    ~Judge() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool Repeated(const QKeyEvent &press) const { return &press == judged && repeated; }

    // A key released over a window that a box blocks, or over one that is
    // gone: Qt drops that release, and without it the key's next press
    // would count as a repeat.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_RELEASE)
            return false;
        const auto *key = static_cast<const xcb_key_release_event_t *>(message);
        const QWidget *window = QWidget::find(key->event);
        if (!window || BlockedByBox(window))
            held.erase(key->detail);
        return false;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto &key = static_cast<QKeyEvent &>(*event);
        return receiver->isWindowType() ? AtWindow(receiver, key) : AtWidget(key);
    }

private:
    const RepeatSign sign;
    // Keys pressed and not released since, with what was in front then.
    std::unordered_map<quint32, Front> held;
    const QKeyEvent *judged = nullptr;   // the last press judged, while it is delivered
    bool repeated = false;
    // A press handed in again (a screen reader's bridge hands on its late
    // copy of each key, the bus watch likewise) on its way from its window
    // to a widget. Qt sends such a press through the shortcuts once more,
    // and the menu bar takes that second override of Alt as Alt pressed
    // anew: it would hand the keyboard back to the table on the copy's
    // release, just after taking it on the first.
    const QKeyEvent *copy = nullptr;

    // The platform's mark of a repeat. Where the X server refuses presses
    // alone it is all there is: Qt marks a release and a press of one key
    // at one time, when it sees them together, so presses typed at one
    // moment may count as one there.
    bool Marked(const QKeyEvent &key) const { return sign != RepeatSign::HeldWithoutRelease && key.isAutoRepeat(); }

    // A key event as it reaches a window: judged there; true to stop it.
    // A press that reaches a window a box blocks (a screen reader's copy
    // from before the box) acts on nothing, and is not kept either.
    bool AtWindow(QObject *window, const QKeyEvent &key)
    {
        copy = nullptr;
        if (key.type() == QEvent::KeyRelease)
            Release(key);
        if (key.type() != QEvent::KeyPress || BlockedByBox(QWidget::find(static_cast<QWindow *>(window)->winId())))
            return false;
        const bool acts = Press(key);
        if (acts && !key.spontaneous())
            copy = &key;
        return !acts;
    }

    // On its way from the window to a widget: the second override of a
    // copy is accepted (the key is only delivered) and goes no further.
    bool AtWidget(QKeyEvent &key)
    {
        if (key.type() == QEvent::ShortcutOverride && copy && copy->key() == key.key()) {
            key.accept();
            return true;
        }
        if (&key == copy)
            copy = nullptr;
        return false;
    }

    // A release sent while the keyboard was on a window that has gone since
    // reaches no window of the program: as the keyboard comes to one, the X
    // server is asked which keys are down.
    void ForgetKeysUp()
    {
        xcb_connection_t *connection = Shell::QtX11Connection();
        if (!connection)
            return;
        const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
        if (!keymap)
            return;
        for (auto key = held.begin(); key != held.end();) {
            const bool down = key->first < 256 && (keymap->keys[key->first / 8] & (1u << (key->first % 8)));
            key = down ? std::next(key) : held.erase(key);
        }
    }

    void Release(const QKeyEvent &key)
    {
        judged = nullptr;
        if (!Marked(key))   // a marked release is the first half of a repeat
            held.erase(Identity(key));
    }

    // Judges a press; false when it is to act on nothing: a repeat while
    // another box (or none) is in front than at the key's press.
    bool Press(const QKeyEvent &key)
    {
        const Front now = Front::Now();
        const auto [pressed, fresh] = held.try_emplace(Identity(key), now);
        judged = &key;
        // Where the platform marks every repeat, a press it leaves unmarked
        // is new, also when the key's release never came.
        repeated = Marked(key) || (!fresh && sign != RepeatSign::PlatformMark);
        if (!repeated)
            pressed->second = now;
        return !repeated || pressed->second.Same(now);
    }
};

Judge *TheJudge = nullptr;

} // namespace

namespace HeldKeys {

void Install()
{
    if (TheJudge)
        return;
    TheJudge = new Judge(QCoreApplication::instance());
    QObject::connect(TheJudge, &QObject::destroyed, [] { TheJudge = nullptr; });
}

bool Repeated(const QKeyEvent &press)
{
    return TheJudge && TheJudge->Repeated(press);
}

} // namespace HeldKeys
