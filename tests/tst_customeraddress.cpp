// The delivery-address choice: the customer's delivery addresses with its own address as "0", the
// chosen row copied into the caller's object, sorting by title, and a failing query that reaches the
// program's error box without leaving a half-filled list.

#include "Application.h"
#include "CustomerAddress.h"
#include "DataSetGrid.h"
#include "Dataobjects.h"
#include "Main.h"
#include "TestSupport.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using ChoiceAction = std::function<void(TCustomerAddress*)>;

// C002 has two delivery addresses with the same name, inserted D2 first; C001 has only the row
// that repeats its own address.
const QStringList addressRows = {
    "insert into t_customer (a_customer_id, a_name, a_address, a_postal_code, a_city, a_country_code, a_agent_id, "
    "a_blocked) values ('C001', 'Alfa', 'Via Roma 1', '00100', 'Roma', 'IT', 'A1', 0)",
    "insert into t_customer (a_customer_id, a_name, a_address, a_postal_code, a_city, a_country_code, a_agent_id, "
    "a_blocked) values ('C002', 'Beta', 'Via Po 2', '10100', 'Torino', 'IT', 'A1', 0)",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city, a_postal_code, "
    "a_country) values ('D2', 'C002', 'Beta Negozio', 'Via Asti 5', 'Asti', '14100', 'IT')",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city, a_postal_code, "
    "a_country) values ('D1', 'C002', 'Beta Negozio', 'Via Zara 9', 'Alba', '12051', 'CH')",
    // The customer's own address repeated field by field, id "0" included, is listed once.
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city, a_postal_code, "
    "a_country) values ('0', 'C001', 'Alfa', 'Via Roma 1', 'Roma', '00100', 'IT')",
};

// Sentinel values that must survive whenever no row is chosen.
CustomerAddressObject untouchedAddress()
{
    CustomerAddressObject address;
    address.setCustomerId(QStringLiteral("old"));
    address.setShippingAddressId(QStringLiteral("9"));
    return address;
}

} // namespace

Q_DECLARE_METATYPE(ChoiceAction)

