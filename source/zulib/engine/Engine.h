#pragma once
// The synthesizer: the working bank and the current single, the waveform table, the voices and
// the per-sample control state. It renders stereo one sample at a time at its engine rate and
// applies MIDI events and parameter changes at exact sample positions. It is not thread-safe:
// its owner calls it with the engine lock held.

#include "zulib/engine/ControlValues.h"
#include "zulib/engine/ControllerMap.h"
#include "zulib/engine/FadingVoices.h"
#include "zulib/engine/IEngineListener.h"
#include "zulib/engine/Lfo.h"
#include "zulib/engine/MidiEvent.h"
#include "zulib/engine/ParameterStore.h"
#include "zulib/engine/RandomSource.h"
#include "zulib/engine/RateConverter.h"
#include "zulib/engine/SmoothedGain.h"
#include "zulib/engine/Voice.h"
#include "zulib/engine/VoicePool.h"
#include "zulib/engine/WorkingBank.h"
#include "zulib/patch/Parameters.h"
#include "zulib/patch/Single.h"
#include "zulib/patch/Sysex.h"
#include "zulib/tuning/Tuning.h"
#include "zulib/waves/Waveforms.h"

#include <array>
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

// The working bank: 768 singles, kept in a chunk as 24 dumps of 32.
constexpr size_t kBankGroupSize = 32;
constexpr size_t kBankGroupCount = 24;
constexpr size_t kBankSize = kBankGroupSize * kBankGroupCount;

// Everything the state chunk holds: what captureState copies out of the engine and loadState
// reads (and checks) from a chunk, before any of it is applied.
struct EngineState
{
    MidiSettings midiSettings;
    std::vector<float> values;
    std::vector<uint8_t> blob; // the listener's record, opaque to the engine
    int32_t currentSingle = 0;
    std::vector<Single> singles;                   // the whole bank; only the groups read from a chunk count
    std::array<bool, kBankGroupCount> groupRead{}; // read from the chunk, else kept
    Tuning tuning = Tuning::equalTemperament();
    ControllerMap controllers;
    // The chunk's record of the learned controllers was damaged: the engine keeps its own.
    bool keepControllers = false;
};

class Engine
{
public:
    static constexpr float kInternalRate = 49920.0f;
    // Voices that sound at once. A note-on beyond this takes the place of the oldest releasing
    // voice, else of the oldest voice, which fades out like any cut voice. Their storage is
    // allocated with the engine, so playing never allocates.
    static constexpr int kVoiceLimit = 256;

    explicit Engine(IEngineListener& listener);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Rendering -------------------------------------------------------------------------
    // Renders sampleCount frames into outputs[0] (left) and outputs[1] (right), overwriting
    // them, and dispatches the events at their sample offsets.
    void process(float* const* outputs, int sampleCount, const std::vector<MidiEvent>& events);
    void handleEvent(const MidiEvent& event);
    // Cuts every voice without release: each fades out over about 2 ms with the single it was
    // playing, and no longer counts as a voice.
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
    // Replaces a bank entry without stopping voices or notifying (index inside the bank); the
    // plug-in core's bulk store reports the whole run itself.
    void replaceSingle(uint32_t index, const Single& single);
    void setSingleName(const std::string& text);
    bool isSingleModified(uint32_t index) const;
    static std::string storageLocationName(uint32_t index);
    static std::string bankName(uint32_t index);
    void saveState(std::vector<uint8_t>& out);
    bool loadState(const std::vector<uint8_t>& chunk);
    // The same two steps apart, so that the slow halves run without the engine lock: copy the
    // state out (without the listener's record) and encode it; decode and check a chunk (the
    // settings a shorter block lacks keep the values state holds) and put it in place. applyState
    // swaps the bank in, so the one it replaces leaves with state.
    void captureState(EngineState& state) const;
    // What captureState copies, except the bank (and the listener's record).
    void captureSettings(EngineState& state) const;
    static void writeState(const EngineState& state, std::vector<uint8_t>& out);
    static bool loadState(const std::vector<uint8_t>& chunk, EngineState& state);
    void applyState(EngineState& state);
    void dumpSingle(const Single& single);
    void handleSysex(const std::vector<uint8_t>& message);
    bool parameterToSysex(int parameterId, float normalizedValue);

