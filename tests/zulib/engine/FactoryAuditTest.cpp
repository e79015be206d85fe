// Every factory single, played at note 60 with velocity 100 for one second and released, must
// give finite output that peaks above -40 dBFS and below full scale, and must fall silent within
// its longest release time plus half a second. Two engines share the work.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

using namespace zulib;
using namespace enginetest;

namespace
{

constexpr double kQuietestPeak = 0.01; // -40 dBFS

double longestRelease(const Single& single)
{
    double longest = 0;
    for (const SingleSource& source : single.sources)
        longest =
            std::max(longest, static_cast<double>(tables::lookup(tables::decayTimeTable, source.envRelease)));
    return longest;
}

// Returns an empty text when the single passes, else why it fails.
std::string audit(Engine& engine, uint32_t index)
{
    engine.setSingle(index);
    const Single& single = engine.single(index);
    std::vector<float> buffers[2] = {std::vector<float>(4096), std::vector<float>(4096)};
    float* outputs[2] = {buffers[0].data(), buffers[1].data()};

    double top = 0;
    bool finite = true;
    auto run = [&](int samples, const std::vector<MidiEvent>& events)
    {
        for (int done = 0; done < samples; done += 4096)
        {
            const int count = std::min(4096, samples - done);
            engine.process(outputs, count, done == 0 ? events : std::vector<MidiEvent>{});
            for (int i = 0; i < count; ++i)
                for (const std::vector<float>& channel : buffers)
                {
                    finite = finite && std::isfinite(channel[i]);
                    top = std::max(top, static_cast<double>(std::fabs(channel[i])));
                }
            if (engine.voiceCount() == 0)
                return true;
        }
        return false;
    };

    run(static_cast<int>(kRate), {shortEvent(0x90, 60, 100)});
    const double limit = longestRelease(single) + 0.5;
    const bool silent = run(static_cast<int>(limit * kRate), {shortEvent(0x80, 60, 0)});

    std::ostringstream why;
    if (!finite)
        why << " non-finite output;";
    if (top <= kQuietestPeak)
        why << " peak " << 20 * std::log10(std::max(top, 1e-9)) << " dBFS;";
    if (top >= 1.0)
        why << " peak " << top << " reaches full scale;";
    if (!silent)
        why << " still sounding " << limit << " s after note-off;";
    engine.stopAllVoices();
    return why.str();
}

} // namespace

TEST(FactoryAudit, EveryFactorySinglePlaysAudiblyBelowFullScaleAndEnds)
{
    // Both engines log every single switch; the lines are dropped, by a sink that keeps nothing
    // and so is safe to call from two threads.
    const base::LogSinkBinding previous = base::setLogSink([](void*, std::string_view) {}, nullptr);
    constexpr int kThreads = 2;
    std::vector<std::string> reports(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back(
            [t, &reports]
            {
                RecordingListener listener;
                Engine engine(listener);
                engine.setHostSampleRate(kRate);
                for (uint32_t index = static_cast<uint32_t>(t); index < engine.singleCount();
                     index += kThreads)
                    if (const std::string why = audit(engine, index); !why.empty())
                        reports[t] += "single " + std::to_string(index) + " \"" +
                                      std::string(engine.single(index).name) + "\":" + why + "\n";
            });
    for (std::thread& worker : workers)
        worker.join();
    base::setLogSink(previous.sink, previous.context);
    EXPECT_EQ(reports[0] + reports[1], "");
}
