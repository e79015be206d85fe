// orvo-render as a user runs it: MIDI files written by csvmidi, WAV files read back with
// libsndfile, a real instrument we did not write (Debian's amsynth), and every refusal.

#include "WorkFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing::HasSubstr;

namespace
{

// Each run() call puts the arguments after this path, so every test starts the orvo-render built
// next to the tests and not one found on PATH.
const std::string kRender = std::string(ORVO_BINARY_DIR) + "/orvo-render";
const std::string kAmsynth = "/usr/lib/vst/amsynth_vst.so";

// Holds what run() returns: exitCode stays -1 unless the process is started and exits normally.
struct RunResult
{
    int exitCode = -1;
    std::string output; // standard output and standard error
};

// Runs orvo-render through the shell and collects everything it prints, reading the pipe in
// 4096-byte chunks until end of file.
RunResult run(const std::string& arguments)
{
    RunResult result;
    // The 2>&1 sends error messages into the same pipe, which is how the refusal test sees
    // messages written to standard error.
    std::FILE* pipe = popen((kRender + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A process killed by a signal has no exit status, so it reports -1, which matches no expected
    // code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A folder of this test process, removed when it ends, so parallel runs never share files.
std::string workFile(const std::string& name)
{
    // A function-local static is built on the first call and shared by every test in this process,
    // so all files land in one folder.
    static const testsupport::WorkFolder folder("orvo-render-test");
    return folder.file(name);
}

// Writes a MIDI file from midicsv's text form with the independent csvmidi tool.
std::string midiFile(const std::string& name, const std::string& csv)
{
    const std::string csvPath = workFile(name + ".csv");
    const std::string midPath = workFile(name + ".mid");
    std::ofstream(csvPath) << csv;
    // EXPECT rather than ASSERT records a csvmidi failure but still returns the path; the render
    // that follows then fails on the missing file.
    EXPECT_EQ(std::system(("csvmidi " + csvPath + " " + midPath).c_str()), 0);
    return midPath;
}

// Fields stay zero when readWav cannot open the file, so frames() is 0 and assertions on rate or
// length fail instead of crashing.
struct Wav
{
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples; // interleaved
    // The channels check keeps an unreadable file, with 0 channels, from dividing by zero.
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
    // from and to count frames and form the half-open range [from, to); a negative to means the
    // end of the file.
    float peak(int64_t from = 0, int64_t to = -1) const
    {
        if (to < 0)
            to = frames();
        float p = 0;
        // Frames become interleaved sample indices: for two channels, peak(44100, 55125) scans
        // samples 88200 to 110249.
        for (int64_t i = from * channels; i < to * channels; ++i)
            p = std::max(p, std::fabs(samples[static_cast<size_t>(i)]));
        return p;
    }
};

Wav readWav(const std::string& path)
{
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.format = info.format;
    // info.frames counts frames, so the buffer holds frames times channels floats, and
    // sf_readf_float fills it frame by frame.
    wav.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}

// Two quarter notes at 120 bpm, then the tempo doubles for a third: the last note-off falls
// at 1.25 s.
const char* const kThreeNotes = "0, 0, Header, 1, 2, 480\n"
                                "1, 0, Start_track\n"
                                "1, 0, Tempo, 500000\n"
                                "1, 960, Tempo, 250000\n"
                                "1, 1440, End_track\n"
                                "2, 0, Start_track\n"
                                "2, 0, Note_on_c, 0, 60, 100\n"
                                "2, 480, Note_off_c, 0, 60, 0\n"
                                "2, 480, Note_on_c, 3, 64, 100\n"
                                "2, 960, Note_off_c, 3, 64, 0\n"
                                "2, 960, Note_on_c, 9, 67, 100\n"
                                "2, 1440, Note_off_c, 9, 67, 0\n"
                                "2, 1440, End_track\n"
                                "0, 0, End_of_file\n";

} // namespace

TEST(OrvoRender, PlaysAMidiFileThroughAmsynth)
{
    // The test skips rather than fails on machines without the amsynth package.
    if (!std::filesystem::exists(kAmsynth))
        GTEST_SKIP() << "amsynth's VST module is not installed (scripts/install-deps.sh installs it)";
    const std::string mid = midiFile("three-notes", kThreeNotes);
    const std::string wavPath = workFile("amsynth.wav");
    const RunResult result = run("--plugin " + kAmsynth + " --quiet --tail 0.5 " + mid + " -o " + wavPath);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Wav wav = readWav(wavPath);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    // Tempo change applied: the last event at 1.25 s, then the tail.
    EXPECT_EQ(wav.frames(), 55125 + 1 + 22050);
    // Timing at 480 ticks a quarter: 960 ticks at 500000 µs a quarter take 1 s, then 480 ticks at
    // 250000 µs take 0.25 s. That gives 1.25 s × 44100 = 55125 frames, and a 0.5 s tail adds
    // 22050. The first note fills frames 0–22050. Frames 44100–55125 are the third note, which the
    // CSV puts on channel 9, counted from zero.
    EXPECT_GT(wav.peak(0, 22050), 0.01f);     // first note
    EXPECT_GT(wav.peak(44100, 55125), 0.01f); // third note, on channel 10
}

TEST(OrvoRender, ReadsAmsynthsIdentityAndPrograms)
{
    if (!std::filesystem::exists(kAmsynth))
        GTEST_SKIP() << "amsynth's VST module is not installed";
    const RunResult info = run("--plugin " + kAmsynth + " --info");
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_THAT(info.output, HasSubstr("Effect name:    amsynth"));
    EXPECT_THAT(info.output, HasSubstr("Category:       synth"));
}

// Tick 96 at 1000000 µs a quarter and 96 ticks a quarter is 1 s, frame 49920. Note-off at tick 144
// is 1.5 s, or 74880 frames, and the tail adds 1 s. A block of 333 frames does not divide 49920,
// so the note starts inside a block.
TEST(OrvoRender, RendersOrvoWithSampleAccurateNotesAndTempo)
{
    // At the engine's own rate nothing is resampled, so the first sound is the note's frame.
    const std::string mid = midiFile("one-second", "0, 0, Header, 1, 1, 96\n"
                                                   "1, 0, Start_track\n"
                                                   "1, 0, Tempo, 1000000\n"
                                                   "1, 96, Note_on_c, 0, 69, 110\n"
                                                   "1, 144, Note_off_c, 0, 69, 0\n"
                                                   "1, 144, End_track\n"
                                                   "0, 0, End_of_file\n");
    const std::string wavPath = workFile("orvo.wav");
    const RunResult result =
        run("--rate 49920 --block 333 --tail 1 --format float --quiet " + mid + " -o " + wavPath);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Wav wav = readWav(wavPath);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(wav.frames(), 74880 + 1 + 49920);
    const auto first =
        std::find_if(wav.samples.begin(), wav.samples.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, wav.samples.end());
    // The interleaved index is halved to give a frame, because the output is taken to be stereo.
    // The window 49920–49924 leaves a few frames for the sound to rise above zero.
    const int64_t frame = (first - wav.samples.begin()) / 2;
    EXPECT_GE(frame, 49920);
    EXPECT_LE(frame, 49924);
}

// The reply file holds the .syx file's 7-byte reply first, then the 97-byte reply to the MIDI
// file's request, with no separators between them.
TEST(OrvoRender, SendsSysexFromFilesAndRecordsTheReplies)
{
    // The file asks for single 5, a .syx file for the machine ID.
    const std::string mid = midiFile("request", "0, 0, Header, 0, 1, 96\n"
                                                "1, 0, Start_track\n"
                                                "1, 10, System_exclusive, 8, 64, 0, 0, 0, 3, 0, 5, 247\n"
                                                "1, 20, Note_on_c, 0, 60, 90\n"
                                                "1, 80, Note_off_c, 0, 60, 0\n"
                                                "1, 80, End_track\n"
                                                "0, 0, End_of_file\n");
    const std::string syx = workFile("machine-id.syx");
    const unsigned char request[] = {0xF0, 0x40, 0x00, 0x60, 0xF7};
    std::ofstream(syx, std::ios::binary).write(reinterpret_cast<const char*>(request), sizeof request);
    const std::string out = workFile("replies.syx");
    const RunResult result =
        run("--syx " + syx + " --sysex-out " + out + " --tail 0.1 " + mid + " -o " + workFile("request.wav"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("wrote 2 SysEx messages to " + out));
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 7u + 97u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
              (std::vector<uint8_t>{0xF0, 0x40, 0x00, 0x61, 0x00, 0x03, 0xF7}));
    // Offsets are counted from the start of the second reply: 7 + 3 is its fourth byte and 7 + 7
    // its eighth.
    EXPECT_EQ(bytes[7 + 3], 0x20);
    EXPECT_EQ(bytes[7 + 7], 5);
}

TEST(OrvoRender, DemoPlaysEverySectionAudibly)
{
    const std::string wavPath = workFile("demo.wav");
    const RunResult result = run("--demo --rate 22050 --quiet -o " + wavPath);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Wav wav = readWav(wavPath);
    const double seconds = static_cast<double>(wav.frames()) / wav.rate;
    EXPECT_GT(seconds, 28.0);
    EXPECT_LT(seconds, 40.0);
    // Seven sections of two bars at 108 bpm: each one sounds, none clips.
    const int64_t section = static_cast<int64_t>(wav.rate * 8 * 60.0 / 108.0);
    for (int s = 0; s < 7; ++s)
        EXPECT_GT(wav.peak(s * section, (s + 1) * section), 0.05f) << "section " << s;
    // Float samples above 1.0 in magnitude would clip once written as integers, so the whole file
    // is checked.
    EXPECT_LE(wav.peak(), 1.0f);
}

TEST(OrvoRender, ListsOrvosProgramsAndIdentity)
{
    const RunResult programs = run("--list-programs");
    ASSERT_EQ(programs.exitCode, 0) << programs.output;
    // Programs are numbered 0 to 767; the refusal test expects --program 768 to be one past the
    // end.
    EXPECT_THAT(programs.output, HasSubstr("   0  IA-1 "));
    EXPECT_THAT(programs.output, HasSubstr(" 767  eD-8 "));
    const RunResult info = run("--info");
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_THAT(info.output, HasSubstr("Effect name:    Vesk' Orvo"));
    EXPECT_THAT(info.output, HasSubstr("Unique ID:      'vOrv'"));
    EXPECT_THAT(info.output, HasSubstr("  10  CommonVo"));
}

// Exit code 1 marks failures found while working (files, modules, programs), and 2 marks
// command-line mistakes. Every message must carry the "orvo-render: " prefix.
TEST(OrvoRender, RefusesBadInputWithAMessage)
{
    const std::string mid = midiFile("refusals", kThreeNotes);
    const std::string text = workFile("not-midi.mid");
    std::ofstream(text) << "this is not a MIDI file\n";
    // The leading space lets this be appended straight after a path in each case.
    const std::string wav = " -o " + workFile("refused.wav");
    struct Case
    {
        std::string arguments;
        std::string message;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {workFile("missing.mid") + wav,
         "cannot open " + workFile("missing.mid") + ": No such file or directory", 1},
        {text + wav, text + " is not a Standard MIDI File", 1},
        {"--plugin " + std::string(ORVO_BINARY_DIR) + "/tests/vst/liborvo_test_no_entry.so " + mid + wav,
         "has no VST 2.4 entry point (VSTPluginMain or main)", 1},
        {"--plugin " + std::string(ORVO_BINARY_DIR) + "/tests/vst/liborvo_test_not_instrument.so " + mid +
             wav,
         "is not an instrument", 1},
        {"--plugin " + workFile("nowhere.so") + " " + mid + wav, "cannot open the module", 1},
        {"--syx " + text + " " + mid + wav, "holds no complete SysEx message", 1},
        {"--program 768 " + mid + wav, "--program 768 is beyond the plug-in's 768 programs", 1},
        {mid, "no output file: give -o OUT.wav", 2},
        {wav, "nothing to play: give a MIDI file or --demo", 2},
        {"--demo " + mid + wav, "give either --demo or a MIDI file, not both", 2},
        {"--rate 1000 " + mid + wav, "--rate needs a sample rate from 8000 to 384000 Hz, not '1000'", 2},
        {"--block 0 " + mid + wav, "--block needs a block size from 1 to 16384 frames, not '0'", 2},
        {"--format 12 " + mid + wav, "--format needs 16, 24 or float, not '12'", 2},
        {"--tail " + mid + wav, "--tail needs a number of seconds", 2},
        {"--loud " + mid + wav, "unknown option --loud", 2},
        {mid + " -o " + workFile("no-such-dir/out.wav"), "cannot write " + workFile("no-such-dir/out.wav"),
         1},
    };
    // EXPECT rather than ASSERT lets every case run and report, and streaming the arguments names
    // the case that failed.
    for (const Case& c : cases)
    {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr("orvo-render: ")) << c.arguments;
        EXPECT_THAT(result.output, HasSubstr(c.message)) << c.arguments;
    }
}
