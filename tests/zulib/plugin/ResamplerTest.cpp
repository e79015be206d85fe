// The rate converter against the real libresample, fed by a stand-in engine whose output is a
// staircase: it steps up by one at every event it is handed, so the output shows where each
// event took effect.

#include "zulib/plugin/Resampler.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using zulib::MidiEvent;
using zulib::Resampler;

struct StairEngine
{
    int64_t framesRendered = 0;
    float level = 0;
    std::vector<int64_t> eventFrames; // absolute engine frame of every event handed over
    std::vector<uint8_t> eventNotes;

    void render(float* const* outputs, int frames, const std::vector<MidiEvent>& events)
    {
        size_t e = 0;
        for (int j = 0; j < frames; ++j)
        {
            for (; e < events.size() && events[e].sampleOffset == j; ++e)
            {
                eventFrames.push_back(framesRendered + j);
                eventNotes.push_back(events[e].data1);
                level += 1;
            }
            outputs[0][j] = level;
            outputs[1][j] = -level;
        }
        // An event the engine cannot reach in this render would be lost.
        EXPECT_EQ(e, events.size()) << "event beyond the render";
        framesRendered += frames;
    }
};

struct Rendering
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<int64_t> eventFrames;
    std::vector<uint8_t> eventNotes;
    double latency = 0;
};

// Plays note-ons at the given absolute host frames, cutting the timeline into blocks whose
// sizes cycle through blockSizes.
Rendering play(float hostRate, const std::vector<int>& blockSizes, const std::vector<int64_t>& hostFrames,
               int64_t totalFrames)
{
    StairEngine engine;
    std::unique_ptr<Resampler> resampler = Resampler::create(
        hostRate, [&engine](float* const* outputs, int frames, const std::vector<MidiEvent>& events)
        { engine.render(outputs, frames, events); });
    EXPECT_NE(resampler, nullptr);
    Rendering run;
    if (!resampler)
        return run;
    run.latency = resampler->latency();
    run.left.assign(static_cast<size_t>(totalFrames), std::numeric_limits<float>::quiet_NaN());
    run.right = run.left;

    std::vector<MidiEvent> events;
    size_t nextEvent = 0;
    int64_t position = 0;
    for (size_t b = 0; position < totalFrames; ++b)
    {
        const int frames =
            static_cast<int>(std::min<int64_t>(blockSizes[b % blockSizes.size()], totalFrames - position));
        for (; nextEvent < hostFrames.size() && hostFrames[nextEvent] < position + frames; ++nextEvent)
        {
            MidiEvent event;
            event.status = 0x90;
            event.data1 = static_cast<uint8_t>(nextEvent);
            event.data2 = 100;
            event.sampleOffset = static_cast<int32_t>(hostFrames[nextEvent] - position);
            events.push_back(event);
        }
        float* outputs[2] = {run.left.data() + position, run.right.data() + position};
        EXPECT_EQ(resampler->process(outputs, frames, events), frames);
        EXPECT_TRUE(events.empty());
        position += frames;
    }
    run.eventFrames = engine.eventFrames;
    run.eventNotes = engine.eventNotes;
    return run;
}

std::vector<int64_t> noteFrames()
{
    // The first at the very first frame, the rest at irregular spacings.
    std::vector<int64_t> frames{0, 1, 250};
    for (int64_t k = 0; k < 24; ++k)
        frames.push_back(frames.back() + 311 + 97 * (k % 5));
    return frames;
}

// Blocks of one frame at high rates ask for less than one engine frame each.
const std::vector<std::vector<int>> kBlockPatterns{
    {1}, {7}, {64}, {512}, {4096}, {1, 300, 17, 4096, 5, 128, 2, 999},
};

class ResamplerAtRate : public testing::TestWithParam<float>
{
};

TEST_P(ResamplerAtRate, EventsReachTheEngineOnceAtTheirEngineFrameAndSoundThere)
{
    const float hostRate = GetParam();
    const double factor = hostRate / 49920.0;
    const std::vector<int64_t> hostFrames = noteFrames();
    const int64_t total = hostFrames.back() + 2000;
    testsupport::LogCapture log;

    const Rendering reference = play(hostRate, kBlockPatterns.front(), hostFrames, total);
    for (const std::vector<int>& pattern : kBlockPatterns)
    {
        SCOPED_TRACE("first block size " + std::to_string(pattern.front()));
        const Rendering run = play(hostRate, pattern, hostFrames, total);

        ASSERT_EQ(run.eventFrames.size(), hostFrames.size());
        for (size_t k = 0; k < hostFrames.size(); ++k)
        {
            EXPECT_EQ(run.eventNotes[k], k);
            EXPECT_EQ(run.eventFrames[k],
                      std::llround(static_cast<double>(hostFrames[k]) * 49920.0 / hostRate))
                << "event " << k;
        }
        // Events that share an engine frame make one step, from k0 to k1 + 1; it crosses its
        // middle half an engine frame before that frame.
        for (size_t k0 = 0, k1 = 0; k0 < hostFrames.size(); k0 = ++k1)
        {
            while (k1 + 1 < hostFrames.size() && run.eventFrames[k1 + 1] == run.eventFrames[k0])
                ++k1;
            const double crossing = run.latency + (static_cast<double>(run.eventFrames[k0]) - 0.5) * factor;
            const float middle = static_cast<float>(k0 + k1 + 1) * 0.5f;
            int64_t first = 0;
            while (first < total && run.left[static_cast<size_t>(first)] < middle)
                ++first;
            EXPECT_NEAR(static_cast<double>(first), crossing, 1.0) << "event " << k0;
        }
        // The whole output is real converted signal, and the same however the host cuts blocks.
        for (size_t j = 0; j < run.left.size(); ++j)
        {
            ASSERT_FALSE(std::isnan(run.left[j])) << "frame " << j;
            ASSERT_EQ(run.left[j], reference.left[j]) << "frame " << j;
            ASSERT_EQ(run.right[j], -run.left[j]) << "frame " << j;
        }
    }
    EXPECT_TRUE(log.lines().empty());
    // The converter's delay stays below a millisecond and a half.
    EXPECT_LT(reference.latency / hostRate, 0.0015);
}

