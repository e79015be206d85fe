/*
 * Builds the editor's whole view tree once, together with the decorations printed onto named
 * surfaces and the window rectangles of those surfaces. Small helpers append ready-made nodes to a
 * parent: keys with their captions, knobs with caption and value label, and menus. RowCursor lays
 * sections out left to right and records each section's title. buildLayout places the header, LCD
 * display, mute keys, source-mix well and mode keys on the root, then the play and edit panels;
 * the edit panel holds the source and common pages. Each decoration's rectangle is in the local
 * coordinates of the surface it names.
 */
#include "Layout.h"

#include "LcdFont.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace orvo::gui
{
namespace
{

// Spacing shared by every panel.
constexpr double kMargin = 16;      // panel edge to content
constexpr double kGroupGap = 30;    // between sections of a row
constexpr double kTitleHeight = 20; // section title strip above the captions
constexpr double kCaptionHeight = 28;
constexpr double kRowHeight = kTitleHeight + kCaptionHeight + kKnobSize; // 198
constexpr double kMenuHeight = 55;

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// Builds a childless node with no attributes. An empty bitmap makes writeView leave the bitmap
// attribute out.
ViewNode view(std::string viewClass, std::string name, Rect frame, std::string bitmap = {})
{
    ViewNode node;
    node.viewClass = std::move(viewClass);
    node.name = std::move(name);
    node.frame = frame;
    node.bitmap = std::move(bitmap);
    return node;
}

// Only a container without a bitmap is marked transparent, so surface containers paint their
// bitmap while bare grouping containers show what lies beneath.
ViewNode container(std::string name, Rect frame, std::string bitmap = {})
{
    ViewNode node = view("CViewContainer", std::move(name), frame, std::move(bitmap));
    if (node.bitmap.empty())
        node.attributes.push_back({"transparent", "true"});
    return node;
}

// A text label; printed texts take no mouse input so clicks and drags reach the key or knob
// beneath.
ViewNode label(std::string name, Rect frame, std::string title, std::string font, std::string color,
               std::string alignment, bool printed)
{
    // Assigning the list replaces any earlier attributes. Callers add extras such as text-inset
    // after this call returns.
    ViewNode node = view("CTextLabel", std::move(name), frame);
    node.attributes = {{"title", std::move(title)},      {"font", std::move(font)},
                       {"font-color", std::move(color)}, {"text-alignment", std::move(alignment)},
                       {"transparent", "true"},          {"style-no-frame", "true"}};
    if (printed)
        node.attributes.push_back({"mouse-enabled", "false"});
    return node;
}

ViewNode caption(Rect frame, std::string text)
{
    // Every caption is named "label", so captions cannot be told apart by name. All captions are
    // printed, so they never take mouse input.
    return label("label", frame, std::move(text), "caption", "caption", "center", true);
}

// The height defaults to kKeyHeight. Only the coarse step key overrides it, with a 74 by 74 face.
struct KeyStyle
{
    const char* bitmap;
    double width;
    double height = kKeyHeight;
};
constexpr KeyStyle kGreyKey{"button_button_button_pressed_215x87", 215};
constexpr KeyStyle kGreenKey{"button_button_green_button_green_pressed_215x87", 215};
constexpr KeyStyle kRedKey{"button_button_red_button_red_pressed_215x87", 215};
constexpr KeyStyle kWideGreyKey{"button_button_button_pressed_297x87", 297};
constexpr KeyStyle kWideGreenKey{"button_button_green_button_green_pressed_297x87", 297};
constexpr KeyStyle kStepKey{"button_button_button_pressed_190x87", 190};
constexpr KeyStyle kArrowKey{"button_button_button_pressed_105x87", 105};
constexpr KeyStyle kCoarseKey{"button_button_button_pressed_74x74", 74, 74};

// A key with its printed caption on top; captionName "Text" unless the editor looks it up.
void key(ViewNode& parent, const std::string& name, double x, double y, const KeyStyle& style,
         const std::string& text, const std::string& captionName = "Text")
{
    // The height of one image equals the key's height, so the key bitmap is cut into frames of
    // exactly that height.
    ViewNode button = view("CKickButton", name, {x, y, style.width, style.height}, style.bitmap);
    button.attributes.push_back({"height-of-one-image", number(style.height)});
    // The button is pushed before its caption, so the caption follows it in child order and is
    // drawn over the face.
    parent.children.push_back(std::move(button));
    // The caption sits in the upper part of the key face, clear of the pressed travel.
    parent.children.push_back(
        label(captionName, {x, y, style.width, style.height - 6}, text, "key", "keyText", "center", true));
}

// Selects between the Top and Bottom knob bitmaps. Both edit pages use Top for row A and Bottom
// for row B.
enum class KnobTone
{
    Top,
    Bottom
};

// Caption, knob and the value label lying exactly over the knob. The caption may be wider than
// the knob (cell), centred over it.
void knob(ViewNode& parent, const std::string& id, double x, double top, const std::string& text,
          KnobTone tone, double minimum = 0, double maximum = 1, double cell = kKnobSize)
{
    // The caption is shifted left by half the extra cell width. With the default cell equal to
    // kKnobSize the shift is zero and the caption is exactly as wide as the knob.
    parent.children.push_back(caption({x - (cell - kKnobSize) / 2, top, cell, kCaptionHeight}, text));
    // The knob starts directly below its caption and is kKnobSize square.
    const Rect frame{x, top + kCaptionHeight, kKnobSize, kKnobSize};
    ViewNode dial = view("CAnimKnob", id, frame,
                         tone == KnobTone::Top ? "knobvalue_knobvalue_knobshadow_Top"
                                               : "knobvalue_knobvalue_knobshadow_Bottom");
    // The strip holds kKnobFrames frames, each kKnobSize tall. The range defaults to 0 to 1; only
    // the source coarse knob passes 60 to 108.
    dial.attributes = {{"height-of-one-image", number(kKnobSize)},
                       {"sub-pixmaps", std::to_string(kKnobFrames)},
                       {"min-value", number(minimum)},
                       {"max-value", number(maximum)}};
    // The value label that follows reuses the knob's id as its name and its exact frame. Being
    // pushed after the dial, it lies on top of it.
    parent.children.push_back(std::move(dial));
    // The value label takes no mouse input either: drags on it must turn the knob beneath.
    parent.children.push_back(label(id, frame, "", "value", "accent", "center", true));
}

// The height defaults to kMenuHeight; only the coarse menu sets its own 73.4. Bitmap names are
// used verbatim, commas included.
struct MenuStyle
{
    const char* bitmap;
    double width;
    double height = kMenuHeight;
};
constexpr MenuStyle kWaveMenu{"optionmenu_box_390x55", 390};
constexpr MenuStyle kCoarseMenu{"optionmenu_box_168,5x73,4", 168.5, 73.4};
constexpr MenuStyle kNarrowMenu{"optionmenu_box_193,01x55", 193.01};
constexpr MenuStyle kWideMenu{"optionmenu_box_237,5x55", 237.5};
constexpr MenuStyle kMediumMenu{"optionmenu_box_224,8x55", 224.8};

void menu(ViewNode& parent, const std::string& id, double x, double y, const MenuStyle& style)
{
    // A bare menu with no caption; the source page positions these itself, next to keys or
    // captions.
    ViewNode node = view("COptionMenu", id, {x, y, style.width, style.height}, style.bitmap);
    node.attributes = {{"font", "field"},
                       {"font-color", "fieldText"},
                       {"text-alignment", "center"},
                       {"transparent", "true"},
                       {"style-no-frame", "true"}};
    parent.children.push_back(std::move(node));
}

// A menu with its caption above, filling one half of a knob row's height.
void captionedMenu(ViewNode& parent, const std::string& id, double x, double top, const MenuStyle& style,
                   const std::string& text)
{
    // The caption and menu together take kCaptionHeight plus the menu height. The common page
    // stacks two of these into one knob row's height.
    parent.children.push_back(caption({x, top, style.width, kCaptionHeight}, text));
    menu(parent, id, x, top + kCaptionHeight, style);
}

// Places sections left to right along a row and records their printed titles.
class RowCursor
{
public:
    // Holds a reference to the caller's decorations vector, which must outlive the cursor. The
    // first section starts at kMargin.
    RowCursor(std::vector<Decoration>& decorations, std::string surface, double top)
        : m_decorations(decorations), m_surface(std::move(surface)), m_top(top)
    {
    }
    // Opens a section of the given width; returns its left edge.
    double section(const std::string& title, double width)
    {
        // Each call reserves width plus kGroupGap. Sections 300 and 200 wide therefore start at 16
        // and 346. An empty title still reserves space but records no title.
        const double x = m_x;
        if (!title.empty())
            m_decorations.push_back(
                {m_surface, DecorationKind::SectionTitle, {x, m_top, width, kTitleHeight}, title});
        m_x += width + kGroupGap;
        return x;
    }
    // Captions and controls of every section start just below the title strip.
    double captionTop() const { return m_top + kTitleHeight; }

private:
    std::vector<Decoration>& m_decorations;
    std::string m_surface;
    double m_top;
    double m_x = kMargin;
};

// Row tops are 6, 6 + kRowHeight + 8 and that plus kRowHeight + 10; with the noted 198, that gives
// 6, 212 and 420.
constexpr double kRowA = 6, kRowB = kRowA + kRowHeight + 8, kRowC = kRowB + kRowHeight + 10;

// The surface name serves both as the page container's bitmap and as the key for its page-local
// decorations. Every parameter id here carries the Param_SourceS1 prefix.
ViewNode sourcePage(std::vector<Decoration>& decorations)
{
    const std::string surface = "bake_edit_source";
    ViewNode page = container("edit_source", {398, 0, kSourcePageWidth, kPanelHeight}, surface);
    const std::string s = "Param_SourceS1";

    RowCursor rowA(decorations, surface, kRowA);
    const double top = rowA.captionTop();
    // Coarse: the knob while the source follows the keyboard, else the note menu with - and +.
    const double coarseWidth = 170;
    double x = rowA.section("OSCILLATOR", coarseWidth + 2 * kKnobSize);
    // The coarse knob and the coarse menu share the id Param_SourceS1Coarse and the same 170-wide
    // slot. The menu is centred in it: (170 - 168.5) / 2 = 0.75.
    knob(page, s + "Coarse", x + (coarseWidth - kKnobSize) / 2, top, "COARSE", KnobTone::Top, 60, 108);
    const double menuTop = top + kCaptionHeight;
    menu(page, s + "Coarse", x + (coarseWidth - kCoarseMenu.width) / 2, menuTop, kCoarseMenu);
    // The 74-tall step keys end where the knob ends, at menuTop + kKnobSize.
    const double stepTop = menuTop + kKnobSize - kCoarseKey.height;
    // Centres two 74-wide keys with a 6 gap in the 170 column: (170 - 154) / 2 = 8.
    const double stepLeft = x + (coarseWidth - 2 * kCoarseKey.width - 6) / 2;
    key(page, "btCoarseDec", stepLeft, stepTop, kCoarseKey, "-", "btCoarseDecText");
    key(page, "btCoarseInc", stepLeft + kCoarseKey.width + 6, stepTop, kCoarseKey, "+", "btCoarseIncText");
    knob(page, s + "Fine", x + coarseWidth, top, "FINE", KnobTone::Top);
    knob(page, s + "FreqKeyScaleToFreq", x + coarseWidth + kKnobSize, top, "KEY\u2192FREQ", KnobTone::Top);

    x = rowA.section("LEVEL MOD", 3 * kKnobSize);
    knob(page, s + "LevelModVel", x, top, "VELOCITY", KnobTone::Top);
    knob(page, s + "LevelModPressure", x + kKnobSize, top, "PRESSURE", KnobTone::Top);
    knob(page, s + "LevelModKeyScale", x + 2 * kKnobSize, top, "KEY SCALE", KnobTone::Top);

    x = rowA.section("TIME MOD", 2 * kKnobSize);
    knob(page, s + "TimeModVel", x, top, "VELOCITY", KnobTone::Top);
    knob(page, s + "TimeModKeyScale", x + kKnobSize, top, "KEY SCALE", KnobTone::Top);

    x = rowA.section("PITCH", kWideGreyKey.width);
    // This is the space left over when two keys fill the caption-plus-knob height. It puts the
    // lower key's bottom level with the knobs' bottoms.
    const double keyGap = kCaptionHeight + kKnobSize - 2 * kKeyHeight;
    key(page, s + "KeyTrack", x, top, kWideGreyKey, "KEY TRACK");
    key(page, s + "VibABend", x, top + kKeyHeight + keyGap, kWideGreyKey, "VIB / A.BEND");

    RowCursor rowB(decorations, surface, kRowB);
    const double topB = rowB.captionTop();
    const char* envelope[][2] = {{"EnvLevel", "LEVEL"}, {"EnvDelay", "DELAY"},     {"EnvAttack", "ATTACK"},
                                 {"EnvDecay", "DECAY"}, {"EnvSustain", "SUSTAIN"}, {"EnvRelease", "RELEASE"}};
    x = rowB.section("ENVELOPE", 6 * kKnobSize);
    // Six knobs sit side by side, each kKnobSize further right, with ids such as
    // Param_SourceS1EnvLevel.
    for (const auto& [suffix, text] : envelope)
    {
        knob(page, s + suffix, x, topB, text, KnobTone::Bottom);
        x += kKnobSize;
    }
    // The section opened inside the initializer supplies the left edge. The graph starts 4 below
    // the title strip and is 585 by 184.2; an empty CView named envdummy covers the same
    // rectangle.
    const Rect graph{rowB.section("SHAPE", 585), kRowB + kTitleHeight + 4, 585, 184.2};
    decorations.push_back({surface, DecorationKind::GraphScreen, graph, ""});
    page.children.push_back(view("CView", "envdummy", graph));

    // Row C: wave selection, velocity curve and the pressure switch, captioned at their left.
    const double keyTop = kRowC;
    // Centres the kMenuHeight menus vertically on the kKeyHeight key row.
    const double menuMid = keyTop + (kKeyHeight - kMenuHeight) / 2;
    // Row C is placed by hand from kMargin rather than with a RowCursor, so it records no section
    // titles.
    x = kMargin;
    page.children.push_back(caption({x, keyTop, 84, kKeyHeight}, "WAVE"));
    // The 84-wide caption is followed by a 6 gap before the decrement key.
    x += 90;
    key(page, "btWaveDec", x, keyTop, kStepKey, "\u25C0");
    x += kStepKey.width + 8;
    menu(page, s + "Wave", x, menuMid, kWaveMenu);
    x += kWaveMenu.width + 8;
    key(page, "btWaveInc", x, keyTop, kStepKey, "\u25B6");
    x += kStepKey.width + kGroupGap;
    page.children.push_back(caption({x, keyTop, 150, kKeyHeight}, "VEL CURVE"));
    menu(page, s + "VelCurve", x + 156, menuMid, kWideMenu);
    // The pressure key is right-aligned to the page's right margin, whatever the row's width to
    // its left.
    x = kSourcePageWidth - kMargin - kWideGreenKey.width;
    key(page, s + "PressureToFreq", x, keyTop, kWideGreenKey, "PRESS\u2192FREQ");
    return page;
}

// Uses the same row tops and page origin as the source page, with its own surface and width.
ViewNode commonPage(std::vector<Decoration>& decorations)
{
    const std::string surface = "bake_edit_common";
    ViewNode page = container("edit_common", {398, 0, kCommonPageWidth, kPanelHeight}, surface);
    // The gap between two stacked captioned menus is chosen so that 2 * (kCaptionHeight +
    // kMenuHeight) + stackGap equals a caption plus a knob. The lower menu then ends level with
    // the knobs.
    const double stackGap = kCaptionHeight + kKnobSize - 2 * (kCaptionHeight + kMenuHeight);

    RowCursor rowA(decorations, surface, kRowA);
    double top = rowA.captionTop();
    // The width is the knob, a 20 gap, two medium menu columns and the 20 between them.
    double x = rowA.section("VOICE", kKnobSize + 20 + 2 * kMediumMenu.width + 20);
    knob(page, "Param_Volume", x, top, "VOLUME", KnobTone::Top);
    x += kKnobSize + 20;
    captionedMenu(page, "Param_PolyMode", x, top, kMediumMenu, "POLY MODE");
    captionedMenu(page, "Param_Source2or4", x, top + kCaptionHeight + kMenuHeight + stackGap, kMediumMenu,
                  "SOURCES");
    x += kMediumMenu.width + 20;
    captionedMenu(page, "Param_AmpModS1S2", x, top, kMediumMenu, "AM S1/S2");
    captionedMenu(page, "Param_AmpModS3S4", x, top + kCaptionHeight + kMenuHeight + stackGap, kMediumMenu,
                  "AM S3/S4");

    // Two long captions: cells wider than the knobs.
    constexpr double pitchCell = 170;
    // Each knob is centred in a 170-wide cell so its long caption can span the whole cell.
    x = rowA.section("PITCH", 2 * pitchCell);
    knob(page, "Param_PitchBendDepth", x + (pitchCell - kKnobSize) / 2, top, "BEND RANGE", KnobTone::Top, 0,
         1, pitchCell);
    knob(page, "Param_PressureToFreq", x + pitchCell + (pitchCell - kKnobSize) / 2, top, "PRESS\u2192FREQ",
         KnobTone::Top, 0, 1, pitchCell);

    x = rowA.section("LFO", kKnobSize + 20 + kNarrowMenu.width);
    knob(page, "Param_LfoSpeed", x, top, "SPEED", KnobTone::Top);
    captionedMenu(page, "Param_LfoShape", x + kKnobSize + 20, top, kNarrowMenu, "SHAPE");

    RowCursor rowB(decorations, surface, kRowB);
    top = rowB.captionTop();
    x = rowB.section("VIBRATO", 2 * kKnobSize + 20 + kMediumMenu.width);
    knob(page, "Param_VibratoDepth", x, top, "DEPTH", KnobTone::Bottom);
    knob(page, "Param_PressureToVibrato", x + kKnobSize, top, "PRESS\u2192VIB", KnobTone::Bottom);
    captionedMenu(page, "Param_VibWheelMode", x + 2 * kKnobSize + 20, top, kMediumMenu, "WHEEL MODE");

    constexpr double bendCell = 160;
    // Four cells 160 wide, each with its knob centred and its caption spanning the cell.
    x = rowB.section("AUTO BEND", 4 * bendCell);
    const char* bend[][2] = {{"Param_AutoBendDepth", "DEPTH"},
                             {"Param_AutoBendTime", "TIME"},
                             {"Param_VelToDepth", "VEL\u2192DEPTH"},
                             {"Param_AutoBendKeyScaleToTime", "KEY\u2192TIME"}};
    for (const auto& [id, text] : bend)
    {
        knob(page, id, x + (bendCell - kKnobSize) / 2, top, text, KnobTone::Bottom, 0, 1, bendCell);
        x += bendCell;
    }

    x = rowB.section("KEY SCALE", kWideMenu.width);
    captionedMenu(page, "Param_KeyScaleCurve", x, top, kWideMenu, "CURVE");

    // Row C: the single's name.
    const Rect field{kMargin + 110, kRowC + (kKeyHeight - 62) / 2, 460, 62};
    // The name field is 460 by 62, placed 110 right of the margin and centred on the key row. It
    // sits on a Recess decoration, and its text starts 16 in from the left.
    page.children.push_back(caption({kMargin, kRowC, 100, kKeyHeight}, "NAME"));
    decorations.push_back({surface, DecorationKind::Recess, field, ""});
    ViewNode name = view("CTextEdit", "editSingleName", field);
    name.attributes = {{"font", "field"},       {"font-color", "fieldText"}, {"text-alignment", "left"},
                       {"transparent", "true"}, {"style-no-frame", "true"},  {"text-inset", "16, 0"}};
    page.children.push_back(std::move(name));

    // Row C, right of the name: the tuning keys.
    double tx = field.right() + kGroupGap + 20;
    // The tuning caption starts 50 right of the name field and is 130 wide. The keys start 140
    // after it and are spaced kGreyKey.width + 12 apart.
    page.children.push_back(caption({tx, kRowC, 130, kKeyHeight}, "TUNING"));
    tx += 140;
    key(page, "btTuningScale", tx, kRowC, kGreyKey, "LOAD .SCL");
    tx += kGreyKey.width + 12;
    key(page, "btTuningMapping", tx, kRowC, kGreyKey, "LOAD .KBM");
    tx += kGreyKey.width + 12;
    key(page, "btTuningEqual", tx, kRowC, kGreyKey, "12-TET");
    return page;
}

// Its own decorations name the surface "bake_mode_edit" directly, the same name as the panel's
// bitmap.
ViewNode editPanel(std::vector<Decoration>& decorations, Rect frame)
{
    ViewNode panel = container("mode_edit", frame, "bake_mode_edit");
    // Page keys in one column at the left, the pages to their right.
    decorations.push_back({"bake_mode_edit", DecorationKind::Tab, {kMargin + 20, kMargin, 30, 485}, "PAGE"});
    decorations.push_back({"bake_mode_edit", DecorationKind::Divider, {392, kMargin, 2, 485}, ""});
    const double keyX = 120;
    // Spreads five keys evenly. COMMON sits at kMargin and the last at kMargin + 4 * pitch, which
    // equals kPanelHeight - kMargin - kKeyHeight, so the last key ends kMargin above the panel's
    // bottom.
    const double pitch = (kPanelHeight - 2 * kMargin - kKeyHeight) / 4;
    key(panel, "btEditCommon", keyX, kMargin, kGreyKey, "COMMON");
    // Keys are named btEditSourceA to btEditSourceD but captioned S1 to S4.
    for (int s = 0; s < 4; ++s)
        key(panel, std::string("btEditSource") + static_cast<char>('A' + s), keyX, kMargin + (s + 1) * pitch,
            kGreyKey, "S" + std::to_string(s + 1));
    // Both pages are appended with the same origin, x 398, and the common page comes after the
    // source page in child order.
    panel.children.push_back(sourcePage(decorations));
    panel.children.push_back(commonPage(decorations));
    return panel;
}

// Lays out the single list on the left and the control column to its right, on the bake_mode_play
// surface.
ViewNode playPanel(std::vector<Decoration>& decorations, Rect frame)
{
    const std::string surface = "bake_mode_play";
    ViewNode panel = container("mode_play", frame, surface);

    // The list: four columns A-D of eight labels on a light plate.
    const double listX = kMargin + 8, listY = (kPanelHeight - 8 * kSingleLabelHeight) / 2;
    // The plate reaches 8 beyond the list at left and right and 11.5 above and below it; the list
    // itself is centred vertically in the panel.
    decorations.push_back({surface,
                           DecorationKind::ListPlate,
                           {kMargin, listY - 11.5, 4 * kSingleLabelWidth + 16, 8 * kSingleLabelHeight + 23},
                           ""});
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 8; ++row)
        {
            char name[16];
            // Column 2, row 5 gives "singleC5"; the names run singleA0 to singleD7.
            std::snprintf(name, sizeof name, "single%c%d", 'A' + column, row);
            // Only singleA0 starts in the singleCurrent colour.
            const bool current = column == 0 && row == 0;
            // List labels are not printed, so unlike captions they keep mouse input.
            ViewNode entry = label(name,
                                   {listX + column * kSingleLabelWidth, listY + row * kSingleLabelHeight,
                                    kSingleLabelWidth, kSingleLabelHeight},
                                   "", "list", current ? "singleCurrent" : "singleNormal", "left", false);
            entry.attributes.push_back({"text-inset", "14, 0"});
            panel.children.push_back(std::move(entry));
        }
    }

    // The controls column to the right of the list.
    const double colX = kMargin + 4 * kSingleLabelWidth + 16 + 16;
    // colX is the plate's right edge (kMargin + 4 * kSingleLabelWidth + 16) plus a 16 gap. The
    // column then runs to kMargin from the panel's right edge.
    const double colW = kPanelWidth - kMargin - colX;
    double y = kMargin;
    decorations.push_back({surface, DecorationKind::Recess, {colX, y, colW, 46}, ""});
    // The card name is a 46-tall label over a Recess decoration of the same rectangle.
    panel.children.push_back(
        label("romcardName", {colX, y, colW, 46}, "", "title", "accent", "center", false));
    y += 46 + 8;
    panel.children.push_back(caption({colX, y, 112, kMenuHeight}, "SEARCH"));
    // The search field starts 118 right of the column, after the 112-wide caption and a 6 gap, and
    // fills the rest of the width.
    const Rect search{colX + 118, y, colW - 118, kMenuHeight};
    decorations.push_back({surface, DecorationKind::SearchField, search, ""});
    ViewNode field = view("CTextEdit", "searchSingle", search);
    field.attributes = {{"font", "field"},       {"font-color", "fieldText"}, {"text-alignment", "left"},
                        {"transparent", "true"}, {"style-no-frame", "true"},  {"text-inset", "14, 0"}};
    panel.children.push_back(std::move(field));
    y += kMenuHeight + 10;

    // Two groups of two key rows, each titled by a tab at its left.
    const double keysX = colX + 40;
    // Each group is two key rows with 6 between them.
    const double groupHeight = 2 * kKeyHeight + 6;
    const char* groups[2][2] = {{"PAGE", "btBank"}, {"SINGLE", "btSingle"}};
    // The PAGE group uses the btBank prefix and SINGLE uses btSingle. Row one holds the arrows at
    // keysX and RESET right-aligned; row two holds IMPORT and a right-aligned EXPORT.
    for (const auto& [title, prefix] : groups)
    {
        decorations.push_back({surface, DecorationKind::Tab, {colX, y, 30, groupHeight}, title});
        const std::string p = prefix;
        key(panel, p + "Dec", keysX, y, kArrowKey, "\u25C0", p + "DecText");
        key(panel, p + "Inc", keysX + kArrowKey.width + 10, y, kArrowKey, "\u25B6", p + "IncText");
        key(panel, p + "Reset", colX + colW - kGreyKey.width, y, kGreyKey, "RESET", p + "ResetText");
        key(panel, p + "Import", keysX, y + kKeyHeight + 6, kGreyKey, "IMPORT", p + "ImportText");
        key(panel, p + "Export", colX + colW - kGreyKey.width, y + kKeyHeight + 6, kGreyKey, "EXPORT",
            p + "ExportText");
        // Groups are separated by 12.
        y += groupHeight + 12;
    }
    return panel;
}

