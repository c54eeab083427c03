// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the reader of WebDAV multistatus answers, which a CalDAV server sends:
// any bytes give responses or one reason, never a crash, a leak or undefined behaviour, and no
// response holds more text than the bytes did.
#include "multistatus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<QList<TDavResponse>> responses = ReadMultistatus(bytes, &error);
    if (!responses) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    for (const TDavResponse &response : *responses)
        if (response.calendarData.size() > bytes.size() || response.href.size() > bytes.size())
            std::abort();
    return 0;
}
