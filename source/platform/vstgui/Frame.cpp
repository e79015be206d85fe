/*
 * Turns platform window events into calls on the view tree and paints the tree into a cairo back
 * buffer. Events reach the frame from the window's processEvents inside idle(). While a menu popup
 * is open, it takes all mouse and key input; otherwise input goes to the view container, the
 * focused view and then the keyboard hook. Every change funnels into invalidRect, which keeps a
 * short list of non-overlapping dirty rectangles. redrawDirty, run last in idle(), paints those
 * rectangles and presents only them. remember()/forget() bracket every call out to views or
 * targets that might drop the frame's last reference.
 */
#include "platform/vstgui/Frame.h"

#include "base/log.h"
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/MenuPopup.h"
#include "platform/vstgui/OptionMenu.h"
#include "platform/vstgui/Timer.h"

#include <cairo.h>
#include <cmath>

namespace VSTGUI
{
namespace
{
// More dirty rectangles than this are drawn as their bounding box.
constexpr size_t kMaxDirtyRects = 16;
// A second press counts as a double click when it comes within 400 ms of the first and lies within
// 4 pixels of it on each axis.
constexpr uint64_t kDoubleClickMilliseconds = 400;
constexpr double kDoubleClickDistance = 4;
} // namespace

// Only the width and height of size are kept; the frame's own rectangle always starts at 0,0. The
// back buffer exists from construction on, so drawing and writePng work before any window is
// opened.
CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect{0, 0, size.getWidth(), size.getHeight()}), m_editor(editor)
{
    resizeBackBuffer();
}

// The popup is closed first so its menu still gets popupClosed while the views exist. Focus is
// cleared so the focused view gets looseFocus before it is removed.
CFrame::~CFrame()
{
    closeMenuPopup();
    setFocusView(nullptr);
    // Views go first: their removal may still ask the frame about focus and menus.
    removeAll(true);
    close();
    cairo_surface_destroy(m_backBuffer);
}

bool CFrame::open(void* parent, PlatformType type)
{
    // Closing first means a second open replaces the old window and ends its dialogs and popup.
    close();
    // The window gets the view size rounded to whole pixels, e.g. 300.4 × 200.5 becomes 300 × 201.
    const int width = static_cast<int>(std::lround(getWidth()));
    const int height = static_cast<int>(std::lround(getHeight()));
    if (type == PlatformType::kOffscreen)
        m_window = platform::createOffscreenWindow(width, height);
    else
        m_window = platform::createNativeWindow(parent, width, height);
    if (m_window == nullptr)
        return false;
    // Marks the whole frame dirty so the first idle paints everything into the new window.
    invalid();
    return true;
}

void CFrame::close()
{
    closeMenuPopup();
    // Dialogs belong to the window: they end with it, without answering.
    m_dialogs.clear();
    m_window.reset();
}

void CFrame::addPendingDialog(std::unique_ptr<platform::PendingDialog> dialog)
{
    if (dialog != nullptr)
        m_dialogs.push_back(std::move(dialog));
}

void CFrame::pollDialogs()
{
    if (m_addressOpener != nullptr)
        m_addressOpener->poll();
    // Callbacks may start new dialogs: poll the ones present now, keep the rest.
    std::vector<std::unique_ptr<platform::PendingDialog>> polled;
    // Swapping empties m_dialogs, so dialogs added by callbacks land there directly. Those still
    // pending are appended after them; a poll() that returns true drops its dialog.
    polled.swap(m_dialogs);
    for (auto& dialog : polled)
    {
        if (dialog != nullptr && !dialog->poll())
            m_dialogs.push_back(std::move(dialog));
    }
    if (m_window == nullptr)
        m_dialogs.clear(); // a callback closed the window
}

bool CFrame::openAddress(const std::string& address)
{
    // The opener is made on first use and then kept, so pollDialogs can watch it from idle.
    if (m_addressOpener == nullptr)
        m_addressOpener = platform::createAddressOpener();
    return m_addressOpener->open(address);
}

