// orvo-sound-measure: renders factory programs (numbered 0..767) through the engine and prints figures a
// sound designer checks by ear: off-harmonic (aliased) energy of single-cycle programs in the top octaves,
// the band edge on both sides of each key-zone boundary, how one-shot drums end, and the sample steps of
// voice cuts and volume sweeps.
//
//   orvo-sound-measure alias            off-harmonic energy at notes 84, 96 and 108
//   orvo-sound-measure alias PROGRAM... the same per program
//   orvo-sound-measure edges PROGRAM    band edge at the keys around every zone boundary
//   orvo-sound-measure ends PROGRAM...  level envelope of a held note and its last sounding level
//   orvo-sound-measure steps PROGRAM    steps at a program-change cut, a Poly 1 re-strike, CC7/CC10
//   orvo-sound-measure pitch PROGRAM... pitch movement of note 60 and of a legato line 60 -> 64
//   orvo-sound-measure wav FILE PROGRAM NOTE SECONDS   writes a held note as a 16-bit WAV

#include "Pitch.h"
#include "Spectrum.h"
#include "base/log.h"
#include "zulib/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The engine's own rate, and every duration below is counted in samples at it: 2496 samples is 50
// ms and 499 is just under 10 ms.
constexpr double kRate = 49920.0;
// Waves numbered below this count as single-cycle; any counted source at or above it keeps a
// program out of the alias survey.
constexpr int kSingleCycleWaves = 204;

// Discards every log line; main installs it so the engine's log output stays out of the printed
// figures.
void dropLine(void*, std::string_view) {}

struct TimedEvent
{
    // A MIDI message at an absolute sample of the render: 0x90 note on, 0x80 note off, 0xB0
    // control change, 0xC0 program change.
    int at; // absolute sample
    uint8_t status, data1, data2;
};

// Renders `samples` frames in blocks of 512 with the events at their absolute sample positions.
std::vector<float> render(zulib::Engine& engine, int samples, const std::vector<TimedEvent>& timed,
                          std::vector<float>* right = nullptr)
{
    // The right channel goes to a scratch buffer unless the caller asks for it; only the left
    // channel is returned.
    std::vector<float> left(static_cast<size_t>(samples)), scratch(static_cast<size_t>(samples));
    std::vector<float>& r = right ? *right : scratch;
    r.resize(static_cast<size_t>(samples));
    for (int start = 0; start < samples; start += 512)
    {
        const int count = std::min(512, samples - start);
        std::vector<zulib::MidiEvent> events;
        // Each block gets the events whose sample falls inside it, re-based to the block start.
        // Events at or beyond `samples` are never sent.
        for (const TimedEvent& t : timed)
            if (t.at >= start && t.at < start + count)
                events.push_back({t.status, t.data1, t.data2, {}, t.at - start});
        float* outputs[2] = {left.data() + start, r.data() + start};
        // Engine state carries over between calls, so consecutive renders on one engine continue a
        // single timeline.
        engine.process(outputs, count, events);
    }
    return left;
}

// A bench engine at the engine rate whose slot 767 holds the program under test.
struct Bench
{
    // A fresh Bench starts from a fixed random seed with nothing playing. Renders that need the
    // same starting state each build their own.
    Bench() : engine(listener)
    {
        engine.setHostSampleRate(static_cast<float>(kRate));
        engine.seedRandom(1);
    }
    // Overwrites slot 767 for this bench. Slot 0 is selected before the store so that selecting
    // 767 afterwards is a change of program.
    void use(const zulib::Single& single)
    {
        engine.setSingle(0);
        engine.storeSingle(767, single);
        engine.setSingle(767);
        render(engine, 64, {}); // settle the one-sample parameter loads
    }
    // Declared before `engine` so that it is constructed first; the engine's constructor is handed
    // it.
    zulib::SilentEngineListener listener;
    zulib::Engine engine;
};

