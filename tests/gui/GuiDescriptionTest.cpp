// The UI description as the editor relies on it: the template, every named view with its class,
// size and parent, and a layout in which views stay inside their parents and controls never
// cover each other.

#include "GuiFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace orvo::gui::test
{
namespace
{

// Both inside and overlap allow this margin, so boxes within a thousandth of a pixel of their
// parent's edge still count as inside, and boxes that only touch do not count as overlapping.
constexpr double kSlack = 0.001; // the throttle sits at 246.0001 in a 320 area

const Description& gui()
{
    return generatedDescription();
}

TEST(GuiDescription, HasTheOneTemplateOfTheWindow)
{
    ASSERT_TRUE(gui().loaded) << "gui_generated.xml does not parse or has no template Orvo";
    const pugi::xml_node root = gui().document.child("vstgui-ui-description");
    EXPECT_STREQ(root.attribute("version").value(), "1");
    const auto templates = root.child("templates").children("template");
    // The root element must hold exactly one template element.
    EXPECT_EQ(std::distance(templates.begin(), templates.end()), 1);
    EXPECT_STREQ(gui().templ.attribute("class").value(), "CViewContainer");
    // The size is compared as the literal attribute text, space after the comma included.
    EXPECT_STREQ(gui().templ.attribute("size").value(), "2560, 1440");
    EXPECT_STREQ(gui().templ.attribute("bitmap").value(), "background");
}

// The expected form of one view; lookups use both name and class because a knob and its value
// label share a name, and the parent is compared as a plain string.
struct NamedView
{
    std::string name;
    std::string viewClass;
    std::string parent;
    double w = 0, h = 0; // 0: size not stated
};

std::vector<NamedView> namedViews()
{
    // An entry with only three values leaves w and h at 0, so neither its width nor its height is
    // checked.
    std::vector<NamedView> views = {
        {"fontExport", "CViewContainer", ""},
        {"LCDLight", "CView", "", 847, 336},
        {"LCDLines", "CViewContainer", "", 629, 128},
        {"shadow", "CView", "", 668, 170},
        {"clickableLogo", "CView", ""},
        {"btDonate", "CView", "", 195, 60},
        {"throttleArea", "CViewContainer", "", 320, 320},
        {"throttle", "CView", "throttleArea", 74, 74},
        {"btModePlay", "CKickButton", ""},
        {"btModeEdit", "CKickButton", ""},
        {"mode_play", "CViewContainer", "", 2063, 517},
        {"mode_edit", "CViewContainer", "", 2063, 517},
        {"btEditCommon", "CKickButton", "mode_edit", 215, 87},
        {"edit_source", "CViewContainer", "mode_edit", 1665, 517},
        {"edit_common", "CViewContainer", "mode_edit", 1537, 517},
        {"btWaveDec", "CKickButton", "edit_source", 190, 87},
        {"btWaveInc", "CKickButton", "edit_source", 190, 87},
        {"btCoarseDec", "CKickButton", "edit_source", 74, 74},
        {"btCoarseInc", "CKickButton", "edit_source", 74, 74},
        {"btCoarseDecText", "CTextLabel", "edit_source"},
        {"btCoarseIncText", "CTextLabel", "edit_source"},
        {"envdummy", "CView", "edit_source", 585, 184.2},
        {"editSingleName", "CTextEdit", "edit_common"},
        {"searchSingle", "CTextEdit", "mode_play"},
        {"romcardName", "CTextLabel", "mode_play"},
        {"resizeHandle", "CView", "", 122, 100},
    };
    // These add the four buttons btEditSourceA to btEditSourceD.
    for (char s = 'A'; s <= 'D'; ++s)
        views.push_back({std::string("btEditSource") + s, "CKickButton", "mode_edit", 215, 87});
    for (int s = 1; s <= 4; ++s)
        views.push_back({"Param_SourceS" + std::to_string(s) + "Mute", "CKickButton", "", 215, 87});
    for (const char* suffix : {"Fine", "Coarse", "EnvLevel", "EnvDelay", "EnvAttack", "EnvDecay",
                               "EnvSustain", "EnvRelease", "LevelModVel", "LevelModPressure",
                               "LevelModKeyScale", "TimeModVel", "TimeModKeyScale", "FreqKeyScaleToFreq"})
    {
        // Each knob and its value label share a name and the same 150 × 150 size.
        views.push_back({std::string("Param_SourceS1") + suffix, "CAnimKnob", "edit_source", 150, 150});
        views.push_back({std::string("Param_SourceS1") + suffix, "CTextLabel", "edit_source", 150, 150});
    }
    for (const char* suffix : {"Wave", "VelCurve", "Coarse"})
        views.push_back({std::string("Param_SourceS1") + suffix, "COptionMenu", "edit_source"});
    for (const char* suffix : {"KeyTrack", "VibABend", "PressureToFreq"})
        views.push_back({std::string("Param_SourceS1") + suffix, "CKickButton", "edit_source", 297, 87});
    for (const char* menu : {"Param_PolyMode", "Param_Source2or4", "Param_AmpModS1S2", "Param_AmpModS3S4",
                             "Param_KeyScaleCurve", "Param_VibWheelMode", "Param_LfoShape"})
        views.push_back({menu, "COptionMenu", "edit_common"});
    for (const char* amount :
         {"Param_LfoSpeed", "Param_AutoBendDepth", "Param_AutoBendTime", "Param_VelToDepth",
          "Param_AutoBendKeyScaleToTime", "Param_VibratoDepth", "Param_PressureToVibrato",
          "Param_PressureToFreq", "Param_PitchBendDepth", "Param_Volume"})
    {
        views.push_back({amount, "CAnimKnob", "edit_common", 150, 150});
        views.push_back({amount, "CTextLabel", "edit_common", 150, 150});
    }
    for (const char* button :
         {"btBankDec", "btBankInc", "btBankReset", "btBankImport", "btBankExport", "btSingleDec",
          "btSingleInc", "btSingleReset", "btSingleImport", "btSingleExport"})
    {
        views.push_back({button, "CKickButton", "mode_play"});
        views.push_back({std::string(button) + "Text", "CTextLabel", "mode_play"});
    }
    // k / 8 picks the column letter and k % 8 the row, so k = 13 gives singleB5; the label size
    // equals the spacing checked in the list test, so the 32 labels abut.
    for (int k = 0; k < 32; ++k)
    {
        char name[16];
        std::snprintf(name, sizeof name, "single%c%d", 'A' + k / 8, k % 8);
        views.push_back({name, "CTextLabel", "mode_play", 378.25, 57.75});
    }
    for (int line = 0; line < 2; ++line)
    {
        for (int i = 0; i < 16; ++i)
        {
            char name[16];
            // %02d yields char000 to char015 and char100 to char115: two lines of 16 cells, 608 px
            // wide and 2 × 64 = 128 px high, which matches the height of LCDLines.
            std::snprintf(name, sizeof name, "char%d%02d", line, i);
            views.push_back({name, "CView", "LCDLines", 38, 64});
        }
    }
    return views;
}

TEST(GuiDescription, HoldsEveryNamedViewWithItsClassSizeAndParent)
{
    ASSERT_TRUE(gui().loaded);
    for (const NamedView& expected : namedViews())
    {
        SCOPED_TRACE(expected.name + " as " + expected.viewClass);
        // A null result means no view has both this name and this class.
        const FlatView* view = gui().find(expected.name, expected.viewClass);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parent, expected.parent);
        // Only entries with a stated width have both of their dimensions checked.
        if (expected.w > 0)
        {
            EXPECT_DOUBLE_EQ(view->local.w, expected.w);
            EXPECT_DOUBLE_EQ(view->local.h, expected.h);
        }
    }
}

TEST(GuiDescription, PlacesTheLcdCellsTheFontAndTheGrips)
{
    ASSERT_TRUE(gui().loaded);
    for (int line = 0; line < 2; ++line)
    {
        for (int i = 0; i < 16; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "char%d%02d", line, i);
            const FlatView* cell = gui().find(name, "CView");
            ASSERT_NE(cell, nullptr) << name;
            // The cells tile edge to edge; char107, for example, sits at x = 266 and y = 64.
            EXPECT_DOUBLE_EQ(cell->local.x, 38.0 * i) << name;
            EXPECT_DOUBLE_EQ(cell->local.y, 64.0 * line) << name;
        }
    }
    const FlatView* lines = gui().find("LCDLines", "CViewContainer");
    const FlatView* light = gui().find("LCDLight", "CView");
    ASSERT_TRUE(lines && light);
    // The LCD text area must lie wholly within the light, compared in window coordinates.
    EXPECT_GE(lines->window.x, light->window.x);
    EXPECT_LE(lines->window.right(), light->window.right());
    EXPECT_GE(lines->window.y, light->window.y);
    EXPECT_LE(lines->window.bottom(), light->window.bottom());

    const FlatView* font = gui().find("fontExport", "CViewContainer");
    ASSERT_NE(font, nullptr);
    // This count matches the 91 entries of the character map in the bitmap test.
    EXPECT_EQ(std::distance(font->node.children("view").begin(), font->node.children("view").end()), 91);

    const FlatView* throttle = gui().find("throttle", "CView");
    ASSERT_NE(throttle, nullptr);
    // With the 0.0001 offset the throttle's right edge lands at 320.0001, past its 320 px area but
    // within kSlack.
    EXPECT_DOUBLE_EQ(throttle->local.x, 246.0001);
    EXPECT_DOUBLE_EQ(throttle->local.y, 246);
    EXPECT_STREQ(throttle->node.attribute("bitmap").value(), "sourcemixthrottle");

    const FlatView* grip = gui().find("resizeHandle", "CView");
    ASSERT_NE(grip, nullptr);
    // The grip's bottom-right corner must meet the template's 2560 × 1440 corner.
    EXPECT_DOUBLE_EQ(grip->window.right(), 2560);
    EXPECT_DOUBLE_EQ(grip->window.bottom(), 1440);
    EXPECT_STREQ(grip->node.attribute("bitmap").value(), "resize");
    EXPECT_STREQ(gui().find("btDonate", "CView")->node.attribute("bitmap").value(), "btn_donate_SM");
    EXPECT_STREQ(gui().find("LCDLight", "CView")->node.attribute("bitmap").value(), "display_light");
    EXPECT_STREQ(gui().find("shadow", "CView")->node.attribute("bitmap").value(), "display_panelshadow");
}

