#pragma once
// The diagnostic log: every message is one line "qualified::function@line: message".
// LOG_LINE(a << b << c) builds the message with stream operators; numbers print in decimal.
// Lines are built in fixed buffers on the caller's stack (LogText), so logging allocates nothing
// and may run on the audio thread, where a line waits in a lock-free queue for a thread that
// does not render (RenderingLog.h). One sink receives every finished line; tests replace it to
// capture lines.

#include "base/LogText.h"
#include "base/RenderingLog.h"

#include <string_view>

namespace base
{

// Receives each finished line, without its newline. The text is valid only during the call.
using LogSink = void (*)(void* context, std::string_view line);

// Writes the line and a newline to the debugger output where the platform has one, then to
// standard output.
void defaultLogSink(void* context, std::string_view line);

// Replaces the sink (nullptr restores the default). Returns the previous sink and context.
struct LogSinkBinding
{
    LogSink sink;
    void* context;
};
LogSinkBinding setLogSink(LogSink sink, void* context);

// "bool zulib::Engine::setSingle(uint32_t)" -> "zulib::Engine::setSingle"; a part of the text.
std::string_view qualifiedFunctionName(std::string_view prettyFunction);

// Builds the line; from a rendering thread it is queued, otherwise the waiting lines and then
// this one go to the sink.
void writeLogLine(std::string_view prettyFunction, int line, std::string_view message);
// Hands a finished line to the sink on the calling thread.
void writeLogLineNow(std::string_view line);

} // namespace base

#define LOG_LINE(expression)                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        ::base::LogText logText_;                                                                            \
        logText_ << expression;                                                                              \
        ::base::writeLogLine(__PRETTY_FUNCTION__, __LINE__, logText_.view());                                \
    } while (false)
