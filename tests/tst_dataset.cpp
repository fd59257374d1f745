// The in-memory query: named parameters, navigation, bookmarks, fields and errors.

#include "Connection.h"
#include "DataSet.h"
#include "TestSupport.h"

#include <QTest>

class TestDataSet : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        const QString db = fixture->createDatabase(QStringLiteral("data.db"),
            {QStringLiteral("create table t(a_id integer, a_name text, a_value real)"),
             QStringLiteral("insert into t values (1, 'uno', 1.5), (2, 'due', null), (3, 'it''s 50%_off', 3)")});
        connection = std::make_unique<Connection>();
        openSqlite(*connection, db);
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
        for (query.first(); !query.eof(); query.next())
            names.append(query.asString(QStringLiteral("A_NAME")));
        QCOMPARE(names, QStringList({QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("it's 50%_off")}));
        query.last();
        QCOMPARE(query.asInteger(QStringLiteral("a_id")), 3);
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
        QTest::newRow("one") << "select a_id from t where a_id = :ID" << QVariantMap{{"ID", 2}} << QList<int>{2};
        QTest::newRow("name used twice") << "select a_id from t where a_id >= :ID and a_id <= :ID + 1 order by 1"
                                         << QVariantMap{{"ID", 1}} << QList<int>{1, 2};
        QTest::newRow("colon given") << "select a_id from t where a_id = :ID" << QVariantMap{{":id", 3}}
                                     << QList<int>{3};
        QTest::newRow("quotes and wildcards are data")
            << "select a_id from t where a_name = :NAME" << QVariantMap{{"NAME", "it's 50%_off"}} << QList<int>{3};
        QTest::newRow("colon in a literal is text")
            << "select a_id from t where a_name <> ':NAME' and a_id = :ID" << QVariantMap{{"ID", 1}}
            << QList<int>{1};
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
        QCOMPARE(update.execSql(), 2);
    }

    void reportsErrors()
    {
        Query query(connection.get());
        query.setSql(QStringLiteral("select * from no_such_table"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
        query.setSql(QStringLiteral("select a_id from t"));
        query.open();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.value(QStringLiteral("no_such_field")));
        Query unconnected;
        unconnected.setSql(QStringLiteral("select 1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, unconnected.open());
    }

private:
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<Connection> connection;
};

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
