/*
 * Renders the built-in demo timeline through a fresh instance of the module and appends a markdown
 * section to the report. Both channels are gathered into buffers that start at the demo's first
 * frame. Each demo section is cut out of them by its start and end seconds and given an integrated
 * loudness, which is compared with the median of the other sections. The left channel is then
 * scanned for clicks. Returns false only when no instance is created.
 */
#include "DemoAudit.h"

#include "DemoSong.h"
#include "Loudness.h"
#include "ProgramAudit.h"
#include "Renderer.h"
#include "Steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace audit
{

bool auditDemo(const vst24::PluginModule& module, std::string& report, std::string& error)
{
    std::unique_ptr<vst24::HostedPlugin> plugin = vst24::HostedPlugin::create(module, error);
    if (!plugin)
        return false;
    // Started at kRate, so a time in seconds becomes a frame index by multiplying by kRate, as the
    // section cuts and click times below do.
    plugin->start(static_cast<float>(kRate), 512);
    std::vector<float> left, right;
    render::RenderResult result;
    render::renderTimeline(
        *plugin, render::demoTimeline(kRate), render::RenderSettings{},
        [&](const float* l, const float* r, int32_t frames)
        {
            left.insert(left.end(), l, l + frames);
            right.insert(right.end(), r, r + frames);
            return true;
        },
        [](int64_t, int64_t) {}, result);

    char line[160];
    report +=
        "## The demo\n\nLoudness of each section (LUFS) and its distance from the median of the others:\n\n";
    std::vector<double> levels;
    const std::vector<render::DemoSection> sections = render::demoSections();
    for (const render::DemoSection& s : sections)
    {
        const auto from = static_cast<long>(s.start * kRate);
        // The end is clamped to what was rendered, so a section that ends past the last frame is
        // measured on the frames that exist.
        const auto to = std::min(static_cast<long>(s.end * kRate), static_cast<long>(left.size()));
        const std::vector<float> l(left.begin() + from, left.begin() + to),
            r(right.begin() + from, right.begin() + to);
        levels.push_back(measure::integratedLoudness({&l, &r}, kRate));
    }
    for (size_t i = 0; i < sections.size(); ++i)
    {
        std::vector<double> others;
        for (size_t j = 0; j < levels.size(); ++j)
            if (j != i)
                others.push_back(levels[j]);
        std::sort(others.begin(), others.end());
        // For an even count this averages the two middle values, and for an odd count it takes the
        // middle one twice; others {-20, -18, -16, -14} gives (-16 + -18) / 2 = -17 LUFS.
        const double median = (others[others.size() / 2] + others[(others.size() - 1) / 2]) / 2;
        std::snprintf(line, sizeof line, "- %s (%.1f-%.1f s): %.1f LUFS, %+.1f dB\n",
                      sections[i].name.c_str(), sections[i].start, sections[i].end, levels[i],
                      levels[i] - median);
        report += line;
    }
    // Clicks: 2 ms windows whose energy above 20 kHz stands 12 dB above the tone after them.
    report += "\nClicks (energy above 20 kHz 12 dB over the following 10-150 ms):";
    const std::vector<measure::Click> clicks = measure::clicks(left, 0, left.size(), kRate, 12.0);
    for (const measure::Click& c : clicks)
    {
        // c.at is a frame index, so frame 49920 prints as 1.000 s.
        std::snprintf(line, sizeof line, " %.3f s (%.1f dB);", static_cast<double>(c.at) / kRate, c.db);
        report += line;
    }
    // With no clicks the list reads none; otherwise the newline closes the list.
    report += clicks.empty() ? " none\n\n" : "\n\n";
    return true;
}

} // namespace audit
