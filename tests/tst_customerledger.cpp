// The open ledger items of a customer: the list and its sort, the totals strip, the row colours by
// status, the overdue rule that decides whether the payment comment is asked for, the comment mode's
// results and the print.

#include "CustomerLedgerEntry.h"
#include "DataSetGrid.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "ReportEngine.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

using DialogAction = std::function<void(TCustomerLedgerEntry*)>;
// Items of a customer: remaining amount, due in so many days from now.
using DueItems = QList<QPair<double, int>>;

// Agent A1 is the one used everywhere. The expected lists therefore leave out F009/1, which
// belongs to C1 but to agent A2.
const QString agent = QStringLiteral("A1");

// C1 has four items of agent A1, by due date: F003/1 unpaid, F001/1 a cheque, F001/2 of another status,
// F002/1 overdue; its item of agent A2 is not the agent's. C2 has no items.
const QStringList ledgerRows = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_credit_limit) values "
    "('C1', 'Alfa', 'A1', 0, 1500)",
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_credit_limit) values "
    "('C2', 'Beta', 'A1', 0, 200)",
    "insert into t_customer_ledger_entry (a_customer_ledger_entry_id, a_customer_id, a_agent_id, a_posting_date, "
    "a_due_date, a_document_no, a_document_occurence, a_payment_method, a_status, a_remaining_amount, "
    "a_paid_amount, a_total_amount) values "
    "(1, 'C1', 'A1', '2024-02-01 00:00:00', '2024-03-31 00:00:00', 'F002', 1, 'RIBA', 'S', 200, 0, 200), "
    "(2, 'C1', 'A1', '2024-01-10 00:00:00', '2024-02-10 00:00:00', 'F001', 2, 'BONIFICO', 'A', 50, 100, 150), "
    "(3, 'C1', 'A1', '2024-01-10 00:00:00', '2024-02-10 00:00:00', 'F001', 1, 'ASSEGNO', 'S', 30, 0, 30), "
    "(4, 'C1', 'A1', '2023-12-15 00:00:00', '2024-01-15 00:00:00', 'F003', 1, 'RIBA', 'I', 80, 0, 80), "
    "(5, 'C1', 'A2', '2024-01-10 00:00:00', '2024-01-20 00:00:00', 'F009', 1, 'RIBA', 'S', 999, 0, 999)",
};

// Background colours are compared exactly, so these RGB values must match the ones the ledger uses
// for rows and totals.
const QColor lightGreen(169, 225, 187);
const QColor lightRed(255, 180, 180);

// The items of the list as document/instalment, top to bottom.
QStringList listedItems(QWidget* dialog)
{
    // Columns 2 and 3 of the grid hold the document number and the instalment. The gridRow check
    // below shows this.
    const QStringList documents = gridColumn(dialog, 2);
    const QStringList instalments = gridColumn(dialog, 3);
    QStringList items;
    for (int row = 0; row < documents.size(); ++row)
        items.append(documents[row] + u'/' + instalments[row]);
    return items;
}

QString dueDate(int daysFromNow)
{
    // The dates are written in the same text form as the stored due dates and are relative to the
    // current time. With the time part kept, -2 days is safely in the past and +2 days safely in
    // the future.
    return QDateTime::currentDateTime().addDays(daysFromNow).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Calls action with the ledger as soon as it is shown; the window is closed afterwards if the action
// left it open, so that a failing test cannot hang.
QPointer<QTimer> whenLedgerShown(bool& shown, const DialogAction& action)
{
    // Closes the window with done(-1) if the action left it open, so a failed check cannot leave
    // exec blocked. A modal window of another type still counts as not shown. The returned
    // QPointer becomes null once the timer has deleted itself, so the caller's delete is harmless
    // either way.
    return whenModalShown([&shown, action](QWidget* modal) {
        auto* ledger = qobject_cast<TCustomerLedgerEntry*>(modal);
        shown = ledger != nullptr;
        if (ledger)
            action(ledger);
        if (modal->isVisible())
            static_cast<QDialog*>(modal)->done(-1);
    }, 1000);
}

DialogAction typeAndPressOk(const QString& comment)
{
    return [comment](TCustomerLedgerEntry* ledger) {
        component<QLineEdit>(ledger, "CommentEdit")->setText(comment);
        press(ledger, "OkBitBtn");
    };
}

} // namespace

// Needed for the DialogAction data column in showCustomerLedgerResults.
Q_DECLARE_METATYPE(DialogAction)

