/*
 * Drives MidiToSysex::readFile and zulib::loadSysexFile with three kinds of input: Standard MIDI
 * Files that the csvmidi tool builds from CSV text, hand-built or truncated byte images, and files
 * that are not MIDI at all. Each image is written to a scratch file in the build tree and read
 * back through extract, which records the return value, the output buffer and the log lines
 * captured during the call. Expected buffers hold each dump starting with 0xF0, laid end to end in
 * file order. The tests need csvmidi to be runnable through std::system.
 */
#include "zulib/patch/MidiToSysex.h"
#include "ByteConcat.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using zulib::MidiToSysex;

namespace
{

using Bytes = std::vector<uint8_t>;

// Exact log texts from readFile; the cut test tells a cut inside an event from a cut where a delta
// time should start by which of these two appears.
const std::string kIncomplete = "File ends inside an event; the incomplete event is dropped";
const std::string kBrokenDeltaTime = "Failed to read variable length variable";

// Files written by the tests live in the build tree, wherever the test binary is started from.
std::string scratch(const std::string& name)
{
    // create_directories does nothing when the directory already exists, so every call can run it;
    // the name prefix groups this suite's files in the shared directory.
    const std::filesystem::path dir = std::filesystem::path(ORVO_BINARY_DIR) / "test-scratch";
    std::filesystem::create_directories(dir);
    return (dir / ("miditosysex_" + name)).string();
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    // Truncation matters here: the cut test rewrites one path with images of different lengths,
    // and without it a shorter image would keep the tail of a longer earlier one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A Standard MIDI File written by csvmidi from its CSV form.
Bytes midiFromCsv(const std::string& name, const std::string& csv)
{
    // The CSV and the MIDI file both go to scratch paths derived from name; AppendsToTheBuffer
    // opens the MIDI file directly at scratch(name + ".mid").
    const std::string csvPath = scratch(name + ".csv");
    const std::string midiPath = scratch(name + ".mid");
    std::ofstream(csvPath) << csv;
    const std::string command = "csvmidi " + csvPath + " " + midiPath;
    // EXPECT rather than ASSERT: a failed csvmidi run is reported, and whatever sits at midiPath
    // is still read and returned.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readBytes(midiPath);
}

// Outcome of one readFile call: ok is its return value, buffer the bytes it put into an initially
// empty vector, and messages the captured log texts.
struct Extracted
{
    bool ok = false;
    Bytes buffer;
    std::vector<std::string> messages;
};

Extracted extract(const std::string& name, const Bytes& file)
{
    const std::string path = scratch(name + ".bin");
    writeBytes(path, file);
    // Created right before readFile, so the captured lines belong to this call.
    testsupport::LogCapture capture;
    Extracted result;
    result.ok = MidiToSysex::readFile(result.buffer, path);
    result.messages = capture.messages();
    // Each captured line must come from readFile itself, so a line logged from another function
    // fails the test even when its text matches.
    for (size_t i = 0; i < capture.lines().size(); ++i)
        EXPECT_EQ(capture.function(i), "zulib::MidiToSysex::readFile");
    return result;
}

// csvmidi header fields after the record type: format 1, two tracks, 480 ticks per quarter note.
const std::string kHeader = "0, 0, Header, 1, 2, 480\n";
const std::string kEndOfFile = "0, 0, End_of_file\n";
// Dumps as readFile returns them. The CSV gives the same dumps as a byte count followed by the
// bytes after 0xF0, so "5, 64, 0, 32, 0, 247" becomes F0 40 00 20 00 F7.
const Bytes kDumpA = {0xF0, 0x40, 0x00, 0x20, 0x00, 0xF7};
const Bytes kDumpB = {0xF0, 0x01, 0x02, 0x03, 0xF7};

using testsupport::concat;

// One track with both dumps between channel messages (csvmidi writes notes with running status),
// a 201-byte text (its length takes two bytes; read as one byte, the events after it would fall
// out of step) and the end of the track.
std::string oneTrackCsv()
{
    // Format 0 with a single MTrk chunk; the meta events before the first note, and the aftertouch
    // and pitch bend after dump A with one and two data bytes, must each be skipped by their own
    // length.
    return "0, 0, Header, 0, 1, 480\n"
           "1, 0, Start_track\n"
           "1, 0, Title_t, \"Bank A\"\n"
           "1, 0, Text_t, \"" +
           std::string(201, 'x') +
           "\"\n"
           "1, 0, Program_c, 0, 5\n"
           "1, 0, Note_on_c, 0, 60, 100\n"
           "1, 10, Note_on_c, 0, 62, 100\n"
           "1, 20, System_exclusive, 5, 64, 0, 32, 0, 247\n"
           "1, 20, Channel_aftertouch_c, 0, 40\n"
           "1, 20, Pitch_bend_c, 0, 8192\n"
           "1, 200, System_exclusive, 4, 1, 2, 3, 247\n"
           "1, 300, End_track\n" +
           kEndOfFile;
}

} // namespace

TEST(MidiToSysex, ExtractsDumpsFromFilesWrittenByCsvmidi)
{
    // The first track holds only tempo and note events, so the dumps come from the second MTrk
    // chunk, read after the first has been passed whole.
    const std::string secondTrackOnly = kHeader +
                                        "1, 0, Start_track\n"
                                        "1, 0, Tempo, 500000\n"
                                        "1, 0, Note_on_c, 0, 60, 100\n"
                                        "1, 10, Note_off_c, 0, 60, 0\n"
                                        "1, 10, End_track\n"
                                        "2, 0, Start_track\n"
                                        "2, 0, System_exclusive, 5, 64, 0, 32, 0, 247\n"
                                        "2, 0, System_exclusive, 4, 1, 2, 3, 247\n"
                                        "2, 0, End_track\n" +
                                        kEndOfFile;
    // One dump per track: the buffer collects across tracks in file order, with a Key_signature
    // meta event ahead of the second dump.
    const std::string bothTracks = kHeader +
                                   "1, 0, Start_track\n"
                                   "1, 0, System_exclusive, 5, 64, 0, 32, 0, 247\n"
                                   "1, 0, End_track\n"
                                   "2, 0, Start_track\n"
                                   "2, 0, Key_signature, 0, \"major\"\n"
                                   "2, 0, System_exclusive, 4, 1, 2, 3, 247\n"
                                   "2, 0, End_track\n" +
                                   kEndOfFile;
    // A valid file with no dumps is still a success for readFile: ok stays true and the buffer
    // stays empty.
    const std::string noSysex = kHeader +
                                "1, 0, Start_track\n"
                                "1, 0, Note_on_c, 0, 60, 100\n"
                                "1, 0, End_track\n"
                                "2, 0, Start_track\n"
                                "2, 0, Control_c, 0, 7, 100\n"
                                "2, 0, End_track\n" +
                                kEndOfFile;
    struct Case
    {
        const char* name;
        std::string csv;
        Bytes expected;
    };
    const Case cases[] = {
        {"one_track", oneTrackCsv(), concat({kDumpA, kDumpB})},
        {"second_track_only", secondTrackOnly, concat({kDumpA, kDumpB})},
        {"both_tracks", bothTracks, concat({kDumpA, kDumpB})},
        {"no_sysex", noSysex, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case writes its own CSV, MIDI and .bin files, named after the case.
        const Extracted result = extract(c.name, midiFromCsv(c.name, c.csv));
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(result.buffer, c.expected);
    }
}

TEST(MidiToSysex, SkipsChunksOfOtherIdsBetweenTracks)
{
    const Bytes file = midiFromCsv("foreign_chunk", kHeader +
                                                        "1, 0, Start_track\n"
                                                        "1, 0, System_exclusive, 5, 64, 0, 32, 0, 247\n"
                                                        "1, 0, End_track\n"
                                                        "2, 0, Start_track\n"
                                                        "2, 0, System_exclusive, 4, 1, 2, 3, 247\n"
                                                        "2, 0, End_track\n" +
                                                        kEndOfFile);
    // csvmidi writes only MThd and MTrk, so the foreign chunk is put in by hand after the first
    // track; its body looks like a SysEx event and must not be read as one.
    const size_t firstTrackEnd =
        14 + 8 + ((size_t(file[18]) << 24) | (size_t(file[19]) << 16) | (size_t(file[20]) << 8) | file[21]);
    // The chunk body, delta 0, 0xF0, count 1, byte 0x55, would add F0 55 to the buffer if the
    // chunk were parsed as a track instead of skipped by its 4-byte length.
    const Bytes foreign = {'X', 'F', 'I', 'H', 0, 0, 0, 4, 0x00, 0xF0, 0x01, 0x55};
    // firstTrackEnd adds the 14-byte MThd chunk, the 8 bytes of MTrk id and length, and the
    // big-endian length in bytes 18 to 21; a track length of 40 puts the insertion point at 62.
    Bytes withForeign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(firstTrackEnd));
    withForeign.insert(withForeign.end(), foreign.begin(), foreign.end());
    withForeign.insert(withForeign.end(), file.begin() + static_cast<std::ptrdiff_t>(firstTrackEnd),
                       file.end());

    // A foreign chunk at the very end whose length is cut off ends the file without complaint.
    Bytes cutForeign = withForeign;
    cutForeign.insert(cutForeign.end(), {'X', 'F', 'I', 'H', 0, 0});

    // Both images must give the same result: the foreign chunk changes neither the dumps nor the
    // log.
    for (const Bytes& image : {withForeign, cutForeign})
    {
        const Extracted result = extract("foreign_chunk", image);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(result.buffer, concat({kDumpA, kDumpB}));
    }
}

TEST(MidiToSysex, AppendsToTheBuffer)
{
    const Bytes file = midiFromCsv("append", oneTrackCsv());
    const std::string path = scratch("append.mid");
    // Bytes already in the buffer stay in front, because readFile appends after them rather than
    // replacing them.
    Bytes buffer = {0xF0, 0x7E, 0xF7};
    ASSERT_TRUE(MidiToSysex::readFile(buffer, path));
    EXPECT_EQ(buffer, concat({{0xF0, 0x7E, 0xF7}, kDumpA, kDumpB}));
}

// Every way a file can end early: the dumps read before the cut stay, an incomplete one is
// dropped, and the extraction fails with exactly one line.
TEST(MidiToSysex, FileCutAnywhereKeepsCompleteDumpsOnly)
{
    const Bytes file = midiFromCsv("cut", oneTrackCsv());
    // Offset just past a dump's closing 0xF7. The file stores the bytes after 0xF0 behind the 0xF0
    // and a length, so the search looks for dump[1..]; a 5-byte body found at offset 60 gives 65.
    const auto endOf = [&](const Bytes& dump)
    {
        const Bytes body(dump.begin() + 1, dump.end());
        return static_cast<size_t>(std::search(file.begin(), file.end(), body.begin(), body.end()) -
                                   file.begin()) +
               body.size();
    };
    const size_t endOfA = endOf(kDumpA);
    const size_t endOfB = endOf(kDumpB);
    // Dump A must come before B and at least one byte, the end-of-track event, must follow B;
    // otherwise the loop range and the expectations below do not hold.
    ASSERT_LT(endOfA, endOfB);
    ASSERT_LT(endOfB, file.size());

    // Every cut from the end of dump A to one byte short of the file: A is always whole and the
    // end-of-track event is always incomplete, so readFile must fail each time.
    for (size_t cut = endOfA; cut < file.size(); ++cut)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(file.size()));
        const Extracted result =
            extract("cut", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(result.ok);
        // Dump B counts only once every byte up to its 0xF7 lies inside the cut.
        EXPECT_EQ(result.buffer, cut >= endOfB ? concat({kDumpA, kDumpB}) : kDumpA);
        ASSERT_EQ(result.messages.size(), 1u);
        // Cut where a delta time should start: the track has no end-of-track event.
        const bool atEventBoundary = cut == endOfA || cut == endOfB;
        // Only the cuts right after a dump are known to fall where a delta time starts; other cuts
        // may land at a later event boundary or inside an event, so either message is accepted
        // there.
        if (atEventBoundary)
            EXPECT_EQ(result.messages[0], kBrokenDeltaTime);
        else
            EXPECT_TRUE(result.messages[0] == kIncomplete || result.messages[0] == kBrokenDeltaTime)
                << result.messages[0];
    }
    // Cut inside the second dump's bytes, and inside the end-of-track event after its type.
    EXPECT_EQ(
        extract("cut", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(endOfB - 2))).messages,
        std::vector<std::string>{kIncomplete});
    EXPECT_EQ(extract("cut", Bytes(file.begin(), file.end() - 1)).messages,
              std::vector<std::string>{kIncomplete});
}

