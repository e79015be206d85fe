// The adapter with its core and an open editor under a host that takes one lock of its own around
// its audio callbacks and in its callback handler, as many hosts do: while the audio thread plays
// blocks with program changes and SysEx requests, a host thread restores and saves the bank,
// switches programs and reads names, and the UI thread edits through the editor. Nothing may wait
// for ever: the host hears from the instrument only while the instrument holds no lock of its own.

#include "platform/vst24/VstHost.h"
#include "platform/vstgui/vstgui.h"
#include "vst/MyVSTAudioEffect.h"
#include "vst/zuui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using vst24::HostRequest;
using vst24::PluginRequest;

// The host's own lock and what the instrument told it.
std::recursive_mutex g_hostLock;
std::atomic<int> g_automations{0};
std::atomic<int> g_displayUpdates{0};
std::atomic<int> g_messagesOut{0};

// Every callback takes the host lock, and the lock is recursive for a reason. The audio thread
// already holds g_hostLock when the instrument calls back from inside ProcessEvents or
// processReplacing. The same thread then re-enters the lock here, and a plain mutex would block on
// itself.
intptr_t VST24_CALLBACK lockingHost(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    std::lock_guard lock(g_hostLock);
    switch (static_cast<HostRequest>(opcode))
    {
    case HostRequest::Automate:
        ++g_automations;
        return 0;
    case HostRequest::UpdateDisplay:
        ++g_displayUpdates;
        return 1;
    case HostRequest::ProcessEvents:
        // The pointer is read as a VstEvents list, and its event count is added, so one call
        // carrying two SysEx answers counts as two.
        g_messagesOut += static_cast<const VstEvents*>(ptr)->numEvents;
        return 1;
    default:
        // Every other opcode goes to answerCommonHostRequest unchanged, so only the three
        // notifications the test checks are counted here.
        return vst24::answerCommonHostRequest(opcode, ptr);
    }
}

// Only the status byte and the first data byte are set. The third MIDI byte stays zero from the
// value-initialisation.
VstMidiEvent midiEvent(int32_t frame, uint8_t status, uint8_t data1)
{
    VstMidiEvent event{};
    event.type = static_cast<int32_t>(vst24::EventType::Midi);
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = frame;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    return event;
}

