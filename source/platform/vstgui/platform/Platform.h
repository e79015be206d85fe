#pragma once
// The one seam between the toolkit and the operating system. Everything the kit needs from the
// platform is here and in Dialogs.h: the window it presents its pixels in and gets events from,
// the monotonic clock that drives timers, and the dialogs, message boxes and address opener.
// The X11 backend (x11/, with the helper-process dialogs of posix/) and the offscreen backend
// (offscreen/) implement the window; a Windows backend replaces only the files behind these
// headers. The seam knows no drawing library: the toolkit draws, the window only copies pixels.

#include "platform/vstgui/Geometry.h"
#include "platform/vstgui/Keys.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace VSTGUI::platform
{

// A window-sized picture as the toolkit draws it: rows of 32-bit pixels in the machine's byte
// order, each 0xAARRGGBB with the colour premultiplied by alpha, stride bytes from one row to
// the next.
struct PixelBuffer
{
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// What a window reports; points are in window pixels.
class IWindowEvents
{
public:
    virtual ~IWindowEvents() = default;
    virtual void onPlatformMouseDown(CPoint where, CButtonState buttons) = 0;
    virtual void onPlatformMouseMoved(CPoint where, CButtonState buttons) = 0;
    virtual void onPlatformMouseUp(CPoint where, CButtonState buttons) = 0;
    virtual void onPlatformMouseWheel(CPoint where, CMouseWheelAxis axis, float distance,
                                      CButtonState buttons) = 0;
    virtual void onPlatformMouseExited() = 0;
    virtual bool onPlatformKeyDown(VstKeyCode key) = 0;
    virtual bool onPlatformKeyUp(VstKeyCode key) = 0;
    // Part of the window was uncovered and needs its pixels again.
    virtual void onPlatformExpose(CRect area) = 0;
    virtual void onPlatformFocusLost() = 0;
    // Files from another program hover over the window at where; true when a drop there would
    // be taken (the source shows that to the user).
    virtual bool onPlatformFileDragOver(CPoint /*where*/) { return false; }
    // The hovering files left the window, or their drag ended.
    virtual void onPlatformFileDragLeave() {}
    // Files were dropped at where, in the source's order; true when they were taken.
    virtual bool onPlatformFileDrop(CPoint /*where*/, const std::vector<std::string>& /*paths*/)
    {
        return false;
    }
};

class IPlatformWindow
{
public:
    virtual ~IPlatformWindow() = default;
    // Resizes the window itself (the host's windows are the editor binding's business).
    virtual bool setSize(int width, int height) = 0;
    // Hands every pending event to events without waiting.
    virtual void processEvents(IWindowEvents& events) = 0;
    // Copies the given rectangles (window pixels, inside the buffer) of the back buffer to the
    // screen.
    virtual void present(const PixelBuffer& backBuffer, std::span<const CRect> rects) = 0;
    // Takes the keyboard focus (wanted) or gives it back to the host.
    virtual void setKeyboardFocus(bool wanted) = 0;
    // The window's native handle (an X11 window id), for dialogs that attach to it.
    virtual uint64_t getNativeHandle() const = 0;
    // False once the connection to the display broke; the window then does nothing.
    virtual bool isAlive() const = 0;
};

// A child window of parent (a native window handle); null (and one log line) when the parent
// cannot be used.
std::unique_ptr<IPlatformWindow> createNativeWindow(void* parent, int width, int height);
// A window that only keeps the back buffer: for tests and screenshots.
std::unique_ptr<IPlatformWindow> createOffscreenWindow(int width, int height);

// Milliseconds on a clock that never goes back. Tests replace it with setClock (null restores).
using Clock = uint64_t (*)();
uint64_t monotonicMilliseconds();
void setClock(Clock clock);

} // namespace VSTGUI::platform
