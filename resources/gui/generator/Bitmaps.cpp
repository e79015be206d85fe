/*
 * Builds the table of every named bitmap the editor needs, each with its pixel size and a cairo
 * paint function, and caches it behind bitmapSpecs. The background and panel painters look up
 * their frames and decorations in editorLayout() by surface name, so a bitmap's name must match
 * the layout's surface name for it to be placed and decorated. Knob and key bitmaps are vertical
 * strips of frames, one frame per value or state. Most painters draw with cairo paths; the display
 * light and glass shadow instead write pixels straight into the image surface between a flush and
 * a mark-dirty.
 */
#include "Bitmaps.h"

#include "LcdFont.h"

#include <algorithm>
#include <cmath>

namespace orvo::gui
{
namespace
{

// Linear search of the layout's surfaces; when no surface names this bitmap, a default-constructed
// Rect comes back.
Rect surfaceFrame(const std::string& bitmap)
{
    for (const Surface& surface : editorLayout().surfaces)
    {
        if (surface.bitmap == bitmap)
            return surface.frame;
    }
    return {};
}

// Draws every decoration assigned to this surface, in the layout's order, so later decorations
// overlap earlier ones.
void paintDecorations(cairo_t* cr, const std::string& surface)
{
    for (const Decoration& decoration : editorLayout().decorations)
    {
        if (decoration.surface == surface)
            drawDecoration(cr, decoration);
    }
}

// ---- window and panels ----

void screw(cairo_t* cr, double x, double y)
{
    // The shadow disc is one unit wider and two units lower than the head, so a dark crescent
    // shows mainly below it.
    cairo_arc(cr, x, y + 2, 13, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_arc(cr, x, y, 12, 0, 2 * M_PI);
    cairo_pattern_t* head = cairo_pattern_create_linear(x - 12, y - 12, x + 12, y + 12);
    cairo_pattern_add_color_stop_rgb(head, 0, 0.42, 0.43, 0.45);
    cairo_pattern_add_color_stop_rgb(head, 1, 0.16, 0.165, 0.17);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    // Hexagon socket.
    for (int i = 0; i < 6; ++i)
    {
        // The π/6 offset puts vertices at 30°, 90° and so on, giving the socket vertical flat
        // sides and points at top and bottom.
        const double a = i * M_PI / 3 + M_PI / 6;
        if (i == 0)
            cairo_move_to(cr, x + 5.5 * std::cos(a), y + 5.5 * std::sin(a));
        else
            cairo_line_to(cr, x + 5.5 * std::cos(a), y + 5.5 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.07, 0.07, 0.08);
    cairo_fill(cr);
}

// The wordmark: lowercase "orvo" built from round strokes of one weight, with a lit dot in the
// last o. Drawn from primitives, not from a typeface.
void wordmark(cairo_t* cr, const Rect& box)
{
    // With stroke 17 and x-height 74 the ring radius r is 37 - 8.5 = 28.5, so an o's outer edge
    // (2r + stroke = 74) spans exactly the x-height centred on mid.
    const double stroke = 17, x0 = box.x + 4, xHeight = 74;
    const double base = box.y + 88;
    const double mid = base - xHeight / 2, r = xHeight / 2 - stroke / 2;
    cairo_save(cr);
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Builds the path of all four letters shifted by (dx, dy) and returns the centre x of the last
    // o, where the lit dot goes; it is called once for the shadow and once for the ink.
    auto letters = [&](double dx, double dy)
    {
        cairo_new_path(cr);
        // o
        const double o1 = x0 + stroke / 2 + r + dx;
        cairo_new_sub_path(cr);
        cairo_arc(cr, o1, mid + dy, r, 0, 2 * M_PI);
        // r: stem and shoulder
        const double rx = o1 + r + stroke + 22;
        cairo_move_to(cr, rx, base - stroke / 2 + dy);
        cairo_line_to(cr, rx, mid - r + 8 + dy);
        cairo_new_sub_path(cr);
        // Centred at rx + r, the arc starts at its leftmost point on the stem line and runs over
        // the top to 1.62π, a little past the top centre.
        cairo_arc(cr, rx + r, mid + dy, r, M_PI, 1.62 * M_PI);
        // v
        const double vx = rx + r + 40;
        cairo_move_to(cr, vx, base - xHeight + stroke / 2 + dy);
        cairo_line_to(cr, vx + 30, base - stroke / 2 + dy);
        cairo_line_to(cr, vx + 60, base - xHeight + stroke / 2 + dy);
        // o
        const double o2 = vx + 60 + stroke + 12 + r;
        cairo_new_sub_path(cr);
        cairo_arc(cr, o2, mid + dy, r, 0, 2 * M_PI);
        return o2;
    };
    // The shadow pass draws the same letters 3 units lower in 55% black before the ink pass covers
    // all but its lower fringe.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    letters(0, 3);
    cairo_stroke(cr);
    // The previous cairo_stroke cleared the path, so the letters are rebuilt at zero offset for
    // the ink.
    const double lastO = letters(0, 0);
    cairo_pattern_t* ink = cairo_pattern_create_linear(0, base - xHeight, 0, base);
    cairo_pattern_add_color_stop_rgb(ink, 0, 0.93, 0.94, 0.95);
    cairo_pattern_add_color_stop_rgb(ink, 1, 0.70, 0.72, 0.74);
    cairo_set_source(cr, ink);
    cairo_stroke(cr);
    cairo_pattern_destroy(ink);
    // The lit dot.
    cairo_arc(cr, lastO, mid, 7, 0, 2 * M_PI);
    setColor(cr, kAccent);
    cairo_fill(cr);
    cairo_arc(cr, lastO, mid, 13, 0, 2 * M_PI);
    setColor(cr, kAccent, 0.18);
    cairo_fill(cr);
    cairo_restore(cr);
    // The caption sits 12 units below the baseline, starting at the same left edge as the letters.
    drawText(cr, "DIGITAL SYNTHESIZER", {x0, base + 12, 400, 26}, Face::CondensedBold, 20, kPrint, 1,
             Align::Left, 5.2);
}

// The texture and bevel cover the whole window; the mode panels' recess is taken from the
// "bake_mode_play" frame grown by 6 on every side.
void paintBackground(Image& image)
{
    const Layout& layout = editorLayout();
    paintTexture(image, {0, 0, kWindowWidth, kWindowHeight}, 0);
    cairo_t* cr = image.cr();
    bevel(cr, {0, 0, kWindowWidth, kWindowHeight}, 0, 1.0);
    // Screws in three corners; the resize grip takes the bottom-right one.
    screw(cr, 28, 28);
    screw(cr, kWindowWidth - 28, 28);
    screw(cr, 28, kWindowHeight - 28);
    wordmark(cr, layout.wordmark);
    // The recess the mode panels sit in.
    const Rect panel = surfaceFrame("bake_mode_play");
    recess(cr, {panel.x - 6, panel.y - 6, panel.w + 12, panel.h + 12}, 12, {18, 19, 21});
    // A fine rule under the header.
    engravedLine(cr, panel.x, 196.5, panel.right(), 196.5, 0.6, 0.08);
    paintDecorations(cr, "background");
}

// Only the mode panels (plate true) get a bevel, drawn around the whole image with radius 10; the
// edit pages stay flat.
void paintPanel(Image& image, const std::string& name, bool plate)
{
    paintTexture(image, surfaceFrame(name), plate ? 7 : 7);
    cairo_t* cr = image.cr();
    if (plate)
        bevel(cr, {0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())}, 10, 1.0);
    paintDecorations(cr, name);
}

// ---- knobs ----

constexpr double kKnobStart = 0.75 * M_PI, kKnobRange = 1.5 * M_PI;

// value 0..1 maps to an angle starting at 0.75π (lower left, as cairo's y points down) and
// sweeping 1.5π; value 0.5 gives 1.5π, pointing straight up, and value 1 ends at 2.25π, lower
// right.
void paintKnobFrame(cairo_t* cr, double value, bool top)
{
    const double c = kKnobSize / 2;
    const double angle = kKnobStart + value * kKnobRange;
    // Soft shadow under the cap.
    discShadow(cr, c, c + 5, 40, 66, 0.6);
    // Track, then the value arc with a faint glow.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 8);
    cairo_arc(cr, c, c, 66, kKnobStart, kKnobStart + kKnobRange);
    cairo_set_source_rgb(cr, 0.06, 0.065, 0.07);
    cairo_stroke(cr);
    // At value 0 only the dark track shows; otherwise a wide faint accent stroke under a narrow
    // solid one forms the glow.
    if (value > 0)
    {
        cairo_set_line_width(cr, 12);
        cairo_arc(cr, c, c, 66, kKnobStart, angle);
        setColor(cr, kAccent, 0.18);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 5);
        cairo_arc(cr, c, c, 66, kKnobStart, angle);
        setColor(cr, kAccent);
        cairo_stroke(cr);
    }
    // Cap: skirt with a lit top edge, then a slightly dished face.
    const double light = top ? 1.0 : 0.68;
    // The skirt shades light to dark and the face, drawn over it, shades dark to light, which
    // reads as a dished top.
    gradientDisc(cr, c, c, 54, {112 * light, 115 * light, 120 * light}, {33 * light, 34 * light, 36 * light});
    gradientDisc(cr, c, c, 46, {51 * light, 54 * light, 56 * light}, {74 * light, 77 * light, 80 * light});
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, c, c, 53.4, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    // Indicator: a bright line across the skirt.
    cairo_set_line_width(cr, 5);
    // The indicator runs from radius 38 to 52, across the ring of skirt between the face (46) and
    // the skirt edge (54).
    cairo_move_to(cr, c + 38 * std::cos(angle), c + 38 * std::sin(angle));
    cairo_line_to(cr, c + 52 * std::cos(angle), c + 52 * std::sin(angle));
    cairo_set_source_rgb(cr, 0.94, 0.95, 0.96);
    cairo_stroke(cr);
}

// Frame f is drawn kKnobSize lower than frame f-1 and gets value f / (kKnobFrames - 1), so the
// first frame is 0 and the last is exactly 1; the image must be kKnobSize * kKnobFrames tall, as
// buildSpecs makes it.
void paintKnobStrip(Image& image, bool top)
{
    for (int frame = 0; frame < kKnobFrames; ++frame)
    {
        cairo_save(image.cr());
        cairo_translate(image.cr(), 0, frame * kKnobSize);
        paintKnobFrame(image.cr(), frame / static_cast<double>(kKnobFrames - 1), top);
        cairo_restore(image.cr());
    }
}

// ---- keys ----

struct KeyColors
{
    // Face gradient colours from top to bottom, and the darker colour of the key's visible side
    // below the face.
    Rgb faceTop, faceBottom, side;
};
constexpr KeyColors kGrey{{92, 96, 102}, {62, 65, 70}, {30, 32, 35}};
constexpr KeyColors kGreen{{52, 196, 100}, {24, 138, 66}, {12, 70, 34}};
constexpr KeyColors kRed{{214, 66, 60}, {150, 36, 34}, {78, 18, 18}};

// Pressing moves the face down 4 and shrinks the side from 6 to 2, so the side's bottom stays put:
// unpressed 3 + (height - 13) + 6 = height - 4, pressed 7 + (height - 13) + 2 = height - 4.
void paintKey(cairo_t* cr, double width, double height, const KeyColors& colors, bool pressed)
{
    const double travel = pressed ? 4 : 0;
    const double sideDepth = pressed ? 2 : 6;
    const Rect face{4, 3 + travel, width - 8, height - 13};
    // The corner radius is height/7 capped at 10: an 87-unit frame gets 10, the donate key's 68
    // gets about 9.7.
    const double radius = std::min(10.0, height / 7);
    softShadow(cr, {face.x, face.y + sideDepth, face.w, face.h}, radius, pressed ? 2 : 4,
               pressed ? 0.30 : 0.45);
    roundedRect(cr, {face.x, face.y, face.w, face.h + sideDepth}, radius);
    setColor(cr, colors.side);
    cairo_fill(cr);
    roundedRect(cr, face, radius);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, face.y, 0, face.bottom());
    const double dim = pressed ? 0.9 : 1.0;
    cairo_pattern_add_color_stop_rgb(body, 0, colors.faceTop.r * dim / 255, colors.faceTop.g * dim / 255,
                                     colors.faceTop.b * dim / 255);
    cairo_pattern_add_color_stop_rgb(body, 1, colors.faceBottom.r * dim / 255,
                                     colors.faceBottom.g * dim / 255, colors.faceBottom.b * dim / 255);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Lit top edge and a thin dark outline.
    cairo_set_line_width(cr, 1.5);
    roundedRect(cr, {face.x + 0.75, face.y + 0.75, face.w - 1.5, face.h - 1.5}, radius);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, face.y, 0, face.bottom());
    // The white edge fades to nothing by 40% of the face height, so the stroked outline is lit
    // only along the top.
    cairo_pattern_add_color_stop_rgba(edge, 0, 1, 1, 1, pressed ? 0.12 : 0.28);
    cairo_pattern_add_color_stop_rgba(edge, 0.4, 1, 1, 1, 0.0);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
}

