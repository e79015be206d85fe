// The pitch measure on tones built to a known pitch curve: a steady tone, a glide into the note,
// a vibrato, a tone an octave below the key, noise, and the level of one partial among others.

#include "Pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double kRate = 49920.0;
constexpr double kNote60 = 261.6255653;
// 20 ms windows in one second; the last one lacks the samples its longest period compares.
constexpr int kWindows = 49;

// One second of a bright tone (three harmonics) whose pitch follows `cents(t)` around `hz`.
template <typename Curve> std::vector<float> tone(double hz, Curve cents)
{
    std::vector<float> out(static_cast<size_t>(kRate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        phase += 2.0 * M_PI * hz * std::exp2(cents(t) / 1200.0) / kRate;
        out[i] = static_cast<float>(0.5 * std::sin(phase) + 0.25 * std::sin(2 * phase) +
                                    0.12 * std::sin(3 * phase));
    }
    return out;
}

measure::PitchMovement movementOf(const std::vector<float>& x, double expectedHz = kNote60)
{
    return measure::pitchMovement(measure::pitchTrack(x, 0, x.size(), kRate, expectedHz));
}

TEST(PitchMeasure, FollowsBendsAndVibratoOfKnownTones)
{
    struct Case
    {
        const char* what;
        double hz;
        double (*cents)(double);
        double attack, settled, vibrato; // expected figures, cents
    };
    const Case cases[] = {
        {"steady", kNote60, [](double) { return 0.0; }, 0, 0, 0},
        {"a quarter tone sharp", kNote60, [](double) { return 50.0; }, 50, 50, 0},
        // Starts two semitones flat and reaches the note after 0.2 s: the first 100 ms average -150.
        {"glide from below", kNote60, [](double t) { return t < 0.2 ? -200.0 * (1 - t / 0.2) : 0.0; }, -150,
         0, 0},
        // 6 Hz, +-40 cents: the first 100 ms hold 0.6 of a cycle, mostly its upper half (+19 on
        // average); the 10th..90th percentile swing of a sine is 0.95 of its full swing.
        {"vibrato", kNote60, [](double t) { return 40.0 * std::sin(2 * M_PI * 6 * t); }, 19, 0, 76},
    };
    for (const Case& c : cases)
    {
        const measure::PitchMovement m = movementOf(tone(c.hz, c.cents));
        EXPECT_EQ(m.voiced, kWindows) << c.what;
        EXPECT_NEAR(m.attackCents, c.attack, 12) << c.what;
        EXPECT_NEAR(m.settledCents, c.settled, 5) << c.what;
        EXPECT_NEAR(m.vibratoCents, c.vibrato, 8) << c.what;
    }
}

TEST(PitchMeasure, ATonePlayedAnOctaveBelowTheKeyReadsAsOneOctaveDown)
{
    const measure::PitchMovement m = movementOf(tone(kNote60 / 2, [](double) { return 0.0; }));
    EXPECT_EQ(m.voiced, kWindows);
    EXPECT_NEAR(m.settledCents, -1200, 5);
}

TEST(PitchMeasure, NoiseAndSilenceHaveNoPitch)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> noise(static_cast<size_t>(kRate));
    for (float& x : noise)
        x = uniform(random);
    EXPECT_EQ(movementOf(noise).voiced, 0);
    EXPECT_EQ(movementOf(std::vector<float>(static_cast<size_t>(kRate), 0.0f)).voiced, 0);
}

TEST(PitchMeasure, TrackDistanceComparesOnlyWindowsVoicedInBoth)
{
    const std::vector<double> a = {0, 10, measure::kUnvoiced, 30};
    const std::vector<double> b = {5, measure::kUnvoiced, 20, 40};
    EXPECT_DOUBLE_EQ(measure::trackDistanceCents(a, b), 7.5);
    EXPECT_DOUBLE_EQ(measure::trackDistanceCents(a, {}), 0.0);
}

TEST(PitchMeasure, PartialLevelPicksOneToneOutOfAChord)
{
    std::vector<float> chord(static_cast<size_t>(kRate / 4));
    for (size_t i = 0; i < chord.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        chord[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 261.63 * t) +
                                      0.05 * std::sin(2 * M_PI * 329.63 * t));
    }
    EXPECT_NEAR(measure::partialDb(chord, 0, chord.size(), kRate, 261.63), 20 * std::log10(0.5), 0.5);
    EXPECT_NEAR(measure::partialDb(chord, 0, chord.size(), kRate, 329.63), 20 * std::log10(0.05), 0.5);
    EXPECT_LT(measure::partialDb(chord, 0, chord.size(), kRate, 293.66), -60);
}

TEST(PitchMeasure, ANoteCutWhenTheSecondKeyJoinsFallsFarAndOneLeftRingingDoesNot)
{
    // Note 60 (three harmonics, decaying 6 dB per second) for a second; note 64 joins at 0.5 s.
    // Solo-like: 60 stops 10 ms after the join.
    const double e = 329.6276;
    const auto line = [&](bool cut)
    {
        std::vector<float> out(static_cast<size_t>(kRate));
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            double x = 0;
            if (!cut || t < 0.51)
                for (int k = 1; k <= 3; ++k)
                    x += std::pow(0.5, t) * 0.4 / k * std::sin(2 * M_PI * k * kNote60 * t);
            if (t >= 0.5)
                for (int k = 1; k <= 3; ++k)
                    x += 0.4 / k * std::sin(2 * M_PI * k * e * t);
            out[i] = static_cast<float>(x);
        }
        return out;
    };
    const auto join = static_cast<size_t>(0.5 * kRate);
    EXPECT_NEAR(measure::noteFallDb(line(false), join, kRate, kNote60), -0.9, 0.5);
    EXPECT_LT(measure::noteFallDb(line(true), join, kRate, kNote60), -40);
}

} // namespace
