// The order list: which orders it lists for the agent and user, its colours, the state changes and the
// deletion with their questions and their transactions, and the print of one order.

#include "CustomerDialog.h"
#include "DataSetGrid.h"
#include "ListWindowSupport.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "OrdersDialog.h"
#include "ReportEngine.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The agent and user the dialog is built with in init. The fixture orders are chosen around them:
// O5 (agent A2) and O6 (user LUIGI) fall outside the default list and appear only with the agent
// check box set.
const QString agent = QStringLiteral("A1");
const QString user = QStringLiteral("MARIO");

// One header row of t_order as fixtureRows writes it. The fields follow the order of the insert's
// placeholders, and total is passed as a number rather than a quoted string.
struct Order {
    QString id;
    QString user;
    QString agent;
    QString customer;
    QString type;
    QString status; // empty: NULL
    QString created;
    QString name;
    double total;
};

// Listed for A1 and MARIO: O1 O2 O3 O4 O7 O8 O9. O5 belongs to another agent, O6 to another user.
const QList<Order> orders = {
    {"O1", "MARIO", "A1", "C001", "1", "1", "2024-03-01 10:00:00", "Delta", 10.5},
    {"O2", "MARIO", "A1", "C002", "2", "2", "2024-03-02 23:59:59", "Alfa", 200},
    {"O3", "MARIO", "A1", "C001", "2", "3", "2024-03-03 00:00:00", "Delta", 35.25},
    {"O4", "MARIO", "A1", "C003", "2", "4", "2024-03-04 08:00:00", "Gamma", 0},
    {"O5", "MARIO", "A2", "C001", "1", "1", "2024-03-05 08:00:00", "Delta", 1},
    {"O6", "LUIGI", "A1", "C001", "1", "1", "2024-03-06 08:00:00", "Delta", 2},
    {"O7", "MARIO", "A1", "C002", "2", "", "2024-03-07 08:00:00", "Alfa", 3},
    {"O8", "MARIO", "A1", "C002", "2", "x", "2024-03-08 08:00:00", "Alfa", 4},
    {"O9", "MARIO", "A1", "C003", "1", "4", "2024-03-09 08:00:00", "Gamma", 5},
};

// Turns a value into an SQL literal for the insert. An empty string becomes the bare word NULL and
// anything else is wrapped in single quotes, so "x" gives 'x' and "" gives NULL. Inner quotes are
// not escaped, so the values given here hold none.
QString quoted(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("NULL") : u'\'' + text + u'\'';
}

// Builds the statements handed to createDatabase: the status and type descriptions, five line
// items (two for O1, one each for O2, O3 and O7), and customers C001 and C002 of A1, with no
// customer row for C003. Then comes one insert per entry of orders. These line counts are the
// "lines" values that stateChangesAskAndWrite starts from.
QStringList fixtureRows()
{
    QStringList rows = {
        "insert into t_order_status (a_order_status, a_description) values ('1', 'nuovo'), ('2', 'bloccato'), "
        "('3', 'inviato'), ('4', 'acquisito')",
        "insert into t_order_type (a_order_type, a_description) values ('1', 'carrello'), ('2', 'confermato')",
        "insert into t_lineitem (a_lineitem_id, a_user_id, a_order_id, a_item_id) values (1, 'MARIO', 'O1', 'ART1'), "
        "(2, 'MARIO', 'O1', 'ART2'), (3, 'MARIO', 'O2', 'ART1'), (4, 'MARIO', 'O7', 'ART1'), (5, 'MARIO', 'O3', 'ART1')",
        "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values ('C001', 'Delta', 'A1', '0'), "
        "('C002', 'Alfa', 'A1', '0')",
    };
    // The first arg fills %1 to %8 with the eight strings, and the second arg puts the double into
    // the remaining %9. %6 is left unquoted in the template because quoted supplies the quotes or
    // NULL. For O7 the row reads ..., '2', NULL, '2024-03-07 08:00:00', 'Alfa', '0', 3).
    for (const Order& order : orders) {
        rows.append(QStringLiteral("insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_order_type, "
                                   "a_order_status, a_creation_date, a_name, a_destination_id, a_total) values "
                                   "('%1', '%2', '%3', '%4', '%5', %6, '%7', '%8', '0', %9)")
                        .arg(order.id, order.user, order.agent, order.customer, order.type, quoted(order.status),
                             order.created, order.name)
                        .arg(order.total));
    }
    return rows;
}

