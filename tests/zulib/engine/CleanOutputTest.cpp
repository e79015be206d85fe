// What a player hears as faults rather than as the sound: clicks where the engine cuts a voice or
// steps its output gain, and aliasing at the top of the keyboard. Each check renders through the
// engine and measures the output the way a listener would notice it.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace enginetest;
using zulib::MidiEvent;
using zulib::Single;

namespace
{

const uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kControl = 0xB0, kProgram = 0xC0;
const int kMs = 50; // samples per millisecond at the engine rate, rounded

struct TimedEvent
{
    int at; // absolute sample
    MidiEvent event;
};

TimedEvent at(int sample, uint8_t status, uint8_t data1, uint8_t data2)
{
    return {sample, shortEvent(status, data1, data2)};
}

// Renders in blocks of `block` samples, each event in the block that holds its sample.
Stereo renderTimed(zulib::Engine& engine, int samples, const std::vector<TimedEvent>& timed, int block = 512)
{
    Stereo out;
    out.left.resize(static_cast<size_t>(samples));
    out.right.resize(static_cast<size_t>(samples));
    for (int start = 0; start < samples; start += block)
    {
        const int count = std::min(block, samples - start);
        std::vector<MidiEvent> events;
        for (const TimedEvent& t : timed)
            if (t.at >= start && t.at < start + count)
            {
                events.push_back(t.event);
                events.back().sampleOffset = t.at - start;
            }
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        engine.process(outputs, count, events);
    }
    return out;
}

double largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    double largest = 0;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, static_cast<double>(std::fabs(x[i] - x[i - 1])));
    return largest;
}

// A held test note, sine or saw, loud and steady, released slowly.
Single steadySingle(uint8_t wave, int polyMode)
{
    Single single = testSingle();
    single.polyMode = polyMode;
    single.sources[0].wave = wave;
    single.sources[0].envAttack = 12; // 5 ms: the new voice of a re-strike starts without a step
    single.sources[0].envRelease = 60;
    return single;
}

} // namespace

TEST(CleanOutput, CutVoicesFadeOutInsteadOfStepping)
{
    // Cut at several moments of the cycle, so one of them falls where the wave is far from zero.
    struct Case
    {
        const char* name;
        int polyMode;
        bool programChange; // else the same key is struck again in Poly 1
        size_t voicesAfter; // voices the engine counts right after the cut
    };
    const Case cases[] = {
        {"program change", 1, true, 0},
        {"Poly 1 re-strike", 0, false, 1},
    };
    const uint8_t waves[] = {0, 13}; // "Sin 1st", "Saw 1"
    for (const Case& c : cases)
        for (const uint8_t wave : waves)
            for (const int offset : {0, 13, 29, 47})
            {
                SCOPED_TRACE(std::string(c.name) + ", wave " + std::to_string(wave + 1) + ", offset " +
                             std::to_string(offset));
                EngineFixture f(steadySingle(wave, c.polyMode));
                Single silent = testSingle();
                silent.mute[0] = true; // the next program plays nothing, so only the cut voice sounds
                f.engine.storeSingle(701, silent);
                const int cut = 10000 + offset;
                // A program change does not switch to the slot below 700 that the fixture left.
                const std::vector<TimedEvent> events = {at(0, kNoteOn, 57, 100),
                                                        c.programChange ? at(cut, kProgram, 701 - 640, 0)
                                                                        : at(cut, kNoteOn, 57, 100)};
                const Stereo before = renderTimed(f.engine, cut + 1, events);
                EXPECT_EQ(f.engine.voiceCount(), c.voicesAfter) << "a fading voice is not a voice";
                EXPECT_EQ(f.engine.fadingVoiceCount(), 1);
                const Stereo after = renderTimed(f.engine, 400, {});
                EXPECT_EQ(f.engine.fadingVoiceCount(), 0) << "the fade lasts about 2 ms";

                std::vector<float> x = before.left;
                x.insert(x.end(), after.left.begin(), after.left.end());
                const double own =
                    largestStep(x, static_cast<size_t>(cut) - 50 * kMs, static_cast<size_t>(cut));
                const double atCut =
                    largestStep(x, static_cast<size_t>(cut) - 1, static_cast<size_t>(cut) + 200);
                EXPECT_LE(atCut, own * 1.3) << "step at the cut " << atCut << ", the signal's own " << own;
                if (c.programChange)
                {
                    EXPECT_EQ(x.back(), 0.0f) << "the cut voice has left";
                }
            }
}

