#pragma once
// A test host's top-level X11 window on its own XCB connection: the parent an editor opens in,
// with queries of its children, their geometry and their pixels.

#include "platform/vstgui/Geometry.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport
{

struct HostWindow
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t window = 0;

    HostWindow()
    {
        if (xcb_connection_has_error(connection) != 0)
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1300, 900, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, window);
        xcb_flush(connection);
    }
    ~HostWindow()
    {
        destroy();
        xcb_disconnect(connection);
    }
    void destroy()
    {
        if (window != 0)
            xcb_destroy_window(connection, window);
        xcb_flush(connection);
        window = 0;
    }
    void* handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    std::vector<xcb_window_t> children() const
    {
        std::vector<xcb_window_t> result;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (tree != nullptr)
        {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            result.assign(list, list + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return result;
    }
    // The first child window (the editor's), 0 while there is none.
    xcb_window_t firstChild() const
    {
        const auto list = children();
        return list.empty() ? 0 : list.front();
    }
    // The first child's geometry once it equals expected, or as it is after 100 rounds of
    // idle(): a client's requests on its own connection may reach the server a moment later.
    template <class Idle> VSTGUI::CRect childGeometryWhen(const VSTGUI::CRect& expected, Idle idle) const
    {
        VSTGUI::CRect r;
        for (int i = 0; i < 100; ++i)
        {
            r = geometry(firstChild());
            if (r == expected)
                break;
            idle();
        }
        return r;
    }
    VSTGUI::CRect geometry(xcb_window_t of) const
    {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, of), nullptr);
        VSTGUI::CRect r;
        if (g != nullptr)
            r = {double(g->x), double(g->y), double(g->x + g->width), double(g->y + g->height)};
        std::free(g);
        return r;
    }
    // The screen's pixels of a window (24-bit, as 0x00RRGGBB).
    std::vector<uint32_t> grab(xcb_window_t of, int width, int height) const
    {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, of, 0, 0,
                                              uint16_t(width), uint16_t(height), ~0u),
                                nullptr);
        std::vector<uint32_t> pixels;
        if (image != nullptr)
        {
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            pixels.assign(data, data + width * height);
            std::free(image);
        }
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
};

} // namespace testsupport
