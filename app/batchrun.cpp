// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchrun.h"

#include "commandline.h"
#include "exceptions.h"
#include "form1.h"
#include "gatheringprinter.h"
#include "pdffileprinter.h"
#include "schoolholidaysimport.h"
#include "serverlogin.h"
#include "signalwatch.h"
#include "spoolerprinter.h"
#include "sysutils.h"

#include <QLoggingCategory>
#include <cstdio>
#include <optional>

namespace {

QString dayText(TDateTime date)
{
    Word year, month, day;
    DecodeDate(date, year, month, day);
    return QString::asprintf("%02d/%02d/%04d", day, month, year);
}

// The weeks must all fit before the calendar's end; better said before anything is drawn.
void requireWithinCalendar(TDateTime firstDay, int weeks)
{
    const TDateTime lastDay = EncodeDate(9999, 12, 31);
    if (firstDay + 7.0 * weeks - 1 > lastDay)
        throw EConvertError(
            QStringLiteral("Le planning de %1 semaine(s) à partir du %2 irait au-delà du %3")
                .arg(weeks)
                .arg(dayText(firstDay), dayText(lastDay)));
}

// Puts the program's printer object back when the run ends, however it ends, so the gathered
// document is discarded while the application still exists.
class ScopedPrinter {
public:
    explicit ScopedPrinter(std::unique_ptr<TPrinter> printer)
        : m_previous(SetPrinter(std::move(printer)))
    {
    }
    ~ScopedPrinter() { SetPrinter(std::move(m_previous)); }

private:
    std::unique_ptr<TPrinter> m_previous;
};

void printError(const QString &message)
{
    std::fputs(
        FrenchSpacing(QStringLiteral("tempadix : %1\n").arg(message)).toLocal8Bit().constData(),
        stderr);
}

} // namespace

void PrepareBatchRun()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunBatch(const TCommandLine &given, const TSettingsRead &saved)
{
    if (const QString warning = saved.Warning(); !warning.isEmpty())
        printError(warning);
    TCommandLine commandLine = given;
    for (const QString &dropped : DropLockedOptions(commandLine, saved.Office))
        printError(dropped);
    const TOfficeSettings &settings = saved.Settings;
    // While a printing run talks to the spooler, a signal that would end it (Ctrl+C, a closed
    // terminal, kill) is taken as a request to end: the job that the spooler already holds is
    // cancelled, then the program ends of that signal all the same. A second one ends it at once.
    std::optional<TSignalWatch> interruption;
    if (commandLine.Run == TCommandLine::Action::Print)
        interruption.emplace();
    try {
        // The inputs sit in a window that is never shown, as a person would have set them.
        TForm1 form;
        // Each notice once for the whole run, however many weeks it prints.
        QStringList noticesGiven;
        form.OnSheetNotice = [&noticesGiven](const QString &notice) {
            if (noticesGiven.contains(notice))
                return;
            noticesGiven << notice;
            printError(notice);
        };
        ApplySettings(form, settings);
        ApplyPresets(form, commandLine);
        form.FormShow();
        requireWithinCalendar(DateOf(form.DateTimePicker1->DateTime()), commandLine.Weeks);
        // The calendars on a server are asked once for the whole run, not once a week.
        form.SetCalendarSourceOptions(BatchCalendarSourceOptions(printError));
        form.ExpectCalendarWeeks(commandLine.Weeks);

        std::unique_ptr<TPrinter> target;
        if (commandLine.Run == TCommandLine::Action::Pdf)
            target = std::make_unique<TPdfFilePrinter>(
                commandLine.PdfTarget, QPageSize(commandLine.Paper));
        else
            target = SettingsPrinter(commandLine.DefaultPrinter ? QString()
                    : commandLine.PrinterName.isEmpty()         ? settings.PrinterName
                                                                : commandLine.PrinterName,
                commandLine.Duplex ? commandLine.Duplex : settings.Duplex, printError);
        auto gathering = std::make_unique<TGatheringPrinter>(std::move(target));
        TGatheringPrinter &weeks = *gathering;
        ScopedPrinter scoped(std::move(gathering));

        // Each job leaves the picker on the day after its week: the next week's first day.
        for (int week = 0; week < commandLine.Weeks; ++week) {
            form.Button1Click();
            // Until the spooler is asked, a signal ends the run without more ado.
            if (interruption && interruption->Caught())
                interruption->EndOfCaughtSignal();
        }
        weeks.Finish();
        return 0;
    } catch (const EAbort &) {
        // Asked to end meanwhile: nothing to say.
    } catch (const Exception &e) {
        printError(e.Message());
    } catch (const std::exception &e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    // A job the spooler was still creating when the wait was given up is cancelled once it
    // answers; the window lives on to see to it, a batch run must wait for it before ending,
    // and says why it does not end at once.
    if (AbandonedSpoolerWorkPending())
        printError(QStringLiteral("Annulation du travail auprès du service d'impression (jusqu'à "
                                  "deux minutes s'il ne répond pas)"));
    std::fflush(stderr);
    WaitForAbandonedSpoolerWork(3 * 60 * 1000);
    if (interruption)
        interruption->EndOfCaughtSignal();
    return 1;
}

int RunSchoolHolidaysImport(const TCommandLine &commandLine)
{
    const TSchoolHolidaysImport result = ImportSchoolHolidays(commandLine.ImportPath);
    if (!result.error.isEmpty()) {
        printError(result.error);
        std::fflush(stderr);
        return 1;
    }
    std::fputs(FrenchSpacing(result.Report() + u'\n').toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
