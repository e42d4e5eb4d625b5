#include "Unit1.h"

#include "CardNames.h"
#include "MenuBarStyle.h"
#include "Shell.h"
#include "Unit2.h"
#include "Unit3.h"
#include "ui_Unit1.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QTimer>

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
                               {[this] { return GameScene(); }, [this] { FormPaint(surface); },
                                [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                                    FormMouseUp(surface, button, shift, x, y);
                                },
                                [this](int place) { ActOnPlace(place); }, [this] { DropPick(); },
                                [this] { mnuNew_GameClick(ui->mnuNew_Game); },
                                [this](int place) { return PlaceName(place); }});
    setCentralWidget(surface);
    surface->setFocus();
    ClockTimer = new QTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(StoredClockInterval);
    ClockTimer->setTimerType(Qt::PreciseTimer);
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
            (this->*handler)(item);
            surface->setFocus(Qt::OtherFocusReason);
        });
    };
    command(ui->mnuNew_Game, &TForm1::mnuNew_GameClick);
    command(ui->mnuExit, &TForm1::mnuExitClick);
    command(ui->Nastrojki, &TForm1::NastrojkiClick);
    command(ui->Rules, &TForm1::RulesClick);
    command(ui->Autor, &TForm1::AutorClick);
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
    ++deals;
    // A pick belongs to the game it was made in.
    Selection.PickedRank = -1;
}

void TForm1::FormMouseUp(QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    Play = zalmer::PlayCount{};                         // 1. every release starts a new count
    if (Button == Qt::RightButton)                      // 2. the right button does nothing
        return;
    if (DeckRegion.Contains(X, Y)) {                    // 3. the deck: three new cards, or the loss
        ReleaseOnDeck();
        return;
    }
    if (UpperBand.Contains(X, Y))                       // 4. the upper row: the pick
        PickUpperCard(X, Y);
    else if (TargetRegion.Contains(X, Y) && !AttemptOnTarget())   // 5. the target pile
        return;
    Invalidate();                                       // 6. also outside the regions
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
    Shell::ShowMessage(LossMessage);
    mnuNew_GameClick(ui->mnuNew_Game);
}

void TForm1::PickUpperCard(int X, int Y)
{
    Selection.PickedRank = -1;
    for (int i = 0; i < zalmer::PilesPerRow; ++i) {
        const TPilePlace &place = PilePlaces[i];
        if (PlaceRegion(Places::OfPileEntry(i)).Contains(X, Y)) {
            Selection.FromRow = place.Row;
            Selection.FromPile = place.Pile;
            const zalmer::TCard top = Cards.TakeTop(place.Row, place.Pile, true);
            if (top.Present)
                Selection.PickedRank = top.Rank;
            return;
        }
    }
}

// Lays the picked card on the target pile when the ranks match; false when
// nothing was picked, and then nothing else happens.
bool TForm1::AttemptOnTarget()
{
    Selection.TargetRank = -1;
    if (Selection.PickedRank == -1)
        return false;
    TargetRow = PilePlaces[TargetPlace].Row;
    TargetPile = PilePlaces[TargetPlace].Pile;
    const zalmer::TCard target = Cards.TakeTop(TargetRow, TargetPile, true);
    if (target.Present)
        Selection.TargetRank = target.Rank;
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
    Shell::ShowMessage(WinMessage);
    mnuNew_GameClick(ui->mnuNew_Game);
}