TEST(GuiDescription, GivesTheButtonsTheStripsTheEditorTakesItsColoursFrom)
{
    ASSERT_TRUE(gui().loaded);
    const std::pair<const char*, const char*> backgrounds[] = {
        {"Param_SourceS1Mute", "button_button_button_pressed_215x87"},
        {"Param_SourceS2Mute", "button_button_green_button_green_pressed_215x87"},
        {"Param_SourceS3Mute", "button_button_red_button_red_pressed_215x87"},
        {"Param_SourceS1VibABend", "button_button_button_pressed_297x87"},
        {"Param_SourceS1PressureToFreq", "button_button_green_button_green_pressed_297x87"},
    };
    for (const auto& [name, bitmap] : backgrounds)
    {
        const FlatView* button = gui().find(name, "CKickButton");
        ASSERT_NE(button, nullptr) << name;
        EXPECT_STREQ(button->node.attribute("bitmap").value(), bitmap) << name;
    }
    for (const FlatView& view : gui().views)
    {
        if (view.viewClass == "CKickButton")
        {
            // Each button view is as tall as one image of its strip, so an 87 px button uses half
            // of a 174 px strip.
            EXPECT_DOUBLE_EQ(view.node.attribute("height-of-one-image").as_double(), view.local.h)
                << view.name;
        }
    }
    EXPECT_STREQ(gui().find("btCoarseDecText", "CTextLabel")->node.attribute("title").value(), "-");
    EXPECT_STREQ(gui().find("btCoarseIncText", "CTextLabel")->node.attribute("title").value(), "+");
}

