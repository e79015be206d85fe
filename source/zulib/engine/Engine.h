#pragma once
// The synthesizer: the working bank and the current single, the waveform table, the voices and
// the per-sample control state. It renders stereo one sample at a time at its engine rate and
// applies MIDI events and parameter changes at exact sample positions. It is not thread-safe:
// its owner calls it with the engine lock held.

#include "zulib/engine/IEngineListener.h"
#include "zulib/engine/MidiEvent.h"
#include "zulib/engine/RateConverter.h"
#include "zulib/patch/Parameters.h"
#include "zulib/patch/Single.h"
#include "zulib/waves/Waveforms.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zulib
{

// The MIDI receive settings, persisted in the state chunk as eleven int32 (44 bytes).
struct MidiSettings
{
    int32_t midiChannel = 0; // 0 = channel 1
    int32_t omni = 1;
    int32_t programChangeEnabled = 1;
    int32_t channelPressureEnabled = 1;
    int32_t reserved1 = 1; // stored and restored, consulted by nothing
    int32_t modWheelEnabled = 1;
    int32_t volumeEnabled = 1;
    int32_t sustainEnabled = 1;
    int32_t reserved2 = 1; // stored and restored, consulted by nothing
    int32_t sysexEnabled = 1;
    int32_t panEnabled = 1;

    bool operator==(const MidiSettings&) const = default;
};
static_assert(sizeof(MidiSettings) == 44);

class Engine
{
public:
    static constexpr float kInternalRate = 49920.0f;

    explicit Engine(IEngineListener& listener);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Rendering -------------------------------------------------------------------------
    // Renders sampleCount frames into outputs[0] (left) and outputs[1] (right), overwriting
    // them, and dispatches the events at their sample offsets.
    void process(float* const* outputs, int sampleCount, const std::vector<MidiEvent>& events);
    void handleEvent(const MidiEvent& event);
    void stopAllVoices();
    // The converter's internal rate while one is attached, else the host rate.
    float engineRate() const;

    // --- Host rate and converter (written by the plug-in core only) ------------------------
    float hostSampleRate() const { return m_hostSampleRate; }
    void setHostSampleRate(float rate) { m_hostSampleRate = rate; }
    RateConverter* rateConverter() const { return m_rateConverter.get(); }
    void setRateConverter(std::unique_ptr<RateConverter> converter);

    // --- Parameters ------------------------------------------------------------------------
    // The host changed parameter id (0..108) to a normalized value: ramps over 5000 samples.
    void setParameter(int id, float normalizedValue);
    float normalizedValue(int id) const;
    float rawValue(int id) const;
    // Loads the single's values into the store with one-sample steps (ids 0..106).
    void refreshParametersFromSingle(const Single& single);

    // --- Bank and program state ------------------------------------------------------------
    bool setSingle(uint32_t index);
    bool storeSingle(uint32_t index, const Single& single);
    void setSingleName(const std::string& text);
    bool isSingleModified(uint32_t index) const;
    static std::string storageLocationName(uint32_t index);
    static std::string bankName(uint32_t index);
    void saveState(std::vector<uint8_t>& out);
    bool loadState(const std::vector<uint8_t>& chunk);
    void dumpSingle(const Single& single);
    void handleSysex(const std::vector<uint8_t>& message);
    bool parameterToSysex(int parameterId, float normalizedValue);

    uint32_t currentSingleIndex() const { return m_currentSingle; }
    uint32_t singleCount() const { return static_cast<uint32_t>(m_singles.size()); }
    const Single& single(uint32_t index) const { return m_singles[index]; }
    const Single& currentSingle() const { return m_singles[m_currentSingle]; }
    uint32_t factorySingleCount() const { return static_cast<uint32_t>(m_factorySingles.size()); }
    const Single& factorySingle(uint32_t index) const { return m_factorySingles[index]; }
    const MidiSettings& midiSettings() const { return m_midiSettings; }
    void setMidiSettings(const MidiSettings& settings) { m_midiSettings = settings; }
    const Waveforms& waveforms() const { return *m_waveforms; }

    // --- Random source: uniform integers 0..32767 ------------------------------------------
    int random();
    void seedRandom(uint32_t seed);

private:
    IEngineListener& m_listener;
    std::vector<Single> m_factorySingles;
    std::vector<Single> m_singles;
    std::unique_ptr<Waveforms> m_waveforms;
    uint32_t m_currentSingle = 0;
    bool m_currentSingleValid = true; // false only inside loadState, before the switch
    MidiSettings m_midiSettings;
    float m_hostSampleRate = 0;
    std::unique_ptr<RateConverter> m_rateConverter;
    uint32_t m_randomState = 1;

    // Render state (voices, control values, LFO, parameter store) follows below.
};

} // namespace zulib
