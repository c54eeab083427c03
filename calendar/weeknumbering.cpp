// SPDX-License-Identifier: GPL-3.0-or-later
#include "weeknumbering.h"

std::optional<TWeekNumbering> WeekNumberingFromName(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("tempadix"))
        return TWeekNumbering::Tempadix;
    if (key == QLatin1String("iso"))
        return TWeekNumbering::Iso;
    return std::nullopt;
}

QString WeekNumberingName(TWeekNumbering numbering)
{
    return numbering == TWeekNumbering::Iso ? QStringLiteral("iso") : QStringLiteral("tempadix");
}
