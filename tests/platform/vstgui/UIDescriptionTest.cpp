// The UI-description loader on a small description holding every view class it knows, and on
// broken ones: malformed XML, a missing root or document, unknown classes and attributes,
// bitmaps that are missing or not PNG, and nonsense numbers.

#include "LogCapture.h"
#include "ToolkitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// The description uses every view class the loader knows. Two views share the custom-view-name
// Param_Volume, so viewsNamed must return both in tree order. The Small template has no class
// attribute, yet it still counts as a template name after parse.
const char* const kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="background" path="background.png"/>
    <bitmap name="knob" path="knob.png"/>
    <bitmap name="button" path="button.png"/>
  </bitmaps>
  <fonts>
    <font name="label" font-name="DejaVu Sans" size="20" bold="true"/>
  </fonts>
  <colors>
    <color name="green" rgba="#00FF56FF"/>
  </colors>
  <control-tags>
    <control-tag name="volume" tag="106"/>
  </control-tags>
  <templates>
    <template name="Orvo" class="CViewContainer" origin="0, 0" size="400, 300" bitmap="background" minSize="200, 150" maxSize="400, 300">
      <view class="CAnimKnob" origin="10, 20" size="40, 40" custom-view-name="Param_Volume" bitmap="knob" height-of-one-image="40" sub-pixmaps="5" min-value="0" max-value="1" default-value="0.5" control-tag="volume" tooltip="Volume"/>
      <view class="CTextLabel" origin="10, 20" size="40, 40" custom-view-name="Param_Volume" font="label" font-color="green" text-alignment="right" title="99" transparent="true"/>
      <view class="CViewContainer" origin="100, 100" size="200, 150" custom-view-name="mode_edit" background-color="#102030FF" visible="false">
        <view class="CKickButton" origin="5, 5" size="50, 20" custom-view-name="btModeEdit" bitmap="button" height-of-one-image="20"/>
        <view class="CTextEdit" origin="5, 40" size="150, 30" custom-view-name="editSingleName" font="~ NormalFontBig" font-color="#FFFFFF" immediate-text-change="true"/>
        <view class="COptionMenu" origin="5, 80" size="150, 30" custom-view-name="Param_PolyMode" font-color="#000000FF" back-color="#FFFFFF80"/>
        <view class="CView" origin="5, 120" size="10, 10" custom-view-name="envdummy" opacity="0.5"/>
      </view>
    </template>
    <template name="Small" size="10, 10"/>
  </templates>
</vstgui-ui-description>
)";

// The table entries point into these members' buffers. After xml or a bitmap vector is reassigned,
// rebuild() must run again: assignment can move the buffer, and the stored size would be stale.
struct Resources
{
    std::vector<unsigned char> background = makePng(400, 300);
    // A strip of five 40 × 40 images, so the knob's bitmap later reports a size of 40 × 200.
    std::vector<unsigned char> knob = makeStripPng(40, 40, 5);
    std::vector<unsigned char> button = makeStripPng(50, 20, 2);
    std::string xml = kDescription;
    std::vector<EmbeddedResource> table;

    Resources() { rebuild(); }
    // The document entry is named gui_generated.xml, which a UIDescription built from the table
    // alone finds; naming other.xml instead makes parse fail.
    void rebuild()
    {
        table = {{"gui_generated.xml", reinterpret_cast<const unsigned char*>(xml.data()), xml.size()},
                 {"background.png", background.data(), background.size()},
                 {"knob.png", knob.data(), knob.size()},
                 {"button.png", button.data(), button.size()}};
    }
    ResourceTable resources() const { return table; }
};

// Collects every view in the subtree whose custom-view-name equals name, in the order
// forEachViewDeep visits them. No match gives an empty vector, which is why callers use at(0): it
// throws instead of reading past the end.
std::vector<CView*> viewsNamed(CViewContainer* root, const std::string& name)
{
    std::vector<CView*> found;
    root->forEachViewDeep(
        [&](CView* view)
        {
            if (view->getCustomViewName() == name)
                found.push_back(view);
        });
    return found;
}
} // namespace

