/*
 * Draws through one cairo context created on a surface and keeps its own state beside cairo's: the
 * clip in device pixels, the transform, colours, font, line width and global alpha. Each shape
 * call builds a cairo path, and strokeOrFill then paints it with the state's colours, each
 * multiplied by the global alpha. Transforms are composed in m_state and handed to cairo by
 * applyTransform whenever they change. saveGlobalState and restoreGlobalState snapshot both this
 * state and cairo's own, so they must be called in pairs. Text passes through displayableUtf8
 * before cairo sees it, and the font is selected from the state on every text call.
 */
#include "platform/vstgui/DrawContext.h"

#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/FontFaces.h"
#include "platform/vstgui/GraphicsPath.h"

#include <cairo.h>
#include <cmath>
#include <numbers>
#include <string>

namespace VSTGUI
{
namespace
{
// Maps an 8-bit channel to cairo's 0..1 range: 255 gives 1.0, and 128 gives about 0.502.
double channel(uint8_t value)
{
    return value / 255.0;
}

// The lean of a slanted face: horizontal shift per unit of height.
constexpr double kSlant = 0.2;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Text as cairo accepts it: valid UTF-8 stays; any other byte is taken as a Latin-1 character
// (names typed on the instrument or read from files may be in a single-byte code). cairo refuses
// invalid UTF-8 by stopping all further drawing on the context.
std::string displayableUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4. Continuation bytes and bytes from 0xF8
        // up give 0, which never counts as valid.
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads above 0xF4 would go past
        // U+10FFFF. A sequence cut off by the end of the text is invalid as well.
        bool valid = length != 0 && i + length <= text.size() && lead != 0xC0 && lead != 0xC1 && lead <= 0xF4;
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length == 3)
        {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            valid =
                !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0); // overlong, surrogates
        }
        if (valid && length == 4)
        {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // After F0, a second byte below 90 would be overlong; after F4, one of 90 or more
            // would go past U+10FFFF.
            valid = !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        // A zero byte is dropped, not copied, because every caller hands the result to cairo as a
        // C string, which would end there.
        if (valid && lead != 0)
        {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        if (lead != 0) // a stray byte: its Latin-1 character
        {
            // The byte is re-encoded as the two-byte UTF-8 form of the same code point: 0xE9
            // becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (lead >> 6));
            out += static_cast<char>(0x80 | (lead & 0x3F));
        }
        ++i;
    }
    return out;
}

cairo_matrix_t toCairo(const CGraphicsTransform& t)
{
    // cairo_matrix_t is ordered xx, yx, xy, yy, x0, y0, so m21 becomes yx and m12 becomes xy.
    return {t.m11, t.m21, t.m12, t.m22, t.dx, t.dy};
}
} // namespace

// The clip is set in device coordinates before any transform exists. m_state.clip keeps the same
// rectangle so that setClipRect can intersect with it later.
CDrawContext::CDrawContext(cairo_surface_t* surface, const CRect& clip) : m_cairo(cairo_create(surface))
{
    m_state.clip = clip;
    cairo_rectangle(m_cairo, clip.left, clip.top, clip.getWidth(), clip.getHeight());
    cairo_clip(m_cairo);
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(m_cairo);
}

void CDrawContext::setFont(const CFontDesc* font)
{
    if (font != nullptr)
    {
        m_state.fontName = font->getName();
        m_state.fontSize = font->getSize();
        m_state.fontStyle = font->getStyle();
    }
}

void CDrawContext::applyTransform()
{
    const cairo_matrix_t matrix = toCairo(m_state.transform);
    cairo_set_matrix(m_cairo, &matrix);
}

void CDrawContext::setSourceColor(const CColor& color)
{
    // The global alpha scales every colour's own alpha: a colour with alpha 255 under a global
    // alpha of 0.5 paints at 0.5.
    cairo_set_source_rgba(m_cairo, channel(color.red), channel(color.green), channel(color.blue),
                          channel(color.alpha) * m_state.globalAlpha);
}

