// Stone walls: the background tile and the stone pictures of the alternative
// look. Blocks are the cells of a stretched Voronoi diagram of centres laid
// out in courses; distance to the cell border gives both the joints and the
// rounded shading of each block.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace art {

namespace {

constexpr double Stretch = 1.55; // blocks are about this much wider than high

std::vector<double> splitLength(Rng &rng, double length, double lo, double hi)
{
    const int n = std::max(1, int(std::lround(length / ((lo + hi) / 2))));
    std::vector<double> parts(n);
    double sum = 0;
    for (double &v : parts) {
        v = rng.range(lo, hi);
        sum += v;
    }
    for (double &v : parts)
        v *= length / sum;
    return parts;
}

} // namespace

StoneWall::StoneWall(const StoneStyle &style, double width, double height, int wrap, std::uint32_t seed)
    : m_style(style), m_wrap(wrap), m_seed(seed)
{
    Rng rng(seed * 7919ull + 17);
    const double margin = wrap > 0 ? 0 : style.courseMax * 2;
    const double w = wrap > 0 ? wrap : width + 2 * margin;
    const double h = wrap > 0 ? wrap : height + 2 * margin;
    double y = -margin;
    for (double course : splitLength(rng, h, style.courseMin, style.courseMax)) {
        double x = -margin + rng.range(0, style.blockMax);
        if (wrap <= 0)
            x -= style.blockMax;
        const double rowLen = wrap > 0 ? w : w + style.blockMax;
        for (double block : splitLength(rng, rowLen, style.blockMin, style.blockMax)) {
            Block b;
            b.centre = QPointF(x + block / 2 + rng.range(-0.12, 0.12) * block,
                               y + course / 2 + rng.range(-0.14, 0.14) * course);
            const QColor &base = style.stones[std::size_t(rng.below(int(style.stones.size())))];
            b.colour = shade(base, rng.range(0.88, 1.1));
            b.grain = rng.unit();
            m_blocks.push_back(b);
            x += block;
        }
        y += course;
    }
}

QPointF StoneWall::wrapDelta(QPointF d) const
{
    if (m_wrap <= 0)
        return d;
    const double w = m_wrap;
    // Well inside half a wrap the rounding gives 0 and changes nothing: the
    // common case, spared the division and the call.
    const auto wrapped = [w](double v) { return std::abs(v) < 0.49 * w ? v : v - w * std::round(v / w); };
    return QPointF(wrapped(d.x()), wrapped(d.y()));
}

// Distance (in logical units) from (x, y) to the border of its block, with the
// corners rounded off; `which` receives the block.
double StoneWall::edgeDistance(double x, double y, int *which) const
{
    const QPointF p(x, y);
    int best = -1;
    double bestD = 1e30;
    // Runs twice for every pixel: one buffer per thread, not one per call.
    thread_local std::vector<QPointF> deltas;
    deltas.resize(m_blocks.size());
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        QPointF d = wrapDelta(p - m_blocks[i].centre);
        d.setY(d.y() * Stretch);
        deltas[i] = d;
        const double dd = d.x() * d.x() + d.y() * d.y();
        if (dd < bestD) {
            bestD = dd;
            best = int(i);
        }
    }
    *which = best;
    const QPointF a = deltas[std::size_t(best)];
    const double k = 0.9; // corner rounding
    // es below is at least half of how much farther the other centre is than
    // ours, so a centre this far away is left out by its test anyway; passed
    // over without the square roots, it costs next to nothing.
    const double reach = std::sqrt(bestD) + 24 * Stretch + 1;
    double sum = 0;
    for (std::size_t j = 0; j < m_blocks.size(); ++j) {
        if (int(j) == best)
            continue;
        const QPointF b = deltas[j];
        if (b.x() * b.x() + b.y() * b.y() > reach * reach)
            continue;
        const QPointF n = a - b; // from the other centre to ours, stretched space
        const double len = std::hypot(n.x(), n.y());
        if (len < 1e-9)
            continue;
        const double es = ((b.x() * b.x() + b.y() * b.y()) - (a.x() * a.x() + a.y() * a.y())) / (2 * len);
        if (es > 12 * Stretch)
            continue;
        // Back to unstretched units: the gradient of es in real space.
        const double g = std::hypot(n.x() / len, n.y() / len * Stretch);
        const double e = es / g;
        sum += std::exp(-e / k);
    }
    return sum > 0 ? -k * std::log(sum) : 12;
}

QColor StoneWall::at(double x, double y) const
{
    const int period = m_wrap > 0 ? m_wrap / 16 : 0;
    // Warp the lookup a little so block borders are not straight.
    const double wx = (fbm(x / 16, y / 16, period, 2, m_seed + 11) - 0.5) * 5.0;
    const double wy = (fbm(x / 16, y / 16, period, 2, m_seed + 23) - 0.5) * 4.0;
    int block = 0;
    const double e = edgeDistance(x + wx, y + wy, &block);
    const Block &b = m_blocks[std::size_t(block)];

    auto height = [this](double ee) {
        const double t = clamp01(ee / m_style.round);
        return 1 - (1 - t) * (1 - t);
    };
    // Lit from the upper left: compare with the distance a step towards the light.
    int other = 0;
    const double eLight = edgeDistance(x + wx - 0.7, y + wy - 0.7, &other);
    const double slope = other == block ? height(e) - height(eLight) : 0;

    const int fine = m_wrap > 0 ? m_wrap / 4 : 0;
    const double grain = fbm(x / 4 + b.grain * 64, y / 4, fine, 3, m_seed + 31);
    const double speck = valueNoise(x / 1.28, y / 1.28, m_wrap > 0 ? m_wrap * 25 / 32 : 0, m_seed + 41);

    const double h = height(e);
    double f = 0.72 + 0.28 * h;                // darker towards the rim
    f += -slope * 1.6;                          // light and shadow of the rounding
    f += (grain - 0.5) * 2 * m_style.roughness; // rough surface
    if (speck > 0.86)
        f -= 0.12;
    QColor stone = shade(b.colour, f);

    const double jointNoise = fbm(x / 6.4, y / 6.4, m_wrap > 0 ? m_wrap * 5 / 32 : 0, 2, m_seed + 53);
    const double jw = m_style.joint * (0.7 + 0.8 * jointNoise);
    QColor joint = shade(m_style.jointColour, 0.75 + 0.5 * grain);
    const double t = smoothstep(jw - 0.45, jw + 0.45, e);
    return mix(joint, stone, t);
}