namespace
{

// The gain the engine applied to a held A4 sine, per channel and sample: the ratio of a render
// with the given changes to the same render without them, where the reference is far from a zero
// crossing (so the ratio is exact); -1 elsewhere. hostVolumeAt >= 0 sets the host's Volume to 0
// at that sample.
struct AppliedGains
{
    Stereo out;
    std::vector<double> gains[2];
};

AppliedGains appliedGains(std::vector<TimedEvent> events, int length, int hostVolumeAt = -1)
{
    EngineFixture dry(steadySingle(0, 1));
    const Stereo reference = renderTimed(dry.engine, length, {at(0, kNoteOn, 69, 100)});
    EngineFixture f(steadySingle(0, 1));
    events.insert(events.begin(), at(0, kNoteOn, 69, 100));
    AppliedGains result;
    if (hostVolumeAt >= 0)
    {
        result.out = renderTimed(f.engine, hostVolumeAt, events);
        f.engine.setParameter(10, 0.0f); // Volume
        const Stereo rest = renderTimed(f.engine, length - hostVolumeAt, {});
        result.out.left.insert(result.out.left.end(), rest.left.begin(), rest.left.end());
        result.out.right.insert(result.out.right.end(), rest.right.begin(), rest.right.end());
    }
    else
        result.out = renderTimed(f.engine, length, events);

    for (int channel = 0; channel < 2; ++channel)
    {
        const std::vector<float>& y = channel == 0 ? result.out.left : result.out.right;
        const std::vector<float>& x = channel == 0 ? reference.left : reference.right;
        std::vector<double>& gains = result.gains[channel];
        gains.assign(static_cast<size_t>(length), -1.0);
        const double loud = 0.3 * peak(x, 5000);
        for (size_t i = 0; i < gains.size(); ++i)
            if (std::fabs(x[i]) > loud)
                gains[i] = y[i] / x[i];
    }
    return result;
}

// The last gain measured at or before sample i.
double gainAt(const std::vector<double>& gains, size_t i)
{
    while (i > 0 && gains[i] < 0)
        --i;
    return gains[i];
}

} // namespace

