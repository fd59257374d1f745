// The list windows open the order window through the main window's services: the order list's detail
// and new order, the customer list's new order. Built without the main window: a stand-in for its
// services records what the windows ask of it.

#include "CustomerDialog.h"
#include "FakeMainServices.h"
#include "OrdersDialog.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

const QString agent = QStringLiteral("A1");
const QString user = QStringLiteral("MARIO");

// O1 to O4 are MARIO's with the states 1 to 4, O5 is another user's; O2 goes to C001's delivery
// address D1, the others to the customers' own addresses.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_address, a_agent_id, a_blocked) values "
    "('C001', 'Delta', 'Via Roma 1', 'A1', '0'), ('C002', 'Alfa', 'Via Po 2', 'A1', '0')",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address) values "
    "('D1', 'C001', 'Delta magazzino', 'Via Torino 3')",
    "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_order_type, a_order_status, "
    "a_creation_date, a_destination_id) values "
    "('O1', 'MARIO', 'A1', 'C001', '1', '1', '2024-03-01 10:00:00', '0'), "
    "('O2', 'MARIO', 'A1', 'C001', '2', '2', '2024-03-02 10:00:00', 'D1'), "
    "('O3', 'MARIO', 'A1', 'C002', '2', '3', '2024-03-03 10:00:00', '0'), "
    "('O4', 'MARIO', 'A1', 'C002', '2', '4', '2024-03-04 10:00:00', '0'), "
    "('O5', 'LUIGI', 'A1', 'C002', '1', '1', '2024-03-05 10:00:00', '0')",
};

QString messageText(QWidget* dialog)
{
    return component<QLabel>(dialog, "MessageLabel")->text();
}

} // namespace

