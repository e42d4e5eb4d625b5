// Kings, Queens and Jacks: twelve figures, each double-ended in a frame.
//
// A figure is a set of flat-coloured regions filled on the pixel grid without
// anti-aliasing; a black outline one logical pixel wide is then laid wherever
// two regions meet, and eyes, mouths and ornaments are set pixel by pixel. So
// every line sits on whole device pixels at every scale, and a picture holds only a
// dozen colours. The upper half is drawn once and repeated turned by 180
// degrees; each suit's King, Queen and Jack has its own headwear, held object,
// pose and costume colours.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

namespace {

// ------------------------------------------------------------- the palette

enum Tone : std::uint8_t { Paper, Red, Yellow, Black, White, Skin, SkinShade, Steel, Gold, Pink, Lip };

QRgb rgbOf(Tone tone)
{
    switch (tone) {
    case Paper:
    case White:
        return qRgb(255, 255, 255);
    case Red:
        return qRgb(214, 0, 0);
    case Yellow:
        return qRgb(255, 204, 0);
    case Black:
        return qRgb(0, 0, 0);
    case Skin:
        return qRgb(255, 224, 189);
    case SkinShade:
        return qRgb(222, 150, 110);
    case Steel:
        return qRgb(178, 188, 198);
    case Gold:
        return qRgb(196, 130, 0);
    case Pink:
        return qRgb(255, 160, 150);
    case Lip:
        return qRgb(190, 0, 0);
    }
    return qRgb(255, 255, 255);
}

// The frame around the figures, in card pixels, and the figure's middle
// column inside it.
constexpr int FrameX = 12, FrameY = 8, FrameW = 47, FrameH = 80;
// The line between the halves falls by this much from right to left.
constexpr double CutRise = 6.0;

// ------------------------------------------------------------- the canvas

// Regions are painted as numbers into an id image; each number knows its tone
// and whether it takes part in outlining.
class Canvas {
public:
    explicit Canvas(const PixelGrid &grid)
        : m_scale(grid.scale()), m_line(std::max(1, int(std::lround(grid.scale())))),
          m_ids(grid.device(), QImage::Format_RGB32)
    {
        m_ids.fill(qRgb(0, 0, 0));
        m_regions.push_back({Paper, true});
    }

    void fill(const QPainterPath &path, Tone tone, bool outlined = true)
    {
        const int id = int(m_regions.size());
        m_regions.push_back({tone, outlined});
        QPainter p(&m_ids);
        p.scale(m_scale, m_scale);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(qRgb(id >> 8, id & 0xff, 0)));
        p.drawPath(path);
    }
    void rect(double x, double y, double w, double h, Tone tone, bool outlined = true)
    {
        QPainterPath path;
        path.addRect(x, y, w, h);
        fill(path, tone, outlined);
    }
    void ellipse(QPointF centre, double rx, double ry, Tone tone, bool outlined = true)
    {
        QPainterPath path;
        path.addEllipse(centre, rx, ry);
        fill(path, tone, outlined);
    }

    // The regions in their tones, with the outline laid on the upper and left
    // side of every border between two outlined regions, one logical pixel
    // wide rounded to whole device pixels.
    QImage render() const
    {
        QImage out(m_ids.size(), QImage::Format_RGB32);
        const int w = m_ids.width(), h = m_ids.height(), s = m_line;
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int id = idAt(x, y);
                const Region &r = m_regions[std::size_t(id)];
                bool edge = false;
                if (r.outlined) {
                    edge = (x + s < w && differs(id, idAt(x + s, y))) || (y + s < h && differs(id, idAt(x, y + s)));
                }
                line[x] = edge ? qRgb(0, 0, 0) : rgbOf(r.tone);
            }
        }
        return out;
    }

private:
    struct Region {
        Tone tone;
        bool outlined;
    };
    int idAt(int x, int y) const
    {
        const QRgb c = m_ids.pixel(x, y);
        return qRed(c) << 8 | qGreen(c);
    }
    bool differs(int a, int b) const { return a != b && m_regions[std::size_t(b)].outlined; }

    double m_scale;
    int m_line;   // device pixels of an outline
    QImage m_ids;
    std::vector<Region> m_regions;
};

