#include "FormatSettings.h"

#include <QtTest>

class TestFormatSettings : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("no decimals") << QChar(u'.') << 7.6 << 0 << "8";
        QTest::newRow("no negative zero") << QChar(u'.') << -0.004 << 2 << "0.00";
        QTest::newRow("no negative zero without decimals") << QChar(u',') << -0.4 << 0 << "0";
        QTest::newRow("small negative kept") << QChar(u',') << -0.005001 << 2 << "-0,01";
    }
    void fixedToTextRoundsToTheDecimals()
    {
        QFETCH(QChar, separator);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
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
        QTest::newRow("15 significant digits") << QChar(u'.') << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("binary fraction hidden") << QChar(u'.') << 0.1 + 0.2 << "0.3";
        QTest::newRow("smallest plain") << QChar(u'.') << 0.00001 << "0.00001";
        QTest::newRow("below it scientific") << QChar(u'.') << 0.000001 << "1E-6";
        QTest::newRow("scientific with decimals") << QChar(u',') << -0.0000025 << "-2,5E-6";
        QTest::newRow("largest plain") << QChar(u'.') << 999999999999999.0 << "999999999999999";
        QTest::newRow("rounds up to scientific") << QChar(u'.') << 999999999999999.9 << "1E15";
        QTest::newRow("large") << QChar(u'.') << 1.5e20 << "1.5E20";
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
};

QTEST_APPLESS_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
