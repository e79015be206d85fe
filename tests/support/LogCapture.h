#pragma once
// Captures log lines for the lifetime of the object, so tests can assert every refusal's text.

#include "base/log.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{

class LogCapture
{
public:
    LogCapture() { m_previous = base::setLogSink(&LogCapture::collect, this); }
    ~LogCapture() { base::setLogSink(m_previous.sink, m_previous.context); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

    // The message part of line i (after "function@line: ").
    std::string message(size_t i) const
    {
        const std::string& line = m_lines.at(i);
        const size_t colon = line.find(": ");
        return colon == std::string::npos ? line : line.substr(colon + 2);
    }
    // The function part of line i (before '@').
    std::string function(size_t i) const
    {
        const std::string& line = m_lines.at(i);
        return line.substr(0, line.find('@'));
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;
        for (size_t i = 0; i < m_lines.size(); ++i)
            result.push_back(message(i));
        return result;
    }

private:
    static void collect(void* context, std::string_view line)
    {
        static_cast<LogCapture*>(context)->m_lines.emplace_back(line);
    }

    base::LogSinkBinding m_previous{};
    std::vector<std::string> m_lines;
};

} // namespace testsupport
