// Quantity price scales: which scale's unit price applies to an ordered quantity.

#include "Price.h"

#include <QTest>

#include <limits>

using Scales = QList<QPair<double, double>>;

class TestPrice : public QObject {
    Q_OBJECT

private slots:
    // Each row adds its scales in the listed order and expects the price of the scale with the
    // largest minimum not above the quantity. Equal minimums go to the one added later. The price
    // is 0 when no scale applies, and a negative or NaN minimum is never taken. For example, with
    // the three scales, 49.5 stays below 50, so the minimum 10 applies and the price is 9.
    void priceForAQuantity_data()
    {
        QTest::addColumn<Scales>("scales");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        const Scales three = {{0, 10}, {10, 9}, {50, 8}};
        QTest::newRow("first scale") << three << 5.0 << 10.0;
        QTest::newRow("exactly a minimum") << three << 10.0 << 9.0;
        QTest::newRow("just below the next minimum") << three << 49.5 << 9.0;
        QTest::newRow("the last scale") << three << 50.0 << 8.0;
        QTest::newRow("beyond the last scale") << three << 1000.0 << 8.0;
        QTest::newRow("zero quantity takes the scale from zero") << three << 0.0 << 10.0;
        QTest::newRow("added out of order, large quantity") << Scales{{10, 9}, {0, 10}} << 20.0 << 9.0;
        QTest::newRow("added out of order, small quantity") << Scales{{10, 9}, {0, 10}} << 3.0 << 10.0;
        QTest::newRow("equal minimums: the later wins") << Scales{{10, 9}, {10, 7}} << 10.0 << 7.0;
        // Quantity 15 is below 20, so minimum 10 applies, and the later-added 7 wins over 9.
        QTest::newRow("equal minimums below a larger scale") << Scales{{10, 9}, {20, 6}, {10, 7}} << 15.0 << 7.0;
        QTest::newRow("below every minimum") << Scales{{5, 4}} << 4.0 << 0.0;
        QTest::newRow("negative minimum never applies") << Scales{{-1, 3}} << 100.0 << 0.0;
        QTest::newRow("negative minimum beside a real scale") << Scales{{0, 10}, {-1, 3}} << 1.0 << 10.0;
        QTest::newRow("negative quantity") << Scales{{0, 10}} << -1.0 << 0.0;
        QTest::newRow("no scale") << Scales() << 10.0 << 0.0;
        QTest::newRow("NaN minimum never applies")
            << Scales{{0, 10}, {std::numeric_limits<double>::quiet_NaN(), 1}} << 5.0 << 10.0;
    }
    void priceForAQuantity()
    {
        QFETCH(Scales, scales);
        QFETCH(double, quantity);
        QFETCH(double, price);
        PriceContainer container;
        for (const auto& [minimum, unitPrice] : scales)
            container.addPrice(Price(minimum, unitPrice));
        // The count includes every added scale, even duplicates and negative or NaN minimums, so
        // scales are kept even when they can never apply.
        QCOMPARE(container.getCount(), scales.size());
        QCOMPARE(container.getPrice(quantity), price);
    }

    // The copy's extra scale from 5 covers quantity 6 and gives 8 there, while the original still
    // has one scale and still answers 10.
    void copiesOfAContainerAreIndependent()
    {
        PriceContainer container;
        container.addPrice(Price(0, 10));
        PriceContainer copy = container;
        copy.addPrice(Price(5, 8));
        QCOMPARE(container.getCount(), 1);
        QCOMPARE(container.getPrice(6), 10.0);
        QCOMPARE(copy.getPrice(6), 8.0);
    }
};

QTEST_MAIN(TestPrice)
#include "tst_price.moc"
