// Review pictures of the editor window, composed from the generated description and bitmaps:
//   orvo-gui-preview <gui folder> <output folder>
// The views show the first factory single, as the editor would after opening.

#include "Compose.h"
#include "Layout.h"
#include "LcdFont.h"

#include "zulib/patch/FactoryBanks.h"
#include "zulib/patch/Parameters.h"
#include "zulib/patch/Sysex.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using orvo::gui::PreviewState;

// Chosen at build time. The toolkit path reads the embedded files, so the gui folder goes unused
// there.
bool composeWindow(const std::string& gui, const PreviewState& state, double zoom, const std::string& png)
{
#ifdef ORVO_GUI_PREVIEW_TOOLKIT
    (void)gui;
    return orvo::gui::composeWindowThroughToolkit(state, zoom, png);
#else
    return orvo::gui::composeWindowDirect(gui, state, zoom, png);
#endif
}

// Bitmap names for the off and on states of the two button widths.
constexpr const char* kOff = "button_button_button_pressed_215x87";
constexpr const char* kOn = "button_button_green_button_green_pressed_215x87";
constexpr const char* kOffWide = "button_button_button_pressed_297x87";
constexpr const char* kOnWide = "button_button_green_button_green_pressed_297x87";

void showLine(PreviewState& state, int line, const std::string& text)
{
    for (int i = 0; i < 16; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "char%d%02d", line, i);
        const unsigned char c = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ';
        state.bitmaps[name] = orvo::gui::glyphBitmapName(c);
    }
}

