#include "Unit1.h"

#include "MenuAccessible.h"
#include "MenuBarStyle.h"
#include "Shell.h"
#include "Unit2.h"
#include "Unit3.h"
#include "ui_Unit1.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

#include <algorithm>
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

constexpr int ClockInterval = 1;          // ms, once the clock has been switched on
constexpr int StoredClockInterval = 10000;

// The rules' face, "Tahoma", bold, at a pixel size (points at 96 dots per
// inch), so that it is the same size on every screen setting.
QFont RulesFont(int pixelSize, bool underline)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}
constexpr int Tahoma14pt = 19;
constexpr int Tahoma11pt = 15;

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

TForm1::Registration::Registration(TForm1 *form)
{
    Form1 = form;
}

TForm1::TForm1(QWidget *Owner)
    : QMainWindow(Owner), registration(this), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    auto *menuStyle = new MenuBarStyle;
    menuStyle->setParent(ui->MainMenu);
    ui->MainMenu->setStyle(menuStyle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Double-buffered, opaque painting: the table surface composes every
    // pass in its own image and never lets the window be erased first.
    surface = new TableSurface(this, IList,
                               {[this] { return GameScene(); }, [this] { return View(); },
                                [this] { FormPaint(surface); },
                                [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                                    FormMouseUp(surface, button, shift, x, y);
                                },
                                [this](int place) { PlayPlace(place); }, [this] { DropPick(); },
                                [this] { mnuNew_GameClick(ui->mnuNew_Game); }});
    setCentralWidget(surface);
    surface->setFocus();
    ClockTimer = new TTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(StoredClockInterval);
    ConnectMenu();
    Cards.setNotifier([](std::string_view text) {
        Shell::ShowMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
    });

    // The constructor proper.
    Cards.InitDeck();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Shell::KeepOuterSize(*this, QSize(OuterWidth, OuterHeight));
    Play = zalmer::PlayCount{};
    ClockOff = true;
    ClassicInterface = true;
    EmptyPileImage = Images::ClassicEmptyPile;
    NewLayout();
}

