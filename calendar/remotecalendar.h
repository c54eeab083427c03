// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendarsource.h"

// The office's calendar on a server, by its address (http, https; webcal and webcals are read
// as https).
//
// The first read asks the server what the address is (PROPFIND, Depth 0): a CalDAV collection
// when the answer is a multistatus whose resource type is a calendar; anything else (another
// status, an answer that is no multistatus) and the address is a published feed, read whole
// with GET. The kind found holds for the life of the object.
// - A feed is read once, and each week is taken from it.
// - A CalDAV collection is asked for the events of a span of days (a calendar-query REPORT with
//   a time range): the span given to Expect(), in pieces of at most a year, else each week's
//   seven days; a span once read is not asked for again.
//
// Each answer is kept in the options' cache folder (a file named by a hash of the address, and
// for CalDAV of the span), with its ETag and Last-Modified: the next read asks the server
// whether it changed, and takes the copy when it did not. When the server cannot be reached
// (refused, timed out, unknown, a 5xx answer), the copy is used, and a notice says so with its
// age; a refused login, a refused certificate or an answer that is no calendar is a warning,
// never the copy. Once unreachable, the server is not asked again by the same object: a run of
// many weeks waits for it once. No password is ever written in the copies nor in a message.
std::unique_ptr<TCalendarSource> OpenRemoteCalendar(
    const QString &address, const TCalendarSourceOptions &options);
