#include "FormatSettings.h"

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

void setFixedFormats()
{
    formatSettings() = FormatSettings();
}

namespace {

// Drops the zeros at the end of the decimals, and the point when no decimal remains.
QString withoutTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString withDecimalSeparator(QString text)
{
    if (formatSettings().decimalSeparator != u'.')
        text.replace(u'.', formatSettings().decimalSeparator);
    return text;
}

} // namespace

// The class library's general format: the decision between plain and scientific notation is taken on
// the number rounded to 15 digits, so 999999999999999.9 becomes 1E15.
QString floatToText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    const QString rounded = QString::number(value, 'e', 14);
    const qsizetype exponentAt = rounded.indexOf(u'e');
    const int exponent = rounded.sliced(exponentAt + 1).toInt();
    if (exponent < -5 || exponent >= 15) {
        const QString mantissa = withoutTrailingZeros(rounded.first(exponentAt));
        return withDecimalSeparator(mantissa + u'E' + QString::number(exponent));
    }
    return withDecimalSeparator(withoutTrailingZeros(QString::number(value, 'f', 14 - exponent)));
}

QString fixedToText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const QString zero = QString::number(0.0, 'f', decimals);
    if (text == u'-' + zero)
        text = zero;
    return withDecimalSeparator(text);
}
