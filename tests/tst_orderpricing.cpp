// Pricing of order lines: which price scales and discount rules a line gets, the cache keys, when the
// caches answer without a query and when they read again, the line amounts, the additional discount as
// typed, and the order totals recomputed in the database.

#include "Connection.h"
#include "DataSet.h"
#include "Dataobjects.h"
#include "FakeMainServices.h"
#include "OrderPricing.h"
#include "SqlDialect.h"
#include "TestSupport.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Every price and rule row is for this item. Calls that pass "art1" rely on keys upper-casing the
// item, so the lower-case spelling finds the same entries.
const QString item = QStringLiteral("ART1");

// Sets only the customer id, price group and discount group, the fields these tests vary. The
// discount group stays empty unless given.
CustomerObject makeCustomer(const QString& id, const QString& priceGroup, const QString& discountGroup = {})
{
    CustomerObject customer;
    customer.setCustomerId(id);
    customer.setCustomerPriceGroupId(priceGroup);
    customer.setCustomerDiscountGroup(discountGroup);
    return customer;
}

// An empty database with the schema, made once for the test program: copying it is much faster than
// running the schema script for every case.
QString emptyDatabase()
{
    // Static locals are built on the first call and live until the program ends, so the folder and
    // its file outlast every case. initTestCase calls this once before the first case.
    static const TestFixture folder;
    static const QString file = folder.createDatabase(QStringLiteral("empty.db"));
    return file;
}

// The main window's services with the dialect of the Oracle kinds.
class OracleServices : public FakeMainServices {
public:
    // Uses the same database file but reports kind "0" and writes dates in that kind's dialect. It
    // is only used to build the rule query's text in ruleQueryText and never runs a statement.
    OracleServices()
        : FakeMainServices(emptyDatabase(), QStringLiteral("A1"), QStringLiteral("MARIO"))
    {
        settings.databaseType = oracleKind;
    }
    QString sqlDateOf(const QString& x) const override { return ::sqlDateOf(oracleKind, x); }
    QString sqlToDate(const QString& x) const override { return ::sqlToDate(oracleKind, x); }
    QString sqlToday() const override { return ::sqlToday(oracleKind); }

private:
    const QString oracleKind = QStringLiteral("0");
};

// A fresh database with the schema, the main window's services on it, and the pricing of one order
// window.
struct PricingFixture {
    // The member fixture is declared first, so its folder exists before this body runs. Each
    // PricingFixture gets its own copy of the schema with no rows, and a failed copy stops the
    // whole test program through qFatal.
    PricingFixture()
    {
        if (!QFile::copy(emptyDatabase(), databaseFile()))
            qFatal("cannot copy the empty database");
        mainForm = std::make_unique<FakeMainServices>(databaseFile(), QStringLiteral("A1"), QStringLiteral("MARIO"));
        renewPricing();
    }

    QString databaseFile() const { return fixture.path(QStringLiteral("pricing.db")); }
    Connection& connection() { return mainForm->connection(); }

    // Inserts one row; a null QVariant stores NULL, and no value is spliced into the text.
    void insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        QStringList placeholders;
        for (int i = 0; i < columns.size(); ++i)
            placeholders << QStringLiteral(":P%1").arg(i);
        Query query(&connection());
        query.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, columns.join(u','), placeholders.join(u',')));
        for (int i = 0; i < values.size(); ++i)
            query.setParam(placeholders[i], values[i]);
        query.execSql();
    }

    // Runs one statement on the fixture's connection, for changes the tests make behind the
    // pricing's back.
    void run(const QString& statement) { executeOn(connection(), {statement}); }

    // A new order window's pricing: empty caches.
    void renewPricing() { pricing = std::make_unique<OrderPricing>(*mainForm); }

    // A new primary key.
    QString nextId() { return QString::number(++lastId); }

    // Members are destroyed in reverse order: pricing first, then the services and their
    // connection, then this folder with the database file.
    TestFixture fixture;
    std::unique_ptr<FakeMainServices> mainForm;
    std::unique_ptr<OrderPricing> pricing;
    // nextId increments before use, so the first key is "1" and each insert gets a different one.
    int lastId = 0;
};

// Price scales

struct PriceRow {
    QVariant code; // null: a general price
    QVariant variant; // null: every variant
    // Minimum and price may be null QVariants, which insert stores as NULL; the cases with NULL
    // minimum quantity or unit price rely on this.
    QVariant minimum;
    QVariant price;
};
using PriceRows = QList<PriceRow>;

// Every row is for the same item and gets the next primary key. The order of rows is the order of
// inserts.
void insertPrices(PricingFixture& f, const PriceRows& rows)
{
    for (const PriceRow& row : rows) {
        f.insert(QStringLiteral("t_sales_price"),
                 {"A_ZELTO_SALES_PRICE_ID", "A_SALES_CODE", "A_ITEM_ID", "A_VARIANT_ID", "A_MIN_QUANTITY",
                  "A_UNIT_PRICE"},
                 {f.nextId(), row.code, item, row.variant, row.minimum, row.price});
    }
}

// Discount rules

enum SalesType { ForCustomer = 0, ForDiscountGroup = 1, ForEveryCustomer = 2, ForPriceGroup = 6 };
enum RuleTarget { ForItem = 0, ForItemGroup = 1 };

// Dates of a rule as days from today; open: 1753-01-01, no end.
const QVariant openEnd = QStringLiteral("1753-01-01");

// The defaults make a rule for customer C1, the item and variant V1. It runs from ten days ago to
// ten days ahead, from quantity 1, with 5 % and no additional discount. Tests change only the
// field they probe.
struct Rule {
    int salesType = ForCustomer;
    QString salesCode = QStringLiteral("C1");
    int target = ForItem;
    QString code = item;
    QVariant variant = QStringLiteral("V1");
    // Integer dates are offsets in days, turned into ISO dates by ruleDate. Strings such as
    // openEnd are stored as written, and a null QVariant stores NULL.
    QVariant start = -10;
    QVariant end = 10;
    QVariant minimum = 1;
    QVariant discount = 5;
    QVariant additional = 0;
};
using Rules = QList<Rule>;

