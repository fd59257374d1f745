#pragma once
// The process-wide format settings used by every conversion between numbers, dates and texts.

#include <QChar>
#include <QString>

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