TEST(GuiDescription, LaysKnobsOnTheirFilmstripsWithTheValueLabelOnTop)
{
    ASSERT_TRUE(gui().loaded);
    int knobs = 0;
    for (const FlatView& view : gui().views)
    {
        if (view.viewClass != "CAnimKnob")
            continue;
        ++knobs;
        SCOPED_TRACE(view.name);
        const std::string bitmap = view.node.attribute("bitmap").value();
        EXPECT_TRUE(bitmap == "knobvalue_knobvalue_knobshadow_Top" ||
                    bitmap == "knobvalue_knobvalue_knobshadow_Bottom");
        // 63 frames of 150 px fill the 9450 px filmstrip.
        EXPECT_EQ(view.node.attribute("sub-pixmaps").as_int(), 63);
        EXPECT_DOUBLE_EQ(view.node.attribute("height-of-one-image").as_double(), 150);
        const bool coarse = view.name == "Param_SourceS1Coarse";
        // The coarse knob runs from 60 to 108, and every other knob from 0 to 1.
        EXPECT_DOUBLE_EQ(view.node.attribute("min-value").as_double(), coarse ? 60 : 0);
        EXPECT_DOUBLE_EQ(view.node.attribute("max-value").as_double(), coarse ? 108 : 1);
        // The value label of the same name lies exactly over the knob and comes after it.
        const FlatView* label = gui().find(view.name, "CTextLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_DOUBLE_EQ(label->window.x, view.window.x);
        EXPECT_DOUBLE_EQ(label->window.y, view.window.y);
        EXPECT_DOUBLE_EQ(label->window.w, view.window.w);
        EXPECT_DOUBLE_EQ(label->window.h, view.window.h);
        // The addresses lie within gui().views, so this means the label has a higher index in that
        // vector than the knob.
        EXPECT_GT(label, &view);
    }
    // The 14 source knobs and the 10 common knobs make 24.
    EXPECT_EQ(knobs, 24);
}

TEST(GuiDescription, ListsTheSinglesInFourAlignedColumnsOfEightInTheBrowsersColours)
{
    ASSERT_TRUE(gui().loaded);
    const FlatView* first = gui().find("singleA0", "CTextLabel");
    ASSERT_NE(first, nullptr);
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 8; ++row)
        {
            char name[16];
            std::snprintf(name, sizeof name, "single%c%d", 'A' + column, row);
            const FlatView* label = gui().find(name, "CTextLabel");
            ASSERT_NE(label, nullptr) << name;
            // Columns lie 378.25 px apart and rows 57.75 px apart, measured from singleA0;
            // singleC3, for example, sits 756.5 px right of it and 173.25 px below.
            EXPECT_DOUBLE_EQ(label->local.x, first->local.x + column * 378.25) << name;
            EXPECT_DOUBLE_EQ(label->local.y, first->local.y + row * 57.75) << name;
            EXPECT_STREQ(label->node.attribute("text-alignment").value(), "left") << name;
        }
    }
    // singleA0 resolves to #00FF56 at full alpha and singleA2 to opaque black, the two colours the
    // contrast test measures.
    EXPECT_EQ(gui().colorOf(first->node.attribute("font-color").value()), "#00FF56FF");
    EXPECT_EQ(gui().colorOf(gui().find("singleA2", "CTextLabel")->node.attribute("font-color").value()),
              "#000000FF");
}

