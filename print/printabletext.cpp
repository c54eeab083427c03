// SPDX-License-Identifier: GPL-3.0-or-later
#include "printabletext.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>

namespace {

// Shapes nothing, so no font needs a glyph for it.
bool invisible(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xE0100 && c <= 0xE01EF);
}

// Whether the text layout finds a font with a glyph for `c`: the primary font, or one that
// fontconfig offers in its place. A character nobody has comes back as glyph 0, the empty box.
bool drawable(char32_t c, const QFont &font)
{
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.isEmpty() || glyphs.contains(0))
            return false;
    }
    return true;
}

} // namespace

QString PrintableText(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    // A lone half of a surrogate pair (a title cut short) is no character: it is marked too.
    const auto kept
        = [&](char32_t c, bool whole) { return whole && (invisible(c) || metrics.inFontUcs4(c)); };
    QString result;
    QString mark;
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        const bool pair
            = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(unit, text[i + 1]) : unit.unicode();
        const qsizetype length = pair ? 2 : 1;
        const bool whole = pair || !unit.isSurrogate();
        if (kept(c, whole) || (whole && drawable(c, font))) {
            if (!result.isNull())
                result += QStringView(text).mid(i, length);
        } else {
            // Most titles have nothing to replace: the copy starts at the first one that does.
            if (result.isNull())
                result = text.left(i);
            if (mark.isEmpty())
                mark = drawable(0xFFFD, font) ? QString(QChar(0xFFFD)) : QStringLiteral("?");
            result += mark;
        }
        i += length;
    }
    return result.isNull() ? text : result;
}
