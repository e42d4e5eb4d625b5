// Start-up, in the order RunZalmer takes its steps. Each refusal is told in
// one line by the step that knows it; libraries and Qt speak for
// themselves.
#include "Startup.h"

#include "BusProbes.h"
#include "ProcessEnd.h"
#include "SetUpFailures.h"
#include "Shell.h"
#include "Unit1.h"
#include "productinfo.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <malloc.h>
#include <memory>

namespace {

// The sizes window managers and task bars show; launchers and menus take
// the larger ones from the installed icon theme. Each size is decoded when
// added and sent to the window system with the window.
constexpr int WindowIconSizes[] = {16, 32, 48, 64};

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : WindowIconSizes)
        icon.addFile(QStringLiteral(":/icons/%1-apps-zalmer.png").arg(size), QSize(size, size));
    return icon;
}

// What the first frame does not need waits until it is out: the window icon
// (the window manager takes it when it is set later), then the heap that
// start-up freed (font configuration, decoded pictures) goes back to the
// system.
class AfterFirstFrame : public QObject {
public:
    explicit AfterFirstFrame(QObject *application) : QObject(application)
    {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A paint is handed to the window system before the event loop
        // turns again.
        if (event->type() == QEvent::Paint && !scheduled) {
            scheduled = true;
            QTimer::singleShot(0, this, [this] { Finish(); });
        }
        return false;
    }

private:
    bool scheduled = false;

    void Finish()
    {
        parent()->removeEventFilter(this);
        QGuiApplication::setWindowIcon(ApplicationIcon());
        ProcessEnd::RunFirst();   // ahead of what showing the window made
        malloc_trim(0);
        deleteLater();
    }
};

} // namespace

void PrepareApplication()
{
    Q_INIT_RESOURCE(artwork);
    QCoreApplication::setApplicationName(QStringLiteral(ZALMER_EXECUTABLE_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZALMER_VERSION_STRING));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZALMER_APP_ID_STRING));
    Shell::SetTitle(QString::fromUtf8(ZALMER_PRODUCT_NAME_STRING));
    new AfterFirstFrame(QCoreApplication::instance());
    // The dialog and rules fonts were laid out for narrow faces; a face of
    // Arial's widths keeps captions and rule lines inside their room.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    // Whatever Qt itself shows (standard buttons, text-field menus) in Russian.
    static QTranslator translator;
    if (translator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

TForm1 *CreateMainWindow(const QString &tileResource)
{
    auto *form = new TForm1();
    try {
        form->FormCreate(form, tileResource);
    } catch (...) {
        Shell::ShowCurrentException();
    }
    // The tile has been read: what the preloading thread uses exists now,
    // and an exit by a library joins that thread before it is torn down.
    ProcessEnd::RunFirst();
    form->ShowCentred();
    return form;
}

int RunZalmer(int argc, char **argv)
{
    if (NoDisplayNamed() || ScaleFactorRefused())
        return 1;
    LeaveOutSilentSessionBus();   // before anything of Qt's waits for it
    Shell::ShowWholeBelowRatioOne(SmallestScale);
    // Qt sees only the program's name: the command line means nothing here.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    ProcessEnd::Arm();   // Xlib may end the program inside the set-up
    InstallMessageHandler();
    BeginSetUp();
    ProcessEnd::WatchSetUpCrashes(true);
    TApplication application(qtArgc, qtArgv);
    ProcessEnd::WatchSetUpCrashes(false);
    EndSetUp();
    ProcessEnd::WatchXConnection(Shell::QtX11Connection());
    ProcessEnd::RunFirst();   // ahead of what the set-up made
    if (ScreenMissing())
        return ProcessEnd::Return(1);
    DropHeldChatter();   // what the platforms given up on said
    if (ScaleRefused())
        return ProcessEnd::Return(1);

    LaunchNoSessionBus(Shell::QtX11Connection());
    WatchOrLeaveOutAccessibilityBus(Shell::QtX11Connection());   // before the bridge connects
    PrepareApplication();
    std::unique_ptr<TForm1> form;
    try {
        Shell::CloseWindowsDestroyedElsewhere();
        form.reset(CreateMainWindow());
        application.exec();
    } catch (...) {
        Shell::ShowCurrentException();
    }
    form.reset();
    return ProcessEnd::Return(0);
}
