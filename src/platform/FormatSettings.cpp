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

QString floatToText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (formatSettings().decimalSeparator != u'.')
        text.replace(u'.', formatSettings().decimalSeparator);
    return text;
}

QString fixedToText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const QString zero = QString::number(0.0, 'f', decimals);
    if (text == u'-' + zero)
        text = zero;
    if (formatSettings().decimalSeparator != u'.')
        text.replace(u'.', formatSettings().decimalSeparator);
    return text;
}
