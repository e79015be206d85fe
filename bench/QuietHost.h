#pragma once
// A listener that answers the core as a host does without keeping anything, for the benchmarks
// that drive the core directly. Its additional state is the 20 bytes the VST adapter stores
// (settings a host round-trips with the bank), so saved chunks have their real size.

#include "zulib/plugin/IPluginListener.h"

#include <cstdint>
#include <vector>

namespace bench
{

class QuietHost : public zulib::IPluginListener
{
public:
    void onProgramChanged(uint32_t) override {}
    void onSingleChanged(uint32_t) override {}
    void onCurrentSingleParametersChanged(uint32_t) override {}
    void sendSysex(const zulib::MidiEvent&) override {}
    void onSinglesChanged(uint32_t, uint32_t) override {}
    void onParameterChanged(uint32_t, float) override {}
    void getAdditionalState(std::vector<uint8_t>& out) override { out.assign(20, 0); }
    void setAdditionalState(const std::vector<uint8_t>&) override {}
};

} // namespace bench
