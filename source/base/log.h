#pragma once
// The diagnostic log: every message is one line "qualified::function@line: message".
// LOG_LINE(a << b << c) builds the message with stream operators; numbers print in decimal.
// One sink receives every finished line; tests replace it to capture lines.

#include <sstream>
#include <string>
#include <string_view>

namespace base
{

using LogSink = void (*)(void* context, const std::string& line);

// Writes the line and a newline to the debugger output where the platform has one, then to
// standard output.
void defaultLogSink(void* context, const std::string& line);

// Replaces the sink (nullptr restores the default). Returns the previous sink and context.
struct LogSinkBinding
{
    LogSink sink;
    void* context;
};
LogSinkBinding setLogSink(LogSink sink, void* context);

// "bool zulib::Engine::setSingle(uint32_t)" -> "zulib::Engine::setSingle"
std::string qualifiedFunctionName(std::string_view prettyFunction);

void writeLogLine(std::string_view prettyFunction, int line, const std::string& message);

} // namespace base

#define LOG_LINE(expression)                                                                       \
    do                                                                                             \
    {                                                                                              \
        std::ostringstream logStream_;                                                             \
        logStream_ << expression;                                                                  \
        ::base::writeLogLine(__PRETTY_FUNCTION__, __LINE__, logStream_.str());                     \
    } while (false)
