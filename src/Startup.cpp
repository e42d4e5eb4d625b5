#include "Startup.h"

#include "Shell.h"
#include "Unit1.h"
#include "productinfo.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>

namespace {

// Without a window system Qt would abort before saying why.
bool DisplayAvailable()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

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
        malloc_trim(0);
        deleteLater();
    }
};

// While the application object connects to the window system, a display
// that cannot be opened ends the program with one clear line instead of the
// platform plugin's report and an abort.
QtMessageHandler OrdinaryMessages = nullptr;

void StartupMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const char *display = std::getenv("DISPLAY");
        std::fprintf(stderr, "zalmer: cannot open the display %s; start it from a desktop session\n",
                     display && *display ? display : "(none)");
        std::_Exit(1);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0)
        return;
    if (OrdinaryMessages)
        OrdinaryMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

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
    form->ShowCentred();
    return form;
}

int RunZalmer(int argc, char **argv)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "zalmer: no display found (DISPLAY is not set); start it from a desktop session\n");
        return 1;
    }
    // Qt sees only the program's name: the command line means nothing here.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    OrdinaryMessages = qInstallMessageHandler(StartupMessages);
    TApplication application(qtArgc, qtArgv);
    qInstallMessageHandler(OrdinaryMessages);
    PrepareApplication();
    std::unique_ptr<TForm1> form;
    try {
        form.reset(CreateMainWindow());
        application.exec();
    } catch (...) {
        Shell::ShowCurrentException();
    }
    return 0;
}