// Two frames, each half the image height: the top one up, the bottom one pressed; buildSpecs gives
// every key strip twice the key's height.
void paintKeyStrip(Image& image, const KeyColors& colors)
{
    const double h = image.height() / 2.0;
    for (int frame = 0; frame < 2; ++frame)
    {
        cairo_save(image.cr());
        cairo_translate(image.cr(), 0, frame * h);
        paintKey(image.cr(), image.width(), h, colors, frame == 1);
        cairo_restore(image.cr());
    }
}

// ---- option menus ----

void paintMenuBox(Image& image)
{
    cairo_t* cr = image.cr();
    const double w = image.width(), h = image.height();
    recess(cr, {2, 2, w - 4, h - 4}, 8, {22, 24, 26});
    // Drop-down mark at the right end.
    const double cx = w - 20, cy = h / 2;
    cairo_move_to(cr, cx - 7, cy - 3.5);
    cairo_line_to(cr, cx + 7, cy - 3.5);
    cairo_line_to(cr, cx, cy + 4.5);
    cairo_close_path(cr);
    setColor(cr, kPrint, 0.9);
    cairo_fill(cr);
}

// ---- display ----

void paintGlyph(Image& image, const LcdGlyph& glyph)
{
    cairo_t* cr = image.cr();
    constexpr double pitchX = 7, pitchY = 7.5, dotW = 6, dotH = 6.5;
    // The offsets centre a block of five dot columns and eight dot rows inside the glyph cell.
    constexpr double x0 = (kGlyphWidth - (4 * pitchX + dotW)) / 2,
                     y0 = (kGlyphHeight - (7 * pitchY + dotH)) / 2;
    for (int row = 0; row < kGlyphRows; ++row)
    {
        for (int column = 0; column < kGlyphColumns; ++column)
        {
            roundedRect(cr, {x0 + column * pitchX, y0 + row * pitchY, dotW, dotH}, 1.8);
            // Lit dots are dark and nearly opaque; unlit dots stay as a faint 10% ghost of the
            // matrix.
            if (glyphDot(glyph, column, row))
                cairo_set_source_rgba(cr, 0.07, 0.11, 0.03, 0.88);
            else
                cairo_set_source_rgba(cr, 0.18, 0.26, 0.05, 0.10);
            cairo_fill(cr);
        }
    }
}

