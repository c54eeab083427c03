// SPDX-License-Identifier: GPL-3.0-or-later
#include "remotecalendar.h"

#include "httpexchange.h"
#include "multistatus.h"
#include "outsidefile.h"
#include "schoolholidays.h"
#include "sysutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <list>

namespace {

// A span of days asked of a CalDAV server at once: a year of plannings (53 weeks, and the six
// days Expect adds when the last week is named by its first day) in one question, whose answer
// stays far below the bound on an answer's size for an office's calendar. Each question costs
// the server a pass over the whole collection.
constexpr qint64 MaxSpanDays = 54 * 7;

// What the server says of a copy, to ask it next time whether it changed.
struct TCopy {
    QByteArray body;
    QByteArray etag;
    QByteArray lastModified;
    QDateTime saved; // when the server last gave or confirmed it
};

// The copies of one address's answers, in the cache folder. Each name is a hash of the address:
// the folder says nothing of the servers read, and no address is too long for a file name.
class TCopies {
public:
    TCopies(const QString &folder, const QString &address)
        : m_folder(folder), m_stem(QString::fromLatin1(QCryptographicHash::hash(
                                address.toUtf8(), QCryptographicHash::Sha256)
                                                           .toHex()
                                                           .left(32)))
    {
    }

    static QString FeedKey() { return QStringLiteral("feed"); }
    static QString SpanKey(QDate first, QDate last)
    {
        return first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
            + last.toString(QStringLiteral("yyyyMMdd"));
    }

    std::optional<TCopy> Read(const QString &key) const;
    void Write(const QString &key, const TCopy &copy) const;
    // The key of a span copy that holds the days from `first` to `last`.
    std::optional<QString> SpanHolding(QDate first, QDate last) const;
    // Whether some answer of the address was kept.
    bool Any() const
    {
        return !m_folder.isEmpty()
            && !QDir(m_folder)
                    .entryList({ m_stem + QStringLiteral("-*.json") }, QDir::Files)
                    .isEmpty();
    }

private:
    QString Path(const QString &key, const char *suffix) const
    {
        return m_folder + QLatin1Char('/') + m_stem + QLatin1Char('-') + key
            + QLatin1String(suffix);
    }

    QString m_folder;
    QString m_stem;
};

std::optional<TCopy> TCopies::Read(const QString &key) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    const TOutsideFile body = ReadOutsideFile(Path(key, ".ics"), TOfficeCalendar::MaxFileSize);
    const TOutsideFile meta = ReadOutsideFile(Path(key, ".json"), 64 * 1024);
    if (body.fault != TOutsideFile::Fault::None || meta.fault != TOutsideFile::Fault::None)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(meta.bytes).object();
    TCopy copy;
    copy.body = body.bytes;
    copy.etag = object.value(QLatin1String("etag")).toString().toLatin1();
    copy.lastModified = object.value(QLatin1String("lastModified")).toString().toLatin1();
    copy.saved
        = QDateTime::fromString(object.value(QLatin1String("saved")).toString(), Qt::ISODateWithMs);
    if (!copy.saved.isValid())
        return std::nullopt;
    return copy;
}

void TCopies::Write(const QString &key, const TCopy &copy) const
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return;
    // The copies are the office's appointments: the user's alone.
    QFile::setPermissions(
        m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto save = [](const QString &path, const QByteArray &bytes) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(bytes);
        return file.commit();
    };
    QJsonObject meta;
    meta.insert(QLatin1String("etag"), QString::fromLatin1(copy.etag));
    meta.insert(QLatin1String("lastModified"), QString::fromLatin1(copy.lastModified));
    meta.insert(QLatin1String("saved"), copy.saved.toUTC().toString(Qt::ISODateWithMs));
    // The body first: a description without its body is never read as a copy.
    if (save(Path(key, ".ics"), copy.body))
        save(Path(key, ".json"), QJsonDocument(meta).toJson(QJsonDocument::Compact));
}

