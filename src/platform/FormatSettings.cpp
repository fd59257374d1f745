#include "FormatSettings.h"

#include "Translation.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <cstdio>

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

QDateTime variantToDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QDateTime();
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("hh:mm:ss"));
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

QString dateTimeToText(const QDateTime& dateTime)
{
    QString text = dateTime.date().toString(formatSettings().shortDateFormat);
    if (dateTime.time() != QTime(0, 0))
        text += u' ' + dateTime.time().toString(formatSettings().shortTimeFormat);
    return text;
}

namespace {

// A number split into its decimal digits, rounded to a number of decimals: integer digits without
// leading zeros (empty for 0) and exactly that many fraction digits.
struct RoundedDigits {
    bool negative = false;
    QString integer;
    QString fraction;

    bool isZero() const
    {
        return std::all_of(integer.begin(), integer.end(), [](QChar c) { return c == u'0'; })
            && std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    }
};

// The value is first taken to 15 significant digits, as the class library formats doubles, then
// rounded in decimal, halves away from zero.
RoundedDigits roundedDigits(double value, int decimals)
{
    RoundedDigits result;
    if (!std::isfinite(value)) {
        result.integer = QString::number(value);
        return result;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QString mantissa = QString::fromLatin1(buffer, 16).remove(1, 1);
    const int exponent = QString::fromLatin1(buffer + 17).toInt();
    // The digits as an integer string with the decimal point after pointAt digits.
    QString digits = mantissa;
    int pointAt = exponent + 1;
    if (pointAt < 0) {
        digits.prepend(QString(-pointAt, u'0'));
        pointAt = 0;
    }
    if (digits.size() < pointAt + decimals)
        digits.append(QString(pointAt + decimals - digits.size(), u'0'));
    const int keep = pointAt + decimals;
    const bool roundUp = keep < digits.size() && digits[keep] >= u'5';
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == u'9')
            digits[i--] = u'0';
        if (i >= 0) {
            digits[i] = QChar(digits[i].unicode() + 1);
        } else {
            digits.prepend(u'1');
            ++pointAt;
        }
    }
    result.negative = value < 0;
    result.integer = digits.left(pointAt);
    while (result.integer.startsWith(u'0'))
        result.integer.remove(0, 1);
    result.fraction = digits.mid(pointAt);
    return result;
}

// The text of rounded digits: at least minInteger integer digits, the fraction without trailing zeros
// beyond minFraction, no sign for zero.
QString digitsToText(RoundedDigits digits, int minInteger, int minFraction)
{
    while (digits.fraction.size() > minFraction && digits.fraction.endsWith(u'0'))
        digits.fraction.chop(1);
    if (digits.integer.size() < minInteger)
        digits.integer.prepend(QString(minInteger - digits.integer.size(), u'0'));
    QString text = digits.negative && !digits.isZero() ? QStringLiteral("-") : QString();
    text += digits.integer;
    if (!digits.fraction.isEmpty())
        text += formatSettings().decimalSeparator + digits.fraction;
    return text;
}

bool isDigitPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

} // namespace

QString fixedToText(double value, int decimals)
{
    return digitsToText(roundedDigits(value, decimals), 1, decimals);
}

namespace {

// A value that already holds no more decimals than asked, and no more than 15 significant digits in
// all, is the decimal it reads as: the quotient of two exact integers, which the division rounds as the
// text conversion would. Stored numbers are mostly of this kind, so they skip the digit string.
std::optional<double> roundedWithoutDigits(double value, int decimals)
{
    static constexpr double powers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
    if (decimals < 0 || decimals >= static_cast<int>(std::size(powers)))
        return std::nullopt;
    const double scaled = value * powers[decimals];
    const double whole = std::round(scaled);
    if (std::fabs(scaled) >= 1e14 || std::fabs(scaled - whole) > 1e-6)
        return std::nullopt;
    return whole == 0.0 ? 0.0 : whole / powers[decimals];
}

} // namespace

double roundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (const std::optional<double> quick = roundedWithoutDigits(value, decimals))
        return *quick;
    const RoundedDigits digits = roundedDigits(value, decimals);
    if (digits.isZero())
        return 0.0;
    const QString text = (digits.negative ? QStringLiteral("-") : QString()) + digits.integer + u'.'
                         + digits.fraction + u'0';
    return text.toDouble();
}

QString formatFloat(const QString& pattern, double value)
{
    qsizetype first = 0;
    while (first < pattern.size() && !isDigitPlaceholder(pattern[first]) && pattern[first] != u'.')
        ++first;
    qsizetype end = first;
    while (end < pattern.size() && (isDigitPlaceholder(pattern[end]) || pattern[end] == u'.'))
        ++end;
    const QString number = pattern.mid(first, end - first);
    const qsizetype point = number.indexOf(u'.');
    const QString integerPart = point < 0 ? number : number.left(point);
    const QString fractionPart = point < 0 ? QString() : number.mid(point + 1);
    const int minInteger = static_cast<int>(integerPart.count(u'0'));
    const int minFraction = static_cast<int>(fractionPart.count(u'0'));
    const int maxFraction = static_cast<int>(fractionPart.size());
    return pattern.left(first) + digitsToText(roundedDigits(value, maxFraction), minInteger, minFraction)
           + pattern.mid(end);
}

double strToFloat(const QString& text)
{
    const QString separator = QRegularExpression::escape(QString(formatSettings().decimalSeparator));
    const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(separator));
    const QString trimmed = text.trimmed();
    bool ok = number.match(trimmed).hasMatch();
    double value = 0;
    if (ok) {
        QString plain = trimmed;
        plain.replace(formatSettings().decimalSeparator, u'.');
        value = plain.toDouble(&ok);
    }
    if (!ok || !std::isfinite(value))
        throw invalidNumberError(text);
    return value;
}

ConvertError invalidNumberError(const QString& text)
{
    return ConvertError(_("'%1' non è un valore in virgola mobile valido").arg(text));
}

namespace {

QString outOfRangeText(double value, double largest)
{
    if (value < 0)
        return _("'%1' è troppo piccolo: il valore minimo è %2").arg(floatToText(value), floatToText(-largest));
    return _("'%1' è troppo grande: il valore massimo è %2").arg(floatToText(value), floatToText(largest));
}

} // namespace

NumberOutOfRangeError::NumberOutOfRangeError(double value, double largest)
    : ConvertError(outOfRangeText(value, largest))
{
}
