// The customer and delivery-address values: loading from a result row and by id, the destination id,
// copies, and the text-to-number conversion of the percentage.

#include "Connection.h"
#include "DataSet.h"
#include "Dataobjects.h"
#include "FormatSettings.h"
#include "TestSupport.h"

#include <QTest>

#include <memory>

namespace {

// Fixture rows. C1 fills every customer column. C2 has only an id and a name, so its other columns
// are null. The id C'3 is written with a doubled quote, which SQL stores as one quote. Address '1'
// belongs to C1. Address '5' names customer C9, which has no row.
const QStringList fixtureRows = {
    QStringLiteral(
        "insert into t_customer (a_customer_id, a_vat_no, a_fiscal_code, a_name, a_name2, a_address, a_postal_code, "
        "a_city, a_country_code, a_phone, a_fax, a_agent_id, a_blocked, a_payment_term_id, a_customer_zone_id, "
        "a_customer_price_group_id, a_payment_method_id, a_email, a_closed_day, a_delivery_time, a_contact, "
        "a_bonus_group_id, a_customer_discount_group, a_invoice_discount_perc) values ('C1', 'IT0123', 'RSSMRA', "
        "'Rossi Srl', 'Ferramenta', 'Via Roma 1', '39100', 'Bolzano', 'IT', '0471 111', '0471 222', 'A1', 0, "
        "'30GG', 'Z1', 'PG1', 'BON', 'rossi@example.it', 'lunedi', '8-12', 'Mario', 'B1', 'SG1', 12.5)"),
    QStringLiteral("insert into t_customer (a_customer_id, a_name) values ('C2', 'Bianchi')"),
    QStringLiteral("insert into t_customer (a_customer_id, a_name, a_country_code) values ('C''3', 'O''Hara', 'IE')"),
    QStringLiteral("insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, "
                   "a_postal_code, a_city, a_country) values ('1', 'C1', 'Rossi Magazzino', 'Via Po 2', '39012', "
                   "'Merano', 'AT')"),
    QStringLiteral("insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name) "
                   "values ('5', 'C9', 'Orfano')"),
};

// Texts expected back for C1, in the order texts() returns them. The "0" is a_blocked read as
// text. The percentage is not here because texts() covers only the string getters.
const QStringList rossiTexts = {
    "C1", "IT0123", "RSSMRA", "Rossi Srl", "Ferramenta", "Via Roma 1", "39100", "Bolzano", "IT", "0471 111",
    "0471 222", "0", "30GG", "Z1", "PG1", "BON", "rossi@example.it", "lunedi", "8-12", "Mario", "B1", "SG1",
};

// Gathers the 22 string getters in a fixed order so that one QCOMPARE checks a whole customer. The
// id sits at index 0 and the name at index 3, and the C2 expectation is built by those indexes.
QStringList texts(const CustomerObject& c)
{
    return {c.getCustomerId(), c.getVatNo(), c.getFiscalCode(), c.getName(), c.getName2(), c.getAddress(),
            c.getPostalCode(), c.getCity(), c.getCountryCode(), c.getPhone(), c.getFax(), c.getBlocked(),
            c.getPaymentTermId(), c.getCustomerZoneId(), c.getCustomerPriceGroupId(), c.getPaymentMethodId(),
            c.getEmail(), c.getClosedDay(), c.getDeliveryTime(), c.getContact(), c.getBonusGroupId(),
            c.getCustomerDiscountGroup()};
}

QStringList texts(const CustomerAddressObject& a)
{
    // Order is customer id, shipping address id, then the five address texts, matching the literal
    // lists the address tests compare against.
    return {a.getCustomerId(), a.getShippingAddressId(), a.getName(), a.getAddress(), a.getPostalCode(),
            a.getCity(), a.getCountry()};
}

// Sets only the id and the name, which is enough for a recognisable preset or a replacement
// address.
CustomerAddressObject address(const QString& id, const QString& name)
{
    CustomerAddressObject result;
    result.setShippingAddressId(id);
    result.setName(name);
    return result;
}

// A customer that no load has touched yet, so that a change shows.
CustomerObject presetCustomer()
{
    CustomerObject customer;
    customer.setName(QStringLiteral("preset"));
    // Discount 3.0 and shipping id "P" differ from every fixture value, so a test can tell whether
    // a load overwrote them or left them.
    customer.setInvoiceDiscountPerc(3.0);
    customer.setShippingAddress(address(QStringLiteral("P"), QStringLiteral("preset address")));
    return customer;
}

using AddressSetter = void (CustomerAddressObject::*)(const QString&);

} // namespace

