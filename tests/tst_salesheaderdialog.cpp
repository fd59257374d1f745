// The order situation: the agent's sales documents with the delivery address or else the customer's
// own, its customer and date filters, the opener's customer prefilter, its sort map and the detail that
// lists every line of a document.

#include "DataSetGrid.h"
#include "ListWindowSupport.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "OpenItemsDialog.h"
#include "SalesHeaderDialog.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Tests the sales document dialog of agent A1 against a SQLite database that is rebuilt from the
// rows below before every test. init builds the fixture, the main form and the dialog, and cleanup
// destroys them in reverse. Most tests fill the dialog's filter widgets, call search and then
// compare grid columns read by index. Tests that open a modal window first register a callback
// with whenModalShown. That callback receives the window, copies what it needs into locals, and
// presses a button to close it, because the call that opens the window only returns once it is
// closed.
const QString agent = QStringLiteral("A1");

// Documents of A1: D001 (customer's own address), D002 (delivery address D1), D003 (unknown customer),
// D005 (delivery address missing from the addresses). D004 belongs to another agent.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_address, a_postal_code, a_city, a_country_code, a_agent_id, "
    "a_blocked) values ('C001', 'Ferramenta Rossi', 'Via Roma 1', '00100', 'Roma', 'IT', 'A1', '0'), "
    "('C002', 'Bianchi srl', 'Via Po 2', '10100', 'Torino', 'IT', 'A1', '0')",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_postal_code, a_city, "
    "a_country) values ('D1', 'C002', 'Bianchi magazzino', 'Via Dora 5', '10155', 'Torino', 'CH')",
    "insert into t_sales_header (a_agent_id, a_document_no, a_document_type, a_customer_id, a_shipping_address_id, "
    "a_order_date, a_amount, a_line_amount, a_amount_including_vat, a_payment_terms_code, a_payment_method_code) values "
    "('A1', 'D001', '1', 'C001', '0', '2024-05-05 00:00:00', 100, 100, 122, 'R030', 'BB'), "
    "('A1', 'D002', '1', 'C002', 'D1', '2024-05-06 00:00:00', 50.5, 50.5, 61.61, 'R060', 'RB'), "
    "('A1', 'D003', '1', 'C999', '5', '2024-05-04 00:00:00', 10, 10, 12.2, 'R030', 'BB'), "
    "('A2', 'D004', '1', 'C001', '0', '2024-05-05 00:00:00', 1, 1, 1, 'R030', 'BB'), "
    "('A1', 'D005', '1', 'C002', 'D9', '2024-05-07 00:00:00', 7, 7, 8.54, 'R030', 'BB')",
    "insert into t_product (a_item_id, a_variant_id, a_inventory) values ('ART1', 'V1', 3), ('ART2', 'V1', 0)",
    "insert into t_sales_line (a_zelto_sales_line_id, a_agent_id, a_customer_id, a_shipping_address_id, "
    "a_document_no, a_document_date, a_line_no, a_item_id, a_variant_id, a_quantity, a_quantity_shipped, "
    "a_outstanding_quantity, a_unit_price) values "
    "('1', 'A1', 'C001', '0', 'D001', '2024-05-05', 10000, 'ART1', 'V1', 5, 5, 0, 2), "
    "('2', 'A1', 'C001', '0', 'D001', '2024-05-05', 20000, 'ART2', 'V1', 4, 1, 3, 3), "
    "('3', 'A1', 'C002', 'D1', 'D002', '2024-05-06', 10000, 'ART1', 'V1', 1, 0, 1, 2)",
};

// Grid column indexes in the order the main grid shows them, passed to gridColumn as plain ints.
enum Column { DocumentNo, OrderDate, Amount, Total, CustomerId, Name, AddressId, Address, PostalCode, City, Country };

} // namespace

