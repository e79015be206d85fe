// Measured checks of the generated wave ROM: the image's layout, the table built from the
// compiled-in copy, and the sound of every waveform (spectra, tuning, loops, tails, levels).

#include "LogCapture.h"
#include "zulib/waves/Waveforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zulib::embedded
{
// The assembler names bind these declarations to the symbols that carry the compiled-in copy of
// the image and its byte count, so the test can compare them with the file on disk.
extern const unsigned char waverom[] __asm__("waverom_bytes");
extern const unsigned long long waverom_size __asm__("waverom_length");
} // namespace zulib::embedded

namespace
{

constexpr double kPi = 3.14159265358979323846;
// The generated image in the build tree; ORVO_BINARY_DIR has to be defined by the build for this
// file to compile.
const std::string kImagePath = std::string(ORVO_BINARY_DIR) + "/resources/waverom/waverom.wav";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector, which
// the layout test's first size assertion then rejects.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Little-endian 32-bit read, as RIFF stores its integers; there is no bounds check, so the caller
// must know that at + 3 lies inside b.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The four-character chunk or form identifier starting at at.
std::string id(const std::vector<uint8_t>& b, size_t at)
{
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4));
}

// One RIFF chunk as found on disk: body is the offset of the first byte after the 8-byte id/size
// header, and size is the declared body length without any pad byte.
struct Chunk
{
    std::string id;
    size_t body;
    uint32_t size;
};

// Walks the image's chunks independently of the reader under test.
std::vector<Chunk> chunks(const std::vector<uint8_t>& b, size_t from, size_t to)
{
    std::vector<Chunk> result;
    size_t at = from;
    // A chunk is taken only while its 8-byte header still fits before to.
    while (at + 8 <= to)
    {
        const uint32_t size = u32(b, at + 4);
        result.push_back({id(b, at), at + 8, size});
        // An odd-sized body is followed by one pad byte, so a chunk at 12 of size 5 puts the next
        // header at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return result;
}

// The image is read once for the whole suite and shared read-only by its three tests.
class WaveRomImage : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_image = readFile(kImagePath); }
    static std::vector<uint8_t> s_image;
};
std::vector<uint8_t> WaveRomImage::s_image;

