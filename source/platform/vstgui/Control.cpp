/*
 * Keeps a control's value inside its range and nests edit gestures with a counter. Only the
 * outermost beginEdit and its matching endEdit reach the listener and the editor binding.
 * Default-value clicks and removal while held both go through that same begin/end pair.
 */
#include "platform/vstgui/Control.h"

#include "platform/vstgui/Frame.h"

#include <algorithm>

namespace VSTGUI
{

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), m_listener(listener), m_tag(tag)
{
    if (background != nullptr)
        setBackground(background);
}

void CControl::setValue(float value)
{
    // The minimum and maximum may be given in either order, so the clamp takes the smaller as its
    // lower bound. An unchanged value skips the redraw.
    const float lowest = std::min(m_min, m_max);
    const float highest = std::max(m_min, m_max);
    value = std::clamp(value, lowest, highest);
    if (value == m_value)
        return;
    m_value = value;
    invalid();
}

void CControl::setValueNormalized(float normalized)
{
    setValue(m_min + std::clamp(normalized, 0.f, 1.f) * getRange());
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    // A zero range answers 0 instead of dividing by zero.
    return range == 0 ? 0.f : (m_value - m_min) / range;
}

void CControl::valueChanged()
{
    if (m_listener != nullptr)
        m_listener->valueChanged(this);
}

void CControl::beginEdit()
{
    if (m_editing++ != 0)
        return;
    if (m_listener != nullptr)
        m_listener->controlBeginEdit(this);
    if (CFrame* frame = getFrame(); frame != nullptr && frame->getEditor() != nullptr && m_tag >= 0)
        frame->getEditor()->beginEdit(m_tag);
}

void CControl::endEdit()
{
    // An endEdit without a matching beginEdit is ignored, so the counter never goes below 0.
    if (m_editing == 0 || --m_editing != 0)
        return;
    if (m_listener != nullptr)
        m_listener->controlEndEdit(this);
    if (CFrame* frame = getFrame(); frame != nullptr && frame->getEditor() != nullptr && m_tag >= 0)
        frame->getEditor()->endEdit(m_tag);
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || (!buttons.isDoubleClick() && (buttons & kDefaultValueModifier) == 0))
        return false;
    beginEdit();
    setValue(m_default);
    valueChanged();
    endEdit();
    return true;
}

void CControl::removed()
{
    // A control taken out while held still closes its edit, so the host is never left waiting.
    if (m_editing > 0)
    {
        // Forcing the count to 1 makes this single endEdit the outermost one, however deeply edits
        // were nested.
        m_editing = 1;
        endEdit();
    }
    CView::removed();
}

} // namespace VSTGUI