int32_t CFrame::getKnobMode() const
{
    // Without an editor the mode is 2, the same as the editor interface's default.
    return m_editor != nullptr ? m_editor->getKnobMode() : 2;
}

void CFrame::resizeBackBuffer()
{
    if (m_backBuffer != nullptr)
        cairo_surface_destroy(m_backBuffer);
    // Rounds up so fractional sizes are covered, with at least one pixel so cairo never gets a
    // zero-sized surface; e.g. 0.3 × 250.2 gives 1 × 251.
    const int width = std::max(1, static_cast<int>(std::ceil(getWidth())));
    const int height = std::max(1, static_cast<int>(std::ceil(getHeight())));
    m_backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // The old rectangles described the old buffer; setSize marks everything dirty right after.
    m_dirty.clear();
}

bool CFrame::setSize(double width, double height)
{
    const CRect oldSize = getViewSize();
    const CRect newSize{0, 0, width, height};
    // An unchanged size succeeds without asking the editor; a size under one pixel is refused
    // before the editor is asked.
    if (newSize == oldSize)
        return true;
    if (width < 1 || height < 1)
        return false;
    if (m_editor != nullptr && !m_editor->beforeSizeChange(newSize, oldSize))
        return false;
    // The popup was laid out against the old frame size, so it is closed before the size changes.
    closeMenuPopup();
    CView::setViewSize(newSize, false);
    if (m_window != nullptr)
        m_window->setSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    resizeBackBuffer();
    invalid();
    return true;
}

double CFrame::getZoom() const
{
    // setZoom installs a pure scale, so m11 is the zoom.
    return getTransform().m11;
}

bool CFrame::setZoom(double zoom)
{
    // The negated test also rejects NaN, besides zero and negatives.
    if (!(zoom > 0))
        return false;
    const double oldZoom = getZoom();
    const CGraphicsTransform oldTransform = getTransform();
    const CRect oldSize = getViewSize();
    // The design size is recovered by dividing out the old zoom, e.g. 400 × 300 at zoom 1 with
    // zoom 1.5 gives 600 × 450, and zoom 1 afterwards gives 400 × 300 again.
    const double width = std::round(oldSize.getWidth() / oldZoom * zoom);
    const double height = std::round(oldSize.getHeight() / oldZoom * zoom);
    CGraphicsTransform scaling;
    scaling.scale(zoom, zoom);
    // The transform is set before setSize, so the editor's consent check and the repaint already
    // see the new scale. A refusal leaves the size untouched, so only the transform needs
    // restoring.
    setTransform(scaling);
    if (!setSize(width, height))
    {
        setTransform(oldTransform);
        return false;
    }
    // Needed when the new size rounds to the old one: setSize then returns early without
    // repainting, yet the scale changed.
    invalid();
    return true;
}

bool CFrame::isInside(const CView* view, const CView* ancestor) const
{
    // Walks the parent chain upward, so a view counts as inside itself.
    for (const CView* v = view; v != nullptr; v = v->getParentView())
    {
        if (v == ancestor)
            return true;
    }
    return false;
}

void CFrame::setFocusView(CView* view)
{
    if (view == m_focusView)
        return;
    CView* old = m_focusView;
    // The new focus is stored before looseFocus runs, so a re-entrant setFocusView sees it and the
    // equality check above stops recursion.
    m_focusView = view;
    if (old != nullptr)
        old->looseFocus();
    // The old view's reaction may already have moved the focus elsewhere.
    if (m_focusView != view)
        return;
    if (view != nullptr)
        view->takeFocus();
    if (m_window != nullptr)
        m_window->setKeyboardFocus(m_focusView != nullptr && m_focusView->wantsFocus());
}

void CFrame::enableTooltips(bool state, uint32_t delayMilliseconds)
{
    m_tooltipsEnabled = state;
    m_tooltipDelay = delayMilliseconds;
    // Disabling hides a shown tooltip at once; enabling shows nothing until updateTooltip finds
    // the pointer still long enough.
    if (!state && !m_tooltipText.empty())
    {
        invalidRect(m_tooltipRect);
        m_tooltipText.clear();
    }
}

