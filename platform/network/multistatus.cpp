// SPDX-License-Identifier: GPL-3.0-or-later
#include "multistatus.h"

#include <QXmlStreamReader>

namespace {

// Turns the bytes of a WebDAV multistatus answer into a list of responses in one forward pass over
// the XML, without building a tree. A stack of open elements tells where the reader stands, so a
// name counts only at its expected depth. Start tags reset the state of a response or propstat,
// and end tags store the text gathered since the last tag. Properties wait in a scratch record
// until their propstat closes, because only then is its status known.
const QString Dav = QStringLiteral("DAV:");
const QString CalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// "HTTP/1.1 207 Multi-Status" -> 207.
int statusCode(const QString &line)
{
    // Runs of blanks become one space first, so the code is the second word however the line is
    // spaced or wrapped.
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    if (words.size() < 2)
        return 0;
    bool ok = false;
    const int code = words.at(1).toInt(&ok);
    // 0 stands for "no usable status" in the callers, so a word that is not a number, or one such
    // as 99, ends up the same as a missing line.
    return ok && code >= 100 && code <= 999 ? code : 0;
}

} // namespace

std::optional<QList<TDavResponse>> ReadMultistatus(const QByteArray &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    // Names are compared by namespace URI, so whatever prefix the server picks makes no
    // difference.
    reader.setNamespaceProcessing(true);
    QList<TDavResponse> responses;
    // The open elements, namespace and name, from the document's root.
    QList<QPair<QString, QString>> open;
    TDavResponse response;
    int responseStatus = 0; // the response's own
    int firstPropstat = 0, firstGood = 0;
    int propstatStatus = 0;
    TDavResponse props; // the properties of the propstat being read
    QString text;

    // Counts back from the innermost open element, 0 being that one; a position above the root
    // gives false.
    const auto is = [&open](qsizetype fromEnd, const QString &ns, const QString &name) {
        const qsizetype i = open.size() - 1 - fromEnd;
        return i >= 0 && open.at(i).first == ns && open.at(i).second == name;
    };
    const auto fail = [error](const QString &why) -> std::optional<QList<TDavResponse>> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("la réponse déclare un type de document, refusé"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("la réponse appelle une entité inconnue"));
        case QXmlStreamReader::StartElement: {
            // Tested before the element is pushed: the 64th level is still accepted, the 65th
            // refused.
            if (open.size() >= Multistatus::MaxDepth)
                return fail(QStringLiteral("la réponse imbrique ses éléments trop profondément"));
            const QString ns = reader.namespaceUri().toString();
            const QString name = reader.name().toString();
            if (open.isEmpty() && !(ns == Dav && name == QLatin1String("multistatus")))
                return fail(QStringLiteral("la réponse n'est pas un « multistatus » WebDAV"));
            open.append({ ns, name });
            text.clear();
            if (open.size() == 2 && ns == Dav && name == QLatin1String("response")) {
                response = {};
                responseStatus = firstPropstat = firstGood = 0;
            } else if (open.size() == 3 && is(1, Dav, QStringLiteral("response")) && ns == Dav
                && name == QLatin1String("propstat")) {
                props = {};
                propstatStatus = 0;
            } else if (open.size() == 6 && is(1, Dav, QStringLiteral("resourcetype"))
                && is(2, Dav, QStringLiteral("prop")) && is(3, Dav, QStringLiteral("propstat"))) {
                // Reached at multistatus/response/propstat/prop/resourcetype/x, with x already on
                // the stack, hence six levels.
                if (ns == Dav && name == QLatin1String("collection"))
                    props.collection = true;
                if (ns == CalDav && name == QLatin1String("calendar"))
                    props.calendar = true;
            }
            break;
        }
        // The reader may hand over one text in several pieces, so they are appended.
        case QXmlStreamReader::Characters:
            // Only the leaves are kept; the text between elements is spaces.
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const qsizetype depth = open.size();
            // With the closing element popped, is(0, ...) now tests its parent, whereas at a start
            // tag it tests the element itself.
            const auto [ns, name] = open.takeLast();
            if (depth == 3 && ns == Dav && name == QLatin1String("href"))
                response.href = text.trimmed();
            else if (depth == 3 && ns == Dav && name == QLatin1String("status"))
                responseStatus = statusCode(text);
            else if (depth == 4 && ns == Dav && name == QLatin1String("status")
                && is(0, Dav, QStringLiteral("propstat")))
                propstatStatus = statusCode(text);
            else if (depth == 5 && is(0, Dav, QStringLiteral("prop"))) {
                if (ns == Dav && name == QLatin1String("getetag"))
                    props.etag = text.trimmed();
                else if (ns == CalDav && name == QLatin1String("calendar-data"))
                    props.calendarData = text;
            } else if (depth == 3 && ns == Dav && name == QLatin1String("propstat")) {
                if (!firstPropstat)
                    firstPropstat = propstatStatus;
                // Properties listed under a 404, say, are dropped here. Several successful
                // propstats add up: flags are or-ed, and an empty text never erases an earlier
                // value.
                if (propstatStatus >= 200 && propstatStatus < 300) {
                    if (!firstGood)
                        firstGood = propstatStatus;
                    response.collection = response.collection || props.collection;
                    response.calendar = response.calendar || props.calendar;
                    if (!props.etag.isEmpty())
                        response.etag = props.etag;
                    if (!props.calendarData.isEmpty())
                        response.calendarData = props.calendarData;
                }
            } else if (depth == 2 && ns == Dav && name == QLatin1String("response")) {
                // With propstats of 404 then 200 and no status of its own, the response gets 200;
                // with the 404 alone, 404.
                response.status = responseStatus ? responseStatus
                    : firstGood                  ? firstGood
                                                 : firstPropstat;
                responses.append(response);
            }
            text.clear();
            break;
        }
        default:
            break;
        }
    }
    // A malformed or truncated document also ends the loop, so the responses read before the error
    // are discarded rather than returned as a complete list.
    if (reader.hasError())
        return fail(QStringLiteral("la réponse n'est pas du XML lisible (ligne %1)")
                        .arg(reader.lineNumber()));
    return responses;
}
