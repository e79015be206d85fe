// The fixed-point wave reader: positions move by exact steps (wrapped into a loop, held at a
// one-shot's end) however a run is split, the interpolation reads across the loop seam and holds
// the last sample, and the AVX2 reader gives the portable reader's bits.

#include "zulib/engine/Oscillator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zulib;
using oscillator::Phase;

namespace
{

constexpr Phase kOne = Phase{1} << oscillator::kFractionBits;

// Irregular sample values, so reading a wrong index shows.
std::vector<float> waveOf(uint32_t length)
{
    std::vector<float> wave(length);
    uint32_t state = 12345u + length;
    for (float& sample : wave)
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) * 0x1p-23f;
    }
    return wave;
}

// Where the position is after n steps, from the whole distance at once (the cases below keep it
// far inside 64 bits).
Phase expectedPhase(const oscillator::Zone& zone, Phase start, Phase step, int n)
{
    const Phase moved = start + step * static_cast<Phase>(n);
    if (zone.loop)
        return moved % zone.limit;
    return moved >= zone.limit ? zone.limit : moved;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct Case
{
    uint32_t length;
    bool loop;
};

const Case kZones[] = {{1, true},  {2, true},    {3, true},     {7, false},
                       {64, true}, {1000, true}, {1000, false}, {1, false}};

std::vector<Phase> stepsFor(uint32_t length)
{
    return {0,
            1,
            kOne / 3,
            kOne,
            kOne * 5 / 2 + 7,
            Phase{length} * kOne + kOne * 3 / 10,
            Phase{length} * kOne * 37 / 10 + 1};
}

std::vector<Phase> startsFor(const oscillator::Zone& zone)
{
    const Phase last = zone.loop ? zone.limit - 1 : zone.limit;
    return {0, last, zone.limit / 2 + 12345 % (zone.limit + 1)};
}

// Every zone of the table with every step and start that matter for it.
template <typename Check> void forEveryCase(Check check)
{
    for (const Case c : kZones)
    {
        const std::vector<float> wave = waveOf(c.length);
        const auto zone = oscillator::Zone::make(wave.data(), c.length, c.loop);
        for (const Phase rawStep : stepsFor(c.length))
            for (const Phase start : startsFor(zone))
            {
                SCOPED_TRACE(testing::Message() << "length " << c.length << " loop " << c.loop << " step "
                                                << rawStep << " start " << start);
                check(zone, rawStep, oscillator::Step::make(zone, rawStep), start);
            }
    }
}

} // namespace

TEST(OscillatorPhase, PositionAfterNStepsIsExactWhateverTheSplit)
{
    forEveryCase(
        [](const oscillator::Zone& zone, Phase rawStep, const oscillator::Step& step, Phase start)
        {
            std::vector<float> whole(64), split(64);
            const Phase end = oscillator::renderPortable(zone, start, step, whole.data(), 64);
            EXPECT_EQ(end, expectedPhase(zone, start, rawStep, 64));
            // The same 64 samples in uneven pieces.
            Phase phase = start;
            int done = 0;
            for (const int piece : {1, 7, 3, 20, 33})
            {
                phase = oscillator::render(zone, phase, step, split.data() + done, piece);
                done += piece;
            }
            EXPECT_EQ(phase, end);
            EXPECT_TRUE(sameBits(whole, split));
        });
}

TEST(OscillatorRead, InterpolatesAcrossTheLoopSeamAndHoldsAOneShotsLastSample)
{
    const std::vector<float> wave = {0.0f, 1.0f, 2.0f, 3.0f};
    struct Read
    {
        bool loop;
        Phase phase;
        float expected;
    };
    for (const Read r : {Read{true, kOne * 3 + kOne / 2, 1.5f}, Read{true, kOne / 4, 0.25f},
                         Read{true, kOne * 3 + kOne / 4, 2.25f}, Read{false, kOne * 3, 3.0f},
                         Read{false, kOne * 2 + kOne / 2, 2.5f}})
    {
        const auto zone = oscillator::Zone::make(wave.data(), 4, r.loop);
        EXPECT_EQ(oscillator::read(zone, r.phase), r.expected) << "loop " << r.loop << " phase " << r.phase;
    }
    // A one-shot stops on its last sample and stays there.
    const auto oneShot = oscillator::Zone::make(wave.data(), 4, false);
    float out[8] = {};
    const Phase end =
        oscillator::render(oneShot, kOne * 2, oscillator::Step::make(oneShot, kOne * 3 / 4), out, 8);
    EXPECT_EQ(end, oneShot.limit);
    EXPECT_EQ(out[7], 3.0f);
    EXPECT_EQ(out[3], 3.0f);
}

TEST(OscillatorPhase, StepsRoundToTheNearestFixedPointValue)
{
    EXPECT_EQ(oscillator::stepFromSamples(1.0), kOne);
    EXPECT_EQ(oscillator::stepFromSamples(0.5 + 0x1p-33), kOne / 2 + 1); // halves round up
    EXPECT_EQ(oscillator::stepFromSamples(0x1p-34), Phase{0});
    EXPECT_EQ(oscillator::stepFromSamples(-2.0), Phase{0});
    EXPECT_EQ(oscillator::stepFromSamples(1e30), oscillator::kMaxStep);
}

TEST(OscillatorAvx2, GivesThePortableReadersBits)
{
    if (!oscillator::avx2Available())
        GTEST_SKIP() << "this processor has no AVX2";
    forEveryCase(
        [](const oscillator::Zone& zone, Phase, const oscillator::Step& step, Phase start)
        {
            for (const int count : {0, 1, 7, 8, 9, 16, 63, 64})
            {
                std::vector<float> portable(static_cast<size_t>(count)), avx2(static_cast<size_t>(count));
                const Phase a = oscillator::renderPortable(zone, start, step, portable.data(), count);
                const Phase b = oscillator::renderAvx2(zone, start, step, avx2.data(), count);
                EXPECT_EQ(a, b) << "count " << count;
                EXPECT_TRUE(sameBits(portable, avx2)) << "count " << count;
            }
        });
}
