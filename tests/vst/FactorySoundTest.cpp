// The factory sound as a host hears it, through the built module at the engine's own rate: the
// first single of every bank plays at the loudness the banks are staged to, and programs whose
// sources start on a waveform's full level (saw, square, pulse) or enter late (an echo) begin
// without a click. The full listening audit (`make audit`) checks every program; these are its
// fast cases.

#include "HostFixture.h"
#include "Leveller.h"
#include "Loudness.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vsttest;
using vst24::PluginRequest;

namespace
{

constexpr float kEngineRate = 49920;

struct Take
{
    std::vector<float> left, right;
};

Take play(int program, uint8_t key, double seconds)
{
    Take take;
    auto plugin = startedOrvo(kEngineRate, 256);
    if (!plugin)
        return take;
    plugin->dispatch(PluginRequest::SetProgram, 0, program);
    take.left =
        render(*plugin, static_cast<int64_t>(seconds * kEngineRate), {midi(0, 0x90, key, 100)}, &take.right);
    return take;
}

TEST(FactorySound, TheFirstSingleOfEveryBankPlaysAtTheStagedLoudness)
{
    for (int bank = 0; bank < 12; ++bank)
    {
        const Take take = play(bank * 64, 60, 2.0);
        const double lufs = measure::integratedLoudness({&take.left, &take.right}, kEngineRate);
        EXPECT_NEAR(lufs, leveller::kTargetLufs, 3.0) << "bank " << bank;
        EXPECT_LT(measure::samplePeak({&take.left, &take.right}), leveller::kPeakCeiling) << "bank " << bank;
    }
}

TEST(FactorySound, SustainedAndEchoingSourcesStartWithoutAClick)
{
    struct Case
    {
        int program;
        const char* name;
        uint8_t key;
    };
    // A click puts energy above 20 kHz that the tone around it does not; 12 dB above is heard.
    const Case cases[] = {
        {256, "Saw", 24},  {257, "Sqr", 36},        {292, "SynB Ens", 24},
        {260, "SynB", 24}, {682, "Frtls Echo", 36}, {36, "Synth Bass", 24},
    };
    for (const Case& c : cases)
    {
        const Take take = play(c.program, c.key, 1.2);
        EXPECT_LT(measure::worstClickDb(take.left, 0, take.left.size(), kEngineRate), 12.0)
            << c.program << " " << c.name << " at note " << int(c.key);
    }
}

} // namespace
