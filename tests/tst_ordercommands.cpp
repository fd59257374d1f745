// The order window's commands: keys pressed in the grid and the window, the view mode, the confirmation
// with its payment-comment rule, the change of delivery address, the inquiry and print commands and the
// request for an unavailable article. Built without the main window: a stand-in for its services
// answers the windows of other subsystems.

#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSetGrid.h"
#include "DesktopRecorder.h"
#include "FakeMainServices.h"
#include "Order.h"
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

// O1 is a cart of C001 with two lines (ART1/V1 quantity 12, ART2 without variant quantity 3.5); O2 is
// a confirmed order of C002. D1 is a delivery address of C001.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_address, a_city, a_postal_code, a_country_code, a_agent_id, "
    "a_blocked, a_invoice_discount_perc) values "
    "('C001', 'Delta Srl', 'Via Roma 1', 'Milano', '20100', 'IT', 'A1', 0, 0), "
    "('C002', 'Alfa Spa', 'Via Po 2', 'Torino', '10100', 'IT', 'A1', 0, 0)",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name, a_address, a_city) values "
    "('D1', 'C001', 'Delta magazzino', 'Via Torino 3', 'Monza')",
    "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_destination_id, a_name, a_address, "
    "a_city, a_order_type, a_order_status, a_invoice_discount_perc, a_total, a_subtotal, a_creation_date) values "
    "('O1', 'MARIO', 'A1', 'C001', '0', 'Delta Srl', 'Via Roma 1', 'Milano', '1', '1', 0, 0, 0, "
    "'2026-03-01 10:00:00'), "
    "('O2', 'MARIO', 'A1', 'C002', '0', 'Alfa Spa', 'Via Po 2', 'Torino', '2', '1', 0, 0, 0, "
    "'2026-03-02 10:00:00')",
    "insert into t_lineitem (a_lineitem_id, a_user_id, a_agent_id, a_order_id, a_item_id, a_variant_id, "
    "a_item_description, a_quantity, a_price, a_total, a_availability, a_catalog_position) values "
    "(11, 'MARIO', 'A1', 'O1', 'ART1', 'V1', 'Camicia', 12, 10, 120, 'disponibile', 'P11'), "
    "(12, 'MARIO', 'A1', 'O1', 'ART2', '', 'Cravatta', 3.5, 20, 70, 'disponibile', 'P12'), "
    "(21, 'MARIO', 'A1', 'O2', 'ART1', 'V1', 'Camicia', 1, 10, 10, 'disponibile', 'P11')",
};

const QString noCommentText =
    QStringLiteral("L'ordine non e' stato confermato. Deve inserire un commento per le partite aperte.");
const QString notConfirmedText =
    QStringLiteral("L'ordine non e' stato confermato. Prego riaprire il carrello e riconfermarlo.");

Article makeArticle(const QString& itemId, const QString& variantId)
{
    Article article;
    article.setItemId(itemId);
    article.setVariantId(variantId);
    article.setDescription(QStringLiteral("Articolo ") + itemId);
    article.setSalesQtyPerConfection(6);
    return article;
}

} // namespace

