/*
 * Renders the generator's artwork with cairo. Image owns an ARGB32 surface and the context drawn
 * into it; paintTexture fills an Image's pixels directly, and the other helpers draw vector shapes
 * and text through a cairo_t. Text always goes through setFace, which loads a DejaVu face from its
 * file via FreeType on first use, caches it for the rest of the run and sets grey antialiasing
 * with hinting off. Because paintTexture rewrites every pixel as opaque, it has to run before
 * anything else is drawn on that image. drawDecoration picks a painter by Decoration kind and
 * wraps it in save/restore so line widths, caps and sources do not leak to the caller.
 */
#include "Painter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace orvo::gui
{
namespace
{

// The trailing slash matters because the file names are appended to this directory as they are.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// The cairo face is built from the FreeType face, so both handles are kept together in one slot
// per Face value.
struct LoadedFace
{
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
};

// The faces live as long as the program: the generator is a short run that draws with all of them.
cairo_font_face_t* loadFace(Face face)
{
    static FT_Library library = nullptr;
    // One slot per Face value, indexed by the enum, so the order of files must match the enum
    // order Sans, SansBold, Condensed, CondensedBold, Mono.
    static std::array<LoadedFace, 5> faces{};
    static const std::array<const char*, 5> files = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                     "DejaVuSansCondensed.ttf",
                                                     "DejaVuSansCondensed-Bold.ttf", "DejaVuSansMono.ttf"};
    const std::size_t index = static_cast<std::size_t>(face);
    // A failed load leaves the slot's cairo face null, so a later call tries the file again and
    // prints the error again.
    if (faces[index].cairo != nullptr)
        return faces[index].cairo;
    // The FreeType library is created on first need; if that fails, no face is loaded and every
    // call returns null.
    if (library == nullptr && FT_Init_FreeType(&library) != 0)
        return nullptr;
    const std::string path = std::string(kFontDir) + files[index];
    if (FT_New_Face(library, path.c_str(), 0, &faces[index].ft) != 0)
    {
        std::fprintf(stderr, "cannot read font %s\n", path.c_str());
        return nullptr;
    }
    // Loading without hinting keeps glyph shapes independent of the size and the machine.
    faces[index].cairo = cairo_ft_font_face_create_for_ft_face(faces[index].ft, FT_LOAD_NO_HINTING);
    return faces[index].cairo;
}

// The pixel channels are cast to unsigned char, which needs values already inside 0..255.
double clamp255(double v)
{
    return std::clamp(v, 0.0, 255.0);
}

} // namespace

// m_cr is built from m_surface in the initialiser list; this works because m_surface is declared
// before m_cr.
Image::Image(int width, int height)
    : m_width(width), m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), m_cr(cairo_create(m_surface))
{
}

// The context is destroyed before the surface it draws into.
Image::~Image()
{
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

bool Image::writePng(const std::string& path) const
{
    // Flushing first makes pending drawing reach the pixel data before it is written out.
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The font options are the same on every call, so text metrics and rendering never depend on the
// context's previous state.
bool setFace(cairo_t* cr, Face face, double size)
{
    cairo_font_face_t* loaded = loadFace(face);
    if (loaded == nullptr)
        return false;
    cairo_set_font_face(cr, loaded);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return true;
}

// Any name not listed here, including "DejaVuSans.ttf" itself, maps to Sans.
Face faceForFile(const std::string& file)
{
    if (file == "DejaVuSans-Bold.ttf")
        return Face::SansBold;
    if (file == "DejaVuSansCondensed.ttf")
        return Face::Condensed;
    if (file == "DejaVuSansCondensed-Bold.ttf")
        return Face::CondensedBold;
    if (file == "DejaVuSansMono.ttf")
        return Face::Mono;
    return Face::Sans;
}

double textWidth(cairo_t* cr, const std::string& text, Face face, double size, double tracking)
{
    // Returning early on empty text also keeps the characters - 1 below from wrapping around in
    // the unsigned size type.
    if (!setFace(cr, face, size) || text.empty())
        return 0;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Tracking adds space between characters (code points), not after the last one.
    std::size_t characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
    // points: "ÉTÉ" is 5 bytes but 3 characters, and tracking 3 adds 6 units.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    return extents.x_advance + tracking * static_cast<double>(characters - 1);
}

void drawText(cairo_t* cr, const std::string& text, const Rect& box, Face face, double size, Rgb color,
              double alpha, Align align, double tracking)
{
    if (!setFace(cr, face, size))
        return;
    const double width = textWidth(cr, text, face, size, tracking);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // With Centre or Right alignment, text wider than the box starts left of box.x and spills past
    // its edges.
    double x = box.x;
    if (align == Align::Centre)
        x = box.x + (box.w - width) / 2;
    else if (align == Align::Right)
        x = box.right() - width;
    // Centre the capital height, which is what the eye reads as the text's middle.
    const double capHeight = size * 0.73;
    // For example, a box at y 100 with height 40 and size 22 gives a cap height of 16.06 and a
    // baseline at 100 + (40 + 16.06) / 2 = 128.03.
    const double baseline = box.y + (box.h + capHeight) / 2;
    setColor(cr, color, alpha);
    // Each code point is drawn on its own so the tracking can be added after its advance; the
    // inner loop takes a whole UTF-8 sequence, so no glyph is split mid-character.
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        const std::string glyph = text.substr(at, next - at);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, glyph.c_str());
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph.c_str(), &extents);
        x += extents.x_advance + tracking;
        at = next;
    }
}