// Distance from (x, y) to a rounded rectangle, 0 inside.
double outsideDistance(double x, double y, const Rect& r, double radius)
{
    // Distance from the point to the rectangle shrunk by the radius, minus the radius; for a box
    // from x 0 to 100 with radius 8, a point at x 110 level with the sides gives 110 - 92 - 8 =
    // 10.
    const double dx = std::max({r.x + radius - x, 0.0, x - (r.right() - radius)});
    const double dy = std::max({r.y + radius - y, 0.0, y - (r.bottom() - radius)});
    return std::max(0.0, std::sqrt(dx * dx + dy * dy) - radius);
}

void paintLight(Image& image)
{
    // cairo requires a flush before its pixel data is touched directly, and the mark-dirty at the
    // end before it draws from the surface again.
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    // The glass has the shadow bitmap's size, centred in the light bitmap, so the spill ring fills
    // the margin around it.
    const Rect glass{(kLightWidth - kShadowWidth) / 2, (kLightHeight - kShadowHeight) / 2, kShadowWidth,
                     kShadowHeight};
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            const double d = outsideDistance(px, py, glass, 8);
            double r, g, b, a;
            if (d <= 0)
            {
                // Backlit glass, brightest a little above the centre, falling off to the corners.
                const double u = (px - kLightWidth / 2) / (glass.w / 2);
                // The +12 makes v zero 12 units above the centre, where fall is 1 and the colour
                // peaks at (194, 224, 68).
                const double v = (py - kLightHeight / 2 + 12) / (glass.h / 2);
                const double fall = std::clamp(1.0 - 0.16 * u * u - 0.22 * v * v, 0.0, 1.0);
                r = 132 + 62 * fall;
                g = 170 + 54 * fall;
                b = 34 + 34 * fall;
                a = 1;
            }
            else
            {
                // Light spilling onto the bezel.
                r = 170;
                g = 220;
                b = 70;
                // Outside the glass the spill alpha starts at 0.20 at the edge and drops by a
                // factor of e every 26 units: about 0.074 at distance 26.
                a = 0.20 * std::exp(-d / 26);
            }
            unsigned char* pixel = data + y * stride + x * 4;
            // Bytes go blue, green, red, alpha, with each colour premultiplied by alpha.
            pixel[0] = static_cast<unsigned char>(std::lround(b * a));
            pixel[1] = static_cast<unsigned char>(std::lround(g * a));
            pixel[2] = static_cast<unsigned char>(std::lround(r * a));
            pixel[3] = static_cast<unsigned char>(std::lround(255 * a));
        }
    }
    cairo_surface_mark_dirty(image.surface());
}

