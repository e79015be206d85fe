#pragma once
// A sample UI description with artwork drawn on the spot: every control kind of the toolkit on a
// 2560 × 1440 design, with a knob filmstrip of 63 frames, two-frame buttons and menu boxes. The
// gallery renders it for people to look at; the benchmark measures drawing it.

#include "platform/vstgui/ResourceTable.h"

#include <string>
#include <vector>

namespace uisample
{

class SampleDescription
{
public:
    SampleDescription();
    // "gui_generated.xml" and its PNG files.
    VSTGUI::ResourceTable resources() const { return m_table; }
    const std::string& xml() const { return m_xml; }

    static constexpr int kKnobCount = 48;

private:
    std::string m_xml;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> m_files;
    std::vector<VSTGUI::EmbeddedResource> m_table;
};

} // namespace uisample

namespace VSTGUI
{
class CViewContainer;
}

namespace uisample
{
// Gives the sample's views values and texts, and fills its two menus (one plain, one with
// title entries and submenus).
void fillSampleViews(VSTGUI::CViewContainer* root);
} // namespace uisample
