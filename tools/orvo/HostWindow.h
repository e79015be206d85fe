#pragma once
// orvo's top-level X11 window: the parent the editor opens in, titled with the current
// program, sized to the editor (and resized when the editor asks). It reports the keys that
// reach it (the editor hands on the keys it does not use), the loss of the keyboard focus and
// the window manager's request to close. A letter typed with Control straight into this window
// (the pointer elsewhere while it has the focus), not handed on by the editor, is offered as a
// shortcut first, as a host offers keys to its plug-in's editor.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace orvo
{

class IHostWindowEvents
{
public:
    virtual ~IHostWindowEvents() = default;
    virtual void onKey(uint8_t keycode, bool pressed) = 0;
    // A letter a..z pressed with Control (and perhaps Shift); true when it was used, and then it
    // is no key of onKey.
    virtual bool onShortcut(char letter, bool shift) = 0;
    virtual void onFocusLost() = 0;
    virtual void onCloseRequested() = 0;
};

class HostWindow
{
public:
    // Null and a message in error when there is no X display.
    static std::unique_ptr<HostWindow> create(int width, int height, std::string& error);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    uint32_t id() const { return m_window; }
    void setTitle(const std::string& title);
    bool resize(int width, int height);
    // Shows the window (after the editor is in it, so it appears whole).
    void show();
    // Hands every pending event to events without waiting.
    void processEvents(IHostWindowEvents& events);
    // False once the connection to the display broke.
    bool isAlive() const;

private:
    HostWindow() = default;
    void setFixedSize(int width, int height);
    // Hands one event on and frees it.
    void dispatch(xcb_generic_event_t* event, IHostWindowEvents& events);
    // The unshifted symbol of a key code (0 for none), from the keyboard mapping read at start.
    uint32_t keysymOf(uint8_t keycode) const;
    // A key press typed into this window with Control: offered as a shortcut; true when used.
    bool offerShortcut(const xcb_key_press_event_t& key, IHostWindowEvents& events) const;

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_protocolsAtom = 0;
    uint32_t m_deleteAtom = 0;
    uint32_t m_utf8Atom = 0;
    uint32_t m_netNameAtom = 0;
    std::vector<uint32_t> m_keysyms; // per key code from m_firstKeycode, m_keysymsPerKeycode each
    uint8_t m_firstKeycode = 0;
    uint8_t m_keysymsPerKeycode = 0;
};

} // namespace orvo
