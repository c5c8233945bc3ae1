#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Stands in for a window manager on the X server, as far as moving windows goes: it announces
// _NET_WM_MOVERESIZE on the root window, so the program asks it to move its window, and it counts
// those requests. Create it before the program connects to the server, which reads what the
// window manager supports once; likewise the room it leaves for windows.
class FakeWindowManager
{
public:
    FakeWindowManager() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_atom_t supported = atom("_NET_SUPPORTED");
        m_moveResize = atom("_NET_WM_MOVERESIZE");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, supported, XCB_ATOM_ATOM, 32, 1,
                            &m_moveResize);
        // The requests are sent to the root window for its substructure listeners.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~FakeWindowManager() { xcb_disconnect(m_connection); }
    FakeWindowManager(const FakeWindowManager &) = delete;
    FakeWindowManager &operator=(const FakeWindowManager &) = delete;

    bool isRunning() const { return m_root != XCB_NONE; }

    // Announces the screen less a task bar of this height along its bottom as the room left for
    // windows (_NET_WORKAREA), which the program reads as its screen's available geometry.
    void reserveTaskBar(uint32_t height)
    {
        if (!isRunning())
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t workArea[] = {0, 0, screen->width_in_pixels, screen->height_in_pixels - height};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_WORKAREA"),
                            XCB_ATOM_CARDINAL, 32, 4, workArea);
        roundTrip();
    }

    // The move requests received since the last call.
    int takeMoveRequests()
    {
        roundTrip();
        int requests = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t *>(event)->type == m_moveResize)
                ++requests;
            std::free(event);
        }
        return requests;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    // A round trip, so every event the server sent before it has arrived.
    void roundTrip()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_moveResize = XCB_NONE;
};
