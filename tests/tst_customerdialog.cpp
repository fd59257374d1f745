// The customer list: the agent's unblocked customers with their filters and sort, the three modes of
// choosing, the delivery address that goes with the chosen customer, and the print.

#include "CustomerAddress.h"
#include "CustomerDialog.h"
#include "DataSetGrid.h"
#include "Main.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using DialogAction = std::function<void(TCustomerDialog*)>;

const QString agent = QStringLiteral("A1");

// Agent A1 sees, by name and second name: C005 Alfa Anna, C001 Alfa Mario, C002 Beta Caffè della Città
// (two delivery addresses). C003 is blocked, C004 belongs to another agent, C006 has no blocked flag.
const QStringList customerRows = {
    "insert into t_customer (a_customer_id, a_name, a_name2, a_address, a_postal_code, a_city, a_country_code, "
    "a_vat_no, a_fiscal_code, a_agent_id, a_blocked, a_invoice_discount_perc) values "
    "('C001', 'Alfa', 'Mario', 'Via Roma 1', '00100', 'Roma', 'IT', 'IT01234567890', 'LFAMRA70A01H501X', 'A1', 0, 2.5)",
    "insert into t_customer (a_customer_id, a_name, a_name2, a_address, a_city, a_vat_no, a_agent_id, a_blocked) values "
    "('C002', 'Beta', 'CAFFÈ DELLA CITTÀ', 'Via Po 2', 'Aosta', 'IT09876543210', 'A1', 0)",
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values ('C003', 'Alfa bloccato', 'A1', 1)",
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values ('C004', 'Alfa altro', 'A2', 0)",
    "insert into t_customer (a_customer_id, a_name, a_name2, a_city, a_fiscal_code, a_agent_id, a_blocked) values "
    "('C005', 'Alfa', 'Anna', 'Ancona', 'BTANNA80B41A271Y', 'A1', 0)",
    "insert into t_customer (a_customer_id, a_name, a_agent_id) values ('C006', 'Alfa senza flag', 'A1')",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city, a_postal_code, "
    "a_country) values ('D1', 'C002', 'Beta Magazzino', 'Via Dora 5', 'Torino', '10100', 'IT')",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city, a_postal_code, "
    "a_country) values ('D2', 'C002', 'Beta Negozio', 'Via Pepe 9', 'Asti', '14100', 'IT')",
};

