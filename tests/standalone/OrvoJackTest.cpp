// orvo --headless on a JACK server of its own (the dummy backend, so no sound card and nothing
// on a real desktop is touched): a JACK client of the test plays notes, a program change and a
// SysEx request into orvo's MIDI input ("MIDI in" of its client "Orvo"), records orvo's audio
// output and its MIDI output, and checks that the notes sound at their pitch and at their time
// within JACK's blocks, and that the reply arrives. A second orvo on the same state refuses to
// start.

#include "OrvoDisplay.h"
#include "OrvoProcess.h"
#include "ViewPoints.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvotest::OrvoProcess;

constexpr double kRate = 48000;

struct Scheduled
{
    double seconds;
    std::vector<uint8_t> bytes;
};

// The test's JACK client: plays the schedule into orvo, records what comes back.
class TestClient
{
public:
    explicit TestClient(jack_client_t* client) : m_client(client)
    {
        m_midiOut = jack_port_register(client, "to_orvo", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_midiIn = jack_port_register(client, "from_orvo", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        m_left = jack_port_register(client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_right = jack_port_register(client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        m_recording.assign(static_cast<size_t>(kRate * 12), 0.0f);
        m_received.assign(4096, 0);
        jack_set_process_callback(client, &TestClient::process, this);
    }
    ~TestClient()
    {
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
    bool activate() { return jack_activate(m_client) == 0; }
    jack_client_t* client() const { return m_client; }
    std::string name(jack_port_t* port) const { return jack_port_name(port); }

    // Plays the schedule from now on, recording as it goes.
    void play(std::vector<Scheduled> schedule)
    {
        m_schedule = std::move(schedule);
        m_started.store(true);
    }
    double recordedSeconds() const { return static_cast<double>(m_frames.load()) / kRate; }
    const std::vector<float>& recording() const { return m_recording; }
    std::vector<uint8_t> received() const
    {
        return std::vector<uint8_t>(m_received.begin(),
                                    m_received.begin() + static_cast<long>(m_receivedCount.load()));
    }

    jack_port_t* m_midiOut;
    jack_port_t* m_midiIn;
    jack_port_t* m_left;
    jack_port_t* m_right;

private:
    static int process(jack_nframes_t frames, void* user)
    {
        auto* self = static_cast<TestClient*>(user);
        void* out = jack_port_get_buffer(self->m_midiOut, frames);
        jack_midi_clear_buffer(out);
        if (!self->m_started.load())
            return 0;
        const size_t start = self->m_frames.load();
        for (size_t& next = self->m_next; next < self->m_schedule.size(); ++next)
        {
            const auto at = static_cast<size_t>(self->m_schedule[next].seconds * kRate);
            if (at >= start + frames)
                break;
            const std::vector<uint8_t>& bytes = self->m_schedule[next].bytes;
            jack_midi_event_write(out, static_cast<jack_nframes_t>(at > start ? at - start : 0), bytes.data(),
                                  bytes.size());
        }
        const auto* left = static_cast<const float*>(jack_port_get_buffer(self->m_left, frames));
        const auto* right = static_cast<const float*>(jack_port_get_buffer(self->m_right, frames));
        for (jack_nframes_t i = 0; i < frames && start + i < self->m_recording.size(); ++i)
            self->m_recording[start + i] = 0.5f * (left[i] + right[i]);
        void* in = jack_port_get_buffer(self->m_midiIn, frames);
        for (uint32_t i = 0; i < jack_midi_get_event_count(in); ++i)
        {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0)
                continue;
            size_t count = self->m_receivedCount.load();
            for (size_t b = 0; b < event.size && count < self->m_received.size(); ++b)
                self->m_received[count++] = event.buffer[b];
            self->m_receivedCount.store(count);
        }
        self->m_frames.store(start + frames);
        return 0;
    }

    jack_client_t* m_client;
    std::vector<Scheduled> m_schedule;
    size_t m_next = 0;
    std::atomic<bool> m_started{false};
    std::atomic<size_t> m_frames{0};
    std::vector<float> m_recording;
    std::vector<uint8_t> m_received;
    std::atomic<size_t> m_receivedCount{0};
};

// The fundamental of samples[from, to): the shortest period whose autocorrelation comes close
// to the best one, refined between lags.
double fundamental(const std::vector<float>& samples, double from, double to)
{
    const auto begin = static_cast<size_t>(from * kRate);
    const auto size = static_cast<size_t>((to - from) * kRate);
    const size_t minLag = static_cast<size_t>(kRate / 2000);
    const size_t maxLag = static_cast<size_t>(kRate / 40);
    std::vector<double> correlation(maxLag + 2, 0.0);
    for (size_t lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double sum = 0, energyA = 0, energyB = 0;
        for (size_t i = 0; i + lag < size; ++i)
        {
            const double a = samples[begin + i];
            const double b = samples[begin + i + lag];
            sum += a * b;
            energyA += a * a;
            energyB += b * b;
        }
        correlation[lag] = energyA > 0 && energyB > 0 ? sum / std::sqrt(energyA * energyB) : 0;
    }
    double best = 0;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, correlation[lag]);
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag)
    {
        if (correlation[lag] >= 0.9 * best && correlation[lag] >= correlation[lag - 1] &&
            correlation[lag] >= correlation[lag + 1])
        {
            const double a = correlation[lag - 1], b = correlation[lag], c = correlation[lag + 1];
            const double denominator = a - 2 * b + c;
            const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
            return kRate / (static_cast<double>(lag) + shift);
        }
    }
    return 0;
}

double rms(const std::vector<float>& samples, double from, double to)
{
    double sum = 0;
    const auto begin = static_cast<size_t>(from * kRate), end = static_cast<size_t>(to * kRate);
    for (size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - begin));
}

// Semitones from the reference's pitch class (the reference and its octaves) to frequency,
// folded into -6..6.
double semitonesFrom(double frequency, double reference)
{
    const double semitones = 12 * std::log2(frequency / reference);
    return semitones - 12 * std::round(semitones / 12);
}

// orvo's MIDI input: a port of its audio client.
constexpr const char* kMidiIn = "^Orvo[^:]*:MIDI in$";
constexpr double kA4 = 440.0;
// A program whose notes start and end quickly, so each onset stands apart.
constexpr uint8_t kShortProgram = 0;
constexpr double kC3 = 130.8128;

class OrvoJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // A server of our own: its name keeps it apart from any other JACK on the machine.
        setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::vector<std::string> jackd = {"jackd", "--no-realtime", "-d", "dummy",
                                                "-r",    "48000",         "-p", "256"};
        std::vector<char*> argv;
        std::vector<std::string> copy = jackd;
        for (std::string& argument : copy)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (folder / "jackd.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawnp(&jackdPid, "jackd", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            GTEST_SKIP() << "jackd cannot start (is jackd2 installed?)";
        // Until the server is up every attempt fails, and libjack would print each failure.
        jack_set_error_function(+[](const char*) {});
        jack_set_info_function(+[](const char*) {});
        for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;)
        {
            jack_status_t status{};
            if (jack_client_t* client = jack_client_open("orvo-test", JackNoStartServer, &status))
            {
                testClient = std::make_unique<TestClient>(client);
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        if (!testClient)
        {
            std::ifstream file(log);
            std::stringstream said;
            said << file.rdbuf();
            GTEST_SKIP() << "the JACK dummy server did not start in this environment: " << said.str();
        }
        ASSERT_TRUE(testClient->activate());
    }
    void TearDown() override
    {
        orvo.reset();
        testClient.reset();
        stopServer();
        unsetenv("JACK_DEFAULT_SERVER");
        fs::remove_all(folder);
    }

    // Ends the server as its user would. A killed server would leave its entry in JACK's
    // registry of servers (and its shared memory) behind, and the registry holds few.
    void stopServer()
    {
        if (jackdPid <= 0)
            return;
        kill(jackdPid, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i)
        {
            ended = waitpid(jackdPid, nullptr, WNOHANG) == jackdPid;
            if (!ended)
                std::this_thread::sleep_for(50ms);
        }
        if (!ended)
        {
            kill(jackdPid, SIGKILL);
            waitpid(jackdPid, nullptr, 0);
        }
        jackdPid = -1;
    }

    // Connects two ports; orvo's ports exist a moment before its clients run, and until then
    // JACK refuses connections to them.
    bool connect(const std::string& from, const std::string& to)
    {
        for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;)
        {
            if (jack_connect(testClient->client(), from.c_str(), to.c_str()) == 0)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    void startOrvo(const std::vector<std::string>& arguments)
    {
        orvo = std::make_unique<OrvoProcess>(arguments, folder.string(), (folder / "orvo.txt").string());
        ASSERT_GT(orvo->pid(), 0);
    }
    // The full name of the one port matching pattern, once it exists.
    std::string port(const char* pattern, const char* type, unsigned long flags)
    {
        for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;)
        {
            if (const char** ports = jack_get_ports(testClient->client(), pattern, type, flags))
            {
                std::string name = ports[0];
                jack_free(ports);
                return name;
            }
            if (!orvo->running())
                break;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << "no JACK port " << pattern << "; orvo said: " << orvo->errors();
        return {};
    }

    fs::path folder = fs::temp_directory_path() / ("orvo-jack-test-" + std::to_string(getpid()));
    // One server name per test: a server that just ended leaves nothing behind for the next.
    std::string serverName = "orvo-test-" + std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    pid_t jackdPid = -1;
    std::unique_ptr<TestClient> testClient;
    std::unique_ptr<OrvoProcess> orvo;
};

TEST_F(OrvoJack, PlaysNotesAtTheirPitchAndAnswersSysexRequests)
{
    startOrvo({"--headless", "--audio", "jack:", "--midi", "none"});
    const std::string midiIn = port(kMidiIn, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    const std::string midiOut = port("^Orvo MIDI out.*:Orvo out$", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    const std::string left = port("^Orvo:.*0$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    const std::string right = port("^Orvo:.*1$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_FALSE(midiIn.empty() || midiOut.empty() || left.empty() || right.empty());
    ASSERT_TRUE(connect(testClient->name(testClient->m_midiOut), midiIn));
    ASSERT_TRUE(connect(midiOut, testClient->name(testClient->m_midiIn)));
    ASSERT_TRUE(connect(left, testClient->name(testClient->m_left)));
    ASSERT_TRUE(connect(right, testClient->name(testClient->m_right)));

    const std::vector<uint8_t> request = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};
    testClient->play({
        {0.2, {0xC0, 0x02}}, // program change to IA-3
        {1.0, {0x90, 69, 100}},
        {2.0, {0x80, 69, 0}},
        {2.6, {0x90, 57, 100}},
        {3.6, {0x80, 57, 0}},
        {4.2, request},
    });
    for (auto until = std::chrono::steady_clock::now() + 30s;
         testClient->recordedSeconds() < 5.0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    ASSERT_GE(testClient->recordedSeconds(), 5.0);

    const std::vector<float>& recording = testClient->recording();
    EXPECT_LT(rms(recording, 0.3, 0.9), 1e-4) << "sound before the first note";
    const double firstLevel = rms(recording, 1.2, 1.9);
    const double secondLevel = rms(recording, 2.8, 3.5);
    EXPECT_GT(firstLevel, 0.005);
    EXPECT_GT(secondLevel, 0.005);
    const double first = fundamental(recording, 1.3, 1.9);
    const double second = fundamental(recording, 2.9, 3.5);
    // Both are an A; the second an octave below the first.
    EXPECT_NEAR(semitonesFrom(first, kA4), 0.0, 0.25) << first << " Hz";
    EXPECT_NEAR(semitonesFrom(second, kA4), 0.0, 0.25) << second << " Hz";
    EXPECT_NEAR(first / second, 2.0, 0.05) << first << " Hz and " << second << " Hz";

    // The reply: the whole dump of single 5 on orvo's MIDI output.
    const std::vector<uint8_t> received = testClient->received();
    ASSERT_EQ(received.size(), 97u) << "orvo said: " << orvo->errors();
    EXPECT_EQ(received.front(), 0xF0);
    EXPECT_EQ(received[7], 5);
    EXPECT_EQ(received.back(), 0xF7);

    // SIGINT ends it cleanly, audio first, and the state is kept.
    orvo->signal(SIGINT);
    EXPECT_EQ(orvo->waitForExit(15s), 0) << orvo->errors();
    EXPECT_NE(orvo->errors().find("interrupted"), std::string::npos) << orvo->errors();
    EXPECT_TRUE(fs::exists(folder / "orvo" / "state.bin"));
}

// The first frame from `from` on where the recording rises above level after at least 5 ms
// below it; -1 when it never does before `to`.
long onsetAfter(const std::vector<float>& samples, size_t from, size_t to, float level)
{
    size_t quiet = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
    {
        if (std::fabs(samples[i]) > level)
        {
            if (quiet >= static_cast<size_t>(kRate * 0.005))
                return static_cast<long>(i);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return -1;
}

TEST_F(OrvoJack, NotesSoundAtTheirPlaceInsideJacksBlocks)
{
    startOrvo({"--headless", "--audio", "jack:", "--midi", "none"});
    const std::string midiIn = port(kMidiIn, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    const std::string left = port("^Orvo:.*0$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    const std::string right = port("^Orvo:.*1$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_FALSE(midiIn.empty() || left.empty() || right.empty());
    ASSERT_TRUE(connect(testClient->name(testClient->m_midiOut), midiIn));
    ASSERT_TRUE(connect(left, testClient->name(testClient->m_left)));
    ASSERT_TRUE(connect(right, testClient->name(testClient->m_right)));

    // Sixteen short notes, each at another place in the server's 256-frame blocks.
    constexpr int kNotes = 16;
    std::vector<Scheduled> schedule = {{0.2, {0xC0, kShortProgram}}};
    std::vector<long> sent;
    for (int i = 0; i < kNotes; ++i)
    {
        const long frame = static_cast<long>(kRate) * 1 + static_cast<long>(kRate * 0.5) * i + (i * 97) % 256;
        sent.push_back(frame);
        const double at = (static_cast<double>(frame) + 0.5) / kRate; // the frame itself, not one before
        schedule.push_back({at, {0x90, 69, 100}});
        schedule.push_back({at + 0.1, {0x80, 69, 0}});
    }
    testClient->play(schedule);
    const double end = static_cast<double>(sent.back()) / kRate + 0.45;
    for (auto until = std::chrono::steady_clock::now() + 40s;
         testClient->recordedSeconds() < end && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    ASSERT_GE(testClient->recordedSeconds(), end);

    const std::vector<float>& recording = testClient->recording();
    std::vector<long> latencies;
    for (const long frame : sent)
    {
        const long onset = onsetAfter(recording, static_cast<size_t>(frame - 480),
                                      static_cast<size_t>(frame + static_cast<long>(kRate * 0.2)), 0.002f);
        ASSERT_GE(onset, 0) << "no onset for the note at frame " << frame;
        latencies.push_back(onset - frame);
    }
    const auto [fewest, most] = std::minmax_element(latencies.begin(), latencies.end());
    std::string all;
    for (const long latency : latencies)
        all += std::to_string(latency) + " ";
    std::printf("note-on latency %ld..%ld frames, jitter %ld frames (%s)\n", *fewest, *most, *most - *fewest,
                all.c_str());
    // The same delay for every note wherever it falls in the block: the sound's own rise, and
    // one block more where the server runs the two clients' loop (MIDI one way, sound the
    // other) with the MIDI a cycle behind.
    EXPECT_LE(*most - *fewest, 8) << all;
    EXPECT_GE(*fewest, 0) << all;
    EXPECT_LE(*most, 256 + 128) << all;
}

TEST_F(OrvoJack, TheComputerKeyboardPlaysAndTheTitleFollowsProgramChanges)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    orvotest::Display display;
    ASSERT_TRUE(display.ok());
    startOrvo({"--audio", "jack:", "--midi", "none"});
    const std::string midiIn = port(kMidiIn, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    const std::string left = port("^Orvo:.*0$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_FALSE(midiIn.empty() || left.empty());
    ASSERT_TRUE(connect(testClient->name(testClient->m_midiOut), midiIn));
    ASSERT_TRUE(connect(left, testClient->name(testClient->m_left)));
    xcb_window_t window = 0;
    for (auto until = std::chrono::steady_clock::now() + 20s;
         window == 0 && std::chrono::steady_clock::now() < until;)
    {
        window = display.windowOf(orvo->pid());
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << orvo->errors();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(display.placement(window, x, y, width, height));

    // Real key presses over the editor (no text field edits): Z plays the lower row's C, C3.
    testClient->play({{9.5, {0xC0, 0x0B}}}); // at the end, program change to IB-4
    ASSERT_TRUE(orvotest::runTool(
        {"xdotool", "mousemove", std::to_string(x + width / 2), std::to_string(y + height / 4)}));
    std::this_thread::sleep_for(300ms);
    const double pressed = testClient->recordedSeconds();
    ASSERT_TRUE(orvotest::runTool({"xdotool", "keydown", "z"}));
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(orvotest::runTool({"xdotool", "keyup", "z"}));
    const double released = testClient->recordedSeconds();

    // Typed into the browser's search field, the same keys are text, not notes.
    const VSTGUI::CPoint search = testsupport::windowPointOf("searchSingle", width / 2560.0);
    ASSERT_TRUE(orvotest::runTool({"xdotool", "mousemove", std::to_string(x + static_cast<int>(search.x)),
                                   std::to_string(y + static_cast<int>(search.y)), "click", "1"}));
    std::this_thread::sleep_for(700ms);
    const double typed = testClient->recordedSeconds();
    ASSERT_TRUE(orvotest::runTool({"xdotool", "key", "x", "c", "v"}));
    std::this_thread::sleep_for(800ms);
    const double typingEnded = testClient->recordedSeconds();
    ASSERT_LT(typingEnded, 9.4) << "the keys took too long to arrive";
    for (auto until = std::chrono::steady_clock::now() + 30s;
         testClient->recordedSeconds() < 10.0 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);

    const std::vector<float>& recording = testClient->recording();
    EXPECT_LT(rms(recording, 0.0, pressed), 1e-4) << "sound before the key";
    const double level = rms(recording, pressed + 0.2, released - 0.05);
    EXPECT_GT(level, 0.005) << orvo->errors();
    const double note = fundamental(recording, pressed + 0.2, released - 0.05);
    EXPECT_NEAR(semitonesFrom(note, kC3), 0.0, 0.25) << note << " Hz";
    EXPECT_LT(rms(recording, released + 0.5, typed), 0.1 * level) << "the note goes on after the key came up";
    EXPECT_LT(rms(recording, typed, typingEnded), 0.1 * level) << "typing played notes";

    std::string title = display.title(window);
    for (auto until = std::chrono::steady_clock::now() + 5s;
         title.find("IB-4") == std::string::npos && std::chrono::steady_clock::now() < until;)
    {
        std::this_thread::sleep_for(50ms);
        title = display.title(window);
    }
    EXPECT_NE(title.find("IB-4"), std::string::npos) << title;
    display.requestClose(window);
    EXPECT_EQ(orvo->waitForExit(15s), 0) << orvo->errors();
}

TEST_F(OrvoJack, AVanishedServerStopsOrvoWithAMessage)
{
    startOrvo({"--headless", "--audio", "jack:", "--midi", "none"});
    // Playing, with every port open.
    ASSERT_FALSE(port("^Orvo MIDI out.*:Orvo out$", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput).empty());
    for (auto until = std::chrono::steady_clock::now() + 20s;
         orvo->errors().find("playing through") == std::string::npos &&
         std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    testClient.reset();
    stopServer();
    EXPECT_EQ(orvo->waitForExit(30s), 1) << orvo->errors();
    EXPECT_NE(orvo->errors().find("the audio output"), std::string::npos) << orvo->errors();
}

TEST_F(OrvoJack, ASecondOrvoOnTheSameStateRefusesAndOneWithItsOwnStatePlays)
{
    auto waitUntilPlaying = [](OrvoProcess& process)
    {
        for (auto until = std::chrono::steady_clock::now() + 20s;
             process.errors().find("playing through") == std::string::npos &&
             std::chrono::steady_clock::now() < until && process.running();)
            std::this_thread::sleep_for(50ms);
        return process.errors().find("playing through") != std::string::npos;
    };
    startOrvo({"--headless", "--audio", "jack:", "--midi", "none"});
    ASSERT_TRUE(waitUntilPlaying(*orvo)) << orvo->errors();

    const fs::path state = folder / "orvo" / "state.bin";
    {
        OrvoProcess second({"--headless", "--audio", "jack:", "--midi", "none"}, folder.string(),
                           (folder / "second.txt").string());
        EXPECT_EQ(second.waitForExit(15s), 1) << second.errors();
        const std::string expected = "orvo: another orvo (process " + std::to_string(orvo->pid()) +
                                     ") is running with the state " + state.string() + "; ";
        EXPECT_NE(second.errors().find(expected), std::string::npos) << second.errors();
        EXPECT_NE(second.errors().find("--state FILE"), std::string::npos) << second.errors();
        EXPECT_EQ(second.errors().find("playing through"), std::string::npos) << second.errors();
    }
    EXPECT_FALSE(fs::exists(state)) << "the refused orvo wrote the state";

    // With a state of its own a second one plays beside the first and keeps that state.
    const fs::path own = folder / "second" / "state.bin";
    {
        OrvoProcess second({"--headless", "--audio", "jack:", "--midi", "none", "--state", own.string()},
                           folder.string(), (folder / "second.txt").string());
        ASSERT_TRUE(waitUntilPlaying(second)) << second.errors();
        second.signal(SIGTERM);
        EXPECT_EQ(second.waitForExit(15s), 0) << second.errors();
    }
    EXPECT_TRUE(fs::exists(own));
    EXPECT_FALSE(fs::exists(state));

    // Once the first ended (and saved), the state is free again.
    orvo->signal(SIGTERM);
    ASSERT_EQ(orvo->waitForExit(15s), 0) << orvo->errors();
    EXPECT_TRUE(fs::exists(state));
    startOrvo({"--headless", "--audio", "jack:", "--midi", "none"});
    EXPECT_TRUE(waitUntilPlaying(*orvo)) << orvo->errors();
    orvo->signal(SIGTERM);
    EXPECT_EQ(orvo->waitForExit(15s), 0) << orvo->errors();
}

TEST(OrvoWithoutDevices, SaysSoAndEndsWithAnError)
{
    const fs::path folder = fs::temp_directory_path() / ("orvo-nodevice-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("JACK_DEFAULT_SERVER", ("orvo-nobody-" + std::to_string(getpid())).c_str(), 1);
    {
        OrvoProcess orvo({"--headless", "--audio", "jack:"}, folder.string(), (folder / "orvo.txt").string());
        EXPECT_EQ(orvo.waitForExit(30s), 1);
        EXPECT_NE(orvo.errors().find("orvo: no audio output matches \"jack:\""), std::string::npos)
            << orvo.errors();
    }
    unsetenv("JACK_DEFAULT_SERVER");
    fs::remove_all(folder);
}

} // namespace
