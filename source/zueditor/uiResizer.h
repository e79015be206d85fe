#pragma once
// The resize grip: dragging it scales the whole window by the ratio of the pointer's distance
// from the window's top-left corner to the distance where the drag began.

#include "platform/vstgui/vstgui.h"

class ZuEditor;

class uiResizer : public VSTGUI::IViewMouseListener
{
public:
    uiResizer(ZuEditor* editor, VSTGUI::CView* handle);
    ~uiResizer() override;
    uiResizer(const uiResizer&) = delete;
    uiResizer& operator=(const uiResizer&) = delete;

    VSTGUI::CMouseEventResult viewOnMouseDown(VSTGUI::CView* view, VSTGUI::CPoint where,
                                              VSTGUI::CButtonState buttons) override;
    VSTGUI::CMouseEventResult viewOnMouseMoved(VSTGUI::CView* view, VSTGUI::CPoint where,
                                               VSTGUI::CButtonState buttons) override;

private:
    ZuEditor* m_editor;
    VSTGUI::CView* m_handle;
    bool m_dragging = false;
    VSTGUI::CPoint m_start; // window pixels of the press
    double m_startZoom = 1;
};
