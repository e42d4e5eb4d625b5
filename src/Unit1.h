#pragma once

#include "CardImages.h"
#include "Cards.h"
#include "ImageList.h"

#include <QImage>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDateTime;
class QPainter;
class QTimer;
class TableSurface;

namespace Ui {
class TForm1;
}

// Geometry of the table, in client pixels.
using zalmer::CardHeight;
using zalmer::CardWidth;

struct TPilePlace {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Row;
    std::int32_t Pile;
};

// The nine upper piles, then the three lower ones; entry 10 is the target pile.
constexpr std::array<TPilePlace, 12> PilePlaces{{
    {25, 25, 0, 0},   {106, 25, 0, 1},  {187, 25, 0, 2},  {268, 25, 0, 3},
    {349, 25, 0, 4},  {430, 25, 0, 5},  {511, 25, 0, 6},  {592, 25, 0, 7},
    {673, 25, 0, 8},  {106, 141, 1, 0}, {187, 141, 1, 1}, {268, 141, 1, 2},
}};
constexpr int TargetPlace = 10;
constexpr QPoint DeckPlace{25, 141};
constexpr QPoint LabelPlace{186, 240};
constexpr int ClockRightOffset = 150;
constexpr int ClockBottomOffset = 25;

namespace Images = zalmer::Images;

constexpr int OuterWidth = 777;
constexpr int OuterHeight = 555;
constexpr QRgb TableGreen = 0xff008000;   // clGreen

// The pick: the rank of the upper card chosen last and where it lies.
struct TSelection {
    std::int32_t PickedRank = -1;
    std::int32_t TargetRank = -1;
    std::int32_t FromRow = 0;
    std::int32_t FromPile = 0;
};

// Play state and display flags; one game and one table per process.
extern TSelection Selection;
extern std::int32_t TargetRow;
extern std::int32_t TargetPile;
extern zalmer::PlayCount Play;   // PilesLeft and GameWon
extern bool ClassicInterface;
extern bool ClockOff;
extern int EmptyPileImage;

// Module-level texts.
extern const std::array<QString, 9> RulesText;
extern const QString RulesTitle;
extern const QString LossMessage;
extern const QString WinMessage;
extern QString ClockText;

class TForm1;
extern TForm1 *Form1;

// "dd.mm.yyyy г. hh:nn"
QString FormatClockText(const QDateTime &moment);

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget *Owner = nullptr);
    ~TForm1() override;

    // Creation and destruction handlers: the background tile.
    void FormCreate(QObject *Sender, const QString &tileResource = QStringLiteral("ZALMER"));
    void FormDestroy(QObject *Sender);

    // Table events.
    void FormMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FormPaint(QObject *Sender);

    // Menu commands.
    void mnuNew_GameClick(QObject *Sender);
    void mnuExitClick(QObject *Sender);
    void NastrojkiClick(QObject *Sender);
    void RulesClick(QObject *Sender);
    void AutorClick(QObject *Sender);
    void ClockTimerTimer(QObject *Sender);

    void AnnounceWin();

    // Painting.
    void PaintTable();
    int PileImage(int Row, int Pile) const;
    void TileBackground();

    // Window operations: a repaint request served later from the event loop,
    // a repaint served at once, and drawing on the table outside a paint
    // request that stays until the next repaint.
    void Invalidate();
    void Repaint();
    void DrawOnTable(const std::function<void(QPainter &)> &draw);

    int ClientWidth() const;
    int ClientHeight() const;

    // What the table shows on the screen right now, at the window's pixel ratio.
    const QImage &ScreenImage() const { return screen; }
    // A fresh full pass of the current state, for comparison.
    QImage ComposeFullPass() const;
    qreal SurfacePixelRatio() const;
    void SetSurfacePixelRatio(qreal ratio);   // for tests of sharp screens

    QWidget *Surface() const;
    QTimer *ClockTimer = nullptr;
    TImageList IList;
    std::unique_ptr<QImage> Background;
    zalmer::Cards Cards;

    // Sets the outer size, frame and menu bar included, once the window
    // manager has told the frame, and centres the window on the desktop.
    void SetOuterSize(int width, int height);
    void ShowCentred();

private:
    friend class TableSurface;

    struct Registration {
        explicit Registration(TForm1 *form);
    };
    Registration registration;   // Form1 is set before anything else runs
    std::unique_ptr<Ui::TForm1> ui;
    TableSurface *surface = nullptr;
    // Everything that a full pass reads; equal keys give equal pictures.
    struct PassKey {
        std::array<int, 12> Images{};
        bool DeckHasCards = false;
        bool Classic = true;
        bool ClockOff = true;
        int EmptyPile = 0;
        QString Clock;
        QSize Size;
        qreal Ratio = 0;
        bool HasBackground = false;
        bool operator==(const PassKey &) const = default;
    };

    QImage screen;               // what the table shows on the screen
    TPicture backgroundTile;     // Background, and its sharp form read on first use
    qint64 clockMinute = -1;     // the minute ClockText was formatted for (ms since the epoch / 60000)
    qint64 clockLastMs = 0;      // the tick's time; a later tick earlier than it is a jump back
    QString clockFormatted;      // the text the tick formatted last
    PassKey lastPass;
    bool screenMatchesLastPass = false;
    bool fullPassPending = true;
    bool windowExposed = false;
    qreal forcedPixelRatio = 0.0;
    QSize wantedOuterSize;
    QMargins appliedFrame;

    void NewLayout();
    void ConnectMenu();
    void ServePaint();
    void FullPass();
    void ComposeInto(QImage &image) const;
    PassKey CurrentPassKey() const;
    // The places (0..11 the piles, 12 the deck) whose pictures differ between
    // the screen and a pass of key, when nothing else differs; empty when
    // anything else may differ.
    std::vector<int> CardsChangedFor(const PassKey &key) const;
    void DrawCardAt(QPainter &canvas, int place) const;
    void PaintTableOn(QPainter &canvas) const;
    void TileBackgroundOn(QPainter &canvas) const;
    void FitOuterSize();
    void SetClockTimer(int interval, bool enabled);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
