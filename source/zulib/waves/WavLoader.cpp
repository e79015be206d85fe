/*
 * Turns a RIFF/WAVE image held in memory into mono float samples, a sample rate and, optionally,
 * cue points with labels. load walks the top-level chunks once. It keeps pointers to the fmt and
 * data bodies, with a later chunk of the same kind replacing an earlier one, collects cue records
 * by id and, when cues are wanted, collects labels from LIST sub-chunks. Only after the walk does
 * it check the format, convert the samples, mix channels down and pair each cue with its label.
 * Most refusals log a reason before returning false.
 */
#include "zulib/waves/WavLoader.h"

#include "base/log.h"

#include <cstring>
#include <map>

namespace zulib
{
namespace
{

// Little-endian, as RIFF stores every number; readU32 and readU64 follow the same byte order.
uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t readU64(const uint8_t* p)
{
    return static_cast<uint64_t>(readU32(p)) | (static_cast<uint64_t>(readU32(p + 4)) << 32);
}

// Compares four bytes; callers must have those four bytes inside the image.
bool hasId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// A RIFF chunk of odd size is followed by one pad byte its size does not count; for example, 7
// gives 8.
size_t paddedToEven(size_t size)
{
    return size + (size & 1);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr size_t kChunkHeaderSize = 8;
// The fmt fields the reader uses end at bits-per-sample, which sits at offset 14.
constexpr size_t kFormatBodySize = 16;
// A cue record is six 32-bit fields: id, position, chunk id, chunk start, block start and sample
// offset.
constexpr size_t kCueRecordSize = 24;

// One record of the cue chunk, as far as the reader needs it.
struct CueRecord
{
    uint32_t position = 0;
    uint32_t sampleOffset = 0;
};

// Integer PCM of every width maps full scale to +-1; 8-bit data is unsigned.
bool convertSamples(std::vector<float>& samples, const uint8_t* data, size_t count, uint16_t bits,
                    uint16_t formatTag)
{
    samples.resize(count);
    switch (bits)
    {
    case 8:
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<float>(static_cast<int>(data[i]) - 128) * 0.0078125f;
        return true;
    case 16:
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<float>(static_cast<int16_t>(readU16(data + 2 * i))) * (1.0f / 32767.0f);
        return true;
    case 24:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = data + 3 * i;
            // Placing the three bytes at the top of a 32-bit word sign-extends them for free.
            const uint32_t word = (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                  (static_cast<uint32_t>(p[2]) << 24);
            // Scaled by 2^-31: bytes 00 00 80 make the word 0x80000000, which gives -1.0.
            samples[i] = static_cast<float>(static_cast<int32_t>(word)) * 0x1p-31f;
        }
        return true;
    case 32:
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t word = readU32(data + 4 * i);
            // The same 32-bit width holds either a float or an integer, so the format tag chooses
            // between them; memcpy reads the float's bits without breaking type aliasing.
            if (formatTag == kFormatFloat)
                std::memcpy(&samples[i], &word, sizeof(float));
            else
                samples[i] = static_cast<float>(static_cast<int32_t>(word)) * 0x1p-31f;
        }
        return true;
    case 64:
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t word = readU64(data + 8 * i);
            if (formatTag == kFormatFloat)
            {
                double value;
                std::memcpy(&value, &word, sizeof(double));
                samples[i] = static_cast<float>(value);
            }
            else
            {
                samples[i] = static_cast<float>(static_cast<double>(static_cast<int64_t>(word)) * 0x1p-63);
            }
        }
        return true;
    // Any other width, such as 12 or 20 bits, is refused without a log line.
    default:
        return false;
    }
}

void mixToMono(std::vector<float>& samples, size_t channels)
{
    // Any samples left over after the last whole frame are dropped.
    const size_t frames = samples.size() / channels;
    const float scale = 1.0f / static_cast<float>(channels);
    for (size_t f = 0; f < frames; ++f)
    {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c)
            sum += samples[f * channels + c];
        // Writing in place is safe: frame f writes index f and reads from f * channels on, so no
        // later frame's input has been overwritten yet. In stereo, frame 1 reads indices 2 and 3
        // and writes index 1.
        samples[f] = sum * scale;
    }
    samples.resize(frames);
}

} // namespace