TEST(UIDescription, BuildsTheTemplateTreeWithEveryAttribute)
{
    Resources r;
    // Captures the log so the test can require that a complete, valid description logs nothing.
    testsupport::LogCapture log;
    // The description is reference counted: it is made with new and released with forget(), never
    // deleted.
    auto* description = new UIDescription(r.resources());
    ASSERT_TRUE(description->parse()) << description->getParseError();
    EXPECT_EQ(description->getTemplateNames(), (std::vector<std::string>{"Orvo", "Small"}));
    CView* rootView = description->createView("Orvo");
    ASSERT_NE(rootView, nullptr);
    auto* root = dynamic_cast<CViewContainer*>(rootView);
    ASSERT_NE(root, nullptr);
    // CRect holds edges, so origin 0, 0 with size 400, 300 gives left 0, top 0, right 400, bottom
    // 300.
    EXPECT_EQ(root->getViewSize(), CRect(0, 0, 400, 300));
    ASSERT_NE(root->getBackground(), nullptr);
    EXPECT_EQ(root->getBackground()->getSize(), CPoint(400, 300));

    const auto volume = viewsNamed(root, "Param_Volume");
    ASSERT_EQ(volume.size(), 2u);
    auto* knob = dynamic_cast<CAnimKnob*>(volume[0]);
    ASSERT_NE(knob, nullptr);
    // Origin 10, 20 plus size 40, 40 gives right 50 and bottom 60.
    EXPECT_EQ(knob->getViewSize(), CRect(10, 20, 50, 60));
    EXPECT_EQ(knob->getNumSubPixmaps(), 5);
    EXPECT_DOUBLE_EQ(knob->getHeightOfOneImage(), 40);
    EXPECT_FLOAT_EQ(knob->getDefaultValue(), 0.5f);
    // control-tag="volume" is looked up in the control-tags section, which maps it to 106.
    EXPECT_EQ(knob->getTag(), 106);
    EXPECT_EQ(knob->getTooltipText(), "Volume");
    auto* label = dynamic_cast<CTextLabel*>(volume[1]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "99");
    // The named color green, rgba #00FF56FF, gives red 0, green 255, blue 0x56 and alpha 255.
    EXPECT_EQ(label->getFontColor(), CColor(0, 255, 0x56, 255));
    EXPECT_EQ(label->getHoriAlign(), kRightText);
    // font="label" resolves to the fonts entry: size 20, and bold="true" becomes kBoldFace.
    EXPECT_DOUBLE_EQ(label->getFont()->getSize(), 20);
    EXPECT_EQ(label->getFont()->getStyle(), kBoldFace);
    EXPECT_TRUE(label->getTransparency());

    // If the name is missing, at(0) throws; if the view has another class, dynamic_cast gives null
    // and the next assertion stops the test.
    auto* mode = dynamic_cast<CViewContainer*>(viewsNamed(root, "mode_edit").at(0));
    ASSERT_NE(mode, nullptr);
    EXPECT_FALSE(mode->isVisible());
    EXPECT_EQ(mode->getBackgroundColor(), CColor(0x10, 0x20, 0x30, 0xFF));
    // Exactly the four child elements become children of the nested container.
    EXPECT_EQ(mode->getNbViews(), 4u);
    EXPECT_NE(dynamic_cast<CKickButton*>(viewsNamed(root, "btModeEdit").at(0)), nullptr);
    auto* edit = dynamic_cast<CTextEdit*>(viewsNamed(root, "editSingleName").at(0));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->getImmediateTextChange());
    // The name "~ NormalFontBig" is not in the fonts section, yet the test expects a font of size
    // 14 for it.
    EXPECT_DOUBLE_EQ(edit->getFont()->getSize(), 14);
    auto* menu = dynamic_cast<COptionMenu*>(viewsNamed(root, "Param_PolyMode").at(0));
    ASSERT_NE(menu, nullptr);
    // The last byte pair of #FFFFFF80 is the alpha, 0x80.
    EXPECT_EQ(menu->getBackColor(), CColor(255, 255, 255, 0x80));
    EXPECT_FLOAT_EQ(viewsNamed(root, "envdummy").at(0)->getAlphaValue(), 0.5f);

    // Views of the same bitmap share it; the description is not needed by the tree.
    CBitmap* shared = description->getBitmap("knob");
    // Pointer equality: every view naming the same bitmap holds the one CBitmap the description
    // keeps under that name.
    EXPECT_EQ(knob->getBackground(), shared);
    description->forget();
    // After the description is released, the knob still holds a bitmap of 40 × 200, five 40-pixel
    // images stacked.
    EXPECT_EQ(knob->getBackground()->getSize(), CPoint(40, 200));
    // gtest evaluates the streamed message only when the expectation fails, so front() is called
    // only on a non-empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // The frame takes the tree; idling it draws the loaded views once, and the test keeps no
    // reference of its own to root.
    OffscreenFrame window({0, 0, 400, 300});
    window.frame->addView(root);
    window.frame->idle();
}