    uint32_t currentSingleIndex() const { return m_currentSingle; }
    uint32_t singleCount() const { return m_singles.size(); }
    const Single& single(uint32_t index) const { return m_singles[index]; }
    const Single& currentSingle() const { return m_singles[m_currentSingle]; }
    // The whole working bank, for a first copy of it.
    const std::vector<Single>& bank() const { return m_singles.singles(); }
    // Whether a single of the bank changed since the changes were last taken; unlike the rest of
    // the engine, any thread may ask without the lock.
    bool bankChanged() const { return m_singles.changed(); }
    // Brings a copy of the bank (singleCount() singles) up to date by copying each single changed
    // since the last call into it. applyState leaves the groups it read out of this: a copy takes
    // them from the state before.
    void takeBankChanges(std::vector<Single>& copy) { m_singles.takeChanges(copy); }
    uint32_t factorySingleCount() const { return static_cast<uint32_t>(m_factorySingles.size()); }
    const Single& factorySingle(uint32_t index) const { return m_factorySingles[index]; }
    const MidiSettings& midiSettings() const { return m_midiSettings; }
    void setMidiSettings(const MidiSettings& settings) { m_midiSettings = settings; }
    const Waveforms& waveforms() const { return m_waveforms; }

    // --- Tuning ----------------------------------------------------------------------------
    // What each key plays. A new tuning applies to the notes that start after it; with
    // retuneSounding the voices already sounding move to it too. Equal temperament (the
    // default) plays exactly as an untuned engine.
    const Tuning& tuning() const { return m_tuning; }
    void setTuning(const Tuning& tuning, bool retuneSounding = false);
    // The MIDI Tuning Standard's device number: the engine's MIDI channel (0..15).
    uint8_t tuningDeviceNumber() const { return static_cast<uint8_t>(m_midiSettings.midiChannel & 0x7F); }

    // --- MIDI learn --------------------------------------------------------------------------
    // The next controller that moves (on the engine's channel, not reserved) binds to parameter
    // 0..108 and moves it; -1 stops waiting. A parameter outside the range is ignored.
    void learnController(int parameter);
    // The parameter waiting for a controller, or -1.
    int learningParameter() const { return m_learningParameter; }
    // Unbinds the parameter's controller and stops waiting for one; false when neither was so.
    bool forgetController(int parameter);
    const ControllerMap& controllers() const { return m_controllers; }
    void setControllers(const ControllerMap& controllers) { m_controllers = controllers; }

    // --- Random source: uniform integers 0..32767 ------------------------------------------
    int random();
    void seedRandom(uint32_t seed);

    // --- Notes (called by the event dispatch; public for tests and tools) --------------------
    void noteOn(uint8_t note, uint8_t velocity);
    void noteOff(uint8_t note);

    // --- Read access to the render state, for tests and tools -------------------------------
    const ControlValues& controls() const { return m_controls; }
    const ParameterStore& parameters() const { return m_parameters; }
    const Lfo& lfo() const { return m_lfo; }
    size_t voiceCount() const { return m_voices.size(); }
    // Cut voices still fading out; they are not voices for anything the engine decides.
    int fadingVoiceCount() const { return m_fadingVoices.count(); }
    // The output gains applied to the last sample rendered (smoothed), left and right.
    float appliedGainLeft() const { return m_gainLeft.value(); }
    float appliedGainRight() const { return m_gainRight.value(); }
    const Voice& voice(size_t index) const { return *m_voices[index]; }
    const std::vector<uint8_t>& noteStack() const { return m_noteStack; }
    bool isNoteSustained(uint8_t note) const { return m_sustainedNotes[note & 0x7F]; }

private:
    IEngineListener& m_listener;
    const std::vector<Single>& m_factorySingles; // shared by every engine of the process
    WorkingBank m_singles;                       // the working bank, this engine's own
    const Waveforms& m_waveforms;                // shared by every engine of the process
    uint32_t m_currentSingle = 0;
    bool m_currentSingleValid = true; // false only inside loadState, before the switch
    MidiSettings m_midiSettings;
    float m_hostSampleRate = 0;
    std::unique_ptr<RateConverter> m_rateConverter;