using DialogAction = std::function<void(TOrdersDialog*)>;

// The question texts the dialog shows before suspending, reactivating and deleting. The recorded
// message box texts are compared against them.
const QString suspendQuestion = QStringLiteral("Vuoi sospendere questo ordine?");
const QString reactivateQuestion = QStringLiteral("Vuoi riattivare questo ordine?");
const QString deleteQuestion = QStringLiteral("Vuoi cancellare questo ordine definitivamente?");

// Wraps a named QAction of the dialog into a DialogAction, so a data row can carry the command to
// run. The char pointer is captured, not the text, so it must still be valid when the lambda runs;
// string literals always are.
DialogAction trigger(const char* action)
{
    return [action](TOrdersDialog* dialog) { component<QAction>(dialog, action)->trigger(); };
}

// Finds the grid row listing the order by looking its id up in column 1. The result is -1 when the
// order is not listed, narrowed from the qsizetype that indexOf returns.
int rowOf(QWidget* dialog, const QString& orderId)
{
    return static_cast<int>(gridColumn(dialog, 1).indexOf(orderId));
}

} // namespace

// Registers DialogAction with the meta-type system, so addColumn<DialogAction> and QFETCH can
// carry the lambdas through the data table.
Q_DECLARE_METATYPE(DialogAction)

