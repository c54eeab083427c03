// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupssubmission.h"

namespace {
constexpr qsizetype ChunkSize = 64 * 1024;

// Cancels a job that will not be completed, on a fresh connection: the job's own one may have
// stopped half-way through its document.
void cancel(TSpoolerExchange &x, cups_dest_t *dest, int jobId)
{
    x.SetKeepWaiting(true);
    http_t *http = x.Connect();
    if (!http)
        return;
    ipp_t *request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
        cupsGetOption("printer-uri-supported", dest->num_options, dest->options));
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = nullptr;
    if (cupsSendRequest(http, request, "/jobs/", ippLength(request)) == HTTP_STATUS_CONTINUE) {
        // Once sent, the request is carried out whenever the scheduler reads it.
        x.Settle();
        response = cupsGetResponse(http, "/jobs/");
    }
    ippDelete(response);
    ippDelete(request);
}
} // namespace

void SubmitDocument(const TCupsDest &dest, const TDestinationSettings &settings,
    std::shared_ptr<const TDocumentData> pdf, bool portrait, std::optional<bool> twoSided,
    int timeoutMs)
{
    // A failure until the work says otherwise.
    auto outcome = std::make_shared<TSpoolerStatus>(
        TSpoolerStatus { IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, {} });
    const QString queue = DestinationName(dest);
    auto exchange = TSpoolerExchange::Create(queue);
    const bool answered = exchange->Run(
        [outcome, dest, settings, pdf, portrait, twoSided](TSpoolerExchange &x) {
            auto *d = const_cast<cups_dest_t *>(dest.get());
            cups_dinfo_t *info = settings.info.get();
            http_t *http = x.Connect();
            if (!http) {
                outcome->status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
                return;
            }
            int numOptions = 0;
            cups_option_t *options = nullptr;
            if (settings.a4)
                numOptions = cupsAddOption(CUPS_MEDIA, "iso_a4_210x297mm", numOptions, &options);
            // The planning's colours carry meaning: never let a grey default of the queue drop
            // them.
            if (settings.colour)
                numOptions = cupsAddOption(
                    CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR, numOptions, &options);
            // Portrait pages are printed as drawn, whatever orientation the queue defaults to.
            if (portrait && settings.portrait)
                numOptions = cupsAddOption(
                    CUPS_ORIENTATION, CUPS_ORIENTATION_PORTRAIT, numOptions, &options);
            // Asked for only when chosen: otherwise the queue's own default stands, as always.
            // One side is asked for outright, since the queue or instance may default to two.
            if (twoSided == true && settings.duplex)
                numOptions = cupsAddOption(
                    CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT, numOptions, &options);
            else if (twoSided == false && settings.oneSided)
                numOptions = cupsAddOption(CUPS_SIDES, CUPS_SIDES_ONE_SIDED, numOptions, &options);

            // An instance (QUEUE/INSTANCE) is nothing but its saved options: they apply where
            // the planning sets none of its own.
            if (d->instance) {
                for (int i = 0; i < d->num_options; ++i) {
                    const cups_option_t &o = d->options[i];
                    if (!cupsGetOption(o.name, numOptions, options))
                        numOptions = cupsAddOption(o.name, o.value, numOptions, &options);
                }
            }

            int jobId = 0;
            // A job being created when the wait is given up must still learn its number, to
            // cancel it.
            x.SetKeepWaiting(true);
            const ipp_status_t created
                = cupsCreateDestJob(http, d, info, &jobId, "", numOptions, options);
            x.SetKeepWaiting(false);
            cupsFreeOptions(numOptions, options);
            if (!TSpoolerStatus { created, {} }.Succeeded() || jobId <= 0) {
                *outcome = TSpoolerStatus::LastFailure();
                if (!TSpoolerStatus { created, {} }.Succeeded())
                    outcome->status = created;
                if (jobId > 0)
                    cancel(x, d, jobId);
                return;
            }
            x.Answered();

            // From here on a job exists at the spooler: one that cannot be completed is
            // cancelled rather than left waiting for its document.
            auto abandon = [&](const TSpoolerStatus &status) {
                *outcome = status;
                cancel(x, d, jobId);
            };
            if (x.Abandoned())
                return abandon({ IPP_STATUS_ERROR_TIMEOUT, {} });
            if (cupsStartDestDocument(http, d, info, jobId, nullptr, CUPS_FORMAT_PDF, 0, nullptr, 1)
                != HTTP_STATUS_CONTINUE)
                return abandon(TSpoolerStatus::LastFailure());
            // Read from its file a piece at a time: a long document never sits in memory.
            QByteArray chunk(ChunkSize, Qt::Uninitialized);
            for (qint64 offset = 0; offset < pdf->Size();) {
                const qint64 length = pdf->Read(offset, chunk.data(), ChunkSize);
                if (length <= 0)
                    return abandon({ IPP_STATUS_ERROR_INTERNAL, {} });
                if (x.Abandoned()
                    || cupsWriteRequestData(http, chunk.constData(), size_t(length))
                        != HTTP_STATUS_CONTINUE)
                    return abandon(TSpoolerStatus::LastFailure());
                x.Answered();
                offset += length;
            }
            TSpoolerStatus finished { cupsFinishDestDocument(http, d, info), {} };
            finished.text = TSpoolerStatus::Last().text;
            // A document taken after the wait was given up is one the user was told failed.
            if (x.Abandoned() || !finished.Succeeded())
                return abandon(finished);
            *outcome = finished;
        },
        timeoutMs);
    if (!answered)
        throw PrintFailure(queue, { IPP_STATUS_ERROR_TIMEOUT, {} });
    if (!outcome->Succeeded())
        throw PrintFailure(queue, *outcome);
}
