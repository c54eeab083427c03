// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officecalendar.h"

#include <QString>
#include <optional>

// How much of the office calendar's events the sheet shows. A planning left on a desk is read
// by anyone passing, and the events' titles are often patients' names.
enum class TCalendarDetails {
    Titles, // each event with its title (a private one as « Occupé » all the same)
    BusyOnly, // no title at all: « Occupé » blocks, « Fermé » for a closed day, nothing else
};

// "titres", or "occupe" with or without its accent, without regard to case; nothing for another
// text.
std::optional<TCalendarDetails> CalendarDetailsFromName(const QString &name);
// The name that CalendarDetailsFromName reads back.
QString CalendarDetailsName(TCalendarDetails details);
// The accepted names, in French, for messages.
QString CalendarDetailsNames();

// The week as the sheet may show it. BusyOnly: every timed event is « Occupé »; of the all-day
// events only what closes a day stays, as one « Fermé »: an event that leaves the day open
// says nothing but its title, so it goes whole.
TCalendarWeek ShownCalendarWeek(TCalendarWeek week, TCalendarDetails details);
