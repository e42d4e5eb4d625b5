// The island fortress: seen across the sea (the About picture and a card
// back) and from above (the application icon).
#include "art.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Paints a sea view and an icon in logical units, which a QPainter scale turns into device pixels.
// drawAbout fills a SeaScene for drawSeaScene, which writes sky and water straight into the scan
// lines and then opens a painter on the same image for shore, rock, fortress, boats and foam.
// drawIcon works in a unit square and hands sizes up to 16 to drawTinyIcon. The sea view and the
// larger icons share drawTower. Nothing sorts by depth: whatever is painted later covers what came
// before, so the order of the calls is the depth order.
const QColor Outline(48, 48, 50);

// A round tower: a cylinder lit from the left, with a parapet on top.
struct Tower {
    // y grows downwards, so base is the larger y and the top lies at base - h. The foot curve
    // bulges below base by r * slant.
    double cx, base, r, h;
    double slant;      // how much of the top we see (ry / rx)
    bool crenels;      // draw the merlons
    double line;       // outline width
    int courses;       // stone course lines on the body
    int windows;       // arrow slits
    // Besides the colours this turns on the side-view merlons and the dark band under them. The
    // icon's towers leave it out and get the default.
    bool warm = false; // sunlit limestone instead of grey granite
};

// Works from back to front: body, stonework, slits, outline, then the top, which hides the
// straight upper edge of the body. The painter's pen and brush are left changed, so callers must
// set their own before drawing on.
void drawTower(QPainter &p, const Tower &t)
{
    const double top = t.base - t.h, ry = t.r * t.slant;
    QPainterPath body;
    body.moveTo(t.cx - t.r, top);
    body.lineTo(t.cx - t.r, t.base);
    // Qt counts angles anticlockwise from the right, so 180 plus a sweep of 180 runs from the left
    // side through the lowest point to the right. The arc starts just where the line above ended.
    body.arcTo(QRectF(t.cx - t.r, t.base - ry, 2 * t.r, 2 * ry), 180, 180);
    body.lineTo(t.cx + t.r, top);
    body.closeSubpath();
    QLinearGradient g(t.cx - t.r, 0, t.cx + t.r, 0);
    g.setColorAt(0.0, t.warm ? QColor(168, 158, 136) : QColor(150, 150, 146));
    g.setColorAt(0.28, t.warm ? QColor(226, 216, 192) : QColor(214, 212, 204));
    g.setColorAt(0.55, t.warm ? QColor(186, 176, 154) : QColor(170, 168, 162));
    g.setColorAt(1.0, t.warm ? QColor(98, 92, 84) : QColor(88, 88, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(body);

    if (t.courses > 0) {
        p.save();
        // This replaces any clip the caller had set, so the save and restore around the block are
        // needed to bring it back.
        p.setClipPath(body);
        p.setPen(QPen(QColor(70, 70, 72, 120), t.line * 0.6));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= t.courses; ++i) {
            // Dividing by courses + 1 keeps the lines off both ends: 4 courses fall at 1/5 to 4/5
            // of the height.
            const double y = top + t.h * i / (t.courses + 1.0);
            // drawArc takes sixteenths of a degree, hence the factor 16. Only the lower, visible
            // half of the ellipse is drawn.
            p.drawArc(QRectF(t.cx - t.r, y - ry, 2 * t.r, 2 * ry), 180 * 16, 180 * 16);
        }
        // Upright joints between the stones, staggered from course to course.
        for (int i = 0; i <= t.courses; ++i) {
            // A number of lines makes one more row of stones, so this loop runs from 0 through
            // courses while the one above starts at 1.
            const double y0 = top + t.h * i / (t.courses + 1.0), y1 = top + t.h * (i + 1) / (t.courses + 1.0);
            for (int k = 0; k < 4; ++k) {
                // Even rows get joints at 11.25, 56.25, 101.25 and 146.25 degrees, odd rows 22.5
                // degrees further on. All stay between 0 and 180, the front half, and the cosine
                // crowds them towards the sides as on a real cylinder.
                const double a = M_PI * (k + 0.25 + 0.5 * (i % 2)) / 4.0;
                const double x = t.cx + t.r * std::cos(a), dy = ry * std::sin(a);
                p.drawLine(QPointF(x, y0 + dy), QPointF(x, y1 + dy));
            }
        }
        p.restore();
    }
    for (int i = 0; i < t.windows; ++i) {
        // Slits alternate between 0.15 r left and 0.2 r right of the middle, starting at 0.35 and
        // 0.65 of the height. A third would start at 0.95 and run past base, so two is the
        // practical limit.
        const double x = t.cx - t.r * 0.15 + (i % 2) * t.r * 0.35;
        const double y = top + t.h * (0.35 + 0.3 * i);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 32));
        p.drawRect(QRectF(x - t.r * 0.07, y, t.r * 0.14, t.h * 0.14));
    }
    if (t.line > 0) {
        // Stroked after the stonework and slits so that they cannot paint over the outline.
        p.setPen(QPen(Outline, t.line));
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
    }

    // Top: the wall walk round a sunken floor.
    QRectF rim(t.cx - t.r, top - ry, 2 * t.r, 2 * ry);
    // A Qt pen of width 0 still draws a line one pixel wide, so having no outline takes NoPen.
    p.setPen(t.line > 0 ? QPen(Outline, t.line) : QPen(Qt::NoPen));
    p.setBrush(QColor(196, 194, 188));
    p.drawEllipse(rim);
    const double in = 0.72;
    // The shift down by 0.12 ry makes the walk look deeper at the back: 0.40 ry of rim shows there
    // and 0.16 ry in front.
    QRectF floor(t.cx - t.r * in, top - ry * in + ry * 0.12, 2 * t.r * in, 2 * ry * in);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 110, 106));
    p.drawEllipse(floor);
    if (t.warm) {
        // Seen from the side: merlons standing on the front of the rim.
        p.setBrush(QColor(204, 194, 170));
        for (int i = 0; i < 5; ++i) {
            // Each of the five slots is 0.4 r wide. The merlon takes 0.22 r of it and starts 0.08
            // r in, which leaves a gap at both ends.
            const double x = t.cx - t.r + (i + 0.2) * 2 * t.r / 5;
            p.drawRect(QRectF(x, top - ry - t.r * 0.22, 2 * t.r / 5 * 0.55, t.r * 0.3));
        }
        p.setBrush(QColor(60, 56, 50, 120));
        p.drawRect(QRectF(t.cx - t.r, top + t.h * 0.04, 2 * t.r, t.h * 0.05));
    }
    if (t.crenels) {
        // Gaps between the merlons, round the rim.
        p.setBrush(QColor(74, 72, 70));
        for (int i = 0; i < 12; ++i) {
            const double a = (i + 0.5) * 2 * M_PI / 12;
            // 0.86 is midway between the floor's edge at 0.72 and the rim at 1, so the marks sit
            // in the middle of the wall walk.
            const double x = t.cx + std::cos(a) * t.r * 0.86, y = top + std::sin(a) * ry * 0.86;
            p.drawEllipse(QPointF(x, y), t.r * 0.1, ry * 0.14);
        }
    }
}