// Positions are in window coordinates for root children and local to their container for
// everything inside the panels and pages.
Layout buildLayout()
{
    Layout layout;
    std::vector<Decoration>& deco = layout.decorations;
    ViewNode& root = layout.root;
    // Built with view rather than container, so the root gets no transparent attribute even though
    // it carries a bitmap.
    root = view("CViewContainer", "", {0, 0, kWindowWidth, kWindowHeight}, "background");

    // The panel is inset 248 from the window's left edge, and its bottom sits 60 above the
    // window's bottom.
    const Rect panel{248, kWindowHeight - kPanelHeight - 60, kPanelWidth, kPanelHeight};
    // Surface rectangles are in window coordinates. The two edit pages sit 398 into the panel,
    // matching the pages' frames inside it.
    layout.surfaces = {{"background", root.frame},
                       {"bake_mode_play", panel},
                       {"bake_mode_edit", panel},
                       {"bake_edit_source", {panel.x + 398, panel.y, kSourcePageWidth, kPanelHeight}},
                       {"bake_edit_common", {panel.x + 398, panel.y, kCommonPageWidth, kPanelHeight}}};

    // The font: 91 glyph views in the character map's order, 13 to a row. The editor hides it.
    ViewNode font = container("fontExport", {panel.x, panel.y, 13 * kGlyphWidth, 7 * kGlyphHeight});
    // Glyph k goes to column k % 13 and row k / 13; glyph 27, for example, lands at column 1, row
    // 2. The container sits at the panel's origin and comes before the panels in child order.
    for (int k = 0; k < kGlyphCount; ++k)
    {
        // Each glyph view's bitmap is named from the character code of font entry k.
        const unsigned char code = lcdFont()[static_cast<std::size_t>(k)].code;
        font.children.push_back(
            view("CView", "", {(k % 13) * kGlyphWidth, (k / 13) * kGlyphHeight, kGlyphWidth, kGlyphHeight},
                 glyphBitmapName(code)));
    }
    root.children.push_back(std::move(font));

    // Header: the wordmark at the left, the donation key at the right.
    layout.wordmark = {panel.x, 56, 420, 130};
    // The wordmark rectangle is kept in the layout and given to clickableLogo, which has no
    // bitmap.
    root.children.push_back(view("CView", "clickableLogo", layout.wordmark));
    // The donation key is right-aligned to the panel's right edge.
    root.children.push_back(view("CView", "btDonate", {panel.right() - 195, 92, 195, 60}, "btn_donate_SM"));

    // The display: backlight, the 2 x 16 cells, the glass shadow over both.
    const Rect light{(kWindowWidth - kLightWidth) / 2, 236, kLightWidth, kLightHeight};
    // The light is centred horizontally in the window at y 236, the glass is centred in the light,
    // and the cell block is centred in the glass.
    const Rect glass{light.x + (kLightWidth - kShadowWidth) / 2, light.y + (kLightHeight - kShadowHeight) / 2,
                     kShadowWidth, kShadowHeight};
    layout.lcdWindow = glass;
    deco.push_back({"background", DecorationKind::LcdBezel, glass, ""});
    root.children.push_back(view("CView", "LCDLight", light, "display_light"));
    ViewNode lines =
        container("LCDLines", {glass.x + (kShadowWidth - kLinesWidth) / 2,
                               glass.y + (kShadowHeight - kLinesHeight) / 2, kLinesWidth, kLinesHeight});
    // Only the first 16 characters of each line are used. The 14-character first line leaves its
    // last two cells showing the space glyph.
    const std::string splash[2] = {"  *Vesk' Orvo*", "SYNTHESIZER VSTi"};
    for (int line = 0; line < 2; ++line)
    {
        for (int i = 0; i < 16; ++i)
        {
            char name[16];
            // The names run char000 to char015 for the top line and char100 to char115 for the
            // bottom line.
            std::snprintf(name, sizeof name, "char%d%02d", line, i);
            const std::string& text = splash[line];
            const unsigned char c =
                i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ';
            lines.children.push_back(view("CView", name,
                                          {i * kGlyphWidth, line * kGlyphHeight, kGlyphWidth, kGlyphHeight},
                                          glyphBitmapName(c)));
        }
    }
    // Cells and glass pass clicks through to the light, which the display listens to.
    lines.attributes.push_back({"mouse-enabled", "false"});
    // Light, cells and shadow are appended in that order, so the shadow lies over the cells, which
    // lie over the light.
    root.children.push_back(std::move(lines));
    ViewNode shadow = view("CView", "shadow", glass, "display_panelshadow");
    shadow.attributes.push_back({"mouse-enabled", "false"});
    root.children.push_back(std::move(shadow));

    // Mutes: a 2 x 2 block of keys left of the display, centred on its glass.
    const double centreY = glass.y + glass.h / 2;
    // Centres the two key rows and their 16 gap on the glass's centre line.
    const double muteTop = centreY - (2 * kKeyHeight + 16) / 2;
    // The title sits 44 above the keys; 446 = 215 + 16 + 215 spans both key columns.
    deco.push_back(
        {"background", DecorationKind::SectionTitle, {panel.x, muteTop - 44, 446, kTitleHeight}, "MUTE"});
    // S1 and S4 use the grey key, S2 green and S3 red. Column s % 2 steps 231 (a 215 key plus 16)
    // and row s / 2 steps kKeyHeight + 16.
    const KeyStyle* muteStyles[4] = {&kGreyKey, &kGreenKey, &kRedKey, &kGreyKey};
    for (int s = 0; s < 4; ++s)
        key(root, "Param_SourceS" + std::to_string(s + 1) + "Mute", panel.x + (s % 2) * 231,
            muteTop + (s / 2) * (kKeyHeight + 16), *muteStyles[s], "S" + std::to_string(s + 1));

    // Source mix: the well right of the display, its handle at the bottom-right corner.
    const Rect area{panel.right() - 24 - kThrottleAreaSize, centreY - kThrottleAreaSize / 2,
                    kThrottleAreaSize, kThrottleAreaSize};
    // The well is kThrottleAreaSize square, its right edge 24 inside the panel's right edge, and
    // centred vertically on the glass's centre line.
    layout.throttleArea = area;
    deco.push_back({"background", DecorationKind::ThrottleWell, area, ""});
    const double cx = area.x + area.w / 2;
    // S1 sits above the well, S2 below, S3 to the left and S4 to the right, each label 32 tall.
    deco.push_back({"background", DecorationKind::Text, {cx - 30, area.y - 40, 60, 32}, "S1"});
    deco.push_back({"background", DecorationKind::Text, {cx - 30, area.bottom() + 8, 60, 32}, "S2"});
    deco.push_back({"background", DecorationKind::Text, {area.x - 56, centreY - 16, 50, 32}, "S3"});
    deco.push_back({"background", DecorationKind::Text, {area.right() + 6, centreY - 16, 50, 32}, "S4"});
    // The title sits 56 below the well, clear of the S2 label that ends 40 below it.
    deco.push_back({"background",
                    DecorationKind::SectionTitle,
                    {area.x - 60, area.bottom() + 56, area.w + 120, kTitleHeight},
                    "SOURCE MIX"});
    ViewNode throttleArea = container("throttleArea", area);
    // The handle uses coordinates local to the well and starts flush with its bottom-right corner.
    throttleArea.children.push_back(view("CView", "throttle",
                                         {kThrottleAreaSize - kThrottleSize + 0.0001,
                                          kThrottleAreaSize - kThrottleSize, kThrottleSize, kThrottleSize},
                                         "sourcemixthrottle"));
    root.children.push_back(std::move(throttleArea));

    // Mode keys sit on the panel's top edge like tabs.
    const double modeTop = panel.y - kKeyHeight - 22;
    // The mode keys end 22 above the panel's top, and their title sits 40 above the keys.
    deco.push_back(
        {"background", DecorationKind::SectionTitle, {panel.x, modeTop - 40, 446, kTitleHeight}, "MODE"});
    // PLAY uses the green key and EDIT the grey one, at the same 231 column step as the mute keys.
    key(root, "btModePlay", panel.x, modeTop, kGreenKey, "PLAY");
    key(root, "btModeEdit", panel.x + 231, modeTop, kGreyKey, "EDIT");

    // Both panels share the panel frame; the edit panel comes later in child order.
    root.children.push_back(playPanel(deco, panel));
    root.children.push_back(editPanel(deco, panel));

    // The resize handle is anchored to the window's bottom-right corner.
    root.children.push_back(
        view("CView", "resizeHandle", {kWindowWidth - 122, kWindowHeight - 100, 122, 100}, "resize"));
    return layout;
}

} // namespace

