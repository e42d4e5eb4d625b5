#include "Shell.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include <exception>

namespace {
QString &TitleStorage()
{
    static QString title;
    return title;
}

void CentreOnScreen(QWidget &box)
{
    box.adjustSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->geometry();
    box.move(desk.x() + (desk.width() - box.width()) / 2, desk.y() + (desk.height() - box.height()) / 2);
}

void RunBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, Shell::Title(), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(box);
    box.exec();
}
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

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
