#include "Unit3.h"

#include "ui_Unit3.h"

#include <QPixmap>

#include <optional>

TAuthorForm *AuthorForm = nullptr;

namespace {

constexpr QRgb DialogGrey = 0xff808080;

// Every box shows the same picture: one copy, shared while any box lives,
// and let go with the last one (a pixmap must not outlive the application).
std::optional<QPixmap> SharedPicture;
int LivingBoxes = 0;

const QPixmap &AboutPicture()
{
    if (!SharedPicture) {
        QPixmap sharp(QStringLiteral(":/about@2x.png"));
        sharp.setDevicePixelRatio(2.0);
        SharedPicture = sharp.isNull() ? QPixmap(QStringLiteral(":/about.png")) : sharp;
    }
    return *SharedPicture;
}

} // namespace

TAuthorForm::TAuthorForm(QWidget *Owner) : QDialog(Owner), ui(std::make_unique<Ui::TAuthorForm>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgb(DialogGrey));
    setPalette(grey);
    ++LivingBoxes;
    ui->Image2->setPixmap(AboutPicture());
}

TAuthorForm::~TAuthorForm()
{
    if (AuthorForm == this)
        AuthorForm = nullptr;
    if (--LivingBoxes == 0)
        SharedPicture.reset();
}
