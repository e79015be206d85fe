// The entries of the parameters' option menus.

#include "zueditor/uiMultilevelOptionMenu.h"
#include "zulib/patch/Parameters.h"

#include <algorithm>

namespace
{

using VSTGUI::CMenuItem;
using VSTGUI::COptionMenu;

// A row of the wave menu: a group title (first 0) or a submenu of the waves first..last,
// counted from 1 as the instrument's manual counts them.
struct WaveMenuRow
{
    // A row with first 0 is shown as a title and has no values.
    const char* title;
    int first;
    int last;
};

// The menu stores values counted from 0. Row {"Saw", 14, 32} becomes a submenu of the values 13 to
// 31.
constexpr WaveMenuRow kWaveMenu[] = {
    {"Basic Wave Group", 0, 0},
    {"Sine", 1, 13},
    {"Saw", 14, 32},
    {"Square", 33, 37},
    {"Inverse-Saw", 38, 40},
    {"Low Frequency Group", 0, 0},
    {"Brass", 41, 41},
    {"String", 42, 44},
    {"Piano/E. Piano", 45, 51},
    {"Guitar/Brass", 52, 62},
    {"Wind/Lead", 63, 65},
    {"Bell/Percussion/Organ", 66, 75},
    {"Mid Frequency Group", 0, 0},
    {"Brass", 76, 83},
    {"String", 84, 85},
    {"Piano/E.Piano", 86, 99},
    {"Guitar/Bass", 100, 114},
    {"Wind/Lead", 115, 120},
    {"Bell/Percussion/Organ", 121, 146},
    {"Hi-Mid Frequency Group", 0, 0},
    {"Brass/Orchestra", 147, 149},
    {"Piano/E.Piano", 150, 159},
    {"Bass", 160, 163},
    {"Bell/Percussion/Organ", 164, 190},
    {"Hi Frequency Range Group", 0, 0},
    {"Clavi", 191, 191},
    {"Bass", 192, 197},
    {"Lead/Percussion", 198, 204},
    {"PCM Wave Group", 0, 0},
    {"One Shot", 205, 234},
    {"Loop", 235, 242},
    {"Omnibus Loop", 243, 250},
    {"Reverse", 251, 253},
    {"Alternate", 254, 256},
};

// Menu entries use the same text as the parameter's value display.
std::string valueText(uint32_t id, int value)
{
    return zulib::parameterValueText(zulib::parameterDescriptions[id], static_cast<float>(value),
                                     static_cast<int>(id));
}

// The tag of each entry is its plain value, and pickFromSubmenu reads the tag back.
void addSubmenu(COptionMenu* parent, uint32_t id, const std::string& title, int from, int to)
{
    auto* submenu = new COptionMenu();
    for (int value = from; value <= to; ++value)
        submenu->addEntry(new CMenuItem(valueText(id, value), CMenuItem::kNoFlags, value));
    parent->addEntry(submenu, title);
    submenu->forget(); // the entry holds it
}

} // namespace

// A null menu or an id outside the parameter table leaves the menu unchanged.
void fillOptionMenu(COptionMenu* menu, uint32_t id)
{
    if (menu == nullptr || id >= static_cast<uint32_t>(zulib::kParameterCount))
        return;
    // The four ids 39 to 42 get the grouped menu from kWaveMenu: a title entry for each group, and
    // a submenu for each row.
    if (id >= 39 && id <= 42)
    {
        for (const WaveMenuRow& row : kWaveMenu)
        {
            if (row.first == 0)
                menu->addEntry(new CMenuItem(row.title, CMenuItem::kTitle));
            else
                addSubmenu(menu, id, row.title, row.first - 1, row.last - 1);
        }
        return;
    }
    // Eleven submenus of twelve values each. For k 0 the submenu holds 0 to 11. For k 10, min cuts
    // 131 down to 127, so it holds 120 to 127. Each title is the text of its first and last value.
    if (id >= 35 && id <= 38)
    {
        for (int k = 0; k <= 10; ++k)
        {
            const int first = 12 * k;
            const int last = std::min(12 * k + 11, 127);
            addSubmenu(menu, id, valueText(id, first) + "-" + valueText(id, last), first, last);
        }
        return;
    }
    // Any other parameter gets one flat entry for each whole value from its rounded min to its
    // rounded max.
    const zulib::ParameterDescription& description = zulib::parameterDescriptions[id];
    const int low = zulib::roundParameterValue(description.min);
    const int high = zulib::roundParameterValue(description.max);
    for (int value = low; value <= high; ++value)
        menu->addEntry(new CMenuItem(valueText(id, value)));
}
