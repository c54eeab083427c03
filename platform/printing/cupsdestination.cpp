// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsdestination.h"

#include "cupsconnection.h"
#include "exceptions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
const char *const A4Media = "iso_a4_210x297mm";
constexpr double A4WidthMm = 210.0;
constexpr double A4HeightMm = 297.0;

EPrinter failure(const QString &queue, ipp_status_t status)
{
    return PrintFailure(queue, TSpoolerStatus { status, {} });
}

// The scheduler's rule for queue and instance names: each part something, without blanks,
// control characters, quotes, backslashes, "?", "#" or "/", at most 127 bytes; one "/" between
// them.
bool isDestinationName(const QByteArray &queue, const QByteArray &instance, bool hasInstance)
{
    const auto part = [](const QByteArray &text) {
        return !text.isEmpty() && text.size() <= 127
            && std::none_of(text.begin(), text.end(), [](char c) {
                   const auto byte = static_cast<unsigned char>(c);
                   return byte <= ' ' || byte == 0x7f || std::strchr("/#?'\\\"", c);
               });
    };
    return part(queue) && (!hasInstance || part(instance));
}

// A failure to report as such rather than as a destination that cannot do the job.
bool spoolerFault(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_TIMEOUT:
        return true;
    default:
        return false;
    }
}
} // namespace

EPrinter PrintFailure(const QString &queue, const TSpoolerStatus &status)
{
    // Before a queue is known, the document is all the user can be told about.
    if (queue.isEmpty())
        return EPrinter(
            QStringLiteral("Le document n'a pas pu être imprimé : %1").arg(SpoolerReason(status)));
    return EPrinter(QStringLiteral("Le document n'a pas pu être imprimé sur « %1 » : %2")
                        .arg(queue, SpoolerReason(status)));
}

QString DestinationName(const TCupsDest &dest)
{
    if (!dest)
        return {};
    if (dest->instance)
        return QString::fromUtf8(dest->name) + u'/' + QString::fromUtf8(dest->instance);
    return QString::fromUtf8(dest->name);
}

