// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the batch PDF run for one week and for 53 weeks, as `tempadix --pdf` does, and compares
// the cost of a week in each: gathering the weeks into one document must cost no more per week
// than a document of its own. Also counts the fonts embedded in each file, which must not grow
// with the weeks; and weighs the office's week and a busy office calendar (2,000 events) against
// the same 53 weeks without them. Exits with 1 when over budget.

#include "application.h"
#include "batchrun.h"
#include "commandline.h"
#include "datetime.h"
#include "regional.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr double Budget = 1.2;
constexpr int Weeks = 53;
constexpr double OfficeWeekBudget = 1.1;
constexpr double CalendarBudget = 1.5;
constexpr int CalendarEvents = 2000;

// CPU time of this thread: other work on the machine does not count against the run.
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int embeddedFonts(const QString &pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count("/FontFile"));
}

// A busy office's calendar over the weeks from `first`, as its calendar program exports it: timed
// appointments in several time zones (the file's own VTIMEZONE, system zone names, UTC, floating
// times), all-day events over one or several days, weekly, daily and monthly series with their
// exceptions (EXDATE, a moved instance), `events` VEVENTs in all. The same file at every run.
QByteArray officeCalendar(QDate first, int weeks, int events)
{
    std::uint32_t seed = 20270104;
    const auto random = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    const auto date = [](QDate d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1(); };
    const auto at = [&](QDate d, int hour, int minute) {
        return date(d) + 'T' + QByteArray::number(hour).rightJustified(2, '0')
            + QByteArray::number(minute).rightJustified(2, '0') + "00";
    };
    const char *const zones[]
        = { "Europe/Paris", "Europe/Paris", "America/New_York", "Asia/Tokyo", "Europe/London" };
    const char *const subjects[] = { "Consultation", "Rendez-vous Dupont", "Réunion d'équipe",
        "Visite à domicile", "Appel fournisseur", "Formation", "Congés", "Entretien annuel" };
    const int days = weeks * 7;

    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Cabinet//Agenda 4.2//FR\r\n"
                     "BEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\n"
                     "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
                     "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                     "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                     "TZNAME:CET\r\nDTSTART:19701025T030000\r\n"
                     "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    for (int n = 0, written = 0; written < events; ++n, ++written) {
        const QDate day = first.addDays(random(days));
        const int hour = 7 + random(11);
        const int minute = 15 * random(4);
        QByteArray e = "BEGIN:VEVENT\r\nUID:" + QByteArray::number(n)
            + "@cabinet.example\r\nDTSTAMP:20261201T090000Z\r\nSUMMARY:"
            + QByteArray(subjects[random(8)]) + ' ' + QByteArray::number(n) + "\r\n";
        const int kind = n % 20;
        if (kind < 14) {
            // A single appointment, in one of the zones or none.
            const int zone = random(7);
            const QByteArray start = at(day, hour, minute);
            if (zone < 5)
                e += QByteArray("DTSTART;TZID=") + zones[zone] + ':' + start + "\r\n";
            else if (zone == 5)
                e += "DTSTART:" + start + "Z\r\n";
            else
                e += "DTSTART:" + start + "\r\n";
            e += "DURATION:PT" + QByteArray::number(15 * (1 + random(8))) + "M\r\n";
        } else if (kind < 17) {
            // Reminders of a day or two, marked free as calendar programs mark them; now and
            // then a closure of several days. A calendar that closes most days would leave
            // nothing of its appointments to draw.
            const bool closure = kind == 16 && n % 200 == 16;
            e += "DTSTART;VALUE=DATE:" + date(day) + "\r\nDTEND;VALUE=DATE:"
                + date(day.addDays(1 + random(kind == 16 ? 10 : 2))) + "\r\n";
            if (closure)
                e += "CATEGORIES:Fermeture\r\n";
            else
                e += "TRANSP:TRANSPARENT\r\n";
        } else {
            // A series, with its exceptions.
            e += "DTSTART;TZID=Europe/Paris:" + at(day, hour, minute)
                + "\r\nDTEND;TZID=Europe/Paris:" + at(day, hour + 1, minute) + "\r\n";
            if (kind == 17)
                e += "RRULE:FREQ=WEEKLY;INTERVAL=" + QByteArray::number(1 + random(2))
                    + ";COUNT=" + QByteArray::number(6 + random(15)) + "\r\n";
            else if (kind == 18)
                e += "RRULE:FREQ=MONTHLY;BYDAY=" + QByteArray::number(1 + random(4))
                    + "TU;COUNT=" + QByteArray::number(3 + random(10)) + "\r\n";
            else
                e += "RRULE:FREQ=DAILY;UNTIL=" + date(day.addDays(3 + random(8))) + "T235959Z\r\n";
            e += "EXDATE;TZID=Europe/Paris:" + at(day.addDays(kind == 19 ? 2 : 7), hour, minute)
                + "\r\n";
            if (kind == 17 && written + 1 < events) {
                // One instance moved to the afternoon: its own VEVENT, with the same UID.
                const QDate moved = day.addDays(14);
                ics += e + "END:VEVENT\r\n";
                e = "BEGIN:VEVENT\r\nUID:" + QByteArray::number(n)
                    + "@cabinet.example\r\nDTSTAMP:20261201T090000Z\r\nSUMMARY:Déplacé\r\n"
                      "RECURRENCE-ID;TZID=Europe/Paris:"
                    + at(moved, hour, minute) + "\r\nDTSTART;TZID=Europe/Paris:" + at(moved, 16, 0)
                    + "\r\nDTEND;TZID=Europe/Paris:" + at(moved, 17, 0) + "\r\n";
                ++written;
            }
        }
        ics += e + "END:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

} // namespace

