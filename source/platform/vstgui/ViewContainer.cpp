/*
 * Implements the view container: children sit in a vector whose order is both drawing order (front
 * to back) and reverse hit order, so the last child is drawn last and asked first. Points from the
 * parent are turned into children's coordinates with the inverse of the content-to-parent
 * transform before any hit test or dispatch. A press captures the child that handled it in
 * m_mouseDownView; moves, releases and cancels then go only to that child. Removing a view clears
 * that capture along the chain of nested containers.
 */
#include "platform/vstgui/ViewContainer.h"

#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/Frame.h"

#include <algorithm>

namespace VSTGUI
{

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer()
{
    // Passing true forgets every child, so the container's reference to each one is released here.
    removeAll(true);
}

bool CViewContainer::addView(CView* view, CView* before)
{
    // Rejects null, a view that already has a parent, and the container itself, so no view can sit
    // in two containers.
    if (view == nullptr || view->getParentView() != nullptr || view == this)
        return false;
    // When before is null or not a child, find returns end and the view is appended on top of the
    // others.
    auto position = std::find(m_children.begin(), m_children.end(), before);
    m_children.insert(position, view);
    view->attached(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    const auto it = std::find(m_children.begin(), m_children.end(), view);
    if (it == m_children.end())
        return false;
    // Invalidated while still attached, so the area it covered gets redrawn; the frame and the
    // mouse capture are cleared before the view leaves the vector, and forget comes last, after
    // removed().
    view->invalid();
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(view);
    forgetMouseView(view);
    m_children.erase(it);
    view->removed();
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    // Removes from the back, topmost first; each removeView erases one entry, so the loop ends.
    while (!m_children.empty())
        removeView(m_children.back(), withForget);
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(m_children.begin(), m_children.end(), view) != m_children.end();
}

CPoint CViewContainer::toContent(const CPoint& where) const
{
    // With an identity transform and a view size whose top-left is (100, 50), the point (110, 60)
    // becomes (10, 10).
    return getContentToParentTransform().inverse().transformed(where);
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    const CPoint local = toContent(where);
    // Reverse order visits the topmost child first. With deep set, a container child that has
    // nothing under the point is returned itself; local is passed down because it is in that
    // child's parent coordinates.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getViewSize().pointInside(local))
            continue;
        if (deep)
        {
            if (auto* container = dynamic_cast<CViewContainer*>(child))
            {
                if (CView* inner = container->getViewAt(local, true))
                    return inner;
            }
        }
        return child;
    }
    return nullptr;
}

void CViewContainer::setTransform(const CGraphicsTransform& transform)
{
    changeLook(m_transform, transform);
}

CGraphicsTransform CViewContainer::getContentToParentTransform() const
{
    CGraphicsTransform offset;
    offset.translate(m_size.left, m_size.top);
    // The translation to the view size's top-left corner is combined with the container's own
    // transform.
    return offset * m_transform;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    changeLook(m_backgroundColor, color);
}

void CViewContainer::invalidChildRect(const CRect& rect)
{
    // Maps a child's rectangle into this view's coordinates and clips it to the view size; nothing
    // is invalidated when the result is empty.
    CRect mine = getContentToParentTransform().transformed(rect);
    mine.bound(m_size);
    if (!mine.isEmpty())
        invalidRect(mine);
}

void CViewContainer::drawBackground(CDrawContext* context)
{
    // A fully transparent colour draws nothing; the bitmap is drawn even on a transparent view.
    if (!getTransparency() && m_backgroundColor.alpha != 0)
    {
        context->setFillColor(m_backgroundColor);
        context->drawRect(m_size, kDrawFilled);
    }
    if (getBackground() != nullptr)
        context->drawBitmap(getBackground(), m_size, getBackgroundOffset());
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect area = updateRect;
    // Only the part inside the view size is drawn; an update wholly outside returns early and
    // leaves the dirty flag as it was.
    area.bound(m_size);
    if (area.isEmpty())
        return;
    context->saveGlobalState();
    context->setClipRect(area);
    // The background is drawn in this view's coordinates, before the children's transform is
    // pushed.
    drawBackground(context);
    const CGraphicsTransform toParent = getContentToParentTransform();
    // The update area in children's coordinates, used to skip children outside it and to clip each
    // one.
    const CRect contentArea = toParent.inverse().transformed(area);
    context->pushTransform(toParent);
    for (CView* child : m_children)
    {
        if (!child->isVisible() || !child->getViewSize().rectOverlap(contentArea))
            continue;
        CRect childArea = contentArea;
        childArea.bound(child->getViewSize());
        // Each child's clip and alpha are saved and restored around it, so one child's alpha
        // (multiplied into the current one) never leaks to its siblings.
        context->saveGlobalState();
        context->setClipRect(childArea);
        context->setGlobalAlpha(context->getGlobalAlpha() * child->getAlphaValue());
        child->drawRect(context, childArea);
        context->restoreGlobalState();
    }
    context->popTransform();
    context->restoreGlobalState();
    setDirty(false);
}

namespace
{
bool handled(CMouseEventResult result)
{
    // Both "not implemented" and "not handled" let the next receiver try.
    return result != kMouseEventNotImplemented && result != kMouseEventNotHandled;
}
} // namespace

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toContent(where);
    // Copy: a handler may add or remove children.
    const std::vector<CView*> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        // isChild is checked again because an earlier handler may already have removed this child.
        if (!isChild(child) || !child->isVisible() || !child->getMouseEnabled() ||
            !child->hitTest(local, buttons))
            continue;
        // The extra reference keeps the child alive if a handler removes it from the container.
        child->remember();
        CPoint point = local;
        CMouseEventResult result = child->callMouseListener(MouseListenerCall::MouseDown, point, buttons);
        if (!handled(result) && isChild(child))
        {
            // The point is reset because the listener may have changed it through the reference.
            point = local;
            result = child->onMouseDown(point, buttons);
        }
        const bool stillChild = isChild(child);
        child->forget();
        if (handled(result))
        {
            // Only plain kMouseEventHandled, from a child still in the container, captures it for
            // later moves and releases; any handled result stops the search.
            if (result == kMouseEventHandled && stillChild)
                m_mouseDownView = child;
            return result;
        }
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::callMouseView(MouseListenerCall call, const CPoint& where,
                                                const CButtonState& buttons)
{
    // Callers have checked that a view holds the capture. Any call other than a move is treated as
    // a release. If a listener cleared the capture, the view itself is not called.
    CView* child = m_mouseDownView;
    CPoint point = toContent(where);
    CMouseEventResult result = child->callMouseListener(call, point, buttons);
    if (!handled(result) && m_mouseDownView == child)
    {
        point = toContent(where);
        result = call == MouseListenerCall::MouseMoved ? child->onMouseMoved(point, buttons)
                                                       : child->onMouseUp(point, buttons);
    }
    return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (m_mouseDownView == nullptr)
        return kMouseEventNotHandled;
    CView* child = m_mouseDownView;
    const CMouseEventResult result = callMouseView(MouseListenerCall::MouseMoved, where, buttons);
    // The capture is dropped when the child wants no more moves, unless the capture changed during
    // the call.
    if (result == kMouseMoveEventHandledButDontNeedMoreEvents && m_mouseDownView == child)
        m_mouseDownView = nullptr;
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (m_mouseDownView == nullptr)
        return kMouseEventNotHandled;
    const CMouseEventResult result = callMouseView(MouseListenerCall::MouseUp, where, buttons);
    // A release always ends the capture, whatever the child answered.
    m_mouseDownView = nullptr;
    return result;
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    if (m_mouseDownView == nullptr)
        return kMouseEventNotHandled;
    CView* child = m_mouseDownView;
    // Cleared before the child is called, so re-entrant calls find no capture; the listeners get
    // an empty point and empty buttons.
    m_mouseDownView = nullptr;
    CMouseEventResult result = child->callMouseListener(MouseListenerCall::MouseCancel, {}, {});
    if (!handled(result))
        result = child->onMouseCancel();
    return result;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    const CPoint local = toContent(where);
    // Copied for the same reason as in onMouseDown; the first child that takes the wheel event
    // stops the search.
    const std::vector<CView*> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!isChild(child) || !child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local))
            continue;
        if (child->onWheel(local, axis, distance, buttons))
            return true;
    }
    return false;
}

void CViewContainer::forEachViewDeep(const std::function<void(CView*)>& visit) const
{
    for (CView* child : m_children)
    {
        // Depth-first: a container is visited before its own children.
        visit(child);
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->forEachViewDeep(visit);
    }
}

void CViewContainer::forgetMouseView(const CView* view)
{
    if (m_mouseDownView == nullptr)
        return;
    // The view itself or one of its descendants may hold the capture chain.
    if (m_mouseDownView == view)
    {
        m_mouseDownView = nullptr;
        return;
    }
    // Only the chain of capturing containers is followed, not every child, since only that chain
    // can hold the view.
    if (auto* container = dynamic_cast<CViewContainer*>(m_mouseDownView))
        container->forgetMouseView(view);
}

} // namespace VSTGUI
