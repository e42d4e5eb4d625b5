#include "Shell.h"

#include "FocusFrameStyle.h"
#include "HeldKeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>

namespace {
QString &TitleStorage()
{
    static QString title;
    return title;
}

QMargins FrameMargins(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The main window once it is shown: its frame tells how the window manager
// frames ours, and the boxes belong to it.
QWidget *MainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->inherits("QMainWindow"))
            return widget;
    return nullptr;
}

// Sets a window's client size so that its outer size stays as wanted.
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QWidget &window, QSize outer) : QObject(&window), window(window), outer(outer)
    {
        window.installEventFilter(this);
        Fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == &window && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
            Fit();
        return false;
    }

private:
    QWidget &window;
    QSize outer;
    QMargins applied{-1, -1, -1, -1};

    void Fit()
    {
        // Where the compositor places windows, their frames lie outside the size.
        const QMargins frame = Shell::CompositorPlacesWindows() ? QMargins() : FrameMargins(window);
        if (frame == applied)
            return;
        applied = frame;
        window.setFixedSize(outer.shrunkBy(frame));
    }
};

// Watches X for the destruction of the program's windows by someone else.
// Qt's own destruction of a native window (the widget deleted, or given a
// new native window) takes the id from the widget first, so a window
// destroyed while a widget still names it was destroyed elsewhere.
class DestroyedElsewhere : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_DESTROY_NOTIFY) {
            const xcb_window_t destroyed = static_cast<const xcb_destroy_notify_event_t *>(message)->window;
            if (QWidget *window = TopLevelNamed(destroyed)) {
                gone.insert(destroyed);
                // Closed once this event is through, as a click on Close would:
                // a box's modal loop ends and the program goes on.
                QTimer::singleShot(0, window, [target = QPointer<QWidget>(window)] {
                    if (target)
                        target->close();
                });
            }
            return false;
        }
        // Closing and destroying such a window touch a window that is no more.
        return type == 0 && gone.count(static_cast<const xcb_generic_error_t *>(message)->resource_id) != 0;
    }

private:
    std::set<std::uint32_t> gone;   // the windows destroyed elsewhere

    static QWidget *TopLevelNamed(xcb_window_t id)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->internalWinId() == id)
                return widget;
        return nullptr;
    }
};

void RunBox(QMessageBox::Icon icon, const QString &text)
{
    // A child of the main window, so that a compositor that places windows
    // itself puts the box over the game; elsewhere it is centred on the screen.
    QMessageBox box(icon, Shell::Title(), text, QMessageBox::Ok, MainWindow());
    box.setWindowModality(Qt::ApplicationModal);
    FocusFrameStyle::Apply(box);
    box.adjustSize();
    Shell::CentreOver(box, nullptr);
    box.exec();
}
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    HeldKeys::Install();   // first, so that it sees keys after every other filter
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Shell::ShowCurrentException();
    }
    return false;
}

namespace Shell {

xcb_connection_t *QtX11Connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void SetTitle(const QString &title)
{
    TitleStorage() = title;
}

QString Title()
{
    return TitleStorage();
}

void ShowMessage(const QString &text)
{
    RunBox(QMessageBox::NoIcon, text);
}

QString ErrorText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowError(const QString &message)
{
    RunBox(QMessageBox::Critical, ErrorText(message));
}

bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void CentreOver(QWidget &window, const QWidget *owner)
{
    if (CompositorPlacesWindows())
        return;
    const QWidget *framed = owner ? owner : MainWindow();
    const QMargins frame = framed ? FrameMargins(*framed) : QMargins();
    QRect area;
    if (owner) {
        area = owner->frameGeometry();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->geometry();
    } else {
        return;
    }
    const QSize inner = window.size();
    const QSize outer = inner.grownBy(frame);
    const QPoint outerTopLeft(area.x() + (area.width() - outer.width()) / 2,
                              area.y() + (area.height() - outer.height()) / 2);
    window.setGeometry(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), inner));
}

void KeepOuterSize(QWidget &window, QSize outer)
{
    for (QObject *child : window.children())
        if (auto *keeper = dynamic_cast<OuterSizeKeeper *>(child))
            delete keeper;   // one size at a time
    new OuterSizeKeeper(window, outer);
}

