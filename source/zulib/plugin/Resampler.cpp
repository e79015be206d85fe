#include "zulib/plugin/Resampler.h"

#include "base/log.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace zulib
{
namespace
{
// Frames of slack on top of libresample's look-ahead and one chunk, so that the engine never
// has to render past the first frame of a block before the block's events are known.
constexpr int kLeadSlack = 4;

// libresample designs a high-quality filter when a handle opens, which takes milliseconds; a
// copy of a designed handle takes none. One designed handle per conversion factor is kept for
// the life of the module, and every channel of every converter at that factor starts as a copy
// of it, so each factor is designed once per process whatever the number of instances.
class DesignedFilters
{
public:
    DesignedFilters() = default;
    DesignedFilters(const DesignedFilters&) = delete;
    DesignedFilters& operator=(const DesignedFilters&) = delete;
    ~DesignedFilters()
    {
        for (const auto& [factor, designed] : m_designs)
            resample_close(designed);
    }

    // A fresh handle for factor, or null when libresample refuses it.
    void* open(double factor)
    {
        std::lock_guard lock(m_lock);
        for (const auto& [designedFactor, designed] : m_designs)
        {
            if (designedFactor == factor)
                return resample_dup(designed);
        }
        void* designed = resample_open(1, factor, factor);
        if (designed == nullptr)
            return nullptr;
        m_designs.emplace_back(factor, designed);
        return resample_dup(designed);
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<double, void*>> m_designs;
};

DesignedFilters& designedFilters()
{
    static DesignedFilters filters;
    return filters;
}
} // namespace

std::unique_ptr<Resampler> Resampler::create(float hostRate, Render render)
{
    if (!(hostRate > 0) || !std::isfinite(hostRate))
    {
        LOG_LINE("Unable to convert to a host rate of " << hostRate << " Hz");
        return nullptr;
    }
    const double factor = static_cast<double>(hostRate) / kInternalRate;
    std::array<void*, kChannels> handles{};
    for (void*& handle : handles)
    {
        handle = designedFilters().open(factor);
        if (handle == nullptr)
        {
            for (void* opened : handles)
            {
                if (opened != nullptr)
                    resample_close(opened);
            }
            LOG_LINE("Unable to convert to a host rate of " << hostRate << " Hz");
            return nullptr;
        }
    }
    return std::unique_ptr<Resampler>(new Resampler(hostRate, std::move(render), handles));
}

Resampler::Resampler(float hostRate, Render render, std::array<void*, kChannels> handles)
    : m_render(std::move(render)), m_hostRate(hostRate),
      m_factor(static_cast<double>(hostRate) / kInternalRate),
      m_inPerOut(kInternalRate / static_cast<double>(hostRate)), m_handles(handles)
{
    // libresample produces an output frame only once it holds its filter's width of input
    // beyond it.
    const int lookAhead = resample_get_filter_width(m_handles[0]);
    m_leadFrames = lookAhead + kChunkFrames + kLeadSlack;

    // Room for everything one call can produce from one chunk and the input libresample keeps.
    const double chunkOutput = (kChunkFrames + 2.0 * lookAhead + 8.0) * m_factor + 16.0;
    m_converted.resize(static_cast<size_t>(std::ceil(chunkOutput)));
    // Room for the longest render and what an earlier one left over, so rendering never grows it.
    for (std::vector<float>& rendered : m_rendered)
        rendered.reserve(kMaxRenderFrames + kChunkFrames);
}

Resampler::~Resampler()
{
    for (void* handle : m_handles)
        resample_close(handle);
}

int Resampler::process(float* const* outputs, int frames, std::vector<MidiEvent>& events)
{
    // Each event gets the engine frame of its absolute host frame; order is kept even if a
    // caller hands over events out of order.
    for (MidiEvent& event : events)
    {
        const double hostFrame = static_cast<double>(m_hostFrames + event.sampleOffset);
        int64_t engineFrame = std::llround(hostFrame * m_inPerOut);
        if (m_scheduled.size() > m_scheduledHead)
            engineFrame = std::max(engineFrame, m_scheduled.back().engineFrame);
        m_scheduled.push_back({engineFrame, std::move(event)});
    }
    events.clear();
    if (frames <= 0)
        return 0;
    // Every event of a later block lands on the engine frame of a host frame from the end of
    // this block on, or later; the frames before that one can be rendered now.
    const double blockEnd = static_cast<double>(m_hostFrames + frames);
    m_renderLimit = std::max(m_renderLimit, static_cast<int64_t>(std::llround(blockEnd * m_inPerOut)));

    const auto queued = [this] { return m_queue[0].size(); };
    // libresample yields about one chunk times the factor per step once its look-ahead is
    // filled; the bound only guards against a converter that stops producing.
    int64_t stepsLeft = static_cast<int64_t>(std::ceil(frames * m_inPerOut / kChunkFrames)) +
                        (2 * m_leadFrames) / kChunkFrames + 16;
    while (queued() < static_cast<size_t>(frames) && stepsLeft-- > 0)
        step();

    const size_t available = std::min(queued(), static_cast<size_t>(frames));
    for (int c = 0; c < kChannels; ++c)
    {
        const float* from = m_queue[c].data();
        std::copy(from, from + available, outputs[c]);
        std::fill(outputs[c] + available, outputs[c] + frames, 0.0f);
    }
    if (available < static_cast<size_t>(frames))
        LOG_LINE("The converter produced " << available << " of " << frames << " frames");

    // Keep the storage: drop what was delivered and what the engine has been handed.
    for (std::vector<float>& queue : m_queue)
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(available));
    m_scheduled.erase(m_scheduled.begin(),
                      m_scheduled.begin() + static_cast<std::ptrdiff_t>(m_scheduledHead));
    m_scheduledHead = 0;

    m_hostFrames += frames;
    return frames;
}

std::vector<MidiEvent> Resampler::takeScheduledEvents()
{
    std::vector<MidiEvent> events;
    events.reserve(m_scheduled.size() - m_scheduledHead);
    for (size_t i = m_scheduledHead; i < m_scheduled.size(); ++i)
        events.push_back(std::move(m_scheduled[i].event));
    m_scheduled.clear();
    m_scheduledHead = 0;
    return events;
}

void Resampler::step()
{
    // The first frames fed to libresample are the silent lead, then the engine's own.
    const int lead = static_cast<int>(std::clamp<int64_t>(m_leadFrames - m_inputFrames, 0, kChunkFrames));
    for (auto& channel : m_input)
        std::fill(channel.begin(), channel.begin() + lead, 0.0f);

    const int count = kChunkFrames - lead;
    if (count > 0)
    {
        const size_t available = m_rendered[0].size() - m_renderedHead;
        if (available < static_cast<size_t>(count))
            renderAhead(count - static_cast<int>(available));
        for (int c = 0; c < kChannels; ++c)
        {
            const float* from = m_rendered[c].data() + m_renderedHead;
            std::copy(from, from + count, m_input[c].data() + lead);
        }
        m_renderedHead += static_cast<size_t>(count);
    }
    m_inputFrames += kChunkFrames;

    for (int c = 0; c < kChannels; ++c)
        convert(c, m_input[c].data(), kChunkFrames);
}

void Resampler::renderAhead(int minimum)
{
    // Fewer frames than one chunk are left over; they move to the front.
    for (std::vector<float>& rendered : m_rendered)
        rendered.erase(rendered.begin(), rendered.begin() + static_cast<std::ptrdiff_t>(m_renderedHead));
    m_renderedHead = 0;

    // Up to the limit, but always what the chunk needs: when the converter needs frames beyond
    // the limit (a block far shorter than the filter's look-ahead), events of later blocks can
    // only land after them, on the first frame rendered once they are known.
    const int64_t ahead = std::min<int64_t>(m_renderLimit - m_engineFrames, kMaxRenderFrames);
    const int frames = static_cast<int>(std::max<int64_t>(ahead, minimum));
    const int64_t end = m_engineFrames + frames;
    m_runEvents.clear();
    while (m_scheduledHead < m_scheduled.size() && m_scheduled[m_scheduledHead].engineFrame < end)
    {
        ScheduledEvent& scheduled = m_scheduled[m_scheduledHead++];
        scheduled.event.sampleOffset =
            static_cast<int32_t>(std::max<int64_t>(scheduled.engineFrame - m_engineFrames, 0));
        m_runEvents.push_back(std::move(scheduled.event));
    }
    const size_t kept = m_rendered[0].size();
    for (std::vector<float>& rendered : m_rendered)
        rendered.resize(kept + static_cast<size_t>(frames));
    float* const outputs[kChannels] = {m_rendered[0].data() + kept, m_rendered[1].data() + kept};
    m_render(outputs, frames, m_runEvents);
    m_engineFrames = end;
}

void Resampler::convert(int channel, const float* input, int count)
{
    const int capacity = static_cast<int>(m_converted.size());
    int consumed = 0;
    for (;;)
    {
        int used = 0;
        // libresample does not write its input; its interface merely lacks the const.
        int produced = resample_process(m_handles[channel], m_factor, const_cast<float*>(input + consumed),
                                        count - consumed, 0, &used, m_converted.data(), capacity);
        if (produced < 0)
        {
            LOG_LINE("libresample failed on channel " << channel);
            produced = 0;
        }
        m_queue[channel].insert(m_queue[channel].end(), m_converted.begin(), m_converted.begin() + produced);
        consumed += used;
        // A full output array may hide more output; input it did not take must still go in.
        const bool more = consumed < count || produced == capacity;
        if (!more || (used == 0 && produced == 0))
            break;
    }
}

} // namespace zulib