void setColor(cairo_t* cr, Rgb color, double alpha)
{
    // Rgb channels are in 0..255, while cairo takes 0..1.
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
}

void roundedRect(cairo_t* cr, const Rect& r, double radius)
{
    // The radius is limited to half the shorter side so the corner arcs never overlap: a 40 x 10
    // box with radius 8 gets 5, which makes its ends fully round.
    const double k = std::min(radius, std::min(r.w, r.h) / 2);
    // Starting a new sub-path keeps cairo from joining the first arc to the current point with a
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.right() - k, r.y + k, k, -M_PI / 2, 0);
    cairo_arc(cr, r.right() - k, r.bottom() - k, k, 0, M_PI / 2);
    cairo_arc(cr, r.x + k, r.bottom() - k, k, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + k, r.y + k, k, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

double hashNoise(int x, int y, unsigned seed)
{
    // The products wrap modulo 2^32, as unsigned arithmetic does, and the xor-shifts then mix the
    // high bits into the low ones.
    unsigned h =
        static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits map 0 to -1 and 65535 to exactly 1.
    return static_cast<double>(h & 0xFFFFu) / 32767.5 - 1.0;
}

void paintTexture(Image& image, const Rect& windowFrame, double lift)
{
    // Flushing before direct pixel access and marking the surface dirty afterwards keep cairo's
    // view of the pixels in step with the writes.
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    // The window offset is rounded to whole pixels, so neighbouring surfaces sample the same noise
    // at their shared edge.
    const int ox = static_cast<int>(std::lround(windowFrame.x));
    const int oy = static_cast<int>(std::lround(windowFrame.y));
    for (int y = 0; y < image.height(); ++y)
    {
        const int wy = y + oy;
        // Brushing: each line has its own slow brightness drift.
        for (int x = 0; x < image.width(); ++x)
        {
            const int wx = x + ox;
            // Integer division by 97 and by 23 holds each noise value for runs of pixels along x,
            // while every row gets its own value; together this gives horizontal streaks of up to
            // about ±2.7.
            const double streak = 1.6 * hashNoise(wx / 97, wy, 11) + 1.1 * hashNoise(wx / 23, wy, 12);
            const double grain = 2.2 * hashNoise(wx, wy, 13);
            // Gentle vignette over the whole window so the centre reads lit.
            const double dx = (wx - kWindowWidth / 2) / kWindowWidth;
            const double dy = (wy - kWindowHeight / 2) / kWindowHeight;
            // At a window corner dx and dy are both 0.5, so the shade reaches -22 * 0.5 = -11.
            const double shade = -22.0 * (dx * dx + dy * dy);
            const double v = 44 + lift + streak + grain + shade;
            unsigned char* pixel = data + y * stride + x * 4;
            // Bytes are written blue, green, red, alpha, with blue 3 and green 1 above red for a
            // cool charcoal tint.
            pixel[0] = static_cast<unsigned char>(clamp255(v + 3)); // blue
            pixel[1] = static_cast<unsigned char>(clamp255(v + 1));
            pixel[2] = static_cast<unsigned char>(clamp255(v));
            pixel[3] = 255;
        }
    }
    cairo_surface_mark_dirty(image.surface());
}

void bevel(cairo_t* cr, const Rect& r, double radius, double strength)
{
    cairo_save(cr);
    cairo_set_line_width(cr, 2);
    // The 2-unit stroke is inset by 1, so it lies entirely inside r.
    roundedRect(cr, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, radius);
    // The gradient runs top to bottom only: white at 0.16 * strength fading to black at 0.55 *
    // strength.
    cairo_pattern_t* edge = cairo_pattern_create_linear(r.x, r.y, r.x, r.bottom());
    cairo_pattern_add_color_stop_rgba(edge, 0, 1, 1, 1, 0.16 * strength);
    cairo_pattern_add_color_stop_rgba(edge, 0.5, 1, 1, 1, 0.02 * strength);
    cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, 0.55 * strength);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    cairo_restore(cr);
}

