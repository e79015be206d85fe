#include "base/RenderingLog.h"

#include "base/ThreadId.h"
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
// Which threads render is kept in a fixed table of thread ids, not in thread-local variables,
// which a Windows module cannot keep safely once it is unloaded. A thread claims an entry when its
// outermost RenderingScope begins and gives it back when that scope ends, so linesQueuedHere
// counts the lines of the current outermost scope (0 outside one). Should more threads than the
// table holds render at once, the extra ones are not rendering as far as the log knows, and
// write their lines at once.
constexpr size_t kRenderingThreads = 64;

// A thread inside a RenderingScope; only the owner touches the counts.
struct RenderingThread
{
    std::atomic<uintptr_t> owner{0}; // the thread's id, 0 while the entry is free
    int depth = 0;
    size_t linesQueued = 0;
};

class RenderingThreads
{
public:
    // The calling thread's entry, null when it is not rendering.
    RenderingThread* find(uintptr_t id)
    {
        // Only the thread itself writes its id into an entry, so it always sees its own.
        const size_t used = m_used.load(std::memory_order_relaxed);
        for (size_t i = 0; i < used; ++i)
        {
            if (m_threads[i].owner.load(std::memory_order_relaxed) == id)
                return &m_threads[i];
        }
        return nullptr;
    }

    // A free entry for the calling thread; null when every entry is taken.
    RenderingThread* claim(uintptr_t id)
    {
        for (size_t i = 0; i < m_threads.size(); ++i)
        {
            uintptr_t expected = 0;
            if (!m_threads[i].owner.compare_exchange_strong(expected, id, std::memory_order_acquire,
                                                            std::memory_order_relaxed))
                continue;
            // find looks at the entries up to the highest one ever taken.
            size_t used = m_used.load(std::memory_order_relaxed);
            while (used < i + 1 && !m_used.compare_exchange_weak(used, i + 1, std::memory_order_relaxed))
            {
            }
            return &m_threads[i];
        }
        return nullptr;
    }

    static void release(RenderingThread& thread)
    {
        thread.depth = 0;
        thread.linesQueued = 0;
        thread.owner.store(0, std::memory_order_release);
    }

private:
    std::array<RenderingThread, kRenderingThreads> m_threads;
    std::atomic<size_t> m_used{0};
};

RenderingThreads& renderingThreads()
{
    static RenderingThreads threads;
    return threads;
}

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

RenderingScope::RenderingScope()
{
    const uintptr_t id = currentThreadId();
    RenderingThread* thread = renderingThreads().find(id);
    if (thread == nullptr)
        thread = renderingThreads().claim(id);
    if (thread != nullptr)
        ++thread->depth;
}

// A scope that found the table full finds no entry here either: an entry the thread claimed
// since belongs to an inner scope, which has ended and given it back.
RenderingScope::~RenderingScope()
{
    RenderingThread* thread = renderingThreads().find(currentThreadId());
    if (thread != nullptr && --thread->depth == 0)
        RenderingThreads::release(*thread);
}

bool isRendering()
{
    return renderingThreads().find(currentThreadId()) != nullptr;
}

size_t linesQueuedHere()
{
    const RenderingThread* thread = renderingThreads().find(currentThreadId());
    return thread != nullptr ? thread->linesQueued : 0;
}

#ifndef _WIN32
LogWriterUse::LogWriterUse()
{
    writerThread().acquire();
}

LogWriterUse::~LogWriterUse()
{
    writerThread().release();
}
#else
// The Windows module starts no writer thread: a second thread of the module writing lines (the
// standard library's or the system's own) crashed 32-bit Wine under user-mode emulation. Lines
// logged while rendering wait for the next line logged by a thread that does not render, for
// flushLog, or for the last use to go, which writes them out.
LogWriterUse::LogWriterUse() = default;

LogWriterUse::~LogWriterUse()
{
    flushLog();
}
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
    if (RenderingThread* thread = renderingThreads().find(currentThreadId()))
        ++thread->linesQueued;
    return queue().push(line);
}
} // namespace RenderingLog

} // namespace base