class TestOrderOpeners : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and before each data row, so each case gets a new fixture
    // and a new database built from fixtureRows. The services start with an empty orderForms list,
    // so the count checks below see only that case's requests.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        services = std::make_unique<FakeMainServices>(
            fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows), agent, user);
    }

    // The services go first because they were built on the database file that the fixture created.
    // This reverses the order in which init made them.
    void cleanup()
    {
        services.reset();
        fixture.reset();
    }

    // Each row pairs an order with how the detail must open it. O1 and O2 are the test user's in
    // states 1 and 2 and open editable. O3 and O4, in states 3 and 4, open read-only. So does O5,
    // which belongs to another user.
    void orderDetailOpensTheOrder_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("own new order") << "O1" << false;
        QTest::newRow("own suspended order") << "O2" << false;
        QTest::newRow("sent") << "O3" << true;
        QTest::newRow("taken over") << "O4" << true;
        QTest::newRow("another user's") << "O5" << true;
    }
    void orderDetailOpensTheOrder()
    {
        QFETCH(QString, orderId);
        QFETCH(bool, readOnly);
        TOrdersDialog dialog(agent, services.get(), nullptr, user);
        // O5 belongs to another user but must be in the grid for its row to be selected. The agent
        // box is checked before the search so that the test can find it there.
        component<QCheckBox>(&dialog, "AgentCheckBox")->setChecked(true);
        dialog.search();
        // Column 1 of the grid holds the order ids. The row is found by id because the grid's
        // order is not fixed by the test.
        const int row = static_cast<int>(gridColumn(&dialog, 1).indexOf(orderId));
        selectGridRow(&dialog, row);

        dialog.DetailActionExecute();

        // Exactly one order window is requested per detail action. The dialog passes itself as
        // owner and forwards only the order id.
        QCOMPARE(services->orderForms.size(), 1);
        const FakeMainServices::OrderFormRequest& request = services->orderForms.first();
        QCOMPARE(request.orderId, orderId);
        QCOMPARE(request.readOnly, readOnly);
        QCOMPARE(request.databaseType, 2);
        QCOMPARE(request.owner, &dialog);
        // The order window loads the customer of the order itself.
        QVERIFY(request.customer.getCustomerId().isEmpty());
        // The list is read again and stays on the order.
        QCOMPARE(currentGridRow(&dialog), row);
    }

    // O2 is the only order with a delivery address, D1. Selecting it shows that a new order copies
    // both the customer and that address from the selected row, not the customer's own address.
    void newOrderFromTheOrderListTakesCustomerAndAddress()
    {
        TOrdersDialog dialog(agent, services.get(), nullptr, user);
        dialog.search();
        selectGridRow(&dialog, static_cast<int>(gridColumn(&dialog, 1).indexOf(QStringLiteral("O2"))));

        dialog.NuovoOrdineClick();

        QCOMPARE(services->orderForms.size(), 1);
        const FakeMainServices::OrderFormRequest& request = services->orderForms.first();
        // An empty order id asks the order window for a new order. A new order is always editable.
        QVERIFY(request.orderId.isEmpty());
        QVERIFY(!request.readOnly);
        QCOMPARE(request.owner, &dialog);
        QCOMPARE(request.customer.getCustomerId(), QStringLiteral("C001"));
        QCOMPARE(request.customer.getShippingAddressId(), QStringLiteral("D1"));
        QCOMPARE(request.customer.getShippingAddress().getAddress(), QStringLiteral("Via Torino 3"));
    }

    void newOrderFromTheCustomerListTakesTheCustomer()
    {
        // The id filter leaves only C002 in the grid, so the new order takes that row's customer
        // without an explicit selection.
        TCustomerDialog dialog(agent, services.get(), nullptr, CustomerBrowseMode);
        component<QLineEdit>(&dialog, "CustomerIdEdit")->setText(QStringLiteral("C002"));
        dialog.search();

        dialog.NuovoOrdineClick();

        QCOMPARE(services->orderForms.size(), 1);
        const FakeMainServices::OrderFormRequest& request = services->orderForms.first();
        QVERIFY(request.orderId.isEmpty());
        QVERIFY(!request.readOnly);
        QCOMPARE(request.databaseType, 2);
        QCOMPARE(request.owner, &dialog);
        QCOMPARE(request.customer.getCustomerId(), QStringLiteral("C002"));
        // No delivery address was chosen: the customer's own address "0".
        QCOMPARE(request.customer.getShippingAddressId(), QStringLiteral("0"));
        QCOMPARE(request.customer.getShippingAddress().getAddress(), QStringLiteral("Via Po 2"));
        // After the order window is requested, the customer grid still shows the same single row.
        QCOMPARE(gridColumn(&dialog), QStringList{"C002"});
    }

    // The filter "none" matches nothing, so neither grid has a row. Every action must then warn on
    // the dialog's MessageLabel and request no order window. The last check also confirms that no
    // message box was shown.
    void newOrderWithoutARowOpensNothing()
    {
        TOrdersDialog orders(agent, services.get(), nullptr, user);
        component<QLineEdit>(&orders, "CustomerIdEdit")->setText(QStringLiteral("none"));
        orders.search();
        orders.NuovoOrdineClick();
        // Both actions leave the same warning, so the label's final text proves the detail action
        // also refused.
        orders.DetailActionExecute();
        QCOMPARE(messageText(&orders), QStringLiteral("Avvertenza.\nNessun ordine selezionato."));

        // Unlike the customer test above, this one uses the dialog's new-order mode.
        TCustomerDialog customers(agent, services.get(), nullptr, CustomerNewOrderMode);
        component<QLineEdit>(&customers, "CustomerIdEdit")->setText(QStringLiteral("none"));
        customers.search();
        customers.NuovoOrdineClick();
        QCOMPARE(messageText(&customers), QStringLiteral("Avvertenza.\nNessun cliente selezionato."));

        QVERIFY(services->orderForms.isEmpty());
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

private:
    // Declared before services and destroyed after them. It owns the folder holding the database
    // file that the services use.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
};

QTEST_MAIN(TestOrderOpeners)
#include "tst_orderopeners.moc"
