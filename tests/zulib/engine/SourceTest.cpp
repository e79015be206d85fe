// Note-on results of a source: key zone by the ceiling of the pitch, attack and level modulated
// by velocity and key, and the pressure cut of the level.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace zulib;
using namespace enginetest;

namespace
{

// Loads the waveforms once on first use and shares them with every test. They are kept on the heap
// for the rest of the run.
const Waveforms& romWaveforms()
{
    static const Waveforms* waveforms = []
    {
        auto* built = new Waveforms();
        built->loadFromMemory();
        return built;
    }();
    return *waveforms;
}

// Starts a source on slot 0 at kRate with a fresh RandomSource, then returns it by value.
Source startedSource(const Single& single, int note, int velocity)
{
    RandomSource random;
    Source source;
    source.start(single, 0, note, velocity, kRate, romWaveforms(), random);
    return source;
}

} // namespace

TEST(SourceStart, KeyZoneIsTheCeilingOfTheBasePitch)
{
    // Cyclic waveform zones 0..47 play cycle 0 and zones 48..59 cycle 1.
    const Waveform& sine = romWaveforms()[0];
    // Zones 47 and 48 must hold different data, or the zone checks below could not tell a ceiling
    // from a floor.
    ASSERT_NE(sine.zones[47].data, sine.zones[48].data);
    struct Case
    {
        int fine, note;
        double pitch;
        int zone;
    };
    // Fine 50 adds nothing, and each step from it is 0.02 semitone. Fine 75 on note 47 gives 47.5,
    // whose ceiling is zone 48. Fine 49 on note 48 gives 47.98, which also rounds up to 48. An
    // exact 47.0 stays in zone 47.
    for (const Case c :
         {Case{75, 47, 47.5, 48}, Case{50, 47, 47.0, 47}, Case{50, 48, 48.0, 48}, Case{49, 48, 47.98, 48}})
    {
        Single single = testSingle();
        single.sources[0].fine = c.fine;
        const Source source = startedSource(single, c.note, 100);
        EXPECT_NEAR(source.basePitch(), c.pitch, 1e-9);
        EXPECT_EQ(source.samples(), sine.zones[c.zone].data) << "pitch " << c.pitch;
    }
}

TEST(SourceStart, VelocityAndKeyModulateAttackAndLevel)
{
    struct Case
    {
        const char* name;
        int timeModVel, levelModVel, levelModKeyScale, velCurve, note, velocity;
        int attackIndex;
        float peakLevel;
    };
    // Depth settings are stored with 50 as zero. The attack setting is 30 in every case. At
    // velocity 127 with full time depth, the expected attack index is 80 (30 + 50). Velocity 20
    // leaves it at 30, and full negative depth at velocity 127 expects index 0. Keys 36 and 96 sit
    // at opposite ends of the full key-scale depth: the first loses the whole level and the second
    // keeps it all.
    const Case cases[] = {
        {"velocity 127 lengthens the attack by 50", 100, 50, 50, 0, 60, 127, 80, 1.0f},
        {"velocity 20 adds nothing", 100, 50, 50, 0, 60, 20, 30, 1.0f},
        {"negative depth shortens", 0, 50, 50, 0, 60, 127, 0, 1.0f},
        {"full level depth follows the curve", 50, 100, 50, 0, 60, 30, 30, 0.0f},
        {"full negative level depth follows the complement", 50, 0, 50, 0, 60, 127, 30, 0.0f},
        {"half level depth at velocity 0 of the curve", 50, 75, 50, 0, 60, 30, 30, tables::levelTable[50]},
        {"key 36 loses the whole level", 50, 50, 100, 0, 36, 100, 30, 0.0f},
        {"key 96 keeps it", 50, 50, 100, 0, 96, 100, 30, 1.0f},
        {"negative key depth mirrors the curve", 50, 50, 0, 0, 36, 100, 30, 1.0f},
    };
    for (const Case& c : cases)
    {
        Single single = testSingle();
        SingleSource& s1 = single.sources[0];
        s1.envAttack = 30;
        s1.timeModVel = c.timeModVel;
        s1.levelModVel = c.levelModVel;
        s1.levelModKeyScale = c.levelModKeyScale;
        s1.velCurve = c.velCurve;
        const Source source = startedSource(single, c.note, c.velocity);
        EXPECT_EQ(source.envelope().attackTime(), tables::attackTimeTable[c.attackIndex]) << c.name;
        EXPECT_EQ(source.peakLevel(), c.peakLevel) << c.name;
    }
}

