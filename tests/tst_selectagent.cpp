// The agent choice: taken without a window for fewer than two agents; chosen with OK or a double click,
// or left with the close button or Escape; sorted by a click on a column title.

#include "DataSetGrid.h"
#include "Main.h"
#include "SelectAgentDialog.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using Agents = QList<QPair<QString, QString>>;
using DialogAction = std::function<void(TSelectAgentDialogDlg*)>;

// Sorted by name: Anna (003), Bruno (002), Carlo (001); by id the other way round.
const Agents threeAgents = {{"001", "Carlo"}, {"003", "Anna"}, {"002", "Bruno"}};

// Ids and names are pasted into the statement inside single quotes as they are, so they must
// contain no single quote.
QStringList agentInserts(const Agents& agents)
{
    QStringList statements;
    for (const auto& [id, name] : agents)
        statements.append(QStringLiteral("insert into t_agent (a_agent_id, a_name) values ('%1', '%2')").arg(id, name));
    return statements;
}

DataSetGrid* gridOf(QWidget* dialog)
{
    return dialog->findChild<DataSetGrid*>(QStringLiteral("rDBGrid"));
}

// Values of one model column for every row, in the order the grid shows them.
QStringList column(QWidget* dialog, int section)
{
    QAbstractItemModel* model = gridOf(dialog)->model();
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, section).data().toString());
    return values;
}

// Centre of the row's cell in column 1, in the viewport coordinates that visualRect returns and
// mouse events on the viewport expect.
QPoint cellCentre(DataSetGrid* grid, int row)
{
    return grid->visualRect(grid->model()->index(row, 1)).center();
}

void clickTitle(QWidget* dialog, int section)
{
    QHeaderView* header = gridOf(dialog)->horizontalHeader();
    // sectionViewportPosition includes the header's scrolling, so the click lands inside the
    // section even when the grid is scrolled.
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

void clickRow(QWidget* dialog, int row)
{
    DataSetGrid* grid = gridOf(dialog);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row));
}

void pressOk(QWidget* dialog)
{
    dialog->findChild<QPushButton*>(QStringLiteral("OkBitBtn"))->click();
}

} // namespace

// Lets a std::function be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(DialogAction)