int main(int argc, char *argv[])
{
    // bench_batch --write-calendar FILE: the busy office calendar only, for the start-up
    // benchmark; before Qt starts, which would want a display.
    if (argc == 3 && std::strcmp(argv[1], "--write-calendar") == 0) {
        QFile file(QFile::decodeName(argv[2]));
        return file.open(QIODevice::WriteOnly)
                && file.write(officeCalendar(QDate(2027, 1, 4), Weeks, CalendarEvents)) >= 0
            ? 0
            : 2;
    }
    QApplication qtApp(argc, argv);
    TApplication application;
    UseMetricCompatibleFonts();
    SetFormatSettings(FormatSettingsFromLocale(QLocale(QStringLiteral("fr_FR"))));

    // bench_batch [runs of the 53 weeks]
    const QStringList args = QCoreApplication::arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    QTemporaryDir dir;

    // The office's own week on every sheet: its opening hours from the half hour, so that no
    // row starts on the hour, its breaks and closed day.
    bool officeWeek = false;
    // The office's calendar on every sheet.
    QString calendar;
    auto batch = [&](int weeks, const QString &name) {
        TCommandLine commandLine;
        commandLine.Slot = QStringLiteral("20");
        if (officeWeek) {
            commandLine.OfficeWeek.Opening
                = ParseOpening(QStringLiteral("lun-ven=8:30-18:30,sam=9:00-12:00"));
            commandLine.OfficeWeek.Breaks = ParseBreaks(QStringLiteral(
                "lun-mar=12:30-14:00,mer=12:00-13:00+16:00-16:30,jeu-ven=12:30-14:00,sam="));
            commandLine.OfficeWeek.Closed = ParseClosed(QStringLiteral("dim"));
        }
        if (!calendar.isEmpty())
            commandLine.Calendars = QStringList { calendar };
        commandLine.Run = TCommandLine::Action::Pdf;
        commandLine.PdfPath = dir.filePath(name);
        commandLine.PdfTarget = QFile::encodeName(commandLine.PdfPath);
        commandLine.FirstDay = EncodeDate(2027, 1, 4);
        commandLine.Weeks = weeks;
        const double start = cpuMs();
        if (RunBatch(commandLine) != 0)
            return -1.0;
        return cpuMs() - start;
    };

    const QString one = QStringLiteral("one.pdf");
    const QString year = QStringLiteral("year.pdf");
    // Fonts and the PDF engine load on first use: not part of a run.
    batch(1, one);

    std::vector<double> oneMs, yearMs;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 5; ++k)
            oneMs.push_back(batch(1, one));
        yearMs.push_back(batch(Weeks, year));
    }
    if (std::count(oneMs.begin(), oneMs.end(), -1.0)
        || std::count(yearMs.begin(), yearMs.end(), -1.0)) {
        std::fprintf(stderr, "batch run failed\n");
        return 2;
    }

    // The same year with the office's week: its columns may cost no more than the plain ones.
    officeWeek = true;
    const QString office = QStringLiteral("office.pdf");
    batch(1, office);
    std::vector<double> plainYearMs, officeYearMs;
    for (int i = 0; i < runs; ++i) {
        officeWeek = false;
        plainYearMs.push_back(batch(Weeks, year));
        officeWeek = true;
        officeYearMs.push_back(batch(Weeks, office));
    }
    officeWeek = false;
    const double officeRatio = median(officeYearMs) / median(plainYearMs);

    // The same year with a busy office calendar, read from its file at each run as a batch run
    // reads it.
    const QString ics = dir.filePath(QStringLiteral("agenda.ics"));
    {
        QFile file(ics);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(officeCalendar(QDate(2027, 1, 4), Weeks, CalendarEvents)) < 0) {
            std::fprintf(stderr, "cannot write the calendar\n");
            return 2;
        }
    }
    const QString busy = QStringLiteral("busy.pdf");
    calendar = ics;
    batch(1, busy);
    std::vector<double> bareYearMs, calendarYearMs;
    for (int i = 0; i < runs; ++i) {
        calendar.clear();
        bareYearMs.push_back(batch(Weeks, year));
        calendar = ics;
        calendarYearMs.push_back(batch(Weeks, busy));
    }
    calendar.clear();
    if (std::count(calendarYearMs.begin(), calendarYearMs.end(), -1.0)) {
        std::fprintf(stderr, "batch run with the calendar failed\n");
        return 2;
    }
    const double calendarRatio = median(calendarYearMs) / median(bareYearMs);

    const double single = median(oneMs);
    const double perWeek = median(yearMs) / Weeks;
    const double ratio = perWeek / single;
    std::printf(
        "1 week into a PDF:               %8.2f ms CPU (median of %zu)\n", single, oneMs.size());
    std::printf("%d weeks into one PDF:           %8.2f ms CPU (median of %d), %.2f ms a week\n",
        Weeks, median(yearMs), runs, perWeek);
    std::printf("ratio per week:                  %8.2f (budget %.2f)\n", ratio, Budget);
    std::printf("embedded fonts:                  %8d in 1 week, %d in %d weeks\n",
        embeddedFonts(dir.filePath(one)), embeddedFonts(dir.filePath(year)), Weeks);
    std::printf("file size:                       %8lld bytes for 1 week, %lld for %d weeks\n",
        static_cast<long long>(QFileInfo(dir.filePath(one)).size()),
        static_cast<long long>(QFileInfo(dir.filePath(year)).size()), Weeks);
    std::printf("%d weeks with the office's week:  %8.2f ms CPU against %.2f ms plain, ratio %.2f "
                "(budget %.2f)\n",
        Weeks, median(officeYearMs), median(plainYearMs), officeRatio, OfficeWeekBudget);
    std::printf("%d weeks with %d calendar events: %8.2f ms CPU against %.2f ms plain, ratio %.2f "
                "(budget %.2f; %lld bytes of iCalendar)\n",
        Weeks, CalendarEvents, median(calendarYearMs), median(bareYearMs), calendarRatio,
        CalendarBudget, static_cast<long long>(QFileInfo(ics).size()));
    if (ratio > Budget || officeRatio > OfficeWeekBudget || calendarRatio > CalendarBudget
        || embeddedFonts(dir.filePath(one)) != embeddedFonts(dir.filePath(year))) {
        std::printf("OVER BUDGET\n");
        return 1;
    }
    std::printf("within budget\n");
    return 0;
}
