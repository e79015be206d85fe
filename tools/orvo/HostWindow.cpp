/*
 * Opens a plain X window through XCB, gives it the window manager's properties (close protocol,
 * class, process id, fixed size) and reads the keyboard mapping once, so later key codes can be
 * turned into letters. Each public call after create first checks isAlive and does nothing on a
 * broken connection. processEvents drains the queue without blocking and passes each event to
 * dispatch. dispatch folds auto-repeat away, offers Control letters as shortcuts before they count
 * as keys, and turns focus loss and the close request into callbacks.
 */
#include "HostWindow.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace orvo
{
namespace
{
// Waits for the server's reply; a failed request gives XCB_ATOM_NONE. XCB allocates the reply with
// malloc, so free releases it.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// WM_NORMAL_HINTS as the ICCCM lays it out: flags, then 17 numbers.
constexpr uint32_t kMinSizeFlag = 1u << 4;
constexpr uint32_t kMaxSizeFlag = 1u << 5;
} // namespace

std::unique_ptr<HostWindow> HostWindow::create(int width, int height, std::string& error)
{
    // On an early return the unique_ptr destroys the half-made window, and its destructor still
    // disconnects, because xcb_connect returns a connection object even when connecting fails.
    std::unique_ptr<HostWindow> window(new HostWindow);
    int screenNumber = 0;
    window->m_connection = xcb_connect(nullptr, &screenNumber);
    xcb_connection_t* connection = window->m_connection;
    if (xcb_connection_has_error(connection) != 0)
    {
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot open the X display ") +
                (display != nullptr ? display : "(DISPLAY is not set)") +
                "; --headless plays without a window";
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect filled screenNumber from the display name; this steps the screen list forward to
    // that screen.
    for (int i = 0; i < screenNumber && screens.rem != 0; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    if (screen == nullptr)
    {
        error = "the X display has no screen";
        return nullptr;
    }
    // X refuses windows with a side of zero, so each side is at least 1 pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
    window->m_window = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                          XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The values follow the order of their mask bits: background pixel first, then the event mask.
    const uint32_t values[] = {screen->black_pixel, mask};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window->m_window, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    window->m_protocolsAtom = internAtom(connection, "WM_PROTOCOLS");
    window->m_deleteAtom = internAtom(connection, "WM_DELETE_WINDOW");
    window->m_utf8Atom = internAtom(connection, "UTF8_STRING");
    window->m_netNameAtom = internAtom(connection, "_NET_WM_NAME");
    // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes the window manager send a client message on
    // close, which dispatch turns into onCloseRequested.
    const xcb_atom_t protocols[] = {window->m_deleteAtom};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window->m_window, window->m_protocolsAtom,
                        XCB_ATOM_ATOM, 32, 1, protocols);
    // Instance and class: desktops match the window to orvo.desktop (StartupWMClass) by these.
    static const char kClass[] = "orvo\0Orvo";
    // sizeof counts both terminating zeros, 10 bytes, because WM_CLASS holds two zero-terminated
    // strings.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window->m_window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window->m_window,
                        internAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    window->setFixedSize(width, height);
    // The keyboard mapping, for the letters of shortcuts.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Reads the symbols of every key code from min to max. A failed request leaves m_keysyms empty
    // and m_keysymsPerKeycode at 0, and keysymOf then answers 0.
    const uint8_t first = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    if (xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first, count), nullptr))
    {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        window->m_keysyms.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(mapping));
        window->m_firstKeycode = first;
        window->m_keysymsPerKeycode = mapping->keysyms_per_keycode;
        std::free(mapping);
    }
    xcb_flush(connection);
    return window;
}

HostWindow::~HostWindow()
{
    if (m_connection != nullptr)
    {
        // The window is destroyed only while the connection works; disconnecting frees the
        // connection either way.
        if (m_window != 0 && isAlive())
        {
            xcb_destroy_window(m_connection, m_window);
            xcb_flush(m_connection);
        }
        xcb_disconnect(m_connection);
    }
}

bool HostWindow::isAlive() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

