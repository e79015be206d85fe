/*
 * Adapts the VST 2.4 editor calls to the kit's frame: rectangles are clamped into the host's
 * 16-bit rectangle, key codes are copied into the kit's key type, and edit gestures and resize
 * requests go to the effect when it is an AudioEffectX. Each frame call checks for a frame first,
 * so these calls do nothing while no frame is set.
 */
#include "platform/vstgui/editor/AEffGUIEditor.h"

#include <cmath>
#include <limits>

namespace VSTGUI
{
namespace
{
int16_t toInt16(double value)
{
    // Truncates toward zero and clamps: 40000.7 gives 32767, -3.9 gives -3. A NaN fails the first
    // test and gives the minimum.
    const double truncated = std::trunc(value);
    if (!(truncated >= std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    if (truncated > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(truncated);
}

::VSTGUI::VstKeyCode toKitKey(const ::VstKeyCode& key)
{
    return {key.character, key.virt, key.modifier};
}
} // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AudioEffectX* AEffGUIEditor::getEffectX() const
{
    // Null when the effect is not an AudioEffectX; edit gestures are then dropped and size changes
    // allowed.
    return dynamic_cast<AudioEffectX*>(m_effect);
}

void AEffGUIEditor::setHostRect(const CRect& rect)
{
    m_hostRect.left = toInt16(rect.left);
    m_hostRect.top = toInt16(rect.top);
    m_hostRect.right = toInt16(rect.right);
    m_hostRect.bottom = toInt16(rect.bottom);
}

bool AEffGUIEditor::getRect(ERect** rect)
{
    if (m_frame != nullptr)
        setHostRect(m_frame->getViewSize());
    *rect = &m_hostRect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    m_systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close()
{
    m_systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    if (m_frame != nullptr)
        m_frame->idle();
}

bool AEffGUIEditor::onKeyDown(::VstKeyCode& key)
{
    if (m_frame == nullptr)
        return false;
    ::VSTGUI::VstKeyCode kitKey = toKitKey(key);
    // Any answer other than kKeyNotHandled counts as handled for the host.
    return m_frame->onKeyDown(kitKey) != kKeyNotHandled;
}

bool AEffGUIEditor::onKeyUp(::VstKeyCode& key)
{
    if (m_frame == nullptr)
        return false;
    ::VSTGUI::VstKeyCode kitKey = toKitKey(key);
    return m_frame->onKeyUp(kitKey) != kKeyNotHandled;
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    s_knobMode = mode;
    return true;
}

void AEffGUIEditor::beginEdit(int32_t index)
{
    if (AudioEffectX* effect = getEffectX())
        effect->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t index)
{
    if (AudioEffectX* effect = getEffectX())
        effect->endEdit(index);
}

bool AEffGUIEditor::beforeSizeChange(const CRect& newSize, const CRect&)
{
    AudioEffectX* effect = getEffectX();
    if (effect == nullptr)
        return true;
    // Rounded to the nearest pixel: a width of 300.5 is asked for as 301.
    const auto width = static_cast<int32_t>(std::lround(newSize.getWidth()));
    const auto height = static_cast<int32_t>(std::lround(newSize.getHeight()));
    // A host that cannot resize its window keeps it: our child window still takes the new
    // size, and hosts that watch their child (as most Linux hosts do) follow it.
    if (effect->canHostDo("sizeWindow") != 1)
        return true;
    // A refusal here keeps the frame at its old size.
    return effect->sizeWindow(width, height);
}

} // namespace VSTGUI
