/*
 * Exercises WavLoader::load on RIFF WAVE images built in memory from small chunk helpers, and on
 * files generated by the sox command-line tool. The load helper runs it inside a LogCapture and
 * collects samples, rate, cues and logged messages. It also checks that every log line comes from
 * WavLoader::load, so tests can compare exact message lists. The tests cover sample conversion for
 * each width, channel averaging, chunk order and padding, cue points with labels and duplicates,
 * byte-offset cues, and the single log line, or none, that each broken image produces.
 */
#include "zulib/waves/WavLoader.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using zulib::CuePoint;
using zulib::WavLoader;

namespace
{

using Bytes = std::vector<uint8_t>;

// Little-endian, as RIFF requires: low byte first.
void putU16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(Bytes& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// One chunk with the size field given explicitly (to build lying sizes) and its pad byte.
Bytes chunkWithSize(const std::string& id, const Bytes& body, uint32_t sizeField)
{
    Bytes out;
    putText(out, id);
    putU32(out, sizeField);
    out.insert(out.end(), body.begin(), body.end());
    // Padding follows the real body length, not sizeField, so a lying size field does not shift
    // the bytes that follow.
    if (body.size() % 2 != 0)
        out.push_back(0);
    return out;
}

Bytes chunk(const std::string& id, const Bytes& body)
{
    return chunkWithSize(id, body, static_cast<uint32_t>(body.size()));
}

Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes out;
    putU16(out, tag);
    putU16(out, channels);
    putU32(out, rate);
    // Byte rate and block align use whole bytes per sample; bits / 8u truncates, so 12 bits counts
    // as one byte.
    putU32(out, rate * channels * (bits / 8u));
    putU16(out, static_cast<uint16_t>(channels * (bits / 8u)));
    putU16(out, bits);
    return out;
}

struct Cue
{
    uint32_t id;
    uint32_t position;
    uint32_t sampleOffset = 0;
};

Bytes cueBody(const std::vector<Cue>& cues)
{
    Bytes out;
    // The count comes first, then one 24-byte record per cue. The last field is the byte offset
    // into the data chunk, which the byte-offset test uses.
    putU32(out, static_cast<uint32_t>(cues.size()));
    for (const Cue& cue : cues)
    {
        putU32(out, cue.id);
        putU32(out, cue.position);
        putText(out, "data");
        putU32(out, 0);
        putU32(out, 0);
        putU32(out, cue.sampleOffset);
    }
    return out;
}

// A labl or note sub-chunk: cue id then the text with its terminating zero.
Bytes labelChunk(const std::string& id, uint32_t cueId, const std::string& text)
{
    Bytes body;
    putU32(body, cueId);
    putText(body, text);
    body.push_back(0);
    return chunk(id, body);
}

Bytes listBody(const std::vector<Bytes>& subChunks)
{
    Bytes out;
    // The list type comes first, followed by the sub-chunks as already built, each with its own
    // padding.
    putText(out, "adtl");
    for (const Bytes& sub : subChunks)
        out.insert(out.end(), sub.begin(), sub.end());
    return out;
}

Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body;
    putText(body, "WAVE");
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    // Every chunk is already padded, so the body is even and the RIFF chunk gets no pad byte.
    return chunkWithSize("RIFF", body, static_cast<uint32_t>(body.size()));
}

const Bytes kEightBitData = {0x00, 0x40, 0x80, 0xC0, 0xFF};
// Unsigned 8-bit data maps as (v - 128) / 128: 0x00 gives -1, 0x40 gives -0.5, and 0xFF gives
// 127/128 = 0.9921875, so positive full scale never quite reaches 1.
const std::vector<float> kEightBitSamples = {-1.0f, -0.5f, 0.0f, 0.5f, 0.9921875f};

