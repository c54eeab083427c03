// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The office calendar's file as libical's calendars: its bytes read, its lines unfolded and
// numbered, its BEGIN and END blocks checked to nest. Shared by the office calendar's own
// sources only.

#include <QByteArray>
#include <QString>
#include <libical/ical.h>
#include <memory>
#include <vector>

namespace Ics {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// libical reports malformed data through a process-wide error state: keep it from aborting
// while we read, as its own string parser does.
class QuietErrors {
public:
    QuietErrors() : saved(icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR))
    {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
    ~QuietErrors()
    {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, saved);
        icalerror_clear_errno();
    }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    icalerrorstate saved;
};

struct Calendar {
    Component root;
    // The line of each event of the calendar, in their order, for the faults found in them.
    std::vector<int> eventLines;
};

// The pieces of the warnings: a text between French quotes, and the line a fault is at.
QString quoted(const QString &text);
QString atLine(int line);

// The bytes of the file at `path` into `bytes`; or why it cannot be read, empty when it was.
QString readCalendarFile(const QString &path, QByteArray &bytes);

// The file's calendars, or none and why it is refused in `fault`. Lines are unfolded here
// rather than by libical so that each one keeps its number for the warning.
std::vector<Calendar> parseCalendars(const QByteArray &data, QString &fault);

} // namespace Ics
