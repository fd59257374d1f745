// The order window: creating a new order, opening a stored one, storing lines and the header with
// their values bound by database kind, closing with OK and Cancel, and what the agent is told when
// something could not be stored. Built without the main window: a stand-in for its services.

#include "DBEdit.h"
#include "DBGrid.h"
#include "FakeMainServices.h"
#include "Order.h"
#include "Article.h"
#include "PlatformError.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Agent and user ids the services are built with; order and line ids are drawn per user, and every
// new header and line is expected to carry both.
const QString agent = QStringLiteral("A1");
const QString user = QStringLiteral("MARIO");

// C001 without invoice discount, C002 with 5 %; O1 holds three lines of MARIO (one without variant
// and receipt date), no comments and no status; O2 is confirmed and has a line whose id 1 a new line
// of MARIO would draw first.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_address, a_city, a_postal_code, a_country_code, a_phone, "
    "a_fax, a_payment_method_id, a_payment_term_id, a_email, a_agent_id, a_blocked, a_invoice_discount_perc) values "
    "('C001', 'Delta Srl', 'Via Roma 1', 'Milano', '20100', 'IT', '02 123456', '02 654321', 'RB', '30GG', "
    "'info@delta.it', 'A1', 0, 0), "
    "('C002', 'Alfa Spa', 'Via Po 2', 'Torino', '10100', 'IT', '011 111', '', 'BB', '60GG', '', 'A1', 0, 5)",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city) values "
    "('D1', 'C001', 'Delta magazzino', 'Via Torino 3', 'Monza')",
    "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_destination_id, a_name, a_address, "
    "a_city, a_order_type, a_order_status, a_comment, a_payment_comment, a_invoice_discount_perc, a_total, "
    "a_subtotal, a_creation_date) values "
    "('O1', 'MARIO', 'A1', 'C001', '0', 'Delta Srl', 'Via Roma 1', 'Milano', '1', null, null, null, 0, 0, 0, "
    "'2026-03-01 10:00:00'), "
    "('O2', 'MARIO', 'A1', 'C002', '0', 'Alfa Spa', 'Via Po 2', 'Torino', '2', '1', 'urgente', null, 5, 0, 0, "
    "'2026-03-02 10:00:00')",
    "insert into t_lineitem (a_lineitem_id, a_user_id, a_agent_id, a_order_id, a_item_id, a_variant_id, "
    "a_item_description, a_quantity, a_price, a_discount, a_discount2, a_total, a_discontinued, a_sold_out, "
    "a_expected_receipt_date) values "
    "(11, 'MARIO', 'A1', 'O1', 'ART1', 'V1', 'Camicia', 2, 10, 10, 5, 17.1, 1, 0, '2026-04-15'), "
    "(12, 'MARIO', 'A1', 'O1', 'ART2', null, 'Cravatta', 1, 20, 0, 0, 20, 0, 0, null), "
    "(13, 'MARIO', 'A1', 'O1', 'ART3', 'V2', 'Giacca', 3, 100, 0, 0, 300, 0, 1, null), "
    "(1, 'MARIO', 'A1', 'O2', 'ART9', 'V9', 'Cappello', 4, 5, 0, 0, 20, 0, 0, null)",
};

// The warning every failed load or creation is expected to end with; several tests compare the
// last box against it.
const QString loadError = QStringLiteral("Errore durante il caricamento di un ordine. Prego chiudere la finestra.");

// Builds the id a new order is expected to get: the current two-digit year, then the user id, then
// the number padded to four digits with zeros. For example, 7 yields the year, the user and
// "0007".
QString thisYearsId(int number)
{
    return QDate::currentDate().toString(QStringLiteral("yy")) + user + QStringLiteral("%1").arg(number, 4, 10, QChar(u'0'));
}

} // namespace

