// Tunings as a user plays them from the command line: Scala files through orvo-render, and MIDI
// Tuning Standard messages in a MIDI file played through Orvo and through Debian's FluidSynth,
// an independent implementation of the same messages. Pitches are measured on the WAV files.

#include "WorkFolder.h"
#include "zulib/patch/Single.h"
#include "zulib/patch/Sysex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

const std::string kRender = std::string(ORVO_BINARY_DIR) + "/orvo-render";
const std::string kFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kRate = 44100;

int run(const std::string& command, std::string& output)
{
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder of this test process, removed when it ends, so parallel runs never share files.
std::string workFile(const std::string& name)
{
    static const testsupport::WorkFolder folder("orvo-tuning-test");
    return folder.file(name);
}

// Writes a MIDI file with csvmidi; the events of track 1 may come in any order and are put in
// time order first (End_track last).
std::string midiFile(const std::string& name, const std::string& unordered)
{
    std::istringstream lines(unordered);
    std::vector<std::string> head, events, tail;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("1, ", 0) != 0 || line.find("Start_track") != std::string::npos)
            (events.empty() && tail.empty() ? head : tail).push_back(line);
        else if (line.find("End_track") != std::string::npos)
            tail.push_back(line);
        else
            events.push_back(line);
    }
    auto timeOf = [](const std::string& line) { return std::stol(line.substr(3)); };
    std::stable_sort(events.begin(), events.end(),
                     [&](const std::string& a, const std::string& b) { return timeOf(a) < timeOf(b); });
    std::string csv;
    for (const auto* part : {&head, &events, &tail})
        for (const std::string& line : *part)
            csv += line + "\n";
    const std::string csvPath = workFile(name + ".csv");
    const std::string midPath = workFile(name + ".mid");
    std::ofstream(csvPath) << csv;
    EXPECT_EQ(std::system(("csvmidi " + csvPath + " " + midPath).c_str()), 0);
    return midPath;
}