TEST(CleanOutput, SlowControllerSweepsGlideWithoutZipper)
{
    // A controller moved slowly arrives in steps of one value; the gain between them glides, so
    // it never moves more than 0.3 dB in half a millisecond, and it ends where the controls say.
    struct Case
    {
        const char* name;
        std::vector<TimedEvent> events;
        int hostVolumeAt;                 // sample of a host Volume change to 0 (-1: none)
        double settledLeft, settledRight; // the gains the sweep arrives at
    };
    const int second = static_cast<int>(kRate);
    std::vector<TimedEvent> sweepDown, sweepUp{at(0, kControl, 7, 2)}, panRight, panLeft;
    for (int v = 0; v <= 125; ++v)
    {
        const int when = 5000 + v * 2 * second / 125; // 2 s for 125 steps
        sweepDown.push_back(at(when, kControl, 7, static_cast<uint8_t>(127 - v)));
        if (v > 0)
            sweepUp.push_back(at(when, kControl, 7, static_cast<uint8_t>(2 + v)));
    }
    // CC 10 steps by 1/64 of the gain, so its last steps toward a hard side are 6 dB each; the
    // sweeps stop at an eighth.
    for (int v = 0; v <= 56; ++v)
    {
        panRight.push_back(at(5000 + v * second / 56, kControl, 10, static_cast<uint8_t>(64 + v)));
        panLeft.push_back(at(5000 + v * second / 56, kControl, 10, static_cast<uint8_t>(64 - v)));
    }
    const double volumeFloor = zulib::tables::volumeTable[0] / zulib::tables::volumeTable[99];
    const Case cases[] = {
        {"CC7 swept from 127 down to 2", sweepDown, -1, 2.0 / 127, 2.0 / 127},
        {"CC7 swept from 2 up to 127", sweepUp, -1, 1.0, 1.0},
        {"CC10 swept to the right", panRight, -1, 8.0 / 64, 1.0},
        {"CC10 swept to the left", panLeft, -1, 1.0, 8.0 / 64},
        {"host Volume from full to none", {}, 5000, volumeFloor, volumeFloor},
    };
    const int halfMs = kMs / 2;
    const int length = 5000 + 2 * second + 2000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AppliedGains measured = appliedGains(c.events, length, c.hostVolumeAt);
        for (int channel = 0; channel < 2; ++channel)
        {
            const std::vector<double>& gains = measured.gains[channel];
            double fastest = 0;
            size_t fastestAt = 0;
            for (size_t i = 0; i + halfMs < gains.size(); ++i)
            {
                const double g0 = gains[i], g1 = gains[i + halfMs];
                if (g0 <= 0 || g1 <= 0)
                    continue;
                const double db = std::fabs(20.0 * std::log10(g1 / g0));
                if (db > fastest)
                {
                    fastest = db;
                    fastestAt = i;
                }
            }
            EXPECT_LE(fastest, 0.3) << "channel " << channel << " at sample " << fastestAt;
            const double expected = channel == 0 ? c.settledLeft : c.settledRight;
            EXPECT_NEAR(gainAt(gains, gains.size() - 1), expected, expected * 1e-4) << "channel " << channel;
        }
    }
}

TEST(CleanOutput, ControllerChangesArriveWithinTenMillisecondsByARamp)
{
    // A jump of a control glides over a few milliseconds instead of clicking, and is complete
    // 10 ms after it was asked for; a silent target ends at exactly 0.
    const int change = 5000;
    const double volume10 = zulib::tables::volumeTable[10] / zulib::tables::volumeTable[99];
    const uint8_t volumeNumber = *zulib::parameterChangeNumber(10);
    TimedEvent volumeDown{
        change, testsupport::sysexEvent({0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, volumeNumber, 0x00, 10, 0xF7})};
    struct Case
    {
        const char* name;
        std::vector<TimedEvent> events;
        double left, right; // the gains asked for from the change on
    };
    const Case cases[] = {
        {"CC10 = 0", {at(change, kControl, 10, 0)}, 1.0, 0.0},
        {"CC10 = 127", {at(change, kControl, 10, 127)}, 1.0 / 64, 1.0},
        {"CC7 = 0", {at(change, kControl, 7, 0)}, 0.0, 0.0},
        {"CC7 = 0 and back to 127",
         {at(change - 2000, kControl, 7, 0), at(change, kControl, 7, 127)},
         1.0,
         1.0},
        {"SysEx volume 99 to 10", {volumeDown}, volume10, volume10},
    };
    const int arrived = change + 10 * kMs;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AppliedGains measured = appliedGains(c.events, change + 40 * kMs);
        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE(channel == 0 ? "left" : "right");
            const std::vector<double>& gains = measured.gains[channel];
            const std::vector<float>& out = channel == 0 ? measured.out.left : measured.out.right;
            const double asked = channel == 0 ? c.left : c.right;
            const double before = gainAt(gains, change - 1);
            if (asked == 0.0)
            {
                size_t sounding = 0;
                for (size_t i = arrived; i < out.size(); ++i)
                    sounding += out[i] != 0.0f ? 1 : 0;
                EXPECT_EQ(sounding, 0u) << "samples not exactly 0 once the change has arrived";
            }
            for (size_t i = arrived; i < gains.size(); ++i)
            {
                if (gains[i] >= 0)
                {
                    ASSERT_NEAR(gains[i], asked, 1e-4 + asked * 1e-4) << "at sample " << i;
                }
            }
            // A ramp, not a step: no sample moves more than a few hundredth of the change.
            double largest = 0;
            for (size_t i = change; i < arrived; ++i)
                if (gains[i] >= 0 && gains[i + 1] >= 0)
                    largest = std::max(largest, std::fabs(gains[i + 1] - gains[i]));
            EXPECT_LE(largest, std::fabs(asked - before) / 300 + 1e-6);
        }
    }
}