Bytes eightBitImage(const std::vector<Bytes>& extraChunks)
{
    // The 12-byte header plus the 24-byte format chunk put the data chunk at offset 36. Its 5
    // bytes and a pad byte bring the image to 50 bytes before any extra chunks.
    std::vector<Bytes> chunks = {chunk("fmt ", fmtBody(1, 1, 50000, 8)), chunk("data", kEightBitData)};
    chunks.insert(chunks.end(), extraChunks.begin(), extraChunks.end());
    return riff(chunks);
}

struct Loaded
{
    bool ok = false;
    std::vector<float> samples;
    uint32_t rate = 0;
    std::vector<CuePoint> cues;
    std::vector<std::string> messages;
};

Loaded load(const Bytes& image, bool withCues = true)
{
    testsupport::LogCapture capture;
    Loaded result;
    // Passing nullptr instead of the cue vector makes the loader skip cues.
    result.ok = WavLoader::load(result.samples, result.rate, withCues ? &result.cues : nullptr, image.data(),
                                image.size());
    result.messages = capture.messages();
    // Every captured line must come from the loader itself, so messages holds nothing logged
    // elsewhere.
    for (size_t i = 0; i < capture.lines().size(); ++i)
        EXPECT_EQ(capture.function(i), "zulib::WavLoader::load");
    return result;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<float> readFloats(const std::string& path)
{
    const Bytes bytes = readFile(path);
    // Only whole floats are kept, so a trailing partial float is dropped; the bytes are copied in
    // host order.
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// Files written by the tests live in the build tree, wherever the test binary is started from.
std::string scratch(const std::string& name)
{
    // The base directory comes from a compile definition, and create_directories does nothing when
    // it already exists.
    const std::filesystem::path dir = std::filesystem::path(ORVO_BINARY_DIR) / "test-scratch";
    std::filesystem::create_directories(dir);
    return (dir / ("wavloader_" + name)).string();
}

void runTool(const std::string& command)
{
    // A non-zero exit status, such as when sox is not installed, fails the test.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace

// Files written by sox, checked against sox's own decoding of the same file to mono floats.
TEST(WavLoader, ReadsFilesWrittenBySox)
{
    struct Case
    {
        const char* name;
        const char* encoding; // sox output options
        uint32_t rate;
        size_t frames;
        float tolerance; // sox scales 16-bit data by 1/32768, the loader by 1/32767
    };
    // Each file lasts 0.01 s, so the frame count is a hundredth of the rate: 44100 gives 441.
    // wavpcm keeps a plain PCM header where sox would otherwise write the extensible form.
    const Case cases[] = {
        {"pcm16_stereo", "-c 2 -b 16 -e signed-integer -t wav", 44100, 441, 1e-4f},
        {"pcm24_mono", "-c 1 -b 24 -e signed-integer -t wavpcm", 48000, 480, 1e-6f},
        {"float32_mono", "-c 1 -b 32 -e floating-point -t wav", 22050, 220, 0.0f},
        {"pcm8_mono", "-c 1 -b 8 -e unsigned-integer -t wav", 50000, 500, 0.0f},
        {"pcm16_three_channels", "-c 3 -b 16 -e signed-integer -t wavpcm", 8000, 80, 1e-4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string wav = scratch(std::string(c.name) + ".wav");
        const std::string reference = scratch(std::string(c.name) + ".f32");
        runTool("sox -n -r " + std::to_string(c.rate) + " " + c.encoding + " " + wav +
                " synth 0.01 sine 440 sine 660 square 110");
        // sox mixes the file down to one channel of raw floats, the reference the loader's
        // averaged output is compared against.
        runTool("sox " + wav + " -t f32 -c 1 " + reference);

        const Loaded loaded = load(readFile(wav));
        ASSERT_TRUE(loaded.ok);
        // sox output carries no cue chunk, and a clean file logs nothing.
        EXPECT_TRUE(loaded.messages.empty());
        EXPECT_EQ(loaded.rate, c.rate);
        EXPECT_TRUE(loaded.cues.empty());
        const std::vector<float> expected = readFloats(reference);
        ASSERT_EQ(expected.size(), c.frames);
        ASSERT_EQ(loaded.samples.size(), c.frames);
        float peak = 0;
        for (size_t i = 0; i < c.frames; ++i)
        {
            ASSERT_NEAR(loaded.samples[i], expected[i], c.tolerance) << "frame " << i;
            peak = std::max(peak, std::fabs(loaded.samples[i]));
        }
        EXPECT_GT(peak, 0.3f); // the signal is really there, not silence on both sides
    }
}

// sox writes 24-bit data as WAVE_FORMAT_EXTENSIBLE unless told otherwise; only plain PCM and
// float tags are read, and other tags are refused without a log line.
TEST(WavLoader, RefusesExtensibleFormatSilently)
{
    const std::string wav = scratch("extensible.wav");
    runTool("sox -n -r 8000 -c 1 -b 24 -e signed-integer -t wav " + wav + " synth 0.01 sine 440");
    const Loaded loaded = load(readFile(wav));
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.messages.empty());
}

TEST(WavLoader, ConvertsEveryWidthToFullScale)
{
    struct Case
    {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        Bytes data;
        std::vector<float> expected;
    };
    // Writes the low width bytes of each value, little-endian, so 0x800000 with width 3 is the
    // most negative 24-bit code.
    auto le = [](std::initializer_list<uint64_t> values, int width)
    {
        Bytes out;
        for (uint64_t v : values)
            for (int b = 0; b < width; ++b)
                out.push_back(static_cast<uint8_t>(v >> (8 * b)));
        return out;
    };
    auto doubleBytes = [](std::initializer_list<double> values)
    {
        Bytes out;
        for (double v : values)
        {
            uint8_t raw[8];
            // Copies the host's byte image of each double.
            std::memcpy(raw, &v, 8);
            out.insert(out.end(), raw, raw + 8);
        }
        return out;
    };
    // Integer widths scale differently. 16-bit divides by 32767, so 0x8001 is -1 and 0x4000 is
    // 16384/32767. 24-bit uses 2^-23, so 0x800000 is -1 and 0xFFFFFF is -2^-23. Float data passes
    // through unclipped, even 2.0.
    const Case cases[] = {
        {"8-bit unsigned", 1, 8, kEightBitData, kEightBitSamples},
        {"16-bit", 1, 16, le({0x7FFF, 0x8001, 0, 0x4000}, 2), {1.0f, -1.0f, 0.0f, 16384.0f / 32767.0f}},
        {"24-bit",
         1,
         24,
         le({0x7FFFFF, 0x800000, 0x400000, 0xFFFFFF}, 3),
         {0x7FFFFFp-23f, -1.0f, 0.5f, -0x1p-23f}},
        {"32-bit integer", 1, 32, le({0x7FFFFFFF, 0x80000000, 0xC0000000}, 4), {1.0f, -1.0f, -0.5f}},
        {"32-bit float", 3, 32, le({0x3F000000, 0xBF800000, 0x40000000}, 4), {0.5f, -1.0f, 2.0f}},
        {"64-bit integer",
         1,
         64,
         le({0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0x4000000000000000}, 8),
         {1.0f, -1.0f, 0.5f}},
        {"64-bit float", 3, 64, doubleBytes({0.25, -0.75, 1.0}), {0.25f, -0.75f, 1.0f}},
        // The tag is consulted for 32 and 64 bits only: "float" 16-bit data reads as integers.
        {"16-bit with float tag", 3, 16, le({0x7FFF}, 2), {1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Loaded loaded =
            load(riff({chunk("fmt ", fmtBody(c.tag, 1, 50000, c.bits)), chunk("data", c.data)}));
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.rate, 50000u);
        ASSERT_EQ(loaded.samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(loaded.samples[i], c.expected[i]) << "sample " << i;
    }
}

TEST(WavLoader, MixesChannelsDownByAverage)
{
    // Three channels, two whole frames and one partial frame that is dropped.
    const Bytes data = {0xFF, 0x80, 0x00, 0xC0, 0xC0, 0xC0, 0x40, 0x40};
    // Frame 0 holds 0xFF, 0x80 and 0x00, that is 127/128, 0 and -1. Frame 1 is three 0xC0 bytes,
    // averaging 0.5. The last two bytes do not fill a frame.
    const Loaded loaded = load(riff({chunk("fmt ", fmtBody(1, 3, 50000, 8)), chunk("data", data)}));
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.samples.size(), 2u);
    EXPECT_FLOAT_EQ(loaded.samples[0], (0.9921875f + 0.0f - 1.0f) / 3.0f);
    EXPECT_FLOAT_EQ(loaded.samples[1], 0.5f);
}

TEST(WavLoader, ChunkOrderAndPaddingDoNotMatter)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 1, 50000, 8));
    const Bytes data = chunk("data", kEightBitData); // odd size: one pad byte follows
    const Bytes junk = chunk("JUNK", {1, 2, 3});     // odd size too
    // One cue, id 1 at position 3, which every image must yield whatever the chunk order.
    const Bytes cues = chunk("cue ", cueBody({{1, 3}}));
    // The lower-case list holds only a note and is read without any message.
    const std::vector<std::pair<const char*, Bytes>> images = {
        {"format first", riff({fmt, data, cues})},
        {"data before format", riff({data, fmt, cues})},
        {"odd chunks between", riff({junk, data, junk, fmt, junk, cues, junk})},
        {"lower-case list", riff({fmt, data, cues, chunk("list", listBody({labelChunk("note", 1, "n")}))})},
    };
    for (const auto& [name, image] : images)
    {
        SCOPED_TRACE(name);
        const Loaded loaded = load(image);
        ASSERT_TRUE(loaded.ok);
        EXPECT_TRUE(loaded.messages.empty());
        EXPECT_EQ(loaded.samples, kEightBitSamples);
        ASSERT_EQ(loaded.cues.size(), 1u);
        EXPECT_EQ(loaded.cues[0].position, 3u);
    }
}

TEST(WavLoader, ReadsCuesWithLabelsInIdOrder)
{
    // Cue ids 7, 2 and 5 at positions 4, 0 and 2 come out sorted by id. labl and note sub-chunks
    // both give labels, while ltxt is skipped. A label for the unknown cue 99 is dropped, and the
    // unknown _PMX chunk is passed over.
    const Bytes image = eightBitImage({
        chunk("cue ", cueBody({{7, 4}, {2, 0}, {5, 2}})),
        chunk("LIST", listBody({labelChunk("labl", 2, "w225 w245L2"), labelChunk("note", 2, ""),
                                labelChunk("ltxt", 5, "skipped"), labelChunk("note", 7, "Marker 33"),
                                labelChunk("labl", 99, "no such cue")})),
        chunk("_PMX", {'<', 'x', '/', '>', 0}),
    });
    const Loaded loaded = load(image);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.messages.empty()); // empty note texts do not count as labels
    ASSERT_EQ(loaded.cues.size(), 3u);
    EXPECT_EQ(loaded.cues[0].position, 0u);
    EXPECT_EQ(loaded.cues[0].label, "w225 w245L2");
    EXPECT_EQ(loaded.cues[1].position, 2u);
    // Id 5 had only an ltxt sub-chunk, so its label stays empty.
    EXPECT_EQ(loaded.cues[1].label, "");
    EXPECT_EQ(loaded.cues[2].position, 4u);
    EXPECT_EQ(loaded.cues[2].label, "Marker 33");

    // Without a cue vector the labels are not even looked at.
    const Loaded withoutCues = load(image, false);
    // With cues skipped, the samples still load as usual.
    EXPECT_TRUE(withoutCues.ok);
    EXPECT_EQ(withoutCues.samples, kEightBitSamples);
}