// The function-local static is built on the first call, once even if threads race, and every later
// call returns the same object.
const Layout& editorLayout()
{
    static const Layout layout = buildLayout();
    return layout;
}

// Font names match the font strings given to labels, menus and text fields. Description.cpp writes
// name, family, size and bold.
const std::vector<FontSpec>& layoutFonts()
{
    static const std::vector<FontSpec> fonts = {
        {"caption", "DejaVu Sans Condensed", 24, true, "DejaVuSansCondensed-Bold.ttf"},
        {"key", "DejaVu Sans Condensed", 27, true, "DejaVuSansCondensed-Bold.ttf"},
        {"value", "DejaVu Sans", 27, false, "DejaVuSans.ttf"},
        {"field", "DejaVu Sans", 28, false, "DejaVuSans.ttf"},
        {"title", "DejaVu Sans Condensed", 30, true, "DejaVuSansCondensed-Bold.ttf"},
        {"list", "DejaVu Sans Mono", 29, false, "DejaVuSansMono.ttf"},
    };
    return fonts;
}

// Colour names match the font-color strings used above. Values are RGBA hex strings with alpha
// last.
const std::vector<ColorSpec>& layoutColors()
{
    static const std::vector<ColorSpec> colors = {
        {"caption", "#C4C8CCFF"},   {"keyText", "#ECEEF0FF"},       {"accent", "#3CE878FF"},
        {"fieldText", "#E4E8E2FF"}, {"singleCurrent", "#00FF56FF"}, {"singleNormal", "#000000FF"},
    };
    return colors;
}

} // namespace orvo::gui
