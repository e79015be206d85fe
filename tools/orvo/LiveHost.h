#pragma once
// The live host around one instrument instance: it answers the plug-in's requests without
// allocating or recording (they arrive on the audio thread and the UI thread), hands the MIDI
// that inputs and the computer keyboard put into their rings to the plug-in, each message at the
// frame it is due at (see EventTiming.h and FrameClock.h), renders, and queues what the plug-in
// sends to its MIDI output for the UI thread.
//
// Threads: render() runs on the audio thread only; every input ring has one producer of its
// own; takeOutput() and the window hooks run on the UI (main) thread.

#include "MessageRing.h"
#include "platform/vst24/VstHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvo
{

class LiveHost final : public vst24::IHostDelegate
{
public:
    LiveHost();

    // Before audio starts: the instance to drive (not owned), its rate and largest block.
    void attach(vst24::HostedPlugin* plugin, float sampleRate, int32_t maxBlock);
    // Before audio starts: a new input ring for one producer; lives as long as the host.
    MessageRing& addInput();

    // Audio thread: renders the block whose first frame is blockStart on the inputs' time line,
    // in pieces of at most maxBlock frames, each with the messages due in it (a ring's frame is
    // the one its message is due at). A message without a frame plays at once, one due before
    // the block too, and so does one due so far ahead that its frame cannot be on this time
    // line. Messages due in a later block stay in their ring.
    void render(float* left, float* right, int32_t frames, uint32_t blockStart);

    // UI thread: every message the plug-in sent to its MIDI output since the last call.
    void takeOutput(const std::function<void(const uint8_t* bytes, size_t size)>& sink);
    // UI thread: true once after the plug-in said its program or display changed.
    bool takeDisplayChanged() { return m_displayChanged.exchange(false); }
    // Messages lost because a ring was full, since the last call.
    uint32_t takeDropped();

    // UI thread: the window resizer (the editor asks for a new size); none in headless runs.
    void setWindowResizer(std::function<bool(int32_t width, int32_t height)> resizer);

    intptr_t answerPlugin(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

private:
    void collectEvents(uint32_t pieceStart, int32_t pieceFrames);
    void queueOutput(const VstEvents* events);

    vst24::HostedPlugin* m_plugin = nullptr;
    float m_sampleRate = 48000;
    int32_t m_maxBlock = 512;
    // Outputs beyond the stereo pair (a plug-in with more than two) render into these and are
    // not heard.
    std::vector<std::vector<float>> m_extraOutputs;
    std::vector<float*> m_outputs;

    std::vector<std::unique_ptr<MessageRing>> m_inputs;
    // The block handed to the plug-in: built in place each audio block, never reallocated.
    std::vector<VstMidiEvent> m_midi;
    std::vector<VstMidiSysexEvent> m_sysex;
    std::vector<uint8_t> m_sysexBytes;
    std::vector<intptr_t> m_eventHeader; // VstEvents with its slots, pointer-aligned

    MessageRing m_output;         // the plug-in's output from the audio thread
    std::mutex m_otherOutputLock; // output sent from any other thread (editor edits)
    std::vector<std::vector<uint8_t>> m_otherOutput;
    std::vector<uint8_t> m_outputScratch;

    std::atomic<bool> m_displayChanged{true};
    std::function<bool(int32_t, int32_t)> m_resizer;
};

} // namespace orvo