TEST(WavLoader, DuplicateCuesAndLabelsWarnAndKeepTheFirst)
{
    // Id 1 appears twice, at positions 1 and 4, and has two labl sub-chunks. Each duplicate costs
    // one warning, and the first value wins.
    const Bytes image = eightBitImage({
        chunk("cue ", cueBody({{1, 1}, {2, 2}, {1, 4}})),
        chunk("LIST", listBody({labelChunk("labl", 1, "first"), labelChunk("labl", 1, "second"),
                                labelChunk("note", 2, "two")})),
    });
    const Loaded loaded = load(image);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.messages,
              (std::vector<std::string>{"Warning: duplicated cue point 1 found",
                                        "Warning: duplicated cue label second found for cue id 1"}));
    ASSERT_EQ(loaded.cues.size(), 2u);
    EXPECT_EQ(loaded.cues[0].position, 1u);
    EXPECT_EQ(loaded.cues[0].label, "first");
    EXPECT_EQ(loaded.cues[1].label, "two");
}

TEST(WavLoader, CueVectorIsLeftAloneWithoutCueRecords)
{
    std::vector<float> samples;
    uint32_t rate = 0;
    std::vector<CuePoint> cues = {{9, "kept"}};
    // Neither an image without a cue chunk nor one whose cue count is zero touches a vector passed
    // in.
    for (const Bytes& image : {eightBitImage({}), eightBitImage({chunk("cue ", cueBody({}))})})
    {
        ASSERT_TRUE(WavLoader::load(samples, rate, &cues, image.data(), image.size()));
        ASSERT_EQ(cues.size(), 1u);
        EXPECT_EQ(cues[0].label, "kept");
    }
}

