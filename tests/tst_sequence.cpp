// The user's sequence counters: numbers per key and user, one transaction each, nothing handed
// out twice when a step fails.

#include "FaultyDisk.h"
#include "Main.h"
#include "TestSupport.h"

#include <QTest>

class TestSequence : public QObject {
    Q_OBJECT

private slots:
    // The connections are opened on a disk that a test can make fail.
    void initTestCase() { installFaultyDisk(); }

    // A fresh database and window per test, so every counter starts empty.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("seq.db"));
        form = std::make_unique<TMainForm>();
        openSqlite(form->connection(), database);
    }
    void cleanup()
    {
        // The disk fault is cleared before the window and its connection are released.
        setDiskFault(DiskFault::None);
        form.reset();
        fixture.reset();
    }

    void countsPerKeyAndUser()
    {
        const QString quoted = QStringLiteral("O'NEIL");
        // Each entry is key, user and expected number: every key and user pair counts on its own,
        // so AGENT7's orders reach 3 despite other calls in between.
        const QList<std::tuple<QString, QString, int>> calls = {
            {orderSequence, "AGENT7", 1}, {orderSequence, "AGENT7", 2}, {lineItemSequence, "AGENT7", 1},
            {orderSequence, "AGENT8", 1}, {orderSequence, quoted, 1}, {orderSequence, quoted, 2},
            {productRequestSequence, "AGENT7", 1}, {orderSequence, "AGENT7", 3},
        };
        for (const auto& [key, user, expected] : calls)
            QCOMPARE(form->getSequence(key, user), expected);
        // Successful calls show no message box.
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // One row per key and user, holding the last number handed out.
        QCOMPARE(stored(orderSequence, quoted), QStringList({QStringLiteral("2")}));
        // Every counter row is created with a cache size of 1.
        Query cache(&form->connection());
        cache.setSql(QStringLiteral("select distinct a_cache_size from T_SEQUENCES"));
        cache.open();
        QCOMPARE(cache.recordCount(), 1);
        QCOMPARE(cache.asInteger(QStringLiteral("a_cache_size")), 1);
    }

    void duplicateCounterIncrementsTheFirstRowOnly()
    {
        // Two rows for the same key and user; only the first in rowid order moves, 5 to 6, while 9
        // stays.
        execute({"insert into T_SEQUENCES (A_TABLENAME, A_USER_ID, A_SEQUENCE, A_CACHE_SIZE) values ('T_ORDER', 'U', 5, 1)",
                 "insert into T_SEQUENCES (A_TABLENAME, A_USER_ID, A_SEQUENCE, A_CACHE_SIZE) values ('T_ORDER', 'U', 9, 1)"});
        QCOMPARE(form->getSequence(orderSequence, QStringLiteral("U")), 6);
        QCOMPARE(stored(orderSequence, QStringLiteral("U")), QStringList({QStringLiteral("6"), QStringLiteral("9")}));
    }

    // A counter that cannot be written, refused by the database or by a failing disk.
    void failedWriteHandsOutNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<DiskFault>("fault");
        QTest::addColumn<QString>("boxText");
        QTest::newRow("update refused") << "before update on T_SEQUENCES begin select raise(abort, 'counter locked'); end"
                                        << DiskFault::None << "counter locked";
        QTest::newRow("update skipped") << "before update on T_SEQUENCES begin select raise(ignore); end"
                                        << DiskFault::None << "Il contatore non e' stato aggiornato.";
        QTest::newRow("disk full") << QString() << DiskFault::Full << "database or disk is full";
        QTest::newRow("file system read-only") << QString() << DiskFault::ReadOnly << "unable to open database file";
    }
    void failedWriteHandsOutNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(DiskFault, fault);
        QFETCH(QString, boxText);
        // The first call creates the counter and hands out 1.
        QCOMPARE(form->getSequence(orderSequence, QStringLiteral("U")), 1);
        if (trigger.isEmpty())
            setDiskFault(fault);
        else
            execute({QStringLiteral("create trigger refuse ") + trigger});
        // 0 means no number was handed out.
        QCOMPARE(form->getSequence(orderSequence, QStringLiteral("U")), 0);
        // The fault is cleared before the counter is read back.
        setDiskFault(DiskFault::None);
        // Still 1: the failed step left the stored counter as it was.
        QCOMPARE(stored(orderSequence, QStringLiteral("U")), QStringList({QStringLiteral("1")}));
        // A general error box first, then an information box with the cause.
        QCOMPARE(fixture->boxes.boxes.size(), 2);
        QCOMPARE(fixture->boxes.boxes[0].text,
                 QStringLiteral("Errore durante la creazione di un nuovo ordine.\nPrego avvisare Quorla."));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Error);
        QVERIFY(fixture->boxes.boxes[1].text.startsWith(boxText));
        QCOMPARE(fixture->boxes.boxes[1].icon, MsgIcon::Information);
        if (!trigger.isEmpty())
            execute({"drop trigger refuse"});
        // Once the cause is gone the next number is 2, so the failed call used none.
        QCOMPARE(form->getSequence(orderSequence, QStringLiteral("U")), 2);
    }

    void skippedFirstCounterRowGivesZero()
    {
        // The insert of the first counter row is silently ignored, so no row exists and no number
        // is handed out.
        execute({"create trigger refuse before insert on T_SEQUENCES begin select raise(ignore); end"});
        QCOMPARE(form->getSequence(orderSequence, QStringLiteral("U")), 0);
        QCOMPARE(stored(orderSequence, QStringLiteral("U")), QStringList());
        QCOMPARE(fixture->boxes.boxes.size(), 2);
    }

    void missingCounterTableGivesZero()
    {
        execute({"drop table T_SEQUENCES"});
        QCOMPARE(form->getSequence(orderSequence, QStringLiteral("U")), 0);
        QCOMPARE(fixture->boxes.boxes.size(), 2);
    }

private:
    // Runs each statement on its own query; results are not checked.
    void execute(const QStringList& statements)
    {
        for (const QString& statement : statements) {
            Query query(&form->connection());
            query.setSql(statement);
            query.execSql();
        }
    }

    // Values for one key and user in rowid order, that is, in the order the rows were inserted.
    QStringList stored(const QString& key, const QString& user)
    {
        Query query(&form->connection());
        query.setSql(QStringLiteral("select a_sequence from T_SEQUENCES where a_tablename = :K and a_user_id = :U "
                                    "order by rowid"));
        query.setParam(QStringLiteral("K"), key);
        query.setParam(QStringLiteral("U"), user);
        query.open();
        QStringList values;
        for (; !query.eof(); query.next())
            values.append(query.asString(QStringLiteral("a_sequence")));
        return values;
    }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    QString database;
};

QTEST_MAIN(TestSequence)
#include "tst_sequence.moc"
