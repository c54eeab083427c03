// SPDX-License-Identifier: GPL-3.0-or-later
#include "icalendarfile.h"

#include "officecalendar.h"
#include "outsidefile.h"
#include "sysutils.h"

#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <algorithm>
#include <string>
#include <utility>

namespace Ics {

QString quoted(const QString &text)
{
    return QStringLiteral("« %1 »").arg(text);
}

QString atLine(int line)
{
    return QStringLiteral("à la ligne %1, ").arg(line);
}

QString readCalendarFile(const QString &path, QByteArray &bytes)
{
    constexpr qint64 MaxFileSize = TOfficeCalendar::MaxFileSize;
    TOutsideFile file = ReadOutsideFile(path, MaxFileSize);
    switch (file.fault) {
    case TOutsideFile::Fault::None:
        bytes = std::move(file.bytes);
        return QString();
    case TOutsideFile::Fault::Missing:
        return QStringLiteral("il est introuvable");
    case TOutsideFile::Fault::CannotOpen:
        return QStringLiteral("il n'a pas pu être ouvert (%1)").arg(file.reason);
    case TOutsideFile::Fault::CannotRead:
        return QStringLiteral("il n'a pas pu être lu (%1)").arg(file.reason);
    case TOutsideFile::Fault::Folder:
    case TOutsideFile::Fault::NotRegular:
        return file.reason;
    case TOutsideFile::Fault::TooLarge:
        break;
    }
    const QLocale french(QLocale::French, QLocale::France);
    return QStringLiteral("il pèse %1 Mio, plus que les %2 Mio admis pour un agenda")
        .arg(french.toString(double(file.size) / (1024 * 1024), 'f', 1))
        .arg(MaxFileSize / (1024 * 1024));
}

namespace {

// Real calendars nest four deep (an alarm in an event in a calendar); a file nested far deeper
// is no calendar, and libical's own walks through it recurse.
constexpr qsizetype MaxDepth = 32;

struct ParserFree {
    void operator()(icalparser *p) const { icalparser_free(p); }
};

// A line of the file as a warning quotes it: printable, and short.
QString shownLine(const QByteArray &line)
{
    QString text = QString::fromUtf8(line);
    for (QChar &c : text) {
        if (!c.isPrint())
            c = u'?';
    }
    if (text.size() > 60)
        text = text.left(59) + QChar(0x2026);
    return quoted(text);
}

bool placesEvents(const QByteArray &component)
{
    return component == "VEVENT" || component == "VTIMEZONE" || component == "STANDARD"
        || component == "DAYLIGHT";
}

bool placesTime(const QByteArray &property)
{
    static const QByteArray names[] = { "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE",
        "RECURRENCE-ID", "TZID", "TZOFFSETFROM", "TZOFFSETTO" };
    return std::find(std::begin(names), std::end(names), property) != std::end(names);
}

// The properties of an event that are read: the others are not handed to libical.
bool readInEvents(QByteArrayView name)
{
    static const char *const names[] = { "UID", "SUMMARY", "STATUS", "DTSTART", "DTEND", "DURATION",
        "RRULE", "RDATE", "EXDATE", "RECURRENCE-ID", "SEQUENCE", "CLASS", "TRANSP", "CATEGORIES",
        "X-MICROSOFT-CDO-BUSYSTATUS" };
    return std::any_of(std::begin(names), std::end(names),
        [&](const char *known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
}

// A property name as the format writes them: letters, digits and dashes.
bool isName(QByteArrayView name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-';
    });
}

// What this reader looks at in a logical line: its name, and the block a BEGIN or END names.
// Only BEGIN and END lines are read here: the others' values are libical's.
struct LineHead {
    QByteArrayView name; // empty for a line with neither ':' nor ';'
    bool isBegin = false;
    bool isEnd = false;
    QByteArray value; // the block of a BEGIN or END, in capitals; null for other lines
};

LineHead headOf(QByteArrayView text)
{
    const qsizetype colon = text.indexOf(':');
    const qsizetype semicolon = text.indexOf(';');
    const qsizetype nameEnd
        = semicolon >= 0 && (colon < 0 || semicolon < colon) ? semicolon : colon;
    LineHead head;
    head.name = nameEnd < 0 ? QByteArrayView() : text.first(nameEnd).trimmed();
    head.isBegin = head.name.compare("BEGIN", Qt::CaseInsensitive) == 0;
    head.isEnd = !head.isBegin && head.name.compare("END", Qt::CaseInsensitive) == 0;
    if ((head.isBegin || head.isEnd) && nameEnd >= 0)
        head.value = text.sliced(nameEnd + 1).trimmed().toByteArray().toUpper();
    return head;
}

// The logical lines in order: the blocks checked to nest, what is read handed to libical, the
// calendars it completes kept with the lines of their events.
class BlockNesting {
public:
    explicit BlockNesting(QString &fault) : fault(fault), parser(icalparser_new()) { }

