#pragma once
// A view holding child views in drawing order (the last added is on top). It owns its children
// (it takes over the reference of an added view and forgets it on removal), draws them clipped
// to their rectangles, and hands mouse events to the topmost child under the point that takes
// them. Its children's coordinates have their origin at the container's top-left corner and may
// be scaled by the container's transform.

#include "platform/vstgui/View.h"

#include <functional>
#include <vector>

namespace VSTGUI
{

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Adds view on top (or before the child before); takes over the caller's reference.
    virtual bool addView(CView* view, CView* before = nullptr);
    // Removes the child; forgets it when withForget is set. False when it is not a child.
    virtual bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    uint32_t getNbViews() const { return static_cast<uint32_t>(m_children.size()); }
    CView* getView(uint32_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    const std::vector<CView*>& getChildren() const { return m_children; }
    // The topmost visible child whose rectangle holds where (in the container's own parent
    // coordinates); with deep set, descends into child containers.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    // Scales (and offsets) the children's coordinates relative to the container's origin.
    void setTransform(const CGraphicsTransform& transform);
    const CGraphicsTransform& getTransform() const { return m_transform; }
    // Children's coordinates to the coordinates of this container's view size.
    CGraphicsTransform getContentToParentTransform() const;

    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return m_backgroundColor; }

    // A child asks for part of itself (in this container's content coordinates) to be redrawn.
    void invalidChildRect(const CRect& rect);

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    // Calls visit for every view below this container, a view before its children.
    void forEachViewDeep(const std::function<void(CView*)>& visit) const;
    // Forgets a descendant that is going away as the view that receives mouse moves.
    void forgetMouseView(const CView* view);

protected:
    // Draws the background colour (unless transparent) and the background bitmap.
    void drawBackground(CDrawContext* context);
    CPoint toContent(const CPoint& where) const;
    // Passes a move or release to the view that took the press: its listeners, then itself.
    CMouseEventResult callMouseView(MouseListenerCall call, const CPoint& where, const CButtonState& buttons);

private:
    std::vector<CView*> m_children;
    CGraphicsTransform m_transform;
    CColor m_backgroundColor = kTransparentCColor;
    CView* m_mouseDownView = nullptr;
};

} // namespace VSTGUI
