#pragma once

#include <QApplication>
#include <QRgb>
#include <QSize>
#include <QString>

class QWidget;
struct xcb_connection_t;

// The application object: it carries the title that captions every box and
// catches whatever escapes an event handler, so the program goes on.
class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

namespace Shell {

// Qt's own connection to the X server; null on other platforms.
xcb_connection_t *QtX11Connection();

// The application title: the caption of every message and error box.
void SetTitle(const QString &title);
QString Title();

// The modal message box: centred on the screen, captioned with the
// application title, one text, one "OK" button and no icon.
void ShowMessage(const QString &text);

// The error box: stop icon, one "OK" button; a "." is appended to a message
// whose last character sorts after it.
void ShowError(const QString &message);
QString ErrorText(const QString &message);

// True where the compositor places top-level windows and a client cannot
// move them (Wayland): dialogs and boxes are then only made transient for
// the main window, and the compositor puts them over it.
bool CompositorPlacesWindows();

// Places a window about to be shown so that its frame is centred over the
// owner's frame (or over the screen, without an owner). The window manager
// frames it like the main window, whose frame is known by then. Does nothing
// where the compositor places windows.
void CentreOver(QWidget &window, const QWidget *owner);

// Keeps a top-level window's outer size, frame and menu bar included: the
// client size is set again whenever the window manager tells or changes
// the frame (it tells it only after the window is shown).
void KeepOuterSize(QWidget &window, QSize outer);

// Qt 6.4 sizes every window by a scale factor below 1 but paints its
// widgets at 1: the table, the menus and every box show only their top-left
// part. Where painters do not scale below 1, the factors the environment
// sets (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) that would bring a screen
// from `smallest` up to below 1 are raised so that it is 1, and one line on
// stderr says so. Call before the application object exists. True when it
// raised a factor.
bool ShowWholeBelowRatioOne(double smallest);

// The variables' texts as ShowWholeBelowRatioOne sets them (a null text:
// not set); raised when either changed. ownFactor: the factor Qt gives a
// screen that no entry names (OwnScreenFactor).
struct ScaleFactors {
    QString global;
    QString screens;
    bool raised;
};
ScaleFactors ScaleFactorsRaisedToOne(const QString &globalText, const QString &screensText, double ownFactor,
                                     double smallest);

// The factor Qt 6.4 gives a screen of its own, as far as the environment
// sets it before Qt has connected: QT_FONT_DPI over 96, rounded as
// QT_SCALE_FACTOR_ROUNDING_POLICY says, never below 1; 1 when
// QT_ENABLE_HIGHDPI_SCALING is 0. Without QT_FONT_DPI the screen's own DPI
// is known only once Qt has connected, and is taken as 96 here.
double OwnScreenFactor(const QString &fontDpi, const QString &enableHighDpi, const QString &roundingPolicy);

// Whether this Qt paints a window whole at that device pixel ratio.
bool ShowsWholeAt(qreal ratio);

// Shows a window with its outer size centred on the desktop: left and top
// are (desktop - outer) / 2, raised to 0.
void ShowCentredOnDesktop(QWidget &window, QSize outer);

// Makes a dialog one of the program's fixed boxes: a title bar with only the
// Close button, the size of its stored layout kept, and its own window
// colour.
void MakeFixedBox(QWidget &dialog, QRgb windowColour);

// Another X client may destroy one of the program's windows (a task
// switcher's "close", xdotool windowclose): the window is then closed as
// its Close button closes it (the main window ends the program, a box ends
// its modal loop), and the errors X reports about the window that is gone
// are not shown. Does nothing on other window systems.
void CloseWindowsDestroyedElsewhere();

// Shows what a handler let escape; used where an error is caught.
void ShowCurrentException();

} // namespace Shell
