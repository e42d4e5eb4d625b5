// Shared pieces of the artwork generator.
//
// Every picture of the game is drawn here from paths and pixels: no fonts,
// no files read, no clock or system randomness, so every build on every
// machine writes the same images.
#pragma once

#include "CardImages.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// ---------------------------------------------------------------- randomness

// xorshift64* with a fixed seed: the only source of "randomness" we use.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull)
    {
        for (int i = 0; i < 4; ++i)
            next();
    }
    std::uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // uniform in [0, 1)
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

// Hash of a lattice point, in [0, 1).
double hashUnit(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1]. With period > 0 the lattice wraps every
// `period` cells, so noise sampled over [0, period) tiles seamlessly.
double valueNoise(double x, double y, int period, std::uint32_t seed);

// Sum of octaves of valueNoise, each octave twice the frequency (and period)
// of the previous one; result roughly in [0, 1].
double fbm(double x, double y, int period, int octaves, std::uint32_t seed);

// --------------------------------------------------------------- colour help

QColor mix(const QColor &a, const QColor &b, double t);
QColor shade(const QColor &c, double factor); // factor > 1 lightens
double clamp01(double v);
double smoothstep(double e0, double e1, double x);

// Calls paintRow(y) for the rows first to last, half of them on a second
// thread. Only for pictures whose every pixel depends on its place alone
// (the stone walls), so that the result is the one a single thread gives;
// take the image's line pointers before, from this thread.
void forEachRow(int first, int last, const std::function<void(int)> &paintRow);

// ---------------------------------------------------------------- the cards

// Suits, ranks, the card size and the image indices come from the card model,
// so the pictures and the game cannot disagree about them.
using zalmer::CardHeight;
using zalmer::CardWidth;
using zalmer::RankCount;
using zalmer::SuitCount;
using zalmer::Clubs;
using zalmer::Spades;
using zalmer::Diamonds;
using zalmer::Hearts;
using zalmer::Ace;
using zalmer::King;
using zalmer::Queen;
using zalmer::Jack;
using zalmer::Ten;
using zalmer::Nine;
using zalmer::Eight;
using zalmer::Seven;
using zalmer::Six;
namespace Images = zalmer::Images;

const QColor &cardRed();   // (255, 0, 0)
const QColor &cardBlack(); // (0, 0, 0)

// Colour of the one-pixel outline of image `index`.
QColor outlineColour(int index);

// Where the logical pixels of a picture fall on its device pixels at a
// scale: logical pixel k covers the device pixels from edge(k) up to
// edge(k + 1). The first half is counted from the start, the second from the
// end, so a border is as wide on one side as on the other; at a whole scale
// every logical pixel is a block of scale x scale device pixels.
class PixelGrid {
public:
    PixelGrid(QSize logical, double scale);   // the device size rounded
    PixelGrid(QSize logical, double scale, QSize device);
    double scale() const { return m_scale; }
    QSize device() const { return m_device; }
    // The device pixels of the logical rectangle.
    QRect cells(const QRect &logical) const;
    QRect cell(int x, int y) const { return cells(QRect(x, y, 1, 1)); }
    int edgeX(int x) const { return edge(x, m_logical.width(), m_device.width()); }
    int edgeY(int y) const { return edge(y, m_logical.height(), m_device.height()); }

private:
    int edge(int k, int logical, int device) const;
    QSize m_logical;
    double m_scale;
    QSize m_device;
};

// The grid of a card image at that scale: 71 x 96 logical pixels.
PixelGrid cardGrid(double scale);

// Draws image `index` at `scale` (1 or 2 for the stored pictures, any scale
// from 1 up for a screen of that pixel ratio): cardGrid(scale).device()
// pixels, opaque.
QImage drawImage(int index, double scale);

// Paints the outline, cut corners and white margin over a card image.
void drawFrame(QImage &img, double scale, const QColor &outline);

// Fills the device pixels of logical rectangle `cells` of an RGB32 image.
void fillCells(QImage &img, const PixelGrid &grid, const QRect &cells, QRgb colour);
// Sets one logical pixel of a card image (a scale x scale block at a whole
// scale).
void putCell(QImage &img, double scale, int x, int y, QRgb colour);