// Aims at column 1 of the given row. The row must be one that the grid lists, because rowOf gives
// -1 for an id that is not there.
void doubleClickRow(QWidget* dialog, int row)
{
    // A real double click: the first press picks the row, the second one activates it.
    auto* grid = component<DataSetGrid>(dialog, "rGrid");
    // visualRect gives viewport coordinates, so both clicks are sent to the viewport and not to
    // the grid widget itself.
    const QPoint centre = grid->visualRect(grid->model()->index(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

// Calls action with the first modal window of type T shown from now on; other modal windows (the one
// that opens it) are passed over.
template <typename T>
void whenShown(std::function<void(T*)> action)
{
    // selectCustomer and the buttons run their windows modally and do not return until those
    // windows close. The action therefore has to run from the event loop nested inside that exec,
    // so a timer polls for the window every 10 ms. The timer has no parent and deletes itself on
    // success or at the timeout.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // activeModalWidget is the top modal window. The cast skips windows of other types, and
        // the visibility check waits until the window is actually on screen before acting on it.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            // The timer stops before the action, because the action may open further modal windows
            // and spin the event loop. A running timer would fire again and could call the action
            // twice.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    // The single shot uses the timer as its context object. Once the timer has been deleted after
    // a success, the warning is dropped, so it only appears when nothing showed within 5 s.
    QTimer::singleShot(5000, timer, [timer] {
        qWarning("no window appeared");
        timer->deleteLater();
    });
    timer->start();
}

// The address choice picks the row with the given id (empty: Cancel).
void answerAddressChoice(const QString& id)
{
    // Must be called before the step that opens TCustomerAddress. That step blocks in the window's
    // exec, so the answer has to be queued already.
    whenShown<TCustomerAddress>([id](TCustomerAddress* choice) {
        const QStringList ids = gridColumn(choice);
        if (id.isEmpty()) {
            press(choice, "CancelBitBtn");
            return;
        }
        // The row is found by the position of the id in the choice's list, so it follows whatever
        // order that window shows.
        selectGridRow(choice, static_cast<int>(ids.indexOf(id)));
        press(choice, "OkBitBtn");
    });
}

// The index follows the grid's current order and sort, so it is looked up again each time rather
// than kept.
int rowOf(QWidget* dialog, const QString& customerId)
{
    return static_cast<int>(gridColumn(dialog).indexOf(customerId));
}

// The row is looked up only when the action runs, which is after the dialog has listed its rows.
DialogAction doubleClickOn(const QString& customerId)
{
    return [customerId](TCustomerDialog* dialog) { doubleClickRow(dialog, rowOf(dialog, customerId)); };
}

// The customer row is selected first so that DetailBitBtn works on that customer. The answer is
// queued before the press, because the press opens the address window modally and returns only
// after that window is answered.
DialogAction chooseAddress(const QString& customerId, const QString& addressId)
{
    return [customerId, addressId](TCustomerDialog* dialog) {
        selectGridRow(dialog, rowOf(dialog, customerId));
        answerAddressChoice(addressId);
        press(dialog, "DetailBitBtn");
    };
}

// Stops as soon as the dialog is hidden. For example, a double click in pick mode closes the list,
// and a pressOk queued after it would otherwise press a button on a closed window.
DialogAction steps(const QList<DialogAction>& actions)
{
    return [actions](TCustomerDialog* dialog) {
        for (const DialogAction& action : actions) {
            if (!dialog->isVisible())
                return;
            action(dialog);
        }
    };
}

const DialogAction pressOk = [](TCustomerDialog* dialog) { press(dialog, "OkBitBtn"); };
const DialogAction pressCancel = [](TCustomerDialog* dialog) { press(dialog, "CancelBitBtn"); };

} // namespace

// Needed so that DialogAction can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(DialogAction)

class TestCustomerDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test, so every test gets a fresh database built from
    // customerRows and a fresh main form connected to it.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        const QString db = fixture->createDatabase(QStringLiteral("customers.db"), customerRows);
        form = std::make_unique<TMainForm>();
        form->readRegistry();
        // After this call, every dialog built on form reads the fixture's rows, not the database
        // named in the settings.
        openSqlite(form->connection(), db);
    }

    // Tears down in reverse order of creation. The form, which holds the connection to the
    // fixture's database, goes before the fixture.
    void cleanup()
    {
        form.reset();
        fixture.reset();
    }

    // The result column is what search returns: 0 when filters find rows, 1 when they find none,
    // and 2 when no filter is set even though rows are listed. For example, "ALF" matches the
    // names of C005 and C001 regardless of case, while C003 (blocked) and C004 (agent A2) are left
    // out. The fiscal filter looks in both the VAT number and the fiscal code.
    void filtersFindTheAgentsUnblockedCustomers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fiscal");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("result");
        QTest::newRow("no filter") << "" << "" << "" << QStringList{"C005", "C001", "C002"} << 2;
        QTest::newRow("part of the id") << "c00" << "" << "" << QStringList{"C005", "C001", "C002"} << 0;
        QTest::newRow("name") << "" << "ALF" << "" << QStringList{"C005", "C001"} << 0;
        QTest::newRow("second name") << "" << "anna" << "" << QStringList{"C005"} << 0;
        // Case is folded across accented letters, since the lower-case text finds the stored
        // capitals. A missing accent is not folded, as the "citta" row expects no match.
        QTest::newRow("accented letters, stored in capitals") << "" << "caffè della città" << "" << QStringList{"C002"} << 0;
        QTest::newRow("accented letters in capitals") << "" << "CITTÀ" << "" << QStringList{"C002"} << 0;
        QTest::newRow("accent left out") << "" << "citta" << "" << QStringList{} << 1;
        QTest::newRow("vat number") << "" << "" << "0987" << QStringList{"C002"} << 0;
        QTest::newRow("fiscal code") << "" << "" << "btanna" << QStringList{"C005"} << 0;
        // The filters combine. "1" alone keeps C001 only, because C005 and C002 contain no 1 in
        // their ids, and "it01" matches C001's VAT number.
        QTest::newRow("all three") << "1" << "mario" << "it01" << QStringList{"C001"} << 0;
        QTest::newRow("blocked customer") << "C003" << "" << "" << QStringList{} << 1;
        QTest::newRow("another agent's customer") << "" << "altro" << "" << QStringList{} << 1;
    }
    void filtersFindTheAgentsUnblockedCustomers()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, fiscal);
        QFETCH(QStringList, ids);
        QFETCH(int, result);
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerBrowseMode);
        component<QLineEdit>(&dialog, "CustomerIdEdit")->setText(id);
        component<QLineEdit>(&dialog, "NameEdit")->setText(name);
        component<QLineEdit>(&dialog, "FiscalEdit")->setText(fiscal);
        QCOMPARE(dialog.search(), result);
        QCOMPARE(gridColumn(&dialog), ids);
        // ids.value(0) is an empty string when no row is expected, so an empty result also expects
        // no current customer.
        QCOMPARE(dialog.currentCustomerId(), ids.value(0));
    }

    void searchResultMovesFocusAndDefaultButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("message");
        QTest::newRow("rows without filter") << "" << "NameEdit" << "SearchBitBtn" << "";
        QTest::newRow("rows with filter") << "beta" << "rGrid" << "OkBitBtn" << "";
        QTest::newRow("nothing found") << "zzz" << "NameEdit" << "SearchBitBtn"
                                       << "Avvertenza.\nNessun nominativo trovato in base ai dati di ricerca impostati.";
    }
    // Qt reports the focus widget only for an active window, so the test waits for activation and
    // for maximizing, which may happen later than show. The three rows are checked before typing,
    // which shows that the list is filled on opening without a search.
    void searchResultMovesFocusAndDefaultButton()
    {
        QFETCH(QString, name);
        QFETCH(QString, focus);
        QFETCH(QString, defaultButton);
        QFETCH(QString, message);
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerBrowseMode);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(dialog.isMaximized());
        QCOMPARE(gridColumn(&dialog).size(), 3);
        component<QLineEdit>(&dialog, "NameEdit")->setText(name);
        // Return in the name field starts the search. With no filter, focus and the default button
        // stay on the search side even though rows are listed, which matches search returning 2.
        QTest::keyClick(component<QLineEdit>(&dialog, "NameEdit"), Qt::Key_Return);
        QVERIFY(dialog.focusWidget());
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(component<QPushButton>(&dialog, defaultButton.toLatin1().constData())->isDefault());
        // The message panel is expected to be hidden exactly when there is no warning text.
        QCOMPARE(component<QFrame>(&dialog, "MessagePanel")->isHidden(), message.isEmpty());
        QCOMPARE(component<QLabel>(&dialog, "MessageLabel")->text(), message);
    }

    void titleClickSortsByTheColumn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QStringList>("ids");
        // The names tie on Alfa for C005 and C001, and the second names (Anna before Mario) break
        // the tie. Beta's C002 comes last.
        QTest::newRow("Ragione Sociale: name, then second name") << "A_NAME" << "A_NAME, A_NAME2"
                                                                 << QStringList{"C005", "C001", "C002"};
        // Ancona (C005), Aosta (C002), Roma (C001).
        QTest::newRow("Citta") << "A_CITY" << "A_CITY" << QStringList{"C005", "C002", "C001"};
        QTest::newRow("Cod.") << "A_CUSTOMER_ID" << "A_CUSTOMER_ID" << QStringList{"C001", "C002", "C005"};
    }
    void titleClickSortsByTheColumn()
    {
        QFETCH(QString, field);
        QFETCH(QString, orderBy);
        QFETCH(QStringList, ids);
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerBrowseMode);
        // Sorting by id first sets a known starting order. For the Cod. row it also shows that
        // clicking the same title twice keeps the ascending order and does not reverse it.
        dialog.rGridTitleClick(QStringLiteral("A_CUSTOMER_ID"));
        dialog.rGridTitleClick(field);
        QCOMPARE(dialog.getOrderBy(), orderBy);
        QCOMPARE(gridColumn(&dialog), ids);
    }

    // Modes are numbered as in the row tags: 0 new order, 1 browse, 2 pick. A result of 1 is a
    // chosen customer and 2 is none. A shippingId of "0", together with the customer's own name as
    // the address name, is what the rows expect when no delivery address was chosen.
    void selectCustomerByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("shippingId");
        QTest::addColumn<QString>("addressName");

        QTest::newRow("new order: double click without addresses closes")
            << 0 << doubleClickOn("C001") << 1 << "C001" << "0" << "Alfa";
        // Each steps list starts by queuing the address answer, because the double click then
        // blocks in the address window. In new-order mode a customer with addresses stays in the
        // list after the choice, so a final pressOk is needed.
        QTest::newRow("new order: double click with addresses asks for one, then OK")
            << 0 << steps({[](TCustomerDialog*) { answerAddressChoice("D2"); }, doubleClickOn("C002"), pressOk})
            << 1 << "C002" << "D2" << "Beta Negozio";
        QTest::newRow("new order: address choice, list stays open on the row")
            << 0 << steps({[](TCustomerDialog*) { answerAddressChoice("D1"); }, doubleClickOn("C002"),
                           [](TCustomerDialog* dialog) {
                               QVERIFY(dialog->isVisible());
                               QCOMPARE(dialog->currentCustomerId(), QStringLiteral("C002"));
                           },
                           pressOk})
            << 1 << "C002" << "D1" << "Beta Magazzino";
        // Cancelling the address choice still lets OK choose C002, but with its own address, so
        // the result holds "0" and the name Beta.
        QTest::newRow("new order: address choice cancelled, OK takes the own address")
            << 0 << steps({[](TCustomerDialog*) { answerAddressChoice(""); }, doubleClickOn("C002"), pressOk})
            << 1 << "C002" << "0" << "Beta";
        // The address window is queued for a C001 row, because browse mode shows addresses on a
        // double click even when the customer has none stored. The list stays open, so Cancel ends
        // it with result 2.
        QTest::newRow("browse: double click shows addresses and never closes")
            << 1 << steps({[](TCustomerDialog*) { answerAddressChoice("0"); }, doubleClickOn("C001"),
                           [](TCustomerDialog* dialog) { QVERIFY(dialog->isVisible()); }, pressCancel})
            << 2 << "" << "" << "";
        QTest::newRow("pick: double click closes") << 2 << doubleClickOn("C002") << 1 << "C002" << "0" << "Beta";
        QTest::newRow("OK on the first row") << 0 << pressOk << 1 << "C005" << "0" << "Alfa";
        QTest::newRow("Cancel") << 0 << pressCancel << 2 << "" << "" << "";
        QTest::newRow("close button") << 2 << DialogAction([](TCustomerDialog* dialog) { dialog->close(); }) << 2
                                      << "" << "" << "";
        QTest::newRow("Escape") << 1 << DialogAction([](TCustomerDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
                                << 2 << "" << "" << "";
        // With nothing listed, OK chooses nothing and the result is 2, the same as for Cancel.
        QTest::newRow("OK on an empty list") << 0 << steps({[](TCustomerDialog* dialog) {
            component<QLineEdit>(dialog, "NameEdit")->setText(QStringLiteral("zzz"));
            press(dialog, "SearchBitBtn");
        }, pressOk}) << 2 << "" << "" << "";
        // A chosen address belongs to its customer. Moving to C001 and pressing OK gives C001 with
        // its own address, not D2.
        QTest::newRow("address of A, then OK on B: B with its own address")
            << 1 << steps({chooseAddress("C002", "D2"), [](TCustomerDialog* dialog) { selectGridRow(dialog, rowOf(dialog, "C001")); }, pressOk})
            << 1 << "C001" << "0" << "Alfa";
        // Coming back to C002 restores the address chosen for it earlier, so OK returns D2.
        QTest::newRow("address of A, B, back on A, OK: A with the address")
            << 1 << steps({chooseAddress("C002", "D2"), [](TCustomerDialog* dialog) { selectGridRow(dialog, rowOf(dialog, "C001")); },
                           [](TCustomerDialog* dialog) { selectGridRow(dialog, rowOf(dialog, "C002")); }, pressOk})
            << 1 << "C002" << "D2" << "Beta Negozio";
    }
    void selectCustomerByMode()
    {
        QFETCH(int, mode);
        QFETCH(DialogAction, action);
        QFETCH(int, result);
        QFETCH(QString, customerId);
        QFETCH(QString, shippingId);
        QFETCH(QString, addressName);
        bool shown = false;
        // selectCustomer runs the list modally, so the action is queued before the call. The
        // dialog is closed with done(-1) whenever the action left it open, so exec cannot hang.
        // QVERIFY comes after the close, because a failing QVERIFY returns from the lambda and
        // would skip closing.
        whenShown<TCustomerDialog>([&shown, action](TCustomerDialog* dialog) {
            shown = true;
            // Waits for the three rows without any search, which checks that the list is filled as
            // soon as it is shown.
            const bool listedAtOnce = QTest::qWaitFor([dialog] { return gridColumn(dialog).size() == 3; });
            if (listedAtOnce)
                action(dialog);
            if (dialog->isVisible())
                dialog->done(-1);
            QVERIFY(listedAtOnce);
        });
        CustomerObject customer;
        // A marker name shows whether a result other than 1 left the customer untouched.
        customer.setName(QStringLiteral("unchanged"));
        QCOMPARE(selectCustomer(customer, agent, static_cast<quint8>(mode), form.get(), form.get()), result);
        QVERIFY(shown);
        if (result != 1) {
            QCOMPARE(customer.getName(), QStringLiteral("unchanged"));
            QVERIFY(customer.getShippingAddress().isEmpty());
            return;
        }
        QCOMPARE(customer.getCustomerId(), customerId);
        // The shipping address object is expected to mirror the choice: its id equals the
        // customer's shipping address id, and its customer id equals the chosen customer.
        QCOMPARE(customer.getShippingAddressId(), shippingId);
        QCOMPARE(customer.getShippingAddress().getShippingAddressId(), shippingId);
        QCOMPARE(customer.getShippingAddress().getCustomerId(), customerId);
        QCOMPARE(customer.getShippingAddress().getName(), addressName);
    }

    // "mario" lists only C001, which becomes the current row, so copySelection returns 1. The rest
    // of the customer, including discount and blocked flag, is read from that row.
    void copySelectionFillsTheWholeCustomer()
    {
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerNewOrderMode);
        component<QLineEdit>(&dialog, "NameEdit")->setText(QStringLiteral("mario"));
        dialog.search();
        CustomerObject customer;
        QCOMPARE(dialog.copySelection(customer), 1);
        QCOMPARE(customer.getVatNo(), QStringLiteral("IT01234567890"));
        QCOMPARE(customer.getFiscalCode(), QStringLiteral("LFAMRA70A01H501X"));
        QCOMPARE(customer.getBlocked(), QStringLiteral("0"));
        QCOMPARE(customer.getInvoiceDiscountPerc(), 2.5);
        const CustomerAddressObject& own = customer.getShippingAddress();
        // With no delivery address chosen, the own address is filled from the customer's address
        // fields, and its country is taken from a_country_code.
        QCOMPARE(own.getAddress(), QStringLiteral("Via Roma 1"));
        QCOMPARE(own.getPostalCode(), QStringLiteral("00100"));
        QCOMPARE(own.getCity(), QStringLiteral("Roma"));
        QCOMPARE(own.getCountry(), QStringLiteral("IT"));
    }

    void printListsTheRowsFound()
    {
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerBrowseMode);
        QString report;
        // The print opens a modal report window. The handler reads the report file name from it
        // and closes it, so press can return.
        whenModalShown([&report](QWidget* modal) {
            report = component<QLineEdit>(modal, "ReportEdit")->text();
            modal->close();
        });
        dialog.search();
        press(&dialog, "PrintBitBtn");
        QCOMPARE(report, QStringLiteral("client_list.rpt"));

        // A search that finds nothing makes the print show a warning box instead of a report
        // window. The fixture records the box, and exactly one is expected because the first print
        // raised none.
        component<QLineEdit>(&dialog, "NameEdit")->setText(QStringLiteral("zzz"));
        dialog.search();
        press(&dialog, "PrintBitBtn");
        QCOMPARE(fixture->boxes.texts(), QStringList{"Esegui una ricerca prima di stampare i risultati."});
        QCOMPARE(fixture->boxes.boxes.first().caption, QStringLiteral("Stampa lista clienti"));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Warning);
    }

    // Each button opens a modal window whose objectName identifies it. The handler rejects that
    // window so the press returns.
    void ledgerAndOrderSituationOpenForTheCurrentCustomer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("open ledger items") << "LedgerBitBtn" << "CustomerLedgerEntry";
        QTest::newRow("order situation") << "OpenOrdersBitBtn" << "SalesHeaderDialog";
    }
    void ledgerAndOrderSituationOpenForTheCurrentCustomer()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerBrowseMode);
        dialog.search();
        // After the default search, row 0 is C005, so the window opens for that customer.
        selectGridRow(&dialog, 0);
        QString opened;
        whenModalShown([&](QWidget* shown) {
            opened = shown->objectName();
            qobject_cast<QDialog*>(shown)->reject();
        });
        // The converted byte array is a temporary that lives until the end of the full statement,
        // so constData stays valid during the call.
        press(&dialog, button.toLatin1().constData());
        QCOMPARE(opened, window);
    }

    // The new order button is expected to be usable even in browse mode.
    void newOrderIsOffered()
    {
        TCustomerDialog dialog(agent, form.get(), form.get(), CustomerBrowseMode);
        QVERIFY(component<QPushButton>(&dialog, "NuovoOrdineBitBtn")->isEnabled());
    }

private:
    // Both fields are rebuilt by init and released by cleanup for each test.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc include is required because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCustomerDialog)
#include "tst_customerdialog.moc"