TEST(CleanOutput, CutsAndGainGlidesDoNotDependOnHowTheRenderIsSplit)
{
    // Fades and glides advance per sample, so blocks of any size give the same output bit for bit.
    const std::vector<TimedEvent> events = {at(0, kNoteOn, 60, 100),    at(700, kControl, 7, 20),
                                            at(1500, kNoteOn, 60, 90),  at(1520, kControl, 10, 0),
                                            at(2600, kControl, 7, 127), at(3000, kNoteOn, 64, 80),
                                            at(3300, kProgram, 61, 0),  at(3301, kNoteOn, 67, 100),
                                            at(3310, kProgram, 60, 0),  at(3400, kNoteOff, 67, 0)};
    std::vector<float> results[3];
    const int blocks[] = {4800, 512, 7};
    for (int k = 0; k < 3; ++k)
    {
        EngineFixture f(steadySingle(13, 0));
        f.engine.seedRandom(3);
        const Stereo out = renderTimed(f.engine, 4800, events, blocks[k]);
        results[k] = out.left;
        results[k].insert(results[k].end(), out.right.begin(), out.right.end());
    }
    EXPECT_GT(peak(results[0]), 0.01);
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_TRUE(results[0] == results[2]);
}

namespace
{

// Energy of the part of the spectrum (20 Hz .. 20 kHz) that is not a harmonic of f0, relative to
// the harmonics, in dB, from a Hann-windowed DFT of 8192 samples.
double offHarmonicDb(const std::vector<float>& x, size_t from, double f0)
{
    const size_t n = 8192;
    std::vector<std::complex<double>> bins(n / 2);
    double harmonic = 0, off = 0;
    const double binHz = kRate / static_cast<double>(n);
    std::vector<double> windowed(n);
    for (size_t i = 0; i < n; ++i)
        windowed[i] =
            x[from + i] *
            (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    for (size_t k = static_cast<size_t>(20.0 / binHz); static_cast<double>(k) * binHz <= 20000.0; ++k)
    {
        // One bin by a rotating phasor; n * bins is small enough for a test.
        std::complex<double> sum = 0, w = 1;
        const std::complex<double> step =
            std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
        for (size_t i = 0; i < n; ++i)
        {
            sum += windowed[i] * w;
            w *= step;
        }
        const double power = std::norm(sum);
        const double h = static_cast<double>(k) * binHz / f0;
        const bool nearHarmonic = std::fabs(h - std::round(h)) * f0 <= 4.0 * binHz && std::round(h) >= 1;
        (nearHarmonic ? harmonic : off) += power;
    }
    return 10.0 * std::log10(off / harmonic);
}

} // namespace

TEST(CleanOutput, SingleCycleWavesFoldNothingAudibleUpToNote108)
{
    // The top key zone's cycles keep only the harmonics that fold back above 20 kHz at note 108;
    // what remains below 20 kHz off the harmonics is the 8-bit floor.
    const uint8_t waves[] = {13, 32, 37, 77, 88}; // Saw 1, Square 1, Inverse Saw, Brass, Piano 4
    for (const uint8_t wave : waves)
        for (const int note : {96, 108})
        {
            SCOPED_TRACE("wave " + std::to_string(wave + 1) + " note " + std::to_string(note));
            EngineFixture f(steadySingle(wave, 0));
            const Stereo out =
                renderTimed(f.engine, 12000, {at(0, kNoteOn, static_cast<uint8_t>(note), 100)});
            EXPECT_LT(offHarmonicDb(out.left, 2000, 440.0 * std::exp2((note - 69) / 12.0)), -35.0);
        }
}
