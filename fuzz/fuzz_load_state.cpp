// Feeds damaged host chunks to the engine's state restore. A real chunk saved by the engine is
// the starting point, because arbitrary bytes almost never get past the header: the input
// chooses where the chunk is cut and which bytes are overwritten. An input whose first byte is
// odd is also tried as a chunk of its own. Whatever is accepted must render and save again.

#include "zulib/engine/Engine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

class SilentListener : public zulib::IEngineListener
{
public:
    void onCurrentSingleChanged(int) override {}
    void onSingleModified(int) override {}
    void onCurrentSingleParametersChanged(int) override {}
    void sendSysex(const zulib::MidiEvent&) override {}
    void onSinglesReplaced(int, int) override {}
    void getAdditionalState(std::vector<uint8_t>& out) override { out.assign(20, 7); }
    void setAdditionalState(const std::vector<uint8_t>&) override {}
};

uint32_t readU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void restoreAndPlay(zulib::Engine& engine, const std::vector<uint8_t>& chunk)
{
    if (!engine.loadState(chunk))
        return;
    float left[64];
    float right[64];
    float* outputs[2] = {left, right};
    std::vector<zulib::MidiEvent> events(1);
    events[0].status = 0x90;
    events[0].data1 = 60;
    events[0].data2 = 100;
    engine.process(outputs, 64, events);
    std::vector<uint8_t> saved;
    engine.saveState(saved);
    if (saved.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentListener listener;
    static zulib::Engine engine(listener);
    static const std::vector<uint8_t> original = []
    {
        engine.setHostSampleRate(49920.0f);
        std::vector<uint8_t> chunk;
        engine.saveState(chunk);
        return chunk;
    }();

    if (size < 8)
        return 0;
    if (data[0] & 1)
        restoreAndPlay(engine, std::vector<uint8_t>(data, data + size));

    std::vector<uint8_t> chunk = original;
    chunk.resize(readU32(data) % (chunk.size() + 1));
    const size_t offset = chunk.empty() ? 0 : readU32(data + 4) % chunk.size();
    const size_t count = std::min(size - 8, chunk.size() - offset);
    if (count > 0)
        std::memcpy(chunk.data() + offset, data + 8, count);
    restoreAndPlay(engine, chunk);
    return 0;
}
