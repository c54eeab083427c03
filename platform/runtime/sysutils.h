// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// Text to a 32-bit integer: leading blanks, then an optional sign and decimal digits or "$"
// and hexadecimal digits, nothing after. Throws EConvertError otherwise.
int StrToInt(const QString &text);

// Like StrToInt, but gives fallback instead of throwing.
int StrToIntDef(const QString &text, int fallback);

// Like StrToInt, but says whether the text is an integer instead of throwing.
bool TryStrToInt(const QString &text, int &value);

// Plain decimal digits, "-" for a negative number.
QString IntToStr(std::int64_t value);

// Nearest integer, a half going to the even neighbour. Throws EInvalidOp outside 32 bits
// (and for NaN).
int Round(double value);

// a / b with the floating-point errors raised as exceptions: EZeroDivide for x / 0,
// EInvalidOp for 0 / 0 or a NaN, EOverflow for an infinite result.
double FDiv(double a, double b);

// a * b, with EOverflow for an infinite result and EInvalidOp for a NaN.
double FMul(double a, double b);

// The folder part of a path, up to and including the last "/".
QString ExtractFilePath(const QString &path);

// A file name's bytes as text and back, without loss. The system takes any bytes for a name:
// one written in Latin-1 (« caf\xe9.ics ») is no UTF-8, and QFile::decodeName makes each such
// byte U+FFFD, a name of no file. Here what is UTF-8 is read as UTF-8, and every other byte
// becomes the lone surrogate U+DC80-U+DCFF that NativeFileName turns back into it; a settings
// file writes such a character as a \x escape and reads it back the same.
QString FileNameFromNative(const QByteArray &name);
QByteArray NativeFileName(const QString &name);
// The character at `i` of such a text stands for a byte of the name.
bool IsNativeByte(QStringView text, qsizetype i);
// A file name as a message shows it: the bytes that are not UTF-8 as U+FFFD.
QString ShownFileName(const QString &name);

// French typography for the program's own texts: a non-breaking space, where a plain one
// stood, before « : ; ? ! » and inside « ».
QString FrenchSpacing(const QString &text);
// A value someone typed, as a message quotes it: « in French quotes », control characters as
// "?", and only its first 60 characters ("…" after them), so that a value of a megabyte makes a
// message of a line.
QString QuotedExcerpt(const QString &text);
// Lower case without accents, for comparing names as people type them ("Réunion", "reunion"):
// the decomposed form keeps the base letter and drops the mark.
QString FoldedName(const QString &text);

// The French words for a system error number (errno), whatever the regional settings and
// whether or not the C library's French texts are installed; never a bare number.
QString SystemErrorText(int error);

// The same for an error text that a library took from the C library or Qt (in English or in the
// regional language); any other text is given back as it is.
QString SystemErrorText(const QString &systemText);
