#pragma once
// A push button: pressing sets the maximum value, releasing sets the minimum again, and the
// listener hears of both. Sliding off the button while held shows it released (and reports it);
// sliding back presses it again. The bitmap holds two frames stacked vertically: normal, pressed.

#include "platform/vstgui/Control.h"

namespace VSTGUI
{

class CKickButton : public CControl
{
public:
    CKickButton(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = {});
    CKickButton(const CRect& size, IControlListener* listener, int32_t tag, double heightOfOneImage,
                CBitmap* background, const CPoint& offset = {});

    void setHeightOfOneImage(double height) { m_heightOfOneImage = height; }
    double getHeightOfOneImage() const { return m_heightOfOneImage; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;

private:
    void show(bool pressed);
    double m_heightOfOneImage;
    bool m_held = false;
};

} // namespace VSTGUI