TEST_F(WaveRomImage, HasTheWaveRomLayout)
{
    const std::vector<uint8_t>& b = s_image;
    // The data chunk alone holds 524,288 bytes, so a smaller file cannot be the image, and the
    // fixed offsets read below would run past the buffer.
    ASSERT_GT(b.size(), 524288u);
    EXPECT_EQ(id(b, 0), "RIFF");
    // The RIFF size counts everything after its own 8-byte header.
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(id(b, 8), "WAVE");
    const std::vector<Chunk> top = chunks(b, 12, b.size());
    // emplace keeps the first chunk of each id, so a repeated chunk would not replace the one
    // checked here.
    std::map<std::string, Chunk> byId;
    for (const Chunk& c : top)
        byId.emplace(c.id, c);
    ASSERT_TRUE(byId.count("fmt ") && byId.count("data") && byId.count("cue ") && byId.count("LIST"));

    // fmt body layout: format tag at 0, channel count at 2, sample rate at 4, byte rate at 8,
    // block align at 12, bits per sample at 14.
    const Chunk& format = byId.at("fmt ");
    EXPECT_EQ(u16(b, format.body), 1);          // PCM
    EXPECT_EQ(u16(b, format.body + 2), 1);      // mono
    EXPECT_EQ(u32(b, format.body + 4), 50000u); // rate
    EXPECT_EQ(u16(b, format.body + 14), 8);     // bits
    // At 8 bits mono each data byte is one sample, so the image holds 524,288 samples.
    EXPECT_EQ(byId.at("data").size, 524288u);

    // A trailing metadata chunk follows the labels.
    EXPECT_EQ(top.back().id, "_PMX");

    const Chunk& cue = byId.at("cue ");
    // The cue body is a 32-bit count followed by 24-byte records whose first two fields are the
    // cue id and its sample position.
    ASSERT_EQ(u32(b, cue.body), 235u);
    std::vector<uint32_t> positions;
    for (uint32_t i = 0; i < 235; ++i)
    {
        const size_t record = cue.body + 4 + 24 * i;
        EXPECT_EQ(u32(b, record), i + 1);
        positions.push_back(u32(b, record + 4));
    }
    EXPECT_EQ(positions[0], 0u);
    // The first 30 cues start the sampled regions, each of them 4,096 to 32,768 samples long.
    for (size_t k = 0; k < 30; ++k)
    {
        const uint32_t length = positions[k + 1] - positions[k];
        EXPECT_GE(length, 4096u) << "cue " << k + 1;
        EXPECT_LE(length, 32768u) << "cue " << k + 1;
    }
    // Cue 31 begins the cyclic part: 204 regions of 640 samples run 393,216 + 204 * 640 = 523,776
    // = 524,288 - 512, where the last cue closes them and leaves 512 samples after it.
    EXPECT_EQ(positions[30], 393216u);
    for (size_t k = 30; k < 234; ++k)
        EXPECT_EQ(positions[k + 1] - positions[k], 640u) << "cue " << k + 1;
    EXPECT_EQ(positions[234], 524288u - 512u);

    const Chunk& list = byId.at("LIST");
    // The LIST body starts with its 4-byte list type, so its sub-chunks are walked from body + 4
    // to the end of the body.
    EXPECT_EQ(id(b, list.body), "adtl");
    std::map<uint32_t, std::string> labels;
    std::map<uint32_t, std::string> notes;
    for (const Chunk& sub : chunks(b, list.body + 4, list.body + list.size))
    {
        // Each labl or note body is the 32-bit cue id followed by NUL-terminated text; text with
        // no NUL is kept whole by the substr below.
        const uint32_t cueId = u32(b, sub.body);
        std::string text(b.begin() + static_cast<long>(sub.body + 4),
                         b.begin() + static_cast<long>(sub.body + sub.size));
        text = text.substr(0, text.find('\0'));
        if (sub.id == "labl")
            labels[cueId] = text;
        else if (sub.id == "note")
            notes[cueId] = text;
    }
    // Both maps are keyed by cue id, so a repeated id would be counted once and fail these counts.
    ASSERT_EQ(labels.size(), 235u);
    ASSERT_EQ(notes.size(), 235u);
    // The first sampled region carries descriptors for two waveforms at once.
    EXPECT_EQ(labels[1], "w225 w245L2");
    for (uint32_t i = 1; i <= 30; ++i)
        EXPECT_EQ(labels[i].substr(0, 1), "w") << "cue " << i;
    // The cyclic regions carry no descriptor, only a generic name numbered by their cue id.
    for (uint32_t i = 31; i <= 235; ++i)
        EXPECT_EQ(labels[i], "Marker " + std::to_string(i));
    for (const auto& [cueId, text] : notes)
        EXPECT_EQ(text, "") << "cue " << cueId;
}

TEST_F(WaveRomImage, CompiledInImageIsTheGeneratedFile)
{
    // A length mismatch fails here, before any byte is compared.
    ASSERT_EQ(zulib::embedded::waverom_size, s_image.size());
    EXPECT_TRUE(std::equal(s_image.begin(), s_image.end(), zulib::embedded::waverom));
}

TEST_F(WaveRomImage, GeneratorWritesTheSameBytesOnEveryRun)
{
    const std::string path = std::string(ORVO_BINARY_DIR) + "/resources/waverom/waverom-rerun.wav";
    // Both paths are quoted so that spaces in the build directory survive the shell; the generator
    // writes to a second file, leaving the image under test untouched.
    const std::string command = std::string("\"") + ORVO_WAVEROM_GENERATOR + "\" \"" + path + "\"";
    // A nonzero status stops the test before the comparison.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(readFile(path) == s_image);
    // Skipped when the ASSERT above fails; after a failed EXPECT the rerun file is still deleted.
    std::remove(path.c_str());
}

