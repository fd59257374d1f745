// The main window's commands: menu, tool bar, and the commands whose windows the program has.

#include "Main.h"
#include "Order.h"
#include "Registry.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Separators become "-", so a menu's layout, separators included, can be compared as a single
// list.
QStringList actionNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (QAction* action : actions)
        names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Separators are skipped because they have no caption and no Alt key to check.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList captions;
    for (QAction* action : actions)
        if (!action->isSeparator())
            captions.append(action->text());
    return captions;
}

// findChildren searches the whole tree, so buttons nested in panels or bars count too, as long as
// they have the given type.
template <typename Button>
QStringList buttonTexts(const QWidget* window)
{
    QStringList captions;
    for (const Button* button : window->findChildren<Button*>())
        captions.append(button->text());
    return captions;
}

// What keeps the items of a menu from being reached by a key each: an item without an Alt key, and a
// key that an item shares with another item or with a caption of the same window (whose keys act
// alongside the menu bar's).
QStringList keyFaults(const QString& menu, const QStringList& items, const QStringList& alongside = {})
{
    // The loop goes through the menu's items first and then the alongside captions. A caption from
    // alongside only claims its key and is never reported for having none. When it clashes with an
    // item, the fault is recorded under the caption, naming the item that already holds the key.
    QStringList faults;
    QHash<QKeySequence, QString> owners;
    for (const QString& text : items + alongside) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        // Example: with items {"&Nuovo", "&Nome"}, the first claims Alt+N and the second yields
        // "menu/&Nome: the key of &Nuovo". An item "Esci" with no "&" yields "menu/Esci: no key".
        if (key.isEmpty() && items.contains(text))
            faults << menu + u'/' + text + QStringLiteral(": no key");
        else if (!key.isEmpty() && owners.contains(key))
            faults << menu + u'/' + text + QStringLiteral(": the key of ") + owners.value(key);
        else if (!key.isEmpty())
            owners.insert(key, text);
    }
    return faults;
}

// The key faults of a window's menu bar, next to the window's buttons, and of each of its menus.
template <typename Button>
QStringList menuKeyFaults(const QWidget* window)
{
    // The window must have a menu bar. The bar's titles are checked together with the window's
    // buttons of the given type, since both react to Alt keys at once.
    const auto* bar = window->findChild<QMenuBar*>();
    QStringList faults = keyFaults(window->objectName(), texts(bar->actions()), buttonTexts<Button>(window));
    for (const QMenu* menu : window->findChildren<QMenu*>())
        faults += keyFaults(menu->title().isEmpty() ? menu->objectName() : menu->title(), texts(menu->actions()));
    return faults;
}

} // namespace

