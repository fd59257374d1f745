// The article values and the main window's article cache: keys, lookups of items and variants, the
// variants of an item with their messages, what the cache reads from the database and when.

#include "Article.h"
#include "DataSet.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "TestSupport.h"

#include <QTest>

#include <memory>

namespace {

// One t_product row with its ids and the variant's description; "<null>" stores NULL as variant id.
QString productRow(const QString& item, const QString& variant)
{
    // "<null>" gives SQL null for the variant and an empty id part, so the product id is "NOVAR/"
    // and a_description2 is "variant " with a trailing blank; productRow("ABC", "C") inserts
    // ('ABC/C', 'ABC', 'C', 'variant C').
    const bool none = variant == u"<null>";
    return QStringLiteral("insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description2) "
                          "values ('%1/%2', '%1', %3, 'variant %2')")
        .arg(item, none ? QString() : variant, none ? QStringLiteral("null") : u'\'' + variant + u'\'');
}

// Inserted in an order that differs from the variant order, which the cache must follow.
const QStringList catalogue = {
    productRow("ABC", "C"), productRow("ABC", "A"), productRow("ABC", "B"),
    productRow("NOVAR", "<null>"),
    productRow("MIX", "X"), productRow("MIX", "<null>"),
};

// Every field of an article as text, in field order.
QStringList fields(const Article& a)
{
    // Numbers go through QString::number and the date is written with seconds, so a default date
    // shows as "30.12.1899 00:00:00".
    return {a.getItemId(), a.getVariantId(), a.getDescription(), a.getDescription2(), a.getBaseUnitOfMeasure(),
            QString::number(a.getSalesQtyPerConfection()), QString::number(a.getAvailableQuantity()),
            QString::number(a.getSuggestedRetailPrice()), a.getInternalBarcode(), a.getItemDiscountGroupId(),
            QString::number(a.getSoldOut()), QString::number(a.getDiscontinued()), a.getSeason(),
            a.getCatalogPosition(), QString::number(a.getInventory()), QString::number(a.getOutstandingQtySale()),
            QString::number(a.getOutstandingQtyPurchase()),
            a.getExpectedReceiptDate().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))};
}

// Keeps the list's order, so comparisons also check that the variants come in id order.
QStringList variantIds(const ArticleVariationList& articles)
{
    QStringList ids;
    for (const Article* article : articles)
        ids.append(article->getVariantId());
    return ids;
}

// Eighteen texts, one for each entry of fields, in the same order.
const QStringList emptyArticle = {"", "", "", "", "", "0", "0", "0", "", "", "0", "0", "", "", "0", "0", "0",
                                  "30.12.1899 00:00:00"};

} // namespace

// Needed so that MsgIcon can be a column of the test data, fetched with QFETCH.
Q_DECLARE_METATYPE(MsgIcon)