// Drives the order window over a fresh SQLite database for each test and checks three things: what
// it stores, what it shows, and which message boxes and log lines it produces. Each test opens the
// window through open() and reads the database back through stored().
class TestOrder : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new fixture per test, so triggers, sequences and boxes left by one test never reach
        // the next.
        fixture = std::make_unique<TestFixture>();
        // The fixture rows are inserted in list order, so customers and orders exist before the
        // lines that refer to them.
        database = fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows);
        // The services carry the sequences, the failing sequence names, the log and the exported
        // ids that the tests inspect, all over the same database connection.
        services = std::make_unique<FakeMainServices>(database, agent, user);
        // The articles the lines below are typed with: a posted line needs one.
        for (const char* item : {"ART5", "ART6", "ART7"}) {
            Article article;
            article.setItemId(QString::fromLatin1(item));
            article.setDescription(QStringLiteral("Articolo ") + QString::fromLatin1(item));
            // One unit per confection, so a quantity typed for these articles is not rounded up to
            // a pack size.
            article.setSalesQtyPerConfection(1);
            // Only these three articles are known to the window; "NOPE" in
            // failedDeletionKeepsTheChecks fails because it is not among them.
            services->addArticle(article);
        }
    }

    void cleanup()
    {
        // The window goes first because it still uses the services and the fixture's database; the
        // services go before the fixture for the same reason.
        form.reset();
        services.reset();
        fixture.reset();
        // gridTitlesAreWhole switches language, and every expected text in the other tests is
        // Italian, so Italian is restored after each test.
        useLanguage(QStringLiteral("it"));
    }

    // Creation.

    void newOrderGetsTheNextIdAndAHeader_data()
    {
        // The order counter's last value before the window draws; the next number is the counter
        // plus one.
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("destination");
        // Counter 0 draws 1. An empty address keeps the customer's own address, stored as
        // destination "0".
        QTest::newRow("first order, own address") << 0 << "" << thisYearsId(1) << "0";
        // Counter 6 draws 7, and choosing shipping address D1 of C001 stores D1 as the
        // destination.
        QTest::newRow("delivery address") << 6 << "D1" << thisYearsId(7) << "D1";
        // Counter 10006 draws 10007, yet the same id as counter 6 is expected: only four digits of
        // the number make up the tail.
        QTest::newRow("tail repeats from 10000") << 10006 << "" << thisYearsId(7) << "0";
    }
    void newOrderGetsTheNextIdAndAHeader()
    {
        QFETCH(int, counter);
        QFETCH(QString, address);
        QFETCH(QString, expectedId);
        QFETCH(QString, destination);
        // The counter is keyed by table and user, so each user numbers orders apart.
        services->sequences.insert(QStringLiteral("T_ORDER/MARIO"), counter);
        CustomerObject chosen;
        // 0 means the customer, and the shipping address if one is given, were read.
        QCOMPARE(chosen.loadFromDatabase(QStringLiteral("C001"), address, services->connection()), 0);
        // An empty order id makes the window create a new order on show instead of loading one.
        open(QString(), false, chosen);

        QCOMPARE(form->getOrderId(), expectedId);
        // A successful creation shows no message box.
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // The new header is expected to be written at once. It has order type and status 1, the
        // customer's name and address, zero totals, both comments NULL and a creation date. The
        // agent and user come from the services.
        QCOMPARE(stored("select a_order_type, a_order_status, a_customer_id, a_destination_id, a_name, a_address, "
                        "a_total, a_subtotal, a_invoice_discount_total, a_software_version, a_agent_id, a_user_id, "
                        "a_comment is null, a_payment_comment is null, a_creation_date is not null from t_order "
                        "where a_order_id = '" + expectedId + "'"),
                 QStringList({"1|1|C001|" + destination + "|Delta Srl|Via Roma 1|0|0|0|1.0.0|A1|MARIO|1|1|1"}));
        // The in-memory header is loaded from the row just written, so it carries the drawn id.
        QCOMPARE(form->OrderMemTable.asString(QStringLiteral("A_ORDER_ID")), expectedId);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 0);
        // A created order stays editable, unlike one whose creation failed.
        QVERIFY(!form->isReadOnly());
    }

    void takenOrderIdsAreSkipped()
    {
        // Only the id column is filled, which is enough to make ids 1 and 2 collide.
        execute({"insert into t_order (a_order_id) values ('" + thisYearsId(1) + "'), ('" + thisYearsId(2) + "')"});
        open(QString());
        // The counter starts absent. It draws 1 and 2, finds both taken and lands on 3.
        QCOMPARE(form->getOrderId(), thisYearsId(3));
        // The counter keeps the last number drawn, 3, not the last free one, so the next order
        // does not retry the taken ids.
        QCOMPARE(services->sequences.value(QStringLiteral("T_ORDER/MARIO")), 3);
    }

    // A failed creation tells the agent, logs why and locks the window: no line can be stored without an
    // order.
    void failedCreationLocksTheWindow_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<bool>("counterFails");
        QTest::addColumn<QString>("logged");
        QStringList allTaken;
        // One hundred taken ids in a row, so the window finds no free id in its search.
        for (int number = 1; number <= 100; ++number)
            allTaken.append("insert into t_order (a_order_id) values ('" + thisYearsId(number) + "')");
        // The counter itself fails. No log line is checked, so that row's logged text is empty.
        QTest::newRow("no number drawn") << QStringList() << true << QString();
        // The trigger aborts any insert into t_order, and SQLite's abort message "disk full" is
        // expected at the end of the logged error.
        QTest::newRow("insert refused")
            << QStringList({"create trigger refuse before insert on t_order begin select raise(abort, 'disk full'); end"})
            << false << "TOrderForm::createNewOrder Errore durante la creazione di un nuovo ordine.disk full";
        // The log is expected to name the hundredth id as existing, so the search is expected to
        // give up there rather than draw the free 101st.
        QTest::newRow("every id drawn exists") << allTaken << false
                                               << "TOrderForm::createNewOrder Errore durante la creazione di un "
                                                  "nuovo ordine.Esiste gia' un ordine con l'id "
                                                      + thisYearsId(100);
    }
    void failedCreationLocksTheWindow()
    {
        QFETCH(QStringList, setup);
        QFETCH(bool, counterFails);
        QFETCH(QString, logged);
        // An empty setup list executes nothing.
        execute(setup);
        if (counterFails)
            services->failingSequences.append(QStringLiteral("T_ORDER"));
        // Snapshot of the order ids, to prove below that no partial header was left behind.
        const QStringList ordersBefore = stored("select a_order_id from t_order order by 1");
        open(QString());

        // No id was obtained, so the window reports an empty order id.
        QCOMPARE(form->getOrderId(), QString());
        QCOMPARE(fixture->boxes.texts().last(), loadError);
        QCOMPARE(fixture->boxes.boxes.last().caption, QStringLiteral("Caricamento ordine"));
        QCOMPARE(fixture->boxes.boxes.last().icon, MsgIcon::Warning);
        if (!logged.isEmpty())
            QVERIFY2(services->logLines.last().startsWith(logged), qPrintable(services->logLines.join(u'\n')));
        QCOMPARE(stored("select a_order_id from t_order order by 1"), ordersBefore);
        QVERIFY(form->isReadOnly());
        // Locking reaches the line grid and the delete action too, not only the window's own flag.
        QVERIFY(component<DBGrid>(form.get(), "OrderDBGrid")->isReadOnly());
        QVERIFY(!component<QAction>(form.get(), "deleteRowBitBtn")->isEnabled());
        // Nothing can be stored: not even a line the program adds.
        form->deleteCurrentLine();
        // 0 from saveOrder is expected here: a window without an order stores no header.
        QCOMPARE(form->saveOrder(), 0);
        // A line stored now would carry the empty order id, so zero such rows proves nothing was
        // written.
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = ''"), QStringList({"0"}));
    }

    // Opening.

    void openingCopiesHeaderLinesAndCustomer()
    {
        // O1 has three lines, no comments and no status, and belongs to C001.
        open(QStringLiteral("O1"));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        MemTable& lines = form->LineItemMemTable;
        QCOMPARE(lines.recordCount(), 3);
        QStringList read;
        // The loop walks the in-memory lines in order and joins six fields per line: id, variant
        // or "NULL", receipt date, net price, discontinued flag and sold-out flag.
        for (lines.first(); !lines.eof(); lines.next()) {
            read.append(QStringList({lines.asString(QStringLiteral("A_LINEITEM_ID")),
                                     lines.isNull(QStringLiteral("A_VARIANT_ID")) ? QStringLiteral("NULL")
                                                                                  : lines.asString(QStringLiteral("A_VARIANT_ID")),
                                     lines.fieldByName(QStringLiteral("A_EXPECTED_RECEIPT_DATE")).asDateTime().date().toString(Qt::ISODate),
                                     lines.fieldByName(QStringLiteral("A_CALCULATED_NET_PRICE")).displayText(),
                                     lines.asString(QStringLiteral("A_DISCONTINUED_AS_STRING")),
                                     lines.asString(QStringLiteral("A_SOLD_OUT_AS_STRING"))})
                            .join(u'|'));
        }
        QCOMPARE(read, QStringList({"11|V1|2026-04-15|8.550|si|no", "12|NULL||20.000|no|no", "13|V2||100.000|no|si"}));
        // Stored lines keep their ids: opening draws no line numbers.
        QVERIFY(!services->sequences.contains(QStringLiteral("T_LINEITEM/MARIO")));
        QVERIFY(form->OrderMemTable.isNull(QStringLiteral("A_COMMENT")));
        QVERIFY(form->OrderMemTable.isNull(QStringLiteral("A_ORDER_STATUS")));
        // Phone and e-mail are not columns of t_order, so these fields show the customer loaded
        // with the order.
        QCOMPARE(component<DBEdit>(form.get(), "PhoneDBEdit")->text(), QStringLiteral("02 123456"));
        QCOMPARE(component<DBEdit>(form.get(), "EmailDBEdit")->text(), QStringLiteral("info@delta.it"));
        QCOMPARE(component<DBEdit>(form.get(), "NameDBEdit")->text(), QStringLiteral("Delta Srl"));
        // O1's status is NULL, and that does not count as confirmed.
        QVERIFY(!form->isConfirmed());
        // The invoice discount is 0 on O1 and on its customer, and the percent field stays hidden.
        QVERIFY(component<DBEdit>(form.get(), "OrderDiscountPercentDBEdit")->isHidden());
    }

    void confirmedOrderWithInvoiceDiscount()
    {
        // O2 has status '1' and an invoice discount of 5 %.
        open(QStringLiteral("O2"));
        QVERIFY(form->isConfirmed());
        auto* percent = component<DBEdit>(form.get(), "OrderDiscountPercentDBEdit");
        QVERIFY(!percent->isHidden());
        QVERIFY(!component<DBEdit>(form.get(), "OrderDiscountDBEdit")->isHidden());
        // The percent field shows the stored 5 followed by a percent sign.
        QCOMPARE(percent->text(), QStringLiteral("5%"));
    }

    void orderWithoutHeaderShowsBothBoxesAndLocks()
    {
        // No order has this id.
        open(QStringLiteral("GONE"));
        // A missing header yields two boxes in this order: the not-found notice, then the common
        // load warning.
        QCOMPARE(fixture->boxes.texts(), QStringList({QStringLiteral("Ordine non trovato."), loadError}));
        // The first box belongs to loading the customer data, since the header names the customer.
        QCOMPARE(fixture->boxes.boxes.first().caption, QStringLiteral("Caricamento dati cliente"));
        QVERIFY(form->isReadOnly());
        // No header row is shown.
        QCOMPARE(form->OrderMemTable.rowCountShown(), 0);
    }

    void unreadableHeaderLocksTheWindow()
    {
        // The window is built directly instead of through open(), so its header query can be
        // replaced before show() starts loading. Kind 2 is the database kind, as in the other
        // tests.
        TOrderForm window(QStringLiteral("O1"), services.get(), nullptr, 2, false, CustomerObject());
        // A query on a table that does not exist makes reading the header fail.
        window.OrderADOQuery.setSql(QStringLiteral("select * from no_such_table where a_order_id = :OID"));
        window.show();
        QCOMPARE(fixture->boxes.texts(), QStringList({loadError}));
        // value() on the last index returns an empty string when nothing was logged, and the check
        // then fails instead of crashing.
        QVERIFY(services->logLines.value(services->logLines.size() - 1).startsWith(QStringLiteral("TOrderForm::loadOrder ")));
        QVERIFY(window.isReadOnly());
        // Lines are read by their own query, so all three of O1 still load when the header does
        // not.
        QCOMPARE(window.LineItemMemTable.recordCount(), 3);
    }

    // Lines that cannot be read, in full or one value of one line, are treated as an unreadable header:
    // the agent is told, the log says why, and the window is locked, so nothing is written over what
    // could not be read. The other lines and the customer are shown; an unreadable value is shown empty.
    void unreadableLinesLockTheWindow_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QStringList>("lines");
        // Each row gives a statement that spoils one value, the expected start of the log line,
        // and the expected "id|date|quantity" of each shown line.
        QTest::newRow("receipt date empty")
            << "update t_lineitem set a_expected_receipt_date = '' where a_lineitem_id = 12"
            << "TOrderForm::openOrder O1: 12 A_EXPECTED_RECEIPT_DATE: '' non è una data e ora valida"
            << QStringList({"11|2026-04-15|2", "12||1", "13||3"});
        QTest::newRow("receipt date no date")
            << "update t_lineitem set a_expected_receipt_date = 'n/a' where a_lineitem_id = 11"
            << "TOrderForm::openOrder O1: 11 A_EXPECTED_RECEIPT_DATE: 'n/a' non è una data e ora valida"
            << QStringList({"11||2", "12||1", "13||3"});
        QTest::newRow("quantity beyond six integer digits")
            << "update t_lineitem set a_quantity = 1e308 where a_lineitem_id = 13"
            << "TOrderForm::openOrder O1: 13 A_QUANTITY: '1E308' è troppo grande: il valore massimo è 999999.999"
            << QStringList({"11|2026-04-15|2", "12||1", "13||"});
        // After the rename, the line query itself fails. No lines are shown, and only the log
        // prefix can be checked.
        QTest::newRow("line query fails") << "alter table t_lineitem rename to t_lineitem_old"
                                          << "TOrderForm::openOrder O1: " << QStringList();
    }
    void unreadableLinesLockTheWindow()
    {
        QFETCH(QString, setup);
        QFETCH(QString, logged);
        QFETCH(QStringList, lines);
        execute({setup});
        // Ordered by id, so two snapshots of the lines compare row by row.
        const QString lineRows = QStringLiteral("select * from t_lineitem order by a_lineitem_id");
        const bool linesReadable = !lines.isEmpty();
        // When the table was renamed, this query would fail, so no snapshot is taken.
        const QStringList storedLines = linesReadable ? stored(lineRows) : QStringList();
        open(QStringLiteral("O1"));

        QCOMPARE(fixture->boxes.texts(), QStringList({loadError}));
        QVERIFY2(services->logLines.value(services->logLines.size() - 1).startsWith(logged),
                 qPrintable(services->logLines.join(u'\n')));
        QVERIFY(form->isReadOnly());
        QVERIFY(component<DBGrid>(form.get(), "OrderDBGrid")->isReadOnly());
        MemTable& shown = form->LineItemMemTable;
        QStringList read;
        for (shown.first(); !shown.eof(); shown.next())
            read << QStringList({shown.asString(QStringLiteral("A_LINEITEM_ID")),
                                 shown.fieldByName(QStringLiteral("A_EXPECTED_RECEIPT_DATE")).asDateTime().date().toString(Qt::ISODate),
                                 shown.asString(QStringLiteral("A_QUANTITY"))})
                        .join(u'|');
        QCOMPARE(read, lines);
        QCOMPARE(component<DBEdit>(form.get(), "NameDBEdit")->text(), QStringLiteral("Delta Srl"));
        QCOMPARE(component<DBEdit>(form.get(), "PhoneDBEdit")->text(), QStringLiteral("02 123456"));

        // Closing with OK writes nothing back.
        const QStringList header = stored("select * from t_order where a_order_id = 'O1'");
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        // OK still closes with result 1 on a locked window.
        QCOMPARE(form->result(), 1);
        QCOMPARE(stored("select * from t_order where a_order_id = 'O1'"), header);
        if (linesReadable)
            QCOMPARE(stored(lineRows), storedLines);
    }

    // Lines.

    void newLineGetsIdAndDefaultsAndIsStored()
    {
        open(QStringLiteral("O1"));
        MemTable& lines = form->LineItemMemTable;
        // Appending draws the next line id from the user's line counter, which has no value yet,
        // so the new line gets 1.
        lines.append();
        // Id 1 is already taken by O2's line of the same user, and the window does not detect that
        // on append.
        QCOMPARE(lines.asString(QStringLiteral("A_LINEITEM_ID")), QStringLiteral("1"));
        QCOMPARE(lines.asString(QStringLiteral("A_USER_ID")), user);
        QCOMPARE(lines.asString(QStringLiteral("A_ORDER_ID")), QStringLiteral("O1"));
        QCOMPARE(lines.asString(QStringLiteral("A_AGENT_ID")), agent);
        // A new line starts at quantity 0 and without an article.
        QCOMPARE(lines.asString(QStringLiteral("A_QUANTITY")), QStringLiteral("0"));
        QVERIFY(lines.isNull(QStringLiteral("A_ITEM_ID")));
        QVERIFY(!form->isLineEmpty());
        // Line id 1 is another order's line of the same user: it is not overwritten.
        setLine({{"A_ITEM_ID", "ART5"}, {"A_QUANTITY", 2.0}});
        lines.post();
        QCOMPARE(fixture->boxes.texts(),
                 QStringList({QStringLiteral("La riga dell'articolo ART5 non e' stata salvata.\n"
                                             "Il numero di riga appartiene all'ordine O2")}));
        // O2's line is left as it was.
        QCOMPARE(stored("select a_order_id, a_item_id from t_lineitem where a_lineitem_id = 1"),
                 QStringList({"O2|ART9"}));
        QVERIFY(services->logLines.last().startsWith(QStringLiteral("TOrderForm::saveLineItem La riga")));
        // The line that was not stored stays in the window as a fourth line.
        QCOMPARE(lines.recordCount(), 4);

        // The next line draws id 2, is inserted, and its next post updates it; each stored post tries the
        // line of ART5 again, and tells that it is still not stored.
        const QStringList notStored = fixture->boxes.texts();
        fixture->boxes.boxes.clear();
        // The counter now draws 2, which is free.
        lines.append();
        setLine({{"A_ITEM_ID", "ART6"}, {"A_QUANTITY", 1.0}, {"A_PRICE", 12.5}, {"A_TOTAL", 12.5}});
        lines.post();
        lines.edit();
        setLine({{"A_QUANTITY", 3.0}});
        lines.post();
        QCOMPARE(fixture->boxes.texts(), notStored + notStored);
        QCOMPARE(stored("select a_order_id, a_item_id, a_quantity, a_variant_id is null, a_expected_receipt_date is "
                        "null, a_availability from t_lineitem where a_lineitem_id = 2"),
                 QStringList({"O1|ART6|3|1|1|in riassortimento"}));
        // Each post recomputes the totals in the database and shows them; ART6 has no price, so the
        // quantity typed last prices the line at 0.
        QCOMPARE(stored("select a_subtotal from t_order where a_order_id = 'O1'"), QStringList({"337.1"}));
        // The shown subtotal has three decimals.
        QCOMPARE(component<DBEdit>(form.get(), "SubTotalDBEdit")->text(), QStringLiteral("337.100"));
    }

    void noLineIdNoLine()
    {
        open(QStringLiteral("O1"));
        // From here on, drawing a line id fails.
        services->failingSequences.append(QStringLiteral("T_LINEITEM"));
        // Without an id, the append is aborted by the SilentAbort exception, and no line is added.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, form->LineItemMemTable.append());
        // Still three lines shown.
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 3);
        QCOMPARE(fixture->boxes.texts(), QStringList({QStringLiteral("Errore nel inserire una nuova riga. Prego riprovare.")}));
        // The box only informs; the agent may try again.
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Information);
        QCOMPARE(services->logLines.last(),
                 QStringLiteral("TOrderForm::LineItemADOQueryNewRecord() Errore nel inserire una nuova riga"));
    }

    // SQLite keeps texts in numeric columns as texts; numbers go as numbers, rounded to three decimals.
    void numbersAreStoredAsNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Each row gives the price bound and the expected "value|SQLite type". Whole values are
        // stored as integer, fractions as real.
        QTest::newRow("0") << 0.0 << "0|integer";
        QTest::newRow("2.5") << 2.5 << "2.5|real";
        // 1234.5678 rounded to three decimals is 1234.568.
        QTest::newRow("1234.5678") << 1234.5678 << "1234.568|real";
        QTest::newRow(".25") << 0.25 << "0.25|real";
        QTest::newRow("-3") << -3.0 << "-3|integer";
        // 0.0004 rounds to 0 and is stored as the integer 0.
        QTest::newRow("rounds to 0") << 0.0004 << "0|integer";
    }
    void numbersAreStoredAsNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 100);
        open(QStringLiteral("O1"));
        form->LineItemMemTable.append();
        // The receipt date carries a time, but only the date part is expected in the database.
        setLine({{"A_ITEM_ID", "ART5"}, {"A_PRICE", value}, {"A_EXPECTED_RECEIPT_DATE", QDateTime(QDate(2026, 5, 2), QTime(13, 30))}});
        form->LineItemMemTable.post();
        // The WHERE finds the row by article, since ART5 is on no fixture line.
        QCOMPARE(stored("select a_price, typeof(a_price), a_expected_receipt_date from t_lineitem "
                        "where a_item_id = 'ART5'"),
                 QStringList({expected + "|2026-05-02"}));
    }

    void formatFloatParam_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Each row gives a value and the text expected from formatFloatParam. Whole numbers lose
        // their decimals.
        QTest::newRow("12") << 12.0 << "12";
        QTest::newRow("2.5") << 2.5 << "2.5";
        QTest::newRow("1234.5678") << 1234.5678 << "1234.568";
        // A value below 1 drops the leading zero, so 0.25 becomes ".25".
        QTest::newRow("0.25") << 0.25 << ".25";
        // Zero gives an empty text.
        QTest::newRow("0") << 0.0 << "";
        // -0.0004 rounds to zero, so it also gives an empty text rather than "-0".
        QTest::newRow("rounds to 0") << -0.0004 << "";
        QTest::newRow("-3") << -3.0 << "-3";
    }
    void formatFloatParam()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TOrderForm::formatFloatParam(value), text);
    }

    // Kinds 0 and 1 bind doubles and date values; kind 2 the rounded number and the "yyyy-mm-dd" text.
    // NULL stays NULL on every kind.
    void bindingByDatabaseKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("date");
        const QDateTime when(QDate(2026, 5, 2), QTime(13, 30));
        // Kinds 0 and 1 are expected to bind the value unchanged: the double with all its decimals
        // and the full date and time.
        QTest::newRow("kind 0") << 0 << QVariant(1234.5678) << QVariant(when);
        QTest::newRow("kind 1") << 1 << QVariant(1234.5678) << QVariant(when);
        // Kind 2 binds the number rounded to 1234.568 and the date as text without its time.
        QTest::newRow("kind 2") << 2 << QVariant(1234.568) << QVariant(QStringLiteral("2026-05-02"));
    }
    void bindingByDatabaseKind()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, number);
        QFETCH(QVariant, date);
        // The window is built only for its binding methods. It is never shown, so nothing is
        // loaded.
        TOrderForm window(QStringLiteral("O1"), services.get(), nullptr, kind, false, CustomerObject());
        // A query on the services' connection, only used to hold the bound parameters.
        Query query(&services->connection());
        window.setFloatParam(query, QStringLiteral("n"), 1234.5678);
        // Zero is bound as a double 0.0 on every kind, not as the empty text formatFloatParam
        // gives for 0.
        window.setFloatParam(query, QStringLiteral("zero"), 0.0);
        window.setDateParam(query, QStringLiteral("d"), QDateTime(QDate(2026, 5, 2), QTime(13, 30)), false);
        // An invalid date with the last argument true is bound as NULL on each kind.
        window.setDateParam(query, QStringLiteral("missing"), QDateTime(), true);
        QCOMPARE(query.param(QStringLiteral("n")), number);
        QCOMPARE(query.param(QStringLiteral("zero")).toDouble(), 0.0);
        QCOMPARE(query.param(QStringLiteral("zero")).typeId(), QMetaType::Double);
        QCOMPARE(query.param(QStringLiteral("d")), date);
        QVERIFY(query.param(QStringLiteral("missing")).isNull());
    }

    // A line and the order totals that follow from it are stored together: when the totals cannot be
    // stored, neither is the line (nor its deletion), so that no crash can leave them apart.
    void lineAndTotalsAreStoredTogether_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("post") << false;
        QTest::newRow("deletion") << true;
    }
    void lineAndTotalsAreStoredTogether()
    {
        QFETCH(bool, deleting);
        open(QStringLiteral("O1"));
        // Any change of the subtotal is refused, so storing the totals that follow a line change
        // fails.
        execute({"create trigger refuse before update of a_subtotal on t_order begin select raise(abort, 'no totals'); end"});
        MemTable& lines = form->LineItemMemTable;
        lines.first();
        if (deleting) {
            // Deleting through the action triggers the same storing of totals as a post.
            component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
        } else {
            lines.edit();
            setLine({{"A_QUANTITY", 9.0}, {"A_TOTAL", 90.0}});
            lines.post();
        }
        QVERIFY(boxText(0).startsWith(QStringLiteral("La riga dell'articolo ART1 non e' stata")));
        // The box passes on SQLite's abort message.
        QVERIFY(boxText(0).contains(QStringLiteral("no totals")));
        QCOMPARE(stored("select a_quantity, a_total from t_lineitem where a_lineitem_id = 11"), QStringList({"2|17.1"}));
    }

    // The totals stored with a posted line are only shown after the post, not written a second time.
    void aPostWritesTheTotalsOnce()
    {
        open(QStringLiteral("O1"));
        // The trigger adds one row each time a_subtotal is updated, which counts how often the
        // totals are written.
        execute({"create table totals_written (n integer)",
                 "create trigger count_totals after update of a_subtotal on t_order begin insert into "
                 "totals_written values (1); end"});
        MemTable& lines = form->LineItemMemTable;
        lines.first();
        lines.edit();
        setLine({{"A_QUANTITY", 9.0}, {"A_TOTAL", 90.0}});
        lines.post();
        QCOMPARE(fixture->boxes.texts(), QStringList());
        // Exactly one write of the totals for one post.
        QCOMPARE(stored("select count(*) from totals_written"), QStringList({"1"}));
        const QStringList subtotal = stored("select a_subtotal from t_order where a_order_id = 'O1'");
        // The stored subtotal equals the sum of the line totals.
        QCOMPARE(subtotal, stored("select sum(a_total) from t_lineitem where a_order_id = 'O1'"));
        // The edit shows that same value with three decimals.
        QCOMPARE(component<DBEdit>(form.get(), "SubTotalDBEdit")->text(), QString::number(subtotal[0].toDouble(), 'f', 3));
    }

    void failedLineWriteIsToldAndTheWindowKeepsTheLine()
    {
        MemTable& lines = postQuantityTheStoreRefuses();
        // Only one box for the failed line.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        // The box names the article and passes on SQLite's message.
        QVERIFY(boxText(0).startsWith(QStringLiteral("La riga dell'articolo ART1 non e' stata salvata.\nread-only file")));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Warning);
        // The window keeps the typed 9, so nothing the agent entered is lost.
        QCOMPARE(lines.asString(QStringLiteral("A_QUANTITY")), QStringLiteral("9"));
        // The database still has 2.
        QCOMPARE(stored("select a_quantity from t_lineitem where a_lineitem_id = 11"), QStringList({"2"}));
    }

    // A line whose store failed is stored again when the window closes, also when a new line nobody has
    // changed waits at the end; that one is left out.
    void closingStoresTheFailedLineAndLeavesTheNewOneOut()
    {
        MemTable& lines = postQuantityTheStoreRefuses();
        // The database accepts line updates again.
        execute({"drop trigger refuse"});
        // A new, untouched line is now open for insert at the end.
        startNewLineInGrid();
        QCOMPARE(lines.state(), DataSetState::Insert);
        // This action closes the window as the OK path does.
        component<QAction>(form.get(), "Confermaordine1")->trigger();
        QVERIFY(!form->isVisible());
        // Still only the box of the first failure; the retry on closing shows none.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QCOMPARE(stored("select a_lineitem_id, a_quantity from t_lineitem where a_order_id = 'O1' order by 1"),
                 QStringList({"11|9", "12|1", "13|3"}));
    }

    void deletingALine_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("deleted") << QString() << QStringList() << 2;
        // The trigger refuses every delete; the box names ART1 and SQLite's message, and all three
        // lines stay.
        QTest::newRow("refused")
            << "create trigger refuse before delete on t_lineitem begin select raise(abort, 'locked'); end"
            << QStringList({"La riga dell'articolo ART1 non e' stata cancellata.\nlocked"}) << 3;
    }
    void deletingALine()
    {
        QFETCH(QString, trigger);
        QFETCH(QStringList, boxes);
        QFETCH(int, linesLeft);
        if (!trigger.isEmpty())
            execute({trigger});
        open(QStringLiteral("O1"));
        form->LineItemMemTable.first();
        component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
        // The box count is compared first, so a missing box fails here instead of in boxText.
        QCOMPARE(fixture->boxes.boxes.size(), boxes.size());
        if (!boxes.isEmpty())
            QVERIFY(boxText(0).startsWith(boxes.first()));
        // The window and the database are expected to agree on the count after either outcome.
        QCOMPARE(form->LineItemMemTable.recordCount(), linesLeft);
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O1'"),
                 QStringList({QString::number(linesLeft)}));
    }

    // A line being edited is stored first, then deleted; a line whose id another order holds leaves the
    // window without touching that order.
    void deletingALineBeingEdited()
    {
        open(QStringLiteral("O1"));
        MemTable& lines = form->LineItemMemTable;
        // The counter is empty, so the new line draws id 1, which O2 already holds.
        lines.append();
        setLine({{"A_ITEM_ID", "ART7"}});
        // The line is stored before deletion, which fails on the id collision, and then it is
        // removed from the window.
        form->deleteCurrentLine();
        // Only the three lines of O1 remain shown.
        QCOMPARE(lines.recordCount(), 3);
        QCOMPARE(stored("select count(*) from t_lineitem where a_lineitem_id = 1"), QStringList({"1"}));
        QCOMPARE(stored("select a_order_id from t_lineitem where a_lineitem_id = 1"), QStringList({"O2"}));
    }

    // "Cancella riga" whose post fails before the line is checked (a quantity that is no number) leaves
    // the checks on: the next post of the line refuses an article that does not exist.
    void failedDeletionKeepsTheChecks()
    {
        open(QStringLiteral("O1"));
        // A new line at the end, with the grid focused.
        auto* grid = startNewLineInGrid();
        QTest::keyClicks(grid, QStringLiteral("ART5"));
        // Column 4 is the quantity, fourth in the titles checked in gridShowsTheLineColumns.
        grid->setSelectedIndex(4);
        // "1-2" is not a number, so posting the line fails before the line is checked.
        QTest::keyClicks(grid, QStringLiteral("1-2"));
        component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
        // One box for the failed post.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        // The line stays in insert state, and the cell editor keeps the text, so the agent can
        // correct it.
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
        QCOMPARE(grid->cellEditor()->text(), QStringLiteral("1-2"));

        // Escape drops the cell's bad quantity.
        QTest::keyClick(grid, Qt::Key_Escape);
        // Column 0 is the article.
        grid->setSelectedIndex(0);
        // NOPE is none of the articles registered in init().
        QTest::keyClicks(grid, QStringLiteral("NOPE"));
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        // The second box shows that the article check still runs on this post.
        QCOMPARE(boxText(1), QStringLiteral("Articolo inesistente. Prego inserire un articolo esistente."));
        // The window stays open when the post is refused.
        QVERIFY(form->isVisible());
        // Still only the three stored lines of O1.
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O1'"), QStringList({"3"}));
    }

    // "Cancella riga" on a new line nobody has changed drops it; it stores nothing, not even for a moment.
    void deletingAnUntouchedNewLine()
    {
        open(QStringLiteral("O1"));
        startNewLineInGrid();
        // Any post of the new line fails the test at once through this hook.
        form->LineItemMemTable.afterPost = [](MemTable&) { QFAIL("the new line was posted"); };
        component<QAction>(form.get(), "deleteRowBitBtn")->trigger();
        // Back to the three stored lines.
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 3);
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O1'"), QStringList({"3"}));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void gridShowsTheLineColumns()
    {
        open(QStringLiteral("O1"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        QStringList titles;
        QStringList editable;
        // For each column, the loop collects the header title and the field of each editable
        // column, and checks that the hidden state follows the column's visible flag.
        for (int column = 0; column < grid->columns().size(); ++column) {
            const DBGridColumn& shown = grid->columns()[column];
            titles.append(grid->model()->headerData(column, Qt::Horizontal).toString());
            // A column counts as editable only when it is not read-only and has the sky-blue color
            // that marks input.
            if (!shown.readOnly && shown.color == skyBlue())
                editable.append(shown.field);
            QCOMPARE(grid->isColumnHidden(column), !shown.visible);
        }
        QCOMPARE(titles, QStringList({"Articolo", "Variante", "Descrizione", "Descrizione Variante", "Quantitá", "Udm",
                                      "Prz. unit.", "S.1", "S.2", "Prezzo net.", "Totale", "Prezzo ven.", "es.",
                                      "s.ord.", "Magazz.", "Ord.clie", "Ord.forn.", "Data disp.", "Catalogo", "Stg."}));
        // Only article, variant, quantity and the second discount are expected to be editable.
        QCOMPARE(editable, QStringList({"A_ITEM_ID", "A_VARIANT_ID", "A_QUANTITY", "A_DISCOUNT2"}));
        // Column 11, "Prezzo ven.", is hidden.
        QVERIFY(grid->isColumnHidden(11));
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("10.000"));
    }

    // The titles of the line grid are whole in either language ("es." is "ausv." in German).
    void gridTitlesAreWhole_data() { addLanguageRows(); }
    void gridTitlesAreWhole()
    {
        QFETCH(QString, language);
        useLanguage(language);
        open(QStringLiteral("O1"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (int column = 0; column < grid->columns().size(); ++column) {
            // Hidden columns are skipped, since their width is not meant to fit a title.
            if (grid->isColumnHidden(column))
                continue;
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            // Each visible column must be at least as wide as the header's own size hint.
            QVERIFY2(grid->columnWidth(column) >= grid->horizontalHeader()->sectionSizeHint(column), qPrintable(title));
            // The column must also be strictly wider than the title's text at the header font, so
            // nothing is cut.
            QVERIFY2(grid->columnWidth(column) > metrics.horizontalAdvance(title), qPrintable(title));
        }
    }

    // A quantity typed into the grid reaches the line and is stored when the window closes with OK.
    void typedQuantityIsStoredOnOk()
    {
        open(QStringLiteral("O1"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
        form->LineItemMemTable.first();
        grid->setSelectedIndex(4);
        // Backspace clears the shown 2 before 7 is typed.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QTest::keyClicks(grid, QStringLiteral("7"));
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        // OK with a valid line closes with result 1.
        QCOMPARE(form->result(), 1);
        QCOMPARE(stored("select a_quantity from t_lineitem where a_lineitem_id = 11"), QStringList({"7"}));
    }

    // Down on the last line appends one with a new id; leaving it untouched cancels it and stores nothing.
    void downOnTheLastLineAppendsALine()
    {
        // Counter 40 makes the new line's id 41.
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 40);
        open(QStringLiteral("O1"));
        auto* grid = startNewLineInGrid();
        // Down on the last line added a fourth line.
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 4);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_LINEITEM_ID")), QStringLiteral("41"));
        // Up moves off the new line without changes, and it is cancelled.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 3);
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O1'"), QStringList({"3"}));
    }

    // Closing.

    void okStoresTheHeaderAndKeepsNull()
    {
        open(QStringLiteral("O1"));
        MemTable& header = form->OrderMemTable;
        header.edit();
        // Only the payment comment changes; the other header fields keep what was read.
        header.fieldByName(QStringLiteral("A_PAYMENT_COMMENT")).setValue(QStringLiteral("paga a fine mese"));
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        QCOMPARE(form->result(), 1);
        QVERIFY(!form->isVisible());
        // The header is expected to keep NULL comment and status, store the invoice percent as
        // integer, and carry totals of 337.1. That figure is 17.1 + 20 + 300 from the lines,
        // although the fixture stored 0.
        QCOMPARE(stored("select a_payment_comment, a_comment is null, a_order_status is null, typeof(a_invoice_discount_perc), "
                        "a_subtotal, a_total from t_order where a_order_id = 'O1'"),
                 QStringList({"paga a fine mese|1|1|integer|337.1|337.1"}));
    }

    void okWhoseHeaderFailsKeepsTheWindowOpen()
    {
        open(QStringLiteral("O1"));
        // Any update of any order row is refused.
        execute({"create trigger refuse before update on t_order begin select raise(abort, 'read-only file'); end"});
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        // Failing to store the header keeps the window open, so the agent's changes are not lost.
        QVERIFY(form->isVisible());
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QVERIFY(boxText(0).startsWith(QStringLiteral("L'intestazione dell'ordine O1 non e' stata salvata.\nread-only file")));
        // The log line comes from saveOrder.
        QVERIFY(services->logLines.last().startsWith(QStringLiteral("TOrderForm::saveOrder L'intestazione")));
    }

    void cancelStoresNothingMore()
    {
        open(QStringLiteral("O1"));
        form->OrderMemTable.edit();
        // A change made only in the window, never stored.
        form->OrderMemTable.fieldByName(QStringLiteral("A_COMMENT")).setValue(QStringLiteral("perso"));
        component<QPushButton>(form.get(), "CancelBitBtn")->click();
        // Cancel closes with result 2.
        QCOMPARE(form->result(), 2);
        // The comment is still NULL in the database.
        QCOMPARE(stored("select a_comment is null from t_order where a_order_id = 'O1'"), QStringList({"1"}));
    }

    // Esc in the order comment closes as OK and stores the comment; Esc in the grid with nothing to
    // cancel closes as Cancel; Enter in the grid leaves the window open.
    void keysThatClose()
    {
        open(QStringLiteral("O1"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
        // Enter in the grid is expected to leave the window open.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(form->isVisible());
        // The order comment control, which stores its text as a_comment.
        auto* memo = component<DBMemo>(form.get(), "CommentDBMemo");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Nota"));
        // Escape here closes as OK, which stores the comment just typed.
        QTest::keyClick(memo, Qt::Key_Escape);
        QCOMPARE(form->result(), 1);
        QCOMPARE(stored("select a_comment from t_order where a_order_id = 'O1'"), QStringList({"Nota"}));

        // open() replaces the closed window with a new one on O1, which reads the stored comment.
        open(QStringLiteral("O1"));
        grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
        // The grid has nothing being edited, so Escape closes the window as Cancel.
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(form->result(), 2);
        QVERIFY(!form->isVisible());
    }

    // Pasting at the typed-length limit of a comment keeps whole characters only: an emoji or an accented
    // letter that does not fit is left out, never stored in half.
    void pastingAtTheCommentLimitKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("control");
        // Each row gives the control, its column, how many letters are pasted first, what is
        // pasted next, and what of that is expected to be kept.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // An emoji the row names count as taking two of the limit's places.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // A letter followed by a combining accent, two characters that must stay together.
        const QString accented = QStringLiteral("e") + QChar(0x0301);
        // With 749 letters, only one place is left, and the emoji is dropped whole.
        QTest::newRow("emoji at 750") << "CommentDBMemo" << "a_comment" << 749 << emoji << "";
        // With 748 letters, the emoji fills the last two places, and the "x" after it is cut.
        QTest::newRow("emoji that fits") << "CommentDBMemo" << "a_comment" << 748 << emoji + u'x' << emoji;
        // "ab" fills 749 and 750, and the emoji does not fit after it.
        QTest::newRow("text before the emoji") << "CommentDBMemo" << "a_comment" << 747 << "ab" + emoji << "ab";
        // At 749, the bare "e" would fit, but its accent would not, so both are dropped.
        QTest::newRow("accent at 750") << "CommentDBMemo" << "a_comment" << 749 << accented << "";
        // The payment comment's limit is 250, and the same rules apply.
        QTest::newRow("payment comment, emoji at 250")
            << "PaymentCommentDBEdit" << "a_payment_comment" << 249 << emoji << "";
        QTest::newRow("payment comment, text before the emoji")
            << "PaymentCommentDBEdit" << "a_payment_comment" << 247 << "ab" + emoji << "ab";
    }
    void pastingAtTheCommentLimitKeepsWholeCharacters()
    {
        QFETCH(QString, control);
        QFETCH(QString, column);
        QFETCH(int, before);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        open(QStringLiteral("O1"));
        auto* edit = form->findChild<QWidget*>(control);
        QVERIFY(edit);
        edit->setFocus();
        // The filler has exactly `before` letters, pasted first.
        const QString typed(before, u'a');
        // Both texts go in by pasting through the clipboard, since the rule is about pasting.
        for (const QString& text : {typed, pasted}) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        QCOMPARE(form->result(), 1);
        // What is stored is the filler plus what the row expects to be kept.
        QCOMPARE(stored("select " + column + " from t_order where a_order_id = 'O1'"), QStringList({typed + kept}));
    }

    void readOnlyWindowWritesNothing()
    {
        // Any update of an order row fails, and would show a box if the read-only window tried
        // one.
        execute({"create trigger refuse before update on t_order begin select raise(abort, 'written'); end"});
        // Opened read-only.
        open(QStringLiteral("O1"), true);
        QVERIFY(component<DBGrid>(form.get(), "OrderDBGrid")->isReadOnly());
        QVERIFY(component<DBMemo>(form.get(), "CommentDBMemo")->isReadOnly());
        QVERIFY(component<DBEdit>(form.get(), "PaymentCommentDBEdit")->isReadOnly());
        // The delete-line menu entry is disabled.
        QVERIFY(!component<QAction>(form.get(), "Cancellariga1")->isEnabled());
        // The in-memory table still accepts an append; storing is what is refused.
        form->LineItemMemTable.append();
        // saveLineItem writes nothing and returns 0 on a read-only window.
        QCOMPARE(form->saveLineItem(), 0);
        form->LineItemMemTable.cancel();
        // OK on a read-only window closes with result 1 without writing.
        component<QPushButton>(form.get(), "OkBitBtn")->click();
        QCOMPARE(form->result(), 1);
        // No box, so no write of the header was attempted.
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // The four fixture lines, nothing added.
        QCOMPARE(stored("select count(*) from t_lineitem"), QStringList({"4"}));
    }

    // The opener: an editable window asks for the XML copy of the id it was opened with.
    void showOrderFormExportsEditableOrders_data()
    {
        // Each row gives the id opened with, read-only or not, the result showOrderForm is
        // expected to return, and the ids expected to be exported.
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("exported");
        // A new order exports with the empty id the window was opened with, not the id it drew.
        QTest::newRow("new order") << QString() << false << 1 << QStringList({QString()});
        QTest::newRow("editable") << "O1" << false << 1 << QStringList({"O1"});
        // A read-only window returns 0 and exports nothing.
        QTest::newRow("read-only") << "O1" << true << 0 << QStringList();
    }
    void showOrderFormExportsEditableOrders()
    {
        QFETCH(QString, orderId);
        QFETCH(bool, readOnly);
        QFETCH(int, result);
        QFETCH(QStringList, exported);
        CustomerObject chosen;
        chosen.loadFromDatabase(QStringLiteral("C001"), QString(), services->connection());
        // The window is modal, so this hook clicks Cancel on it as soon as it is shown.
        whenModalShown([](QWidget* window) { component<QPushButton>(window, "CancelBitBtn")->click(); });
        // Kind 2 and no parent; the result does not follow the Cancel click, since editable
        // windows return 1.
        QCOMPARE(showOrderForm(orderId, &chosen, readOnly, 2, nullptr, services.get()), result);
        QCOMPARE(services->exportedOrders, exported);
        // The chosen customer object is unchanged.
        QCOMPARE(chosen.getCustomerId(), QStringLiteral("C001"));
    }

private:
    // value() returns an empty box for an index that does not exist, so an absent box gives an
    // empty text instead of a crash.
    QString boxText(int index) const { return fixture->boxes.boxes.value(index).text; }

    // Order O1 opened, and its first line posted with quantity 9 while the database refuses to store it.
    MemTable& postQuantityTheStoreRefuses()
    {
        open(QStringLiteral("O1"));
        // The trigger is named "refuse" so closingStoresTheFailedLineAndLeavesTheNewOneOut can
        // drop it.
        execute({"create trigger refuse before update on t_lineitem begin select raise(abort, 'read-only file'); end"});
        MemTable& lines = form->LineItemMemTable;
        lines.first();
        lines.edit();
        setLine({{"A_QUANTITY", 9.0}});
        // The post fails and shows one box; the window keeps 9.
        lines.post();
        return lines;
    }

    // Down on the last line of the grid, as the agent starts a new line; the grid has the focus.
    DBGrid* startNewLineInGrid()
    {
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        // Keys reach the grid only when it has the focus.
        grid->setFocus();
        // The current line must be the last one, so Down appends instead of moving.
        form->LineItemMemTable.last();
        QTest::keyClick(grid, Qt::Key_Down);
        return grid;
    }

    void open(const QString& orderId, bool readOnly = false, const CustomerObject& chosen = CustomerObject())
    {
        // Any window already open is destroyed here. The database kind is the one the services
        // report.
        form = std::make_unique<TOrderForm>(orderId, services.get(), nullptr, services->getDatabaseType(), readOnly,
                                            chosen);
        // The window loads or creates the order when it is shown, not when it is built.
        form->show();
    }

    void setLine(const QList<QPair<const char*, QVariant>>& values)
    {
        // Values are set in list order on the current line, which must be in edit or insert state.
        for (const auto& [name, value] : values)
            form->LineItemMemTable.fieldByName(QString::fromLatin1(name)).setValue(value);
    }

    void execute(const QStringList& statements)
    {
        // Statements run in list order on the same connection the window uses.
        executeOn(services->connection(), statements);
    }

    // Each row comes back as its columns joined by '|', as the expected lists show.
    QStringList stored(const QString& sql) { return storedRows(services->connection(), sql); }

    // Declared before services and form; cleanup() releases them in the reverse order explicitly.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
    std::unique_ptr<TOrderForm> form;
    // Path of the SQLite file created for the test.
    QString database;
};

// Creates the application the widgets need and runs every private slot above, with its _data rows.
QTEST_MAIN(TestOrder)
#include "tst_order.moc"