// ---- The table built from the compiled-in image -------------------------------------------------

class WaveRomTable : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The capture is active only while the table loads, so the kept lines are exactly those
        // the build of the table produced.
        testsupport::LogCapture capture;
        s_table = std::make_unique<zulib::Waveforms>();
        s_table->loadFromMemory();
        s_logLines = capture.lines();
    }
    // Frees the table once every test of the suite has run.
    static void TearDownTestSuite() { s_table.reset(); }
    // Tests use the 1-based waveform numbers of the names, while the table is indexed from 0.
    static const zulib::Waveform& wave(int number) { return (*s_table)[number - 1]; }

    static std::unique_ptr<zulib::Waveforms> s_table;
    static std::vector<std::string> s_logLines;
};
std::unique_ptr<zulib::Waveforms> WaveRomTable::s_table;
std::vector<std::string> WaveRomTable::s_logLines;

// The highest harmonic a cyclic zone may carry: h * f(K) <= 29,920 Hz for the highest key K that
// plays the zone (108 for the top one), so that at the engine's 49,920 Hz whatever folds back
// lands above 20 kHz.
int bandLimit(int cycle)
{
    // keys[cycle] is the top key of each cycle's zone range; cycle 4: f(108) = 440 * 2^(39/12) ≈
    // 4,186 Hz and 29,920 / 4,186 ≈ 7.1, so 7 harmonics; cycle 0: f(47) ≈ 123.5 Hz gives 242,
    // capped at 127 so that harmonic 128 always counts as above the limit.
    const int keys[] = {47, 59, 71, 83, 108};
    return std::min(127, static_cast<int>(29920.0 / (440.0 * std::pow(2.0, (keys[cycle] - 69) / 12.0))));
}

// Energy of a 256-sample cycle per harmonic 0..128 (real DFT).
std::vector<double> harmonicEnergies(const float* cycle)
{
    // Bins 0 (DC) to 128 (Nyquist for 256 samples) cover every distinct frequency of a real cycle;
    // the energies stay unnormalized because callers only use ratios to their sum.
    std::vector<double> energies(129, 0.0);
    for (int h = 0; h <= 128; ++h)
    {
        double re = 0;
        double im = 0;
        for (int i = 0; i < 256; ++i)
        {
            const double phase = 2.0 * kPi * h * i / 256.0;
            re += cycle[i] * std::cos(phase);
            im += cycle[i] * std::sin(phase);
        }
        energies[static_cast<size_t>(h)] = re * re + im * im;
    }
    return energies;
}

// Returns the first zone of each cycle's key range (0, 48, 60, 72, 84); the other zones of the
// range share its data, as WaveformsTest checks.
const zulib::KeyZone& cycleZone(const zulib::Waveform& wave, int cycle)
{
    const int zones[] = {0, 48, 60, 72, 84};
    return wave.zones[static_cast<size_t>(zones[cycle])];
}

bool isSine(int number)
{
    // Waveforms 1..13 are single sines; the test expects harmonic n for number n, except 13, whose
    // sine is the 16th.
    return number <= 13;
}

TEST_F(WaveRomTable, LoadsWithoutALogLine)
{
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(s_logLines.empty()) << s_logLines.front();
}

