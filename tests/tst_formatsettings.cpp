/*
 * Data-driven tests of the conversions between numbers and text under the shared format settings.
 * Each `_data` slot builds named rows, and the slot of the same name fetches one row at a time.
 * Slots that take a separator column store it in `formatSettings().decimalSeparator` before
 * calling the function under test, so that setting is state shared by every row. `cleanup` calls
 * `setFixedFormats()` after each row so the next row does not inherit the previous separator.
 * Conversion failures are expected as a thrown `ConvertError` whose message quotes the input.
 */
#include "FormatSettings.h"

#include <QtTest>

class TestFormatSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt calls `cleanup` after every row of a data-driven slot as well as after every plain slot,
    // so a separator set by one row cannot leak into the next.
    void cleanup() { setFixedFormats(); }

    void fixedToTextRoundsToTheDecimals_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals") << QChar(u'.') << 1234.5 << 2 << "1234.50";
        QTest::newRow("rounded") << QChar(u'.') << 2.345678 << 3 << "2.346";
        QTest::newRow("comma") << QChar(u',') << -12.5 << 2 << "-12,50";
        // With zero decimals no separator is written, and 7.6 rounds up to the whole number 8.
        QTest::newRow("no decimals") << QChar(u'.') << 7.6 << 0 << "8";
        // -0.004 at two decimals rounds to a zero value, and the expected text has no minus sign.
        QTest::newRow("no negative zero") << QChar(u'.') << -0.004 << 2 << "0.00";
        QTest::newRow("no negative zero without decimals") << QChar(u',') << -0.4 << 0 << "0";
        // -0.005001 lies just past the half, so it rounds away from zero to -0.01 and, being
        // non-zero, keeps its sign.
        QTest::newRow("small negative kept") << QChar(u',') << -0.005001 << 2 << "-0,01";
    }
    void fixedToTextRoundsToTheDecimals()
    {
        QFETCH(QChar, separator);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // The separator is stored before the call because `fixedToText` reads it from the shared
        // settings rather than taking it as an argument.
        formatSettings().decimalSeparator = separator;
        QCOMPARE(fixedToText(value, decimals), expected);
    }

    void floatToTextWritesTheGeneralFormat_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole number") << QChar(u'.') << 3.0 << "3";
        QTest::newRow("point") << QChar(u'.') << 2.5 << "2.5";
        QTest::newRow("comma") << QChar(u',') << 2.5 << "2,5";
        QTest::newRow("negative") << QChar(u',') << -12.34568 << "-12,34568";
        QTest::newRow("zero") << QChar(u'.') << 0.0 << "0";
        QTest::newRow("negative zero") << QChar(u'.') << -0.0 << "0";
        // One third shows exactly 15 significant digits, so the 16th and 17th digits a double can
        // carry are cut off.
        QTest::newRow("15 significant digits") << QChar(u'.') << 1.0 / 3.0 << "0.333333333333333";
        // 0.1 + 0.2 is not exactly 0.3 as a double, but at 15 significant digits the difference
        // disappears and the text reads 0.3.
        QTest::newRow("binary fraction hidden") << QChar(u'.') << 0.1 + 0.2 << "0.3";
        QTest::newRow("smallest plain") << QChar(u'.') << 0.00001 << "0.00001";
        // 0.00001 is the smallest magnitude still written plainly, while 0.000001 switches to an
        // uppercase E with an unpadded exponent.
        QTest::newRow("below it scientific") << QChar(u'.') << 0.000001 << "1E-6";
        QTest::newRow("scientific with decimals") << QChar(u',') << -0.0000025 << "-2,5E-6";
        QTest::newRow("largest plain") << QChar(u'.') << 999999999999999.0 << "999999999999999";
        // Rounded to 15 significant digits this value becomes 1000000000000000, which has 16
        // digits, so it is written as 1E15.
        QTest::newRow("rounds up to scientific") << QChar(u'.') << 999999999999999.9 << "1E15";
        QTest::newRow("large") << QChar(u'.') << 1.5e20 << "1.5E20";
        // The general format never groups thousands, whatever the decimal separator is.
        QTest::newRow("no thousands separator") << QChar(u',') << 1234567.0 << "1234567";
    }
    void floatToTextWritesTheGeneralFormat()
    {
        QFETCH(QChar, separator);
        QFETCH(double, value);
        QFETCH(QString, expected);
        formatSettings().decimalSeparator = separator;
        QCOMPARE(floatToText(value), expected);
    }

    void formatFloatFollowsThePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.000 pads the decimals") << "0.000" << QChar(u'.') << 2.5 << "2.500";
        QTest::newRow("0.000 rounds half away from zero") << "0.000" << QChar(u'.') << 1.0005 << "1.001";
        QTest::newRow("0.000 negative half") << "0.000" << QChar(u'.') << -1.0005 << "-1.001";
        // The stored double may sit slightly off the decimal half, yet the expected text still
        // rounds the written half up to 2.002.
        QTest::newRow("0.000 a half as the double misses it") << "0.000" << QChar(u'.') << 2.0015 << "2.002";
        QTest::newRow("0.000 zero keeps its integer digit") << "0.000" << QChar(u'.') << 0.0 << "0.000";
        QTest::newRow("0.000 no negative zero") << "0.000" << QChar(u'.') << -0.0004 << "0.000";
        QTest::newRow("0.000 comma") << "0.000" << QChar(u',') << 1234.5678 << "1234,568";
        // Rounding 9.9996 to three decimals carries through every decimal into the integer part,
        // giving 10.000.
        QTest::newRow("0.000 carries into the integer") << "0.000" << QChar(u'.') << 9.9996 << "10.000";
        // A `#` in the integer position drops the leading zero for values below one, so 0.25
        // becomes .250.
        QTest::newRow("#.000 no integer digit below one") << "#.000" << QChar(u'.') << 0.25 << ".250";
        QTest::newRow("#.000 zero") << "#.000" << QChar(u'.') << 0.0 << ".000";
        QTest::newRow("#.000 above one") << "#.000" << QChar(u'.') << 12.5 << "12.500";
        // `%` is copied as a literal and the value is not scaled by 100: 5 gives 5%.
        QTest::newRow("0% literal percent") << "0%" << QChar(u'.') << 5.0 << "5%";
        QTest::newRow("0% rounds to a whole number") << "0%" << QChar(u'.') << 2.5 << "3%";
        QTest::newRow("0% zero") << "0%" << QChar(u'.') << 0.0 << "0%";
        // Extra `#` positions add no padding, so 12 gives 12,00 rather than a wider field.
        QTest::newRow("####0.00 twelve") << "####0.00" << QChar(u',') << 12.0 << "12,00";
        QTest::newRow("####0.00 below one") << "####0.00" << QChar(u'.') << 0.5 << "0.50";
        // Integer digits beyond those in the pattern are all written, so the pattern never
        // truncates the integer part.
        QTest::newRow("####0.00 more digits than the pattern") << "####0.00" << QChar(u'.') << 1234567.891
                                                               << "1234567.89";
        QTest::newRow("#.### whole number") << "#.###" << QChar(u'.') << 12.0 << "12";
        QTest::newRow("#.### one decimal") << "#.###" << QChar(u'.') << 2.5 << "2.5";
        QTest::newRow("#.### rounded to three") << "#.###" << QChar(u'.') << 1234.5678 << "1234.568";
        QTest::newRow("#.### below one") << "#.###" << QChar(u'.') << 0.25 << ".25";
        // With no required digits on either side, zero produces an empty string, not "0" or ".".
        QTest::newRow("#.### zero is empty") << "#.###" << QChar(u'.') << 0.0 << "";
        QTest::newRow("#.### rounds to zero") << "#.###" << QChar(u'.') << -0.0004 << "";
        QTest::newRow("#.### negative") << "#.###" << QChar(u'.') << -3.14159 << "-3.142";
        // Unlike `floatToText`, a pattern writes 1e15 in full, without scientific notation.
        QTest::newRow("#.### large") << "#.###" << QChar(u'.') << 1e15 << "1000000000000000";
    }
    void formatFloatFollowsThePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QChar, separator);
        QFETCH(double, value);
        QFETCH(QString, expected);
        formatSettings().decimalSeparator = separator;
        QCOMPARE(formatFloat(pattern, value), expected);
    }

    void roundToKeepsTheDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("four places") << 1.23456 << 4 << 1.2346;
        QTest::newRow("half up") << 0.00005 << 4 << 0.0001;
        QTest::newRow("half of a negative away from zero") << -2.125 << 2 << -2.13;
        // 1.005 is stored as a double a little below 1.005, yet the expected result is 1.01.
        QTest::newRow("a half the double holds below") << 1.005 << 2 << 1.01;
        QTest::newRow("already short") << 7.5 << 4 << 7.5;
        QTest::newRow("already short, as stored") << 17.1 << 4 << 17.1;
        QTest::newRow("already short, many digits") << -123456789.1234 << 4 << -123456789.1234;
        // The expected value has 15 significant digits, fewer than the four decimals alone would
        // give for this large a number.
        QTest::newRow("more digits than a double shows") << 123456789012.34567 << 4 << 123456789012.346;
        // -0.00004 rounds to zero at four places.
        QTest::newRow("to zero") << -0.00004 << 4 << 0.0;
    }
    void roundToKeepsTheDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(roundTo(value, decimals), expected);
    }

    void strToFloatReadsNumbers_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole") << QChar(u'.') << "12" << 12.0;
        QTest::newRow("point") << QChar(u'.') << "2.5" << 2.5;
        QTest::newRow("comma") << QChar(u',') << "2,5" << 2.5;
        // Blanks around the number are accepted, as is a leading minus sign.
        QTest::newRow("blanks and sign") << QChar(u'.') << " -3.25 " << -3.25;
        // A number may start or end with the separator: ".5" reads as 0.5 and "5." as 5.
        QTest::newRow("leading separator") << QChar(u'.') << ".5" << 0.5;
        QTest::newRow("trailing separator") << QChar(u'.') << "5." << 5.0;
        // An exponent with a lowercase e is accepted alongside the configured separator.
        QTest::newRow("exponent") << QChar(u'.') << "1.5e3" << 1500.0;
    }
    void strToFloatReadsNumbers()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, text);
        QFETCH(double, expected);
        formatSettings().decimalSeparator = separator;
        QCOMPARE(strToFloat(text), expected);
    }

    void strToFloatRefusesOtherTexts_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QChar(u'.') << "";
        QTest::newRow("blanks") << QChar(u'.') << "  ";
        QTest::newRow("letters") << QChar(u'.') << "abc";
        QTest::newRow("number and letters") << QChar(u'.') << "12x";
        // With a comma as the separator, text that uses a point is refused rather than read.
        QTest::newRow("other separator") << QChar(u',') << "2.5";
        QTest::newRow("two separators") << QChar(u'.') << "1.2.3";
        QTest::newRow("thousands") << QChar(u'.') << "1,234";
        // Infinity spelled out and an exponent that overflows a double are both refused, so only
        // finite results are returned.
        QTest::newRow("infinity") << QChar(u'.') << "inf";
        QTest::newRow("overflow") << QChar(u'.') << "1e999";
        QTest::newRow("sign alone") << QChar(u'.') << "-";
    }
    void strToFloatRefusesOtherTexts()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, text);
        formatSettings().decimalSeparator = separator;
        try {
            strToFloat(text);
            // Reached only when `strToFloat` returns instead of throwing.
            QFAIL("no error");
        } catch (const ConvertError& error) {
            // Only `ConvertError` is caught, so any other exception type escapes and fails the
            // row; the message must quote the input text exactly.
            QCOMPARE(error.message(), QStringLiteral("'%1' non è un valore in virgola mobile valido").arg(text));
        }
    }
};

// The appless main creates no application object, which is enough for tests that touch only
// numbers and strings.
QTEST_APPLESS_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
