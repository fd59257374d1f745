// The article search: its filters by description and item code on both kinds of SQL, the marks and
// their colour, what the window hands back, its sort, its product sheet and its price command.
// Built on the stand-in for the main window's services.

#include "DataSet.h"
#include "DataSetGrid.h"
#include "DesktopRecorder.h"
#include "FakeMainServices.h"
#include "ListDialogParts.h"
#include "ProductSearchDialog.h"
#include "TestSupport.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <tuple>

namespace {

using DialogAction = std::function<void(TProductSearchDlg*)>;

// The exact text MessageLabel must show after any search that lists no rows; it is compared
// verbatim, so it must match the dialog's wording character for character.
const QString noArticleMessage =
    QStringLiteral("Avvertenza.\nNessun articolo trovato in base ai dati di ricerca impostati.");

// VITE10 has three variants; the other items have none. CHIO01 has a "%" and PIT01 a quote in its
// description; TASS_1 has an underscore in its code.
const QStringList productRows = {
    "insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description, a_description2, "
    "a_base_unit_of_measure, a_sales_qty_per_confection, a_season, a_catalog_position) values "
    "('1', 'VITE10', 'C', 'Vite a legno 10', 'Inox', 'PZ', 100, 'S', 'V100'), "
    "('2', 'VITE10', 'A', 'Vite a legno 10', 'Zincata', 'PZ', 100, 'S', 'V100'), "
    "('3', 'VITE10', 'B', 'Vite a legno 10', 'Ottone', 'PZ', 50, 'S', 'V100'), "
    "('4', 'VITEX', NULL, 'VITE autofilettante', NULL, 'PZ', 200, NULL, 'V200'), "
    "('5', 'CHIO01', NULL, 'Chiodo sconto 50%', NULL, 'KG', 1, NULL, NULL), "
    "('6', 'PIT01', NULL, 'Pittura all''acqua', NULL, 'LT', 4, 'W', 'P010'), "
    "('7', 'TASS_1', NULL, 'Tassello nylon 8', NULL, 'PZ', 25, NULL, 'T001')",
};

// "item/variant" of each listed row, top to bottom.
QStringList listedArticles(QWidget* dialog)
{
    // Column 0 holds the item and column 1 the variant. A NULL variant reads as an empty string,
    // so VITEX is listed as "VITEX/".
    QAbstractItemModel* model = component<DataSetGrid>(dialog, "DBGrid1")->model();
    QStringList articles;
    // The row count is whatever the last search left in the grid's model, and is zero before any
    // search.
    for (int row = 0; row < model->rowCount(); ++row)
        articles.append(model->index(row, 0).data().toString() + u'/' + model->index(row, 1).data().toString());
    return articles;
}

// Setting the current index on column 0 moves the grid's current row. The OK button, the key
// presses and the Enter key all act on that row.
void selectRow(QWidget* dialog, int row)
{
    auto* grid = component<DataSetGrid>(dialog, "DBGrid1");
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

// Both edits are always overwritten. An empty code therefore clears a code filter left by an
// earlier search, and the search then runs through the button as a user would start it.
void searchFor(TProductSearchDlg* dialog, const QString& description, const QString& code = QString())
{
    component<QLineEdit>(dialog, "SearchTermEdit")->setText(description);
    component<QLineEdit>(dialog, "ArticleCodeEdit")->setText(code);
    press(dialog, "SearchBitBtn");
}

// Types a key into the grid on the given row.
void typeOnRow(TProductSearchDlg* dialog, int row, Qt::Key key = Qt::Key_Space)
{
    // The row is made current first so that the key press acts on that row. The default key is
    // Space, which toggles a mark.
    selectRow(dialog, row);
    QTest::keyClick(component<DataSetGrid>(dialog, "DBGrid1"), key);
}

// Builds one action from a list of actions run in order. The list is captured by value, so the
// returned function outlives its argument.
DialogAction steps(const QList<DialogAction>& actions)
{
    return [actions](TProductSearchDlg* dialog) {
        for (const DialogAction& action : actions) {
            // An action that closes the window, such as OK or Cancel, ends the sequence here, so
            // later steps never act on a closed dialog.
            if (!dialog->isVisible())
                return;
            action(dialog);
        }
    };
}

// The filter texts are captured by value, so the action can run after the data function that built
// it has returned.
DialogAction search(const QString& description, const QString& code = QString())
{
    return [description, code](TProductSearchDlg* dialog) { searchFor(dialog, description, code); };
}

// Marking is done as a Space key press on the given row. Pressing it again on the same row removes
// the mark.
DialogAction mark(int row)
{
    return [row](TProductSearchDlg* dialog) { typeOnRow(dialog, row); };
}

// Holds the pointer itself, which is fine for the string literals passed in by the data rows.
DialogAction pressButton(const char* button)
{
    return [button](TProductSearchDlg* dialog) { press(dialog, button); };
}

// The single click first makes row 0 current and the double click follows at the same point. Both
// aim at the centre of column 1 of the first row.
const DialogAction doubleClickFirstRow = [](TProductSearchDlg* dialog) {
    auto* grid = component<DataSetGrid>(dialog, "DBGrid1");
    const QPoint centre = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
};

// Builds an article from just these three fields. It is used both to fill the cache and as the
// entry already present before the window opens.
Article articleOf(const QString& itemId, const QString& variantId, const QString& description)
{
    Article article;
    article.setItemId(itemId);
    article.setVariantId(variantId);
    article.setDescription(description);
    return article;
}

// Joins the three fields as "item/variant/description". An empty variant gives "VITEX//VITE
// autofilettante", and an article with every field empty gives "//".
QStringList articleKeys(const std::vector<Article>& articles)
{
    QStringList keys;
    for (const Article& article : articles)
        keys.append(article.getItemId() + u'/' + article.getVariantId() + u'/' + article.getDescription());
    return keys;
}

} // namespace

// Registers the action type with Qt's metatype system so that QTest::addColumn<DialogAction> and
// QFETCH can hold function objects in the data tables.
Q_DECLARE_METATYPE(DialogAction)

class TestProductSearch : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a new fixture and a new database, so rows inserted or a table dropped by
        // one test never reach the next.
        fixture = std::make_unique<TestFixture>();
        // The services are built on the database the fixture creates from productRows.
        services = std::make_unique<FakeMainServices>(
            fixture->createDatabase(QStringLiteral("products.db"), productRows), QStringLiteral("A1"),
            QStringLiteral("MARIO"));
        // The cache knows every article but TASS_1.
        for (const auto& [item, variant, description] :
             {std::tuple{"VITE10", "A", "Vite a legno 10"}, std::tuple{"VITE10", "B", "Vite a legno 10"},
              std::tuple{"VITE10", "C", "Vite a legno 10"}, std::tuple{"VITEX", "", "VITE autofilettante"},
              std::tuple{"CHIO01", "", "Chiodo sconto 50%"}, std::tuple{"PIT01", "", "Pittura all'acqua"}})
            services->addArticle(articleOf(item, variant, description));
    }

    void cleanup()
    {
        // Releases objects in the reverse order of init, so the services are released before the
        // fixture that made their database.
        services.reset();
        fixture.reset();
    }

    void filtersFindArticlesByDescriptionAndCode_data()
    {
        // The rows use 2 for SQLite and 0 and 1 for databases with upper-cased columns, as their
        // names say.
        QTest::addColumn<int>("databaseType");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("articles");
        // The expected order is A, B, C even though the rows were inserted as C, A, B. The list
        // comes back ordered by item and then variant, with VITE10 before VITEX.
        const QStringList screws = {"VITE10/A", "VITE10/B", "VITE10/C", "VITEX/"};
        QTest::newRow("description, SQLite") << 2 << "vite" << "" << screws;
        QTest::newRow("description, upper-cased columns") << 0 << "vite" << "" << screws;
        QTest::newRow("description in capitals, upper-cased columns") << 1 << "VITE" << "" << screws;
        // "x" occurs only in VITEX. Likewise "it0" occurs only in PIT01 (P-IT0-1) and "s_1" only
        // in TASS_1.
        QTest::newRow("item code") << 2 << "" << "x" << QStringList{"VITEX/"};
        QTest::newRow("item code, upper-cased columns") << 0 << "" << "it0" << QStringList{"PIT01/"};
        // The two filters must both hold. "legno" alone would also find these three, and "10" on
        // the code keeps VITEX out.
        QTest::newRow("both filters") << 2 << "legno" << "10" << QStringList{"VITE10/A", "VITE10/B", "VITE10/C"};
        // The leading blank is kept, so " 10" matches "legno 10" in the three VITE10 descriptions
        // and nothing else.
        QTest::newRow("blanks are part of the text") << 2 << " 10" << "" << QStringList{"VITE10/A", "VITE10/B", "VITE10/C"};
        QTest::newRow("percent sign") << 2 << "50%" << "" << QStringList{"CHIO01/"};
        QTest::newRow("underscore in the code") << 2 << "" << "s_1" << QStringList{"TASS_1/"};
        QTest::newRow("quote") << 0 << "all'acqua" << "" << QStringList{"PIT01/"};
        // Quotes and comment marks must be taken as plain text. They find nothing and must not
        // change the table, which is checked below.
        QTest::newRow("SQL in the text") << 2 << "'; delete from t_product; --" << "' or 1=1 --" << QStringList{};
        QTest::newRow("200 characters") << 2 << QString(200, u'v') << "" << QStringList{};
        QTest::newRow("nothing found") << 2 << "martello" << "" << QStringList{};
    }
    // Every row runs the same checks: the listed articles, the message panel, the message text and
    // the row count of the table.
    void filtersFindArticlesByDescriptionAndCode()
    {
        QFETCH(int, databaseType);
        QFETCH(QString, description);
        QFETCH(QString, code);
        QFETCH(QStringList, articles);
        services->databaseType = databaseType;
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        searchFor(&dialog, description, code);
        QCOMPARE(listedArticles(&dialog), articles);
        // The message panel must be hidden exactly when the search found rows, and shown
        // otherwise.
        QCOMPARE(component<QFrame>(&dialog, "MessagePanel")->isHidden(), !articles.isEmpty());
        QCOMPARE(component<QLabel>(&dialog, "MessageLabel")->text(), articles.isEmpty() ? noArticleMessage : QString());
        // The texts went to the database as values: the table is whole.
        Query count(&services->connection());
        count.setSql(QStringLiteral("select count(*) as a_count from t_product"));
        count.open();
        // Seven is the number of rows inserted by productRows. Any statement that reached the
        // database through the search text would change this count.
        QCOMPARE(count.asInteger(QStringLiteral("a_count")), 7);
    }

    // The SQLite database compares the letters itself: each must match in either case, not only the
    // ASCII ones.
    void accentedDescriptionsMatchInEitherCase_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("articles");
        // The two vest rows are inserted in the test below. One has a capital À and the other a
        // small à, so a single search text must reach both.
        const QStringList vests = {"GIL01/", "GIL02/"};
        QTest::newRow("small letters") << "visibilità" << "" << vests;
        QTest::newRow("capitals") << "VISIBILITÀ" << "" << vests;
        QTest::newRow("mixed, both filters") << "Alta VisibilitÀ" << "gil0" << vests;
        // With the accent left out nothing is found, so letters are matched in either case but
        // accents are never folded.
        QTest::newRow("accent left out") << "visibilita" << "" << QStringList{};
        QTest::newRow("another accent") << "visibilitá" << "" << QStringList{};
        QTest::newRow("Greek") << "Σφαίρα" << "" << QStringList{"SFE01/"};
        QTest::newRow("accented item code") << "" << "çi" << QStringList{"ÇIO01/"};
    }
    void accentedDescriptionsMatchInEitherCase()
    {
        QFETCH(QString, description);
        QFETCH(QString, code);
        QFETCH(QStringList, articles);
        // The added rows set only the id, item and description columns. The variant is NULL, so
        // these articles are listed as "GIL01/" and so on.
        executeOn(services->connection(),
                  {"insert into t_product (a_zelto_product_id, a_item_id, a_description) values "
                   "('8', 'GIL01', 'GILET ALTA VISIBILITÀ GIALLO'), ('9', 'GIL02', 'Gilet alta visibilità arancio'), "
                   "('10', 'SFE01', 'σφαίρα antistress'), ('11', 'ÇIO01', 'Ciotola')"});
        // Only SQLite (type 2) is run here, since the existing comment ties this behaviour to
        // SQLite comparing the letters itself.
        services->databaseType = 2;
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        searchFor(&dialog, description, code);
        QCOMPARE(listedArticles(&dialog), articles);
    }

    // The search text is upper-cased as the databases upper-case the column: "ß" stays "ß", on every kind.
    void sharpSIsUpperCasedAsTheDatabaseDoes_data()
    {
        QTest::addColumn<int>("databaseType");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("articles");
        QTest::newRow("SQLite") << 2 << "straße" << QStringList{"STR01/"};
        QTest::newRow("upper-cased columns") << 0 << "straße" << QStringList{"STR01/"};
        QTest::newRow("upper-cased columns, capital first") << 1 << "Straße" << QStringList{"STR01/"};
        // "strasse" finds only STR02 and "straße" only STR01, so ß and ss are never treated as the
        // same text in either direction.
        QTest::newRow("double s is another text") << 2 << "strasse" << QStringList{"STR02/"};
    }
    void sharpSIsUpperCasedAsTheDatabaseDoes()
    {
        QFETCH(int, databaseType);
        QFETCH(QString, description);
        QFETCH(QStringList, articles);
        executeOn(services->connection(),
                  {"insert into t_product (a_zelto_product_id, a_item_id, a_description) values "
                   "('12', 'STR01', 'CARTELLO STRAßE'), ('13', 'STR02', 'CARTELLO STRASSE')"});
        services->databaseType = databaseType;
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        searchFor(&dialog, description);
        QCOMPARE(listedArticles(&dialog), articles);
    }

    void searchWithoutFiltersOrWithABrokenTableFindsNothing_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("brokenBy");
        QTest::newRow("both edits empty") << "" << "";
        QTest::newRow("no article table") << "vite" << "drop table t_product";
    }
    void searchWithoutFiltersOrWithABrokenTableFindsNothing()
    {
        QFETCH(QString, description);
        QFETCH(QString, brokenBy);
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        // A search that finds the four screws comes first. The later empty result then proves that
        // old rows are cleared, not just that none were ever loaded.
        searchFor(&dialog, QStringLiteral("vite"));
        QCOMPARE(listedArticles(&dialog).size(), 4);
        if (!brokenBy.isEmpty())
            executeOn(services->connection(), {brokenBy});
        // Only the description edit changes. The code edit was already emptied by searchFor, so
        // the first row searches with both filters empty.
        component<QLineEdit>(&dialog, "SearchTermEdit")->setText(description);
        // search() is called directly so its return value can be checked. Both rows expect 1
        // together with an empty list and the no-article message.
        QCOMPARE(dialog.search(), 1);
        QCOMPARE(listedArticles(&dialog), QStringList());
        QCOMPARE(component<QLabel>(&dialog, "MessageLabel")->text(), noArticleMessage);
    }

    void searchMovesFocusAndDefaultButton_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("defaultButton");
        QTest::newRow("rows found") << "vite" << "DBGrid1" << "OkBitBtn";
        QTest::newRow("nothing found") << "martello" << "SearchTermEdit" << "SearchBitBtn";
    }
    void searchMovesFocusAndDefaultButton()
    {
        QFETCH(QString, description);
        QFETCH(QString, focus);
        QFETCH(QString, defaultButton);
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // QTRY_VERIFY retries the check for a while, so the test does not fail if the maximized
        // state is reported a little after activation.
        QTRY_VERIFY(dialog.isMaximized());
        // No search of its own on showing.
        QCOMPARE(listedArticles(&dialog), QStringList());
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("SearchTermEdit"));
        auto* edit = component<QLineEdit>(&dialog, "SearchTermEdit");
        edit->setText(description);
        // Return in the description edit starts the search. Where focus then goes and which button
        // becomes default depend on whether rows were found.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        // The component lookup takes a C string, so the button name from the data row is converted
        // to Latin-1 here.
        QVERIFY(component<QPushButton>(&dialog, defaultButton.toLatin1().constData())->isDefault());

        // Back in a filter, Enter searches again instead of closing the window.
        component<QLineEdit>(&dialog, "ArticleCodeEdit")->setFocus();
        QVERIFY(component<QPushButton>(&dialog, "SearchBitBtn")->isDefault());
        QVERIFY(!component<QPushButton>(&dialog, "OkBitBtn")->isDefault());
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
    }

    void keysTypedInTheGridToggleTheMark_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("marks");
        QTest::newRow("space bar") << int(Qt::Key_Space) << true;
        QTest::newRow("letter") << int(Qt::Key_M) << true;
        QTest::newRow("arrow") << int(Qt::Key_Down) << false;
    }
    void keysTypedInTheGridToggleTheMark()
    {
        QFETCH(int, key);
        QFETCH(bool, marks);
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        searchFor(&dialog, QStringLiteral("vite"));
        const QAbstractItemModel* model = component<DataSetGrid>(&dialog, "DBGrid1")->model();
        // The mark colour is read from the background role of column 2 of a row.
        const auto colourOfRow = [model](int row) { return model->index(row, 2).data(Qt::BackgroundRole).value<QColor>(); };

        // Row 1 of the "vite" list is VITE10/B, since the list is ordered A, B, C, X.
        typeOnRow(&dialog, 1, static_cast<Qt::Key>(key));
        const SelectedArticles marked = {{QStringLiteral("VITE10"), QStringLiteral("B")}};
        QCOMPARE(dialog.getSelectedArticles(), marks ? marked : SelectedArticles());
        QCOMPARE(colourOfRow(1), marks ? lightGreenRow : QColor(Qt::white));
        QCOMPARE(colourOfRow(0), QColor(Qt::white));

        // A second press on the same row removes the mark. For the arrow the key only moved the
        // current row, so both presses leave no mark.
        typeOnRow(&dialog, 1, static_cast<Qt::Key>(key));
        QCOMPARE(dialog.getSelectedArticles(), SelectedArticles());
        QCOMPARE(colourOfRow(1), QColor(Qt::white));
    }

    void windowHandsBackTheMarkedArticles_data()
    {
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("articles");
        // The vector passed in already holds this article. Every row expects it kept at the front,
        // with any chosen articles appended after it.
        const QString before = QStringLiteral("OLD//before");
        QTest::newRow("OK without marks: the current row")
            << steps({search("vite"), [](TProductSearchDlg* dialog) { selectRow(dialog, 2); }, pressButton("OkBitBtn")})
            << 1 << QStringList{before, "VITE10/C/Vite a legno 10"};
        // The rows are marked in the order 3, 2, 0, but the articles come back as A, C, VITEX,
        // which is the list order and not the marking order.
        QTest::newRow("OK with marks: only the marked, by item and variant")
            << steps({search("vite"), mark(3), mark(2), mark(0), pressButton("OkBitBtn")}) << 1
            << QStringList{before, "VITE10/A/Vite a legno 10", "VITE10/C/Vite a legno 10", "VITEX//VITE autofilettante"};
        // Row 1 of "vite" is VITE10/B. The second search uses code "01" with an empty description,
        // which lists CHIO01 and PIT01, so row 1 there is PIT01. Both marks are handed back, PIT01
        // first because P sorts before V.
        QTest::newRow("marks survive a new search")
            << steps({search("vite"), mark(1), search("", "01"), mark(1), pressButton("OkBitBtn")}) << 1
            << QStringList{before, "PIT01//Pittura all'acqua", "VITE10/B/Vite a legno 10"};
        // A double click still gives result 1 but adds nothing when no row is marked. The next row
        // shows that it hands back the marks rather than the clicked row.
        QTest::newRow("double click without marks: nothing")
            << steps({search("vite"), doubleClickFirstRow}) << 1 << QStringList{before};
        QTest::newRow("double click keeps the marks as they are")
            << steps({search("vite"), mark(3), doubleClickFirstRow}) << 1
            << QStringList{before, "VITEX//VITE autofilettante"};
        QTest::newRow("Enter on the grid after a search: OK")
            << steps({search("vite"), [](TProductSearchDlg* dialog) {
                          selectRow(dialog, 3);
                          QTest::keyClick(component<DataSetGrid>(dialog, "DBGrid1"), Qt::Key_Return);
                      }})
            << 1 << QStringList{before, "VITEX//VITE autofilettante"};
        // TASS_1 is missing from the cache filled in init, so the article returned for it has
        // every field empty.
        QTest::newRow("an article the cache lacks comes back empty")
            << steps({search("tassello"), pressButton("OkBitBtn")}) << 1 << QStringList{before, "//"};
        QTest::newRow("OK on an empty list: nothing")
            << steps({search("martello"), pressButton("OkBitBtn")}) << 1 << QStringList{before};
        // The marks are dropped on Cancel. These rows pair result 2 with Cancel, Escape and
        // closing, and result 1 with OK, double click and Enter.
        QTest::newRow("Cancel after marking")
            << steps({search("vite"), mark(0), pressButton("CancelBitBtn")}) << 2 << QStringList{before};
        QTest::newRow("Escape") << DialogAction([](TProductSearchDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
                                << 2 << QStringList{before};
        QTest::newRow("close button") << DialogAction([](TProductSearchDlg* dialog) { dialog->close(); }) << 2
                                      << QStringList{before};
    }
    void windowHandsBackTheMarkedArticles()
    {
        QFETCH(DialogAction, action);
        QFETCH(int, result);
        QFETCH(QStringList, articles);
        bool shown = false;
        // The callback runs on the modal window that showProductSearchDialog opens and then plays
        // the row's action on it.
        whenModalShown([&shown, action](QWidget* window) {
            auto* dialog = qobject_cast<TProductSearchDlg*>(window);
            shown = dialog != nullptr;
            if (dialog) {
                action(dialog);
                // If an action leaves the window open, done(-1) ends it so the modal call returns
                // instead of hanging. The result -1 then fails the comparison.
                if (dialog->isVisible())
                    dialog->done(-1);
            }
        });
        std::vector<Article> chosen{articleOf(QStringLiteral("OLD"), QString(), QStringLiteral("before"))};
        const CustomerObject customer;
        // The modal call returns the window's result and fills chosen, which was passed in by
        // reference.
        QCOMPARE(showProductSearchDialog(chosen, nullptr, &customer, services.get()), result);
        // Guards against a pass in which the callback never saw the search dialog and so never ran
        // the action.
        QVERIFY(shown);
        QCOMPARE(articleKeys(chosen), articles);
    }

    // The list has an indicator column whose mark follows the current row.
    void indicatorColumnMarksTheCurrentRow()
    {
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        dialog.show();
        searchFor(&dialog, QStringLiteral("vite"));
        auto* grid = component<DataSetGrid>(&dialog, "DBGrid1");
        // The visible vertical header serves as the indicator column, and its per-row header text
        // carries the mark.
        QVERIFY(grid->verticalHeader()->isVisible());
        const auto marks = [grid] {
            QStringList texts;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                texts.append(grid->model()->headerData(row, Qt::Vertical).toString());
            return texts;
        };
        const QString mark = QStringLiteral("\u25B6");
        // After a search row 0 is current, so only the first of the four rows carries the mark.
        QCOMPARE(marks(), QStringList({mark, "", "", ""}));
        // The grid needs focus for the Down key to move the current row, and with it the mark, to
        // row 1.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(marks(), QStringList({"", mark, "", ""}));
    }

    void titleClickSortsByTheColumnAndKeepsTheMarks()
    {
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        searchFor(&dialog, QStringLiteral("vite"));
        // Marks row 0, which is VITE10/A before the sort.
        typeOnRow(&dialog, 0);
        dialog.rGridTitleClick(QStringLiteral("A_DESCRIPTION2"));
        QCOMPARE(dialog.getOrderBy(), QStringLiteral("A_DESCRIPTION2"));
        // The order follows a_description2 ascending: VITEX has NULL and comes first, then C
        // "Inox", B "Ottone" and A "Zincata".
        QCOMPARE(listedArticles(&dialog), (QStringList{"VITEX/", "VITE10/C", "VITE10/B", "VITE10/A"}));
        const QAbstractItemModel* model = component<DataSetGrid>(&dialog, "DBGrid1")->model();
        // The mark stays with VITE10/A, which has moved from row 0 to row 3, and the single marked
        // article is not duplicated.
        QCOMPARE(model->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), lightGreenRow);
        QCOMPARE(dialog.getSelectedArticles().size(), std::size_t(1));
    }

    void productSheetOfTheCurrentRow_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("sheet");
        // The path is the folder, then the first letter of the catalogue position, then the
        // position with ".pdf". For PIT01, P010 gives sheets/P/P010.pdf.
        QTest::newRow("catalogue position") << "pittura" << "sheets" << "sheets/P/P010.pdf";
        QTest::newRow("no catalogue position") << "chiodo" << "sheets" << "";
        QTest::newRow("no folder set") << "pittura" << "" << "";
        QTest::newRow("empty list") << "martello" << "sheets" << "";
    }
    void productSheetOfTheCurrentRow()
    {
        QFETCH(QString, description);
        QFETCH(QString, folder);
        QFETCH(QString, sheet);
        DesktopRecorder desktop;
        // The sheet file exists in every row, so the rows that open nothing do so because of the
        // position, the folder or an empty list, never a missing file.
        fixture->writeFile(QStringLiteral("sheets/P/P010.pdf"), "%PDF-1.4");
        // An empty folder column leaves the setting empty rather than pointing it at the fixture's
        // root.
        services->settings.articleImageDirectory = folder.isEmpty() ? QString() : fixture->path(folder);
        TProductSearchDlg dialog(nullptr, CustomerObject(), services.get());
        searchFor(&dialog, description);
        press(&dialog, "BitBtn1");
        const QList<QUrl> expected = sheet.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(fixture->path(sheet))};
        // The recorder keeps each URL the dialog asked the desktop to open. Cases with no sheet
        // expect none at all.
        QCOMPARE(desktop.urls, expected);
        // No message box may appear in any case, including a missing position or no folder set.
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    // Prices and discounts are a customer's: without one the command is not offered.
    void priceCommandNeedsACustomer()
    {
        CustomerObject customer;
        // Any customer id set here is enough to enable the command.
        customer.setCustomerId(QStringLiteral("C001"));
        TProductSearchDlg dialog(nullptr, customer, services.get());
        auto* prices = component<QPushButton>(&dialog, "BitBtn3");
        QVERIFY(prices->isEnabled());
        // Clicking the enabled command must open a modal window.
        QVERIFY(modalShownDuring([prices] { prices->click(); }));
        TProductSearchDlg withoutCustomer(nullptr, CustomerObject(), services.get());
        QVERIFY(!component<QPushButton>(&withoutCustomer, "BitBtn3")->isEnabled());
    }

private:
    // Recreated in init and released in cleanup for every test.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
};

// Generates main with an application object and runs every private slot of this class as a test.
QTEST_MAIN(TestProductSearch)
#include "tst_productsearch.moc"