bool WavLoader::load(std::vector<float>& samples, uint32_t& sampleRate, std::vector<CuePoint>* cues,
                     const uint8_t* image, size_t size)
{
    // Twelve bytes hold "RIFF", the size field and "WAVE".
    if (image == nullptr || size < 12 || !hasId(image, "RIFF") || !hasId(image + 8, "WAVE"))
        return false;
    // An image under 21 bytes has no room for a chunk after the header and is refused with the
    // same message as a missing data chunk; size is at least 12 here, so the subtraction cannot
    // wrap.
    if (size - 8 < 13)
    {
        LOG_LINE("Failed to find wave data in file");
        return false;
    }

    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    std::map<uint32_t, CueRecord> cueRecords; // by cue id, so they come out in ascending id order
    std::map<uint32_t, std::string> labels;

    // The RIFF size field is not trusted; every chunk must lie inside the image instead.
    for (size_t offset = 12; offset < size - 8;)
    {
        const uint8_t* header = image + offset;
        const size_t bodyStart = offset + kChunkHeaderSize;
        const size_t chunkSize = readU32(header + 4);
        // Compared against the bytes remaining after the header, so the sum cannot overflow;
        // bodyStart is at most size because offset < size - 8.
        if (chunkSize > size - bodyStart)
        {
            LOG_LINE("Chunk of " << chunkSize << " bytes at offset " << offset
                                 << " reaches past the end of the " << size << " byte image");
            return false;
        }
        const uint8_t* body = image + bodyStart;

        if (hasId(header, "fmt "))
        {
            // Needs the first 16 bytes to read bits per sample at offset 14.
            if (chunkSize < kFormatBodySize)
            {
                LOG_LINE("Format chunk of " << chunkSize << " bytes is shorter than " << kFormatBodySize
                                            << " bytes");
                return false;
            }
            format = body;
        }
        else if (hasId(header, "data"))
        {
            data = body;
            dataSize = chunkSize;
        }
        else if (hasId(header, "cue "))
        {
            if (chunkSize < 4)
            {
                LOG_LINE("Cue chunk of " << chunkSize << " bytes has no room for its cue count");
                return false;
            }
            const uint32_t count = readU32(body);
            // The limit is written as a division, so a huge count cannot overflow count * 24. A
            // 52-byte chunk has room for (52 - 4) / 24 = 2 records.
            if (count > (chunkSize - 4) / kCueRecordSize)
            {
                LOG_LINE("Cue count " << count << " does not fit in a cue chunk of " << chunkSize
                                      << " bytes");
                return false;
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint8_t* record = body + 4 + i * kCueRecordSize;
                const uint32_t id = readU32(record);
                // The first record with a given id wins; later ones are logged and skipped.
                if (cueRecords.count(id) != 0)
                {
                    LOG_LINE("Warning: duplicated cue point " << id << " found");
                    continue;
                }
                cueRecords[id] = CueRecord{readU32(record + 4), readU32(record + 20)};
            }
        }
        else if (cues != nullptr && (hasId(header, "LIST") || hasId(header, "list")))
        {
            const size_t listEnd = bodyStart + chunkSize;
            // Starts after the 4-byte list type and goes on while a whole sub-chunk header fits.
            // listEnd lies inside the image because of the chunk check above.
            for (size_t sub = bodyStart + 4; sub + kChunkHeaderSize <= listEnd;)
            {
                const uint8_t* subHeader = image + sub;
                const size_t subSize = readU32(subHeader + 4);
                if (subSize > listEnd - (sub + kChunkHeaderSize))
                {
                    LOG_LINE("List sub-chunk of " << subSize << " bytes at offset " << sub
                                                  << " reaches past the end of its list");
                    return false;
                }
                if (hasId(subHeader, "labl") || hasId(subHeader, "note"))
                {
                    if (subSize < 4)
                    {
                        LOG_LINE("Label sub-chunk of " << subSize << " bytes has no room for its cue id");
                        return false;
                    }
                    // The body of a labl or note sub-chunk starts with the 4-byte cue id, followed
                    // by the text.
                    const uint32_t id = readU32(subHeader + kChunkHeaderSize);
                    const char* text = reinterpret_cast<const char*>(subHeader + kChunkHeaderSize + 4);
                    size_t length = subSize - 4;
                    // Strips trailing NULs, so "Intro\0" becomes "Intro"; a label made only of
                    // NULs is ignored.
                    while (length > 0 && text[length - 1] == '\0')
                        --length;
                    if (length > 0)
                    {
                        std::string label(text, length);
                        // labl and note share one map, so the first text found for an id is kept,
                        // whichever kind it came from.
                        const auto known = labels.find(id);
                        if (known == labels.end())
                            labels.emplace(id, std::move(label));
                        else
                            LOG_LINE("Warning: duplicated cue label " << label << " found for cue id " << id);
                    }
                }
                // The pad byte is skipped here too, so sub-chunks stay on even offsets.
                sub += kChunkHeaderSize + paddedToEven(subSize);
            }
        }
        offset = bodyStart + paddedToEven(chunkSize);
    }

    if (data == nullptr)
    {
        LOG_LINE("Failed to find wave data in file");
        return false;
    }
    if (format == nullptr)
    {
        LOG_LINE("Failed to find format information in file");
        return false;
    }

    // The fmt fields used are format tag (offset 0), channels (2), sample rate (4) and bits per
    // sample (14).
    const uint16_t formatTag = readU16(format);
    const uint16_t channels = readU16(format + 2);
    const uint16_t bits = readU16(format + 14);
    // Any other format tag is refused without a log line.
    if (formatTag != kFormatPcm && formatTag != kFormatFloat)
        return false;
    if (channels == 0)
    {
        LOG_LINE("Format with 0 channels");
        return false;
    }
    // A zero here would divide by zero in the sample count below.
    if (bits == 0)
    {
        LOG_LINE("Format with 0 bits per sample");
        return false;
    }

    sampleRate = readU32(format + 4);
    // The count covers every interleaved sample: 1000 bytes at 16 bits give 500 samples, which is
    // 250 frames in stereo. count * bits / 8 never exceeds dataSize, so reads stay inside the data
    // chunk.
    if (!convertSamples(samples, data, dataSize * 8 / bits, bits, formatTag))
        return false;
    if (channels > 1)
        mixToMono(samples, channels);

    // *cues is cleared and refilled only when the image has cue records; otherwise it is left as
    // it was.
    if (cues != nullptr && !cueRecords.empty())
    {
        cues->clear();
        // Stereo 16-bit gives 4-byte frames. frameBytes cannot be 0 here, because convertSamples
        // accepted only widths of 8 bits or more and channels is at least 1.
        const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
        for (const auto& [id, record] : cueRecords)
        {
            uint32_t position = record.position;
            // Some writers leave the play-order position at 0 and give the place in the data chunk
            // only as a byte offset; a byte offset becomes a frame index of the mono signal.
            if (position == 0 && record.sampleOffset != 0)
                position = static_cast<uint32_t>(record.sampleOffset / frameBytes);
            const auto label = labels.find(id);
            // Cues come out in ascending id order; a cue without a label gets an empty string.
            cues->push_back(CuePoint{position, label == labels.end() ? std::string() : label->second});
        }
    }
    return true;
}

} // namespace zulib