void softShadow(cairo_t* cr, const Rect& r, double radius, double spread, double alpha)
{
    cairo_save(cr);
    // The spread is truncated to whole steps, with at least one step.
    const int steps = std::max(1, static_cast<int>(spread));
    // The rings are filled from the largest inwards at alpha / steps each, so the overlaps darken
    // towards the rectangle. With spread 5 and alpha 0.35 the rectangle itself gets five fills of
    // 0.07, about 0.30 in total.
    for (int i = steps; i >= 1; --i)
    {
        const double grow = i;
        roundedRect(cr, {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow}, radius + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void discShadow(cairo_t* cr, double cx, double cy, double inner, double outer, double alpha)
{
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy, inner, cx, cy, outer);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
}

void gradientDisc(cairo_t* cr, double cx, double cy, double radius, Rgb top, Rgb bottom)
{
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    // Only the y coordinates of the gradient matter, and they span the disc's vertical diameter.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, cy - radius, 0, cy + radius);
    cairo_pattern_add_color_stop_rgb(shade, 0, top.r / 255, top.g / 255, top.b / 255);
    cairo_pattern_add_color_stop_rgb(shade, 1, bottom.r / 255, bottom.g / 255, bottom.b / 255);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1, double dark, double light)
{
    // Only an exactly vertical line counts as vertical; every other line gets its lip offset
    // downwards.
    const bool vertical = x0 == x1;
    const double dx = vertical ? 1.5 : 0, dy = vertical ? 0 : 1.5;
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_source_rgba(cr, 0, 0, 0, dark);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + dx, y0 + dy);
    cairo_line_to(cr, x1 + dx, y1 + dy);
    cairo_set_source_rgba(cr, 1, 1, 1, light);
    cairo_stroke(cr);
}

void recess(cairo_t* cr, const Rect& r, double radius, Rgb fill)
{
    cairo_save(cr);
    roundedRect(cr, r, radius);
    setColor(cr, fill);
    // The filled path is kept as the clip, so the inner-shadow strokes stay inside the field.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Inner shadow from the top-left edge.
    for (int i = 0; i < 6; ++i)
    {
        // At each step the outline's top and left edges move into the field while its right and
        // bottom edges stay at or beyond the field's edge. After clipping, the shadow gathers
        // along the top-left.
        roundedRect(cr, {r.x - 2 + i * 0.9, r.y - 2 + i * 1.2, r.w + 2, r.h + 2}, radius);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.10);
        cairo_stroke(cr);
    }
    // The clip is cleared so the lip can be stroked just outside the field.
    cairo_reset_clip(cr);
    // Lower lip catches the light.
    cairo_set_line_width(cr, 1.5);
    roundedRect(cr, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, radius + 1);
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, r.y, 0, r.bottom());
    cairo_pattern_add_color_stop_rgba(lip, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(lip, 1, 1, 1, 1, 0.18);
    cairo_set_source(cr, lip);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);
    cairo_restore(cr);
}

