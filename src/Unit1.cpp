#include "Unit1.h"

#include "Shell.h"
#include "Unit2.h"
#include "Unit3.h"
#include "ui_Unit1.h"

#include <QDateTime>
#include <QExposeEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <malloc.h>

TSelection Selection;
std::int32_t TargetRow = 0;
std::int32_t TargetPile = 0;
zalmer::PlayCount Play;
bool ClassicInterface = true;
bool ClockOff = true;
int EmptyPileImage = Images::ClassicEmptyPile;
TForm1 *Form1 = nullptr;

const std::array<QString, 9> RulesText{
    QStringLiteral("Пасьянс сходится чрезвычайно редко. В немецкой легенде рассказывается,как один залмер"),
    QStringLiteral("раскладывал этот пасьянс в течение 10 лет, и он у него ни разу не сошёлся."),
    QStringLiteral("Раскладывается колода из 36 листов. На стол выкладывают ряд из девяти открытых карт"),
    QStringLiteral("по горизонтали. Следующие три карты кладут под первым рядом. Из девяти карт верхнего"),
    QStringLiteral("ряда по очереди изымаются все, совпадающие по достоинству со средней картой нижнего"),
    QStringLiteral("ряда,и укладывают на нее. Масть не учитывается. Затем щелчком по колоде открываются"),
    QStringLiteral("следующие 3 карты,которые выкладываются на предыдущие. Из верхнего ряда изымаются"),
    QStringLiteral("все карты, совпадающие со средней картой нижнего ряда, и так далее до конца колоды."),
    QStringLiteral("Пасьянс сошелся,если в результате выкладки всей колоды верхний ряд удален полностью."),
};
const QString RulesTitle = QStringLiteral("П Р А В И Л А   И Г Р Ы");
const QString LossMessage = QStringLiteral("Увы, пасьянс не сошелся. Колода закончилась.");
const QString WinMessage = QStringLiteral("ИГРА ОКОНЧЕНА, ПАСЬЯНС СОШЕЛСЯ !");
QString ClockText;

namespace {

// Hit regions of a release on the table; every bound is strict.
struct Region {
    int Left, Right, Top, Bottom;
    constexpr bool Contains(int x, int y) const { return x > Left && x < Right && y > Top && y < Bottom; }
};
constexpr Region DeckRegion{25, 96, 141, 237};
constexpr Region UpperBand{25, 754, 25, 121};
constexpr Region TargetRegion{187, 258, 141, 237};

constexpr int ClockInterval = 1;          // ms, once the clock has been switched on
constexpr int StoredClockInterval = 10000;

constexpr Region CardRect(const TPilePlace &place)
{
    return {place.X, place.X + CardWidth, place.Y, place.Y + CardHeight};
}

// Fonts are given in points at 96 dots per inch; pixel sizes keep the text
// the same size on every screen setting.
QFont TableFont(int pixelSize, bool underline = false, const QString &family = QStringLiteral("Arial"))
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}
constexpr int Arial12pt = 16;
constexpr int Tahoma14pt = 19;
constexpr int Tahoma11pt = 15;

// Draws a text with the top-left corner of its first character cell at (x, y),
// over no background box.
void TextOut(QPainter &canvas, int x, int y, const QString &text)
{
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

int DeckImage(bool deckHasCards, bool classic)
{
    if (classic)
        return deckHasCards ? Images::ClassicCardBack : Images::ClassicDeckUsedUp;
    return deckHasCards ? Images::AltCardBack : Images::AltDeckUsedUp;
}

} // namespace

QString FormatClockText(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1.%2.%3 г. %4:%5")
        .arg(two(date.day()), two(date.month()), QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')),
             two(time.hour()), two(time.minute()));
}

// The client area: the table. It hands its releases and paint requests to
// the window's handlers.
class TableSurface : public QWidget {
public:
    explicit TableSurface(TForm1 *form) : QWidget(form), form(form)
    {
        setObjectName(QStringLiteral("Table"));
        // Every pass covers the whole area: nothing needs erasing first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
        QPalette green = palette();
        green.setColor(QPalette::Window, QColor::fromRgb(TableGreen));
        setPalette(green);
    }

protected:
    void paintEvent(QPaintEvent *) override { form->FormPaint(this); }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const Qt::MouseButton button = event->button();
        if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
            return;
        const QPointF at = event->position();
        form->FormMouseUp(this, button, event->modifiers(), int(std::floor(at.x())), int(std::floor(at.y())));
    }

