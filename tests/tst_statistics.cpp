// The sales statistics: the default periods, the merge of both periods into detail, customer total and
// grand total rows with the change in percent, the filters, the row colours, the print and a period
// query that fails.

#include "CustomerDialog.h"
#include "DataSetGrid.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "ReportEngine.h"
#include "StatisticsDialog.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

// The dialog works for agent A1. Customers are picked by their own agent in t_customer, not by the
// invoice's agent. So E1, posted by A2 for C1, counts, while F9, posted by A1 for C9 of agent A2,
// does not.
const QString agent = QStringLiteral("A1");

// Invoices of period 1 (January to March 2024) and period 2 (January to March 2023):
// C1 three in period 1 (one on the last day, at 18:00) and one in period 2 (posted by another agent);
// C2 two in period 2 only, one without amounts; C3 one in each, a credit note in period 2. Invoices
// outside the periods and those of customers of agent A2 do not count.
const QStringList statisticsRows = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values "
    "('C1', 'Alfa', 'A1', 0), ('C2', 'Beta', 'A1', 0), ('C3', 'Gamma', 'A1', 0), ('C9', 'Altro', 'A2', 0)",
    "insert into t_sales_invoice_stat (a_customer_id, a_agent_id, a_posting_date, a_document_no, a_amount, "
    "a_amount_cat01, a_amount_cat02, a_amount_cat03) values "
    "('C1', 'A1', '2024-01-10 00:00:00', 'F1', 100, 60, 30, 10), "
    "('C1', 'A1', '2024-02-15 00:00:00', 'F2', 30, 30, null, null), "
    "('C1', 'A1', '2024-03-31 18:00:00', 'F3', 20, 10, 10, 0), "
    "('C1', 'A1', '2024-04-01 00:00:00', 'F4', 1000, 1000, 0, 0), "
    "('C1', 'A2', '2023-02-01 00:00:00', 'E1', 120, 100, 20, 0), "
    "('C2', 'A1', '2023-03-01 00:00:00', 'E2', 80, 80, 0, 0), "
    "('C2', 'A1', '2023-03-02 00:00:00', 'E3', null, null, null, null), "
    "('C3', 'A1', '2024-01-05 00:00:00', 'F5', 70, 70, 0, 0), "
    "('C3', 'A1', '2023-01-05 00:00:00', 'E4', -10, -10, 0, 0), "
    "('C3', 'A1', '2022-12-31 00:00:00', 'E5', 555, 555, 0, 0), "
    "('C9', 'A1', '2024-01-05 00:00:00', 'F9', 999, 999, 0, 0)",
};

// Type | customer | name | period 1: date or change, amount, categories | period 2: date, amount, categories
const QStringList c1Rows = {
    "0|C1|Alfa|10.01.2024|100.00|60.00|30.00|10.00|01.02.2023|120.00|100.00|20.00|0.00",
    "0|C1|Alfa|15.02.2024|30.00|30.00|0.00|0.00|||||",
    "0|C1|Alfa|31.03.2024|20.00|10.00|10.00|0.00|||||",
    "1|C1|Totale Cliente|25.00%|150.00|100.00|40.00|10.00||120.00|100.00|20.00|0.00",
};
// As in c1Rows, detail rows pair the two periods' invoices by position: F1 with E1, then F2 and F3
// with nothing. C1's change is (150-120)/120 = 25.00%, with F3 at 18:00 on 31 March counting and
// F4 in April not. Null amounts count as 0.00 (E3). C2 has nothing in period 1, so its change is
// (0-80)/80 = -100.00%.
const QStringList c2Rows = {
    "0|C2|Beta||||||01.03.2023|80.00|80.00|0.00|0.00",
    "0|C2|Beta||||||02.03.2023|0.00|0.00|0.00|0.00",
    "1|C2|Totale Cliente|-100.00%|0.00|0.00|0.00|0.00||80.00|80.00|0.00|0.00",
};
// With a negative period-2 total (-10) the change is left blank. E5, one day before period 2, does
// not count. The grand total row adds all customers: 220 against 190 gives (220-190)/190 = 15.79%.
const QStringList c3Rows = {
    "0|C3|Gamma|05.01.2024|70.00|70.00|0.00|0.00|05.01.2023|-10.00|-10.00|0.00|0.00",
    "1|C3|Totale Cliente||70.00|70.00|0.00|0.00||-10.00|-10.00|0.00|0.00",
};

// Background colours expected for the customer total rows (type 1) and the grand total row (type
// 3). Detail rows stay white.
const QColor lightGreen(169, 225, 187);
const QColor moneyGreen(192, 220, 192);

// Null becomes an empty cell and doubles get two decimals, so 100 prints as "100.00". Any other
// value, such as the change text "25.00%", uses its own string form.
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}

