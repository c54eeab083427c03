// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officecalendar.h"

#include <QList>

// The office's calendars printed as one: each day holds the notes and the blocks of every week
// given, in the orders TCalendarDay keeps (notes begun earlier first, then by summary; blocks by
// start, end and summary). An event found in two calendars shows twice: they are the office's
// own, and two people's appointments at the same hour are two appointments.
TCalendarWeek MergeCalendarWeeks(const QList<TCalendarWeek> &weeks);
