// Line entry in the order window, typed through the grid with key events: item, variant and quantity fill
// and price the line; outdated codes are replaced, also when they lead in a circle; a sold-out article
// warns; the price window opens for an article with scales; a line is checked before it is stored; the
// open-order note; the totals follow posts and deletions. Built without the main window.

#include "AlternativeCode.h"
#include "Article.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSetGrid.h"
#include "FakeMainServices.h"
#include "FormatSettings.h"
#include "Order.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString agent = QStringLiteral("A1");
const QString user = QStringLiteral("MARIO");

// Customer "CL01" of price group PG with the empty order O1. CAM R has two group price
// scales (from 1 at 10, from 24 at 8) and a 10 % first discount from 1 for every customer; CAM B has one
// price. An open sales line of AB, stored without variant (NULL), and one of CAM B of another customer.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_invoice_discount_perc, "
    "a_customer_price_group_id) values ('CL01', 'Delta Srl', 'A1', 0, 0, 'PG'), ('CL02', 'Zeta', 'A1', 0, 0, 'PG')",
    "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_destination_id, a_name, a_order_type, "
    "a_invoice_discount_perc, a_total, a_subtotal) values ('O1', 'MARIO', 'A1', 'CL01', '0', 'Delta Srl', '1', 0, 0, "
    "0)",
    "insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, A_MIN_QUANTITY, "
    "A_UNIT_PRICE) values ('1', 'PG', 'CAM', 'R', 1, 10), ('2', 'PG', 'CAM', 'R', 24, 8), "
    "('3', 'PG', 'CAM', 'B', 1, 5), ('4', 'PG', 'AB', null, 1, 2.5)",
    "insert into t_sales_line_discount (A_ZELTO_SALES_LINE_DISCOUNT_ID, A_SALES_TYPE, A_SALES_CODE, A_TYPE, A_CODE, "
    "A_VARIANT_ID, A_START_DATE, A_END_DATE, A_MINIMUM_QUANTITY, A_DISCOUNT_PERC, A_ADDITIONAL_DISC_PERC) values "
    "('1', 2, null, 0, 'CAM', 'R', date('now', '-10 day'), date('now', '+10 day'), 1, 10, 0)",
    "insert into t_product (a_item_id, a_variant_id) values ('AB', null), ('CAM', 'B'), ('CAM', 'R')",
    "insert into t_sales_line (A_ZELTO_SALES_LINE_ID, A_AGENT_ID, A_CUSTOMER_ID, A_DOCUMENT_NO, A_ITEM_ID, "
    "A_VARIANT_ID, A_OUTSTANDING_QUANTITY) values ('1', 'A1', 'CL01', 'D1', 'AB', null, 3), "
    "('2', 'A1', 'CL02', 'D2', 'CAM', 'B', 3)",
};

Article makeArticle(const QString& item, const QString& variant, double pack, double inventory, int soldOut = 0)
{
    Article article;
    article.setItemId(item);
    article.setVariantId(variant);
    article.setDescription(QStringLiteral("Articolo ") + item);
    article.setDescription2(variant.isEmpty() ? QString() : QStringLiteral("Colore ") + variant);
    article.setBaseUnitOfMeasure(QStringLiteral("PZ"));
    article.setSalesQtyPerConfection(pack);
    article.setInventory(inventory);
    article.setSoldOut(soldOut);
    return article;
}

AlternativeCode makeCode(const QString& item, const QString& variant, const QString& newItem,
                         const QString& newVariant)
{
    AlternativeCode code;
    code.setItemId(item);
    code.setVariantId(variant);
    code.setAlternativeItemId(newItem);
    code.setAlternativeVariantId(newVariant);
    return code;
}

const QString zeroQuantityText =
    QStringLiteral("La quantita' non puo' essere 0 o vuota. \nLa quantita' verra' corretta.");
const QString invalidVariant =
    QStringLiteral("La variante inserita non e' valida. Premi ok per scegliere una variante valida.");
const QString soldOutText = QStringLiteral("L'articolo é esaurito e NON sará consegnato e NON sarà calcolato per "
                                           "formare l'importo per il PORTO FRANCO.");

QString replacedText(const QString& from, const QString& to, bool point = true)
{
    return QStringLiteral("Il codice articolo (") + from
           + QStringLiteral(") inserito non e' piu' valido. E' stato sostituito dall' articolo alternativo (") + to
           + (point ? QStringLiteral("). Premi ok per proseguire.") : QStringLiteral("). Premi ok per proseguire"));
}

} // namespace

