#pragma once

#include "CardImages.h"

#include <QImage>
#include <QString>

#include <array>

class QPainter;

// The 42 pictures of the table: 36 card faces, then the used-up deck, the
// empty pile and the card back of the classic look (36..38) and of the
// alternative look (39..41). Each is 71 x 96 and drawn whole and opaque.
class TImageList {
public:
    static constexpr int Count = zalmer::Images::Count;

    TImageList();

    // Draws image i with its top-left pixel at (x, y); on a device of pixel
    // ratio 2 the sharp twice-as-large picture takes the same logical place.
    void Draw(QPainter &canvas, int x, int y, int index) const;

    const QImage &Image(int index, qreal devicePixelRatio = 1.0) const;

private:
    std::array<QImage, Count> normal;
    mutable std::array<QImage, Count> sharp;   // loaded on first use
};

// Loads a picture of the program's own resources by name (":/NAME.png",
// and ":/NAME@2x.png" for sharp screens); throws when it is missing.
QImage LoadBitmapResource(const QString &name, qreal devicePixelRatio = 1.0);
