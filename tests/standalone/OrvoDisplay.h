/*
 * Holds one xcb connection to the default display, opened by the constructor and closed by the
 * destructor, and answers a test's questions about windows through synchronous request and reply
 * pairs, each reply released with std::free. windowOf looks only at the root's direct children for
 * a shown window carrying the process id, and the window it returns is what title, placement and
 * requestClose take. pixel and screenSize look at the first screen's root, and ok tells whether
 * the connection was made at all.
 */
#pragma once
// The X display as a test sees orvo's window on it: found by the process id, its title, its
// place, and the close request a window manager sends.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/types.h>

namespace orvotest
{

class Display
{
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(m_connection); }
    // xcb_connect hands back a connection object even when it fails, so this error check is the
    // only way to tell.
    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name)
    {
        // With only_if_exists set to 0 the server creates the atom if it is new; a failed reply
        // yields XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        // Reads at most 1024 32-bit units, so 4096 bytes; a missing property or one of another
        // type comes back as an empty string.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
        std::string value;
        if (reply != nullptr)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }
    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool result = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return result;
    }
    // The shown top-level window whose _NET_WM_PID is pid (shown once the editor is in it), or 0.
    xcb_window_t windowOf(pid_t pid)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        xcb_window_t found = 0;
        if (tree != nullptr)
        {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i)
            {
                // _NET_WM_PID is one CARDINAL, so only a 4-byte value is taken; any other size
                // leaves owner at 0.
                const std::string value = property(children[i], atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
                uint32_t owner = 0;
                if (value.size() == 4)
                    std::memcpy(&owner, value.data(), 4);
                // A window of the process that is not yet mapped is passed over, so callers poll
                // until the editor's window shows.
                if (owner == static_cast<uint32_t>(pid) && viewable(children[i]))
                    found = children[i];
            }
        }
        std::free(tree);
        return found;
    }
    std::string title(xcb_window_t window) { return property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING); }
    // The window's place on the screen and its size.
    bool placement(xcb_window_t window, int& x, int& y, int& width, int& height)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry == nullptr)
            return false;
        width = geometry->width;
        height = geometry->height;
        // The geometry's x and y are relative to the parent, which a window manager's frame may
        // be, so the window's origin is translated to root coordinates instead.
        xcb_translate_coordinates_reply_t* where = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, geometry->root, 0, 0), nullptr);
        std::free(geometry);
        if (where == nullptr)
            return false;
        x = where->dst_x;
        y = where->dst_y;
        std::free(where);
        return true;
    }
    // The colour (0xRRGGBB) shown at a point of the screen; 0 when it cannot be read.
    uint32_t pixel(int x, int y)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Reads a single pixel of the root in Z pixmap form; fewer than four bytes of data leave
        // colour at 0, the same as a failed reply.
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 1, 1, 0xFFFFFFFF),
            nullptr);
        uint32_t colour = 0;
        if (image != nullptr && xcb_get_image_data_length(image) >= 4)
            std::memcpy(&colour, xcb_get_image_data(image), 4);
        std::free(image);
        // The mask drops the fourth byte of the pixel, which carries no colour.
        return colour & 0xFFFFFF;
    }
    void screenSize(int& width, int& height)
    {
        // Only the first screen of the setup is measured.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        width = screen->width_in_pixels;
        height = screen->height_in_pixels;
    }
    // What a window manager sends when the user closes the window.
    void requestClose(xcb_window_t window)
    {
        // Zero-initialised so the unused data words go out as 0.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        // With propagate off and an empty event mask, the X server delivers the event to the
        // client that created the window, which is orvo.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        // Without the flush the request could sit in the buffer while the test waits for orvo to
        // exit.
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
};

} // namespace orvotest