    // --- Render state ----------------------------------------------------------------------
    RandomSource m_random;
    Lfo m_lfo;
    ControlValues m_controls;
    float m_lastFineTune = 0; // fine tune when the pitch controls were last compared
    float m_vibratoDepth = 0; // semitones at full LFO swing, for the run being rendered
    // One run of samples: the vibrato of each sample (and the same plus 0, see RunPitch) and the
    // voices' sum before the output gains, the same for left and right.
    float m_runVibrato[Voice::kMaxRun] = {};
    float m_runSettled[Voice::kMaxRun] = {};
    RunPitch m_runPitch{m_runVibrato, m_runSettled, false};
    float m_runSum[Voice::kMaxRun] = {};
    ParameterStore m_parameters;
    VoicePool m_voicePool{kVoiceLimit + FadingVoices::kCapacity}; // before the voices it holds
    std::vector<VoicePtr> m_voices;                               // in note-on order
    FadingVoices m_fadingVoices;                                  // cut voices finishing their fade
    float m_runFadeLeft[Voice::kMaxRun] = {};
    float m_runFadeRight[Voice::kMaxRun] = {};
    SmoothedGain m_gainLeft; // volume x pan x channel volume, as applied
    SmoothedGain m_gainRight;
    bool m_gainJumps = true;          // with no voice left to hear it, the gain takes its target at once
    bool m_sustainedNotes[128] = {};  // note-offs deferred by the sustain pedal
    std::vector<uint8_t> m_noteStack; // held notes, most recent last (Solo mode)
    // Received SysEx is read into this reader and answered from this event, whose storage is
    // kept from message to message.
    Sysex m_sysexReader;
    MidiEvent m_reply;
    Tuning m_tuning = Tuning::equalTemperament();
    ControllerMap m_controllers;
    int m_learningParameter = -1;
    // Answers a tuning message; false when the message is not one.
    bool handleTuningMessage(const std::vector<uint8_t>& message);

    // --- Used by the program-state operations ----------------------------------------------
    // Starts a ramp of parameter id toward value (in parameter units): over 5000 samples when
    // smooth, else in one sample.
    void setTarget(int id, float value, bool smooth) { m_parameters.setTarget(id, value, smooth); }
    std::array<float, kParameterCount>& normalizedValues() { return m_parameters.normalizedValues; }
    std::array<float, kParameterCount>& rawValues() { return m_parameters.rawValues; }
    void setBendRange(int semitones) { m_controls.bendRange = semitones; }
    // The current single when the bank holds it; null while it is invalid (loading a state).
    const Single* currentSingleOrNull() const;

    // --- Render loop pieces ----------------------------------------------------------------
    void applyChangedParameters();
    // The controls every sample of a run shares (vibrato depth, bend, pressure to pitch and
    // level), then the LFO and the vibrato it makes, which move on every sample.
    void updateRunControls(const Single& single);
    void tickVibrato(const Single& single, float rate);
    void renderVoices(const Single& single, float* sum, int count);
    void handleControlChange(uint8_t controller, uint8_t value);
    void handleProgramChange(uint8_t program);
    // Learns the controller if the engine waits for one; true when a learned controller took
    // the value (the engine does not answer it otherwise).
    bool handleLearnedController(uint8_t controller, uint8_t value);
    // Moves parameter id to the controller's value 0..127 at once: the whole range, whole
    // parameters on their steps, written into the current single before the next sample.
    void applyControllerValue(int id, uint8_t value);
    // Writes a parameter value (parameter units) where it acts: the source gains for the mix
    // controls, the current single's field otherwise. single is the current single once taken
    // for editing; while null, the first value of the single takes it (marking it changed), and
    // nothing is written when there is no current single.
    void applyParameterValue(Single*& single, int id, float value);
    // Appends a new voice, first making room at the voice limit.
    void startVoice(const Single& single, uint8_t note, uint8_t velocity, float rate);
    // Hands a cut voice to the fades, playing on with the current single and controls.
    void fadeOut(VoicePtr& voice);
    // Sends a reply: a message of the given bytes, built in the kept reply event.
    void sendReply(const uint8_t* message, size_t size);
    // Output samples of a run: the voices' sum times the smoothed output gains, plus the
    // fading voices with the gains they were cut with.
    void mixOutput(const Single& single, float* left, float* right, int count, float rate);
};

} // namespace zulib
