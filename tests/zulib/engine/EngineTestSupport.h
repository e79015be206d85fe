#pragma once
// Shared pieces of the engine tests: a listener that records, a neutral test single, block
// rendering and pitch measurement of the rendered signal.

#include "LogCapture.h"
#include "MidiEventBuilders.h"
#include "zulib/engine/Engine.h"
#include "zulib/engine/EngineTables.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace enginetest
{

constexpr float kRate = 49920.0f;

class RecordingListener : public zulib::IEngineListener
{
public:
    void onCurrentSingleChanged(int index) override { currentChanged.push_back(index); }
    void onSingleModified(int index) override { modified.push_back(index); }
    void onCurrentSingleParametersChanged(int) override {}
    void sendSysex(const zulib::MidiEvent& event) override { sent.push_back(event.sysex); }
    void onSinglesReplaced(int, int) override {}
    void getAdditionalState(std::vector<uint8_t>&) override {}
    void setAdditionalState(const std::vector<uint8_t>&) override {}

    std::vector<int> currentChanged;
    std::vector<int> modified;
    std::vector<std::vector<uint8_t>> sent;
};

// One sine source (S1, "Sin 1st") that sounds at the note's own pitch with full level, no
// envelope shaping beyond instant attack and full sustain, and no modulation.
inline zulib::Single testSingle()
{
    zulib::Single single;
    std::strcpy(single.name, "Test");
    single.volume = 99;
    single.polyMode = 0;
    single.source2or4 = 0;
    single.pressureToFreq = 50;
    single.vibratoDepth = 50;
    single.pressureToVibrato = 50;
    single.pitchBendDepth = 2;
    single.lfoSpeed = 0;
    single.autoBendDepth = 50;
    single.autoBendTime = 0;
    single.velToDepth = 50;
    single.autoBendKeyScaleToTime = 50;
    single.mute[1] = single.mute[2] = single.mute[3] = true;
    for (zulib::SingleSource& source : single.sources)
    {
        source.fine = 50;
        source.coarse = 84; // with key tracking the pitch is the note
        source.wave = 0;
        source.keyTrack = true;
        source.vibABend = true;
        source.pressureToFreq = true;
        source.envLevel = 100;
        source.envSustain = 100;
        source.levelModVel = source.levelModPressure = source.levelModKeyScale = 50;
        source.timeModVel = source.timeModKeyScale = source.freqKeyScaleToFreq = 50;
    }
    return single;
}

using testsupport::shortEvent;

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// Renders samples in blocks of 512, handing the events to the first block.
inline Stereo render(zulib::Engine& engine, int samples, const std::vector<zulib::MidiEvent>& events = {})
{
    Stereo out;
    out.left.resize(static_cast<size_t>(samples));
    out.right.resize(static_cast<size_t>(samples));
    const std::vector<zulib::MidiEvent> none;
    for (int start = 0; start < samples; start += 512)
    {
        const int count = std::min(512, samples - start);
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        engine.process(outputs, count, start == 0 ? events : none);
    }
    return out;
}

// An engine at the engine rate whose current single is the given one (stored at position 700).
struct EngineFixture
{
    explicit EngineFixture(const zulib::Single& single = testSingle()) : engine(listener)
    {
        engine.setHostSampleRate(kRate);
        use(single);
    }
    void use(const zulib::Single& single, uint32_t position = 700)
    {
        engine.storeSingle(position, single);
        engine.setSingle(position);
    }

    testsupport::LogCapture quiet; // single switches log a dump
    RecordingListener listener;
    zulib::Engine engine;
};

inline double peak(const std::vector<float>& signal, size_t from = 0)
{
    double result = 0;
    for (size_t i = from; i < signal.size(); ++i)
        result = std::max(result, static_cast<double>(std::fabs(signal[i])));
    return result;
}

// Frequency in Hz from the rising zero crossings after sample `from`, interpolated linearly.
inline double measureFrequency(const std::vector<float>& signal, size_t from)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < signal.size(); ++i)
    {
        const double a = signal[i - 1], b = signal[i];
        if (a < 0 && b >= 0)
        {
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) / (last - first) * kRate : 0.0;
}

} // namespace enginetest
