// The factory sound as a host hears it, through the built module at the engine's own rate: the
// first single of every bank plays at the loudness the banks are staged to, and programs whose
// sources start on a waveform's full level (saw, square, pulse) or enter late (an echo) begin
// without a click; drum hits fall silent before their one-shots end and held noise keeps
// sounding; ring-modulated programs and sources above the key stay clean at the top keys; Bend,
// Vib and Solo variants move as their names say. The full listening audit (`make audit`) checks
// every program; these are its fast cases.

#include "HostFixture.h"
#include "Leveller.h"
#include "Loudness.h"
#include "Pitch.h"
#include "Spectrum.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(std::max<size_t>(to - from, 1)) + 1e-30);
}

size_t at(double seconds)
{
    return static_cast<size_t>(seconds * kEngineRate);
}

TEST(FactorySound, DrumHitsFallSilentBeforeTheirOneShotsEnd)
{
    // A one-shot region stops where the image has no steps left: on full noise for the snare wires
    // (the White Noise one-shot), on single steps of the eight-bit image for the tight snare's shell
    // and the kick. The envelope must have taken each down before then, on the raised "Up" keys too.
    struct Case
    {
        int program;
        const char* name;
    };
    const Case cases[] = {
        {321, "Snare"},    {337, "Snare Lo"}, {353, "Snare Up"},   {369, "Snare Echo"}, {322, "Tight"},
        {338, "Tight Lo"}, {354, "Tight Up"}, {370, "Tight Echo"}, {57, "Drum Kit"},    {59, "Kick Snare"},
    };
    for (const Case& c : cases)
    {
        const Take take = play(c.program, 60, 1.0);
        const auto last =
            std::find_if(take.left.rbegin(), take.left.rend(), [](float x) { return x != 0.0f; });
        ASSERT_NE(last, take.left.rend()) << c.program;
        const size_t end = static_cast<size_t>(take.left.rend() - last);
        EXPECT_LT(rmsDb(take.left, end - at(0.005), end), -65.0) << c.program << " " << c.name;
    }
}

TEST(FactorySound, HeldNoiseTexturesKeepSoundingWhileTheKeyIsDown)
{
    for (const int program : {62, 328, 360})
    {
        const Take take = play(program, 60, 4.0);
        EXPECT_NEAR(rmsDb(take.left, at(3.0), at(4.0)), rmsDb(take.left, at(0.6), at(1.0)), 1.0)
            << "program " << program;
    }
}

TEST(FactorySound, RingVariantsDoNotFoldAtTheTopKey)
{
    // At note 108 a twelfth above the key and its sums with the key pass the Nyquist frequency;
    // what folds back lands between the harmonics of the note.
    // Programs without vibrato in the measured window and without sources an octave below the key:
    // either puts partials between the harmonics of the key.
    for (const int program : {313, 544, 545, 547})
        for (const uint8_t key : {uint8_t{96}, uint8_t{108}})
        {
            const Take take = play(program, key, 0.5);
            const measure::Spectrum spectrum =
                measure::powerSpectrum(take.left, at(0.05), 16384, kEngineRate);
            const double hz = 440.0 * std::exp2((key - 69) / 12.0);
            EXPECT_LT(measure::offHarmonicDb(spectrum, hz), -30.0)
                << "program " << program << " key " << int(key);
        }
}

TEST(FactorySound, SourcesAboveTheKeyHandOverBeforeTheyFold)
{
    // Each of these plays a cycle an octave or two above the key, whose harmonics pass the
    // Nyquist frequency at the top keys; there it has handed over to what cannot fold.
    struct Case
    {
        int program;
        const char* name;
    };
    const Case cases[] = {{48, "Xylophone"}, {71, "Baroq"}, {516, "Xylo"}, {519, "Harp"}, {582, "Mbira"}};
    for (const Case& c : cases)
        for (const uint8_t key : {uint8_t{96}, uint8_t{108}})
        {
            const Take take = play(c.program, key, 0.5);
            const measure::Spectrum spectrum =
                measure::powerSpectrum(take.left, at(0.05), 16384, kEngineRate);
            const double hz = 440.0 * std::exp2((key - 69) / 12.0);
            EXPECT_LT(measure::offHarmonicDb(spectrum, hz), -20.0)
                << c.program << " " << c.name << " key " << int(key);
        }
}

measure::PitchMovement movementOf(int program)
{
    const Take take = play(program, 60, 1.0);
    return measure::pitchMovement(measure::pitchTrack(take.left, 0, take.left.size(), kEngineRate, 261.6256));
}

TEST(FactorySound, BendAndVibVariantsMoveThePitchAndTheirBasesDoNot)
{
    struct Case
    {
        int base, variant;
        const char* name;
    };
    const Case bends[] = {{256, 304, "Saw Bend"}, {576, 616, "Koto Bend"}};
    for (const Case& c : bends)
    {
        EXPECT_LT(movementOf(c.variant).attackCents, movementOf(c.base).attackCents - 50) << c.name;
        EXPECT_NEAR(movementOf(c.variant).settledCents, movementOf(c.base).settledCents, 15) << c.name;
    }
    const Case vibratos[] = {{192, 224, "Brass Vib"}, {704, 728, "Poly Vib"}};
    for (const Case& c : vibratos)
    {
        EXPECT_GT(movementOf(c.variant).vibratoCents, 25) << c.name;
        EXPECT_LT(movementOf(c.base).vibratoCents, 20) << c.name;
    }
}

TEST(FactorySound, SoloVariantsPlayOneNoteAtATimeAndSlideIntoIt)
{
    // 64 joins a held 60: the polyphonic base lets 60 ring on, the Solo variant cuts it.
    for (const auto& [base, solo] : {std::pair{192, 216}, {640, 688}})
    {
        double fall[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            auto plugin = startedOrvo(kEngineRate, 256);
            ASSERT_TRUE(plugin);
            plugin->dispatch(PluginRequest::SetProgram, 0, k == 0 ? base : solo);
            std::vector<float> line =
                render(*plugin, static_cast<int64_t>(at(0.5)), {midi(0, 0x90, 60, 100)});
            const std::vector<float> rest =
                render(*plugin, static_cast<int64_t>(at(0.5)), {midi(0, 0x90, 64, 100)});
            line.insert(line.end(), rest.begin(), rest.end());
            fall[k] = measure::noteFallDb(line, at(0.5), kEngineRate, 261.6256);
        }
        EXPECT_GT(fall[0], -12.0) << "program " << base;
        EXPECT_LT(fall[1], -30.0) << "program " << solo;
        EXPECT_LT(movementOf(solo).attackCents, -40.0) << "program " << solo;
    }
}

} // namespace