    // One logical line, numbered by its first physical line; false, and the fault set, when the
    // file is refused at it.
    bool take(QByteArrayView text, int number);
    // The calendars once every line was taken, the last one at `lastNumber`; or none, and the
    // fault set.
    std::vector<Calendar> finish(int lastNumber);

private:
    bool refuseStart(QByteArrayView text, int number);
    bool refuseEnd(QByteArrayView text, int number, const QByteArray &container);
    bool skippedInEvent(const LineHead &head, const QByteArray &container) const;
    void nest(const LineHead &head);
    bool parse(QByteArrayView text, int number, const LineHead &head, const QByteArray &container);

    QString &fault;
    std::unique_ptr<icalparser, ParserFree> parser;
    std::vector<Calendar> calendars;
    std::vector<int> eventLines; // of the calendar libical has not completed yet
    QList<QByteArray> open; // the blocks begun and not ended, outermost first
    int eventsOpen = 0; // how many of them are VEVENTs
    bool begun = false;
    std::string line; // the logical line handed to libical, its room kept from one to the next
};

bool BlockNesting::take(QByteArrayView text, int number)
{
    if (text.trimmed().isEmpty())
        return true;
    const LineHead head = headOf(text);
    if (!begun && !(head.isBegin && head.value == "VCALENDAR"))
        return refuseStart(text, number);
    // What follows a calendar's END outside another calendar (a signature, a stray property)
    // places nothing.
    if (begun && open.isEmpty() && !(head.isBegin && head.value == "VCALENDAR"))
        return true;
    begun = true;
    const QByteArray container = open.isEmpty() ? QByteArray() : open.back();
    if (head.isEnd && head.value != container)
        return refuseEnd(text, number, container);
    if (head.isBegin && open.size() >= MaxDepth) {
        fault = atLine(number)
            + QStringLiteral("les blocs BEGIN s'emboîtent sur plus de %1 niveaux").arg(MaxDepth);
        return false;
    }
    // Neither a property nor a block: a value cut from its line ("X-APPLE-RADIUS=49.9"). It
    // cannot place a time, the lines that do are read whole.
    if (head.name.isEmpty() && !open.isEmpty())
        return true;
    const bool skipped = skippedInEvent(head, container);
    nest(head);
    if (skipped)
        return true;
    if (head.isBegin && head.value == "VEVENT" && container == "VCALENDAR")
        eventLines.push_back(number);
    return parse(text, number, head, container);
}

bool BlockNesting::refuseStart(QByteArrayView text, int number)
{
    fault = QStringLiteral("ce n'est pas un fichier iCalendar, sa ligne %1 est %2 au "
                           "lieu de BEGIN:VCALENDAR")
                .arg(number)
                .arg(shownLine(text.toByteArray()));
    return false;
}

bool BlockNesting::refuseEnd(QByteArrayView text, int number, const QByteArray &container)
{
    fault = atLine(number)
        + (container.isEmpty()
                ? QStringLiteral("%1 ne ferme aucun BEGIN").arg(shownLine(text.toByteArray()))
                : QStringLiteral("%1 ne ferme pas le BEGIN:%2 ouvert")
                      .arg(shownLine(text.toByteArray()), QString::fromUtf8(container)));
    return false;
}

// Inside an event, what is never read is not parsed: its other properties, and what it holds
// (alarms). Lines that are no property at all still go to libical, which refuses them.
bool BlockNesting::skippedInEvent(const LineHead &head, const QByteArray &container) const
{
    const bool inEvent = eventsOpen > 0;
    return inEvent
        && ((container != "VEVENT" || (head.isBegin && head.value != "VEVENT"))
            || (!head.isBegin && !head.isEnd && isName(head.name) && !readInEvents(head.name)));
}

void BlockNesting::nest(const LineHead &head)
{
    if (head.isBegin) {
        open.push_back(head.value);
        eventsOpen += head.value == "VEVENT";
    } else if (head.isEnd && !open.isEmpty()) {
        eventsOpen -= open.back() == "VEVENT";
        open.pop_back();
    }
}

// A fault in a line that places no event costs nothing: what is printed does not depend on it.
bool BlockNesting::parse(
    QByteArrayView text, int number, const LineHead &head, const QByteArray &container)
{
    line.assign(text.data(), size_t(text.size()));
    if (icalcomponent *done = icalparser_add_line(parser.get(), line.data())) {
        calendars.push_back({ Component(done), std::move(eventLines) });
        eventLines.clear();
    }
    const bool failed = icalparser_get_state(parser.get()) == ICALPARSER_ERROR;
    if (failed
        && (container.isEmpty() || head.name.isEmpty() || head.isBegin || head.isEnd
            || (placesEvents(container) && placesTime(head.name.toByteArray().toUpper())))) {
        fault = atLine(number)
            + QStringLiteral("%1 est illisible").arg(shownLine(text.toByteArray()));
        return false;
    }
    return true;
}

std::vector<Calendar> BlockNesting::finish(int lastNumber)
{
    if (!open.isEmpty()) {
        fault = QStringLiteral("il s'arrête à la ligne %1 avant END:%2")
                    .arg(lastNumber)
                    .arg(QString::fromUtf8(open.back()));
        return {};
    }
    if (calendars.empty())
        fault = QStringLiteral("il est vide");
    return std::move(calendars);
}

// The file's physical lines joined into logical ones, each numbered by its first physical line
// and handed on in order: CRLF as the format says, LF as many programs write, a lone CR as a
// few do; a line that begins with a space or a tab continues the one before.
class LineUnfolding {
public:
    LineUnfolding(const QByteArray &data, BlockNesting &nesting) : data(data), nesting(nesting) { }

