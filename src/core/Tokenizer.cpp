#include "Tokenizer.h"

#include <utility>

namespace {

const QChar quote = u'"';
const QChar backslash = u'\\';

// The index of the first double quote after the opening one that no backslash escapes; -1 when none.
qsizetype closingQuote(const QString& text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == quote && text[i - 1] != backslash)
            return i;
    }
    return -1;
}

} // namespace

Tokenizer::Tokenizer(const QString& separator)
    : separator(separator.isEmpty() ? QChar() : separator.front())
{
}

QString Tokenizer::nextToken()
{
    if (remaining.startsWith(separator)) {
        remaining.remove(0, 1);
        return {};
    }
    if (!remaining.startsWith(quote))
        return takeUnquotedField();
    return takeQuotedField();
}

void Tokenizer::setText(const QString& text)
{
    remaining = text;
}

QString Tokenizer::takeUnquotedField()
{
    const qsizetype end = remaining.indexOf(separator);
    if (end < 0)
        return std::exchange(remaining, QString());
    const QString field = remaining.left(end);
    remaining.remove(0, end + 1);
    return field;
}

// The closing quote and the character after it (normally the separator) are consumed; an unterminated
// field gives an empty token and stays in place.
QString Tokenizer::takeQuotedField()
{
    const qsizetype end = closingQuote(remaining);
    if (end < 0)
        return {};
    QString field = remaining.mid(1, end - 1);
    remaining.remove(0, end + 2);
    return field.replace(QStringLiteral("\\\""), QStringLiteral("\""));
}
