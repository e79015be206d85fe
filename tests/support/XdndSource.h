#pragma once
// The source side of the XDND drag-and-drop protocol (version 5) on its own XCB connection, as a
// file manager plays it: a drag of a "text/uri-list" (and any other types) that enters a target
// window, moves over it at window pixels, leaves or drops, and hands over the list when the
// target asks for the selection. Between steps pump() runs (the test idles the editor there).

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

class XdndSource
{
public:
    explicit XdndSource(std::function<void()> pump) : m_pump(std::move(pump))
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        xcb_flush(m_connection);
    }
    ~XdndSource() { xcb_disconnect(m_connection); }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool connected() const { return m_window != 0; }
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }
    // The XDND version the window announces (0: not XdndAware).
    uint32_t awareVersion(xcb_window_t window) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("XdndAware"), XCB_ATOM_ATOM, 0, 1),
            nullptr);
        uint32_t version = 0;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
            version = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return version;
    }

    // Starts a drag offering the types (more than three go in XdndTypeList, as sources do).
    void enter(xcb_window_t target, const std::vector<std::string>& types)
    {
        m_target = target;
        std::vector<xcb_atom_t> atoms;
        for (const std::string& type : types)
            atoms.push_back(atom(type.c_str()));
        uint32_t data[5] = {m_window, 5u << 24, 0, 0, 0};
        if (atoms.size() > 3)
        {
            data[1] |= 1;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("XdndTypeList"),
                                XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()), atoms.data());
        }
        else
        {
            for (size_t i = 0; i < atoms.size(); ++i)
                data[2 + i] = atoms[i];
        }
        send("XdndEnter", data);
    }
    // Moves over the target to its window pixel (x, y); the target's answer: accepted or not
    // (nothing when it did not answer within two seconds).
    std::optional<bool> position(int x, int y)
    {
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            m_connection,
            xcb_translate_coordinates(m_connection, m_target, m_root, static_cast<int16_t>(x),
                                      static_cast<int16_t>(y)),
            nullptr);
        if (place == nullptr)
            return std::nullopt;
        const uint32_t rootPoint = (uint32_t(uint16_t(place->dst_x)) << 16) | uint16_t(place->dst_y);
        std::free(place);
        const uint32_t data[5] = {m_window, 0, rootPoint, XCB_CURRENT_TIME, atom("XdndActionCopy")};
        send("XdndPosition", data);
        const std::optional<std::array<uint32_t, 5>> status = awaitMessage(atom("XdndStatus"));
        if (!status)
            return std::nullopt;
        m_lastAction = (*status)[4];
        return ((*status)[1] & 1) != 0;
    }
    void leave()
    {
        const uint32_t data[5] = {m_window, 0, 0, 0, 0};
        send("XdndLeave", data);
    }
    // Drops; the target then asks for the list, which is answered with uriList. The target's
    // XdndFinished answer: accepted or not (nothing when it never finished).
    std::optional<bool> drop(const std::string& uriList)
    {
        m_uriList = uriList;
        xcb_set_selection_owner(m_connection, m_window, atom("XdndSelection"), XCB_CURRENT_TIME);
        const uint32_t data[5] = {m_window, 0, XCB_CURRENT_TIME, 0, 0};
        send("XdndDrop", data);
        const std::optional<std::array<uint32_t, 5>> finished = awaitMessage(atom("XdndFinished"));
        if (!finished)
            return std::nullopt;
        return ((*finished)[1] & 1) != 0;
    }
    uint32_t lastAction() const { return m_lastAction; }
    // How often the target asked for the list.
    int selectionRequests() const { return m_requests; }

private:
    void send(const char* type, const uint32_t (&data)[5])
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_target;
        message.type = atom(type);
        std::memcpy(message.data.data32, data, sizeof data);
        xcb_send_event(m_connection, 0, m_target, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }
    // Pumps and answers selection requests until a client message of the type arrives.
    std::optional<std::array<uint32_t, 5>> awaitMessage(xcb_atom_t type)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until)
        {
            m_pump();
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            {
                std::optional<std::array<uint32_t, 5>> found;
                const uint8_t kind = event->response_type & 0x7F;
                if (kind == XCB_CLIENT_MESSAGE)
                {
                    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                    if (message->type == type)
                    {
                        std::array<uint32_t, 5> data;
                        std::memcpy(data.data(), message->data.data32, sizeof data);
                        found = data;
                    }
                }
                else if (kind == XCB_SELECTION_REQUEST)
                {
                    answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
                }
                std::free(event);
                if (found)
                    return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    void answer(const xcb_selection_request_event_t& request)
    {
        ++m_requests;
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_ATOM_NONE;
        if (request.target == atom("text/uri-list") && request.property != XCB_ATOM_NONE)
        {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                request.target, 8, static_cast<uint32_t>(m_uriList.size()), m_uriList.data());
            notify.property = request.property;
        }
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    std::function<void()> m_pump;
    xcb_connection_t* m_connection = xcb_connect(nullptr, nullptr);
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_window_t m_target = 0;
    std::string m_uriList;
    uint32_t m_lastAction = 0;
    int m_requests = 0;
};

} // namespace testsupport
