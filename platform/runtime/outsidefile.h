// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file that comes from outside the program (a settings file, a calendar, an import), read
// whole or not at all.
struct TOutsideFile {
    // What stopped the reading; each caller words it for its own file, or shows Reason.
    enum class Fault {
        None,
        Missing, // nothing at that name, or a link that leads nowhere
        CannotOpen,
        Folder,
        NotRegular, // a named pipe, a device, a socket
        TooLarge,
        CannotRead,
    };

    Fault fault = Fault::None;
    // The whole file when nothing stopped the reading.
    QByteArray bytes;
    // TooLarge: the size found, more than the limit (the limit and one byte when the file grew
    // past it while it was read).
    qint64 size = 0;
    // Why, in French, to follow a colon or stand in parentheses ("c'est un dossier", "permission
    // refusée"); empty when the file was read.
    QString reason;
};

// Opens only a regular file, through one descriptor checked before anything is read: a named
// pipe is never waited on, a device is never opened as a terminal, and no more than maxSize
// bytes are ever read, even from a file that grows meanwhile.
TOutsideFile ReadOutsideFile(const QString &path, qint64 maxSize);