std::string trimmed(const char* name)
{
    // Strips only trailing spaces.
    std::string text = name;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Key tracking on: the knob and its signed label show the coarse tuning; off: the note menu with
// its - and + steppers.
void showKeyTracking(PreviewState& state, bool on)
{
    // Keys with "@Class" reach only one of the views that share the name Param_SourceS1Coarse.
    const std::vector<const char*> knobViews = {"Param_SourceS1Coarse@CAnimKnob",
                                                "Param_SourceS1Coarse@CTextLabel"};
    const std::vector<const char*> noteViews = {"btCoarseDec", "btCoarseInc", "btCoarseDecText",
                                                "btCoarseIncText", "Param_SourceS1Coarse@COptionMenu"};
    // One group is hidden and the other unhidden. Because the call also erases, it can flip the
    // presentation of a copied state either way.
    for (const char* name : on ? noteViews : knobViews)
        state.hidden.insert(name);
    for (const char* name : on ? knobViews : noteViews)
        state.hidden.erase(name);
    state.bitmaps["Param_SourceS1KeyTrack"] = on ? kOnWide : kOffWide;
}

// The views as the editor leaves them after opening on the first factory single.
PreviewState openedState(const std::vector<zulib::Single>& singles)
{
    // fontExport is always hidden, the throttle is centred in its area, and all four mute buttons
    // show off.
    PreviewState state;
    state.hidden.insert("fontExport");
    const double centre = (orvo::gui::kThrottleAreaSize - orvo::gui::kThrottleSize) / 2;
    state.origins["throttle"] = {centre, centre};
    for (int s = 1; s <= 4; ++s)
        state.bitmaps["Param_SourceS" + std::to_string(s) + "Mute"] = kOff;
    // Without singles, the state stops here: no display lines, texts or knob values.
    if (singles.empty())
        return state;
    const zulib::Single& current = singles[0];

    showLine(state, 0, "SINGLE " + zulib::factoryBankName(0));
    showLine(state, 1, zulib::factoryStorageLocationName(0) + "  " + trimmed(current.name));

    // At most 32 slot labels, named single plus a letter and a digit: k 10 gives 'A'+1 and 10%8,
    // so "singleB2". Only the first slot gets the current colour.
    for (std::size_t k = 0; k < 32 && k < singles.size(); ++k)
    {
        char name[16];
        std::snprintf(name, sizeof name, "single%c%zu", static_cast<char>('A' + k / 8), k % 8);
        state.texts[name] =
            zulib::factoryStorageLocationName(static_cast<uint32_t>(k)) + " " + trimmed(singles[k].name);
        state.fontColors[name] = k == 0 ? "singleCurrent" : "singleNormal";
    }
    state.texts["romcardName"] = "Zu FACTORY";
    state.texts["editSingleName"] = trimmed(current.name);

    // Every parameter of the common section and of S1, through the registry's texts.
    for (int id = 10; id < zulib::kSingleParameterCount; ++id)
    {
        // From id 27 on, only every fourth id is kept (27, 31, 35, …). Ids whose value cannot be
        // read are skipped.
        if (id >= 27 && (id - 27) % 4 != 0)
            continue;
        int value = 0;
        if (!zulib::ParameterConverter::getValue(value, id, current))
            continue;
        const zulib::ParameterDescription& description =
            zulib::parameterDescriptions[static_cast<std::size_t>(id)];
        const std::string name = zulib::parameterIds[static_cast<std::size_t>(id)];
        const float plain = static_cast<float>(value);
        // Knobs get the registry's normalised value, and labels get the registry's value text.
        state.knobValues[name] = description.normalize(plain);
        state.texts[name] = zulib::parameterValueText(description, plain, id);
    }
    // These initial values stand wherever a read below leaves its variable unchanged, since the
    // return values are not checked.
    int keyTrack = 1, vibABend = 1, pressure = 1, coarse = 84;
    zulib::ParameterConverter::getValue(keyTrack, 43, current);
    zulib::ParameterConverter::getValue(vibABend, 47, current);
    zulib::ParameterConverter::getValue(pressure, 51, current);
    zulib::ParameterConverter::getValue(coarse, 35, current);
    state.bitmaps["Param_SourceS1VibABend"] = vibABend != 0 ? kOnWide : kOffWide;
    state.bitmaps["Param_SourceS1PressureToFreq"] = pressure != 0 ? kOnWide : kOffWide;
    // Unlike the loop, this knob receives the raw value. The label shows the offset from 84: 84
    // gives "0", 90 gives "+6" and 80 gives "-4".
    state.knobValues["Param_SourceS1Coarse@CAnimKnob"] = coarse;
    char offset[8];
    std::snprintf(offset, sizeof offset, coarse < 85 ? "%d" : "+%d", coarse - 84);
    state.texts["Param_SourceS1Coarse@CTextLabel"] = offset;
    showKeyTracking(state, keyTrack != 0);
    for (int i = 0; i < 5; ++i)
    {
        int value = 0;
        // The five envelope values come from ids 63, 67, 71, 75 and 79, stored raw.
        zulib::ParameterConverter::getValue(value, 63 + 4 * i, current);
        state.envelope[i] = value;
    }
    return state;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: orvo-gui-preview <gui folder> <output folder>\n");
        return 2;
    }
    const std::string gui = argv[1], out = argv[2];
    zulib::Sysex factory;
    // A failed read is only reported, and the pictures are still composed.
    if (!factory.read(zulib::factoryBankBytes(), zulib::Sysex::AnyChannel))
        std::fprintf(stderr, "factory banks unreadable; the pictures show empty views\n");

    const PreviewState opened = openedState(factory.singles);
    // All three pictures start from copies of the same opened state.
    PreviewState play = opened, common = opened, source = opened;
    play.hidden.insert("mode_edit");
    play.bitmaps["btModePlay"] = kOn;
    play.bitmaps["btModeEdit"] = kOff;
    // Both edit pictures set every page button off before one page is switched on below.
    for (PreviewState* edit : {&common, &source})
    {
        edit->hidden.insert("mode_play");
        edit->bitmaps["btModePlay"] = kOff;
        edit->bitmaps["btModeEdit"] = kOn;
        for (const char* page :
             {"btEditCommon", "btEditSourceA", "btEditSourceB", "btEditSourceC", "btEditSourceD"})
            edit->bitmaps[page] = kOff;
    }
    common.hidden.insert("edit_source");
    common.bitmaps["btEditCommon"] = kOn;
    source.hidden.insert("edit_common");
    source.bitmaps["btEditSourceA"] = kOn;
    // The source page once more with the other coarse presentation, for review of both.
    PreviewState fixedKey = source;
    // btCoarseDec being visible means key tracking was off, so it is switched on, and vice versa.
    showKeyTracking(fixedKey, fixedKey.hidden.count("btCoarseDec") == 0);
    bool ok = true;
    struct Shot
    {
        const char* name;
        const PreviewState* state;
    };
    // Each shot is composed at zoom 0.5 and 1.0, for example play_zoom050.png. A failure is noted
    // and the rest are still written.
    for (const Shot& shot : {Shot{"play", &play}, Shot{"edit_common", &common}, Shot{"edit_source", &source}})
    {
        for (double zoom : {0.5, 1.0})
        {
            const std::string path = out + "/" + shot.name + (zoom < 1 ? "_zoom050.png" : "_zoom100.png");
            if (!composeWindow(gui, *shot.state, zoom, path))
            {
                std::fprintf(stderr, "cannot compose %s\n", path.c_str());
                ok = false;
            }
        }
    }
    if (!composeWindow(gui, fixedKey, 1.0, out + "/edit_source_other_coarse_zoom100.png"))
    {
        std::fprintf(stderr, "cannot compose the second source page\n");
        ok = false;
    }
    // The sheet is always drawn directly with cairo, whichever window path was built.
    if (!orvo::gui::composeSheet(gui, out + "/bitmaps.png"))
    {
        std::fprintf(stderr, "cannot compose %s/bitmaps.png\n", out.c_str());
        ok = false;
    }
    // Exits with 1 if any picture could not be composed.
    return ok ? 0 : 1;
}
