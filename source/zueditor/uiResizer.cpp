/*
 * Turns a left-button drag on the grip into a zoom. The press records the pointer in window
 * coordinates and the zoom of that moment. Each move then sets the zoom to that starting zoom
 * times the ratio of the pointer's current distance from the window origin to its starting
 * distance.
 */
#include "zueditor/uiResizer.h"

#include "zueditor/ZuEditor.h"

#include <cmath>

using namespace VSTGUI;

namespace
{
double distanceFromOrigin(const CPoint& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}
} // namespace

uiResizer::uiResizer(ZuEditor* editor, CView* handle) : m_editor(editor), m_handle(handle)
{
    if (m_handle != nullptr)
        m_handle->registerViewMouseListener(this);
}

uiResizer::~uiResizer()
{
    if (m_handle != nullptr)
        m_handle->unregisterViewMouseListener(this);
}

CMouseEventResult uiResizer::viewOnMouseDown(CView* view, CPoint where, CButtonState buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    m_dragging = true;
    m_start = view->getGlobalTransform().transformed(where);
    m_startZoom = m_editor->getZoom();
    return kMouseEventHandled;
}

CMouseEventResult uiResizer::viewOnMouseMoved(CView* view, CPoint where, CButtonState buttons)
{
    if (!m_dragging || buttons.getButtonState() != kLButton)
        return kMouseEventNotImplemented;
    const double startDistance = distanceFromOrigin(m_start);
    // A press exactly on the origin would divide by zero, so the move is swallowed without
    // zooming.
    if (startDistance <= 0)
        return kMouseEventHandled;
    const CPoint point = view->getGlobalTransform().transformed(where);
    // Press at (300, 400), distance 500, zoom 1; moving to (600, 800), distance 1000, gives zoom
    // 2.
    m_editor->setZoom(m_startZoom * distanceFromOrigin(point) / startDistance);
    return kMouseEventHandled;
}
