#include "Unit3.h"

#include "ImageList.h"
#include "Shell.h"
#include "art.h"
#include "ui_Unit3.h"

#include <QAccessibleWidget>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <stdexcept>

TAuthorForm *AuthorForm = nullptr;

namespace {

constexpr QRgb DialogGrey = 0xff808080;

// The stored pictures serve ratios 1 and 2 (and below 1, where the box is
// drawn at 1); the artwork's own code draws the picture for any other ratio,
// as it draws the cards, so that its device pixels are its own and not the
// sharp picture resampled.
bool DrawnForTheRatio(qreal ratio)
{
    return ratio > 1.0 && ratio != 2.0;
}

// The picture drawn pixel for pixel at a device pixel ratio: drawn for it,
// or the sharp one on sharp screens, else the ordinary one. Read straight
// from the resources, so that no copy stays behind in the pixmap cache once
// the box lets go.
QPixmap AboutPicture(qreal devicePixelRatio)
{
    if (DrawnForTheRatio(devicePixelRatio)) {
        QPixmap drawn = QPixmap::fromImage(art::drawAbout(devicePixelRatio).convertToFormat(QImage::Format_RGB32));
        drawn.setDevicePixelRatio(devicePixelRatio);
        return drawn;
    }
    for (const qreal ratio : {devicePixelRatio > 1.0 ? 2.0 : 1.0, 1.0}) {
        try {
            return QPixmap::fromImage(LoadBitmapResource(QStringLiteral("about"), ratio));
        } catch (const std::runtime_error &) {
            // a sharp picture missing: the ordinary one, stretched, serves
        }
    }
    return QPixmap();
}

// Qt 6.4 paints a device whose pixel ratio lies below 1 as if it were 1:
// every control comes out at full size in the smaller window, and the box
// shows the top-left part of itself. True where the painter does scale.
bool PainterScalesTo(qreal ratio)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDevicePixelRatio(ratio);
    const QPainter painter(&probe);
    return qFuzzyCompare(painter.deviceTransform().m11(), ratio);
}

// The picture as assistive tools see it: besides taking the focus, its
// first action closes the box, which has no button. A switch or a voice
// tool can so close it, as Escape, Enter and Space on the picture do.
class ClosingPicture : public QAccessibleWidget {
public:
    explicit ClosingPicture(QLabel *picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == pressAction() ? QStringLiteral("Закрывает окно") : QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return QAccessibleWidget::doAction(name);
        // From the event loop: the tool's call returns first, and the box's
        // objects stay until it has.
        if (auto *box = qobject_cast<QDialog *>(widget()->window()))
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    }
};

QAccessibleInterface *PictureOfTheBox(const QString &, QObject *object)
{
    auto *picture = qobject_cast<QLabel *>(object);
    if (!picture || picture->objectName() != QLatin1String("Image2")
        || !qobject_cast<TAuthorForm *>(picture->parentWidget()))
        return nullptr;
    return new ClosingPicture(picture);
}

bool ClosesTheBox(const QKeyEvent &key)
{
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Space);
}

} // namespace

TAuthorForm::TAuthorForm(QWidget *Owner) : QDialog(Owner), ui(std::make_unique<Ui::TAuthorForm>())
{
    static const bool closable = (QAccessible::installFactory(PictureOfTheBox), true);
    Q_UNUSED(closable);
    ui->setupUi(this);
    MakeHeard();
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
        MakeHeard();
    }
    QDialog::setVisible(visible);
}

void TAuthorForm::showEvent(QShowEvent *event)
{
    // Only now is the screen known, and with it which picture is sharp.
    ShowPicture();
    ComposeWhereUnscaled();
    QDialog::showEvent(event);
}

// Where Qt would not scale the box down, the box is drawn once at ratio 1,
// controls and all, and shown as that picture made smaller; the controls
// stay (screen readers read them) but paint nothing of their own.
void TAuthorForm::ComposeWhereUnscaled()
{
    composed = QImage();
    const qreal ratio = devicePixelRatio();
    if (ratio >= 1.0 || PainterScalesTo(ratio))
        return;
    QImage whole(size(), QImage::Format_RGB32);
    render(&whole);
    composed = std::move(whole);
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

void TAuthorForm::paintEvent(QPaintEvent *event)
{
    if (composed.isNull()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Whatever the box is painted into: the screen, or a picture of it.
    const qreal shrink = painter.device()->devicePixelRatio() / painter.deviceTransform().m11();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(shrink, shrink);
    painter.drawImage(0, 0, composed);
}

bool TAuthorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !composed.isNull() && watched != this)
        return true;
    if (event->type() == QEvent::Paint && ui && watched == ui->Image2 && PaintPictureOnWholePixels())
        return true;
    if (event->type() == QEvent::KeyPress && ui && watched == ui->Image2
        && ClosesTheBox(*static_cast<QKeyEvent *>(event))) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The picture drawn for a fractional ratio goes onto the screen device pixel
// for device pixel, as the cards do; the label would resample it to its own
// rounded size. False where the label paints as it always does.
bool TAuthorForm::PaintPictureOnWholePixels()
{
    const QPixmap &picture = ui->Image2->pixmap();
    if (picture.isNull() || !DrawnForTheRatio(picture.devicePixelRatio()))
        return false;
    QPainter painter(ui->Image2);
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        painter.end();   // the label paints it then, with a painter of its own
        return false;
    }
    const QPointF corner = toDevice.map(QPointF(0, 0));
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.drawPixmap(QRectF(QPointF(qRound(corner.x()), qRound(corner.y())), QSizeF(picture.size())), picture,
                       QRectF(picture.rect()));
    return true;
}

void TAuthorForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Not from inside the event that closed the box, which its native
    // window may still be delivering.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &TAuthorForm::GiveBackWhatShowed);
}

// The box has no button: the picture takes the focus as the box opens, so
// that a screen reader says the box's title and what the picture shows.
// Readers say the credit as the box's own text (a label of three words or
// more); the game's name, two words, they pass over as a caption, so the
// picture's description says it: each text is heard once.
void TAuthorForm::MakeHeard()
{
    ui->Image2->setFocusPolicy(Qt::StrongFocus);
    ui->Image2->setAccessibleDescription(ui->Label1->text().simplified());
    ui->Image2->setFocus();
}

void TAuthorForm::ShowPicture()
{
    const qreal ratio = devicePixelRatio();
    const qreal wanted = DrawnForTheRatio(ratio) ? ratio : ratio > 1.0 ? 2.0 : 1.0;
    const QPixmap &shown = ui->Image2->pixmap();
    if (shown.isNull() || shown.devicePixelRatio() != wanted)
        ui->Image2->setPixmap(AboutPicture(wanted));
    ui->Image2->installEventFilter(this);   // installing twice keeps one filter
}

void TAuthorForm::GiveBackWhatShowed()
{
    if (!ui || !isHidden())
        return;   // given back already, or shown again in the meantime
    destroy();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    ui.reset();
    composed = QImage();
}
