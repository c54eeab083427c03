// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Editing an INI file in place: a few values changed, every other byte of it kept (comments,
// blank lines, unknown keys, other sections), as a person who edits the file by hand expects.

#include <QByteArray>
#include <QList>

// One value to put into the file: its section, its key and its text exactly as it is to be
// written after "=" (already quoted and escaped where it needs to be).
struct TIniValue {
    QByteArray Section;
    QByteArray Key;
    QByteArray Text;
};

// The file with each value in place of the value of the last line that gives its key (the one
// QSettings keeps), a comment after it on the same line kept; a key the file lacks is added
// after the last key of its section's last block, a section the file lacks at the end. Lines
// are split as QSettings splits them: a quoted value and a backslash at a line's end go on to
// the next line, a ";" outside quotes starts a comment.
QByteArray SetIniValues(const QByteArray &file, const QList<TIniValue> &values);
