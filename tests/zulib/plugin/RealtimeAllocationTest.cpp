// The audio thread must never wait on the heap: once the core has played for a while, taking
// the host's events in and rendering allocate and free nothing, whatever the events ask for
// (notes beyond the voice limit, program changes with their log lines, parameter ramps, SysEx
// dumps, requests and parameter changes), in the core and through the built module.
//
// This program replaces the heap's entry points (operator new and the C allocator) with ones that
// count the allocations and frees the calling thread makes while it is armed; the module loaded
// into it uses them too.

#include "HostFixture.h"
#include "MidiEventBuilders.h"
#include "base/log.h"
#include "platform/vst24/VstHost.h"
#include "zulib/patch/Sysex.h"
#include "zulib/plugin/Plugin.h"
#include "zulib/plugin/SysexStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string_view>
#include <vector>

namespace
{
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
thread_local long t_frees = 0;

void count()
{
    if (t_counting)
        ++t_allocations;
}

// Counts what the calling thread allocates and frees between construction and the reading.
class AllocationCounter
{
public:
    AllocationCounter()
    {
        t_allocations = 0;
        t_frees = 0;
        t_counting = true;
    }
    ~AllocationCounter() { t_counting = false; }
    long allocations() const { return t_allocations; }
    long frees() const { return t_frees; }
};
} // namespace

// glibc's own allocator stays reachable under these names.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void __libc_free(void* memory);