TEST(MidiToSysex, CountsBeyondTheFileAreNeverAllocated)
{
    // Hand-built MThd for format 0, one track and 96 ticks per quarter, then an MTrk id and
    // length; each case's events are appended right after it.
    const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
    struct Case
    {
        const char* name;
        Bytes events;
        Bytes expected;
        std::vector<std::string> messages;
    };
    // Counts are variable-length quantities, seven bits per byte with the top bit meaning more
    // follow: FF FF FF FF 7F gives 35 one-bits, just under 2^35. F7 starts an escape event whose
    // bytes are skipped even when they hold 0xF0, and an F0 event with count 0 still yields a lone
    // 0xF0.
    const Case cases[] = {
        // A count of nearly 2^35 with two bytes behind it.
        {"huge sysex count", {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02}, {}, {kIncomplete}},
        // Continuation bytes that never stop: the count saturates instead of wrapping to a small value.
        {"endless sysex count",
         concat({{0x00, 0xF0}, Bytes(64, 0x81), {0x00, 0x01, 0xF7}}),
         {},
         {kIncomplete}},
        {"huge meta length", {0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}, {}, {kIncomplete}},
        {"huge escape length", {0x00, 0xF7, 0xFF, 0xFF, 0x7F, 0x41}, {}, {kIncomplete}},
        {"endless delta time", Bytes(40, 0x80), {}, {kBrokenDeltaTime}},
        {"empty sysex", {0x00, 0xF0, 0x00, 0x00, 0xFF, 0x2F, 0x00}, {0xF0}, {}},
        {"escape event skipped",
         {0x00, 0xF7, 0x02, 0xF0, 0x7F, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00},
         {0xF0, 0xF7},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Extracted result = extract("counts", concat({header, c.events}));
        // A case succeeds exactly when it expects no message, so each failure here logs one line
        // and each success logs none.
        EXPECT_EQ(result.ok, c.messages.empty());
        EXPECT_EQ(result.buffer, c.expected);
        EXPECT_EQ(result.messages, c.messages);
    }
}

TEST(MidiToSysex, RefusesFilesThatAreNotMidiFiles)
{
    struct Case
    {
        const char* name;
        Bytes content;
    };
    // None of these begins with an MThd chunk, the three-byte "MTh" included; readFile refuses
    // them without writing to the buffer or logging.
    const Case cases[] = {
        {"sysex", kDumpA},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"short", {'M', 'T', 'h'}},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Extracted result = extract(c.name, c.content);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.buffer.empty());
        EXPECT_TRUE(result.messages.empty());
    }

    // A path that does not exist is the refusal here that logs, and its text includes the path.
    testsupport::LogCapture capture;
    Bytes buffer;
    const std::string missing = scratch("missing.mid");
    EXPECT_FALSE(MidiToSysex::readFile(buffer, missing));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Failed to open file " + missing});
}