void CFrame::idle()
{
    // Re-entry, e.g. from a callback that runs idle again, returns at once instead of nesting
    // event handling and drawing.
    if (m_inIdle)
        return;
    m_inIdle = true;
    remember(); // a timer or event may drop the editor's reference
    // The order matters: events, timers, dialogs and the tooltip may all mark areas dirty, and the
    // redraw at the end paints them in the same pass.
    if (m_window != nullptr)
        m_window->processEvents(*this);
    m_timers.runDue();
    pollDialogs();
    updateTooltip();
    redrawDirty();
    m_inIdle = false;
    forget();
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect area = rect;
    // Rounded outward to whole pixels and clipped to the frame; an area left empty, e.g. wholly
    // off-frame, is ignored.
    area.makeIntegral();
    area.bound(getViewSize());
    if (area.isEmpty())
        return;
    // Merge with every overlapping rectangle until none overlaps.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (auto it = m_dirty.begin(); it != m_dirty.end(); ++it)
        {
            if (it->rectOverlap(area))
            {
                area.unite(*it);
                // erase invalidates the iterator and the grown area may now reach rectangles
                // already passed, so the scan restarts. Thus m_dirty never holds two overlapping
                // rectangles.
                m_dirty.erase(it);
                merged = true;
                break;
            }
        }
    }
    m_dirty.push_back(area);
    // A 17th separate rectangle collapses the list into one bounding box. unite ignores the empty
    // starting rectangle, so the box covers only dirty areas.
    if (m_dirty.size() > kMaxDirtyRects)
    {
        CRect bounds;
        for (const CRect& r : m_dirty)
            bounds.unite(r);
        m_dirty.assign(1, bounds);
    }
}

void CFrame::redrawDirty()
{
    // Cleared first so the last redraw region reads empty when nothing was dirty.
    m_lastRedraw.clear();
    if (m_dirty.empty())
        return;
    // The swap leaves m_dirty empty, so anything invalidated while drawing waits for the next
    // pass.
    m_lastRedraw.swap(m_dirty);
    for (const CRect& area : m_lastRedraw)
    {
        CDrawContext context(m_backBuffer, area);
        // Pixels outside every view are cleared to black, like an empty window.
        context.setFillColor(kBlackCColor);
        context.drawRect(area, kDrawFilled);
        CViewContainer::drawRect(&context, area);
        // The popup and the tooltip are drawn after the views in every area, so they stay on top
        // of whatever was repainted beneath them.
        if (m_popup != nullptr)
            m_popup->draw(context);
        drawTooltip(context);
    }
    // cairo needs a flush before the pixel data is read directly.
    cairo_surface_flush(m_backBuffer);
    if (m_window != nullptr)
    {
        platform::PixelBuffer pixels;
        pixels.data = cairo_image_surface_get_data(m_backBuffer);
        pixels.width = cairo_image_surface_get_width(m_backBuffer);
        pixels.height = cairo_image_surface_get_height(m_backBuffer);
        pixels.stride = cairo_image_surface_get_stride(m_backBuffer);
        m_window->present(pixels, m_lastRedraw);
    }
}

bool CFrame::writePng(const std::string& path)
{
    // Marks everything dirty and redraws it now. With a window open, the full frame is presented
    // there too.
    invalid();
    redrawDirty();
    if (cairo_surface_write_to_png(m_backBuffer, path.c_str()) != CAIRO_STATUS_SUCCESS)
    {
        LOG_LINE("Cannot write " << path);
        return false;
    }
    return true;
}

bool CFrame::openMenuPopup(COptionMenu* menu, const CRect& anchor)
{
    if (menu == nullptr)
        return false;
    // Closing the previous popup first lets its menu get its popupClosed.
    closeMenuPopup();
    m_popup = std::make_unique<MenuPopup>(menu, anchor, getViewSize());
    m_popupMenu = menu;
    invalidRect(m_popup->getBounds());
    return true;
}

