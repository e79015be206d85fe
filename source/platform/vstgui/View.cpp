/*
 * Base view behaviour: geometry, visibility and opacity, background bitmap, string attributes,
 * redraw requests and mouse listeners. Redraw requests travel up the parent chain through
 * invalidRect, which forwards only while the view counts as visible, so visibility and alpha
 * changes order their invalid calls around that rule. The parent link is set by attached and
 * cleared by removed; getFrame and getGlobalTransform walk it to the root, composing each
 * container's content-to-parent transform. Mouse listeners are called in registration order from a
 * snapshot, so a listener may unregister during its call.
 */
#include "platform/vstgui/View.h"

#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/Frame.h"
#include "platform/vstgui/ViewContainer.h"

#include <algorithm>

namespace VSTGUI
{

// The clickable area starts out equal to the view rectangle.
CView::CView(const CRect& size) : m_size(size), m_mouseableArea(size) {}

CView::~CView()
{
    if (m_background != nullptr)
        m_background->forget();
}

void CView::setViewSize(const CRect& size, bool invalidate)
{
    // An equal size changes nothing and requests no redraw.
    if (size == m_size)
        return;
    // The old area is invalidated before the change and the new one after, so both get repainted;
    // the mouseable area follows the new size.
    if (invalidate)
        invalid();
    m_size = size;
    m_mouseableArea = size;
    if (invalidate)
        invalid();
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return m_mouseableArea.pointInside(where);
}

void CView::setVisible(bool state)
{
    if (m_visible == state)
        return;
    // Invalidate while still visible, since invalidRect ignores hidden views; when showing, the
    // invalidation waits until the flag is set, for the same reason.
    if (!state)
        invalid();
    m_visible = state;
    if (state)
        invalid();
    if (!state)
    {
        // Only a view attached under a frame notifies it.
        if (CFrame* frame = getFrame())
            frame->onViewHidden(this);
    }
}

void CView::setAlphaValue(float alpha)
{
    // e.g. 1.4 becomes 1 and -0.2 becomes 0.
    alpha = std::clamp(alpha, 0.f, 1.f);
    if (alpha == m_alpha)
        return;
    const bool wasVisible = isVisible();
    m_alpha = alpha;
    // Fading from or to invisible still repaints once.
    if (wasVisible || isVisible())
    {
        // Invalidation is refused while hidden, so ask with the view shown.
        const float keep = m_alpha;
        m_alpha = 1.f;
        invalid();
        m_alpha = keep;
    }
}

void CView::setTransparency(bool state)
{
    changeLook(m_transparent, state);
}

void CView::setBackground(CBitmap* background)
{
    // The same bitmap is a no-op, so its reference is not released while still in use.
    if (background == m_background)
        return;
    // Remember comes before forget; the destructor releases the last one held.
    if (background != nullptr)
        background->remember();
    if (m_background != nullptr)
        m_background->forget();
    m_background = background;
    invalid();
}

void CView::setBackgroundOffset(const CPoint& offset)
{
    changeLook(m_backgroundOffset, offset);
}

void CView::setAttribute(CViewAttributeID id, std::string_view value)
{
    // A repeated id replaces the earlier value.
    m_attributes[id] = std::string(value);
}

bool CView::getAttribute(CViewAttributeID id, std::string& value) const
{
    const auto it = m_attributes.find(id);
    if (it == m_attributes.end())
        return false;
    value = it->second;
    return true;
}

void CView::removeAttribute(CViewAttributeID id)
{
    m_attributes.erase(id);
}

std::string CView::getCustomViewName() const
{
    // Empty when the attribute was never set.
    std::string name;
    getAttribute(kCViewCustomViewNameAttribute, name);
    return name;
}

std::string CView::getTooltipText() const
{
    std::string text;
    getAttribute(kCViewTooltipAttribute, text);
    return text;
}

CFrame* CView::getFrame() const
{
    const CView* view = this;
    // Climbs to the topmost ancestor; the result is null unless that root is a CFrame, e.g. for a
    // view not attached under a frame.
    while (view->m_parent != nullptr)
        view = view->m_parent;
    return dynamic_cast<CFrame*>(const_cast<CView*>(view));
}

CGraphicsTransform CView::getGlobalTransform() const
{
    CGraphicsTransform result;
    for (const CViewContainer* container = m_parent; container != nullptr;
         container = container->getParentView())
        result = container->getContentToParentTransform() * result;
    return result;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    return getGlobalTransform().transform(point);
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    // The inverse of the same chain maps frame coordinates back into this view's.
    return getGlobalTransform().inverse().transform(point);
}

void CView::invalidRect(const CRect& rect)
{
    // Nothing happens for a detached or invisible view.
    if (m_parent != nullptr && isVisible())
        m_parent->invalidChildRect(rect);
}

void CView::setDirty(bool state)
{
    m_dirty = state;
    // Only setting the flag requests a redraw; clearing it does not.
    if (state)
        invalid();
}

void CView::draw(CDrawContext* context)
{
    if (m_background != nullptr)
        context->drawBitmap(m_background, m_size, m_backgroundOffset);
    // Drawing clears the dirty flag.
    m_dirty = false;
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventNotImplemented;
}
bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    return false;
}
int32_t CView::onKeyDown(VstKeyCode&)
{
    return kKeyNotHandled;
}
int32_t CView::onKeyUp(VstKeyCode&)
{
    return kKeyNotHandled;
}

