#pragma once

#include "CardImages.h"
#include "TableGeometry.h"

#include <QFont>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

#include <array>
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
    std::array<int, Places::Count> Pictures{};   // the picture on each place, the deck's included
    const TPicture *Tile = nullptr;      // the tile over the table; null: plain green
    QString Clock;                       // the clock's text; empty: no clock
    int FocusRing = -1;                  // the place the keyboard is on; -1: no ring
    int Picked = -1;                     // the place of the picked card, shown; -1: none
    QSize Size;                          // the client area, logical pixels
    qreal Ratio = 1.0;                   // device pixels per logical pixel

    bool operator==(const TableScene &) const = default;
};

// A line of words painted on the table: its font, the top-left corner of
// its first character cell, and its text.
struct PaintedLine {
    QFont Font;
    QPoint At;
    QString Text;
    bool operator==(const PaintedLine &) const = default;
};
using PaintedLines = std::vector<PaintedLine>;

// The words of a pass that change: the clock, when it is on.
PaintedLines SceneWords(const TableScene &scene);

// Paints a whole pass of the table; only the pictures of the image list and
// the tiles are read besides the scene.
void PaintScene(QPainter &canvas, const TableScene &scene, const TImageList &images);

// Covers the scene's area with copies of its tile (nothing without one).
void TileScene(QPainter &canvas, const TableScene &scene);

// Draws a text with the top-left corner of its first character cell at
// (x, y), over no background box.
void TextOut(QPainter &canvas, int x, int y, const QString &text);
// Draws lines of words in white.
void PaintLines(QPainter &canvas, const PaintedLines &lines);

// The box of each character of a painted line, in the table's pixels.
QRect CharacterBox(const PaintedLine &line, int index);
