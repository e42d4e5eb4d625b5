#pragma once

#include "CardImages.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <future>
#include <span>

class QPainter;
class QRect;

// One opaque picture in its ordinary form and, for sharp screens, its form
// of twice the pixels. Drawn where the painter maps logical pixels onto
// device pixels by a plain scale (the table's case), it is copied device
// pixel for device pixel: at ratio 1 the ordinary picture, at ratio 2 the
// sharp one, at any other ratio above 1 the picture drawn afresh for that
// ratio by the code that drew the stored forms, and kept until another ratio
// asks. A picture with no drawing code (a resource the artwork does not
// know) is scaled smoothly instead. A picture named after a resource reads
// each form on first use; a missing sharp form leaves the ordinary one to
// serve sharp screens too.
class TPicture {
public:
    // Draws the picture for a pixel ratio: its device pixels.
    using Drawing = std::function<QImage(qreal devicePixelRatio)>;

    TPicture() = default;
    // ":/NAME.png" and ":/NAME@2x.png"; the drawing code of the artwork
    // that made them serves the other ratios.
    explicit TPicture(const QString &resourceName);
    // The ordinary form already read; the sharp one is read on first use.
    TPicture(const QString &resourceName, const QImage &normal);
    TPicture(const QImage &normal, const QImage &sharp, Drawing drawing = {});
    TPicture(const TPicture &) = delete;
    TPicture &operator=(const TPicture &) = delete;
    TPicture(TPicture &&) noexcept = default;
    TPicture &operator=(TPicture &&) noexcept = default;

    bool isNull() const { return Normal().isNull(); }
    // The form for a device of that pixel ratio: the sharp one above 1.
    const QImage &Image(qreal devicePixelRatio = 1.0) const;
    // The device pixels copied onto a device of that pixel ratio: the
    // ordinary form at 1, the sharp one at 2, otherwise the picture made
    // for that ratio (and kept).
    const QImage &DevicePixels(qreal devicePixelRatio) const;

    // Draws the picture with its top-left pixel at (x, y).
    void Draw(QPainter &canvas, int x, int y) const;
    // Covers area with copies of the picture side by side, the first at its
    // top-left; the last row and column may reach past it by less than one
    // picture (the device clips them).
    void Tile(QPainter &canvas, const QRect &area) const;

private:
    struct Placement;
    const QImage &Normal() const;
    const QImage &Sharp() const;   // null when there is none
    QSize LogicalSize(qreal devicePixelRatio) const;
    QImage MadeFor(qreal scale) const;
    Placement PlaceOn(const QPainter &canvas) const;

    QString resourceName;
    Drawing drawing;               // null: scaled from the stored forms
    mutable QImage normal;
    mutable QImage sharp;          // device pixel ratio 2
    mutable QImage sharpPixels;    // the same pixels seen at ratio 1, to copy 1:1
    mutable bool sharpTried = false;
    mutable QImage scaled;         // for scaledFor, a ratio neither form has
    mutable qreal scaledFor = 0.0;
};

// The 42 pictures of the table: 36 card faces, then the used-up deck, the
// empty pile and the card back of the classic look (36..38) and of the
// alternative look (39..41). Each is 71 x 96 and drawn whole and opaque.
// Each is read from the resources on first use: a table shows 13 of them.
class TImageList {
public:
    static constexpr int Count = zalmer::Images::Count;

    TImageList();
    ~TImageList();

    // Reads (or, at a fractional ratio, draws) the pictures of those indices
    // for that pixel ratio on another thread, while this one goes on
    // (showing the window, say); the first use of any picture waits for it.
    void Preload(std::span<const int> indices, qreal devicePixelRatio);

    // Draws image i with its top-left pixel at (x, y); on a device of pixel
    // ratio 2 the sharp twice-as-large picture takes the same logical place.
    void Draw(QPainter &canvas, int x, int y, int index) const;

    const QImage &Image(int index, qreal devicePixelRatio = 1.0) const;

    // Waits for the preloading thread of every list and joins it: a library
    // that ends the process (Xlib's exit when the display is gone) must not
    // tear down what that thread still reads. Called on the thread that
    // runs the program's windows.
    static void StopPreloading();

private:
    void JoinPreloading() const;

    const TPicture &Picture(int index) const;

    std::array<TPicture, Count> pictures;
    mutable std::future<void> preloading;
};

// Loads a picture of the program's own resources by name (":/NAME.png",
// and ":/NAME@2x.png" for sharp screens); throws when it is missing.
QImage LoadBitmapResource(const QString &name, qreal devicePixelRatio = 1.0);