// Builds a closed outline from 15 points whose heights follow a sine hump. Its own generator makes
// the shape depend on the seed alone, not on what was drawn before.
QPainterPath islandPath(double cx, double width, double base, double height, std::uint32_t seed)
{
    Rng rng(seed);
    QPainterPath path;
    const double l = cx - width / 2, r = cx + width / 2;
    path.moveTo(l, base);
    const int n = 14;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double x = l + width * t;
        // A power below 1 steepens the shores and flattens the top: one step in, the sine of 0.22
        // becomes 0.44. At both ends the hump is practically 0, so the outline meets base.
        const double hump = std::pow(std::sin(M_PI * t), 0.55);
        // The random factor can lift a point to 1.05 times height, slightly above the nominal top.
        const double y = base - height * hump * rng.range(0.75, 1.05);
        path.lineTo(x, y);
    }
    path.lineTo(r, base);
    path.closeSubpath();
    return path;
}

// All measures are fractions of w, so the fortress scales as a whole. ground is the foot of the
// curtain wall; a line of 0 leaves out the outlines.
void drawFortress(QPainter &p, double cx, double ground, double w, double line)
{
    // Curtain wall between the towers.
    const double wallH = w * 0.17;
    QLinearGradient wallShade(0, ground - wallH, 0, ground);
    wallShade.setColorAt(0, QColor(214, 204, 180));
    wallShade.setColorAt(1, QColor(156, 146, 126));
    p.setPen(line > 0 ? QPen(Outline, line) : QPen(Qt::NoPen));
    p.setBrush(wallShade);
    p.drawRect(QRectF(cx - w * 0.46, ground - wallH, w * 0.92, wallH + w * 0.02));
    // Merlons along the curtain.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(204, 194, 170));
    const int merlons = 13;
    for (int i = 0; i < merlons; ++i) {
        // A merlon fills half its slot and starts a quarter in, so it is centred. It is 0.026 w
        // high but starts only 0.025 w above the wall, and the small overlap closes the seam.
        const double x = cx - w * 0.46 + w * 0.92 * (i + 0.25) / merlons;
        p.drawRect(QRectF(x, ground - wallH - w * 0.025, w * 0.92 / merlons * 0.5, w * 0.026));
    }
    // A square keep behind the towers, with a few windows.
    const QRectF keep(cx - w * 0.06, ground - wallH * 2.25, w * 0.24, wallH * 1.3);
    QLinearGradient keepShade(keep.left(), 0, keep.right(), 0);
    keepShade.setColorAt(0, QColor(228, 218, 194));
    keepShade.setColorAt(0.6, QColor(200, 190, 166));
    keepShade.setColorAt(1, QColor(140, 132, 116));
    p.setPen(line > 0 ? QPen(Outline, line * 0.8) : QPen(Qt::NoPen));
    p.setBrush(keepShade);
    p.drawRect(keep);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(keep.left() + keep.width() * (0.2 + 0.28 * i), keep.top() + keep.height() * 0.3,
                          keep.width() * 0.08, keep.height() * 0.18));
    // A low gate in the curtain.
    p.drawRect(QRectF(cx - w * 0.2, ground - wallH * 0.5, w * 0.045, wallH * 0.5));

    // Round towers at the corners and one taller in front.
    const double r = w * 0.085;
    // Listed from back to front: the last tower has its foot 0.02 w lower and is painted over the
    // rest. With wallH at 0.17 w the heights come to about 0.247 w, 0.230 w and 0.323 w.
    const Tower towers[] = {
        {cx - w * 0.46, ground + w * 0.01, r, wallH * 1.45, 0.2, false, line * 0.7, 0, 1, true},
        {cx + w * 0.46, ground + w * 0.01, r * 0.95, wallH * 1.35, 0.2, false, line * 0.7, 0, 1, true},
        {cx - w * 0.27, ground + w * 0.03, r * 1.2, wallH * 1.9, 0.2, false, line * 0.7, 0, 2, true},
    };
    for (const Tower &t : towers)
        drawTower(p, t);
}

} // namespace