class TestCustomerLedger : public QObject {
    Q_OBJECT

private slots:
    // The report directory setting points the form at the report files of the source tree, so the
    // print test can load partite_aperte_list.rpt.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("ledger.db"), ledgerRows);
        form = sqliteMainForm(database, {{QStringLiteral("ReportDirectory"), sourceReportDirectory()}});
    }

    // The print test installs a preview hook that captures a local variable by reference. Clearing
    // it here keeps later tests from running that hook.
    void cleanup()
    {
        setReportPreview({});
        form.reset();
        fixture.reset();
    }

    // The default order is due date, then document, then instalment: F003/1 (15.01.2024), then
    // F001/1 and F001/2 (both 10.02.2024, split by instalment), then F002/1 (31.03.2024). Dates
    // are shown as dd.MM.yyyy and amounts with two decimals. Row 2 shows total 150.00 and
    // remaining 50.00; the paid amount is not a column.
    void listsTheCustomersItemsOfTheAgent()
    {
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerBrowseMode);
        QCOMPARE(ledger.search(), 0);
        QCOMPARE(listedItems(&ledger), QStringList({"F003/1", "F001/1", "F001/2", "F002/1"}));
        QCOMPARE(gridRow(&ledger, 2), QStringList({"C1", "10.01.2024", "F001", "2", "BONIFICO", "10.02.2024", "A",
                                                   "150.00", "50.00"}));
        QVERIFY(component<QFrame>(&ledger, "MessagePanel")->isHidden());
    }

    // Traced from ledgerRows: open 280 = 200 (F002/1) + 50 (F001/2) + 30 (F001/1), leaving out the
    // unpaid 80. Due is F002/1 alone, because F001/2 has status A and F003/1 is unpaid. Check is
    // the cheque F001/1. The credit limit 1500 comes from C1's customer row.
    void totalsStripSumsByStatusAndPaymentMethod()
    {
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerBrowseMode);
        ledger.search();
        const QList<QPair<const char*, QString>> totals = {
            {"OpenDBEdit", "280.00"},    // every status but unpaid
            {"DueDBEdit", "200.00"},     // overdue, not by cheque
            {"CheckDBEdit", "30.00"},    // overdue cheques
            {"InsolvedDBEdit", "80.00"}, // unpaid
            {"DBEdit1", "1500.00"},      // credit limit
        };
        for (const auto& [name, text] : totals)
            QCOMPARE(component<QLineEdit>(&ledger, name)->text(), text);
        QCOMPARE(component<QLineEdit>(&ledger, "DueDBEdit")->palette().color(QPalette::Base), lightGreen);
        QCOMPARE(component<QLineEdit>(&ledger, "CheckDBEdit")->palette().color(QPalette::Base), lightGreen);
        QCOMPARE(component<QLineEdit>(&ledger, "InsolvedDBEdit")->palette().color(QPalette::Base), lightRed);
    }

    // Without items the totals are empty text, not 0.00, while the credit limit is still read from
    // the customer.
    void customerWithoutItemsShowsTheWarningAndPrintsNothing()
    {
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C2"), LedgerBrowseMode);
        QCOMPARE(ledger.search(), 1);
        QCOMPARE(listedItems(&ledger), QStringList());
        QCOMPARE(component<QLabel>(&ledger, "MessageLabel")->text(),
                 QStringLiteral("Avvertenza.\nNon ci sono partite aperte per il cliente selezionato."));
        for (const char* name : {"OpenDBEdit", "DueDBEdit", "CheckDBEdit", "InsolvedDBEdit"})
            QCOMPARE(component<QLineEdit>(&ledger, name)->text(), QString());
        QCOMPARE(component<QLineEdit>(&ledger, "DBEdit1")->text(), QStringLiteral("200.00"));

        bool reportShown = false;
        QPointer<QTimer> watcher = whenModalShown([&reportShown](QWidget* modal) {
            reportShown = true;
            modal->close();
        }, 200);
        press(&ledger, "Stampa_BitBtn");
        QTest::qWait(0);
        delete watcher;
        QVERIFY(!reportShown);
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    void failingListShowsAsNoItems()
    {
        // Dropping the table makes the list query fail. That failure is expected to look the same
        // as an empty list, with no message box, and the credit limit is still shown because it
        // comes from t_customer.
        TestFixture::execute(database, {QStringLiteral("drop table t_customer_ledger_entry")});
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerBrowseMode);
        QCOMPARE(ledger.search(), 1);
        QCOMPARE(component<QLabel>(&ledger, "MessageLabel")->text(),
                 QStringLiteral("Avvertenza.\nNon ci sono partite aperte per il cliente selezionato."));
        QCOMPARE(component<QLineEdit>(&ledger, "OpenDBEdit")->text(), QString());
        QCOMPARE(component<QLineEdit>(&ledger, "DBEdit1")->text(), QStringLiteral("1500.00"));
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    void titleClickSorts_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QStringList>("items");
        // By total: 30 (F001/1), 80 (F003/1), 150 (F001/2), 200 (F002/1).
        QTest::newRow("Totale") << QStringList{"A_TOTAL_AMOUNT"} << "A_TOTAL_AMOUNT"
                                << QStringList{"F001/1", "F003/1", "F001/2", "F002/1"};
        // By remaining amount: 30, 50, 80, 200.
        QTest::newRow("Da incassare") << QStringList{"A_REMAINING_AMOUNT"} << "A_REMAINING_AMOUNT"
                                      << QStringList{"F001/1", "F001/2", "F003/1", "F002/1"};
        // F001/2 comes before F001/1 in the table: the instalment decides between them.
        QTest::newRow("Scadenza after Totale: due date, document, instalment")
            << QStringList{"A_TOTAL_AMOUNT", "A_DUE_DATE"} << "A_DUE_DATE, A_DOCUMENT_NO, A_DOCUMENT_OCCURENCE"
            << QStringList{"F003/1", "F001/1", "F001/2", "F002/1"};
    }
    void titleClickSorts()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, orderBy);
        QFETCH(QStringList, items);
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerBrowseMode);
        ledger.search();
        for (const QString& field : fields)
            ledger.rGridTitleClick(field);
        QCOMPARE(ledger.getOrderBy(), orderBy);
        QCOMPARE(listedItems(&ledger), items);
    }

    // Rows follow the default order. Unpaid F003/1 is red, the cheque F001/1 is green, F001/2 with
    // status A is white, and F002/1 with status S by RIBA is green. Columns 0 and 8 are the first
    // and last columns, so the whole row is checked.
    void rowsAreColouredByStatus()
    {
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerBrowseMode);
        ledger.search();
        QAbstractItemModel* model = component<DataSetGrid>(&ledger, "rGrid")->model();
        const QList<QColor> colours = {lightRed, lightGreen, QColor(Qt::white), lightGreen};
        for (int row = 0; row < colours.size(); ++row) {
            for (int column : {0, 8})
                QCOMPARE(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), colours[row]);
        }
    }

    // Remaining amounts due up to now are summed, and the result counts as overdue only when the
    // sum's absolute value exceeds 1. For example, 1 and -1 give false, 1.01 and a -1.5 credit
    // give true, and 100 - 99.5 = 0.5 gives false while the future 900 is ignored. Two amounts of
    // 0.6 make 1.2, which gives true.
    void overdueRuleSumsEverythingDueUpToNow_data()
    {
        QTest::addColumn<DueItems>("items");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("no items") << DueItems{} << false;
        QTest::newRow("exactly 1") << DueItems{{1.0, -2}} << false;
        QTest::newRow("exactly -1") << DueItems{{-1.0, -2}} << false;
        QTest::newRow("1.01") << DueItems{{1.01, -2}} << true;
        QTest::newRow("a credit of 1.5") << DueItems{{-1.5, -2}} << true;
        QTest::newRow("only due in the future") << DueItems{{500.0, 2}} << false;
        QTest::newRow("due items that cancel out") << DueItems{{100.0, -2}, {-99.5, -3}, {900.0, 2}}
                                                   << false;
        QTest::newRow("several small ones") << DueItems{{0.6, -2}, {0.6, -30}} << true;
    }
    void overdueRuleSumsEverythingDueUpToNow()
    {
        QFETCH(DueItems, items);
        QFETCH(bool, overdue);
        // Status and payment method play no part: unpaid cheques count like any item.
        QStringList inserts;
        for (const auto& [amount, days] : items) {
            inserts.append(QStringLiteral("insert into t_customer_ledger_entry (a_customer_id, a_agent_id, a_due_date, "
                                          "a_payment_method, a_status, a_remaining_amount) values "
                                          "('C2', 'A1', '%1', 'ASSEGNO', 'I', %2)")
                               .arg(dueDate(days))
                               .arg(amount));
        }
        // Every row also gets a 500 item of agent A2 due two days ago. Since "no items" still
        // expects false, another agent's items must not count.
        inserts.append(QStringLiteral("insert into t_customer_ledger_entry (a_customer_id, a_agent_id, a_due_date, "
                                      "a_remaining_amount) values ('C2', 'A2', '%1', 500)").arg(dueDate(-2)));
        TestFixture::execute(database, inserts);
        // C2 has no items in ledgerRows, so only the rows inserted here reach the rule.
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C2"), LedgerCommentMode);
        QCOMPARE(ledger.hasOverdueItems(), overdue);
    }

    void failingOverdueQueryCountsAsNone()
    {
        TestFixture::execute(database, {QStringLiteral("drop table t_customer_ledger_entry")});
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerCommentMode);
        // A failing query is expected to count as no overdue items.
        QVERIFY(!ledger.hasOverdueItems());
    }

    void commentPanelOnlyInCommentMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("visible");
        QTest::newRow("browse") << 0 << false;
        QTest::newRow("comment") << 1 << true;
    }
    // The comment field's 250-character limit is expected in both modes, even where its panel is
    // hidden.
    void commentPanelOnlyInCommentMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, visible);
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), static_cast<quint8>(mode));
        QCOMPARE(!component<QFrame>(&ledger, "CommentPanel")->isHidden(), visible);
        QCOMPARE(component<QLineEdit>(&ledger, "CommentEdit")->maxLength(), 250);
    }

    // "shown" says whether the ledger window appears at all, "comment" is the text after the call,
    // and "refusals" is how many message boxes asked for a comment.
    void showCustomerLedgerResults_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("refusals");

        const DialogAction pressCancel = [](TCustomerLedgerEntry* ledger) {
            component<QLineEdit>(ledger, "CommentEdit")->setText(QStringLiteral("scritto e annullato"));
            press(ledger, "CancelBitBtn");
        };
        const DialogAction closeWindow = [](TCustomerLedgerEntry* ledger) { ledger->close(); };

        // With nothing overdue, comment mode returns 1 without opening the window and leaves the
        // text as it was.
        QTest::newRow("comment mode without overdue items: no window") << 1 << "C2" << DialogAction() << false << 1
                                                                       << "prima" << 0;
        QTest::newRow("comment of 10 characters") << 1 << "C1" << typeAndPressOk("1234567890") << true << 1
                                                  << "1234567890" << 0;
        // Ten blanks are accepted, so the length check counts characters without trimming them.
        QTest::newRow("comment of 10 blanks") << 1 << "C1" << typeAndPressOk("          ") << true << 1
                                              << "          " << 0;
        // A 9-character comment is refused with one message box, and the window stays open with
        // the text kept. The next text, 14 characters, is accepted.
        QTest::newRow("9 characters refused, then 10")
            << 1 << "C1" << DialogAction([](TCustomerLedgerEntry* ledger) {
                   typeAndPressOk(QStringLiteral(" 23456789"))(ledger);
                   QVERIFY(ledger->isVisible());
                   QCOMPARE(component<QLineEdit>(ledger, "CommentEdit")->text(), QStringLiteral(" 23456789"));
                   typeAndPressOk(QStringLiteral("Pagherà lunedì"))(ledger);
               })
            << true << 1 << "Pagherà lunedì" << 1;
        QTest::newRow("comment mode cancelled") << 1 << "C1" << pressCancel << true << 2 << "prima" << 0;
        QTest::newRow("comment mode closed") << 1 << "C1" << closeWindow << true << 2 << "prima" << 0;
        // In browse mode, OK is expected to copy the field even when it is empty, clearing the
        // caller's text.
        QTest::newRow("browse: OK empties the comment") << 0 << "C1" << typeAndPressOk(QString()) << true << 1 << ""
                                                        << 0;
        QTest::newRow("browse: shown without items, Cancel") << 0 << "C2" << pressCancel << true << 2 << "prima" << 0;
    }
    void showCustomerLedgerResults()
    {
        QFETCH(int, mode);
        QFETCH(QString, customer);
        QFETCH(DialogAction, action);
        QFETCH(bool, shown);
        QFETCH(int, result);
        QFETCH(QString, comment);
        QFETCH(int, refusals);
        bool windowShown = false;
        // Queued before showCustomerLedger, which runs the window modally. The watcher is deleted
        // after the call, so that in the row where no window appears it cannot catch a window in a
        // later test.
        QPointer<QTimer> watcher = whenLedgerShown(windowShown, [action](TCustomerLedgerEntry* ledger) {
            if (action)
                action(ledger);
        });
        QString text = QStringLiteral("prima");
        QCOMPARE(showCustomerLedger(text, agent, customer, static_cast<quint8>(mode), form.get(), form.get()), result);
        delete watcher;
        QCOMPARE(windowShown, shown);
        QCOMPARE(text, comment);
        QCOMPARE(fixture->boxes.boxes.size(), refusals);
        // Every refusal is expected to be the same information box.
        for (const MessageBoxRequest& box : fixture->boxes.boxes) {
            QCOMPARE(box.text, QStringLiteral("Prego inserire un commento sulle partite aperte."));
            QCOMPARE(box.caption, QStringLiteral("Avviso"));
            QCOMPARE(box.icon, MsgIcon::Information);
        }
    }

    void shownWindowListsAtOnceAndFocusesTheGrid()
    {
        QStringList items;
        QString focus;
        bool shown = false;
        // The items are read before any search and focus is checked after maximizing, so this
        // shows that the window lists at once and gives focus to the grid.
        QPointer<QTimer> watcher = whenLedgerShown(shown, [&items, &focus](TCustomerLedgerEntry* ledger) {
            items = listedItems(ledger);
            QTRY_VERIFY(ledger->isMaximized());
            focus = ledger->focusWidget() ? ledger->focusWidget()->objectName() : QString();
            press(ledger, "CancelBitBtn");
        });
        QString comment;
        showCustomerLedger(comment, agent, QStringLiteral("C1"), LedgerBrowseMode, form.get(), form.get());
        delete watcher;
        QCOMPARE(items, QStringList({"F003/1", "F001/1", "F001/2", "F002/1"}));
        QCOMPARE(focus, QStringLiteral("rGrid"));
    }

    void printSendsTheListedItemsToTheReport()
    {
        QString reportFile;
        QString printed;
        // The preview hook receives the report as a QTextDocument, which the test reads as plain
        // text instead of showing it.
        setReportPreview([&printed](const ReportPreviewRequest& request) { printed = request.document->toPlainText(); });
        // The report window is answered by pressing SaveAndCloseBitBtn and then CancelBitBtn, and
        // its report file name is recorded first.
        whenModalShown([&reportFile](QWidget* window) {
            reportFile = component<QLineEdit>(window, "ReportEdit")->text();
            press(window, "SaveAndCloseBitBtn");
            press(window, "CancelBitBtn");
        });
        TCustomerLedgerEntry ledger(form.get(), form.get(), agent, QStringLiteral("C1"), LedgerBrowseMode);
        ledger.search();
        press(&ledger, "Stampa_BitBtn");
        QCOMPARE(reportFile, QStringLiteral("partite_aperte_list.rpt"));
        QVERIFY(fixture->boxes.boxes.isEmpty());
        QVERIFY2(printed.contains(QStringLiteral("Elenco partite aperte")), qPrintable(printed));
        // Document, instalment, due date and the amounts of each item, in the list's order.
        const QStringList lines = printed.split(u'\n');
        const qsizetype unpaid = lines.indexOf(QStringLiteral("F003"));
        const qsizetype overdue = lines.indexOf(QStringLiteral("F002"));
        // unpaid > 0 makes unpaid - 1 a valid index. overdue > unpaid checks that F003 is printed
        // before F002, as in the list.
        QVERIFY2(unpaid > 0 && overdue > unpaid, qPrintable(printed));
        // Each cell is one line of the text. The nine lines start one before the document, at the
        // posting date, and end with total 80.00, paid 0.00 and remaining 80.00 for F003/1.
        QCOMPARE(lines.mid(unpaid - 1, 9), QStringList({"15.12.2023", "F003", "1", "RIBA", "15.01.2024", "I",
                                                        "80.00", "0.00", "80.00"}));
        // The A2 item is expected to be absent from the print.
        QVERIFY(!printed.contains(QStringLiteral("F009")));
    }

private:
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    // Kept so that tests can drop or add ledger rows in the same database file the form uses.
    QString database;
};

// QTEST_MAIN creates the QApplication for the widgets. The moc include is required because
// TestCustomerLedger is declared in this source file.
QTEST_MAIN(TestCustomerLedger)
#include "tst_customerledger.moc"