// -------------------------------------------------------- signs and indices

// Suit sign of about 1 x 1 around the origin, point or stem downwards.
QPainterPath suitPath(int suit);

// Paints the rank index and small suit sign at the top-left corner, and the
// same pair turned upside down at the bottom-right. Call with no painter
// active on the image.
void drawIndices(QImage &img, double scale, int suit, int rank);

// Paints the small suit sign of the corner index with its top-left corner at
// logical (x, y): the pixel glyph at scale 1, the filled path above that.
void drawSmallSuit(QImage &img, double scale, int suit, int x, int y);

// Paints a suit sign centred at `centre`, `height` tall, optionally upside down.
void drawSuit(QPainter &p, int suit, QPointF centre, double height, bool upsideDown,
              const QColor &colour);

void drawPips(QPainter &p, int suit, int rank);
void drawAce(QPainter &p, int suit);
// Paints the framed, double-ended figure of a King, Queen or Jack into the
// picture area of a card image. Call with no painter active on the image.
void drawCourt(QImage &img, double scale, int suit, int rank);

// ------------------------------------------------------- the other pictures

void drawSpecial(QImage &img, int index, double scale);

// A wall of rounded stone blocks. With wrap > 0 (a multiple of 32) the wall
// is laid on a torus of wrap x wrap logical pixels, so tiles of it join
// without seams.
struct StoneStyle {
    double courseMin = 14, courseMax = 22;   // block heights
    double blockMin = 18, blockMax = 34;     // block widths
    double joint = 1.3;                      // half width of the joints
    double round = 5.0;                      // how far the rounding reaches in
    std::vector<QColor> stones;              // block colours to choose from
    QColor jointColour = QColor(58, 42, 30);
    double roughness = 0.22;                 // strength of the surface noise
};
class StoneWall {
public:
    StoneWall(const StoneStyle &style, double width, double height, int wrap, std::uint32_t seed);
    // Colour at a logical position; pixel (x, y) of an image drawn at scale s
    // samples ((x + 0.5) / s, (y + 0.5) / s).
    QColor at(double x, double y) const;

private:
    struct Block {
        QPointF centre;
        QColor colour;
        double grain;
    };
    double edgeDistance(double x, double y, int *which) const;
    QPointF wrapDelta(QPointF d) const;

    StoneStyle m_style;
    std::vector<Block> m_blocks;
    int m_wrap;
    std::uint32_t m_seed;
};

// The stones and joints of the alternative look's wall, shared by the
// background tile and the close-up of its empty pile.
extern const std::vector<QColor> WallStones;
extern const QColor WallJoints;

// The background tile: 128 x 128 (times scale, rounded), 8 bits per pixel
// with palette. Where 128 x scale is whole, copies of it join without seams.
QImage drawTile(double scale);
// Reduces an RGB image to at most 256 colours without dithering (so seams and
// edges stay exactly as drawn).
QImage toIndexed8(const QImage &rgb);

// The About picture: 145 x 194 (times scale, rounded up), RGB888. At 1 and
// 2 the stored pictures; the game draws it for other ratios at run time.
QImage drawAbout(double scale);
// The sea view with the island fortress, filling `rect` (logical units).
struct SeaScene {
    double horizon = 0.5;      // fraction of the height
    double islandX = 0.5;      // centre of the fortress, fraction of the width
    double islandWidth = 0.5;  // fraction of the width
    double waves = 1.0;        // how much white water
    bool boats = false;
    bool darkSky = false;
    double fortressWidth = 0.7; // fraction of the island's width
    double outline = 0.22;      // width of the fortress's outline
    std::uint32_t seed = 1;
};
void drawSeaScene(QImage &img, double scale, const QRectF &rect, const SeaScene &scene);

// The application icon, drawn as vectors for each size.
QImage drawIcon(int size);

// The sheet with all pictures, for people to look at: the images of the list,
// the background tile repeated 3 x 3, the About picture and the icons.
struct SheetParts {
    std::vector<QImage> images;
    QImage tile;
    QImage about;
    std::vector<QImage> icons;
};
QImage drawContactSheet(const SheetParts &parts, int scale);

// Sizes of the application icon.
constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};

} // namespace art
