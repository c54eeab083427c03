// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Editing an INI file in place: a few values changed, every other byte of it kept (comments,
// blank lines, unknown keys, other sections), as a person who edits the file by hand expects.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <optional>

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

// The text after "=" of the last line that gives the key (the one QSettings keeps), its blanks
// around trimmed, a comment after it left out; as the file spells it, before QSettings would
// undo its quotes and escapes. None when no line gives it.
std::optional<QByteArray> IniValueText(
    const QByteArray &file, const QByteArray &section, const QByteArray &key);

// What an administrator's file locks, in KConfig's notation: "[section][$i]" locks the whole
// section, "key[$i]=value" one key; "[$i]" alone before the first section locks every key.
struct TIniLocks {
    // The file without its lock marks, for a reader that does not know them.
    QByteArray File;
    bool Everything = false;
    // Sections as the file spells them ("" for [General] and the lines before any section).
    QSet<QByteArray> Sections;
    // "section/key", as QSettings names keys.
    QSet<QByteArray> Keys;

    bool Locks(const QByteArray &section, const QByteArray &key) const;
};

// Takes the lock marks out of the file, every other byte kept, lines split as SetIniValues
// splits them: a mark inside a quoted value or a comment is text, not a lock.
TIniLocks TakeIniLocks(const QByteArray &file);