// Ornaments set on the rendered regions: whole logical pixels in one tone.
class Pixels {
public:
    Pixels(QImage &img, const PixelGrid &grid) : m_img(img), m_grid(grid) {}
    void set(int x, int y, int w, int h, Tone tone) { fillCells(m_img, m_grid, QRect(x, y, w, h), rgbOf(tone)); }
    // Where a logical pixel is more than one device pixel wide, it gets one
    // more device pixel of detail: the second of its first row.
    void fine(int x, int y, Tone tone)
    {
        const QRect cell = m_grid.cell(x, y);
        if (cell.width() > 1)
            m_img.setPixel(cell.left() + 1, cell.top(), rgbOf(tone));
    }

private:
    QImage &m_img;
    const PixelGrid &m_grid;
};

QPainterPath poly(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : pts) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// --------------------------------------------------------- the twelve looks

enum class Head : std::uint8_t {
    BallCrown, DomeCrown, BrimmedHat, TrefoilCrown,      // Kings
    FleuronCrown, SpikedCrown, Wimple, HeartCrown,       // Queens
    Beret, TallCap, FlatCap, Hood,                       // Jacks
};
enum class Item : std::uint8_t { Orb, Sceptre, Axe, Sword, Tulip, Wand, Fan, Rose, Pike, Halberd, Dagger, Torch };
enum class Beard : std::uint8_t { None, Pointed, Forked, Round, Square };

struct Look {
    Head head;
    Item item;
    Beard beard;
    Tone hair;
    Tone tunic, panel, sleeve, cloak; // the costume, from the middle outwards
    Tone hat, trim;                   // headwear and the ornaments
    bool mirrored;                    // held object on the left
    bool handOnChest;                 // the free hand rests on the chest
};

// [rank - King][suit]: clubs, spades, diamonds, hearts.
constexpr Look Looks[3][SuitCount] = {
    {
        {Head::BallCrown, Item::Orb, Beard::Round, Yellow, Red, Black, Yellow, Black, Yellow, Yellow, false, true},
        {Head::DomeCrown, Item::Sceptre, Beard::Pointed, Black, Yellow, Red, Black, Red, Red, Red, true, false},
        {Head::BrimmedHat, Item::Axe, Beard::Square, Red, Black, Yellow, Red, Yellow, Black, Yellow, true, true},
        {Head::TrefoilCrown, Item::Sword, Beard::Forked, White, Yellow, Black, Red, Red, Yellow, Red, false, false},
    },
    {
        {Head::FleuronCrown, Item::Tulip, Beard::None, Yellow, Yellow, Red, Red, Black, Yellow, Red, false, false},
        {Head::SpikedCrown, Item::Wand, Beard::None, Black, Red, Yellow, Yellow, Red, Yellow, Black, true, true},
        {Head::Wimple, Item::Fan, Beard::None, Yellow, Black, Red, Red, Yellow, Yellow, Red, true, false},
        {Head::HeartCrown, Item::Rose, Beard::None, Red, Red, Yellow, Black, Yellow, Yellow, Black, false, true},
    },
    {
        {Head::Beret, Item::Pike, Beard::None, Black, Yellow, Black, Red, Red, Red, Yellow, false, true},
        {Head::TallCap, Item::Halberd, Beard::None, Yellow, Black, Yellow, Yellow, Red, Yellow, Red, true, false},
        {Head::FlatCap, Item::Dagger, Beard::None, Black, Red, Yellow, Yellow, Black, Black, Red, false, false},
        {Head::Hood, Item::Torch, Beard::None, Yellow, Yellow, Red, Black, Yellow, Red, Black, true, true},
    },
};

// ------------------------------------------------------------- the body

// Where the raised hand holds the object; the object's shaft is three
// columns wide around ItemX.
constexpr int HandX = 35, HandY = 27, ItemX = 37;

void drawBody(Canvas &c, const Look &look)
{
    c.fill(poly({{4, 46}, {4, 32}, {8, 27}, {15, 24}, {32, 24}, {39, 27}, {43, 32}, {43, 46}}), look.cloak);
    c.fill(poly({{14, 25}, {33, 25}, {36, 46}, {11, 46}}), look.tunic);
    c.fill(poly({{20, 25}, {27, 25}, {29, 46}, {18, 46}}), look.panel);
    if (look.handOnChest) {
        // Upper arm down the side, forearm across the chest.
        c.fill(poly({{8, 27}, {15, 25}, {16, 31}, {22, 31}, {22, 36}, {9, 36}}), look.sleeve);
    } else {
        c.fill(poly({{8, 27}, {15, 25}, {16, 46}, {7, 46}}), look.sleeve);
    }
    // The raised arm, bent at the elbow.
    c.fill(poly({{31, 24}, {37, 25}, {42, 29}, {42, 37}, {38, 40}, {34, 40}, {34, 32}}), look.sleeve);
    c.rect(35, 31, 6, 2, White);
}