std::optional<QString> TCopies::SpanHolding(QDate first, QDate last) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    const QStringList names = QDir(m_folder).entryList(
        { m_stem + QStringLiteral("-*-*.json") }, QDir::Files, QDir::Name);
    std::optional<QString> best;
    for (const QString &name : names) {
        const QString key = name.mid(m_stem.size() + 1).chopped(5);
        const QStringList dates = key.split(QLatin1Char('-'));
        if (dates.size() != 2)
            continue;
        const QDate from = QDate::fromString(dates.at(0), QStringLiteral("yyyyMMdd"));
        const QDate to = QDate::fromString(dates.at(1), QStringLiteral("yyyyMMdd"));
        if (from.isValid() && to.isValid() && from <= first && last <= to)
            best = key;
    }
    return best;
}

// Why the bytes are not an iCalendar file, to follow a colon; empty when they are one.
QString notCalendar(const QByteArray &body)
{
    QByteArray start = body.left(4096);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed();
    if (start.isEmpty())
        return QStringLiteral("le serveur a envoyé une réponse vide");
    if (start.left(15).compare("BEGIN:VCALENDAR", Qt::CaseInsensitive) == 0)
        return {};
    if (start.startsWith('<'))
        return QStringLiteral("le serveur a envoyé une page web, pas un agenda (une page de "
                              "connexion ?)");
    if (start.startsWith('{') || start.startsWith('['))
        return QStringLiteral("le serveur a envoyé des données JSON, pas un agenda");
    return QStringLiteral("le serveur n'a pas envoyé un agenda iCalendar");
}

// The calendar-data of a CalDAV answer's objects as one VCALENDAR: every event, and each time
// zone once (the objects of one collection repeat the same VTIMEZONE).
QByteArray joinCalendars(const QList<TDavResponse> &responses)
{
    QByteArray out
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tempadix//Agenda du serveur//FR\r\n";
    QSet<QByteArray> zones;
    for (const TDavResponse &response : responses) {
        int depth = 0;
        QByteArray component, name, zone;
        for (QByteArray line : response.calendarData.toUtf8().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            const QByteArray upper = line.toUpper();
            // A folded line starts with a space: BEGIN and END are always at the line's start.
            if (upper.startsWith("BEGIN:")) {
                if (++depth == 2) {
                    name = upper.mid(6).trimmed();
                    component.clear();
                    zone.clear();
                }
            }
            if (depth >= 2)
                component += line + "\r\n";
            if (depth == 2 && name == "VTIMEZONE"
                && (upper.startsWith("TZID:") || upper.startsWith("TZID;")))
                zone = line.mid(line.indexOf(':') + 1).trimmed();
            if (upper.startsWith("END:")) {
                if (depth == 2) {
                    if (name == "VEVENT")
                        out += component;
                    else if (name == "VTIMEZONE" && !zones.contains(zone)) {
                        zones.insert(zone);
                        out += component;
                    }
                }
                depth = std::max(0, depth - 1);
            }
        }
    }
    return out + "END:VCALENDAR\r\n";
}

// The address as the network is asked: webcal is the feeds' name for https.
QUrl networkAddress(const QString &entry)
{
    QString text = entry.trimmed();
    for (const QLatin1String scheme : { QLatin1String("webcals://"), QLatin1String("webcal://") })
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text = QStringLiteral("https://") + text.mid(scheme.size());
            break;
        }
    return QUrl(text, QUrl::StrictMode);
}

class TRemoteCalendar final : public TCalendarSource {
public:
    TRemoteCalendar(const QString &entry, const TCalendarSourceOptions &options)
        : m_entry(entry), m_url(networkAddress(entry)), m_shown(ShownAddress(m_url)),
          m_options(options), m_copies(options.cacheDir, m_url.toString(QUrl::RemoveUserInfo))
    {
    }

    void Expect(const QDate &first, const QDate &last) override
    {
        // The last week may be named by its first day: the span holds it whole either way.
        if (first.isValid() && last.isValid() && first <= last)
            m_expected = { first, last.addDays(6) };
    }
    TCalendarWeek Week(QDate first) override;
    QString Warning() override
    {
        if (m_kind == Kind::Unknown && !m_unreachable)
            Probe();
        if ((m_kind == Kind::Feed || (m_kind == Kind::Unknown && m_copies.Read(TCopies::FeedKey())))
            && !m_feed)
            ReadFeed();
        else if (m_kind == Kind::Unknown && m_unreachable && !m_copies.Any())
            SetWarning(QStringLiteral("Le calendrier « %1 » est injoignable : %2.")
                           .arg(m_shown, m_unreachableReason));
        if (m_warning.isEmpty() && m_feed)
            return m_feed->Warning();
        return m_warning;
    }
    QStringList Notices() const override { return m_notices; }
    QString Name() const override { return m_entry; }

private:
    enum class Kind { Unknown, Feed, CalDav, Unread };

