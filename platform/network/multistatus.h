// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One <response> of a WebDAV multistatus answer (the 207 of a PROPFIND or a REPORT), with the
// properties a calendar's reader asks for: those of a propstat whose status is 2xx.
struct TDavResponse {
    QString href;
    // The response's own status when it gives one, else that of its first successful propstat,
    // else of its first propstat; 0 when it gives none.
    int status = 0;
    bool collection = false; // DAV:resourcetype holds DAV:collection
    bool calendar = false; // ... and urn:ietf:params:xml:ns:caldav calendar
    QString etag;
    QString calendarData; // caldav calendar-data, as text
};

// The responses of a multistatus answer; nullopt, with why in French in `error`, when the bytes
// are not one. Any bytes are safe: elements nested deeper than MaxDepth are refused, and so
// is a document type declaration, so that no entity but XML's five is ever expanded.
std::optional<QList<TDavResponse>> ReadMultistatus(const QByteArray &xml, QString *error);

namespace Multistatus {
inline constexpr int MaxDepth = 64;
}