double hz(double pitch)
{
    return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

// True when every counted source plays a wave below kSingleCycleWaves and at least one source
// counts. A program has 2 or 4 sources, set by source2or4. A muted source is skipped unless it is
// the first of a pair with amplitude modulation on, so a muted S1 under ampModS1S2 is still
// checked.
bool usesOnlySingleCycleWaves(const zulib::Single& single)
{
    const int count = single.source2or4 ? 4 : 2;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        const bool amOn = (i < 2 ? single.ampModS1S2 : single.ampModS3S4) != 0;
        if (single.mute[i] && !(amOn && (i & 1) == 0))
            continue;
        any = true;
        if (single.sources[i].wave >= kSingleCycleWaves)
            return false;
    }
    return any;
}

// Vibrato and auto-bend would smear the partials; the measurement is about the waves.
zulib::Single steadyPitch(zulib::Single single)
{
    // The program arrives by value, so only the copy used for measuring is changed, never the
    // factory program.
    single.vibratoDepth = 50;
    single.pressureToVibrato = 50;
    single.autoBendDepth = 50;
    single.autoBendTime = 0;
    return single;
}

struct AliasFigure
{
    // Off-partial power over partial power in dB, both summed over 20 Hz..20 kHz; -40 means the
    // off-partial energy is one ten-thousandth of the partial energy.
    double offToHarmonicDb = 0;
    // Set when the partial power exceeds 1e-6; the survey leaves out notes that stay below it.
    bool audible = false;
    // Ring modulation folds its sum frequencies back however the waves are band-limited, and a
    // source pitched above the key plays its top zone beyond the keys the cycles are made for.
    bool ringOrAboveKey = false;
};

// Renders the note and compares the energy near the voice's partials (each source's harmonics,
// and their sums and differences where sources ring-modulate) with the rest of 20 Hz..20 kHz.
AliasFigure aliasAt(Bench& bench, const zulib::Single& single, int note)
{
    // 16384 samples at the engine rate give bins about 3.05 Hz apart.
    constexpr size_t kWindow = 16384;
    constexpr int kSkip = 2496; // 50 ms: past the attack
    bench.use(steadyPitch(single));
    // A one-sample render delivers the note-on, so the voice exists and its sources' pitches can
    // be read before the measured render.
    render(bench.engine, 1, {{0, 0x90, static_cast<uint8_t>(note), 100}});
    std::vector<double> freqs;
    // Without a voice the default figure returns with `audible` false, and the survey skips it.
    if (bench.engine.voiceCount() == 0)
        return {};
    const zulib::Voice& voice = bench.engine.voice(0);
    for (int s = 0; s < voice.sourceCount(); ++s)
        freqs.push_back(hz(voice.source(s).basePitch()));
    const bool ringModulates = voice.amPairCount() > 0;
    bool aboveKey = false;
    // A source counts as above the key when its base pitch exceeds the played note by more than
    // half a semitone.
    for (int s = 0; s < voice.sourceCount(); ++s)
        aboveKey = aboveKey || voice.source(s).basePitch() > note + 0.5;
    const std::vector<float> out = render(bench.engine, kSkip + static_cast<int>(kWindow), {});
    // Stopping the voices and rendering 512 more samples leaves the bench quiet for the next note
    // or program.
    bench.engine.stopAllVoices();
    render(bench.engine, 512, {});

    const std::vector<double> power = measure::powerSpectrum(out, kSkip, kWindow, kRate).power;
    const double binHz = kRate / kWindow;
    std::vector<bool> partial(power.size(), false);
    // Marks the bins within four of a frequency, about ±12 Hz, as partial. Frequencies that are
    // not positive or that reach Nyquist are ignored.
    auto mark = [&](double f)
    {
        if (f <= 0 || f >= kRate / 2)
            return;
        const long centre = std::lround(f / binHz);
        for (long b = centre - 4; b <= centre + 4; ++b)
            if (b >= 0 && b < static_cast<long>(partial.size()))
                partial[static_cast<size_t>(b)] = true;
    };
    for (double f : freqs)
        for (int k = 1; k * f < kRate / 2; ++k)
            mark(k * f);
    // With ring modulation, every sum and difference of harmonics 1..24 of any two sources also
    // counts as a partial, including a source paired with itself.
    if (ringModulates)
        for (double fa : freqs)
            for (double fb : freqs)
                for (int m = 1; m <= 24 && m * fa < kRate / 2; ++m)
                    for (int n = 1; n <= 24 && n * fb < kRate / 2; ++n)
                    {
                        mark(m * fa + n * fb);
                        mark(std::fabs(m * fa - n * fb));
                    }
    double harmonic = 0, off = 0;
    // Starts at bin 6 (20 / 3.05, truncated, about 18 Hz) and ends at the last bin at or below 20
    // kHz; the top octave is left out.
    for (size_t b = static_cast<size_t>(20.0 / binHz);
         b < power.size() && static_cast<double>(b) * binHz <= 20000.0; ++b)
        (partial[b] ? harmonic : off) += power[b];
    AliasFigure figure;
    figure.ringOrAboveKey = ringModulates || aboveKey;
    figure.audible = harmonic > 1e-6;
    // The 1e-30 terms keep the logarithm finite when either sum is zero.
    figure.offToHarmonicDb = 10.0 * std::log10((off + 1e-30) / (harmonic + 1e-30));
    return figure;
}