void drawHand(Canvas &c, int x, int y) { c.rect(x, y, 6, 4, Skin); }

void drawCollar(Canvas &c, const Look &look, int rank)
{
    switch (rank) {
    case King:
        // An ermine cape over the shoulders.
        c.fill(poly({{12, 24}, {35, 24}, {37, 29}, {10, 29}}), White);
        break;
    case Queen:
        c.fill(poly({{17, 23}, {30, 23}, {29, 29}, {18, 29}}), White);
        break;
    default:
        c.fill(poly({{15, 23}, {32, 23}, {30, 27}, {17, 27}}), look.trim);
        break;
    }
}

void drawHair(Canvas &c, const Look &look, int rank)
{
    if (look.head == Head::Wimple || look.head == Head::Hood)
        return;
    QPainterPath hair;
    if (rank == King)
        hair.addRoundedRect(QRectF(15, 8, 18, 20), 4, 4);
    else if (rank == Queen)
        hair = poly({{17, 8}, {31, 8}, {34, 14}, {35, 32}, {29, 30}, {18, 30}, {12, 32}, {13, 14}});
    else
        hair.addRoundedRect(QRectF(16, 8, 16, 15), 3, 3);
    c.fill(hair, look.hair);
}

void drawFace(Canvas &c)
{
    QPainterPath face;
    face.moveTo(18, 10);
    face.lineTo(30, 10);
    face.lineTo(30, 19);
    face.cubicTo(30, 23, 27, 24.5, 24, 24.5);
    face.cubicTo(21, 24.5, 18, 23, 18, 19);
    face.closeSubpath();
    c.fill(face, Skin);
}

void drawBeard(Canvas &c, const Look &look)
{
    switch (look.beard) {
    case Beard::None:
        return;
    case Beard::Pointed:
        c.fill(poly({{17, 16}, {19, 16}, {19, 20}, {29, 20}, {29, 16}, {31, 16}, {31, 24}, {24, 32}, {17, 24}}),
               look.hair);
        return;
    case Beard::Forked:
        c.fill(poly({{17, 16}, {19, 16}, {19, 20}, {29, 20}, {29, 16}, {31, 16}, {31, 25}, {27, 31}, {24, 27},
                     {21, 31}, {17, 25}}),
               look.hair);
        return;
    case Beard::Round: {
        QPainterPath beard;
        beard.moveTo(17, 16);
        beard.lineTo(19, 16);
        beard.lineTo(19, 20);
        beard.lineTo(29, 20);
        beard.lineTo(29, 16);
        beard.lineTo(31, 16);
        beard.cubicTo(32, 26, 28, 30, 24, 30);
        beard.cubicTo(20, 30, 16, 26, 17, 16);
        beard.closeSubpath();
        c.fill(beard, look.hair);
        return;
    }
    case Beard::Square:
        c.fill(poly({{17, 16}, {19, 16}, {19, 20}, {29, 20}, {29, 16}, {31, 16}, {31, 29}, {17, 29}}), look.hair);
        return;
    }
}

// ------------------------------------------------------------- headwear

