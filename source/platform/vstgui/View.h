#pragma once
// The base of everything on screen. A view has a rectangle in its parent's coordinates, a
// visible flag and an alpha value, an optional background bitmap (a strip drawn from an offset),
// string attributes such as its custom view name and tooltip, and mouse listeners that see its
// mouse events before the view does.

#include "platform/vstgui/BaseObject.h"
#include "platform/vstgui/Geometry.h"
#include "platform/vstgui/Keys.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace VSTGUI
{

class CBitmap;
class CDrawContext;
class CFrame;
class CView;
class CViewContainer;

// Sees a view's mouse events first. The defaults answer kMouseEventNotImplemented, the kit's
// answer for an event the listener does not handle; the view then handles it itself.
class IViewMouseListener
{
public:
    virtual ~IViewMouseListener() = default;
    virtual CMouseEventResult viewOnMouseDown(CView*, CPoint, CButtonState)
    {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult viewOnMouseUp(CView*, CPoint, CButtonState)
    {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult viewOnMouseMoved(CView*, CPoint, CButtonState)
    {
        return kMouseEventNotImplemented;
    }
    virtual CMouseEventResult viewOnMouseCancel(CView*) { return kMouseEventNotImplemented; }
    virtual void viewOnMouseEntered(CView*) {}
    virtual void viewOnMouseExited(CView*) {}
};

using CViewAttributeID = uint32_t;
inline constexpr CViewAttributeID kCViewCustomViewNameAttribute = 0x75696376; // "uicv"
inline constexpr CViewAttributeID kCViewTooltipAttribute = 0x74747470;        // "tttp"

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    ~CView() override;

    // --- Geometry (in the parent's coordinates) ----------------------------------------------
    const CRect& getViewSize() const { return m_size; }
    virtual void setViewSize(const CRect& size, bool invalidate = true);
    double getWidth() const { return m_size.getWidth(); }
    double getHeight() const { return m_size.getHeight(); }
    // The rectangle that receives mouse events; the view size unless set apart.
    const CRect& getMouseableArea() const { return m_mouseableArea; }
    void setMouseableArea(const CRect& area) { m_mouseableArea = area; }
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = {});

    // --- Visibility ------------------------------------------------------------------------
    // Visible means the flag is set and the alpha value is above 0.
    bool isVisible() const { return m_visible && m_alpha > 0; }
    virtual void setVisible(bool state);
    float getAlphaValue() const { return m_alpha; }
    void setAlphaValue(float alpha);
    // A transparent view draws no background of its own.
    bool getTransparency() const { return m_transparent; }
    void setTransparency(bool state);
    bool getMouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool state) { m_mouseEnabled = state; }

    // --- Background ------------------------------------------------------------------------
    CBitmap* getBackground() const { return m_background; }
    // Holds a reference to the bitmap (null removes it) and redraws.
    virtual void setBackground(CBitmap* background);
    const CPoint& getBackgroundOffset() const { return m_backgroundOffset; }
    void setBackgroundOffset(const CPoint& offset);

    // --- Attributes --------------------------------------------------------------------------
    void setAttribute(CViewAttributeID id, std::string_view value);
    bool getAttribute(CViewAttributeID id, std::string& value) const;
    void removeAttribute(CViewAttributeID id);
    // The name the UI description gave the view ("custom-view-name"), empty if none.
    std::string getCustomViewName() const;
    void setTooltipText(std::string_view text) { setAttribute(kCViewTooltipAttribute, text); }
    std::string getTooltipText() const;

    // --- Tree --------------------------------------------------------------------------------
    CViewContainer* getParentView() const { return m_parent; }
    // The frame the view is shown in, or null while it is not attached to one.
    CFrame* getFrame() const;
    // Maps points of this view's coordinates (those of its view size) to the frame's window.
    CGraphicsTransform getGlobalTransform() const;
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;

    // --- Drawing -----------------------------------------------------------------------------
    // Asks for the whole view to be redrawn at the next idle.
    void invalid() { invalidRect(m_size); }
    // Asks for a part (in the parent's coordinates) to be redrawn.
    virtual void invalidRect(const CRect& rect);
    void setDirty(bool state = true);
    bool isDirty() const { return m_dirty; }
    // Draws the view; the context's coordinates are those of the view size.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    // --- Events (points in the parent's coordinates) -----------------------------------------
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    virtual bool wantsFocus() const { return false; }

    // --- Mouse listeners ----------------------------------------------------------------------
    void registerViewMouseListener(IViewMouseListener* listener);
    void unregisterViewMouseListener(IViewMouseListener* listener);
    // Asks the listeners in registration order; the first answer other than "not implemented"
    // counts. Kind: 0 down, 1 up, 2 moved, 3 cancel.
    enum class MouseListenerCall
    {
        MouseDown,
        MouseUp,
        MouseMoved,
        MouseCancel,
    };
    CMouseEventResult callMouseListener(MouseListenerCall call, CPoint where, CButtonState buttons);
    void callMouseListenerEnteredExited(bool entered);

    // Set by containers when the view is added to or removed from them.
    virtual void attached(CViewContainer* parent);
    virtual void removed();

protected:
    // Sets a member that changes how the view looks, and redraws when it changed.
    template <class T> void changeLook(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        invalid();
    }

    CRect m_size;
    CRect m_mouseableArea;

private:
    CViewContainer* m_parent = nullptr;
    CBitmap* m_background = nullptr;
    CPoint m_backgroundOffset;
    float m_alpha = 1.f;
    bool m_visible = true;
    bool m_transparent = false;
    bool m_mouseEnabled = true;
    bool m_dirty = false;
    std::map<CViewAttributeID, std::string> m_attributes;
    std::vector<IViewMouseListener*> m_mouseListeners;
};

} // namespace VSTGUI