// The left channel (or the only one) of a WAV file.
std::vector<float> readLeft(const std::string& path, int& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, all.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    std::vector<float> left(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = all[i * static_cast<size_t>(info.channels)];
    return left;
}

// Normalised autocorrelation of the window at a lag.
double correlation(const std::vector<float>& x, size_t from, size_t length, double lag)
{
    const size_t whole = static_cast<size_t>(lag);
    const double fraction = lag - static_cast<double>(whole);
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = from; i < from + length; ++i)
    {
        const double a = x[i];
        const double b = (1 - fraction) * x[i + whole] + fraction * x[i + whole + 1];
        xy += a * b;
        xx += a * a;
        yy += b * b;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The fundamental of a steady tone near roughHz in [from, to) seconds: the lag of the best match
// one period away, then refined over many periods, where a fraction of a sample is a small
// fraction of a cent. 0 for silence.
double frequencyOf(const std::vector<float>& x, int rate, double from, double to, double roughHz)
{
    const size_t begin = static_cast<size_t>(from * rate);
    const size_t end = std::min(x.size(), static_cast<size_t>(to * rate));
    double energy = 0;
    for (size_t i = begin; i < end; ++i)
        energy += static_cast<double>(x[i]) * x[i];
    if (end <= begin || energy / static_cast<double>(end - begin) < 1e-8)
        return 0;
    const double rough = rate / roughHz;
    const int periods = std::max(1, static_cast<int>((static_cast<double>(end - begin) * 0.4) / rough));
    const size_t length = end - begin - static_cast<size_t>(rough * periods * 1.1) - 2;
    // One period: the best whole lag within a semitone.
    double best = rough;
    double bestValue = -2;
    for (double lag = std::floor(rough * 0.94); lag <= std::ceil(rough * 1.06); lag += 1)
    {
        const double r = correlation(x, begin, length, lag);
        if (r > bestValue)
            bestValue = r, best = lag;
    }
    // Many periods: search around the multiple, then a parabola through the top three.
    double centre = best * periods;
    for (int pass = 0; pass < 2; ++pass)
    {
        const double span = pass == 0 ? periods * 1.0 : 1.0;
        const double step = pass == 0 ? 1.0 : 0.05;
        double top = centre, topValue = -2;
        for (double lag = centre - span; lag <= centre + span; lag += step)
        {
            const double r = correlation(x, begin, length, lag);
            if (r > topValue)
                topValue = r, top = lag;
        }
        centre = top;
    }
    const double h = 0.05;
    const double left = correlation(x, begin, length, centre - h);
    const double mid = correlation(x, begin, length, centre);
    const double right = correlation(x, begin, length, centre + h);
    const double denominator = left - 2 * mid + right;
    const double refined = denominator < 0 ? centre + h * 0.5 * (left - right) / denominator : centre;
    return rate * periods / refined;
}

double hzOf(double pitch)
{
    return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

double cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

// A one-source sine single, stored as single 0 (the program orvo-render starts on).
std::string sineSingleFile()
{
    zulib::Single single;
    std::strcpy(single.name, "Sine");
    single.volume = 99;
    single.source2or4 = 0;
    single.pressureToFreq = single.vibratoDepth = single.pressureToVibrato = 50;
    single.pitchBendDepth = 2;
    single.autoBendDepth = single.velToDepth = single.autoBendKeyScaleToTime = 50;
    single.mute[1] = single.mute[2] = single.mute[3] = true;
    for (zulib::SingleSource& source : single.sources)
    {
        source.fine = 50;
        source.coarse = 84;
        source.wave = 0;
        source.keyTrack = true;
        source.envLevel = 100;
        source.envSustain = 100;
        source.levelModVel = source.levelModPressure = source.levelModKeyScale = 50;
        source.timeModVel = source.timeModKeyScale = source.freqKeyScaleToFreq = 50;
    }
    std::vector<uint8_t> dump;
    EXPECT_TRUE(zulib::Sysex::writeSingles(dump, single, 0, zulib::StorageLocation::I, 0));
    const std::string path = workFile("sine.syx");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(dump.data()), static_cast<std::streamsize>(dump.size()));
    return path;
}

std::string renderOrvo(const std::string& arguments, const std::string& name)
{
    const std::string out = workFile(name + ".wav");
    std::string output;
    EXPECT_EQ(run(kRender + " --quiet --syx " + sineSingleFile() + " --format float --tail 0.2 " + arguments +
                      " -o " + out,
                  output),
              0)
        << output;
    return out;
}

std::string csvByte(int b)
{
    return ", " + std::to_string(b);
}

// The test's tuning: every key some cents away from equal temperament, no two alike.
double testPitch(int key)
{
    return std::max(0.0, key + static_cast<double>((key * 37) % 100 - 50) / 100.0);
}

// A bulk dump of testPitch for every device, as csvmidi's System_exclusive line.
std::string bulkDumpCsv(int tick)
{
    std::vector<int> bytes = {0x7E, 0x7F, 0x08, 0x01, 0x00};
    for (char c : std::string("Test tuning     "))
        bytes.push_back(c);
    for (int key = 0; key < 128; ++key)
    {
        const long steps = std::lround(testPitch(key) * 16384.0);
        bytes.insert(bytes.end(), {static_cast<int>(steps >> 14), static_cast<int>((steps >> 7) & 0x7F),
                                   static_cast<int>(steps & 0x7F)});
    }
    int sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (i != 1)
            sum ^= bytes[i];
    bytes.push_back(sum & 0x7F);
    bytes.push_back(0xF7);
    std::string line = "1, " + std::to_string(tick) + ", System_exclusive, " + std::to_string(bytes.size());
    for (int b : bytes)
        line += csvByte(b);
    return line + "\n";
}

// A real-time single-note change of one key to a pitch, for every device.
std::string singleNoteCsv(int tick, int key, double pitch)
{
    const long steps = std::lround(pitch * 16384.0);
    const std::vector<int> bytes = {0x7F,
                                    0x7F,
                                    0x08,
                                    0x02,
                                    0x00,
                                    0x01,
                                    key,
                                    static_cast<int>(steps >> 14),
                                    static_cast<int>((steps >> 7) & 0x7F),
                                    static_cast<int>(steps & 0x7F),
                                    0xF7};
    std::string line = "1, " + std::to_string(tick) + ", System_exclusive, " + std::to_string(bytes.size());
    for (int b : bytes)
        line += csvByte(b);
    return line + "\n";
}

} // namespace

TEST(TuningRender, ScalaFilesOnTheCommandLineTuneTheKeysWithinHalfACent)
{
    // 31-EDO with the standard mapping, then white keys only at A = 432 Hz.
    std::string scl = "! 31.scl\n31-EDO\n31\n";
    for (int k = 1; k < 31; ++k)
        scl += std::to_string(1200.0 * k / 31) + "\n";
    scl += "2/1\n";
    std::ofstream(workFile("31.scl")) << scl;
    std::ofstream(workFile("12.scl"))
        << "12-TET\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n"
           "1100.\n2/1\n";
    std::ofstream(workFile("white432.kbm"))
        << "12\n0\n127\n60\n69\n432.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";

    std::string csv = "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n";
    const int keys[] = {55, 60, 61, 64, 69, 70};
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        csv += "1, " + std::to_string(480 * i) + ", Note_on_c, 0, " + std::to_string(keys[i]) + ", 100\n";
        csv +=
            "1, " + std::to_string(480 * i + 440) + ", Note_off_c, 0, " + std::to_string(keys[i]) + ", 0\n";
    }
    csv += "1, " + std::to_string(480 * std::size(keys)) + ", End_track\n0, 0, End_of_file\n";
    const std::string mid = midiFile("keys", csv);

    int rate = 0;
    const std::vector<float> edo =
        readLeft(renderOrvo("--scl " + workFile("31.scl") + " " + mid, "31"), rate);
    const std::vector<float> white = readLeft(
        renderOrvo("--scl " + workFile("12.scl") + " --kbm " + workFile("white432.kbm") + " " + mid, "432"),
        rate);
    ASSERT_EQ(rate, kRate);
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        const int key = keys[i];
        const double start = 0.5 * static_cast<double>(i) + 0.08, stop = start + 0.32;
        const double edoHz = hzOf(60) * std::exp2((key - 60) / 31.0);
        EXPECT_NEAR(cents(frequencyOf(edo, rate, start, stop, edoHz), edoHz), 0.0, 0.5)
            << "31-EDO key " << key;
        const int pc = key % 12;
        const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        const double whiteHz = 432.0 * std::exp2((key - 69) / 12.0);
        if (black)
            EXPECT_EQ(frequencyOf(white, rate, start, stop, whiteHz), 0.0) << "unmapped key " << key;
        else
            EXPECT_NEAR(cents(frequencyOf(white, rate, start, stop, whiteHz), whiteHz), 0.0, 0.5)
                << "key " << key;
    }

    std::ofstream(workFile("broken.kbm")) << "12\n0\n127\n60\n69\nfour hundred\n";
    std::string output;
    EXPECT_NE(
        run(kRender + " --kbm " + workFile("broken.kbm") + " " + mid + " -o " + workFile("no.wav"), output),
        0);
    EXPECT_NE(output.find("broken.kbm, line 6"), std::string::npos) << output;
}

