// Renders the waveform table for listening and viewing: orvo-waves-listen-tool <directory>
// One WAV per waveform, read through zulib::Waveforms exactly as a source reads it: every cyclic
// waveform as a 2-second tone in each of its five key zones, every sampled waveform at its root
// (loops repeated), plus overview.png with the cycles and spectra of the 204 cyclic waveforms.

#include "PngWriter.h"

#include "zulib/waves/Waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kOutputRate = 50000;
// One key per key zone. Each cyclic waveform becomes five 2-second tones, one at each of these
// keys' pitches.
constexpr int kZoneKeys[5] = {47, 59, 71, 83, 96};

// Equal temperament with key 69 at 440 Hz. For example, key 59 gives 440 · 2^(-10/12) ≈ 246.9 Hz.
double noteFrequency(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Writes only the low two bytes of value, least significant first, as the WAV header and samples
// need.
void put16(std::FILE* file, uint32_t value)
{
    std::fputc(static_cast<int>(value & 0xFF), file);
    std::fputc(static_cast<int>((value >> 8) & 0xFF), file);
}

void put32(std::FILE* file, uint32_t value)
{
    put16(file, value & 0xFFFF);
    put16(file, value >> 16);
}

bool writeWav(const std::string& path, const std::vector<float>& signal)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // The output is 16-bit mono, so each sample takes two bytes. The RIFF size of 36 + dataSize
    // counts the rest of the 44-byte header after its first 8 bytes.
    const uint32_t dataSize = static_cast<uint32_t>(signal.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(file, 36 + dataSize);
    std::fwrite("WAVEfmt ", 1, 8, file);
    // The 16-byte format chunk holds format 1 (PCM), one channel, the rate, a byte rate of rate·2,
    // a block align of 2 and 16 bits per sample.
    put32(file, 16);
    put16(file, 1);
    put16(file, 1);
    put32(file, kOutputRate);
    put32(file, kOutputRate * 2);
    put16(file, 2);
    put16(file, 16);
    std::fwrite("data", 1, 4, file);
    put32(file, dataSize);
    for (float x : signal)
    {
        // Clamping first keeps the rounded value within int16 range, so the casts yield its
        // two's-complement bits. For example, -0.5 becomes -16384, which is written as 0xC000.
        const long value = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        put16(file, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))));
    }
    return std::fclose(file) == 0;
}

// Plays a zone like a source does: linear interpolation, wrapping when looping.
void play(std::vector<float>& out, const zulib::KeyZone& zone, bool loop, double increment, size_t count,
          bool fades)
{
    // An empty zone still appends count silent samples, so the caller's output keeps its expected
    // length.
    if (zone.length == 0)
    {
        out.insert(out.end(), count, 0.0f);
        return;
    }
    const size_t begin = out.size();
    double position = 0;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i0 = static_cast<size_t>(position);
        size_t i1 = i0 + 1;
        // The second interpolation point wraps to the start for a loop, or holds on the last
        // sample for a one-shot, so it never indexes past the data.
        if (i1 >= zone.length)
            i1 = loop ? i1 - zone.length : zone.length - 1;
        const float fraction = static_cast<float>(position - static_cast<double>(i0));
        out.push_back(zone.data[i0] + (zone.data[i1] - zone.data[i0]) * fraction);
        position += increment;
        // Loops keep position inside the zone. One-shots stop as soon as the next step would need
        // data past the end, so they can append fewer than count samples.
        if (loop)
            position = std::fmod(position, static_cast<double>(zone.length));
        else if (position + 1 >= zone.length)
            break; // a one-shot ends with its region
    }
    // Short fades so that tones and repeated loops start and stop without clicks.
    const size_t fade = fades ? std::min<size_t>(500, (out.size() - begin) / 4) : 0;
    // Ramps the first and last fade samples linearly. Capping fade at a quarter of the appended
    // length keeps the two ramps apart; for example, 400 samples get a 100-sample ramp at each
    // end.
    for (size_t n = 0; n < fade; ++n)
    {
        const float gain = static_cast<float>(n) / static_cast<float>(fade);
        out[begin + n] *= gain;
        out[out.size() - 1 - n] *= gain;
    }
}

// Drops colons and turns spaces into underscores, so a name "A: B" becomes "A_B.wav".
std::string fileName(int index)
{
    std::string name = zulib::waveformName(index);
    std::string result;
    for (char c : name)
    {
        if (c == ':')
            continue;
        result += (c == ' ') ? '_' : c;
    }
    return result + ".wav";
}

// The DFT magnitude of a 256-sample cycle at harmonic h.
double harmonicMagnitude(const float* cycle, int h)
{
    double re = 0;
    double im = 0;
    for (int i = 0; i < 256; ++i)
    {
        const double phase = 2.0 * kPi * h * i / 256.0;
        re += cycle[i] * std::cos(phase);
        im += cycle[i] * std::sin(phase);
    }
    // Dividing by 128, half the cycle length, makes a full-scale sine at harmonic h measure 1.
    return std::sqrt(re * re + im * im) / 128.0;
}