class TestSelectAgent : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The window is released before the fixture that holds its database file.
        form.reset();
        fixture.reset();
    }

    void showsItsComponents()
    {
        connectWithAgents(threeAgents);
        TSelectAgentDialogDlg dialog(form.get());
        QCOMPARE(dialog.runQuery(), 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Seleziona agente"));
        QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QStringLiteral("Seleziona agente"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkBitBtn"));
        QCOMPARE(ok->text(), QStringLiteral("O&K"));
        QVERIFY(ok->isDefault());
        QAbstractItemModel* model = gridOf(&dialog)->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Agente"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        // Rows start sorted by name with the first row selected, so Anna's id 003 is the
        // selection.
        QCOMPARE(column(&dialog, 1), QStringList({"Anna", "Bruno", "Carlo"}));
        QCOMPARE(dialog.getSelectedAgentId(), QStringLiteral("003"));
        QCOMPARE(dialog.getSelectedAgentName(), QStringLiteral("Anna"));
    }

    void titleClickSortsOnlyByItsColumns()
    {
        connectWithAgents(threeAgents);
        TSelectAgentDialogDlg dialog(form.get());
        dialog.runQuery();
        dialog.rDBGridTitleClick(QStringLiteral("A_AGENT_ID"));
        // Sorting by id moves the selection to the new first row, 001.
        QCOMPARE(column(&dialog, 0), QStringList({"001", "002", "003"}));
        QCOMPARE(dialog.getSelectedAgentId(), QStringLiteral("001"));
        // A title text that is not one of the grid's column names leaves the order by id
        // unchanged.
        dialog.rDBGridTitleClick(QStringLiteral("a_name; delete from t_agent"));
        QCOMPARE(column(&dialog, 0), QStringList({"001", "002", "003"}));
        dialog.rDBGridTitleClick(QStringLiteral("A_NAME"));
        QCOMPARE(column(&dialog, 1), QStringList({"Anna", "Bruno", "Carlo"}));
    }

    void emptyListHasNoSelection()
    {
        connectWithAgents({});
        TSelectAgentDialogDlg dialog(form.get());
        // With no rows the selection is empty strings for both id and name.
        QCOMPARE(dialog.refresh(), 1);
        QCOMPARE(dialog.getSelectedAgentId(), QString());
        QCOMPARE(dialog.getSelectedAgentName(), QString());
    }

    void fewerThanTwoAgentsAreTakenWithoutWindow_data()
    {
        QTest::addColumn<Agents>("agents");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << Agents{} << "" << "";
        QTest::newRow("one") << Agents{{"007", "Zeno"}} << "007" << "Zeno";
    }
    void fewerThanTwoAgentsAreTakenWithoutWindow()
    {
        QFETCH(Agents, agents);
        QFETCH(QString, id);
        QFETCH(QString, name);
        connectWithAgents(agents);
        // Answers a window that should not be there, so that the test fails instead of hanging.
        bool shown = false;
        // The timer is bound to this object, so it is cancelled when the test ends if no modal
        // loop ever ran it.
        QObject watch;
        QTimer::singleShot(0, &watch, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = true;
                modal->close();
            }
        });
        // Non-empty old values show that the call overwrites them, with empty strings when there
        // is no agent.
        QString agentId = QStringLiteral("old id");
        QString agentName = QStringLiteral("old name");
        // Both cases return 1 without any window being shown.
        QCOMPARE(showSelectAgentDialog(agentId, agentName, form.get()), 1);
        QVERIFY(!shown);
        QCOMPARE(agentId, id);
        QCOMPARE(agentName, name);
    }

    void twoOrMoreAgentsAreChosenInTheWindow_data()
    {
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // OK without touching anything takes the first row in name order.
        QTest::newRow("OK on the first by name") << DialogAction(pressOk) << 1 << "003" << "Anna";
        QTest::newRow("OK on a clicked row") << DialogAction([](TSelectAgentDialogDlg* dialog) {
            // Row 2 in name order is Carlo.
            clickRow(dialog, 2);
            pressOk(dialog);
        }) << 1 << "001" << "Carlo";
        QTest::newRow("double click") << DialogAction([](TSelectAgentDialogDlg* dialog) {
            // A real double click: the first press picks the row, the second one activates it.
            clickRow(dialog, 1);
            QTest::mouseDClick(gridOf(dialog)->viewport(), Qt::LeftButton, {}, cellCentre(gridOf(dialog), 1));
        }) << 1 << "002" << "Bruno";
        // Closing and Escape both return 2 and leave the caller's old id and name untouched.
        QTest::newRow("close button") << DialogAction([](TSelectAgentDialogDlg* dialog) { dialog->close(); }) << 2
                                      << "old id" << "old name";
        QTest::newRow("Escape") << DialogAction([](TSelectAgentDialogDlg* dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }) << 2 << "old id" << "old name";
        QTest::newRow("Agente title, then OK") << DialogAction([](TSelectAgentDialogDlg* dialog) {
            // The title click sorts by id while the window stays open, so row 0 becomes 001.
            clickTitle(dialog, 0);
            QVERIFY(dialog->isVisible());
            QCOMPARE(column(dialog, 0), QStringList({"001", "002", "003"}));
            pressOk(dialog);
        }) << 1 << "001" << "Carlo";
        QTest::newRow("Agente, then Nome title, then a row") << DialogAction([](TSelectAgentDialogDlg* dialog) {
            clickTitle(dialog, 0);
            // The second title click sorts back by name, so row 1 is Bruno.
            clickTitle(dialog, 1);
            QVERIFY(dialog->isVisible());
            clickRow(dialog, 1);
            pressOk(dialog);
        }) << 1 << "002" << "Bruno";
    }
    void twoOrMoreAgentsAreChosenInTheWindow()
    {
        QFETCH(DialogAction, action);
        QFETCH(int, result);
        QFETCH(QString, id);
        QFETCH(QString, name);
        connectWithAgents(threeAgents);
        bool shown = false;
        // The handler first checks the initial name order, then runs the row's action.
        whenModalShown([&shown, action](QWidget* widget) {
            auto* dialog = qobject_cast<TSelectAgentDialogDlg*>(widget);
            QVERIFY(dialog);
            shown = true;
            QCOMPARE(column(dialog, 1), QStringList({"Anna", "Bruno", "Carlo"}));
            action(dialog);
            // If the action left the window open, done(-1) ends it so the test fails on the result
            // instead of hanging.
            if (dialog->isVisible())
                dialog->done(-1);
        });
        QString agentId = QStringLiteral("old id");
        QString agentName = QStringLiteral("old name");
        QCOMPARE(showSelectAgentDialog(agentId, agentName, form.get()), result);
        QVERIFY(shown);
        QCOMPARE(agentId, id);
        QCOMPARE(agentName, name);
    }

private:
    // A main window connected to a fresh database holding the given agents.
    void connectWithAgents(const Agents& agents)
    {
        // Each call builds a new fixture, database and main window, dropping those of the previous
        // call.
        fixture = std::make_unique<TestFixture>();
        const QString db = fixture->createDatabase(QStringLiteral("agents.db"), agentInserts(agents));
        form = std::make_unique<TMainForm>();
        openSqlite(form->connection(), db);
    }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(TestSelectAgent)
#include "tst_selectagent.moc"
