#pragma once
// The progress bar orvo-render draws on a terminal while it renders.

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace render
{

class Progress
{
public:
    // Draws on stream only when it is a terminal and enabled is true.
    Progress(std::FILE* stream, double sampleRate, bool enabled);
    void update(int64_t done, int64_t total);
    void finish();
    double elapsedSeconds() const;

private:
    std::FILE* m_stream;
    double m_sampleRate;
    bool m_enabled;
    int m_lastPercent = -1;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace render