// Registers the member-function pointer type with Qt's meta-type system so QTest::addColumn and
// QFETCH can carry setters as a data column.
Q_DECLARE_METATYPE(AddressSetter)

class TestDataobjects : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function: each test gets a fresh fixture database and connection. The
    // update in the percentage test therefore never reaches the next test.
    void init()
    {
        setFixedFormats();
        fixture = std::make_unique<TestFixture>();
        const QString db = fixture->createDatabase(QStringLiteral("customers.db"), fixtureRows);
        connection = std::make_unique<Connection>();
        openSqlite(*connection, db);
    }
    void cleanup()
    {
        // The connection is released before the fixture that created its database file.
        // setFixedFormats then puts back the formats, since several tests change the decimal
        // separator.
        connection.reset();
        fixture.reset();
        setFixedFormats();
    }

    void textToDoubleUsesTheDecimalSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<double>("expected");
        // textToDouble trims blanks and accepts only the configured separator. Text it cannot read
        // wholly gives 0.0, not an error. For example, "12,5" under '.' gives 0.0 rather than 12,
        // and so do a thousands separator, letters or "inf".
        QTest::newRow("empty") << "" << QChar(u'.') << 0.0;
        QTest::newRow("blanks only") << "   " << QChar(u'.') << 0.0;
        QTest::newRow("point with blanks") << " 12.5 " << QChar(u'.') << 12.5;
        QTest::newRow("comma with blanks") << "\t12,5 " << QChar(u',') << 12.5;
        QTest::newRow("negative") << "-3" << QChar(u'.') << -3.0;
        QTest::newRow("comma under point") << "12,5" << QChar(u'.') << 0.0;
        QTest::newRow("point under comma") << "12.5" << QChar(u',') << 0.0;
        QTest::newRow("thousands separator") << "1,234.5" << QChar(u'.') << 0.0;
        QTest::newRow("letters") << "abc" << QChar(u'.') << 0.0;
        QTest::newRow("not finite") << "inf" << QChar(u'.') << 0.0;
    }
    void textToDoubleUsesTheDecimalSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(double, expected);
        // textToDouble takes the separator from the shared formatSettings, so it is set there
        // before the call.
        formatSettings().decimalSeparator = separator;
        QCOMPARE(textToDouble(text), expected);
    }

    // loadFromDataSet reads only the row the query stands on and returns 0 when it loaded.
    // Starting from the preset customer shows that every column was overwritten. The preset
    // shipping address survives, so a load from a customer row leaves the delivery address alone.
    void customerLoadsFromTheCurrentRow()
    {
        Query query = open(QStringLiteral("select * from t_customer where a_customer_id in ('C1', 'C2') order by a_customer_id"));
        CustomerObject customer = presetCustomer();
        QCOMPARE(customer.loadFromDataSet(query), 0);
        QCOMPARE(texts(customer), rossiTexts);
        QCOMPARE(customer.getInvoiceDiscountPerc(), 12.5);
        QCOMPARE(customer.getShippingAddress().getName(), QStringLiteral("preset address"));

        // Moving to C2 and loading again shows that its null columns come back as empty strings
        // and its null percentage as 0.0. A load clears what the previous row left.
        query.next();
        QCOMPARE(customer.loadFromDataSet(query), 0);
        // A list of 22 empty strings; only the id at index 0 and the name at index 3 are filled,
        // following texts() order.
        QStringList bianchi(22);
        bianchi[0] = QStringLiteral("C2");
        bianchi[3] = QStringLiteral("Bianchi");
        QCOMPARE(texts(customer), bianchi);
        QCOMPARE(customer.getInvoiceDiscountPerc(), 0.0);
    }

    void percentageIsReadAsTextUnderTheSeparator_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<double>("expected");
        // A stored number is read as 12.5 whatever the separator. Stored text goes through the
        // separator rules: ' 7,25 ' under ',' gives 7.25 after trimming, while '7,25' under '.'
        // gives 0.0. Null gives 0.0.
        QTest::newRow("number, point") << "12.5" << QChar(u'.') << 12.5;
        QTest::newRow("number, comma") << "12.5" << QChar(u',') << 12.5;
        QTest::newRow("whole number") << "3" << QChar(u',') << 3.0;
        QTest::newRow("text with comma") << "' 7,25 '" << QChar(u',') << 7.25;
        QTest::newRow("text with comma under point") << "'7,25'" << QChar(u'.') << 0.0;
        QTest::newRow("letters") << "'n/a'" << QChar(u'.') << 0.0;
        QTest::newRow("null") << "null" << QChar(u'.') << 0.0;
    }
    void percentageIsReadAsTextUnderTheSeparator()
    {
        QFETCH(QString, value);
        QFETCH(QChar, separator);
        QFETCH(double, expected);
        formatSettings().decimalSeparator = separator;
        // The value is pasted into the SQL as a literal, so the quotes in the data decide whether
        // SQLite stores text or a number. C2 is used because its percentage starts null.
        execute(QStringLiteral("update t_customer set a_invoice_discount_perc = %1 where a_customer_id = 'C2'")
                    .arg(value));
        const Query query = open(QStringLiteral("select * from t_customer where a_customer_id = 'C2'"));
        CustomerObject customer;
        QCOMPARE(customer.loadFromDataSet(query), 0);
        QCOMPARE(customer.getInvoiceDiscountPerc(), expected);
    }

    void noRowChangesNothing()
    {
        Query empty = open(QStringLiteral("select * from t_customer where a_customer_id = 'none'"));
        // Built on the connection but given no SQL and never opened.
        Query closed(connection.get());
        // Both an empty result and an unopened query count as "no row". Each load returns 1 and
        // leaves every value as it was.
        for (const Query* dataSet : {&empty, &closed}) {
            CustomerObject customer = presetCustomer();
            QCOMPARE(customer.loadFromDataSet(*dataSet), 1);
            QCOMPARE(customer.getName(), QStringLiteral("preset"));
            QCOMPARE(customer.getInvoiceDiscountPerc(), 3.0);
            CustomerAddressObject address = ::address(QStringLiteral("P"), QStringLiteral("kept"));
            QCOMPARE(address.loadFromDataSet(*dataSet), 1);
            QCOMPARE(address.getName(), QStringLiteral("kept"));
        }
    }

    void missingColumnThrowsAndChangesNothing()
    {
        // Only two columns are selected, so the full customer load cannot find the rest and throws
        // DatabaseError.
        Query query = open(QStringLiteral("select a_customer_id, a_name from t_customer where a_customer_id = 'C1'"));
        CustomerObject customer = presetCustomer();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, customer.loadFromDataSet(query));
        // The id is still empty and the name still preset. The expectation is that no field is
        // written when any column is missing, not just the ones after it.
        QCOMPARE(customer.getCustomerId(), QString());
        QCOMPARE(customer.getName(), QStringLiteral("preset"));
        CustomerAddressObject address;
        // The same customer row lacks the address columns, so the address load throws too and the
        // address stays empty.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, address.loadFromDataSet(query));
        QVERIFY(address.isEmpty());
    }

    void addressLoadsFromTheCurrentRow()
    {
        Query query = open(QStringLiteral("select * from t_shipping_address where a_customer_id = 'C1'"));
        CustomerAddressObject address;
        QCOMPARE(address.loadFromDataSet(query), 0);
        QCOMPARE(texts(address), QStringList({"C1", "1", "Rossi Magazzino", "Via Po 2", "39012", "Merano", "AT"}));
    }

    void customerLoadsById_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("shippingAddressId");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("addressName");
        QTest::addColumn<QString>("destination");
        // An empty address id means no delivery address: the address is left empty and the
        // destination is "0".
        QTest::newRow("customer, no address") << "C1" << "" << 0 << "Rossi Srl" << "" << "0";
        // Address id "0" means the customer's own address, built from the customer row, so its
        // name equals the customer's name.
        QTest::newRow("customer, own address") << "C1" << "0" << 0 << "Rossi Srl" << "Rossi Srl" << "0";
        QTest::newRow("customer, delivery address") << "C1" << "1" << 0 << "Rossi Srl" << "Rossi Magazzino" << "1";
        // Address 5 belongs to C9, so for C1 it is not found. The call returns 1 although the
        // customer loaded, and the address is cleared with destination "0".
        QTest::newRow("another customer's address") << "C1" << "5" << 1 << "Rossi Srl" << "" << "0";
        // The customer is not found and stays preset, yet address 5 loads and the call returns 0.
        // When an address id is given, the result follows the address lookup.
        QTest::newRow("address of a missing customer") << "C9" << "5" << 0 << "preset" << "Orfano" << "5";
        QTest::newRow("missing customer") << "C9" << "" << 1 << "preset" << "" << "0";
        // An empty customer id changes nothing at all, not even the preset address "P".
        QTest::newRow("empty customer id") << "" << "1" << 1 << "preset" << "preset address" << "P";
        // Ids are used exactly as given: a lower-case or blank-padded id finds no row.
        QTest::newRow("id not upper-cased") << "c1" << "" << 1 << "preset" << "" << "0";
        QTest::newRow("id not trimmed") << " C1" << "" << 1 << "preset" << "" << "0";
        // The quote inside C'3 reaches the query without breaking it, and the own address then
        // copies the customer name.
        QTest::newRow("quote in the id") << "C'3" << "0" << 0 << "O'Hara" << "O'Hara" << "0";
    }
    void customerLoadsById()
    {
        QFETCH(QString, customerId);
        QFETCH(QString, shippingAddressId);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(QString, addressName);
        QFETCH(QString, destination);
        CustomerObject customer = presetCustomer();
        // Starting from the preset customer lets each row show which values the load replaced and
        // which it kept.
        QCOMPARE(customer.loadFromDatabase(customerId, shippingAddressId, *connection), result);
        QCOMPARE(customer.getName(), name);
        QCOMPARE(customer.getShippingAddress().getName(), addressName);
        QCOMPARE(customer.getShippingAddressId(), destination);
    }

    void ownAddressComesFromTheCustomerRow()
    {
        CustomerAddressObject address;
        // Address "0" is taken from C1's customer row: name, street, postal code, city and country
        // code, with "0" kept as the shipping id.
        QCOMPARE(address.loadFromDatabase(QStringLiteral("C1"), QStringLiteral("0"), *connection), 0);
        QCOMPARE(texts(address), QStringList({"C1", "0", "Rossi Srl", "Via Roma 1", "39100", "Bolzano", "IT"}));
    }

    void addressNeedsBothIds_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("shippingAddressId");
        QTest::newRow("no customer id") << "" << "1";
        QTest::newRow("no address id") << "C1" << "";
    }
    void addressNeedsBothIds()
    {
        QFETCH(QString, customerId);
        QFETCH(QString, shippingAddressId);
        // The connection is closed first, so any query would throw DatabaseError. A plain return
        // of 1 proves that an empty id is rejected before the database is used.
        connection->close();
        CustomerAddressObject address = ::address(QStringLiteral("P"), QStringLiteral("kept"));
        QCOMPARE(address.loadFromDatabase(customerId, shippingAddressId, *connection), 1);
        QCOMPARE(address.getName(), QStringLiteral("kept"));
    }

    void databaseErrorsReachTheCaller()
    {
        // With a closed connection, a query failure reaches the caller as DatabaseError rather
        // than as the return code 1, and the customer keeps its preset name.
        connection->close();
        CustomerObject customer = presetCustomer();
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 customer.loadFromDatabase(QStringLiteral("C1"), QString(), *connection));
        QCOMPARE(customer.getName(), QStringLiteral("preset"));
        CustomerAddressObject address;
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 address.loadFromDatabase(QStringLiteral("C1"), QStringLiteral("1"), *connection));
    }

    void everyAddressTextCounts_data()
    {
        QTest::addColumn<AddressSetter>("setter");
        QTest::addColumn<QString>("destination");
        // Only the shipping address id setter changes the destination, to "x". The other setters
        // leave it "" because the address id stays empty.
        QTest::newRow("customer id") << &CustomerAddressObject::setCustomerId << "";
        QTest::newRow("shipping address id") << &CustomerAddressObject::setShippingAddressId << "x";
        QTest::newRow("name") << &CustomerAddressObject::setName << "";
        QTest::newRow("address") << &CustomerAddressObject::setAddress << "";
        QTest::newRow("postal code") << &CustomerAddressObject::setPostalCode << "";
        QTest::newRow("city") << &CustomerAddressObject::setCity << "";
        QTest::newRow("country") << &CustomerAddressObject::setCountry << "";
    }
    void everyAddressTextCounts()
    {
        QFETCH(AddressSetter, setter);
        QFETCH(QString, destination);
        CustomerAddressObject address;
        // A default address is empty. After any one of the seven texts is set it is not, so
        // isEmpty looks at every text.
        QVERIFY(address.isEmpty());
        (address.*setter)(QStringLiteral("x"));
        QVERIFY(!address.isEmpty());
        CustomerObject customer;
        // A fresh customer's destination is "0". setShippingAddress replaces it with the id of the
        // address given, even an empty one.
        QCOMPARE(customer.getShippingAddressId(), QStringLiteral("0"));
        customer.setShippingAddress(address);
        QCOMPARE(customer.getShippingAddressId(), destination);
    }

    void copiesShareNothing()
    {
        CustomerObject source;
        QCOMPARE(source.getInvoiceDiscountPerc(), 0.0);
        QCOMPARE(source.loadFromDatabase(QStringLiteral("C1"), QStringLiteral("1"), *connection), 0);

        // Both the copy constructor and assignment are checked. Changing the texts, the percentage
        // and the address of the copies must leave the source as loaded.
        CustomerObject copy(source);
        CustomerObject assigned;
        assigned = source;
        for (CustomerObject* other : {&copy, &assigned}) {
            QCOMPARE(texts(*other), rossiTexts);
            QCOMPARE(texts(other->getShippingAddress()), texts(source.getShippingAddress()));
            other->setName(QStringLiteral("changed"));
            other->setInvoiceDiscountPerc(1.0);
            other->setShippingAddress(address(QStringLiteral("9"), QStringLiteral("elsewhere")));
        }
        QCOMPARE(texts(source), rossiTexts);
        QCOMPARE(source.getInvoiceDiscountPerc(), 12.5);
        QCOMPARE(source.getShippingAddress().getName(), QStringLiteral("Rossi Magazzino"));

        // setShippingAddress keeps its own copy: renaming `given` afterwards does not show in the
        // customer.
        CustomerAddressObject given = address(QStringLiteral("2"), QStringLiteral("given"));
        source.setShippingAddress(given);
        given.setName(QStringLiteral("changed later"));
        QCOMPARE(source.getShippingAddress().getName(), QStringLiteral("given"));
    }

private:
    // Returns the opened query by value, standing on its first row, ready for loadFromDataSet.
    Query open(const QString& sql)
    {
        Query query(connection.get());
        query.setSql(sql);
        query.open();
        return query;
    }
    // For statements without a result set, such as the update in the percentage test.
    void execute(const QString& sql)
    {
        Query query(connection.get());
        query.setSql(sql);
        query.execSql();
    }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<Connection> connection;
};

// QTEST_MAIN provides main and runs each private slot between init and cleanup. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestDataobjects)
#include "tst_dataobjects.moc"