CRect CFrame::getMenuPopupBounds() const
{
    return m_popup != nullptr ? m_popup->getBounds() : CRect{};
}

void CFrame::finishPopup()
{
    // Does nothing until the popup reports itself closed.
    if (m_popup == nullptr || !m_popup->isClosed())
        return;
    invalidRect(m_popup->getBounds());
    COptionMenu* picked = m_popup->getPickedMenu();
    const int32_t index = m_popup->getPickedIndex();
    COptionMenu* menu = m_popupMenu;
    // The popup state is cleared before the menu is told, so popupClosed may open a new popup or
    // close the frame without meeting the old one.
    m_popup.reset();
    m_popupMenu = nullptr;
    menu->popupClosed(picked, index);
}

// Callers check first that a popup is open; m_popup is dereferenced unchecked.
void CFrame::forwardToPopup(const std::function<void(MenuPopup&)>& event)
{
    // The popup may grow (a submenu opened) or shrink: redraw where it was and where it is.
    const CRect before = m_popup->getBounds();
    event(*m_popup);
    invalidRect(before);
    invalidRect(m_popup->getBounds());
    finishPopup();
}

void CFrame::closeMenuPopup()
{
    if (m_popup == nullptr)
        return;
    // Escape is fed in as a key press. finishPopup then reports to the menu only if the popup
    // reports itself closed.
    m_popup->onKeyDown({0, VKEY_ESCAPE, 0});
    finishPopup();
}

// Drops every pointer into the removed subtree: focus, hover and the popup's menu.
void CFrame::onViewRemoved(CView* view)
{
    if (m_focusView != nullptr && isInside(m_focusView, view))
    {
        CView* focus = m_focusView;
        m_focusView = nullptr;
        focus->looseFocus();
        if (m_window != nullptr)
            m_window->setKeyboardFocus(false);
    }
    // The hover view is dropped without an exited call.
    if (m_hoverView != nullptr && isInside(m_hoverView, view))
        m_hoverView = nullptr;
    if (m_popupMenu != nullptr && isInside(m_popupMenu, view))
        closeMenuPopup();
}

void CFrame::onViewHidden(CView* view)
{
    // Unlike removal, hiding leaves the hover view in place.
    if (m_focusView != nullptr && isInside(m_focusView, view))
        setFocusView(nullptr);
    if (m_popupMenu != nullptr && isInside(m_popupMenu, view))
        closeMenuPopup();
}

void CFrame::setFileDropTarget(IFileDropTarget* target)
{
    if (target == m_dropTarget)
        return;
    // The old target hears that the drag left only if one was hovering over it.
    if (m_dropTarget != nullptr && m_dragHovering)
        m_dropTarget->onFileDragLeave();
    m_dragHovering = false;
    m_dropTarget = target;
}

bool CFrame::onPlatformFileDragOver(CPoint where)
{
    // A modal menu takes no files.
    if (m_dropTarget == nullptr || m_popup != nullptr)
        return false;
    // Recorded so a later leave, drop or target change tells the target to clear its marking.
    m_dragHovering = true;
    return m_dropTarget->onFileDragOver(where);
}

void CFrame::onPlatformFileDragLeave()
{
    if (m_dropTarget != nullptr && m_dragHovering)
        m_dropTarget->onFileDragLeave();
    m_dragHovering = false;
}

bool CFrame::onPlatformFileDrop(CPoint where, const std::vector<std::string>& paths)
{
    // The hover marking is cleared before the drop is offered, even when the drop is refused. An
    // empty path list is refused.
    onPlatformFileDragLeave();
    if (m_dropTarget == nullptr || m_popup != nullptr || paths.empty())
        return false;
    remember();
    const bool taken = m_dropTarget->onFileDrop(where, paths);
    forget();
    return taken;
}