// Builds a default Rule and overrides the five fields that decide which customer and which item it
// matches.
Rule rule(int salesType, const QString& salesCode, int target, const QString& code, const QVariant& variant)
{
    Rule r;
    r.salesType = salesType;
    r.salesCode = salesCode;
    r.target = target;
    r.code = code;
    r.variant = variant;
    return r;
}

// Today as the rule query has it: the program's own dialect (local time, not the database's UTC).
QDate databaseToday(MainServices& mainForm)
{
    // Today is read from the database through the services' own today expression. Rule dates built
    // from it line up with the date the rule query compares against.
    Query query(&mainForm.connection());
    query.setSql(QStringLiteral("select") + mainForm.sqlToday() + QStringLiteral("as today"));
    query.open();
    return QDate::fromString(query.asString(QStringLiteral("today")), Qt::ISODate);
}

// Null and string values pass through unchanged, so openEnd and an invalid date reach the table as
// they are. An integer offset is added to today, so 0 gives today's ISO date and -1 yesterday's.
QVariant ruleDate(const QVariant& offset, const QDate& today)
{
    if (offset.isNull() || offset.typeId() == QMetaType::QString)
        return offset;
    return today.addDays(offset.toInt()).toString(Qt::ISODate);
}

void insertRules(PricingFixture& f, const Rules& rules)
{
    // Read once, so every rule of one call is dated from the same day.
    const QDate today = databaseToday(*f.mainForm);
    for (const Rule& r : rules) {
        f.insert(QStringLiteral("t_sales_line_discount"),
                 {"A_ZELTO_SALES_LINE_DISCOUNT_ID", "A_SALES_TYPE", "A_SALES_CODE", "A_TYPE", "A_CODE", "A_VARIANT_ID",
                  "A_START_DATE", "A_END_DATE", "A_MINIMUM_QUANTITY", "A_DISCOUNT_PERC", "A_ADDITIONAL_DISC_PERC"},
                 {f.nextId(), r.salesType, r.salesCode, r.target, r.code, r.variant,
                  ruleDate(r.start, today), ruleDate(r.end, today), r.minimum, r.discount, r.additional});
    }
}

// The customer of the discount tests, with both groups, and the article's item discount group.
const CustomerObject ruleCustomer = makeCustomer(QStringLiteral("C1"), QStringLiteral("PG"), QStringLiteral("CDG"));
// Passed to getDiscount as the item's discount group. The rules for ForItemGroup match this code.
const QString itemGroup = QStringLiteral("IDG");

// One rule at each of the twelve priorities; the rule of priority p gives p % and 100 + p % additional.
Rules everyPriority()
{
    // A null variant stores NULL, which makes a rule apply to every variant.
    const QVariant none;
    const QVariant v1 = QStringLiteral("V1");
    // The list order is the priority order from 1 to 12. Sales types come in the order customer,
    // discount group, price group, every customer, and within each come the item with the variant,
    // the item for every variant, and the item group.
    const QList<Rule> rules = {
        rule(ForCustomer, "C1", ForItem, item, v1),
        rule(ForCustomer, "C1", ForItem, item, none),
        rule(ForCustomer, "C1", ForItemGroup, itemGroup, none),
        rule(ForDiscountGroup, "CDG", ForItem, item, v1),
        rule(ForDiscountGroup, "CDG", ForItem, item, none),
        rule(ForDiscountGroup, "CDG", ForItemGroup, itemGroup, none),
        rule(ForPriceGroup, "PG", ForItem, item, v1),
        rule(ForPriceGroup, "PG", ForItem, item, none),
        rule(ForPriceGroup, "PG", ForItemGroup, itemGroup, none),
        rule(ForEveryCustomer, "", ForItem, item, v1),
        rule(ForEveryCustomer, "", ForItem, item, none),
        rule(ForEveryCustomer, "", ForItemGroup, itemGroup, none),
    };
    // Element i gets i + 1 % and 101 + i % additional, so priority p reads p and 100 + p. For
    // example, index 4, the discount group's rule for every variant, gives 5 and 105.
    Rules numbered;
    for (int i = 0; i < rules.size(); ++i) {
        Rule r = rules[i];
        r.discount = i + 1;
        r.additional = 101 + i;
        numbered << r;
    }
    return numbered;
}

// Order totals

void insertOrder(PricingFixture& f, const QString& orderId, const QVariant& invoiceDiscount)
{
    // Subtotal and total start at 999, so a test can tell whether recalculation wrote them. The
    // invoice discount total is not set, so it starts as NULL.
    f.insert(QStringLiteral("t_order"), {"A_ORDER_ID", "A_INVOICE_DISCOUNT_PERC", "A_SUBTOTAL", "A_TOTAL"},
             {orderId, invoiceDiscount, 999, 999});
}

// Only the id, the order and the line total are filled. These are all that the totals tests vary.
void insertLine(PricingFixture& f, int lineId, const QString& orderId, double total)
{
    f.insert(QStringLiteral("t_lineitem"), {"A_LINEITEM_ID", "A_ORDER_ID", "A_TOTAL"}, {lineId, orderId, total});
}

// Goods total, invoice discount and total of an order as stored.
QVariantList storedTotals(Connection& connection, const QString& orderId)
{
    // Returns subtotal, invoice discount total and total, in that order; the tests index them as
    // 0, 1 and 2. The order must exist for the values to be read.
    Query query(&connection);
    query.setSql(QStringLiteral("select a_subtotal, a_invoice_discount_total, a_total from t_order where a_order_id = :OID"));
    query.setParam(QStringLiteral("OID"), orderId);
    query.open();
    return {query.value(QStringLiteral("a_subtotal")), query.value(QStringLiteral("a_invoice_discount_total")),
            query.value(QStringLiteral("a_total"))};
}

// Records the box and whether another connection could write to the database while it was shown.
class LockProbingBoxes : public MessageBoxService {
public:
    // Registers itself as the message box service in the constructor and unregisters in the
    // destructor, so it catches only the boxes shown while it is alive.
    explicit LockProbingBoxes(const QString& databaseFile)
        : databaseFile_(databaseFile)
    {
        setMessageBoxService(this);
    }
    ~LockProbingBoxes() override { setMessageBoxService(nullptr); }

    // Records the request and probes the lock while the box is still up. It answers MsgOk, so the
    // caller continues as if the user confirmed.
    int show(const MessageBoxRequest& request) override
    {
        boxes.append(request);
        databaseWritableDuringBox = otherConnectionCanWrite();
        return MsgOk;
    }

