/*
 * Reads and writes stereo WAV files of 32-bit float samples as two separate channel vectors.
 * readFloatWav walks the RIFF chunks, accepts a data chunk only after a fmt chunk that says float,
 * two channels and 32 bits, and splits the interleaved frames. writeFloatWav writes a fixed
 * 44-byte header followed by left and right samples interleaved. The le and put helpers handle the
 * little-endian fields.
 */
#include "FloatWav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace win32test
{
namespace
{
constexpr uint16_t kIeeeFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

uint32_t le32(const uint8_t* p)
{
    // The last byte is cast before its shift so that bit 31 is set on an unsigned value, not on a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}
} // namespace

bool readFloatWav(const std::string& path, StereoFloat& out)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    // Every chunk has a four-character id and a 4-byte size; the walk stops once fewer than 8
    // bytes remain.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = le32(chunk + 4);
        if (at + 8 + size > bytes.size())
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            const uint16_t tag = le16(chunk + 8);
            // Format tag 3 or 0xFFFE, 2 channels and 32 bits are accepted; the sample rate is read
            // even when the format is refused.
            format =
                (tag == kIeeeFloat || tag == kExtensible) && le16(chunk + 10) == 2 && le16(chunk + 22) == 32;
            out.sampleRate = static_cast<int>(le32(chunk + 12));
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!format)
                return false;
            // Each frame is 8 bytes, left then right: a size of 4096 gives 512 frames, and a
            // trailing partial frame is dropped.
            const size_t frames = size / 8;
            out.left.resize(frames);
            out.right.resize(frames);
            for (size_t i = 0; i < frames; ++i)
            {
                std::memcpy(&out.left[i], chunk + 8 + 8 * i, 4);
                std::memcpy(&out.right[i], chunk + 12 + 8 * i, 4);
            }
            return true;
        }
        // Odd-sized chunks carry one pad byte: a 5-byte chunk moves the walk on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

bool writeFloatWav(const std::string& path, const StereoFloat& sound)
{
    // The frame count comes from the left channel alone, so the right channel must hold at least
    // as many samples.
    const uint32_t dataBytes = static_cast<uint32_t>(sound.left.size() * 8);
    std::string header = "RIFF";
    // 36 counts "WAVE" (4), the fmt chunk with its header (24) and the data chunk's header (8).
    put32(header, 36 + dataBytes);
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, kIeeeFloat);
    put16(header, 2);
    put32(header, static_cast<uint32_t>(sound.sampleRate));
    // Byte rate is rate times 8 and block align 8, the bytes in one stereo float frame.
    put32(header, static_cast<uint32_t>(sound.sampleRate) * 8);
    put16(header, 8);
    put16(header, 32);
    header += "data";
    put32(header, dataBytes);
    std::ofstream file(path, std::ios::binary);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    for (size_t i = 0; i < sound.left.size(); ++i)
    {
        file.write(reinterpret_cast<const char*>(&sound.left[i]), 4);
        file.write(reinterpret_cast<const char*>(&sound.right[i]), 4);
    }
    // True only if the file opened and every write succeeded.
    return static_cast<bool>(file);
}

} // namespace win32test
