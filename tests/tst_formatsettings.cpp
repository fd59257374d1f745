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
};

QTEST_APPLESS_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