class TestOrdersDialog : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. It builds a fresh fixture and database, a
    // SQLite main form with the login and the report directory, and a new dialog for A1 and MARIO,
    // so no test sees another's writes.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows());
        form = sqliteMainForm(database, {{QStringLiteral("Login"), QStringLiteral("mario")},
                                         {QStringLiteral("ReportDirectory"), fixture->path(QStringLiteral("reports"))}});
        dialog = std::make_unique<TOrdersDialog>(agent, form.get(), form.get(), user);
    }

    // Clears the report hook that printsTheCurrentOrder installs, then destroys in reverse order
    // of creation: the dialog before the form it was given, and the form before the fixture
    // holding the database file.
    void cleanup()
    {
        setReportPreview({});
        dialog.reset();
        form.reset();
        fixture.reset();
    }

    // Each row sets the four filters. status is a combo index: 0 lists every status, and 1 to 3
    // pick nuovo, bloccato and inviato. ids is the expected column 1, in listed order.
    void listsTheOrdersOfAgentAndUser_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("allAgents");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("ids");
        // A default QDate is null; rows pass it for a date bound that should not narrow the list.
        const QDate none;
        QTest::newRow("agent and user") << "" << 0 << false << none << none
                                        << QStringList{"O1", "O2", "O3", "O4", "O7", "O8", "O9"};
        QTest::newRow("all assigned agents, every user")
            << "" << 0 << true << none << none << QStringList{"O1", "O2", "O3", "O4", "O5", "O6", "O7", "O8", "O9"};
        // The lower-case "c001" still finds C001. O5 and O6 also belong to C001 but are left out
        // by agent and user.
        QTest::newRow("part of the customer id, any case") << "c001" << 0 << false << none << none
                                                          << QStringList{"O1", "O3"};
        QTest::newRow("status nuovo") << "" << 1 << false << none << none << QStringList{"O1"};
        QTest::newRow("status bloccato") << "" << 2 << false << none << none << QStringList{"O2"};
        QTest::newRow("status inviato") << "" << 3 << false << none << none << QStringList{"O3"};
        // With every agent the status filter still holds: O1, O5 and O6 are the orders with status
        // 1.
        QTest::newRow("status nuovo of every agent") << "" << 1 << true << none << none
                                                    << QStringList{"O1", "O5", "O6"};
        // A one-day range still includes O2, created at 23:59:59, so the upper bound covers the
        // whole last day. O3, created at 00:00:00 on the next day, stays out.
        QTest::newRow("one day, to its last second") << "" << 0 << false << QDate(2024, 3, 2) << QDate(2024, 3, 2)
                                                    << QStringList{"O2"};
        // No order matches "zzz", so search reports 1 and no row is current.
        QTest::newRow("nothing found") << "zzz" << 0 << false << none << none << QStringList{};
    }
    void listsTheOrdersOfAgentAndUser()
    {
        QFETCH(QString, customer);
        QFETCH(int, status);
        QFETCH(bool, allAgents);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, ids);
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(customer);
        component<QComboBox>(dialog.get(), "StatusComboBox")->setCurrentIndex(status);
        component<QCheckBox>(dialog.get(), "AgentCheckBox")->setChecked(allAgents);
        setPickerDate(dialog.get(), "OrderDateFromPicker", from);
        setPickerDate(dialog.get(), "OrderDateToPicker", to);
        QCOMPARE(dialog->search(), ids.isEmpty() ? 1 : 0);
        // The rows come sorted by order id, which in the fixture is also the order of creation
        // dates.
        QCOMPARE(gridColumn(dialog.get(), 1), ids);
        // The last order is the current one.
        QCOMPARE(currentGridRow(dialog.get()), ids.size() - 1);
    }

    // Columns 4 to 7 show the creation date, the total, the type description and the status
    // description. O3, created at midnight, shows only day, month and year.
    void listShowsDescriptionsTotalAndDate()
    {
        dialog->search();
        const int row = rowOf(dialog.get(), "O3");
        QCOMPARE(gridColumn(dialog.get(), 4).at(row), QStringLiteral("03.03.2024"));
        QCOMPARE(gridColumn(dialog.get(), 5).at(row), QStringLiteral("35.25"));
        QCOMPARE(gridColumn(dialog.get(), 6).at(row), QStringLiteral("confermato"));
        QCOMPARE(gridColumn(dialog.get(), 7).at(row), QStringLiteral("inviato"));
        // An order without a status is listed with an empty description.
        QCOMPARE(gridColumn(dialog.get(), 7).at(rowOf(dialog.get(), "O7")), QString());
        // O2 is not at midnight, so its time is shown after the date.
        QCOMPARE(gridColumn(dialog.get(), 4).at(rowOf(dialog.get(), "O2")), QStringLiteral("02.03.2024 23:59:59"));
    }

    // Only type 2 (confirmed) together with status 4 gives white. O9 has status 4 but type 1 and
    // stays light green, as do O3 (status 3), O1 and O7 (no status).
    void confirmedOrdersTakenOverAreWhite_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QColor>("colour");
        const QColor lightGreen(0xA9, 0xE1, 0xBB);
        QTest::newRow("confirmed, taken over") << "O4" << QColor(Qt::white);
        QTest::newRow("confirmed, sent") << "O3" << lightGreen;
        QTest::newRow("cart, status 4") << "O9" << lightGreen;
        QTest::newRow("new") << "O1" << lightGreen;
        QTest::newRow("no status") << "O7" << lightGreen;
    }
    // Every column of the row must report the same background through Qt::BackgroundRole, so the
    // colour covers the whole row.
    void confirmedOrdersTakenOverAreWhite()
    {
        QFETCH(QString, orderId);
        QFETCH(QColor, colour);
        dialog->search();
        const QAbstractItemModel* model = component<DataSetGrid>(dialog.get(), "rGrid")->model();
        for (int column = 0; column < model->columnCount(); ++column)
            QCOMPARE(model->index(rowOf(dialog.get(), orderId), column).data(Qt::BackgroundRole).value<QColor>(), colour);
    }

    // field is the column name the title click passes, and column is where the grid shows it.
    // values is the expected column after the sort over the seven orders of A1 and MARIO. Totals
    // sort as numbers, with 10.50 after 5.00, and are shown with two decimals.
    void titleClickSortsByTheColumn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("Intestazione") << "A_NAME" << 3
                                      << QStringList{"Alfa", "Alfa", "Alfa", "Delta", "Delta", "Gamma", "Gamma"};
        QTest::newRow("Totale") << "A_TOTAL" << 5
                                << QStringList{"0.00", "3.00", "4.00", "5.00", "10.50", "35.25", "200.00"};
        QTest::newRow("Cod.") << "A_CUSTOMER_ID" << 2
                              << QStringList{"C001", "C001", "C002", "C002", "C002", "C003", "C003"};
    }
    // No search runs first, so the title click itself lists the orders in the new order;
    // getOrderBy returns the field it stored.
    void titleClickSortsByTheColumn()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(QStringList, values);
        dialog->rGridTitleClick(field);
        QCOMPARE(dialog->getOrderBy(), field);
        QCOMPARE(gridColumn(dialog.get(), column), values);
    }

    // answer is what the question box returns and boxes the texts shown, in order. status is the
    // stored a_order_status afterwards ("deleted" when the header is gone) and lines the line
    // items left. Suspending asks only from status 1 and writes 2; reactivating asks only from 2
    // and writes 1.
    void stateChangesAskAndWrite_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("lines");
        const int yes = MsgYes;
        const int no = MsgNo;
        const QString gone = QStringLiteral("deleted");
        const DialogAction suspend = trigger("SuspendAction");
        const DialogAction reactivate = trigger("UnsuspendAction");
        const DialogAction remove = trigger("DeleteAction");
        QTest::newRow("suspend new order") << "O1" << suspend << yes << QStringList{suspendQuestion} << "2" << 2;
        QTest::newRow("suspend, answered no") << "O1" << suspend << no << QStringList{suspendQuestion} << "1" << 2;
        // With no question asked, nothing is written: O2 keeps status 2.
        QTest::newRow("suspend suspended order") << "O2" << suspend << yes << QStringList{} << "2" << 1;
        QTest::newRow("suspend sent order") << "O3" << suspend << yes << QStringList{} << "3" << 1;
        QTest::newRow("suspend order taken over") << "O4" << suspend << yes << QStringList{} << "4" << 0;
        QTest::newRow("suspend order without status") << "O7" << suspend << yes << QStringList{} << "" << 1;
        QTest::newRow("reactivate suspended order") << "O2" << reactivate << yes << QStringList{reactivateQuestion}
                                                    << "1" << 1;
        QTest::newRow("reactivate, answered no") << "O2" << reactivate << no << QStringList{reactivateQuestion}
                                                 << "2" << 1;
        QTest::newRow("reactivate new order") << "O1" << reactivate << yes << QStringList{} << "1" << 2;
        // O8's status "x" is not 2, so reactivating asks nothing; O8 has no line items.
        QTest::newRow("reactivate status not a number") << "O8" << reactivate << yes << QStringList{} << "x" << 0;
        QTest::newRow("delete new order with its lines") << "O1" << remove << yes << QStringList{deleteQuestion}
                                                         << gone << 0;
        QTest::newRow("delete, answered no") << "O1" << remove << no << QStringList{deleteQuestion} << "1" << 2;
        QTest::newRow("delete suspended order") << "O2" << remove << yes << QStringList{deleteQuestion} << gone << 0;
        QTest::newRow("delete order without status") << "O7" << remove << yes << QStringList{deleteQuestion} << gone
                                                     << 0;
        // Deletion goes ahead for "x" as it does for NULL. Among these rows only statuses 3 and 4
        // make it refuse.
        QTest::newRow("delete status not a number") << "O8" << remove << yes << QStringList{deleteQuestion} << gone
                                                    << 0;
        // The question is asked and answered yes before the refusal arrives as a second box; the
        // status and the single line stay.
        QTest::newRow("delete sent order")
            << "O3" << remove << yes
            << QStringList{deleteQuestion, "L'ordine selezionato non puo' essere cancellato."} << "3" << 1;
        QTest::newRow("delete order taken over")
            << "O4" << remove << yes
            << QStringList{deleteQuestion, "L'ordine selezionato non puo' essere cancellato."} << "4" << 0;
    }
    // The agent check box widens the list to all nine orders. The order is then selected by id, so
    // the row found does not depend on the filter.
    void stateChangesAskAndWrite()
    {
        QFETCH(QString, orderId);
        QFETCH(DialogAction, action);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QString, status);
        QFETCH(int, lines);
        component<QCheckBox>(dialog.get(), "AgentCheckBox")->setChecked(true);
        dialog->search();
        selectGridRow(dialog.get(), rowOf(dialog.get(), orderId));
        // Counts the other orders before the action; the chosen one exists now, so one is
        // subtracted. With nine orders this gives 8, and afterwards 8 deleted orders minus
        // nothing, or 9 kept orders minus one, must give 8 again.
        const int otherOrders = count(QStringLiteral("t_order")) - (storedStatus(orderId) == "deleted" ? 0 : 1);
        // The same for line items: five in all, two of them O1's, so otherLines is 3 whether O1
        // keeps its lines or loses them.
        const int otherLines = count(QStringLiteral("t_lineitem")) - lineCount(orderId);
        // Queues the answer the next question box returns.
        fixture->boxes.answers = {answer};
        action(dialog.get());
        QCOMPARE(fixture->boxes.texts(), boxes);
        // The icon is checked on the first box only, the question; the refusal box of a sent order
        // is not checked here.
        if (!boxes.isEmpty())
            QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Question);
        QCOMPARE(storedStatus(orderId), status);
        QCOMPARE(lineCount(orderId), lines);
        // Only the chosen order changes.
        QCOMPARE(count(QStringLiteral("t_order")) - (status == "deleted" ? 0 : 1), otherOrders);
        QCOMPARE(count(QStringLiteral("t_lineitem")) - lines, otherLines);
        // The list shows the change; after a deletion the same place of the list is current.
        QCOMPARE(gridColumn(dialog.get(), 1).contains(orderId), status != QStringLiteral("deleted"));
        if (status != QStringLiteral("deleted"))
            QCOMPARE(gridColumn(dialog.get(), 1).at(currentGridRow(dialog.get())), orderId);
    }

    // Calls the three public methods in sequence on O1, each returning 0 on success. After each
    // call the status description is read again from column 7, which shows the list is reread
    // after a write. The row is looked up anew each time, and deleteOrder still acts on O1, so the
    // current row follows the order.
    void stateChangeCaptionsAndListReopened()
    {
        dialog->search();
        selectGridRow(dialog.get(), rowOf(dialog.get(), "O1"));
        fixture->boxes.answers = {MsgYes};
        QCOMPARE(dialog->suspendOrder(), 0);
        QCOMPARE(gridColumn(dialog.get(), 7).at(rowOf(dialog.get(), "O1")), QStringLiteral("bloccato"));
        fixture->boxes.answers = {MsgYes};
        QCOMPARE(dialog->reactivateOrder(), 0);
        QCOMPARE(gridColumn(dialog.get(), 7).at(rowOf(dialog.get(), "O1")), QStringLiteral("nuovo"));
        fixture->boxes.answers = {MsgYes};
        QCOMPARE(dialog->deleteOrder(), 0);
        QStringList captions;
        for (const MessageBoxRequest& box : fixture->boxes.boxes)
            captions.append(box.caption);
        QCOMPARE(captions, (QStringList{"Sospendi ordine", "Riattiva ordine", "Cancella ordine"}));
    }

    // O1 serves suspend and delete because status 1 allows both, and O2 serves reactivate because
    // it has status 2. text and caption are those of the warning shown when the write changes no
    // row.
    void writeThatChangesNoRowIsReported_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("suspend") << "O1" << "SuspendAction" << "L'ordine selezionato non puo' essere sospeso."
                                 << "Sospendi ordine";
        QTest::newRow("reactivate") << "O2" << "UnsuspendAction" << "L'ordine selezionato non puo' essere riattivato."
                                    << "Riattiva ordine";
        QTest::newRow("delete") << "O1" << "DeleteAction" << "L'ordine selezionato non puo' essere cancellato."
                                << "Cancella ordine";
    }
    // The order is deleted from the database after the list was read, so the dialog still sees its
    // old status and asks. Its write then changes no row, and that must come as a second box with
    // a Warning icon.
    void writeThatChangesNoRowIsReported()
    {
        QFETCH(QString, orderId);
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        dialog->search();
        selectGridRow(dialog.get(), rowOf(dialog.get(), orderId));
        // The order went away after the list was read.
        TestFixture::execute(database, {QStringLiteral("delete from t_order where a_order_id = '%1'").arg(orderId)});
        fixture->boxes.answers = {MsgYes};
        // The lambda runs within this statement, while the QByteArray from toLatin1 still holds
        // the pointer it captured.
        trigger(action.toLatin1().constData())(dialog.get());
        QCOMPARE(fixture->boxes.boxes.size(), 2);
        QCOMPARE(fixture->boxes.boxes.last().text, text);
        QCOMPARE(fixture->boxes.boxes.last().caption, caption);
        QCOMPARE(fixture->boxes.boxes.last().icon, MsgIcon::Warning);
    }

    // trigger is the timing and event clause of a CREATE TRIGGER. text is the start of the
    // warning, which goes on with the database's message. status and lines are the values before
    // the action, which a failed write must leave in place. In both delete rows O1 keeps its two
    // lines, so header and lines are removed within one transaction.
    void failedWriteIsRolledBack_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("lines");
        QTest::newRow("suspend") << "O1" << "before update on t_order"
                                 << "L'ordine selezionato non puo' essere sospeso:\n" << "Sospendi ordine" << "1" << 2;
        QTest::newRow("reactivate") << "O2" << "before update on t_order"
                                    << "L'ordine selezionato non puo' essere riattivato:\n" << "Riattiva ordine" << "2"
                                    << 1;
        QTest::newRow("delete: the header refuses, the lines come back")
            << "O1" << "before delete on t_order" << "L'ordine selezionato non puo' essere cancellato:\n"
            << "Cancella ordine" << "1" << 2;
        QTest::newRow("delete: the lines refuse") << "O1" << "before delete on t_lineitem"
                                                  << "L'ordine selezionato non puo' essere cancellato:\n"
                                                  << "Cancella ordine" << "1" << 2;
    }
    void failedWriteIsRolledBack()
    {
        QFETCH(QString, orderId);
        QFETCH(QString, trigger);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QString, status);
        QFETCH(int, lines);
        // RAISE(ABORT, ...) in an SQLite BEFORE trigger aborts the statement with the given
        // message. For the first row it reads: create trigger refuse before update on t_order
        // begin select raise(abort, 'scrittura rifiutata'); end.
        TestFixture::execute(database, {QStringLiteral("create trigger refuse %1 begin select raise(abort, 'scrittura "
                                                       "rifiutata'); end")
                                            .arg(trigger)});
        dialog->search();
        selectGridRow(dialog.get(), rowOf(dialog.get(), orderId));
        fixture->boxes.answers = {MsgYes};
        // The rows carry no action, so the method is chosen from the caption; both delete rows
        // fall through to deleteOrder.
        const bool suspend = caption == QStringLiteral("Sospendi ordine");
        const bool reactivate = caption == QStringLiteral("Riattiva ordine");
        const int result = suspend ? dialog->suspendOrder() : reactivate ? dialog->reactivateOrder() : dialog->deleteOrder();
        // A failed write is reported as 1, unlike the 0 of success.
        QCOMPARE(result, 1);
        QCOMPARE(fixture->boxes.boxes.size(), 2);
        const MessageBoxRequest& failure = fixture->boxes.boxes.last();
        QVERIFY2(failure.text.startsWith(text), qPrintable(failure.text));
        QVERIFY2(failure.text.contains(QStringLiteral("scrittura rifiutata")), qPrintable(failure.text));
        QCOMPARE(failure.caption, caption);
        QCOMPARE(failure.icon, MsgIcon::Warning);
        QCOMPARE(storedStatus(orderId), status);
        QCOMPARE(lineCount(orderId), lines);
        // Nothing stays open: the next write goes through.
        TestFixture::execute(database, {QStringLiteral("drop trigger refuse")});
        fixture->boxes.answers = {MsgYes};
        // Deleting works for O1 (status 1) and for O2 (status 2), so the same check fits every
        // row.
        QCOMPARE(dialog->deleteOrder(), 0);
        QCOMPARE(storedStatus(orderId), QStringLiteral("deleted"));
    }

    // setReportPreview installs a hook that receives each printed data set, and the hook collects
    // its a_order_id values. The report file is written into the directory given to the form in
    // init. The modal window reads the proposed report name, then its buttons are pressed. Exactly
    // one data set holding only O2 must reach the hook, with no message box.
    void printsTheCurrentOrder()
    {
        QList<QStringList> printed;
        setReportPreview([&printed](const ReportPreviewRequest& request) {
            // The a_order_id column is found by name, so the hook does not depend on the field
            // order of the data set.
            const int column = static_cast<int>(request.dataSet->fieldNames().indexOf(QStringLiteral("a_order_id")));
            QStringList ids;
            for (int row = 0; row < request.dataSet->recordCount(); ++row)
                ids.append(request.dataSet->cell(row, column).toString());
            printed.append(ids);
        });
        fixture->writeFile(QStringLiteral("reports/order_detail.rpt"), "{{#rows}}{{a_order_id}}{{/rows}}");
        QString report;
        whenModalShown([&report](QWidget* window) {
            report = component<QLineEdit>(window, "ReportEdit")->text();
            press(window, "SaveAndCloseBitBtn");
            press(window, "CancelBitBtn");
        });
        dialog->search();
        selectGridRow(dialog.get(), rowOf(dialog.get(), "O2"));
        press(dialog.get(), "PrintBitBtn");
        QCOMPARE(report, QStringLiteral("order_detail.rpt"));
        QCOMPARE(printed, QList<QStringList>{QStringList{"O2"}});
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    // With "zzz" nothing is listed, so there is no current order. printSelectedOrder still returns
    // 0 and shows one warning captioned Stampa ordine.
    void printWithoutOrderWarns()
    {
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(QStringLiteral("zzz"));
        dialog->search();
        QCOMPARE(dialog->printSelectedOrder(), 0);
        QCOMPARE(fixture->boxes.texts(), QStringList{"Seleziona un ordine da stampare."});
        QCOMPARE(fixture->boxes.boxes.first().caption, QStringLiteral("Stampa ordine"));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Warning);
    }

    // Orders with status 3 or 4 open read-only, and so does any order of another user, even a new
    // one. The user's own orders with status 1, 2 or none open for editing.
    void ordersOfOthersAndSentOrdersOpenReadOnly_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("own new order") << "O1" << false;
        QTest::newRow("own suspended order") << "O2" << false;
        QTest::newRow("own order without status") << "O7" << false;
        QTest::newRow("own sent order") << "O3" << true;
        QTest::newRow("own order taken over") << "O4" << true;
        QTest::newRow("another user's new order") << "O6" << true;
    }
    void ordersOfOthersAndSentOrdersOpenReadOnly()
    {
        QFETCH(QString, orderId);
        QFETCH(bool, readOnly);
        // The widened list includes O6 of user LUIGI, which can then be selected.
        component<QCheckBox>(dialog.get(), "AgentCheckBox")->setChecked(true);
        dialog->search();
        selectGridRow(dialog.get(), rowOf(dialog.get(), orderId));
        QCOMPARE(dialog->isCurrentOrderReadOnly(), readOnly);
    }

    // The popup menu must hold exactly these five actions in this order. A disabled action would
    // carry " (disabled)" in the compared list, so all five are enabled.
    void commandsOpeningTheOrderWindowAreOffered()
    {
        QVERIFY(component<QPushButton>(dialog.get(), "DetailBitBtn")->isEnabled());
        QVERIFY(component<QPushButton>(dialog.get(), "NuovoOrdineBitBtn")->isEnabled());
        QStringList menu;
        for (QAction* action : component<QMenu>(dialog.get(), "GridPopupMenu")->actions())
            menu.append(action->objectName() + (action->isEnabled() ? "" : " (disabled)"));
        QCOMPARE(menu, (QStringList{"DetailAction", "SuspendAction", "UnsuspendAction", "DeleteAction",
                                    "PrintAction"}));
    }

    // The customer window lists the two customers of the fixture, and QTRY_COMPARE waits until its
    // grid is filled. Choosing C002 fills the filter and also runs the search, which lists O2, O7
    // and O8, the orders of A1 and MARIO for C002.
    void customerChoiceFillsTheFilter()
    {
        whenModalShown([](QWidget* window) {
            QTRY_COMPARE(gridColumn(window).size(), 2);
            selectGridRow(window, static_cast<int>(gridColumn(window).indexOf("C002")));
            press(window, "OkBitBtn");
        });
        press(dialog.get(), "CustomerSelectionBitBtn");
        QCOMPARE(component<QLineEdit>(dialog.get(), "CustomerIdEdit")->text(), QStringLiteral("C002"));
        QCOMPARE(gridColumn(dialog.get(), 1), (QStringList{"O2", "O7", "O8"}));
    }

    // showOrdersDialog runs the dialog modally and returns 2 after Cancel. Inside, the seven
    // orders are listed with row 6, the last, current. DetailBitBtn is the default button, so
    // Enter presses it.
    void openerShowsTheListOnItsLastOrder()
    {
        int listed = -1;
        int current = -1;
        bool detailDefault = false;
        whenModalShown([&](QWidget* window) {
            // Waits until the list is read, since the window may fill after it is shown.
            QTRY_COMPARE(gridColumn(window, 1).size(), 7);
            listed = static_cast<int>(gridColumn(window, 1).size());
            current = currentGridRow(window);
            detailDefault = component<QPushButton>(window, "DetailBitBtn")->isDefault();
            press(window, "CancelBitBtn");
        });
        QCOMPARE(showOrdersDialog(agent, user, form.get(), form.get()), 2);
        QCOMPARE(listed, 7);
        QCOMPARE(current, 6);
        QVERIFY(detailDefault);
    }