TEST(MidiToSysex, LoadSysexFileTakesMidiEventsOrRawSysex)
{
    const Bytes midi = midiFromCsv("load_midi", oneTrackCsv());
    const Bytes midiWithoutSysex = midiFromCsv("load_plain", kHeader +
                                                                 "1, 0, Start_track\n"
                                                                 "1, 0, Note_on_c, 0, 60, 100\n"
                                                                 "1, 0, End_track\n" +
                                                                 kEndOfFile);
    // Dropping the last byte cuts the end-of-track event, which makes readFile fail, yet
    // loadSysexFile still reports success with both dumps.
    const Bytes cutMidi(midi.begin(), midi.end() - 1);
    // Raw dumps come back exactly as stored, order B then A kept.
    const Bytes raw = concat({kDumpB, kDumpA});
    struct Case
    {
        const char* name;
        Bytes content;
        bool ok;
        Bytes expected;
    };
    // The cases pair success with a non-empty result: a MIDI file without dumps, text spelling hex
    // digits and an empty file all give false and an empty buffer.
    const Case cases[] = {
        {"midi file", midi, true, concat({kDumpA, kDumpB})},
        {"cut midi file keeps its complete dumps", cutMidi, true, concat({kDumpA, kDumpB})},
        {"midi file without sysex", midiWithoutSysex, false, {}},
        {"raw sysex", raw, true, raw},
        {"text", {'F', '0', ' ', '4', '0', '\n'}, false, {}},
        {"empty", {}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = scratch("load.bin");
        writeBytes(path, c.content);
        Bytes buffer = {0x12, 0x34}; // emptied first
        // Its lines are not checked here.
        testsupport::LogCapture capture;
        EXPECT_EQ(zulib::loadSysexFile(buffer, path), c.ok);
        EXPECT_EQ(buffer, c.expected);
    }
    // A missing file fails as well and still leaves the buffer empty.
    testsupport::LogCapture capture;
    Bytes buffer;
    EXPECT_FALSE(zulib::loadSysexFile(buffer, scratch("missing.syx")));
    EXPECT_TRUE(buffer.empty());
}
