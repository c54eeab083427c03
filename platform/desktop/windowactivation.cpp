// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowactivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Start-up notification messages go to the root window in pieces of 20 bytes, the first one
// typed _NET_STARTUP_INFO_BEGIN, and end with a nul byte.
void sendStartupMessage(xcb_connection_t *connection, xcb_window_t root, const QByteArray &message)
{
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    const QByteArray data = message + '\0';
    for (qsizetype sent = 0; sent < data.size(); sent += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = root;
        event.type = sent == 0 ? begin : more;
        std::memcpy(
            event.data.data8, data.constData() + sent, std::min<qsizetype>(20, data.size() - sent));
        xcb_send_event(connection, false, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
            reinterpret_cast<const char *>(&event));
    }
}

// Qt reads DESKTOP_STARTUP_ID only when it connects to the display, and has no public way to
// take a later one, so the id is handed to the window manager directly. One that sees the id
// appear on a mapped window activates it with the launch's time; "remove" then ends the
// launch's busy pointer, which the later start, showing no window, never ends itself.
void handOverStartupId(QWidget *window, const QByteArray &startupId)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || startupId.isEmpty())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
        internAtom(connection, "_NET_STARTUP_ID"), internAtom(connection, "UTF8_STRING"), 8,
        startupId.size(), startupId.constData());
    sendStartupMessage(connection, root, "remove: ID=" + startupId);
    xcb_flush(connection);
}

} // namespace

void BringForward(QWidget *window, const TRaiseRequest &request)
{
    // Qt's Wayland plugin hands this token to the compositor on the next activation request.
    if (!request.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", request.activationToken);
    window->showNormal();
    window->raise();
    handOverStartupId(window, request.startupId);
    window->activateWindow();
}
