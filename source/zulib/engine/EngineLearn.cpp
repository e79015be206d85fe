// MIDI learn: controllers a player binds to parameters, and the values they bring. A learned
// controller moves its parameter at its own sample, without a ramp; the engine's own controllers
// are never learned.

#include "zulib/engine/Engine.h"

#include "base/log.h"

#include <utility>

namespace zulib
{

void Engine::learnController(int parameter)
{
    if (parameter < -1 || parameter >= kParameterCount)
    {
        LOG_LINE("No parameter " << parameter << " to learn a controller for");
        return;
    }
    m_learningParameter = parameter;
}

bool Engine::forgetController(int parameter)
{
    bool changed = m_controllers.forget(parameter);
    if (parameter >= 0 && m_learningParameter == parameter)
    {
        m_learningParameter = -1;
        changed = true;
    }
    return changed;
}

bool Engine::handleLearnedController(uint8_t controller, uint8_t value)
{
    if (controller >= kControllerCount)
        return false;
    if (m_learningParameter >= 0)
    {
        if (isReservedController(controller))
            m_listener.onReservedControllerMoved(controller);
        else
        {
            const int parameter = std::exchange(m_learningParameter, -1);
            m_controllers.bind(controller, parameter);
            m_listener.onControllerLearned(controller, parameter);
        }
    }
    const int parameter = m_controllers.parameterOf(controller);
    if (parameter == ControllerMap::kNone)
        return false;
    applyControllerValue(parameter, value);
    return true;
}

void Engine::applyControllerValue(int id, uint8_t value)
{
    // 0 .. 127 over the whole range; a parameter of the single takes whole values only, so its
    // normalized value is that of the step it lands on.
    const ParameterDescription& description = parameterDescriptions[id];
    float normalized = static_cast<float>(value & 0x7F) / 127.0f;
    float raw = description.denormalize(normalized);
    if (id < kSingleParameterCount)
    {
        raw = static_cast<float>(roundParameterValue(raw));
        normalized = description.normalize(raw);
    }
    const std::array<float, kParameterCount> before = m_parameters.normalizedValues;
    Single* single = currentSingleOrNull() != nullptr ? &m_singles.edit(m_currentSingle) : nullptr;

    // Value 2 of a pair's modulation selects the other direction, which the engine realises by
    // exchanging the pair's two sources, as the editor's menu does.
    if (single != nullptr && (id == kAmpModS1S2Parameter || id == kAmpModS3S4Parameter))
    {
        const bool firstPair = id == kAmpModS1S2Parameter;
        const int shown = firstPair ? single->ampModS1S2 : single->ampModS3S4;
        if ((shown == 2) != (roundParameterValue(raw) == 2))
        {
            stopAllVoices(); // before the exchange, so the cut voices fade with what they played
            const int first = firstPair ? 0 : 2;
            std::swap(single->sources[first], single->sources[first + 1]);
            refreshParametersFromSingle(*single);
        }
    }

    m_parameters.normalizedValues[id] = normalized;
    m_parameters.rawValues[id] = raw;
    // The store ends on the value in one sample and writes it once more; the value itself acts
    // from this sample on.
    m_parameters.setTarget(id, raw, false);
    applyParameterValue(single, id, raw);

    for (int p = 0; p < kParameterCount; ++p)
    {
        if (m_parameters.normalizedValues[p] != before[p])
            m_listener.onParameterFromController(p);
    }
}

} // namespace zulib
