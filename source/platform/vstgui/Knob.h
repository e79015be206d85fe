#pragma once
// Knobs. CKnobBase turns mouse drags and the wheel into values: in linear mode (the kit's
// default) 200 screen pixels of vertical travel cover the whole range; holding the zoom modifier
// (Shift) divides the speed by the zoom factor; the wheel moves by the wheel increment; a double
// click or Control-click returns the default value. CAnimKnob shows the value as one frame of a
// vertical filmstrip.

#include "platform/vstgui/Control.h"

namespace VSTGUI
{

enum KnobMode : int32_t
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

class CKnobBase : public CControl
{
public:
    CKnobBase(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background);

    void setZoomFactor(float factor) { m_zoomFactor = factor > 0 ? factor : 1.f; }
    float getZoomFactor() const { return m_zoomFactor; }
    // Pixels of vertical travel in linear mode that cover the whole range.
    static constexpr double kLinearRange = 200;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

protected:
    int32_t knobMode() const;
    // The value (normalized) the angle of where around the centre stands for.
    float normalizedFromAngle(const CPoint& where) const;
    double screenScale() const;

    float m_zoomFactor = 10.f;
    CPoint m_firstPoint;
    float m_startValue = 0;
    bool m_fine = false;
    bool m_dragging = false;
    float m_lastAngleValue = 0;
    float m_valueBeforeDrag = 0;
};

class CAnimKnob : public CKnobBase
{
public:
    // A filmstrip of subPixmaps frames, each heightOfOneImage pixels tall.
    CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
              double heightOfOneImage, CBitmap* background, const CPoint& offset = {});
    CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = {});

    void setNumSubPixmaps(int32_t count) { m_subPixmaps = count; }
    int32_t getNumSubPixmaps() const { return m_subPixmaps; }
    void setHeightOfOneImage(double height) { m_heightOfOneImage = height; }
    double getHeightOfOneImage() const { return m_heightOfOneImage; }
    void setInverseBitmap(bool state) { m_inverse = state; }
    // The frame the current value shows.
    int32_t getFrameIndex() const;

    void draw(CDrawContext* context) override;

private:
    int32_t m_subPixmaps;
    double m_heightOfOneImage;
    bool m_inverse = false;
};

} // namespace VSTGUI
