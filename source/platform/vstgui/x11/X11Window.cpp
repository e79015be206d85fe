// The X11 window of an open editor: our own XCB connection (the host's Display is never used; Xlib
// would end the host's process on an error, XCB reports errors as events), one child window of
// the host's window, drawn with cairo-xcb from the frame's back buffer. Nothing happens between
// idle calls: processEvents drains the queue without waiting. Keys are translated with
// xkbcommon, so the window also understands synthetic key events; keys the editor does not use
// go on to the host's window. Files dragged from other programs arrive through the XDND
// protocol (version 5, as the drop target): the window announces itself XdndAware, answers each
// position with whether the frame would take the files there, and on a drop fetches the
// "text/uri-list" selection and hands the local paths to the frame.

#include "platform/vstgui/platform/Platform.h"

#include "base/log.h"
#include "platform/vstgui/platform/UriList.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI::platform
{
namespace
{
xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id)
{
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem != 0;
         xcb_depth_next(&depth))
    {
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
             xcb_visualtype_next(&visual))
        {
            if (visual.data->visual_id == id)
                return visual.data;
        }
    }
    return nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The atoms of the drag-and-drop protocol, interned once per connection.
struct DndAtoms
{
    xcb_atom_t aware = XCB_ATOM_NONE;
    xcb_atom_t enter = XCB_ATOM_NONE;
    xcb_atom_t position = XCB_ATOM_NONE;
    xcb_atom_t status = XCB_ATOM_NONE;
    xcb_atom_t leave = XCB_ATOM_NONE;
    xcb_atom_t drop = XCB_ATOM_NONE;
    xcb_atom_t finished = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t typeList = XCB_ATOM_NONE;
    xcb_atom_t actionCopy = XCB_ATOM_NONE;
    xcb_atom_t uriList = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE; // where the dropped list is delivered to us
};

// The protocol version we speak; sources of versions 3 to 5 are answered.
constexpr uint32_t kDndVersion = 5;
// The longest file list taken in one drop (bytes).
constexpr uint32_t kMaxUriListBytes = 1u << 20;

uint32_t buttonsFromState(uint16_t state)
{
    uint32_t buttons = 0;
    if ((state & XCB_BUTTON_MASK_1) != 0)
        buttons |= kLButton;
    if ((state & XCB_BUTTON_MASK_2) != 0)
        buttons |= kMButton;
    if ((state & XCB_BUTTON_MASK_3) != 0)
        buttons |= kRButton;
    if ((state & XCB_MOD_MASK_SHIFT) != 0)
        buttons |= kShift;
    if ((state & XCB_MOD_MASK_CONTROL) != 0)
        buttons |= kControl;
    if ((state & XCB_MOD_MASK_1) != 0)
        buttons |= kAlt;
    return buttons;
}

uint32_t buttonBit(xcb_button_t button)
{
    switch (button)
    {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    default:
        return 0;
    }
}

uint8_t modifiersFromState(uint16_t state)
{
    uint8_t modifiers = 0;
    if ((state & XCB_MOD_MASK_SHIFT) != 0)
        modifiers |= MODIFIER_SHIFT;
    if ((state & XCB_MOD_MASK_1) != 0)
        modifiers |= MODIFIER_ALTERNATE;
    if ((state & XCB_MOD_MASK_CONTROL) != 0)
        modifiers |= MODIFIER_COMMAND;
    return modifiers;
}

uint8_t virtualKey(xkb_keysym_t sym)
{
    switch (sym)
    {
    case XKB_KEY_BackSpace:
        return VKEY_BACK;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
        return VKEY_TAB;
    case XKB_KEY_Return:
        return VKEY_RETURN;
    case XKB_KEY_KP_Enter:
        return VKEY_ENTER;
    case XKB_KEY_Escape:
        return VKEY_ESCAPE;
    case XKB_KEY_space:
        return VKEY_SPACE;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        return VKEY_END;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        return VKEY_HOME;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        return VKEY_LEFT;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        return VKEY_UP;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        return VKEY_RIGHT;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        return VKEY_DOWN;
    case XKB_KEY_Page_Up:
        return VKEY_PAGEUP;
    case XKB_KEY_Page_Down:
        return VKEY_PAGEDOWN;
    case XKB_KEY_Insert:
        return VKEY_INSERT;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
        return VKEY_DELETE;
    default:
        return 0;
    }
}

class X11Window final : public IPlatformWindow
{
public:
    static std::unique_ptr<IPlatformWindow> create(void* parent, int width, int height);
    ~X11Window() override;