void drawHead(Canvas &c, const Look &look)
{
    switch (look.head) {
    case Head::BallCrown:
        c.fill(poly({{17, 12}, {17, 4}, {20.5, 7}, {24, 3}, {27.5, 7}, {31, 4}, {31, 12}}), look.hat);
        for (double x : {17.0, 24.0, 31.0})
            c.ellipse(QPointF(x, 3), 1.6, 1.6, look.hat);
        c.rect(16, 9, 16, 4, look.hat);
        return;
    case Head::DomeCrown:
        c.ellipse(QPointF(24, 8), 7, 5.5, look.trim);
        c.rect(23, 1, 2, 4, Yellow);
        c.rect(21, 2, 6, 1, Yellow);
        c.rect(16, 9, 16, 4, Yellow);
        return;
    case Head::BrimmedHat:
        c.fill(poly({{19, 10}, {20, 2}, {28, 2}, {29, 10}}), look.trim);
        c.rect(13, 9, 22, 3, look.hat);
        return;
    case Head::TrefoilCrown:
        for (double x : {18.0, 24.0, 30.0}) {
            c.ellipse(QPointF(x, 5), 2.6, 2.6, look.hat);
            c.rect(x - 1, 5, 2, 5, look.hat, false);
        }
        c.rect(16, 8, 16, 5, look.hat);
        return;
    case Head::FleuronCrown:
        for (double x : {19.5, 24.0, 28.5})
            c.ellipse(QPointF(x, 6), 2, 2.4, look.hat);
        c.rect(17, 8, 14, 4, look.hat);
        return;
    case Head::SpikedCrown:
        c.fill(poly({{17, 12}, {17, 2}, {19.5, 7}, {22, 1}, {24, 6}, {26, 1}, {28.5, 7}, {31, 2}, {31, 12}}), look.hat);
        return;
    case Head::Wimple:
        c.fill(poly({{15, 7}, {33, 7}, {35, 31}, {13, 31}}), White);
        c.fill(poly({{18, 10}, {18, 5}, {21, 7}, {24, 4}, {27, 7}, {30, 5}, {30, 10}}), look.hat);
        return;
    case Head::HeartCrown:
        for (double x : {18.5, 29.5}) {
            c.ellipse(QPointF(x, 6), 1.8, 1.8, look.hat);
            c.rect(x - 1, 6, 2, 4, look.hat, false);
        }
        c.fill(poly({{21, 4}, {24, 1}, {27, 4}, {27, 9}, {21, 9}}), look.hat);
        c.rect(16, 8, 16, 5, look.hat);
        return;
    case Head::Beret:
        c.fill(poly({{18, 6}, {12, 2}, {10, 3}, {16, 9}}), White);
        c.ellipse(QPointF(25, 7), 10, 4.5, look.hat);
        c.rect(17, 9, 14, 3, Black);
        return;
    case Head::TallCap:
        c.fill(poly({{18, 10}, {21, 2}, {27, 1}, {30, 10}}), look.hat);
        c.rect(17, 9, 14, 3, look.trim);
        return;
    case Head::FlatCap:
        c.ellipse(QPointF(24, 6), 9, 4, look.hat);
        c.rect(14, 9, 20, 3, look.trim);
        return;
    case Head::Hood:
        c.fill(poly({{16, 3}, {32, 3}, {36, 12}, {37, 31}, {11, 31}, {12, 12}}), look.hat);
        return;
    }
}

// Headwear that comes in front of the face: the hood's opening is cut by
// drawing the face after it, the rest sits on the forehead.
bool headBehindFace(Head head) { return head == Head::Hood || head == Head::Wimple; }

// ------------------------------------------------------------- held objects

