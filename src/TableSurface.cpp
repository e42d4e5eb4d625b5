#include "TableSurface.h"

#include "ImageList.h"
#include "TableAccessible.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <cmath>

namespace {

const QString LabelText = QStringLiteral("[ ЗАЛМЕР ]");

// "Arial", 12 points bold at 96 dots per inch; a pixel size keeps the text
// the same size on every screen setting.
QFont TableTextFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The picked card under a blue veil.
constexpr QRgb PickVeil = qRgba(0, 70, 255, 110);

void DrawFocusRing(QPainter &canvas, int place)
{
    const QRect card = PlaceRect(place);
    for (const RingBand &band : FocusRingBands) {
        const QRect outer = card.adjusted(-band.Outset, -band.Outset, band.Outset, band.Outset);
        const QRect inner = outer.adjusted(band.Width, band.Width, -band.Width, -band.Width);
        QRegion ring = QRegion(outer).subtracted(QRegion(inner));
        for (const QRect &part : ring)
            canvas.fillRect(part, QColor::fromRgba(band.Colour));
    }
}

void DrawPickMark(QPainter &canvas, int place)
{
    canvas.fillRect(PlaceRect(place), QColor::fromRgba(PickVeil));
}

} // namespace

void TextOut(QPainter &canvas, int x, int y, const QString &text)
{
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

void TileScene(QPainter &canvas, const TableScene &scene)
{
    if (scene.Tile && !scene.Tile->isNull())
        scene.Tile->Tile(canvas, QRect(QPoint(0, 0), scene.Size));
}

void PaintScene(QPainter &canvas, const TableScene &scene, const TImageList &images)
{
    TileScene(canvas, scene);
    canvas.setPen(Qt::white);
    canvas.setFont(TableTextFont());
    if (!scene.Clock.isEmpty())
        TextOut(canvas, scene.Size.width() - ClockRightOffset, scene.Size.height() - ClockBottomOffset, scene.Clock);
    TextOut(canvas, LabelPlace.x(), LabelPlace.y(), LabelText);
    for (std::size_t i = 0; i < PilePlaces.size(); ++i)
        images.Draw(canvas, PilePlaces[i].X, PilePlaces[i].Y, scene.PileImages[i]);
    images.Draw(canvas, DeckPlace.x(), DeckPlace.y(), scene.DeckImage);
    if (scene.Picked >= 0)
        DrawPickMark(canvas, scene.Picked);
    if (scene.FocusRing >= 0)
        DrawFocusRing(canvas, scene.FocusRing);
}

TableSurface::TableSurface(QWidget *parent, const TImageList &images, Handlers handlers)
    : QWidget(parent), images(images), handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("Table"));
    // Every pass covers the whole area: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    TableAccessible::Install();
    announcer = TableAccessible::MakeAnnouncer(parent ? parent : this);
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor::fromRgb(TableGreen));
    setPalette(green);
    if (parent)
        parent->installEventFilter(this);   // restored from minimised
}

TableSurface::~TableSurface() = default;

TableScene TableSurface::CurrentScene() const
{
    TableScene scene = handlers.Scene();
    // A mouse player sees neither the ring nor the pick.
    scene.FocusRing = keyboardInUse ? focusPlace : -1;
    if (!keyboardInUse)
        scene.Picked = -1;
    scene.Size = size();
    scene.Ratio = PixelRatio();
    return scene;
}

qreal TableSurface::PixelRatio() const
{
    return forcedPixelRatio > 0.0 ? forcedPixelRatio : devicePixelRatioF();
}

void TableSurface::SetPixelRatio(qreal ratio)
{
    forcedPixelRatio = ratio;
    fullPassPending = true;
}