    bool setSize(int width, int height) override;
    void processEvents(IWindowEvents& events) override;
    void present(const PixelBuffer& backBuffer, std::span<const CRect> rects) override;
    void setKeyboardFocus(bool wanted) override;
    uint64_t getNativeHandle() const override { return m_window; }
    bool isAlive() const override { return xcb_connection_has_error(m_connection) == 0; }

private:
    X11Window() = default;
    void dispatch(const xcb_generic_event_t* event, IWindowEvents& events);
    std::optional<VstKeyCode> translateKey(const xcb_key_press_event_t* event);
    bool setUpKeyboard();
    void forwardKey(const xcb_key_press_event_t& key);
    void internDndAtoms();
    void onClientMessage(const xcb_client_message_event_t& message, IWindowEvents& events);
    void onSelectionNotify(const xcb_selection_notify_event_t& notify, IWindowEvents& events);
    bool offersFiles(const xcb_client_message_event_t& enter);
    void sendDnd(xcb_window_t source, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_parent = 0;
    xcb_window_t m_window = 0;
    cairo_surface_t* m_surface = nullptr;
    xkb_context* m_xkbContext = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_keyState = nullptr;
    bool m_wantsFocus = false;
    bool m_errorReported = false;

    // A drag that entered the window: its source, whether it carries files, the last answer.
    struct Drag
    {
        xcb_window_t source = 0;
        bool files = false;
        bool accepted = false;
        CPoint where;
    };
    xcb_window_t m_root = 0;
    DndAtoms m_dnd;
    std::optional<Drag> m_drag;
    // A drop whose file list was asked for and has not arrived yet.
    std::optional<Drag> m_drop;
};

std::unique_ptr<IPlatformWindow> X11Window::create(void* parent, int width, int height)
{
    if (parent == nullptr)
    {
        LOG_LINE("No parent window");
        return nullptr;
    }
    std::unique_ptr<X11Window> window(new X11Window);
    window->m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(window->m_connection) != 0)
    {
        LOG_LINE("Cannot connect to the X server");
        return nullptr;
    }
    xcb_connection_t* connection = window->m_connection;
    window->m_parent = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window->m_parent), nullptr);
    if (geometry == nullptr)
    {
        LOG_LINE("The parent window " << window->m_parent << " cannot be queried");
        return nullptr;
    }
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    window->m_root = root;
    const xcb_screen_t* screen = nullptr;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem != 0;
         xcb_screen_next(&it))
    {
        if (it.data->root == root)
            screen = it.data;
    }
    xcb_visualtype_t* visual = screen != nullptr ? findVisual(screen, screen->root_visual) : nullptr;
    if (visual == nullptr)
    {
        LOG_LINE("No visual for the parent's screen");
        return nullptr;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    window->m_window = xcb_generate_id(connection);
    const uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                               XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE;
    const uint32_t values[] = {screen->black_pixel, eventMask};
    xcb_create_window(connection, screen->root_depth, window->m_window, window->m_parent, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // Hosts that embed with XEmbed read this: protocol version 0, mapped.
    const xcb_atom_t xembedInfo = internAtom(connection, "_XEMBED_INFO");
    const uint32_t info[] = {0, 1};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window->m_window, xembedInfo, xembedInfo, 32, 2,
                        info);
    window->internDndAtoms();
    if (window->m_dnd.aware != XCB_ATOM_NONE)
    {
        const uint32_t version = kDndVersion;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window->m_window, window->m_dnd.aware,
                            XCB_ATOM_ATOM, 32, 1, &version);
    }
    xcb_map_window(connection, window->m_window);
    window->m_surface = cairo_xcb_surface_create(connection, window->m_window, visual, width, height);
    window->setUpKeyboard();
    xcb_flush(connection);
    return window;
}

void X11Window::internDndAtoms()
{
    // All requests first, then the answers: one round trip for the lot.
    static constexpr const char* names[] = {
        "XdndAware",     "XdndEnter",    "XdndPosition",      "XdndStatus",   "XdndLeave",
        "XdndDrop",      "XdndFinished", "XdndSelection",     "XdndTypeList", "XdndActionCopy",
        "text/uri-list", "INCR",         "ORVO_DROPPED_FILES"};
    xcb_atom_t* targets[] = {&m_dnd.aware,    &m_dnd.enter,      &m_dnd.position, &m_dnd.status,
                             &m_dnd.leave,    &m_dnd.drop,       &m_dnd.finished, &m_dnd.selection,
                             &m_dnd.typeList, &m_dnd.actionCopy, &m_dnd.uriList,  &m_dnd.incr,
                             &m_dnd.property};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    for (size_t i = 0; i < std::size(names); ++i)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr);
        *targets[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
}

