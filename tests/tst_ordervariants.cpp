// The order window's ways to several lines at once: the variant choice, the quick variant entry, the
// article search and the insertion they share, with the agent's reports of codes that name no article
// and of codes already in the order, a line refused half-way, and the window taking no input
// meanwhile. Built without the main window: a stand-in for its services.

#include "Article.h"
#include "DBGrid.h"
#include "DataSetGrid.h"
#include "FakeMainServices.h"
#include "Order.h"
#include "PlatformError.h"
#include "ProductSearchDialog.h"
#include "TestSupport.h"
#include "VariantSelection.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString agent = QStringLiteral("A1");
const QString user = QStringLiteral("MARIO");
const QString invalidHeading = QStringLiteral("I seguenti codici non sono validi: \n");
const QString presentHeading = QStringLiteral("I seguenti codici sono gia' presenti nell'ordine: \n");

// O1 holds one line of MAGLIA in variant 01; O3 is empty.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_invoice_discount_perc) values "
    "('C001', 'Delta Srl', 'A1', 0, 0)",
    "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_destination_id, a_order_type, "
    "a_invoice_discount_perc, a_total, a_subtotal) values ('O1', 'MARIO', 'A1', 'C001', '0', '1', 0, 0, 0), "
    "('O3', 'MARIO', 'A1', 'C001', '0', '1', 0, 0, 0)",
    "insert into t_lineitem (a_lineitem_id, a_user_id, a_agent_id, a_order_id, a_item_id, a_variant_id, "
    "a_item_description, a_quantity) values (11, 'MARIO', 'A1', 'O1', 'MAGLIA', '01', 'Maglia girocollo', 2)",
    "insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description) values "
    "('1', 'MAGLIA', '02', 'Maglia girocollo'), ('2', 'MAGLIA', '09', 'Maglia girocollo'), "
    "('3', 'CINTURA', NULL, 'Cintura pelle')",
};

Article articleOf(const QString& itemId, const QString& variantId)
{
    Article article;
    article.setItemId(itemId);
    article.setVariantId(variantId);
    article.setDescription(itemId.toLower());
    // A line is stored only with a quantity, the pack size at first.
    article.setSalesQtyPerConfection(1);
    return article;
}

} // namespace