bool inside(const Box& inner, const Box& outer)
{
    // A true result means every edge of inner lies at or within outer, give or take kSlack.
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

bool overlap(const Box& a, const Box& b)
{
    // Boxes overlap only when they share more than kSlack on both axes; a box at x 0 to 100 and
    // one starting at x = 100 do not overlap, since 100 < 100 - 0.001 is false.
    return a.x < b.right() - kSlack && b.x < a.right() - kSlack && a.y < b.bottom() - kSlack &&
           b.y < a.bottom() - kSlack;
}

// Views that are never shown together: the two modes, the two edit pages, and the coarse knob
// (key tracking on) against the note menu with its steppers (key tracking off).
bool shownTogether(const FlatView& a, const FlatView& b)
{
    // Play excludes edit, source and common, and source excludes common; the edit page itself sits
    // alongside both source and common, and two views on the same page are never excluded.
    auto excludes = [](const std::string& p, const std::string& q)
    {
        const bool pPlay = p == "play", qPlay = q == "play";
        const bool pEdit = p == "edit" || p == "source" || p == "common";
        const bool qEdit = q == "edit" || q == "source" || q == "common";
        return (pPlay && qEdit) || (qPlay && pEdit) || (p == "source" && q == "common") ||
               (p == "common" && q == "source");
    };
    if (excludes(a.page, b.page))
        return false;
    // The coarse knob and its value label are kept apart from the coarse option menu and from
    // every view whose name begins with btCoarse, captions included.
    auto coarseKnob = [](const FlatView& v) {
        return v.name == "Param_SourceS1Coarse" &&
               (v.viewClass == "CAnimKnob" || v.viewClass == "CTextLabel");
    };
    auto coarseMenu = [](const FlatView& v)
    {
        return (v.name == "Param_SourceS1Coarse" && v.viewClass == "COptionMenu") ||
               v.name.rfind("btCoarse", 0) == 0;
    };
    // Any pair not ruled out above counts as shown together.
    return !((coarseKnob(a) && coarseMenu(b)) || (coarseMenu(a) && coarseKnob(b)));
}

bool isControl(const FlatView& v)
{
    static const std::set<std::string> classes = {"CAnimKnob", "CKickButton", "COptionMenu", "CTextEdit"};
    static const std::set<std::string> clickable = {"clickableLogo", "btDonate", "LCDLight", "throttleArea",
                                                    "resizeHandle"};
    // A view counts as a control by its class, or by one of the five names that take clicks
    // without a control class.
    return classes.count(v.viewClass) != 0 || clickable.count(v.name) != 0;
}

TEST(GuiDescription, KeepsEveryViewInsideItsParent)
{
    ASSERT_TRUE(gui().loaded);
    // Each view's window box must lie within its parent's window box, within kSlack.
    for (const FlatView& view : gui().views)
        EXPECT_TRUE(inside(view.window, view.parentWindow)) << view.viewClass << " " << view.name;
}

TEST(GuiDescription, NeverLetsTwoControlsOrTwoTextsCoverEachOther)
{
    ASSERT_TRUE(gui().loaded);
    std::vector<const FlatView*> controls, texts;
    for (const FlatView& view : gui().views)
    {
        // Glyphs, LCD cells and the throttle inside its area are left out, since they are meant to
        // lie on other views.
        if (view.parent == "fontExport" || view.parent == "LCDLines" || view.parent == "throttleArea")
            continue;
        if (isControl(view))
            controls.push_back(&view);
        if (view.viewClass == "CTextLabel")
            texts.push_back(&view);
    }
    // Each unordered pair is tested once, and only pairs that can appear on screen together.
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        for (std::size_t j = i + 1; j < controls.size(); ++j)
        {
            if (shownTogether(*controls[i], *controls[j]))
            {
                EXPECT_FALSE(overlap(controls[i]->window, controls[j]->window))
                    << controls[i]->name << " and " << controls[j]->name;
            }
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
        {
            if (shownTogether(*texts[i], *texts[j]))
            {
                EXPECT_FALSE(overlap(texts[i]->window, texts[j]->window))
                    << texts[i]->name << " and " << texts[j]->name;
            }
        }
        // A text that touches a control is printed on it, a key's caption or a knob's value, and
        // lets the mouse through to the control.
        for (const FlatView* control : controls)
        {
            // A text that overlaps a visible control must lie wholly within it and have
            // mouse-enabled set to false.
            if (shownTogether(*texts[i], *control) && overlap(texts[i]->window, control->window))
            {
                EXPECT_TRUE(inside(texts[i]->window, control->window))
                    << texts[i]->name << " on " << control->name;
                EXPECT_STREQ(texts[i]->node.attribute("mouse-enabled").value(), "false") << texts[i]->name;
            }
        }
    }
}

bool descends(const FlatView& view, const FlatView& ancestor)
{
    // Walking up the XML parents makes this true for an ancestor at any depth.
    for (pugi::xml_node node = view.node.parent(); node; node = node.parent())
    {
        if (node == ancestor.node)
            return true;
    }
    return false;
}

TEST(GuiDescription, LetsTheMouseReachEveryViewThatListensToIt)
{
    ASSERT_TRUE(gui().loaded);
    // Anything drawn later over a control, the display's light or a single label must let the
    // mouse through.
    const std::vector<FlatView>& views = gui().views;
    for (std::size_t i = 0; i < views.size(); ++i)
    {
        const FlatView& target = views[i];
        // A view listens when it is a control, the throttle, or a single label of mode_play.
        const bool listens = isControl(target) || target.name == "throttle" ||
                             (target.parent == "mode_play" && target.name.rfind("single", 0) == 0);
        if (!listens || target.parent == "fontExport")
            continue;
        // Only views after the target are checked, since they are the ones drawn above it.
        for (std::size_t j = i + 1; j < views.size(); ++j)
        {
            const FlatView& above = views[j];
            // Glyph views, fontExport itself, the target's own descendants, views never shown with
            // the target and views not over it are skipped.
            if (above.parent == "fontExport" || above.name == "fontExport" || descends(above, target) ||
                !shownTogether(target, above) || !overlap(target.window, above.window))
                continue;
            bool passesMouse = false;
            // The climb checks the covering view and each of its parents among the flat views for
            // mouse-enabled false, and stops once no flat view owns the parent node.
            for (const FlatView* v = &above; v != nullptr;)
            {
                passesMouse =
                    passesMouse || std::string(v->node.attribute("mouse-enabled").value()) == "false";
                const FlatView* parent = nullptr;
                for (const FlatView& candidate : views)
                    parent = candidate.node == v->node.parent() ? &candidate : parent;
                v = parent;
            }
            EXPECT_TRUE(passesMouse) << above.viewClass << " " << above.name << " covers " << target.name;
        }
    }
}

TEST(GuiDescription, CaptionsEveryKnobMenuAndField)
{
    ASSERT_TRUE(gui().loaded);
    // A caption is a text with a title just above the control, or just left of it, in the same parent.
    for (const FlatView& view : gui().views)
    {
        if (view.viewClass != "CAnimKnob" && view.viewClass != "COptionMenu" && view.viewClass != "CTextEdit")
            continue;
        if (view.name == "Param_SourceS1Coarse" && view.viewClass == "COptionMenu")
            continue; // shares the coarse knob's caption
        bool captioned = false;
        for (const FlatView& text : gui().views)
        {
            if (text.viewClass != "CTextLabel" || text.parent != view.parent ||
                std::string(text.node.attribute("title").value()).empty())
                continue;
            // A caption above must end within 1 px of the control's top and share part of its
            // horizontal extent.
            const bool above = std::abs(text.window.bottom() - view.window.y) < 1 &&
                               text.window.x < view.window.right() && view.window.x < text.window.right();
            // A caption to the left must end at or before the control's left edge, less than 60 px
            // from it, and span the control's vertical middle; for a control at y = 100 that is 55
            // tall, the text must cover y = 127.5.
            const bool left = text.window.right() <= view.window.x &&
                              view.window.x - text.window.right() < 60 &&
                              text.window.y <= view.window.y + view.window.h / 2 &&
                              text.window.bottom() >= view.window.y + view.window.h / 2;
            captioned = captioned || above || left;
        }
        EXPECT_TRUE(captioned) << view.viewClass << " " << view.name;
    }
}

TEST(GuiDescription, ListsEveryBitmapItsViewsUse)
{
    ASSERT_TRUE(gui().loaded);
    // The template's background bitmap counts as used along with every view's bitmap.
    std::set<std::string> used = {gui().templ.attribute("bitmap").value()};
    for (const FlatView& view : gui().views)
    {
        if (!std::string(view.node.attribute("bitmap").value()).empty())
            used.insert(view.node.attribute("bitmap").value());
    }
    for (const std::string& bitmap : used)
        EXPECT_EQ(gui().bitmapPath(bitmap), bitmap + ".png") << bitmap;
}

} // namespace
} // namespace orvo::gui::test