class TestOrderLineEntry : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("lines.db"), fixtureRows);
        services = std::make_unique<FakeMainServices>(database, agent, user);
        services->addArticle(makeArticle("AB", "", 6, 4));
        services->addArticle(makeArticle("CAM", "B", 1, 10));
        services->addArticle(makeArticle("CAM", "R", 6, 6));
        services->addArticle(makeArticle("ESA", "X", 1, 0, 1));
        services->addArticle(makeArticle("ESA", "Y", 1, 5, 1));
        for (const AlternativeCode& code :
             {makeCode("OLD", "R", "CAM", "B"), makeCode("OLD2", "", "CAM", ""), makeCode("ESA", "X", "CAM", "B"),
              makeCode("ZA", "", "ZC", ""), makeCode("ZC", "", "ZA", ""), makeCode("OLD3", "", "AB", ""),
              makeCode("OLD4", "", "CAM", "B"), makeCode("OLD5", "R", "CAM", "")})
            services->alternativeCodes.insert(services->alternativeCodes.cend(), alternativeCodeKey(code.getItemId()), code);
        openForm(2);
    }

    void cleanup()
    {
        form.reset();
        services.reset();
        fixture.reset();
        setFixedFormats();
        useLanguage(QStringLiteral("it"));
    }

    // An item without variants is filled from its code alone, in the letter case it is stored in.
    void itemWithoutVariantsFillsTheLine()
    {
        typeInto(0, "ab");
        QCOMPARE(line("A_ITEM_ID"), QStringLiteral("AB"));
        QCOMPARE(line("A_ITEM_DESCRIPTION"), QStringLiteral("Articolo AB"));
        QCOMPARE(line("A_QUANTITY"), QStringLiteral("6"));
        QCOMPARE(line("A_PRICE"), QStringLiteral("2.5"));
        QCOMPARE(line("A_TOTAL"), QStringLiteral("15"));
        QCOMPARE(line("A_AVAILABILITY"), QStringLiteral("non disponibile"));
        QVERIFY(fixture->boxes.texts().isEmpty());
    }

    // The item of an article with variants leaves the line waiting for its variant; the variant fills it
    // and, with a choice of scales, opens the price window, whose scale from 24 reprices the line.
    void variantFillsTheLineAndOpensThePriceWindow()
    {
        typeInto(0, "cam");
        QCOMPARE(line("A_AVAILABILITY"), QStringLiteral("inesistente"));
        QCOMPARE(line("A_TOTAL"), QStringLiteral("0"));
        bool priceWindowShown = false;
        whenModalShown([&](QWidget* dialog) {
            priceWindowShown = true;
            const int row = static_cast<int>(gridColumn(dialog, 0, "PriceDBGrid").indexOf(QStringLiteral("24")));
            selectGridRow(dialog, row, "PriceDBGrid");
            QTest::keyClick(component<DataSetGrid>(dialog, "PriceDBGrid"), Qt::Key_Return);
        });
        typeInto(1, "r");
        QVERIFY(priceWindowShown);
        QCOMPARE(line("A_VARIANT_ID"), QStringLiteral("R"));
        QCOMPARE(line("A_QUANTITY"), QStringLiteral("24"));
        QCOMPARE(line("A_PRICE"), QStringLiteral("8"));
        QCOMPARE(line("A_DISCOUNT"), QStringLiteral("10"));
        QCOMPARE(line("A_TOTAL"), QStringLiteral("172.8"));
        QCOMPARE(line("A_AVAILABILITY"), QStringLiteral("non disponibile"));

        // The quantity typed back to 6 takes the price of the first scale.
        typeInto(4, "6");
        QCOMPARE(line("A_QUANTITY"), QStringLiteral("6"));
        QCOMPARE(line("A_PRICE"), QStringLiteral("10"));
        QCOMPARE(line("A_TOTAL"), QStringLiteral("54"));
    }

    // Outdated codes, typed through the variant, and what the agent is told.
    void outdatedCodes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("endItem");
        QTest::addColumn<QString>("endVariant");
        QTest::addColumn<QString>("description");

        QTest::newRow("item and variant replaced") << "OLD" << "r" << QStringList{replacedText("OLD,R", "CAM,B")}
                                                   << "CAM" << "B" << "Articolo CAM";
        QTest::newRow("item replaced, typed variant kept")
            << "OLD2" << "R" << QStringList{replacedText("OLD2,R", "CAM,R")} << "CAM" << "R" << "Articolo CAM";
        QTest::newRow("sold out with a replacement: no sold-out box")
            << "ESA" << "X" << QStringList{replacedText("ESA,X", "CAM,B")} << "CAM" << "B" << "Articolo CAM";
        QTest::newRow("sold-out flag with stock: no box")
            << "ESA" << "Y" << QStringList{} << "ESA" << "Y" << "Articolo ESA";
        QTest::newRow("unknown variant") << "CAM" << "Q" << QStringList{invalidVariant} << "CAM" << "" << "";
        QTest::newRow("codes in a circle stop")
            << "ZA" << "V" << QStringList{replacedText("ZA,V", "ZC,V"), invalidVariant} << "ZC" << "" << "";
        // The replacement table's rows 2, 4 and 5; an empty variant is one the agent emptied.
        QTest::newRow("code without variant, emptied variant: replacement variant")
            << "OLD4" << "" << QStringList{replacedText("OLD4", "CAM,B")} << "CAM" << "B" << "Articolo CAM";
        QTest::newRow("code with variant, no replacement variant: typed variant")
            << "OLD5" << "r" << QStringList{replacedText("OLD5,R", "CAM,r")} << "CAM" << "R" << "Articolo CAM";
        QTest::newRow("code without variant, other variant typed: typed variant")
            << "OLD4" << "R" << QStringList{replacedText("OLD4", "CAM")} << "CAM" << "R" << "Articolo CAM";
    }

    void outdatedCodes()
    {
        QFETCH(QString, item);
        QFETCH(QString, variant);
        typeInto(0, item);
        // The price window of CAM R, opened twice after a replacement (by the reaction to the new codes and
        // again by the replacing one), is not part of this; no watcher may be left for a later test.
        auto close = [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
        QPointer<QTimer> first = whenModalShown(close);
        QPointer<QTimer> second = whenModalShown(close);
        if (variant.isEmpty())
            emptyVariant();
        else
            typeInto(1, variant);
        delete first;
        delete second;
        QFETCH(QStringList, boxes);
        QTEST(fixture->boxes.texts(), "boxes");
        QTEST(line("A_ITEM_ID"), "endItem");
        QTEST(line("A_VARIANT_ID"), "endVariant");
        QTEST(line("A_ITEM_DESCRIPTION"), "description");
    }

    // The price window opens for a choice of scales only when the variant column changed: not for an
    // article without variants filled from its item, nor for the new line that starts with it.
    void priceWindowOnlyForTheVariant()
    {
        services->addArticle(makeArticle("DUE", "", 1, 50));
        execute({"insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, "
                 "A_MIN_QUANTITY, A_UNIT_PRICE) values ('5', 'PG', 'DUE', null, 1, 4), ('6', 'PG', 'DUE', null, 10, 3)"});
        QVERIFY(!modalShownDuring([this] { typeInto(0, "DUE"); }));
        QCOMPARE(line("A_PRICE"), QStringLiteral("4"));
        QVERIFY(post());
        QVERIFY(!modalShownDuring([this] { QTest::keyClick(grid, Qt::Key_Down); }));
        QCOMPARE(line("A_ITEM_ID"), QStringLiteral("DUE"));
        QCOMPARE(line("A_PRICE"), QStringLiteral("4"));
        QVERIFY(modalShownDuring([this] {
            typeInto(0, "CAM");
            typeInto(1, "R");
        }));
    }

    // A quantity changed from 6 to 24 on a line with two scales: price and first discount follow the
    // scale for 24, the additional discount stays as the article entry set it, the total follows.
    void quantityChangeRereadsTheFirstDiscountOnly()
    {
        services->addArticle(makeArticle("GON", "V", 6, 100));
        execute({"insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, "
                 "A_MIN_QUANTITY, A_UNIT_PRICE) values ('7', 'PG', 'GON', 'V', 1, 10), ('8', 'PG', 'GON', 'V', 24, 8)",
                 "insert into t_sales_line_discount (A_ZELTO_SALES_LINE_DISCOUNT_ID, A_SALES_TYPE, A_SALES_CODE, "
                 "A_TYPE, A_CODE, A_VARIANT_ID, A_START_DATE, A_END_DATE, A_MINIMUM_QUANTITY, A_DISCOUNT_PERC, "
                 "A_ADDITIONAL_DISC_PERC) values "
                 "('2', 2, null, 0, 'GON', 'V', date('now', '-10 day'), date('now', '+10 day'), 1, 10, 2), "
                 "('3', 2, null, 0, 'GON', 'V', date('now', '-10 day'), date('now', '+10 day'), 24, 15, 5)"});
        typeInto(0, "GON");
        QVERIFY(modalShownDuring([this] { typeInto(1, "V"); }));
        QCOMPARE(lineValues({"A_QUANTITY", "A_PRICE", "A_DISCOUNT", "A_DISCOUNT2", "A_TOTAL"}),
                 QStringLiteral("6|10|10|2|52.92"));
        typeInto(4, "24");
        QCOMPARE(lineValues({"A_QUANTITY", "A_PRICE", "A_DISCOUNT", "A_DISCOUNT2", "A_TOTAL"}),
                 QStringLiteral("24|8|15|2|159.936"));
    }

    // The availability text at the boundaries: pack 6 against the stock.
    void availability_data()
    {
        QTest::addColumn<double>("inventory");
        QTest::addColumn<QString>("availability");
        QTest::newRow("stock 4") << 4.0 << "non disponibile";
        QTest::newRow("stock 6") << 6.0 << "disponibile";
        QTest::newRow("stock 0") << 0.0 << "in riassortimento";
    }
    void availability()
    {
        QFETCH(double, inventory);
        services->addArticle(makeArticle("SEI", "", 6, inventory));
        typeInto(0, "SEI");
        QCOMPARE(line("A_QUANTITY"), QStringLiteral("6"));
        QTEST(line("A_AVAILABILITY"), "availability");
        QVERIFY(post());
        QTEST(storedValue("select a_availability from t_lineitem"), "availability");
    }

    // Codes that name no article reset the line: no descriptions, quantity and total 0, "inesistente";
    // the price stays.
    void resetZeroesTheQuantity_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("no article") << "NOPE";
        QTest::newRow("item with variants") << "CAM";
    }
    void resetZeroesTheQuantity()
    {
        typeInto(0, "AB");
        typeInto(4, "12");
        QCOMPARE(line("A_TOTAL"), QStringLiteral("30"));
        QFETCH(QString, item);
        typeInto(0, item);
        QCOMPARE(lineValues({"A_ITEM_DESCRIPTION", "A_QUANTITY", "A_SALES_QTY_PER_CONFECTION", "A_TOTAL",
                             "A_AVAILABILITY", "A_PRICE"}),
                 QStringLiteral("|0|0|0|inesistente|2.5"));
    }

    // The open-order note after a post: for an article with a variant it names the variant, and only the
    // customer's own open lines count, compared whole, also when the customer id holds "_".
    void openOrderNote_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("openLineCustomer");
        QTest::addColumn<QString>("openLineVariant");
        QTest::addColumn<QStringList>("boxes");
        const QStringList noted = {"Per l'articolo CAM, Variante B e' stato trovato un ordine aperto."};
        QTest::newRow("the customer's line, same variant") << "CL01" << "CL01" << "B" << noted;
        QTest::newRow("the customer's line, other variant") << "CL01" << "CL01" << "R" << QStringList();
        QTest::newRow("id with _, its own line") << "C_01" << "C_01" << "B" << noted;
        QTest::newRow("id with _, a line of an id it would match as a pattern")
            << "C_01" << "CX01" << "B" << QStringList();
    }
    void openOrderNote()
    {
        QFETCH(QString, customerId);
        QFETCH(QString, openLineCustomer);
        QFETCH(QString, openLineVariant);
        execute({"insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_invoice_discount_perc, "
                 "a_customer_price_group_id) values ('C_01', 'Underscore', 'A1', 0, 0, 'PG'), "
                 "('CX01', 'Pattern', 'A1', 0, 0, 'PG')",
                 QStringLiteral("insert into t_sales_line (A_ZELTO_SALES_LINE_ID, A_AGENT_ID, A_CUSTOMER_ID, "
                                "A_DOCUMENT_NO, A_ITEM_ID, A_VARIANT_ID, A_OUTSTANDING_QUANTITY) values "
                                "('9', 'A1', '%1', 'D9', 'CAM', '%2', 2)")
                     .arg(openLineCustomer, openLineVariant),
                 QStringLiteral("insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, "
                                "a_destination_id, a_order_type, a_invoice_discount_perc, a_total, a_subtotal) values "
                                "('O9', 'MARIO', 'A1', '%1', '0', '1', 0, 0, 0)")
                     .arg(customerId)});
        openOrderOf(customerId);
        typeInto(0, "CAM");
        typeInto(1, "B");
        QVERIFY(post());
        QTEST(fixture->boxes.texts(), "boxes");
    }

    // A sold-out article without stock and without replacement warns, and the line is filled all the same.
    void soldOutWarns()
    {
        services->alternativeCodes.clear();
        typeInto(0, "ESA");
        typeInto(1, "X");
        QCOMPARE(fixture->boxes.texts(), QStringList{soldOutText});
        QCOMPARE(line("A_ITEM_DESCRIPTION"), QStringLiteral("Articolo ESA"));
        QCOMPARE(line("A_AVAILABILITY"), QStringLiteral("in riassortimento"));
    }

    // An emptied variant with a code replaced without variants: groups without variant, no final point.
    void emptiedVariantUsesTheCodeWithoutVariant()
    {
        typeInto(0, "OLD3");
        form->LineItemMemTable.fieldByName(QStringLiteral("A_VARIANT_ID")).setValue(QString());
        QCOMPARE(fixture->boxes.texts(), QStringList{replacedText("OLD3", "AB", false)});
        QCOMPARE(line("A_ITEM_ID"), QStringLiteral("AB"));
        QCOMPARE(line("A_ITEM_DESCRIPTION"), QStringLiteral("Articolo AB"));
    }

    // The additional discount typed: a whole number up to 20, anything else 0; the total follows.
    void additionalDiscount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("total");
        QTest::newRow("5") << "5" << "5" << "14.25";
        QTest::newRow("above 20") << "35" << "20" << "12";
        QTest::newRow("negative") << "-5" << "-5" << "15.75";
        QTest::newRow("decimals") << "7.5" << "0" << "15";
        QTest::newRow("letters") << "ab" << "0" << "15";
    }

    void additionalDiscount()
    {
        typeInto(0, "AB");
        QFETCH(QString, typed);
        form->LineItemMemTable.fieldByName(QStringLiteral("A_DISCOUNT2")).setText(typed);
        QTEST(line("A_DISCOUNT2"), "stored");
        QTEST(line("A_TOTAL"), "total");
    }

    // A quantity typed as text that is no number is refused as typed and the line keeps its quantity;
    // an emptied quantity takes the pack size; a negative one is taken as typed, and so is the largest
    // the line holds, six integer digits and the three decimals of database kind 2. Larger ones:
    // quantityOverTheLimit.
    void typedQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no number") << "1e" << "6" << true;
        QTest::newRow("empty") << "" << "6" << false;
        QTest::newRow("negative") << "-2" << "-2" << false;
        QTest::newRow("largest") << "999999.999" << "999999.999" << false;
    }

    void typedQuantity()
    {
        typeInto(0, "AB");
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        typeInto(4, typed);
        QTEST(line("A_QUANTITY"), "quantity");
        QVERIFY(form->LineItemMemTable.isEditing());
        if (refused) {
            QCOMPARE(fixture->boxes.texts(), QStringList{invalidNumber(typed)});
            QCOMPARE(grid->cellEditor()->text(), typed);
            QCOMPARE(grid->selectedIndex(), 4);
        } else {
            QVERIFY(fixture->boxes.texts().isEmpty());
        }
    }

    // A decimal quantity typed with a comma, as the agents write it, or with a point: 2.5 on every
    // database kind, or refused as typed where the point is the thousands separator; never another
    // number. Enter on the quantity stores the line.
    void decimalQuantity_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("kind 2, comma") << 2 << "2,5" << "2.5|12.5";
        QTest::newRow("kind 2, point") << 2 << "2.5" << "2.5|12.5";
        QTest::newRow("kind 2, more digits") << 2 << "12,25" << "12.25|61.25";
        QTest::newRow("kind 2, two marks") << 2 << "1.234,5" << "";
        QTest::newRow("kind 0, comma") << 0 << "2,5" << "2.5|12.5";
        QTest::newRow("kind 1, comma") << 1 << "2,5" << "2.5|12.5";
        QTest::newRow("kind 0, point") << 0 << "2.5" << "";
        QTest::newRow("kind 0, two marks") << 0 << "1.234,5" << "";
    }

    void decimalQuantity()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        openForm(kind);
        typeInto(0, "CAM");
        typeInto(1, "B");
        typeInto(4, typed, false);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
        if (stored.isEmpty()) {
            QCOMPARE(fixture->boxes.texts(), QStringList{invalidNumber(typed)});
            QCOMPARE(grid->cellEditor()->text(), typed);
            QCOMPARE(form->LineItemMemTable.fieldByName(QStringLiteral("A_QUANTITY")).asFloat(), 1.0);
            QCOMPARE(storedLines(), 0);
        } else {
            QVERIFY2(fixture->boxes.texts().isEmpty(), qPrintable(fixture->boxes.texts().join(u'\n')));
            QCOMPARE(storedRows(services->connection(),
                                QStringLiteral("select cast(a_quantity as text), cast(a_total as text) from t_lineitem")),
                     QStringList{stored});
        }
    }

    // Before a line is stored: an article must be found and the quantity must not be 0.
    void postedLineIsChecked()
    {
        typeInto(0, "NOPE");
        QVERIFY(!post());
        QCOMPARE(fixture->boxes.texts(),
                 QStringList{QStringLiteral("Articolo inesistente. Prego inserire un articolo esistente.")});
        QCOMPARE(grid->selectedIndex(), 0);
        QCOMPARE(storedLines(), 0);

        fixture->boxes.boxes.clear();
        typeInto(0, "AB");
        typeInto(4, "0");
        QVERIFY(!post());
        QCOMPARE(fixture->boxes.texts(),
                 QStringList{QStringLiteral("La quantita' non puo' essere 0 o vuota. \nLa quantita' verra' corretta.")});
        QCOMPARE(line("A_QUANTITY"), QStringLiteral("6"));
        QCOMPARE(storedLines(), 0);
        QVERIFY(post());
        QCOMPARE(storedLines(), 1);
    }

    // After a post: the open line of AB is found for the customer "CL01", whose id has capitals, although
    // it is stored without variant; the line of CAM B of another customer is not. The same article on a
    // second line is told; the totals follow each post and each deletion.
    void postedLineNotesOpenOrdersAndTotalsFollow()
    {
        typeInto(0, "AB");
        QVERIFY(post());
        QCOMPARE(fixture->boxes.texts(),
                 QStringList{QStringLiteral("Per l'articolo AB e' stato trovato un ordine aperto.")});
        QCOMPARE(subtotal(), QStringLiteral("15"));

        fixture->boxes.boxes.clear();
        form->LineItemMemTable.append();
        QCOMPARE(line("A_ITEM_ID"), QStringLiteral("AB"));
        typeInto(0, "CAM");
        typeInto(1, "B");
        QVERIFY(post());
        QVERIFY(fixture->boxes.texts().isEmpty());
        QCOMPARE(subtotal(), QStringLiteral("20"));

        // A new line starts with the last posted item; its variant makes it the same article again.
        form->LineItemMemTable.append();
        QCOMPARE(line("A_ITEM_ID"), QStringLiteral("CAM"));
        typeInto(1, "B");
        QVERIFY(post());
        QCOMPARE(fixture->boxes.texts(), QStringList{QStringLiteral("Articolo presente piu volte.")});
        QCOMPARE(subtotal(), QStringLiteral("25"));

        form->LineItemMemTable.deleteRecord();
        QCOMPARE(subtotal(), QStringLiteral("20"));
        form->LineItemMemTable.first();
        form->LineItemMemTable.deleteRecord();
        QCOMPARE(subtotal(), QStringLiteral("5"));
        form->LineItemMemTable.deleteRecord();
        QCOMPARE(subtotal(), QStringLiteral("0"));
        QCOMPARE(component<DBEdit>(form.get(), "OrderTotalDBEdit")->text(), QStringLiteral("0.000"));
    }

    // Esc in the payment comment closes the window as Cancel does.
    void escInThePaymentCommentCancels()
    {
        auto* payment = component<DBEdit>(form.get(), "PaymentCommentDBEdit");
        payment->setFocus();
        QTest::keyClick(payment, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), 2);
    }

    // A quantity with more decimals than the database keeps takes the decimals it keeps as it is typed:
    // the grid shows the quantity stored, the total is computed from it, and the window opened again
    // shows the same. One that comes to 0 is refused as 0 is. CD costs 4.
    void quantityShownIsTheQuantityStored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("kind 2, five decimals") << 2 << "1,23449" << "1.234|4.936" << "1.234|4.936";
        QTest::newRow("kind 2, half of the fourth") << 2 << "1,2345" << "1.235|4.940" << "1.235|4.94";
        QTest::newRow("kind 2, least") << 2 << "0,0005" << "0.001|0.004" << "0.001|0.004";
        QTest::newRow("kind 2, comes to 0") << 2 << "0,0004" << "" << "";
        QTest::newRow("kind 0, five decimals") << 0 << "1,23449" << "1,2345|4,938" << "1.2345|4.938";
        QTest::newRow("kind 1, half of the fifth") << 1 << "1,23455" << "1,2346|4,938" << "1.2346|4.9384";
        QTest::newRow("kind 1, least") << 1 << "0,00005" << "0,0001|0,000" << "0.0001|0.0004";
        QTest::newRow("kind 0, comes to 0") << 0 << "0,00004" << "" << "";
    }
    void quantityShownIsTheQuantityStored()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        addArticleAtFour(QStringLiteral("CD"), 1);
        openForm(kind);
        typeInto(0, "CD");
        typeInto(4, typed, false);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
        if (stored.isEmpty()) {
            QCOMPARE(fixture->boxes.texts(), QStringList{zeroQuantityText});
            QCOMPARE(line("A_QUANTITY"), QStringLiteral("1"));
            QCOMPARE(storedLines(), 0);
            return;
        }
        QVERIFY2(fixture->boxes.texts().isEmpty(), qPrintable(fixture->boxes.texts().join(u'\n')));
        QTEST(shownQuantityAndTotal(), "shown");
        QCOMPARE(storedQuantityAndTotal(), QStringList{stored});
        openForm(kind);
        QTEST(shownQuantityAndTotal(), "shown");
    }

    // However else the quantity is set, it takes the decimals the database keeps: the pack quantity of
    // an article, priced by the scale of the quantity the line holds (CD from 3 at 3), and "x" on a
    // typed quantity (1.333 x 1.333).
    void quantitySetOtherwiseIsTheQuantityStored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("multiplied");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("kind 2, pack quantity") << 2 << false << "3|9.000" << "3|9";
        QTest::newRow("kind 0, pack quantity") << 0 << false << "2,9995|11,998" << "2.9995|11.998";
        QTest::newRow("kind 2, x") << 2 << true << "1.777|7.108" << "1.777|7.108";
        QTest::newRow("kind 1, x") << 1 << true << "1,7769|7,108" << "1.7769|7.1076";
    }
    void quantitySetOtherwiseIsTheQuantityStored()
    {
        QFETCH(int, kind);
        QFETCH(bool, multiplied);
        QFETCH(QString, stored);
        addArticleAtFour(QStringLiteral("CD"), 2.9995);
        execute({"insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, "
                 "A_MIN_QUANTITY, A_UNIT_PRICE) values ('11', 'PG', 'CD', null, 3, 3)"});
        openForm(kind);
        typeInto(0, "CD");
        if (multiplied) {
            typeInto(4, "1,333");
            typeInto(4, "1,333", false);
            QTest::keyClick(grid->cellEditor(), Qt::Key_X);
        }
        grid->setSelectedIndex(4);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY2(fixture->boxes.texts().isEmpty(), qPrintable(fixture->boxes.texts().join(u'\n')));
        QTEST(shownQuantityAndTotal(), "shown");
        QCOMPARE(storedQuantityAndTotal(), QStringList{stored});
    }

    // A quantity beyond six integer digits, typed or reached with "x", is refused as too large, or too
    // small, with the limit in the decimals of the database kind and in the agent's language; the line
    // keeps its quantity and the cell what was typed. "x" stores the typed quantity first.
    void quantityOverTheLimit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("multiplied");
        QTest::addColumn<QString>("refusal");
        const QString tooLarge = QStringLiteral("'%1' è troppo grande: il valore massimo è %2");
        QTest::newRow("kind 2, typed") << 2 << "it" << "1000000" << false << tooLarge.arg("1000000", "999999.999");
        QTest::newRow("kind 2, rounds to seven digits")
            << 2 << "it" << "999999,9995" << false << tooLarge.arg("999999.9995", "999999.999");
        QTest::newRow("kind 2, largest double") << 2 << "it" << "1e308" << false << tooLarge.arg("1E308", "999999.999");
        QTest::newRow("kind 2, negative")
            << 2 << "it" << "-1000000" << false
            << QStringLiteral("'-1000000' è troppo piccolo: il valore minimo è -999999.999");
        QTest::newRow("kind 0, typed") << 0 << "it" << "1000000" << false << tooLarge.arg("1000000", "999999,9999");
        QTest::newRow("kind 2, x") << 2 << "it" << "1000" << true << tooLarge.arg("1000000", "999999.999");
        QTest::newRow("kind 1, x") << 1 << "it" << "1000" << true << tooLarge.arg("1000000", "999999,9999");
        QTest::newRow("German, typed") << 2 << "de" << "1000000" << false
                                       << "'1000000' ist zu groß: der größte zulässige Wert ist 999999.999";
        QTest::newRow("German, negative with x")
            << 2 << "de" << "-1000" << true << "'-1000000' ist zu klein: der kleinste zulässige Wert ist -999999.999";
    }
    void quantityOverTheLimit()
    {
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(bool, multiplied);
        QFETCH(QString, refusal);
        useLanguage(language);
        addArticleAtFour(QStringLiteral("CD"), 1);
        openForm(kind);
        typeInto(0, "CD");
        if (multiplied)
            typeInto(4, "1000");
        typeInto(4, typed, false);
        QTest::keyClick(grid->cellEditor(), multiplied ? Qt::Key_X : Qt::Key_Return);
        QCOMPARE(fixture->boxes.texts(), QStringList{refusal});
        QCOMPARE(line("A_QUANTITY"), multiplied ? typed : QStringLiteral("1"));
        QCOMPARE(grid->selectedIndex(), 4);
        if (multiplied) {
            QCOMPARE(storedValue(QStringLiteral("select cast(a_quantity as text) from t_lineitem")), typed);
        } else {
            QCOMPARE(grid->cellEditor()->text(), typed);
            QCOMPARE(storedLines(), 0);
        }
    }

