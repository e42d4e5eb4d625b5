#pragma once

#include "CardImages.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QPainter;
class TImageList;
class TPicture;

// Where things lie on the table, in client pixels.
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
constexpr QRgb TableGreen = 0xff008000;   // clGreen

// Everything a pass of the table reads, and nothing else: the painting
// below is handed only this, so an input it does not list cannot be
// painted, and two equal scenes paint equal pictures. The surface compares
// scenes to skip passes that would change nothing.
struct TableScene {
    std::array<int, PilePlaces.size()> PileImages{};   // image index per entry of PilePlaces
    int DeckImage = zalmer::Images::ClassicCardBack;
    const TPicture *Tile = nullptr;      // the tile over the table; null: plain green
    QString Clock;                       // the clock's text; empty: no clock
    QSize Size;                          // the client area, logical pixels
    qreal Ratio = 1.0;                   // device pixels per logical pixel

    bool operator==(const TableScene &) const = default;
};

// Paints a whole pass of the table; only the pictures of the image list and
// the tiles are read besides the scene.
void PaintScene(QPainter &canvas, const TableScene &scene, const TImageList &images);

// Covers the scene's area with copies of its tile (nothing without one).
void TileScene(QPainter &canvas, const TableScene &scene);

// Draws a text with the top-left corner of its first character cell at
// (x, y), over no background box.
void TextOut(QPainter &canvas, int x, int y, const QString &text);

// The client area of the main window: the table. It keeps the picture that
// is on the screen, composes full passes into it and copies it out; drawing
// outside a pass (the rules) goes into the same picture and stays until the
// next full pass. Paint requests and releases of the mouse go to the
// window's handlers.
class TableSurface : public QWidget {
public:
    struct Handlers {
        std::function<TableScene()> Scene;   // the game's part of a scene
        std::function<void()> Paint;         // a paint request; calls ServePaint
        std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> Release;
    };

    TableSurface(QWidget *parent, const TImageList &images, Handlers handlers);

    // Serves a paint request (only from inside one): a full pass when one
    // is due, then the picture to the screen.
    void ServePaint();

    // A repaint request, served later from the event loop.
    void Invalidate();
    // A repaint served at once; skipped when the scene has not changed and
    // nothing has been drawn over the table since the last pass.
    void Repaint();
    // Draws on the table outside a pass; it stays until the next full pass.
    void DrawOnTable(const std::function<void(QPainter &)> &draw);

    // The scene a pass would paint now.
    TableScene CurrentScene() const;
    // What the table shows on the screen right now, at the surface's ratio.
    const QImage &ScreenImage() const { return screen; }
    // A fresh full pass of the current scene, for comparison.
    QImage ComposeFullPass() const;

    qreal PixelRatio() const;
    void SetPixelRatio(qreal ratio);   // 0: the screen's own; tests of sharp screens set others

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A place of a card: 0..11 the entries of PilePlaces, 12 the deck.
    static constexpr int DeckPlaceIndex = int(PilePlaces.size());
    static QRect CardPlace(int place);

    const TImageList &images;
    Handlers handlers;

    QImage screen;                  // what the table shows on the screen
    TableScene lastPass;            // the scene of the last full pass
    bool screenMatchesLastPass = false;   // nothing drawn over it since
    bool fullPassPending = true;
    bool windowExposed = false;
    qreal forcedPixelRatio = 0.0;

    bool ScreenFitsSurface() const;
    void FullPass();
    void ComposeInto(QImage &image, const TableScene &scene) const;
    // The card places whose pictures differ between the screen and a pass
    // of scene when nothing else differs; empty when anything else may.
    std::vector<int> CardsChangedFor(const TableScene &scene) const;
};
