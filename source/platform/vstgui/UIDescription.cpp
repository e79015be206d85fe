/*
 * Turns a ui-description XML document into view trees. parse loads the bytes, from memory or from
 * the resource table, with pugixml and fills name tables of bitmap paths, fonts, colours and
 * control tags. createView then finds a template and builds it recursively through
 * createViewFromNode, which makes each view with instantiate and hands every remaining attribute
 * to applyAttribute. Attribute values resolve names through getBitmap, getFont, getColor and
 * getControlTag, which fall back to built-in fonts or to literal colours and numbers. Bitmaps are
 * decoded on first use and cached, failures included, and the description holds a reference to
 * each cached bitmap and declared font until it is destroyed.
 */
#include "platform/vstgui/UIDescription.h"

#include "base/HexDigit.h"
#include "base/log.h"
#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/KickButton.h"
#include "platform/vstgui/Knob.h"
#include "platform/vstgui/OptionMenu.h"
#include "platform/vstgui/TextEdit.h"
#include "platform/vstgui/ViewContainer.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace VSTGUI
{
namespace
{
// Coordinates beyond this are refused: no real design comes near it, and it keeps arithmetic on
// sizes far from overflow.
constexpr double kMaxCoordinate = 1e6;
// A document building more views than this is refused view by view (each one logged).
constexpr size_t kMaxViews = 100000;

// Accepts a decimal number with surrounding spaces or tabs, e.g. " 12.5 " gives 12.5. "12px" fails
// because strtod stops at 'p' short of the end, and "1e7" fails the range check. On failure value
// is left untouched, so callers keep their defaults.
bool parseNumber(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 64)
        return false;
    // strtod needs a terminated string, which a string_view need not be; the 64-character cap
    // keeps this copy small.
    const std::string copy(text);
    char* end = nullptr;
    const double parsed = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(parsed) || std::abs(parsed) > kMaxCoordinate)
        return false;
    value = parsed;
    return true;
}

bool parseBool(std::string_view text, bool& value)
{
    // Only these four exact spellings count; "True" or "yes" return false and leave value
    // unchanged.
    if (text == "true" || text == "1")
        return value = true, true;
    if (text == "false" || text == "0")
        return value = false, true;
    return false;
}

// Fonts every description may name without declaring them.
const CFontDesc* builtinFont(std::string_view name)
{
    // The table is built once, on the first call, so the same name always yields the same font
    // pointer.
    static const struct
    {
        const char* name;
        CFontDesc* font;
    } fonts[] = {
        {"~ SystemFont", new CFontDesc("DejaVu Sans", 12)},
        {"~ NormalFontVeryBig", new CFontDesc("DejaVu Sans", 18)},
        {"~ NormalFontBig", new CFontDesc("DejaVu Sans", 14)},
        {"~ NormalFont", new CFontDesc("DejaVu Sans", 12)},
        {"~ NormalFontSmall", new CFontDesc("DejaVu Sans", 11)},
        {"~ NormalFontSmaller", new CFontDesc("DejaVu Sans", 10)},
        {"~ NormalFontVerySmall", new CFontDesc("DejaVu Sans", 9)},
        {"~ SymbolFont", new CFontDesc("DejaVu Sans", 12)},
    };
    // Linear search by exact name, including the leading "~ ".
    for (const auto& entry : fonts)
    {
        if (name == entry.name)
            return entry.font;
    }
    return nullptr;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view candidate : names)
    {
        if (name == candidate)
            return true;
    }
    return false;
}
} // namespace