void CDrawContext::strokeOrFill(CDrawStyle style)
{
    // Antialiasing is set again on every call from the state's draw mode, since cairo keeps the
    // last setting.
    cairo_set_antialias(m_cairo,
                        m_state.drawMode == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        setSourceColor(m_state.fillColor);
        // When both are wanted, the fill keeps the path so the stroke that follows outlines the
        // same shape, and the line lands on top of the fill.
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(m_cairo);
        else
            cairo_fill(m_cairo);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        setSourceColor(m_state.frameColor);
        cairo_set_line_width(m_cairo, m_state.lineWidth);
        cairo_stroke(m_cairo);
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CRect r = rect;
    // With a line width of 2, a rectangle from 0 to 10 becomes 1 to 9. The stroke, centred on the
    // path, then covers exactly 0 to 10.
    if (style == kDrawStroked)
        r.inset(m_state.lineWidth / 2, m_state.lineWidth / 2); // keep the line inside the rectangle
    cairo_rectangle(m_cairo, r.left, r.top, r.getWidth(), r.getHeight());
    strokeOrFill(style);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    // Ellipses go through the path builder so they share its scaled unit-circle arc and its
    // skipping of empty rectangles.
    CGraphicsPath path;
    path.addEllipse(rect);
    buildPath(path);
    strokeOrFill(style);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    cairo_move_to(m_cairo, from.x, from.y);
    cairo_line_to(m_cairo, to.x, to.y);
    strokeOrFill(kDrawStroked);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& destination, const CPoint& offset, float alpha)
{
    if (bitmap == nullptr || destination.isEmpty())
        return;
    // Only the needed part of the bitmap is sampled, so neighbouring frames of a strip never
    // bleed into the edges when the filter reaches beyond them.
    CRect source{offset.x, offset.y, offset.x + destination.getWidth(), offset.y + destination.getHeight()};
    // The source is cut to the bitmap's bounds. Take a 30×30 destination at offset (0, 90) on a
    // 30×100 strip: source {0, 90, 30, 120} is bounded to {0, 90, 30, 100}, so only 10 rows are
    // sampled.
    source.bound({0, 0, bitmap->getWidth(), bitmap->getHeight()});
    if (source.isEmpty())
        return;
    // The sub-surface has its origin at the source's corner, so pattern coordinates start at 0
    // there.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(bitmap->surface(), source.left, source.top,
                                                               source.getWidth(), source.getHeight());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_matrix_t placement;
    // A pattern matrix maps user space to pattern space, so translating by minus the destination
    // corner puts the part's origin at that corner.
    cairo_matrix_init_translate(&placement, -destination.left, -destination.top);
    cairo_pattern_set_matrix(pattern, &placement);
    // PAD extends the edge pixels instead of transparency, so filtering does not fade the edges of
    // the frame.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    const bool identity = m_state.transform.m11 == 1 && m_state.transform.m22 == 1 &&
                          m_state.transform.m12 == 0 && m_state.transform.m21 == 0;
    // Translation alone keeps pixels one to one, and the fast filter keeps them sharp. Any scale
    // or rotation uses the good filter to smooth the resampling.
    cairo_pattern_set_filter(pattern, identity ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD);
    cairo_save(m_cairo);
    // The clip takes the bounded source size, so a destination larger than what is left of the
    // bitmap is not filled with padded edge pixels.
    cairo_rectangle(m_cairo, destination.left, destination.top, source.getWidth(), source.getHeight());
    cairo_clip(m_cairo);
    cairo_set_source(m_cairo, pattern);
    cairo_paint_with_alpha(m_cairo, alpha * m_state.globalAlpha);
    cairo_restore(m_cairo);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
}

namespace
{
// The face, size and style of a font as a cairo face and font matrix.
struct ScaledFace
{
    cairo_font_face_t* face;
    cairo_matrix_t matrix;
};

ScaledFace scaledFace(const std::string& name, double size, int32_t style)
{
    const FontFace face = findFontFace(name, style);
    // A size of 0 would make cairo's font matrix singular and stop all drawing on the context.
    const double em = std::isfinite(size) && size > 0.01 ? size : 0.01;
    ScaledFace result{face.face, {}};
    // Only the horizontal scale takes the face's width factor: em 12 with a factor of 0.9 gives an
    // x scale of 10.8 and a y scale of 12.
    cairo_matrix_init_scale(&result.matrix, em * face.widthScale, em);
    // At em 10 the shear is −2, so a point one em above the baseline (y = −1) moves 2 to the
    // right.
    if (face.slanted)
        result.matrix.xy = -kSlant * em; // the glyph tops lean right
    return result;
}

// Text is drawn and measured with these options on every machine: grey antialiasing (or none),
// slight vertical hinting for crisp baselines, and advances unhinted so widths scale exactly with
// the zoom and measuring agrees with drawing.
cairo_font_options_t* textOptions(bool antialias)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    return options;
}

// Selects the font on cairo; false when no face is there to draw with.
bool selectFont(cairo_t* cairo, const std::string& name, double size, int32_t style, bool antialias)
{
    const ScaledFace face = scaledFace(name, size, style);
    // With no face nothing is changed on cairo, and the caller must skip drawing the text.
    if (face.face == nullptr)
        return false;
    cairo_set_font_face(cairo, face.face);
    cairo_set_font_matrix(cairo, &face.matrix);
    cairo_font_options_t* options = textOptions(antialias);
    cairo_set_font_options(cairo, options);
    cairo_font_options_destroy(options);
    return true;
}
} // namespace

