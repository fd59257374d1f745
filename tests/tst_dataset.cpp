// The in-memory query: named parameters, navigation, bookmarks, fields and errors; the statements
// the connection keeps, results read in parts, and the compact rows.

#include "Connection.h"
#include "DataSet.h"
#include "IniFile.h"
#include "Registry.h"
#include "RowStore.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QTest>

namespace {

// Opens the connection on the SQLite file through the real ODBC driver manager, as kinds "0" and "1" do.
void openOdbc(Connection& connection, const QString& databaseFile)
{
    // Writes a user data source named QA_ODBC for the driver fixed at build time. The connection
    // string below names it, so these entries must exist before open.
    IniFile odbc(Registry::userOdbcIniPath());
    odbc.writeString(QStringLiteral("QA_ODBC"), QStringLiteral("Driver"), QStringLiteral(QA_SQLITE_ODBC_DRIVER));
    odbc.writeString(QStringLiteral("QA_ODBC"), QStringLiteral("Database"), databaseFile);
    odbc.writeString(QStringLiteral("QA_ODBC"), QStringLiteral("BigInt"), QStringLiteral("1"));
    // Kind "1" makes the connection go through ODBC instead of opening SQLite directly.
    connection.setDatabaseKind(QStringLiteral("1"));
    connection.setConnectionString(QStringLiteral("Data Source=QA_ODBC"));
    connection.open();
}

// The rows of a_id, read with next() from the current row on.
QList<int> idsFromHere(Query& query)
{
    QList<int> ids;
    // The loop starts at the current row, not at first(), so it can check what remains after
    // positioning or a partial read.
    for (; !query.eof(); query.next())
        ids.append(query.asInteger(QStringLiteral("a_id")));
    return ids;
}

// Eight rows whose second column fails to compute on the row of a_id 6, when SQLite reaches it.
const QString failingOnRowSix =
    QStringLiteral("select a_id, case when a_id = 6 then abs(-9223372036854775808) else a_id end as a_value "
                   "from many order by a_id");

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        // Table t has a null value in row 2, and row 3 has a quote, a percent sign and an
        // underscore in its name. Table many holds ids 1 to 8 for partial reads.
        database = fixture->createDatabase(QStringLiteral("data.db"),
            {QStringLiteral("create table t(a_id integer, a_name text, a_value real)"),
             QStringLiteral("insert into t values (1, 'uno', 1.5), (2, 'due', null), (3, 'it''s 50%_off', 3)"),
             QStringLiteral("create table many(a_id integer primary key)"),
             QStringLiteral("insert into many values (1), (2), (3), (4), (5), (6), (7), (8)")});
        connection = std::make_unique<Connection>();
        openSqlite(*connection, database);
    }
    void cleanup()
    {
        connection.reset();
        fixture.reset();
    }

    void navigatesAllRows()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select a_id, a_name from t order by a_id"));
        query.open();
        QCOMPARE(query.recordCount(), 3);
        QStringList names;
        // Field names are matched without regard to case: "A_NAME" reads a_name.
        for (query.first(); !query.eof(); query.next())
            names.append(query.asString(QStringLiteral("A_NAME")));
        QCOMPARE(names, QStringList({QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("it's 50%_off")}));
        query.last();
        QCOMPARE(query.asInteger(QStringLiteral("a_id")), 3);
        // prior() from row 3 lands on row 2. The bookmark taken there brings the query back after
        // first().
        query.prior();
        const Query::Bookmark mark = query.bookmark();
        query.first();
        query.gotoBookmark(mark);
        QCOMPARE(query.asInteger(QStringLiteral("a_id")), 2);
    }

    void emptyResultIsAtEnd()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select * from t where a_id < 0"));
        query.open();
        // An empty result is empty and at its end at once, with record number -1. Reading any
        // field throws because there is no current row.
        QVERIFY(query.isEmpty());
        QVERIFY(query.eof());
        QCOMPARE(query.recNo(), -1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.value(QStringLiteral("a_id")));
    }

    void bindsNamedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QList<int>>("ids");
        // Parameters are bound by name.
        QTest::newRow("one") << "select a_id from t where a_id = :ID" << QVariantMap{{"ID", 2}} << QList<int>{2};
        // A name used twice binds both places: ID 1 gives rows 1 and 2.
        QTest::newRow("name used twice") << "select a_id from t where a_id >= :ID and a_id <= :ID + 1 order by 1"
                                         << QVariantMap{{"ID", 1}} << QList<int>{1, 2};
        // The key may carry a colon and any case: ":id" binds :ID.
        QTest::newRow("colon given") << "select a_id from t where a_id = :ID" << QVariantMap{{":id", 3}}
                                     << QList<int>{3};
        // Quotes and wildcard characters are bound as data and matched exactly, not as SQL or LIKE
        // patterns.
        QTest::newRow("quotes and wildcards are data")
            << "select a_id from t where a_name = :NAME" << QVariantMap{{"NAME", "it's 50%_off"}} << QList<int>{3};
        // A colon inside a string literal is not taken as a parameter.
        QTest::newRow("colon in a literal is text")
            << "select a_id from t where a_name <> ':NAME' and a_id = :ID" << QVariantMap{{"ID", 1}}
            << QList<int>{1};
        // A parameter that is never set binds as null, so coalesce falls back to 2.
        QTest::newRow("unset is null") << "select a_id from t where coalesce(:MISSING, 2) = a_id"
                                       << QVariantMap{} << QList<int>{2};
    }
    void bindsNamedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QList<int>, ids);
        Query query(connection.get());
        query.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        QList<int> found;
        for (; !query.eof(); query.next())
            found.append(query.asInteger(QStringLiteral("a_id")));
        QCOMPARE(found, ids);
    }

    void readsNullsAndNumbers()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select a_value from t order by a_id"));
        query.open();
        // A real reads as 1.5 both as a number and as the text "1.5". The null in row 2 reads as
        // an empty string.
        QCOMPARE(query.asFloat(QStringLiteral("a_value")), 1.5);
        QCOMPARE(query.asString(QStringLiteral("a_value")), QStringLiteral("1.5"));
        query.next();
        QVERIFY(query.isNull(QStringLiteral("a_value")));
        QCOMPARE(query.asString(QStringLiteral("a_value")), QString());
    }

    void executesStatements()
    {
        Query update(connection.get());
        update.setSql(QStringLiteral("update t set a_name = :NAME where a_id > :ID"));
        update.setParam(QStringLiteral("NAME"), QStringLiteral("x"));
        update.setParam(QStringLiteral("ID"), 1);
        // execSql returns the number of rows changed: ids 2 and 3 are greater than 1.
        QCOMPARE(update.execSql(), 2);
    }

    void reportsErrors()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select * from no_such_table"));
        // Every failure surfaces as DatabaseError: an unknown table on open, an unknown field on
        // read, and a query without a connection. The same query is still usable after the failed
        // open.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
        query.setSql(QStringLiteral("select a_id from t"));
        query.open();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.value(QStringLiteral("no_such_field")));
        Query unconnected;
        unconnected.setSql(QStringLiteral("select 1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, unconnected.open());
    }

    void keepsItsStatementsForTheNextRun_data()
    {
        QTest::addColumn<bool>("odbc");
        // The same checks run with SQLite opened directly and through ODBC.
        QTest::newRow("SQLite") << false;
        QTest::newRow("ODBC") << true;
    }
    void keepsItsStatementsForTheNextRun()
    {
        QFETCH(bool, odbc);
        if (odbc)
            openOdbc(*connection, database);
        const QString sql = QStringLiteral("select a_id from t where a_id >= :ID order by a_id");
        Query query(connection.get());
        query.setSql(sql);
        for (const int from : {2, 3, 1}) {
            query.setParam(QStringLiteral("ID"), from);
            query.open();
            // mid(from - 1) keeps the ids from `from` on: from 2 gives {2, 3}, from 3 gives {3},
            // from 1 gives all.
            QCOMPARE(idsFromHere(query), QList<int>({1, 2, 3}).mid(from - 1));
        }
        // Queries of the same text that come and go share one statement.
        for (const int from : {3, 2}) {
            Query same(connection.get());
            same.setSql(sql);
            same.setParam(QStringLiteral("ID"), from);
            same.open();
            QCOMPARE(idsFromHere(same), QList<int>({1, 2, 3}).mid(from - 1));
        }
        // All five opens of the same text, across two Query objects and changed parameters, share
        // one kept statement.
        QCOMPARE(connection->keptStatementCount(), 1);
        query.setSql(QStringLiteral("select a_id from t"));
        query.open();
        QCOMPARE(connection->keptStatementCount(), 2);

        query.setSql(QStringLiteral("select a_id from no_such_table"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
        // Even a statement whose open failed adds to the count.
        QCOMPARE(connection->keptStatementCount(), 3);

        connection->close();
        // Closing drops all kept statements and reopening starts from none. The same Query then
        // prepares its statement again on the new connection.
        QCOMPARE(connection->keptStatementCount(), 0);
        odbc ? openOdbc(*connection, database) : openSqlite(*connection, database);
        QCOMPARE(connection->keptStatementCount(), 0);
        query.setSql(sql);
        query.open();
        QCOMPARE(idsFromHere(query), QList<int>({1, 2, 3}));
    }

    void keptStatementSeesTheChangedSchema()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select * from t where a_id = 1"));
        query.open();
        QCOMPARE(query.fieldNames(), QStringList({"a_id", "a_name", "a_value"}));
        Query alter(connection.get());
        alter.setSql(QStringLiteral("alter table t add column a_extra text default 'x'"));
        alter.execSql();
        // Reopening the kept statement after ALTER TABLE sees the new column and its default
        // value.
        query.open();
        QCOMPARE(query.fieldNames(), QStringList({"a_id", "a_name", "a_value", "a_extra"}));
        QCOMPARE(query.asString(QStringLiteral("a_extra")), QStringLiteral("x"));
    }

    void readsTheRestOfTheResultWhenAskedFor_data()
    {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("expected");
        QTest::newRow("record count") << "recordCount" << 8;
        QTest::newRow("last row") << "last" << 8;
        QTest::newRow("a row further on") << "setRecNo" << 7;
        QTest::newRow("next rows") << "next" << 8;
    }
    void readsTheRestOfTheResultWhenAskedFor()
    {
        QFETCH(QString, ask);
        QFETCH(int, expected);
        Query query(connection.get());
        query.setSql(QStringLiteral("select a_id from many order by a_id"));
        // Reads three of the eight rows. The next step asks for something beyond them, which makes
        // the query read further.
        query.openFirstRows(3);
        QCOMPARE(query.rowsRead(), 3);
        QVERIFY(!query.isCompletelyRead());
        if (ask == u"recordCount") {
            QCOMPARE(query.recordCount(), expected);
        } else if (ask == u"last") {
            query.last();
            QCOMPARE(query.asInteger(QStringLiteral("a_id")), expected);
        } else if (ask == u"setRecNo") {
            // Record numbers count from 0, so record 6 is a_id 7.
            query.setRecNo(6);
            QCOMPARE(query.asInteger(QStringLiteral("a_id")), expected);
        } else {
            QCOMPARE(idsFromHere(query).size(), expected);
        }
        // readMore reads for at most 10 ms and returns true while rows remain. The loop ends at
        // once when the step before already read everything.
        while (query.readMore(std::chrono::milliseconds(10))) {
        }
        QVERIFY(query.isCompletelyRead());
        QCOMPARE(query.rowsRead(), 8);
    }

    void failureHalfWayLeavesNoPartOfTheResult_data()
    {
        QTest::addColumn<bool>("inParts");
        QTest::newRow("whole read") << false;
        QTest::newRow("read in parts") << true;
    }
    void failureHalfWayLeavesNoPartOfTheResult()
    {
        QFETCH(bool, inParts);
        Query query(connection.get());
        query.setSql(failingOnRowSix);
        if (inParts) {
            query.openFirstRows(3);
            QCOMPARE(query.rowsRead(), 3);
            // Rows 1 to 5 are read before row 6 fails. After the throw, both paths leave the query
            // inactive, with no rows and at its end.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, query.readAll());
        } else {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
        }
        QVERIFY(!query.isActive());
        QCOMPARE(query.rowsRead(), 0);
        QVERIFY(query.eof());
        // The statement is whole again for its next run.
        query.setSql(QStringLiteral("select a_id from many where a_id > 7"));
        query.open();
        QCOMPARE(idsFromHere(query), QList<int>{8});
    }

    void closedConnectionEndsAResultReadInParts()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select a_id from many order by a_id"));
        query.openFirstRows(2);
        connection->close();
        // Closing the connection under a partial read makes the rest of the read fail and the
        // query become inactive. Reconnecting leaves no kept statements.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.readAll());
        QVERIFY(!query.isActive());
        openSqlite(*connection, database);
        QCOMPARE(connection->keptStatementCount(), 0);
    }

    void oneWayQueryHoldsOnlyItsCurrentRow()
    {
        Query query(connection.get());
        query.setUniDirectional(true);
        query.setSql(QStringLiteral("select a_id from many order by a_id"));
        query.open();
        // The handle is looked up once, ignoring case, and reused on every row instead of a lookup
        // by name.
        const Query::Field id = query.field(QStringLiteral("A_ID"));
        QList<int> ids;
        for (; !query.eof(); query.next()) {
            // A one-way query holds only the current row, so rowsRead stays 1 on each row.
            QCOMPARE(query.rowsRead(), 1);
            ids.append(query.value(id).toInt());
        }
        QCOMPARE(ids, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        // Looking up and reading a name that is not in the result ends in DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.value(query.field(QStringLiteral("a_missing"))));
    }

    void valuesKeepTheirTypes()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select 7 as a_int, 2.5 as a_real, 'città' as a_text, null as a_null, "
                                    "x'00ff' as a_blob, '' as a_empty"));
        query.open();
        // SQLite integers come back as qint64, reals as double, text as QString and blobs as
        // QByteArray. An empty string stays a non-null empty QString.
        QCOMPARE(query.value(QStringLiteral("a_int")), QVariant(qint64(7)));
        QCOMPARE(query.value(QStringLiteral("a_real")), QVariant(2.5));
        QCOMPARE(query.value(QStringLiteral("a_text")), QVariant(QStringLiteral("città")));
        QVERIFY(query.value(QStringLiteral("a_null")).isNull());
        // A null column still carries the QString type, not an invalid QVariant.
        QCOMPARE(query.value(QStringLiteral("a_null")).typeId(), QMetaType::QString);
        QCOMPARE(query.value(QStringLiteral("a_blob")), QVariant(QByteArray("\x00\xff", 2)));
        QCOMPARE(query.value(QStringLiteral("a_empty")), QVariant(QString(u""_qs)));
    }

    void rowStoreGivesBackWhatItWasGiven()
    {
        // Covers int, a 2^40 qint64, a negative double, accented text with a euro sign, a
        // 300-character string, bytes with an embedded zero, date-time, date, bool, typed nulls of
        // double and QString, and an invalid QVariant.
        const QVariantList values = {QVariant(42), QVariant(qint64(1) << 40), QVariant(-0.25), QVariant(QStringLiteral("àèì €")),
                                     QVariant(QString(300, u'x')), QVariant(QByteArray("a\0b", 3)),
                                     QVariant(QDateTime(QDate(2026, 1, 15), QTime(10, 30))), QVariant(QDate(1899, 12, 30)),
                                     QVariant(true), QVariant(QMetaType::fromType<double>()),
                                     QVariant(QMetaType::fromType<QString>()), QVariant()};
        RowStore rows;
        // reset takes the column count. Each row is then filled with one addVariant per column and
        // closed with endRow.
        rows.reset(static_cast<int>(values.size()));
        for (int row = 0; row < 3000; ++row) {
            for (const QVariant& value : values)
                rows.addVariant(value);
            rows.endRow();
        }
        // The first, middle and last of 3000 rows are checked. Each must keep the type id and the
        // null flag as well as the value.
        for (const int row : {0, 1499, 2999}) {
            for (int column = 0; column < values.size(); ++column) {
                const QVariant stored = rows.value(row, column);
                QCOMPARE(stored.typeId(), values[column].typeId());
                QCOMPARE(stored.isNull(), values[column].isNull());
                QCOMPARE(stored, values[column]);
            }
        }
    }

private:
    // The database path is kept so tests can reconnect to the same file after closing.
    QString database;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<Connection> connection;
};

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
