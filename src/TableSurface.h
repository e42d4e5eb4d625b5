#pragma once

#include "Speech.h"
#include "TablePicture.h"
#include "TableScene.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class TImageList;
class TableTeller;
struct KeyCommand;
struct TableLink;

// The client area of the main window: the table. It serves paint requests
// from its picture (TablePicture), hands releases of the mouse to the
// window's handler, and takes the keyboard: the arrow keys move a focus
// over its thirteen places and a key that plays a place hands it to the
// window's one operation for a place, as an assistive tool's press does.
// While the keyboard is in use and the table holds it, a ring shows the
// focused place; the picked card is marked while the keyboard is in use. A
// mouse press hides both until the next key. Screen readers see the places
// as the table's accessible children and hear results as messages
// (TableAccessible).
class TableSurface : public QWidget {
public:
    struct Handlers {
        std::function<TableScene()> Scene;   // the game's part of a scene
        std::function<GameView()> Game;      // the game as a player hears it
        std::function<void()> Paint;         // a paint request; calls ServePaint
        std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> Release;
        std::function<void(int place)> Play; // plays a place: the rules' one entry
        std::function<void()> DropPick;
        std::function<void()> NewGame;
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
    // words are the lines it paints, for screen readers, until then.
    void DrawOnTable(const std::function<void(QPainter &)> &draw, const PaintedLines &words = {});
    // A pass straight onto the table: what it covers of earlier drawings is gone.
    void ForgetDrawnWords() { picture.ForgetDrawnWords(); }

    // The scene a pass would paint now.
    TableScene CurrentScene() const;
    // What the table shows on the screen right now, at the surface's ratio.
    const QImage &ScreenImage() const { return picture.Screen(); }
    // A fresh full pass of the current scene, for comparison.
    QImage ComposeFullPass() const { return picture.Compose(CurrentScene()); }

    qreal PixelRatio() const;
    void SetPixelRatio(qreal ratio);   // 0: the screen's own; tests of sharp screens set others

    // The keyboard's place (one of Places), and whether the keyboard is in
    // use: then the ring and the pick are drawn.
    int FocusPlace() const { return focusPlace; }
    void SetFocusPlace(int place);
    bool KeyboardInUse() const { return keyboardInUse; }

    // Plays a place for a release, a key or an assistive tool through the
    // window's one operation, and tells screen readers what it did. Does
    // nothing while a box is open.
    void PlayPlace(int place);
    // A modal box or dialog is open: the table takes no input, and nothing
    // may open a box inside it.
    static bool InputBlocked();
    // Tells what the play under way has done so far, before the box that
    // ends the game hides the table; the play then tells only the new deal.
    void TellPlaySoFar();
    // Tells screen readers a message, and the new deal after one.
    void Say(const QString &message);
    void TellNewDeal();
    // Tells a message once the focus is back on the table (after a dialog),
    // after the focused place: a focus would cut it short.
    void SayAfterFocus(const QString &message);

    // What screen readers read: the game, and the words painted on the table.
    GameView Game() const { return handlers.Game(); }
    PaintedLines Words() const { return picture.Words(); }
    // Shared with the table's accessible parts: it lets go of the table as
    // soon as the table starts being destroyed.
    const std::shared_ptr<TableLink> &Link() const { return link; }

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
    Handlers handlers;
    TablePicture picture;
    bool fullPassPending = true;
    bool windowExposed = false;
    qreal forcedPixelRatio = 0.0;

    int focusPlace = 0;
    bool keyboardInUse = false;
    bool firstDealTold = false;   // the deal and the hint of H, at the first focus
    // A play that tells readers its result, while it runs.
    struct PlayUnderWay {
        int Place = -1;
        GameView Before;
        bool Told = false;
    };
    std::optional<PlayUnderWay> playing;
    QString afterFocus;           // said once the focus is back

    std::shared_ptr<TableLink> link;
    std::unique_ptr<TableTeller> teller;

    void FullPass(const TableScene &scene);
    void UseKeyboard();
    void RedrawRing();
    void Perform(const KeyCommand &command, bool repeat);
    void MoveFocus(Places::Step step, bool repeat);
    void FocusCameBack();
};
