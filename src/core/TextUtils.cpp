#include "TextUtils.h"

namespace {

// Each character mapped to one character, surrogate pairs as one: positions in the result are
// positions in the text.
QString mapEachCharacter(const QString& text, char32_t (*map)(char32_t))
{
    QString mapped;
    mapped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        char32_t character = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            character = QChar::surrogateToUcs4(unit, text[++i]);
        mapped += QChar::fromUcs4(map(character));
    }
    return mapped;
}

// Lower case, one character for one. (Full lower casing may lengthen the text, e.g. U+0130, and would
// shift every match after it.)
QString lowerKeepingPositions(const QString& text)
{
    return mapEachCharacter(text, [](char32_t c) { return QChar::toLower(c); });
}

qsizetype indexIn(const QString& lower, const QString& find, qsizetype from)
{
    return find.isEmpty() ? -1 : lower.indexOf(find, from);
}

} // namespace

QString replaceAll(const QString& text, const QString& find, const QString& replacement)
{
    const QString lower = lowerKeepingPositions(text);
    QString output;
    qsizetype restStart = 0;
    for (qsizetype found = indexIn(lower, find, 0); found >= 0; found = indexIn(lower, find, restStart)) {
        output += QStringView(text).sliced(restStart, found - restStart);
        output += replacement;
        restStart = found + find.size();
    }
    output += QStringView(text).sliced(restStart);
    return output;
}

// The ampersand first, so that the entities made afterwards are not encoded again.
QString xmlEncode(const QString& text)
{
    QString encoded = replaceAll(text, QStringLiteral("&"), QStringLiteral("&amp;"));
    encoded = replaceAll(encoded, QStringLiteral("<"), QStringLiteral("&lt;"));
    encoded = replaceAll(encoded, QStringLiteral(">"), QStringLiteral("&gt;"));
    return replaceAll(encoded, QStringLiteral("\""), QStringLiteral("&quot;"));
}

// The ampersand last, so that an encoded "&lt;" (&amp;lt;) comes back as "&lt;" and not as "<".
QString xmlDecode(const QString& text)
{
    QString decoded = replaceAll(text, QStringLiteral("&lt;"), QStringLiteral("<"));
    decoded = replaceAll(decoded, QStringLiteral("&gt;"), QStringLiteral(">"));
    decoded = replaceAll(decoded, QStringLiteral("&quot;"), QStringLiteral("\""));
    return replaceAll(decoded, QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       const QString& find, const QString& replacement)
{
    const QString lower = lowerKeepingPositions(text);
    QString output;
    qsizetype copied = 0;
    while (true) {
        const qsizetype spanStart = indexIn(lower, startMarker, copied);
        if (spanStart < 0)
            break;
        const qsizetype endMarkerAt = indexIn(lower, endMarker, spanStart + startMarker.size());
        if (endMarkerAt < 0)
            break;
        const qsizetype spanEnd = endMarkerAt + endMarker.size();
        output += QStringView(text).sliced(copied, spanStart - copied);
        output += replaceAll(text.sliced(spanStart, spanEnd - spanStart), find, replacement);
        copied = spanEnd;
    }
    output += QStringView(text).sliced(copied);
    return output;
}

QString upperEachCharacter(const QString& text)
{
    return mapEachCharacter(text, [](char32_t c) { return QChar::toUpper(c); });
}

int strToIntDef(const QString& text, int def)
{
    bool ok = false;
    // Blanks before and after the number are skipped by the conversion itself.
    const int value = text.toInt(&ok);
    return ok ? value : def;
}