QImage toIndexed8(const QImage &source)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    struct Entry {
        int c[3];
        int n;
    };
    std::vector<Entry> all;
    all.reserve(counts.size());
    for (const auto &[colour, n] : counts)
        all.push_back({{qRed(colour), qGreen(colour), qBlue(colour)}, n});

    // Median cut: split the box with the widest colour range at its weighted median.
    struct Box {
        std::vector<Entry> e;
        int axis = 0;
        int range = 0;
    };
    auto measure = [](Box &b) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (const Entry &en : b.e)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], en.c[k]);
                hi[k] = std::max(hi[k], en.c[k]);
            }
        b.range = -1;
        for (int k = 0; k < 3; ++k)
            if (hi[k] - lo[k] > b.range) {
                b.range = hi[k] - lo[k];
                b.axis = k;
            }
    };
    std::vector<Box> boxes(1);
    boxes[0].e = all;
    measure(boxes[0]);
    while (boxes.size() < 256) {
        std::size_t pick = boxes.size();
        double score = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].e.size() < 2 || boxes[i].range == 0)
                continue;
            long pixels = 0;
            for (const Entry &en : boxes[i].e)
                pixels += en.n;
            const double s = double(boxes[i].range) * std::sqrt(double(pixels));
            if (s > score) {
                score = s;
                pick = i;
            }
        }
        if (pick == boxes.size())
            break;
        Box &b = boxes[pick];
        const int axis = b.axis;
        std::stable_sort(b.e.begin(), b.e.end(), [axis](const Entry &l, const Entry &r) {
            if (l.c[axis] != r.c[axis])
                return l.c[axis] < r.c[axis];
            return std::tie(l.c[0], l.c[1], l.c[2]) < std::tie(r.c[0], r.c[1], r.c[2]);
        });
        long total = 0;
        for (const Entry &en : b.e)
            total += en.n;
        long acc = 0;
        std::size_t cut = 1;
        for (std::size_t i = 0; i + 1 < b.e.size(); ++i) {
            acc += b.e[i].n;
            cut = i + 1;
            if (acc * 2 >= total)
                break;
        }
        Box upper;
        upper.e.assign(b.e.begin() + long(cut), b.e.end());
        b.e.resize(cut);
        measure(b);
        measure(upper);
        boxes.push_back(std::move(upper));
    }

    QList<QRgb> palette;
    for (const Box &b : boxes) {
        double s[3] = {0, 0, 0};
        long n = 0;
        for (const Entry &en : b.e) {
            for (int k = 0; k < 3; ++k)
                s[k] += double(en.c[k]) * en.n;
            n += en.n;
        }
        palette.append(qRgb(int(std::lround(s[0] / n)), int(std::lround(s[1] / n)), int(std::lround(s[2] / n))));
    }

    std::map<QRgb, int> nearest;
    auto lookup = [&](QRgb c) {
        auto it = nearest.find(c);
        if (it != nearest.end())
            return it->second;
        int best = 0;
        long bestD = -1;
        for (int i = 0; i < palette.size(); ++i) {
            const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                       db = qBlue(c) - qBlue(palette[i]);
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = i;
            }
        }
        nearest.emplace(c, best);
        return best;
    };

    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *o = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            o[x] = uchar(lookup(in[x] | 0xff000000u));
    }
    return out;
}

const std::vector<QColor> WallStones{QColor(150, 148, 143), QColor(128, 137, 150), QColor(196, 181, 152),
                                     QColor(178, 150, 116), QColor(165, 160, 150)};
const QColor WallJoints(64, 44, 30);

QImage drawTile(double scale)
{
    constexpr int Size = 128;
    StoneStyle style;
    style.courseMin = 15;
    style.courseMax = 23;
    style.blockMin = 20;
    style.blockMax = 36;
    style.joint = 1.25;
    style.round = 5.5;
    style.stones = WallStones;
    style.stones.push_back(QColor(140, 146, 156));   // and a blue-grey of the tile's own
    style.jointColour = WallJoints;
    const StoneWall wall(style, Size, Size, Size, 2024);

    const int n = int(std::lround(Size * scale));
    QImage rgb(n, n, QImage::Format_RGB32);
    uchar *const bits = rgb.bits();
    forEachRow(0, n - 1, [&](int y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * rgb.bytesPerLine());
        for (int x = 0; x < n; ++x)
            line[x] = wall.at((x + 0.5) / scale, (y + 0.5) / scale).rgb();
    });
    return toIndexed8(rgb);
}

} // namespace art