TEST_F(WaveRomTable, DefinesAll256WaveformsWithTheirLoopKinds)
{
    for (int number = 1; number <= 256; ++number)
    {
        SCOPED_TRACE(zulib::waveformName(number - 1));
        const zulib::Waveform& w = wave(number);
        EXPECT_EQ(w.sampleRate, 50000.0f);
        for (const zulib::KeyZone& zone : w.zones)
        {
            ASSERT_NE(zone.data, nullptr);
            ASSERT_GT(zone.length, 0u);
        }
        // Waveforms 1..204 are cyclic and 205..256 sampled; the loop, alternating and reverse
        // flags below follow these number ranges.
        const bool cyclic = number <= 204;
        const bool loops = cyclic || (number >= 235 && number <= 250) || number >= 254;
        EXPECT_EQ(w.loop, loops);
        EXPECT_EQ(w.alternating, number >= 254);
        EXPECT_EQ(w.reverse, number >= 251 && number <= 253);
        // 195.3125 Hz = 50,000 / 256, one 256-sample cycle at the 50 kHz rate; 415.3046975799451
        // Hz is 440 * 2^(-1/12), the pitch the tuning test measures at zone 68.
        EXPECT_FLOAT_EQ(w.zones[0].rootFrequency, cyclic ? 195.3125f : 415.3046975799451f);
        if (cyclic)
        {
            EXPECT_EQ(w.zones[0].length, 256u);
        }
        // Random start positions of looped sampled waveforms are masked with length - 1.
        if (!cyclic && w.loop && !w.alternating)
        {
            // x & (x - 1) is 0 only for powers of two and for 0, which the ASSERT above excludes.
            EXPECT_EQ(w.zones[0].length & (w.zones[0].length - 1), 0u) << w.zones[0].length;
        }
    }
    EXPECT_EQ(wave(225).zones[0].length, 32768u);
    EXPECT_EQ(wave(245).zones[0].length, 65536u);
    // Waveform 245 spans the first two regions ("L2" in the first label), so it starts at waveform
    // 225's samples and is twice as long.
    EXPECT_EQ(wave(245).zones[0].data, wave(225).zones[0].data);
}

TEST_F(WaveRomTable, CyclicWaveformsAreOddSymmetricAndBandLimited)
{
    // -30 dB as a power ratio: 0.001 of the cycle's total energy.
    const double limit = std::pow(10.0, -30.0 / 10.0);
    for (int number = 1; number <= 204; ++number)
    {
        SCOPED_TRACE(zulib::waveformName(number - 1));
        for (int b = 0; b < 5; ++b)
        {
            const float* cycle = cycleZone(wave(number), b).data;
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ(cycle[255 - i], -cycle[i]) << "cycle " << b << " sample " << i;
            const std::vector<double> energies = harmonicEnergies(cycle);
            double total = 0;
            for (double e : energies)
                total += e;
            ASSERT_GT(total, 0.0);
            if (isSine(number))
            {
                // A sine must put at least 99% of its energy in its own harmonic and is not
                // checked against the band limit.
                const int harmonic = number == 13 ? 16 : number;
                EXPECT_GE(energies[static_cast<size_t>(harmonic)] / total, 0.99) << "cycle " << b;
                continue;
            }
            double above = 0;
            // Everything from one past the cycle's limit up to harmonic 128 counts as energy that
            // would alias.
            for (int h = bandLimit(b) + 1; h <= 128; ++h)
                above += energies[static_cast<size_t>(h)];
            EXPECT_LT(above / total, limit)
                << "cycle " << b << ": " << 10.0 * std::log10(above / total) << " dB";
        }
    }
}

