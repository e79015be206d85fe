/*
 * Hosts one VST 2.4 plugin live. Each input owns a message ring. render, called once per audio
 * block, cuts the block into pieces no longer than the block size the plugin was given. Before
 * each piece, collectEvents drains the rings into a sorted VstEvents list with offsets taken from
 * the due frames and hands it to the plugin; then processReplacing renders the piece. MIDI the
 * plugin sends goes to a lock-free ring from the audio thread and to a locked list from other
 * threads, and takeOutput drains both.
 */
#include "LiveHost.h"

#include "EventTiming.h"
#include "platform/vst24/AudioEffect.h"

#include <algorithm>
#include <cstring>

namespace orvo
{
namespace
{
// Caps the events of one piece; it also sizes the short-message and sysex event arrays.
constexpr size_t kMaxEvents = 512;
// All sysex bytes of one piece share this buffer, and a single message larger than it is dropped.
constexpr size_t kSysexBytesPerBlock = 256 * 1024;
constexpr size_t kInputRingBytes = 512 * 1024;
constexpr size_t kOutputRingBytes = 512 * 1024;

// True on the thread inside render(): requests from there must not allocate or wait.
thread_local bool t_onAudioThread = false;

struct AudioThreadScope
{
    AudioThreadScope() { t_onAudioThread = true; }
    ~AudioThreadScope() { t_onAudioThread = false; }
};
} // namespace

LiveHost::LiveHost()
    : m_midi(kMaxEvents), m_sysex(kMaxEvents), m_sysexBytes(kSysexBytesPerBlock), m_output(kOutputRingBytes),
      m_outputScratch(kOutputRingBytes)
{
    // The size is counted in intptr_t words and rounded up, so the buffer holds the whole
    // VstEvents with its pointers and is aligned for them; for example, 4100 bytes with 8-byte
    // words take 513 words.
    m_eventHeader.assign((vstEventsSize(kMaxEvents) + sizeof(intptr_t) - 1) / sizeof(intptr_t), 0);
}

void LiveHost::attach(vst24::HostedPlugin* plugin, float sampleRate, int32_t maxBlock)
{
    m_plugin = plugin;
    m_sampleRate = sampleRate;
    m_maxBlock = std::max(maxBlock, 1);
    // At least two outputs are kept for the left and right buffers that render supplies per piece.
    // Any further plugin outputs write into their own buffers of m_maxBlock frames.
    const int32_t outputs = plugin != nullptr ? std::max(plugin->effect()->numOutputs, 2) : 2;
    m_extraOutputs.assign(static_cast<size_t>(outputs - 2),
                          std::vector<float>(static_cast<size_t>(m_maxBlock)));
    m_outputs.assign(static_cast<size_t>(outputs), nullptr);
    for (size_t i = 2; i < m_outputs.size(); ++i)
        m_outputs[i] = m_extraOutputs[i - 2].data();
}

MessageRing& LiveHost::addInput()
{
    m_inputs.push_back(std::make_unique<MessageRing>(kInputRingBytes));
    return *m_inputs.back();
}

void LiveHost::setWindowResizer(std::function<bool(int32_t, int32_t)> resizer)
{
    m_resizer = std::move(resizer);
}

void LiveHost::collectEvents(uint32_t pieceStart, int32_t pieceFrames)
{
    auto* block = reinterpret_cast<VstEvents*>(m_eventHeader.data());
    size_t count = 0;
    size_t midiCount = 0;
    size_t sysexCount = 0;
    size_t bytesUsed = 0;
    // A message that would wait longer than this is stamped on another clock than the stream's.
    const int32_t longestWait = 3 * m_maxBlock;
    for (const std::unique_ptr<MessageRing>& ring : m_inputs)
    {
        // ringOffset only grows, so an early stamp behind a later one plays at the later one's
        // frame, and a message with no stamp plays at the current ringOffset.
        int32_t ringOffset = 0; // one input's messages stay in their order
        while (count < kMaxEvents)
        {
            const size_t size = ring->nextSize();
            if (size == 0)
                break;
            if (size > m_sysexBytes.size())
            {
                // Larger than a whole block's room: it could never be delivered.
                ring->drop();
                continue;
            }
            uint32_t dueFrame = 0;
            if (ring->nextFrame(dueFrame))
            {
                const int32_t due = framesBetween(pieceStart, dueFrame);
                if (due >= pieceFrames && due <= longestWait)
                    break; // a later piece or block plays it
                if (due > 0 && due < pieceFrames)
                    ringOffset = std::max(ringOffset, due);
            }
            // Only sysex advances bytesUsed. Short messages are popped into the same place and
            // copied out, so they use that room only briefly.
            if (bytesUsed + size > m_sysexBytes.size())
                break; // the rest waits for the next block
            uint8_t* bytes = m_sysexBytes.data() + bytesUsed;
            ring->pop(bytes);
            // Sysex bytes stay in the shared buffer, which the event points into. A short message
            // is copied into its event. Any other message has been popped and is left out of the
            // list.
            if (bytes[0] == 0xF0)
            {
                bytesUsed += size;
                VstMidiSysexEvent& sysex = m_sysex[sysexCount++];
                sysex = VstMidiSysexEvent{};
                sysex.type = static_cast<int32_t>(vst24::EventType::Sysex);
                sysex.byteSize = sizeof(VstMidiSysexEvent);
                sysex.deltaFrames = ringOffset;
                sysex.dumpBytes = static_cast<int32_t>(size);
                sysex.sysexDump = reinterpret_cast<char*>(bytes);
                block->events[count++] = reinterpret_cast<VstEvent*>(&sysex);
            }
            else if (size <= 3 && bytes[0] >= 0x80)
            {
                VstMidiEvent& midi = m_midi[midiCount++];
                midi = VstMidiEvent{};
                midi.type = static_cast<int32_t>(vst24::EventType::Midi);
                midi.byteSize = sizeof(VstMidiEvent);
                midi.deltaFrames = ringOffset;
                midi.flags = vst24::kMidiEventIsRealtime;
                for (size_t i = 0; i < size; ++i)
                    midi.midiData[i] = static_cast<char>(bytes[i]);
                block->events[count++] = reinterpret_cast<VstEvent*>(&midi);
            }
        }
    }
    if (count == 0)
        return;
    // The inputs' messages merged in time order (stable: equal times keep the inputs' order).
    for (size_t i = 1; i < count; ++i)
    {
        VstEvent* event = block->events[i];
        size_t at = i;
        for (; at > 0 && block->events[at - 1]->deltaFrames > event->deltaFrames; --at)
            block->events[at] = block->events[at - 1];
        block->events[at] = event;
    }
    block->numEvents = static_cast<int32_t>(count);
    // The events reach the plugin before the piece is rendered, so their offsets fall inside that
    // piece.
    m_plugin->dispatch(vst24::PluginRequest::ProcessEvents, 0, 0, block);
}

void LiveHost::render(float* left, float* right, int32_t frames, uint32_t blockStart)
{
    // Marks the thread for the whole call, so requests the plugin makes during processing take the
    // paths that do not allocate or wait.
    AudioThreadScope scope;
    if (m_plugin == nullptr || m_outputs.size() < 2)
    {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    AEffect* effect = m_plugin->effect();
    // Example: 1024 frames with m_maxBlock 256 give four pieces, starting at blockStart, +256,
    // +512 and +768, each with its own events.
    for (int32_t done = 0; done < frames;)
    {
        const int32_t piece = std::min(frames - done, m_maxBlock);
        collectEvents(blockStart + static_cast<uint32_t>(done), piece);
        m_outputs[0] = left + done;
        m_outputs[1] = right + done;
        effect->processReplacing(effect, nullptr, m_outputs.data(), piece);
        done += piece;
    }
}

void LiveHost::queueOutput(const VstEvents* events)
{
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (event == nullptr)
            continue;
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        if (event->type == static_cast<int32_t>(vst24::EventType::Midi))
        {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            bytes = reinterpret_cast<const uint8_t*>(midi->midiData);
            const uint8_t status = bytes[0];
            // Program change and channel pressure (0xC0 to 0xDF) take two bytes; every other
            // status takes three.
            size = status >= 0xC0 && status < 0xE0 ? 2 : 3;
        }
        else if (event->type == static_cast<int32_t>(vst24::EventType::Sysex))
        {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            if (sysex->sysexDump == nullptr || sysex->dumpBytes <= 0)
                continue;
            bytes = reinterpret_cast<const uint8_t*>(sysex->sysexDump);
            size = static_cast<size_t>(sysex->dumpBytes);
        }
        if (bytes == nullptr)
            continue;
        // On the audio thread the ring takes the message without allocating or locking; on other
        // threads the mutex-guarded list takes it.
        if (t_onAudioThread)
        {
            m_output.push(bytes, size);
        }
        else
        {
            std::lock_guard<std::mutex> lock(m_otherOutputLock);
            m_otherOutput.emplace_back(bytes, bytes + size);
        }
    }
}

void LiveHost::takeOutput(const std::function<void(const uint8_t*, size_t)>& sink)
{
    // The scratch is as large as the whole ring, so any popped message fits. Ring messages come
    // out before those of other threads, so the order between the two groups is not kept.
    while (const size_t size = m_output.nextSize())
    {
        m_output.pop(m_outputScratch.data());
        sink(m_outputScratch.data(), size);
    }
    std::vector<std::vector<uint8_t>> other;
    {
        std::lock_guard<std::mutex> lock(m_otherOutputLock);
        other.swap(m_otherOutput);
    }
    for (const std::vector<uint8_t>& message : other)
        sink(message.data(), message.size());
}

uint32_t LiveHost::takeDropped()
{
    uint32_t dropped = m_output.takeDropped();
    for (const std::unique_ptr<MessageRing>& ring : m_inputs)
        dropped += ring->takeDropped();
    return dropped;
}

intptr_t LiveHost::answerPlugin(int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    using vst24::HostRequest;
    switch (static_cast<HostRequest>(opcode))
    {
    case HostRequest::Automate:
    case HostRequest::WantMidi:
        return 1;
    case HostRequest::ProcessEvents:
        if (ptr == nullptr)
            return 0;
        queueOutput(static_cast<const VstEvents*>(ptr));
        return 1;
    case HostRequest::GetSampleRate:
        return static_cast<intptr_t>(m_sampleRate);
    case HostRequest::GetBlockSize:
        return m_maxBlock;
    case HostRequest::GetCurrentProcessLevel:
        return t_onAudioThread ? 2 : 1; // real-time audio thread, else the user's thread
    case HostRequest::GetProductString:
        vst24::copyText(static_cast<char*>(ptr), "orvo", vst24::kMaxProductStringLength);
        return 1;
    case HostRequest::CanDo:
        // sizeWindow is claimed only while a resizer is set; other questions go to the common
        // answers.
        if (ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
            return m_resizer ? 1 : 0;
        return vst24::answerCommonHostRequest(opcode, ptr);
    case HostRequest::SizeWindow:
        // Refused on the audio thread and when no resizer is set. Otherwise index and value are
        // passed on as the new width and height.
        if (t_onAudioThread || !m_resizer)
            return 0;
        return m_resizer(index, static_cast<int32_t>(value)) ? 1 : 0;
    case HostRequest::UpdateDisplay:
        // Only records the change; the flag is atomic so another thread can read it.
        m_displayChanged.store(true);
        return 1;
    default:
        return vst24::answerCommonHostRequest(opcode, ptr);
    }
}

} // namespace orvo