TEST(SourceStart, PressureCutsTheLevelByItsDirection)
{
    struct Case
    {
        int stored;
        float pressure, cut;
    };
    // The signed setting is stored − 50. A positive setting cuts by the pressure itself, a
    // negative one by 1 − pressure, and 0 cuts nothing. For example, stored 0 with pressure 0
    // gives a cut of 1, and stored 50 with pressure 1 gives 0.
    for (const Case c : {Case{100, 1.0f, 1.0f}, Case{100, 0.0f, 0.0f}, Case{0, 1.0f, 0.0f},
                         Case{0, 0.0f, 1.0f}, Case{50, 1.0f, 0.0f}, Case{127, 1.0f, 1.0f}})
        EXPECT_EQ(Source::pressureLevelCut(c.stored, c.pressure), c.cut)
            << "setting " << c.stored - 50 << " pressure " << c.pressure;
}

// Builds the expected pitch term by term, then demands exact equality. The terms are the note, 11
// × 0.02 for fine 61 (11 steps above 50), and the signed depth of the setting times the curve's
// key-scale value.
TEST(SourceStart, BasePitchSumsEveryTermInDoublePrecision)
{
    // The key-scaling term is the product of two single-precision table values; taken in double
    // it keeps the digits a single-precision product would round away.
    struct Case
    {
        int freqKeyScaleToFreq, curve, note;
    };
    for (const Case c : {Case{51, 0, 37}, Case{49, 1, 50}, Case{61, 2, 90}, Case{100, 3, 70}, Case{0, 0, 40},
                         Case{100, 4, 40}, Case{100, 4, 70}, Case{88, 6, 80}})
    {
        Single single = testSingle();
        single.keyScaleCurve = c.curve;
        single.sources[0].freqKeyScaleToFreq = c.freqKeyScaleToFreq;
        single.sources[0].fine = 61;
        // Curve settings above 4 are read as curve 4; case curve 6 covers that. Curve 4's value is
        // remapped as (k + 1) × 0.5.
        const int curve = std::min(c.curve, 4);
        double k = tables::keyScale(curve, c.note);
        if (curve == 4)
            k = (k + 1.0) * 0.5;
        const double expected =
            c.note + 11 * 0.02 + static_cast<double>(tables::signedDepth(c.freqKeyScaleToFreq - 50)) * k;
        EXPECT_EQ(startedSource(single, c.note, 100).basePitch(), expected)
            << "setting " << c.freqKeyScaleToFreq - 50 << " curve " << c.curve << " note " << c.note;
    }
}

TEST(SourceRender, FirstSampleComputesTheIncrementWhateverThePitch)
{
    // A pitch of exactly -1 must not be taken for the pitch cache's starting state.
    struct Case
    {
        int coarse;
        float bendSemitones;
    };
    // Each of the first three cases reaches a pitch of exactly −1 by a different route: coarse 23
    // with no bend, coarse 24 bent −1, and coarse 25 bent −2. Coarse 93 gives an ordinary 69.
    for (const Case c : {Case{23, 0.0f}, Case{24, -1.0f}, Case{25, -2.0f}, Case{93, 0.0f}})
    {
        Single single = testSingle();
        single.sources[0].keyTrack = false; // fixed pitch coarse - 24
        single.sources[0].coarse = c.coarse;
        Source source = startedSource(single, 60, 100);
        ControlValues controls;
        controls.bendSemitones = c.bendSemitones;
        float sample = 0, amplitude = 0;
        source.render(sample, amplitude, 0.0f, single.sources[0], controls);
        const double pitch = c.coarse - 24 + static_cast<double>(c.bendSemitones);
        EXPECT_EQ(source.cachedPitch(), pitch);
        EXPECT_GT(source.cachedIncrement(), 0.0) << "pitch " << pitch;
        // After one sample, the position has moved from 0 by exactly one increment, so that
        // increment was computed in this first sample.
        EXPECT_EQ(source.position(), source.cachedIncrement()) << "pitch " << pitch;
    }
}