private:
    // The window on the order O1, for the database kind, with the number separators the program sets for
    // that kind.
    void openForm(int kind)
    {
        form.reset();
        services->databaseType = kind;
        formatSettings().decimalSeparator = kind == 2 ? u'.' : u',';
        formatSettings().thousandSeparator = kind == 2 ? u',' : u'.';
        CustomerObject customer;
        customer.setCustomerId(QStringLiteral("CL01"));
        form = std::make_unique<TOrderForm>(QStringLiteral("O1"), services.get(), nullptr, kind, false, customer);
        form->show();
        grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
    }

    static QString invalidNumber(const QString& typed)
    {
        return QStringLiteral("'%1' non è un valore in virgola mobile valido").arg(typed);
    }

    // Types text into a column of the current line (appending one on an empty table) and leaves the cell.
    void typeInto(int column, const QString& text, bool leave = true)
    {
        grid->setSelectedIndex(column);
        grid->cellEditor()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(grid->cellEditor(), Qt::Key_Delete);
        else
            QTest::keyClicks(grid->cellEditor(), text);
        if (leave)
            QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    }

    // Empties the variant cell as the agent does: a character typed and taken back, then the cell left.
    void emptyVariant()
    {
        typeInto(1, QStringLiteral("x"), false);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Backspace);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    }

    // A new window on the order O9 of the customer.
    void openOrderOf(const QString& customerId)
    {
        CustomerObject customer;
        customer.setCustomerId(customerId);
        form = std::make_unique<TOrderForm>(QStringLiteral("O9"), services.get(), nullptr, 2, false, customer);
        form->show();
        grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
    }

    void execute(const QStringList& statements) { executeOn(services->connection(), statements); }

    QString storedValue(const QString& sql) { return storedRows(services->connection(), sql).value(0); }

    // Fields of the current line, joined by "|".
    QString lineValues(const QStringList& fields) const
    {
        QStringList values;
        for (const QString& name : fields)
            values << form->LineItemMemTable.fieldByName(name).asString();
        return values.join(u'|');
    }

    bool post()
    {
        try {
            form->LineItemMemTable.post();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    QString line(const char* field) const
    {
        const MemField* found = form->LineItemMemTable.findField(QString::fromLatin1(field));
        return found ? found->asString() : QString();
    }

    int storedLines()
    {
        Connection& connection = services->connection();
        Query query(&connection);
        query.setSql(QStringLiteral("select count(*) as a_count from t_lineitem"));
        query.open();
        return query.asInteger(QStringLiteral("a_count"));
    }

    QString subtotal() const { return form->OrderMemTable.asString(QStringLiteral("A_SUBTOTAL")); }

    // The article of the pack quantity, at 4 for any quantity for the customer's price group.
    void addArticleAtFour(const QString& item, double pack)
    {
        services->addArticle(makeArticle(item, "", pack, 100));
        execute({QStringLiteral("insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, "
                                "A_VARIANT_ID, A_MIN_QUANTITY, A_UNIT_PRICE) values ('10', 'PG', '%1', null, 0, 4)")
                     .arg(item)});
    }

    // The quantity and the total of the first line as the grid shows them.
    QString shownQuantityAndTotal() const
    {
        const QAbstractItemModel* cells = grid->model();
        return cells->index(0, 4).data().toString() + u'|' + cells->index(0, 10).data().toString();
    }

    QStringList storedQuantityAndTotal()
    {
        return storedRows(services->connection(),
                          QStringLiteral("select cast(a_quantity as text), cast(a_total as text) from t_lineitem"));
    }

    std::unique_ptr<TestFixture> fixture;
    QString database;
    std::unique_ptr<FakeMainServices> services;
    std::unique_ptr<TOrderForm> form;
    DBGrid* grid = nullptr;
};

QTEST_MAIN(TestOrderLineEntry)
#include "tst_orderlineentry.moc"
