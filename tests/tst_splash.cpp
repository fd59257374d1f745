// The info box: version texts, its button and its time-out.

#include "Main.h"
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
            component<QPushButton>(&box, "CloseBitBtn")->click();
        });
        QCOMPARE(box.exec(), 2);
        VersionBlock::replace(nullptr);
    }

    void closesOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("closeVisible");
        QTest::addColumn<bool>("closesItself");
        QTest::newRow("no time-out") << 0 << true << false;
        QTest::newRow("negative time-out") << -5 << true << false;
        QTest::newRow("time-out") << 30 << true << true;
        QTest::newRow("no button, no time-out") << 0 << false << false;
    }
    void closesOnlyWhenAsked()
    {
        QFETCH(int, timeout);
        QFETCH(bool, closeVisible);
        QFETCH(bool, closesItself);
        TSplashDlg box(nullptr);
        box.setTimeout(timeout);
        box.setCloseVisible(closeVisible);
        bool stillOpen = false;
        whenModalShown([&](QWidget*) {
            QTimer::singleShot(300, &box, [&] {
                stillOpen = box.isVisible();
                QCOMPARE(component<QPushButton>(&box, "CloseBitBtn")->isVisible(), closeVisible);
                box.reject();
            });
        });
        QCOMPARE(box.exec(), 2);
        QCOMPARE(stillOpen, !closesItself);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
