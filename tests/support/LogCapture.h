#pragma once
// Captures log lines for the lifetime of the object, so tests can assert every refusal's text.
// Reading them first writes out what waits from rendering threads, so they are all there.

#include "base/log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{

class LogCapture
{
public:
    LogCapture()
    {
        base::flushLog(); // lines logged before belong to the previous sink
        m_previous = base::setLogSink(&LogCapture::collect, this);
    }
    ~LogCapture()
    {
        base::flushLog();
        base::setLogSink(m_previous.sink, m_previous.context);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far, those still waiting from a rendering thread included.
    std::vector<std::string> lines() const
    {
        base::flushLog();
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    void clear()
    {
        base::flushLog();
        std::lock_guard lock(m_lock);
        m_lines.clear();
    }

    // The message part of line i (after "function@line: ").
    std::string message(size_t i) const { return messageOf(lines().at(i)); }
    // The function part of line i (before '@').
    std::string function(size_t i) const
    {
        const std::string line = lines().at(i);
        return line.substr(0, line.find('@'));
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;
        for (const std::string& line : lines())
            result.push_back(messageOf(line));
        return result;
    }

private:
    static std::string messageOf(const std::string& line)
    {
        const size_t colon = line.find(": ");
        return colon == std::string::npos ? line : line.substr(colon + 2);
    }

    static void collect(void* context, std::string_view line)
    {
        LogCapture* capture = static_cast<LogCapture*>(context);
        std::lock_guard lock(capture->m_lock);
        capture->m_lines.emplace_back(line);
    }

    base::LogSinkBinding m_previous{};
    mutable std::mutex m_lock; // the writer thread of rendering lines may deliver meanwhile
    std::vector<std::string> m_lines;
};

} // namespace testsupport
