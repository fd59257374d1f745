// The alternative codes: how the main window reads t_item_alternative, the keys it stores them under,
// the copies it hands out and how a failed load is reported.

#include "AlternativeCode.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "TestSupport.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// item goes into the SQL as written, so callers quote it themselves ("'OLD'") or pass "null";
// variant is quoted here unless it is a null QString, which becomes SQL null; the new ids are
// always quoted. For example codeRow("'OLD'", "V1", "NEW", "A") inserts ('OLD', 'V1', 'NEW', 'A').
QString codeRow(const QString& item, const QString& variant, const QString& newItem, const QString& newVariant)
{
    return QStringLiteral("insert into t_item_alternative (a_item_id, a_variant_id, a_alternative_item_id, "
                          "a_alternative_variant_id) values (%1, %2, '%3', '%4')")
        .arg(item, variant.isNull() ? QStringLiteral("null") : u'\'' + variant + u'\'', newItem, newVariant);
}

// Each entry as "key: item/variant -> item/variant", in the list's order.
QStringList entries(const AlternativeCodeList& codes)
{
    QStringList result;
    // The list is walked in its own order, so each expected list also fixes the order of the keys
    // and of the entries that share a key.
    for (const auto& [key, code] : codes.asKeyValueRange())
        result.append(QStringLiteral("%1: %2/%3 -> %4/%5")
                          .arg(key, code.getItemId(), code.getVariantId(), code.getAlternativeItemId(),
                               code.getAlternativeVariantId()));
    return result;
}

} // namespace

// Each test gets its own fixture, database and main window from init; the run log belongs to one
// fixture kept for the whole run, so log checks only look at text added after a recorded length.
class TestAlternativeCodes : public QObject {
    Q_OBJECT

private slots:
    // Made once for the run and kept past every per-test fixture, so the log can be read across
    // tests.
    void initTestCase() { logFixture = fixtureOfTheRunLog(); }