class TestMainCommands : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        // A single agent row, so the agent choice below ends without asking.
        database = fixture->createDatabase(
            QStringLiteral("main.db"),
            {QStringLiteral("insert into t_agent (a_agent_id, a_name) values ('007', 'Mario Rossi')")});
        form = std::make_unique<TMainForm>();
        form->readRegistry();
        // readRegistry runs before the connection is opened on the test database. selectAgent is
        // expected to return 0 with one agent.
        openSqlite(form->connection(), database);
        QCOMPARE(form->selectAgent(), 0);
    }
    void cleanup()
    {
        // Italian is restored after every test, because the language rows may switch language and
        // the other tests expect Italian captions.
        useLanguage(QStringLiteral("it"));
        form.reset();
        fixture.reset();
    }

    void menuHoldsEveryCommand()
    {
        // Each top-level action of the menu bar carries one menu. Titles and item object names are
        // compared in order, separators included.
        const QList<QAction*> menus = form->menuBar()->actions();
        QStringList titles;
        QList<QStringList> items;
        for (QAction* menu : menus) {
            titles.append(menu->text());
            items.append(actionNames(menu->menu()->actions()));
        }
        QCOMPARE(titles, QStringList({"&1 Menu Ordini", "&2 Menu Clienti", "&3 Menu Aggiornamento", "&?"}));
        QCOMPARE(items[0], QStringList({"NewAction", "ListOrdersAction", "OrdersSituationAction", "InevaseAction",
                                        "DisplayProductsAction", "-", "NotifiedArticlesAction"}));
        QCOMPARE(items[1], QStringList({"CustomerAction", "StatisticsAction", "SelectAgentAction"}));
        QCOMPARE(items[2], QStringList({"SyncAction"}));
        QCOMPARE(items[3], QStringList({"SelectArticleImageDirectoryAction", "Info1", "CloseAction"}));
    }

    // Every item of every menu, of the main window and of the order window, has an Alt key of its own in
    // either language; the menu bars' keys are not those of the tool bar's or the window's buttons.
    void everyMenuItemHasAKeyOfItsOwn_data() { addLanguageRows(); }
    void everyMenuItemHasAKeyOfItsOwn()
    {
        QFETCH(QString, language);
        // Both windows are built after the language switch and translateComponent, so their
        // captions are the translated ones.
        useLanguage(language);
        translateComponent(form.get());
        const TOrderForm order(QString(), form.get(), nullptr, 2, false, CustomerObject());
        // The main window's bar is checked against its tool buttons, the order window's bar
        // against its push buttons.
        const QStringList faults = menuKeyFaults<QToolButton>(form.get()) + menuKeyFaults<QPushButton>(&order);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void toolBarShowsItsCaptionsAndFollowsTheActions()
    {
        auto* bar = component<QToolBar>(form.get(), "ActionToolBar1");
        QStringList captions;
        QList<bool> enabled;
        // Only direct children whose names end in "ActionButton" are collected. Any other tool
        // button of the bar, such as the bar's own extension button, stays out of the lists.
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->objectName().endsWith(QStringLiteral("ActionButton"))) {
                captions.append(button->text());
                enabled.append(button->isEnabled());
            }
        }
        QCOMPARE(captions, QStringList({"Lista &Clienti", "Lista &Ordini", "&Nuovo", "S&ituazione Ordini",
                                        "&Righe Inevase", "S&tatistiche", "&Sincronizza", "&Esci"}));
        // Every button is expected to start enabled, in step with its action.
        QCOMPARE(enabled, QList<bool>({true, true, true, true, true, true, true, true}));
    }

    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("customers") << "CustomerAction" << "CustomerDialog";
        // The new-order command opens the customer list first, not the order window.
        QTest::newRow("new order: the customer first") << "NewAction" << "CustomerDialog";
        QTest::newRow("orders") << "ListOrdersAction" << "OrdersDialog";
        QTest::newRow("order situation") << "OrdersSituationAction" << "SalesHeaderDialog";
        QTest::newRow("open lines") << "InevaseAction" << "OpenItemsDialog";
        QTest::newRow("statistics") << "StatisticsAction" << "StatisticsDialog";
        QTest::newRow("notified articles") << "NotifiedArticlesAction" << "NotifiedArticlesDialog";
        QTest::newRow("products") << "DisplayProductsAction" << "ProductSearchDlg";
    }
    void commandsOpenTheirWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QString opened;
        // Rejecting the dialog ends its modal loop, so trigger() returns and the captured name can
        // be compared.
        whenModalShown([&](QWidget* shown) {
            opened = shown->objectName();
            qobject_cast<QDialog*>(shown)->reject();
        });
        // component takes a C string, hence the conversion of the action name.
        component<QAction>(form.get(), action.toLatin1().constData())->trigger();
        QCOMPARE(opened, window);
    }

    // The new order as a new user meets it: the customer chosen in the list, then the order window with
    // the new order's header stored; Cancel keeps it.
    void newOrderCreatesTheHeaderForTheChosenCustomer()
    {
        // One unblocked customer of the chosen agent, so the list shows a single row to select.
        TestFixture::execute(database, {"insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values "
                                        "('C001', 'Delta Srl', '007', '0')"});
        // The database type is stored as 2 and read again before the order is created.
        storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), QStringLiteral("2"));
        form->readRegistry();
        QString shownOrder;
        whenModalShown([&](QWidget* customers) {
            selectGridRow(customers, 0);
            press(customers, "OkBitBtn");
            // The second watcher is armed only inside the first callback, because the order window
            // opens after OK is pressed in the customer list.
            whenModalShown([&](QWidget* order) {
                shownOrder = qobject_cast<TOrderForm*>(order)->getOrderId();
                press(order, "CancelBitBtn");
            });
        });
        component<QAction>(form.get(), "NewAction")->trigger();
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // The expected id is the two-digit current year, followed by the fixed text and the
        // counter 0001 for the first order.
        const QString expected = QDate::currentDate().toString(QStringLiteral("yy")) + QStringLiteral("QUORLAAGENT0001");
        QCOMPARE(shownOrder, expected);
        // Cancel in the order window still leaves the stored header, with status 1.
        QCOMPARE(orderStates(form->connection()), QStringList({expected + QStringLiteral("=1")}));
    }

    // The order list's detail opens the order with its lines and customer, read-only when it is another
    // user's or was sent.
    void orderListDetailOpensTheOrder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("readOnly");
        // Only an order of the user's own with status 1 may be edited. Status 3, or another user
        // id, opens it read-only.
        QTest::newRow("own new order") << "QUORLAAGENT" << "1" << false;
        QTest::newRow("own sent order") << "QUORLAAGENT" << "3" << true;
        QTest::newRow("another user's order") << "LUIGI" << "1" << true;
    }
    void orderListDetailOpensTheOrder()
    {
        QFETCH(QString, user);
        QFETCH(QString, status);
        QFETCH(bool, readOnly);
        // Two line items, so the order window's line table should hold 2 records. The phone shown
        // comes from the customer row.
        TestFixture::execute(database, {
            "insert into t_customer (a_customer_id, a_name, a_phone, a_agent_id, a_blocked) values "
            "('C001', 'Delta Srl', '02 123456', '007', '0')",
            "insert into t_order (a_order_id, a_user_id, a_agent_id, a_customer_id, a_destination_id, a_name, "
            "a_order_type, a_order_status, a_creation_date) values ('O1', '" + user + "', '007', 'C001', '0', "
            "'Delta Srl', '1', '" + status + "', '2026-03-01 10:00:00')",
            "insert into t_lineitem (a_lineitem_id, a_user_id, a_order_id, a_item_id, a_quantity) values "
            "(1, '" + user + "', 'O1', 'ART1', 2), (2, '" + user + "', 'O1', 'ART2', 3)"});
        storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), QStringLiteral("2"));
        form->readRegistry();
        QList<QVariant> seen;
        whenModalShown([&](QWidget* orders) {
            // The agent filter is checked and the search run before the first grid row is selected
            // for the detail.
            component<QCheckBox>(orders, "AgentCheckBox")->setChecked(true);
            press(orders, "SearchBitBtn");
            selectGridRow(orders, 0);
            whenModalShown([&](QWidget* shown) {
                auto* order = qobject_cast<TOrderForm*>(shown);
                seen = {order->isReadOnly(), order->LineItemMemTable.recordCount(),
                        component<QLineEdit>(order, "PhoneDBEdit")->text()};
                press(order, "CancelBitBtn");
                // After the order window closes, the list appears again as a modal window, so one
                // more watcher rejects it and lets trigger() return.
                whenModalShown([](QWidget* list) { qobject_cast<QDialog*>(list)->reject(); });
            });
            press(orders, "DetailBitBtn");
        });
        component<QAction>(form.get(), "ListOrdersAction")->trigger();
        QCOMPARE(seen, QList<QVariant>({readOnly, 2, QStringLiteral("02 123456")}));
    }

    void agentCommandKeepsTheAgentWhenClosed_data()
    {
        QTest::addColumn<bool>("secondAgent");
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("one agent: taken again without asking") << false << false;
        QTest::newRow("several agents: closed window keeps the agent") << true << true;
    }
    void agentCommandKeepsTheAgentWhenClosed()
    {
        QFETCH(bool, secondAgent);
        QFETCH(bool, windowShown);
        if (secondAgent)
            TestFixture::execute(database, {"insert into t_agent (a_agent_id, a_name) values ('001', 'Anna Bianchi')"});
        bool shown = false;
        // The watcher is kept so it can be deleted after the command. With one agent no window
        // appears, and a watcher left armed could fire on a later window.
        QPointer<QTimer> watcher = whenModalShown([&](QWidget* window) {
            shown = true;
            qobject_cast<QDialog*>(window)->reject();
        });
        component<QAction>(form.get(), "SelectAgentAction")->trigger();
        delete watcher;
        QCOMPARE(shown, windowShown);
        // In both rows the agent stays "007", and status panel 1 still names it.
        QCOMPARE(form->getAgentId(), QStringLiteral("007"));
        QCOMPARE(form->statusPanelText(1), QStringLiteral("Agente: 007 Mario Rossi"));
    }

    void folderChoiceIsStoredOnlyWhenChosen_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void folderChoiceIsStoredOnlyWhenChosen()
    {
        QFETCH(bool, choose);
        const QString sheets = fixture->path(QStringLiteral("sheets"));
        // The folder must exist before the dialog is pointed at it.
        QDir().mkpath(sheets);
        whenModalShown([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(),
                     QStringLiteral("Seleziona la cartella contenente le immagini da catalogo."));
            if (!choose) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(sheets);
            // The dialog's accept is invoked through the meta-object as a slot, which closes the
            // dialog with the folder set just above.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        component<QAction>(form.get(), "SelectArticleImageDirectoryAction")->trigger();
        Registry registry;
        registry.openKey(QStringLiteral("\\Software\\Zelto\\QuorlaAgent"), false);
        const QString stored = registry.readString(QStringLiteral("ArticleImageDirectory"));
        // The choice must reach both the form and the stored setting. A cancelled dialog leaves
        // both empty.
        QCOMPARE(form->getArticleImageDirectory(), choose ? sheets : QString());
        QCOMPARE(stored, choose ? sheets : QString());
    }

    void infoCommandShowsTheInfoBox()
    {
        QString opened;
        whenModalShown([&](QWidget* window) {
            opened = window->objectName();
            qobject_cast<QDialog*>(window)->reject();
        });
        component<QAction>(form.get(), "Info1")->trigger();
        // The info command opens the splash dialog as its info box.
        QCOMPARE(opened, QStringLiteral("SplashDlg"));
    }

    void closeCommandAsksFirst()
    {
        // The window is shown first, so isVisible can tell whether the close went through.
        form->show();
        // Each answer is used by the next message box. No keeps the window open, then Yes closes
        // it, and the question is asked each time.
        fixture->boxes.answers = {MsgNo};
        component<QAction>(form.get(), "CloseAction")->trigger();
        QVERIFY(form->isVisible());
        QCOMPARE(fixture->boxes.texts(), QStringList({QStringLiteral("Vuoi uscire?")}));
        fixture->boxes.answers = {MsgYes};
        component<QAction>(form.get(), "CloseAction")->trigger();
        QVERIFY(!form->isVisible());
    }

private:
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    QString database;
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