TEST(TuningRender, TuningMessagesSoundTheSameThroughOrvoAndFluidSynth)
{
    if (std::system("command -v fluidsynth > /dev/null") != 0 || !std::filesystem::exists(kFont))
        GTEST_SKIP() << "fluidsynth and its General MIDI font are not installed (scripts/install-deps.sh)";

    // One MIDI file: a bulk dump, then a scale/octave tuning, single-note changes and one change
    // while key 67 sounds. FluidSynth 2.3 answers bulk dump requests but takes no bulk dump, so the
    // dump's notes are checked against the dump alone; everything after it against FluidSynth too.
    // FluidSynth plays a tuning once the channel selects its program (registered parameter 3);
    // Orvo has one tuning and ignores that parameter. FluidSynth derives a key's pitch partly from the tuning
    // of its sample's root key, and for key 60 of this preset a single-note change came out a
    // cent short of the message; the single-note changes here go to keys 57 and 64, where it
    // follows the message. Program 74 (a recorder) is beyond Orvo's
    // 64 programs, so Orvo stays on its sine.
    std::string octave2 = "1, 2300, System_exclusive, 32, 127, 127, 8, 9, 0, 0, 1";
    const int octaveCents[12] = {0, 5, -12, 20, -14, 3, 0, 2, -7, 15, -30, 40};
    for (int c : octaveCents)
    {
        const int value = 8192 + c * 8192 / 100;
        octave2 += csvByte(value >> 7) + csvByte(value & 0x7F);
    }
    octave2 += ", 247\n";
    auto octavePitch = [&](int key) { return key + octaveCents[key % 12] / 100.0; };

    auto note = [](int at, int key, int length = 400)
    {
        return "1, " + std::to_string(at) + ", Note_on_c, 0, " + std::to_string(key) + ", 100\n1, " +
               std::to_string(at + length) + ", Note_off_c, 0, " + std::to_string(key) + ", 0\n";
    };
    const std::string head = "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Program_c, 0, 74\n";
    const std::string body = note(480, 57) + note(960, 60) + note(1440, 64) + note(2400, 57) +
                             note(2880, 64) + note(3840, 67, 1920) + note(5900, 57) + note(6400, 64);
    const std::string tail = "1, 7000, End_track\n0, 0, End_of_file\n";
    const std::string plain = midiFile("plain", head + body + tail);
    const std::string tuned = midiFile(
        "tuned", head + bulkDumpCsv(10) +
                     "1, 20, Control_c, 0, 101, 0\n1, 20, Control_c, 0, 100, 3\n1, 20, Control_c, 0, 6, 0\n"
                     "1, 20, Control_c, 0, 101, 127\n1, 20, Control_c, 0, 100, 127\n" +
                     octave2 + singleNoteCsv(3300, 57, 57.5) + singleNoteCsv(3300, 64, 63.8) +
                     singleNoteCsv(4800, 67, 67.4) + body + tail);

    auto fluid = [&](const std::string& mid, const std::string& name)
    {
        const std::string out = workFile(name + ".wav");
        std::string output;
        EXPECT_EQ(run("fluidsynth -ni -q -o synth.reverb.active=0 -o synth.chorus.active=0 -r 44100 -F " +
                          out + " " + kFont + " " + mid,
                      output),
                  0)
            << output;
        return out;
    };
    int rate = 0;
    const std::vector<float> orvoPlain = readLeft(renderOrvo(plain, "orvo-plain"), rate);
    const std::vector<float> orvoTuned = readLeft(renderOrvo(tuned, "orvo-tuned"), rate);
    const std::vector<float> fluidPlain = readLeft(fluid(plain, "fluid-plain"), rate);
    const std::vector<float> fluidTuned = readLeft(fluid(tuned, "fluid-tuned"), rate);
    ASSERT_EQ(rate, kRate);

    // Each synthesizer's shift from its own untuned note cancels how its sample is tuned.
    struct Window
    {
        int key;
        double start; // seconds: 960 ticks a second
        double expected;
        bool peer; // FluidSynth takes the message that tuned it
    };
    const Window windows[] = {
        {57, 0.58, testPitch(57), false},
        {60, 1.08, testPitch(60), false}, // the bulk dump
        {64, 1.58, testPitch(64), false},
        {57, 2.58, octavePitch(57), true}, // scale/octave tuning
        {64, 3.08, octavePitch(64), true},
        {67, 4.08, octavePitch(67), true},
        {67, 5.10, 67.4, true}, // a sounding key retuned
        {57, 6.23, 57.5, true},
        {64, 6.75, 63.8, true}, // single-note changes
    };
    for (const Window& w : windows)
    {
        const double stop = w.start + 0.3;
        const double rough = hzOf(w.key);
        const double hz[4] = {frequencyOf(orvoPlain, rate, w.start, stop, rough),
                              frequencyOf(orvoTuned, rate, w.start, stop, hzOf(w.expected)),
                              frequencyOf(fluidPlain, rate, w.start, stop, rough),
                              frequencyOf(fluidTuned, rate, w.start, stop, hzOf(w.expected))};
        const double orvoShift = cents(hz[1], hz[0]);
        const double fluidShift = cents(hz[3], hz[2]);
        const double expectedShift = 100.0 * (w.expected - w.key);
        const std::string where = "key " + std::to_string(w.key) + " at " + std::to_string(w.start) +
                                  " s; Hz plain/tuned: Orvo " + std::to_string(hz[0]) + "/" +
                                  std::to_string(hz[1]) + ", FluidSynth " + std::to_string(hz[2]) + "/" +
                                  std::to_string(hz[3]);
        EXPECT_NEAR(orvoShift, expectedShift, 0.5) << where;
        if (w.peer)
        {
            EXPECT_NEAR(orvoShift, fluidShift, 1.0) << where;
        }
    }
}