namespace {

// Whether this Qt's painter maps logical pixels onto a device whose pixel
// ratio lies below 1 (Qt 6.4's does not: it paints as if at 1).
bool PainterScalesBelowOne()
{
    constexpr qreal Probe = 0.5;
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDevicePixelRatio(Probe);
    const QPainter painter(&image);
    return qFuzzyCompare(painter.deviceTransform().m11(), Probe);
}

// A number as Qt reads these variables: QString::toDouble.
std::optional<double> Number(QStringView text)
{
    bool number = false;
    const double value = text.toDouble(&number);
    return number ? std::optional<double>(value) : std::nullopt;
}

// An integer as Qt reads QT_FONT_DPI and QT_ENABLE_HIGHDPI_SCALING: C's
// prefixes allowed (0x90 is 144).
std::optional<int> Integer(const QString &text)
{
    bool number = false;
    const int value = text.toInt(&number, 0);
    return number ? std::optional<int>(value) : std::nullopt;
}

// Qt's QT_SCALE_FACTOR_ROUNDING_POLICY, named in any case; pass-through
// when unset or unknown.
double Rounded(double factor, const QString &policy)
{
    const auto is = [&policy](const char *name) {
        return policy.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Round"))
        return std::round(factor);
    if (is("Ceil"))
        return std::ceil(factor);
    if (is("Floor"))
        return std::floor(factor);
    if (is("RoundPreferFloor"))
        return factor - std::floor(factor) < 0.75 ? std::floor(factor) : std::ceil(factor);
    return factor;
}

} // namespace

double OwnScreenFactor(const QString &fontDpi, const QString &enableHighDpi, const QString &roundingPolicy)
{
    constexpr double BaseDpi = 96;   // X11's and Wayland's logical DPI at factor 1
    const std::optional<int> dpi = Integer(fontDpi);
    if (!dpi || *dpi <= 0 || Integer(enableHighDpi).value_or(1) <= 0)
        return 1.0;
    return std::max(Rounded(*dpi / BaseDpi, roundingPolicy), 1.0);
}

bool ShowsWholeAt(qreal ratio)
{
    return ratio >= 1.0 || PainterScalesBelowOne();
}

// Read as Qt 6.4 reads them: a screen's ratio is QT_SCALE_FACTOR (when it
// is a number) times its entry in QT_SCREEN_SCALE_FACTORS, or else times
// its own factor. Entries are split at ';'; one with '=' names a screen by
// the text before the last '=', one without is the next screen in order;
// entries whose factor is no number above 0 are skipped and take no place
// in the order.
ScaleFactors ScaleFactorsRaisedToOne(const QString &globalText, const QString &screensText, double ownFactor,
                                     double smallest)
{
    const auto raised = [smallest](double ratio) { return ratio >= smallest && ratio < 1.0; };
    const double global = Number(globalText).value_or(1.0);
    // Which screens no entry names is known only once Qt has connected: the
    // global factor is set so that they come to 1, and each entry keeps the
    // ratio it gave its screen, itself raised to 1 when it was below.
    const double newGlobal = raised(global * ownFactor) ? 1.0 / ownFactor : global;
    ScaleFactors result{newGlobal == global ? globalText : QString::number(newGlobal, 'g', 17), screensText, false};
    if (screensText.isNull()) {
        result.raised = newGlobal != global;
        return result;
    }
    QStringList entries;
    for (const QStringView entry : QStringView(screensText).split(QLatin1Char(';'))) {
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        const std::optional<double> factor = Number(entry.mid(equals + 1));
        if (!factor || *factor <= 0.0) {
            entries << entry.toString();
            continue;
        }
        const double ratio = global * *factor;
        const double newFactor = (raised(ratio) ? 1.0 : ratio) / newGlobal;
        entries << (newFactor == *factor ? entry.toString()
                                         : entry.left(equals + 1).toString() + QString::number(newFactor, 'g', 17));
    }
    result.screens = entries.join(QLatin1Char(';'));
    result.raised = newGlobal != global || result.screens != screensText;
    return result;
}

bool ShowWholeBelowRatioOne(double smallest)
{
    const auto textOf = [](const char *name) {
        return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
    };
    const QString globalText = textOf("QT_SCALE_FACTOR");
    const QString screensText = textOf("QT_SCREEN_SCALE_FACTORS");
    const double own = OwnScreenFactor(textOf("QT_FONT_DPI"), textOf("QT_ENABLE_HIGHDPI_SCALING"),
                                       textOf("QT_SCALE_FACTOR_ROUNDING_POLICY"));
    const ScaleFactors raised = ScaleFactorsRaisedToOne(globalText, screensText, own, smallest);
    if (!raised.raised || PainterScalesBelowOne())
        return false;
    QStringList set;
    if (raised.global != globalText) {
        qputenv("QT_SCALE_FACTOR", raised.global.toLocal8Bit());
        set << QStringLiteral("QT_SCALE_FACTOR=") + globalText;
    }
    if (raised.screens != screensText) {
        qputenv("QT_SCREEN_SCALE_FACTORS", raised.screens.toLocal8Bit());
        set << QStringLiteral("QT_SCREEN_SCALE_FACTORS=") + screensText;
    }
    std::fprintf(stderr, "zalmer: Qt %s shows only part of each window at a scale below 1 (%s); the game is shown at 1\n",
                 qVersion(), qPrintable(set.join(QLatin1Char(' '))));
    std::fflush(stderr);
    return true;
}

void ShowCentredOnDesktop(QWidget &window, QSize outer)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(QPoint(0, 0), outer);
    const int left = std::max(0, (desk.width() - outer.width()) / 2);
    const int top = std::max(0, (desk.height() - outer.height()) / 2);
    if (!CompositorPlacesWindows())
        window.move(desk.left() + left, desk.top() + top);
    window.show();
}

void MakeFixedBox(QWidget &dialog, QRgb windowColour)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(dialog.size());
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(windowColour));
    dialog.setPalette(palette);
}

void CloseWindowsDestroyedElsewhere()
{
    static std::unique_ptr<DestroyedElsewhere> watch;
    if (watch || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    watch = std::make_unique<DestroyedElsewhere>();
    qApp->installNativeEventFilter(watch.get());
}

void ShowCurrentException()
{
    try {
        throw;
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Неизвестная ошибка"));
    }
}

} // namespace Shell