double measureStringWidth(const CFontDesc& font, std::string_view text)
{
    // Measures without a draw context by building a scaled font with an identity device matrix, so
    // the width does not depend on any transform.
    const ScaledFace face = scaledFace(font.getName(), font.getSize(), font.getStyle());
    if (face.face == nullptr || text.empty())
        return 0;
    const std::string copy = displayableUtf8(text);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = textOptions(true);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face.face, &face.matrix, &identity, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents{};
    cairo_scaled_font_text_extents(scaled, copy.c_str(), &extents);
    cairo_scaled_font_destroy(scaled);
    // x_advance is how far the pen moves, trailing spaces included, not the width of the ink.
    return extents.x_advance;
}

double CDrawContext::getStringWidth(std::string_view text)
{
    // An empty text answers 0 without selecting a font. Otherwise the font stays selected on cairo
    // afterwards, because no save surrounds this.
    if (text.empty() || !selectFont(m_cairo, m_state.fontName, m_state.fontSize, m_state.fontStyle, true))
        return 0;
    const std::string copy = displayableUtf8(text);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cairo, copy.c_str(), &extents);
    return extents.x_advance;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    if (text.empty() || rect.isEmpty())
        return;
    const std::string copy = displayableUtf8(text);
    cairo_save(m_cairo);
    cairo_rectangle(m_cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(m_cairo);
    // The state is restored before returning, so the clip set just above does not reach later
    // drawing.
    if (!selectFont(m_cairo, m_state.fontName, m_state.fontSize, m_state.fontStyle, antialias))
    {
        cairo_restore(m_cairo);
        return;
    }
    cairo_text_extents_t extents;
    cairo_text_extents(m_cairo, copy.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(m_cairo, &font);
    // Centring a 40-wide text in a 100-wide rectangle at left 10 starts it at 10 + 30 = 40. A text
    // wider than the rectangle starts left of it and is clipped on both sides.
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - extents.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - extents.x_advance;
    // The baseline sits so that ascent and descent are centred in the rectangle.
    const double y = rect.top + (rect.getHeight() - (font.ascent + font.descent)) / 2 + font.ascent;
    // With ascent 9 and descent 3 in a 20-high rectangle at top 0, the baseline lies at (20 − 12)
    // / 2 + 9 = 13.
    setSourceColor(m_state.fontColor);
    cairo_move_to(m_cairo, x, y);
    cairo_show_text(m_cairo, copy.c_str());
    cairo_restore(m_cairo);
}

CGraphicsPath* CDrawContext::createGraphicsPath()
{
    return new CGraphicsPath;
}

void CDrawContext::buildPath(const CGraphicsPath& path)
{
    // Any pending path is discarded, so each build starts empty.
    cairo_new_path(m_cairo);
    for (const CGraphicsPath::Segment& s : path.segments())
    {
        switch (s.kind)
        {
        case CGraphicsPath::SegmentKind::BeginSubpath:
            // Points are kept in the top-left corner of the segment's rect.
            cairo_move_to(m_cairo, s.rect.left, s.rect.top);
            break;
        case CGraphicsPath::SegmentKind::Line:
            cairo_line_to(m_cairo, s.rect.left, s.rect.top);
            break;
        case CGraphicsPath::SegmentKind::Rect:
            cairo_rectangle(m_cairo, s.rect.left, s.rect.top, s.rect.getWidth(), s.rect.getHeight());
            break;
        case CGraphicsPath::SegmentKind::Ellipse:
        case CGraphicsPath::SegmentKind::Arc:
        {
            // Rectangles with no width or height are skipped, since a scale of 0 would make
            // cairo's matrix singular.
            if (s.rect.getWidth() <= 0 || s.rect.getHeight() <= 0)
                break;
            const bool whole = s.kind == CGraphicsPath::SegmentKind::Ellipse;
            // The shape is drawn as a unit circle under a scale. The restore removes that scale
            // again, while the path built so far keeps its device coordinates.
            cairo_save(m_cairo);
            const CPoint centre = s.rect.getCenter();
            cairo_translate(m_cairo, centre.x, centre.y);
            cairo_scale(m_cairo, s.rect.getWidth() / 2, s.rect.getHeight() / 2);
            if (whole)
            {
                // Starting a new sub-path keeps the whole ellipse from being joined by a line to
                // the current point.
                cairo_new_sub_path(m_cairo);
                cairo_arc(m_cairo, 0, 0, 1, 0, 2 * std::numbers::pi);
                cairo_close_path(m_cairo);
            }
            else if (s.clockwise)
                cairo_arc(m_cairo, 0, 0, 1, radians(s.startAngle), radians(s.endAngle));
            else
                cairo_arc_negative(m_cairo, 0, 0, 1, radians(s.startAngle), radians(s.endAngle));
            cairo_restore(m_cairo);
            break;
        }
        case CGraphicsPath::SegmentKind::Close:
            cairo_close_path(m_cairo);
            break;
        }
    }
}

template <typename Paint>
void CDrawContext::paintPath(CGraphicsPath* path, const CGraphicsTransform* transform, Paint paint)
{
    // A null path draws nothing and leaves the transform untouched.
    if (path == nullptr)
        return;
    // paint runs while the transform is still applied, so line widths and gradient points are
    // taken in the transformed space too. Pushing and popping around the call leaves the context's
    // transform as it was.
    if (transform != nullptr)
        pushTransform(*transform);
    buildPath(*path);
    paint();
    if (transform != nullptr)
        popTransform();
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode,
                                    const CGraphicsTransform* transform)
{
    paintPath(path, transform,
              [&]
              {
                  // The fill rule is set on every call because cairo keeps it between calls.
                  cairo_set_fill_rule(m_cairo, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                          : CAIRO_FILL_RULE_WINDING);
                  strokeOrFill(mode == kPathStroked ? kDrawStroked : kDrawFilled);
              });
}

void CDrawContext::fillLinearGradient(CGraphicsPath* path, const CGradient& gradient,
                                      const CPoint& startPoint, const CPoint& endPoint, bool evenOdd,
                                      const CGraphicsTransform* transform)
{
    paintPath(path, transform,
              [&]
              {
                  cairo_pattern_t* pattern =
                      cairo_pattern_create_linear(startPoint.x, startPoint.y, endPoint.x, endPoint.y);
                  for (const auto& [offset, color] : gradient.getColorStops())
                      cairo_pattern_add_color_stop_rgba(pattern, offset, channel(color.red),
                                                        channel(color.green), channel(color.blue),
                                                        channel(color.alpha) * m_state.globalAlpha);
                  cairo_set_source(m_cairo, pattern);
                  cairo_set_fill_rule(m_cairo, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                  cairo_set_antialias(m_cairo, m_state.drawMode == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT
                                                                                 : CAIRO_ANTIALIAS_NONE);
                  cairo_fill(m_cairo);
                  cairo_pattern_destroy(pattern);
              });
}

void CDrawContext::setClipRect(const CRect& rect)
{
    // The rectangle is taken to device pixels and intersected with the current clip, so a clip can
    // only shrink. Under a translation of (10, 0) with a clip from 0 to 100, a rect from 0 to 100
    // becomes 10 to 110 and is bounded to 10 to 100.
    CRect pixels = m_state.transform.transformed(rect);
    pixels.bound(m_state.clip);
    m_state.clip = pixels;
    // The identity matrix makes cairo read the rectangle in pixels, and applyTransform then puts
    // the current transform back.
    cairo_identity_matrix(m_cairo);
    cairo_rectangle(m_cairo, pixels.left, pixels.top, pixels.getWidth(), pixels.getHeight());
    cairo_clip(m_cairo);
    applyTransform();
}

CRect CDrawContext::getClipRect() const
{
    // The clip is stored in pixels, so it is mapped back through the inverse transform into the
    // caller's coordinates.
    return m_state.transform.inverse().transformed(m_state.clip);
}

void CDrawContext::saveGlobalState()
{
    // Each save pushes m_state and cairo's state together, so the two stacks stay in step.
    m_saved.push_back(m_state);
    cairo_save(m_cairo);
}

void CDrawContext::restoreGlobalState()
{
    // A restore without a matching save is ignored, which leaves both states untouched and never
    // pops cairo's stack past its start.
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
    cairo_restore(m_cairo);
    // The transform is applied again after the restore, so cairo's matrix matches the restored
    // m_state.
    applyTransform();
}

void CDrawContext::pushTransform(const CGraphicsTransform& transform)
{
    // The previous transform is kept as it was, so popTransform brings it back exactly instead of
    // undoing the product.
    m_transforms.push_back(m_state.transform);
    m_state.transform = m_state.transform * transform;
    applyTransform();
}

void CDrawContext::popTransform()
{
    // A pop without a matching push is ignored.
    if (m_transforms.empty())
        return;
    m_state.transform = m_transforms.back();
    m_transforms.pop_back();
    applyTransform();
}

} // namespace VSTGUI
