#include "zulib/engine/Engine.h"

#include "base/log.h"
#include "zulib/engine/EngineTables.h"
#include "zulib/engine/FactoryContent.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define ORVO_HAS_MXCSR 1
#endif

namespace zulib
{

namespace
{

// Tiny values in decaying voices must not fall into the slow denormal range: while the engine
// renders, the floating-point unit flushes them to zero. The caller's mode is restored after.
class DenormalGuard
{
public:
#ifdef ORVO_HAS_MXCSR
    static constexpr unsigned int kFlushToZero = 0x8000;
    static constexpr unsigned int kDenormalsAreZero = 0x0040;

    DenormalGuard() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned int m_saved;
#endif
};

// Received SysEx holds at most one all-block dump of 32 singles per message; the lists of a reader
// keep this much room so that reading one allocates nothing.
constexpr size_t kSysexReaderRoom = 64;
// The longest reply: a one-single dump.
constexpr size_t kReplyRoom = 512; // the longest reply, a tuning dump with its bank, has 409 bytes
} // namespace

Engine::Engine(IEngineListener& listener)
    : m_listener(listener), m_factorySingles(factorySingles()), m_singles(m_factorySingles),
      m_waveforms(sharedWaveforms())
{
    m_currentSingle = 0;
    m_lfo.reset(m_random);
    m_controls = ControlValues{};
    m_voices.clear();
    m_voices.reserve(kVoiceLimit);
    m_sysexReader.singles.reserve(kSysexReaderRoom);
    m_sysexReader.multis.reserve(kSysexReaderRoom);
    m_sysexReader.singleRequests.reserve(kSysexReaderRoom);
    m_sysexReader.multiRequests.reserve(kSysexReaderRoom);
    m_sysexReader.parameterChanges.reserve(kSysexReaderRoom);
    m_reply.sysex.reserve(kReplyRoom);
    m_hostSampleRate = 0;
    m_rateConverter.reset();

    // Every parameter starts from its registry default, ramping toward itself: for the first
    // 5000 samples each value is re-applied to the current single.
    for (int id = 0; id < kParameterCount; ++id)
    {
        const ParameterDescription& description = parameterDescriptions[id];
        m_parameters.normalizedValues[id] = description.normalize(description.defaultValue);
        m_parameters.rawValues[id] = description.denormalize(m_parameters.normalizedValues[id]);
        m_parameters.setTarget(id, m_parameters.rawValues[id], true);
    }
    m_parameters.settleAll();

    std::fill(std::begin(m_sustainedNotes), std::end(m_sustainedNotes), false);
    m_noteStack.clear();
    m_noteStack.reserve(128);
    m_midiSettings = MidiSettings{};

    if (const Single* single = currentSingleOrNull())
        refreshParametersFromSingle(*single);
}

Engine::~Engine() = default;

float Engine::engineRate() const
{
    return m_rateConverter ? m_rateConverter->internalRate() : m_hostSampleRate;
}

void Engine::setRateConverter(std::unique_ptr<RateConverter> converter)
{
    m_rateConverter = std::move(converter);
}

int Engine::random()
{
    return m_random.next();
}

void Engine::seedRandom(uint32_t seed)
{
    m_random.seed(seed);
}

const Single* Engine::currentSingleOrNull() const
{
    if (!m_currentSingleValid || m_currentSingle >= m_singles.size())
        return nullptr;
    return &m_singles[m_currentSingle];
}

// --- Parameters ------------------------------------------------------------------------------

void Engine::setParameter(int id, float normalizedValue)
{
    if (id < 0 || id >= kParameterCount)
    {
        LOG_LINE("Unknown parameter " << id);
        return;
    }
    // A host value lies in 0..1; one outside would write fields far beyond their ranges.
    if (std::isnan(normalizedValue))
    {
        LOG_LINE("Ignoring parameter " << id << " without a value");
        return;
    }
    normalizedValue = std::clamp(normalizedValue, 0.0f, 1.0f);
    m_parameters.normalizedValues[id] = normalizedValue;
    m_parameters.rawValues[id] = parameterDescriptions[id].denormalize(normalizedValue);
    m_parameters.setTarget(id, m_parameters.rawValues[id], true);
}

float Engine::normalizedValue(int id) const
{
    return id >= 0 && id < kParameterCount ? m_parameters.normalizedValues[id] : 0.0f;
}

float Engine::rawValue(int id) const
{
    return id >= 0 && id < kParameterCount ? m_parameters.rawValues[id] : 0.0f;
}

void Engine::refreshParametersFromSingle(const Single& single)
{
    for (int id = 0; id < kSingleParameterCount; ++id)
    {
        int value = 0;
        if (!ParameterConverter::getValue(value, id, single))
            continue;
        const float raw = static_cast<float>(value);
        if (raw == m_parameters.rawValues[id])
            continue;
        m_parameters.rawValues[id] = raw;
        m_parameters.normalizedValues[id] = parameterDescriptions[id].normalize(raw);
        m_parameters.setTarget(id, raw, false);
    }
}

void Engine::applyChangedParameters()
{
    // The current single is edited (and so marked changed) only when a value of it moves.
    Single* single = nullptr;
    const int count = m_parameters.changedCount();
    for (int k = 0; k < count; ++k)
    {
        const int id = m_parameters.changedId(k);
        applyParameterValue(single, id, m_parameters.currentValue(id));
    }
}

void Engine::applyParameterValue(Single*& single, int id, float value)
{
    if (id == kMix12Parameter || id == kMix34Parameter)
    {
        const int first = id == kMix12Parameter ? 0 : 2;
        m_controls.sourceGains[first] = std::min(1.0f - value, 1.0f);
        m_controls.sourceGains[first + 1] = std::min(1.0f + value, 1.0f);
        return;
    }
    if (single == nullptr)
    {
        if (currentSingleOrNull() == nullptr)
            return;
        single = &m_singles.edit(m_currentSingle);
    }
    ParameterConverter::toSingle(*single, id, roundParameterValue(value));
    if (id == 18) // Pitch Bend Range
        m_controls.bendRange = single->pitchBendDepth;
}

// --- Rendering -------------------------------------------------------------------------------

void Engine::updateRunControls(const Single& single)
{
    ControlValues& c = m_controls;
    const int vd = tables::signedValue(single.vibratoDepth);
    const float direction = vd < 0 ? -1.0f : 1.0f;
    float depth = tables::signedDepth(vd);
    if (const int pv = tables::signedValue(single.pressureToVibrato); pv != 0)
    {
        // Pressure deepens the vibrato in its own direction and never turns it over.
        const float d = static_cast<float>(pv) * 0.24f * c.pressure * direction + depth;
        depth = vd < 0 ? std::clamp(d, -12.0f, 0.0f) : std::clamp(d, 0.0f, 12.0f);
    }
    if (single.vibWheelMode == 0) // the wheel deepens the vibrato by up to a semitone
        depth += c.modWheel;
    m_vibratoDepth = std::clamp(depth, -12.0f, 12.0f);

    const float bend = static_cast<float>(c.bendRange) * c.pitchBend;
    const float pressureSemitones =
        tables::signedDepth(tables::signedValue(single.pressureToFreq)) * c.pressure;
    if (bend != c.bendSemitones || pressureSemitones != c.pressureSemitones || c.fineTune != m_lastFineTune)
        ++c.pitchControlsVersion;
    c.bendSemitones = bend;
    c.pressureSemitones = pressureSemitones;
    m_lastFineTune = c.fineTune;
    for (int s = 0; s < 4; ++s)
        c.pressureLevelCut[s] = Source::pressureLevelCut(single.sources[s].levelModPressure, c.pressure);
}

void Engine::tickVibrato(const Single& single, float rate)
{
    ControlValues& c = m_controls;
    c.lfoValue = m_lfo.tick(single, c.modWheel, rate, m_random);
    c.vibratoSemitones = m_vibratoDepth * c.lfoValue;
}

void Engine::renderVoices(const Single& single, float* sum, int count)
{
    // Finished voices are dropped in place, keeping the others in order. Voices add into the
    // accumulator one after the other, so every sample sums them in list order.
    size_t kept = 0;
    for (size_t i = 0; i < m_voices.size(); ++i)
    {
        if (m_voices[i]->render(single, m_controls, m_runPitch, sum, count))
        {
            m_voices[i].reset();
            continue;
        }
        if (kept != i)
            m_voices[kept] = std::move(m_voices[i]);
        ++kept;
    }
    m_voices.resize(kept);
}

void Engine::mixOutput(const Single& single, float* left, float* right, int count, float rate)
{
    const float volume = tables::lookup(tables::volumeTable, single.volume);
    const float targetLeft = m_controls.panLeft * volume * m_controls.channelVolume;
    const float targetRight = volume * m_controls.panRight * m_controls.channelVolume;
    if (m_gainJumps)
    {
        m_gainLeft.reset(targetLeft);
        m_gainRight.reset(targetRight);
        m_gainJumps = false;
    }
    const int glide = SmoothedGain::glideSamples(rate);
    for (int n = 0; n < count; ++n)
    {
        left[n] = m_runSum[n] * m_gainLeft.next(targetLeft, glide);
        right[n] = m_runSum[n] * m_gainRight.next(targetRight, glide);
    }
    if (m_fadingVoices.count() == 0)
        return;
    // Cut voices carry the gains they were cut with.
    std::fill_n(m_runFadeLeft, count, 0.0f);
    std::fill_n(m_runFadeRight, count, 0.0f);
    m_fadingVoices.render(m_runPitch, m_runFadeLeft, m_runFadeRight, count);
    for (int n = 0; n < count; ++n)
    {
        left[n] += m_runFadeLeft[n];
        right[n] += m_runFadeRight[n];
    }
}

void Engine::process(float* const* outputs, int sampleCount, const std::vector<MidiEvent>& events)
{
    DenormalGuard denormalGuard;
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    const size_t eventCount = events.size();
    size_t e = 0;
    const float rate = engineRate(); // events do not change it

    int j = 0;
    while (j < sampleCount)
    {
        m_parameters.advance();
        if (m_parameters.changedCount() > 0)
            applyChangedParameters();

        // Events are taken in list order, each once the render has reached its offset; an event
        // stamped out of order waits for the one before it instead of being lost, and whatever
        // is left is dispatched at the last sample, so no note-off goes missing.
        const int lastSample = sampleCount - 1;
        while (e < eventCount && (events[e].sampleOffset <= j || j == lastSample))
            handleEvent(events[e++]);

        const Single* single = currentSingleOrNull();
        if (single == nullptr || !(rate > 0))
        {
            outLeft[j] = 0;
            outRight[j] = 0;
            ++j;
            continue;
        }

        // Until the next event or moving parameter nothing but the LFO changes from sample to
        // sample, so the samples up to there render as one run: the same computation per sample,
        // with each voice working through the run at once.
        int run = 1;
        if (m_parameters.pendingCount() == 0)
        {
            const int next = e < eventCount
                                 ? std::max(j + 1, std::min<int>(events[e].sampleOffset, lastSample))
                                 : sampleCount;
            run = std::min(next - j, Voice::kMaxRun);
        }
        // What the run's samples share is computed once; the LFO moves on every sample.
        updateRunControls(*single);
        for (int n = 0; n < run; ++n)
        {
            if (n > 0)
                m_parameters.advance(); // nothing is pending: only forgets the previous sample's ids
            tickVibrato(*single, rate);
            m_runVibrato[n] = m_controls.vibratoSemitones;
        }
        bool held = true;
        for (int n = 0; n < run; ++n)
        {
            m_runSettled[n] = m_runVibrato[n] + 0.0f;
            held = held && m_runVibrato[n] == m_runVibrato[0];
        }
        m_runPitch.held = held;

        std::fill_n(m_runSum, run, 0.0f);
        renderVoices(*single, m_runSum, run);
        mixOutput(*single, outLeft + j, outRight + j, run, rate);
        j += run;
    }

    // A block without samples still takes its events, so none is lost.
    while (e < eventCount)
        handleEvent(events[e++]);
}

} // namespace zulib
