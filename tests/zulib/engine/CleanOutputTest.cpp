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

TEST(CleanOutput, GainChangesGlideAtMostOneTenthDbPerMillisecond)
{
    // The applied gain, measured as the ratio of a render to the same render without the change,
    // per millisecond, moves by at most 0.1 dB of the louder of two neighbouring milliseconds and
    // the gain the controllers ask for (from silence the gain fades in, relative to where it goes).
    struct Case
    {
        const char* name;
        std::vector<TimedEvent> events;
        int hostVolumeAt;                 // sample of a host Volume change to 0 (-1: none)
        double settledLeft, settledRight; // the gains the change arrives at (relative)
    };
    const int second = static_cast<int>(kRate);
    std::vector<TimedEvent> sweepDown, sweepUp, panSweep, jumps;
    for (int v = 0; v < 128; ++v)
    {
        sweepDown.push_back(at(5000 + v * second / 128, kControl, 7, static_cast<uint8_t>(127 - v)));
        sweepUp.push_back(at(5000 + v * second / 128, kControl, 7, static_cast<uint8_t>(v)));
        panSweep.push_back(at(5000 + v * second / 128, kControl, 10, static_cast<uint8_t>(v)));
    }
    jumps = {at(5000, kControl, 7, 0), at(30000, kControl, 7, 127), at(60000, kControl, 10, 0)};
    const Case cases[] = {
        {"CC7 swept down", sweepDown, -1, 0.0, 0.0},
        {"CC7 swept up", sweepUp, -1, 127.0 / 127, 127.0 / 127},
        {"CC10 swept across", panSweep, -1, 0.015625, 1.0},
        {"CC7 off and on, then CC10 hard left", jumps, -1, 1.0, 0.0},
        {"host Volume from full to none", {}, 5000, 0.0272823, 0.0272823},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int length = 2 * second;
        EngineFixture dry(steadySingle(0, 1));
        const Stereo reference = renderTimed(dry.engine, length, {at(0, kNoteOn, 69, 100)});
        EngineFixture f(steadySingle(0, 1));
        std::vector<TimedEvent> events = c.events;
        events.insert(events.begin(), at(0, kNoteOn, 69, 100));
        Stereo out;
        if (c.hostVolumeAt >= 0)
        {
            out = renderTimed(f.engine, c.hostVolumeAt, events);
            f.engine.setParameter(10, 0.0f); // Volume
            const Stereo rest = renderTimed(f.engine, length - c.hostVolumeAt, {});
            out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());
            out.right.insert(out.right.end(), rest.right.begin(), rest.right.end());
        }
        else
            out = renderTimed(f.engine, length, events);

        for (int channel = 0; channel < 2; ++channel)
        {
            const std::vector<float>& y = channel == 0 ? out.left : out.right;
            const std::vector<float>& x = channel == 0 ? reference.left : reference.right;
            // The gain at every sample where the reference is far from a zero crossing, so the
            // ratio is exact; compared with the gain one millisecond (50 samples) later.
            std::vector<double> gains(static_cast<size_t>(length), -1.0);
            const double loud = 0.3 * peak(x, 5000);
            for (size_t i = 0; i < gains.size(); ++i)
                if (std::fabs(x[i]) > loud)
                    gains[i] = y[i] / x[i];
            std::vector<double> asked(gains.size(), 0.0);
            int volume = 127, pan = 64;
            size_t next = 0;
            for (size_t i = 0; i < asked.size(); ++i)
            {
                while (next < events.size() && events[next].at <= static_cast<int>(i))
                {
                    const MidiEvent& e = events[next++].event;
                    if (e.status == kControl)
                        (e.data1 == 7 ? volume : pan) = e.data2;
                }
                const double panGain =
                    channel == 0 ? (128 - std::max(pan, 64)) / 64.0 : std::min(pan, 64) / 64.0;
                asked[i] = c.hostVolumeAt >= 0 ? 0.0 : volume / 127.0 * panGain;
            }
            double fastest = 0, previous = 0;
            size_t fastestAt = 0;
            for (size_t i = 0; i + kMs < gains.size(); ++i)
            {
                const double g0 = gains[i], g1 = gains[i + kMs];
                if (g0 < 0 || g1 < 0)
                    continue;
                previous = g1;
                const double louder = std::max({g0, g1, asked[i + kMs]});
                if (louder <= 1e-4)
                    continue;
                const double db = -20.0 * std::log10(1.0 - std::fabs(g1 - g0) / louder);
                if (db > fastest)
                {
                    fastest = db;
                    fastestAt = i;
                }
            }
            EXPECT_LE(fastest, 0.1 + 1e-3) << "channel " << channel << " at sample " << fastestAt;
            // The change arrives: the gain ends where the controls say.
            const double expected = channel == 0 ? c.settledLeft : c.settledRight;
            EXPECT_NEAR(previous, expected, 1e-3) << "channel " << channel;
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
