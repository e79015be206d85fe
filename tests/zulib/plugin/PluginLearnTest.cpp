// MIDI learn through the plug-in core: a learned controller moves its parameter in the mirror and
// the editor follows, but the host hears nothing of it as automation (it records the MIDI
// already); reserved controllers are reported while a parameter waits; a restored state replaces
// the controllers and tells the editor.

#include "zulib/plugin/Plugin.h"

#include "LogCapture.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using plugintest::entry;
using plugintest::shortEvent;
using Entries = std::vector<std::string>;

constexpr uint32_t kVolume = 10;
constexpr uint32_t kPolyMode = 11;
constexpr uint32_t kLfoSpeed = 19;

class PluginLearn : public testing::Test
{
protected:
    PluginLearn()
    {
        host.attach(plugin);
        plugin.setSampleRate(49920.0f);
        plugin.resume();
        plugin.setEditor(&editor);
        render(6000); // the start-up ramps run out
        journal.clear();
    }

    void render(int frames)
    {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        plugin.process(outputs, frames);
    }
    void controller(uint8_t number, uint8_t value)
    {
        plugin.addMidiEvent(shortEvent(0xB0, number, value, 100));
        render(256);
    }
    bool hostHeardParameter(uint32_t id)
    {
        const Entries entries = journal.entries();
        const std::string prefix = entry("host", "parameter", id) + " ";
        return std::any_of(entries.begin(), entries.end(),
                           [&prefix](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    static float normalized(uint32_t id, float value)
    {
        return zulib::parameterDescriptions[id].normalize(value);
    }

    testsupport::LogCapture log;
    plugintest::Journal journal;
    plugintest::Host host{journal};
    plugintest::Editor editor{journal};
    zulib::Plugin plugin{host};
};

} // namespace

TEST_F(PluginLearn, ALearnedControllerMovesTheMirrorAndTheEditorButIsNoAutomation)
{
    plugin.learnController(kVolume);
    EXPECT_EQ(plugin.getLearningParameter(), static_cast<int32_t>(kVolume));
    controller(74, 0);
    EXPECT_EQ(journal.entries(),
              (Entries{"editor learned 74 10", entry("editor", "parameter", kVolume, 0.0f)}));
    EXPECT_EQ(plugin.getParameter(kVolume), 0.0f);
    EXPECT_EQ(plugin.getLearningParameter(), -1);
    EXPECT_EQ(plugin.getControllers().parameterOf(74), static_cast<int>(kVolume));

    journal.clear();
    controller(74, 127);
    EXPECT_EQ(journal.entries(), (Entries{entry("editor", "parameter", kVolume, 1.0f)}));
    EXPECT_EQ(plugin.getParameter(kVolume), 1.0f);

    // A later change that reports moved values finds the volume in step: only what the store
    // moved reaches the host.
    controller(74, 30);
    journal.clear();
    zulib::Single single;
    plugin.getCurrentSingle(single);
    single.lfoSpeed = single.lfoSpeed > 50 ? 10 : 90;
    ASSERT_TRUE(plugin.storeSingle(plugin.getCurrentSingleIndex(), single));
    EXPECT_TRUE(hostHeardParameter(kLfoSpeed));
    EXPECT_FALSE(hostHeardParameter(kVolume));
    EXPECT_EQ(plugin.getParameter(kVolume), normalized(kVolume, 24.0f)); // 1 + 99 x 30/127 = 24.4
}

TEST_F(PluginLearn, ReservedControllersAreReportedAndForgettingStopsTheWait)
{
    plugin.learnController(kPolyMode);
    controller(7, 100);
    controller(64, 127);
    EXPECT_EQ(journal.entries(), (Entries{entry("editor", "reserved", 7), entry("editor", "reserved", 64)}));
    EXPECT_EQ(plugin.getLearningParameter(), static_cast<int32_t>(kPolyMode));
    EXPECT_TRUE(plugin.getControllers().empty());

    EXPECT_TRUE(plugin.forgetController(kPolyMode));
    EXPECT_EQ(plugin.getLearningParameter(), -1);
    EXPECT_FALSE(plugin.forgetController(kPolyMode));
    EXPECT_FALSE(plugin.forgetController(zulib::kParameterCount));
    plugin.learnController(zulib::kParameterCount); // no such parameter: nothing waits
    EXPECT_EQ(plugin.getLearningParameter(), -1);
}

TEST_F(PluginLearn, ARestoredStateBringsItsControllersAndTellsTheEditor)
{
    plugin.learnController(kVolume);
    controller(20, 64);
    std::vector<uint8_t> chunk;
    ASSERT_TRUE(plugin.getState(chunk, false));

    zulib::Plugin other{host};
    other.setEditor(&editor);
    journal.clear();
    ASSERT_TRUE(other.setState(chunk, false));
    EXPECT_EQ(other.getControllers(), plugin.getControllers());
    const Entries entries = journal.entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "editor controllers"), entries.end());
    other.setEditor(nullptr);
}
