// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

// One part of a displayed date that the keyboard edits.
struct TDateField {
    enum Kind { Day, Month, Year };
    Kind kind = Day;
    int section = 0; // its place among all the format's date parts, weekday names included
    int start = 0; // where its text begins in the displayed text
    int length = 0;
};

// The day, month and year of date as locale shows it with format, in the order of the text.
// A weekday name is no field: it follows from the other three.
QList<TDateField> DateFields(const QLocale &locale, const QString &format, QDate date);

// Digits typed one by one into a field. A field takes as many digits as its longest value (two
// for day and month, four for the year); a digit past that, or one that would make a day past
// 31 or a month past 12, begins a new value.
class TDateFieldEntry {
public:
    // Forgets the digits typed so far.
    void Clear() { m_digits.clear(); }

    // Types digit into field kind of current. Returns the date the digits give, within
    // minimum..maximum, or an invalid date while they give no value yet (a year below
    // minimum's). Each digit applies the value to the date the first one was typed on, so a
    // year passing through 203 on its way to 2032 keeps 29 February. A day the month lacks
    // becomes the month's last day, and sets clamped once no further digit can change it.
    QDate Type(TDateField::Kind kind, QDate current, QChar digit, QDate minimum, QDate maximum,
        bool &clamped);

private:
    QString m_digits;
    TDateField::Kind m_kind = TDateField::Day;
    QDate m_base; // the date the first digit was typed on
    QDate m_last; // the date last given, or the base; another one means the date moved on
};
