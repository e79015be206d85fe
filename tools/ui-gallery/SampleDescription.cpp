/*
 * Builds a sample UI description entirely in memory. Each bitmap is drawn with cairo into PNG
 * bytes, and an XML description refers to those bitmaps by file name. The constructor fills
 * m_files, then m_xml, then m_table, giving the table pointers into the other two members.
 * fillSampleViews then walks a view tree created from that XML and uses the custom view names the
 * XML assigns ("knob<k>", "menuPlain", "menuGroups") to give knobs values, labels text and menus
 * their entries.
 */
#include "SampleDescription.h"

#include "platform/vstgui/Bitmap.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

namespace uisample
{
namespace
{
// Traces a closed rounded rectangle as four quarter arcs, starting at the top-right corner and
// going clockwise in cairo's y-down space. cairo_arc draws a line from the current point to the
// start of each arc, so the straight edges come from the arcs themselves. The shape only holds if
// r is at most half of w and of h.
void roundedRect(cairo_t* cairo, double x, double y, double w, double h, double r)
{
    // Without a new sub-path, the first arc would be joined by a line to whatever current point an
    // earlier drawing left behind.
    cairo_new_sub_path(cairo);
    // Cairo angles turn from +x toward +y, which points down, so -π/2 to 0 is the top-right
    // corner.
    cairo_arc(cairo, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cairo, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cairo, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cairo, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_close_path(cairo);
}

void drawBackground(cairo_t* cairo)
{
    // The gradient runs over y from 0 to 1440, the full height of the 2560 × 1440 canvas, shading
    // from lighter at the top to darker at the bottom.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, 1440);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.16, 0.17, 0.20);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.07, 0.07, 0.09);
    cairo_set_source(cairo, gradient);
    cairo_paint(cairo);
    // cairo_set_source keeps its own reference to the pattern, so destroying it here does not
    // affect the paint.
    cairo_pattern_destroy(gradient);
    // Panels behind the knob rows, the buttons and the text area.
    for (const auto& [x, y, w, h] : {std::array{40., 200., 2480., 760.}, std::array{40., 1000., 1500., 400.},
                                     std::array{1580., 1000., 940., 400.}})
    {
        // Each array is x, y, w, h. The first panel spans 40 to 2520 on the 2560-wide canvas,
        // leaving 40 px margins.
        roundedRect(cairo, x, y, w, h, 24);
        cairo_set_source_rgba(cairo, 1, 1, 1, 0.05);
        // The preserved path is stroked next as the panel's outline.
        cairo_fill_preserve(cairo);
        cairo_set_source_rgba(cairo, 1, 1, 1, 0.15);
        cairo_set_line_width(cairo, 3);
        cairo_stroke(cairo);
    }
}

// One knob of the filmstrip: body, value ring and pointer at value v (0…1).
void drawKnobFrame(cairo_t* cairo, double top, double v)
{
    // Each frame occupies a 150 × 150 cell starting at `top`, so the knob's centre is at the
    // middle of that cell.
    const double cx = 75;
    const double cy = top + 75;
    // The sweep starts at 0.75π, the lower left, and spans 1.5π to end at 2.25π, the lower right,
    // leaving a gap at the bottom. For example, v = 0.5 gives end = 1.5π, so the pointer points
    // straight up.
    const double start = 0.75 * std::numbers::pi;
    const double end = start + v * 1.5 * std::numbers::pi;
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cairo, 9);
    cairo_set_source_rgb(cairo, 0.25, 0.26, 0.3);
    // The grey track always covers the full sweep, whatever the value.
    cairo_arc(cairo, cx, cy, 64, start, start + 1.5 * std::numbers::pi);
    cairo_stroke(cairo);
    cairo_set_source_rgb(cairo, 0.0, 0.84, 0.35);
    // At v = 0 end equals start, so std::max keeps the value arc at least 0.001 rad long. The
    // green arc therefore always comes after start.
    cairo_arc(cairo, cx, cy, 64, start, std::max(end, start + 0.001));
    cairo_stroke(cairo);
    // The inner circle of the radial gradient is offset up and to the left to place a highlight
    // there. The body's radius of 52 stays inside the ring, whose inner edge is at 64 − 4.5.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - 15, cy - 20, 5, cx, cy, 52);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.55, 0.56, 0.6);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.18, 0.19, 0.22);
    cairo_set_source(cairo, body);
    cairo_arc(cairo, cx, cy, 52, 0, 2 * std::numbers::pi);
    cairo_fill(cairo);
    cairo_pattern_destroy(body);
    cairo_set_source_rgb(cairo, 0.95, 0.95, 0.95);
    cairo_set_line_width(cairo, 7);
    // The pointer runs from radius 18 to 46 along the same angle as the tip of the value arc.
    cairo_move_to(cairo, cx + 18 * std::cos(end), cy + 18 * std::sin(end));
    cairo_line_to(cairo, cx + 46 * std::cos(end), cy + 46 * std::sin(end));
    cairo_stroke(cairo);
}

void drawButtonFrames(cairo_t* cairo, double width, double height, double red, double green, double blue)
{
    // Draws two frames stacked vertically: the unpressed frame on top and the pressed one below
    // it, so the canvas must be 2 × height tall.
    for (int pressed = 0; pressed < 2; ++pressed)
    {
        const double top = pressed * height;
        // The 4 px inset keeps the 3 px outline inside the frame.
        roundedRect(cairo, 4, top + 4, width - 8, height - 8, 14);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, top, 0, top + height);
        // The pressed frame is darkened to 70 %, and each gradient fades to 60 % at its bottom.
        // For green (0.1, 0.8, 0.35), the pressed frame's top stop is (0.07, 0.56, 0.245).
        const double light = pressed != 0 ? 0.7 : 1.0;
        cairo_pattern_add_color_stop_rgb(fill, 0, red * light, green * light, blue * light);
        cairo_pattern_add_color_stop_rgb(fill, 1, red * light * 0.6, green * light * 0.6, blue * light * 0.6);
        cairo_set_source(cairo, fill);
        cairo_fill_preserve(cairo);
        cairo_pattern_destroy(fill);
        cairo_set_source_rgba(cairo, 0, 0, 0, 0.6);
        cairo_set_line_width(cairo, 3);
        cairo_stroke(cairo);
    }
}

// Formats a coordinate pair as "x, y", the form the XML origin attributes use. Default stream
// formatting prints 80.0 as "80".
std::string point(double x, double y)
{
    std::ostringstream out;
    out << x << ", " << y;
    return out.str();
}
} // namespace

