// The editor while the core is driven from other threads, built with ThreadSanitizer: an audio
// thread renders blocks with program changes and parameter-change SysEx, a host thread sets
// parameters and switches singles, and the UI thread keeps idling the editor and editing. Any
// data race fails the run; afterwards the views show the core's values.

#include "MidiEventBuilders.h"
#include "ZuEditorFixture.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{

using namespace VSTGUI;
using zueditortest::EditorTest;
using SteadyClock = std::chrono::steady_clock;

std::atomic<int> g_logLines{0};

void countLine(void*, std::string_view)
{
    g_logLines.fetch_add(1, std::memory_order_relaxed);
}

uint32_t draw(std::mt19937& random)
{
    return static_cast<uint32_t>(random());
}

TEST_F(EditorTest, NotificationsFromOtherThreadsRaceWithNoView)
{
    // Lines come from several threads at once: only counted.
    const base::LogSinkBinding previousSink = base::setLogSink(&countLine, nullptr);
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    open();
    auto* knob = view<CAnimKnob>("Param_SourceS1EnvAttack");
    auto* volume = view<CAnimKnob>("Param_Volume");
    ASSERT_TRUE(knob && volume);

    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            std::mt19937 random(1);
            std::vector<float> left(512), right(512);
            float* outputs[2] = {left.data(), right.data()};
            while (running.load())
            {
                if (draw(random) % 4 == 0)
                    plugin.addMidiEvent(
                        testsupport::shortEvent(0xC0, static_cast<uint8_t>(draw(random) % 64), 0, 0));
                if (draw(random) % 2 == 0) // volume of the current single
                    plugin.addMidiEvent(
                        testsupport::sysexEvent({0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 3, 0x00,
                                                 static_cast<uint8_t>(draw(random) % 100), 0xF7},
                                                0));
                plugin.process(outputs, 512);
            }
        });
    std::thread hostThread(
        [&]
        {
            std::mt19937 random(2);
            while (running.load())
            {
                plugin.setParameter(draw(random) % zulib::kParameterCount,
                                    static_cast<float>(draw(random) % 1000) / 999.0f);
                if (draw(random) % 16 == 0)
                    plugin.setSingle(draw(random) % 768);
            }
        });

    const auto end = SteadyClock::now() + std::chrono::milliseconds(1500);
    std::mt19937 random(3);
    while (SteadyClock::now() < end)
    {
        advance(20);
        editor->selectSource(draw(random) % 4);
        knob->setValueNormalized(static_cast<float>(draw(random) % 100) / 99.0f);
        knob->valueChanged();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running.store(false);
    audio.join();
    hostThread.join();

    idle();
    uint32_t volumeId = 0;
    while (std::string(zulib::parameterIds[volumeId]) != "Param_Volume")
        ++volumeId;
    EXPECT_FLOAT_EQ(volume->getValueNormalized(), plugin.getParameter(volumeId));
    const uint32_t shown = editor->getSelectedSource();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), plugin.getParameter(67 + shown));
    base::setLogSink(previousSink.sink, previousSink.context);
}

} // namespace