TCupsDest FindDestination(const QString &name, int timeoutMs)
{
    struct Outcome {
        bool reached = false;
        bool unknownInstance = false;
        cups_dest_t *dest = nullptr;
        TSpoolerStatus status;
        ~Outcome()
        {
            if (dest)
                cupsFreeDests(1, dest);
        }
    };
    auto outcome = std::make_shared<Outcome>();
    // QUEUE/INSTANCE names an instance of the queue with its own saved options (lpoptions).
    const qsizetype slash = name.indexOf(u'/');
    const QByteArray requested = (slash < 0 ? name : name.left(slash)).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : name.mid(slash + 1).toUtf8();
    // The spooler takes an empty queue name for its default, so "/x" or "/" would print there:
    // a name that no queue can have is refused without asking.
    if (!name.isEmpty() && !isDestinationName(requested, instance, slash >= 0))
        throw EPrinter(QStringLiteral("L'imprimante « %1 » est introuvable : ce n'est pas un nom "
                                      "de file d'impression")
                           .arg(name));
    auto exchange = TSpoolerExchange::Create(name);
    const bool answered = exchange->Run(
        [outcome, requested, instance](TSpoolerExchange &x) {
            // Connecting first tells a scheduler that is not there from one without a default.
            http_t *http = x.Connect();
            if (!http)
                return;
            outcome->reached = true;
            outcome->dest
                = cupsGetNamedDest(http, requested.isEmpty() ? nullptr : requested.constData(),
                    instance.isEmpty() ? nullptr : instance.constData());
            outcome->status = TSpoolerStatus::Last();
            // The spooler makes up any instance asked for, without options: one that was never
            // saved (lpoptions) would print without the options it was named for.
            if (outcome->dest && !instance.isEmpty()) {
                cups_dest_t *dests = nullptr;
                const int count = cupsGetDests2(http, &dests);
                outcome->unknownInstance
                    = !cupsGetDest(requested.constData(), instance.constData(), count, dests);
                cupsFreeDests(count, dests);
            }
        },
        timeoutMs);
    if (!answered)
        throw failure(name, IPP_STATUS_ERROR_TIMEOUT);
    if (outcome->unknownInstance)
        throw EPrinter(QStringLiteral("L'imprimante « %1 » est introuvable : la file « %2 » n'a "
                                      "pas d'instance « %3 »")
                           .arg(name, QString::fromUtf8(requested), QString::fromUtf8(instance)));
    if (!outcome->reached)
        throw failure(name, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    if (!outcome->dest) {
        const ipp_status_t status = outcome->status.status;
        if (status != IPP_STATUS_ERROR_NOT_FOUND && spoolerFault(status))
            throw PrintFailure(name, outcome->status);
        if (!name.isEmpty())
            throw EPrinter(QStringLiteral("L'imprimante « %1 » est introuvable").arg(name));
        throw EPrinter(QStringLiteral("Aucune imprimante par défaut sélectionnée"));
    }
    return TCupsDest(std::exchange(outcome->dest, nullptr),
        [](const cups_dest_t *dest) { cupsFreeDests(1, const_cast<cups_dest_t *>(dest)); });
}

QStringList ListDestinations(int timeoutMs)
{
    struct Outcome {
        bool reached = false;
        QStringList names;
        TSpoolerStatus status;
    };
    auto outcome = std::make_shared<Outcome>();
    auto exchange = TSpoolerExchange::Create();
    const bool answered = exchange->Run(
        [outcome](TSpoolerExchange &x) {
            http_t *http = x.Connect();
            if (!http)
                return;
            outcome->reached = true;
            cups_dest_t *dests = nullptr;
            const int count = cupsGetDests2(http, &dests);
            outcome->status = TSpoolerStatus::Last();
            for (int i = 0; i < count; ++i) {
                QString name = QString::fromUtf8(dests[i].name);
                if (dests[i].instance)
                    name += u'/' + QString::fromUtf8(dests[i].instance);
                outcome->names.append(name);
            }
            cupsFreeDests(count, dests);
        },
        timeoutMs);
    // No document is concerned: the reason alone is the message.
    if (!answered)
        throw EPrinter(SpoolerReason({ IPP_STATUS_ERROR_TIMEOUT, {} }));
    if (!outcome->reached)
        throw EPrinter(SpoolerReason({ IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, {} }));
    // No destination at all is an answer too; only a refusal is a failure.
    if (outcome->names.isEmpty() && spoolerFault(outcome->status.status))
        throw EPrinter(SpoolerReason(outcome->status));
    outcome->names.sort(Qt::CaseInsensitive);
    return outcome->names;
}

TDestinationSettings QueryDestination(const TCupsDest &dest, int timeoutMs)
{
    struct Outcome {
        TDestinationSettings settings;
        TSpoolerStatus status;
    };
    auto outcome = std::make_shared<Outcome>();
    const QString queue = DestinationName(dest);
    auto exchange = TSpoolerExchange::Create(queue);
    const bool answered = exchange->Run(
        [outcome, dest](TSpoolerExchange &x) {
            http_t *http = x.Connect();
            if (!http) {
                outcome->status.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
                return;
            }
            auto *d = const_cast<cups_dest_t *>(dest.get());
            cups_dinfo_t *info = cupsCopyDestInfo(http, d);
            if (!info) {
                outcome->status = TSpoolerStatus::LastFailure();
                return;
            }
            TDestinationSettings &s = outcome->settings;
            s.info = TCupsDestInfo(info, cupsFreeDestInfo);
            // Looked up here once: the lookups cache what they find inside the settings.
            s.a4 = cupsCheckDestSupported(http, d, info, CUPS_MEDIA, A4Media);
            s.colour = cupsCheckDestSupported(
                http, d, info, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR);
            s.portrait = cupsCheckDestSupported(
                http, d, info, CUPS_ORIENTATION, CUPS_ORIENTATION_PORTRAIT);
            s.duplex
                = cupsCheckDestSupported(http, d, info, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT);
            s.oneSided = cupsCheckDestSupported(http, d, info, CUPS_SIDES, CUPS_SIDES_ONE_SIDED);
            cups_size_t size;
            // A destination that does not tell its margins for A4 is taken to print to the edges.
            if (cupsGetDestMediaByName(http, d, info, A4Media, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
                const QMarginsF margins(
                    size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
                if (margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0
                    && margins.bottom() >= 0 && margins.left() + margins.right() < A4WidthMm
                    && margins.top() + margins.bottom() < A4HeightMm)
                    s.marginsMm = margins;
            }
        },
        timeoutMs);
    if (!answered)
        throw failure(queue, IPP_STATUS_ERROR_TIMEOUT);
    if (!outcome->settings.info) {
        if (spoolerFault(outcome->status.status))
            throw PrintFailure(queue, outcome->status);
        throw EPrinter(QStringLiteral("Opération non supportée par l'imprimante sélectionnée"));
    }
    return outcome->settings;
}

TQueueState QueryQueueState(const TCupsDest &dest, int timeoutMs)
{
    auto outcome = std::make_shared<TQueueState>();
    auto exchange = TSpoolerExchange::Create(DestinationName(dest));
    const bool answered = exchange->Run(
        [outcome, dest](TSpoolerExchange &x) {
            http_t *http = x.Connect();
            const char *uri
                = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
            if (!http || !uri)
                return;
            ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
            static const char *const wanted[] = { "printer-state", "printer-state-message" };
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                int(std::size(wanted)), nullptr, wanted);
            ipp_t *response = cupsDoRequest(http, request, "/");
            if (ipp_attribute_t *state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
                outcome->stopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
            if (ipp_attribute_t *message
                = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
                outcome->reason = QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed();
            ippDelete(response);
        },
        timeoutMs);
    if (!answered || !outcome->stopped)
        return {};
    // The scheduler's own word for a queue stopped without a reason is no reason at all.
    if (outcome->reason == QLatin1String("Paused"))
        outcome->reason.clear();
    return *outcome;
}
