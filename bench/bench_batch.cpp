// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the batch PDF run for one week and for 53 weeks, as `tempadix --pdf` does, and compares
// the cost of a week in each: gathering the weeks into one document must cost no more per week
// than a document of its own. Also counts the fonts embedded in each file, which must not grow
// with the weeks. Exits with 1 when over budget.

#include "application.h"
#include "batchrun.h"
#include "commandline.h"
#include "datetime.h"
#include "regional.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double Budget = 1.2;
constexpr int Weeks = 53;
constexpr double OfficeWeekBudget = 1.1;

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication qtApp(argc, argv);
    TApplication application;
    UseMetricCompatibleFonts();
    SetFormatSettings(FormatSettingsFromLocale(QLocale(QStringLiteral("fr_FR"))));

    // bench_batch [runs of the 53 weeks]
    const QStringList args = QCoreApplication::arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    QTemporaryDir dir;

    // The office's own week on every sheet: its opening hours, breaks and closed day.
    bool officeWeek = false;
    auto batch = [&](int weeks, const QString &name) {
        TCommandLine commandLine;
        if (officeWeek) {
            commandLine.Opening = ParseOpening(QStringLiteral("lun-ven=8:00-19:00,sam=9:00-12:30"));
            commandLine.Breaks = ParseBreaks(QStringLiteral(
                "lun-mar=12:30-14:00,mer=12:00-13:00+16:00-16:30,jeu-ven=12:30-14:00"));
            commandLine.Closed = ParseClosed(QStringLiteral("dim"));
        }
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
    if (ratio > Budget || officeRatio > OfficeWeekBudget
        || embeddedFonts(dir.filePath(one)) != embeddedFonts(dir.filePath(year))) {
        std::printf("OVER BUDGET\n");
        return 1;
    }
    std::printf("within budget\n");
    return 0;
}
