/*
 * A push button whose value is the maximum while held and the minimum otherwise. A mouse press, or
 * a key down of Return, Enter or Space, opens an edit and presses. Mouse moves follow whether the
 * pointer is inside the view. Mouse up, cancel or key up releases and ends the edit. Every change
 * goes through show, which notifies the listener only when the value really changes.
 */
#include "platform/vstgui/KickButton.h"

#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/DrawContext.h"

namespace VSTGUI
{

// The frame height defaults to the view height, so the pressed frame sits directly below the
// normal one in the bitmap.
CKickButton::CKickButton(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.getHeight(), background, offset)
{
}

CKickButton::CKickButton(const CRect& size, IControlListener* listener, int32_t tag, double heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), m_heightOfOneImage(heightOfOneImage)
{
    setBackgroundOffset(offset);
    m_default = 0;
}

void CKickButton::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground())
    {
        CPoint offset = getBackgroundOffset();
        // The pressed frame is used only at the maximum with a non-empty range. When m_max equals
        // m_min, the normal frame always shows.
        if (m_value >= m_max && m_max > m_min)
            offset.y += m_heightOfOneImage;
        context->drawBitmap(bitmap, m_size, offset);
    }
    setDirty(false);
}

void CKickButton::show(bool pressed)
{
    const float value = pressed ? m_max : m_min;
    // A repeated press or release leaves the value alone and sends no valueChanged, so moving
    // inside the button does not flood the listener.
    if (value == m_value)
        return;
    setValue(value);
    valueChanged();
}

CMouseEventResult CKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    m_held = true;
    beginEdit();
    show(true);
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_held || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Leaving the view releases the button and coming back presses it again, while the edit stays
    // open until mouse up.
    show(getViewSize().pointInside(where));
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    if (!m_held)
        return kMouseEventNotHandled;
    m_held = false;
    // The release is reported even when the pointer left the button, so a press is always
    // followed by its release.
    if (m_value != m_min)
        show(false);
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseCancel()
{
    if (!m_held)
        return kMouseEventNotHandled;
    m_held = false;
    // A cancelled press still reports the release before the edit closes.
    show(false);
    endEdit();
    return kMouseEventHandled;
}

int32_t CKickButton::onKeyDown(VstKeyCode& key)
{
    if (key.virt != VKEY_RETURN && key.virt != VKEY_ENTER && key.virt != VKEY_SPACE)
        return kKeyNotHandled;
    beginEdit();
    show(true);
    return 1;
}

int32_t CKickButton::onKeyUp(VstKeyCode& key)
{
    if (key.virt != VKEY_RETURN && key.virt != VKEY_ENTER && key.virt != VKEY_SPACE)
        return kKeyNotHandled;
    show(false);
    endEdit();
    return 1;
}

} // namespace VSTGUI