void paintGlassShadow(Image& image)
{
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            const double fromTop = py, fromLeft = px;
            const double fromRight = image.width() - px, fromBottom = image.height() - py;
            // The bezel overhangs the glass: deep at the top, lighter at the sides, faint below.
            double a = 0.62 * std::exp(-fromTop / 13) + 0.38 * std::exp(-fromLeft / 11) +
                       0.30 * std::exp(-fromRight / 11) + 0.18 * std::exp(-fromBottom / 8);
            a = std::min(a, 0.85);
            unsigned char* pixel = data + y * stride + x * 4;
            // The colour bytes stay zero: premultiplied black whose darkness comes from alpha
            // alone.
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = static_cast<unsigned char>(std::lround(255 * a));
        }
    }
    cairo_surface_mark_dirty(image.surface());
    // A faint reflection across the upper left of the glass.
    cairo_t* cr = image.cr();
    // The sheen is a quad from the left edge out to 46% of the width at the top and 30% at the
    // bottom, fading from 7% white.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, image.width() * 0.46, 0);
    cairo_line_to(cr, image.width() * 0.30, image.height());
    cairo_line_to(cr, 0, image.height());
    cairo_close_path(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, image.width() * 0.4, image.height());
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.07);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

// ---- small parts ----

void paintDonate(Image& image)
{
    cairo_t* cr = image.cr();
    const double w = image.width(), h = image.height();
    // The key is drawn 8 units taller than the image, so on the 60-high button its face spans 3 to
    // 58 and its side reaches 64, past the bottom edge, where it is cut off.
    paintKey(cr, w, h + 8, kGrey, false);
    // A heart drawn from two arcs and a point, then the word.
    const double hx = 40, hy = 26, s = 9;
    cairo_new_path(cr);
    // Each arc from π to 2π is the upper half of a circle; the line to hy + s + 1 (36) closes the
    // heart to its point.
    cairo_arc(cr, hx - s / 2, hy - 2, s / 2 + 0.5, M_PI, 2 * M_PI);
    cairo_arc(cr, hx + s / 2, hy - 2, s / 2 + 0.5, M_PI, 2 * M_PI);
    cairo_line_to(cr, hx, hy + s + 1);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.86, 0.30, 0.30);
    cairo_fill(cr);
    drawText(cr, "DONATE", {58, 3, w - 72, h - 13}, Face::CondensedBold, 24, {236, 238, 240}, 1, Align::Left,
             1.5);
}