private:
    TForm1 *form;
};

TForm1::Registration::Registration(TForm1 *form)
{
    Form1 = form;
}

TForm1::TForm1(QWidget *Owner)
    : QMainWindow(Owner), registration(this), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    surface = new TableSurface(this);
    setCentralWidget(surface);
    ClockTimer = new QTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(StoredClockInterval);
    ClockTimer->setTimerType(Qt::PreciseTimer);
    ConnectMenu();
    installEventFilter(this);

    Cards.setNotifier([](std::string_view text) {
        Shell::ShowMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
    });
    // The constructor proper.
    Cards.InitDeck();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SetOuterSize(OuterWidth, OuterHeight);
    // Double-buffered, opaque painting: the table surface composes every
    // pass in its own image and never lets the window be erased first.
    Play = zalmer::PlayCount{};
    ClockOff = true;
    ClassicInterface = true;
    EmptyPileImage = Images::ClassicEmptyPile;
    NewLayout();
}

TForm1::~TForm1()
{
    FormDestroy(this);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ConnectMenu()
{
    connect(ui->mnuNew_Game, &QAction::triggered, this, [this] { mnuNew_GameClick(ui->mnuNew_Game); });
    connect(ui->mnuExit, &QAction::triggered, this, [this] { mnuExitClick(ui->mnuExit); });
    connect(ui->Nastrojki, &QAction::triggered, this, [this] { NastrojkiClick(ui->Nastrojki); });
    connect(ui->Rules, &QAction::triggered, this, [this] { RulesClick(ui->Rules); });
    connect(ui->Autor, &QAction::triggered, this, [this] { AutorClick(ui->Autor); });
    connect(ClockTimer, &QTimer::timeout, this, [this] { ClockTimerTimer(ClockTimer); });
}

// ---- Background tile ----------------------------------------------------

void TForm1::FormCreate(QObject *, const QString &tileResource)
{
    Background = std::make_unique<QImage>();
    backgroundTile = TPicture();
    // The tile is stored with a palette; drawn as it is, every pass would
    // convert it again. Its sharp form is read when a sharp screen asks
    // (without one, the ordinary tile serves sharp screens too).
    *Background = LoadBitmapResource(tileResource).convertToFormat(QImage::Format_RGB32);
    backgroundTile = TPicture(tileResource, *Background);
    Invalidate();
}

void TForm1::FormDestroy(QObject *)
{
    Background.reset();
    backgroundTile = TPicture();
}

// ---- Play -----------------------------------------------------------------

void TForm1::NewLayout()
{
    Cards.NewLayout(Play);
    // A pick belongs to the game it was made in.
    Selection.PickedRank = -1;
}

void TForm1::FormMouseUp(QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    Play = zalmer::PlayCount{};
    if (Button == Qt::RightButton)
        return;

    if (DeckRegion.Contains(X, Y)) {
        if (Cards.DeckHasCards()) {
            for (int pile = 0; pile < zalmer::LowerPilesInUse; ++pile)
                Cards.PlaceCard(zalmer::LowerRow, pile, true);
            Invalidate();
        } else {
            Shell::ShowMessage(LossMessage);
            mnuNew_GameClick(ui->mnuNew_Game);
        }
        return;
    }

    if (UpperBand.Contains(X, Y)) {
        Selection.PickedRank = -1;
        for (int i = 0; i < zalmer::PilesPerRow; ++i) {
            const TPilePlace &place = PilePlaces[i];
            if (CardRect(place).Contains(X, Y)) {
                Selection.FromRow = place.Row;
                Selection.FromPile = place.Pile;
                const zalmer::TCard top = Cards.TakeTop(place.Row, place.Pile, true);
                if (top.Present)
                    Selection.PickedRank = top.Rank;
                break;
            }
        }
    } else if (TargetRegion.Contains(X, Y)) {
        Selection.TargetRank = -1;
        if (Selection.PickedRank == -1)
            return;
        TargetRow = PilePlaces[TargetPlace].Row;
        TargetPile = PilePlaces[TargetPlace].Pile;
        const zalmer::TCard target = Cards.TakeTop(TargetRow, TargetPile, true);
        if (target.Present)
            Selection.TargetRank = target.Rank;
        if (Selection.TargetRank == Selection.PickedRank)
            Cards.MoveTop(Selection.FromRow, Selection.FromPile, TargetRow, TargetPile);
        Selection.PickedRank = -1;
        for (int pile = 0; pile < zalmer::PilesPerRow; ++pile) {
            if (PileImage(zalmer::UpperRow, pile) == EmptyPileImage && --Play.PilesLeft == 0)
                Play.GameWon = true;
        }
    }

    Invalidate();
    if (Play.GameWon)
        AnnounceWin();
}

void TForm1::AnnounceWin()
{
    Shell::ShowMessage(WinMessage);
    mnuNew_GameClick(ui->mnuNew_Game);
}

void TForm1::mnuNew_GameClick(QObject *)
{
    NewLayout();
    PaintTable();
}

void TForm1::mnuExitClick(QObject *)
{
    QCoreApplication::quit();
}

// ---- Painting -------------------------------------------------------------

int TForm1::PileImage(int Row, int Pile) const
{
    const zalmer::TPile &pileSlots = Cards.Table[Row][Pile];
    for (int slot = zalmer::PileCapacity - 1; slot >= 0; --slot)
        if (pileSlots[slot].Present)
            return pileSlots[slot].imageIndex();
    return EmptyPileImage;
}

void TForm1::PaintTableOn(QPainter &canvas) const
{
    if (!ClassicInterface)
        TileBackgroundOn(canvas);
    canvas.setPen(Qt::white);
    canvas.setFont(TableFont(Arial12pt));
    if (!ClockOff)
        TextOut(canvas, ClientWidth() - ClockRightOffset, ClientHeight() - ClockBottomOffset, ClockText);
    // The table keeps its green: the window colour never changes.
    TextOut(canvas, LabelPlace.x(), LabelPlace.y(), QStringLiteral("[ ЗАЛМЕР ]"));
    for (int i = 0; i < int(PilePlaces.size()); ++i) {
        const TPilePlace &place = PilePlaces[i];
        IList.Draw(canvas, place.X, place.Y, PileImage(place.Row, place.Pile));
    }
    IList.Draw(canvas, DeckPlace.x(), DeckPlace.y(), DeckImage(Cards.DeckHasCards(), ClassicInterface));
}

void TForm1::TileBackgroundOn(QPainter &canvas) const
{
    if (!Background || Background->isNull())
        return;
    backgroundTile.Tile(canvas, QRect(0, 0, ClientWidth(), ClientHeight()));
}

void TForm1::TileBackground()
{
    DrawOnTable([this](QPainter &canvas) { TileBackgroundOn(canvas); });
}

void TForm1::PaintTable()
{
    DrawOnTable([this](QPainter &canvas) { PaintTableOn(canvas); });
}

void TForm1::FormPaint(QObject *)
{
    ServePaint();
}

qreal TForm1::SurfacePixelRatio() const
{
    return forcedPixelRatio > 0.0 ? forcedPixelRatio : surface->devicePixelRatioF();
}

void TForm1::SetSurfacePixelRatio(qreal ratio)
{
    forcedPixelRatio = ratio;
    fullPassPending = true;
}

int TForm1::ClientWidth() const
{
    return surface->width();
}

int TForm1::ClientHeight() const
{
    return surface->height();
}

QWidget *TForm1::Surface() const
{
    return surface;
}

QImage TForm1::ComposeFullPass() const
{
    const qreal ratio = SurfacePixelRatio();
    QImage image(QSize(ClientWidth(), ClientHeight()) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    ComposeInto(image);
    return image;
}

// A full pass over every pixel of image.
void TForm1::ComposeInto(QImage &image) const
{
    // The alternative look's tiles cover the whole table.
    if (ClassicInterface || !Background || Background->isNull())
        image.fill(TableGreen);
    QPainter canvas(&image);
    // Only a fractional pixel ratio scales pictures; smooth them then.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintTableOn(canvas);
}

TForm1::PassKey TForm1::CurrentPassKey() const
{
    PassKey key;
    for (int i = 0; i < int(PilePlaces.size()); ++i)
        key.Images[i] = PileImage(PilePlaces[i].Row, PilePlaces[i].Pile);
    key.DeckHasCards = Cards.DeckHasCards();
    key.Classic = ClassicInterface;
    key.ClockOff = ClockOff;
    key.EmptyPile = EmptyPileImage;
    key.Clock = ClockOff ? QString() : ClockText;
    key.Size = QSize(ClientWidth(), ClientHeight());
    key.Ratio = SurfacePixelRatio();
    key.HasBackground = Background && !Background->isNull();
    return key;
}

namespace {
constexpr int DeckPlaceIndex = int(PilePlaces.size());

QRect CardPlaceRect(int place)
{
    const QPoint at = place == DeckPlaceIndex ? DeckPlace : QPoint(PilePlaces[place].X, PilePlaces[place].Y);
    return {at, QSize(CardWidth, CardHeight)};
}
} // namespace

std::vector<int> TForm1::CardsChangedFor(const PassKey &key) const
{
    if (!screenMatchesLastPass || screen.isNull())
        return {};
    PassKey sameCards = key;
    sameCards.Images = lastPass.Images;
    sameCards.DeckHasCards = lastPass.DeckHasCards;
    if (!(sameCards == lastPass))
        return {};
    std::vector<int> changed;
    for (int i = 0; i < int(key.Images.size()); ++i)
        if (key.Images[i] != lastPass.Images[i])
            changed.push_back(i);
    if (key.DeckHasCards != lastPass.DeckHasCards)
        changed.push_back(DeckPlaceIndex);
    return changed;
}

void TForm1::DrawCardAt(QPainter &canvas, int place) const
{
    const QRect at = CardPlaceRect(place);
    const int image = place == DeckPlaceIndex ? DeckImage(Cards.DeckHasCards(), ClassicInterface)
                                              : PileImage(PilePlaces[place].Row, PilePlaces[place].Pile);
    IList.Draw(canvas, at.x(), at.y(), image);
}

void TForm1::FullPass()
{
    const PassKey key = CurrentPassKey();
    const qreal ratio = SurfacePixelRatio();
    const std::vector<int> changed = CardsChangedFor(key);
    if (!changed.empty()) {
        // Only cards differ, and each covers its own place: the rest of
        // the screen already shows what a pass would paint.
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const int place : changed)
            DrawCardAt(canvas, place);
    } else if (screen.size() == QSize(ClientWidth(), ClientHeight()) * ratio && screen.devicePixelRatio() == ratio
               && screen.format() == QImage::Format_RGB32) {
        // Into the image on the screen: a fresh one of 1.6 MB (6.6 MB at
        // ratio 2) would cost its page faults every pass.
        ComposeInto(screen);
    } else {
        screen = ComposeFullPass();
    }
    lastPass = key;
    screenMatchesLastPass = true;
    fullPassPending = false;
}

void TForm1::ServePaint()
{
    if (fullPassPending || screen.size() != QSize(ClientWidth(), ClientHeight()) * SurfacePixelRatio())
        FullPass();
    QPainter canvas(surface);
    canvas.drawImage(QPoint(0, 0), screen);
}

void TForm1::Invalidate()
{
    fullPassPending = true;
    // A move of cards sends only their places to the window system.
    const std::vector<int> changed = CardsChangedFor(CurrentPassKey());
    if (changed.empty()) {
        surface->update();
        return;
    }
    QRegion places;
    for (const int place : changed)
        places += CardPlaceRect(place);
    surface->update(places);
}

void TForm1::Repaint()
{
    // A pass is a function of the state it reads: when none of it has
    // changed and nothing has been drawn over the table since, the screen
    // already shows what the pass would paint.
    if (screenMatchesLastPass && !fullPassPending && lastPass == CurrentPassKey())
        return;
    fullPassPending = true;
    if (surface->isVisible())
        surface->repaint();
    else
        FullPass();
}

void TForm1::DrawOnTable(const std::function<void(QPainter &)> &draw)
{
    if (screen.isNull() || screen.size() != QSize(ClientWidth(), ClientHeight()) * SurfacePixelRatio())
        FullPass();
    {
        QPainter canvas(&screen);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(canvas);
    }
    screenMatchesLastPass = false;
    if (surface->isVisible())
        surface->repaint();
}

// ---- Clock, rules, settings, About ------------------------------------------

void TForm1::SetClockTimer(int interval, bool enabled)
{
    // A running timer restarts on setInterval and on start: only real changes
    // may reach it, or the clock would lose its phase.
    if (ClockTimer->interval() != interval)
        ClockTimer->setInterval(interval);
    if (enabled && !ClockTimer->isActive())
        ClockTimer->start();
    else if (!enabled && ClockTimer->isActive())
        ClockTimer->stop();
}

void TForm1::ClockTimerTimer(QObject *)
{
    if (ClockOff) {
        ClockTimer->stop();
        return;
    }
    Repaint();
    // The text changes once a minute: it is formatted (local time, five
    // numbers) only when the minute changes, when the system clock went
    // back, or when the text was set from elsewhere.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = now / 60000;   // local minutes start with UTC ones
    if (minute != clockMinute || now < clockLastMs || ClockText != clockFormatted) {
        ClockText = FormatClockText(QDateTime::fromMSecsSinceEpoch(now));
        clockFormatted = ClockText;
        clockMinute = minute;
    }
    clockLastMs = now;
}

void TForm1::RulesClick(QObject *)
{
    ClockOff = true;
    DrawOnTable([](QPainter &canvas) {
        canvas.setPen(Qt::white);
        canvas.setFont(TableFont(Tahoma14pt, true, QStringLiteral("Tahoma")));
        TextOut(canvas, 400, 200, RulesTitle);
        canvas.setFont(TableFont(Tahoma11pt, false, QStringLiteral("Tahoma")));
        for (int i = 0; i < int(RulesText.size()); ++i)
            TextOut(canvas, 20, 270 + 25 * i, RulesText[i]);
    });
}

void TForm1::NastrojkiClick(QObject *)
{
    struct Forget {
        ~Forget() { FormSet = nullptr; }
    } forget;
    std::unique_ptr<TFormSet> dialog(FormSet = new TFormSet(this));
    Shell::CentreOver(*dialog, this);
    if (dialog->exec() == QDialog::Accepted) {
        const bool classic = dialog->ClassicChosen();
        ClassicInterface = classic;
        EmptyPileImage = classic ? Images::ClassicEmptyPile : Images::AltEmptyPile;
        Invalidate();
        if (dialog->ClockChosen()) {
            ClockOff = false;
            SetClockTimer(ClockInterval, true);
        } else {
            ClockOff = true;
            SetClockTimer(ClockTimer->interval(), false);
        }
    }
    dialog.reset();
    // Hand the dialog's freed memory back to the system.
    malloc_trim(0);
}

void TForm1::AutorClick(QObject *)
{
    // Each box stays, hidden, until the program ends.
    AuthorForm = new TAuthorForm(this);
    Shell::CentreOver(*AuthorForm, this);
    AuthorForm->exec();
    // Closed, the box stays as an object; its window and backing store are
    // handed back, since nothing shows it again.
    if (QWindow *window = AuthorForm->windowHandle())
        window->destroy();
}

// ---- The window -------------------------------------------------------------

void TForm1::SetOuterSize(int width, int height)
{
    wantedOuterSize = QSize(width, height);
    appliedFrame = QMargins(-1, -1, -1, -1);
    FitOuterSize();
}

void TForm1::FitOuterSize()
{
    if (!wantedOuterSize.isValid())
        return;
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (frame == appliedFrame)
        return;
    appliedFrame = frame;
    setFixedSize(wantedOuterSize.width() - frame.left() - frame.right(),
                 wantedOuterSize.height() - frame.top() - frame.bottom());
}

void TForm1::ShowCentred()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, OuterWidth, OuterHeight);
    const int left = std::max(0, (desk.width() - OuterWidth) / 2);
    const int top = std::max(0, (desk.height() - OuterHeight) / 2);
    move(desk.left() + left, desk.top() + top);
    // The pictures of the first frame are read on the other core while the
    // window is mapped.
    std::array<int, PilePlaces.size() + 1> shown{};
    for (int i = 0; i < int(PilePlaces.size()); ++i)
        shown[i] = PileImage(PilePlaces[i].Row, PilePlaces[i].Pile);
    shown.back() = DeckImage(Cards.DeckHasCards(), ClassicInterface);
    IList.Preload(shown, screen ? screen->devicePixelRatio() : 1.0);
    show();
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == this)
            FitOuterSize();   // the window manager tells its frame only after showing
        break;
    case QEvent::Expose:
        // Shown again after being unmapped (restored, back on the desktop):
        // the table is painted afresh from the game state. A window that was
        // only partly covered gets its pixels back from the screen image, so
        // a closing menu leaves the rules where they are.
        if (watched == windowHandle()) {
            const bool exposed = windowHandle()->isExposed();
            if (exposed && !windowExposed)
                Invalidate();
            windowExposed = exposed;
        }
        break;
    case QEvent::WindowStateChange:
        if (watched == this && !isMinimized())
            Invalidate();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