void X11Window::sendDnd(xcb_window_t source, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3,
                        uint32_t d4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = source;
    message.type = type;
    message.data.data32[0] = m_window;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    xcb_send_event(m_connection, 0, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

// Whether a drag offers a file list: up to three types in the message, more in the source's
// XdndTypeList property.
bool X11Window::offersFiles(const xcb_client_message_event_t& enter)
{
    if ((enter.data.data32[1] & 1) == 0)
    {
        return std::find(&enter.data.data32[2], &enter.data.data32[5], m_dnd.uriList) !=
               &enter.data.data32[5];
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, enter.data.data32[0], m_dnd.typeList, XCB_ATOM_ATOM, 0, 256),
        nullptr);
    bool found = false;
    if (reply != nullptr && reply->format == 32)
    {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, m_dnd.uriList) != atoms + count;
    }
    std::free(reply);
    return found;
}

void X11Window::onClientMessage(const xcb_client_message_event_t& message, IWindowEvents& events)
{
    if (message.format != 32 || message.type == XCB_ATOM_NONE)
        return;
    const xcb_window_t source = message.data.data32[0];
    if (message.type == m_dnd.enter)
    {
        const uint32_t version = message.data.data32[1] >> 24;
        if (m_drag)
            events.onPlatformFileDragLeave();
        m_drag.reset();
        if (version < 3)
            return; // too old to be answered the way it expects
        m_drag = Drag{source, offersFiles(message), false, {}};
    }
    else if (message.type == m_dnd.position)
    {
        if (!m_drag || m_drag->source != source)
            return;
        const int16_t rootX = static_cast<int16_t>(message.data.data32[2] >> 16);
        const int16_t rootY = static_cast<int16_t>(message.data.data32[2] & 0xFFFF);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_root, m_window, rootX, rootY), nullptr);
        if (place != nullptr)
            m_drag->where = {double(place->dst_x), double(place->dst_y)};
        std::free(place);
        m_drag->accepted = place != nullptr && m_drag->files && events.onPlatformFileDragOver(m_drag->where);
        // Bit 1: keep sending positions, the answer changes from entry to entry.
        sendDnd(source, m_dnd.status, (m_drag->accepted ? 1u : 0u) | 2u, 0, 0,
                m_drag->accepted ? m_dnd.actionCopy : xcb_atom_t{XCB_ATOM_NONE});
    }
    else if (message.type == m_dnd.leave)
    {
        if (!m_drag || m_drag->source != source)
            return;
        m_drag.reset();
        events.onPlatformFileDragLeave();
    }
    else if (message.type == m_dnd.drop)
    {
        if (!m_drag || m_drag->source != source)
            return;
        const Drag drag = *m_drag;
        m_drag.reset();
        if (!drag.accepted)
        {
            events.onPlatformFileDragLeave();
            sendDnd(source, m_dnd.finished, 0, XCB_ATOM_NONE, 0, 0);
            return;
        }
        // The list comes as a SelectionNotify; the drop completes there.
        m_drop = drag;
        xcb_convert_selection(m_connection, m_window, m_dnd.selection, m_dnd.uriList, m_dnd.property,
                              message.data.data32[2]);
        xcb_flush(m_connection);
    }
}

void X11Window::onSelectionNotify(const xcb_selection_notify_event_t& notify, IWindowEvents& events)
{
    if (!m_drop || notify.requestor != m_window || notify.selection != m_dnd.selection)
        return;
    const Drag drop = *m_drop;
    m_drop.reset();
    std::vector<std::string> paths;
    if (notify.property != XCB_ATOM_NONE)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 1, m_window, notify.property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxUriListBytes / 4),
                                   nullptr);
        if (reply != nullptr && reply->type != m_dnd.incr && reply->format == 8 && reply->bytes_after == 0)
        {
            const auto* text = static_cast<const char*>(xcb_get_property_value(reply));
            paths = localPathsFromUriList(
                std::string_view(text, static_cast<size_t>(xcb_get_property_value_length(reply))));
        }
        else
        {
            LOG_LINE("The dropped file list cannot be read");
        }
        std::free(reply);
    }
    const bool taken = !paths.empty() && events.onPlatformFileDrop(drop.where, paths);
    if (paths.empty())
        events.onPlatformFileDragLeave();
    sendDnd(drop.source, m_dnd.finished, taken ? 1u : 0u,
            taken ? m_dnd.actionCopy : xcb_atom_t{XCB_ATOM_NONE}, 0, 0);
}

