#pragma once
// The root of the view tree, shown in a platform window inside the host's window. The frame's
// view size is the window size in pixels; its transform (setZoom) scales the design coordinates
// of all views to it. Changes mark rectangles dirty; idle() drains the window's events, runs due
// timers, redraws the dirty rectangles into a back buffer and copies them to the window once.
//
// Threads: the whole toolkit runs on the one thread that calls the editor's operations (open,
// idle, close, keys). Nothing else may touch a view, bitmap, timer or frame.

#include "platform/vstgui/Timer.h"
#include "platform/vstgui/ViewContainer.h"
#include "platform/vstgui/platform/Dialogs.h"
#include "platform/vstgui/platform/Platform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{

class CFrame;
class COptionMenu;
class MenuPopup;

// What the frame needs from the editor that owns it: edit gestures for the host, the knob mode
// and the host's consent to a new size.
class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual void beginEdit(int32_t) {}
    virtual void endEdit(int32_t) {}
    virtual int32_t getKnobMode() const { return 2; }
    // Asked before the frame changes size; false refuses the new size.
    virtual bool beforeSizeChange(const CRect&, const CRect&) { return true; }
    virtual CFrame* getFrame() const { return m_frame; }

protected:
    CFrame* m_frame = nullptr;
};

// Receives files dragged onto the window from other programs. Points are window pixels, as for
// the mouse (a view's frameToLocal turns them into its own coordinates).
class IFileDropTarget
{
public:
    virtual ~IFileDropTarget() = default;
    // Files hover at where; true when a drop there would be taken. The target shows where.
    virtual bool onFileDragOver(CPoint where) = 0;
    // The files left the window, were dropped or the drag was given up: the target's marking goes.
    virtual void onFileDragLeave() = 0;
    // The files dropped at where, in the source's order; true when taken.
    virtual bool onFileDrop(CPoint where, const std::vector<std::string>& paths) = 0;
};

// Sees the keys no view took (none focused, or the focused one passed): the editor's own
// shortcuts. True when the key was used; otherwise it goes on to the host's window.
class IKeyboardHook
{
public:
    virtual ~IKeyboardHook() = default;
    virtual bool onFrameKeyDown(const VstKeyCode& key) = 0;
};

enum class PlatformType
{
    kX11EmbedWindowID, // the parent is an X11 window id
    kDefaultNative = kX11EmbedWindowID,
    kOffscreen, // no screen: tests and screenshots
};

class CFrame : public CViewContainer, public platform::IWindowEvents
{
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // Creates the platform window (a child of parent, or offscreen); false when that fails.
    bool open(void* parent, PlatformType type = PlatformType::kDefaultNative);
    // Closes the platform window; the views stay until the frame is forgotten.
    void close();
    bool isOpen() const { return m_window != nullptr; }
    platform::IPlatformWindow* getPlatformWindow() const { return m_window.get(); }
    VSTGUIEditorInterface* getEditor() const { return m_editor; }
    int32_t getKnobMode() const;

    // Resizes the window (after asking the editor); false, and no change, when refused.
    bool setSize(double width, double height);
    // Scales the design: the size becomes the current size / old zoom × zoom (rounded) with a
    // scaling transform of zoom. A refused size restores the previous transform and size.
    bool setZoom(double zoom);
    double getZoom() const;

    void setFocusView(CView* view);
    CView* getFocusView() const { return m_focusView; }
    void enableTooltips(bool state, uint32_t delayMilliseconds = 1000);
    // The one receiver of dropped files (null: the window takes none). Not owned.
    void setFileDropTarget(IFileDropTarget* target);
    IFileDropTarget* getFileDropTarget() const { return m_dropTarget; }
    // The one receiver of keys no view took (null: none). Not owned.
    void setKeyboardHook(IKeyboardHook* hook) { m_keyboardHook = hook; }

    // The editor's idle work; safe to call at any rate, does nothing when re-entered.
    void idle();
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;