TEST(UIDescription, BrokenDocumentsFailToParse)
{
    const struct
    {
        const char* name;
        std::string xml;
    } cases[] = {
        {"not XML", "this is no description"},
        {"unclosed element", "<vstgui-ui-description><templates><template name=\"Orvo\">"},
        {"other root", "<html><body/></html>"},
        {"empty", ""},
    };
    for (const auto& c : cases)
    {
        Resources r;
        // Assigning xml can move its buffer, so the table must be rebuilt before use.
        r.xml = c.xml;
        r.rebuild();
        UIDescription* description = new UIDescription(r.resources());
        EXPECT_FALSE(description->parse()) << c.name;
        // A failed parse always leaves an error text, and createView then gives null even for a
        // template name the good description has.
        EXPECT_FALSE(description->getParseError().empty()) << c.name;
        EXPECT_EQ(description->createView("Orvo"), nullptr) << c.name;
        description->forget();
    }
    Resources r;
    // The second argument names the document's resource; the table has no entry called other.xml.
    UIDescription* missing = new UIDescription(r.resources(), "other.xml");
    EXPECT_FALSE(missing->parse());
    missing->forget();
}

TEST(UIDescription, UnknownClassesAndAttributesAreSkippedWithOneLineEach)
{
    Resources r;
    // Each view here produces the log lines listed in expected, in document order.
    r.xml = R"(<vstgui-ui-description><bitmaps><bitmap name="broken" path="knob.png.missing"/>
        <bitmap name="notpng" path="fake.png"/></bitmaps>
      <templates><template name="T" size="100, 100">
        <view class="CFancySlider" origin="0, 0" size="10, 10"><view class="CView" size="1, 1"/></view>
        <view class="CView" origin="1, 1" size="5, 5" sparkle="yes" custom-view-name="kept"/>
        <view class="CView" origin="nan, 1" size="-5, 5" custom-view-name="odd"/>
        <view class="CAnimKnob" size="10, 10" height-of-one-image="0" bitmap="broken" custom-view-name="k"/>
        <view class="CView" size="10, 10" bitmap="notpng"><view class="CView" size="1, 1"/></view>
        <view class="CTextLabel" size="10, 10" font="nosuchfont" font-color="#12" text-alignment="middle"/>
      </template></templates></vstgui-ui-description>)";
    // The string "not a png" is 9 bytes long, which is the count the decode error reports.
    const std::string fake = "not a png";
    r.rebuild();
    // Appended after rebuild(), because rebuild() replaces the whole table and would drop this
    // entry.
    r.table.push_back({"fake.png", reinterpret_cast<const unsigned char*>(fake.data()), fake.size()});
    testsupport::LogCapture log;
    UIDescription* description = new UIDescription(r.resources());
    ASSERT_TRUE(description->parse());
    auto* root = dynamic_cast<CViewContainer*>(description->createView("T"));
    ASSERT_NE(root, nullptr);
    // Of the six top-level views, only CFancySlider is dropped, together with its child. The CView
    // with the bitmap notpng stays, but its child is skipped.
    EXPECT_EQ(root->getNbViews(), 5u) << "only the unknown class is missing";
    EXPECT_EQ(viewsNamed(root, "kept").size(), 1u);
    // The bad origin and the bad size are each skipped, so the view keeps the empty rectangle 0,
    // 0, 0, 0.
    EXPECT_EQ(viewsNamed(root, "odd").at(0)->getViewSize(), CRect(0, 0, 0, 0));
    // Within one view, origin comes before size. A missing or undecodable bitmap first logs its
    // own line, then the attribute line for the view that named it.
    const std::vector<std::string> expected = {
        "Skipping a view of the unknown class CFancySlider",
        "Skipping the attribute sparkle=\"yes\" of a CView",
        "Skipping the origin nan, 1 of a CView",
        "Skipping the size -5, 5 of a CView",
        "Skipping the attribute height-of-one-image=\"0\" of a CAnimKnob",
        "No resource knob.png.missing for the bitmap broken",
        "Skipping the attribute bitmap=\"broken\" of a CAnimKnob",
        "Cannot decode the PNG image notpng of 9 bytes",
        "Skipping the attribute bitmap=\"notpng\" of a CView",
        "Skipping the children of a CView, which holds no views",
        "Skipping the attribute font=\"nosuchfont\" of a CTextLabel",
        "Skipping the attribute font-color=\"#12\" of a CTextLabel",
        "Skipping the attribute text-alignment=\"middle\" of a CTextLabel",
    };
    EXPECT_EQ(log.messages(), expected);
    root->forget();
    // An unknown template name gives null even after a successful parse.
    EXPECT_EQ(description->createView("Missing"), nullptr);
    description->forget();
}