// Declared ahead because aliasReport, which comes first, calls it.
void printAliasFigures(Bench& bench, int note, const char* what, std::vector<std::pair<double, int>> figures);

int aliasReport()
{
    Bench bench;
    std::vector<int> programs;
    // Only programs whose counted sources all play single-cycle waves enter the survey.
    for (uint32_t p = 0; p < bench.engine.factorySingleCount(); ++p)
        if (usesOnlySingleCycleWaves(bench.engine.factorySingle(p)))
            programs.push_back(static_cast<int>(p));
    std::printf("%zu programs play only single-cycle waves\n", programs.size());
    for (int note : {84, 96, 108})
    {
        std::vector<std::pair<double, int>> all, plain;
        for (int p : programs)
        {
            const AliasFigure f = aliasAt(bench, bench.engine.factorySingle(static_cast<uint32_t>(p)), note);
            if (!f.audible)
                continue;
            all.push_back({f.offToHarmonicDb, p});
            if (!f.ringOrAboveKey)
                plain.push_back({f.offToHarmonicDb, p});
        }
        printAliasFigures(bench, note, "all", all);
        printAliasFigures(bench, note, "without ring modulation or sources above the key", plain);
    }
    return 0;
}

// Prints five notes per program with neither the single-cycle filter nor the audibility check, so
// silent notes still print a ratio.
int aliasPerProgram(const std::vector<int>& programs)
{
    Bench bench;
    for (int p : programs)
    {
        const zulib::Single& single = bench.engine.factorySingle(static_cast<uint32_t>(p));
        std::printf("%d %s: off-harmonic energy", p, single.name);
        for (int note : {60, 72, 84, 96, 108})
            std::printf("; note %d %+.1f dB", note, aliasAt(bench, single, note).offToHarmonicDb);
        std::printf("\n");
    }
    return 0;
}

void printAliasFigures(Bench& bench, int note, const char* what, std::vector<std::pair<double, int>> figures)
{
    {
        // Sorting the (dB, program) pairs ascending puts the worst at the back. Index n/2 is the
        // median and n*9/10 the 90th percentile, 25 and 45 for 50 programs.
        std::sort(figures.begin(), figures.end());
        const size_t n = figures.size();
        // Percentage of programs strictly above the threshold.
        const auto share = [&](double threshold)
        {
            return 100.0 *
                   static_cast<double>(std::count_if(figures.begin(), figures.end(),
                                                     [&](auto& f) { return f.first > threshold; })) /
                   static_cast<double>(n);
        };
        std::printf("note %d, %s: %zu programs; median %.1f dB, 90th %.1f dB, max %.1f dB; > -40 dB %.0f%%, "
                    "> -20 dB %.0f%%, > 0 dB %.0f%%\n",
                    note, what, n, figures[n / 2].first, figures[n * 9 / 10].first, figures.back().first,
                    share(-40), share(-20), share(0));
        std::printf("  worst:");
        // Walks down from the back, printing the five largest ratios, worst first.
        for (size_t i = n; i-- > n - 5;)
            std::printf(" %d %s %+.1f;", figures[i].second,
                        bench.engine.factorySingle(static_cast<uint32_t>(figures[i].second)).name,
                        figures[i].first);
        std::printf("\n");
    }
}

