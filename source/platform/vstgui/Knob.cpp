/*
 * Turns mouse drags, wheel turns and arrow keys into knob values, and draws a filmstrip knob.
 * Mouse down opens an edit and records the start point and value. Each move maps the pointer to a
 * value in the way the frame's knob mode chooses. Mouse up closes the edit, and cancel first puts
 * back the value from before the drag. The wheel and keys each open and close their own edit.
 * CAnimKnob picks a filmstrip frame from the normalized value.
 */
#include "platform/vstgui/Knob.h"

#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/Frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VSTGUI
{
namespace
{
// The arc a circular knob covers: from lower left (135 degrees, y pointing down) clockwise
// through the top to lower right.
constexpr double kStartAngle = 0.75 * std::numbers::pi;
// The arc spans 270 degrees, which leaves a 90 degree gap at the bottom.
constexpr double kRangeAngle = 1.5 * std::numbers::pi;
} // namespace

CKnobBase::CKnobBase(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background)
{
    // The wheel and arrow keys each move the value by 1% of the range.
    m_wheelInc = 0.01f;
}

int32_t CKnobBase::knobMode() const
{
    const CFrame* frame = getFrame();
    // Without a frame the knob behaves as in linear mode.
    return frame != nullptr ? frame->getKnobMode() : kLinearMode;
}

double CKnobBase::screenScale() const
{
    const CGraphicsTransform t = getGlobalTransform();
    // The square root of the absolute determinant is the uniform scale factor; a 2x zoom has
    // determinant 4 and gives 2. A degenerate transform counts as 1.
    const double scale = std::sqrt(std::abs(t.m11 * t.m22 - t.m12 * t.m21));
    return scale > 0 ? scale : 1.0;
}

float CKnobBase::normalizedFromAngle(const CPoint& where) const
{
    const CPoint centre = m_size.getCenter();
    // With y pointing down, a point straight above the centre gives atan2 = -pi/2. Subtracting
    // 0.75 pi and wrapping gives 0.75 pi, which normalizes to 0.5.
    double angle = std::atan2(where.y - centre.y, where.x - centre.x) - kStartAngle;
    while (angle < 0)
        angle += 2 * std::numbers::pi;
    // The gap at the bottom belongs to whichever end is nearer.
    if (angle > kRangeAngle)
        angle = angle - kRangeAngle < (2 * std::numbers::pi - kRangeAngle) / 2 ? kRangeAngle : 0;
    return static_cast<float>(angle / kRangeAngle);
}

CMouseEventResult CKnobBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // A click that returns the default value ends here, with no drag state and no edit opened.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    m_dragging = true;
    m_firstPoint = where;
    m_startValue = m_value;
    // m_startValue is reset when the modifier changes mid-drag, so the value for a cancel is kept
    // apart.
    m_valueBeforeDrag = m_value;
    m_fine = (buttons & kZoomModifier) != 0;
    m_lastAngleValue = normalizedFromAngle(where);
    if (knobMode() == kCircularMode)
    {
        // Circular mode jumps to the clicked angle at once.
        setValueNormalized(m_lastAngleValue);
        valueChanged();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_dragging || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const float before = m_value;
    const bool fine = (buttons & kZoomModifier) != 0;
    switch (knobMode())
    {
    case kCircularMode:
        setValueNormalized(normalizedFromAngle(where));
        break;
    case kRelativCircularMode:
    {
        const float angleValue = normalizedFromAngle(where);
        // Relative mode adds only the angle change since the last move, so grabbing the knob
        // anywhere does not make it jump.
        float delta = angleValue - m_lastAngleValue;
        if (fine)
            delta /= m_zoomFactor;
        m_lastAngleValue = angleValue;
        setValueNormalized(getValueNormalized() + delta);
        break;
    }
    default:
    {
        // A change of the modifier mid-drag continues from where the knob is, without a jump.
        if (fine != m_fine)
        {
            m_fine = fine;
            m_firstPoint = where;
            m_startValue = m_value;
        }
        // With a range of 1, each screen pixel adds 0.005, or 0.0005 with the zoom modifier at
        // factor 10. Upward travel is positive because y grows downward.
        double perPixel = getRange() / kLinearRange;
        if (m_fine)
            perPixel /= m_zoomFactor;
        const double travel = (m_firstPoint.y - where.y) * screenScale();
        setValue(static_cast<float>(m_startValue + travel * perPixel));
        break;
    }
    }
    // The listener hears only real changes, for example not when the value is already at a limit.
    if (m_value != before)
        valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseUp(CPoint&, const CButtonState&)
{
    if (!m_dragging)
        return kMouseEventNotHandled;
    m_dragging = false;
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseCancel()
{
    if (!m_dragging)
        return kMouseEventNotHandled;
    m_dragging = false;
    if (m_value != m_valueBeforeDrag)
    {
        // A cancelled drag puts back the value from mouse down, even after modifier changes.
        setValue(m_valueBeforeDrag);
        valueChanged();
    }
    endEdit();
    return kMouseEventHandled;
}

bool CKnobBase::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                        const CButtonState& buttons)
{
    if (axis != kMouseWheelAxisY)
        return false;
    // A positive distance raises the value.
    float step = m_wheelInc * getRange() * distance;
    if ((buttons & kZoomModifier) != 0)
        step /= m_zoomFactor;
    const float before = m_value;
    beginEdit();
    setValue(m_value + step);
    if (m_value != before)
        valueChanged();
    endEdit();
    return true;
}

int32_t CKnobBase::onKeyDown(VstKeyCode& key)
{
    float step = 0;
    if (key.virt == VKEY_UP || key.virt == VKEY_RIGHT)
        step = m_wheelInc * getRange();
    else if (key.virt == VKEY_DOWN || key.virt == VKEY_LEFT)
        step = -m_wheelInc * getRange();
    else
        return kKeyNotHandled;
    // Shift divides the step by the zoom factor, as the zoom modifier does for the mouse.
    if ((key.modifier & MODIFIER_SHIFT) != 0)
        step /= m_zoomFactor;
    beginEdit();
    setValue(m_value + step);
    valueChanged();
    endEdit();
    return 1;
}

CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
                     double heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnobBase(size, listener, tag, background), m_subPixmaps(subPixmaps),
      m_heightOfOneImage(heightOfOneImage)
{
    setBackgroundOffset(offset);
}

CAnimKnob::CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint& offset)
    : CAnimKnob(size, listener, tag, 0, size.getHeight(), background, offset)
{
    // The frame count comes from the bitmap height: a 1000 pixel bitmap with 50 pixel frames gives
    // 20.
    if (background != nullptr && m_heightOfOneImage > 0)
        m_subPixmaps = static_cast<int32_t>(background->getHeight() / m_heightOfOneImage);
}

int32_t CAnimKnob::getFrameIndex() const
{
    // With zero or one frame, frame 0 is always drawn.
    if (m_subPixmaps <= 1)
        return 0;
    float normalized = getValueNormalized();
    if (m_inverse)
        normalized = 1.f - normalized;
    // With 20 frames, a normalized value of 0.5 gives 9.5, which rounds to frame 10. The clamp
    // keeps out-of-range values inside the strip.
    const auto index = static_cast<int32_t>(std::lround(normalized * static_cast<float>(m_subPixmaps - 1)));
    return std::clamp(index, 0, m_subPixmaps - 1);
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground())
    {
        // Frame i starts i frame heights below the background offset.
        const CPoint offset{getBackgroundOffset().x,
                            getBackgroundOffset().y + getFrameIndex() * m_heightOfOneImage};
        context->drawBitmap(bitmap, m_size, offset);
    }
    setDirty(false);
}

} // namespace VSTGUI