void paintThrottle(Image& image)
{
    cairo_t* cr = image.cr();
    const double c = kThrottleSize / 2;
    discShadow(cr, c, c + 4, 20, 36, 0.65);
    // Outer cap of radius 30, an accent ring at 23, then an inner disc of 19 shaded the opposite
    // way.
    gradientDisc(cr, c, c, 30, {133, 135, 140}, {46, 47, 48});
    cairo_set_line_width(cr, 3.5);
    cairo_arc(cr, c, c, 23, 0, 2 * M_PI);
    setColor(cr, kAccent);
    cairo_stroke(cr);
    gradientDisc(cr, c, c, 19, {51, 54, 56}, {92, 94, 99});
}

void paintResize(Image& image)
{
    cairo_t* cr = image.cr();
    const double w = image.width(), h = image.height();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Four diagonal ridges in the corner, each a groove with a lit lip.
    for (int i = 0; i < 4; ++i)
    {
        // The ridges lie 26, 42, 58 and 74 units from a corner point inset 16 from both edges;
        // each lit lip is offset a little from its dark groove.
        const double d = 26 + i * 16;
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, w - 16 - d, h - 16);
        cairo_line_to(cr, w - 16, h - 16 - d);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, w - 16 - d + 3, h - 16 + 1);
        cairo_line_to(cr, w - 16 + 1, h - 16 - d + 3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
        cairo_stroke(cr);
    }
}

