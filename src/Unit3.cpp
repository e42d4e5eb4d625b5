#include "Unit3.h"

#include "ImageList.h"
#include "Shell.h"
#include "ui_Unit3.h"

#include <QHideEvent>
#include <QPixmap>
#include <QTimer>

#include <stdexcept>

TAuthorForm *AuthorForm = nullptr;

namespace {

constexpr QRgb DialogGrey = 0xff808080;

// The picture drawn pixel for pixel at a device pixel ratio: the sharp one
// on sharp screens, else the ordinary one. Read straight from the resources,
// so that no copy stays behind in the pixmap cache once the box lets go.
QPixmap AboutPicture(qreal devicePixelRatio)
{
    for (const qreal ratio : {devicePixelRatio > 1.0 ? 2.0 : 1.0, 1.0}) {
        try {
            return QPixmap::fromImage(LoadBitmapResource(QStringLiteral("about"), ratio));
        } catch (const std::runtime_error &) {
            // a sharp picture missing: the ordinary one, stretched, serves
        }
    }
    return QPixmap();
}

} // namespace

TAuthorForm::TAuthorForm(QWidget *Owner) : QDialog(Owner), ui(std::make_unique<Ui::TAuthorForm>())
{
    ui->setupUi(this);
    // Frame, size and colour belong to the box itself and outlive its controls.
    Shell::MakeFixedBox(*this, DialogGrey);
    ShowPicture();
}

TAuthorForm::~TAuthorForm()
{
    if (AuthorForm == this)
        AuthorForm = nullptr;
}

void TAuthorForm::setVisible(bool visible)
{
    if (visible && !ui) {
        ui = std::make_unique<Ui::TAuthorForm>();
        ui->setupUi(this);
    }
    QDialog::setVisible(visible);
}

void TAuthorForm::showEvent(QShowEvent *event)
{
    // Only now is the screen known, and with it which picture is sharp.
    ShowPicture();
    QDialog::showEvent(event);
}

void TAuthorForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Not from inside the event that closed the box, which its native
    // window may still be delivering.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &TAuthorForm::GiveBackWhatShowed);
}

void TAuthorForm::ShowPicture()
{
    const qreal wanted = devicePixelRatio() > 1.0 ? 2.0 : 1.0;
    const QPixmap &shown = ui->Image2->pixmap();
    if (shown.isNull() || shown.devicePixelRatio() != wanted)
        ui->Image2->setPixmap(AboutPicture(wanted));
}

void TAuthorForm::GiveBackWhatShowed()
{
    if (!ui || !isHidden())
        return;   // given back already, or shown again in the meantime
    destroy();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    ui.reset();
}
