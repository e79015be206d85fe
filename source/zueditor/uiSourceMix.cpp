/*
 * Keeps a draggable handle inside a circular area in step with the two mix parameters. The
 * handle's top-left divided by its laid-out top-left gives each value in 0..1, so half of that
 * position is the centre. Parameter changes place the handle through updateFromParameters. A left
 * drag or a right click moves it and sends both values back through the editor, and clampToCircle
 * pulls the handle's centre back onto the circle after every move. The constructor reads the
 * layout before centring and takes the circle's centre from the centred handle, so that order must
 * hold.
 */
#include "zueditor/uiSourceMix.h"

#include "zueditor/ZuEditor.h"
#include "zulib/patch/Parameters.h"
#include "zulib/plugin/Plugin.h"

#include <cmath>

using namespace VSTGUI;

namespace
{
constexpr uint32_t Mix12 = zulib::kMix12Parameter; // vertical position
constexpr uint32_t Mix34 = zulib::kMix34Parameter; // horizontal position
} // namespace

// When either view is missing, nothing is measured and no mouse listener is registered.
uiSourceMix::uiSourceMix(ZuEditor* editor) : m_editor(editor)
{
    m_area = m_editor->initView<CViewContainer>("throttleArea");
    m_throttle = m_editor->initView<CView>("throttle");
    if (m_area == nullptr || m_throttle == nullptr)
        return;
    const CRect& size = m_throttle->getViewSize();
    m_throttleSize = CPoint(size.getWidth(), size.getHeight());
    // m_range must be read here, before centre() moves the handle: it is the laid-out top-left,
    // and centre() halves it.
    m_range = CPoint(size.left, size.top);
    m_throttle->registerViewMouseListener(this);
    centre();
    const CRect& centred = m_throttle->getViewSize();
    m_center = CPoint(centred.left + m_throttleSize.x / 2, centred.top + m_throttleSize.y / 2);
    // The radius is how far the handle's centre may travel: half the area's width less half the
    // handle's, so at the rim the handle just reaches the area's side.
    m_radius = m_area->getWidth() / 2 - m_throttleSize.x / 2;
    m_radiusSquared = m_radius * m_radius;
    updateFromParameters();
}

uiSourceMix::~uiSourceMix()
{
    if (m_throttle != nullptr)
        m_throttle->unregisterViewMouseListener(this);
}

void uiSourceMix::moveTopLeft(double x, double y)
{
    m_throttle->setViewSize(CRect(x, y, x + m_throttleSize.x, y + m_throttleSize.y));
}

void uiSourceMix::centre()
{
    moveTopLeft(m_range.x / 2, m_range.y / 2);
    redrawArea();
}

void uiSourceMix::updateFromParameters()
{
    if (m_throttle == nullptr)
        return;
    const double y = m_editor->getPlugin()->getParameter(Mix12);
    const double x = m_editor->getPlugin()->getParameter(Mix34);
    // Values in 0..1 scale the top-left over 0..m_range; with m_range (100, 80), values 0.5 and
    // 0.5 put it at (50, 40), the centred position.
    moveTopLeft(x * m_range.x, y * m_range.y);
    clampToCircle();
    redrawArea();
}

void uiSourceMix::clampToCircle()
{
    const CRect& size = m_throttle->getViewSize();
    const double dx = size.left + m_throttleSize.x / 2 - m_center.x;
    const double dy = size.top + m_throttleSize.y / 2 - m_center.y;
    const double distanceSquared = dx * dx + dy * dy;
    if (distanceSquared <= m_radiusSquared)
        return;
    // Scales the offset back onto the rim: with a radius of 40 and an offset of (60, 80), the
    // distance is 100 and the scale 0.4, so the handle's centre lands at (24, 32) from m_center.
    const double scale = m_radius / std::sqrt(distanceSquared);
    moveTopLeft(m_center.x + dx * scale - m_throttleSize.x / 2,
                m_center.y + dy * scale - m_throttleSize.y / 2);
}

void uiSourceMix::sendValues()
{
    // Both values are taken before either is sent: the first edit comes back as a parameter
    // change that places the throttle from both parameters, the second still the old one.
    const CRect size = m_throttle->getViewSize();
    const auto mix12 = static_cast<float>(size.top / m_range.y);
    const auto mix34 = static_cast<float>(size.left / m_range.x);
    m_editor->editParameter(Mix12, mix12);
    m_editor->editParameter(Mix34, mix34);
}

void uiSourceMix::redrawArea()
{
    if (m_area != nullptr)
        m_area->invalid();
}

CMouseEventResult uiSourceMix::viewOnMouseDown(CView*, CPoint, CButtonState buttons)
{
    if (m_throttle == nullptr)
        return kMouseEventNotHandled;
    // A left press only arms dragging; the handle moves on the mouse moves that follow.
    if (buttons.getButtonState() == kLButton)
    {
        m_dragging = true;
        return kMouseEventHandled;
    }
    if (buttons.getButtonState() == kRButton)
    {
        // A right click centres the handle and sends both values, which puts each mix at one half.
        centre();
        sendValues();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult uiSourceMix::viewOnMouseMoved(CView*, CPoint where, CButtonState buttons)
{
    // Moves act only while the left button is held after a left press on the handle.
    if (m_throttle == nullptr || !m_dragging || buttons.getButtonState() != kLButton)
        return kMouseEventNotImplemented;
    // The point arrives in the throttle's parent coordinates; work in window pixels so the
    // handle's centre lands under the mouse at any zoom.
    const CGraphicsTransform toWindow = m_throttle->getGlobalTransform();
    CPoint mouse = toWindow.transformed(where);
    CRect window = toWindow.transformed(m_throttle->getViewSize());
    const double zoom = m_editor->getFrame() != nullptr ? m_editor->getFrame()->getZoom() : 1.0;
    // The handle's size is in view units, so it is scaled by the frame's zoom before subtracting;
    // dx and dy shift the handle's window rectangle so its centre meets the mouse.
    const double dx = mouse.x - m_throttleSize.x / 2 * zoom - window.left;
    const double dy = mouse.y - m_throttleSize.y / 2 * zoom - window.top;
    window.offset(dx, dy);
    // The rectangle goes back to view coordinates and is clamped before the values are sent, so
    // the parameters never describe a point outside the circle.
    const CRect local = toWindow.inverse().transformed(window);
    moveTopLeft(local.left, local.top);
    clampToCircle();
    sendValues();
    redrawArea();
    return kMouseEventHandled;
}
