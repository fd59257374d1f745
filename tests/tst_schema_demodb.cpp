// The schema script and the demo database maker: every table and column the program uses, rows in
// every table, data that hang together, the same data from the same seed and day, and the maker's
// refusals (existing file, bad options, broken schema) without leftovers.

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {

// The fixed reference day handed to the maker as --today, so that every date the maker derives
// from it is the same on each run; the reference-day checks compare against this same value.
const QString today = QStringLiteral("2026-03-15");

// Every table and column that the program reads or writes.
const QList<QPair<QString, QString>> tableColumns = {
    {"t_order", "A_USER_ID A_AGENT_ID A_ORDER_ID A_ORDER_TYPE A_ORDER_STATUS A_CUSTOMER_ID A_DESTINATION_ID A_NAME "
                "A_ADDRESS A_CITY A_POSTAL_CODE A_COUNTRY A_COMMENT A_PAYMENT_COMMENT A_SUBTOTAL "
                "A_INVOICE_DISCOUNT_PERC A_INVOICE_DISCOUNT_TOTAL A_TOTAL A_SOFTWARE_VERSION A_CREATION_DATE"},
    {"t_lineitem", "A_LINEITEM_ID A_AGENT_ID A_USER_ID A_ORDER_ID A_ITEM_ID A_VARIANT_ID A_ITEM_DESCRIPTION "
                   "A_VARIANT_DESCRIPTION A_QUANTITY A_UNIT_OF_MEASURE_CODE A_SALES_QTY_PER_CONFECTION A_AVAILABILITY "
                   "A_AVAILABLE_QUANTITY A_PRICE A_DISCOUNT A_DISCOUNT2 A_TOTAL A_SUGGESTED_RETAIL_PRICE A_BARCODE "
                   "A_INVENTORY A_OUTSTANDING_QTY_SALE A_OUTSTANDING_QTY_PURCHASE A_EXPECTED_RECEIPT_DATE "
                   "A_DISCONTINUED A_SOLD_OUT A_SEASON A_CATALOG_POSITION"},
    {"t_customer", "A_CUSTOMER_ID A_VAT_NO A_FISCAL_CODE A_NAME A_NAME2 A_ADDRESS A_CITY A_POSTAL_CODE A_COUNTRY_CODE "
                   "A_PHONE A_FAX A_AGENT_ID A_BLOCKED A_PAYMENT_TERM_ID A_CUSTOMER_ZONE_ID A_CUSTOMER_PRICE_GROUP_ID "
                   "A_PAYMENT_METHOD_ID A_BONUS_GROUP_ID A_CUSTOMER_DISCOUNT_GROUP A_EMAIL A_CLOSED_DAY "
                   "A_DELIVERY_TIME A_CONTACT A_CREDIT_LIMIT A_INVOICE_DISCOUNT_PERC"},
    {"t_shipping_address", "A_SHIPPING_ADDRESS_ID A_CUSTOMER_ID A_NAME A_ADDRESS A_CITY A_POSTAL_CODE A_COUNTRY"},
    {"t_product", "A_ZELTO_PRODUCT_ID A_PRODUCT_COMMISSION_GROUP_ID A_VAT_PROD_POST_GROUP_ID A_VENDOR_ITEM_NO A_QUOTE "
                  "A_ITEM_ID A_VARIANT_ID A_DESCRIPTION A_DESCRIPTION2 A_BASE_UNIT_OF_MEASURE "
                  "A_SALES_QTY_PER_CONFECTION A_DISCONTINUED A_SOLD_OUT A_SEASON A_CATALOG_POSITION "
                  "A_INTERNAL_BARCODE A_ITEM_DISCOUNT_GROUP_ID A_INVENTORY A_OUTSTANDING_QTY_SALE "
                  "A_OUTSTANDING_QTY_PURCHASE A_EXPECTED_RECEIPT_DATE"},
    {"t_item_alternative", "A_ITEM_ID A_VARIANT_ID A_ALTERNATIVE_ITEM_ID A_ALTERNATIVE_VARIANT_ID A_ZELTO_PRODUCT_ID "
                           "A_ZELTO_ALTERNATIVE_PRODUCT_ID"},
    {"t_sales_price", "A_ZELTO_SALES_PRICE_ID A_SALES_CODE A_ITEM_ID A_VARIANT_ID A_UNIT_OF_MEASURE_CODE "
                      "A_MIN_QUANTITY A_UNIT_PRICE"},
    {"t_sales_line_discount", "A_SALES_TYPE A_SALES_CODE A_TYPE A_CODE A_VARIANT_ID A_START_DATE A_END_DATE "
                              "A_UNIT_OF_MEASURE_CODE A_MINIMUM_QUANTITY A_DISCOUNT_PERC A_ADDITIONAL_DISC_PERC "
                              "A_ZELTO_SALES_LINE_DISCOUNT_ID"},
    {"t_sales_line", "A_AGENT_ID A_CUSTOMER_ID A_SHIPPING_ADDRESS_ID A_DOCUMENT_NO A_DOCUMENT_DATE A_LINE_NO A_ITEM_ID "
                     "A_VARIANT_ID A_DESCRIPTION A_DESCRIPTION2 A_QUANTITY A_QUANTITY_SHIPPED A_OUTSTANDING_QUANTITY "
                     "A_UNIT_PRICE A_LOCATION_ID A_ZELTO_SALES_LINE_ID"},
    {"t_sales_header", "A_AGENT_ID A_DOCUMENT_NO A_DOCUMENT_TYPE A_CUSTOMER_ID A_SHIPPING_ADDRESS_ID A_ORDER_DATE "
                       "A_SHIPMENT_DATE A_DUE_DATE A_PAYMENT_TERMS_CODE A_PAYMENT_METHOD_CODE A_SHIPPING_AGENT_CODE "
                       "A_AMOUNT A_LINE_AMOUNT A_AMOUNT_INCLUDING_VAT"},
    {"t_sales_invoice_stat", "A_CUSTOMER_ID A_AGENT_ID A_POSTING_DATE A_DOCUMENT_NO A_AMOUNT A_AMOUNT_CAT01 "
                             "A_AMOUNT_CAT02 A_AMOUNT_CAT03"},
    {"t_customer_ledger_entry", "A_CUSTOMER_LEDGER_ENTRY_ID A_CUSTOMER_ID A_AGENT_ID A_POSTING_DATE A_DUE_DATE "
                                "A_DOCUMENT_NO A_DOCUMENT_OCCURENCE A_PAYMENT_METHOD A_STATUS A_REMAINING_AMOUNT "
                                "A_PAID_AMOUNT A_TOTAL_AMOUNT"},
    {"t_product_request", "A_USER_ID A_PRODUCT_REQUEST_ID A_AGENT_ID A_ITEM_ID A_VARIANT_ID A_QUANTITY A_REQUEST_DATE"},
    {"t_order_export", "A_USER_ID A_ORDER_ID"},
    {"t_order_status", "A_ORDER_STATUS A_DESCRIPTION"},
    {"t_order_type", "A_ORDER_TYPE A_DESCRIPTION"},
    {"t_agent", "A_AGENT_ID A_NAME"},
    {"T_SEQUENCES", "A_TABLENAME A_USER_ID A_SEQUENCE A_CACHE_SIZE"},
};

// Outcome of one maker run: the process exit code and everything it wrote to standard error, or -1
// with Qt's own error text when the process could not be run to a normal end.
struct Run {
    int exitCode;
    QString errors;
};

// Built from QA_BINARY_DIR; when the variable is unset the path starts at the root, so
// initTestCase fails with a hint instead of running a wrong program.
QString makerPath()
{
    return qEnvironmentVariable("QA_BINARY_DIR") + QStringLiteral("/tools/makedemodb");
}

// Built from QA_SOURCE_DIR in the same way as the maker's path.
QString schemaPath()
{
    return qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/scripts/schema.sql");
}

Run runMaker(const QStringList& arguments)
{
    QProcess maker;
    maker.start(makerPath(), arguments);
    // Covers a process that never starts, runs longer than the 120000 ms (two minute) limit, or
    // crashes; all of them give exit code -1, which fails the tests expecting 0 as well as those
    // expecting a value above 0.
    if (!maker.waitForFinished(120000) || maker.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("the maker did not run: ") + maker.errorString()};
    // Only standard error is kept, decoded in the local 8-bit encoding; standard output is
    // ignored.
    return {maker.exitCode(), QString::fromLocal8Bit(maker.readAllStandardError())};
}

// Arguments for a small demo built from a fixed schema, fixed sizes, seed and reference day, so
// two calls with the same output and seed must produce equal content; the seed parameter lets a
// test ask for a different one.
QStringList smallDemo(const QString& output, const QString& seed = QStringLiteral("7"))
{
    return {"--output",    output, "--schema", schemaPath(), "--articles", "40", "--variants-max", "5",
            "--customers", "12",   "--agents", "3",          "--seed",     seed, "--today",        today};
}

// Runs a query on a database file and hands each row's values to the visitor.
template <typename Visitor> void eachRow(const QString& file, const QString& sql, Visitor visit)
{
    // A fresh connection name per call keeps Qt's named connections from clashing when eachRow is
    // called many times, including from inside another test's loop.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened read-only so that no check can change the shared demo file whose digest other
        // tests compare.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // On failure QVERIFY2 marks the test failed and returns from eachRow at once, so the
        // visitor is never called and the caller gets whatever it had before, such as an empty
        // string from scalar.
        QVERIFY2(db.open(), qPrintable(file));
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
        while (query.next()) {
            QVariantList values;
            // The record holds one field per result column, so each row is handed over with all
            // its columns in select order.
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i));
            visit(values);
        }
    }
    // Runs only after the inner block has destroyed the database handle and the query; removing a
    // connection while they still exist would leave it in use.
    QSqlDatabase::removeDatabase(name);
}

