// The quick variant entry, opened through its opener and driven by real keys: codes typed row by row,
// each new row stored at once, Enter as OK, "Cancella &Riga", Escape; codes pasted with blanks, line
// breaks or too many characters, repeated or in another letter case come back as the cell shows them.

#include "DBGrid.h"
#include "MemTable.h"
#include "TestSupport.h"
#include "VariationInsertDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One step of the agent: a key ("down", "up", "enter", "escape"), a paste ("paste:<text>"), a click
// on a button (its name), or else text typed into the cell.
void act(QWidget* window, const QString& step)
{
    QWidget* focus = QApplication::focusWidget();
    if (step == u"down")
        QTest::keyClick(focus, Qt::Key_Down);
    else if (step == u"up")
        QTest::keyClick(focus, Qt::Key_Up);
    else if (step == u"enter")
        QTest::keyClick(focus, Qt::Key_Return);
    else if (step == u"escape")
        QTest::keyClick(focus, Qt::Key_Escape);
    else if (step.startsWith(u"paste:")) {
        QApplication::clipboard()->setText(step.sliced(6));
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    } else if (step.endsWith(u"BitBtn"))
        component<QPushButton>(window, step.toLatin1().constData())->click();
    else
        QTest::keyClicks(focus, step);
}

struct Outcome {
    int result = -1;
    QStringList ids{QStringLiteral("untouched")};
    // The rows of the grid when the window closed.
    QStringList rows;
};

Outcome runSteps(const QStringList& steps)
{
    Outcome outcome;
    whenModalShown([&](QWidget* window) {
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* grid = component<DBGrid>(window, "DBGrid1");
        QTRY_COMPARE(QApplication::focusWidget(), grid->cellEditor());
        QObject::connect(static_cast<QDialog*>(window), &QDialog::finished, [&outcome, grid] {
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                outcome.rows << grid->model()->index(row, 0).data().toString();
        });
        for (const QString& step : steps) {
            if (window->isVisible())
                act(window, step);
        }
        if (window->isVisible())
            window->close();
    });
    outcome.result = showVariantInsertDialog(nullptr, outcome.ids);
    return outcome;
}

} // namespace

class TestVariationInsertDialog : public QObject {
    Q_OBJECT

private slots:
    void theAgentTypesCodes_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QStringList>("expectedIds");
        QTest::newRow("typed, moved down, typed, Enter") << QStringList{"01", "down", "02", "enter"} << 1
                                                         << QStringList{"01", "02"};
        QTest::newRow("rows left empty are not returned")
            << QStringList{"down", "down", "01", "down", "down", "02", "down", "OKBitBtn"} << 1
            << QStringList{"01", "02"};
        QTest::newRow("OK takes the code still being typed") << QStringList{"01", "down", "02", "OKBitBtn"} << 1
                                                             << QStringList{"01", "02"};
        QTest::newRow("OK with nothing typed") << QStringList{"OKBitBtn"} << 1 << QStringList{};
        QTest::newRow("Enter with nothing typed") << QStringList{"enter"} << 1 << QStringList{};
        QTest::newRow("a code typed twice comes twice") << QStringList{"01", "down", "01", "enter"} << 1
                                                        << QStringList{"01", "01"};
        QTest::newRow("a code changed on a row typed before")
            << QStringList{"01", "down", "02", "up", "\b\b03", "enter"} << 1 << QStringList{"03", "02"};
        QTest::newRow("codes as typed: blanks and letter case")
            << QStringList{" 0a ", "down", "paste: B1 ", "enter"} << 1 << QStringList{" 0a ", " B1 "};
        QTest::newRow("a pasted list keeps its first line")
            << QStringList{"paste:01\n02\r\n03", "enter"} << 1 << QStringList{"01"};
        QTest::newRow("a pasted code keeps the twenty characters of the field")
            << QStringList{"paste:ABCDEFGHIJKLMNOPQRSTUVWXYZ", "enter"} << 1
            << QStringList{"ABCDEFGHIJKLMNOPQRST"};
        QTest::newRow("Cancella Riga deletes the current row")
            << QStringList{"01", "down", "02", "down", "03", "up", "CancelRowBitBtn", "OKBitBtn"} << 1
            << QStringList{"01", "03"};
        QTest::newRow("Cancella Riga on the only row, then once more")
            << QStringList{"01", "CancelRowBitBtn", "CancelRowBitBtn", "OKBitBtn"} << 1 << QStringList{};
        QTest::newRow("Escape closes the window") << QStringList{"01", "down", "escape"} << 2
                                                  << QStringList{"untouched"};
        QTest::newRow("Escape drops the text being typed first")
            << QStringList{"01", "down", "02", "escape", "enter"} << 1 << QStringList{"01"};
        QTest::newRow("Annulla") << QStringList{"01", "BitBtn2"} << 2 << QStringList{"untouched"};
    }
    void theAgentTypesCodes()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, expectedResult);
        QFETCH(QStringList, expectedIds);
        const Outcome outcome = runSteps(steps);
        QCOMPARE(outcome.result, expectedResult);
        QCOMPARE(outcome.ids, expectedIds);
    }

    // Every row is stored as soon as it exists: moving away from an empty row, or leaving the grid for
    // a button, keeps it, and the grid shows each code as it will be returned.
    void newRowsAreStoredAtOnce()
    {
        const Outcome outcome = runSteps({"01", "down", "down", "paste:x\ny", "up", "OKBitBtn"});
        QCOMPARE(outcome.rows, (QStringList{"01", "", "x"}));
        QCOMPARE(outcome.ids, (QStringList{"01", "x"}));
    }

    void theWindowIsEmptyEachTimeItIsShown()
    {
        TVariantInsertDlg dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Inserire Varianti"));
        QCOMPARE(component<DBGrid>(&dialog, "DBGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Codice Variante"));
        for (int showing = 0; showing < 2; ++showing) {
            whenModalShown([](QWidget* window) {
                QVERIFY(QTest::qWaitForWindowActive(window));
                QTRY_VERIFY(QApplication::focusWidget());
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("07"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            QCOMPARE(dialog.exec(), 1);
            QCOMPARE(dialog.enteredVariantIds(), QStringList{QStringLiteral("07")});
        }
    }
};

QTEST_MAIN(TestVariationInsertDialog)
#include "tst_variationinsertdialog.moc"