extern "C" void* malloc(size_t size)
{
    count();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size)
{
    count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* memory, size_t size)
{
    count();
    return __libc_realloc(memory, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size)
{
    count();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
extern "C" void free(void* memory)
{
    if (t_counting && memory != nullptr)
        ++t_frees;
    __libc_free(memory);
}

// operator new in its plain and aligned forms; the standard library's other forms call these.
void* operator new(std::size_t size)
{
    if (void* memory = malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = aligned_alloc(static_cast<size_t>(alignment), size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    free(memory);
}

namespace
{

using testsupport::shortEvent;
using testsupport::sysexEvent;
using zulib::MidiEvent;

// A host that answers like the VST adapter: reported parameter values come back through
// setParameter; everything else is dropped without allocating.
class QuietHost : public zulib::IPluginListener
{
public:
    void attach(zulib::Plugin& plugin) { m_plugin = &plugin; }
    void onProgramChanged(uint32_t) override { ++programChanges; }
    void onSingleChanged(uint32_t) override {}
    void onCurrentSingleParametersChanged(uint32_t) override {}
    void sendSysex(const MidiEvent&) override { ++repliesSent; }
    void onSinglesChanged(uint32_t, uint32_t) override {}
    void onParameterChanged(uint32_t index, float value) override
    {
        if (m_plugin != nullptr)
            m_plugin->setParameter(index, value);
    }
    void getAdditionalState(std::vector<uint8_t>&) override {}
    void setAdditionalState(const std::vector<uint8_t>&) override {}

    int programChanges = 0;
    int repliesSent = 0;

private:
    zulib::Plugin* m_plugin = nullptr;
};

// Counts log lines without keeping them; the lines themselves must be built without the heap.
class CountingLogSink
{
public:
    CountingLogSink() { m_previous = base::setLogSink(&CountingLogSink::countLine, this); }
    ~CountingLogSink() { base::setLogSink(m_previous.sink, m_previous.context); }
    int lines = 0;

private:
    static void countLine(void* context, std::string_view)
    {
        ++static_cast<CountingLogSink*>(context)->lines;
    }
    base::LogSinkBinding m_previous{};
};

// The instrument's parameter-change message setting the envelope level (number 41) of S1.
MidiEvent parameterChange(uint8_t value, int32_t offset)
{
    return sysexEvent({0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 41, 0x00, value, 0xF7}, offset);
}

MidiEvent singleRequest(uint8_t number, int32_t offset)
{
    return sysexEvent({0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, static_cast<uint8_t>(number >> 5),
                       static_cast<uint8_t>(number & 63), 0xF7},
                      offset);
}

// A one-single dump into number 32..63 of the internal memory.
MidiEvent singleDump(const zulib::Single& single, int number, int32_t offset)
{
    std::vector<uint8_t> message;
    zulib::Sysex::writeSingles(message, single, 0, zulib::StorageLocation::i, number);
    return sysexEvent(std::move(message), offset);
}

// One second of playing at 44.1 kHz in blocks of 512: a program change, a burst of repeated
// notes on the sustain pedal in Poly 2 (more than the voice limit), pitch bend, pressure and
// wheel, host parameter changes that ramp, and SysEx of every kind the engine acts on.
class Performance
{
public:
    static constexpr int kBlock = 512;
    static constexpr int kBlocksPerSecond = 86;
    // Controllers bound before the performance (to the volume and to AM S1/S2), and the first of
    // four that are learned while it plays.
    static constexpr uint8_t kLearnedVolume = 20;
    static constexpr uint8_t kLearnedAmpMod = 21;
    static constexpr uint8_t kFreeController = 22;

    Performance(zulib::Plugin& plugin, const zulib::Single& dumped) : m_plugin(plugin), m_dumped(dumped) {}

    // Makes the block's events as the host holds them; they are delivered separately.
    void prepare(int block)
    {
        m_events.clear();
        const int second = block / kBlocksPerSecond;
        const int b = block % kBlocksPerSecond;
        auto add = [this](MidiEvent event) { m_events.push_back(std::move(event)); };
        if (b == 0)
        {
            // Alternate two Poly 2 programs so every second switches the current single.
            add(shortEvent(0xB0, 32, 0, 3));
            add(shortEvent(0xC0, second % 2 == 0 ? 62 : 63, 0, 3));
            add(shortEvent(0xB0, 64, 127, 5));
        }
        if (b >= 1 && b <= 50)
        {
            // Eight notes a block, each struck again and again with the pedal down: 400 voices.
            for (int n = 0; n < 8; ++n)
            {
                const uint8_t note = static_cast<uint8_t>(48 + (b * 8 + n) % 24);
                add(shortEvent(0x90, note, static_cast<uint8_t>(30 + n * 10), n * 60));
                add(shortEvent(0x80, note, 0, n * 60 + 30));
            }
            add(shortEvent(0xE0, static_cast<uint8_t>(b), 64, 200));
            add(shortEvent(0xD0, static_cast<uint8_t>(b * 2), 0, 300));
            add(shortEvent(0xB0, 1, static_cast<uint8_t>(b), 400));
            add(shortEvent(0xB0, kLearnedVolume, static_cast<uint8_t>(b * 2), 450)); // a learned controller
        }
        if (b == 52)
            add(shortEvent(0xB0, 64, 0, 10)); // pedal up: every held voice releases
        if (b == 55)
            add(parameterChange(static_cast<uint8_t>(40 + second), 20));
        if (b == 56) // a learn while playing, then a learned controller that exchanges two sources
        {
            add(shortEvent(0xB0, static_cast<uint8_t>(kFreeController + second % 4), 90, 10));
            add(shortEvent(0xB0, kLearnedAmpMod, second % 2 == 0 ? 127 : 64, 20));
        }
        if (b == 60)
            add(singleRequest(5, 100));
        if (b == 65)
        {
            // A changed copy of the program playing: stored into the current single.
            zulib::Single changed = m_dumped;
            changed.sources[1].envLevel = 50 + second;
            add(singleDump(changed, second % 2 == 0 ? 62 : 63, 50));
        }
        if (b == 70)
            add(shortEvent(0x90, 60, 100, 0));
        if (b == 80)
            add(shortEvent(0xB0, 123, 0, 0));
    }

    // The host's event delivery before the block: each event is queued in the core.
    void deliver()
    {
        for (const MidiEvent& event : m_events)
            m_plugin.addMidiEvent(event);
    }

    void setParameters(int block)
    {
        // Host automation of a level, a time and the source mix, ramping while notes play.
        const float t = static_cast<float>(block % 17) / 17.0f;
        m_plugin.setParameter(31, t);
        m_plugin.setParameter(47, 1.0f - t);
        m_plugin.setParameter(107, t);
    }

    void render()
    {
        float* outputs[2] = {m_left, m_right};
        m_plugin.process(outputs, kBlock);
        for (int i = 0; i < kBlock; ++i)
            peak = std::max(peak, std::max(std::abs(m_left[i]), std::abs(m_right[i])));
    }

    float peak = 0;

private:
    zulib::Plugin& m_plugin;
    const zulib::Single& m_dumped;
    std::vector<MidiEvent> m_events;
    float m_left[kBlock] = {};
    float m_right[kBlock] = {};
};

TEST(RealtimeAllocation, PlayingAfterWarmUpAllocatesNothing)
{
    CountingLogSink log;
    QuietHost host;
    zulib::Plugin plugin(host);
    host.attach(plugin);
    plugin.setSampleRate(44100.0f);
    plugin.resume();

    // Programs 62 and 63 play a factory sound in Poly 2, where repeated notes stack up.
    zulib::Single dumped;
    plugin.getSingle(dumped, 20);
    dumped.polyMode = 1;
    plugin.setSingles(62, {dumped, dumped});
    Performance performance(plugin, dumped);

    // Warm-up: the event lists and the converter's queues reach their working sizes, and the
    // standard output and the log have been used once.
    int block = 0;
    for (; block < 2 * Performance::kBlocksPerSecond; ++block)
    {
        // Learned controllers: two bound now, and once a second a parameter waits for the next.
        if (block == 1)
        {
            plugin.learnController(10);
            plugin.addMidiEvent(shortEvent(0xB0, Performance::kLearnedVolume, 100, 0));
        }
        if (block == 2)
        {
            plugin.learnController(13);
            plugin.addMidiEvent(shortEvent(0xB0, Performance::kLearnedAmpMod, 0, 0));
        }
        performance.prepare(block);
        performance.deliver();
        performance.setParameters(block);
        performance.render();
    }

    long allocations = 0;
    long frees = 0;
    const int logLinesBefore = log.lines;
    const int programChangesBefore = host.programChanges;
    const int repliesBefore = host.repliesSent;
    for (; block < 10 * Performance::kBlocksPerSecond; ++block)
    {
        if (block % Performance::kBlocksPerSecond == 53) // the next controller to move is a free one
            plugin.learnController(static_cast<uint32_t>(60 + block % 7));
        performance.prepare(block);
        AllocationCounter counter;
        performance.deliver();
        performance.setParameters(block);
        performance.render();
        allocations += counter.allocations();
        frees += counter.frees();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);

    // The render did what the events asked for: it sounded, switched programs (with their log
    // lines) and answered the requests and dumps.
    EXPECT_GT(performance.peak, 0.01f);
    EXPECT_GE(host.programChanges - programChangesBefore, 8);
    EXPECT_GE(log.lines - logLinesBefore, 16);
    EXPECT_GE(host.repliesSent - repliesBefore, 16);
    EXPECT_EQ(plugin.getControllers().parameterOf(Performance::kLearnedVolume), 10);
    EXPECT_EQ(plugin.getControllers().parameterOf(Performance::kLearnedAmpMod), 13);
    EXPECT_GE(plugin.getControllers().count(), 3u);
}

// Answers the module's requests as a live host does, without allocating or recording.
class LiveHost : public vst24::IHostDelegate
{
public:
    intptr_t answerPlugin(int32_t opcode, int32_t, intptr_t, void* ptr, float) override
    {
        if (opcode == static_cast<int32_t>(vst24::HostRequest::ProcessEvents) && ptr != nullptr)
            eventsSent += static_cast<const VstEvents*>(ptr)->numEvents;
        return vst24::answerCommonHostRequest(opcode, ptr);
    }
    int eventsSent = 0;
};

// The host path: events handed to the built module with processEvents, as hosts do on the audio
// thread right before processReplacing, SysEx among them (dumps, requests, parameter changes,
// and a message too long to take, which is refused). Neither call touches the heap.
TEST(RealtimeAllocation, TheModuleTakesEventsAndRendersWithoutTheHeap)
{
    std::string error;
    std::unique_ptr<vst24::PluginModule> module = vst24::PluginModule::open(vsttest::orvoModulePath(), error);
    ASSERT_NE(module, nullptr) << error;
    LiveHost host;
    std::unique_ptr<vst24::HostedPlugin> plugin = vst24::HostedPlugin::create(*module, error, &host);
    ASSERT_NE(plugin, nullptr) << error;
    constexpr int32_t kBlock = 512;
    plugin->start(48000.0f, kBlock);

    zulib::Single dumped{};
    {
        // The factory single 20 as the module's own one-single dump of the current program.
        QuietHost quiet;
        zulib::Plugin reader(quiet);
        reader.getSingle(dumped, 20);
    }
    const auto blockEvents = [&dumped](int block)
    {
        std::vector<vst24::HostMidiEvent> events;
        const auto sysex = [&events](std::vector<uint8_t> bytes, int32_t offset)
        {
            vst24::HostMidiEvent event;
            event.deltaFrames = offset;
            event.sysex = std::move(bytes);
            events.push_back(std::move(event));
        };
        const auto shortMessage = [&events](uint8_t status, uint8_t data1, uint8_t data2, int32_t offset)
        {
            vst24::HostMidiEvent event;
            event.deltaFrames = offset;
            event.status = status;
            event.data1 = data1;
            event.data2 = data2;
            events.push_back(std::move(event));
        };
        const int b = block % 20;
        if (b == 0)
            shortMessage(0x90, static_cast<uint8_t>(48 + block % 24), 100, 10);
        if (b == 3)
            sysex(parameterChange(static_cast<uint8_t>(40 + block % 50), 100).sysex, 100);
        if (b == 6)
            sysex(singleRequest(static_cast<uint8_t>(block % 64), 7).sysex, 7);
        if (b == 9)
        {
            zulib::Single changed = dumped;
            changed.sources[0].envLevel = static_cast<uint8_t>(40 + block % 50);
            sysex(singleDump(changed, 60, 0).sysex, 0);
            sysex(singleDump(changed, 61, 0).sysex, 300);
        }
        if (b == 12)
        {
            std::vector<uint8_t> tooLong(zulib::SysexStore::kCapacity + 1, 0x01);
            tooLong.front() = 0xF0;
            tooLong.back() = 0xF7;
            sysex(std::move(tooLong), 20);
        }
        if (b == 15)
            shortMessage(0x80, static_cast<uint8_t>(48 + (block - 15) % 24), 0, 0);
        return events;
    };

    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    AEffect* effect = plugin->effect();
    long allocations = 0;
    long frees = 0;
    float peak = 0;
    constexpr int kWarmUpBlocks = 200;
    for (int block = 0; block < kWarmUpBlocks + 400; ++block)
    {
        vst24::HostEventBlock delivery(blockEvents(block));
        {
            AllocationCounter counter;
            effect->dispatcher(effect, static_cast<int32_t>(vst24::PluginRequest::ProcessEvents), 0, 0,
                               delivery.events(), 0.0f);
            effect->processReplacing(effect, nullptr, outputs, kBlock);
            if (block >= kWarmUpBlocks)
            {
                allocations += counter.allocations();
                frees += counter.frees();
            }
        }
        for (float sample : left)
            peak = std::max(peak, std::abs(sample));
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    // It played, answered the requests and acknowledged the dumps.
    EXPECT_GT(peak, 0.01f);
    EXPECT_GE(host.eventsSent, 3 * 30);
    plugin.reset();
}

// The counter itself must see an allocation on the rendering thread, or the test above proves
// nothing.
TEST(RealtimeAllocation, CounterSeesAllocations)
{
    AllocationCounter counter;
    std::vector<int>* grown = new std::vector<int>(1000);
    void* raw = std::malloc(16);
    const long seen = counter.allocations();
    std::free(raw);
    delete grown;
    EXPECT_EQ(seen, 3);
}

} // namespace
