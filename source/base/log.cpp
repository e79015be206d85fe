/*
 * Turns each message into one line and hands it to a single replaceable sink. writeLogLine
 * prefixes the message with the qualified function name and line number. From a rendering thread
 * it queues the line; from any other thread it first writes the lines already waiting, then its
 * own. The sink binding is shared state under sinkMutex: setLogSink swaps it, and writeLogLineNow
 * copies it under the lock before calling it.
 */
#include "base/log.h"
#include "base/staticarray.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef _WIN32
extern "C" __declspec(dllimport) void __stdcall OutputDebugStringA(const char* text);
#endif

namespace base
{
namespace
{
std::mutex sinkMutex;
// Starts at the default sink; setLogSink never stores a null sink, so writeLogLineNow can always
// call it.
LogSinkBinding currentSink{&defaultLogSink, nullptr};
} // namespace

void defaultLogSink(void*, std::string_view line)
{
#ifdef _WIN32
    // The debugger output takes one terminated text: the line, its newline and the terminator.
    char text[LogText::kCapacity + 2];
    // A line from LogText holds at most kCapacity characters, so this keeps it whole and leaves
    // two bytes for the newline and terminator.
    const size_t length = std::min(line.size(), sizeof text - 2);
    std::memcpy(text, line.data(), length);
    text[length] = '\n';
    text[length + 1] = '\0';
    OutputDebugStringA(text);
#endif
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogSinkBinding setLogSink(LogSink sink, void* context)
{
    std::lock_guard lock(sinkMutex);
    LogSinkBinding previous = currentSink;
    currentSink = sink ? LogSinkBinding{sink, context} : LogSinkBinding{&defaultLogSink, nullptr};
    return previous;
}

// Example: "bool zulib::Engine::setSingle(uint32_t)" ends at the '(' after setSingle; scanning
// back from there, the space after "bool" starts the name, giving "zulib::Engine::setSingle".
std::string_view qualifiedFunctionName(std::string_view pretty)
{
    // The name ends at the '(' of the parameter list that closes the signature: the first '('
    // at template depth 0 that is not part of "operator()".
    size_t end = std::string_view::npos;
    int depth = 0;
    for (size_t i = 0; i < pretty.size(); ++i)
    {
        const char c = pretty[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0)
        {
            // For "operator()(int)", the first '(' follows "operator" and precedes ')'. It and the
            // ')' are skipped, so the next '(' ends the name. The i >= 8 test keeps substr inside
            // the text.
            if (i >= 8 && pretty.substr(i - 8, 8) == "operator" && i + 1 < pretty.size() &&
                pretty[i + 1] == ')')
            {
                ++i;
                continue;
            }
            end = i;
            break;
        }
    }
    std::string_view head = pretty.substr(0, end);
    // The name starts after the last space at template depth 0 (return type, qualifiers).
    size_t start = 0;
    depth = 0;
    for (size_t i = head.size(); i-- > 0;)
    {
        const char c = head[i];
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0)
        {
            start = i + 1;
            break;
        }
    }
    return head.substr(start);
}

void writeLogLine(std::string_view prettyFunction, int line, std::string_view message)
{
    LogText text;
    text << qualifiedFunctionName(prettyFunction) << '@' << line << ": " << message;
    if (isRendering())
    {
        RenderingLog::push(text.view());
        return;
    }
    // Waiting lines go first, so lines this thread queued while rendering appear before its new
    // line.
    flushLog();
    writeLogLineNow(text.view());
}

void writeLogLineNow(std::string_view line)
{
    LogSinkBinding sink;
    {
        std::lock_guard lock(sinkMutex);
        // The binding is copied and the sink called outside the lock. A sink that calls setLogSink
        // or logs through writeLogLineNow would otherwise block on sinkMutex, which is not
        // recursive.
        sink = currentSink;
    }
    sink.sink(sink.context, line);
}

void failAssertion(const char* expression, const char* file, int line)
{
    // Writes to stderr directly, not through the sink, then aborts.
    std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace base