void CView::registerViewMouseListener(IViewMouseListener* listener)
{
    // Null and duplicate registrations are ignored, so each listener is called at most once per
    // event.
    if (listener != nullptr &&
        std::find(m_mouseListeners.begin(), m_mouseListeners.end(), listener) == m_mouseListeners.end())
        m_mouseListeners.push_back(listener);
}

void CView::unregisterViewMouseListener(IViewMouseListener* listener)
{
    std::erase(m_mouseListeners, listener);
}

CMouseEventResult CView::callMouseListener(MouseListenerCall call, CPoint where, CButtonState buttons)
{
    // A listener may unregister itself while it is called.
    const std::vector<IViewMouseListener*> listeners = m_mouseListeners;
    for (IViewMouseListener* listener : listeners)
    {
        // Skips listeners removed by an earlier listener during this call.
        if (std::find(m_mouseListeners.begin(), m_mouseListeners.end(), listener) == m_mouseListeners.end())
            continue;
        CMouseEventResult result = kMouseEventNotImplemented;
        switch (call)
        {
        case MouseListenerCall::MouseDown:
            result = listener->viewOnMouseDown(this, where, buttons);
            break;
        case MouseListenerCall::MouseUp:
            result = listener->viewOnMouseUp(this, where, buttons);
            break;
        case MouseListenerCall::MouseMoved:
            result = listener->viewOnMouseMoved(this, where, buttons);
            break;
        case MouseListenerCall::MouseCancel:
            result = listener->viewOnMouseCancel(this);
            break;
        }
        // The first listener that implements the event decides the result, and later ones are not
        // called.
        if (result != kMouseEventNotImplemented)
            return result;
    }
    // Not implemented when no listener handles the event.
    return kMouseEventNotImplemented;
}

void CView::callMouseListenerEnteredExited(bool entered)
{
    // Works on a copy, so listeners may change the list while they are called.
    const std::vector<IViewMouseListener*> listeners = m_mouseListeners;
    for (IViewMouseListener* listener : listeners)
    {
        if (entered)
            listener->viewOnMouseEntered(this);
        else
            listener->viewOnMouseExited(this);
    }
}

void CView::attached(CViewContainer* parent)
{
    m_parent = parent;
}

void CView::removed()
{
    m_parent = nullptr;
}

} // namespace VSTGUI