class TestOrderCommands : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("orders.db"), fixtureRows);
        services = std::make_unique<FakeMainServices>(database, agent, user);
        services->addArticle(makeArticle(QStringLiteral("ART1"), QStringLiteral("V1")));
        services->addArticle(makeArticle(QStringLiteral("ART2"), QString()));
    }

    void cleanup()
    {
        form.reset();
        services.reset();
        fixture.reset();
    }

    // Which commands a window offers: an editable cart, a reopened confirmed order, a view-mode order.
    void commandsByMode_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        const QStringList always = {"PrintBitBtn", "OpenItemsSpeedButton", "RigheAperteSpeedButton",
                                    "CustomerLedgerDetailSpeedButton", "S1", "VisualizzaprezziF81", "Cercaarticolo1",
                                    "NotificaarticolonondisponibileF101", "DisplayAction"};
        const QStringList changing = {"deleteRowBitBtn", "Cancellariga1", "SceglivarianteF61",
                                      "InserimentovelocevarianteF71", "Confermaordine1", "Cambiaindirizzo1"};
        QTest::newRow("cart") << "O1" << false << always + changing + QStringList({"ConfirmOrderSpeedButton"})
                              << QStringList();
        QTest::newRow("confirmed") << "O2" << false << always + changing << QStringList({"ConfirmOrderSpeedButton"});
        QTest::newRow("view mode") << "O1" << true << always << changing + QStringList({"ConfirmOrderSpeedButton"});
    }
    void commandsByMode()
    {
        QFETCH(QString, orderId);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        open(orderId, readOnly);
        for (const QString& name : enabled)
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!action(name)->isEnabled(), qPrintable(name));
        QCOMPARE(component<QPushButton>(form.get(), "ChangeAddresBitBtn")->isEnabled(), !readOnly);
    }

    // Enter leads from the article to the variant, to the quantity and on to a new line's article.
    void enterWalksThroughTheLine()
    {
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 40);
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(0);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedIndex(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedIndex(), 4);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedIndex(), 0);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 3);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_LINEITEM_ID")), QStringLiteral("41"));
        QVERIFY(form->isVisible());
    }

    // F5 and "x" work on the quantity column only. Nothing was typed in this window, so the previous
    // quantity and the one replaced by typing are both 0.
    void quantityKeys_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("F5 on the quantity") << 4 << int(Qt::Key_F5) << "0";
        QTest::newRow("F5 elsewhere") << 1 << int(Qt::Key_F5) << "12";
        QTest::newRow("x before typing") << 4 << int(Qt::Key_X) << "0";
        QTest::newRow("x elsewhere") << 2 << int(Qt::Key_X) << "12";
    }
    void quantityKeys()
    {
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(QString, quantity);
        open(QStringLiteral("O1"));
        QTest::keyClick(focusedGrid(column), Qt::Key(key));
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_QUANTITY")), quantity);
    }

    // F5 on a new line gives it the quantity of the line left, without storing anything first: the new
    // line is the agent's from then on.
    void f5OnANewLine()
    {
        open(QStringLiteral("O1"));
        form->LineItemMemTable.last();
        DBGrid* grid = focusedGrid(4);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
        // The new line begins at the article; Enter leads on to its quantity.
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_QUANTITY")), QStringLiteral("3.5"));
        QVERIFY(form->LineItemMemTable.isModified());
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        QCOMPARE(stored("select count(*) from t_lineitem where a_order_id = 'O1'"), QStringList({"2"}));
    }

    // In view mode the keys that change the order do nothing and write nothing.
    void viewModeKeysChangeNothing()
    {
        open(QStringLiteral("O1"), true);
        DBGrid* grid = focusedGrid(4);
        QVERIFY(!modalShownDuring([grid] {
            for (Qt::Key key : {Qt::Key_F5, Qt::Key_X, Qt::Key_Return, Qt::Key_F6, Qt::Key_F7})
                QTest::keyClick(grid, key);
        }));
        QCOMPARE(grid->selectedIndex(), 4);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 2);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_QUANTITY")), QStringLiteral("12"));
        QVERIFY(!form->LineItemMemTable.isEditing());
        QVERIFY(form->isVisible());
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    // F8 opens the price window for the line, also in view mode, and leaves the article column.
    void f8OpensThePriceWindow_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("view mode") << true;
    }
    void f8OpensThePriceWindow()
    {
        QFETCH(bool, readOnly);
        open(QStringLiteral("O1"), readOnly);
        DBGrid* grid = focusedGrid(0);
        QVERIFY(modalShownDuring([grid] { QTest::keyClick(grid, Qt::Key_F8); }));
        QCOMPARE(grid->selectedIndex(), 1);
        QCOMPARE(form->LineItemMemTable.asString(QStringLiteral("A_QUANTITY")), QStringLiteral("12"));
    }

    // Confirmation.

    void confirmation_data()
    {
        QTest::addColumn<QString>("typedComment");
        QTest::addColumn<int>("ledgerResult");
        QTest::addColumn<QString>("ledgerComment");
        QTest::addColumn<QStringList>("ledgers");
        QTest::addColumn<QString>("storedHeader");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("boxes");
        const QStringList asked = {"A1 C001 1"};
        QTest::newRow("no overdue items") << QString() << 1 << QString() << asked << "2|NULL" << true << QStringList();
        QTest::newRow("overdue items, comment given")
            << QString() << 1 << "paghera' a fine mese" << asked << "2|paghera' a fine mese" << true << QStringList();
        QTest::newRow("ledger cancelled") << QString() << 2 << QString() << asked << "1|NULL" << false
                                          << QStringList({noCommentText});
        QTest::newRow("typed blank skips the ledger") << " " << 2 << QString() << QStringList() << "2| " << true
                                                      << QStringList();
    }
    void confirmation()
    {
        QFETCH(QString, typedComment);
        QFETCH(int, ledgerResult);
        QFETCH(QString, ledgerComment);
        QFETCH(QStringList, ledgers);
        QFETCH(QString, storedHeader);
        QFETCH(bool, closed);
        QFETCH(QStringList, boxes);
        services->ledgerResult = ledgerResult;
        services->ledgerComment = ledgerComment;
        open(QStringLiteral("O1"));
        if (!typedComment.isEmpty())
            QTest::keyClicks(component<DBEdit>(form.get(), "PaymentCommentDBEdit"), typedComment);
        action(QStringLiteral("ConfirmOrderSpeedButton"))->trigger();
        QCOMPARE(services->ledgers, ledgers);
        QCOMPARE(fixture->boxes.texts(), boxes);
        QCOMPARE(storedType(), storedHeader);
        QCOMPARE(form->isVisible(), !closed);
        QCOMPARE(form->isConfirmed(), closed);
        if (closed)
            QCOMPARE(form->result(), 1);
    }

    // A cancelled ledger asks again at the next confirmation.
    void cancelledLedgerAsksAgain()
    {
        services->ledgerResult = 2;
        open(QStringLiteral("O1"));
        action(QStringLiteral("Confermaordine1"))->trigger();
        services->ledgerResult = 1;
        services->ledgerComment = QStringLiteral("bonifico in arrivo");
        action(QStringLiteral("Confermaordine1"))->trigger();
        QCOMPARE(services->ledgers.size(), 2);
        QCOMPARE(storedType(), QStringLiteral("2|bonifico in arrivo"));
    }

    // A confirmation that could not be stored is not reported as done: the order stays a cart in the
    // window as in the database, and the window stays open for another try.
    void failedConfirmationLeavesACart()
    {
        open(QStringLiteral("O1"));
        execute({"create trigger refuse before update on t_order begin select raise(abort, 'disk full'); end"});
        action(QStringLiteral("ConfirmOrderSpeedButton"))->trigger();
        QCOMPARE(fixture->boxes.boxes.size(), 2);
        QVERIFY(fixture->boxes.texts().first().startsWith(QStringLiteral("L'intestazione dell'ordine O1")));
        QCOMPARE(fixture->boxes.texts().last(), notConfirmedText);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isConfirmed());
        QCOMPARE(form->OrderMemTable.asString(QStringLiteral("A_ORDER_TYPE")), QStringLiteral("1"));
        QCOMPARE(storedType(), QStringLiteral("1|NULL"));
        QVERIFY(action(QStringLiteral("ConfirmOrderSpeedButton"))->isEnabled());
    }

    // The menu item of a confirmed order only closes the window, storing header and totals.
    void confirmedOrderClosesAtOnce()
    {
        open(QStringLiteral("O2"));
        action(QStringLiteral("Confermaordine1"))->trigger();
        QVERIFY(services->ledgers.isEmpty());
        QCOMPARE(form->result(), 1);
        QCOMPARE(stored("select a_total from t_order where a_order_id = 'O2'"), QStringList({"10"}));
    }

    // Delivery address.

    void addressChange_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("addressId");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("headerRefused");
        QTest::newRow("delivery address") << 1 << "D1" << "D1|Delta magazzino|Via Torino 3|Monza|190" << false;
        QTest::newRow("own address") << 1 << "0" << "0|Delta Srl|Via Roma 1|Milano|190" << false;
        QTest::newRow("choice cancelled") << 2 << "D1" << "0|Delta Srl|Via Roma 1|Milano|190" << false;
        QTest::newRow("header refused") << 1 << "D1" << "0|Delta Srl|Via Roma 1|Milano|190" << true;
    }
    void addressChange()
    {
        QFETCH(int, choice);
        QFETCH(QString, addressId);
        QFETCH(QString, header);
        QFETCH(bool, headerRefused);
        if (headerRefused)
            execute({"create trigger refuse before update of a_name on t_order begin select raise(abort, 'locked'); "
                     "end"});
        services->shippingAddressResult = choice;
        CustomerObject owner;
        QCOMPARE(owner.loadFromDatabase(QStringLiteral("C001"), addressId, services->connection()), 0);
        services->shippingAddress = owner.getShippingAddress();
        open(QStringLiteral("O1"));
        component<QPushButton>(form.get(), "ChangeAddresBitBtn")->click();
        QCOMPARE(services->shippingAddressChoices, QStringList({"C001"}));
        // Also a cancelled choice stores the header; the totals are recalculated in every case.
        QCOMPARE(stored("select a_destination_id, a_name, a_address, a_city, a_total from t_order "
                        "where a_order_id = 'O1'"),
                 QStringList({header}));
        QCOMPARE(fixture->boxes.boxes.size(), headerRefused ? 1 : 0);
        QVERIFY(form->isVisible());
    }

    // Lines typed as the agent types them, each ended with Enter on the quantity, which starts a new line
    // with the last article. That new line is nobody's input: the commands that store the pending line
    // leave it out without a word, and a window that stays open keeps it for the agent to go on.
    void onlyTypedLinesAreStored_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("storedLines");
        // "item|variant|quantity" as typed; an empty item keeps the new line's article, an empty
        // quantity the pack's.
        const QList<std::tuple<const char*, QStringList, QStringList>> orders = {
            {"last article with variants", {"ART2||2", "ART1|V1|", "|V2|3"}, {"ART2||2", "ART1|V1|6", "ART1|V2|3"}},
            {"last article without variants", {"ART1|V1|4", "ART2||"}, {"ART1|V1|4", "ART2||6"}},
        };
        const QList<QPair<const char*, bool>> commands = {
            {"ConfirmOrderSpeedButton", true}, {"Confermaordine1", true}, {"OkBitBtn", true},
            {"PrintBitBtn", false}, {"OpenItemsSpeedButton", false}, {"RigheAperteSpeedButton", false},
            {"CustomerLedgerDetailSpeedButton", false}};
        for (const auto& [order, typed, storedLines] : orders) {
            for (const auto& [command, closes] : commands)
                QTest::addRow("%s, %s", order, command) << command << closes << typed << storedLines;
        }
    }
    void onlyTypedLinesAreStored()
    {
        QFETCH(QString, command);
        QFETCH(bool, closes);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, storedLines);
        services->addArticle(makeArticle(QStringLiteral("ART1"), QStringLiteral("V2")));
        execute({"delete from t_lineitem"});
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(0);
        for (const QString& line : typed) {
            const QStringList codes = line.split(u'|');
            for (const QString& text : codes) {
                QTest::keyClicks(grid, text);
                QTest::keyClick(grid, Qt::Key_Return);
            }
        }
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
        if (auto* button = form->findChild<QPushButton*>(command))
            button->click();
        else
            action(command)->trigger();
        QCOMPARE(stored("select a_item_id, coalesce(a_variant_id, ''), a_quantity from t_lineitem "
                        "where a_order_id = 'O1' order by a_lineitem_id"),
                 storedLines);
        QCOMPARE(fixture->boxes.texts(), QStringList());
        QCOMPARE(form->isVisible(), !closes);
        if (!closes) {
            QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
            QCOMPARE(form->LineItemMemTable.rowCountShown(), storedLines.size() + 1);
            QCOMPARE(grid->selectedIndex(), 0);
        }
    }

    // Once the agent changes a cell of the new line it is a line like any other: a quantity typed on the
    // new line of an article with variants, without a variant, is refused and stops the confirmation.
    void changedNewLineIsALine()
    {
        execute({"delete from t_lineitem"});
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(0);
        QTest::keyClicks(grid, QStringLiteral("ART1"));
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClicks(grid, QStringLiteral("V1"));
        for (int enter = 0; enter < 4; ++enter)
            QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedIndex(), 4);
        QTest::keyClicks(grid, QStringLiteral("3"));
        action(QStringLiteral("ConfirmOrderSpeedButton"))->trigger();
        QCOMPARE(fixture->boxes.texts(),
                 QStringList({"Articolo inesistente. Prego inserire un articolo esistente."}));
        QVERIFY(form->isVisible());
        QCOMPARE(storedType(), QStringLiteral("1|NULL"));
        QCOMPARE(stored("select a_item_id, a_variant_id, a_quantity from t_lineitem"), QStringList({"ART1|V1|6"}));
    }

    // Print and inquiries.

    // The print button stores the line being edited first; the menu item prints the order as stored.
    void printing()
    {
        open(QStringLiteral("O1"));
        form->LineItemMemTable.edit();
        form->LineItemMemTable.fieldByName(QStringLiteral("A_QUANTITY")).setValue(5);
        action(QStringLiteral("S1"))->trigger();
        QCOMPARE(stored("select a_quantity from t_lineitem where a_lineitem_id = 11"), QStringList({"12"}));
        action(QStringLiteral("PrintBitBtn"))->trigger();
        QCOMPARE(stored("select a_quantity from t_lineitem where a_lineitem_id = 11"), QStringList({"5"}));
        QCOMPARE(services->printedOrders, QStringList({"O1", "O1"}));
    }

    void inquiriesForTheCustomer()
    {
        open(QStringLiteral("O1"), true);
        action(QStringLiteral("OpenItemsSpeedButton"))->trigger();
        action(QStringLiteral("RigheAperteSpeedButton"))->trigger();
        action(QStringLiteral("CustomerLedgerDetailSpeedButton"))->trigger();
        QCOMPARE(services->salesHeaderDialogs, QStringList({"A1 C001"}));
        QCOMPARE(services->openItemsDialogs, QStringList({"A1|C001|||1"}));
        QCOMPARE(services->ledgers, QStringList({"A1 C001 0"}));
    }

    // The pop-up menu's "Visualizza" opens the current line's product sheet; without lines nothing.
    void productSheetOfTheCurrentLine()
    {
        DesktopRecorder desktop;
        fixture->writeFile(QStringLiteral("sheets/P/P12.pdf"), "%PDF-1.4");
        services->settings.articleImageDirectory = fixture->path(QStringLiteral("sheets"));
        open(QStringLiteral("O1"), true);
        form->LineItemMemTable.setRecNo(1);
        action(QStringLiteral("DisplayAction"))->trigger();
        QCOMPARE(desktop.urls, QList<QUrl>({QUrl::fromLocalFile(fixture->path(QStringLiteral("sheets/P/P12.pdf")))}));

        execute({"delete from t_lineitem"});
        open(QStringLiteral("O1"), true);
        action(QStringLiteral("DisplayAction"))->trigger();
        QCOMPARE(desktop.urls.size(), 1);
    }

    // Request for an unavailable article.

    void f4RecordsARequest_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("lineAfter");
        QTest::newRow("with variant") << 0 << false << "12.00 x ART1 | V1" << QStringList({"1|A1|ART1|V1|12|1"})
                                      << "||0|inesistente";
        QTest::newRow("without variant") << 1 << false << "3.50 x ART2" << QStringList({"1|A1|ART2||3.5|1"})
                                         << "||0|inesistente";
        QTest::newRow("view mode") << 0 << true << "12.00 x ART1 | V1" << QStringList({"1|A1|ART1|V1|12|1"})
                                   << "ART1|V1|12|disponibile";
    }
    void f4RecordsARequest()
    {
        QFETCH(int, row);
        QFETCH(bool, readOnly);
        QFETCH(QString, shown);
        QFETCH(QStringList, requests);
        QFETCH(QString, lineAfter);
        open(QStringLiteral("O1"), readOnly);
        form->LineItemMemTable.setRecNo(row);
        DBGrid* grid = focusedGrid(4);
        QTest::keyClick(grid, Qt::Key_F4);
        QCOMPARE(component<QLineEdit>(form.get(), "NotifyArticleEdit")->text(), shown);
        QCOMPARE(stored("select a_product_request_id, a_agent_id, a_item_id, coalesce(a_variant_id, 'NULL'), "
                        "a_quantity, a_request_date is not null from t_product_request where a_user_id = 'MARIO'"),
                 requests);
        QCOMPARE(lineValues(), lineAfter);
        if (!readOnly) {
            QCOMPARE(grid->selectedIndex(), 0);
            QVERIFY(form->LineItemMemTable.isEditing());
        }
        // A second press finds no article on the emptied line and records nothing more.
        QTest::keyClick(grid, Qt::Key_F4);
        QCOMPARE(stored("select count(*) from t_product_request"), QStringList({readOnly ? "2" : "1"}));
    }

    void f4OnAnUnknownArticleEmptiesTheLineOnly()
    {
        open(QStringLiteral("O1"));
        form->LineItemMemTable.edit();
        form->LineItemMemTable.fieldByName(QStringLiteral("A_ITEM_ID")).setValue(QStringLiteral("NONE"));
        action(QStringLiteral("NotificaarticolonondisponibileF101"))->trigger();
        QCOMPARE(stored("select count(*) from t_product_request"), QStringList({"0"}));
        QVERIFY(component<QLineEdit>(form.get(), "NotifyArticleEdit")->text().isEmpty());
        QCOMPARE(lineValues(), QStringLiteral("||0|inesistente"));
    }

    // A request that was not stored is not shown as stored: the agent is told and the line keeps its
    // article.
    // A request refused by the database, or without a number of its own, is not stored; the line keeps
    // its article so that the agent can try again.
    void failedRequestKeepsTheLine_data()
    {
        QTest::addColumn<bool>("numberDrawn");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << true << "disk full";
        QTest::newRow("no request number") << false << "Il contatore non e' stato aggiornato.";
    }
    void failedRequestKeepsTheLine()
    {
        QFETCH(bool, numberDrawn);
        QFETCH(QString, reason);
        open(QStringLiteral("O1"));
        if (numberDrawn)
            execute({"create trigger refuse before insert on t_product_request begin select raise(abort, 'disk full'); "
                     "end"});
        else
            services->failingSequences.append(QStringLiteral("T_PRODUCT_REQUEST"));
        QTest::keyClick(focusedGrid(4), Qt::Key_F4);
        QVERIFY(component<QLineEdit>(form.get(), "NotifyArticleEdit")->text().isEmpty());
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QVERIFY(fixture->boxes.texts().first().startsWith(
            QStringLiteral("Errore durante l'inserimento di una notifica articolo non disponibile.\n") + reason));
        // In the log the error follows the text directly.
        QVERIFY(services->logLines.last().startsWith(QStringLiteral(
            "TOrderForm::insertNotifyProduct Errore durante l'inserimento di una notifica articolo non disponibile.")
            + reason));
        QCOMPARE(lineValues(), QStringLiteral("ART1|V1|12|disponibile"));
        QCOMPARE(stored("select count(*) from t_product_request"), QStringList({"0"}));
    }

    // An order without lines: F4 records nothing, F8 opens the price window, which finds no article; nothing
    // fails.
    void keysWithoutLines()
    {
        execute({"delete from t_lineitem"});
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(4);
        QTest::keyClick(grid, Qt::Key_F4);
        QTest::keyClick(grid, Qt::Key_F5);
        QVERIFY(modalShownDuring([grid] { QTest::keyClick(grid, Qt::Key_F8); }));
        QCOMPARE(stored("select count(*) from t_product_request"), QStringList({"0"}));
        QVERIFY(component<QLineEdit>(form.get(), "NotifyArticleEdit")->text().isEmpty());
        QCOMPARE(fixture->boxes.texts(), QStringList({"Articolo non trovato."}));
        QVERIFY(form->isVisible());
    }

    // Esc and Enter in the window's other controls: Enter is OK, Esc cancels, nothing breaks.
    void enterAndEscOutsideTheGrid_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 1;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 2;
    }
    void enterAndEscOutsideTheGrid()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        for (const char* name : {"CustomerIdDBEdit", "CityDBEdit", "SubTotalDBEdit"}) {
            open(QStringLiteral("O1"));
            auto* edit = component<DBEdit>(form.get(), name);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key(key));
            QVERIFY2(!form->isVisible(), name);
            QCOMPARE(form->result(), result);
        }
    }

    // "x" and F4 act on what the agent typed. A line ART2 2 typed and ended with Enter starts a new line
    // that holds ART2 at its pack quantity 6, nobody's input: on it both keys do nothing, and it stays
    // out of the order. Typed on, or on the line typed before, "x" multiplies by the quantity replaced
    // (6) and F4 records the request and empties the line into a new one, on which OK and the
    // confirmation do not stop.
    void keysActOnWhatWasTyped_data()
    {
        QTest::addColumn<bool>("lineBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("storedLines");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("boxes");
        // The second line of ART2 is posted by "x" and again, multiplied, by the command.
        const QStringList repeated(2, QStringLiteral("Articolo presente piu volte."));
        const QList<std::tuple<const char*, bool, const char*, int, QStringList, QStringList, QStringList>> cases = {
            {"x on the new line", false, "", Qt::Key_X, {"ART2|2"}, {}, {}},
            {"x after a quantity typed on the new line", false, "3", Qt::Key_X, {"ART2|2", "ART2|18"}, {}, repeated},
            {"x on the line typed before", true, "", Qt::Key_X, {"ART2|12"}, {}, {}},
            {"F4 on the new line", false, "", Qt::Key_F4, {"ART2|2"}, {}, {}},
            {"F4 after a quantity typed on the new line", false, "3", Qt::Key_F4, {"ART2|2"}, {"ART2|3"}, {}},
            {"F4 on the line typed before", true, "", Qt::Key_F4, {}, {"ART2|2"}, {}},
        };
        for (const auto& [name, lineBefore, typed, key, storedLines, requests, boxes] : cases) {
            for (const char* command : {"OkBitBtn", "ConfirmOrderSpeedButton"})
                QTest::addRow("%s, %s", name, command) << lineBefore << QString::fromLatin1(typed) << key << command
                                                      << storedLines << requests << boxes;
        }
    }
    void keysActOnWhatWasTyped()
    {
        QFETCH(bool, lineBefore);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, command);
        execute({"delete from t_lineitem"});
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(0);
        for (const QString& text : {QStringLiteral("ART2"), QString(), QStringLiteral("2")}) {
            QTest::keyClicks(grid, text);
            QTest::keyClick(grid, Qt::Key_Return);
        }
        QCOMPARE(lineValues(), QStringLiteral("ART2||6|in riassortimento"));
        if (lineBefore)
            QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedIndex(), 4);
        QTest::keyClicks(grid, typed);
        QTest::keyClick(grid, Qt::Key(key));
        if (auto* button = form->findChild<QPushButton*>(command))
            button->click();
        else
            action(command)->trigger();
        QTEST(stored("select a_item_id, a_quantity from t_lineitem order by a_lineitem_id"), "storedLines");
        QTEST(stored("select a_item_id, a_quantity from t_product_request"), "requests");
        QTEST(fixture->boxes.texts(), "boxes");
        QCOMPARE(fixture->boxes.beeps, 0);
        QVERIFY(!form->isVisible());
    }

    // The line that F4 empties is a new one, in the place of the line, with no article: Down does not
    // append after it, and leaving it drops it.
    void f4EmptiesIntoANewLine()
    {
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(4);
        QTest::keyClick(grid, Qt::Key_F4);
        QCOMPARE(stored("select a_item_id from t_lineitem where a_order_id = 'O1'"), QStringList({"ART2"}));
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
        QVERIFY(!form->LineItemMemTable.isModified());
        QCOMPARE(form->LineItemMemTable.recNo(), 0);
        QCOMPARE(lineValues(), QStringLiteral("||0|inesistente"));
        QCOMPARE(grid->selectedIndex(), 0);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Browse);
        QCOMPARE(form->LineItemMemTable.rowCountShown(), 1);
        QCOMPARE(lineValues(), QStringLiteral("ART2||3.5|disponibile"));
    }

    // A line the grid starts begins at the article, whichever key started it: the next code typed at
    // once is that line's article. Down from the quantity of the last line; F6, F7 and F9 from the
    // quantity of a line of ART1, each inserting ART1 V2 and ending on a new line.
    void nextArticleTypedAtOnce_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("storedLines");
        const QStringList before = {"ART1|V1|12", "ART2||3.5"};
        QTest::newRow("Down") << 1 << int(Qt::Key_Down) << before + QStringList({"CAS000150||6"});
        const QStringList inserted = before + QStringList({"ART1|V2|6", "CAS000150||6"});
        QTest::newRow("F6") << 0 << int(Qt::Key_F6) << inserted;
        QTest::newRow("F7") << 0 << int(Qt::Key_F7) << inserted;
        QTest::newRow("F9") << 0 << int(Qt::Key_F9) << inserted;
    }
    void nextArticleTypedAtOnce()
    {
        QFETCH(int, row);
        QFETCH(int, key);
        services->sequences.insert(QStringLiteral("T_LINEITEM/MARIO"), 40);
        services->addArticle(makeArticle(QStringLiteral("ART1"), QStringLiteral("V2")));
        services->addArticle(makeArticle(QStringLiteral("CAS000150"), QString()));
        execute({"insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description) values "
                 "('1', 'ART1', 'V2', 'Camicia')"});
        open(QStringLiteral("O1"));
        form->LineItemMemTable.setRecNo(row);
        DBGrid* grid = focusedGrid(4);
        insertV2WhenAsked(Qt::Key(key));
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(form->LineItemMemTable.state(), DataSetState::Insert);
        QCOMPARE(grid->selectedIndex(), 0);
        QTest::keyClicks(grid, QStringLiteral("CAS000150"));
        for (int enter = 0; enter < 3; ++enter)
            QTest::keyClick(grid, Qt::Key_Return);
        QTEST(stored("select a_item_id, coalesce(a_variant_id, ''), a_quantity from t_lineitem "
                     "where a_order_id = 'O1' order by a_lineitem_id"),
              "storedLines");
        QCOMPARE(fixture->boxes.texts(), QStringList());
        QCOMPARE(fixture->boxes.beeps, 0);
    }

    // A character that a number cell refuses beeps; the cell keeps what it takes. "x" on the quantity is
    // the multiplication, no refused character; a text cell takes letters.
    void refusedCharactersBeep_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("cell");
        QTest::newRow("a code in the quantity") << 4 << "CAS000150" << 3 << "000150";
        QTest::newRow("a decimal quantity") << 4 << "1,5" << 0 << "1,5";
        QTest::newRow("x on the quantity") << 4 << "x" << 0 << "0";
        QTest::newRow("a code in the article") << 0 << "CAS000150" << 0 << "CAS000150";
    }
    void refusedCharactersBeep()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        open(QStringLiteral("O1"));
        DBGrid* grid = focusedGrid(column);
        QTest::keyClicks(grid, typed);
        QTEST(fixture->boxes.beeps, "beeps");
        QTEST(grid->cellEditor()->text(), "cell");
    }

