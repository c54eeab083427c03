// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the settings file: any bytes, read as the start reads the file, must
// give settings and French problems, never a crash, a leak or undefined behaviour; and the
// settings read, once saved, must read back the same, or saving the dialog would change what the
// office set.
#include "officesettingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &file)
{
    std::fprintf(stderr, "%s:\n%s\n", what, file.constData());
    std::abort();
}

// A folder of this run's own, in memory where there is one: saving syncs the disk. Removed when
// the run ends.
QString folder()
{
    const QString base
        = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/tempadix-fuzz-settings-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSettings keeps what it read of a file by its name and reads it again only when its size or
// time has changed; a file rewritten within the same millisecond at the same size would look
// unchanged, so each version gets a time of its own. (A new name each time would grow that
// cache at every input, and make libFuzzer look for leaks at every input.)
void stamp(const QString &path)
{
    static qint64 serial = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::fromMSecsSinceEpoch(1'000'000'000'000 + ++serial),
            QFileDevice::FileModificationTime))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString dir = folder();
    static const QString given = dir + QStringLiteral("/given.conf");
    static const QString saved = dir + QStringLiteral("/saved.conf");
    {
        QFile file(given);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    stamp(given);
    const TSettingsRead read = ReadSettings(given);
    (void)read.Warning();
    WriteSettings(saved, read.Settings);
    stamp(saved);
    const TSettingsRead again = ReadSettings(saved);
    if (!(again.Settings == read.Settings))
        fail("the saved settings read back otherwise", contents(saved));
    // A printer named wrongly is kept, and named again; nothing else of a saved file is wrong.
    const bool printerKept
        = !read.Settings.PrinterName.isEmpty() && !IsPrinterName(read.Settings.PrinterName);
    if (!printerKept && !again.Problems.isEmpty())
        fail(qPrintable(QStringLiteral("the saved settings have problems: ")
                 + again.Problems.join(QStringLiteral("; "))),
            contents(saved));
    // The same bytes as the office's file, its lock marks taken out before QSettings reads it,
    // and the saved file read over it: a locked value is the office's whatever that file says.
    const TOfficeDefaults office = ReadSystemSettings(given);
    (void)office.Warning();
    const TSettingsRead over = ReadSettings(saved, office);
    if (office.IsLocked(SettingsKeySlot) && over.Settings.Slot != office.Settings.Slot)
        fail("a locked slot was taken from the user's file", contents(given));
    if (office.IsLocked(SettingsKeyPrinter)
        && over.Settings.PrinterName != office.Settings.PrinterName)
        fail("a locked printer was taken from the user's file", contents(given));
    return 0;
}