    // --- Drawing ------------------------------------------------------------------------------
    void invalidRect(const CRect& rect) override;
    // Draws every dirty rectangle into the back buffer and hands them to the window.
    void redrawDirty();
    // The window-sized ARGB image the frame draws into.
    cairo_surface_t* getBackBuffer() const { return m_backBuffer; }
    // Redraws everything and writes the back buffer as PNG; false when writing fails.
    bool writePng(const std::string& path);
    // The window rectangles drawn by the last redraw (empty when nothing was dirty).
    const std::vector<CRect>& getLastRedrawRegion() const { return m_lastRedraw; }
    bool hasDirtyRegion() const { return !m_dirty.empty(); }

    // --- Menus ----------------------------------------------------------------------------------
    bool openMenuPopup(COptionMenu* menu, const CRect& anchor);
    void closeMenuPopup();
    bool isMenuPopupOpen() const { return m_popup != nullptr; }
    // Window area of the open popup (empty when closed).
    CRect getMenuPopupBounds() const;

    // --- Dialogs ---------------------------------------------------------------------------------
    // Polls the dialog from idle until it finished; closing the frame ends it.
    void addPendingDialog(std::unique_ptr<platform::PendingDialog> dialog);
    size_t getPendingDialogCount() const { return m_dialogs.size(); }
    // Opens an http or https address in the desktop's browser; false when refused or when it
    // cannot be started. The opener is watched from this frame's idle work.
    bool openAddress(const std::string& address);

    // --- Timers -----------------------------------------------------------------------------------
    // The timers of this frame's editor, fired from its idle work.
    TimerList& getTimers() { return m_timers; }

    // --- Kept consistent by containers and views ----------------------------------------------
    void onViewRemoved(CView* view);
    void onViewHidden(CView* view);

    // --- Window events (window pixels); tests call these directly ------------------------------
    void onPlatformMouseDown(CPoint where, CButtonState buttons) override;
    void onPlatformMouseMoved(CPoint where, CButtonState buttons) override;
    void onPlatformMouseUp(CPoint where, CButtonState buttons) override;
    void onPlatformMouseWheel(CPoint where, CMouseWheelAxis axis, float distance,
                              CButtonState buttons) override;
    void onPlatformMouseExited() override;
    bool onPlatformKeyDown(VstKeyCode key) override;
    bool onPlatformKeyUp(VstKeyCode key) override;
    void onPlatformExpose(CRect area) override;
    void onPlatformFocusLost() override;
    bool onPlatformFileDragOver(CPoint where) override;
    void onPlatformFileDragLeave() override;
    bool onPlatformFileDrop(CPoint where, const std::vector<std::string>& paths) override;

private:
    void resizeBackBuffer();
    void pollDialogs();
    void finishPopup();
    void forwardToPopup(const std::function<void(MenuPopup&)>& event);
    void updateTooltip();
    void drawTooltip(CDrawContext& context);
    bool isInside(const CView* view, const CView* ancestor) const;
    CView* hoveredView(const CPoint& where) const;

    VSTGUIEditorInterface* m_editor;
    std::unique_ptr<platform::IPlatformWindow> m_window;
    std::vector<std::unique_ptr<platform::PendingDialog>> m_dialogs;
    std::unique_ptr<platform::AddressOpener> m_addressOpener;
    TimerList m_timers;
    cairo_surface_t* m_backBuffer = nullptr;
    std::vector<CRect> m_dirty;
    std::vector<CRect> m_lastRedraw;
    CView* m_focusView = nullptr;
    std::unique_ptr<MenuPopup> m_popup;
    COptionMenu* m_popupMenu = nullptr;
    bool m_inIdle = false;
    bool m_mouseDown = false;
    IFileDropTarget* m_dropTarget = nullptr;
    IKeyboardHook* m_keyboardHook = nullptr;
    bool m_dragHovering = false;

    // Double clicks: a second press close in time and place.
    uint64_t m_lastDownTime = 0;
    CPoint m_lastDownPoint{-1000, -1000};

    // Tooltips.
    bool m_tooltipsEnabled = false;
    uint32_t m_tooltipDelay = 1000;
    CPoint m_mousePoint{-1, -1};
    uint64_t m_mouseStill = 0;
    CView* m_hoverView = nullptr;
    std::string m_tooltipText;
    CRect m_tooltipRect;
};

} // namespace VSTGUI