class TestSalesHeaderDialog : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row, so every case starts from an
    // unsorted, unfiltered dialog on a fresh database.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        const QString db = fixture->createDatabase(QStringLiteral("sales.db"), fixtureRows);
        form = sqliteMainForm(db);
        dialog = std::make_unique<TSalesHeaderDialog>(agent, QString(), form.get(), form.get());
    }

    // Reset in reverse order of creation, so the dialog goes before the form it was built with,
    // and the fixture that created the database goes last.
    void cleanup()
    {
        dialog.reset();
        form.reset();
        fixture.reset();
    }

    void listsTheAgentsDocuments_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("documents");
        const QDate none;
        // Empty text and null dates apply no filter. D004 is still missing because it belongs to
        // agent A2.
        QTest::newRow("every customer") << "" << none << none << QStringList{"D001", "D002", "D003", "D005"};
        // "c00" matches C001 and C002 but not C999, which shows the customer filter matches part
        // of the id regardless of case.
        QTest::newRow("part of the customer id, any case") << "c00" << none << none
                                                          << QStringList{"D001", "D002", "D005"};
        QTest::newRow("one customer") << "C002" << none << none << QStringList{"D002", "D005"};
        QTest::newRow("one day") << "" << QDate(2024, 5, 5) << QDate(2024, 5, 5) << QStringList{"D001"};
        // With only an upper bound of 5 May, D001 (5th) and D003 (4th) pass.
        QTest::newRow("up to a day") << "" << none << QDate(2024, 5, 5) << QStringList{"D001", "D003"};
        QTest::newRow("from a day") << "" << QDate(2024, 5, 6) << none << QStringList{"D002", "D005"};
        // C001 has only D001, dated the 5th, so a lower bound of the 6th leaves nothing.
        QTest::newRow("nothing found") << "C001" << QDate(2024, 5, 6) << none << QStringList{};
    }
    void listsTheAgentsDocuments()
    {
        QFETCH(QString, customer);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, documents);
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(customer);
        setPickerDate(dialog.get(), "OrderDateFromPicker", from);
        setPickerDate(dialog.get(), "OrderDateToPicker", to);
        // search returns 1 when nothing is found and 0 otherwise.
        QCOMPARE(dialog->search(), documents.isEmpty() ? 1 : 0);
        QCOMPARE(gridColumn(dialog.get(), DocumentNo), documents);
        // The last listed row becomes current; with an empty list the expected value is -1.
        QCOMPARE(currentGridRow(dialog.get()), documents.size() - 1);
    }

    void showsTheDeliveryAddressElseTheCustomers_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("own address") << "D001" << QStringList{"Ferramenta Rossi", "Via Roma 1", "00100", "Roma", "IT"};
        QTest::newRow("delivery address") << "D002"
                                          << QStringList{"Bianchi magazzino", "Via Dora 5", "10155", "Torino", "CH"};
        // D005 points at D9, which has no address row, so the customer C002's own address is
        // shown.
        QTest::newRow("unknown delivery address") << "D005" << QStringList{"Bianchi srl", "Via Po 2", "10100", "Torino", "IT"};
        QTest::newRow("unknown customer") << "D003" << QStringList{"", "", "", "", ""};
    }
    void showsTheDeliveryAddressElseTheCustomers()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, values);
        dialog->search();
        // Looks the row up by document number, so the check does not depend on the grid's order.
        const int row = static_cast<int>(gridColumn(dialog.get(), DocumentNo).indexOf(document));
        QStringList shown;
        for (int column : {Name, Address, PostalCode, City, Country})
            shown.append(gridColumn(dialog.get(), column).at(row));
        QCOMPARE(shown, values);
    }

    void showsDateAndAmounts()
    {
        dialog->search();
        // Row 1 is D002 in the default order. Dates show as dd.MM.yyyy and amounts with two
        // decimals, so 50.5 becomes "50.50".
        QCOMPARE(gridColumn(dialog.get(), OrderDate).at(1), QStringLiteral("06.05.2024"));
        QCOMPARE(gridColumn(dialog.get(), Amount).at(1), QStringLiteral("50.50"));
        QCOMPARE(gridColumn(dialog.get(), Total).at(1), QStringLiteral("61.61"));
    }

    void titleClickSortsByTheColumn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values");
        // Customer and address ids come back qualified with "o.", while the other fields keep the
        // name given. C002 appears twice, for D002 and D005.
        QTest::newRow("Cod.") << "A_CUSTOMER_ID" << "o.a_customer_id" << int(CustomerId)
                              << QStringList{"C001", "C002", "C002", "C999"};
        // Address ids sort as text: "0", "5", "D1", "D9".
        QTest::newRow("Dest") << "A_SHIPPING_ADDRESS_ID" << "o.a_shipping_address_id" << int(AddressId)
                              << QStringList{"0", "5", "D1", "D9"};
        // Totals sort by value. As text, "8.54" would come last, not first.
        QTest::newRow("Totale") << "A_AMOUNT_INCLUDING_VAT" << "A_AMOUNT_INCLUDING_VAT" << int(Total)
                                << QStringList{"8.54", "12.20", "61.61", "122.00"};
        // The name sorted is the displayed one: D003's empty name comes first, and D002's delivery
        // name sits before C002's own name.
        QTest::newRow("Intestazione") << "A_NAME" << "A_NAME" << int(Name)
                                      << QStringList{"", "Bianchi magazzino", "Bianchi srl", "Ferramenta Rossi"};
    }
    void titleClickSortsByTheColumn()
    {
        QFETCH(QString, field);
        QFETCH(QString, orderBy);
        QFETCH(int, column);
        QFETCH(QStringList, values);
        dialog->rGridTitleClick(field);
        QCOMPARE(dialog->getOrderBy(), orderBy);
        QCOMPARE(gridColumn(dialog.get(), column), values);
    }

    void openerPutsTheCustomerIntoTheFilter_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("defaultButton");
        // Detail is the default button when documents are listed; Search is the default when none
        // are.
        QTest::newRow("no customer") << "" << QStringList{"D001", "D002", "D003", "D005"} << "DetailBitBtn";
        QTest::newRow("customer, any case") << "c002" << QStringList{"D002", "D005"} << "DetailBitBtn";
        QTest::newRow("customer without documents") << "C777" << QStringList{} << "SearchBitBtn";
    }
    void openerPutsTheCustomerIntoTheFilter()
    {
        QFETCH(QString, customer);
        QFETCH(QStringList, documents);
        QFETCH(QString, defaultButton);
        QString filter;
        QStringList listed;
        bool isDefault = false;
        // Registered before showSalesHeaderDialog because that call blocks while the window is
        // shown. QTRY_VERIFY waits until the window is maximized.
        whenModalShown([&](QWidget* window) {
            QTRY_VERIFY(window->isMaximized());
            filter = component<QLineEdit>(window, "CustomerIdEdit")->text();
            listed = gridColumn(window, DocumentNo);
            isDefault = component<QPushButton>(window, defaultButton.toLatin1().constData())->isDefault();
            press(window, "OkBitBtn");
        });
        // Pressing OK makes showSalesHeaderDialog return 1.
        QCOMPARE(showSalesHeaderDialog(agent, customer, form.get(), form.get()), 1);
        // The customer reaches the filter exactly as passed, so "c002" stays lower case.
        QCOMPARE(filter, customer);
        QCOMPARE(listed, documents);
        QVERIFY(isDefault);
    }

    void detailListsEveryLineOfTheDocument()
    {
        // Lower-case "c001" still leaves only D001, which becomes the current row used by the
        // detail.
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(QStringLiteral("c001"));
        dialog->search();
        QString customer;
        QString document;
        QString address;
        bool onlyOpen = true;
        QStringList items;
        whenModalShown([&](QWidget* window) {
            // Waits until the detail grid has loaded D001's two lines before reading anything.
            QTRY_COMPARE(gridColumn(window).size(), 2);
            customer = component<QLineEdit>(window, "CustomerIdEdit")->text();
            document = component<QLineEdit>(window, "OrderIdEdit")->text();
            address = component<QLineEdit>(window, "AddressIdEdit")->text();
            onlyOpen = component<QCheckBox>(window, "OpenItemsCheckBox")->isChecked();
            // Column 5 of the detail grid holds the item ids.
            items = gridColumn(window, 5);
            press(window, "CancelBitBtn");
        });
        // Opens the detail of the current row, so this call blocks until the callback presses
        // Cancel.
        component<QAction>(dialog.get(), "DetailAction")->trigger();
        QCOMPARE(customer, QStringLiteral("C001"));
        QCOMPARE(document, QStringLiteral("D001"));
        // D001's address id '0' reaches the detail as an empty field.
        QCOMPARE(address, QString());
        // onlyOpen starts true, so false proves the box is unchecked. That is why the fully
        // shipped ART1 line is listed too.
        QVERIFY(!onlyOpen);
        QCOMPARE(items, (QStringList{"ART1", "ART2"}));
        // Back from the detail, the list and its filter stay as they were.
        QCOMPARE(component<QLineEdit>(dialog.get(), "CustomerIdEdit")->text(), QStringLiteral("c001"));
        QCOMPARE(gridColumn(dialog.get(), DocumentNo), QStringList{"D001"});
    }

    void detailWithoutDocumentDoesNothing()
    {
        // "zzz" matches no customer, so the grid is empty and there is no current document.
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(QStringLiteral("zzz"));
        dialog->search();
        bool shown = false;
        // The callback closes any window that does open, so the test cannot hang waiting on it.
        QPointer<QTimer> watcher = whenModalShown([&shown](QWidget* window) {
            shown = true;
            window->close();
        }, 300);
        // With no current document, openDetail returns 0 without opening a window.
        QCOMPARE(dialog->openDetail(), 0);
        // Lets pending events run, so a window that was about to appear would set shown before the
        // check. The watcher is then deleted so it cannot fire during later tests. A QPointer to
        // an already destroyed timer is null, and deleting null does nothing.
        QTest::qWait(0);
        delete watcher;
        QVERIFY(!shown);
    }

    void printEntryHasNoCommand()
    {
        QStringList menu;
        // Reads the popup menu's actions in order, marking each disabled one.
        for (QAction* action : component<QMenu>(dialog.get(), "GridPopupMenu")->actions())
            menu.append(action->objectName() + (action->isEnabled() ? "" : " (disabled)"));
        QCOMPARE(menu, (QStringList{"DetailAction", "PrintAction (disabled)"}));
    }

private:
    // Owned by the test and rebuilt for every test function by init and cleanup.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TSalesHeaderDialog> dialog;
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestSalesHeaderDialog)
#include "tst_salesheaderdialog.moc"