class TestArticles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { logFixture = fixtureOfTheRunLog(); }

    void init()
    {
        fixture = std::make_unique<TestFixture>();
        // Every test starts with the items ABC, NOVAR and MIX already in t_product.
        database = fixture->createDatabase(QStringLiteral("articles.db"), catalogue);
        form = std::make_unique<TMainForm>();
        openSqlite(form->connection(), database);
    }

    void cleanup()
    {
        form.reset();
        fixture.reset();
    }

    void keyIsUpperCasedAndTrimmed_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("key");
        QTest::newRow("lower case") << "abc-1" << "ABC-1";
        QTest::newRow("blanks and tabs around") << " abc \t" << "ABC";
        // The literal is split because "\x01ab" would be read as a single hex escape that takes in
        // "ab".
        QTest::newRow("control characters around") << "\x01" "ab c\x1f" << "AB C";
        QTest::newRow("blanks inside stay") << "a  b" << "A  B";
        QTest::newRow("accented letters") << "città" << "CITTÀ";
        // The expectations show that control characters such as \x01 and \x1f are removed from the
        // ends, while U+00A0 is kept.
        QTest::newRow("non-breaking space is no blank") << "\u00a0ab" << "\u00a0AB";
        QTest::newRow("only blanks") << "   " << "";
    }
    void keyIsUpperCasedAndTrimmed()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, key);
        QCOMPARE(articleKey(itemId), key);
    }

    void defaultArticleIsEmpty()
    {
        QCOMPARE(fields(Article()), emptyArticle);
    }

    void everyFieldComesFromItsColumn_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<QStringList>("expected");
        // The item is stored as 'full' and variant 'v1' but looked up as "FULL" and "V1". The
        // available quantity is not a column: 10 inventory minus 8 outstanding for sale plus 5
        // outstanding for purchase gives 7. The retail price has no column and stays 0.
        QTest::newRow("every column")
            << "insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description, a_description2, "
               "a_base_unit_of_measure, a_sales_qty_per_confection, a_discontinued, a_sold_out, a_season, "
               "a_catalog_position, a_internal_barcode, a_item_discount_group_id, a_inventory, "
               "a_outstanding_qty_sale, a_outstanding_qty_purchase, a_expected_receipt_date) values ('K1', 'full', "
               "'v1', 'Vite', 'Vite rossa', 'PZ', 12, 1, 0, 'E24', 'P-17', '8001234567890', 'SG7', 10, 8, 5, "
               "'2024-05-17')"
            << "V1"
            << QStringList{"full", "v1", "Vite", "Vite rossa", "PZ", "12", "7", "0", "8001234567890", "SG7", "0",
                           "1", "E24", "P-17", "10", "8", "5", "17.05.2024 00:00:00"};
        // With only the item id set, an empty variant id finds the row whose variant is NULL, and
        // every other field keeps its default.
        QTest::newRow("NULL columns") << "insert into t_product (a_zelto_product_id, a_item_id) values ('K2', 'full')"
                                      << "" << QStringList{"full"} + emptyArticle.mid(1);
        // Numbers stored as text are read as numbers. The available quantity is -1.5 - 0 + 0.25 =
        // -1.25, and the date keeps its time.
        QTest::newRow("numbers stored as text, date with time")
            << "insert into t_product (a_zelto_product_id, a_item_id, a_sales_qty_per_confection, a_inventory, "
               "a_outstanding_qty_sale, a_outstanding_qty_purchase, a_sold_out, a_expected_receipt_date) "
               "values ('K3', 'full', '2.5', '-1.5', '0', '0.25', '1', '2024-05-17 08:30:00')"
            << ""
            << QStringList{"full", "", "", "", "", "2.5", "-1.25", "0", "", "", "1", "0", "", "", "-1.5", "0", "0.25",
                           "17.05.2024 08:30:00"};
    }
    void everyFieldComesFromItsColumn()
    {
        QFETCH(QString, row);
        QFETCH(QString, variantId);
        QFETCH(QStringList, expected);
        TestFixture::execute(database, {row});
        const Article* article = form->findArticle(QStringLiteral("FULL"), variantId);
        QVERIFY(article);
        QCOMPARE(fields(*article), expected);
        // A copy of the article must carry every field.
        const Article copy = *article;
        QCOMPARE(fields(copy), expected);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void findArticleMatchesItemAndVariant_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<QString>("found"); // "<none>" when no article is found
        QTest::newRow("variant") << "ABC" << "B" << "variant B";
        QTest::newRow("lower-case item and variant") << "abc" << "b" << "variant B";
        QTest::newRow("empty variant of an item with variants") << "ABC" << "" << "<none>";
        QTest::newRow("unknown variant") << "ABC" << "D" << "<none>";
        // Item ids are matched without case, but a blank before the variant id makes it a
        // different variant.
        QTest::newRow("variant ids are not trimmed") << "ABC" << " B" << "<none>";
        QTest::newRow("item without variants") << "NOVAR" << "" << "variant ";
        QTest::newRow("variant of an item without variants") << "NOVAR" << "X" << "<none>";
        // MIX has both a NULL variant and variant X; an empty variant id finds the NULL one, whose
        // description is "variant ".
        QTest::newRow("no variant before the variants") << "MIX" << "" << "variant ";
        QTest::newRow("variant after the article without variant") << "mix" << "x" << "variant X";
        QTest::newRow("unknown item") << "NONE" << "" << "<none>";
    }
    void findArticleMatchesItemAndVariant()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, variantId);
        QFETCH(QString, found);
        // Once from the database, once from the cache.
        for (int pass = 0; pass < 2; ++pass) {
            const Article* article = form->findArticle(itemId, variantId);
            QCOMPARE(article ? article->getDescription2() : QStringLiteral("<none>"), found);
        }
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    // After ABC has been read once, its rows are replaced in the database. The cache still returns
    // the same object and the variants A, B and C, and never finds D. getArticleFromList returns
    // no article for the empty variant of an item that has variants, but sets found because the
    // item is cached.
    void cachedItemIsNeverReadAgain()
    {
        Article* first = form->findArticle(QStringLiteral("abc"), QStringLiteral("a"));
        QVERIFY(first);
        TestFixture::execute(database, {QStringLiteral("delete from t_product"), productRow("ABC", "D")});
        QCOMPARE(form->findArticle(QStringLiteral("ABC"), QStringLiteral("a")), first);
        QVERIFY(form->findArticle(QStringLiteral("Abc"), QStringLiteral("C")));
        QVERIFY(!form->findArticle(QStringLiteral("ABC"), QStringLiteral("D")));
        QCOMPARE(variantIds(form->getArticleVariations(QStringLiteral("ABC"))), QStringList({"A", "B", "C"}));
        bool found = false;
        QVERIFY(!form->getArticleFromList(QStringLiteral("abc"), QString(), found));
        QVERIFY(found);
    }

    // An item that is not found is not cached as missing: found stays false, and once the row
    // exists the next lookup reads the database.
    void missingItemIsAskedForAgain()
    {
        bool found = true;
        QVERIFY(!form->findArticle(QStringLiteral("NEW"), QString()));
        QVERIFY(!form->getArticleFromList(QStringLiteral("NEW"), QString(), found));
        QVERIFY(!found);
        TestFixture::execute(database, {productRow("NEW", "<null>")});
        QVERIFY(form->findArticle(QStringLiteral("new"), QString()));
    }

    void cacheFindsItemsUnderTheirTrimmedKey()
    {
        // The database compares ids as they are; the cache, once it holds an item, ignores blanks around.
        TestFixture::execute(database, {productRow("PAD  ", "<null>")});
        // Before ABC is cached, " abc" misses in the database; "PAD" misses because the row holds
        // 'PAD  '. After "pad  " has been read, the trimmed keys hit the cache, and " abc\t" then
        // finds ABC.
        QVERIFY(!form->findArticle(QStringLiteral(" abc"), QStringLiteral("A")));
        QVERIFY(!form->findArticle(QStringLiteral("PAD"), QString()));
        const Article* padded = form->findArticle(QStringLiteral("pad  "), QString());
        QVERIFY(padded);
        QCOMPARE(padded->getItemId(), QStringLiteral("PAD  "));
        QCOMPARE(form->findArticle(QStringLiteral("PAD"), QString()), padded);
        const Article* article = form->findArticle(QStringLiteral("ABC"), QStringLiteral("A"));
        QVERIFY(article);
        QCOMPARE(form->findArticle(QStringLiteral(" abc\t"), QStringLiteral("a")), article);
        QCOMPARE(variantIds(form->getArticleVariations(QStringLiteral("abc "))), QStringList({"A", "B", "C"}));
    }

    void variationsOfAnItem_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QStringList>("variants");
        QTest::addColumn<QString>("box");
        QTest::addColumn<MsgIcon>("icon");
        QTest::newRow("variants in id order") << "abc" << QStringList{"A", "B", "C"} << "" << MsgIcon::None;
        QTest::newRow("no variants") << "NOVAR" << QStringList() << "L'articolo non ha varianti"
                                     << MsgIcon::Information;
        // Although MIX has variant X, its article without a variant makes it report no variants.
        QTest::newRow("article without variant comes first") << "MIX" << QStringList() << "L'articolo non ha varianti"
                                                             << MsgIcon::Information;
        // Only an unknown item gets an error box; an item without variants gets an information
        // box.
        QTest::newRow("unknown item") << "NONE" << QStringList() << "Articolo inesistente." << MsgIcon::Error;
    }
    void variationsOfAnItem()
    {
        QFETCH(QString, itemId);
        QFETCH(QStringList, variants);
        QFETCH(QString, box);
        QFETCH(MsgIcon, icon);
        QCOMPARE(variantIds(form->getArticleVariations(itemId)), variants);
        QCOMPARE(fixture->boxes.texts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (!box.isEmpty()) {
            QCOMPARE(fixture->boxes.boxes.first().icon, icon);
            QCOMPARE(fixture->boxes.boxes.first().buttons, QList<int>{MsgOk});
        }
    }

    void unreadableRowIsSkippedAndTheOthersLoad()
    {
        TestFixture::execute(database, {QStringLiteral("update t_product set a_expected_receipt_date = 'soon' "
                                                       "where a_zelto_product_id = 'ABC/B'")});
        // The row with the date 'soon' is skipped with an error box, and the other variants of ABC
        // still load.
        QVERIFY(!form->findArticle(QStringLiteral("ABC"), QStringLiteral("B")));
        QCOMPARE(fixture->boxes.texts(), QStringList{QStringLiteral("Data non valida: soon")});
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Error);
        QCOMPARE(variantIds(form->getArticleVariations(QStringLiteral("ABC"))), QStringList({"A", "C"}));
        // There is still one box, so the second call got ABC from the cache without reading the
        // bad row again.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
    }

    void databaseFailureReachesTheCaller()
    {
        TestFixture::execute(database, {QStringLiteral("alter table t_product rename to t_product_away")});
        // The database failure comes out as a DatabaseError exception, and no box is shown for it.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, form->findArticle(QStringLiteral("ABC"), QStringLiteral("A")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, form->getArticleVariations(QStringLiteral("ABC")));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // Nothing half-read stays behind: the item is asked for again once the table is back.
        TestFixture::execute(database, {QStringLiteral("alter table t_product_away rename to t_product")});
        QVERIFY(form->findArticle(QStringLiteral("ABC"), QStringLiteral("A")));
    }

    void rowsThatCannotBeReadEmptyTheCache()
    {
        const Article* earlier = form->findArticle(QStringLiteral("NOVAR"), QString());
        QVERIFY(earlier);
        // Item ABC's third variant fails while its row is read (an integer overflow), after the query
        // ran and its first two rows came: the index on the variant lets the rows come one by one.
        TestFixture::execute(database, {
            "alter table t_product rename to t_product_rows",
            "drop index ix_product_upper_item",
            "create index ix_product_variant on t_product_rows (a_variant_id)",
            "create view t_product as select * from t_product_rows "
            "where case when a_variant_id = 'C' then abs(-9223372036854775807 - 1) else 1 end",
        });
        // Only the log written from here on is compared, because earlier tests write into the same
        // run log.
        const int logBefore = static_cast<int>(runLogText(*logFixture).size());

        // Loading fails after two rows have arrived; the call returns 0 and reports the failure
        // with one box.
        QCOMPARE(form->loadArticles(QStringLiteral("abc")), 0);

        QCOMPARE(fixture->boxes.texts(), QStringList{"Errore durante il caricamento dell'articolo. \nE' necessario "
                                                     "eseguire un aggiornamento."});
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Error);
        QCOMPARE(fixture->boxes.boxes.first().buttons, QList<int>{MsgOk});
        const QString logged = runLogText(*logFixture).mid(logBefore);
        QVERIFY2(logged.contains(QStringLiteral("Main::loadArticles() Errore durante il caricamento degll'articolo.abc "
                                                "\nE' necessario eseguire un aggiornamento.\ninteger overflow")),
                 qPrintable(logged));
        // The whole cache is emptied, articles handed out earlier stay usable.
        bool found = true;
        QVERIFY(!form->getArticleFromList(QStringLiteral("ABC"), QStringLiteral("A"), found));
        QVERIFY(!found);
        QVERIFY(!form->getArticleFromList(QStringLiteral("NOVAR"), QString(), found));
        QVERIFY(!found);
        // The article handed out before the failure still holds its data.
        QCOMPARE(earlier->getItemId(), QStringLiteral("NOVAR"));
        // Once the rows can be read again, the next request reads the database again.
        TestFixture::execute(database, {QStringLiteral("drop view t_product"),
                                        QStringLiteral("alter table t_product_rows rename to t_product")});
        QCOMPARE(form->findArticle(QStringLiteral("NOVAR"), QString())->getDescription2(), QStringLiteral("variant "));
    }

private:
    // Made once for the run, so runLogText can read the log that every test writes.
    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    // The path of this test's articles.db, which the tests change with TestFixture::execute.
    QString database;
};

QTEST_MAIN(TestArticles)
#include "tst_articles.moc"