    QList<MessageBoxRequest> boxes;
    bool databaseWritableDuringBox = false;

private:
    // Opens a second SQLite connection on the same file with a busy timeout of 0. A held lock then
    // makes the update fail at once instead of waiting. The update matches no row (0 = 1), so it
    // changes nothing but, as a write, still needs the write lock.
    bool otherConnectionCanWrite() const
    {
        const QString name = QStringLiteral("lock-probe");
        bool written = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(databaseFile_);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open()) {
                QSqlQuery query(db);
                written = query.exec(QStringLiteral("update t_order set a_comment = 'probe' where 0 = 1"));
            }
        }
        QSqlDatabase::removeDatabase(name);
        return written;
    }

    QString databaseFile_;
};

} // namespace

// Registers the row types with the meta-type system, so lists of them can be QTest data columns.
Q_DECLARE_METATYPE(PriceRow)
Q_DECLARE_METATYPE(Rule)

class TestOrderPricing : public QObject {
    Q_OBJECT

private slots:
    // Builds the shared empty database before the first case.
    void initTestCase() { emptyDatabase(); }

    // An item and its variant are upper-cased and joined with the customer id for the customer
    // key, or with the price group for the group key; the id and group keep their case. An
    // underscore becomes backslash-underscore and a backslash is doubled. For example, item A_B
    // with no variant and customer C give A\_B__C.
    void priceKeys_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("priceGroup");
        QTest::addColumn<QString>("customerKey");
        QTest::addColumn<QString>("groupKey");
        QTest::newRow("item with variant") << "Art1" << "v2" << "C1" << "G1" << "ART1_V2_C1" << "ART1_V2_G1";
        QTest::newRow("no variant, no price group") << "ART1" << "" << "C1" << "" << "ART1__C1" << "ART1__";
        QTest::newRow("accented letters are upper-cased") << "città" << "è" << "c1" << "g" << "CITTÀ_È_c1"
                                                          << "CITTÀ_È_g";
        QTest::newRow("underscores in codes are escaped") << "A_B" << "" << "C" << "G_1" << "A\\_B__C"
                                                          << "A\\_B__G\\_1";
        QTest::newRow("the escape itself is escaped") << "A\\" << "_" << "C" << "" << "A\\\\_\\__C" << "A\\\\_\\__";
        QTest::newRow("quotes and wildcards stay") << "A'%" << "" << "O'B" << "%" << "A'%__O'B" << "A'%__%";
    }
    void priceKeys()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, variantId);
        QFETCH(QString, customerId);
        QFETCH(QString, priceGroup);
        QFETCH(QString, customerKey);
        QFETCH(QString, groupKey);
        PricingFixture f;
        const CustomerObject customer = makeCustomer(customerId, priceGroup);
        QCOMPARE(f.pricing->buildPriceKey(itemId, variantId, customer, CustomerPriceKey), customerKey);
        QCOMPARE(f.pricing->buildPriceKey(itemId, variantId, customer, GroupPriceKey), groupKey);
    }

    // Without escaping, item A_B with no variant and item A with variant B_ would both give
    // A_B__C. Escaping turns them into A\_B__C and A_B\__C, and the same holds for the discount
    // keys.
    void keysOfDifferentArticlesDiffer()
    {
        PricingFixture f;
        const CustomerObject customer = makeCustomer(QStringLiteral("C"), QStringLiteral("G"));
        QVERIFY(f.pricing->buildPriceKey("A_B", "", customer, CustomerPriceKey) !=
                f.pricing->buildPriceKey("A", "B_", customer, CustomerPriceKey));
        QVERIFY(f.pricing->buildDiscountKey("A_B", "C", customer, 1) !=
                f.pricing->buildDiscountKey("A", "B_C", customer, 1));
    }

    // A discount key is item_variant_customer_quantity, with item and variant upper-cased and the
    // quantity written without trailing zeros. For example, 12.0 gives 12 and 2.5 stays 2.5.
    // anyQuantity appears as -1.
    void discountKeys_data()
    {
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("key");
        QTest::newRow("whole quantity") << "v1" << 12.0 << "ART1_V1_c1_12";
        QTest::newRow("any quantity") << "v1" << anyQuantity << "ART1_V1_c1_-1";
        QTest::newRow("decimal quantity, no variant") << "" << 2.5 << "ART1__c1_2.5";
        QTest::newRow("zero") << "" << 0.0 << "ART1__c1_0";
    }
    void discountKeys()
    {
        QFETCH(QString, variantId);
        QFETCH(double, quantity);
        QFETCH(QString, key);
        PricingFixture f;
        QCOMPARE(f.pricing->buildDiscountKey("art1", variantId, makeCustomer("c1", "G"), quantity), key);
    }

    // Each row gives the price rows, the customer and group, and the variant and quantity of the
    // line. The expected price, the number of scales read and the key kind the entry must be
    // cached under follow.
    void priceScales_data()
    {
        QTest::addColumn<PriceRows>("rows");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("priceGroup");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("scales");
        QTest::addColumn<int>("keyKind");
        const QVariant none;
        const QVariant v1 = QStringLiteral("V1");
        // Codes sort descending: K100 comes before G1, G1 before B100, NULL last.
        QTest::newRow("customer code first: the customer's scales")
            << PriceRows{{"K100", none, 1, 10.0}, {"G1", none, 1, 9.0}} << "K100" << "G1" << "" << 5.0 << 10.0 << 1
            << int(CustomerPriceKey);
        QTest::newRow("group code first: the group's scales under the customer key")
            << PriceRows{{"B100", none, 1, 10.0}, {"G1", none, 1, 9.0}} << "B100" << "G1" << "" << 5.0 << 9.0 << 1
            << int(CustomerPriceKey);
        QTest::newRow("every scale of the first code")
            << PriceRows{{"K100", none, 1, 10.0}, {"K100", none, 10, 9.0}, {"G1", none, 1, 5.0}} << "K100" << "G1"
            << "" << 12.0 << 9.0 << 2 << int(CustomerPriceKey);
        QTest::newRow("group scales alone go under the group key")
            << PriceRows{{"G1", none, 1, 9.0}, {"G1", none, 10, 8.0}} << "K100" << "G1" << "" << 10.0 << 8.0 << 2
            << int(GroupPriceKey);
        QTest::newRow("a row without code is the group's when there is a group")
            << PriceRows{{none, none, 1, 8.0}} << "K100" << "G1" << "" << 5.0 << 8.0 << 1 << int(GroupPriceKey);
        QTest::newRow("a row without code after the customer's ends the reading")
            << PriceRows{{none, none, 1, 8.0}, {"K100", none, 1, 10.0}} << "K100" << "G1" << "" << 5.0 << 10.0 << 1
            << int(CustomerPriceKey);
        QTest::newRow("general price for a customer without group")
            << PriceRows{{none, none, 1, 8.0}} << "K100" << "" << "" << 5.0 << 8.0 << 1 << int(GroupPriceKey);
        // Whichever general row is kept, its minimum is at least 1, above the quantity 0.5. So the
        // price is 0 with one scale.
        QTest::newRow("of several general prices one survives")
            << PriceRows{{none, none, 1, 8.0}, {none, none, 10, 7.0}} << "K100" << "" << "" << 0.5 << 0.0 << 1
            << int(GroupPriceKey);
        // The customer's only scale starts at 10, so quantity 5 gets 0. The general price of 8 is
        // not used beside it.
        QTest::newRow("no general price beside the customer's own scales")
            << PriceRows{{none, none, 1, 8.0}, {"K100", none, 10, 10.0}} << "K100" << "" << "" << 5.0 << 0.0 << 1
            << int(CustomerPriceKey);
        QTest::newRow("no row: empty entry under the group key")
            << PriceRows{} << "K100" << "G1" << "" << 5.0 << 0.0 << 0 << int(GroupPriceKey);
        QTest::newRow("customer id equal to its price group")
            << PriceRows{{"G1", none, 1, 9.0}} << "G1" << "G1" << "" << 5.0 << 9.0 << 1 << int(GroupPriceKey);
        // At quantity 25 the V2 row is left out. The V1 row from 1 and the every-variant row from
        // 10 remain, and the scale from 10 gives 9.
        QTest::newRow("the variant's rows and those for every variant mix")
            << PriceRows{{"K100", v1, 1, 10.0}, {"K100", none, 10, 9.0}, {"K100", "V2", 20, 1.0}} << "K100" << "G1"
            << "V1" << 25.0 << 9.0 << 2 << int(CustomerPriceKey);
        QTest::newRow("without variant only the rows for every variant")
            << PriceRows{{"K100", v1, 1, 10.0}, {"K100", none, 1, 9.0}} << "K100" << "G1" << "" << 5.0 << 9.0 << 1
            << int(CustomerPriceKey);
        QTest::newRow("NULL minimum quantity reads as 0")
            << PriceRows{{"K100", none, none, 10.0}} << "K100" << "" << "" << 0.5 << 10.0 << 1
            << int(CustomerPriceKey);
        QTest::newRow("NULL unit price reads as 0")
            << PriceRows{{"K100", none, 1, none}} << "K100" << "" << "" << 5.0 << 0.0 << 1 << int(CustomerPriceKey);
        // If % and _ were wildcards, OXB12 would match the customer and GX1 the group. Only the
        // literal code applies, giving 10.
        QTest::newRow("quotes and wildcards in codes match only themselves")
            << PriceRows{{"O'B%_", none, 1, 10.0}, {"OXB12", none, 1, 3.0}, {"GX1", none, 1, 4.0}} << "O'B%_"
            << "G_%" << "" << 5.0 << 10.0 << 1 << int(CustomerPriceKey);
    }
    // scaleCount starts at -1, so the test sees it written. Comparing the cache's size with the
    // count under one key shows that every entry sits under the expected key, and the price query
    // must be closed afterwards.
    void priceScales()
    {
        QFETCH(PriceRows, rows);
        QFETCH(QString, customerId);
        QFETCH(QString, priceGroup);
        QFETCH(QString, variantId);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(int, scales);
        QFETCH(int, keyKind);
        PricingFixture f;
        insertPrices(f, rows);
        const CustomerObject customer = makeCustomer(customerId, priceGroup);
        int scaleCount = -1;
        QCOMPARE(f.pricing->getLinePrice(item, variantId, customer, quantity, scaleCount), price);
        QCOMPARE(scaleCount, scales);
        const QString storedKey = f.pricing->buildPriceKey(item, variantId, customer, PriceKeyKind(keyKind));
        QVERIFY(f.pricing->priceList().count(storedKey) > 0);
        QCOMPARE(f.pricing->priceList().size(), f.pricing->priceList().count(storedKey));
        QVERIFY(!f.pricing->LoadPriceADOQuery.isActive());
    }

    // After the first read every stored price is set to 1, yet later calls still answer from the
    // cached scales. Quantity 12 reaches the scale from 10 and gives 9, and "art1" finds the same
    // entry, which stays the only one.
    void cachedPriceNeedsNoQuery()
    {
        PricingFixture f;
        insertPrices(f, {{"K100", {}, 1, 10.0}, {"K100", {}, 10, 9.0}});
        const CustomerObject customer = makeCustomer("K100", "G1");
        int scaleCount = 0;
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 5, scaleCount), 10.0);
        f.run("update t_sales_price set a_unit_price = 1");
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 12, scaleCount), 9.0);
        QCOMPARE(f.pricing->getLinePrice("art1", "", customer, 5, scaleCount), 10.0);
        QCOMPARE(scaleCount, 2);
        QCOMPARE(f.pricing->priceList().size(), size_t(1));
    }

    // With only a scale from 10, quantity 5 gives 0. A 0 does not stop the next call from
    // querying, so a second entry appears under the same key. Quantity 12 then gets 9 from the
    // first entry and adds none.
    void priceNotAboveZeroReadsAgain()
    {
        PricingFixture f;
        insertPrices(f, {{"K100", {}, 10, 9.0}});
        const CustomerObject customer = makeCustomer("K100", "G1");
        int scaleCount = 0;
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 5, scaleCount), 0.0);
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 5, scaleCount), 0.0);
        QCOMPARE(f.pricing->priceList().size(), size_t(2));
        QCOMPARE(scaleCount, 1);
        // A price above 0 comes from the oldest entry, without reading.
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 12, scaleCount), 9.0);
        QCOMPARE(f.pricing->priceList().size(), size_t(2));
    }

    // The first read finds only the group's code and caches it under the group key with price 0.
    // After the customer's row is added, the second call reads again and caches under the customer
    // key.
    void customerScalesTakeOverAfterAReload()
    {
        PricingFixture f;
        insertPrices(f, {{"G1", {}, 10, 9.0}});
        const CustomerObject customer = makeCustomer("K100", "G1");
        int scaleCount = 0;
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 5, scaleCount), 0.0);
        insertPrices(f, {{"K100", {}, 1, 10.0}});
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 5, scaleCount), 10.0);
        // From now on the customer's entry answers, also where the group's scale would give a price.
        QCOMPARE(f.pricing->getLinePrice(item, "", customer, 20, scaleCount), 10.0);
    }

    // lookupCachedPrice never queries. With nothing cached it gives 0 and a scale count of 0 and
    // adds no entry, although a matching row exists.
    void lookupReadsOnlyTheCache()
    {
        PricingFixture f;
        insertPrices(f, {{"K100", {}, 1, 10.0}});
        int scaleCount = -1;
        QCOMPARE(f.pricing->lookupCachedPrice(item, "", makeCustomer("K100", "G1"), 5, scaleCount), 0.0);
        QCOMPARE(scaleCount, 0);
        QVERIFY(f.pricing->priceList().empty());
    }

    // Each branch of the rule query is marked "cast(N as float) as a_priority". Without a variant,
    // priorities 2, 5, 8 and 11 are missing. Parameter families drop VID without a variant and QTY
    // for anyQuantity.
    void ruleQueryText_data()
    {
        QTest::addColumn<int>("databaseType");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QList<int>>("priorities");
        QTest::addColumn<QStringList>("parameterFamilies");
        QTest::addColumn<QString>("endExpression");
        const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const QList<int> withoutVariant = {1, 3, 4, 6, 7, 9, 10, 12};
        QTest::newRow("SQLite, variant, quantity")
            << 2 << "V1" << 5.0 << all << QStringList{"IID", "VID", "UID", "QTY", "DGID", "UGID", "PGID"}
            << " case when  date(a_end_date) = strftime('%Y-%m-%d', '1753-01-01')  then  strftime('%Y-%m-%d', "
               "'2099-01-01')  else  date(a_end_date)  end ";
        QTest::newRow("SQLite, no variant, quantity 0")
            << 2 << "" << 0.0 << withoutVariant << QStringList{"IID", "UID", "QTY", "DGID", "UGID", "PGID"}
            << " case when  date(a_end_date) = strftime('%Y-%m-%d', '1753-01-01')  then  strftime('%Y-%m-%d', "
               "'2099-01-01')  else  date(a_end_date)  end ";
        QTest::newRow("Oracle, any quantity")
            << 0 << "V1" << anyQuantity << all << QStringList{"IID", "VID", "UID", "DGID", "UGID", "PGID"}
            << " decode(  trunc(a_end_date) , to_date('1753-01-01', 'yyyy-mm-dd') , to_date('2099-01-01', "
               "'yyyy-mm-dd') , trunc(a_end_date) ) ";
    }
    // The end expression appears once per branch and once in the ordering, so twelve branches give
    // 13 occurrences. Each family is a parameter name up to its first digit, collected in
    // first-seen order.
    void ruleQueryText()
    {
        QFETCH(int, databaseType);
        QFETCH(QString, variantId);
        QFETCH(double, quantity);
        QFETCH(QList<int>, priorities);
        QFETCH(QStringList, parameterFamilies);
        QFETCH(QString, endExpression);
        PricingFixture sqlite;
        OracleServices oracle;
        // The SQLite kind uses the fixture's services and the other kind uses OracleServices.
        // Either way, only the query text is built.
        const MainServices& mainForm = databaseType == 2 ? static_cast<MainServices&>(*sqlite.mainForm) : oracle;
        const QString sql = buildDiscountQuery(mainForm, variantId, quantity);

        QList<int> found;
        const QRegularExpression priority(QStringLiteral("cast\\((\\d+) as float\\) as a_priority"));
        for (const QRegularExpressionMatch& match : priority.globalMatch(sql))
            found << match.captured(1).toInt();
        QCOMPARE(found, priorities);
        QCOMPARE(sql.count(endExpression), priorities.size() + 1);
        QVERIFY(sql.endsWith(" a_start_date DESC, " + endExpression + " ASC "));

        Query query;
        query.setSql(sql);
        QStringList families;
        for (const QString& name : query.parameterNames()) {
            const QString family = name.left(name.indexOf(QRegularExpression(QStringLiteral("\\d"))));
            if (!families.contains(family))
                families << family;
        }
        QCOMPARE(families, parameterFamilies);
    }

    // Every placeholder of the query must carry its family's value. DGID carries the item's
    // discount group and UGID the customer's, and the quantity is bound as a double.
    void everyRuleParameterIsBound()
    {
        PricingFixture f;
        Query query;
        query.setSql(buildDiscountQuery(*f.mainForm, "V1", 3));
        const CustomerObject customer = makeCustomer("C1", "PG", "CDG");
        bindDiscountParameters(query, item, "V1", itemGroup, customer, 3);
        const QMap<QString, QVariant> expected = {{"IID", item}, {"VID", "V1"}, {"UID", "C1"}, {"UGID", "CDG"},
                                                  {"PGID", "PG"}, {"DGID", itemGroup}, {"QTY", 3.0}};
        for (const QString& name : query.parameterNames()) {
            const QString family = name.left(name.indexOf(QRegularExpression(QStringLiteral("\\d"))));
            QCOMPARE(query.param(name), expected.value(family));
        }
    }

    // Removing the best rule one at a time brings the next priority to the line.
    void rulesRankByPriority_data()
    {
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<QList<int>>("ranking");
        QTest::newRow("with variant") << "V1" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Without variant the item's rule for every variant takes the item's place, and the rules of
        // one variant do not apply.
        QTest::newRow("without variant") << "" << QList<int>{2, 3, 5, 6, 8, 9, 11, 12};
    }
    // A new pricing each round keeps cached answers from the previous round out. Each rule's
    // discount value is unique, so deleting by it removes exactly that rule. When all are gone,
    // the line gets 0 and exists 0.
    void rulesRankByPriority()
    {
        QFETCH(QString, variantId);
        // Without a variant the rules for one variant never answer. They are never deleted, yet
        // the final check still finds no discount.
        QFETCH(QList<int>, ranking);
        PricingFixture f;
        insertRules(f, everyPriority());
        for (const int best : ranking) {
            f.renewPricing();
            int exists = -1;
            QCOMPARE(f.pricing->getDiscount(item, variantId, itemGroup, ruleCustomer, 3, FirstDiscount, exists),
                     double(best));
            QCOMPARE(exists, 1);
            QCOMPARE(f.pricing->getDiscount(item, variantId, itemGroup, ruleCustomer, 3, AdditionalDiscount, exists),
                     double(100 + best));
            f.run(QStringLiteral("delete from t_sales_line_discount where a_discount_perc = %1").arg(best));
        }
        f.renewPricing();
        int exists = -1;
        QCOMPARE(f.pricing->getDiscount(item, variantId, itemGroup, ruleCustomer, 3, FirstDiscount, exists), 0.0);
        QCOMPARE(exists, 0);
    }

    // One order's lines ask for the rules with and without variant, for their quantity and for any, in
    // turn: each shape of the rule query gives its own rules every time.
    void ruleQueriesOfEveryShapeInTurn()
    {
        // The V1 rule applies from quantity 1 with 10 %. The rule for every variant applies from 5
        // with 20 %.
        PricingFixture f;
        Rule oneVariant;
        oneVariant.discount = 10;
        Rule everyVariant;
        everyVariant.variant = QVariant();
        everyVariant.minimum = 5;
        everyVariant.discount = 20;
        insertRules(f, {oneVariant, everyVariant});
        const struct {
            const char* variant;
            double quantity;
            double discount;
        } lines[] = {{"V1", 3, 10}, {"", 3, 0}, {"V1", anyQuantity, 10}, {"", anyQuantity, 20},
                     {"V1", 6, 10}, {"", 6, 20}, {"", 3, 0}, {"V1", anyQuantity, 10}};
        for (const auto& line : lines) {
            const QString variant = QString::fromLatin1(line.variant);
            // loadDiscounts fills the cache and lookupCachedDiscount reads only the cache. Each
            // result therefore shows what that shape's query loaded.
            f.pricing->loadDiscounts(item, variant, itemGroup, ruleCustomer, line.quantity);
            int exists = -1;
            QCOMPARE(f.pricing->lookupCachedDiscount(item, variant, ruleCustomer, line.quantity, FirstDiscount, exists),
                     line.discount);
        }
        QVERIFY(!f.pricing->LoadDiscountADOQuery.isActive());
    }

    // r builds a default rule with the given first percentage and one change. In the first row,
    // the customer's rule for every variant has priority 2 and beats the price group's rule for V1
    // at priority 7.
    void ruleChoice_data()
    {
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<int>("exists");
        QTest::addColumn<double>("additional");
        QTest::addColumn<int>("additionalExists");
        auto r = [](QVariant discount, auto change) {
            Rule result;
            result.discount = discount;
            change(result);
            return result;
        };
        auto same = [](Rule&) {};
        QTest::newRow("priority wins over specificity")
            << Rules{r(10, [](Rule& x) { x.variant = QVariant(); }),
                     r(20, [](Rule& x) { x.salesType = ForPriceGroup; x.salesCode = "PG"; })}
            << 3.0 << 10.0 << 1 << 0.0 << 0;
        const Rules twoMinimums = {r(5, same), r(8, [](Rule& x) { x.minimum = 10; })};
        // At 8 only the rule from 1 applies. At 10 both apply and the rule from 10 is chosen.
        QTest::newRow("below the larger minimum") << twoMinimums << 8.0 << 5.0 << 1 << 0.0 << 0;
        QTest::newRow("at the larger minimum") << twoMinimums << 10.0 << 8.0 << 1 << 0.0 << 0;
        QTest::newRow("only a larger minimum: 0, but there is one")
            << Rules{r(5, [](Rule& x) { x.minimum = 10; })} << 8.0 << 0.0 << 1 << 0.0 << 0;
        QTest::newRow("the later start first")
            << Rules{r(5, same), r(7, [](Rule& x) { x.start = -2; })} << 3.0 << 7.0 << 1 << 0.0 << 0;
        QTest::newRow("the earlier end first")
            << Rules{r(5, [](Rule& x) { x.end = 5; }), r(7, [](Rule& x) { x.end = 30; })} << 3.0 << 5.0 << 1 << 0.0
            << 0;
        QTest::newRow("no end counts as the latest end")
            << Rules{r(5, [](Rule& x) { x.end = openEnd; }), r(7, [](Rule& x) { x.end = 30; })} << 3.0 << 7.0 << 1
            << 0.0 << 0;
        QTest::newRow("a rule without end applies")
            << Rules{r(5, [](Rule& x) { x.end = openEnd; })} << 3.0 << 5.0 << 1 << 0.0 << 0;
        QTest::newRow("a rule ending today applies") << Rules{r(5, [](Rule& x) { x.end = 0; })} << 3.0 << 5.0 << 1
                                                     << 0.0 << 0;
        QTest::newRow("a rule starting today applies") << Rules{r(5, [](Rule& x) { x.start = 0; })} << 3.0 << 5.0
                                                       << 1 << 0.0 << 0;
        QTest::newRow("a rule that ended yesterday does not")
            << Rules{r(5, [](Rule& x) { x.end = -1; })} << 3.0 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("a rule starting tomorrow does not")
            << Rules{r(5, [](Rule& x) { x.start = 1; })} << 3.0 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("no start date: never")
            << Rules{r(5, [](Rule& x) { x.start = QVariant(); })} << 3.0 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("no end date: never")
            << Rules{r(5, [](Rule& x) { x.end = QVariant(); })} << 3.0 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("a date that is no date: never")
            << Rules{r(5, [](Rule& x) { x.end = QStringLiteral("soon"); })} << 3.0 << 0.0 << 0 << 0.0 << 0;
        // The first percentage is 0 with exists 0, while the additional one is found on its own
        // with exists 1.
        QTest::newRow("no first percentage, an additional one")
            << Rules{r(QVariant(), [](Rule& x) { x.additional = 5; })} << 3.0 << 0.0 << 0 << 5.0 << 1;
        QTest::newRow("no percentages at all") << Rules{r(QVariant(), [](Rule& x) { x.additional = QVariant(); })}
                                               << 3.0 << 0.0 << 0 << 0.0 << 0;
        // The -5 comes back as stored, but exists stays 0.
        QTest::newRow("a negative percentage as it stands")
            << Rules{r(-5, same)} << 3.0 << -5.0 << 0 << 0.0 << 0;
        QTest::newRow("another customer's rule")
            << Rules{r(5, [](Rule& x) { x.salesCode = "C2"; })} << 3.0 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("another item discount group's rule")
            << Rules{r(5, [](Rule& x) { x.target = ForItemGroup; x.code = "IDG2"; x.variant = QVariant(); })}
            << 3.0 << 0.0 << 0 << 0.0 << 0;
        QTest::newRow("both percentages of the best rule")
            << Rules{r(5, [](Rule& x) { x.additional = 2; }), r(9, [](Rule& x) { x.salesType = ForEveryCustomer; })}
            << 3.0 << 5.0 << 1 << 2.0 << 1;
    }
    // Every row uses customer C1, variant V1 and the item group IDG. found starts at -1, so each
    // call must write it, and the discount query must be closed afterwards.
    void ruleChoice()
    {
        QFETCH(Rules, rules);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(int, exists);
        QFETCH(double, additional);
        QFETCH(int, additionalExists);
        PricingFixture f;
        insertRules(f, rules);
        int found = -1;
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, quantity, FirstDiscount, found), discount);
        QCOMPARE(found, exists);
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, quantity, AdditionalDiscount, found),
                 additional);
        QCOMPARE(found, additionalExists);
        QVERIFY(!f.pricing->LoadDiscountADOQuery.isActive());
    }

    // If _ or % acted as wildcards, customer O'BX1 would match O'B%_ and give 9. Variant V'X would
    // match V'_. Only the literal codes count, so the first call gives 5 and the second 0.
    void quotesAndWildcardsInCodesAreHarmless()
    {
        PricingFixture f;
        const CustomerObject customer = makeCustomer("O'B%_", "P'G", "D%G");
        Rule own = rule(ForCustomer, "O'B%_", ForItem, "A'1_%", QStringLiteral("V'_"));
        own.discount = 5;
        Rule lookalike = rule(ForCustomer, "O'BX1", ForItem, "A'1_%", QStringLiteral("V'_"));
        lookalike.discount = 9;
        insertRules(f, {lookalike, own});
        int exists = 0;
        QCOMPARE(f.pricing->getDiscount("A'1_%", "V'_", "G'", customer, 2, FirstDiscount, exists), 5.0);
        QCOMPARE(f.pricing->getDiscount("A'1_%", "V'X", "G'", customer, 2, FirstDiscount, exists), 0.0);
    }

    // One read fills both the first and the additional caches. After the table changes to 50, both
    // percentages still come from the cache, including for "v1", which keys upper-case. Quantity 4
    // has its own key, so it reads 50.
    void discountsOfOneLoadServeBothTypes()
    {
        PricingFixture f;
        Rule both = rule(ForCustomer, "C1", ForItem, item, QStringLiteral("V1"));
        both.additional = 3;
        insertRules(f, {both});
        int exists = 0;
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 3, FirstDiscount, exists), 5.0);
        f.run("update t_sales_line_discount set a_discount_perc = 50, a_additional_disc_perc = 50");
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 3, AdditionalDiscount, exists), 3.0);
        QCOMPARE(f.pricing->getDiscount(item, "v1", itemGroup, ruleCustomer, 3, FirstDiscount, exists), 5.0);
        QCOMPARE(f.pricing->discountList().size(), size_t(1));
        QCOMPARE(f.pricing->discount2List().size(), size_t(1));
        // Another quantity is another query.
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 4, FirstDiscount, exists), 50.0);
        QCOMPARE(f.pricing->discountList().size(), size_t(2));
    }

    // With no rule, one call leaves two entries, one for quantity 3 and one for any quantity. A
    // rule added later is not seen, because the cached 0 answers without a query.
    void aCachedZeroNeedsNoQuery()
    {
        PricingFixture f;
        int exists = -1;
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 3, FirstDiscount, exists), 0.0);
        // The quantity's entry and the probe for any quantity.
        QCOMPARE(f.pricing->discountList().size(), size_t(2));
        QCOMPARE(f.pricing->discountList().count(f.pricing->buildDiscountKey(item, "V1", ruleCustomer, anyQuantity)),
                 size_t(1));
        insertRules(f, {rule(ForCustomer, "C1", ForItem, item, QStringLiteral("V1"))});
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 3, FirstDiscount, exists), 0.0);
        QCOMPARE(exists, 0);
        QCOMPARE(f.pricing->discountList().size(), size_t(2));
    }

    // A negative result is not taken as a cached answer. The repeated call reads again and adds
    // entries.
    void aNegativePercentageIsReadEachTime()
    {
        PricingFixture f;
        Rule negative = rule(ForCustomer, "C1", ForItem, item, QStringLiteral("V1"));
        negative.discount = -5;
        insertRules(f, {negative});
        int exists = -1;
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 3, FirstDiscount, exists), -5.0);
        const size_t entries = f.pricing->discountList().size();
        QCOMPARE(f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 3, FirstDiscount, exists), -5.0);
        QVERIFY(f.pricing->discountList().size() > entries);
    }

    // An uncached discount gives -1, unlike a cached 0, with exists 0.
    void lookupOfAnUncachedDiscount()
    {
        PricingFixture f;
        int exists = -1;
        QCOMPARE(f.pricing->lookupCachedDiscount(item, "V1", ruleCustomer, 3, AdditionalDiscount, exists), -1.0);
        QCOMPARE(exists, 0);
    }

    // With both tables dropped, each read throws DatabaseError. No cache gains an entry from the
    // failed read.
    void aDatabaseErrorLeavesTheCachesAlone()
    {
        PricingFixture f;
        f.run("drop table t_sales_price");
        f.run("drop table t_sales_line_discount");
        int count = 0;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.pricing->getLinePrice(item, "", ruleCustomer, 1, count));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 f.pricing->getDiscount(item, "V1", itemGroup, ruleCustomer, 1, FirstDiscount, count));
        QVERIFY(f.pricing->priceList().empty());
        QVERIFY(f.pricing->discountList().empty());
        QVERIFY(f.pricing->discount2List().empty());
    }

    // The percentages apply one after the other. For example, 10 × 0.90 × 0.95 = 8.55 net, and × 3
    // = 25.65. A -5 % additional discount gives 10 × 1.05 = 10.5, and 31.5 for three.
    void lineAmounts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("discount2");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("net");
        QTest::newRow("cascaded discounts") << 10.0 << 3.0 << 10.0 << 5.0 << 25.65 << 8.55;
        QTest::newRow("no discount") << 2.5 << 4.0 << 0.0 << 0.0 << 10.0 << 2.5;
        QTest::newRow("negative additional discount raises the amount") << 10.0 << 3.0 << 0.0 << -5.0 << 31.5 << 10.5;
        QTest::newRow("quantity 0") << 10.0 << 0.0 << 10.0 << 5.0 << 0.0 << 8.55;
        QTest::newRow("full discount") << 10.0 << 3.0 << 100.0 << 5.0 << 0.0 << 0.0;
    }
    void lineAmounts()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(double, discount2);
        QFETCH(double, total);
        QFETCH(double, net);
        QCOMPARE(lineTotal(price, quantity, discount, discount2), total);
        QCOMPARE(netPrice(price, discount, discount2), net);
    }

    // Surrounding blanks are trimmed and whole numbers kept, with anything above 20 capped at 20,
    // so 35 gives 20. Negatives stay as typed. Decimals, letters, an empty text or a number too
    // large give "0".
    void additionalDiscountAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("within the limit") << "7" << "7";
        QTest::newRow("the limit") << "20" << "20";
        QTest::newRow("above the limit") << "35" << "20";
        QTest::newRow("negative as typed") << "-5" << "-5";
        QTest::newRow("blanks around") << " 7 " << "7";
        QTest::newRow("decimals") << "7.5" << "0";
        QTest::newRow("letters") << "abc" << "0";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("too large for a number") << "99999999999" << "0";
    }
    void additionalDiscountAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(additionalDiscountText(typed), stored);
    }

    // Only zero and an empty text count as no quantity. A fraction such as 0.5 counts as given.
    void quantityGiven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("given");
        QTest::newRow("a quantity") << "6" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero with decimals") << "0.5" << true;
    }
    void quantityGiven()
    {
        QFETCH(QString, text);
        QFETCH(bool, given);
        QCOMPARE(isQuantityGiven(text), given);
    }

    // 150 + 50 = 200, and 3 % of it is 6, leaving 194. 151 at 5 % gives 7.55 and 143.45. A NULL
    // percentage gives a 0 discount, and an order with no line stores 0s, not NULLs.
    void orderTotals_data()
    {
        QTest::addColumn<QList<double>>("lines");
        QTest::addColumn<QVariant>("invoiceDiscount");
        QTest::addColumn<QVariantList>("totals");
        QTest::newRow("invoice discount") << QList<double>{150, 50} << QVariant(3) << QVariantList{200, 6, 194};
        // Whole numbers in the database: the discount keeps its decimals.
        QTest::newRow("whole goods total and percentage") << QList<double>{151} << QVariant(5)
                                                          << QVariantList{151, 7.55, 143.45};
        QTest::newRow("no invoice discount") << QList<double>{200} << QVariant() << QVariantList{200, 0, 200};
        QTest::newRow("no line") << QList<double>{} << QVariant(3) << QVariantList{0, 0, 0};
    }
    void orderTotals()
    {
        QFETCH(QList<double>, lines);
        QFETCH(QVariant, invoiceDiscount);
        QFETCH(QVariantList, totals);
        PricingFixture f;
        // The quote in the id would break a statement with the id spliced into its text. The OTHER
        // order and its line must keep their 999, so only this order's lines are summed and only
        // its row is updated.
        const QString orderId = QStringLiteral("26MARIO'0001");
        insertOrder(f, orderId, invoiceDiscount);
        insertOrder(f, QStringLiteral("OTHER"), 0);
        insertLine(f, 1000, QStringLiteral("OTHER"), 77);
        for (int i = 0; i < lines.size(); ++i)
            insertLine(f, i + 1, orderId, lines[i]);
        // Catches any box; a successful recalculation must show none.
        MessageBoxRecorder boxes;
        QVERIFY(f.pricing->recalculateOrderTotal(orderId));
        const QVariantList stored = storedTotals(f.connection(), orderId);
        for (int i = 0; i < totals.size(); ++i) {
            QVERIFY(!stored[i].isNull());
            QCOMPARE(stored[i].toDouble(), totals[i].toDouble());
        }
        QCOMPARE(storedTotals(f.connection(), QStringLiteral("OTHER")).first().toDouble(), 999.0);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void aFailedRecalculationKeepsTheTotalsAndFreesTheDatabaseBeforeTheBox()
    {
        PricingFixture f;
        insertOrder(f, QStringLiteral("O1"), 3);
        insertLine(f, 1, QStringLiteral("O1"), 200);
        // The trigger aborts any update of the total with its own error text, so the recalculation
        // fails inside the database.
        f.run("create trigger no_total before update of a_total on t_order begin select raise(abort, 'kaputt'); end");
        LockProbingBoxes boxes(f.databaseFile());
        QVERIFY(!f.pricing->recalculateOrderTotal(QStringLiteral("O1")));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes[0].text.startsWith("Errore nel ricalcolo dell' ordine:\n"));
        QVERIFY(boxes.boxes[0].text.contains("kaputt"));
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Errore"));
        QCOMPARE(boxes.boxes[0].icon, MsgIcon::Warning);
        // A second connection could write while the box was shown, so the failed work had already
        // released the database.
        QVERIFY(boxes.databaseWritableDuringBox);
        // Subtotal and total are still 999 and the discount total still NULL, so no part of the
        // failed update was kept.
        const QVariantList stored = storedTotals(f.connection(), QStringLiteral("O1"));
        QCOMPARE(stored[0].toDouble(), 999.0);
        QVERIFY(stored[1].isNull());
        QCOMPARE(stored[2].toDouble(), 999.0);
    }
};

QTEST_MAIN(TestOrderPricing)
#include "tst_orderpricing.moc"
