// SPDX-License-Identifier: GPL-3.0-or-later
#include "inilines.h"

#include <QHash>
#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One line of the file as QSettings reads it, which is not always one line of text: a value in
// quotes and a backslash before a line break go on to the next one.
struct Line {
    qsizetype start = 0;
    // Where the line ends: a line break, a ";" that starts a comment, or the file's end.
    qsizetype end = 0;
    // The first "=" outside quotes; -1 when there is none.
    qsizetype equals = -1;
};

// The line from `pos` on, its leading blanks and the comment lines before it skipped, as
// QSettings splits them: a different split would edit a line that QSettings reads otherwise.
// False at the file's end.
bool nextLine(const QByteArray &data, qsizetype &pos, Line &line)
{
    const qsizetype size = data.size();
    qsizetype start = pos;
    while (start < size && isBlank(data[start]))
        ++start;
    line.equals = -1;
    bool quoted = false;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!quoted && line.equals < 0)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1)
                ++start;
            else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\') {
            // Whatever follows is taken with it, a line break included (both bytes of one).
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i == start + 1) {
                // A comment line: gone up to its line break, with the blanks after it.
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isBlank(data[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

// The section a heading line ("[planning]") opens, as QSettings names it: [General] is the
// file's lines before any heading.
QByteArray headingSection(const QByteArray &text)
{
    const qsizetype close = text.indexOf(']');
    QByteArray section = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    if (section.compare("general", Qt::CaseInsensitive) == 0)
        section.clear();
    return section;
}

QByteArray fullKey(const QByteArray &section, const QByteArray &key)
{
    return section.isEmpty() ? key : section + '/' + key;
}

struct Edit {
    qsizetype at = 0;
    qsizetype removed = 0;
    QByteArray text;
};

} // namespace

QByteArray SetIniValues(const QByteArray &file, const QList<TIniValue> &values)
{
    // A section as the file gives it, where a key added to it goes: after its last key, or
    // after its heading when it has none. A section given twice has a block for each.
    struct Block {
        QByteArray section;
        qsizetype after = -1; // -1: the lines before any heading, which have no key
    };
    QList<Block> blocks { Block {} };
    QHash<QByteArray, Line> lastLine;
    // QSettings skips a leading byte order mark.
    qsizetype pos = file.startsWith("\xef\xbb\xbf") ? 3 : 0;
    Line line;
    while (nextLine(file, pos, line)) {
        const QByteArray text = file.sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            blocks.append({ headingSection(text), line.end });
        } else if (line.equals >= 0) {
            const QByteArray key = file.sliced(line.start, line.equals - line.start).trimmed();
            lastLine.insert(fullKey(blocks.last().section, key), line);
            blocks.last().after = line.end;
        }
    }

    QByteArray data = file;
    const QByteArray eol = file.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    // The start of the line after `at`'s, a line break added at the end when there is none.
    const auto nextLineStart = [&data, &eol](qsizetype at) {
        while (at < data.size() && data[at] != '\n')
            ++at;
        if (at < data.size())
            return at + 1;
        data += eol;
        return data.size();
    };
    QList<Edit> edits;
    QList<std::pair<QByteArray, QByteArray>> newSections; // section, its lines
    for (const TIniValue &value : values) {
        const QByteArray text = value.Key + '=' + value.Text;
        const auto found = lastLine.constFind(fullKey(value.Section, value.Key));
        if (found != lastLine.constEnd()) {
            // The blanks before a comment on the same line stay with it.
            qsizetype end = found->end;
            if (end < data.size() && data[end] == ';') {
                while (end > found->start && (data[end - 1] == ' ' || data[end - 1] == '\t'))
                    --end;
            }
            edits.append({ found->start, end - found->start, text });
            continue;
        }
        const auto block = std::find_if(blocks.rbegin(), blocks.rend(),
            [&value](const Block &b) { return b.section == value.Section; });
        if (block == blocks.rend()) {
            const auto same = std::find_if(newSections.begin(), newSections.end(),
                [&value](const auto &s) { return s.first == value.Section; });
            if (same == newSections.end())
                newSections.append({ value.Section, text + eol });
            else
                same->second += text + eol;
            continue;
        }
        edits.append({ block->after < 0 ? 0 : nextLineStart(block->after), 0, text + eol });
    }

    // From the end, so that each edit's position still holds; at one position, what is added
    // goes before the line replaced there, in the order given.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.at != b.at ? a.at < b.at : (a.removed == 0 && b.removed != 0);
    });
    for (auto edit = edits.crbegin(); edit != edits.crend(); ++edit)
        data.replace(edit->at, edit->removed, edit->text);
    for (const auto &[section, lines] : newSections) {
        if (!data.isEmpty()) {
            if (!data.endsWith('\n'))
                data += eol;
            data += eol;
        }
        data += '[' + section + ']' + eol + lines;
    }
    return data;
}

std::optional<QByteArray> IniValueText(
    const QByteArray &file, const QByteArray &section, const QByteArray &key)
{
    const QByteArray wanted = fullKey(section, key);
    QByteArray current;
    std::optional<QByteArray> value;
    qsizetype pos = file.startsWith("\xef\xbb\xbf") ? 3 : 0;
    Line line;
    while (nextLine(file, pos, line)) {
        const QByteArray text = file.sliced(line.start, line.end - line.start);
        if (text.startsWith('['))
            current = headingSection(text);
        else if (line.equals >= 0
            && fullKey(current, file.sliced(line.start, line.equals - line.start).trimmed())
                == wanted) {
            value = file.sliced(line.equals + 1, line.end - line.equals - 1).trimmed();
        }
    }
    return value;
}

bool TIniLocks::Locks(const QByteArray &section, const QByteArray &key) const
{
    return Everything || Sections.contains(section) || Keys.contains(fullKey(section, key));
}

TIniLocks TakeIniLocks(const QByteArray &file)
{
    static const QByteArray mark = "[$i]";
    TIniLocks locks;
    QList<Edit> cuts;
    QByteArray section;
    bool beforeSections = true;
    qsizetype pos = file.startsWith("\xef\xbb\xbf") ? 3 : 0;
    Line line;
    while (nextLine(file, pos, line)) {
        const QByteArray text = file.sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            // A mark on its own before any section: the whole file is the office's.
            if (beforeSections && text.trimmed() == mark) {
                locks.Everything = true;
                cuts.append({ line.start, text.size(), {} });
                continue;
            }
            beforeSections = false;
            const qsizetype close = text.indexOf(']');
            section = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
            if (section.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            // KConfig writes other flags too ("[$i][$e]"); only the lock is ours.
            if (const qsizetype at = close < 0 ? -1 : text.indexOf(mark, close + 1); at >= 0) {
                locks.Sections.insert(section);
                cuts.append({ line.start + at, mark.size(), {} });
            }
        } else if (line.equals >= 0) {
            QByteArray name = file.sliced(line.start, line.equals - line.start);
            while (!name.isEmpty() && isBlank(name.back()))
                name.chop(1);
            if (name.endsWith(mark)) {
                locks.Keys.insert(fullKey(section, name.chopped(mark.size()).trimmed()));
                cuts.append({ line.start + name.size() - mark.size(), mark.size(), {} });
            }
        }
    }
    locks.File = file;
    for (auto cut = cuts.crbegin(); cut != cuts.crend(); ++cut)
        locks.File.remove(cut->at, cut->removed);
    return locks;
}
