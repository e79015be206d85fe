/*
 * Tests fill the builder by chaining region and cue calls, which append unsigned sample bytes and
 * cue records placed at the current sample count; build then serialises everything in one pass.
 * The output is a RIFF header, a 16-byte PCM format chunk, the data chunk and, when any cue
 * exists, a cue chunk plus a LIST adtl chunk with one labl per cue under the same id. The RIFF
 * size is patched in last, once the total length is known.
 */
#pragma once
// Builds small RIFF WAVE images in the wave ROM layout (8-bit mono PCM, cue points with labels)
// for the loader's tests.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

struct RomImageBuilder
{
    uint32_t rate = 50000;
    std::vector<uint8_t> samples; // unsigned 8-bit
    struct Cue
    {
        uint32_t position;
        std::string label;
    };
    std::vector<Cue> cues;

    // Appends a region of `length` samples whose values count up from `first` (as signed codes),
    // with a cue at its start.
    RomImageBuilder& region(uint32_t length, const std::string& label, int first = 1)
    {
        cues.push_back({static_cast<uint32_t>(samples.size()), label});
        // Values wrap every 100 above the 128 midpoint: first 1 with length 3 gives bytes 129, 130
        // and 131, the signed codes 1, 2 and 3.
        for (uint32_t i = 0; i < length; ++i)
            samples.push_back(static_cast<uint8_t>(128 + ((first + static_cast<int>(i)) % 100)));
        return *this;
    }
    // A cue without a region after it (the closing cue).
    RomImageBuilder& cue(const std::string& label = "end")
    {
        cues.push_back({static_cast<uint32_t>(samples.size()), label});
        return *this;
    }

    std::vector<uint8_t> build() const
    {
        std::vector<uint8_t> out;
        text(out, "RIFF");
        u32(out, 0);
        text(out, "WAVE");
        text(out, "fmt ");
        u32(out, 16);
        u16(out, 1);
        u16(out, 1);
        u32(out, rate);
        // The byte rate equals the sample rate because a mono 8-bit frame is one byte, which also
        // gives block align 1.
        u32(out, rate);
        u16(out, 1);
        u16(out, 8);
        text(out, "data");
        u32(out, static_cast<uint32_t>(samples.size()));
        out.insert(out.end(), samples.begin(), samples.end());
        // RIFF chunks are padded to an even length, and the pad byte is not counted in the data
        // size.
        if (samples.size() & 1)
            out.push_back(0);
        if (!cues.empty())
        {
            text(out, "cue ");
            // Each cue record is six 32-bit fields, 24 bytes: an id counting from 1, the position,
            // the data chunk id, two zero offsets, and the sample offset, which repeats the
            // position.
            u32(out, static_cast<uint32_t>(4 + 24 * cues.size()));
            u32(out, static_cast<uint32_t>(cues.size()));
            for (size_t i = 0; i < cues.size(); ++i)
            {
                u32(out, static_cast<uint32_t>(i + 1));
                u32(out, cues[i].position);
                text(out, "data");
                u32(out, 0);
                u32(out, 0);
                u32(out, cues[i].position);
            }
            std::vector<uint8_t> list;
            text(list, "adtl");
            for (size_t i = 0; i < cues.size(); ++i)
            {
                const std::string& label = cues[i].label;
                text(list, "labl");
                // The size counts the cue id plus the label and its terminating zero, but not the
                // pad byte that may follow.
                u32(list, static_cast<uint32_t>(4 + label.size() + 1));
                u32(list, static_cast<uint32_t>(i + 1));
                for (char c : label)
                    list.push_back(static_cast<uint8_t>(c));
                list.push_back(0);
                if (list.size() & 1)
                    list.push_back(0);
            }
            text(out, "LIST");
            u32(out, static_cast<uint32_t>(list.size()));
            out.insert(out.end(), list.begin(), list.end());
        }
        // The RIFF size excludes the 8 bytes of its own id and size field, and is written
        // little-endian into bytes 4 to 7.
        const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
        return out;
    }

private:
    static void text(std::vector<uint8_t>& out, const char* id)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(id[i]));
    }
    static void u16(std::vector<uint8_t>& out, uint32_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void u32(std::vector<uint8_t>& out, uint32_t v)
    {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    }
};

} // namespace testsupport