    // The database is made before the window, and the window's own connection is opened on it, so
    // every test starts with an empty t_item_alternative and nothing loaded yet.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("codes.db"));
        form = std::make_unique<TMainForm>();
        openSqlite(form->connection(), database);
    }

    void cleanup()
    {
        // The window goes first, so its connection to the database file is gone before the fixture
        // removes its temporary folder.
        form.reset();
        fixture.reset();
    }

    void everyRowIsKeptUnderItsUpperCasedItem_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty table") << QStringList() << QStringList();
        QTest::newRow("same item, two variants, in the order read")
            << QStringList{codeRow("'OLD'", "V2", "NEW", "B"), codeRow("'OLD'", "V1", "NEW", "A")}
            << QStringList{"OLD: OLD/V2 -> NEW/B", "OLD: OLD/V1 -> NEW/A"};
        QTest::newRow("lower-case item") << QStringList{codeRow("'old-7'", "v", "NEW", "b")}
                                         << QStringList{"OLD-7: old-7/v -> NEW/b"};
        // Only upper-casing is applied to the key: the blanks around ' old ' stay, giving " OLD ".
        QTest::newRow("blanks are kept in the key") << QStringList{codeRow("' old '", "V", "NEW", "A")}
                                                    << QStringList{" OLD :  old /V -> NEW/A"};
        // A NULL item and variant give an empty key and empty texts rather than failing the row.
        QTest::newRow("NULL texts read as empty") << QStringList{codeRow("null", QString(), "NEW", "A")}
                                                  << QStringList{": / -> NEW/A"};
        // 'B' and 'b' share key B and keep the order they were inserted in, while key A, from 'a',
        // sorts before them.
        QTest::newRow("keys in order, entries of a key as read")
            << QStringList{codeRow("'B'", "2", "X", "1"), codeRow("'a'", "1", "Y", "1"), codeRow("'b'", "1", "Z", "1")}
            << QStringList{"A: a/1 -> Y/1", "B: B/2 -> X/1", "B: b/1 -> Z/1"};
    }
    void everyRowIsKeptUnderItsUpperCasedItem()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        // The rows are added after init, so this load is the first read of them; a good load shows
        // no box at all.
        TestFixture::execute(database, rows);
        QVERIFY(form->loadAlternativeCodes());
        QCOMPARE(entries(form->getAlternativeCodes()), expected);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void changingACopyLeavesTheListAlone()
    {
        TestFixture::execute(database, {codeRow("'OLD'", "V1", "NEW", "A")});
        QVERIFY(form->loadAlternativeCodes());
        {
            // The copy lives only inside this block; changing its first entry and adding a key
            // must not reach the window's list.
            AlternativeCodeList copy = form->getAlternativeCodes();
            copy.begin()->setAlternativeItemId(QStringLiteral("CHANGED"));
            copy.insert(QStringLiteral("MORE"), AlternativeCode());
        }
        QCOMPARE(entries(form->getAlternativeCodes()), QStringList{"OLD: OLD/V1 -> NEW/A"});
    }

    void failedLoadIsReported_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("logged");
        // The load returns false, shows one box and logs the message followed directly by the
        // driver's error text.
        QTest::newRow("table missing")
            << QStringList{"drop table t_item_alternative"} << false
            << QStringList{"Errore durante il caricamento degli articoli. \nE' necessario eseguire un aggiornamento."}
            << "ERROR     Main::loadAlternativeCodes() Errore durante il caricamento degli articolino such table";
        // Every row lacks a column: each is reported and skipped, and the load itself succeeds.
        const QString missing = QStringLiteral("Campo non trovato: A_ALTERNATIVE_VARIANT_ID");
        // The table is rebuilt without a_alternative_variant_id. Each of the two rows gives its
        // own box, the load still returns true, and the list stays empty, as the last check of the
        // test shows.
        QTest::newRow("column missing")
            << QStringList{"drop table t_item_alternative",
                           "create table t_item_alternative (a_item_id text, a_variant_id text, "
                           "a_alternative_item_id text)",
                           "insert into t_item_alternative values ('OLD', 'V1', 'NEW')",
                           "insert into t_item_alternative values ('OLD', 'V2', 'NEW')"}
            << true << QStringList{missing, missing} << "";
    }
    void failedLoadIsReported()
    {
        QFETCH(QStringList, damage);
        QFETCH(bool, result);
        QFETCH(QStringList, boxes);
        QFETCH(QString, logged);
        damageDatabase(damage);
        // Only the log written from here on is compared, because earlier tests write into the same
        // run log.
        const qsizetype logBefore = logText().size();
        QCOMPARE(form->loadAlternativeCodes(), result);
        QCOMPARE(fixture->boxes.texts(), boxes);
        for (const MessageBoxRequest& box : fixture->boxes.boxes) {
            QCOMPARE(box.icon, MsgIcon::Error);
            QCOMPARE(box.buttons, QList<int>{MsgOk});
        }
        const QString log = logText().mid(logBefore);
        // An empty expectation means nothing at all may be logged, not merely that some text is
        // absent.
        QVERIFY2(logged.isEmpty() ? log.isEmpty() : log.contains(logged), qPrintable(log));
        QVERIFY(form->getAlternativeCodes().empty());
    }

    // Unlike a first load that fails, a failing reload keeps the codes from the earlier successful
    // load.
    void codesReadBeforeAFailureStay()
    {
        TestFixture::execute(database, {codeRow("'OLD'", "V1", "NEW", "A")});
        QVERIFY(form->loadAlternativeCodes());
        damageDatabase({QStringLiteral("drop table t_item_alternative")});
        QVERIFY(!form->loadAlternativeCodes());
        QCOMPARE(entries(form->getAlternativeCodes()), QStringList{"OLD: OLD/V1 -> NEW/A"});
    }

private:
    // Changes the tables from outside and reconnects, so that the window's connection sees the new schema.
    void damageDatabase(const QStringList& statements)
    {
        TestFixture::execute(database, statements);
        form->connection().close();
        openSqlite(form->connection(), database);
    }

    // The log comes from the run's fixture, not from the per-test one.
    QString logText() const { return runLogText(*logFixture); }

    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    // The file path that createDatabase returned; damageDatabase and the rows added by tests go to
    // it.
    QString database;
};

// Runs initTestCase once, then each private slot between init and cleanup.
QTEST_MAIN(TestAlternativeCodes)
#include "tst_alternativecodes.moc"
