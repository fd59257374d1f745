// The price window: which price level and which discount rows it lists for an article and a customer,
// when its opener shows it, what a picked row gives the caller, and how it copes with rules that have
// NULL dates or percentages, articles without rows and database errors.

#include "DataSetGrid.h"
#include "Dataobjects.h"
#include "FakeMainServices.h"
#include "PriceDialog.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Price scales (code NULL: general; variant NULL: every variant).
const QStringList priceRows = {
    "insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, A_MIN_QUANTITY, "
    "A_UNIT_PRICE) values "
    // ART1: the customer's own scales for V1 and for every variant, its group's and a general one.
    "('1', 'C1', 'ART1', 'V1', 1, 10.5), ('2', 'C1', 'ART1', null, 10, 9.25), ('3', 'C1', 'ART1', 'V2', 1, 99), "
    "('4', 'PG', 'ART1', 'V1', 1, 11), ('5', null, 'ART1', null, 1, 12), "
    // ART2 has no variant: C1's row for a variant does not count, the group's scales do.
    "('6', 'C1', 'ART2', 'X', 1, 77), ('7', 'PG', 'ART2', null, 1, 8), ('8', 'PG', 'ART2', null, 12, 7.5), "
    "('9', null, 'ART2', null, 1, 9), "
    // ART3: one general scale from 1; ART4: one from 10; ART6: one from 1.
    "('10', null, 'ART3', null, 1, 4.2), ('11', null, 'ART4', null, 10, 3), ('12', null, 'ART6', null, 1, 20), "
    // A code with a quote and wildcards.
    "('13', null, 'Q''T%_', null, 1, 2)",
};

// Discount rules, dates relative to the database's today. Sales type 0 customer, 1 customer discount
// group, 2 every customer; type 0 an item, 1 an item discount group.
const QStringList ruleRows = {
    "insert into t_sales_line_discount (A_ZELTO_SALES_LINE_DISCOUNT_ID, A_SALES_TYPE, A_SALES_CODE, A_TYPE, A_CODE, "
    "A_VARIANT_ID, A_START_DATE, A_END_DATE, A_MINIMUM_QUANTITY, A_DISCOUNT_PERC, A_ADDITIONAL_DISC_PERC) values "
    // ART1 V1 for C1 (priority 1): two valid rules, one of them without end and without additional
    // discount; one without start, one that ended yesterday and one without end date never apply.
    "('1', 0, 'C1', 0, 'ART1', 'V1', date('now', '-10 day'), date('now', '+10 day'), 5, 10, 2), "
    "('2', 0, 'C1', 0, 'ART1', 'V1', date('now', '-10 day'), '1753-01-01', 1, 5, null), "
    "('3', 0, 'C1', 0, 'ART1', 'V1', null, date('now', '+10 day'), 50, 50, 50), "
    "('4', 0, 'C1', 0, 'ART1', 'V1', date('now', '-10 day'), date('now', '-1 day'), 40, 40, 40), "
    "('5', 0, 'C1', 0, 'ART1', 'V1', date('now', '-10 day'), null, 60, 60, 60), "
    // Worse priorities for ART1: its customer discount group (4) and the item discount group IDG for
    // every customer (12), which ART6 shares.
    "('6', 1, 'CDG', 0, 'ART1', 'V1', date('now', '-10 day'), date('now', '+10 day'), 100, 20, 0), "
    "('7', 2, null, 1, 'IDG', null, date('now', '-10 day'), date('now', '+10 day'), 1, 30, 0), "
    // ART5: every customer, without quantity and percentages.
    "('8', 2, null, 0, 'ART5', null, date('now', '-10 day'), date('now', '+10 day'), null, null, null), "
    // ART6: every customer from quantity 5 (priority 10), before the group rule of priority 12.
    "('9', 2, null, 0, 'ART6', null, date('now', '-10 day'), date('now', '+10 day'), 5, 3, 1.5)",
};

// An empty group ID stands for a customer with no price or discount group, as
// customerWithoutGroups uses.
CustomerObject makeCustomer(const QString& id, const QString& priceGroup, const QString& discountGroup)
{
    CustomerObject customer;
    customer.setCustomerId(id);
    customer.setCustomerPriceGroupId(priceGroup);
    customer.setCustomerDiscountGroup(discountGroup);
    return customer;
}