// The highest harmonic at or below 20 kHz whose level is within 40 dB of the strongest one.
double bandEdge(Bench& bench, const zulib::Single& single, int note)
{
    constexpr size_t kWindow = 16384;
    bench.use(steadyPitch(single));
    render(bench.engine, 1, {{0, 0x90, static_cast<uint8_t>(note), 100}});
    if (bench.engine.voiceCount() == 0)
        return 0;
    // The fundamental comes from source 0 alone.
    const double f0 = hz(bench.engine.voice(0).source(0).basePitch());
    const std::vector<float> out = render(bench.engine, 2496 + static_cast<int>(kWindow), {});
    bench.engine.stopAllVoices();
    render(bench.engine, 512, {});
    const std::vector<double> power = measure::powerSpectrum(out, 2496, kWindow, kRate).power;
    const double binHz = kRate / kWindow;
    std::vector<double> levels;
    // Each harmonic's level is the power of the seven bins around it, and harmonics run up to the
    // last one at or below 20 kHz.
    for (int k = 1; k * f0 <= 20000.0; ++k)
    {
        const long centre = std::lround(k * f0 / binHz);
        double sum = 0;
        for (long b = centre - 3; b <= centre + 3; ++b)
            sum += power[static_cast<size_t>(b)];
        levels.push_back(sum);
    }
    const double strongest = *std::max_element(levels.begin(), levels.end());
    double edge = 0;
    for (size_t k = 0; k < levels.size(); ++k)
        if (levels[k] >= strongest * 1e-4)
            edge = static_cast<double>(k + 1) * f0;
    return edge;
}

int edgesReport(int program)
{
    Bench bench;
    const zulib::Single single = bench.engine.factorySingle(static_cast<uint32_t>(program));
    std::printf("%d %s: band edge (highest harmonic <= 20 kHz within 40 dB of the strongest)\n", program,
                single.name);
    // Keys on either side of the boundaries at 48, 60, 72 and 84, then keys 96 and 108.
    for (auto [low, high] : {std::pair{47, 48}, {59, 60}, {71, 72}, {83, 84}, {96, 108}})
        std::printf("  keys %3d/%3d: %6.0f Hz / %6.0f Hz\n", low, high, bandEdge(bench, single, low),
                    bandEdge(bench, single, high));
    return 0;
}

// Mean square in dB (10·log10 of power), so a full-scale sine reads about -3 dB. The 1e-30 floors
// silence at -300 dB.
double rmsDb(const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(count) + 1e-30);
}