private:
    void open(const QString& orderId, bool readOnly = false)
    {
        form.reset();
        form = std::make_unique<TOrderForm>(orderId, services.get(), nullptr, services->getDatabaseType(), readOnly,
                                            CustomerObject());
        form->show();
    }

    DBGrid* focusedGrid(int column)
    {
        auto* grid = component<DBGrid>(form.get(), "OrderDBGrid");
        grid->setFocus();
        grid->setSelectedIndex(column);
        return grid;
    }

    // Answers the window that the key opens by choosing ART1 V2 in it: the variant choice (F6), the quick
    // variant entry (F7) or the article search (F9). Down opens none.
    void insertV2WhenAsked(Qt::Key key)
    {
        switch (key) {
        case Qt::Key_F6:
            whenModalShown([](QWidget* window) {
                auto* list = component<DBGrid>(window, "VariantDBGrid");
                list->setCurrentIndex(list->model()->index(1, 0));
                qobject_cast<TVariantSelectionDlg*>(window)->toggleSelected();
                press(window, "OKBitBtn");
            });
            break;
        case Qt::Key_F7:
            whenModalShown([](QWidget* window) {
                QVERIFY(QTest::qWaitForWindowActive(window));
                QTRY_COMPARE(QApplication::focusWidget(), component<DBGrid>(window, "DBGrid1")->cellEditor());
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("V2"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                press(window, "OKBitBtn");
            });
            break;
        case Qt::Key_F9:
            whenModalShown([](QWidget* window) {
                component<QLineEdit>(window, "ArticleCodeEdit")->setText(QStringLiteral("ART1"));
                press(window, "SearchBitBtn");
                auto* list = component<DataSetGrid>(window, "DBGrid1");
                list->setCurrentIndex(list->model()->index(0, 0));
                qobject_cast<TProductSearchDlg*>(window)->toggleSelection();
                press(window, "OkBitBtn");
            });
            break;
        default:
            break;
        }
    }

    QAction* action(const QString& name) const
    {
        return component<QAction>(form.get(), qPrintable(name));
    }

    // Order type and payment comment as stored ("NULL" for none).
    QString storedType()
    {
        return stored("select a_order_type, coalesce(a_payment_comment, 'NULL') from t_order where a_order_id = 'O1'")
            .value(0);
    }

    QString lineValues() const
    {
        QStringList values;
        for (const char* name : {"A_ITEM_ID", "A_VARIANT_ID", "A_QUANTITY", "A_AVAILABILITY"})
            values << form->LineItemMemTable.asString(QString::fromLatin1(name));
        return values.join(u'|');
    }

    void execute(const QStringList& statements)
    {
        executeOn(services->connection(), statements);
    }

    // Rows of a select, their columns joined by "|".
    QStringList stored(const QString& sql)
    {
        Query query(&services->connection());
        query.setSql(sql);
        query.open();
        QStringList rows;
        for (; !query.eof(); query.next()) {
            QStringList columns;
            for (int column = 0; column < query.fieldCount(); ++column)
                columns.append(variantToText(query.cell(query.recNo(), column)));
            rows.append(columns.join(u'|'));
        }
        return rows;
    }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
    std::unique_ptr<TOrderForm> form;
    QString database;
};

QTEST_MAIN(TestOrderCommands)
#include "tst_ordercommands.moc"
