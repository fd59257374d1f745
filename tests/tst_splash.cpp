// The info box: version texts, its button and its time-out.

#include "Splash.h"
#include "TestSupport.h"
#include "VersionBlock.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void showsTheWholeVersionBlock()
    {
        const QMap<QString, QString> block = {{"FileVersion", "3.1.7.254"}, {"LegalCopyright", "(C) 2026"},
                                              {"CompanyName", "Zelto"}};
        VersionBlock::replace(&block);
        TSplashDlg box(nullptr);
        whenModalShown([&](QWidget*) {
            QCOMPARE(component<QLabel>(&box, "VersionLabel")->text(), QStringLiteral("versione 3.1.7.254"));
            QCOMPARE(component<QLabel>(&box, "CopyrightLabel")->text(), QStringLiteral("(C) 2026 Zelto"));
            // Pressing the close button ends exec with 2.
            component<QPushButton>(&box, "CloseBitBtn")->click();
        });
        QCOMPARE(box.exec(), 2);
        // Removes the block installed above so later tests do not see it.
        VersionBlock::replace(nullptr);
    }

    // The time-out is in milliseconds. Only a positive value starts InfoTimer, with that value as
    // its interval.
    void timeOutIsArmedOnlyWhenPositive_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("armed");
        QTest::newRow("no time-out") << 0 << false;
        QTest::newRow("negative time-out") << -5 << false;
        QTest::newRow("three seconds") << 3000 << true;
    }
    void timeOutIsArmedOnlyWhenPositive()
    {
        QFETCH(int, timeout);
        QFETCH(bool, armed);
        TSplashDlg box(nullptr);
        box.setTimeout(timeout);
        auto* timer = component<QTimer>(&box, "InfoTimer");
        QCOMPARE(timer->isActive(), armed);
        if (armed)
            QCOMPARE(timer->interval(), timeout);
    }

    void timeOutClosesTheBox()
    {
        TSplashDlg box(nullptr);
        // A time-out of 1 ms ends exec with 2, the same result the close button gives.
        box.setTimeout(1);
        // Only a safety net: the time-out closes the box long before.
        QPointer<QTimer> watcher =
            whenModalShown([&](QWidget*) { QTimer::singleShot(10000, &box, [&] { box.done(-1); }); });
        QCOMPARE(box.exec(), 2);
        // Deleting the returned timer keeps it from acting later. The QPointer makes this a no-op
        // if the timer is already gone.
        delete watcher;
    }

    void withoutItsButtonEscapeDoesNotClose()
    {
        TSplashDlg box(nullptr);
        box.setCloseVisible(false);
        bool stillOpen = false;
        whenModalShown([&](QWidget*) {
            // With the close button hidden, Escape does not close the box, but close() still ends
            // exec with 2.
            QTest::keyClick(&box, Qt::Key_Escape);
            stillOpen = box.isVisible();
            box.close();
        });
        QCOMPARE(box.exec(), 2);
        QVERIFY(stillOpen);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