void drawItem(Canvas &c, const Look &look)
{
    const int x = ItemX;
    switch (look.item) {
    case Item::Orb:
        c.rect(x, 10, 3, 6, Yellow);
        c.rect(x - 2, 11, 7, 2, Yellow);
        c.ellipse(QPointF(x + 1.5, 21.5), 5, 5, Yellow);
        c.rect(x - 3, 20, 10, 2, Red);
        break;
    case Item::Sceptre:
        c.rect(x, 9, 3, 30, Gold);
        c.fill(poly({{x + 1.5, 1}, {x + 4, 5}, {x + 1.5, 9}, {x - 1, 5}}), Yellow);
        c.fill(poly({{x - 3, 4}, {x - 1, 7}, {x, 9}, {x - 3, 8}}), Yellow);
        c.fill(poly({{x + 6, 4}, {x + 4, 7}, {x + 3, 9}, {x + 6, 8}}), Yellow);
        c.rect(x - 2, 9, 7, 2, Red);
        break;
    case Item::Axe:
        c.rect(x, 3, 3, 38, Gold);
        c.fill(poly({{x + 3, 4}, {x + 8, 2}, {x + 8, 14}, {x + 3, 11}}), Steel);
        c.fill(poly({{x, 4}, {x + 1.5, 1}, {x + 3, 4}}), Steel);
        break;
    case Item::Sword:
        c.fill(poly({{x, 25}, {x, 5}, {x + 1.5, 1}, {x + 3, 5}, {x + 3, 25}}), Steel);
        c.rect(x - 4, 24, 11, 2, Yellow);
        c.rect(x, 31, 3, 4, Yellow);
        break;
    case Item::Tulip:
        c.rect(x + 1, 15, 2, 13, Black);
        c.fill(poly({{x + 3, 23}, {x + 7, 17}, {x + 7, 20}, {x + 3, 25}}), Black);
        c.fill(poly({{x - 2, 7}, {x, 10}, {x + 1.5, 6}, {x + 3, 10}, {x + 5, 7}, {x + 5, 12}, {x + 1.5, 16}, {x - 2, 12}}),
               Red);
        break;
    case Item::Wand:
        c.rect(x, 8, 3, 32, Yellow);
        c.ellipse(QPointF(x + 1.5, 5), 3, 3, Red);
        break;
    case Item::Fan: {
        const QPointF at(x + 1.5, 29);
        for (int k = 0; k < 5; ++k) {
            QPainterPath wedge;
            wedge.moveTo(at);
            wedge.arcTo(QRectF(at.x() - 10, at.y() - 10, 20, 20), 35 + k * 22, 22);
            wedge.closeSubpath();
            c.fill(wedge, k % 2 ? Yellow : Red);
        }
        break;
    }
    case Item::Rose:
        c.rect(x + 1, 16, 2, 12, Black);
        c.fill(poly({{x + 3, 21}, {x + 7, 18}, {x + 6, 22}}), Black);
        c.fill(poly({{x + 1, 24}, {x - 3, 20}, {x - 2, 24}}), Black);
        c.ellipse(QPointF(x + 2, 12), 4.5, 4.5, Red);
        break;
    case Item::Pike:
        c.rect(x, 6, 3, 35, Gold);
        c.fill(poly({{x - 1, 7}, {x + 1.5, 1}, {x + 4, 7}}), Steel);
        c.fill(poly({{x + 3, 8}, {x + 9, 10}, {x + 6, 12}, {x + 9, 14}, {x + 3, 16}}), Red);
        break;
    case Item::Halberd:
        c.rect(x, 4, 3, 37, Gold);
        c.fill(poly({{x, 5}, {x + 1.5, 1}, {x + 3, 5}}), Steel);
        c.fill(poly({{x + 3, 6}, {x + 9, 4}, {x + 9, 14}, {x + 3, 11}}), Steel);
        c.fill(poly({{x, 7}, {x - 4, 9}, {x, 10}}), Steel);
        break;
    case Item::Dagger:
        c.fill(poly({{x, 25}, {x, 11}, {x + 1.5, 7}, {x + 3, 11}, {x + 3, 25}}), Steel);
        c.rect(x - 3, 24, 9, 2, look.trim);
        c.rect(x, 31, 3, 3, look.trim);
        break;
    case Item::Torch:
        c.fill(poly({{x - 1, 14}, {x + 4, 14}, {x + 3, 40}, {x, 40}}), Gold);
        c.fill(poly({{x - 3, 14}, {x - 2, 8}, {x, 10}, {x + 1.5, 2}, {x + 3, 9}, {x + 5, 6}, {x + 6, 14}}), Yellow);
        c.fill(poly({{x, 14}, {x + 1.5, 8}, {x + 3, 14}}), Red, false);
        break;
    }
}

// ---------------------------------------------------------------- details

void drawFeatures(Pixels &px, const Look &look, int rank)
{
    const Tone brow = look.hair == Yellow ? Gold : (look.hair == White ? Steel : Black);
    px.set(19, 14, 3, 1, rank == Queen ? Gold : brow);
    px.set(25, 14, 3, 1, rank == Queen ? Gold : brow);
    // Eyes: the white on the outer side, the pupil inside.
    px.set(20, 16, 1, 1, White);
    px.set(21, 16, 1, 1, Black);
    px.set(25, 16, 1, 1, Black);
    px.set(26, 16, 1, 1, White);
    px.set(23, 16, 1, 3, SkinShade);
    px.set(22, 18, 1, 1, SkinShade);
    if (rank == Queen) {
        px.set(19, 15, 1, 1, Black); // lashes
        px.set(27, 15, 1, 1, Black);
        px.set(22, 21, 3, 1, Red);
        px.set(23, 22, 1, 1, Lip);
    } else {
        px.set(22, 21, 3, 1, Lip);
    }
    if (look.beard == Beard::None) {
        px.set(19, 19, 2, 1, Pink);
        px.set(26, 19, 2, 1, Pink);
    }
    // Drawn larger, the pupils get a highlight.
    px.fine(21, 16, White);
    px.fine(25, 16, White);
}

