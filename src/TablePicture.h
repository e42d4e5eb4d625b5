#pragma once

#include "TableScene.h"

#include <QImage>
#include <QRegion>

#include <functional>

class TImageList;

// The picture the table shows on the screen, and its bookkeeping: which
// scene the last full pass painted, whether anything was drawn over it
// since, and what a pass of a new scene would change. A full pass composes
// a scene into the picture; drawing outside a pass (the rules) goes into
// the same picture and stays until the next full pass.
class TablePicture {
public:
    explicit TablePicture(const TImageList &images) : images(images) {}

    const QImage &Screen() const { return screen; }
    // A fresh full pass of a scene, in a picture of its own.
    QImage Compose(const TableScene &scene) const;
    // Whether the picture has the size of a scene's area at its ratio.
    bool Fits(const TableScene &scene) const;
    // Whether the picture shows exactly a pass of scene.
    bool Shows(const TableScene &scene) const { return screenMatchesLastPass && lastPass == scene; }

    // A full pass of scene into the picture: only the cards that changed
    // when nothing else did, else every pixel.
    void Pass(const TableScene &scene);
    // The places a pass of scene would change, a logical pixel more all
    // round; empty when it may change anything.
    QRegion Damage(const TableScene &scene) const;

    // Paints area (logical pixels) as a pass of scene would, leaving the
    // rest of the picture, drawings over it included, as it is.
    void Patch(const TableScene &scene, const QRect &area);

    // Draws over the picture outside a pass (a full pass first when the
    // picture does not fit the scene); words are the lines it paints, if any.
    void DrawOver(const TableScene &scene, const std::function<void(QPainter &)> &draw, const PaintedLines &words);
    // A pass straight over the picture covered what was drawn there before.
    void ForgetDrawnWords() { drawnWords.clear(); }
    // The words on the table now: those drawn over the last pass, then the
    // pass's own (the clock).
    PaintedLines Words() const;

private:
    const TImageList &images;
    QImage screen;
    TableScene lastPass;
    bool screenMatchesLastPass = false;   // nothing drawn over it since
    PaintedLines drawnWords;

    void ComposeInto(QImage &image, const TableScene &scene) const;
    // The places whose pictures differ between the screen and a pass of
    // scene when nothing else differs; empty when anything else may.
    std::vector<int> PlacesChangedFor(const TableScene &scene) const;
};