void TForm1::mnuNew_GameClick(QObject *)
{
    NewLayout();
    PaintTable();
    surface->Announce(QStringLiteral("Новая раскладка"));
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
    for (std::size_t i = 0; i < PilePlaces.size(); ++i)
        scene.PileImages[i] = PileImage(PilePlaces[i].Row, PilePlaces[i].Pile);
    scene.DeckImage = DeckImage(Cards.DeckHasCards(), ClassicInterface);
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
        surface->ForgetDrawnText();   // the tiles cover what was drawn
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
    const QString said =
        RulesTitle + QLatin1Char('\n') + QStringList(RulesText.begin(), RulesText.end()).join(QLatin1Char('\n'));
    surface->DrawOnTable([](QPainter &canvas) {
        canvas.setPen(Qt::white);
        canvas.setFont(RulesFont(Tahoma14pt, true));
        TextOut(canvas, 400, 200, RulesTitle);
        canvas.setFont(RulesFont(Tahoma11pt, false));
        for (int i = 0; i < int(RulesText.size()); ++i)
            TextOut(canvas, 20, 270 + 25 * i, RulesText[i]);
    }, said);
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
    const TableScene scene = GameScene();
    std::array<int, PilePlaces.size() + 1> shown{};
    std::copy(scene.PileImages.begin(), scene.PileImages.end(), shown.begin());
    shown.back() = scene.DeckImage;
    const QScreen *screen = QGuiApplication::primaryScreen();
    IList.Preload(shown, screen ? screen->devicePixelRatio() : 1.0);
    Shell::ShowCentredOnDesktop(*this, QSize(OuterWidth, OuterHeight));
}

// ---- Keyboard play and what a screen reader is told --------------------------------

namespace {

int UpperCardsLeft(const std::array<int, PilePlaces.size()> &tops)
{
    return int(std::count_if(tops.begin(), tops.begin() + zalmer::PilesPerRow, zalmer::Images::IsFace));
}

} // namespace

TForm1::Snapshot TForm1::TakeSnapshot() const
{
    Snapshot shot;
    shot.Picked = Selection.PickedRank;
    shot.FromPile = Selection.FromPile;
    shot.Tops = GameScene().PileImages;
    shot.Deals = deals;
    return shot;
}

void TForm1::ActOnPlace(int place)
{
    const Snapshot before = TakeSnapshot();
    const QPoint at = PlaceCentre(place);
    FormMouseUp(surface, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    surface->Announce(WhatHappened(place, before, TakeSnapshot()));
}

QString TForm1::WhatHappened(int place, const Snapshot &before, const Snapshot &after) const
{
    if (after.Deals != before.Deals)
        return QStringLiteral("Новая раскладка");
    if (place == Places::Deck) {
        QStringList dealt;
        for (std::size_t entry = zalmer::PilesPerRow; entry < PilePlaces.size(); ++entry)
            dealt << CardName(after.Tops[entry]);
        return QStringLiteral("Открыты: %1").arg(dealt.join(QStringLiteral(", ")));
    }
    if (Places::IsUpper(place)) {
        if (after.Picked != -1)
            return QStringLiteral("Выбрана");
        return before.Picked != -1 ? QStringLiteral("Здесь нечего выбрать, выбор снят")
                                   : QStringLiteral("Здесь нечего выбрать");
    }
    if (place != Places::Target)
        return QStringLiteral("Здесь хода нет");
    if (before.Picked == -1)
        return QStringLiteral("Сначала выберите карту верхнего ряда");
    if (after.Tops[TargetPlace] != before.Tops[TargetPlace])
        return QStringLiteral("Переложена сюда с места %1 верхнего ряда; там осталось %2")
            .arg(before.FromPile + 1)
            .arg(CountOfCards(UpperCardsLeft(after.Tops)));
    return QStringLiteral("Не совпадает по достоинству: %1 и %2. Выбор снят")
        .arg(RankName(before.Picked), RankName(before.Tops[TargetPlace] % zalmer::RankCount));
}

void TForm1::DropPick()
{
    if (Selection.PickedRank == -1)
        return;
    Selection.PickedRank = -1;
    Invalidate();
    surface->Announce(QStringLiteral("Выбор снят"));
}

QString TForm1::PlaceName(int place) const
{
    if (place == Places::Deck) {
        const int left = Cards.CardsInDeck();
        return left > 0 ? QStringLiteral("Колода: %1").arg(CountOfCards(left)) : QStringLiteral("Колода пуста");
    }
    const TPilePlace &pile = PilePlaces[Places::PileEntry(place)];
    const int image = PileImage(pile.Row, pile.Pile);
    return zalmer::Images::IsFace(image) ? CardName(image) : QStringLiteral("Пусто");
}