SampleDescription::SampleDescription()
{
    // Each entry pairs the file name used by the XML with the PNG bytes paintPng produces for a
    // canvas of the given size drawn by the callback.
    m_files.emplace_back("background.png", VSTGUI::paintPng(2560, 1440, drawBackground));
    // The filmstrip is 150 wide and 63 × 150 = 9450 tall. Frame k starts at k × 150 with value k /
    // 62, so frame 0 shows 0 and frame 62 shows 1, matching sub-pixmaps="63" and
    // height-of-one-image="150".
    m_files.emplace_back("knob.png", VSTGUI::paintPng(150, 150 * 63,
                                                      [](cairo_t* cairo)
                                                      {
                                                          for (int k = 0; k < 63; ++k)
                                                              drawKnobFrame(cairo, k * 150.0, k / 62.0);
                                                      }));
    // A height of 174 holds the two 87 px frames that drawButtonFrames stacks.
    m_files.emplace_back(
        "button_grey.png",
        VSTGUI::paintPng(215, 174, [](cairo_t* c) { drawButtonFrames(c, 215, 87, 0.55, 0.56, 0.6); }));
    m_files.emplace_back(
        "button_green.png",
        VSTGUI::paintPng(215, 174, [](cairo_t* c) { drawButtonFrames(c, 215, 87, 0.1, 0.8, 0.35); }));
    // A light rounded box inset 2 px, with a down-pointing triangle between x 350 and 370 near its
    // right end.
    m_files.emplace_back("menu_box.png", VSTGUI::paintPng(390, 55,
                                                          [](cairo_t* cairo)
                                                          {
                                                              roundedRect(cairo, 2, 2, 386, 51, 10);
                                                              cairo_set_source_rgb(cairo, 0.9, 0.9, 0.88);
                                                              cairo_fill_preserve(cairo);
                                                              // The dark grey source set here stays current, so
                                                              // the triangle at the end is filled in the same
                                                              // colour as the outline.
                                                              cairo_set_source_rgb(cairo, 0.3, 0.3, 0.3);
                                                              cairo_set_line_width(cairo, 2);
                                                              cairo_stroke(cairo);
                                                              cairo_move_to(cairo, 350, 20);
                                                              cairo_line_to(cairo, 370, 20);
                                                              cairo_line_to(cairo, 360, 34);
                                                              cairo_close_path(cairo);
                                                              cairo_fill(cairo);
                                                          }));

    std::ostringstream xml;
    // The bitmap paths must match the names in m_files, because the resource table stores the PNGs
    // under those names. The raw string leaves the Gallery template open for the views appended
    // below.
    xml << R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="background" path="background.png"/>
    <bitmap name="knob" path="knob.png"/>
    <bitmap name="button_grey" path="button_grey.png"/>
    <bitmap name="button_green" path="button_green.png"/>
    <bitmap name="menu_box" path="menu_box.png"/>
  </bitmaps>
  <fonts>
    <font name="title" font-name="DejaVu Sans" size="64" bold="true"/>
    <font name="caption" font-name="DejaVu Sans" size="28"/>
    <font name="value" font-name="DejaVu Sans" size="30" bold="true"/>
  </fonts>
  <colors>
    <color name="text" rgba="#E6E6E6FF"/>
    <color name="accent" rgba="#00FF56FF"/>
  </colors>
  <templates>
    <template name="Gallery" class="CViewContainer" origin="0, 0" size="2560, 1440" bitmap="background">
      <view class="CTextLabel" origin="60, 60" size="1400, 100" title="Toolkit gallery" font="title" font-color="accent" text-alignment="left" transparent="true" custom-view-name="title"/>
)";
    // The knobs sit on a grid of 12 columns, giving 4 rows for 48 knobs. For example, k = 13 is
    // column 1, row 1, at (283, 410). The last knob ends at x 2463 and y 920, inside the panel
    // that ends at 2520 and 960.
    for (int k = 0; k < kKnobCount; ++k)
    {
        const double x = 80 + (k % 12) * 203;
        const double y = 230 + (k / 12) * 180;
        xml << "      <view class=\"CAnimKnob\" origin=\"" << point(x, y)
            << "\" size=\"150, 150\" bitmap=\"knob\" "
            << "height-of-one-image=\"150\" sub-pixmaps=\"63\" custom-view-name=\"knob" << k
            << "\" tooltip=\"Knob " << k << "\"/>\n";
        // The value label shares the knob's origin, size and custom-view-name, so it overlays the
        // knob. fillSampleViews tells the two apart by their type.
        xml << "      <view class=\"CTextLabel\" origin=\"" << point(x, y)
            << "\" size=\"150, 150\" font=\"value\" "
            << "font-color=\"text\" transparent=\"true\" custom-view-name=\"knob" << k << "\"/>\n";
    }
    // The six buttons form 3 columns by 2 rows. Odd b selects green, so the colours alternate:
    // grey, green, grey on the first row and green, grey, green on the second.
    for (int b = 0; b < 6; ++b)
    {
        const double x = 80 + (b % 3) * 240;
        const double y = 1040 + (b / 3) * 110;
        xml << "      <view class=\"CKickButton\" origin=\"" << point(x, y) << "\" size=\"215, 87\" bitmap=\""
            << (b % 2 != 0 ? "button_green" : "button_grey")
            << "\" height-of-one-image=\"87\" custom-view-name=\"button" << b << "\"/>\n";
        // A caption label with the same origin and size overlays each button with its title.
        xml << "      <view class=\"CTextLabel\" origin=\"" << point(x, y)
            << "\" size=\"215, 87\" title=\"Button " << b
            << "\" font=\"caption\" font-color=\"#101010FF\" transparent=\"true\" "
               "mouse-enabled=\"false\"/>\n";
    }
    // Both option menus are left empty in the XML; fillSampleViews fills them by custom-view-name.
    // This string also closes the template and the document.
    xml << R"(      <view class="COptionMenu" origin="860, 1040" size="390, 55" bitmap="menu_box" font="caption" font-color="#101010FF" text-alignment="left" text-inset="20, 0" custom-view-name="menuPlain"/>
      <view class="COptionMenu" origin="860, 1120" size="390, 55" bitmap="menu_box" font="caption" font-color="#101010FF" text-alignment="left" text-inset="20, 0" custom-view-name="menuGroups"/>
      <view class="CTextLabel" origin="860, 1200" size="600, 60" title="Option menus with titles and submenus" font="caption" font-color="text" text-alignment="left" transparent="true"/>
      <view class="CViewContainer" origin="1600, 1020" size="900, 360" background-color="#00000060" custom-view-name="textPanel">
        <view class="CTextLabel" origin="20, 20" size="860, 50" title="Name" font="caption" font-color="text" text-alignment="left" transparent="true"/>
        <view class="CTextEdit" origin="20, 80" size="600, 70" title="Soft Pad" font="value" font-color="#101010FF" back-color="#E6E6E6FF" text-inset="14, 0" custom-view-name="name"/>
        <view class="CTextEdit" origin="20, 180" size="600, 70" title="search" font="caption" font-color="#101010FF" back-color="#C8C8C8FF" text-inset="14, 0" immediate-text-change="true" custom-view-name="search"/>
        <view class="CTextLabel" origin="640, 80" size="240, 70" title="right" font="caption" font-color="accent" back-color="#202020FF" text-alignment="right" text-inset="14, 0"/>
        <view class="CTextLabel" origin="640, 180" size="240, 70" title="centred" font="caption" font-color="accent" back-color="#202020FF"/>
        <view class="CView" origin="20, 280" size="150, 60" visible="false" custom-view-name="hidden"/>
      </view>
    </template>
  </templates>
