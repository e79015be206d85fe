#pragma once
// How the engine reports changes to its owner. Every call is made with the owner's engine lock
// held, on the thread whose call caused the change.

#include "zulib/engine/MidiEvent.h"

#include <cstdint>
#include <vector>

namespace zulib
{

class IEngineListener
{
public:
    virtual void onCurrentSingleChanged(int index) = 0;
    virtual void onSingleModified(int index) = 0;
    virtual void onCurrentSingleParametersChanged(int index) = 0;
    virtual void sendSysex(const MidiEvent& event) = 0;
    virtual void onSinglesReplaced(int firstIndex, int count) = 0;
    virtual void getAdditionalState(std::vector<uint8_t>& out) = 0;
    virtual void setAdditionalState(const std::vector<uint8_t>& blob) = 0;
    // MIDI learn: the controller that moved while the engine was learning now drives parameter.
    virtual void onControllerLearned(int /*controller*/, int /*parameter*/) {}
    // A reserved controller moved while the engine was learning; it stays waiting.
    virtual void onReservedControllerMoved(int /*controller*/) {}
    // A learned controller moved the parameter (its normalized value is the engine's already).
    virtual void onParameterFromController(int /*parameter*/) {}
    virtual ~IEngineListener() = default;
};

// A listener for an engine nobody watches: offline renders and measurements.
class SilentEngineListener : public IEngineListener
{
public:
    void onCurrentSingleChanged(int) override {}
    void onSingleModified(int) override {}
    void onCurrentSingleParametersChanged(int) override {}
    void sendSysex(const MidiEvent&) override {}
    void onSinglesReplaced(int, int) override {}
    void getAdditionalState(std::vector<uint8_t>&) override {}
    void setAdditionalState(const std::vector<uint8_t>&) override {}
};

} // namespace zulib