// A record that gives its place only as a byte offset into the data chunk gets the frame index
// of that byte; a record with a position keeps it.
TEST(WavLoader, CueWithOnlyAByteOffsetBecomesAFrameIndex)
{
    const Bytes data(40, 0x00); // 16-bit stereo: 4 bytes per frame, 10 frames
    const Bytes image = riff({chunk("fmt ", fmtBody(1, 2, 50000, 16)), chunk("data", data),
                              chunk("cue ", cueBody({{1, 0, 0}, {2, 0, 12}, {3, 5, 12}}))});
    const Loaded loaded = load(image);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.samples.size(), 10u);
    ASSERT_EQ(loaded.cues.size(), 3u);
    EXPECT_EQ(loaded.cues[0].position, 0u);
    EXPECT_EQ(loaded.cues[1].position, 3u);
    EXPECT_EQ(loaded.cues[2].position, 5u);
}

TEST(WavLoader, RefusesBrokenImagesWithOneLine)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 1, 50000, 8));
    const Bytes data = chunk("data", kEightBitData);
    // Cuts bytes off the end without fixing any size field, so the last chunk claims more than the
    // image holds.
    auto truncated = [](Bytes image, size_t cut)
    {
        image.resize(image.size() - cut);
        return image;
    };
    // A labl header with any chosen size but only two body bytes. Appended to eightBitImage, the
    // first sub-chunk of the list starts at 50 + 8 + 4 = 62.
    auto labelWithSize = [](uint32_t size)
    {
        Bytes sub;
        putText(sub, "labl");
        putU32(sub, size);
        putU16(sub, 0);
        return sub;
    };
    struct Case
    {
        const char* name;
        Bytes image;
        std::vector<std::string> expected; // empty: refused without a line
    };
    // Message offsets count from the image start: eightBitImage's data chunk sits at 36, and cut
    // by 2 the image is 48 bytes. With the JUNK chunk after the format chunk the image is 60
    // bytes. Bad RIFF or WAVE ids, unknown tags and unsupported widths are refused with no line.
    const Case cases[] = {
        {"not RIFF",
         []
         {
             Bytes b = eightBitImage({});
             b[0] = 'X';
             return b;
         }(),
         {}},
        {"not WAVE",
         []
         {
             Bytes b = eightBitImage({});
             b[8] = 'X';
             return b;
         }(),
         {}},
        {"only a header", riff({}), {"Failed to find wave data in file"}},
        {"too small for any chunk", riff({chunk("JUNK", {})}), {"Failed to find wave data in file"}},
        {"no data chunk", riff({fmt, chunk("JUNK", {1, 2})}), {"Failed to find wave data in file"}},
        {"no format chunk", riff({data}), {"Failed to find format information in file"}},
        {"unknown format tag", riff({chunk("fmt ", fmtBody(2, 1, 50000, 8)), data}), {}},
        {"unsupported width", riff({chunk("fmt ", fmtBody(1, 1, 50000, 12)), data}), {}},
        {"data chunk past the end",
         truncated(eightBitImage({}), 2),
         {"Chunk of 5 bytes at offset 36 reaches past the end of the 48 byte image"}},
        {"huge chunk size",
         riff({fmt, chunkWithSize("JUNK", {1, 2}, 0xFFFFFFFF), data}),
         {"Chunk of 4294967295 bytes at offset 36 reaches past the end of the 60 byte image"}},
        {"format chunk too short",
         riff({chunk("fmt ", truncated(fmtBody(1, 1, 50000, 8), 2)), data}),
         {"Format chunk of 14 bytes is shorter than 16 bytes"}},
        {"zero channels", riff({chunk("fmt ", fmtBody(1, 0, 50000, 8)), data}), {"Format with 0 channels"}},
        {"zero bits",
         riff({chunk("fmt ", fmtBody(1, 1, 50000, 0)), data}),
         {"Format with 0 bits per sample"}},
        {"cue chunk without count",
         eightBitImage({chunk("cue ", {1, 0})}),
         {"Cue chunk of 2 bytes has no room for its cue count"}},
        {"cue count past the chunk",
         eightBitImage({chunk("cue ",
                              []
                              {
                                  // Raises the count to 2 while the chunk still holds one 24-byte
                                  // record, 28 bytes in all.
                                  Bytes b = cueBody({{1, 1}});
                                  b[0] = 2;
                                  return b;
                              }())}),
         {"Cue count 2 does not fit in a cue chunk of 28 bytes"}},
        {"cue count near 2^32",
         eightBitImage({chunk("cue ",
                              []
                              {
                                  Bytes b = cueBody({{1, 1}});
                                  // Setting the high byte makes the count 0xFF000001, that is
                                  // 4278190081, far beyond what 28 bytes can hold.
                                  b[3] = 0xFF;
                                  return b;
                              }())}),
         {"Cue count 4278190081 does not fit in a cue chunk of 28 bytes"}},
        {"sub-chunk past its list",
         eightBitImage({chunk("LIST", listBody({labelWithSize(40)}))}),
         {"List sub-chunk of 40 bytes at offset 62 reaches past the end of its list"}},
        {"label without cue id",
         eightBitImage({chunk("LIST", listBody({labelWithSize(2)}))}),
         {"Label sub-chunk of 2 bytes has no room for its cue id"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(c.image);
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.messages, c.expected);
    }
}

TEST(WavLoader, RefusesNullAndTinyInputs)
{
    std::vector<float> samples;
    uint32_t rate = 0;
    // Null data with size zero is refused, and no cue vector is given.
    EXPECT_FALSE(WavLoader::load(samples, rate, nullptr, nullptr, 0));
    // Eleven bytes, one short of the 12-byte RIFF and WAVE header.
    const uint8_t riffOnly[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'};
    EXPECT_FALSE(WavLoader::load(samples, rate, nullptr, riffOnly, sizeof riffOnly));
}