int endsReport(const std::vector<int>& programs)
{
    Bench bench;
    for (int program : programs)
    {
        const zulib::Single& single = bench.engine.factorySingle(static_cast<uint32_t>(program));
        std::printf("%d %s: waves", program, single.name);
        // Lists only sources that are not muted, with wave numbers printed from 1.
        for (int i = 0; i < (single.source2or4 ? 4 : 2); ++i)
            if (!single.mute[i])
            {
                const zulib::SingleSource& source = single.sources[i];
                std::printf(" S%d=%d (coarse %d, level %d, decay %d, sustain %d)", i + 1, source.wave + 1,
                            source.coarse, source.envLevel, source.envDecay, source.envSustain);
            }
        bench.use(single);
        const int seconds = 4;
        // Holds the note for four seconds with no note-off, so the end shows how the program dies
        // away on its own.
        const std::vector<float> out =
            render(bench.engine, seconds * static_cast<int>(kRate), {{0, 0x90, 60, 100}});
        // The last 10 ms window that is not digital silence, and its level.
        const size_t window = 499;
        // Index of the last non-zero sample of the left channel, or 0 when the render is silent
        // throughout.
        size_t last = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] != 0.0f)
                last = i;
        const size_t from = last > window ? last - window : 0;
        double step = 0;
        // Reaches last + 1, so the step from the last sound into silence is included.
        for (size_t i = from + 1; i <= last + 1 && i < out.size(); ++i)
            step = std::max(step, static_cast<double>(std::fabs(out[i] - out[i - 1])));
        // The peak is the largest positive sample, not the largest absolute value.
        std::printf("; peak %.1f dBFS; last sound at %.3f s, its last 10 ms at %.1f dBFS, largest step "
                    "there %.1f dBFS\n",
                    20.0 * std::log10(*std::max_element(out.begin(), out.end()) + 1e-30),
                    static_cast<double>(last) / kRate, rmsDb(out, from, window),
                    20.0 * std::log10(step + 1e-30));
        bench.engine.stopAllVoices();
        render(bench.engine, 512, {});
    }
    return 0;
}

// Largest sample-to-sample step in [from, to), in dB relative to the largest step of the
// 50 ms before `from` (the signal's own steepness).
double stepAboveSignal(const std::vector<float>& x, size_t from, size_t to)
{
    // Largest absolute difference between neighbouring samples inside (a, b).
    auto largest = [&](size_t a, size_t b)
    {
        double m = 0;
        for (size_t i = a + 1; i < b; ++i)
            m = std::max(m, static_cast<double>(std::fabs(x[i] - x[i - 1])));
        return m;
    };
    // The reference is the 2496 samples (50 ms) before `from`, and every caller's `from` lies at
    // least that far in. A step twice the signal's own reads +6 dB.
    return 20.0 * std::log10(largest(from, to) / (largest(from - 2496, from) + 1e-30) + 1e-30);
}

// The fastest change of the gain between a render and its unscaled reference, per millisecond
// window, relative to the louder of two neighbouring windows (windows below -60 dB skipped).
double fastestGainChange(const std::vector<float>& scaled, const std::vector<float>& reference, size_t from,
                         size_t to)
{
    // 50 samples is about 1 ms at the engine rate.
    constexpr size_t kMs = 50;
    double fastest = 0, previous = -1;
    for (size_t w = from; w + kMs <= to; w += kMs)
    {
        double a = 0, b = 0;
        for (size_t i = w; i < w + kMs; ++i)
        {
            a += static_cast<double>(scaled[i]) * scaled[i];
            b += static_cast<double>(reference[i]) * reference[i];
        }
        // RMS gain of the window against the reference; 0 when the reference window is silent.
        const double gain = b > 0 ? std::sqrt(a / b) : 0.0;
        // Windows at or below 1e-3 gain (-60 dB), and the window after one, are not compared.
        if (previous > 1e-3 && gain > 1e-3)
        {
            const double louder = std::max(gain, previous);
            // The change is expressed as the drop in dB from the louder window: gains of 1.0 then
            // 0.9 give about 0.92 dB.
            fastest = std::max(fastest, -20.0 * std::log10(1.0 - std::fabs(gain - previous) / louder));
        }
        previous = gain;
    }
    return fastest;
}

