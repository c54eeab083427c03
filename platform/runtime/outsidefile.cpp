// SPDX-License-Identifier: GPL-3.0-or-later
#include "outsidefile.h"

#include "sysutils.h"

#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A limit as people read it: "1 Mio", "64 Kio", "10 octets".
QString sizeText(qint64 bytes)
{
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = 1024 * KiB;
    if (bytes >= MiB && bytes % MiB == 0)
        return QStringLiteral("%1\u00a0Mio").arg(bytes / MiB);
    if (bytes >= KiB && bytes % KiB == 0)
        return QStringLiteral("%1\u00a0Kio").arg(bytes / KiB);
    return QStringLiteral("%1\u00a0octet%2").arg(bytes).arg(bytes > 1 ? "s" : "");
}

TOutsideFile failure(TOutsideFile::Fault fault, const QString &reason, qint64 size = 0)
{
    TOutsideFile result;
    result.fault = fault;
    result.reason = reason;
    result.size = size;
    return result;
}

} // namespace

TOutsideFile ReadOutsideFile(const QString &path, qint64 maxSize)
{
    using Fault = TOutsideFile::Fault;
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come; the
    // descriptor is only read once it is known to be a regular file, where the flag does
    // nothing.
    const int fd
        = ::open(NativeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return failure(
            error == ENOENT ? Fault::Missing : Fault::CannotOpen, SystemErrorText(error));
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return failure(Fault::CannotRead, SystemErrorText(errno));
    if (S_ISDIR(info.st_mode))
        return failure(Fault::Folder, QStringLiteral("c'est un dossier"));
    if (!S_ISREG(info.st_mode))
        return failure(Fault::NotRegular, QStringLiteral("ce n'est pas un fichier ordinaire"));
    const auto tooLarge = [maxSize](qint64 size) {
        return failure(Fault::TooLarge, QStringLiteral("plus de %1").arg(sizeText(maxSize)), size);
    };
    if (info.st_size > maxSize)
        return tooLarge(info.st_size);

    // The file may grow while it is read: one byte past the limit is enough to know.
    TOutsideFile result;
    QByteArray &bytes = result.bytes;
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxSize) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxSize)
                return tooLarge(filled);
            bytes.resize(qsizetype(std::min<qint64>(qint64(filled) * 2, maxSize + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(Fault::CannotRead, SystemErrorText(errno));
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxSize)
        return tooLarge(filled);
    bytes.resize(filled);
    bytes.squeeze();
    return result;
}
