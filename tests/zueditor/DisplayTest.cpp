// The LCD over time on the test's clock: dark, the splash, the current single; the firmware
// screen after a click; a program change in the middle; characters outside the font.

#include "ZuEditorFixture.h"

#include "zulib/engine/Engine.h"

namespace
{

using namespace VSTGUI;
using zueditortest::EditorTest;

// Pads or cuts text to the sixteen cells of an LCD line, so "UNDO" gets twelve trailing spaces and
// anything longer loses its tail.
std::string padded(std::string text)
{
    text.resize(16, ' ');
    return text;
}

// The second LCD line for a single: its storage location name, two spaces, then its name, padded
// to the line.
std::string singleLine(zulib::Plugin& plugin, uint32_t index)
{
    zulib::Single single;
    plugin.getSingle(single, index);
    return padded(zulib::Engine::storageLocationName(index) + "  " + single.name);
}

TEST_F(EditorTest, TheDisplayRunsItsStartUpSequenceThenShowsTheCurrentSingle)
{
    open();
    uiDisplay& display = *editor->getDisplay();
    idle();
    EXPECT_FALSE(display.isLit());
    // The display stays dark until exactly 1000 ms: still dark at 999, lit at 1000.
    advance(999);
    EXPECT_FALSE(display.isLit());
    advance(1);
    EXPECT_TRUE(display.isLit());
    EXPECT_EQ(display.lineText(0), padded("  *Vesk' Orvo*"));
    EXPECT_EQ(display.lineText(1), "SYNTHESIZER VSTi");
    // The splash holds for 2000 ms: still shown at 2999 ms, replaced by the single at 3000 ms.
    advance(1999);
    EXPECT_EQ(display.lineText(1), "SYNTHESIZER VSTi");
    advance(1);
    EXPECT_EQ(display.lineText(0), padded("SINGLE Zu Int"));
    EXPECT_EQ(display.lineText(1), singleLine(plugin, 0));
    // Once the sequence ends, no VSTGUI timer is left running.
    EXPECT_EQ(VSTGUI::CVSTGUITimer::existingTimerCount(), 0u);

    // A switch to a ROM bank single shows its bank and location.
    plugin.setSingle(100);
    idle();
    EXPECT_EQ(display.lineText(0), "SINGLE " + zulib::Engine::bankName(100));
    EXPECT_EQ(display.lineText(1), singleLine(plugin, 100));
}

TEST_F(EditorTest, AClickOnTheDisplayShowsTheFirmwareThenTheSequenceAgain)
{
    open({0, 0, 2560, 1440});
    uiDisplay& display = *editor->getDisplay();
    advance(1000); // splash
    click(view<CView>("LCDLight"));
    EXPECT_FALSE(display.isLit());
    advance(500);
    EXPECT_TRUE(display.isLit());
    EXPECT_EQ(display.lineText(0), padded("Firmware 1.08"));
    // The firmware screen is expected to show the date this test was compiled, eleven characters
    // padded to sixteen.
    EXPECT_EQ(display.lineText(1), padded(__DATE__));
    advance(2000);
    // 2000 ms of firmware plus the restarted sequence's 1000 ms dark span bring the splash back.
    advance(1000);
    EXPECT_EQ(display.lineText(1), "SYNTHESIZER VSTi");
    advance(2000);
    EXPECT_EQ(display.lineText(1), singleLine(plugin, 0));
}

TEST_F(EditorTest, AProgramChangeDuringTheSequenceShowsAtOnceAndAgainAtTheEnd)
{
    open();
    uiDisplay& display = *editor->getDisplay();
    advance(1000);
    // The change comes just as the splash lights, shows at the next idle and is still shown when
    // the splash would have ended.
    plugin.setSingle(7);
    idle();
    EXPECT_EQ(display.lineText(1), singleLine(plugin, 7));
    advance(1000);
    EXPECT_EQ(display.lineText(1), singleLine(plugin, 7));
    advance(1000);
    EXPECT_EQ(display.lineText(1), singleLine(plugin, 7));
    EXPECT_EQ(VSTGUI::CVSTGUITimer::existingTimerCount(), 0u);
}

TEST_F(EditorTest, CharactersWithoutAGlyphShowAQuestionMark)
{
    open();
    uiDisplay& display = *editor->getDisplay();
    advance(3000);
    uiDisplay::Line cells{};
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = view<CView>(std::string("char0") + (i < 10 ? "0" : "") + std::to_string(i));
    // Backtick, '#', '@', '^' and '_' have no glyph, and each of the two UTF-8 bytes of the
    // accented letter becomes its own '?'; of the 23 bytes only the first 16 fit.
    display.setLine(cells, "a`b#c@d^e_f\xC3\xA9"
                           "ghijklmnop");
    EXPECT_EQ(display.lineText(0), "a?b?c?d?e?f??ghi");
}

} // namespace