int stepsReport(int program)
{
    const int second = static_cast<int>(kRate);
    Bench bench;
    const zulib::Single single = bench.engine.factorySingle(static_cast<uint32_t>(program));
    std::printf("%d %s\n", program, single.name);

    bench.use(single);
    const std::vector<float> cut =
        render(bench.engine, second + 5000, {{0, 0x90, 60, 100}, {0, 0x90, 64, 100}, {second, 0xC0, 0, 0}});
    std::printf("  program change: step at the cut %+.1f dB against the signal's own\n",
                stepAboveSignal(cut, static_cast<size_t>(second) - 2, static_cast<size_t>(second) + 500));

    // A separate bench with polyMode 0, printed as Poly 1, strikes note 60 again at one second
    // while the first strike still holds.
    Bench poly;
    zulib::Single poly1 = single;
    poly1.polyMode = 0;
    poly.use(poly1);
    const std::vector<float> restrike =
        render(poly.engine, second + 5000, {{0, 0x90, 60, 100}, {second, 0x90, 60, 100}});
    std::printf(
        "  Poly 1 re-strike: step at the cut %+.1f dB against the signal's own\n",
        stepAboveSignal(restrike, static_cast<size_t>(second) - 2, static_cast<size_t>(second) + 500));

    // CC7 from 127 to 0 over one second, then CC10 across the range over another, on a held note.
    for (const uint8_t controller : {uint8_t{7}, uint8_t{10}})
    {
        // The sweep and its dry reference each get a fresh bench, so both renders start from the
        // same seeded state and differ in the controller messages.
        Bench sweep;
        sweep.use(single);
        std::vector<TimedEvent> events = {{0, 0x90, 60, 100}};
        // 128 messages, one every second/128 samples from 0.5 s, so index 64 lands at 1.0 s. CC7
        // falls from 127 to 0, CC10 rises from 0 to 127.
        for (int v = 0; v < 128; ++v)
            events.push_back({second / 2 + v * second / 128, 0xB0, controller,
                              static_cast<uint8_t>(controller == 7 ? 127 - v : v)});
        const std::vector<float> out = render(sweep.engine, 2 * second, events);
        Bench dry;
        dry.use(single);
        const std::vector<float> reference = render(dry.engine, 2 * second, {{0, 0x90, 60, 100}});
        std::printf("  CC%d sweep: fastest gain change %.2f dB/ms\n", controller,
                    fastestGainChange(out, reference, static_cast<size_t>(second / 2),
                                      static_cast<size_t>(second * 3 / 2)));
        double worst = -200;
        // Checks the step at every message after the first, from 2 samples before it to 200 after.
        for (int v = 1; v < 128; ++v)
        {
            const size_t at = static_cast<size_t>(second / 2 + v * second / 128);
            worst = std::max(worst, stepAboveSignal(out, at - 2, at + 200));
        }
        std::printf("  CC%d sweep: largest step at a controller change %+.1f dB against the signal's own\n",
                    controller, worst);
    }
    return 0;
}

// A held note 60 for a second: its bend into the note and its vibrato. Then a legato line: 64
// joins the held 60 after half a second; a Solo program silences 60 and plays 64 alone.
int pitchReport(const std::vector<int>& programs)
{
    const auto at = [](double s) { return static_cast<size_t>(s * kRate); };
    Bench bench;
    for (int program : programs)
    {
        const zulib::Single& single = bench.engine.factorySingle(static_cast<uint32_t>(program));
        bench.use(single);
        // One second of note 60; the printout counts the voiced 20 ms windows against the 50 such
        // windows in a second.
        const std::vector<float> note = render(bench.engine, static_cast<int>(kRate), {{0, 0x90, 60, 100}});
        bench.engine.stopAllVoices();
        render(bench.engine, 512, {});
        // Cents against note 60, so a settled value near 0 means the note is in tune.
        const measure::PitchMovement held =
            measure::pitchMovement(measure::pitchTrack(note, 0, note.size(), kRate, hz(60)));
        // The legato render starts with all voices stopped, and 64 arrives at 0.5 s while 60 is
        // still held.
        const std::vector<float> line =
            render(bench.engine, static_cast<int>(kRate),
                   {{0, 0x90, 60, 100}, {static_cast<int>(at(0.5)), 0x90, 64, 100}});
        bench.engine.stopAllVoices();
        render(bench.engine, 512, {});
        // Tracked from the join against note 64, so its attack is the second note's bend into
        // pitch.
        const measure::PitchMovement second =
            measure::pitchMovement(measure::pitchTrack(line, at(0.5), line.size(), kRate, hz(64)));
        // Compares note 60's strongest harmonic before the join with the same harmonic after it.
        const double firstDrop = measure::noteFallDb(line, at(0.5), kRate, hz(60));
        std::printf(
            "%d %s: note 60 attack %+.0f cents, settled %+.0f, vibrato %.0f cents p-p (%d of 50 voiced); "
            "legato 60->64: first note %+.1f dB, second attack %+.0f cents, vibrato %.0f\n",
            program, single.name, held.attackCents, held.settledCents, held.vibratoCents, held.voiced,
            firstDrop, second.attackCents, second.vibratoCents);
    }
    return 0;
}