class TestCustomerAddress : public QObject {
    Q_OBJECT

private slots:
    // Every row gets a fresh database and main form, with the form's connection opened on that
    // file.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("addresses.db"), addressRows);
        form = std::make_unique<TMainForm>();
        openSqlite(form->connection(), database);
    }

    void cleanup()
    {
        // Tears down in the reverse order of init.
        form.reset();
        fixture.reset();
    }

    void listsTheOwnAddressAsZero_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("names");
        // C001's repeated own address is listed once, as "0". C002 lists "0", then D1 and D2
        // although D2 was inserted first. For an unknown customer the list is empty.
        QTest::newRow("without delivery addresses") << "C001" << QStringList{"0"} << QStringList{"Alfa"};
        QTest::newRow("two delivery addresses") << "C002" << QStringList{"0", "D1", "D2"}
                                                << QStringList{"Beta", "Beta Negozio", "Beta Negozio"};
        QTest::newRow("unknown customer") << "C999" << QStringList{} << QStringList{};
    }
    void listsTheOwnAddressAsZero()
    {
        QFETCH(QString, customerId);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, names);
        TCustomerAddress dialog(customerId, form.get());
        // buildAndOpenQuery gives 1 when the list is empty and 0 otherwise.
        QCOMPARE(dialog.buildAndOpenQuery(), ids.isEmpty() ? 1 : 0);
        // Column 0 holds the ids and column 1 the names.
        QCOMPARE(gridColumn(&dialog), ids);
        QCOMPARE(gridColumn(&dialog, 1), names);
    }

    void titleClickSortsByNameThenAddress()
    {
        TCustomerAddress dialog(QStringLiteral("C002"), form.get());
        dialog.buildAndOpenQuery();
        // By city the order is Alba (D1), Asti (D2), Torino (0).
        dialog.rGridTitleClick(QStringLiteral("A_CITY"));
        QCOMPARE(gridColumn(&dialog), QStringList({"D1", "D2", "0"}));
        // Sorting by name also sorts by address: Beta (0) first, then the two "Beta Negozio" rows
        // by address, Via Asti 5 (D2) before Via Zara 9 (D1).
        dialog.rGridTitleClick(QStringLiteral("A_NAME"));
        QCOMPARE(dialog.getOrderBy(), QStringLiteral("A_NAME, A_ADDRESS"));
        QCOMPARE(gridColumn(&dialog), QStringList({"0", "D2", "D1"}));
    }

    // Every text is whole and the list does not scroll sideways; names too long for the window widen it
    // (up to the screen's width).
    void textsAreWholeWithoutScrolling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("widened");
        // The long name is the phrase repeated four times, far wider than the usual window.
        QTest::newRow("usual texts") << "Ferramenta Elisa Guerra S.n.c." << false;
        QTest::newRow("a long name") << QStringLiteral("Ferramenta Elisa Guerra e Figli ").repeated(4) << true;
    }
    void textsAreWholeWithoutScrolling()
    {
        QFETCH(QString, name);
        QFETCH(bool, widened);
        const QString insert = QStringLiteral(
            "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city, "
            "a_postal_code, a_country) values ('%1', 'C001', '%2', 'Via Giuseppe Garibaldi 123', '%3', '40121', 'IT')");
        // Two more addresses for C001, plus its own address, give the three rows checked below.
        executeOn(form->connection(), {insert.arg("D1", name, "Bologna"), insert.arg("D2", name, "San Lazzaro di Savena")});
        TCustomerAddress dialog(QStringLiteral("C001"), form.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* grid = component<DataSetGrid>(&dialog, "rGrid");
        QCOMPARE(grid->model()->rowCount(), 3);
        // Only a window as wide as the screen may scroll.
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible()
                    || dialog.frameGeometry().width() >= dialog.screen()->availableGeometry().width());
        const QFontMetrics metrics(grid->font());
        // Every cell of every column must fit its column under the grid's font.
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString text = grid->model()->index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) < grid->columnWidth(column), qPrintable(text));
            }
        QCOMPARE(dialog.width() > 748, widened);
    }

    void selectShippingAddressCopiesTheChosenRow_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<ChoiceAction>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("chosenId");
        // OK gives 1; Cancel, the close button, and OK on an empty list give 2. The chosen id is
        // only checked when the result is 1; the first row is the own address "0".
        QTest::newRow("OK on the first row") << "C002" << ChoiceAction([](TCustomerAddress* dialog) { press(dialog, "OkBitBtn"); })
                                             << 1 << "0";
        QTest::newRow("OK on a delivery address") << "C002" << ChoiceAction([](TCustomerAddress* dialog) {
            selectGridRow(dialog, 1);
            press(dialog, "OkBitBtn");
        }) << 1 << "D1";
        QTest::newRow("Cancel") << "C002" << ChoiceAction([](TCustomerAddress* dialog) {
            selectGridRow(dialog, 1);
            press(dialog, "CancelBitBtn");
        }) << 2 << "";
        QTest::newRow("close button") << "C002" << ChoiceAction([](TCustomerAddress* dialog) { dialog->close(); }) << 2 << "";
        // A double click on a row must not accept the dialog: it must still be visible afterwards.
        QTest::newRow("double click does nothing") << "C002" << ChoiceAction([](TCustomerAddress* dialog) {
            auto* grid = component<DataSetGrid>(dialog, "rGrid");
            const QPoint centre = grid->visualRect(grid->model()->index(2, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QVERIFY(dialog->isVisible());
            press(dialog, "CancelBitBtn");
        }) << 2 << "";
        QTest::newRow("OK on an empty list") << "C999" << ChoiceAction([](TCustomerAddress* dialog) { press(dialog, "OkBitBtn"); })
                                             << 2 << "";
    }
    void selectShippingAddressCopiesTheChosenRow()
    {
        QFETCH(QString, customerId);
        QFETCH(ChoiceAction, action);
        QFETCH(int, result);
        QFETCH(QString, chosenId);
        bool notMaximised = false;
        // The callback runs once the modal dialog appears. The short wait lets the window settle
        // before the maximised state is read. A dialog the action left open is ended with
        // done(-1), so the modal loop cannot hang the test.
        whenModalShown([&notMaximised, action](QWidget* modal) {
            auto* dialog = qobject_cast<TCustomerAddress*>(modal);
            QVERIFY(dialog);
            QTest::qWait(20);
            notMaximised = !dialog->isMaximized();
            action(dialog);
            if (dialog->isVisible())
                dialog->done(-1);
        });
        CustomerAddressObject address = untouchedAddress();
        // selectShippingAddress returns the result of the modal dialog.
        QCOMPARE(selectShippingAddress(address, customerId, form.get()), result);
        QVERIFY(notMaximised);
        // Unless OK chose a row, the caller's object must keep its sentinel values.
        if (result != 1) {
            QCOMPARE(address.getCustomerId(), QStringLiteral("old"));
            QCOMPARE(address.getShippingAddressId(), QStringLiteral("9"));
            return;
        }
        QCOMPARE(address.getCustomerId(), customerId);
        QCOMPARE(address.getShippingAddressId(), chosenId);
        if (chosenId == u"D1") {
            QCOMPARE(address.getName(), QStringLiteral("Beta Negozio"));
            QCOMPARE(address.getAddress(), QStringLiteral("Via Zara 9"));
            QCOMPARE(address.getPostalCode(), QStringLiteral("12051"));
            QCOMPARE(address.getCity(), QStringLiteral("Alba"));
            QCOMPARE(address.getCountry(), QStringLiteral("CH"));
        } else {
            // The customer's own address: its country code comes as the country.
            QCOMPARE(address.getName(), QStringLiteral("Beta"));
            QCOMPARE(address.getCity(), QStringLiteral("Torino"));
            QCOMPARE(address.getCountry(), QStringLiteral("IT"));
        }
    }

    void failingQueryReachesTheErrorBoxAndLeavesAnEmptyList()
    {
        // Without the table the address query fails.
        TestFixture::execute(database, {QStringLiteral("drop table t_shipping_address")});
        // The non-empty start value tells an empty list apart from a callback that never ran.
        QStringList rowsShown{"not looked at"};
        whenModalShown([&rowsShown](QWidget* modal) {
            rowsShown = gridColumn(modal);
            press(modal, "OkBitBtn");
        });
        CustomerAddressObject address = untouchedAddress();
        // OK on the empty list gives 2, as in the "OK on an empty list" row.
        QCOMPARE(selectShippingAddress(address, QStringLiteral("C002"), form.get()), 2);
        QCOMPARE(rowsShown, QStringList());
        QCOMPARE(address.getShippingAddressId(), QStringLiteral("9"));
        // Exactly one error box, whose text names the missing table.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Error);
        QVERIFY2(fixture->boxes.boxes.first().text.contains(QStringLiteral("t_shipping_address")),
                 qPrintable(fixture->boxes.boxes.first().text));
    }

private:
    std::unique_ptr<TestFixture> fixture;
    // Created after the fixture and destroyed before it.
    std::unique_ptr<TMainForm> form;
    QString database;
};

// The program's own application object, whose handler shows an exception that leaves an event in an
// error box.
int main(int argc, char** argv)
{
    // Application is used in place of QTEST_MAIN's plain application object.
    Application app(argc, argv);
    TestCustomerAddress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_customeraddress.moc"