TEST(UIDescription, NestingBeyondTheLimitIsCutOff)
{
    std::string xml = "<vstgui-ui-description><templates><template name=\"T\" size=\"10, 10\">";
    const int depth = UIDescription::kMaxDepth + 10;
    for (int i = 0; i < depth; ++i)
        xml += "<view class=\"CViewContainer\" size=\"10, 10\">";
    for (int i = 0; i < depth; ++i)
        xml += "</view>";
    xml += "</template></templates></vstgui-ui-description>";
    testsupport::LogCapture log;
    // This constructor takes the document bytes directly; the resource table is empty because no
    // bitmaps are named.
    UIDescription* description = new UIDescription(
        std::span(reinterpret_cast<const unsigned char*>(xml.data()), xml.size()), ResourceTable{});
    ASSERT_TRUE(description->parse());
    CView* root = description->createView("T");
    ASSERT_NE(root, nullptr);
    int levels = 0;
    // Counts containers that have a first child, starting at the template root. A result of
    // kMaxDepth means the deepest container kept is childless, and the ten or more extra levels
    // below it are dropped.
    for (auto* c = dynamic_cast<CViewContainer*>(root); c != nullptr && c->getNbViews() > 0;
         c = dynamic_cast<CViewContainer*>(c->getView(0)))
        ++levels;
    EXPECT_EQ(levels, UIDescription::kMaxDepth);
    // The cut-off is logged once, not once for every dropped level.
    EXPECT_EQ(log.lines().size(), 1u);
    root->forget();
    description->forget();
}

TEST(UIDescription, ColorAndPointTexts)
{
    CColor color;
    // Six hex digits after '#' give alpha 255, and lower-case digits are accepted. The '#' is
    // required, and the count must be exactly 6 or 8: "#0A0B0" has 5 and "#0A0B0C0" has 7.
    EXPECT_TRUE(parseColorText("#0A0B0C", color));
    EXPECT_EQ(color, CColor(10, 11, 12, 255));
    EXPECT_TRUE(parseColorText("#0a0b0c0d", color));
    EXPECT_EQ(color, CColor(10, 11, 12, 13));
    for (const char* bad : {"", "#", "0A0B0C", "#0A0B0", "#0A0B0C0", "#GG0000"})
        EXPECT_FALSE(parseColorText(bad, color)) << bad;
    CPoint point;
    // Spaces around the pair are accepted and fractions are kept. A single number, an empty part,
    // a semicolon, an overflowing 1e400 and inf are refused. So is 2e6, a finite double, so there
    // is an upper bound at or below two million.
    EXPECT_TRUE(parsePointText(" 246.0001, 246 ", point));
    EXPECT_EQ(point, CPoint(246.0001, 246));
    for (const char* bad : {"1", "1,", ",2", "1;2", "1e400, 2", "inf, 1", "2e6, 1"})
        EXPECT_FALSE(parsePointText(bad, point)) << bad;
}