INSTANTIATE_TEST_SUITE_P(HostRates, ResamplerAtRate,
                         testing::Values(22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f),
                         [](const testing::TestParamInfo<float>& rate)
                         { return std::to_string(static_cast<int>(rate.param)); });

// Converters at one rate share the filter design but nothing that changes while converting:
// several of them playing block by block in turn, one opened while another is half-way, each
// convert exactly as one playing alone.
TEST(Resampler, ConvertersAtOneRatePlayingTogetherConvertAsOneAlone)
{
    constexpr float kHostRate = 44100.0f;
    constexpr int kBlock = 256;
    constexpr int kBlocks = 40;
    const std::vector<int64_t> hostFrames = noteFrames();
    const Rendering alone = play(kHostRate, {kBlock}, hostFrames, kBlock * kBlocks);

    struct Player
    {
        StairEngine engine;
        std::unique_ptr<Resampler> resampler;
        std::vector<float> left = std::vector<float>(kBlock * kBlocks);
        std::vector<float> right = std::vector<float>(kBlock * kBlocks);
        size_t nextEvent = 0;
        int block = 0;
    };
    std::vector<std::unique_ptr<Player>> players;
    const auto open = [&players]
    {
        auto player = std::make_unique<Player>();
        Player* p = player.get();
        p->resampler = Resampler::create(
            kHostRate, [p](float* const* outputs, int frames, const std::vector<MidiEvent>& events)
            { p->engine.render(outputs, frames, events); });
        ASSERT_NE(p->resampler, nullptr);
        players.push_back(std::move(player));
    };
    open();
    open();
    for (int round = 0; round < 2 * kBlocks; ++round)
    {
        if (round == kBlocks / 2)
            open();
        for (const std::unique_ptr<Player>& p : players)
        {
            if (p->block == kBlocks)
                continue;
            const int64_t position = static_cast<int64_t>(p->block) * kBlock;
            std::vector<MidiEvent> events;
            for (; p->nextEvent < hostFrames.size() && hostFrames[p->nextEvent] < position + kBlock;
                 ++p->nextEvent)
            {
                MidiEvent event;
                event.status = 0x90;
                event.data1 = static_cast<uint8_t>(p->nextEvent);
                event.sampleOffset = static_cast<int32_t>(hostFrames[p->nextEvent] - position);
                events.push_back(event);
            }
            float* outputs[2] = {p->left.data() + position, p->right.data() + position};
            p->resampler->process(outputs, kBlock, events);
            ++p->block;
        }
    }
    ASSERT_EQ(players.size(), 3u);
    for (size_t k = 0; k < players.size(); ++k)
    {
        SCOPED_TRACE("converter " + std::to_string(k));
        EXPECT_EQ(players[k]->left, alone.left);
        EXPECT_EQ(players[k]->right, alone.right);
    }
}

// Once a block's events are known the engine renders up to where the next block's could land,
// in as few calls as the longest render allows, rather than a converter chunk at a time.
TEST(Resampler, RendersEachBlockInFewLongRuns)
{
    for (const float hostRate : {44100.0f, 48000.0f, 96000.0f})
    {
        for (const int block : {64, 512, 4096})
        {
            SCOPED_TRACE(testing::Message() << hostRate << " Hz, blocks of " << block);
            StairEngine engine;
            int renders = 0;
            std::unique_ptr<Resampler> resampler =
                Resampler::create(hostRate,
                                  [&](float* const* outputs, int frames, const std::vector<MidiEvent>& events)
                                  {
                                      ++renders;
                                      engine.render(outputs, frames, events);
                                  });
            ASSERT_NE(resampler, nullptr);
            std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
            float* outputs[2] = {left.data(), right.data()};
            const double enginePerBlock = block * 49920.0 / hostRate;
            const int mostRenders = static_cast<int>(std::ceil(enginePerBlock / Resampler::kMaxRenderFrames));
            std::vector<MidiEvent> none;
            for (int b = 0; b < 40; ++b)
            {
                const int before = renders;
                const int64_t framesBefore = engine.framesRendered;
                ASSERT_EQ(resampler->process(outputs, block, none), block);
                if (b < 2)
                    continue; // the converter's look-ahead fills first
                EXPECT_LE(renders - before, mostRenders) << "block " << b;
                EXPECT_NEAR(static_cast<double>(engine.framesRendered - framesBefore), enginePerBlock, 1.0)
                    << "block " << b;
            }
        }
    }
}

TEST(Resampler, RefusesRatesThatAreNotPositiveNumbers)
{
    for (float hostRate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        testsupport::LogCapture log;
        EXPECT_EQ(Resampler::create(hostRate, [](float* const*, int, const std::vector<MidiEvent>&) {}),
                  nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.function(0), "zulib::Resampler::create");
    }
}

TEST(Resampler, IsBypassedExactlyAtTheInternalRate)
{
    const auto render = [](float* const*, int, const std::vector<MidiEvent>&) {};
    EXPECT_TRUE(Resampler::create(49920.0f, render)->isBypassed());
    EXPECT_FALSE(Resampler::create(48000.0f, render)->isBypassed());
    EXPECT_EQ(Resampler::create(48000.0f, render)->internalRate(), 49920.0f);
}

} // namespace
