// The core's side of MIDI learn: the editor asks for a controller and forgets one under the
// engine lock; the engine reports what the controllers did, and a learned controller's values
// reach the mirror and the editor but never the host as automation, since the host records the
// MIDI that moved them already.

#include "zulib/plugin/Plugin.h"

#include <algorithm>

namespace zulib
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
} // namespace

void Plugin::learnController(uint32_t id)
{
    if (id >= static_cast<uint32_t>(kParameterCount))
        return;
    Lock engineLock(m_engineLock);
    m_engine.learnController(static_cast<int>(id));
}

void Plugin::stopLearning()
{
    Lock engineLock(m_engineLock);
    m_engine.learnController(-1);
}

bool Plugin::forgetController(uint32_t id)
{
    if (id >= static_cast<uint32_t>(kParameterCount))
        return false;
    Lock engineLock(m_engineLock);
    return m_engine.forgetController(static_cast<int>(id));
}

ControllerMap Plugin::getControllers()
{
    Lock engineLock(m_engineLock);
    return m_engine.controllers();
}

int32_t Plugin::getLearningParameter()
{
    Lock engineLock(m_engineLock);
    return m_engine.learningParameter();
}

void Plugin::onControllerLearned(int controller, int parameter)
{
    if (m_editor != nullptr)
        m_editor->onControllerLearned(static_cast<uint32_t>(controller), static_cast<uint32_t>(parameter));
}

void Plugin::onReservedControllerMoved(int controller)
{
    if (m_editor != nullptr)
        m_editor->onReservedControllerMoved(static_cast<uint32_t>(controller));
}

void Plugin::onParameterFromController(int parameter)
{
    // Into the mirror at once, so that no later comparison takes it for a change to report.
    const float value = std::clamp(m_engine.normalizedValue(parameter), 0.0f, 1.0f);
    m_mirror[static_cast<size_t>(parameter)].store(value, std::memory_order_relaxed);
    if (m_editor != nullptr)
        m_editor->onParameterChanged(static_cast<uint32_t>(parameter), value);
}

} // namespace zulib
