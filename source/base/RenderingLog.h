#pragma once
// Lines logged while a thread renders audio must not wait on anything: no lock, no output
// device. While a RenderingScope is alive on a thread, its lines go into a fixed lock-free queue
// (RenderingLog::kLines lines; a line that finds it full is counted and reported later), and a
// thread that does not render writes them out to the sink: the writer thread, which runs while
// at least one LogWriterUse exists and looks every few milliseconds, any thread logging a line
// of its own (the waiting lines go first, so each thread's lines keep their order), or flushLog.

#include <cstddef>
#include <string_view>

namespace base
{

// Marks the calling thread as rendering for the scope's lifetime (scopes may nest).
class RenderingScope
{
public:
    RenderingScope();
    ~RenderingScope();
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;
};

bool isRendering();

// How many lines the calling thread has queued since its outermost rendering scope began (0
// outside one, and 0 where lines are written at once): read just before that scope ends, it tells
// whether the scope left lines waiting.
size_t linesQueuedHere();

// Keeps the writer thread running while at least one use exists; the last one to go writes out
// what waits and stops the thread.
class LogWriterUse
{
public:
    LogWriterUse();
    ~LogWriterUse();
    LogWriterUse(const LogWriterUse&) = delete;
    LogWriterUse& operator=(const LogWriterUse&) = delete;
};

// Writes out every waiting line now, on the calling thread.
void flushLog();

namespace RenderingLog
{
constexpr size_t kLines = 64;
// Queues a finished line; false when the queue is full (the line is counted as dropped).
bool push(std::string_view line);
} // namespace RenderingLog

} // namespace base
