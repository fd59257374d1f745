// Opening the connection by database kind, and connection strings that no value can extend.

#include "Connection.h"
#include "DataSet.h"
#include "IniFile.h"
#include "Registry.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Written as the Driver of the data source that the ODBC tests create.
const QString sqliteOdbcDriver = QStringLiteral(QA_SQLITE_ODBC_DRIVER);

// Reads the name of the first row of t_agent. The tests insert one row with a distinct name, so
// the result shows which database file was opened.
QString markerOf(Connection& connection)
{
    Query query(&connection);
    query.setSql(QStringLiteral("select a_name from t_agent"));
    query.open();
    return query.asString(QStringLiteral("a_name"));
}

// What "select <expression>" gives on a connection: the value, NULL, or SQLite's error.
QString selected(const QSqlDatabase& database, const QString& expression)
{
    QSqlQuery query(database);
    // Goes straight through QSqlQuery instead of Query, so both connections being compared run the
    // expression in the same way, and an error is turned into SQLite's text rather than thrown.
    if (!query.exec(QStringLiteral("select ") + expression))
        return QStringLiteral("error: ") + query.lastError().databaseText();
    if (!query.next())
        return QStringLiteral("no row");
    const QVariant value = query.value(0);
    // Marks NULL apart from the empty text, which toString would give for both.
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every data row, so each row gets a fresh fixture.
    void init() { fixture = std::make_unique<TestFixture>(); }
    void cleanup() { fixture.reset(); }

    void connectionStringRoundTrip_data()
    {
        // The passwords carry the separators, quotes and edge spaces of the connection-string
        // syntax, which a naive build would split, strip or let add a key.
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "secret";
        QTest::newRow("semicolon") << "a;Data Source=other";
        QTest::newRow("double quote") << "\"quoted\" pass";
        QTest::newRow("apostrophe") << "'x;y'";
        QTest::newRow("spaces at the ends") << " padded ";
        QTest::newRow("empty") << "";
    }
    void connectionStringRoundTrip()
    {
        QFETCH(QString, password);
        const QString text = Connection::buildConnectionString(
            QStringLiteral("Provider=MSDASQL.1;Persist Security Info=True;"), password, QStringLiteral("AGENT7"),
            QStringLiteral("QuorlaAgent"));
        // The keys are compared in upper case whatever case the prefix or the build used.
        const QMap<QString, QString> attributes = Connection::parseConnectionString(text);
        QCOMPARE(attributes.value(QStringLiteral("PASSWORD")), password);
        QCOMPARE(attributes.value(QStringLiteral("USER ID")), QStringLiteral("AGENT7"));
        QCOMPARE(attributes.value(QStringLiteral("DATA SOURCE")), QStringLiteral("QuorlaAgent"));
        QCOMPARE(attributes.value(QStringLiteral("PROVIDER")), QStringLiteral("MSDASQL.1"));
        // Five keys: Provider and Persist Security Info from the prefix, plus password, user and
        // data source. A password such as "a;Data Source=other" therefore adds no key and does not
        // replace the data source.
        QCOMPARE(attributes.size(), 5);
    }

    void odbcValuesAreBraced_data()
    {
        // Plain values stay bare. A value with ; or = is put in braces, and each closing brace
        // inside is doubled: a}b; becomes {a}}b;}.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "system" << "system";
        QTest::newRow("semicolon") << "a;b" << "{a;b}";
        QTest::newRow("closing brace doubled") << "a}b;" << "{a}}b;}";
        QTest::newRow("equals") << "x=y" << "{x=y}";
    }
    void odbcValuesAreBraced()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(Connection::odbcQuoted(value), quoted);
    }

    void sqliteKindOpensTheDataSourceFile()
    {
        // The single inserted row is the marker that proves this file was opened.
        const QString db = fixture->createDatabase(QStringLiteral("agent.db"),
                                                   {QStringLiteral("insert into t_agent (a_agent_id, a_name) values ('1', 'marker')")});
        // The user's ODBC ini maps the data source name to the file path under "Database"; this
        // kind reads that entry.
        IniFile(Registry::userOdbcIniPath()).writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), db);
        Connection connection;
        connection.setDatabaseKind(QStringLiteral("2"));
        connection.setConnectionString(QStringLiteral("Password=x;User ID=U;Data Source=QuorlaAgent"));
        connection.open();
        QVERIFY(connection.isConnected());
        QCOMPARE(markerOf(connection), QStringLiteral("marker"));
        connection.close();
        // close must leave the connection closed.
        QVERIFY(!connection.isConnected());
    }

    // The filters of the windows leave the case to like: on SQLite it must know every letter, and
    // keep SQLite's wildcards, escape and NULL.
    void sqliteLikeIgnoresTheCaseOfEveryLetter_data()
    {
        // The results are the texts that Query gives: "1" or "0", the empty text for NULL, and
        // "<error>" for a DatabaseError thrown by open.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        QTest::newRow("ASCII letters") << "'Vite a legno' like '%VITE%'" << "1";
        QTest::newRow("accented letters") << "'GILET VISIBILITÀ' like '%visibilità%'" << "1";
        QTest::newRow("accent left out") << "'visibilita' like '%VISIBILITÀ%'" << "0";
        QTest::newRow("other accent") << "'perché' like '%PERCHÈ'" << "0";
        QTest::newRow("Greek and Cyrillic") << "'ΣΦΑΊΡΑ ёлка' like 'σφαίρα ЁЛКА'" << "1";
        // An underscore takes a whole letter of several bytes, not one byte.
        QTest::newRow("underscore takes a whole letter") << "'è' like '_'" << "1";
        QTest::newRow("underscore takes one letter") << "'èè' like '_'" << "0";
        QTest::newRow("percent at the end") << "'abc' like 'ABC%'" << "1";
        // A leading percent still needs the rest of the pattern to reach the end of the text.
        QTest::newRow("percent at the start is anchored at the end") << "'abcd' like '%bc'" << "0";
        QTest::newRow("percent tried further") << "'mississippi' like '%SIS%SIP_I'" << "1";
        QTest::newRow("only percents") << "'' like '%%'" << "1";
        QTest::newRow("empty pattern") << "'a' like ''" << "0";
        QTest::newRow("escaped percent") << "'sconto 50%' like '%50!%' escape '!'" << "1";
        QTest::newRow("escaped percent is no wildcard") << "'sconto 500' like '%50!%' escape '!'" << "0";
        QTest::newRow("accented escape") << "'a_b' like 'aè_b' escape 'è'" << "1";
        QTest::newRow("NULL text") << "null like '%'" << "";
        QTest::newRow("NULL pattern") << "'a' like null" << "";
        QTest::newRow("NULL escape") << "'a' like 'a' escape null" << "";
        QTest::newRow("number") << "123 like '%2%'" << "1";
        QTest::newRow("byte that is no UTF-8") << "cast(x'ff41' as text) like '_A'" << "1";
        QTest::newRow("broken sequence is no letter") << "cast(x'c3' as text) like 'Ã'" << "0";
        // The escape must be exactly one character; two characters or none make the query fail.
        QTest::newRow("escape of two letters") << "'a' like 'a' escape '!!'" << "<error>";
        QTest::newRow("empty escape") << "'a' like 'a' escape ''" << "<error>";
    }
    void sqliteLikeIgnoresTheCaseOfEveryLetter()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        Connection connection;
        // Each row gets a new database file, so no row sees another row's state.
        openSqlite(connection, fixture->createDatabase(QStringLiteral("like.db")));
        Query query(&connection);
        query.setSql(QStringLiteral("select ") + expression + QStringLiteral(" as a_match"));
        // The error rows check only that open throws; nothing is read.
        if (result == u"<error>") {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
            return;
        }
        query.open();
        QCOMPARE(query.asString(QStringLiteral("a_match")), result);
    }

    // Beside the case of the letters beyond ASCII the program's like is SQLite's own: each case gives
    // what SQLite's like gives on a connection without the program's.
    void sqliteLikeIsSqlitesOwnBesideTheCase_data()
    {
        QTest::addColumn<QString>("expression");
        // Every row is compared with the built-in like. The expected value is whatever SQLite
        // itself gives, an error text included.
        QTest::newRow("pattern ending in the escape") << "'a' like 'a\\' escape '\\'";
        QTest::newRow("pattern of the escape alone") << "'' like '\\' escape '\\'";
        QTest::newRow("percent, then the escape at the end") << "'ab' like 'a%\\' escape '\\'";
        QTest::newRow("escaped escape") << "'a\\' like 'a\\\\' escape '\\'";
        QTest::newRow("escaped underscore") << "'ab' like 'a\\_' escape '\\'";
        QTest::newRow("escaped letter") << "'ab' like '\\a\\b' escape '\\'";
        QTest::newRow("percent as the escape") << "'a%' like 'a%%' escape '%'";
        QTest::newRow("percent as the escape is no wildcard") << "'abc' like 'a%' escape '%'";
        QTest::newRow("underscore as the escape") << "'a_' like 'a__' escape '_'";
        QTest::newRow("letter as the escape") << "'ab' like 'xaxb' escape 'x'";
        QTest::newRow("escape followed by a NUL byte") << "'a%' like 'a!%' escape cast(x'2100' as text)";
        QTest::newRow("escape of a NUL byte") << "'a' like 'a' escape cast(x'00' as text)";
        QTest::newRow("escape of two letters") << "'a' like 'a' escape 'ab'";
        QTest::newRow("escape error before NULL") << "null like 'a' escape 'ab'";
        QTest::newRow("text ends at a NUL byte") << "cast(x'610062' as text) like 'a'";
        QTest::newRow("nothing after the NUL byte") << "cast(x'610062' as text) like 'a%b'";
        QTest::newRow("pattern ends at a NUL byte") << "'ab' like cast(x'61006263' as text)";
        QTest::newRow("escape before a NUL byte ends the pattern") << "'a%' like cast(x'615c0025' as text) escape '\\'";
        QTest::newRow("blob text") << "x'6162' like 'ab'";
        QTest::newRow("blob pattern") << "'ab' like x'6162'";
        QTest::newRow("blob with a NUL byte") << "x'610062' like 'a%'";
        QTest::newRow("percent") << "'abc' like 'a%c'";
        QTest::newRow("percents together") << "'abc' like '%%%'";
        QTest::newRow("percent taking nothing") << "'ac' like 'a%c'";
        QTest::newRow("percent, then underscores") << "'abc' like '%__'";
        QTest::newRow("percent, then more underscores than letters") << "'a' like '%__'";
        QTest::newRow("underscore past the end") << "'a' like 'a_'";
        QTest::newRow("ASCII case") << "'Vite M8' like 'vITE m8'";
        QTest::newRow("ASCII case after a percent") << "'xxABC' like '%abc'";
        QTest::newRow("signs next to the letters are no case") << "'[@' like '{`'";
        QTest::newRow("underscore takes a whole character") << "'日本' like '__'";
        QTest::newRow("characters without case") << "'prezzo € 5' like '%€_5'";
        QTest::newRow("characters without case after a percent") << "'日本語' like '%語'";
        QTest::newRow("accented letter itself") << "'perché' like 'PERCHé'";
        QTest::newRow("empty text and pattern") << "'' like ''";
        QTest::newRow("empty text, underscore") << "'' like '_'";
        QTest::newRow("empty text, percent") << "'' like '%'";
        QTest::newRow("NULL text") << "null like 'a'";
        QTest::newRow("NULL pattern") << "'a' like null";
        QTest::newRow("NULL escape") << "'a' like 'a' escape null";
        QTest::newRow("number") << "12.5 like '12._'";
        QTest::newRow("lone lead bytes read alike") << "cast(x'c3' as text) like cast(x'e2' as text)";
        QTest::newRow("lone lead byte is U+FFFD") << "cast(x'ff' as text) like '\uFFFD'";
        QTest::newRow("lone continuation byte stands for itself") << "cast(x'80' as text) like char(128)";
        QTest::newRow("overlong form is one character") << "cast(x'c0af41' as text) like '_A'";
        QTest::newRow("overlong form is no slash") << "cast(x'c0af' as text) like '/'";
        QTest::newRow("surrogate") << "cast(x'eda080' as text) like '\uFFFD'";
        QTest::newRow("lead byte of a long sequence") << "cast(x'f8888080808041' as text) like '_a'";
        QTest::newRow("escape that is no UTF-8") << "'a%' like cast(x'61c325' as text) escape cast(x'c3' as text)";
        // hex(zeroblob(n)) gives 2n zero characters, so these two patterns are 50000 and 50001
        // characters long; both connections must agree on each.
        QTest::newRow("longest pattern") << "'a' like substr(hex(zeroblob(25000)), 1, 50000)";
        QTest::newRow("pattern too long") << "'a' like substr(hex(zeroblob(25001)), 1, 50001)";
        // The hex of each matching row is concatenated, so the result shows which rows one pattern
        // matched when it is used again row after row.
        QTest::newRow("one pattern over rows")
            << "(select group_concat(hex(column1)) from (values ('a'), ('A'), ('ab'), ('a\\'), (cast(x'610062' as text)), "
               "(x'61')) where column1 like 'a')";
        QTest::newRow("pattern ending in the escape over rows")
            << "(select count(*) from (values ('a'), ('a\\'), ('ab')) where column1 like 'a\\' escape '\\')";
    }
    void sqliteLikeIsSqlitesOwnBesideTheCase()
    {
        QFETCH(QString, expression);
        Connection connection;
        openSqlite(connection, fixture->createDatabase(QStringLiteral("like.db")));
        const QString builtInName = QStringLiteral("built-in like");
        {
            // This in-memory QSQLITE connection has none of the program's functions, so it gives
            // SQLite's own like.
            QSqlDatabase builtIn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), builtInName);
            builtIn.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(builtIn.open());
            QCOMPARE(selected(connection.database(), expression), selected(builtIn, expression));
        }
        QSqlDatabase::removeDatabase(builtInName);
    }

    void sqliteKindFailures_data()
    {
        QTest::addColumn<QString>("databaseEntry");
        QTest::addColumn<QByteArray>("fileContent");
        // An empty entry writes no ini value, so the data source has no file at all.
        QTest::newRow("no data source") << QString() << QByteArray();
        QTest::newRow("missing file") << "missing.db" << QByteArray();
        QTest::newRow("not a database") << "garbage.db" << QByteArray("this is not a database file at all, sorry");
    }
    void sqliteKindFailures()
    {
        QFETCH(QString, databaseEntry);
        QFETCH(QByteArray, fileContent);
        if (!databaseEntry.isEmpty())
            IniFile(Registry::userOdbcIniPath())
                .writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), fixture->path(databaseEntry));
        // Only the "not a database" row writes a file, with bytes that are not a database.
        if (!fileContent.isEmpty())
            fixture->writeFile(databaseEntry, fileContent);
        Connection connection;
        connection.setDatabaseKind(QStringLiteral("2"));
        connection.setConnectionString(QStringLiteral("Password=;User ID=U;Data Source=QuorlaAgent"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.open());
        QVERIFY(!connection.isConnected());
        // A failed open must neither change the bytes of an existing file nor create a missing
        // file.
        if (!fileContent.isEmpty()) {
            QFile file(fixture->path(databaseEntry));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), fileContent);
        } else if (!databaseEntry.isEmpty()) {
            QVERIFY(!QFile::exists(fixture->path(databaseEntry)));
        }
    }

    // Through the real ODBC driver manager: passwords with the characters of the connection-string
    // syntax must log in to the data source's own database.
    void odbcKindLogsInWithSpecialCharacters_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("braces") << "{a}}b";
        QTest::newRow("equals and at") << "x=y@z";
        QTest::newRow("spaces") << " a b ";
    }
    void odbcKindLogsInWithSpecialCharacters()
    {
        QFETCH(QString, password);
        // The data source's file holds the marker "right"; reaching another database would give a
        // different name or none.
        const QString right = fixture->createDatabase(QStringLiteral("right.db"),
                                                      {QStringLiteral("insert into t_agent (a_agent_id, a_name) values ('1', 'right')")});
        IniFile odbc(Registry::userOdbcIniPath());
        // The DSN section is written into the user ODBC ini: the driver, the file and a BigInt
        // setting for this driver.
        odbc.writeString(QStringLiteral("AGENT7_AGENTI"), QStringLiteral("Driver"), sqliteOdbcDriver);
        odbc.writeString(QStringLiteral("AGENT7_AGENTI"), QStringLiteral("Database"), right);
        odbc.writeString(QStringLiteral("AGENT7_AGENTI"), QStringLiteral("BigInt"), QStringLiteral("1"));
        Connection connection;
        // This kind goes through the ODBC driver manager, unlike the kind used by the SQLite
        // tests.
        connection.setDatabaseKind(QStringLiteral("1"));
        connection.setConnectionString(Connection::buildConnectionString(
            QStringLiteral("Provider=MSDASQL.1;Persist Security Info=True;"), password, QStringLiteral("system"),
            QStringLiteral("AGENT7_AGENTI")));
        connection.open();
        // Logging in with the password intact and reaching this file shows that the password's
        // characters neither cut the string nor redirect the data source.
        QCOMPARE(markerOf(connection), QStringLiteral("right"));
    }

    void odbcKindFailures_data()
    {
        QTest::addColumn<QString>("dataSource");
        // An unknown name, a name carrying its own DRIVER attribute, and an empty name all have to
        // fail.
        QTest::newRow("unknown data source") << "NO_SUCH_DSN";
        QTest::newRow("invalid name") << "A;DRIVER=x";
        QTest::newRow("empty name") << "";
    }
    void odbcKindFailures()
    {
        QFETCH(QString, dataSource);
        Connection connection;
        connection.setDatabaseKind(QStringLiteral("1"));
        connection.setConnectionString(Connection::buildConnectionString(QString(), QStringLiteral("pw"),
                                                                         QStringLiteral("system"), dataSource));
        // A try block is used instead of QVERIFY_THROWS_EXCEPTION so the error text can be
        // checked.
        try {
            connection.open();
            QFAIL("the connection opened");
        } catch (const DatabaseError& error) {
            QVERIFY(!error.message().isEmpty());
        }
        // After the failure the connection must not count as connected.
        QVERIFY(!connection.isConnected());
    }

    void transactionsCommitAndRollBack()
    {
        const QString db = fixture->createDatabase(QStringLiteral("tx.db"));
        Connection connection;
        openSqlite(connection, db);
        Query insert(&connection);
        // One prepared insert is reused with a new parameter in each transaction.
        insert.setSql(QStringLiteral("insert into t_agent (a_agent_id, a_name) values (:ID, 'x')"));
        for (const auto& [id, commit] : {std::pair{1, false}, std::pair{2, true}}) {
            connection.beginTransaction();
            insert.setParam(QStringLiteral("ID"), id);
            insert.execSql();
            // Row 1 is rolled back and row 2 committed, so exactly one row, with id 2, must
            // remain.
            commit ? connection.commit() : connection.rollback();
        }
        Query count(&connection);
        count.setSql(QStringLiteral("select a_agent_id from t_agent"));
        count.open();
        QCOMPARE(count.recordCount(), 1);
        QCOMPARE(count.asString(QStringLiteral("a_agent_id")), QStringLiteral("2"));
    }

private:
    // Created anew by init for each row and destroyed by cleanup.
    std::unique_ptr<TestFixture> fixture;
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