</vstgui-ui-description>
)";
    // m_xml is final before m_table takes a pointer to its buffer.
    m_xml = xml.str();
    // The table lists the XML first, then the PNGs in the order they were added.
    m_table.push_back(
        {"gui_generated.xml", reinterpret_cast<const unsigned char*>(m_xml.data()), m_xml.size()});
    // The names and bytes come from m_files, which is not changed after this loop.
    for (const auto& [name, bytes] : m_files)
        m_table.push_back({name.c_str(), bytes.data(), bytes.size()});
}

} // namespace uisample

#include "platform/vstgui/vstgui.h"

namespace uisample
{

// Visits every view below root and acts only on the custom view names the sample XML assigns.
void fillSampleViews(VSTGUI::CViewContainer* root)
{
    using namespace VSTGUI;
    root->forEachViewDeep(
        [](CView* view)
        {
            const std::string name = view->getCustomViewName();
            // An rfind at position 0 is a prefix test for "knob".
            if (name.rfind("knob", 0) == 0)
            {
                // The digits after "knob" give the index, for example "knob13" → 13.
                const int k = std::stoi(name.substr(4));
                // Spreads the knob values from 0 to 1 over the 48 knobs. For k = 13, the value is
                // 13/47 ≈ 0.277, and the label shows 28.
                const float value = static_cast<float>(k) / (SampleDescription::kKnobCount - 1);
                // The CTextLabel test comes first, so a label only gets text, even if it is also a
                // CControl.
                if (auto* label = dynamic_cast<CTextLabel*>(view))
                    label->setText(std::to_string(static_cast<int>(std::lround(value * 100))));
                else if (auto* knob = dynamic_cast<CControl*>(view))
                    knob->setValue(value);
            }
            else if (name == "menuPlain")
            {
                // Three entries; setCurrent(1) selects "Poly 2".
                auto* menu = dynamic_cast<COptionMenu*>(view);
                for (const char* title : {"Poly 1", "Poly 2", "Solo"})
                    menu->addEntry(title);
                menu->setCurrent(1);
            }
            else if (name == "menuGroups")
            {
                auto* menu = dynamic_cast<COptionMenu*>(view);
                menu->addEntry("012 Saw 2");
                menu->addEntry("Basic Wave Group", -1, CMenuItem::kTitle);
                // The wave counter keeps running across all groups. Sine takes 1–13, Saw 14–32 and
                // Square 33–37; the PCM group then takes 38–97. Each tag is wave − 1, so "014 Saw
                // 1" has tag 13.
                int wave = 1;
                for (const auto& [title, count] : {std::pair{"Sine", 13}, {"Saw", 19}, {"Square", 5}})
                {
                    auto* submenu = new COptionMenu;
                    for (int i = 0; i < count; ++i, ++wave)
                    {
                        // The longest text made here, such as "037 Square 5", fits easily in 32
                        // bytes, and snprintf would truncate anything longer.
                        char text[32];
                        std::snprintf(text, sizeof text, "%03d %s %d", wave, title, i + 1);
                        submenu->addEntry(text)->setTag(wave - 1);
                    }
                    menu->addEntry(submenu, title);
                    // Balances the reference created by new once the submenu has been added to the
                    // menu.
                    submenu->forget();
                }
                menu->addEntry("PCM Wave Group", -1, CMenuItem::kTitle);
                auto* pcm = new COptionMenu;
                for (int i = 0; i < 60; ++i, ++wave)
                    pcm->addEntry("PCM " + std::to_string(i + 1))->setTag(wave - 1);
                menu->addEntry(pcm, "One Shot");
                pcm->forget();
                // Index 0 selects the first entry, "012 Saw 2".
                menu->setCurrent(0);
            }
        });
}

} // namespace uisample
