// Order entry on a disk that becomes full and on a database whose file system becomes read-only: the
// agent is told what was not stored, nothing stored is lost or changed, nothing entered is dropped, and
// once the disk works again entry goes on and what failed is stored as well. Built without the main
// window; the disk fails through a SQLite file layer, so the test runs alike on any machine.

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
const QString orderId = QStringLiteral("O1");
constexpr int quantityColumn = 4;

// Order O1, a cart of customer CL01, holds one stored line: AB x 6 at 2.5. CAM B costs 5, CAM R 10.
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
    "A_UNIT_PRICE) values ('1', 'PG', 'AB', null, 1, 2.5), ('2', 'PG', 'CAM', 'B', 1, 5), "
    "('3', 'PG', 'CAM', 'R', 1, 10)",
    "insert into t_product (a_item_id, a_variant_id) values ('AB', null), ('CAM', 'B'), ('CAM', 'R')",
};

const QStringList storedBefore = {"11|AB||6|15"};
const QStringList headerBefore = {"-|1|15|15"};

Article makeArticle(const char* item, const char* variant)
{
    Article article;
    article.setItemId(QString::fromLatin1(item));
    article.setVariantId(QString::fromLatin1(variant));
    article.setDescription(QStringLiteral("Articolo ") + article.getItemId());
    article.setBaseUnitOfMeasure(QStringLiteral("PZ"));
    article.setSalesQtyPerConfection(1);
    article.setInventory(100);
    return article;
}

// What SQLite reports, through Qt, when the first write of a statement fails.
QString reasonOf(DiskFault fault)
{
    return fault == DiskFault::Full ? QStringLiteral("database or disk is full Unable to fetch row")
                                    : QStringLiteral("unable to open database file Unable to fetch row");
}

QString lineNotStored(const QString& item)
{
    return QStringLiteral("La riga dell'articolo ") + item + QStringLiteral(" non e' stata salvata.");
}

const QString totalsNotStored = QStringLiteral("Errore nel ricalcolo dell' ordine:\n");
const QString lineNotDeleted = QStringLiteral("La riga dell'articolo AB non e' stata cancellata.");

// The writes of entry other than the lines.
enum class Write { Confirmation, Request, Deletion };

} // namespace

Q_DECLARE_METATYPE(Write)

