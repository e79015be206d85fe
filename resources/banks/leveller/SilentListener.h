#pragma once
// A listener for an engine that plays for a tool: nobody needs to hear what it does.

#include "zulib/engine/IEngineListener.h"

#include <cstdint>
#include <vector>

namespace leveller
{

class SilentListener : public zulib::IEngineListener
{
public:
    void onCurrentSingleChanged(int) override {}
    void onSingleModified(int) override {}
    void onCurrentSingleParametersChanged(int) override {}
    void sendSysex(const zulib::MidiEvent&) override {}
    void onSinglesReplaced(int, int) override {}
    void getAdditionalState(std::vector<uint8_t>&) override {}
    void setAdditionalState(const std::vector<uint8_t>&) override {}
};

} // namespace leveller