// Produces one string per record with the cells joined by "|", in the layout of the expected rows
// above.
QStringList tableRows(const SimpleMemTable& table)
{
    QStringList rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.fieldNames().size(); ++column)
            cells.append(cellText(table.cell(row, column)));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Sets the four period pickers by object name. init uses it to compare the first quarter of 2024
// with that of 2023.
void setPeriods(QWidget* dialog, const QDate& from1, const QDate& to1, const QDate& from2, const QDate& to2)
{
    component<QDateEdit>(dialog, "OrderDate1FromPicker")->setDate(from1);
    component<QDateEdit>(dialog, "OrderDate1ToPicker")->setDate(to1);
    component<QDateEdit>(dialog, "OrderDate2FromPicker")->setDate(from2);
    component<QDateEdit>(dialog, "OrderDate2ToPicker")->setDate(to2);
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from a fresh fixture, a database holding the rows above, a main form and a
    // dialog. The form's ReportDirectory points at the source report directory.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("statistics.db"), statisticsRows);
        form = sqliteMainForm(database, {{QStringLiteral("ReportDirectory"), sourceReportDirectory()}});
        dialog = std::make_unique<TStatisticsDialog>(agent, form.get(), form.get());
        setPeriods(dialog.get(), QDate(2024, 1, 1), QDate(2024, 3, 31), QDate(2023, 1, 1), QDate(2023, 3, 31));
    }

    // The preview hook is cleared so it does not reach the next test. The dialog is released
    // before the form it was built with, and the fixture last.
    void cleanup()
    {
        setReportPreview({});
        dialog.reset();
        form.reset();
        fixture.reset();
    }

    // Period 1 runs from 1 January to today, and period 2 over the same days a year earlier. On 29
    // February both periods end on the 28th, since the previous year has no 29th.
    void defaultPeriodsCompareThisYearWithLastYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("to1");
        QTest::addColumn<QDate>("to2");
        QTest::newRow("May") << QDate(2024, 5, 17) << QDate(2024, 5, 17) << QDate(2023, 5, 17);
        QTest::newRow("New Year's Day") << QDate(2025, 1, 1) << QDate(2025, 1, 1) << QDate(2024, 1, 1);
        QTest::newRow("29 February ends both on the 28th") << QDate(2024, 2, 29) << QDate(2024, 2, 28)
                                                           << QDate(2023, 2, 28);
        QTest::newRow("1 March after a leap year") << QDate(2025, 3, 1) << QDate(2025, 3, 1) << QDate(2024, 3, 1);
    }
    void defaultPeriodsCompareThisYearWithLastYear()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, to1);
        QFETCH(QDate, to2);
        const StatisticsPeriods periods = defaultStatisticsPeriods(today);
        QCOMPARE(periods.from1, QDate(today.year(), 1, 1));
        QCOMPARE(periods.to1, to1);
        QCOMPARE(periods.from2, QDate(today.year() - 1, 1, 1));
        QCOMPARE(periods.to2, to2);

        // A freshly made dialog shows the defaults for the real current date.
        const StatisticsPeriods shown = defaultStatisticsPeriods(QDate::currentDate());
        TStatisticsDialog fresh(agent, form.get(), form.get());
        QCOMPARE(component<QDateEdit>(&fresh, "OrderDate1FromPicker")->date(), shown.from1);
        QCOMPARE(component<QDateEdit>(&fresh, "OrderDate1ToPicker")->date(), shown.to1);
        QCOMPARE(component<QDateEdit>(&fresh, "OrderDate2FromPicker")->date(), shown.from2);
        QCOMPARE(component<QDateEdit>(&fresh, "OrderDate2ToPicker")->date(), shown.to2);
    }

    void mergePairsInvoicesAndTotalsEachCustomer()
    {
        // search returns 0 when rows were found, and the warning panel stays hidden.
        QCOMPARE(dialog->search(), 0);
        QCOMPARE(tableRows(dialog->resultTable()),
                 c1Rows + c2Rows + c3Rows
                     + QStringList{"3|999999|Totale Fatturato|15.79%|220.00|170.00|40.00|10.00||190.00|170.00|20.00|0.00"});
        QVERIFY(component<QFrame>(dialog.get(), "MessagePanel")->isHidden());
        // The grid shows the table from its first row, amounts as "0.00".
        auto* grid = component<DataSetGrid>(dialog.get(), "rGrid");
        QCOMPARE(grid->currentIndex().row(), 0);
        // Grid column n shows table field n+1. Column 3 holds period-1 amounts: F3's 20.00 and
        // C1's total 150.00. Column 7 holds period-2 dates, and it is blank on F2's row.
        QCOMPARE(gridColumn(dialog.get(), 3).mid(2, 2), QStringList({"20.00", "150.00"}));
        QCOMPARE(gridColumn(dialog.get(), 7).mid(1, 1), QStringList({""}));
    }

    void filtersNarrowBothPeriods_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QDate>("to2");
        QTest::addColumn<QStringList>("rows");
        // The customer text matches any part of the id regardless of case, so "c3" finds C3.
        QTest::newRow("part of a customer id, any case") << "c3" << QDate(2023, 3, 31)
            << c3Rows + QStringList{"3|999999|Totale Fatturato||70.00|70.00|0.00|0.00||-10.00|-10.00|0.00|0.00"};
        // A period ending on 1 March includes E2 of that day and leaves out E3 of the 2nd.
        QTest::newRow("period 2 up to 1 March includes that day")
            << "c2" << QDate(2023, 3, 1)
            << QStringList{"0|C2|Beta||||||01.03.2023|80.00|80.00|0.00|0.00",
                           "1|C2|Totale Cliente|-100.00%|0.00|0.00|0.00|0.00||80.00|80.00|0.00|0.00",
                           "3|999999|Totale Fatturato|-100.00%|0.00|0.00|0.00|0.00||80.00|80.00|0.00|0.00"};
        // C9 belongs to agent A2, so nothing is found and search returns 1.
        QTest::newRow("customer of another agent") << "c9" << QDate(2023, 3, 31) << QStringList{};
    }
    void filtersNarrowBothPeriods()
    {
        QFETCH(QString, customer);
        QFETCH(QDate, to2);
        QFETCH(QStringList, rows);
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(customer);
        component<QDateEdit>(dialog.get(), "OrderDate2ToPicker")->setDate(to2);
        QCOMPARE(dialog->search(), rows.isEmpty() ? 1 : 0);
        QCOMPARE(tableRows(dialog->resultTable()), rows);
    }

    void nothingFoundEmptiesTheTableAndWarns()
    {
        // A successful search runs first, so the test shows an empty result clearing rows that
        // were already there.
        dialog->search();
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(QStringLiteral("zz"));
        QCOMPARE(dialog->search(), 1);
        QCOMPARE(dialog->resultTable().recordCount(), 0);
        QCOMPARE(gridColumn(dialog.get()), QStringList());
        QCOMPARE(component<QLabel>(dialog.get(), "MessageLabel")->text(),
                 QStringLiteral("Avvertenza.\nNessun ordine trovato in base ai dati di ricerca impostati."));
    }

    void rowsAreColouredByType()
    {
        dialog->search();
        QAbstractItemModel* model = component<DataSetGrid>(dialog.get(), "rGrid")->model();
        const QList<QPair<int, QColor>> colours = {{0, QColor(Qt::white)}, {3, lightGreen}, {4, QColor(Qt::white)},
                                                   {9, moneyGreen}};
        // Each colour is checked in two columns far apart, so it covers the whole row and not a
        // single cell.
        for (const auto& [row, colour] : colours) {
            for (int column : {0, 11})
                QCOMPARE(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), colour);
        }
    }

    void titleClicksKeepTheMergeOrder()
    {
        dialog->search();
        const QStringList before = gridColumn(dialog.get());
        // Clicking the name title leaves the rows in merge order, so totals stay under their
        // customers.
        dialog->rGridTitleClick(QStringLiteral("A_NAME"));
        QCOMPARE(gridColumn(dialog.get()), before);
    }

    void printWithoutInvoicesWarns_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("searchFirst");
        QTest::newRow("before any search") << "" << false;
        QTest::newRow("after a search without invoices") << "zz" << true;
    }
    void printWithoutInvoicesWarns()
    {
        QFETCH(QString, customer);
        QFETCH(bool, searchFirst);
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(customer);
        if (searchFirst)
            dialog->search();
        // No window opens; only the warning box appears, both before any search and after one that
        // found nothing.
        QVERIFY(!modalShownDuring([this] { press(dialog.get(), "PrintBitBtn"); }));
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QCOMPARE(fixture->boxes.boxes.first().text, QStringLiteral("Esegui una ricerca prima di stampare i risultati."));
        QCOMPARE(fixture->boxes.boxes.first().caption, QStringLiteral("Stampa statistica fatturato"));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Warning);
    }

    void printSendsTheResultTableToTheReport()
    {
        const TabularData* printedData = nullptr;
        QString printed;
        // The preview hook records the data set and the document's text instead of showing
        // anything.
        setReportPreview([&](const ReportPreviewRequest& request) {
            printedData = request.dataSet;
            printed = request.document->toPlainText();
        });
        QString reportFile;
        // The report window shown during print is read for its report file name before it is
        // closed.
        whenModalShown([&reportFile](QWidget* window) {
            reportFile = component<QLineEdit>(window, "ReportEdit")->text();
            press(window, "SaveAndCloseBitBtn");
            press(window, "CancelBitBtn");
        });
        dialog->search();
        dialog->print();
        QCOMPARE(reportFile, QStringLiteral("statistics.rpt"));
        // The report receives the dialog's own result table, the same object rather than a copy.
        QCOMPARE(printedData, static_cast<const TabularData*>(&dialog->resultTable()));
        QVERIFY(fixture->boxes.boxes.isEmpty());
        const QStringList lines = printed.split(u'\n');
        const qsizetype grand = lines.indexOf(QStringLiteral("Totale Fatturato"));
        QVERIFY2(grand > 0, qPrintable(printed));
        // In the printed text each cell of the grand total row sits on its own line, starting with
        // the id 999999 just before the name.
        QCOMPARE(lines.mid(grand - 1, 12), QStringList({"999999", "Totale Fatturato", "15.79%", "220.00", "170.00",
                                                        "40.00", "10.00", "", "190.00", "170.00", "20.00", "0.00"}));
        QVERIFY(printed.contains(QStringLiteral("25.00%")));
    }

    void failingPeriodQueryIsReportedAndKeepsTheTable()
    {
        dialog->search();
        const QStringList before = tableRows(dialog->resultTable());
        // Dropping the invoice table makes the next period query fail.
        TestFixture::execute(database, {QStringLiteral("drop table t_sales_invoice_stat")});
        QCOMPARE(dialog->search(), 1);
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Error);
        QVERIFY2(fixture->boxes.boxes.first().text.contains(QStringLiteral("t_sales_invoice_stat")),
                 qPrintable(fixture->boxes.boxes.first().text));
        // The failed search leaves the earlier table and grid as they were, and shows no "nothing
        // found" warning.
        QCOMPARE(tableRows(dialog->resultTable()), before);
        QCOMPARE(gridColumn(dialog.get()).size(), before.size());
        QVERIFY(component<QFrame>(dialog.get(), "MessagePanel")->isHidden());
    }

    void chosenCustomerFiltersAndSearches()
    {
        whenModalShown([](QWidget* chooser) {
            QVERIFY(qobject_cast<TCustomerDialog*>(chooser));
            // The chooser lists the three customers of agent A1, with C9 left out. Its list may
            // fill after it is shown, hence the wait.
            QVERIFY(QTest::qWaitFor([chooser] { return gridColumn(chooser).size() == 3; }));
            selectGridRow(chooser, static_cast<int>(gridColumn(chooser).indexOf(QStringLiteral("C2"))));
            press(chooser, "OkBitBtn");
        });
        press(dialog.get(), "CustomerSelectionBitBtn");
        QCOMPARE(component<QLineEdit>(dialog.get(), "CustomerIdEdit")->text(), QStringLiteral("C2"));
        // Choosing C2 fills the customer field and searches at once, giving two detail rows, C2's
        // total and the grand total.
        QCOMPARE(gridColumn(dialog.get()), QStringList({"C2", "C2", "C2", "999999"}));
    }

    void openerSearchesTheDefaultPeriodsOnActivation()
    {
        const QDate today = QDate::currentDate();
        const StatisticsPeriods periods = defaultStatisticsPeriods(today);
        // Adds two invoices for C1 on the last day of each default period, 5 in period 1 and 4 in
        // period 2. They have no agent, because the customer's agent decides.
        TestFixture::execute(database, {QStringLiteral("insert into t_sales_invoice_stat (a_customer_id, a_posting_date, "
                                                       "a_amount) values ('C1', '%1', 5), ('C1', '%2', 4)")
                                            .arg(periods.to1.toString(Qt::ISODate), periods.to2.toString(Qt::ISODate))});
        QStringList listed;
        QString focus;
        whenModalShown([&](QWidget* window) {
            // Closed however the checks end, so that a failure cannot leave the test waiting.
            const auto closeWindow = qScopeGuard([&] { press(window, "CancelBitBtn"); });
            QTRY_VERIFY(window->isMaximized());
            // Waits until the opener's own search has listed C1's detail row, C1's total and the
            // grand total, each showing 5.00 for period 1.
            QTRY_COMPARE(gridColumn(window).size(), 3);
            listed = gridColumn(window, 3);
            // The window's own focus child: the application's focus depends on window activation.
            focus = window->focusWidget() ? window->focusWidget()->objectName() : QString();
        });
        // The window is closed with its cancel button, which makes the opener return 2.
        QCOMPARE(showStatisticsDialog(agent, form.get(), form.get()), 2);
        QCOMPARE(listed, QStringList({"5.00", "5.00", "5.00"}));
        QCOMPARE(focus, QStringLiteral("rGrid"));
    }

private:
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TStatisticsDialog> dialog;
    QString database;
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