class TestOrderVariants : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        services = std::make_unique<FakeMainServices>(
            fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows), agent, user);
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 100);
        for (const char* variant : {"01", "02", "03", "04"})
            services->addArticle(articleOf(QStringLiteral("MAGLIA"), QString::fromLatin1(variant)));
        services->addArticle(articleOf(QStringLiteral("CINTURA"), QString()));
    }

    void cleanup()
    {
        form.reset();
        services.reset();
        fixture.reset();
    }

    // The quick entry on a line that holds an article: each valid code gets a new line, an empty row
    // waits at the end, and the agent learns which codes were wrong and which the order already had.
    void quickEntryReportsInvalidAndPresentCodes()
    {
        open(QStringLiteral("O1"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        int columnDuringEntry = -1;
        whenModalShown([grid, &columnDuringEntry](QWidget* window) {
            columnDuringEntry = grid->selectedIndex();
            QVERIFY(QTest::qWaitForWindowActive(window));
            auto* grid = component<DBGrid>(window, "DBGrid1");
            QTRY_COMPARE(QApplication::focusWidget(), grid->cellEditor());
            for (const char* code : {"02", "X1", "01", "X2", "03"}) {
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(code));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            }
            component<QPushButton>(window, "OKBitBtn")->click();
        });
        // F7 on the article column: the command works from the variant column; the new line it ends on
        // begins at the article.
        grid->setSelectedIndex(0);
        QTest::keyClick(grid, Qt::Key_F7);
        QCOMPARE(columnDuringEntry, 1);
        QCOMPARE(grid->selectedIndex(), 0);

        QCOMPARE(stored("select a_lineitem_id, a_variant_id from t_lineitem where a_order_id = 'O1' order by 1"),
                 QStringList({"11|01", "101|02", "102|01", "103|03"}));
        // Posting the second "01" line warns as a typed duplicate does, before the two reports.
        QCOMPARE(fixture->boxes.texts(), QStringList({QStringLiteral("Articolo presente piu volte."),
                                                      invalidHeading + "MAGLIA - X1\nMAGLIA - X2\n",
                                                      presentHeading + "MAGLIA - 01\n"}));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Information);
        expectEmptyRowAtEnd(5);
    }

    // The variant choice on a new line that has only the item: the first chosen variant fills it, the
    // others get lines of their own.
    void chosenVariantsBecomeLines()
    {
        open(QStringLiteral("O3"));
        form->LineItemMemTable.append();
        form->LineItemMemTable.fieldByName(QStringLiteral("A_ITEM_ID")).setAsString(QStringLiteral("MAGLIA"));
        whenModalShown([](QWidget* window) {
            auto* dialog = qobject_cast<TVariantSelectionDlg*>(window);
            QVERIFY(dialog);
            auto* grid = component<DBGrid>(window, "VariantDBGrid");
            for (int row : {0, 2, 3}) {
                grid->setCurrentIndex(grid->model()->index(row, 0));
                dialog->toggleSelected();
            }
            component<QPushButton>(window, "OKBitBtn")->click();
        });
        component<QAction>(form.get(), "SceglivarianteF61")->trigger();

        QCOMPARE(stored("select a_lineitem_id, a_item_id, a_variant_id from t_lineitem where a_order_id = 'O3' "
                        "order by 1"),
                 QStringList({"101|MAGLIA|01", "102|MAGLIA|03", "103|MAGLIA|04"}));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        expectEmptyRowAtEnd(4);
    }

    // The item without variant, and an empty list for an item that has variants.
    void insertingWithoutVariant_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<QStringList>("expectedBoxes");
        QTest::newRow("item without variants") << "CINTURA" << QStringList({"101|CINTURA|"}) << QStringList();
        QTest::newRow("item with variants") << "MAGLIA" << QStringList() << QStringList({invalidHeading + "MAGLIA\n"});
        QTest::newRow("no item") << "" << QStringList() << QStringList({invalidHeading + "\n"});
    }
    void insertingWithoutVariant()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, expectedLines);
        QFETCH(QStringList, expectedBoxes);
        open(QStringLiteral("O3"));
        form->insertVariants(item, {});
        QCOMPARE(stored("select a_lineitem_id, a_item_id, coalesce(a_variant_id, '') from t_lineitem "
                        "where a_order_id = 'O3' order by 1"),
                 expectedLines);
        QCOMPARE(fixture->boxes.texts(), expectedBoxes);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), expectedLines.isEmpty() ? 0 : 2);
    }

    // The variant choice for an item without variants opens no window and changes nothing.
    void noVariantsNoWindow()
    {
        open(QStringLiteral("O3"));
        QVERIFY(!modalShownDuring([this] { QVERIFY(!form->showVariants(QStringLiteral("CINTURA"), QString())); }));
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 0);
        QVERIFY(!form->showVariants(QString(), QString()));
        QCOMPARE(fixture->boxes.texts(), QStringList({"Nessun articolo trovato."}));
    }

    // A line refused half-way stops the insertion without reports: the lines before it are stored, the
    // refused one stays in the grid where the agent sees it, the codes after it are not inserted, and
    // the grid and the cursor work again.
    void refusedLineStopsTheInsertion()
    {
        open(QStringLiteral("O1"));
        form->LineItemMemTable.beforePost = [](MemTable& lines) {
            if (lines.asString(QStringLiteral("A_VARIANT_ID")) == u"03") {
                messageDlg(QStringLiteral("refused"), MsgIcon::Error, {MsgOk});
                abortSilently();
            }
        };
        form->insertVariants(QStringLiteral("MAGLIA"), {"02", "03", "04"});

        QCOMPARE(stored("select a_variant_id from t_lineitem where a_order_id = 'O1' order by a_lineitem_id"),
                 QStringList({"01", "02"}));
        QCOMPARE(fixture->boxes.texts(), QStringList({"refused"}));
        MemTable& lines = form->LineItemMemTable;
        QCOMPARE(lines.state(), DataSetState::Insert);
        QCOMPARE(lines.asString(QStringLiteral("A_VARIANT_ID")), QStringLiteral("03"));
        QVERIFY(!lines.controlsDisabled());
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Clicks, keys and closing meant for the window are refused while lines are being inserted, and
    // taken again afterwards.
    void noInputDuringTheInsertion()
    {
        open(QStringLiteral("O1"));
        auto* ok = component<QPushButton>(form.get(), "OkBitBtn");
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        bool tried = false;
        form->LineItemMemTable.afterPost = [this, ok, grid, &tried, saved = form->LineItemMemTable.afterPost](
                                               MemTable& lines) {
            saved(lines);
            if (std::exchange(tried, true))
                return;
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            QTest::keyClicks(grid, QStringLiteral("ZZ"));
            form->close();
            QVERIFY(QGuiApplication::overrideCursor());
        };
        form->insertVariants(QStringLiteral("MAGLIA"), {"02", "03"});

        QVERIFY(tried);
        QVERIFY(form->isVisible());
        QCOMPARE(stored("select a_variant_id from t_lineitem where a_order_id = 'O1' order by a_lineitem_id"),
                 QStringList({"01", "02", "03"}));
        expectEmptyRowAtEnd(4);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_VARIANT_ID")), QString());
        form->LineItemMemTable.afterPost = nullptr;
        // The waiting row starts with the last article and no variant: nobody's input, which OK leaves out.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O1'"), QStringList({"3"}));
    }

    // The marked articles of the search, each inserted on its own: the item without variant gets a line
    // and a new row, which the next article fills as the free line; one the article cache does not know
    // is reported.
    void searchedArticlesBecomeLines()
    {
        open(QStringLiteral("O1"));
        whenModalShown([](QWidget* window) {
            auto* dialog = qobject_cast<TProductSearchDlg*>(window);
            QVERIFY(dialog);
            component<QLineEdit>(window, "SearchTermEdit")->setText(QStringLiteral("i"));
            press(window, "SearchBitBtn");
            auto* grid = component<DataSetGrid>(window, "DBGrid1");
            QCOMPARE(grid->model()->rowCount(), 3);
            for (int row = 0; row < 3; ++row) {
                grid->setCurrentIndex(grid->model()->index(row, 0));
                dialog->toggleSelection();
            }
            press(window, "OkBitBtn");
        });
        component<QAction>(form.get(), "Cercaarticolo1")->trigger();

        QCOMPARE(stored("select a_item_id, coalesce(a_variant_id, '') from t_lineitem "
                        "where a_order_id = 'O1' order by a_lineitem_id"),
                 QStringList({"MAGLIA|01", "CINTURA|", "MAGLIA|02"}));
        QCOMPARE(fixture->boxes.texts(), QStringList({invalidHeading + "\n"}));
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 3);
    }

    // N articles marked in the search become N lines, in the order marked, whether the order is empty
    // or the agent has typed lines, ending on a new line that starts with the last article: that line
    // holds only defaults and is taken as the free line.
    void searchInsertsExactlyTheMarkedArticles_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("storedLines");
        const QStringList twoWithout = {"BORSA|", "CINTURA|"};
        const QStringList twoWithoutOneWith = {"BORSA|", "CINTURA|", "MAGLIA|02"};
        const QStringList twoWith = {"MAGLIA|02", "MAGLIA|04"};
        QTest::newRow("empty order, without variants") << QStringList() << twoWithout << twoWithout;
        QTest::newRow("empty order, with and without") << QStringList() << twoWithoutOneWith << twoWithoutOneWith;
        QTest::newRow("empty order, with variants") << QStringList() << twoWith << twoWith;
        QTest::newRow("after a line with variant")
            << QStringList({"MAGLIA|03"}) << twoWithoutOneWith << QStringList({"MAGLIA|03"}) + twoWithoutOneWith;
        QTest::newRow("after a line without variant, with variants")
            << QStringList({"BORSA|"}) << twoWith << QStringList({"BORSA|"}) + twoWith;
        QTest::newRow("after two lines") << QStringList({"MAGLIA|03", "BORSA|"}) << twoWithoutOneWith.mid(1)
                                         << QStringList({"MAGLIA|03", "BORSA|"}) + twoWithoutOneWith.mid(1);
    }
    void searchInsertsExactlyTheMarkedArticles()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, storedLines);
        addSearchableArticles();
        open(QStringLiteral("O3"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
        // Each line typed as the agent does: item, variant and the pack's quantity, each ended with Enter.
        for (const QString& line : typed) {
            for (const QString& code : line.split(u'|')) {
                QTest::keyClicks(grid, code);
                QTest::keyClick(grid, Qt::Key_Return);
            }
            QTest::keyClick(grid, Qt::Key_Return);
        }
        searchAndMark(grid, marked);
        QCOMPARE(stored("select a_item_id, coalesce(a_variant_id, '') from t_lineitem "
                        "where a_order_id = 'O3' order by a_lineitem_id"),
                 storedLines);
        QCOMPARE(fixture->boxes.texts(), QStringList());
        // Confirmed at once, the order keeps exactly those lines.
        component<QAction>(form.get(), "ConfirmOrderSpeedButton")->trigger();
        QVERIFY(!form->isVisible());
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O3'"),
                 QStringList({QString::number(storedLines.size())}));
    }

    // An item without variant that the current line already holds is reported as present, although no
    // stored line of the order has it yet; it is inserted all the same.
    void currentLineAlreadyHoldsTheItem()
    {
        addSearchableArticles();
        open(QStringLiteral("O3"));
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
        QTest::keyClicks(grid, QStringLiteral("BORSA"));
        QTest::keyClick(grid, Qt::Key_Tab);
        searchAndMark(grid, {"BORSA|"});
        QCOMPARE(stored("select a_item_id from t_lineitem where a_order_id = 'O3'"), QStringList({"BORSA", "BORSA"}));
        QCOMPARE(fixture->boxes.texts(),
                 QStringList({QStringLiteral("Articolo presente piu volte."), presentHeading + "BORSA\n"}));
    }

    // In view mode the variant commands are off and the search (F9) inserts nothing.
    void viewModeLocksTheVariantCommands()
    {
        open(QStringLiteral("O1"), true);
        QVERIFY(!component<QAction>(form.get(), "SceglivarianteF61")->isEnabled());
        QVERIFY(!component<QAction>(form.get(), "InserimentovelocevarianteF71")->isEnabled());
        QVERIFY(component<QAction>(form.get(), "Cercaarticolo1")->isEnabled());
        QVERIFY(!modalShownDuring([this] { form->OrderDBGridDblClick(); }));
        bool searched = false;
        whenModalShown([&searched](QWidget* window) {
            searched = qobject_cast<TProductSearchDlg*>(window);
            static_cast<QDialog*>(window)->done(1);
        });
        QTest::keyClick(component<DBGrid>(form.get(), "OrderDBGrid"), Qt::Key_F9);
        QVERIFY(searched);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 1);
    }