// C1, PG and CDG match the sales codes of the fixture's price and rule rows; C2 matches none of
// them.
const CustomerObject customerWithGroups = makeCustomer("C1", "PG", "CDG");
const CustomerObject customerWithoutGroups = makeCustomer("C2", "", "");

// The discount group defaults to empty; init gives IDG only to ART1 and ART6, the items rule 7
// targets.
Article makeArticle(const QString& itemId, const QString& variantId, const QString& discountGroup = {})
{
    Article article;
    article.setItemId(itemId);
    article.setVariantId(variantId);
    article.setItemDiscountGroupId(discountGroup);
    return article;
}

// Every row of a grid, its cells joined by " | ".
QStringList gridRows(QWidget* window, const char* grid)
{
    QStringList rows;
    // The count comes from the grid's model, so an empty grid gives an empty list.
    const int count = component<DataSetGrid>(window, grid)->model()->rowCount();
    for (int row = 0; row < count; ++row)
        rows << gridRow(window, row, grid).join(QStringLiteral(" | "));
    return rows;
}

// The price rows come in the database's order; the window adds none of its own.
QStringList sortedPriceRows(QWidget* window)
{
    // Sorting compares the joined text: "1 | 10.500" comes before "10 | 9.250" because a space
    // sorts below '0'.
    QStringList rows = gridRows(window, "PriceDBGrid");
    rows.sort();
    return rows;
}

// Makes the row of a grid whose first cell is text the current one.
void selectRowStartingWith(QWidget* window, const char* grid, const QString& text)
{
    // indexOf matches the whole first cell exactly, so "1" does not find "10". The failure message
    // names the missing text.
    const int row = static_cast<int>(gridColumn(window, 0, grid).indexOf(text));
    QVERIFY2(row >= 0, qPrintable(text));
    selectGridRow(window, row, grid);
}

void pressKeyIn(QWidget* window, const char* grid, Qt::Key key)
{
    QTest::keyClick(component<DataSetGrid>(window, grid), key);
}

void doubleClickRow(QWidget* window, const char* grid, int row)
{
    auto* view = component<DataSetGrid>(window, grid);
    // Clicks the centre of the row's first cell once before double-clicking the same point, so the
    // row is current when the double click arrives.
    const QPoint centre = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

using DialogAction = std::function<void(QWidget*)>;

// The fixture's database, made once for the test program: copying it is much faster than running the
// schema script for every case.
QString fixtureDatabase()
{
    // The static locals are built on the first call only and last until the program ends. Every
    // case copies this file instead of writing to it.
    static const TestFixture folder;
    static const QString file = folder.createDatabase(QStringLiteral("prices.db"), priceRows + ruleRows);
    return file;
}

} // namespace

Q_DECLARE_METATYPE(CustomerObject)
Q_DECLARE_METATYPE(DialogAction)

class TestPriceDialog : public QObject {
    Q_OBJECT

private slots:
    // Builds the shared database before the first case, so its cost is not paid inside one case.
    void initTestCase() { fixtureDatabase(); }

    void init()
    {
        // Each case gets a new folder and a private copy of the database, so a case that drops a
        // table leaves the others untouched.
        fixture = std::make_unique<TestFixture>();
        const QString databaseFile = fixture->path(QStringLiteral("prices.db"));
        QVERIFY(QFile::copy(fixtureDatabase(), databaseFile));
        services = std::make_unique<FakeMainServices>(databaseFile, QStringLiteral("A1"), QStringLiteral("MARIO"));
        // Only these item and variant pairs are known. ART1 with an empty variant and "NOPE" are
        // not, which the unknown-article cases rely on.
        for (const Article& article :
             {makeArticle("ART1", "V1", "IDG"), makeArticle("ART2", ""), makeArticle("ART3", ""),
              makeArticle("ART4", ""), makeArticle("ART5", ""), makeArticle("ART6", "", "IDG"),
              makeArticle("Q'T%_", "")})
            services->addArticle(article);
    }