// The first value of the query's last row, as text.
QString scalar(const QString& file, const QString& sql)
{
    // Stays empty when the query yields no row; boolean SQL expressions come back as 0 or 1, so
    // callers compare with "0" or "1".
    QString result;
    eachRow(file, sql, [&](const QVariantList& row) { result = row.first().toString(); });
    return result;
}

// A digest of every row of every table, rows in a fixed order, values with their storage class.
QByteArray contentDigest(const QString& file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [table, columns] : tableColumns) {
        // The column count comes from tableColumns, not from the table itself, and becomes order
        // by 1,2,…,n over the first n columns of select *; for t_order_export, with two listed
        // columns, that is order by 1,2, which makes the row order independent of insertion order.
        const auto columnCount = columns.split(u' ').size();
        QStringList order;
        for (qsizetype i = 1; i <= columnCount; ++i)
            order.append(QString::number(i));
        // The table name goes into the hash before its rows, so the same rows placed under a
        // different table give a different digest.
        hash.addData(table.toUtf8());
        eachRow(file, QStringLiteral("select * from %1 order by %2").arg(table, order.join(u',')),
                [&](const QVariantList& row) {
                    // Each value is preceded by a separator and its Qt type name, so an integer 1
                    // and a text "1" hash differently, and NULL has its own marker distinct from
                    // an empty string; a second separator closes each row so values cannot shift
                    // between rows unnoticed.
                    for (const QVariant& value : row)
                        hash.addData((value.isNull()
                                          ? QStringLiteral("\x1fNULL")
                                          : u'\x1f' + QString::fromLatin1(value.typeName()) + u':' + value.toString())
                                         .toUtf8());
                    hash.addData("\x1e");
                });
    }
    // Hex text of the SHA-256 digest, compared byte for byte between files.
    return hash.result().toHex();
}

} // namespace

