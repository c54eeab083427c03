// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// `text` as the sheet can print it in `font`: each character that neither the font nor any
// installed font Qt falls back on can draw (an emoji without an emoji font, a Chinese name
// without a CJK font) is replaced by a visible mark, U+FFFD when some font draws that one, else
// "?". Left alone, such a character prints as an empty box that reads as part of the title, or
// as nothing at all. Characters with no shape of their own (joiners, variation selectors) are
// kept. Needs the application's fonts: call it once a QGuiApplication exists.
QString PrintableText(const QString &text, const QFont &font);