void CFrame::onPlatformMouseDown(CPoint where, CButtonState buttons)
{
    // Any press restarts the tooltip delay and hides a shown tooltip.
    m_mouseStill = platform::monotonicMilliseconds();
    if (!m_tooltipText.empty())
    {
        invalidRect(m_tooltipRect);
        m_tooltipText.clear();
    }
    if (m_popup != nullptr)
        return forwardToPopup([&](MenuPopup& popup) { popup.onMouseDown(where); });
    const uint64_t now = platform::monotonicMilliseconds();
    uint32_t state = buttons;
    // E.g. presses at 1000 ms at (10,10) and 1300 ms at (12,13) make a double click. Resetting the
    // time to 0 makes a third press at 1500 ms a single click. The far-off starting point keeps a
    // very first press from ever matching.
    if (now - m_lastDownTime <= kDoubleClickMilliseconds &&
        std::abs(where.x - m_lastDownPoint.x) <= kDoubleClickDistance &&
        std::abs(where.y - m_lastDownPoint.y) <= kDoubleClickDistance)
    {
        state |= kDoubleClick;
        m_lastDownTime = 0; // a third click starts anew
    }
    else
    {
        m_lastDownTime = now;
    }
    m_lastDownPoint = where;
    // A click outside the focused view ends its editing.
    if (m_focusView != nullptr)
    {
        // The press is tested in the focused view's coordinates; outside its rectangle the focus
        // is cleared before the view tree sees the press.
        CPoint local = where;
        m_focusView->frameToLocal(local);
        if (!m_focusView->getViewSize().pointInside(local))
            setFocusView(nullptr);
    }
    remember();
    // Tooltips stay suppressed until the button is released.
    m_mouseDown = true;
    CViewContainer::onMouseDown(where, CButtonState(state));
    forget();
}

void CFrame::onPlatformMouseMoved(CPoint where, CButtonState buttons)
{
    // Only real movement restarts the tooltip delay; repeated events at the same point keep it
    // counting.
    if (where != m_mousePoint)
    {
        m_mousePoint = where;
        m_mouseStill = platform::monotonicMilliseconds();
        if (!m_tooltipText.empty())
        {
            invalidRect(m_tooltipRect);
            m_tooltipText.clear();
        }
    }
    if (m_popup != nullptr)
        return forwardToPopup([&](MenuPopup& popup) { popup.onMouseMoved(where); });
    // Hover changes only while no button is held, so a drag keeps the view where it started as the
    // hover view.
    if (buttons.getButtonState() == 0)
    {
        CView* hover = hoveredView(where);
        if (hover != m_hoverView)
        {
            if (m_hoverView != nullptr)
                m_hoverView->callMouseListenerEnteredExited(false);
            m_hoverView = hover;
            if (m_hoverView != nullptr)
                m_hoverView->callMouseListenerEnteredExited(true);
        }
    }
    remember();
    CViewContainer::onMouseMoved(where, buttons);
    forget();
}

void CFrame::onPlatformMouseUp(CPoint where, CButtonState buttons)
{
    // Cleared even when the popup takes the release, so tooltips come back afterwards.
    m_mouseDown = false;
    if (m_popup != nullptr)
        return forwardToPopup([&](MenuPopup& popup) { popup.onMouseUp(where); });
    remember();
    CViewContainer::onMouseUp(where, buttons);
    forget();
}

void CFrame::onPlatformMouseWheel(CPoint where, CMouseWheelAxis axis, float distance, CButtonState buttons)
{
    if (m_popup != nullptr)
        return forwardToPopup([&](MenuPopup& popup) { popup.onWheel(where, distance); });
    remember();
    CViewContainer::onWheel(where, axis, distance, buttons);
    forget();
}

void CFrame::onPlatformMouseExited()
{
    if (m_hoverView != nullptr)
        m_hoverView->callMouseListenerEnteredExited(false);
    m_hoverView = nullptr;
    // A negative x tells updateTooltip the pointer is outside the window.
    m_mousePoint = {-1, -1};
}

