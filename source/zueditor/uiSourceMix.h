#pragma once
// The source-mix throttle: a handle inside a circle whose vertical position sets Mix 1/2 and
// horizontal position Mix 3/4. Dragging moves it (never past the circle), a right click centres
// it, and host automation places it.

#include "platform/vstgui/vstgui.h"

class ZuEditor;

class uiSourceMix : public VSTGUI::IViewMouseListener
{
public:
    explicit uiSourceMix(ZuEditor* editor);
    ~uiSourceMix() override;
    uiSourceMix(const uiSourceMix&) = delete;
    uiSourceMix& operator=(const uiSourceMix&) = delete;

    // Places the throttle from the two mix parameters.
    void updateFromParameters();

    VSTGUI::CMouseEventResult viewOnMouseDown(VSTGUI::CView* view, VSTGUI::CPoint where,
                                              VSTGUI::CButtonState buttons) override;
    VSTGUI::CMouseEventResult viewOnMouseMoved(VSTGUI::CView* view, VSTGUI::CPoint where,
                                               VSTGUI::CButtonState buttons) override;

private:
    void centre();
    void moveTopLeft(double x, double y);
    void clampToCircle();
    void sendValues();
    void redrawArea();

    ZuEditor* m_editor;
    bool m_dragging = false;
    VSTGUI::CViewContainer* m_area = nullptr;
    VSTGUI::CView* m_throttle = nullptr;
    VSTGUI::CPoint m_throttleSize;
    // The throttle's largest top-left position (as laid out: the area's bottom-right corner).
    VSTGUI::CPoint m_range;
    VSTGUI::CPoint m_center;
    double m_radius = 0;
    double m_radiusSquared = 0;
};
