// Renders the factory singles for listening: one WAV file per bank, every single in bank order
// playing a middle C, then a C major chord, each followed by its release. Run by
// `orvo-banks-listen <directory> [bank]`; the files are written as bank00.wav ... bank11.wav.

#include "base/log.h"
#include "zulib/engine/Engine.h"
#include "zulib/engine/IEngineListener.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int kRate = 49920;
constexpr int kBlock = 256;

void put(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 16-bit mono PCM: the engine's two channels are equal while nothing pans.
bool writeWav(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put(out, 36 + dataSize, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, kRate, 4);
    put(out, kRate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, dataSize, 4);
    for (float v : samples)
    {
        const float clamped = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
        put(out, static_cast<uint32_t>(static_cast<int16_t>(clamped * 32767.0f)) & 0xFFFF, 2);
    }
    return static_cast<bool>(out);
}

// Renders `seconds` with the events at the start of the first block.
void render(zulib::Engine& engine, double seconds, const std::vector<zulib::MidiEvent>& events,
            std::vector<float>& samples)
{
    std::vector<float> l(kBlock), r(kBlock);
    float* outputs[2] = {l.data(), r.data()};
    const int blocks = static_cast<int>(seconds * kRate / kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        engine.process(outputs, kBlock, b == 0 ? events : std::vector<zulib::MidiEvent>{});
        samples.insert(samples.end(), l.begin(), l.end());
    }
}

zulib::MidiEvent note(uint8_t status, uint8_t key, uint8_t velocity)
{
    zulib::MidiEvent event;
    event.status = status;
    event.data1 = key;
    event.data2 = velocity;
    return event;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: orvo-banks-listen <directory> [bank]\n");
        return 2;
    }
    base::setLogSink([](void*, std::string_view) {}, nullptr); // quiet the program switches
    zulib::SilentEngineListener listener;
    zulib::Engine engine(listener);
    engine.setHostSampleRate(static_cast<float>(kRate));
    const int firstBank = argc > 2 ? std::atoi(argv[2]) : 0;
    const int lastBank = argc > 2 ? firstBank : 11;
    for (int bank = firstBank; bank <= lastBank; ++bank)
    {
        std::vector<float> samples;
        for (uint32_t position = 0; position < 64; ++position)
        {
            engine.stopAllVoices();
            engine.setSingle(static_cast<uint32_t>(bank) * 64 + position);
            render(engine, 0.7, {note(0x90, 60, 100)}, samples);
            render(engine, 0.5, {note(0x80, 60, 0)}, samples);
            render(engine, 1.0, {note(0x90, 48, 90), note(0x90, 64, 90), note(0x90, 67, 90)}, samples);
            render(engine, 0.6, {note(0x80, 48, 0), note(0x80, 64, 0), note(0x80, 67, 0)}, samples);
        }
        char file[32];
        std::snprintf(file, sizeof(file), "/bank%02d.wav", bank);
        if (!writeWav(argv[1] + std::string(file), samples))
            return 1;
    }
    return 0;
}