int writeWav(const char* path, int program, int note, double seconds)
{
    Bench bench;
    bench.use(bench.engine.factorySingle(static_cast<uint32_t>(program)));
    const int samples = static_cast<int>(seconds * kRate);
    std::vector<float> right;
    // The note-off falls at three quarters of the length, so the file also holds the release.
    const std::vector<float> left = render(
        bench.engine, samples,
        {{0, 0x90, static_cast<uint8_t>(note), 100}, {samples * 3 / 4, 0x80, static_cast<uint8_t>(note), 0}},
        &right);
    std::ofstream file(path, std::ios::binary);
    auto put = [&](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            file.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t rate = static_cast<uint32_t>(kRate);
    file << "RIFF";
    // RIFF size counts the 36 header bytes after it plus the data, 4 bytes per frame for two
    // 16-bit channels.
    put(36 + static_cast<uint32_t>(samples) * 4, 4);
    file << "WAVEfmt ";
    // fmt chunk: 16 bytes long, PCM (1), 2 channels, the rate, byte rate rate·4, block align 4,
    // and 16 bits per sample.
    put(16, 4), put(1, 2), put(2, 2), put(rate, 4), put(rate * 4, 4), put(4, 2), put(16, 2);
    file << "data";
    put(static_cast<uint32_t>(samples) * 4, 4);
    // Interleaves left and right, each clamped to ±1, scaled by 32767 and written low byte first
    // by `put`.
    for (size_t i = 0; i < left.size(); ++i)
        for (float x : {left[i], right[i]})
            put(static_cast<uint32_t>(
                    static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))),
                2);
    // The stream's fail state persists, so any failed write along the way gives 1.
    return file ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before any Bench exists, so no engine log line reaches the output.
    base::setLogSink(&dropLine, nullptr);
    const std::string mode = argc > 1 ? argv[1] : "";
    // Alias with program numbers prints per program; alias alone runs the survey.
    if (mode == "alias" && argc > 2)
    {
        std::vector<int> programs;
        for (int i = 2; i < argc; ++i)
            programs.push_back(std::atoi(argv[i]));
        return aliasPerProgram(programs);
    }
    if (mode == "alias")
        return aliasReport();
    if (mode == "edges" && argc > 2)
        return edgesReport(std::atoi(argv[2]));
    if (mode == "ends" && argc > 2)
    {
        std::vector<int> programs;
        for (int i = 2; i < argc; ++i)
            programs.push_back(std::atoi(argv[i]));
        return endsReport(programs);
    }
    if (mode == "pitch" && argc > 2)
    {
        std::vector<int> programs;
        for (int i = 2; i < argc; ++i)
            programs.push_back(std::atoi(argv[i]));
        return pitchReport(programs);
    }
    if (mode == "steps" && argc > 2)
        return stepsReport(std::atoi(argv[2]));
    if (mode == "wav" && argc > 5)
        return writeWav(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]));
    // An unknown mode or too few arguments print the usage and return 2.
    std::fprintf(stderr, "usage: orvo-sound-measure alias [P...] | edges P | ends P... | pitch P... | steps "
                         "P | wav FILE P NOTE S\n");
    return 2;
}
