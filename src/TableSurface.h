#pragma once

#include "CardImages.h"
#include "TableGeometry.h"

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
    int FocusRing = -1;                  // the place the keyboard is on; -1: no ring
    int Picked = -1;                     // the place of the picked card, shown; -1: none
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
//
// The table also takes the keyboard: the arrow keys move a focus over its
// thirteen places, and a key that acts on a place goes to the window's
// handlers, which play it as a left click there. While the keyboard is in
// use a ring shows the focused place and the picked card is marked; a
// mouse press hides both until the next key. Screen readers see the places
// as the table's accessible children (TableAccessible).
class TableSurface : public QWidget {
public:
    struct Handlers {
        std::function<TableScene()> Scene;   // the game's part of a scene
        std::function<void()> Paint;         // a paint request; calls ServePaint
        std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> Release;
        std::function<void(int place)> Act;  // a key on a place: as a left click there
        std::function<void()> DropPick;
        std::function<void()> NewGame;
        std::function<QString(int place)> PlaceName;   // what a player sees there
    };

    TableSurface(QWidget *parent, const TImageList &images, Handlers handlers);
    ~TableSurface() override;

    // Serves a paint request (only from inside one): a full pass when one
    // is due, then the picture to the screen.
    void ServePaint();

    // A repaint request, served later from the event loop.
    void Invalidate();
    // A repaint served at once; skipped when the scene has not changed and
    // nothing has been drawn over the table since the last pass.
    void Repaint();
    // Draws on the table outside a pass; it stays until the next full pass.
    // text is what the drawing says, for screen readers, until then.
    void DrawOnTable(const std::function<void(QPainter &)> &draw, const QString &text = {});
    // A pass straight onto the table: what it covers of earlier drawings is gone.
    void ForgetDrawnText() { drawnText.clear(); }

    // The scene a pass would paint now.
    TableScene CurrentScene() const;
    // What the table shows on the screen right now, at the surface's ratio.
    const QImage &ScreenImage() const { return screen; }
    // A fresh full pass of the current scene, for comparison.
    QImage ComposeFullPass() const;

    qreal PixelRatio() const;
    void SetPixelRatio(qreal ratio);   // 0: the screen's own; tests of sharp screens set others

    // The keyboard's place (one of Places), and whether the keyboard is in
    // use: then the ring and the pick are drawn.
    int FocusPlace() const { return focusPlace; }
    void SetFocusPlace(int place);
    bool KeyboardInUse() const { return keyboardInUse; }

    // Tells a screen reader what the last action did: it is said with the
    // focused place's name until the focus moves or something else is told.
    void Announce(const QString &message);

    // What a screen reader reads of a place and of the table.
    QString AccessibleName(int place) const;
    static QString AccessibleDescription(int place);
    bool PlaceIsPicked(int place) const;
    // The texts painted on the table: drawings still there, and the clock.
    QString TableText() const;
    // Tells listening screen readers what changed since they were told last.
    void TellChanges();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A card of the scene: 0..11 the entries of PilePlaces, 12 the deck.
    static constexpr int DeckSceneCard = int(PilePlaces.size());
    static QRect SceneCardRect(int card);

    const TImageList &images;
    Handlers handlers;

    QImage screen;                  // what the table shows on the screen
    TableScene lastPass;            // the scene of the last full pass
    bool screenMatchesLastPass = false;   // nothing drawn over it since
    bool fullPassPending = true;
    bool windowExposed = false;
    qreal forcedPixelRatio = 0.0;
    QString drawnText;              // what drawings over the last pass say

    int focusPlace = 0;
    bool keyboardInUse = false;
    QString announcement;
    // The key being handled: whether it moved the focus, and whether a box
    // took the focus away meanwhile. Either way the place's focus event
    // tells the announcement; else the announcer says it.
    struct KeyInHand {
        bool Active = false;
        bool FocusMoved = false;
        bool FocusLeft = false;
    } key;
    QWidget *announcer = nullptr;   // a notification that screen readers speak when it shows

    // What screen readers were told last.
    struct Told {
        std::array<QString, Places::Count> Names;
        int Picked = -1;
        QString Text;
    } told;

    bool ScreenFitsSurface() const;
    void FullPass();
    void ComposeInto(QImage &image, const TableScene &scene) const;
    // The cards of the scene whose pictures differ between the screen and
    // a pass of scene when nothing else differs; empty when anything else may.
    std::vector<int> CardsChangedFor(const TableScene &scene) const;
    // Keys: true when the key was the table's.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void UseKeyboard();
    void TellFocus();
};