void drawOverview(const zulib::Waveforms& waves, const std::string& path)
{
    constexpr int kColumns = 12;
    constexpr int kCellWidth = 128;
    constexpr int kCellHeight = 96;
    constexpr int kHarmonics = 40;
    // Rounds up, so a count that is not a multiple of 12 still gets a last, partly filled row.
    const int rows = (zulib::kCyclicWaveformCount + kColumns - 1) / kColumns;
    waverom::RgbImage image(kColumns * kCellWidth, rows * kCellHeight, 24);
    for (int index = 0; index < zulib::kCyclicWaveformCount; ++index)
    {
        const int x0 = (index % kColumns) * kCellWidth;
        const int y0 = (index / kColumns) * kCellHeight;
        // Colour by wave menu group: basic, low, mid, hi-mid, hi.
        uint8_t r = 200, g = 200, b = 200;
        if (index >= 40 && index < 75)
            r = 90, g = 150, b = 255;
        else if (index >= 75 && index < 146)
            r = 90, g = 220, b = 120;
        else if (index >= 146 && index < 190)
            r = 255, g = 170, b = 60;
        else if (index >= 190)
            r = 255, g = 80, b = 80;
        // Each cell gets a grid line along its top edge, a darker one at half height, and one down
        // its left edge.
        for (int x = 0; x < kCellWidth; ++x)
        {
            image.set(x0 + x, y0, 60, 60, 60);
            image.set(x0 + x, y0 + kCellHeight / 2, 45, 45, 45);
        }
        for (int y = 0; y < kCellHeight; ++y)
            image.set(x0, y0 + y, 60, 60, 60);
        // Top half: the widest cycle (zone 0).
        const zulib::KeyZone& zone = waves[index].zones[0];
        // Only 256-sample cycles are drawn, because both the index mapping and harmonicMagnitude
        // assume that length. Other cells keep only their grid lines.
        if (zone.length != 256)
            continue;
        const int mid = y0 + kCellHeight / 4;
        for (int x = 2; x < kCellWidth - 2; ++x)
        {
            // Maps the 124 inner pixel columns onto the 256 samples: x=2 reads sample 0 and x=125
            // reads sample 253.
            const int i = (x - 2) * 256 / (kCellWidth - 4);
            // The curve swings about 21 pixels around the quarter-height line. Each column is
            // filled from that line to the curve in a dimmed colour, then the point itself is
            // drawn in full colour.
            const int y = mid - static_cast<int>(std::lround(zone.data[i] * (kCellHeight / 4 - 3)));
            for (int yy = std::min(y, mid); yy <= std::max(y, mid); ++yy)
                image.set(x0 + x, yy, static_cast<uint8_t>(r / 3), static_cast<uint8_t>(g / 3),
                          static_cast<uint8_t>(b / 3));
            image.set(x0 + x, y, r, g, b);
        }
        // Bottom half: harmonics 1..40 of the same cycle, 60 dB tall.
        double largest = 1e-9;
        // largest starts slightly above zero, so a silent cycle never divides by zero.
        double magnitudes[kHarmonics + 1] = {};
        for (int h = 1; h <= kHarmonics; ++h)
        {
            magnitudes[h] = harmonicMagnitude(zone.data, h);
            largest = std::max(largest, magnitudes[h]);
        }
        const int base = y0 + kCellHeight - 2;
        for (int h = 1; h <= kHarmonics; ++h)
        {
            // Levels are relative to the strongest harmonic. Anything at -60 dB or below gets no
            // bar; for example, -20 dB gives (40/60)·43 ≈ 29 pixels.
            const double db = 20.0 * std::log10(std::max(magnitudes[h] / largest, 1e-4));
            const int height = static_cast<int>(std::lround((db + 60.0) / 60.0 * (kCellHeight / 2 - 5)));
            // Bars are 2 pixels wide at a 3-pixel pitch, so all 40 fit within the 128-pixel cell.
            const int x = x0 + 4 + (h - 1) * 3;
            for (int y = 0; y < height; ++y)
            {
                image.set(x, base - y, r, g, b);
                image.set(x + 1, base - y, r, g, b);
            }
        }
    }
    if (!waverom::writePng(path, image))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and a directory that already
    // exists is not an error.
    std::filesystem::create_directories(directory, error);
    if (error)
    {
        std::fprintf(stderr, "could not create %s: %s\n", directory.c_str(), error.message().c_str());
        return 1;
    }

    zulib::Waveforms waves;
    waves.loadFromMemory();

    int written = 0;
    for (int index = 0; index < zulib::kWaveformCount; ++index)
    {
        const zulib::Waveform& wave = waves[index];
        std::vector<float> signal;
        if (index < zulib::kCyclicWaveformCount)
        {
            for (int key : kZoneKeys)
            {
                const zulib::KeyZone& zone = wave.zones[static_cast<size_t>(key)];
                // The increment is the wanted pitch over the zone's root, so higher keys step
                // through the cycle faster. A zone with no root frequency gets an increment of 0
                // and holds its first sample.
                const double increment =
                    zone.rootFrequency > 0 ? noteFrequency(key) / zone.rootFrequency : 0.0;
                std::vector<float> tone;
                play(tone, zone, true, increment, 2 * kOutputRate, true);
                // Each zone's tone is scaled by 0.5 and appended after the previous one.
                for (float x : tone)
                    signal.push_back(0.5f * x);
            }
        }
        else
        {
            // Sampled waveforms are read from zone 68 at an increment of 1, which plays the data
            // at its own rate.
            const zulib::KeyZone& zone = wave.zones[68];
            // Loops play for at least two passes and two seconds; one-shots once.
            size_t count = zone.length;
            // For example, a 30 000-sample loop plays max(60 000, 100 000) = 100 000 samples.
            // Fades are applied only to loops.
            if (wave.loop)
                count = std::max<size_t>(2 * static_cast<size_t>(zone.length), 2 * kOutputRate);
            play(signal, zone, wave.loop, 1.0, count, wave.loop);
        }
        if (writeWav(directory + "/" + fileName(index), signal))
            ++written;
    }
    drawOverview(waves, directory + "/overview.png");
    std::printf("Wrote %d waveform files and overview.png to %s\n", written, directory.c_str());
    // Exits with 1 if any WAV failed to write. A failed overview only prints a message.
    return written == zulib::kWaveformCount ? 0 : 1;
}