// Fundamental frequency by the cumulative mean normalized difference of a steady stretch.
double fundamental(const float* x, size_t window)
{
    // Lags 1..300 reach periods down to 50,000 / 300 ≈ 167 Hz; x must hold window + 300 samples,
    // because the last difference reads x[window - 1 + 300].
    const size_t maxLag = 300;
    std::vector<double> d(maxLag + 1, 0.0);
    for (size_t lag = 1; lag <= maxLag; ++lag)
    {
        double sum = 0;
        for (size_t j = 0; j < window; ++j)
        {
            const double diff = x[j] - x[j + lag];
            sum += diff * diff;
        }
        d[lag] = sum;
    }
    std::vector<double> normalized(maxLag + 1, 1.0);
    double running = 0;
    for (size_t lag = 1; lag <= maxLag; ++lag)
    {
        running += d[lag];
        // Each difference is divided by the mean of all differences up to its lag, so normalized
        // starts near 1 and dips toward 0 at the period.
        normalized[lag] = d[lag] * static_cast<double>(lag) / running;
    }
    // The search starts at lag 20, ignoring periods under 20 samples (above 2,500 Hz), takes the
    // first lag below the 0.3 threshold and then walks down to the bottom of that dip.
    size_t lag = 20;
    while (lag < maxLag && normalized[lag] >= 0.3)
        ++lag;
    while (lag < maxLag && normalized[lag + 1] < normalized[lag])
        ++lag;
    // No dip below lag 300 is reported as 0, which the caller's ASSERT_GT rejects.
    if (lag >= maxLag)
        return 0;
    const double a = d[lag - 1], b = d[lag], c = d[lag + 1];
    // A parabola through the three raw differences around the minimum refines the period to a
    // fraction of a sample; for the 415.3 Hz root the period is about 50,000 / 415.3 ≈ 120.4
    // samples.
    const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    // Assumes the 50,000 Hz rate that the table test expects of every waveform.
    return 50000.0 / (static_cast<double>(lag) + shift);
}

TEST_F(WaveRomTable, PitchedSampledWaveformsAreInTune)
{
    struct Stretch
    {
        int number;
        size_t start;
        size_t window;
    };
    // Each entry gives a start and window length per sample; waveform numbers absent from the list
    // are not measured.
    const Stretch stretches[] = {
        {214, 2000, 8192},  {215, 600, 4096},   {216, 2000, 8192},  {217, 2000, 8192},  {218, 2000, 8192},
        {219, 2000, 8192},  {220, 1000, 4096},  {221, 3000, 8192},  {222, 700, 2048},   {223, 1000, 12000},
        {224, 600, 4096},   {225, 2000, 16384}, {226, 2000, 16384}, {228, 4000, 9000},  {229, 700, 2048},
        {230, 1000, 12000}, {231, 700, 2048},   {232, 1000, 12000}, {233, 1000, 12000}, {235, 1000, 12000},
        {236, 1000, 12000}, {237, 1000, 12000}, {238, 1000, 12000}, {241, 2000, 8192},  {242, 2000, 8192},
    };
    const double root = 415.3046975799451;
    for (const Stretch& s : stretches)
    {
        SCOPED_TRACE(zulib::waveformName(s.number - 1));
        // Zone 68's root frequency is root, so the measured fundamental there should equal it.
        const zulib::KeyZone& zone = wave(s.number).zones[68];
        // fundamental reads window + 300 samples from start, so the stretch plus that margin must
        // lie inside the zone.
        ASSERT_LE(s.start + s.window + 301, zone.length);
        const double f = fundamental(zone.data + s.start, s.window);
        ASSERT_GT(f, 0.0);
        // 1200 * log2(f / root) is the error in cents, allowed up to ±20.
        EXPECT_NEAR(1200.0 * std::log2(f / root), 0.0, 20.0) << f << " Hz";
    }
}

double rms(const float* x, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // count must be nonzero.
    return std::sqrt(sum / static_cast<double>(count));
}

TEST_F(WaveRomTable, LoopsAreSeamless)
{
    // 235..250 and 254..256 are exactly the looped sampled waveforms; the reversed one-shots
    // 251..253 are skipped.
    for (int number = 235; number <= 256; ++number)
    {
        if (number >= 251 && number <= 253)
            continue;
        SCOPED_TRACE(zulib::waveformName(number - 1));
        const zulib::KeyZone& zone = wave(number).zones[0];
        double steps = 0;
        for (uint32_t i = 1; i < zone.length; ++i)
            steps += std::pow(zone.data[i] - zone.data[i - 1], 2.0);
        // The RMS of all successive differences is the sample's typical step, and the jump from
        // the last sample back to the first may be no larger; an alternating copy ends on its
        // first sample, so its seam is 0.
        const double typicalStep = std::sqrt(steps / (zone.length - 1));
        const double seam = std::fabs(zone.data[0] - zone.data[zone.length - 1]);
        EXPECT_LE(seam, typicalStep);
    }
}

