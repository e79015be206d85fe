#pragma once
// The editor window's layout in design units (2560 x 1440): the view tree the description
// carries, and the printed decorations (section titles, frames, wells) the panel bitmaps show.
// Everything is placed by rows, columns and spacing here, once.

#include <string>
#include <vector>

namespace orvo::gui
{

struct Rect
{
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

struct Attribute
{
    std::string key;
    std::string value;
};

struct ViewNode
{
    std::string viewClass; // "CViewContainer", "CView", "CAnimKnob", ...
    std::string name;      // custom-view-name, may be empty
    Rect frame;            // in the parent's coordinates
    std::string bitmap;    // bitmap name, may be empty
    std::vector<Attribute> attributes;
    std::vector<ViewNode> children;
};

enum class DecorationKind
{
    SectionTitle, // engraved line with a title at its left end
    Tab,          // narrow vertical strip with a rotated title
    Text,         // a printed word, centred in the rectangle
    Recess,       // sunken field behind a text view
    SearchField,  // sunken field with a magnifier at its right end
    ListPlate,    // the browser's light plate behind the single labels
    GraphScreen,  // the dark screen behind the envelope graph
    LcdBezel,     // the frame around the display window
    ThrottleWell, // the circular well the source-mix handle moves in
    Divider,      // vertical engraved line
};

struct Decoration
{
    std::string surface; // bitmap it is printed on: "background", "bake_mode_play", ...
    DecorationKind kind;
    Rect frame; // in the surface's coordinates
    std::string title;
};

struct Surface
{
    std::string bitmap;
    Rect frame; // in window coordinates, so textures continue across surfaces
};

struct Layout
{
    ViewNode root;
    std::vector<Decoration> decorations;
    std::vector<Surface> surfaces;
    Rect wordmark;     // window coordinates of the printed logo
    Rect lcdWindow;    // window coordinates of the display glass
    Rect throttleArea; // window coordinates of the source-mix well
};

const Layout& editorLayout();

// Design sizes the editor code relies on.
inline constexpr double kWindowWidth = 2560, kWindowHeight = 1440;
inline constexpr double kPanelWidth = 2063, kPanelHeight = 517;
inline constexpr double kSourcePageWidth = 1665, kCommonPageWidth = 1537;
inline constexpr double kKnobSize = 150;
inline constexpr int kKnobFrames = 63;
inline constexpr double kKeyHeight = 87;
inline constexpr double kGlyphWidth = 38, kGlyphHeight = 64;
inline constexpr double kLightWidth = 847, kLightHeight = 336;
inline constexpr double kShadowWidth = 668, kShadowHeight = 170;
inline constexpr double kLinesWidth = 629, kLinesHeight = 128;
inline constexpr double kThrottleAreaSize = 320, kThrottleSize = 74;
inline constexpr double kSingleLabelWidth = 378.25, kSingleLabelHeight = 57.75;

// The font and colour names the description defines.
struct FontSpec
{
    const char* name;
    const char* family; // DejaVu family as installed by fonts-dejavu-core
    double size;
    bool bold;
    const char* file; // TTF file name under /usr/share/fonts/truetype/dejavu
};
struct ColorSpec
{
    const char* name;
    const char* rgba; // "#RRGGBBAA"
};
const std::vector<FontSpec>& layoutFonts();
const std::vector<ColorSpec>& layoutColors();

} // namespace orvo::gui