private:
    // The stored status of the order, "deleted" when it is gone.
    QString storedStatus(const QString& orderId)
    {
        Query query(&form->connection());
        query.setSql(QStringLiteral("select a_order_status from t_order where a_order_id = :orderid"));
        query.setParam(QStringLiteral("orderid"), orderId);
        query.open();
        // An empty result means the header row is gone. O7's NULL status is expected back as an
        // empty string.
        return query.isEmpty() ? QStringLiteral("deleted") : query.asString(QStringLiteral("a_order_status"));
    }

    // The table name is concatenated because a name cannot be a bound parameter; only t_order and
    // t_lineitem are passed.
    int count(const QString& table)
    {
        Query query(&form->connection());
        query.setSql(QStringLiteral("select count(*) as a_count from ") + table);
        query.open();
        return query.asInteger(QStringLiteral("a_count"));
    }

    // The id is bound as :orderid; for a deleted order the count is 0.
    int lineCount(const QString& orderId)
    {
        Query query(&form->connection());
        query.setSql(QStringLiteral("select count(*) as a_count from t_lineitem where a_order_id = :orderid"));
        query.setParam(QStringLiteral("orderid"), orderId);
        query.open();
        return query.asInteger(QStringLiteral("a_count"));
    }

    // The fixture holds the database file and the record of message boxes. form and dialog are
    // rebuilt by init and destroyed by cleanup. database is the value from createDatabase, used
    // for statements run outside the form's connection.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TOrdersDialog> dialog;
    QString database;
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot, with init and
// cleanup around each.
QTEST_MAIN(TestOrdersDialog)
#include "tst_ordersdialog.moc"