bool X11Window::setUpKeyboard()
{
    uint16_t major = 0;
    uint16_t minor = 0;
    uint8_t baseEvent = 0;
    uint8_t baseError = 0;
    if (xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                    XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                    &major, &minor, &baseEvent, &baseError) == 0)
    {
        LOG_LINE("The X server has no keyboard extension; keys arrive only from the host");
        return false;
    }
    m_xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_connection);
    if (m_xkbContext == nullptr || device < 0)
        return false;
    m_keymap =
        xkb_x11_keymap_new_from_device(m_xkbContext, m_connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (m_keymap == nullptr)
        return false;
    m_keyState = xkb_x11_state_new_from_device(m_keymap, m_connection, device);
    return m_keyState != nullptr;
}

X11Window::~X11Window()
{
    if (m_keyState != nullptr)
        xkb_state_unref(m_keyState);
    if (m_keymap != nullptr)
        xkb_keymap_unref(m_keymap);
    if (m_xkbContext != nullptr)
        xkb_context_unref(m_xkbContext);
    if (m_surface != nullptr)
    {
        // cairo keeps per-connection state (graphics contexts, caches) found by the connection's
        // address; it must be finished before the connection goes, or a later connection at the
        // same address would inherit stale ids.
        cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(m_surface));
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    if (m_connection != nullptr)
    {
        // The parent may already be gone and our window with it; the error that brings is
        // only an answer on our connection, which we close right after. The destruction is a
        // round trip: once the editor is closed, the host's own connection must no longer find
        // our window under its parent, and requests of two connections are not ordered.
        if (m_window != 0 && xcb_connection_has_error(m_connection) == 0)
            std::free(xcb_request_check(m_connection, xcb_destroy_window_checked(m_connection, m_window)));
        xcb_disconnect(m_connection);
    }
}

bool X11Window::setSize(int width, int height)
{
    if (!isAlive())
        return false;
    const uint32_t values[] = {static_cast<uint32_t>(std::max(width, 1)),
                               static_cast<uint32_t>(std::max(height, 1))};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    cairo_xcb_surface_set_size(m_surface, std::max(width, 1), std::max(height, 1));
    xcb_flush(m_connection);
    return true;
}

std::optional<VstKeyCode> X11Window::translateKey(const xcb_key_press_event_t* event)
{
    if (m_keyState == nullptr)
        return std::nullopt;
    // Synthetic events carry their modifiers only in the event, so the state follows the event.
    xkb_state_update_mask(m_keyState, event->state & 0xFF, 0, 0, 0, 0, 0);
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_keyState, event->detail);
    VstKeyCode key;
    key.virt = virtualKey(sym);
    key.modifier = modifiersFromState(event->state);
    if (key.virt == 0 || key.virt == VKEY_SPACE)
        key.character = static_cast<int32_t>(xkb_state_key_get_utf32(m_keyState, event->detail));
    // Keys without character or meaning (a lone Shift) are not passed on.
    if (key.virt == 0 && key.character == 0)
        return std::nullopt;
    // Control combinations give control characters; hand over the letter instead.
    if ((key.modifier & MODIFIER_COMMAND) != 0 && key.character > 0 && key.character < 32)
        key.character = static_cast<int32_t>(xkb_keysym_to_utf32(xkb_keysym_to_lower(sym)));
    return key;
}

// A key the editor does not use goes on to the host's window, as if the editor were not there:
// the host keeps its shortcuts, and a host that plays notes from the keyboard sees them. Keys
// that a host sent us itself (synthetic events) are not sent back, so no key goes round twice.
void X11Window::forwardKey(const xcb_key_press_event_t& key)
{
    if ((key.response_type & 0x80) != 0 || m_parent == 0)
        return;
    xcb_key_press_event_t copy = key;
    copy.event = m_parent;
    const bool press = (key.response_type & 0x7F) == XCB_KEY_PRESS;
    xcb_send_event(m_connection, 0, m_parent, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&copy));
    xcb_flush(m_connection);
}

