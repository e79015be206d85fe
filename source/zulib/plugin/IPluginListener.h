#pragma once
// How the plug-in core reports to its host adapter. Changes are reported after the core has
// released its engine lock, on the thread whose call caused them (the audio thread, at the end of
// the block, for changes that arrive in the MIDI stream), so the adapter may call its host. MIDI
// for the host's output arrives on the audio thread at the end of each block. The record calls
// come from inside the state operations. The operations keep this declaration order.

#include "zulib/engine/MidiEvent.h"

#include <cstdint>
#include <vector>

namespace zulib
{

class IPluginListener
{
public:
    virtual void onProgramChanged(uint32_t index) = 0; // the current single was switched
    virtual void onSingleChanged(uint32_t index) = 0;
    virtual void onCurrentSingleParametersChanged(uint32_t index) = 0;
    virtual void sendSysex(const MidiEvent& event) = 0; // to the host's MIDI output
    virtual void onSinglesChanged(uint32_t first, uint32_t count) = 0;
    // The engine's normalized value of a parameter moved; the core's mirror (getParameter)
    // already holds it, the host has yet to hear of it.
    virtual void onParameterChanged(uint32_t index, float value) = 0;
    virtual void getAdditionalState(std::vector<uint8_t>& out) = 0;
    virtual void setAdditionalState(const std::vector<uint8_t>& record) = 0;

protected:
    ~IPluginListener() = default; // never deleted through this interface
};

} // namespace zulib
