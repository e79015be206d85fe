/*
 * Draws a one-line progress bar that is rewritten in place with a carriage return. It shows the
 * percentage, the seconds of audio done and how much faster than real time the render runs, and
 * finish ends the line.
 */
#include "Progress.h"

#include <string>
#include <unistd.h>

namespace render
{

// Turned off when the stream is not a terminal, so a redirected stderr gets no carriage-return
// lines.
Progress::Progress(std::FILE* stream, double sampleRate, bool enabled)
    : m_stream(stream), m_sampleRate(sampleRate), m_enabled(enabled && isatty(fileno(stream))),
      m_start(std::chrono::steady_clock::now())
{
}

double Progress::elapsedSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void Progress::update(int64_t done, int64_t total)
{
    if (!m_enabled || total <= 0)
        return;
    const int percent = static_cast<int>(done * 100 / total);
    // Redraws only when the whole percentage changes, so the bar is rewritten at most once per
    // percent however many blocks there are.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(static_cast<size_t>(filled), '#') + std::string(kWidth - filled, '-');
    const double audio = static_cast<double>(done) / m_sampleRate;
    const double elapsed = elapsedSeconds();
    std::fprintf(m_stream, "\r[%s] %3d%%  %6.1f s", bar.c_str(), percent, audio);
    if (elapsed > 0.01)
        std::fprintf(m_stream, "  %5.1fx real time", audio / elapsed);
    std::fflush(m_stream);
}

void Progress::finish()
{
    if (m_enabled && m_lastPercent >= 0)
        std::fputc('\n', m_stream);
}

} // namespace render