// The names are the bitmap names the editor files and layout refer to; key strips are created
// twice their key's height for the two frames.
std::vector<BitmapSpec> buildSpecs()
{
    std::vector<BitmapSpec> specs;
    const int panelW = static_cast<int>(kPanelWidth), panelH = static_cast<int>(kPanelHeight);
    specs.push_back(
        {"background", static_cast<int>(kWindowWidth), static_cast<int>(kWindowHeight), paintBackground});
    specs.push_back(
        {"bake_mode_play", panelW, panelH, [](Image& i) { paintPanel(i, "bake_mode_play", true); }});
    specs.push_back(
        {"bake_mode_edit", panelW, panelH, [](Image& i) { paintPanel(i, "bake_mode_edit", true); }});
    specs.push_back({"bake_edit_source", static_cast<int>(kSourcePageWidth), panelH,
                     [](Image& i) { paintPanel(i, "bake_edit_source", false); }});
    specs.push_back({"bake_edit_common", static_cast<int>(kCommonPageWidth), panelH,
                     [](Image& i) { paintPanel(i, "bake_edit_common", false); }});
    const int knob = static_cast<int>(kKnobSize);
    specs.push_back({"knobvalue_knobvalue_knobshadow_Top", knob, knob * kKnobFrames,
                     [](Image& i) { paintKnobStrip(i, true); }});
    specs.push_back({"knobvalue_knobvalue_knobshadow_Bottom", knob, knob * kKnobFrames,
                     [](Image& i) { paintKnobStrip(i, false); }});
    struct KeyStrip
    {
        const char* name;
        int width, height;
        const KeyColors* colors;
    };
    const KeyStrip keys[] = {
        {"button_button_button_pressed_215x87", 215, 87, &kGrey},
        {"button_button_green_button_green_pressed_215x87", 215, 87, &kGreen},
        {"button_button_red_button_red_pressed_215x87", 215, 87, &kRed},
        {"button_button_button_pressed_297x87", 297, 87, &kGrey},
        {"button_button_green_button_green_pressed_297x87", 297, 87, &kGreen},
        {"button_button_button_pressed_190x87", 190, 87, &kGrey},
        {"button_button_button_pressed_105x87", 105, 87, &kGrey},
        {"button_button_button_pressed_74x74", 74, 74, &kGrey},
    };
    for (const KeyStrip& strip : keys)
    {
        const KeyColors* colors = strip.colors;
        specs.push_back(
            {strip.name, strip.width, 2 * strip.height, [colors](Image& i) { paintKeyStrip(i, *colors); }});
    }
    struct MenuBox
    {
        const char* name;
        int width, height;
    };
    // Sizes written with a decimal comma in the names are rounded for the pixel size: 168,5
    // becomes 169, 237,5 becomes 238, 224,8 becomes 225.
    const MenuBox menus[] = {{"optionmenu_box_390x55", 390, 55},
                             {"optionmenu_box_168,5x73,4", 169, 73},
                             {"optionmenu_box_193,01x55", 193, 55},
                             {"optionmenu_box_237,5x55", 238, 55},
                             {"optionmenu_box_224,8x55", 225, 55}};
    for (const MenuBox& box : menus)
        specs.push_back({box.name, box.width, box.height, paintMenuBox});
    for (const LcdGlyph& glyph : lcdFont())
    {
        const LcdGlyph* g = &glyph;
        specs.push_back({glyphBitmapName(glyph.code), static_cast<int>(kGlyphWidth),
                         static_cast<int>(kGlyphHeight), [g](Image& i) { paintGlyph(i, *g); }});
    }
    specs.push_back(
        {"display_light", static_cast<int>(kLightWidth), static_cast<int>(kLightHeight), paintLight});
    specs.push_back({"display_panelshadow", static_cast<int>(kShadowWidth), static_cast<int>(kShadowHeight),
                     paintGlassShadow});
    specs.push_back({"btn_donate_SM", 195, 60, paintDonate});
    specs.push_back({"sourcemixthrottle", static_cast<int>(kThrottleSize), static_cast<int>(kThrottleSize),
                     paintThrottle});
    specs.push_back({"resize", 122, 100, paintResize});
    return specs;
}

} // namespace

// Built on the first call; C++ initialises the function-local static once even when several
// threads call at the same time, and the reference stays valid for the rest of the program.
const std::vector<BitmapSpec>& bitmapSpecs()
{
    static const std::vector<BitmapSpec> specs = buildSpecs();
    return specs;
}

} // namespace orvo::gui
