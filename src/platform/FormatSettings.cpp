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
