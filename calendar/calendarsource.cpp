// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarsource.h"

namespace {

class TFileCalendar final : public TCalendarSource {
public:
    TFileCalendar(const QString &path, const QTimeZone &zone) : m_calendar(path, zone) { }
    TCalendarWeek Week(QDate first) override { return m_calendar.Week(first); }
    QString Warning() override { return m_calendar.Warning(); }
    QStringList Notices() const override { return m_calendar.Notices(); }
    QString Name() const override { return m_calendar.Path(); }

private:
    TOfficeCalendar m_calendar;
};

// Until servers are read: the address is named in a warning and gives no event.
class TUnreadAddress final : public TCalendarSource {
public:
    explicit TUnreadAddress(const QString &address) : m_address(address) { }
    TCalendarWeek Week(QDate) override { return {}; }
    QString Warning() override
    {
        return QStringLiteral("Le calendrier « %1 » n'est pas lu : les adresses de serveur ne "
                              "sont pas prises en charge.")
            .arg(m_address);
    }
    QStringList Notices() const override { return {}; }
    QString Name() const override { return m_address; }

private:
    QString m_address;
};

} // namespace

bool IsCalendarAddress(const QString &entry)
{
    static const char *const schemes[] = { "http://", "https://", "webcal://", "webcals://" };
    for (const char *scheme : schemes)
        if (entry.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

std::unique_ptr<TCalendarSource> OpenCalendarSource(
    const QString &entry, const TCalendarSourceOptions &options)
{
    if (IsCalendarAddress(entry))
        return std::make_unique<TUnreadAddress>(entry);
    return std::make_unique<TFileCalendar>(entry, options.zone);
}