bool parseColorText(std::string_view text, CColor& color)
{
    // Only 7 or 9 characters starting with '#' pass. Each pass reads the two hex digits after
    // position i, e.g. "#FF8000" gives 255, 128, 0 with alpha left at 255; with 9 characters the
    // fourth pair sets alpha.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2)
    {
        const int high = base::hexDigitValue(text[i + 1]);
        const int low = i + 2 < text.size() ? base::hexDigitValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        // i runs 0, 2, 4 and, for 9 characters, 6, so i / 2 picks bytes 0 to 3.
        bytes[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    color = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

bool parsePointText(std::string_view text, CPoint& point)
{
    // Splits at the first comma: "10, 20" gives (10, 20) because parseNumber trims the space,
    // while "10,20,30" fails because "20,30" is not a number.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    double x = 0;
    double y = 0;
    if (!parseNumber(text.substr(0, comma), x) || !parseNumber(text.substr(comma + 1), y))
        return false;
    // The point is written only when both halves parse.
    point = {x, y};
    return true;
}

UIDescription::UIDescription(ResourceTable resources, std::string fileName)
    : m_resources(resources), m_fileName(std::move(fileName))
{
}

// Keeps its own copy of the bytes, so the caller's buffer may go away after construction.
UIDescription::UIDescription(std::span<const unsigned char> xml, ResourceTable resources)
    : m_resources(resources), m_xml(xml.begin(), xml.end()), m_fromMemory(true)
{
}

UIDescription::~UIDescription()
{
    // Failed bitmaps are cached as null, hence the check.
    for (auto& [name, bitmap] : m_bitmaps)
    {
        if (bitmap != nullptr)
            bitmap->forget();
    }
    for (auto& [name, font] : m_fonts)
        font->forget();
}

bool UIDescription::parse()
{
    // In the memory form m_xml is the document; otherwise the bytes are looked up in the resource
    // table on each parse.
    std::span<const unsigned char> bytes = m_xml;
    if (!m_fromMemory)
    {
        bytes = findResource(m_resources, m_fileName);
        if (bytes.empty())
        {
            m_error = "no resource named " + m_fileName;
            return false;
        }
    }
    // On any failure below the document is dropped, so createView and getTemplateNames then see
    // nothing.
    m_document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = m_document->load_buffer(bytes.data(), bytes.size());
    if (!result)
    {
        m_error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        m_document.reset();
        return false;
    }
    // The root must be this element, directly under the document.
    const pugi::xml_node root = m_document->child("vstgui-ui-description");
    if (!root)
    {
        m_error = "no vstgui-ui-description element";
        m_document.reset();
        return false;
    }
    for (const pugi::xml_node& bitmap : root.child("bitmaps").children("bitmap"))
    {
        const std::string name = bitmap.attribute("name").as_string();
        std::string path = bitmap.attribute("path").as_string();
        // A bitmap without a path is looked up as its name plus ".png", e.g. "knob" becomes
        // "knob.png"; a later entry with the same name replaces the earlier path.
        if (path.empty())
            path = name + ".png";
        if (!name.empty())
            m_bitmapPaths[name] = path;
    }
    for (const pugi::xml_node& font : root.child("fonts").children("font"))
    {
        const std::string name = font.attribute("name").as_string();
        // The first declaration of a font name wins and later ones are skipped, so no name ever
        // gets a second font allocated.
        if (name.empty() || m_fonts.contains(name))
            continue;
        std::string family = font.attribute("font-name").as_string("DejaVu Sans");
        double size = 12;
        // A missing, malformed, out-of-range, zero or negative size falls back to 12.
        if (!parseNumber(font.attribute("size").as_string("12"), size) || size <= 0)
            size = 12;
        int32_t style = kNormalFace;
        if (font.attribute("bold").as_bool())
            style |= kBoldFace;
        if (font.attribute("italic").as_bool())
            style |= kItalicFace;
        // The description holds this reference and releases it in its destructor.
        m_fonts[name] = new CFontDesc(family, size, style);
    }
    for (const pugi::xml_node& color : root.child("colors").children("color"))
    {
        CColor value;
        const std::string name = color.attribute("name").as_string();
        // A colour needs a name and a literal "#RRGGBB" or "#RRGGBBAA" value; a repeated name
        // overwrites the earlier colour.
        if (!name.empty() && parseColorText(color.attribute("rgba").as_string(), value))
            m_colors[name] = value;
        else
            LOG_LINE("Skipping the colour " << name << " with value " << color.attribute("rgba").as_string());
    }
    for (const pugi::xml_node& tag : root.child("control-tags").children("control-tag"))
    {
        const std::string name = tag.attribute("name").as_string();
        double value = 0;
        // The tag number is truncated toward zero, e.g. "3.7" gives 3; parseNumber's range limit
        // keeps it within int32_t.
        if (!name.empty() && parseNumber(tag.attribute("tag").as_string(), value))
            m_tags[name] = static_cast<int32_t>(value);
    }
    return true;
}

std::vector<std::string> UIDescription::getTemplateNames() const
{
    std::vector<std::string> names;
    // Empty until a parse has succeeded.
    if (m_document != nullptr)
    {
        for (const pugi::xml_node& node :
             m_document->child("vstgui-ui-description").child("templates").children("template"))
            names.emplace_back(node.attribute("name").as_string());
    }
    return names;
}

CBitmap* UIDescription::getBitmap(std::string_view name)
{
    // A cached null is returned too, so a missing bitmap is looked up and logged only once.
    if (const auto cached = m_bitmaps.find(name); cached != m_bitmaps.end())
        return cached->second;
    const auto path = m_bitmapPaths.find(name);
    if (path == m_bitmapPaths.end())
        return nullptr;
    CBitmap* bitmap = nullptr;
    const std::span<const unsigned char> bytes = findResource(m_resources, path->second);
    if (bytes.empty())
        LOG_LINE("No resource " << path->second << " for the bitmap " << name);
    else
        bitmap = CBitmap::createFromPng(bytes, std::string(name));
    // A failed bitmap is remembered too, so it is reported once.
    m_bitmaps.emplace(std::string(name), bitmap);
    return bitmap;
}

CFontRef UIDescription::getFont(std::string_view name)
{
    if (const auto it = m_fonts.find(name); it != m_fonts.end())
        return it->second;
    // Declared fonts shadow built-in ones of the same name; unknown names give null.
    return const_cast<CFontDesc*>(builtinFont(name));
}

bool UIDescription::getColor(std::string_view name, CColor& color) const
{
    if (const auto it = m_colors.find(name); it != m_colors.end())
    {
        color = it->second;
        return true;
    }
    // An undeclared name is tried as a literal colour, so "#FF0000" works without a colours entry.
    return parseColorText(name, color);
}

bool UIDescription::getControlTag(std::string_view name, int32_t& tag) const
{
    if (const auto it = m_tags.find(name); it != m_tags.end())
    {
        tag = it->second;
        return true;
    }
    // An undeclared name is tried as a number, e.g. "7" gives tag 7.
    double value = 0;
    if (!parseNumber(name, value))
        return false;
    tag = static_cast<int32_t>(value);
    return true;
}

CView* UIDescription::createView(std::string_view templateName)
{
    if (m_document == nullptr)
        return nullptr;
    for (const pugi::xml_node& node :
         m_document->child("vstgui-ui-description").child("templates").children("template"))
    {
        if (templateName == node.attribute("name").as_string())
        {
            // The view limit applies to each template build, not over the description's life.
            m_viewsCreated = 0;
            return createViewFromNode(node, 0);
        }
    }
    LOG_LINE("No template named " << templateName);
    return nullptr;
}

CView* UIDescription::instantiate(std::string_view className, const CRect& size)
{
    // Names must match exactly, and each view is built from its rectangle alone; everything else
    // comes from attributes.
    if (className == "CViewContainer")
        return new CViewContainer(size);
    if (className == "CView")
        return new CView(size);
    if (className == "CAnimKnob")
        return new CAnimKnob(size, nullptr, -1, nullptr);
    if (className == "CKickButton")
        return new CKickButton(size, nullptr, -1, nullptr);
    if (className == "CTextLabel")
        return new CTextLabel(size);
    if (className == "CTextEdit")
        return new CTextEdit(size, nullptr, -1);
    if (className == "COptionMenu")
        return new COptionMenu(size, nullptr, -1);
    if (className == "CParamDisplay")
        return new CParamDisplay(size);
    // Unknown classes give null, which the caller logs.
    return nullptr;
}

CView* UIDescription::createViewFromNode(const pugi::xml_node& node, int depth)
{
    // Only the template root defaults to a container when it has no class; a nested view without
    // one gets an empty class name and is skipped. The view points into the document's own string,
    // which outlives this call.
    const std::string_view className = node.attribute("class").as_string(depth == 0 ? "CViewContainer" : "");
    if (depth > kMaxDepth)
    {
        LOG_LINE("Skipping a " << className << " nested deeper than " << kMaxDepth);
        return nullptr;
    }
    // Counted before building, so views skipped for unknown classes still use up the budget.
    if (++m_viewsCreated > kMaxViews)
    {
        LOG_LINE("Skipping a " << className << ": more than " << kMaxViews << " views");
        return nullptr;
    }
    CPoint origin;
    CPoint size;
    // A malformed origin is logged and left at (0, 0).
    if (const pugi::xml_attribute attribute = node.attribute("origin");
        attribute && !parsePointText(attribute.as_string(), origin))
        LOG_LINE("Skipping the origin " << attribute.as_string() << " of a " << className);
    if (const pugi::xml_attribute attribute = node.attribute("size");
        attribute && (!parsePointText(attribute.as_string(), size) || size.x < 0 || size.y < 0))
    {
        LOG_LINE("Skipping the size " << attribute.as_string() << " of a " << className);
        // A malformed or negative size becomes empty rather than failing the whole view.
        size = {};
    }
    CView* view = instantiate(className, CRect(origin, size));
    if (view == nullptr)
    {
        LOG_LINE("Skipping a view of the unknown class " << className);
        return nullptr;
    }
    for (const pugi::xml_attribute& attribute : node.attributes())
    {
        const std::string_view name = attribute.name();
        // These are consumed above or skipped without a log line.
        if (isOneOf(name, {"class", "origin", "size", "name", "minSize", "maxSize", "autosize"}))
            continue;
        if (!applyAttribute(view, className, name, attribute.as_string()))
            LOG_LINE("Skipping the attribute " << name << "=\"" << attribute.as_string() << "\" of a "
                                               << className);
    }
    // Children are read only from <view> elements; other child elements are ignored.
    auto* container = dynamic_cast<CViewContainer*>(view);
    for (const pugi::xml_node& child : node.children("view"))
    {
        if (container == nullptr)
        {
            LOG_LINE("Skipping the children of a " << className << ", which holds no views");
            // One log line covers all the children of a view that holds none.
            break;
        }
        // A child that fails to build is left out, and its siblings are still built.
        if (CView* childView = createViewFromNode(child, depth + 1))
            container->addView(childView);
    }
    return view;
}

bool UIDescription::applyAttribute(CView* view, std::string_view className, std::string_view name,
                                   std::string_view value)
{
    // Returns whether the value was accepted and applied; false makes the caller log it. Checks
    // run from the most general class to the most specific, and a branch matching the view's class
    // returns even for unknown names, so containers, knobs and kick buttons never reach the
    // text-view attributes.
    double number = 0;
    bool flag = false;
    CPoint point;
    CColor color;
    // --- Every view
    if (name == "custom-view-name")
        return view->setAttribute(kCViewCustomViewNameAttribute, value), true;
    if (name == "tooltip")
        return view->setTooltipText(value), true;
    if (name == "bitmap")
    {
        // A known bitmap name that failed to load also yields false.
        CBitmap* bitmap = getBitmap(value);
        if (bitmap != nullptr)
            view->setBackground(bitmap);
        return bitmap != nullptr;
    }
    if (name == "background-offset")
        return parsePointText(value, point) && (view->setBackgroundOffset(point), true);
    if (name == "visible")
        return parseBool(value, flag) && (view->setVisible(flag), true);
    if (name == "transparent")
        return parseBool(value, flag) && (view->setTransparency(flag), true);
    if (name == "mouse-enabled")
        return parseBool(value, flag) && (view->setMouseEnabled(flag), true);
    if (name == "opacity")
        return parseNumber(value, number) && (view->setAlphaValue(static_cast<float>(number)), true);

    // Beyond the general attributes, containers accept only background-color.
    if (auto* container = dynamic_cast<CViewContainer*>(view))
    {
        if (name == "background-color")
            return getColor(value, color) && (container->setBackgroundColor(color), true);
        return false;
    }
    auto* control = dynamic_cast<CControl*>(view);
    if (control == nullptr)
        return false;
    // --- Controls
    if (name == "control-tag")
    {
        int32_t tag = 0;
        // The tag comes from a declared name or a plain number.
        return getControlTag(value, tag) && (control->setTag(tag), true);
    }
    if (name == "min-value")
        return parseNumber(value, number) && (control->setMin(static_cast<float>(number)), true);
    if (name == "max-value")
        return parseNumber(value, number) && (control->setMax(static_cast<float>(number)), true);
    if (name == "default-value")
        return parseNumber(value, number) && (control->setDefaultValue(static_cast<float>(number)), true);
    if (name == "wheel-inc-value")
        return parseNumber(value, number) && (control->setWheelInc(static_cast<float>(number)), true);
    if (name == "value")
        return parseNumber(value, number) && (control->setValue(static_cast<float>(number)), true);

    if (auto* knob = dynamic_cast<CAnimKnob*>(view))
    {
        // Zero or negative heights are refused.
        if (name == "height-of-one-image")
            return parseNumber(value, number) && number > 0 && (knob->setHeightOfOneImage(number), true);
        // The count is truncated toward zero, e.g. "12.9" gives 12.
        if (name == "sub-pixmaps")
            return parseNumber(value, number) && number >= 0 &&
                   (knob->setNumSubPixmaps(static_cast<int32_t>(number)), true);
        if (name == "zoom-factor")
            return parseNumber(value, number) && (knob->setZoomFactor(static_cast<float>(number)), true);
        if (name == "inverse-bitmap")
            return parseBool(value, flag) && (knob->setInverseBitmap(flag), true);
        return false;
    }
    if (auto* button = dynamic_cast<CKickButton*>(view))
    {
        if (name == "height-of-one-image")
            return parseNumber(value, number) && number > 0 && (button->setHeightOfOneImage(number), true);
        if (name == "sub-pixmaps")
            return parseNumber(value, number) && number >= 0;
        return false;
    }
    auto* display = dynamic_cast<CParamDisplay*>(view);
    if (display == nullptr)
        return false;
    // --- Text views
    if (name == "font")
    {
        // Declared fonts are tried first, then built-in ones.
        CFontRef font = getFont(value);
        return font != nullptr && (display->setFont(font), true);
    }
    if (name == "font-color")
        return getColor(value, color) && (display->setFontColor(color), true);
    if (name == "back-color")
        return getColor(value, color) && (display->setBackColor(color), true);
    if (name == "frame-color")
        return getColor(value, color) && (display->setFrameColor(color), true);
    if (name == "text-alignment")
    {
        // Only lower-case left, center and right are accepted.
        if (value == "left")
            return display->setHoriAlign(kLeftText), true;
        if (value == "center")
            return display->setHoriAlign(kCenterText), true;
        if (value == "right")
            return display->setHoriAlign(kRightText), true;
        return false;
    }
    if (name == "text-inset")
        return parsePointText(value, point) && (display->setTextInset(point), true);
    if (name == "font-antialias")
        return parseBool(value, flag) && (display->setAntialias(flag), true);
    // Inverted: style-no-frame="true" turns the frame off.
    if (name == "style-no-frame")
        return parseBool(value, flag) && (display->setFrame(!flag), true);
    if (name == "style-transparent")
        return parseBool(value, flag) && (display->setTransparency(flag), true);
    // Precision must lie between 0 and 12; "2.5" passes and is truncated to 2.
    if (name == "value-precision")
        return parseNumber(value, number) && number >= 0 && number <= 12 &&
               (display->setPrecision(static_cast<int32_t>(number)), true);
    if (name == "title")
    {
        // Only CTextLabel and its subclasses carry a title.
        auto* label = dynamic_cast<CTextLabel*>(view);
        return label != nullptr && (label->setText(std::string(value)), true);
    }
    if (name == "immediate-text-change")
    {
        // Only text edits take this attribute.
        auto* edit = dynamic_cast<CTextEdit*>(view);
        return edit != nullptr && parseBool(value, flag) && (edit->setImmediateTextChange(flag), true);
    }
    (void)className;
    return false;
}

} // namespace VSTGUI
