// SPDX-License-Identifier: GPL-3.0-or-later
#include "datefields.h"

#include <algorithm>

namespace {

// How long the run of the same format letter starting at i is, as Qt's formats group it.
int runLength(const QString &format, int i)
{
    int j = i + 1;
    while (j < format.size() && format.at(j) == format.at(i) && j - i < 4)
        ++j;
    return j - i;
}

// Where the quoted text starting at i ends; two quotes inside stand for one.
int quotedEnd(const QString &format, int i)
{
    int j = i + 1;
    while (j < format.size()) {
        if (format.at(j) != u'\'')
            ++j;
        else if (j + 1 < format.size() && format.at(j + 1) == u'\'')
            j += 2;
        else
            return j + 1;
    }
    return j;
}

bool isDateLetter(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y';
}

} // namespace

QList<TDateField> DateFields(const QLocale &locale, const QString &format, QDate date)
{
    QList<TDateField> fields;
    int position = 0;
    int section = 0;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        int end = i + 1;
        if (c == u'\'') {
            end = quotedEnd(format, i);
        } else if (isDateLetter(c)) {
            end = i + runLength(format, i);
        } else {
            while (end < format.size() && !isDateLetter(format.at(end)) && format.at(end) != u'\'')
                ++end;
        }
        const QString token = format.mid(i, end - i);
        // Each piece shows as the whole format would show it: Qt cuts formats at the same places.
        const int length = int(locale.toString(date, token).size());
        if (isDateLetter(c)) {
            const bool weekday = c == u'd' && token.size() > 2;
            if (!weekday) {
                const TDateField::Kind kind = c == u'd' ? TDateField::Day
                    : c == u'M'                         ? TDateField::Month
                                                        : TDateField::Year;
                fields.append({ kind, section, position, length });
            }
            ++section;
        }
        position += length;
        i = end;
    }
    return fields;
}

QDate TDateFieldEntry::Type(
    TDateField::Kind kind, QDate current, QChar digit, QDate minimum, QDate maximum, bool &clamped)
{
    clamped = false;
    if (!m_digits.isEmpty() && (kind != m_kind || current != m_last))
        m_digits.clear();
    const int longest = kind == TDateField::Year ? 4 : 2;
    const int highest = kind == TDateField::Day ? 31 : kind == TDateField::Month ? 12 : 9999;
    if (m_digits.size() == longest || (m_digits + digit).toInt() > highest)
        m_digits.clear();
    if (m_digits.isEmpty()) {
        m_kind = kind;
        m_base = current;
        m_last = current;
    }
    m_digits += digit;

    const int value = m_digits.toInt();
    int year = m_base.year();
    int month = m_base.month();
    int day = m_base.day();
    switch (kind) {
    case TDateField::Day:
        day = value;
        break;
    case TDateField::Month:
        month = value;
        break;
    case TDateField::Year:
        year = value;
        break;
    }
    if (day < 1 || month < 1 || year < minimum.year() || year > maximum.year())
        return QDate();
    const int last = QDate(year, month, 1).daysInMonth();
    if (day > last) {
        day = last;
        // Only once no further digit can change the value: a year on its way to 2032 passes
        // through 203, which has no 29 February.
        clamped = m_digits.size() == longest || value * 10 > highest;
    }
    m_last = std::clamp(QDate(year, month, day), minimum, maximum);
    return m_last;
}