bool CFrame::onPlatformKeyDown(VstKeyCode key)
{
    // True only when handled, so unused keys can go on to the host.
    return onKeyDown(key) != kKeyNotHandled;
}

bool CFrame::onPlatformKeyUp(VstKeyCode key)
{
    return onKeyUp(key) != kKeyNotHandled;
}

void CFrame::onPlatformExpose(CRect area)
{
    invalidRect(area);
}

void CFrame::onPlatformFocusLost()
{
    // The window lost the keyboard (the user clicked into the host): editing ends.
    if (m_focusView != nullptr && m_focusView->wantsFocus())
        setFocusView(nullptr);
}

int32_t CFrame::onKeyDown(VstKeyCode& key)
{
    // The popup is modal: it takes every key, which is reported as handled.
    if (m_popup != nullptr)
    {
        forwardToPopup([&](MenuPopup& popup) { popup.onKeyDown(key); });
        return 1;
    }
    if (m_focusView != nullptr)
    {
        const int32_t result = m_focusView->onKeyDown(key);
        if (result != kKeyNotHandled)
            return result;
    }
    // The hook sees a key only when no view handled it.
    if (m_keyboardHook != nullptr && m_keyboardHook->onFrameKeyDown(key))
        return 1;
    return kKeyNotHandled;
}

int32_t CFrame::onKeyUp(VstKeyCode& key)
{
    // Key releases are swallowed while the popup is open and never reach the hook.
    if (m_popup != nullptr)
        return 1;
    if (m_focusView != nullptr)
        return m_focusView->onKeyUp(key);
    return kKeyNotHandled;
}

CView* CFrame::hoveredView(const CPoint& where) const
{
    return getViewAt(where, true);
}

void CFrame::updateTooltip()
{
    // Nothing is shown while disabled, during a press or a menu, while a tooltip already shows, or
    // with the pointer outside.
    if (!m_tooltipsEnabled || m_mouseDown || m_popup != nullptr || !m_tooltipText.empty() ||
        m_mousePoint.x < 0)
        return;
    if (platform::monotonicMilliseconds() - m_mouseStill < m_tooltipDelay)
        return;
    std::string text;
    // The hovered view or its nearest ancestor with a non-empty text supplies the tooltip.
    for (CView* view = hoveredView(m_mousePoint); view != nullptr && text.empty();
         view = view->getParentView())
        text = view->getTooltipText();
    if (text.empty())
        return;
    m_tooltipText = text;
    const CFontDesc font("DejaVu Sans", 12);
    const double width = measureStringWidth(font, text) + 12;
    const double height = 22;
    double x = m_mousePoint.x + 12;
    double y = m_mousePoint.y + 20;
    // E.g. a pointer at (390,290) in a 400 × 300 frame with an 80-pixel text gives width 92. x =
    // 402 is clamped to 308. y = 310 would overflow, so the box goes above the pointer at y = 264.
    x = std::max(0.0, std::min(x, getWidth() - width));
    if (y + height > getHeight())
        y = m_mousePoint.y - height - 4;
    m_tooltipRect = CRect{x, y, x + width, y + height}.makeIntegral();
    invalidRect(m_tooltipRect);
}

void CFrame::drawTooltip(CDrawContext& context)
{
    if (m_tooltipText.empty())
        return;
    const CFontDesc font("DejaVu Sans", 12);
    // Pale yellow fill with a grey one-pixel border; the text is centred in the box.
    context.setFillColor({255, 255, 225, 255});
    context.drawRect(m_tooltipRect, kDrawFilled);
    context.setFrameColor({90, 90, 90, 255});
    context.setLineWidth(1);
    context.drawRect(m_tooltipRect, kDrawStroked);
    context.setFont(&font);
    context.setFontColor(kBlackCColor);
    context.drawString(m_tooltipText, m_tooltipRect, kCenterText);
}

} // namespace VSTGUI
