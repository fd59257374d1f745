#pragma once
// The process-wide format settings used by every conversion between numbers, dates and texts.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <stdexcept>

struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString shortTimeFormat = QStringLiteral("hh:mm:ss");
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
};

FormatSettings& formatSettings();

// The fixed formats set at start: dd.mm.yyyy, hh:nn:ss, "." for decimals and "," for thousands.
void setFixedFormats();

// A number as text with up to 15 significant digits, trailing zeros dropped, and the decimal separator in
// force; scientific notation (1E-6, 1.5E20) only below 0.00001 and from 10^15 on.
QString floatToText(double value);

// A number as text with this many decimals ("0.00" for two) and the decimal separator in force; a value
// that rounds to zero shows without a sign.
QString fixedToText(double value, int decimals);

// A date value as it comes from a driver: typed, or a "yyyy-mm-dd[ hh:mm:ss]" text; invalid otherwise.
QDateTime variantToDateTime(const QVariant& value);

// A date as the short date, followed by the time of day when it is not midnight.
QString dateTimeToText(const QDateTime& dateTime);

// A text that is no number, refused by strToFloat.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

// The refusal of a text that is no number the program can take, as the user is told it.
ConvertError invalidNumberError(const QString& text);

// The refusal of a number beyond the largest, or below the least, that a field holds (largest and its
// negative), as the user is told it: too large or too small, and the limit.
class NumberOutOfRangeError : public ConvertError {
public:
    NumberOutOfRangeError(double value, double largest);
};

// The value rounded to this many decimals, halves away from zero. The value is first taken to 15
// significant digits, so 1.005 rounds to 1.01 as it reads, not as the binary double holds it.
double roundTo(double value, int decimals);

// A number as text after a pattern: '0' a digit always shown, '#' a digit shown when significant, '.'
// the place of the decimal separator in force; any other character is copied as it stands ("0%" gives
// 5 as "5%"). Every integer digit is shown; the fraction is rounded to the pattern's decimals, halves
// away from zero; a value that rounds to zero shows without a sign. So "0.000" gives 2.5 as 2.500,
// "#.000" gives 0.25 as .250, "####0.00" gives 12 as 12.00 and "#.###" gives 0 as the empty text and
// 1234.5678 as 1234.568.
QString formatFloat(const QString& pattern, double value);

// The number a text denotes: blanks around it, a sign, digits with at most one decimal separator (the
// one in force) and an exponent are accepted. Any other text, the empty one included, throws
// ConvertError with a message for the user.
double strToFloat(const QString& text);