    struct Span {
        QDate first, last;
        TOfficeCalendar calendar;
        QString notice; // a copy is used in place of the server's answer
    };

    void Probe();
    void ReadFeed();
    Span *ReadSpan(QDate first, QDate last);
    Span *SpanFromCopy(QDate first, QDate last);
    THttpAnswer Exchange(const QByteArray &verb,
        const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body = {});
    // The answer failed: a warning, and for a refused login or a cancelled read no more
    // questions to the server.
    void Failed(const THttpAnswer &answer);
    QString CopyNotice(const TCopy &copy) const;
    void SetWarning(const QString &why)
    {
        if (m_warning.isEmpty())
            m_warning = FrenchSpacing(why);
    }
    static QList<QPair<QByteArray, QByteArray>> Conditional(const std::optional<TCopy> &copy);

    QString m_entry;
    QUrl m_url;
    QString m_shown;
    TCalendarSourceOptions m_options;
    TCopies m_copies;
    std::optional<TNetworkLogin> m_known;

    Kind m_kind = Kind::Unknown;
    bool m_unreachable = false; // not asked again: copies only
    QString m_unreachableReason;
    std::optional<TOfficeCalendar> m_feed;
    QString m_feedNotice;
    std::list<Span> m_spans;
    std::optional<std::pair<QDate, QDate>> m_expected;
    QString m_warning;
    QStringList m_notices;
};

THttpAnswer TRemoteCalendar::Exchange(const QByteArray &verb,
    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    THttpOptions options;
    if (m_options.login)
        options.login = [this](const QUrl &address, const QString &realm,
                            bool retry) -> std::optional<TNetworkLogin> {
            const std::optional<TServerLogin> login = m_options.login(address, realm, retry);
            if (!login)
                return std::nullopt;
            return TNetworkLogin { login->user, login->password };
        };
    if (m_options.accepted)
        options.accepted
            = [this](const QUrl &address, const QString &realm, const TNetworkLogin &login) {
                  m_options.accepted(address, realm, TServerLogin { login.user, login.password });
              };
    options.cancelled = m_options.cancelled;
    options.known = &m_known;
    return HttpExchange(THttpRequest { verb, m_url, headers, body }, options);
}

void TRemoteCalendar::Failed(const THttpAnswer &answer)
{
    switch (answer.failure) {
    case THttpAnswer::Failure::Unreachable:
        m_unreachable = true;
        m_unreachableReason = answer.reason;
        return;
    case THttpAnswer::Failure::LoginRefused:
    case THttpAnswer::Failure::Cancelled:
        m_kind = Kind::Unread;
        break;
    case THttpAnswer::Failure::None:
    case THttpAnswer::Failure::Other:
        break;
    }
    SetWarning(
        QStringLiteral("Le calendrier « %1 » n'est pas lu : %2.").arg(m_shown, answer.reason));
}

QString TRemoteCalendar::CopyNotice(const TCopy &copy) const
{
    const QDateTime saved = copy.saved.toTimeZone(m_options.zone);
    return FrenchSpacing(QStringLiteral("Le calendrier « %1 » est injoignable : copie du %2 à %3 "
                                        "utilisée.")
                             .arg(m_shown, FrenchLongDate(saved.date()),
                                 saved.time().toString(QStringLiteral("H:mm"))));
}

QList<QPair<QByteArray, QByteArray>> TRemoteCalendar::Conditional(const std::optional<TCopy> &copy)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (copy && !copy->etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray(copy->etag)));
    if (copy && !copy->lastModified.isEmpty())
        headers.append(qMakePair(QByteArray("If-Modified-Since"), QByteArray(copy->lastModified)));
    return headers;
}

