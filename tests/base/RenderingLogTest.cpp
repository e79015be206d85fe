// Lines logged while a thread renders wait in the fixed queue and reach the sink from a thread
// that does not render, each thread's lines in their order; none is lost without being counted.

#include "base/RenderingLog.h"
#include "base/log.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The sink as a host sees it: only lines handed over so far, no flushing on reading.
class RawSink
{
public:
    RawSink()
    {
        base::flushLog();
        m_previous = base::setLogSink(&RawSink::collect, this);
    }
    ~RawSink()
    {
        base::flushLog();
        base::setLogSink(m_previous.sink, m_previous.context);
    }
    std::vector<std::string> messages()
    {
        std::lock_guard lock(m_lock);
        return m_messages;
    }

private:
    static void collect(void* context, std::string_view line)
    {
        RawSink* sink = static_cast<RawSink*>(context);
        const size_t colon = line.find(": ");
        std::lock_guard lock(sink->m_lock);
        sink->m_messages.emplace_back(colon == std::string_view::npos ? line : line.substr(colon + 2));
    }
    base::LogSinkBinding m_previous{};
    std::mutex m_lock;
    std::vector<std::string> m_messages;
};

TEST(RenderingLog, LinesWaitUntilAThreadThatDoesNotRenderLogsOrFlushes)
{
    RawSink sink;
    {
        base::RenderingScope rendering;
        {
            base::RenderingScope nested;
            LOG_LINE("first " << 1);
        }
        LOG_LINE("second");
        EXPECT_TRUE(base::isRendering());
    }
    EXPECT_FALSE(base::isRendering());
    EXPECT_TRUE(sink.messages().empty());
    LOG_LINE("third, not rendering");
    EXPECT_EQ(sink.messages(), (std::vector<std::string>{"first 1", "second", "third, not rendering"}));

    {
        base::RenderingScope rendering;
        LOG_LINE("fourth");
    }
    base::flushLog();
    EXPECT_EQ(sink.messages().back(), "fourth");
}

TEST(RenderingLog, TheQueuedCountBelongsToTheOutermostScope)
{
    RawSink sink;
    EXPECT_EQ(base::linesQueuedHere(), 0u);
    {
        base::RenderingScope rendering;
        EXPECT_EQ(base::linesQueuedHere(), 0u);
        LOG_LINE("one");
        {
            base::RenderingScope nested;
            LOG_LINE("two");
        }
        EXPECT_EQ(base::linesQueuedHere(), 2u);
    }
    EXPECT_EQ(base::linesQueuedHere(), 0u);
    // Another thread's scope, in the entry this thread gave back, starts from nothing.
    std::thread other(
        []
        {
            base::RenderingScope rendering;
            EXPECT_EQ(base::linesQueuedHere(), 0u);
            LOG_LINE("three");
            EXPECT_EQ(base::linesQueuedHere(), 1u);
        });
    other.join();
    base::flushLog();
    EXPECT_EQ(sink.messages(), (std::vector<std::string>{"one", "two", "three"}));
}

// Threads that render at once, added one by one until one finds no room left among them: that
// one cannot let its lines wait and writes them at once; once the others have ended it renders
// like any other.
TEST(RenderingLog, AThreadBeyondTheRenderingThreadsItCanTrackWritesItsLinesAtOnce)
{
    RawSink sink;
    std::mutex lock;
    std::condition_variable changed;
    bool leave = false;
    std::vector<std::thread> threads;
    bool roomLeft = true;
    std::vector<std::string> writtenAtOnce;
    // Far more threads than a host renders with at once.
    constexpr size_t kMostThreads = 1024;
    while (roomLeft && threads.size() < kMostThreads)
    {
        bool entered = false;
        threads.emplace_back(
            [&]
            {
                base::RenderingScope rendering;
                std::unique_lock hold(lock);
                roomLeft = base::isRendering();
                if (!roomLeft)
                {
                    hold.unlock();
                    LOG_LINE("no room");
                    writtenAtOnce = sink.messages();
                    hold.lock();
                }
                entered = true;
                changed.notify_all();
                changed.wait(hold, [&] { return leave; });
            });
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return entered; });
    }
    EXPECT_FALSE(roomLeft);
    EXPECT_GT(threads.size(), 8u);
    EXPECT_EQ(writtenAtOnce, (std::vector<std::string>{"no room"}));
    {
        std::lock_guard hold(lock);
        leave = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    {
        base::RenderingScope rendering;
        EXPECT_TRUE(base::isRendering());
        LOG_LINE("room again");
        EXPECT_EQ(sink.messages().size(), 1u);
    }
    base::flushLog();
    EXPECT_EQ(sink.messages().back(), "room again");
}

// Several rendering threads at once, the writer thread taking lines out meanwhile.
TEST(RenderingLog, EveryThreadsLinesArriveInTheirOrder)
{
    RawSink sink;
    constexpr int kThreads = 3;
    constexpr int kLinesEach = 400;
    {
        base::LogWriterUse writer;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [t]
                {
                    for (int i = 0; i < kLinesEach; ++i)
                    {
                        base::RenderingScope rendering;
                        LOG_LINE("thread " << t << " line " << i);
                        if (i % 16 == 15)
                            std::this_thread::yield();
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    // The last writer use wrote out what waited.
    std::vector<int> next(kThreads, 0);
    int dropped = 0;
    for (const std::string& message : sink.messages())
    {
        int t = 0;
        int i = 0;
        if (std::sscanf(message.c_str(), "thread %d line %d", &t, &i) == 2)
        {
            ASSERT_GE(i, next[static_cast<size_t>(t)]) << message;
            next[static_cast<size_t>(t)] = i + 1;
            continue;
        }
        int count = 0;
        ASSERT_EQ(std::sscanf(message.c_str(), "%d lines logged while rendering were dropped", &count), 1)
            << message;
        dropped += count;
    }
    int delivered = 0;
    for (const std::string& message : sink.messages())
        delivered += message.rfind("thread ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(delivered + dropped, kThreads * kLinesEach);
}

// Instances open and close on several threads at once: the writer thread stops and starts
// again in between, and every stop ends its thread (a lost stop would hang the join).
TEST(RenderingLog, WriterStartsAndStopsWhileUsesComeAndGo)
{
    RawSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 200; ++i)
                {
                    base::LogWriterUse use;
                    base::RenderingScope rendering;
                    LOG_LINE("opened " << i);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    base::flushLog();
    int lines = 0;
    for (const std::string& message : sink.messages())
    {
        int count = 0;
        lines += std::sscanf(message.c_str(), "%d lines logged while rendering were dropped", &count) == 1
                     ? count
                     : 1;
    }
    EXPECT_EQ(lines, 400);
}

} // namespace
