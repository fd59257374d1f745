// The progress window: which bars setMax shows, stepping, and the message area with its animation.

#include "ProgressDialog.h"
#include "TestSupport.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QTest>

// Each test builds its own dialog with no parent and checks its child widgets by object name.
class TestProgressDialog : public QObject {
    Q_OBJECT

private slots:
    void setMaxChoosesTheBars_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("globalMaximum");
        QTest::addColumn<bool>("barsShown");
        QTest::addColumn<bool>("globalBarShown");
        // With equal maxima only the main bar is shown. Different maxima show the global bar as
        // well, and zero for both hides the group box and both bars.
        QTest::newRow("equal maxima: one bar") << 240 << 240 << true << false;
        QTest::newRow("different maxima: both bars") << 10 << 100 << true << true;
        QTest::newRow("no maxima: no bars") << 0 << 0 << false << false;
    }
    void setMaxChoosesTheBars()
    {
        QFETCH(int, maximum);
        QFETCH(int, globalMaximum);
        QFETCH(bool, barsShown);
        QFETCH(bool, globalBarShown);
        TestFixture fixture;
        TProgressDialog dialog(nullptr);
        dialog.show();

        dialog.setMax(maximum, globalMaximum);
        // A message is shown in every row, so the message area and its animation are visible no
        // matter which bars are shown.
        dialog.showProgressMessage(QStringLiteral("attendere"));

        QCOMPARE(component<QGroupBox>(&dialog, "GroupBox")->isVisible(), barsShown);
        QCOMPARE(component<QProgressBar>(&dialog, "ProgressBar")->isVisible(), barsShown);
        QCOMPARE(component<QProgressBar>(&dialog, "GlobalBar")->isVisible(), globalBarShown);
        QCOMPARE(component<QProgressBar>(&dialog, "ProgressBar")->maximum(), maximum);
        QCOMPARE(component<QProgressBar>(&dialog, "GlobalBar")->maximum(), globalMaximum);
        QVERIFY(component<QGroupBox>(&dialog, "AnimateGroupBox")->isVisible());
        QVERIFY(component<TProgressAnimation>(&dialog, "Animate")->isPlaying());
    }

    void stepItStepsBothBars()
    {
        TestFixture fixture;
        TProgressDialog dialog(nullptr);
        // The bars start at 3 of 10 and 40 of 100. Two steps then leave them at 5 and 42, one unit
        // per step on each bar.
        dialog.setMax(10, 100);
        dialog.setPosition(3, 40);

        dialog.stepIt();
        dialog.stepIt();

        QCOMPARE(component<QProgressBar>(&dialog, "ProgressBar")->value(), 5);
        QCOMPARE(component<QProgressBar>(&dialog, "GlobalBar")->value(), 42);
    }

    void messageAreaComesAndGoes()
    {
        TestFixture fixture;
        TProgressDialog dialog(nullptr);
        dialog.show();
        auto* messageArea = component<QGroupBox>(&dialog, "AnimateGroupBox");
        auto* animation = component<TProgressAnimation>(&dialog, "Animate");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Progresso operazione"));
        // The window grows when the message area appears and shrinks back to the same height when
        // it goes away.
        QCOMPARE(dialog.height(), 117);
        QVERIFY(!messageArea->isVisible());

        dialog.showProgressMessage(QStringLiteral("download dell' aggiornamento"));
        QCOMPARE(dialog.height(), 185);
        QVERIFY(messageArea->isVisible());
        QCOMPARE(messageArea->title(), QStringLiteral("download dell' aggiornamento"));
        QVERIFY(animation->isPlaying());

        dialog.hideProgressMessage();
        QCOMPARE(dialog.height(), 117);
        QVERIFY(!messageArea->isVisible());
        // Hiding the message also stops the animation, not only the group box that holds it.
        QVERIFY(!animation->isPlaying());
    }
};

QTEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
