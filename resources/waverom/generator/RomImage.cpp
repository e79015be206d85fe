#include "RomImage.h"

#include "CyclicWaves.h"
#include "SampledSounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace waverom
{
namespace
{

// One sampled region: its length, the wave descriptors of its cue, and its sound.
struct Region
{
    size_t length;
    const char* label;
    std::function<Signal(size_t)> make;
};

// Regions whose material is also played backwards open with this much silence, so that the
// reversed waveform ends in silence.
constexpr size_t kLeadIn = 64;

// The order is part of the sound: the omnibus loops (243..250) play runs of neighbouring regions
// as one loop, so neighbours are grouped into rhythmic or timbral medleys whose lengths add up to
// powers of two.
std::vector<Region> sampledRegions()
{
    return {
        // Keyboards: the omnibus loop alternates the acoustic and the electric grand.
        {32768, "w225 w245L2", piano},
        {32768, "w226", electricGrand},
        // A drum pattern, one hit per region: bass drum, hat, rim, snare, tight snare, electronic snare.
        {8192, "w205 w243L6", bassDrum},
        {4096, "w211 w254A", hiHat},
        {4096, "w209", rimShot},
        {8192, "w206 w240 w251R", [](size_t n) { return acousticSnare(n, kLeadIn); }},
        {4096, "w207", tightSnare},
        {4096, "w208", electronicSnare},
        // Tom, muted fuzz chug and ride.
        {8192, "w210 w252R w244L3", [](size_t n) { return acousticTom(n, kLeadIn); }},
        {8192, "w215", fuzzMute},
        {16384, "w213", rideCymbal},
        {32768, "w212 w255A", crashCymbal},
        // Guitars.
        {16384, "w214 w246L4", stratGuitar},
        {16384, "w216", nylonGuitar},
        {16384, "w217 w241 w253R", [](size_t n) { return folkGuitar(n, kLeadIn); }},
        {16384, "w218", guitarHarmonic},
        // Basses and pizzicato.
        {16384, "w219 w242 w247L3", pullBass},
        {8192, "w220", bassHarmonic},
        {8192, "w224", pizzicato},
        // Strings: attack, sustain and a whole bowed note.
        {4096, "w222 w248L3", stringAttack},
        {16384, "w223 w235", stringSustain},
        {12288, "w221", bowedString},
        // Trumpet and voice.
        {16384, "w228 w249L2", trumpet},
        {16384, "w233 w238", voiceChoir},
        // Winds and noises.
        {4096, "w229 w250L6", shakuhachiAttack},
        {16384, "w230 w236", shakuhachiSustain},
        {4096, "w231", panFluteAttack},
        {16384, "w232 w237", panFluteSustain},
        {8192, "w227 w256A", pianoNoise},
        {16384, "w234 w239", whiteNoise},
    };
}

uint8_t toUnsigned(double x)
{
    const long code = std::lround(x * 128.0);
    return static_cast<uint8_t>(std::clamp(code, -128L, 127L) + 128);
}

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putId(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

void putChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body)
{
    putId(out, id);
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}

// A labl or note sub-chunk: cue id and zero-terminated text.
std::vector<uint8_t> textBody(uint32_t id, const std::string& text)
{
    std::vector<uint8_t> body;
    put32(body, id);
    for (char c : text)
        body.push_back(static_cast<uint8_t>(c));
    body.push_back(0);
    return body;
}

} // namespace

RomContent buildRomContent()
{
    RomContent content;
    content.samples.reserve(kDataSamples);
    for (const Region& region : sampledRegions())
    {
        content.cues.push_back({static_cast<uint32_t>(content.samples.size()), region.label});
        const Signal signal = region.make(region.length);
        for (double x : signal)
            content.samples.push_back(toUnsigned(x));
    }
    for (int number = 1; number <= kCyclicCount; ++number)
    {
        const uint32_t id = static_cast<uint32_t>(content.cues.size() + 1);
        content.cues.push_back(
            {static_cast<uint32_t>(content.samples.size()), "Marker " + std::to_string(id)});
        for (const HalfCycle& half : cyclicHalfCycles(number))
            for (double x : half)
                content.samples.push_back(toUnsigned(x));
    }
    // The closing cue; the samples after it are silence and belong to no waveform.
    const uint32_t id = static_cast<uint32_t>(content.cues.size() + 1);
    content.cues.push_back({static_cast<uint32_t>(content.samples.size()), "Marker " + std::to_string(id)});
    content.samples.resize(kDataSamples, 128);
    return content;
}

std::vector<uint8_t> riffImage(const RomContent& content)
{
    std::vector<uint8_t> out;
    putId(out, "RIFF");
    put32(out, 0); // patched below
    putId(out, "WAVE");

    std::vector<uint8_t> format;
    put16(format, 1);          // integer PCM
    put16(format, 1);          // mono
    put32(format, kImageRate); // sample rate
    put32(format, kImageRate); // bytes per second
    put16(format, 1);          // block align
    put16(format, 8);          // bits per sample
    putChunk(out, "fmt ", format);

    putChunk(out, "data", content.samples);

    std::vector<uint8_t> cue;
    put32(cue, static_cast<uint32_t>(content.cues.size()));
    for (size_t i = 0; i < content.cues.size(); ++i)
    {
        put32(cue, static_cast<uint32_t>(i + 1)); // cue id
        put32(cue, content.cues[i].position);     // play-order position
        putId(cue, "data");                       // chunk the cue refers to
        put32(cue, 0);                            // chunk start
        put32(cue, 0);                            // block start
        put32(cue, content.cues[i].position);     // sample offset
    }
    putChunk(out, "cue ", cue);

    std::vector<uint8_t> list;
    putId(list, "adtl");
    for (size_t i = 0; i < content.cues.size(); ++i)
    {
        const uint32_t id = static_cast<uint32_t>(i + 1);
        putChunk(list, "labl", textBody(id, content.cues[i].label));
        putChunk(list, "note", textBody(id, ""));
    }
    putChunk(out, "LIST", list);

    // Metadata for sample editors; readers of the ROM skip it.
    const std::string metadata = "<?xml version=\"1.0\"?><orvo:waverom xmlns:orvo=\"urn:orvo\" "
                                 "generator=\"orvo-waverom-generator\" waveforms=\"256\"/>";
    putChunk(out, "_PMX", std::vector<uint8_t>(metadata.begin(), metadata.end()));

    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((riffSize >> (8 * i)) & 0xFF);
    return out;
}

} // namespace waverom
