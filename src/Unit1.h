#pragma once

#include "CardImages.h"
#include "Cards.h"
#include "ImageList.h"
#include "TableSurface.h"
#include "Timer.h"

#include <QImage>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QDateTime;

namespace Ui {
class TForm1;
}

using zalmer::CardHeight;
using zalmer::CardWidth;
namespace Images = zalmer::Images;

constexpr int OuterWidth = 777;
constexpr int OuterHeight = 555;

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

    // Table events. A release finds its place by the hit regions and plays
    // it; a key and an assistive tool play a place straight away.
    void FormMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PlayPlace(int place);
    void FormPaint(QObject *Sender);

    // Menu commands and the clock's tick.
    void mnuNew_GameClick(QObject *Sender);
    void mnuExitClick(QObject *Sender);
    void NastrojkiClick(QObject *Sender);
    void RulesClick(QObject *Sender);
    void AutorClick(QObject *Sender);
    void ClockTimerTimer(QObject *Sender);

    void AnnounceWin();

    // Painting: a pass straight onto the table (after a new deal) and the
    // picture of a pile.
    void PaintTable();
    int PileImage(int Row, int Pile) const;

    // Window operations: a repaint request served later from the event
    // loop, and a repaint served at once.
    void Invalidate();
    void Repaint();
    int ClientWidth() const;
    int ClientHeight() const;

    // The client area, which keeps what the table shows on the screen.
    TableSurface *Surface() const { return surface; }

    // Shows the window centred on the desktop.
    void ShowCentred();

private:
    // Tests and benchmarks reach the game's parts through this, on purpose.
    friend struct TForm1Access;

    struct Registration {
        explicit Registration(TForm1 *form);
    };
    Registration registration;   // Form1 is set before anything else runs
    std::unique_ptr<Ui::TForm1> ui;
    TImageList IList;
    TTimer *ClockTimer = nullptr;   // ticks at most 64 times a second, whatever its interval
    std::unique_ptr<QImage> Background;
    TPicture backgroundTile;     // Background, and its sharp form read on first use
    qint64 clockMinute = -1;     // the minute ClockText was formatted for (ms since the epoch / 60000)
    qint64 clockLastMs = 0;      // the last tick's time; a later tick before it is a jump back
    QString clockFormatted;      // the text the tick formatted last
    zalmer::Cards Cards;
    TableSurface *surface = nullptr;

    int deals = 0;               // games dealt so far

    void NewLayout();
    void ConnectMenu();
    TableScene GameScene() const;
    void SetClockTimer(int interval, bool enabled);

    // The regions of a release on the table.
    void ReleaseOnDeck();
    void PickUpperCard(int place);
    bool AttemptOnTarget();
    void CountEmptyUpperPiles();

    // The game as a player hears it, and the pick dropped by a key.
    GameView View() const;
    void DropPick();
};
