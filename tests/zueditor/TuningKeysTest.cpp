// The common page's tuning keys: a Scala scale or mapping loaded through them retunes the core
// and the LCD shows the scale's description for a moment, a refused file says where and changes
// nothing, and 12-TET goes back to equal temperament.

#include "ZuEditorFixture.h"

#include "zueditor/uiTuning.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{

using namespace VSTGUI;
using zueditortest::EditorTest;

std::string padded(std::string text)
{
    text.resize(16, ' ');
    return text;
}

std::string tempFile(const std::string& name, const std::string& text)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("orvo-tuning-keys-" + std::to_string(getpid()) + "-" + name))
                                 .string();
    std::ofstream(path) << text;
    return path;
}

TEST_F(EditorTest, TuningKeysLoadScalaFilesAndTheDisplayShowsTheOutcome)
{
    open();
    advance(1000); // past the start-up sequence
    advance(2000);
    uiDisplay& display = *editor->getDisplay();
    uiTuning& tuning = *editor->getTuning();
    const std::string singleTop = display.lineText(0);

    const std::string scale =
        tempFile("just.scl", "! just.scl\nJust intonation 5-limit major\n7\n9/8\n5/4\n4/3\n"
                             "3/2\n5/3\n15/8\n2/1\n");
    tuning.loadScale(scale);
    EXPECT_EQ(display.lineText(0), padded("Just intonation"));
    EXPECT_EQ(display.lineText(1), padded("5-limit major"));
    EXPECT_NEAR(plugin.getTuning().pitches[61], 62.0 + 0.0391, 1e-3); // 9/8 above middle C
    advance(3000);
    EXPECT_EQ(display.lineText(0), singleTop); // back to the current single

    // A mapping follows the loaded scale: seven keys to the octave, key 69 at 432 Hz.
    tuning.loadMapping(tempFile("white.kbm", "7\n0\n127\n60\n69\n432.0\n7\n0\n1\n2\n3\n4\n5\n6\n"));
    EXPECT_EQ(display.lineText(0), padded("Just intonation"));
    EXPECT_NEAR(plugin.getTuning().pitches[69], 69.0 + 12.0 * std::log2(432.0 / 440.0), 1e-3);

    // A broken file: where and what, and the tuning stays.
    const zulib::Tuning before = plugin.getTuning();
    tuning.loadScale(tempFile("broken.scl", "broken\n3\n100.0\nfoo\n"));
    EXPECT_EQ(display.lineText(0), padded("SCALE REFUSED"));
    EXPECT_EQ(display.lineText(1), "line 4: \"foo\" is");
    EXPECT_EQ(plugin.getTuning(), before);

    editor->setEditMode(true);
    editor->showCommonPage();
    click(view<CKickButton>("btTuningEqual"));
    EXPECT_TRUE(plugin.getTuning().isEqualTemperament());
    EXPECT_EQ(display.lineText(0), padded("12-tone equal"));

    std::error_code ignored;
    for (const char* name : {"just.scl", "white.kbm", "broken.scl"})
        std::filesystem::remove(tempFile(name, ""), ignored);
}

} // namespace