// The image must hold 32-bit pixels, because they are written as QRgb, and must reach as far as
// rect times scale rounded outwards, because the loops are not cut to its size. The horizon and
// the island's place and width are fractions of rect.
void drawSeaScene(QImage &img, double scale, const QRectF &rect, const SeaScene &scene)
{
    const double W = rect.width(), H = rect.height();
    const double horizonY = rect.top() + H * scene.horizon;
    const QColor skyTop = scene.darkSky ? QColor(150, 162, 178) : QColor(176, 190, 206);
    const QColor skyLow(222, 226, 226);
    const QColor seaFar(84, 106, 140), seaNear(12, 30, 84);

    // Sky and water, pixel by pixel.
    const int x0 = int(std::floor(rect.left() * scale)), x1 = int(std::ceil(rect.right() * scale));
    const int y0 = int(std::floor(rect.top() * scale)), y1 = int(std::ceil(rect.bottom() * scale));
    for (int py = y0; py < y1; ++py) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(py));
        // Samples the middle of the pixel in logical units, which keeps clouds and waves in the
        // same place and size at every scale.
        const double ly = (py + 0.5) / scale;
        for (int px = x0; px < x1; ++px) {
            const double lx = (px + 0.5) / scale;
            QColor c;
            if (ly < horizonY) {
                const double t = (ly - rect.top()) / (horizonY - rect.top());
                c = mix(skyTop, skyLow, std::pow(t, 0.8));
                // Each noise layer adds its own number to the seed, so that haze, cloud and swell
                // do not repeat one another's pattern. Dividing x by more than y draws the shapes
                // out sideways.
                const double haze = fbm(lx / 40, ly / 9, 0, 3, scene.seed + 5);
                c = shade(c, 0.97 + 0.06 * haze);
                // Thin streaks of cloud low over the sea, none at the top.
                const double band = smoothstep(0.45, 0.7, t) * (1 - smoothstep(0.9, 1.0, t));
                // band is 0 above t = 0.45, full from 0.7 to 0.9 and 0 again at the horizon, where
                // t is 1.
                const double cloud = smoothstep(0.52, 0.75, fbm(lx / 30, ly / 3.5, 0, 4, scene.seed + 9));
                c = mix(c, QColor(238, 238, 234), band * cloud * 0.7);
            } else {
                // d is 0 at the horizon and 1 at the bottom edge. The power below makes the water
                // darken early: at d = 0.1 the mix is already at 0.28.
                const double d = (ly - horizonY) / (rect.bottom() - horizonY);
                c = mix(seaFar, seaNear, std::pow(d, 0.55));
                // Swell: long ridges, wider and taller nearer the viewer.
                const double sx = 3.0 + 16 * d, sy = 0.45 + 2.6 * d;
                const double warp = fbm(lx / 20, ly / 6, 0, 2, scene.seed + 3) * 3.0;
                const double n = fbm(lx / sx + warp, ly / sy, 0, 3, scene.seed + 7);
                const double ridge = 1.0 - std::abs(n - 0.5) * 2.0; // 1 on the crests
                // The sixth power confines the extra light to the crests: a ridge of 0.9 still
                // gives 0.53, one of 0.5 only 0.016.
                c = shade(c, 0.82 + 0.22 * n + 0.18 * std::pow(ridge, 6));
                if (ridge > 0.93 && d > 0.08 && d < 0.8)
                    c = mix(c, QColor(120, 146, 182), (ridge - 0.93) * 4 * scene.waves);
                // A bright line of haze along the horizon.
                c = mix(c, skyLow, 0.45 * std::exp(-(ly - horizonY) * 1.2));
            }
            line[px] = c.rgb();
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Keeps boats and foam inside rect, which may be only part of the image. In a view 145 wide
    // the last boat's hull reaches about 148.6 and is cut here.
    p.setClipRect(rect);
    // One generator serves the rock specks first and the foam after them, so a change in the
    // number of specks also moves the foam.
    Rng rng(scene.seed * 977ull + 3);

    // A faint far shore on the left.
    {
        QPainterPath shore;
        shore.moveTo(rect.left(), horizonY + 0.3);
        shore.lineTo(rect.left(), horizonY - H * 0.018);
        shore.cubicTo(rect.left() + W * 0.1, horizonY - H * 0.024, rect.left() + W * 0.2, horizonY - H * 0.01,
                      rect.left() + W * 0.3, horizonY - H * 0.004);
        shore.lineTo(rect.left() + W * 0.34, horizonY + 0.3);
        shore.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(mix(skyLow, seaFar, 0.35));
        p.drawPath(shore);
    }

    // The island and its fortress.
    const double cx = rect.left() + W * scene.islandX, iw = W * scene.islandWidth;
    // The rock stands a little below the horizon, so water shows behind its foot. With H = 194 and
    // the horizon at 0.53, the horizon is at 102.8 and base at 107.1.
    const double base = horizonY + H * 0.022;
    const double rockH = H * 0.045;
    const QPainterPath rock = islandPath(cx, iw, base, rockH, scene.seed + 13);
    QLinearGradient rockShade(0, base - rockH, 0, base);
    rockShade.setColorAt(0, QColor(150, 140, 120));
    rockShade.setColorAt(1, QColor(76, 70, 62));
    p.setPen(Qt::NoPen);
    p.setBrush(rockShade);
    p.drawPath(rock);
    p.save();
    // IntersectClip keeps the clip to rect in force as well; the default would replace it.
    p.setClipPath(rock, Qt::IntersectClip);
    // The count follows the logical width, not the scale, so a larger rendering has the same
    // specks: an island 84.1 wide gets 252.
    for (int i = 0; i < int(iw * 3); ++i) {
        const double x = cx + rng.range(-0.5, 0.5) * iw, y = base - rng.range(0, 1) * rockH;
        p.setBrush(rng.unit() < 0.5 ? QColor(60, 56, 50, 140) : QColor(196, 186, 164, 120));
        p.drawEllipse(QPointF(x, y), rng.range(0.4, 1.4), rng.range(0.3, 0.7));
    }
    p.restore();
    // Dark reflection of the island in the water.
    p.setBrush(QColor(10, 22, 50, 90));
    p.drawRect(QRectF(cx - iw * 0.42, base, iw * 0.84, H * 0.012));

    // Near its middle the rock rises to between about 0.75 and 1.05 of rockH, so walls founded at
    // 0.75 do not hang in the air.
    drawFortress(p, cx + iw * 0.04, base - rockH * 0.75, iw * scene.fortressWidth, scene.outline);

    // Sailing boats near the right edge.
    if (scene.boats) {
        const struct {
            double x, y, size;
        } boats[] = {{0.93, 0.02, 1.0}, {0.82, 0.045, 0.75}, {0.985, 0.09, 1.25}};
        for (const auto &b : boats) {
            // y is measured down from the horizon. Dividing by 145 makes s equal to the boat's
            // size in a view of that width and keeps the proportions in others.
            const double bx = rect.left() + W * b.x, by = horizonY + H * b.y, s = b.size * W / 145.0;
            QPainterPath hull;
            hull.moveTo(bx - 4.2 * s, by - 1.2 * s);
            hull.lineTo(bx + 4.6 * s, by - 1.2 * s);
            hull.lineTo(bx + 3.2 * s, by + 0.4 * s);
            hull.lineTo(bx - 3.4 * s, by + 0.4 * s);
            hull.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(54, 40, 32));
            p.drawPath(hull);
            QPainterPath sail;
            sail.moveTo(bx, by - 1.4 * s);
            sail.lineTo(bx, by - 10 * s);
            sail.quadTo(bx + 3.0 * s, by - 5 * s, bx + 4.0 * s, by - 1.6 * s);
            sail.closeSubpath();
            QPainterPath jib;
            jib.moveTo(bx - 0.5 * s, by - 1.6 * s);
            jib.lineTo(bx - 0.5 * s, by - 8.5 * s);
            jib.lineTo(bx - 3.6 * s, by - 1.6 * s);
            jib.closeSubpath();
            p.setBrush(QColor(246, 244, 236));
            p.drawPath(sail);
            p.setBrush(QColor(220, 218, 210));
            p.drawPath(jib);
            p.setPen(QPen(QColor(60, 50, 40), 0.35 * s));
            // The mast fills most of the gap between the jib, which ends at -0.5 s, and the sail,
            // which starts at 0.
            p.drawLine(QPointF(bx - 0.2 * s, by - 1.2 * s), QPointF(bx - 0.2 * s, by - 10.4 * s));
        }
    }

    // White caps on the waves: small near the horizon, larger nearer, and
    // fewer in the calm band along the bottom.
    const int caps = int(W * H / 170 * scene.waves);
    // A view of 145 by 194 with waves at 1 makes 165 attempts. Skipped ones are not replaced, so
    // fewer caps appear.
    for (int i = 0; i < caps; ++i) {
        // The power moves caps towards the viewer: a draw of 0.5 becomes 0.62.
        const double d = std::pow(rng.unit(), 0.7);
        const double x = rect.left() + rng.unit() * W;
        const double y = horizonY + d * (rect.bottom() - horizonY);
        // Drawn before the tests, so every skipped cap makes the same three calls to the
        // generator, whichever test drops it.
        const double keep = rng.unit();
        if (d < 0.05 || (d > 0.78 && keep < 0.85))
            continue;
        // Keeps foam off the island. In the About picture the rock's foot lies at d = 0.047 and
        // its reflection ends at 0.072, both within the 0.1.
        if (std::abs(x - cx) < iw * 0.5 && d < 0.1)
            continue;
        const double len = (0.8 + 7.0 * d) * rng.range(0.5, 1.4);
        const double thick = 0.2 + 0.75 * d;
        // The darker face of the wave below the foam.
        p.setPen(QPen(QColor(4, 14, 44, 90), thick * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x - len * 0.45, y + thick * 1.2), QPointF(x + len * 0.5, y + thick * 1.1));
        QPainterPath cap;
        cap.moveTo(x - len / 2, y + thick * 0.2);
        cap.cubicTo(x - len * 0.2, y - thick * 0.6, x + len * 0.2, y - thick * 0.5, x + len / 2, y + thick * 0.3);
        p.setPen(QPen(QColor(255, 255, 255, int(120 + 110 * rng.unit())), thick, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cap);
        // Loose spray beside the bigger ones.
        if (d > 0.3) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(235, 240, 248, 140));
            for (int k = 0; k < 3; ++k)
                p.drawEllipse(QPointF(x + rng.range(-0.6, 0.6) * len, y + rng.range(-0.2, 0.6) * thick * 2),
                              thick * 0.35, thick * 0.25);
        }
    }
}