QImage TableSurface::ComposeFullPass() const
{
    const TableScene scene = CurrentScene();
    QImage image(scene.Size * scene.Ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(scene.Ratio);
    ComposeInto(image, scene);
    return image;
}

// A full pass over every pixel of image.
void TableSurface::ComposeInto(QImage &image, const TableScene &scene) const
{
    // The alternative look's tiles cover the whole table.
    if (!scene.Tile || scene.Tile->isNull())
        image.fill(TableGreen);
    QPainter canvas(&image);
    // Only a fractional pixel ratio scales pictures; smooth them then.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintScene(canvas, scene, images);
}

QRect TableSurface::SceneCardRect(int card)
{
    return PlaceRect(card == DeckSceneCard ? Places::Deck : Places::OfPileEntry(card));
}

std::vector<int> TableSurface::CardsChangedFor(const TableScene &scene) const
{
    if (!screenMatchesLastPass || !ScreenFitsSurface())
        return {};
    TableScene sameCards = scene;
    sameCards.PileImages = lastPass.PileImages;
    sameCards.DeckImage = lastPass.DeckImage;
    if (!(sameCards == lastPass))
        return {};
    std::vector<int> changed;
    for (std::size_t i = 0; i < scene.PileImages.size(); ++i)
        if (scene.PileImages[i] != lastPass.PileImages[i])
            changed.push_back(int(i));
    if (scene.DeckImage != lastPass.DeckImage)
        changed.push_back(DeckSceneCard);
    // The ring and the pick mark lie over cards: a card under them is
    // drawn again with them, in a full pass.
    for (const int card : changed) {
        const int place = card == DeckSceneCard ? Places::Deck : Places::OfPileEntry(card);
        if (place == scene.FocusRing || place == scene.Picked)
            return {};
    }
    return changed;
}

bool TableSurface::ScreenFitsSurface() const
{
    return !screen.isNull() && screen.size() == size() * PixelRatio();
}

void TableSurface::FullPass()
{
    const TableScene scene = CurrentScene();
    const std::vector<int> changed = CardsChangedFor(scene);
    if (!changed.empty()) {
        // Only cards differ, and each covers its own place: the rest of the
        // screen already shows what a pass would paint.
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const int place : changed) {
            const QPoint at = SceneCardRect(place).topLeft();
            images.Draw(canvas, at.x(), at.y(),
                        place == DeckSceneCard ? scene.DeckImage : scene.PileImages[place]);
        }
    } else if (ScreenFitsSurface() && screen.devicePixelRatio() == scene.Ratio
               && screen.format() == QImage::Format_RGB32) {
        // Into the picture on the screen: a fresh one of 1.6 MB (6.6 MB at
        // ratio 2) would cost its page faults every pass.
        ComposeInto(screen, scene);
    } else {
        screen = ComposeFullPass();
    }
    lastPass = scene;
    screenMatchesLastPass = true;
    fullPassPending = false;
    drawnText.clear();
    TellChanges();
}

void TableSurface::paintEvent(QPaintEvent *)
{
    handlers.Paint();
}

void TableSurface::ServePaint()
{
    if (fullPassPending || !ScreenFitsSurface())
        FullPass();
    QPainter canvas(this);
    canvas.drawImage(QPoint(0, 0), screen);
}

void TableSurface::Invalidate()
{
    fullPassPending = true;
    // A move of cards sends only their places to the window system.
    const std::vector<int> changed = CardsChangedFor(CurrentScene());
    if (changed.empty()) {
        update();
        TellChanges();
        return;
    }
    QRegion places;
    for (const int place : changed)
        // A logical pixel more all round: at a fractional pixel ratio the
        // card's whole device pixels reach past its logical place.
        places += SceneCardRect(place).adjusted(-1, -1, 1, 1);
    update(places);
    TellChanges();
}

void TableSurface::Repaint()
{
    // A pass is a function of its scene: when the scene is the same and
    // nothing has been drawn over the table since, the screen already shows
    // what the pass would paint.
    if (screenMatchesLastPass && !fullPassPending && lastPass == CurrentScene())
        return;
    fullPassPending = true;
    if (isVisible())
        repaint();
    else
        FullPass();
}

