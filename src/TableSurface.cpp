#include "TableSurface.h"

#include "HeldKeys.h"
#include "TableAccessible.h"
#include "TableKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <cmath>
#include <utility>

TableSurface::TableSurface(QWidget *parent, const TImageList &images, Handlers handlers)
    : QWidget(parent), handlers(std::move(handlers)), picture(images), link(std::make_shared<TableLink>(this))
{
    setObjectName(QStringLiteral("Table"));
    // Every pass covers the whole area: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    HeldKeys::Install();   // the program has it from its start; a test gets it here
    TableAccessible::Install();
    teller = std::make_unique<TableTeller>(*this, parent ? parent : this);
    QPalette green = palette();
    green.setColor(QPalette::Window, QColor::fromRgb(TableGreen));
    setPalette(green);
    if (parent)
        parent->installEventFilter(this);   // restored from minimised
}

TableSurface::~TableSurface()
{
    // From here on the accessible places read as gone, also while QWidget's
    // own destructor runs.
    link->Table = nullptr;
}

TableScene TableSurface::CurrentScene() const
{
    TableScene scene = handlers.Scene();
    // A mouse player sees neither the ring nor the pick; the ring shows
    // only while the table holds the keyboard.
    scene.FocusRing = keyboardInUse && hasFocus() ? focusPlace : -1;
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

void TableSurface::FullPass(const TableScene &scene)
{
    picture.Pass(scene);
    fullPassPending = false;
    teller->TellChanges();
}

void TableSurface::paintEvent(QPaintEvent *)
{
    handlers.Paint();
}

void TableSurface::ServePaint()
{
    const TableScene scene = CurrentScene();
    if (fullPassPending || !picture.Fits(scene))
        FullPass(scene);
    QPainter canvas(this);
    canvas.drawImage(QPoint(0, 0), picture.Screen());
}

void TableSurface::Invalidate()
{
    fullPassPending = true;
    // A move of cards sends only their places to the window system.
    const QRegion damage = picture.Damage(CurrentScene());
    if (damage.isEmpty())
        update();
    else
        update(damage);
    teller->TellChanges();
}

void TableSurface::Repaint()
{
    // A pass is a function of its scene: when the scene is the same and
    // nothing has been drawn over the table since, the screen already shows
    // what the pass would paint.
    if (!fullPassPending && picture.Shows(CurrentScene()))
        return;
    fullPassPending = true;
    if (isVisible())
        repaint();
    else
        FullPass(CurrentScene());
}

void TableSurface::DrawOnTable(const std::function<void(QPainter &)> &draw, const PaintedLines &words)
{
    picture.DrawOver(CurrentScene(), draw, words);
    if (isVisible())
        repaint();
    teller->TellChanges();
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
    if (InputBlocked())
        return;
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
    if ((event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
        && watched == window()->windowHandle()) {
        teller->TellEnabled();   // a box opened over the window, or closed
    } else if (event->type() == QEvent::Expose && watched == window()->windowHandle()) {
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
    if (keyboardInUse)
        Invalidate();
    teller->TellFocus();
}

void TableSurface::RedrawRing()
{
    if (!keyboardInUse || !picture.Fits(CurrentScene()))
        return;
    // Only around the focused card: the rules a menu command has just
    // drawn stay, as the focus comes back from the menu bar.
    const QRect ring = PlaceRect(focusPlace).adjusted(-FocusRingOutset - 1, -FocusRingOutset - 1,
                                                     FocusRingOutset + 1, FocusRingOutset + 1);
    picture.Patch(CurrentScene(), ring);
    update(ring);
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
    // Tab and Shift+Tab move between the rows here: the table is the
    // window's only place for the focus.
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
    const KeyCommand command = CommandOfKey(event->key(), event->modifiers());
    if (command.What == KeyCommand::None) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key acts once: the keyboard's repeat only moves the focus.
    const bool repeat = HeldKeys::Repeated(*event);
    if (InputBlocked() || (repeat && command.What != KeyCommand::Move))
        return;
    UseKeyboard();
    Perform(command, repeat);
}


void TableSurface::Perform(const KeyCommand &command, bool repeat)
{
    if (InputBlocked())
        return;
    switch (command.What) {
    case KeyCommand::None:
        return;
    case KeyCommand::Move:
        MoveFocus(command.Step, repeat);
        return;
    case KeyCommand::PlayFocused:
        PlayPlace(focusPlace);
        return;
    case KeyCommand::PlayPlace:
        PlayPlace(command.Place);
        return;
    case KeyCommand::DropPick: {
        const GameView before = Game();
        handlers.DropPick();
        Say(Speech::DropResult(before));
        return;
    }
    case KeyCommand::NewGame:
        handlers.NewGame();
        TellNewDeal();
        return;
    case KeyCommand::ReadTable:
        Say(Speech::TableReading(Game()));
        return;
    case KeyCommand::ReadKeys:
        Say(Speech::KeyHelp());
        return;
    case KeyCommand::ReadClock:
        Say(Speech::ClockReading(CurrentScene().Clock));
        return;
    case KeyCommand::RepeatLast:
        teller->Repeat();
        return;
    }
}

// At the end of a row the focus stays and the player hears so at every
// press there; a held key says it as it arrives, not at every repeat.
void TableSurface::MoveFocus(Places::Step step, bool repeat)
{
    const int to = Places::Moved(focusPlace, step);
    if (to != focusPlace) {
        SetFocusPlace(to);
        return;
    }
    if (!repeat)
        Say(Speech::Edge());
}

void TableSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    RedrawRing();   // the ring goes while something else holds the keyboard
}

void TableSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    RedrawRing();
    // Qt tells the table's own focus after this handler; the place's is
    // told after that too (the table reads as not focused in any case).
    QMetaObject::invokeMethod(this, &TableSurface::FocusCameBack, Qt::QueuedConnection);
}

void TableSurface::FocusCameBack()
{
    teller->TellFocus();
    // The first time, a player who cannot see the table hears the deal and
    // where the keys are told; only then: later the game is no longer new.
    const bool first = !std::exchange(firstDealTold, true);
    if (!hasFocus() || !TableAccessible::Listening())
        return;
    if (first)
        Say(Speech::FirstDeal(Game()));
    if (!afterFocus.isEmpty())
        Say(std::exchange(afterFocus, QString()));
}

void TableSurface::SayAfterFocus(const QString &message)
{
    if (hasFocus() && window()->isActiveWindow())
        Say(message);
    else
        afterFocus = message;
}

// ---- What screen readers hear ------------------------------------------------------

bool TableSurface::InputBlocked()
{
    return QApplication::activeModalWidget() != nullptr;
}

void TableSurface::PlayPlace(int place)
{
    if (InputBlocked())
        return;
    if (!TableAccessible::Listening()) {   // nobody to tell: a play costs what it always did
        handlers.Play(place);
        return;
    }
    const GameView before = Game();
    const QPointer<TableSurface> alive(this);
    playing = PlayUnderWay{place, before};
    handlers.Play(place);   // a box it shows runs the event loop: anything may happen meanwhile
    if (!alive)
        return;
    const bool told = playing && playing->Told;
    playing.reset();
    const GameView after = Game();
    if (!told || after.Deals != before.Deals)
        Say(Speech::PlayResult(place, before, after));
}

void TableSurface::TellPlaySoFar()
{
    if (!playing || playing->Told)
        return;
    playing->Told = true;
    Say(Speech::PlayResult(playing->Place, playing->Before, Game()));
}

void TableSurface::Say(const QString &message)
{
    teller->TellChanges();
    teller->Say(message);
}

void TableSurface::TellNewDeal()
{
    Say(Speech::NewDeal(Game()));
}
