// The LFO's quantised output, its 17 ms hold, its shapes and the wheel's speed-up.

#include "zulib/engine/Lfo.h"
#include "zulib/engine/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace zulib;

namespace
{

// The 848-sample hold and the 8486-sample cycle counted below are both in samples at this rate.
constexpr float kRate = 49920.0f;

// Only the speed, shape and wheel mode are set; every other member keeps the default of a fresh
// Single.
Single lfoSingle(int speed, int shape, int wheelMode = 0)
{
    Single single;
    single.lfoSpeed = static_cast<uint8_t>(speed);
    single.lfoShape = shape;
    single.vibWheelMode = wheelMode;
    return single;
}

// Sample positions at which the output changed.
std::vector<int> changes(Lfo& lfo, const Single& single, int samples, RandomSource& random, float wheel = 0)
{
    std::vector<int> positions;
    // The first tick sets the baseline, so sample 0 is never reported as a change.
    float previous = lfo.tick(single, wheel, kRate, random);
    for (int i = 1; i < samples; ++i)
    {
        const float value = lfo.tick(single, wheel, kRate, random);
        if (value != previous)
            positions.push_back(i);
        previous = value;
    }
    return positions;
}

} // namespace

TEST(Lfo, HoldsEveryNewValueFor848SamplesEvenAtTheFastestSpeed)
{
    RandomSource random;
    Lfo lfo;
    lfo.reset(random);
    const std::vector<int> at = changes(lfo, lfoSingle(100, 0), 40000, random);
    ASSERT_GT(at.size(), 20u);
    // Starts far above any possible gap, so the minimum is set by the first real gap; more than 20
    // changes ensure many gaps are measured.
    int shortest = 1 << 30;
    for (size_t i = 1; i < at.size(); ++i)
        shortest = std::min(shortest, at[i] - at[i - 1]);
    // 848 samples at 49920 Hz is about 17 ms, the least time a new value may be held even at speed
    // 100.
    EXPECT_EQ(shortest, 848);
}

TEST(Lfo, OutputMovesInSixtyFourthsWithinPlusMinusOne)
{
    RandomSource random;
    Lfo lfo;
    lfo.reset(random);
    const Single single = lfoSingle(10, 1);
    float lowest = 1, highest = -1;
    for (int i = 0; i < 50000; ++i)
    {
        const float value = lfo.tick(single, 0, kRate, random);
        // Passes only when value * 64 is a whole number, that is, when the output is a multiple of
        // 1/64.
        ASSERT_EQ(value * 64.0f, static_cast<float>(static_cast<int>(value * 64.0f)));
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LE(lowest, -0.95f);
    EXPECT_GE(highest, 0.95f);
}

TEST(Lfo, SquareIsUnipolarAndHighHalfTheTime)
{
    RandomSource random;
    Lfo lfo;
    lfo.reset(random);
    const Single single = lfoSingle(20, 2);
    // Eight periods of speed 20, with the period truncated to whole samples; the share of high
    // samples must be within 1% of one half.
    const int samples = static_cast<int>(tables::lfoPeriodTable[20] * kRate) * 8;
    int high = 0;
    for (int i = 0; i < samples; ++i)
    {
        const float value = lfo.tick(single, 0, kRate, random);
        ASSERT_TRUE(value == 0.0f || value == 1.0f);
        high += value == 1.0f;
    }
    EXPECT_NEAR(static_cast<double>(high) / samples, 0.5, 0.01);
}

TEST(Lfo, WheelInSpeedModeRaisesTheSpeedIndexBy32)
{
    RandomSource random;
    for (const int wheelMode : {0, 1})
    {
        Lfo lfo;
        lfo.reset(random);
        const Single single = lfoSingle(0, 1, wheelMode);
        // Count phase wraps over ten seconds.
        int wraps = 0;
        float previous = lfo.phase();
        for (int i = 0; i < 10 * static_cast<int>(kRate); ++i)
        {
            lfo.tick(single, 1.0f, kRate, random);
            // A wrap is counted whenever the phase falls below the previous sample's phase.
            wraps += lfo.phase() < previous;
            previous = lfo.phase();
        }
        const int speed = wheelMode == 1 ? 32 : 0;
        // With the wheel at full, mode 1 must run at the period of speed index 32 and mode 0 at
        // index 0, within one wrap over ten seconds.
        EXPECT_NEAR(wraps, 10.0 / tables::lfoPeriodTable[speed], 1.0) << "wheel mode " << wheelMode;
    }
}

TEST(Lfo, RandomShapeDrawsOneValuePerCycleAndRepeatsWithTheSeed)
{
    auto run = [](uint32_t seed)
    {
        RandomSource random;
        random.seed(seed);
        Lfo lfo;
        lfo.reset(random);
        const Single single = lfoSingle(30, 3);
        std::vector<float> values;
        // Twenty cycles at speed 30, taking each cycle as 8486 samples.
        for (int i = 0; i < 20 * 8486; ++i)
            values.push_back(lfo.tick(single, 0, kRate, random));
        return values;
    };
    const std::vector<float> first = run(7);
    // The same seed must repeat the sequence exactly, and a different seed must change it.
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
    std::set<float> distinct(first.begin(), first.end());
    EXPECT_GT(distinct.size(), 5u);
    EXPECT_LE(distinct.size(), 21u); // at most one new value per cycle (0.17 s = 8486 samples)
}