TForm1::~TForm1()
{
    // The table goes first, while the window is still whole: the focus
    // leaving it as the window goes would otherwise ask a game that is no
    // longer there for its scene.
    delete surface;
    surface = nullptr;
    FormDestroy(this);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ConnectMenu()
{
    // After every command the keyboard is back on the table: a command on
    // the bar itself (Настройки), chosen by keys, leaves the bar holding it.
    const auto command = [this](QAction *item, void (TForm1::*handler)(QObject *)) {
        connect(item, &QAction::triggered, this, [this, item, handler] {
            // An assistive tool can trigger a command past an open box; no
            // box opens inside another, and the game under it stays.
            if (TableSurface::InputBlocked())
                return;
            (this->*handler)(item);
            surface->setFocus(Qt::OtherFocusReason);
            if (item == ui->mnuNew_Game)
                surface->TellNewDeal();
        });
    };
    command(ui->mnuNew_Game, &TForm1::mnuNew_GameClick);
    command(ui->mnuExit, &TForm1::mnuExitClick);
    command(ui->Nastrojki, &TForm1::NastrojkiClick);
    command(ui->Rules, &TForm1::RulesClick);
    command(ui->Autor, &TForm1::AutorClick);
    InstallMenuAccess();   // an assistive tool's press returns before a box shows
    connect(ClockTimer, &TTimer::timeout, this, [this] { ClockTimerTimer(ClockTimer); });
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
    ++deals;
    // A pick belongs to the game it was made in.
    Selection.PickedRank = -1;
}

void TForm1::FormMouseUp(QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    Play = zalmer::PlayCount{};                         // 1. every release starts a new count
    if (Button == Qt::RightButton)                      // 2. the right button does nothing
        return;
    const int place = PlaceAt(X, Y);                    // 3.-5. the deck, an upper card, the target
    if (place >= 0) {
        surface->PlayPlace(place);                      // plays it here, and tells readers
        return;
    }
    if (UpperBand.Contains(X, Y))                       // 4. a gap of the upper row drops the pick
        Selection.PickedRank = -1;
    Invalidate();                                       // 6. also outside the regions
}

// Plays a place as a left release on its card: every input comes here.
void TForm1::PlayPlace(int place)
{
    Play = zalmer::PlayCount{};
    if (place == Places::Deck) {                        // 3. three new cards, or the loss
        ReleaseOnDeck();
        return;
    }
    if (Places::IsUpper(place))                         // 4. the pick
        PickUpperCard(place);
    else if (place == Places::Target && !AttemptOnTarget())   // 5. the target pile
        return;
    Invalidate();                                       // 6. the lower side piles too
    if (Play.GameWon)                                   // 7.
        AnnounceWin();
}

void TForm1::ReleaseOnDeck()
{
    if (Cards.DeckHasCards()) {
        for (int pile = 0; pile < zalmer::LowerPilesInUse; ++pile)
            Cards.PlaceCard(zalmer::LowerRow, pile, true);
        Invalidate();
        return;
    }
    // The deck has run out: the game is lost, and New Game paints.
    surface->TellPlaySoFar();   // how many upper cards were left, before the box
    Shell::ShowMessage(LossMessage);
    mnuNew_GameClick(ui->mnuNew_Game);
}

void TForm1::PickUpperCard(int place)
{
    const TPilePlace &pile = PilePlaces[Places::PileEntry(place)];
    Selection.FromRow = pile.Row;
    Selection.FromPile = pile.Pile;
    const zalmer::TCard top = Cards.TakeTop(pile.Row, pile.Pile, true);
    Selection.PickedRank = top.Present ? top.Rank : -1;
}

// Lays the picked card on the target pile when the ranks match; false when
// nothing was picked, and then nothing else happens.
bool TForm1::AttemptOnTarget()
{
    Selection.TargetRank = -1;
    if (Selection.PickedRank == -1)
        return false;
    const TPilePlace &target = PilePlaces[Places::PileEntry(Places::Target)];   // entry 10
    TargetRow = target.Row;
    TargetPile = target.Pile;
    const zalmer::TCard top = Cards.TakeTop(TargetRow, TargetPile, true);
    if (top.Present)
        Selection.TargetRank = top.Rank;
    if (Selection.TargetRank == Selection.PickedRank)
        Cards.MoveTop(Selection.FromRow, Selection.FromPile, TargetRow, TargetPile);
    Selection.PickedRank = -1;   // each attempt uses up the pick
    CountEmptyUpperPiles();
    return true;
}

void TForm1::CountEmptyUpperPiles()
{
    for (int pile = 0; pile < zalmer::PilesPerRow; ++pile)
        if (PileImage(zalmer::UpperRow, pile) == EmptyPileImage && --Play.PilesLeft == 0)
            Play.GameWon = true;
}

void TForm1::AnnounceWin()
{
    surface->TellPlaySoFar();   // the last move, before the box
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

// The game's part of what a pass paints; the surface adds its size and ratio.
TableScene TForm1::GameScene() const
{
    TableScene scene;
    for (int place = 0; place < Places::Count; ++place) {
        const int entry = Places::PileEntry(place);
        scene.Pictures[place] = entry < 0 ? DeckImage(Cards.DeckHasCards(), ClassicInterface)
                                          : PileImage(PilePlaces[entry].Row, PilePlaces[entry].Pile);
    }
    if (Selection.PickedRank != -1)
        scene.Picked = Places::OfPileEntry(Selection.FromPile);
    if (!ClassicInterface && Background && !backgroundTile.isNull())
        scene.Tile = &backgroundTile;
    if (!ClockOff)
        scene.Clock = ClockText;
    return scene;
}

void TForm1::PaintTable()
{
    // Straight onto the table, with no fill first: what was drawn over it
    // stays where the pass leaves it uncovered.
    const TableScene scene = surface->CurrentScene();
    surface->DrawOnTable([&](QPainter &canvas) { PaintScene(canvas, scene, IList); });
    if (scene.Tile)
        surface->ForgetDrawnWords();   // the tiles cover what was drawn
}

void TForm1::FormPaint(QObject *)
{
    surface->ServePaint();
}

void TForm1::Invalidate()
{
    surface->Invalidate();
}

void TForm1::Repaint()
{
    surface->Repaint();
}

int TForm1::ClientWidth() const
{
    return surface->width();
}

int TForm1::ClientHeight() const
{
    return surface->height();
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
    PaintedLines lines{{RulesFont(Tahoma14pt, true), {400, 200}, RulesTitle}};
    for (int i = 0; i < int(RulesText.size()); ++i)
        lines.push_back({RulesFont(Tahoma11pt, false), {20, 270 + 25 * i}, RulesText[i]});
    surface->DrawOnTable([&lines](QPainter &canvas) { PaintLines(canvas, lines); }, lines);
    // Read out too: a player who cannot see the table hears them.
    surface->Say(Speech::RulesReading(RulesTitle, QStringList(RulesText.begin(), RulesText.end())));
}

void TForm1::NastrojkiClick(QObject *)
{
    struct Forget {
        ~Forget() { FormSet = nullptr; }
    } forget;
    std::unique_ptr<TFormSet> dialog(FormSet = new TFormSet(this));
    dialog->ShowSettings(ClassicInterface, !ClockOff);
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
        surface->SayAfterFocus(Speech::SettingsInForce(classic, !ClockOff));
    } else {
        surface->SayAfterFocus(Speech::SettingsUnchanged());
    }
    dialog.reset();
    // Hand the dialog's freed memory back to the system.
    malloc_trim(0);
}

void TForm1::AutorClick(QObject *)
{
    // Each box stays until the program ends; closed, it gives back all it
    // took and stays as an empty, hidden object.
    AuthorForm = new TAuthorForm(this);
    Shell::CentreOver(*AuthorForm, this);
    AuthorForm->exec();
}

// ---- The window -------------------------------------------------------------

void TForm1::ShowCentred()
{
    // The pictures of the first frame are read on the other core while the
    // window is mapped.
    const QScreen *screen = QGuiApplication::primaryScreen();
    IList.Preload(GameScene().Pictures, screen ? screen->devicePixelRatio() : 1.0);
    Shell::ShowCentredOnDesktop(*this, QSize(OuterWidth, OuterHeight));
}

// ---- What a player hears ----------------------------------------------------------

GameView TForm1::View() const
{
    const TableScene scene = GameScene();
    GameView game;
    game.Pictures = scene.Pictures;
    game.Picked = scene.Picked;
    game.DeckLeft = Cards.CardsInDeck();
    game.Deals = deals;
    return game;
}

void TForm1::DropPick()
{
    if (Selection.PickedRank == -1)
        return;
    Selection.PickedRank = -1;
    Invalidate();
}