void TableSurface::DrawOnTable(const std::function<void(QPainter &)> &draw, const QString &text)
{
    if (!ScreenFitsSurface())
        FullPass();
    if (!text.isEmpty())
        drawnText = text;
    {
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(canvas);
    }
    screenMatchesLastPass = false;
    if (isVisible())
        repaint();
    TellChanges();
}

void TableSurface::mousePressEvent(QMouseEvent *event)
{
    // The mouse takes over: the ring and the pick mark go until the next key.
    if (keyboardInUse) {
        keyboardInUse = false;
        Invalidate();
    }
    QWidget::mousePressEvent(event);
}

void TableSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    const QPointF at = event->position();
    handlers.Release(button, event->modifiers(), int(std::floor(at.x())), int(std::floor(at.y())));
}

void TableSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWindow *handle = window()->windowHandle())
        handle->installEventFilter(this);   // installing twice keeps one filter
}

bool TableSurface::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again after being unmapped (restored, back on the desktop): the
    // table is painted afresh from the game state. A window that was only
    // partly covered gets its pixels back from the screen image, so a
    // closing menu leaves the rules where they are.
    if (event->type() == QEvent::Expose && watched == window()->windowHandle()) {
        const bool exposed = window()->windowHandle()->isExposed();
        if (exposed && !windowExposed)
            Invalidate();
        windowExposed = exposed;
    } else if (event->type() == QEvent::WindowStateChange && watched == window() && !window()->isMinimized()) {
        Invalidate();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Keyboard -------------------------------------------------------------------

void TableSurface::SetFocusPlace(int place)
{
    if (place < 0 || place >= Places::Count || place == focusPlace)
        return;
    focusPlace = place;
    key.FocusMoved = true;
    announcement.clear();
    if (keyboardInUse)
        Invalidate();
    TellFocus();
}

void TableSurface::UseKeyboard()
{
    if (keyboardInUse)
        return;
    keyboardInUse = true;
    Invalidate();
}

bool TableSurface::event(QEvent *event)
{
    // Tab deals here: the table is the window's only place for the focus.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TableSurface::keyPressEvent(QKeyEvent *event)
{
    key = KeyInHand{true, false, false};
    const bool handled = HandleKey(event->key(), event->modifiers());
    key = KeyInHand{};
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

namespace {

// Letters act by their place on the keyboard, in the Latin and the Russian
// layout alike (D is В, T is Е, N is Т there).
constexpr char32_t CyrillicVe = 0x0412;
constexpr char32_t CyrillicIe = 0x0415;
constexpr char32_t CyrillicTe = 0x0422;

bool IsKey(int key, Qt::Key latin, char32_t cyrillic)
{
    return key == latin || key == int(cyrillic);
}

} // namespace

bool TableSurface::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (held == Qt::ControlModifier && IsKey(key, Qt::Key_N, CyrillicTe)) {
        handlers.NewGame();
        return true;
    }
    if (held != Qt::NoModifier)
        return false;   // Alt and the like belong to the menus
    const auto move = [this](Places::Step step) { SetFocusPlace(Places::Moved(focusPlace, step)); };
    const auto actOn = [this](int place) {
        SetFocusPlace(place);
        handlers.Act(place);
    };
    UseKeyboard();
    switch (key) {
    case Qt::Key_Left: move(Places::Step::Left); return true;
    case Qt::Key_Right: move(Places::Step::Right); return true;
    case Qt::Key_Home: move(Places::Step::First); return true;
    case Qt::Key_End: move(Places::Step::Last); return true;
    case Qt::Key_Up: move(Places::Step::Up); return true;
    case Qt::Key_Down: move(Places::Step::Down); return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        actOn(focusPlace);
        return true;
    case Qt::Key_Escape:
        handlers.DropPick();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        actOn(Places::Deck);
        return true;
    case Qt::Key_0:
        actOn(Places::Target);
        return true;
    case Qt::Key_F2:
        handlers.NewGame();
        return true;
    default:
        break;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        actOn(key - Qt::Key_1);
        return true;
    }
    if (IsKey(key, Qt::Key_D, CyrillicVe)) {
        actOn(Places::Deck);
        return true;
    }
    if (IsKey(key, Qt::Key_T, CyrillicIe)) {
        actOn(Places::Target);
        return true;
    }
    return false;
}

void TableSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    key.FocusLeft = key.Active;
}

void TableSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Qt tells the table's own focus after this handler; the place's is
    // told after that too (the table reads as not focused in any case).
    QMetaObject::invokeMethod(this, &TableSurface::TellFocus, Qt::QueuedConnection);
}