TEST_F(WaveRomTable, OneShotsEndInSilence)
{
    // -36 dB as an amplitude ratio, about 0.0158, roughly two 8-bit steps of 1/128.
    const double limit = std::pow(10.0, -36.0 / 20.0);
    for (int number = 205; number <= 253; ++number)
    {
        // A looped sample never reaches its end, so only one-shots are checked.
        if (wave(number).loop)
            continue;
        SCOPED_TRACE(zulib::waveformName(number - 1));
        const zulib::KeyZone& zone = wave(number).zones[0];
        EXPECT_LT(rms(zone.data + zone.length - 64, 64), limit);
    }
}

TEST_F(WaveRomTable, DrumHitsDecayIntoDigitalSilence)
{
    // A drum that stops while it still sounds, or rattles on in isolated one-step spikes of the
    // 8-bit image, clicks at its end: in its last 5 ms before silence a hit is down to two steps,
    // and once it has fallen below two steps it is silent within 6 ms.
    const double step = 1.0 / 128.0;
    for (const int number : {205, 206, 207, 208, 209, 210, 211, 212, 213})
    {
        SCOPED_TRACE(zulib::waveformName(number - 1));
        const zulib::KeyZone& zone = wave(number).zones[0];
        const float* x = zone.data;
        uint32_t last = 0, lastLoud = 0;
        for (uint32_t i = 0; i < zone.length; ++i)
        {
            if (x[i] != 0.0f)
                last = i;
            // The samples come from 8-bit data, so 1.5 steps separates values of one step from
            // those of two or more.
            if (std::fabs(x[i]) >= 1.5 * step)
                lastLoud = i;
        }
        // Keeps last - 249 from wrapping below zero and guarantees a full 250-sample window, 5 ms
        // at 50 kHz.
        ASSERT_GT(last, 250u);
        double end = 0;
        for (uint32_t i = last - 249; i <= last; ++i)
            end = std::max(end, static_cast<double>(std::fabs(x[i])));
        EXPECT_LE(end, 2.0 * step) << end / step << " steps in the last 5 ms";
        // 300 samples is 6 ms at 50 kHz.
        EXPECT_LE(last - lastLoud, 300u) << "one-step tail of " << last - lastLoud << " samples";
    }
}

TEST_F(WaveRomTable, EveryWaveformUsesTheFullRangeWithoutDc)
{
    // -6 dB amplitude, about 0.501: every waveform must peak above half of full scale in some
    // zone.
    const double peakLimit = std::pow(10.0, -6.0 / 20.0);
    for (int number = 1; number <= 256; ++number)
    {
        SCOPED_TRACE(zulib::waveformName(number - 1));
        const zulib::Waveform& w = wave(number);
        float peak = 0;
        for (const zulib::KeyZone& zone : w.zones)
            for (uint32_t i = 0; i < zone.length; ++i)
                peak = std::max(peak, std::fabs(zone.data[i]));
        EXPECT_GT(peak, peakLimit);
        // Only sampled waveforms are checked for DC; the cyclic ones are odd symmetric, so their
        // mean is already zero.
        if (number > 204)
        {
            double sum = 0;
            for (uint32_t i = 0; i < w.zones[0].length; ++i)
                sum += w.zones[0].data[i];
            // The mean of zone 0 must stay below 1% of full scale.
            EXPECT_LT(std::fabs(sum / w.zones[0].length), 0.01);
        }
    }
}

} // namespace