    void cleanup()
    {
        // Switches back to Italian because textsAreTranslated changes to German and the other
        // cases check Italian texts. Services is reset before the fixture whose folder holds its
        // database file.
        useLanguage(QStringLiteral("it"));
        services.reset();
        fixture.reset();
    }

    void showsItsComponents()
    {
        TPriceDlg dialog(nullptr, services.get());
        dialog.loadScales("ART1", "V1", customerWithGroups, 1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Prezzi "));
        QCOMPARE(component<QLineEdit>(&dialog, "ArticleIdEdit")->text(), QStringLiteral("ART1"));
        QCOMPARE(component<QLineEdit>(&dialog, "VariantIdEdit")->text(), QStringLiteral("V1"));
        QVERIFY(component<QLineEdit>(&dialog, "ArticleIdEdit")->isReadOnly());
        QCOMPARE(component<QLabel>(&dialog, "ArticleLabel")->text(), QStringLiteral("Articolo"));
        QCOMPARE(component<QLabel>(&dialog, "VariantLabel")->text(), QStringLiteral("Variante"));
        QCOMPARE(component<QGroupBox>(&dialog, "PriceGroupBox")->title(), QStringLiteral("Prezzi"));
        QCOMPARE(component<QLabel>(&dialog, "DiscountLabel")->text(), QStringLiteral("Sconti"));
        QCOMPARE(component<QPushButton>(&dialog, "CancelBitBtn")->text(), QStringLiteral("&Annulla"));
        QCOMPARE(titles(&dialog, "PriceDBGrid"), QStringList({"Quantitá", "Prezzo"}));
        QCOMPARE(titles(&dialog, "DiscountDBGrid"), QStringList({"Quantità", "Skonto", "Skonto add."}));
    }

    void textsAreTranslated()
    {
        useLanguage(QStringLiteral("de"));
        TPriceDlg dialog(nullptr, services.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preise "));
        QCOMPARE(component<QLabel>(&dialog, "DiscountLabel")->text(), QStringLiteral("Rabatte"));
        QCOMPARE(titles(&dialog, "DiscountDBGrid"), QStringList({"Menge", "Rabatt", "Zusatzrabatt"}));
    }

    // The choice column is the expected result of loadScales. In these rows it is 1 exactly when
    // some listed price or discount starts above quantity 1.
    void listsThePricesAndTheBestDiscounts_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<CustomerObject>("customer");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("discounts");
        QTest::addColumn<int>("choice");
        // Rule 3 lacks a start date, rule 4 ended yesterday and rule 5 has a NULL end date, so
        // none of them are listed. Rule 2's end of 1753-01-01 counts as no end. Rules 6 and 7 lose
        // to priority 1. Row 3 is for V2. The PG and general scales are left out because C1 has
        // its own. The NULL additional discount shows as ".000".
        QTest::newRow("customer's own prices, rules of priority 1 only, largest quantity first")
            << "ART1" << "V1" << customerWithGroups << QStringList{"1 | 10.500", "10 | 9.250"}
            << QStringList{"5 | 10.000 | 2.000", "1 | 5.000 | .000"} << 1;
        // C1's row 6 names variant X, but ART2 has no variant, so the PG scales 1 and 12 are used.
        QTest::newRow("price group's prices when the customer has none")
            << "ART2" << "" << customerWithGroups << QStringList{"1 | 8.000", "12 | 7.500"} << QStringList{} << 1;
        QTest::newRow("general prices for a customer without price group")
            << "ART2" << "" << customerWithoutGroups << QStringList{"1 | 9.000"} << QStringList{} << 0;
        QTest::newRow("one general scale from 1, no rule: no choice")
            << "ART3" << "" << customerWithGroups << QStringList{"1 | 4.200"} << QStringList{} << 0;
        QTest::newRow("one scale from 10 is a choice")
            << "ART4" << "" << customerWithGroups << QStringList{"10 | 3.000"} << QStringList{} << 1;
        QTest::newRow("rule without quantity and percentages, no prices")
            << "ART5" << "" << customerWithGroups << QStringList{} << QStringList{"0 | .000 | .000"} << 0;
        // C2 has no groups, so only rules for every customer apply. Rule 9 (priority 10) beats
        // rule 7 for item discount group IDG (priority 12).
        QTest::newRow("one rule from 5 before a group rule is a choice")
            << "ART6" << "" << customerWithoutGroups << QStringList{"1 | 20.000"} << QStringList{"5 | 3.000 | 1.500"}
            << 1;
        // The quote, % and _ must match literally; only row 13 has this code.
        QTest::newRow("codes with a quote and wildcards")
            << "Q'T%_" << "" << customerWithGroups << QStringList{"1 | 2.000"} << QStringList{} << 0;
    }
    void listsThePricesAndTheBestDiscounts()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, variantId);
        QFETCH(CustomerObject, customer);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, discounts);
        QFETCH(int, choice);
        TPriceDlg dialog(nullptr, services.get());
        // Loading with quantity 3 must leave the chosen quantity at 3, because nothing has been
        // picked yet.
        QCOMPARE(dialog.loadScales(itemId, variantId, customer, 3), choice);
        QCOMPARE(sortedPriceRows(&dialog), prices);
        QCOMPARE(gridRows(&dialog, "DiscountDBGrid"), discounts);
        QCOMPARE(dialog.getChosenQuantity(), 3.0);
        // A successful load shows no message box.
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    void unknownArticleIsReportedWithEmptyLists()
    {
        TPriceDlg dialog(nullptr, services.get());
        // ART1 with an empty variant is not registered, so one error box with only OK appears,
        // both lists stay empty and the result is 0.
        QCOMPARE(dialog.loadScales("ART1", "", customerWithGroups, 2), 0);
        QCOMPARE(fixture->boxes.texts(), QStringList{"Articolo non trovato."});
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Error);
        QCOMPARE(fixture->boxes.boxes.first().buttons, QList<int>{MsgOk});
        QCOMPARE(gridRows(&dialog, "PriceDBGrid"), QStringList());
        QCOMPARE(gridRows(&dialog, "DiscountDBGrid"), QStringList());
    }

    // Dropping one table makes only its query fail. The other list still fills, no box is shown
    // and the result stays 1.
    void databaseErrorsGiveEmptyLists_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("discounts");
        QTest::newRow("no price table") << "drop table t_sales_price" << QStringList{}
                                        << QStringList{"5 | 10.000 | 2.000", "1 | 5.000 | .000"};
        QTest::newRow("no rule table") << "drop table t_sales_line_discount" << QStringList{"1 | 10.500", "10 | 9.250"}
                                       << QStringList{};
    }
    void databaseErrorsGiveEmptyLists()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, discounts);
        executeOn(services->connection(), {statement});
        TPriceDlg dialog(nullptr, services.get());
        QCOMPARE(dialog.loadScales("ART1", "V1", customerWithGroups, 1), 1);
        QCOMPARE(sortedPriceRows(&dialog), prices);
        QCOMPARE(gridRows(&dialog, "DiscountDBGrid"), discounts);
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    // ART3 gives choice 0 and showAlways is false, so no modal window appears, the result is 1 and
    // the quantity keeps its value of 6.
    void withoutChoiceTheWindowIsNotShown()
    {
        double quantity = 6;
        int result = 0;
        QVERIFY(!modalShownDuring([&] {
            result = showPriceDialog(nullptr, services.get(), "ART3", "", customerWithGroups, quantity, false);
        }));
        QCOMPARE(result, 1);
        QCOMPARE(quantity, 6.0);
    }

    // The action runs once the modal window appears. A pick is expected to return 1 and set the
    // quantity; Escape, Annulla and closing return 2 and keep it.
    void theCallerGetsThePickedQuantity_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("variantId");
        QTest::addColumn<bool>("showAlways");
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("quantity");
        // The row is chosen by an exact match on its first cell, and the key goes to the same
        // grid.
        const auto pick = [](const char* grid, const QString& row, Qt::Key key) {
            return DialogAction([=](QWidget* dialog) {
                selectRowStartingWith(dialog, grid, row);
                pressKeyIn(dialog, grid, key);
            });
        };
        QTest::newRow("Enter on the price from 12") << "ART2" << "" << false << pick("PriceDBGrid", "12", Qt::Key_Return)
                                                    << 1 << 12.0;
        QTest::newRow("Space on the price from 10") << "ART1" << "V1" << false << pick("PriceDBGrid", "10", Qt::Key_Space)
                                                    << 1 << 10.0;
        // Key_Enter, as well as Key_Return, must accept the current row.
        QTest::newRow("Enter on the discount from 1") << "ART1" << "V1" << false
                                                      << pick("DiscountDBGrid", "1", Qt::Key_Enter) << 1 << 1.0;
        // Row 0 of the discount grid is the rule from 5, because the largest quantity comes first.
        QTest::newRow("double click on the discount from 5")
            << "ART1" << "V1" << false << DialogAction([](QWidget* dialog) { doubleClickRow(dialog, "DiscountDBGrid", 0); })
            << 1 << 5.0;
        // ART5's only discount row has quantity 0. Picking it returns 1, but the chosen quantity
        // stays 7.
        QTest::newRow("a picked quantity 0 leaves the caller's")
            << "ART5" << "" << true << pick("DiscountDBGrid", "0", Qt::Key_Return) << 1 << 7.0;
        QTest::newRow("Escape") << "ART2" << "" << false
                                << DialogAction([](QWidget* dialog) { pressKeyIn(dialog, "PriceDBGrid", Qt::Key_Escape); })
                                << 2 << 7.0;
        QTest::newRow("Annulla") << "ART2" << "" << false
                                 << DialogAction([](QWidget* dialog) { press(dialog, "CancelBitBtn"); }) << 2 << 7.0;
        QTest::newRow("close button") << "ART2" << "" << false
                                      << DialogAction([](QWidget* dialog) { dialog->close(); }) << 2 << 7.0;
        // ART3 has no choice, but showAlways forces the window open.
        QTest::newRow("shown always without choice, Enter on the only price")
            << "ART3" << "" << true << pick("PriceDBGrid", "1", Qt::Key_Return) << 1 << 1.0;
    }
    void theCallerGetsThePickedQuantity()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, variantId);
        QFETCH(bool, showAlways);
        QFETCH(DialogAction, action);
        QFETCH(int, result);
        QFETCH(double, quantity);
        // 7 differs from every quantity a row can pick, so a changed or kept quantity can be told
        // apart.
        double chosen = 7;
        bool shown = false;
        // The handler is registered before the call because the modal window blocks until it
        // closes.
        whenModalShown([&](QWidget* dialog) {
            shown = true;
            action(dialog);
        });
        QCOMPARE(showPriceDialog(nullptr, services.get(), itemId, variantId, customerWithGroups, chosen, showAlways),
                 result);
        // Makes sure the cancel rows pass because the window was really shown, not because it
        // never opened.
        QVERIFY(shown);
        QCOMPARE(chosen, quantity);
    }

    // The error box must already be there when the window opens. The window then lists no prices,
    // and Enter returns 1 while quantity keeps its value of 4.
    void unknownArticleShownAlwaysComesAfterItsBox()
    {
        double quantity = 4;
        QStringList boxesBeforeWindow;
        QStringList pricesShown;
        whenModalShown([&](QWidget* dialog) {
            boxesBeforeWindow = fixture->boxes.texts();
            pricesShown = gridRows(dialog, "PriceDBGrid");
            // Enter on an empty list picks nothing the caller takes.
            pressKeyIn(dialog, "PriceDBGrid", Qt::Key_Return);
        });
        QCOMPARE(showPriceDialog(nullptr, services.get(), "NOPE", "", customerWithGroups, quantity, true), 1);
        QCOMPARE(boxesBeforeWindow, QStringList{"Articolo non trovato."});
        QCOMPARE(pricesShown, QStringList());
        QCOMPARE(quantity, 4.0);
    }

private:
    // Returns the horizontal header text of each column, in column order.
    static QStringList titles(QWidget* dialog, const char* grid)
    {
        QAbstractItemModel* model = component<DataSetGrid>(dialog, grid)->model();
        QStringList result;
        for (int column = 0; column < model->columnCount(); ++column)
            result << model->headerData(column, Qt::Horizontal).toString();
        return result;
    }

    // Both are rebuilt in init and released in cleanup, so each case starts from a fresh database
    // copy.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
};

QTEST_MAIN(TestPriceDialog)
#include "tst_pricedialog.moc"
