// Noise, colour helpers and the card frame.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace art {

namespace {

// Each xor-shift and each multiplication by an odd constant is reversible modulo 2^32, so
// different inputs never give the same result; zero maps to zero.
std::uint32_t mixBits(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// A period of zero or less turns tiling off. C++ remainders keep the sign of i, so with period 8,
// index -1 gives -1 and is lifted to 7.
int wrapIndex(int i, int period)
{
    if (period <= 0)
        return i;
    const int m = i % period;
    return m < 0 ? m + period : m;
}

double fade(double t) { return t * t * (3.0 - 2.0 * t); }

} // namespace

double hashUnit(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = mixBits(std::uint32_t(x) * 0x9E3779B1U ^ mixBits(std::uint32_t(y) + 0x632BE5ABU) ^ seed * 0x85EBCA77U);
    // Keeping the top 24 bits and dividing by 2^24 gives a value from 0 up to but not including 1.
    return double(h >> 8) / double(1U << 24);
}

double valueNoise(double x, double y, int period, std::uint32_t seed)
{
    // floor, unlike a plain cast, rounds negatives down: x = -0.5 lies in cell -1 with fraction
    // 0.5, so the noise stays continuous across zero.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = fade(x - fx), ty = fade(y - fy);
    // The right neighbour is wrapped too: with period 4, cell 3 blends towards column 0, which
    // makes the tile join up.
    const int x0 = wrapIndex(ix, period), x1 = wrapIndex(ix + 1, period);
    const int y0 = wrapIndex(iy, period), y1 = wrapIndex(iy + 1, period);
    const double a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    const double c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Needs at least one octave, since the sum is divided by the total amplitude (0.875 for three
// octaves) to stay within 0 to 1.
double fbm(double x, double y, int period, int octaves, std::uint32_t seed)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, period, seed + std::uint32_t(o) * 101U);
        norm += amp;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so every octave repeats over the same
        // distance in the caller's units.
        if (period > 0)
            period *= 2;
        amp *= 0.5;
    }
    return sum / norm;
}

// Both ends are inclusive: rows 0 to 95 split into 0-47 on a second thread and 48-95 on the
// caller's. paintRow therefore runs concurrently and must not change state shared between rows.
void forEachRow(int first, int last, const std::function<void(int)> &paintRow)
{
    const int middle = first + (last - first + 1) / 2;
    auto upper = std::async(std::launch::async, [&] {
        for (int y = first; y < middle; ++y)
            paintRow(y);
    });
    for (int y = middle; y <= last; ++y)
        paintRow(y);
    // Waits for the other half and rethrows any exception from it.
    upper.get();
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The edges must differ. With e0 above e1 the ramp falls instead of rising.
double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    t = clamp01(t);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor shade(const QColor &c, double factor)
{
    auto ch = [factor](int v) { return std::clamp(int(std::lround(v * factor)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()), c.alpha());
}

const QColor &cardRed()
{
    static const QColor c(255, 0, 0);
    return c;
}

const QColor &cardBlack()
{
    static const QColor c(0, 0, 0);
    return c;
}

QColor outlineColour(int index)
{
    if (index < Images::FaceCount) {
        const int suit = index / RankCount, rank = index % RankCount;
        // Only the ace and the ranks from ten up in red suits get a red outline; other indices,
        // including those past the faces, get black.
        const bool plain = rank == Ace || rank >= Ten;
        if (Images::IsRedSuit(suit) && plain)
            return cardRed();
    }
    return cardBlack();
}

PixelGrid::PixelGrid(QSize logical, double scale)
    : PixelGrid(logical, scale,
                QSize(int(std::lround(logical.width() * scale)), int(std::lround(logical.height() * scale))))
{
}

PixelGrid::PixelGrid(QSize logical, double scale, QSize device) : m_logical(logical), m_scale(scale), m_device(device)
{
}

// Edges in the far half are measured back from the far side, so opposite borders come out equally
// thick. At scale 1.5, 96 rows make 144 pixels: edge 1 is 2 and edge 95 is 144 - 2 = 142, whereas
// rounding 142.5 directly would leave a one-pixel bottom row.
int PixelGrid::edge(int k, int logical, int device) const
{
    if (2 * k <= logical)
        return int(std::lround(k * m_scale));
    return device - int(std::lround((logical - k) * m_scale));
}

QRect PixelGrid::cells(const QRect &logical) const
{
    // QRect's right and bottom are inclusive, so each block ends one pixel before the next cell's
    // edge, leaving neither gap nor overlap.
    return QRect(QPoint(edgeX(logical.left()), edgeY(logical.top())),
                 QPoint(edgeX(logical.right() + 1) - 1, edgeY(logical.bottom() + 1) - 1));
}

PixelGrid cardGrid(double scale)
{
    return PixelGrid(QSize(CardWidth, CardHeight), scale);
}

// Writes raw QRgb values, so the image must use a 32-bit format. Cells outside the image are
// clipped.
void fillCells(QImage &img, const PixelGrid &grid, const QRect &cells, QRgb colour)
{
    const QRect device = grid.cells(cells).intersected(img.rect());
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        std::fill(line + device.left(), line + device.right() + 1, colour);
    }
}

void putCell(QImage &img, double scale, int x, int y, QRgb colour)
{
    fillCells(img, cardGrid(scale), QRect(x, y, 1, 1), colour);
}

void drawFrame(QImage &img, double scale, const QColor &outline)
{
    // The frame is laid out on the 71 x 96 grid; at larger scales every grid
    // pixel becomes a block of whole device pixels, so the design stays the
    // same and its lines stay sharp.
    const PixelGrid grid = cardGrid(scale);
    const QRgb ink = outline.rgb(), white = qRgb(255, 255, 255);
    for (int y = 0; y < CardHeight; ++y) {
        for (int x = 0; x < CardWidth; ++x) {
            // Distances to the nearest side let one set of tests serve all four corners and edges.
            const int mx = std::min(x, CardWidth - 1 - x), my = std::min(y, CardHeight - 1 - y);
            if (mx >= 2 && my >= 2)
                continue; // inside: the picture itself
            // Takes three cells per corner, and must precede the border test, which would
            // otherwise ink them.
            if (mx + my <= 1)
                fillCells(img, grid, QRect(x, y, 1, 1), white); // the cut corner
            else if (mx == 1 && my == 1)
                fillCells(img, grid, QRect(x, y, 1, 1), ink); // the diagonal step
            else if (mx == 0 || my == 0)
                fillCells(img, grid, QRect(x, y, 1, 1), ink);
            else
                fillCells(img, grid, QRect(x, y, 1, 1), white); // the margin
        }
    }
}

} // namespace art
