// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendardetails.h"

#include <algorithm>

std::optional<TCalendarDetails> CalendarDetailsFromName(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("titres"))
        return TCalendarDetails::Titles;
    if (key == QLatin1String("occupe") || key == QStringLiteral("occupé"))
        return TCalendarDetails::BusyOnly;
    return std::nullopt;
}

QString CalendarDetailsName(TCalendarDetails details)
{
    return details == TCalendarDetails::BusyOnly ? QStringLiteral("occupe")
                                                 : QStringLiteral("titres");
}

QString CalendarDetailsNames()
{
    return QStringLiteral("titres ou occupe");
}

TCalendarWeek ShownCalendarWeek(TCalendarWeek week, TCalendarDetails details)
{
    if (details == TCalendarDetails::Titles)
        return week;
    for (TCalendarDay &day : week) {
        for (TCalendarBlock &block : day.blocks)
            block.summary = QStringLiteral("Occupé");
        // One line, however many closures: their number would tell what their titles hid.
        const auto closing = std::find_if(day.notes.cbegin(), day.notes.cend(),
            [](const TCalendarNote &note) { return note.closed; });
        QList<TCalendarNote> notes;
        if (closing != day.notes.cend())
            notes.append({ QStringLiteral("Fermé"), true, closing->continued });
        day.notes = std::move(notes);
    }
    return week;
}