    // False when a line was refused.
    bool unfold();
    // The number of the last logical line handed on.
    int lastNumber() const { return lastLogical; }

private:
    bool flush();

    const QByteArray &data;
    BlockNesting &nesting;
    QByteArray folded; // a logical line made of several physical ones
    int logicalNumber = 0; // of the logical line being gathered; 0 before the first
    int lastLogical = 1;
    qsizetype logicalStart = -1, logicalEnd = -1; // the logical line while it is one physical line
};

bool LineUnfolding::unfold()
{
    qsizetype at = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int number = 1;
    for (; at < data.size(); ++number) {
        qsizetype end = at;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        const qsizetype next
            = end + (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        const bool continuation = end > at && (data[at] == ' ' || data[at] == '\t');
        if (continuation && logicalNumber != 0) {
            if (folded.isNull())
                folded = data.mid(logicalStart, logicalEnd - logicalStart);
            folded.append(data.constData() + at + 1, end - at - 1);
        } else {
            if (!flush())
                return false;
            logicalNumber = number;
            logicalStart = at;
            logicalEnd = end;
        }
        at = next;
    }
    return flush();
}

// Hands on the logical line gathered so far, if any.
bool LineUnfolding::flush()
{
    if (logicalNumber == 0)
        return true;
    const bool ok = folded.isNull()
        ? nesting.take(
            QByteArrayView(data).sliced(logicalStart, logicalEnd - logicalStart), logicalNumber)
        : nesting.take(folded, logicalNumber);
    folded = QByteArray();
    lastLogical = logicalNumber;
    logicalNumber = 0;
    return ok;
}

} // namespace

std::vector<Calendar> parseCalendars(const QByteArray &data, QString &fault)
{
    if (data.contains('\0')) {
        fault = QStringLiteral("à la ligne %1, un caractère nul montre que ce n'est pas un "
                               "fichier texte")
                    .arg(data.left(data.indexOf('\0')).count('\n') + 1);
        return {};
    }

    const QuietErrors quiet;
    BlockNesting nesting(fault);
    LineUnfolding lines(data, nesting);
    if (!lines.unfold())
        return {};
    return nesting.finish(lines.lastNumber());
}

} // namespace Ics