void HostWindow::setFixedSize(int width, int height)
{
    // The editor has its own resize handle; the window follows it, not the window frame.
    uint32_t hints[18] = {};
    // Words 5 to 8 hold the minimum width and height, then the maximum width and height. With both
    // flags set and the values equal, the size is fixed; every other field stays zero.
    hints[0] = kMinSizeFlag | kMaxSizeFlag;
    hints[5] = hints[7] = static_cast<uint32_t>(width);
    hints[6] = hints[8] = static_cast<uint32_t>(height);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void HostWindow::setTitle(const std::string& title)
{
    if (!isAlive())
        return;
    const auto length = static_cast<uint32_t>(title.size());
    // The same bytes go to WM_NAME, typed STRING, and to _NET_WM_NAME, typed UTF8_STRING.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        length, title.data());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_netNameAtom, m_utf8Atom, 8, length,
                        title.data());
    xcb_flush(m_connection);
}

bool HostWindow::resize(int width, int height)
{
    if (!isAlive() || width <= 0 || height <= 0)
        return false;
    // The hints change before the window does, so the fixed minimum and maximum already admit the
    // new size.
    setFixedSize(width, height);
    const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_connection);
    return true;
}

void HostWindow::show()
{
    if (!isAlive())
        return;
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void HostWindow::processEvents(IHostWindowEvents& events)
{
    if (!isAlive())
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        dispatch(event, events);
}

uint32_t HostWindow::keysymOf(uint8_t keycode) const
{
    // Only the first symbol of each key's row is used, the one without modifiers. Example: first
    // key code 8, 7 symbols per code; key code 38 reads index (38 - 8) * 7 = 210.
    if (keycode < m_firstKeycode || m_keysymsPerKeycode == 0)
        return 0;
    const size_t index = static_cast<size_t>(keycode - m_firstKeycode) * m_keysymsPerKeycode;
    return index < m_keysyms.size() ? m_keysyms[index] : 0;
}

bool HostWindow::offerShortcut(const xcb_key_press_event_t& key, IHostWindowEvents& events) const
{
    // Keys the editor handed on (sent events) were offered to it already.
    if ((key.response_type & 0x80) != 0 || (key.state & XCB_MOD_MASK_CONTROL) == 0)
        return false;
    uint32_t symbol = keysymOf(key.detail);
    // Latin letter keysyms equal their ASCII codes, so an upper-case symbol folds to lower case
    // and anything outside a..z is refused; Shift is reported separately.
    if (symbol >= 'A' && symbol <= 'Z')
        symbol += 'a' - 'A';
    if (symbol < 'a' || symbol > 'z')
        return false;
    return events.onShortcut(static_cast<char>(symbol), (key.state & XCB_MOD_MASK_SHIFT) != 0);
}

void HostWindow::dispatch(xcb_generic_event_t* event, IHostWindowEvents& events)
{
    // Masking off the sent-event bit lets keys handed on by the editor be handled like real ones.
    switch (event->response_type & 0x7F)
    {
    case XCB_KEY_PRESS:
    {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (!offerShortcut(*key, events))
            events.onKey(key->detail, true);
        break;
    }
    case XCB_KEY_RELEASE:
    {
        const auto* key = reinterpret_cast<const xcb_key_release_event_t*>(event);
        // Auto-repeat comes as a release and a press with the same time: the key is still held.
        xcb_generic_event_t* next = xcb_poll_for_queued_event(m_connection);
        const auto* again = reinterpret_cast<const xcb_key_press_event_t*>(next);
        if (next != nullptr && (next->response_type & 0x7F) == XCB_KEY_PRESS &&
            again->detail == key->detail && again->time == key->time)
        {
            // Both halves of the repeat are dropped: the release is not reported and the press is
            // freed, so the key stays down and no new press is sent.
            std::free(next);
            break;
        }
        events.onKey(key->detail, false);
        // Any other next event is dispatched right after the release; this keeps the order and
        // frees that event.
        if (next != nullptr)
            dispatch(next, events);
        break;
    }
    case XCB_FOCUS_OUT:
    {
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        // Focus that moves into a child window (NotifyInferior) or shifts because of a keyboard
        // grab is not counted as lost.
        if (focus->detail != XCB_NOTIFY_DETAIL_INFERIOR && focus->mode != XCB_NOTIFY_MODE_GRAB &&
            focus->mode != XCB_NOTIFY_MODE_UNGRAB)
            events.onFocusLost();
        break;
    }
    case XCB_CLIENT_MESSAGE:
    {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == m_protocolsAtom && message->data.data32[0] == m_deleteAtom)
            events.onCloseRequested();
        break;
    }
    default:
        break;
    }
    // Every event that reaches dispatch is freed here, including one handed on from the key
    // release case.
    std::free(event);
}

} // namespace orvo
