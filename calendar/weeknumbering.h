// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// How the week label counts weeks.
enum class TWeekNumbering {
    Tempadix, // Monday to Sunday, week 1 holds 2 January, no roll-over into the next year
    Iso, // ISO 8601: week 1 holds the year's first Thursday
};

// "tempadix" or "iso", without regard to case; nothing for another text.
std::optional<TWeekNumbering> WeekNumberingFromName(const QString &name);
// The name that WeekNumberingFromName reads back.
QString WeekNumberingName(TWeekNumbering numbering);