namespace
{

void sectionTitle(cairo_t* cr, const Decoration& d)
{
    constexpr double size = 22, tracking = 3;
    const double width = textWidth(cr, d.title, Face::CondensedBold, size, tracking);
    drawText(cr, d.title, d.frame, Face::CondensedBold, size, kPrint, 1, Align::Left, tracking);
    // Engraved rule from the title to the section's right edge: a dark groove over a light lip.
    const double y = std::round(d.frame.y + d.frame.h / 2) + 0.5;
    // The rule starts 14 units after the tracked title and is left out when the title reaches the
    // frame's right edge.
    const double start = d.frame.x + width + 14;
    if (start < d.frame.right())
        engravedLine(cr, start, y, d.frame.right(), y, 0.75, 0.10);
}

void tab(cairo_t* cr, const Decoration& d)
{
    recess(cr, d.frame, 6, {30, 32, 35});
    cairo_save(cr);
    // The context is rotated a quarter turn counter-clockwise about the strip's centre, so the
    // text reads from bottom to top.
    cairo_translate(cr, d.frame.x + d.frame.w / 2, d.frame.y + d.frame.h / 2);
    cairo_rotate(cr, -M_PI / 2);
    // Width and height are swapped and the box is centred on the origin, so drawText centres the
    // title in the rotated strip.
    drawText(cr, d.title, {-d.frame.h / 2, -d.frame.w / 2, d.frame.h, d.frame.w}, Face::CondensedBold, 19,
             kPrint, 1, Align::Centre, 3);
    cairo_restore(cr);
}

void listPlate(cairo_t* cr, const Decoration& d)
{
    softShadow(cr, d.frame, 8, 5, 0.35);
    roundedRect(cr, d.frame, 8);
    setColor(cr, kListPlate);
    cairo_fill(cr);
    // Four columns separated by fine printed rules; rows stay plain so the list reads calm.
    const double column = (d.frame.w - 16) / 4;
    cairo_set_line_width(cr, 1.5);
    for (int c = 1; c < 4; ++c)
    {
        const double x = std::round(d.frame.x + 8 + c * column) + 0.25;
        cairo_move_to(cr, x, d.frame.y + 14);
        cairo_line_to(cr, x, d.frame.bottom() - 14);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
        cairo_stroke(cr);
    }
    // The bevel goes last so its edge sits on top of the fill and the rules.
    bevel(cr, d.frame, 8, 0.8);
}

void graphScreen(cairo_t* cr, const Decoration& d)
{
    // The sunken field reaches 5 units beyond the frame on every side, so the grid's area lies
    // wholly inside it.
    const Rect outer{d.frame.x - 5, d.frame.y - 5, d.frame.w + 10, d.frame.h + 10};
    recess(cr, outer, 6, {14, 17, 15});
    // Five columns: delay, attack, decay, sustain, release each take up to a fifth.
    cairo_set_line_width(cr, 1);
    for (int i = 1; i < 5; ++i)
    {
        const double x = std::round(d.frame.x + i * d.frame.w / 5) + 0.5;
        cairo_move_to(cr, x, d.frame.y + 4);
        cairo_line_to(cr, x, d.frame.bottom() - 4);
    }
    for (int i = 1; i < 4; ++i)
    {
        const double y = std::round(d.frame.y + i * d.frame.h / 4) + 0.5;
        cairo_move_to(cr, d.frame.x + 4, y);
        cairo_line_to(cr, d.frame.right() - 4, y);
    }
    // The grid lines from both loops form one path and are stroked once, in the accent colour at
    // 0.10 alpha.
    cairo_set_source_rgba(cr, kAccent.r / 255, kAccent.g / 255, kAccent.b / 255, 0.10);
    cairo_stroke(cr);
}

void lcdBezel(cairo_t* cr, const Decoration& d)
{
    const Rect& glass = d.frame;
    // The bezel reaches 46 units beyond the glass on the left and right and 42 above and below.
    const Rect frame{glass.x - 46, glass.y - 42, glass.w + 92, glass.h + 84};
    softShadow(cr, frame, 22, 10, 0.5);
    roundedRect(cr, frame, 20);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, frame.y, 0, frame.bottom());
    cairo_pattern_add_color_stop_rgb(body, 0, 0.17, 0.175, 0.185);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.085, 0.09, 0.095);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    bevel(cr, frame, 20, 1.2);
    // The unlit glass: what the display shows while its light is off.
    recess(cr, {glass.x - 4, glass.y - 4, glass.w + 8, glass.h + 8}, 8, {34, 40, 22});
}