QImage drawAbout(double scale)
{
    // Rounded up: the sky and the sea reach into the last, partly covered
    // device pixels.
    QImage img(int(std::ceil(145 * scale)), int(std::ceil(194 * scale)), QImage::Format_RGB32);
    img.fill(Qt::black);
    SeaScene scene;
    scene.horizon = 0.53;
    scene.islandX = 0.44;
    scene.islandWidth = 0.58;
    scene.waves = 1.0;
    scene.boats = true;
    scene.seed = 7;
    drawSeaScene(img, scale, QRectF(0, 0, 145, 194), scene);
    // RGB32 was needed for the QRgb writes; the result drops the unused fourth byte.
    return img.convertToFormat(QImage::Format_RGB888);
}

// The smallest icon has its own layout on the pixel grid: a tall middle
// tower between two lower ones on a wall, outlines on whole pixels.
QImage drawTinyIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The layout is 16 units wide, so at size 16 one unit is one pixel.
    p.scale(size / 16.0, size / 16.0);
    const QPen outline(Outline, 1.0);
    // The arguments are outer edges. The path runs half a unit inside them, so the pen of width 1
    // covers whole pixels: 5 to 11 inks columns 5 to 10.
    auto body = [&](double left, double right, double top, double bottom) {
        QLinearGradient g(left, 0, right, 0);
        g.setColorAt(0, QColor(176, 176, 170));
        g.setColorAt(0.35, QColor(226, 224, 216));
        g.setColorAt(1, QColor(104, 104, 106));
        // Round at the foot, as a tower is.
        QPainterPath path;
        path.moveTo(left + 0.5, top + 0.5);
        path.lineTo(left + 0.5, bottom - 2.5);
        path.arcTo(QRectF(left + 0.5, bottom - 4.5, right - left - 1, 4), 180, 180);
        path.lineTo(right - 0.5, top + 0.5);
        path.closeSubpath();
        p.setPen(outline);
        p.setBrush(g);
        p.drawPath(path);
    };
    auto cap = [&](double left, double right, double top) {
        p.setPen(outline);
        p.setBrush(QColor(206, 204, 198));
        p.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, 2));
        // Merlons: dark gaps in the parapet.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(92, 92, 92));
        // Gaps start two pixels in and stop before the right outline: a cap from 5 to 11 gets them
        // at 7 and 9, one from 0 to 5 only at 2.
        for (double x = left + 2; x < right - 1.5; x += 2)
            p.drawRect(QRectF(x, top, 1, 1));
    };
    // The wall behind.
    body(1, 15, 9, 15);
    // The cap starts one pixel above its body and is painted second, hiding the body's top edge.
    cap(1, 15, 8);
    // Middle tower.
    body(5, 11, 3, 14);
    cap(5, 11, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    p.drawRect(QRectF(7, 6, 1, 2));
    // Side towers in front.
    body(0, 5, 7, 16);
    cap(0, 5, 5);
    body(11, 16, 7, 16);
    cap(11, 16, 5);
    // Painting has to be finished before the image is read for the conversion to plain alpha.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage drawIcon(int size)
{
    if (size <= 16)
        return drawTinyIcon(size);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool tiny = size <= 16, small = size <= 32;
    const double px = 1.0 / size; // one device pixel in unit coordinates
    p.scale(size, size);

    // At least one pixel, and thicker only on large icons: size 64 gets 1/64, while at 256 the
    // 0.006 comes to about 1.5 pixels.
    const double line = tiny ? px : (small ? px * 1.0 : std::max(px, 0.006));
    const int courses = size >= 128 ? 4 : (size >= 64 ? 2 : 0);

    // Curtain wall: an oval ring seen from above at a slant.
    const double cx = 0.5, cy = 0.7, rx = 0.4, ry = 0.2, wallH = tiny ? 0.14 : 0.12;
    {
        // One closed outline for wall and top: down the left side, round the front of the foot, up
        // the right side and back over the far rim.
        QPainterPath outside;
        outside.moveTo(cx - rx, cy - wallH);
        outside.lineTo(cx - rx, cy);
        outside.arcTo(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry), 180, 180);
        outside.lineTo(cx + rx, cy - wallH);
        outside.arcTo(QRectF(cx - rx, cy - wallH - ry, 2 * rx, 2 * ry), 0, 180);
        outside.closeSubpath();
        QLinearGradient g(cx - rx, 0, cx + rx, 0);
        g.setColorAt(0, QColor(140, 140, 136));
        g.setColorAt(0.3, QColor(190, 188, 182));
        g.setColorAt(1, QColor(84, 84, 86));
        p.setPen(QPen(Outline, line));
        p.setBrush(g);
        p.drawPath(outside);
        // The wall walk and the courtyard inside.
        p.setBrush(QColor(200, 198, 192));
        p.drawEllipse(QRectF(cx - rx, cy - wallH - ry, 2 * rx, 2 * ry));
        const double t = tiny ? 0.1 : 0.065;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(104, 102, 98));
        // The inset is t sideways but 0.55 t up and down, to match the foreshortening.
        p.drawEllipse(QRectF(cx - rx + t, cy - wallH - ry + t * 0.55, 2 * (rx - t), 2 * (ry - t * 0.55)));
        if (courses > 0) {
            p.save();
            p.setClipPath(outside);
            p.setPen(QPen(QColor(70, 70, 72, 110), line * 0.6));
            p.setBrush(Qt::NoBrush);
            for (int i = 1; i <= courses / 2 + 1; ++i) {
                // With 4 courses this gives three lines at quarters of the wall, with 2 courses
                // two lines at thirds.
                const double y = cy - wallH + wallH * i / (courses / 2 + 2.0);
                p.drawArc(QRectF(cx - rx, y - ry, 2 * rx, 2 * ry), 180 * 16, 180 * 16);
            }
            p.restore();
        }
    }

    // Equal to ry / rx of the ring, so towers and wall are seen from the same angle.
    const double slant = 0.5;
    auto tower = [&](double x, double base, double r, double h, int windows) {
        drawTower(p, Tower{x, base, r, h, slant, !small, line, courses, windows});
    };
    // Towers on the far side of the ring, then the keep, then the near ones.
    const double tr = tiny ? 0.13 : 0.11;
    // The feet lie at 0.54 for the far towers, 0.68 for the keep and 0.79 for the near ones. Calls
    // in that order let nearer towers cover farther ones.
    tower(cx - rx * 0.72, cy - wallH - ry * 0.7 + 0.1, tr * 0.9, 0.2, 0);
    tower(cx + rx * 0.72, cy - wallH - ry * 0.7 + 0.1, tr * 0.9, 0.2, 0);
    tower(cx, cy - 0.02, tiny ? 0.19 : 0.16, tiny ? 0.42 : 0.44, small ? 0 : 2);
    tower(cx - rx * 0.92, cy + ry * 0.45, tr, 0.26, small ? 0 : 1);
    tower(cx + rx * 0.92, cy + ry * 0.45, tr, 0.26, small ? 0 : 1);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace art