void drawOrnaments(Pixels &px, const Look &look, int rank)
{
    // A row of buttons or jewels down the front panel.
    for (int y = 30; y <= 42; y += 4)
        px.set(23, y, 2, 2, look.trim == look.panel ? Black : look.trim);
    switch (rank) {
    case King:
        for (int x : {14, 19, 28, 33})
            px.set(x, 26, 1, 2, Black);
        break;
    case Queen:
        for (int x = 19; x <= 27; x += 2)
            px.set(x, 26, 1, 1, x % 4 == 3 ? Red : Gold);
        break;
    default:
        break;
    }
    switch (look.head) {
    case Head::BallCrown:
    case Head::TrefoilCrown:
    case Head::HeartCrown:
        for (int x : {19, 23, 27})
            px.set(x, 10, 2, 1, x == 23 ? Red : Black);
        break;
    case Head::DomeCrown:
        px.set(20, 10, 2, 1, Red);
        px.set(26, 10, 2, 1, Red);
        break;
    case Head::BrimmedHat:
        px.set(20, 7, 8, 1, Yellow);
        break;
    case Head::FleuronCrown:
    case Head::SpikedCrown:
    case Head::Wimple:
        px.set(23, 9, 2, 1, Red);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------- assembly

// The frame's grid inside a card image drawn at that scale.
PixelGrid frameGrid(double scale)
{
    return PixelGrid(QSize(FrameW, FrameH), scale, cardGrid(scale).cells(QRect(FrameX, FrameY, FrameW, FrameH)).size());
}

QImage drawUpperHalf(const PixelGrid &grid, int suit, int rank)
{
    const Look &look = Looks[rank - King][suit];
    Canvas c(grid);
    drawBody(c, look);
    drawHair(c, look, rank);
    drawCollar(c, look, rank);
    if (headBehindFace(look.head))
        drawHead(c, look);
    drawFace(c);
    drawBeard(c, look);
    if (!headBehindFace(look.head))
        drawHead(c, look);
    drawItem(c, look);
    drawHand(c, HandX, HandY);
    if (look.handOnChest)
        c.rect(21, 31, 5, 4, Skin);

    QImage img = c.render();
    Pixels px(img, grid);
    drawFeatures(px, look, rank);
    drawOrnaments(px, look, rank);
    if (look.mirrored)
        img = img.mirrored(true, false);
    // The suit sign in the upper corner away from the held object.
    drawSmallSuit(img, grid.scale(), suit, look.mirrored ? FrameW - 9 : 2, 2);
    return img;
}

// Both halves meet on a slanted line through the middle; the lower one is
// the upper turned by 180 degrees, pixel for pixel.
QImage doubleEnded(const QImage &upper, const PixelGrid &grid)
{
    const double scale = grid.scale();
    QImage out = upper.copy();
    const int w = upper.width(), h = upper.height();
    const double slope = -CutRise / FrameW;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double lx = (x + 0.5) / scale, ly = (y + 0.5) / scale;
            const double d = ly - (FrameH / 2.0 + (lx - FrameW / 2.0) * slope);
            if (std::abs(d) <= 0.5)
                out.setPixel(x, y, qRgb(0, 0, 0));
            else if (d > 0)
                out.setPixel(x, y, upper.pixel(w - 1 - x, h - 1 - y));
        }
    }
    // The frame line.
    Pixels px(out, grid);
    px.set(0, 0, FrameW, 1, Black);
    px.set(0, FrameH - 1, FrameW, 1, Black);
    px.set(0, 0, 1, FrameH, Black);
    px.set(FrameW - 1, 0, 1, FrameH, Black);
    return out;
}

} // namespace

void drawCourt(QImage &img, double scale, int suit, int rank)
{
    const PixelGrid grid = frameGrid(scale);
    const QImage picture = doubleEnded(drawUpperHalf(grid, suit, rank), grid);
    QPainter p(&img);
    p.drawImage(cardGrid(scale).cells(QRect(FrameX, FrameY, FrameW, FrameH)).topLeft(), picture);
}

} // namespace art