private:
    void open(const QString& orderId, bool readOnly = false)
    {
        CustomerObject customer;
        customer.loadFromDatabase(QStringLiteral("C001"), QString(), services->connection());
        form = std::make_unique<TOrderForm>(orderId, services.get(), nullptr, services->getDatabaseType(), readOnly,
                                            customer);
        form->show();
    }

    // Articles the search lists and the article cache knows: BORSA without variants, MAGLIA 03 and 04.
    void addSearchableArticles()
    {
        services->addArticle(articleOf(QStringLiteral("BORSA"), QString()));
        execute({"insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description) values "
                 "('4', 'BORSA', NULL, 'Borsa'), ('5', 'MAGLIA', '03', 'Maglia'), ('6', 'MAGLIA', '04', 'Maglia')"});
    }

    // F9 in the grid; in the search every article is listed, and the pairs "item|variant" are marked in
    // the order given before OK.
    void searchAndMark(DBGrid* grid, const QStringList& pairs)
    {
        bool searched = false;
        whenModalShown([&searched, pairs](QWidget* window) {
            auto* dialog = qobject_cast<TProductSearchDlg*>(window);
            QVERIFY(dialog);
            component<QLineEdit>(window, "ArticleCodeEdit")->setText(QStringLiteral("A"));
            press(window, "SearchBitBtn");
            auto* list = component<DataSetGrid>(window, "DBGrid1");
            for (const QString& pair : pairs) {
                const int row = static_cast<int>(gridColumn(window, 0, "DBGrid1").size());
                for (int shown = 0; shown < row; ++shown) {
                    if (gridRow(window, shown, "DBGrid1").mid(0, 2).join(u'|') != pair)
                        continue;
                    list->setCurrentIndex(list->model()->index(shown, 0));
                    dialog->toggleSelection();
                }
            }
            press(window, "OkBitBtn");
            searched = true;
        });
        QTest::keyClick(grid, Qt::Key_F9);
        QVERIFY(searched);
    }

    void execute(const QStringList& statements) { executeOn(services->connection(), statements); }

    // The table ends on a new unposted row, shown in the grid.
    void expectEmptyRowAtEnd(int rows)
    {
        MemTable& lines = form->LineItemMemTable;
        QCOMPARE(lines.state(), DataSetState::Insert);
        QCOMPARE(lines.rowCountShown(), rows);
        QCOMPARE(component<DBGrid>(form.get(), "OrderDBGrid")->model()->rowCount(), rows);
    }

    QStringList stored(const QString& sql) { return storedRows(services->connection(), sql); }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
    std::unique_ptr<TOrderForm> form;
};

QTEST_MAIN(TestOrderVariants)
#include "tst_ordervariants.moc"