// ---- Screen readers --------------------------------------------------------------

void TableSurface::Announce(const QString &message)
{
    announcement = message;
    TellChanges();
    // A screen reader speaks a focused place's new name when the focus
    // comes to it; one whose focus stays put hears the announcer instead.
    if (key.Active && !key.FocusMoved && !key.FocusLeft && hasFocus() && TableAccessible::Listening())
        TableAccessible::Say(announcer, AccessibleName(focusPlace));
}

QString TableSurface::AccessibleName(int place) const
{
    const QString seen = handlers.PlaceName ? handlers.PlaceName(place) : QString();
    if (place == focusPlace && !announcement.isEmpty())
        return seen + QStringLiteral(". ") + announcement;
    return seen;
}

QString TableSurface::AccessibleDescription(int place)
{
    switch (place) {
    case Places::Deck:
        return QStringLiteral("Колода: кладёт по карте на каждую из трёх нижних стопок");
    case Places::Target:
        return QStringLiteral("Нижний ряд, средняя стопка: сюда кладут карты верхнего ряда того же достоинства");
    case Places::LowerLeft:
        return QStringLiteral("Нижний ряд, левая стопка");
    case Places::LowerRight:
        return QStringLiteral("Нижний ряд, правая стопка");
    default:
        return QStringLiteral("Верхний ряд, место %1 из %2").arg(place + 1).arg(Places::UpperCount);
    }
}

bool TableSurface::PlaceIsPicked(int place) const
{
    return handlers.Scene && place >= 0 && handlers.Scene().Picked == place;
}

QString TableSurface::TableText() const
{
    QStringList parts;
    if (!drawnText.isEmpty())
        parts << drawnText;
    if (!lastPass.Clock.isEmpty())
        parts << lastPass.Clock;
    return parts.join(QLatin1Char('\n'));
}

void TableSurface::TellFocus()
{
    if (!TableAccessible::Listening() || !hasFocus())
        return;
    if (QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this)) {
        QAccessibleEvent focus(table->child(focusPlace), QAccessible::Focus);
        TableAccessible::Tell(focus);
    }
}

void TableSurface::TellChanges()
{
    if (!TableAccessible::Listening())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
    if (!table)
        return;
    for (int place = 0; place < Places::Count; ++place) {
        const QString name = AccessibleName(place);
        if (name == told.Names[place])
            continue;
        told.Names[place] = name;
        QAccessibleEvent changed(table->child(place), QAccessible::NameChanged);
        TableAccessible::Tell(changed);
    }
    const int picked = handlers.Scene ? handlers.Scene().Picked : -1;
    if (picked != told.Picked) {
        if (told.Picked >= 0) {
            QAccessibleEvent dropped(table->child(told.Picked), QAccessible::SelectionRemove);
            TableAccessible::Tell(dropped);
        }
        if (picked >= 0) {
            QAccessibleEvent chosen(table->child(picked), QAccessible::SelectionAdd);
            TableAccessible::Tell(chosen);
        }
        told.Picked = picked;
    }
    const QString text = TableText();
    if (text != told.Text) {
        QAccessibleTextUpdateEvent changed(this, 0, told.Text, text);
        TableAccessible::Tell(changed);
        told.Text = text;
    }
}