void throttleWell(cairo_t* cr, const Decoration& d)
{
    const double cx = d.frame.x + d.frame.w / 2, cy = d.frame.y + d.frame.h / 2;
    // The radius comes from the width alone, so the well is a circle even if the frame is not
    // square; a 320-wide frame gives radius 160 and rings at 60.8 and 123.2.
    const double radius = d.frame.w / 2;
    // Sunken disc, darkest at its top edge.
    cairo_arc(cr, cx, cy, radius + 6, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    gradientDisc(cr, cx, cy, radius, {18, 19, 20}, {41, 42, 45});
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, d.frame.y, 0, d.frame.bottom());
    cairo_pattern_add_color_stop_rgba(rim, 0, 0, 0, 0, 0.8);
    cairo_pattern_add_color_stop_rgba(rim, 1, 1, 1, 1, 0.2);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // Crosshair and the ring the handle's centre can reach.
    cairo_set_line_width(cr, 1.5);
    // The crosshair arms stop 14 units short of the rim.
    cairo_move_to(cr, cx - radius + 14, cy);
    cairo_line_to(cr, cx + radius - 14, cy);
    cairo_move_to(cr, cx, cy - radius + 14);
    cairo_line_to(cr, cx, cy + radius - 14);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_stroke(cr);
    for (double r : {radius * 0.38, radius * 0.77})
    {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, cy, 5, 0, 2 * M_PI);
    setColor(cr, kAccent, 0.45);
    cairo_fill(cr);
}

// A lens and handle, printed at the end of the search field.
void magnifier(cairo_t* cr, double cx, double cy)
{
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The lens is centred 3 units up and left of the given point. Its centre is about 8.5 units
    // from the handle's start, just beyond its radius of 8, so the handle begins at the rim.
    cairo_arc(cr, cx - 3, cy - 3, 8, 0, 2 * M_PI);
    cairo_move_to(cr, cx + 3, cy + 3);
    cairo_line_to(cr, cx + 10, cy + 10);
    setColor(cr, kPrint, 0.8);
    cairo_stroke(cr);
}

} // namespace

void drawDecoration(cairo_t* cr, const Decoration& d)
{
    // The painters change the line width, line cap and source without restoring them, so this
    // save/restore keeps those changes from reaching the caller.
    cairo_save(cr);
    switch (d.kind)
    {
    case DecorationKind::SectionTitle:
        sectionTitle(cr, d);
        break;
    case DecorationKind::Tab:
        tab(cr, d);
        break;
    case DecorationKind::Text:
        // Plain text uses drawText's defaults: centred, fully opaque and with no tracking.
        drawText(cr, d.title, d.frame, Face::CondensedBold, 24, kPrint);
        break;
    case DecorationKind::Recess:
        recess(cr, d.frame, 7, {20, 22, 24});
        break;
    case DecorationKind::SearchField:
        recess(cr, d.frame, 7, {20, 22, 24});
        // The magnifier sits 30 units in from the field's right edge, centred vertically.
        magnifier(cr, d.frame.right() - 30, d.frame.y + d.frame.h / 2);
        break;
    case DecorationKind::ListPlate:
        listPlate(cr, d);
        break;
    case DecorationKind::GraphScreen:
        graphScreen(cr, d);
        break;
    case DecorationKind::LcdBezel:
        lcdBezel(cr, d);
        break;
    case DecorationKind::ThrottleWell:
        throttleWell(cr, d);
        break;
    case DecorationKind::Divider:
        // Offsetting x by half a unit puts the vertical rule on a pixel centre.
        engravedLine(cr, d.frame.x + 0.5, d.frame.y, d.frame.x + 0.5, d.frame.bottom(), 0.7, 0.09);
        break;
    }
    cairo_restore(cr);
}

} // namespace orvo::gui
