#include "base/RenderingLog.h"

#include "base/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace base
{
namespace
{
#ifndef _WIN32
thread_local int t_renderingDepth = 0;
thread_local size_t t_linesQueued = 0;
#endif

// A bounded queue for many producers and one consumer at a time: each slot carries a sequence
// number that says whether it is free for the producer at a position or filled for the consumer.
struct Slot
{
    std::atomic<size_t> sequence{0};
    size_t length = 0;
    char text[LogText::kCapacity];
};

class LineQueue
{
public:
    LineQueue()
    {
        for (size_t i = 0; i < m_slots.size(); ++i)
            m_slots[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool push(std::string_view line)
    {
        size_t position = m_enqueue.load(std::memory_order_relaxed);
        for (;;)
        {
            Slot& slot = m_slots[position % m_slots.size()];
            const size_t sequence = slot.sequence.load(std::memory_order_acquire);
            if (sequence == position)
            {
                if (m_enqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    slot.length = std::min(line.size(), sizeof slot.text);
                    std::memcpy(slot.text, line.data(), slot.length);
                    slot.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position)
            {
                m_dropped.fetch_add(1, std::memory_order_relaxed);
                return false; // full: the consumer has not taken this slot's last line yet
            }
            else
            {
                position = m_enqueue.load(std::memory_order_relaxed);
            }
        }
    }

    // Hands every filled line to write, in order; the caller is the only consumer.
    template <typename Write> void drain(Write&& write)
    {
        const size_t dropped = m_dropped.exchange(0, std::memory_order_relaxed);
        if (dropped > 0)
        {
            LogText text;
            text << "base::flushLog@" << __LINE__ << ": " << dropped
                 << " lines logged while rendering were dropped";
            write(text.view());
        }
        for (;;)
        {
            Slot& slot = m_slots[m_dequeue % m_slots.size()];
            if (slot.sequence.load(std::memory_order_acquire) != m_dequeue + 1)
                return; // empty, or a producer is still writing the line
            write(std::string_view(slot.text, slot.length));
            slot.sequence.store(m_dequeue + m_slots.size(), std::memory_order_release);
            ++m_dequeue;
        }
    }

private:
    std::array<Slot, RenderingLog::kLines> m_slots;
    std::atomic<size_t> m_enqueue{0};
    size_t m_dequeue = 0; // consumer side, under the drain lock
    std::atomic<size_t> m_dropped{0};
};

LineQueue& queue()
{
    static LineQueue lines;
    return lines;
}

// Serialises the consumers: the writer thread, flushLog and lines logged outside rendering.
std::recursive_mutex& drainLock()
{
    static std::recursive_mutex lock;
    return lock;
}

class WriterThread
{
public:
    // What the thread uses is built first, so that it outlives the thread.
    WriterThread()
    {
        queue();
        drainLock();
    }
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;
    // Only when the program ends or the module goes with instances still open.
    ~WriterThread()
    {
        {
            std::lock_guard lock(m_lock);
            m_running = 0;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void acquire()
    {
        std::lock_guard lock(m_lock);
        if (m_users++ > 0)
            return;
        m_running = ++m_generation;
        m_thread = std::thread([this, generation = m_running] { run(generation); });
    }

    void release()
    {
        std::thread finished;
        {
            std::lock_guard lock(m_lock);
            if (--m_users > 0)
                return;
            m_running = 0;
            finished = std::move(m_thread);
        }
        m_wake.notify_all();
        if (finished.joinable())
            finished.join();
        flushLog();
    }

private:
    // Runs until another generation (or none) is the running one, so a thread stopped while a
    // new one starts still ends.
    void run(unsigned generation)
    {
        std::unique_lock lock(m_lock);
        while (m_running == generation)
        {
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_running != generation; });
            lock.unlock();
            flushLog();
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    int m_users = 0;
    unsigned m_generation = 0;
    unsigned m_running = 0; // the generation of the thread that should run, 0 for none
    std::thread m_thread;
};

[[maybe_unused]] WriterThread& writerThread()
{
    static WriterThread writer;
    return writer;
}
} // namespace

#ifndef _WIN32
RenderingScope::RenderingScope()
{
    ++t_renderingDepth;
}

RenderingScope::~RenderingScope()
{
    --t_renderingDepth;
}

bool isRendering()
{
    return t_renderingDepth > 0;
}

size_t linesQueuedHere()
{
    return t_linesQueued;
}

LogWriterUse::LogWriterUse()
{
    writerThread().acquire();
}

LogWriterUse::~LogWriterUse()
{
    writerThread().release();
}
#else
// The Windows module writes every line at once, as before: a thread-local counter in the DLL
// (emulated by the compiler's runtime) breaks the program when the module is unloaded, and the
// writer thread is not yet proven there.
RenderingScope::RenderingScope() = default;
RenderingScope::~RenderingScope() = default;

bool isRendering()
{
    return false;
}

size_t linesQueuedHere()
{
    return 0;
}

LogWriterUse::LogWriterUse() = default;
LogWriterUse::~LogWriterUse() = default;
#endif

void flushLog()
{
    std::lock_guard lock(drainLock());
    queue().drain([](std::string_view line) { writeLogLineNow(line); });
}

namespace RenderingLog
{
bool push(std::string_view line)
{
#ifndef _WIN32
    ++t_linesQueued;
#endif
    return queue().push(line);
}
} // namespace RenderingLog

} // namespace base