void X11Window::dispatch(const xcb_generic_event_t* event, IWindowEvents& events)
{
    switch (event->response_type & 0x7F)
    {
    case 0:
        if (!m_errorReported)
        {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            LOG_LINE("X error " << static_cast<int>(error->error_code) << " for request "
                                << static_cast<int>(error->major_code));
            m_errorReported = true;
        }
        break;
    case XCB_EXPOSE:
    {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        events.onPlatformExpose({double(expose->x), double(expose->y), double(expose->x + expose->width),
                                 double(expose->y + expose->height)});
        break;
    }
    case XCB_BUTTON_PRESS:
    {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const CPoint where{double(press->event_x), double(press->event_y)};
        const uint32_t state = buttonsFromState(press->state);
        switch (press->detail)
        {
        case 4:
        case 5:
            events.onPlatformMouseWheel(where, kMouseWheelAxisY, press->detail == 4 ? 1.f : -1.f, state);
            break;
        case 6:
        case 7:
            events.onPlatformMouseWheel(where, kMouseWheelAxisX, press->detail == 6 ? 1.f : -1.f, state);
            break;
        default:
            events.onPlatformMouseDown(where, state | buttonBit(press->detail));
            break;
        }
        break;
    }
    case XCB_BUTTON_RELEASE:
    {
        const auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (release->detail >= 4 && release->detail <= 7)
            break;
        events.onPlatformMouseUp({double(release->event_x), double(release->event_y)},
                                 buttonsFromState(release->state) | buttonBit(release->detail));
        break;
    }
    case XCB_MOTION_NOTIFY:
    {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        events.onPlatformMouseMoved({double(motion->event_x), double(motion->event_y)},
                                    buttonsFromState(motion->state));
        break;
    }
    case XCB_LEAVE_NOTIFY:
        events.onPlatformMouseExited();
        break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        const bool press = (event->response_type & 0x7F) == XCB_KEY_PRESS;
        bool handled = false;
        if (const std::optional<VstKeyCode> code = translateKey(key))
            handled = press ? events.onPlatformKeyDown(*code) : events.onPlatformKeyUp(*code);
        if (!handled)
            forwardKey(*key);
        break;
    }
    case XCB_CLIENT_MESSAGE:
        onClientMessage(*reinterpret_cast<const xcb_client_message_event_t*>(event), events);
        break;
    case XCB_SELECTION_NOTIFY:
        onSelectionNotify(*reinterpret_cast<const xcb_selection_notify_event_t*>(event), events);
        break;
    case XCB_FOCUS_OUT:
    {
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (focus->mode == XCB_NOTIFY_MODE_NORMAL && focus->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
            focus->detail != XCB_NOTIFY_DETAIL_POINTER)
        {
            m_wantsFocus = false;
            events.onPlatformFocusLost();
        }
        break;
    }
    default:
        break;
    }
}

void X11Window::processEvents(IWindowEvents& events)
{
    if (!isAlive())
        return;
    // Motion events pile up between idle calls; only the latest of a run matters.
    xcb_generic_event_t* pendingMotion = nullptr;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
    {
        if ((event->response_type & 0x7F) == XCB_MOTION_NOTIFY)
        {
            std::free(pendingMotion);
            pendingMotion = event;
            continue;
        }
        if (pendingMotion != nullptr)
        {
            dispatch(pendingMotion, events);
            std::free(pendingMotion);
            pendingMotion = nullptr;
        }
        dispatch(event, events);
        std::free(event);
    }
    if (pendingMotion != nullptr)
    {
        dispatch(pendingMotion, events);
        std::free(pendingMotion);
    }
}

void X11Window::present(const PixelBuffer& backBuffer, std::span<const CRect> rects)
{
    if (!isAlive() || m_surface == nullptr || backBuffer.data == nullptr)
        return;
    // The pixels are cairo's own ARGB32 layout: cairo copies them to the window.
    cairo_surface_t* pixels =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(backBuffer.data), CAIRO_FORMAT_ARGB32,
                                            backBuffer.width, backBuffer.height, backBuffer.stride);
    cairo_t* cairo = cairo_create(m_surface);
    for (const CRect& r : rects)
        cairo_rectangle(cairo, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_clip(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo, pixels, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_destroy(pixels);
    cairo_surface_flush(m_surface);
    xcb_flush(m_connection);
}

void X11Window::setKeyboardFocus(bool wanted)
{
    if (!isAlive() || wanted == m_wantsFocus)
        return;
    m_wantsFocus = wanted;
    if (wanted)
    {
        // Only a viewable window may take the focus; asking otherwise is an X error.
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable)
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
    }
    else
    {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        // Give the keyboard back to the host's window, if we still have it.
        if (focus != nullptr && focus->focus == m_window)
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_parent, XCB_CURRENT_TIME);
        std::free(focus);
    }
    xcb_flush(m_connection);
}
} // namespace

std::unique_ptr<IPlatformWindow> createNativeWindow(void* parent, int width, int height)
{
    return X11Window::create(parent, width, height);
}

} // namespace VSTGUI::platform
