#pragma once
// How the plug-in core reports to an open editor. Calls arrive with the core's engine lock held
// on whatever thread caused the change, the audio thread included, so an editor records them
// and redraws on its own thread. The operations keep this declaration order.

#include <cstdint>

namespace zulib
{

class IEditor
{
public:
    virtual void onParameterChanged(uint32_t index, float value) = 0;
    virtual void onSinglesChanged(uint32_t first, uint32_t count) = 0;
    virtual void onSingleChanged(uint32_t index) = 0;
    virtual void onCurrentSingleParametersChanged(uint32_t index) = 0;
    virtual void onProgramChanged(uint32_t index) = 0; // the current single was switched
    // MIDI learn: the controller now drives parameter id.
    virtual void onControllerLearned(uint32_t /*controller*/, uint32_t /*id*/) {}
    // A reserved controller moved while a parameter waits for one.
    virtual void onReservedControllerMoved(uint32_t /*controller*/) {}
    // The learned controllers were replaced as a whole (a restored state).
    virtual void onControllersReplaced() {}

protected:
    ~IEditor() = default; // never deleted through this interface
};

} // namespace zulib