TEST(HostLock, EditorAndChunksBesideALockingHostNeverDeadlock)
{
    constexpr int kBlocks = 3000;
    constexpr int kHostRounds = 60;
    constexpr int kEditRounds = 300;
    constexpr auto kPatience = std::chrono::seconds(120);

    auto* effect = new MyVSTAudioEffect(&lockingHost);
    // The sample rate and the resume (MainsChanged with value 1) are sent before the first chunk
    // is read, as a host does before playing.
    effect->dispatcher(static_cast<int32_t>(PluginRequest::SetSampleRate), 0, 0, nullptr, 44100.0f);
    effect->dispatcher(static_cast<int32_t>(PluginRequest::MainsChanged), 0, 1, nullptr, 0);
    void* data = nullptr;
    // Index 0 asks for the bank chunk; the program chunk uses index 1. The bytes are copied into
    // `bank` so the restores below read from a buffer the test owns.
    const intptr_t size = effect->dispatcher(static_cast<int32_t>(PluginRequest::GetChunk), 0, 0, &data, 0);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    std::atomic<bool> editorOpen{false};
    // The counter starts at 2, one for the host thread and one for the UI thread. Each of them
    // decrements it once on every path out of its lambda.
    std::atomic<int> othersRunning{2}; // the audio thread plays until the other two are done
    // This counts GetProgram answers outside 0..767 that the host thread sees while audio program
    // changes and bank restores race with it.
    std::atomic<int> programOutOfRange{0};
    auto audio = std::async(
        std::launch::async,
        [&]
        {
            std::vector<float> left(64), right(64);
            float* outputs[2] = {left.data(), right.data()};
            const uint8_t request[] = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};
            // At least kBlocks blocks are played, and playing goes on while either other thread
            // still runs. That way the host and UI work always overlaps the audio callbacks.
            for (int block = 0; block < kBlocks || othersRunning.load() > 0; ++block)
            {
                // This is a program change at frame 3 whose number cycles through 0..127 as blocks
                // go by.
                VstMidiEvent program = midiEvent(3, 0xC0, static_cast<uint8_t>(block % 128));
                VstMidiSysexEvent sysex{};
                sysex.type = static_cast<int32_t>(vst24::EventType::Sysex);
                sysex.byteSize = sizeof(VstMidiSysexEvent);
                sysex.deltaFrames = 9;
                sysex.dumpBytes = sizeof request;
                sysex.sysexDump = reinterpret_cast<char*>(const_cast<uint8_t*>(request));
                // Storage for a VstEvents header with room for two event pointers, sized by
                // vstEventsSize(2) and aligned for the header.
                alignas(VstEvents) unsigned char storage[vstEventsSize(2)];
                auto* events = reinterpret_cast<VstEvents*>(storage);
                // Only every sixteenth block (0, 16, 32, ...) carries the program change and the
                // SysEx request. The other blocks send an empty list.
                events->numEvents = block % 16 == 0 ? 2 : 0;
                events->reserved = 0;
                events->events[0] = reinterpret_cast<VstEvent*>(&program);
                events->events[1] = reinterpret_cast<VstEvent*>(&sysex);
                // The host lock is held across both the event dispatch and the render, like a host
                // that locks around its audio callbacks. Any callback the instrument makes
                // meanwhile re-enters it on this thread.
                std::lock_guard lock(g_hostLock);
                effect->dispatcher(static_cast<int32_t>(PluginRequest::ProcessEvents), 0, 0, events, 0);
                effect->getAeffect()->processReplacing(effect->getAeffect(), nullptr, outputs, 64);
            }
        });
    auto host =
        std::async(std::launch::async,
                   [&]
                   {
                       // The host thread restores from its own copy, because SetChunk takes a
                       // non-const pointer.
                       std::vector<uint8_t> chunk = bank;
                       char name[64];
                       for (int round = 0; round < kHostRounds; ++round)
                       {
                           effect->dispatcher(static_cast<int32_t>(PluginRequest::SetChunk), 0,
                                              static_cast<intptr_t>(chunk.size()), chunk.data(), 0);
                           void* saved = nullptr;
                           effect->dispatcher(static_cast<int32_t>(PluginRequest::GetChunk), 0, 0, &saved, 0);
                           // Programs are switched in steps of 7 modulo 768; for example, round 59
                           // selects 413 % 768 = 413.
                           effect->dispatcher(static_cast<int32_t>(PluginRequest::SetProgram), 0,
                                              round * 7 % 768, nullptr, 0);
                           // This reads the names of programs 0, 17, ..., 765, which is 46 calls
                           // per round, all without the host lock.
                           for (int32_t index = 0; index < 768; index += 17)
                               effect->dispatcher(static_cast<int32_t>(PluginRequest::GetProgramNameIndexed),
                                                  index, 0, name, 0);
                           const intptr_t current = effect->dispatcher(
                               static_cast<int32_t>(PluginRequest::GetProgram), 0, 0, nullptr, 0);
                           if (current < 0 || current >= 768)
                               ++programOutOfRange;
                       }
                       // Decrementing here lets the audio loop stop once the UI thread is done as
                       // well.
                       --othersRunning;
                   });
    auto ui = std::async(std::launch::async,
                         [&]
                         {
                             auto* glue = dynamic_cast<zuui*>(effect->getEditor());
                             // If the editor is not a zuui or fails to open, the UI thread still
                             // decrements the counter so the audio loop can end. editorOpen then
                             // stays false, and the check after the join fails.
                             if (glue == nullptr || !glue->open(nullptr))
                             {
                                 --othersRunning;
                                 return;
                             }
                             editorOpen = true;
                             ZuEditor& editor = *glue->getZuEditor();
                             // Both views are found by name and may be absent, so each use below
                             // is guarded.
                             auto* ampMod = editor.initView<VSTGUI::COptionMenu>("Param_AmpModS1S2");
                             auto* name = editor.initView<VSTGUI::CTextEdit>("editSingleName");
                             for (int round = 0; round < kEditRounds; ++round)
                             {
                                 // This moves parameter 10 through 0.00..0.99 from the UI thread.
                                 editor.editParameter(10, static_cast<float>(round % 100) / 100.0f);
                                 if (ampMod != nullptr)
                                 {
                                     // The modulation menu alternates between its two ends on each
                                     // round.
                                     ampMod->setValueNormalized(round % 2 == 0 ? 1.0f : 0.0f);
                                     editor.valueChanged(ampMod);
                                 }
                                 if (name != nullptr)
                                 {
                                     name->setText("Lock " + std::to_string(round));
                                     editor.valueChanged(name);
                                 }
                                 // EditIdle gives the instrument a call on the UI thread, outside
                                 // the audio callbacks.
                                 effect->dispatcher(static_cast<int32_t>(PluginRequest::EditIdle), 0, 0,
                                                    nullptr, 0);
                             }
                             // The editor is closed before the counter drops, so the audio thread
                             // is still playing while it closes.
                             glue->close();
                             --othersRunning;
                         });

    // All three futures share one deadline, so the whole wait is bounded by kPatience rather than
    // once per future.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (std::future<void>* job : {&audio, &host, &ui})
    {
        if (job->wait_until(deadline) != std::future_status::ready)
        {
            // Threads that wait for each other cannot be joined: the run ends here.
            std::fprintf(stderr, "HostLock: the threads still wait for each other after %d s\n",
                         static_cast<int>(kPatience.count()));
            std::fflush(stderr);
            // _Exit ends the process without running destructors. A std::async future's destructor
            // waits for its thread, which here would never return.
            std::_Exit(1);
        }
    }
    EXPECT_TRUE(editorOpen);
    EXPECT_EQ(programOutOfRange, 0);
    // Each kind of notification must have reached the host at least once during the run.
    EXPECT_GT(g_automations, 0);
    EXPECT_GT(g_displayUpdates, 0);
    EXPECT_GT(g_messagesOut, 0);
    // The instance is closed only after all three threads have finished.
    effect->dispatcher(static_cast<int32_t>(PluginRequest::Close), 0, 0, nullptr, 0);
}

} // namespace
