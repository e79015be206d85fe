/*
 * Renders review pictures of the editor with cairo, straight from gui_generated.xml and the PNGs
 * beside it. Description parses the XML once and indexes bitmap paths, colours and fonts by name.
 * It also keeps the template named "Orvo" and loads each bitmap lazily into a cache that lives as
 * long as the Description. paintView walks the template's view tree recursively, translating and
 * clipping each view to its own rectangle; PreviewState entries take precedence over the XML
 * attributes. composeWindowDirect paints the template background and then the views, while
 * composeSheet packs every loadable bitmap onto shelves under its name.
 */
#include "Compose.h"

#include "Layout.h"
#include "Painter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace orvo::gui
{
namespace
{

// Font face and size resolved for a named font of the description.
struct FontUse
{
    Face face;
    double size;
};

// Components range from 0 to 1. The defaults are opaque white, which is what any colour text that
// cannot be parsed yields.
struct Rgba
{
    double r = 1, g = 1, b = 1, a = 1;
};

// Only the exact form "#RRGGBBAA" is accepted: nine characters with four hex pairs. For example,
// "#00FF0080" gives r 0, g 1, b 0, a about 0.502. Anything else, including "#RRGGBB", returns
// opaque white.
Rgba parseColor(const std::string& text)
{
    Rgba c;
    unsigned r = 255, g = 255, b = 255, a = 255;
    if (text.size() == 9 && text[0] == '#' &&
        std::sscanf(text.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4)
        c = {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    return c;
}

// True only when both numbers of "x, y" were read. An absent attribute gives an empty string,
// which assigns nothing, so callers keep their preset values.
bool parsePair(const char* text, double& a, double& b)
{
    return std::sscanf(text, "%lf, %lf", &a, &b) == 2;
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

class Description
{
public:
    // Fails when the XML cannot be loaded or no template is named "Orvo". The maps are never
    // cleared, and a repeated name overwrites the earlier entry, so the last entry with a name
    // wins.
    bool load(const std::string& folder)
    {
        m_folder = folder;
        if (!m_document.load_file((folder + "/gui_generated.xml").c_str()))
            return false;
        const pugi::xml_node root = m_document.child("vstgui-ui-description");
        for (pugi::xml_node bitmap : root.child("bitmaps").children("bitmap"))
            m_paths[bitmap.attribute("name").value()] = bitmap.attribute("path").value();
        for (pugi::xml_node color : root.child("colors").children("color"))
            m_colors[color.attribute("name").value()] = parseColor(color.attribute("rgba").value());
        for (pugi::xml_node font : root.child("fonts").children("font"))
        {
            const std::string family = font.attribute("font-name").value();
            const bool bold = font.attribute("bold").as_bool();
            // The condensed family keeps its bold choice and the mono family ignores bold. Any
            // other family becomes Sans or SansBold.
            Face face = Face::Sans;
            if (family == "DejaVu Sans Condensed")
                face = bold ? Face::CondensedBold : Face::Condensed;
            else if (family == "DejaVu Sans Mono")
                face = Face::Mono;
            else if (bold)
                face = Face::SansBold;
            m_fonts[font.attribute("name").value()] = {face, font.attribute("size").as_double()};
        }
        m_template = root.child("templates").find_child_by_attribute("template", "name", "Orvo");
        return static_cast<bool>(m_template);
    }

    // The first call for a name reads folder/path and caches the surface, which the cache owns, so
    // callers must not destroy it. Unknown names and unreadable files return nullptr and are not
    // cached, so they are retried on every call.
    cairo_surface_t* bitmap(const std::string& name)
    {
        auto found = m_loaded.find(name);
        if (found != m_loaded.end())
            return found->second.get();
        auto path = m_paths.find(name);
        if (path == m_paths.end())
            return nullptr;
        cairo_surface_t* surface =
            cairo_image_surface_create_from_png((m_folder + "/" + path->second).c_str());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        m_loaded.emplace(name, SurfacePtr(surface, cairo_surface_destroy));
        return surface;
    }

    Rgba color(const std::string& nameOrLiteral) const
    {
        auto found = m_colors.find(nameOrLiteral);
        // A name from the colour table wins; otherwise the text is parsed as a literal, so an
        // unknown name becomes opaque white.
        return found != m_colors.end() ? found->second : parseColor(nameOrLiteral);
    }

    FontUse font(const std::string& name) const
    {
        auto found = m_fonts.find(name);
        // Unknown or empty names fall back to Sans at size 24.
        return found != m_fonts.end() ? found->second : FontUse{Face::Sans, 24};
    }

    pugi::xml_node templ() const { return m_template; }
    const std::map<std::string, std::string>& paths() const { return m_paths; }

private:
    std::string m_folder;
    pugi::xml_document m_document;
    pugi::xml_node m_template;
    std::map<std::string, std::string> m_paths;
    std::map<std::string, Rgba> m_colors;
    std::map<std::string, FontUse> m_fonts;
    std::map<std::string, SurfacePtr> m_loaded;
};

// Shows the w×h window of a vertical strip that starts frameTop pixels down. It does this by
// shifting the source up and clipping. save/restore drops the clip and the source again.
void paintBitmapFrame(cairo_t* cr, cairo_surface_t* bitmap, double frameTop, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, bitmap, 0, -frameTop);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The editor's envelope graph: the shape filled with its green gradient.
void paintEnvelope(cairo_t* cr, const double values[5], double w, double h)
{
    // The width is split into five segments. Delay, attack, decay and release advance x by their
    // percentage of one segment, and sustain holds for one whole segment. Example: w 100 and
    // values {0,50,50,75,100} give seg 20. The path starts at x 0, peaks at x 10, decays to x 20
    // at y 0.25·(h−1), holds until x 40 and reaches the bottom at x 60.
    const double seg = w / 5, bottom = h - 1;
    double x = values[0] * seg / 100;
    cairo_move_to(cr, x, bottom);
    x += values[1] * seg / 100;
    cairo_line_to(cr, x, 0);
    x += values[2] * seg / 100;
    const double ys = (1 - values[3] / 100) * (h - 1);
    cairo_line_to(cr, x, ys);
    x += seg;
    cairo_line_to(cr, x, ys);
    x += values[4] * seg / 100;
    cairo_line_to(cr, x, bottom);
    cairo_close_path(cr);
    // The gradient runs from the top of the view to its bottom.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(fill, 0, 0, 213 / 255.0, 65 / 255.0);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0, 85 / 255.0, 36 / 255.0);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

std::string lookup(const std::map<std::string, std::string>& map, const std::string& name,
                   const std::string& viewClass, const std::string& fallback)
{
    // The state entry for the view, found through findEntry, else the given fallback, usually the
    // XML attribute.
    auto found = findEntry(map, name, viewClass);
    return found != map.end() ? found->second : fallback;
}

void paintView(cairo_t* cr, Description& description, const PreviewState& state, pugi::xml_node node)
{
    const std::string viewClass = node.attribute("class").value();
    const std::string name = node.attribute("custom-view-name").value();
    // A view is skipped when its name or "name@Class" is hidden, and its children are skipped with
    // it. Views without a name are never hidden.
    if (!name.empty() && (state.hidden.count(name) != 0 || state.hidden.count(name + "@" + viewClass) != 0))
        return;
    double x = 0, y = 0, w = 0, h = 0;
    parsePair(node.attribute("origin").value(), x, y);
    parsePair(node.attribute("size").value(), w, h);
    // The origin override is keyed by plain name only and replaces just the position; the size
    // stays as in the XML.
    if (auto moved = state.origins.find(name); moved != state.origins.end())
    {
        x = moved->second.x;
        y = moved->second.y;
    }
    // Saving here and restoring at the end makes children position relative to this view and nests
    // their clips inside its clip.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);

    const std::string bitmapName = lookup(state.bitmaps, name, viewClass, node.attribute("bitmap").value());
    cairo_surface_t* bitmap = bitmapName.empty() ? nullptr : description.bitmap(bitmapName);
    if (bitmap != nullptr)
    {
        double frameTop = 0;
        // The knob value is normalised to the view's min/max, clamped, and rounded to the nearest
        // frame. Example: range 0 to 1, value 0.5, 31 frames, image height 50 give t 0.5, frame 15
        // and frameTop 750. Without a state value the knob shows its minimum.
        if (viewClass == "CAnimKnob")
        {
            const double low = node.attribute("min-value").as_double(0);
            const double high = node.attribute("max-value").as_double(1);
            auto value = findEntry(state.knobValues, name, viewClass);
            const double v = value != state.knobValues.end() ? value->second : low;
            const int frames = node.attribute("sub-pixmaps").as_int(1);
            const double t = std::clamp((v - low) / (high - low), 0.0, 1.0);
            frameTop = std::round(t * (frames - 1)) * node.attribute("height-of-one-image").as_double(h);
        }
        paintBitmapFrame(cr, bitmap, frameTop, w, h);
    }
    // The envelope is drawn over the placeholder's bitmap.
    if (name == "envdummy")
        paintEnvelope(cr, state.envelope, w, h);

    if (viewClass == "CTextLabel" || viewClass == "COptionMenu" || viewClass == "CTextEdit")
    {
        const std::string text = lookup(state.texts, name, viewClass, node.attribute("title").value());
        const FontUse font = description.font(node.attribute("font").value());
        // The state may name a colour or give a literal; otherwise the XML font-color is used.
        // Both are resolved through the colour table.
        const Rgba c = description.color(
            lookup(state.fontColors, name, viewClass, node.attribute("font-color").value()));
        double insetX = 0, insetY = 0;
        parsePair(node.attribute("text-inset").as_string("0, 0"), insetX, insetY);
        const std::string alignment = node.attribute("text-alignment").as_string("center");
        // Alignment is left or right only for those exact words; anything else centres.
        const Align align = alignment == "left"    ? Align::Left
                            : alignment == "right" ? Align::Right
                                                   : Align::Centre;
        // The inset shrinks the rectangle on both sides. drawText takes colour components from 0
        // to 255 and the alpha separately.
        drawText(cr, text, {insetX, insetY, w - 2 * insetX, h - 2 * insetY}, font.face, font.size,
                 {c.r * 255, c.g * 255, c.b * 255}, c.a, align);
    }
    // Children are drawn after this view's bitmap and text, inside its translation and clip.
    for (pugi::xml_node child : node.children("view"))
        paintView(cr, description, state, child);
    cairo_restore(cr);
}

} // namespace

bool composeWindowDirect(const std::string& guiFolder, const PreviewState& state, double zoom,
                         const std::string& png)
{
    Description description;
    if (!description.load(guiFolder))
        return false;
    // The pixel size is the window size times zoom, rounded, while cairo_scale lets all drawing
    // use unzoomed window units. At zoom 0.5, a width of 801 becomes 401.
    const int width = static_cast<int>(std::lround(kWindowWidth * zoom));
    const int height = static_cast<int>(std::lround(kWindowHeight * zoom));
    Image image(width, height);
    cairo_t* cr = image.cr();
    cairo_scale(cr, zoom, zoom);
    // The background is the template's "bitmap" attribute; if it is missing or unreadable, no
    // background is painted.
    cairo_surface_t* background = description.bitmap(description.templ().attribute("bitmap").value());
    if (background != nullptr)
        paintBitmapFrame(cr, background, 0, kWindowWidth, kWindowHeight);
    for (pugi::xml_node child : description.templ().children("view"))
        paintView(cr, description, state, child);
    return image.writePng(png);
}

bool composeSheet(const std::string& guiFolder, const std::string& png)
{
    Description description;
    if (!description.load(guiFolder))
        return false;
    // Shelf packing: bitmaps in description order, scaled down to at most 1/2 of the sheet width,
    // tall strips shown by their first frames.
    constexpr double sheetWidth = 2400, gap = 24, captionHeight = 26, maxHeight = 620;
    struct Item
    {
        std::string name;
        cairo_surface_t* surface;
        double scale, w, h, x, y;
    };
    std::vector<Item> items;
    double x = gap, y = gap, shelf = 0;
    // paths() is a std::map, so the bitmaps come in ascending order of name.
    for (const auto& [name, path] : description.paths())
    {
        cairo_surface_t* surface = description.bitmap(name);
        if (surface == nullptr)
            continue;
        const double bw = cairo_image_surface_get_width(surface),
                     bh = cairo_image_surface_get_height(surface);
        // Bitmaps are only ever scaled down, to at most half the sheet width: a bitmap 3000 wide
        // gets scale 0.4 and becomes 1200 wide. The height is then capped at 620, so tall strips
        // show only their top part.
        const double scale = std::min({1.0, (sheetWidth / 2) / bw});
        const double w = bw * scale, h = std::min(bh * scale, maxHeight);
        Image scratch(1, 1);
        // The 1×1 scratch image only supplies a context for measuring the caption. A cell is the
        // wider of the bitmap and the caption plus 8.
        const double cellW = std::max(w, textWidth(scratch.cr(), name, Face::Condensed, 15) + 8);
        // When the cell would cross the right margin, a new shelf starts below the tallest item of
        // the current shelf, including its caption.
        if (x + cellW > sheetWidth - gap)
        {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        items.push_back({name, surface, scale, w, h, x, y});
        x += cellW + gap;
        shelf = std::max(shelf, h + captionHeight);
    }
    // The sheet ends one gap below the last shelf.
    const double height = y + shelf + gap;
    Image image(static_cast<int>(sheetWidth), static_cast<int>(height));
    cairo_t* cr = image.cr();
    cairo_set_source_rgb(cr, 0.55, 0.56, 0.58);
    cairo_paint(cr);
    for (const Item& item : items)
    {
        cairo_save(cr);
        cairo_translate(cr, item.x, item.y);
        cairo_rectangle(cr, 0, 0, item.w, item.h);
        cairo_clip(cr);
        // The clip is set in sheet units before scaling, so it cuts the scaled bitmap at item.w by
        // item.h.
        cairo_scale(cr, item.scale, item.scale);
        cairo_set_source_surface(cr, item.surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // The caption sits 2 units below the bitmap, in a box 600 wide.
        drawText(cr, item.name, {item.x, item.y + item.h + 2, 600, captionHeight - 4}, Face::Condensed, 15,
                 {10, 10, 10}, 1, Align::Left);
    }
    return image.writePng(png);
}

} // namespace orvo::gui
