#pragma once
// Composes the editor window from the UI description and its PNGs with cairo, the way the editor
// shows it, for review pictures. The state says what the editor would have set on the views.

#include <map>
#include <set>
#include <string>

namespace orvo::gui
{

struct Point
{
    double x, y;
};

// Entries are keyed by a view's name, or by "name@Class" to reach one class of a shared name.
struct PreviewState
{
    std::set<std::string> hidden;                  // views (by name) not drawn
    std::map<std::string, double> knobValues;      // knob name -> value in the knob's own range
    std::map<std::string, std::string> texts;      // label, menu or field name -> text shown
    std::map<std::string, std::string> bitmaps;    // view name -> background bitmap
    std::map<std::string, std::string> fontColors; // label name -> colour name or "#RRGGBBAA"
    std::map<std::string, Point> origins;          // view name -> origin in its parent
    double envelope[5] = {0, 0, 0, 100, 0};        // delay, attack, decay, sustain, release
};

// The state entry of a view: the one keyed "name@Class" if there is one, else the one keyed name.
template <typename Map> auto findEntry(const Map& map, const std::string& name, const std::string& viewClass)
{
    auto found = map.find(name + "@" + viewClass);
    return found != map.end() ? found : map.find(name);
}

// The window drawn from the description and PNGs in guiFolder by this preview itself.
bool composeWindowDirect(const std::string& guiFolder, const PreviewState& state, double zoom,
                         const std::string& png);
// The window built by the view toolkit from the module's embedded files and drawn by its
// offscreen frame (available when the toolkit is part of the build).
bool composeWindowThroughToolkit(const PreviewState& state, double zoom, const std::string& png);
// Every bitmap of the description with its name, on one sheet.
bool composeSheet(const std::string& guiFolder, const std::string& png);

} // namespace orvo::gui