// Builds one demo database in initTestCase and shares it, opened read-only, across the checks;
// tests that need other files create them in the same fixture directory.
class TestSchemaDemoDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(makerPath()),
                 qPrintable(makerPath() + " is missing (is QA_BINARY_DIR set and the maker built?)"));
        // The fixture is created before the demo path is taken, because that path lies in the
        // fixture's directory; cleanupTestCase releases it.
        fixture = std::make_unique<TestFixture>();
        demo = fixture->path(QStringLiteral("demo.db"));
        // If this run fails, initTestCase fails and Qt Test runs none of the other test functions.
        const Run run = runMaker(smallDemo(demo));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    }
    void cleanupTestCase() { fixture.reset(); }

    void everyTableHasItsColumnsAndRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (const auto& [table, columns] : tableColumns)
            QTest::newRow(qPrintable(table)) << table << columns.split(u' ');
    }
    void everyTableHasItsColumnsAndRows()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QStringList present;
        eachRow(demo, QStringLiteral("pragma table_info(%1)").arg(table),
                [&](const QVariantList& row) { present.append(row[1].toString().toUpper()); });
        for (const QString& column : columns)
            QVERIFY2(present.contains(column), qPrintable(table + '.' + column + " is missing"));
        // At least one row, so every table the program reads has demo content.
        QVERIFY(scalar(demo, QStringLiteral("select count(*) from %1").arg(table)).toInt() > 0);
    }

    // Rows that would break the program's joins, lists and counters; each query counts offenders.
    void dataHangTogether_data()
    {
        // Each row's query counts offending rows and must give 0.
        QTest::addColumn<QString>("offenders");
        QTest::newRow("line without its order")
            << "select count(*) from t_lineitem l where not exists (select 1 from t_order o where o.a_order_id = l.a_order_id and o.a_user_id = l.a_user_id)";
        QTest::newRow("order of an unknown customer")
            << "select count(*) from t_order o where not exists (select 1 from t_customer c where c.a_customer_id = o.a_customer_id)";
        QTest::newRow("order of a blocked customer")
            << "select count(*) from t_order o join t_customer c on c.a_customer_id = o.a_customer_id where c.a_blocked <> '0'";
        // The expected id is the third and fourth characters of the creation date (the year's last
        // two digits in yyyy-mm-dd), then the user id, then the order id's own last four
        // characters, so only the prefix is checked against date and user.
        QTest::newRow("order id not year, user, counter")
            << "select count(*) from t_order where a_order_id <> substr(a_creation_date, 3, 2) || a_user_id || substr(a_order_id, -4)";
        // The last four characters of the id, read as an integer, must not exceed the highest
        // T_ORDER counter for that user; coalesce turns a missing counter into 0, so any order of
        // a user without a counter row is an offender.
        QTest::newRow("order number beyond its counter")
            << "select count(*) from t_order o where cast(substr(o.a_order_id, -4) as integer) > coalesce((select max(a_sequence) from T_SEQUENCES s where s.a_tablename = 'T_ORDER' and s.a_user_id = o.a_user_id), 0)";
        QTest::newRow("line id beyond its counter")
            << "select count(*) from t_lineitem l where l.a_lineitem_id > coalesce((select max(a_sequence) from T_SEQUENCES s where s.a_tablename = 'T_LINEITEM' and s.a_user_id = l.a_user_id), 0)";
        QTest::newRow("request id beyond its counter")
            << "select count(*) from t_product_request r where r.a_product_request_id > coalesce((select max(a_sequence) from T_SEQUENCES s where s.a_tablename = 'T_PRODUCT_REQUEST' and s.a_user_id = r.a_user_id), 0)";
        // Lines are matched on order id only; the 0.001 tolerance absorbs floating-point sums, and
        // an order without lines needs a subtotal of 0 or NULL.
        QTest::newRow("order total not the lines' sum")
            << "select count(*) from t_order o where abs(coalesce(o.a_subtotal, 0) - coalesce((select sum(a_total) from t_lineitem l where l.a_order_id = o.a_order_id), 0)) > 0.001";
        // The is operator makes a NULL variant match a NULL variant, so items without variants are
        // found; with = such lines would always count as offenders.
        QTest::newRow("order line of an unknown article")
            << "select count(*) from t_lineitem l where not exists (select 1 from t_product p where p.a_item_id = l.a_item_id and p.a_variant_id is l.a_variant_id)";
        QTest::newRow("sales line without its document")
            << "select count(*) from t_sales_line l where not exists (select 1 from t_sales_header h where h.a_document_no = l.a_document_no)";
        QTest::newRow("price of an unknown item")
            << "select count(*) from t_sales_price s where not exists (select 1 from t_product p where p.a_item_id = s.a_item_id)";
        QTest::newRow("replacement of an unknown article")
            << "select count(*) from t_item_alternative a where not exists (select 1 from t_product p where p.a_item_id = a.a_alternative_item_id and p.a_variant_id is a.a_alternative_variant_id)";
        QTest::newRow("delivery address of an unknown customer")
            << "select count(*) from t_shipping_address a where not exists (select 1 from t_customer c where c.a_customer_id = a.a_customer_id)";
        QTest::newRow("customer of an unknown agent")
            << "select count(*) from t_customer c where not exists (select 1 from t_agent a where a.a_agent_id = c.a_agent_id)";
        // A NULL status is allowed, while the order type must always have a description row.
        QTest::newRow("status or type without description")
            << "select count(*) from t_order o where (o.a_order_status is not null and not exists (select 1 from t_order_status s where s.a_order_status = o.a_order_status)) or not exists (select 1 from t_order_type t where t.a_order_type = o.a_order_type)";
        // The glob only checks the shape; date() then returns NULL for impossible values the shape
        // lets through, such as month 19.
        QTest::newRow("date not yyyy-mm-dd")
            << "select count(*) from t_customer_ledger_entry where a_due_date not glob '[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]' or date(a_due_date) is null";
    }
    void dataHangTogether()
    {
        QFETCH(QString, offenders);
        QCOMPARE(scalar(demo, offenders), QStringLiteral("0"));
    }

    // What the demo must always show around its reference day.
    void dataFitTheReferenceDay_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The day quoted as an SQL string literal for pasting into the queries below.
        const QString day = '\'' + today + '\'';
        QTest::newRow("overdue ledger items")
            << "select count(*) > 0 from t_customer_ledger_entry where a_status = 'S' and a_due_date <= " + day << "1";
        QTest::newRow("ledger status follows the due date")
            << "select count(*) from t_customer_ledger_entry where (a_status in ('S', 'I')) <> (a_due_date < " + day +
                   ")"
            << "0";
        QTest::newRow("ledger items not due yet")
            << "select count(*) > 0 from t_customer_ledger_entry where a_status = 'A' and a_due_date >= " + day << "1";
        // The case replaces the placeholder end date with a far later one, so rules stored with
        // that placeholder count as still running.
        QTest::newRow("discount valid today")
            << "select count(*) > 0 from t_sales_line_discount where date(a_start_date) <= " + day +
                   " and case when date(a_end_date) = '1753-01-01' then '2099-01-01' else date(a_end_date) end >= " +
                   day
            << "1";
        // The lower bound keeps the placeholder end date out, so only rules with a real end date
        // before the day count as expired.
        QTest::newRow("expired discount")
            << "select count(*) > 0 from t_sales_line_discount where date(a_end_date) between '1900-01-01' and date(" +
                   day + ", '-1 day')"
            << "1";
        // The expected text lists all eight combinations of the four sales types and two rule
        // types, in sorted order.
        QTest::newRow("every sales type and rule type")
            << "select group_concat(kind) from (select distinct a_sales_type || '/' || a_type as kind from t_sales_line_discount order by 1)"
            << "0/0,0/1,1/0,1/1,2/0,2/1,6/0,6/1";
        // Lines are joined on the variant with =, so only open lines whose product has a non-NULL
        // variant can satisfy this check.
        QTest::newRow("open lines listed")
            << "select count(*) > 0 from t_sales_line sl, t_product p, t_customer c where sl.a_customer_id = c.a_customer_id and sl.a_item_id = p.a_item_id and sl.a_variant_id = p.a_variant_id and sl.a_outstanding_quantity > 0"
            << "1";
        // Over invoices from the 730 days before the day, the flag "older than 365 days" must take
        // both values, so the count of distinct flags is 2.
        QTest::newRow("invoices in both years")
            << "select count(distinct a_posting_date < date(" + day +
                   ", '-365 days')) from t_sales_invoice_stat where a_posting_date >= date(" + day +
                   ", '-730 days') and a_posting_date < " + day
            << "2";
        // Distinct pairs of order type and status for the demo user, with - for a NULL status; the
        // expected list is every pair the program's order lists must show.
        QTest::newRow("demo user's order states")
            << "select group_concat(state) from (select distinct a_order_type || '/' || coalesce(a_order_status, '-') as state from t_order where a_user_id = 'QUORLAAGENT' order by 1)"
            << "1/1,1/2,2/-,2/1,2/2,2/3,2/4";
        QTest::newRow("another user's orders") << "select count(*) > 0 from t_order where a_user_id <> 'QUORLAAGENT'"
                                               << "1";
        QTest::newRow("taken-over order in the export")
            << "select count(*) > 0 from t_order o join t_order_export e on e.a_order_id = o.a_order_id and e.a_user_id = o.a_user_id where o.a_order_status = '4'"
            << "1";
        // Two distinct values of the NULL test means some products have a variant and some have
        // none.
        QTest::newRow("items with and without variants") << "select count(distinct a_variant_id is null) from t_product"
                                                         << "2";
        // Each subquery gives 0 or 1, so the sum reaches 4 only when all four price kinds occur.
        QTest::newRow("general, group, customer and variant prices")
            << "select (select count(*) > 0 from t_sales_price where a_sales_code is null)"
               " + (select count(*) > 0 from t_sales_price where a_sales_code in (select a_customer_price_group_id from t_customer))"
               " + (select count(*) > 0 from t_sales_price where a_sales_code in (select a_customer_id from t_customer))"
               " + (select count(*) > 0 from t_sales_price where a_variant_id is not null)"
            << "4";
    }
    void dataFitTheReferenceDay()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(scalar(demo, sql), expected);
    }

    // The same arguments give equal digests, while a change of seed alone gives a different one.
    void sameSeedAndDayGiveTheSameContent()
    {
        const QString again = fixture->path(QStringLiteral("again.db"));
        const QString otherSeed = fixture->path(QStringLiteral("other-seed.db"));
        QCOMPARE(runMaker(smallDemo(again)).exitCode, 0);
        QCOMPARE(runMaker(smallDemo(otherSeed, QStringLiteral("8"))).exitCode, 0);
        const QByteArray digest = contentDigest(demo);
        QCOMPARE(contentDigest(again), digest);
        QVERIFY(contentDigest(otherSeed) != digest);
    }

    void codesAndRulesAsMany_data()
    {
        QTest::addColumn<int>("codes");
        QTest::addColumn<int>("rules");
        // Asked-for counts above, below and at zero; the maker must produce exactly that many rows
        // in each case.
        QTest::newRow("more than the items bring") << 300 << 1500;
        QTest::newRow("fewer") << 2 << 5;
        QTest::newRow("none") << 0 << 0;
    }
    // All rows write the same sized.db in the shared fixture, so --force is needed from the second
    // row on and for the rerun below.
    void codesAndRulesAsMany()
    {
        QFETCH(int, codes);
        QFETCH(int, rules);
        const QString sized = fixture->path(QStringLiteral("sized.db"));
        const QStringList arguments = smallDemo(sized) << "--force" << "--alternative-codes" << QString::number(codes)
                                                       << "--discount-rules" << QString::number(rules);
        QCOMPARE(runMaker(arguments).exitCode, 0);
        QCOMPARE(scalar(sized, QStringLiteral("select count(*) from t_item_alternative")), QString::number(codes));
        QCOMPARE(scalar(sized, QStringLiteral("select count(*) from t_sales_line_discount")), QString::number(rules));
        // Every replacement must point at an existing product, with NULL variants matched through
        // is.
        QCOMPARE(scalar(sized, QStringLiteral("select count(*) from t_item_alternative a where not exists (select 1 "
                                              "from t_product p where p.a_item_id = a.a_alternative_item_id and "
                                              "p.a_variant_id is a.a_alternative_variant_id)")),
                 QStringLiteral("0"));
        // Rules of type 0 must name an existing item in a_code.
        QCOMPARE(scalar(sized, QStringLiteral("select count(*) from t_sales_line_discount d where a_type = 0 and not "
                                              "exists (select 1 from t_product p where p.a_item_id = d.a_code)")),
                 QStringLiteral("0"));
        // Rebuilding over the existing file must give the same digest, so a forced run replaces
        // the old content instead of adding to it.
        const QByteArray digest = contentDigest(sized);
        QCOMPARE(runMaker(arguments).exitCode, 0);
        QCOMPARE(contentDigest(sized), digest);
    }

    void refusesToOverwriteUnlessForced()
    {
        // A file that is not a database, placed in its own folder so the folder's listing can be
        // checked afterwards.
        const QString existing = fixture->writeFile(QStringLiteral("keep/existing.db"), "not a database");
        const Run refused = runMaker(smallDemo(existing));
        QVERIFY(refused.exitCode != 0);
        // The refusal must mention --force and must leave the file byte for byte as it was.
        QVERIFY2(refused.errors.contains(QStringLiteral("--force")), qPrintable(refused.errors));
        QFile kept(existing);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a database"));
        kept.close();

        const Run forced = runMaker(smallDemo(existing) << QStringLiteral("--force"));
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.errors));
        // Same arguments as the shared demo, so the forced run must yield the same content.
        QCOMPARE(contentDigest(existing), contentDigest(demo));
        // Hidden files are listed too, so a journal or temporary file left beside the output would
        // make this fail.
        QCOMPARE(QDir(fixture->path(QStringLiteral("keep"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"existing.db"});
    }

    void failuresExitNonZeroAndLeaveNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Placeholders, replaced in the test function, because each row's fresh fixture path is
        // known only there.
        const QString output = QStringLiteral("{out}");
        QTest::newRow("unknown option") << QStringList{"--output", output, "--frobnicate"};
        QTest::newRow("no output") << QStringList{"--articles", "10"};
        QTest::newRow("articles not a number") << QStringList{"--output", output, "--articles", "many"};
        QTest::newRow("no articles") << QStringList{"--output", output, "--articles", "0"};
        QTest::newRow("too many variants") << QStringList{"--output", output, "--variants-max", "500"};
        QTest::newRow("too many agents") << QStringList{"--output", output, "--agents", "100"};
        QTest::newRow("negative codes") << QStringList{"--output", output, "--alternative-codes", "-1"};
        QTest::newRow("rules not a number") << QStringList{"--output", output, "--discount-rules", "many"};
        // A day that does not exist in the calendar.
        QTest::newRow("no such day") << QStringList{"--output", output, "--today", "2025-02-29"};
        QTest::newRow("stray argument") << QStringList{"--output", output, "extra"};
        QTest::newRow("missing schema") << QStringList{"--output", output, "--schema", "{dir}/missing.sql"};
        // The first statement is valid and the second misspelt, so the maker fails after it has
        // already created a table; the final listing checks that nothing of it remains.
        QTest::newRow("broken schema") << QStringList{"--output", output, "--schema", "{dir}/broken.sql"};
        QTest::newRow("missing folder") << QStringList{"--output", "{dir}/no/such/folder/demo.db"};
    }
    void failuresExitNonZeroAndLeaveNothing()
    {
        QFETCH(QStringList, arguments);
        // A fresh fixture per row, so anything left by one row cannot hide or cause a failure in
        // another.
        TestFixture local;
        local.writeFile(QStringLiteral("broken.sql"),
                        "create table t_agent (a_agent_id text);\ncreate tabel oops (a);\n");
        // The listing is taken after broken.sql is written, so it is expected to be the only entry
        // afterwards.
        const QStringList before = QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        arguments.replaceInStrings(QStringLiteral("{out}"), local.path(QStringLiteral("demo.db")));
        arguments.replaceInStrings(QStringLiteral("{dir}"), local.path());
        const Run run = runMaker(arguments);
        // Above 0, so a run that crashed, timed out or could not start (-1) fails as well as one
        // that succeeded.
        QVERIFY(run.exitCode > 0);
        QVERIFY(run.errors.startsWith(QStringLiteral("makedemodb: ")));
        // An unchanged listing means no output, journal or temporary file was left behind.
        QCOMPARE(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

private:
    std::unique_ptr<TestFixture> fixture;
    QString demo;
};

QTEST_GUILESS_MAIN(TestSchemaDemoDb)
#include "tst_schema_demodb.moc"