class TestOrderDiskFull : public QObject {
    Q_OBJECT

private slots:
    // Every connection below is opened on the failing disk.
    void initTestCase() { installFaultyDisk(); }

    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows);
        services = std::make_unique<FakeMainServices>(database, agent, user);
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 20);
        for (const auto& [item, variant] : {std::pair("AB", ""), std::pair("CAM", "B"), std::pair("CAM", "R")})
            services->addArticle(makeArticle(item, variant));
        open(orderId);
    }

    void cleanup()
    {
        setDiskFault(DiskFault::None);
        form.reset();
        services.reset();
        fixture.reset();
    }

    void entryGoesOnOnceTheDiskWorks_data() { faults(); }

    // A changed line, a new line, a deletion and OK while the disk fails; then a new line and OK once it
    // works again.
    void entryGoesOnOnceTheDiskWorks()
    {
        QFETCH(DiskFault, fault);
        const QString reason = u'\n' + reasonOf(fault);
        setDiskFault(fault);
        form->LineItemMemTable.first();
        typeInto(quantityColumn, QStringLiteral("12"));
        QVERIFY(post());
        QCOMPARE(takeBoxes(), QStringList({lineNotStored("AB") + reason, totalsNotStored + reasonOf(fault)}));
        form->LineItemMemTable.append();
        typeInto(0, QStringLiteral("CAM"));
        typeInto(1, QStringLiteral("B"));
        QVERIFY(post());
        QCOMPARE(takeBoxes(), QStringList({lineNotStored("CAM") + reason, totalsNotStored + reasonOf(fault)}));
        form->LineItemMemTable.first();
        component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
        QCOMPARE(takeBoxes(), QStringList({lineNotDeleted + reason}));
        setComment(QStringLiteral("consegna lunedi"));
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        QCOMPARE(takeBoxes(), QStringList({lineNotStored("AB") + reason, lineNotStored("CAM") + reason}));
        QVERIFY(form->isVisible());

        const QString logged = u' ' + reasonOf(fault);
        QCOMPARE(services->logLines,
                 QStringList({"TOrderForm::saveLineItem " + lineNotStored("AB") + logged,
                              "TOrderForm::saveLineItem " + lineNotStored("CAM") + logged,
                              "TOrderForm::deleteLineItem " + lineNotDeleted + logged,
                              "TOrderForm::saveLineItem " + lineNotStored("AB") + logged,
                              "TOrderForm::saveLineItem " + lineNotStored("CAM") + logged}));
        QCOMPARE(integrity(), QStringList({"ok"}));
        QCOMPARE(storedLines(), storedBefore);
        QCOMPARE(storedHeader(), headerBefore);
        QCOMPARE(windowLines(), QStringList({"AB||12|30", "CAM|B|1|5"}));

        // Down on the new line posts it, which stores the failed lines too, and appends the next line.
        setDiskFault(DiskFault::None);
        form->LineItemMemTable.append();
        typeInto(0, QStringLiteral("CAM"));
        typeInto(1, QStringLiteral("R"));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(takeBoxes(), QStringList());
        QCOMPARE(storedLines(), QStringList({"11|AB||12|30", "21|CAM|B|1|5", "22|CAM|R|1|10"}));
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 4);
        QCOMPARE(form->LineItemMemTable.recNo(), 3);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_ITEM_ID")), QStringLiteral("CAM"));
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(windowLines(), QStringList({"AB||12|30", "CAM|B|1|5", "CAM|R|1|10"}));
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        QCOMPARE(takeBoxes(), QStringList());
        QCOMPARE(form->result(), 1);
        QVERIFY(!form->isVisible());
        QCOMPARE(integrity(), QStringList({"ok"}));
        QCOMPARE(storedHeader(), QStringList({"consegna lunedi|1|45|45"}));
    }

    // Cancel stores the posted lines whose store failed; when it still cannot, the agent is told which
    // are lost, and the window closes all the same.
    void cancelStoresWhatFailed_data()
    {
        QTest::addColumn<bool>("diskWorksAgain");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("header");
        const QString reason = u'\n' + reasonOf(DiskFault::Full);
        QTest::newRow("disk works again") << true << QStringList() << QStringList({"11|AB||12|30", "21|CAM|B|1|5"})
                                          << QStringList({"-|1|35|35"});
        QTest::newRow("disk still full")
            << false
            << QStringList({lineNotStored("AB") + reason, lineNotStored("CAM") + reason,
                            totalsNotStored + reasonOf(DiskFault::Full)})
            << storedBefore << headerBefore;
    }
    void cancelStoresWhatFailed()
    {
        QFETCH(bool, diskWorksAgain);
        setDiskFault(DiskFault::Full);
        form->LineItemMemTable.first();
        typeInto(quantityColumn, QStringLiteral("12"));
        form->LineItemMemTable.append();
        typeInto(0, QStringLiteral("CAM"));
        typeInto(1, QStringLiteral("B"));
        QVERIFY(post());
        // A line being entered is dropped by Cancel, as always.
        form->LineItemMemTable.append();
        typeInto(0, QStringLiteral("CAM"));
        fixture->boxes.boxes.clear();
        if (diskWorksAgain)
            setDiskFault(DiskFault::None);
        component<QPushButton>(form.get(), "CancelBitBtn")->click();
        QTEST(takeBoxes(), "boxes");
        QCOMPARE(form->result(), 2);
        QVERIFY(!form->isVisible());
        setDiskFault(DiskFault::None);
        QCOMPARE(integrity(), QStringList({"ok"}));
        QTEST(storedLines(), "lines");
        QTEST(storedHeader(), "header");
    }

    // A line is stored with its totals or not at all: when the totals cannot be stored, the line is not
    // either, and Cancel stores both once they can be, so that the stored order never keeps totals other
    // than those of its lines.
    void cancelStoresALineWhoseTotalsFailed()
    {
        executeOn(services->connection(),
                  {"create trigger refuse before update on t_order begin select raise(abort, 'locked'); end"});
        form->LineItemMemTable.first();
        typeInto(quantityColumn, QStringLiteral("12"));
        QVERIFY(post());
        QCOMPARE(takeBoxes(), QStringList({lineNotStored("AB") + "\nlocked Unable to fetch row",
                                           totalsNotStored + "locked Unable to fetch row"}));
        QCOMPARE(storedLines(), storedBefore);
        QCOMPARE(storedHeader(), headerBefore);
        executeOn(services->connection(), {"drop trigger refuse"});
        component<QPushButton>(form.get(), "CancelBitBtn")->click();
        QCOMPARE(takeBoxes(), QStringList());
        QCOMPARE(storedLines(), QStringList({"11|AB||12|30"}));
        QCOMPARE(storedHeader(), QStringList({"-|1|30|30"}));
    }

    void storeFailingAtAnyWrite_data() { faults(); }

    // The disk fails at each write of a line's store and of the recalculation of the totals in turn:
    // the database stays sound, holds the line as typed exactly when the agent was not told otherwise,
    // and its totals are those of its lines whenever their recalculation was not reported as failed.
    void storeFailingAtAnyWrite()
    {
        QFETCH(DiskFault, fault);
        QString lastStored = QStringLiteral("6");
        QString typed;
        for (int writes = 0;; ++writes) {
            QVERIFY2(writes < 100, "the store never succeeded");
            typed = QString::number(100 + writes);
            setDiskFault(fault, writes);
            form->LineItemMemTable.first();
            typeInto(quantityColumn, typed);
            post();
            setDiskFault(DiskFault::None);
            const QStringList boxes = takeBoxes();
            QCOMPARE(integrity(), QStringList({"ok"}));
            const bool lineFailed = !boxes.filter(lineNotStored("AB")).isEmpty();
            if (!lineFailed)
                lastStored = typed;
            QCOMPARE(stored("select a_quantity from t_lineitem"), QStringList({lastStored}));
            if (boxes.filter(totalsNotStored).isEmpty())
                QCOMPARE(stored("select a_total from t_order"), stored("select a_total from t_lineitem"));
            if (boxes.isEmpty())
                break;
        }
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(stored("select a_quantity, a_total from t_lineitem"),
                 QStringList({typed + u'|' + QString::number(typed.toDouble() * 2.5)}));
        QCOMPARE(stored("select a_total from t_order"), stored("select a_total from t_lineitem"));
    }

    // The confirmation, the request for an unavailable article and a deletion: told and not done while
    // the disk fails, done once it works again.
    void otherWrites_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<DiskFault>("fault");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("windowAfter");
        for (const auto& [fault, name] : {std::pair(DiskFault::Full, "full"), std::pair(DiskFault::ReadOnly, "read-only")}) {
            const QString reason = u'\n' + reasonOf(fault);
            QTest::addRow("confirmation, %s", name)
                << Write::Confirmation << fault
                << QStringList({"L'intestazione dell'ordine O1 non e' stata salvata." + reason,
                                "L'ordine non e' stato confermato. Prego riaprire il carrello e riconfermarlo."})
                << "2|bonifico" << "closed";
            QTest::addRow("request, %s", name)
                << Write::Request << fault
                << QStringList({"Errore durante l'inserimento di una notifica articolo non disponibile." + reason})
                << "AB|6" << "";
            QTest::addRow("deletion, %s", name)
                << Write::Deletion << fault << QStringList({lineNotDeleted + reason}) << "0|0" << "0";
        }
    }
    void otherWrites()
    {
        QFETCH(Write, write);
        QFETCH(DiskFault, fault);
        services->ledgerComment = QStringLiteral("bonifico");
        const QString storedBeforeWrite = storedState(write);
        const QString windowBefore = windowState(write);
        setDiskFault(fault);
        perform(write);
        QTEST(takeBoxes(), "boxes");
        QCOMPARE(windowState(write), windowBefore);
        QCOMPARE(integrity(), QStringList({"ok"}));
        QCOMPARE(storedState(write), storedBeforeWrite);

        setDiskFault(DiskFault::None);
        perform(write);
        QCOMPARE(takeBoxes(), QStringList());
        QTEST(storedState(write), "storedAfter");
        QTEST(windowState(write), "windowAfter");
    }

    void newOrderOnAFailingDisk_data() { faults(); }

    // A new order that cannot be created leaves the window locked and nothing stored; once the disk works
    // the next window creates it.
    void newOrderOnAFailingDisk()
    {
        QFETCH(DiskFault, fault);
        form.reset();
        setDiskFault(fault);
        open(QString());
        QCOMPARE(takeBoxes(), QStringList({"Ordine non trovato.",
                                           "Errore durante il caricamento di un ordine. Prego chiudere la finestra."}));
        QVERIFY(form->isReadOnly());
        QCOMPARE(services->logLines, QStringList({"TOrderForm::createNewOrder Errore durante la creazione di un "
                                                  "nuovo ordine."
                                                  + reasonOf(fault)}));
        QCOMPARE(integrity(), QStringList({"ok"}));
        QCOMPARE(stored("select a_order_id from t_order"), QStringList({orderId}));

        setDiskFault(DiskFault::None);
        open(QString());
        QVERIFY(!form->isReadOnly());
        QCOMPARE(stored("select count(*) from t_order"), QStringList({"2"}));
    }