void TRemoteCalendar::Probe()
{
    if (!m_url.isValid() || m_url.host().isEmpty()) {
        m_kind = Kind::Unread;
        SetWarning(QStringLiteral("Le calendrier « %1 » n'est pas lu : l'adresse n'est pas "
                                  "valable.")
                       .arg(m_entry.left(200)));
        return;
    }
    const THttpAnswer answer = Exchange("PROPFIND",
        { { "Depth", "0" }, { "Content-Type", "application/xml; charset=utf-8" } },
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/></D:prop></D:propfind>\n");
    // Whatever the server answers to a question it does not know, even a 5xx, the address may
    // still be a feed; only no answer at all, a refused login, a refused certificate... stop.
    if (answer.status == 0 || answer.failure == THttpAnswer::Failure::LoginRefused
        || answer.failure == THttpAnswer::Failure::Cancelled) {
        Failed(answer);
        return;
    }
    if (answer.status == 207) {
        const std::optional<QList<TDavResponse>> responses = ReadMultistatus(answer.body, nullptr);
        if (responses && !responses->isEmpty() && responses->first().calendar) {
            m_kind = Kind::CalDav;
            // Later questions go where the redirects led.
            m_url = answer.url;
            return;
        }
    }
    m_kind = Kind::Feed;
}

void TRemoteCalendar::ReadFeed()
{
    const QString key = TCopies::FeedKey();
    const std::optional<TCopy> copy = m_copies.Read(key);
    if (!m_unreachable) {
        const THttpAnswer answer = Exchange("GET", Conditional(copy));
        if (answer.failure == THttpAnswer::Failure::None && answer.status == 304 && copy) {
            TCopy confirmed = *copy;
            confirmed.saved = QDateTime::currentDateTimeUtc();
            m_copies.Write(key, confirmed);
            m_feed = TOfficeCalendar::FromData(copy->body, m_shown, m_options.zone);
            return;
        }
        if (answer.failure != THttpAnswer::Failure::None) {
            Failed(answer);
            if (!m_unreachable)
                return;
        } else if (answer.status < 200 || answer.status >= 300) {
            SetWarning(QStringLiteral("Le calendrier « %1 » n'est pas lu : le serveur a répondu "
                                      "« %2 ».")
                           .arg(m_shown)
                           .arg(answer.status));
            return;
        } else if (const QString why = notCalendar(answer.body); !why.isEmpty()) {
            SetWarning(QStringLiteral("Le calendrier « %1 » n'est pas lu : %2.").arg(m_shown, why));
            return;
        } else {
            m_feed = TOfficeCalendar::FromData(answer.body, m_shown, m_options.zone);
            // A calendar the reader refuses (cut short, a broken rule) never replaces the copy
            // of the last good one.
            if (m_feed->Warning().isEmpty())
                m_copies.Write(key,
                    { answer.body, answer.Header("ETag"), answer.Header("Last-Modified"),
                        QDateTime::currentDateTimeUtc() });
            return;
        }
    }
    if (!copy) {
        SetWarning(QStringLiteral("Le calendrier « %1 » est injoignable : %2.")
                       .arg(m_shown, m_unreachableReason));
        return;
    }
    m_feedNotice = CopyNotice(*copy);
    m_feed = TOfficeCalendar::FromData(copy->body, m_shown, m_options.zone);
}

TRemoteCalendar::Span *TRemoteCalendar::SpanFromCopy(QDate first, QDate last)
{
    const std::optional<QString> key = m_copies.SpanHolding(first, last);
    const std::optional<TCopy> copy = key ? m_copies.Read(*key) : std::nullopt;
    if (!copy) {
        SetWarning(QStringLiteral("Le calendrier « %1 » est injoignable : %2.")
                       .arg(m_shown, m_unreachableReason));
        return nullptr;
    }
    const QStringList dates = key->split(QLatin1Char('-'));
    m_spans.push_back({ QDate::fromString(dates.at(0), QStringLiteral("yyyyMMdd")),
        QDate::fromString(dates.at(1), QStringLiteral("yyyyMMdd")),
        TOfficeCalendar::FromData(copy->body, m_shown, m_options.zone), CopyNotice(*copy) });
    return &m_spans.back();
}

TRemoteCalendar::Span *TRemoteCalendar::ReadSpan(QDate first, QDate last)
{
    if (m_unreachable)
        return SpanFromCopy(first, last);
    const QString key = TCopies::SpanKey(first, last);
    const std::optional<TCopy> copy = m_copies.Read(key);
    // In UTC, a day wider each side: an event of the first or last day in any time zone is in.
    const auto utc = [](QDate day) {
        return day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T000000Z";
    };
    const QByteArray query
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<C:calendar-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
          "<D:prop><D:getetag/><C:calendar-data/></D:prop>"
          "<C:filter><C:comp-filter name=\"VCALENDAR\"><C:comp-filter name=\"VEVENT\">"
          "<C:time-range start=\""
        + utc(first.addDays(-1)) + "\" end=\"" + utc(last.addDays(2))
        + "\"/></C:comp-filter></C:comp-filter></C:filter></C:calendar-query>\n";
    QList<QPair<QByteArray, QByteArray>> headers = Conditional(copy);
    headers.append(qMakePair(QByteArray("Depth"), QByteArray("1")));
    headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/xml; charset=utf-8")));
    const THttpAnswer answer = Exchange("REPORT", headers, query);

    if (answer.failure == THttpAnswer::Failure::None && answer.status == 304 && copy) {
        TCopy confirmed = *copy;
        confirmed.saved = QDateTime::currentDateTimeUtc();
        m_copies.Write(key, confirmed);
        m_spans.push_back(
            { first, last, TOfficeCalendar::FromData(copy->body, m_shown, m_options.zone), {} });
        return &m_spans.back();
    }
    if (answer.failure != THttpAnswer::Failure::None) {
        Failed(answer);
        return m_unreachable ? SpanFromCopy(first, last) : nullptr;
    }
    QString why;
    std::optional<QList<TDavResponse>> responses;
    if (answer.status != 207)
        why = QStringLiteral("le serveur a répondu « %1 » à la demande des événements")
                  .arg(answer.status);
    else if (responses = ReadMultistatus(answer.body, &why); responses) {
        const QByteArray calendar = joinCalendars(*responses);
        m_copies.Write(key,
            { calendar, answer.Header("ETag"), answer.Header("Last-Modified"),
                QDateTime::currentDateTimeUtc() });
        m_spans.push_back(
            { first, last, TOfficeCalendar::FromData(calendar, m_shown, m_options.zone), {} });
        return &m_spans.back();
    }
    SetWarning(QStringLiteral("Le calendrier « %1 » n'est pas lu : %2.").arg(m_shown, why));
    return nullptr;
}

TCalendarWeek TRemoteCalendar::Week(QDate first)
{
    m_notices.clear();
    if (m_kind == Kind::Unknown && !m_unreachable)
        Probe();
    if (m_kind == Kind::Unread)
        return {};
    if (m_kind == Kind::Feed || (m_kind == Kind::Unknown && m_copies.Read(TCopies::FeedKey()))) {
        if (!m_feed && m_warning.isEmpty())
            ReadFeed();
        if (!m_feed)
            return {};
        const TCalendarWeek week = m_feed->Week(first);
        if (!m_feedNotice.isEmpty())
            m_notices << m_feedNotice;
        m_notices << m_feed->Notices();
        return week;
    }

    // CalDAV, or a server unreachable from the start whose copies are of spans.
    const QDate last = first.addDays(6);
    Span *span = nullptr;
    for (Span &known : m_spans)
        if (known.first <= first && last <= known.last)
            span = &known;
    if (!span) {
        QDate from = first, to = last;
        // The piece of the expected span that holds the week, when the weeks fall on its
        // pieces' boundaries.
        if (m_expected && m_expected->first <= first && last <= m_expected->second) {
            const qint64 offset = m_expected->first.daysTo(first);
            const QDate start = m_expected->first.addDays(offset / MaxSpanDays * MaxSpanDays);
            const QDate end = std::min(start.addDays(MaxSpanDays - 1), m_expected->second);
            if (last <= end) {
                from = start;
                to = end;
            }
        }
        span = ReadSpan(from, to);
    }
    if (!span)
        return {};
    const TCalendarWeek week = span->calendar.Week(first);
    if (!span->notice.isEmpty())
        m_notices << span->notice;
    m_notices << span->calendar.Notices();
    if (m_warning.isEmpty())
        m_warning = span->calendar.Warning();
    return week;
}

} // namespace

std::unique_ptr<TCalendarSource> OpenRemoteCalendar(
    const QString &address, const TCalendarSourceOptions &options)
{
    return std::make_unique<TRemoteCalendar>(address, options);
}

QString DefaultCalendarCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tempadix/calendars");
}
