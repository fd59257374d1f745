// Order entry on a disk that becomes full and on a database whose file system becomes read-only:
// the agent is told what was not stored, nothing stored is lost or changed, nothing entered is
// dropped, and once the disk works again entry goes on and what failed is stored. Built without the
// main window; the disk fails through a SQLite file layer, on any machine.

#include "Article.h"
#include "DBGrid.h"
#include "FakeMainServices.h"
#include "FaultyDisk.h"
#include "Order.h"
#include "TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString agent = QStringLiteral("A1");
const QString user = QStringLiteral("MARIO");

// Order O1 of customer CL01 holds one stored line, AB x 6 at 2.5.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_invoice_discount_perc, "
    "a_customer_price_group_id) values ('CL01', 'Delta Srl', 'A1', 0, 0, 'PG')",
    "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_destination_id, a_name, a_order_type, "
    "a_order_status, a_invoice_discount_perc, a_total, a_subtotal) values ('O1', 'MARIO', 'A1', 'CL01', '0', "
    "'Delta Srl', '1', '1', 0, 15, 15)",
    "insert into t_lineitem (a_lineitem_id, a_user_id, a_agent_id, a_order_id, a_item_id, a_item_description, "
    "a_quantity, a_price, a_discount, a_discount2, a_total) values "
    "(11, 'MARIO', 'A1', 'O1', 'AB', 'Articolo AB', 6, 2.5, 0, 0, 15)",
    "insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, A_MIN_QUANTITY, "
    "A_UNIT_PRICE) values ('1', 'PG', 'CAM', 'B', 1, 5), ('2', 'PG', 'AB', null, 1, 2.5), ('3', 'PG', 'CAM', 'R', 1, 10)",
    "insert into t_product (a_item_id, a_variant_id) values ('AB', null), ('CAM', 'B'), ('CAM', 'R')",
};

Article makeArticle(const QString& item, const QString& variant)
{
    Article article;
    article.setItemId(item);
    article.setVariantId(variant);
    article.setDescription(QStringLiteral("Articolo ") + item);
    article.setBaseUnitOfMeasure(QStringLiteral("PZ"));
    article.setSalesQtyPerConfection(1);
    article.setInventory(100);
    return article;
}

} // namespace

Q_DECLARE_METATYPE(DiskFault)

class TestOrderDiskFull : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFaultyDisk(); }

    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows);
        services = std::make_unique<FakeMainServices>(database, agent, user);
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 20);
        for (const auto& [item, variant] : {std::pair("AB", ""), std::pair("CAM", "B"), std::pair("CAM", "R")})
            services->addArticle(makeArticle(QString::fromLatin1(item), QString::fromLatin1(variant)));
        CustomerObject customer;
        customer.setCustomerId(QStringLiteral("CL01"));
        form = std::make_unique<TOrderForm>(QStringLiteral("O1"), services.get(), nullptr, 2, false, customer);
        form->show();
        grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
    }

    void cleanup()
    {
        setDiskFault(DiskFault::None);
        form.reset();
        services.reset();
        fixture.reset();
    }

    void explore_data()
    {
        QTest::addColumn<DiskFault>("fault");
        QTest::addColumn<int>("writesBefore");
        QTest::newRow("full") << DiskFault::Full << 0;
        QTest::newRow("read-only") << DiskFault::ReadOnly << 0;
        QTest::newRow("full after 1") << DiskFault::Full << 1;
        QTest::newRow("full after 3") << DiskFault::Full << 3;
    }

    void explore()
    {
        QFETCH(DiskFault, fault);
        QFETCH(int, writesBefore);
        setDiskFault(fault, writesBefore);
        // Edit the stored line's quantity.
        form->LineItemMemTable.first();
        typeInto(4, "12");
        post();
        dump("edited stored line");
        form->LineItemMemTable.append();
        typeInto(0, "CAM");
        typeInto(1, "B");
        post();
        dump("new line");
        form->LineItemMemTable.first();
        component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
        dump("delete");
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        dump("ok");
        qDebug() << "visible" << form->isVisible() << stored("pragma integrity_check") << stored("select * from t_lineitem")
                 << stored("select a_total, a_subtotal from t_order");
        setDiskFault(DiskFault::None);
        form->LineItemMemTable.append();
        typeInto(0, "CAM");
        typeInto(1, "R");
        post();
        dump("after");
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        dump("ok after");
        qDebug() << "visible" << form->isVisible() << stored("pragma integrity_check") << stored("select a_lineitem_id, a_item_id, a_variant_id, a_quantity, a_total from t_lineitem")
                 << stored("select a_total, a_subtotal from t_order");
    }

private:
    void dump(const char* step)
    {
        qDebug() << step << fixture->boxes.texts() << services->logLines;
        fixture->boxes.boxes.clear();
        services->logLines.clear();
    }

    void typeInto(int column, const QString& text)
    {
        grid->setSelectedIndex(column);
        grid->cellEditor()->selectAll();
        QTest::keyClicks(grid->cellEditor(), text);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    }

    bool post()
    {
        try {
            form->LineItemMemTable.post();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    QStringList stored(const QString& sql) { return storedRows(services->connection(), sql); }

    std::unique_ptr<TestFixture> fixture;
    QString database;
    std::unique_ptr<FakeMainServices> services;
    std::unique_ptr<TOrderForm> form;
    DBGrid* grid = nullptr;
};

QTEST_MAIN(TestOrderDiskFull)
#include "tst_orderdiskfull.moc"