private:
    void faults()
    {
        QTest::addColumn<DiskFault>("fault");
        QTest::newRow("full") << DiskFault::Full;
        QTest::newRow("read-only") << DiskFault::ReadOnly;
    }

    void open(const QString& id)
    {
        CustomerObject customer;
        customer.setCustomerId(QStringLiteral("CL01"));
        form = std::make_unique<TOrderForm>(id, services.get(), nullptr, 2, false, customer);
        form->show();
        grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
    }

    // Types text into a column of the current line and leaves the cell.
    void typeInto(int column, const QString& text)
    {
        grid->setSelectedIndex(column);
        grid->cellEditor()->selectAll();
        QTest::keyClicks(grid->cellEditor(), text);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    }

    // Posts the line as the grid does: a failure that escapes is shown.
    bool post()
    {
        return runReportingErrors([this] { form->LineItemMemTable.post(); });
    }

    void setComment(const QString& comment)
    {
        form->OrderMemTable.edit();
        form->OrderMemTable.fieldByName(QStringLiteral("A_COMMENT")).setValue(comment);
    }

    void perform(Write write)
    {
        switch (write) {
        case Write::Confirmation:
            component<QAction>(form.get(), "ConfirmOrderSpeedButton")->trigger();
            break;
        case Write::Request:
            form->LineItemMemTable.first();
            grid->setSelectedIndex(quantityColumn);
            QTest::keyClick(grid, Qt::Key_F4);
            break;
        case Write::Deletion:
            form->LineItemMemTable.first();
            component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
            break;
        }
    }

    QString storedState(Write write)
    {
        switch (write) {
        case Write::Confirmation:
            return stored("select a_order_type || '|' || coalesce(a_payment_comment, '-') from t_order").join(u',');
        case Write::Request:
            return stored("select a_item_id, a_quantity from t_product_request").join(u',');
        case Write::Deletion:
            return stored("select (select count(*) from t_lineitem), a_total from t_order").join(u',');
        }
        return QString();
    }

    QString windowState(Write write) const
    {
        switch (write) {
        case Write::Confirmation:
            return form->isVisible() ? form->OrderMemTable.asString(QStringLiteral("A_ORDER_TYPE"))
                                     : QStringLiteral("closed");
        case Write::Request:
            return form->LineItemMemTable.asString(QStringLiteral("A_ITEM_ID"));
        case Write::Deletion:
            return QString::number(form->LineItemMemTable.recordCount());
        }
        return QString();
    }

    // The boxes shown since the last call.
    QStringList takeBoxes()
    {
        const QStringList texts = fixture->boxes.texts();
        fixture->boxes.boxes.clear();
        return texts;
    }

    QStringList windowLines() const
    {
        QStringList lines;
        const MemTable& table = form->LineItemMemTable;
        for (int row = 0; row < table.recordCount(); ++row) {
            QStringList values;
            for (const char* name : {"A_ITEM_ID", "A_VARIANT_ID", "A_QUANTITY", "A_TOTAL"})
                values << table.cell(row, static_cast<int>(table.fieldNames().indexOf(QString::fromLatin1(name))))
                              .toString();
            lines << values.join(u'|');
        }
        return lines;
    }

    QStringList stored(const char* sql) { return storedRows(services->connection(), QString::fromLatin1(sql)); }
    QStringList integrity() { return stored("pragma integrity_check"); }
    QStringList storedLines()
    {
        return stored("select a_lineitem_id, a_item_id, coalesce(a_variant_id, ''), a_quantity, a_total from "
                      "t_lineitem order by a_lineitem_id");
    }
    QStringList storedHeader()
    {
        return stored("select coalesce(a_comment, '-'), a_order_type, a_subtotal, a_total from t_order");
    }

    std::unique_ptr<TestFixture> fixture;
    QString database;
    std::unique_ptr<FakeMainServices> services;
    std::unique_ptr<TOrderForm> form;
    DBGrid* grid = nullptr;
};

QTEST_MAIN(TestOrderDiskFull)
#include "tst_orderdiskfull.moc"
