#pragma once
// The host-independent core of the instrument. It owns the engine and serialises every access
// to it behind the engine lock, queues the host's MIDI events for the next block, converts the
// engine's 49,920 Hz output to the host's rate, keeps the host's view of the 109 parameters in
// step with the engine and relays the engine's notifications to the host adapter and to an open
// editor.
//
// Two recursive locks: the event lock guards only the incoming event list (one append, or the
// exchange at the start of a block) and is never held together with the engine lock; the
// engine lock guards the engine and the editor reference. A third, the bank lock, guards a copy
// of the working bank that the bank's readers (names, singles, the bank chunk) read instead of
// the engine, so that reading the bank never keeps the audio thread waiting; a reader brings the
// copy up to date first, taking the engine lock only to copy the singles changed since (the bank
// lock is taken before the engine lock, never after it). The engine lock is held only for
// short copies, swaps and the block render: chunks are encoded and decoded outside it, log lines
// written while it is held wait until it is released, and the adapter hears of changes only
// after it is released, on the same thread (the host may take locks of its own in its
// callbacks). The editor hears of them at once, with the lock held (it records them, and shows
// them on its own thread). MIDI for the host's output waits in a lock-free queue that the
// block hands over at its end.

#include "base/RenderingLog.h"
#include "zulib/engine/Engine.h"
#include "zulib/engine/IEngineListener.h"
#include "zulib/engine/MidiEvent.h"
#include "zulib/plugin/IEditor.h"
#include "zulib/plugin/IEngineLockProbe.h"
#include "zulib/plugin/IPluginListener.h"
#include "zulib/plugin/MidiOutQueue.h"
#include "zulib/plugin/PendingNotifications.h"
#include "zulib/plugin/SysexStore.h"
#include "zulib/tuning/Scala.h"
#include "zulib/tuning/Tuning.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zulib
{

// One entry of a page of the patch browser: the single and whether it differs from its factory
// copy.
struct SingleListing
{
    Single single;
    bool modified = false;
};

class Plugin : public IEngineListener
{
public:
    explicit Plugin(IPluginListener& listener);
    ~Plugin() override;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // --- Audio thread -----------------------------------------------------------------------
    // Renders one block into outputs[0] and outputs[1] from the events queued before it, then
    // tells the listener what changed and hands it the MIDI waiting for the host's output.
    void process(float** outputs, int32_t frames);
    // Queues a copy of the event for the next block; its offset counts host frames from the
    // start of that block. SysEx bytes are copied into storage reserved up front; a message
    // that finds no room there is refused with one log line.
    void addMidiEvent(const MidiEvent& event);
    // Queues one SysEx message (or several in a row) as an event, the same way.
    void addSysex(const uint8_t* bytes, size_t size, int32_t sampleOffset);

    // --- Host requests ----------------------------------------------------------------------
    // Takes the host's rate; the converter for it is built when the host switches processing
    // on (resume), or at the next block for a host that plays without doing so. A rate that is
    // not a positive finite number is ignored with a log line and the current one stays.
    void setSampleRate(float hostRate);
    // The host switches processing on: the converter for the latest rate is built unless it
    // already runs at that rate.
    void resume();
    // A value outside 0..1 is held to the nearer end; NaN is ignored with a log line.
    void setParameter(uint32_t index, float value);
    float getParameter(uint32_t index) const;
    // Queues the instrument's parameter-change message for this value for the host's MIDI
    // output (it leaves with the next block); no value or single changes.
    bool sendParameterChange(uint32_t index, float value);

    bool setSingle(uint32_t index);
    uint32_t getCurrentSingleIndex();
    uint32_t getSingleCount();
    void getCurrentSingle(Single& out);
    bool getSingle(Single& out, uint32_t index);
    // Stores a run of singles; reports the run once. False when it would pass the bank's end
    // or nothing differed.
    bool setSingles(uint32_t first, const std::vector<Single>& singles);
    // Restores the factory copy of a modified single.
    bool resetSingle(uint32_t index);
    // Indices of the singles whose names contain text, ignoring case; the names are searched in
    // a copy taken under the lock.
    bool findSingles(std::vector<uint32_t>& out, const std::string& text, uint32_t maxResults);
    // The bank chunk (engine state) or, for currentSingleOnly, a one-single dump.
    bool getState(std::vector<uint8_t>& out, bool currentSingleOnly);
    bool setState(const std::vector<uint8_t>& data, bool currentSingleOnly);

    // --- Tuning -----------------------------------------------------------------------------
    // Plays in the Scala scale of the file, through the keyboard mapping loaded last (the
    // standard one until then). message: the scale's description, or why the file was refused
    // (file and line) — the tuning then stays as it was. Sounding notes keep their pitch.
    bool loadScalaScale(const std::string& path, std::string& message);
    // Maps the scale loaded last (twelve-tone equal temperament until then) onto the keys with
    // the Scala keyboard mapping of the file; message as above.
    bool loadKeyboardMapping(const std::string& path, std::string& message);
    // Back to twelve-tone equal temperament and the standard mapping.
    void resetTuning();
    Tuning getTuning();

    // --- MIDI learn -------------------------------------------------------------------------
    // The next controller that moves on the instrument's channel binds to parameter id (moving
    // its binding from any other parameter) and moves it; a reserved one leaves it waiting. The
    // editor hears of both. A learned controller moves its parameter at its own sample; the
    // editor follows, the host is not told (it records the MIDI already).
    void learnController(uint32_t id);
    void stopLearning();
    // Unbinds the parameter's controller (and stops waiting for one); false when it had none.
    bool forgetController(uint32_t id);
    ControllerMap getControllers();
    // The parameter waiting for a controller, or -1.
    int32_t getLearningParameter();

    // --- Editor -----------------------------------------------------------------------------
    // The editor registers itself when built and unregisters first thing when torn down.
    void setEditor(IEditor* editor);
    bool storeSingle(uint32_t index, const Single& single);
    // Renames the current single (ten characters, padded with spaces).
    void setSingleName(const std::string& text);
    // Exchanges the two sources of pair 0 (S1, S2) or 1 (S3, S4) of the current single and
    // stores it, as a change of the pair's modulation direction needs.
    bool swapSourcePair(uint32_t pair);
    bool isSingleModified(uint32_t index);
    bool getFactorySingle(Single& out, uint32_t index);
    // Copies the singles at the positions into out (an entry per position, empty for one
    // outside the bank) and returns the current index, all in one look at the bank.
    uint32_t listSingles(const std::vector<uint32_t>& positions, std::vector<SingleListing>& out);

    // --- Measurement ------------------------------------------------------------------------
    // The longest the audio thread waited for the engine lock since the last call, in
    // nanoseconds.
    int64_t takeLongestRenderWait();
    // The longest any thread held the engine lock since the last call, in nanoseconds.
    int64_t takeLongestHold();
    // Lets a measuring program watch the engine lock (null: none). Set it before other threads
    // use the instance, and clear it before the probe goes.
    void setLockProbe(IEngineLockProbe* probe);

private:
    // Tests look into the engine, holding its lock.
    friend class PluginTestAccess;

    // Holds the engine lock for a scope. The outermost scope on a thread keeps the log lines of
    // its thread waiting until the lock is released and, after releasing it, tells the
    // listener what the scope changed.
    class EngineAccess;

    // --- IEngineListener --------------------------------------------------------------------
    void onCurrentSingleChanged(int index) override;
    void onSingleModified(int index) override;
    void onCurrentSingleParametersChanged(int index) override;
    void sendSysex(const MidiEvent& event) override;
    void onSinglesReplaced(int firstIndex, int count) override;
    void getAdditionalState(std::vector<uint8_t>& out) override;
    void setAdditionalState(const std::vector<uint8_t>& blob) override;
    void onControllerLearned(int controller, int parameter) override;
    void onReservedControllerMoved(int controller) override;
    void onParameterFromController(int parameter) override;

    // Builds the converter for the latest host rate if the engine does not run at it yet; a
    // rate the converter refuses keeps the current one. Engine lock held.
    void applySampleRate();
    // Moves the SysEx storage of events the engine has read aside for the store. Engine lock
    // held.
    void setAsideSysex(std::vector<MidiEvent>& events);

    // Reports every parameter whose engine value differs from the mirror to the editor and takes
    // it into the mirror; the listener hears of it when the lock is released. Engine lock held.
    void syncParameters();
    // Brings the bank copy up to date with the engine's changes; bank lock held.
    void updateBankCopy();
    // Tells the listener what a scope recorded; engine lock released.
    void deliver(const PendingNotifications& pending);
    // Hands the waiting MIDI to the listener; the audio thread, after the block.
    void deliverMidiOut();

    // First in, last out: lines logged while the instance renders are written out until it
    // is gone.
    base::LogWriterUse m_logWriter;
    Engine m_engine;
    std::recursive_mutex m_engineLock;
    int m_engineLockDepth = 0;      // engine lock
    PendingNotifications m_pending; // engine lock
    std::atomic<int64_t> m_longestRenderWait{0};
    std::atomic<int64_t> m_longestHold{0};
    std::atomic<IEngineLockProbe*> m_lockProbe{nullptr};
    std::vector<MidiEvent> m_incomingEvents;
    std::vector<MidiEvent> m_renderEvents;
    std::recursive_mutex m_eventLock;
    SysexStore m_sysexStore; // event lock
    // Storage of SysEx the engine has read (engine lock), handed back to the store after the
    // block through the returning list (the rendering thread alone).
    std::vector<std::vector<uint8_t>> m_spentSysex;
    std::vector<std::vector<uint8_t>> m_returningSysex;
    MidiOutQueue m_midiOut;
    std::atomic<uint32_t> m_midiOutDropped{0}; // messages refused since the output last had room
    MidiEvent m_outgoing;                      // the rendering thread's, its storage reserved up front
    // The host's latest rate, set on the host's thread and applied by resume or process.
    std::atomic<float> m_requestedRate{0.0f};
    float m_refusedRate = 0; // the last rate the converter refused, not tried again
    IPluginListener& m_listener;
    IEditor* m_editor = nullptr;
    // The Scala files the tuning was built from, so that a mapping can follow a scale and the
    // other way round (engine lock).
    ScalaScale m_scalaScale = equalTemperedScale();
    KeyboardMapping m_keyboardMapping = KeyboardMapping::standard();
    // Builds and applies the tuning of scale and mapping; on success they are kept.
    bool applyScala(const ScalaScale& scale, const KeyboardMapping& mapping, const std::string& path,
                    std::string& message);
    // The working bank as it was when a reader last brought it up to date; always as many
    // singles as the engine's bank.
    std::mutex m_bankLock;
    std::vector<Single> m_bankCopy; // bank lock
    // What the host last saw; read without the lock by getParameter, hence atomic.
    std::array<std::atomic<float>, kParameterCount> m_mirror;
};

} // namespace zulib
