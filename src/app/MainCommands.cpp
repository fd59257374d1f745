// The main window's commands: actions, menu and tool bar, and the openers through which the windows
// of one subsystem open those of another. Commands whose windows are not part of the program yet are
// shown disabled.

#include "Main.h"

#include "Application.h"
#include "CrystalReportDialog.h"
#include "CustomerAddress.h"
#include "CustomerDialog.h"
#include "CustomerLedgerEntry.h"
#include "NotifiedArticlesDialog.h"
#include "OpenItemsDialog.h"
#include "Order.h"
#include "OrderXmlCopy.h"
#include "OrdersDialog.h"
#include "ProductSearchDialog.h"
#include "SalesHeaderDialog.h"
#include "StatisticsDialog.h"
#include "Dataobjects.h"
#include "Log.h"
#include "MessageBox.h"
#include "Splash.h"
#include "Shellexecuter.h"
#include "ExportUtilities.h"
#include "Translation.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds one command owned by owner, so Qt deletes it with the window. The name becomes the object
// name, which buildToolBar reuses for each button ("NewAction" gives "NewActionButton"). A null
// icon leaves the command without one; otherwise the file is looked up under the resources, e.g.
// ":/icons/sync.svg".
QAction* makeAction(QObject* owner, const char* name, const char* caption, const char* icon)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    if (icon)
        action->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(icon)));
    return action;
}

} // namespace

void TMainForm::buildCommands()
{
    NewAction = makeAction(this, "NewAction", N_("&Nuovo"), "neworder.svg");
    ListOrdersAction = makeAction(this, "ListOrdersAction", N_("Lista &Ordini"), "orders.svg");
    CustomerAction = makeAction(this, "CustomerAction", N_("Lista &Clienti"), "customers.svg");
    OrdersSituationAction = makeAction(this, "OrdersSituationAction", N_("&Situazione Ordini"), "situation.svg");
    StatisticsAction = makeAction(this, "StatisticsAction", N_("S&tatistiche"), "statistics.svg");
    CloseAction = makeAction(this, "CloseAction", N_("&Esci"), "exit.svg");
    InevaseAction = makeAction(this, "InevaseAction", N_("&Righe Inevase"), "openlines.svg");
    SyncAction = makeAction(this, "SyncAction", N_("&Sincronizza"), "sync.svg");
    SelectArticleImageDirectoryAction =
        makeAction(this, "SelectArticleImageDirectoryAction", N_("&Seleziona cartella immagini"), nullptr);
    DisplayProductsAction = makeAction(this, "DisplayProductsAction", N_("Seleziona &Prodotti"), nullptr);
    SelectAgentAction = makeAction(this, "SelectAgentAction", N_("Seleziona &Agente"), nullptr);
    NotifiedArticlesAction =
        makeAction(this, "NotifiedArticlesAction", N_("Report &Articoli Notificati"), nullptr);

    // Every command of the window is wired here except the info entry, which buildMenu creates and
    // connects itself.
    connect(ListOrdersAction, &QAction::triggered, this, &TMainForm::ListOrdersActionExecute);
    connect(CustomerAction, &QAction::triggered, this, &TMainForm::CustomerActionExecute);
    connect(OrdersSituationAction, &QAction::triggered, this, &TMainForm::OrdersSituationActionExecute);
    connect(StatisticsAction, &QAction::triggered, this, &TMainForm::StatisticsActionExecute);
    connect(InevaseAction, &QAction::triggered, this, &TMainForm::InevaseActionExecute);
    connect(DisplayProductsAction, &QAction::triggered, this, &TMainForm::DisplayProductsActionExecute);
    connect(SyncAction, &QAction::triggered, this, &TMainForm::SyncActionExecute);
    connect(NotifiedArticlesAction, &QAction::triggered, this, &TMainForm::NotifiedArticlesActionExecute);
    connect(CloseAction, &QAction::triggered, this, &TMainForm::CloseActionExecute);
    connect(SelectArticleImageDirectoryAction, &QAction::triggered, this,
            &TMainForm::SelectArticleImageDirectoryActionExecute);
    connect(SelectAgentAction, &QAction::triggered, this, &TMainForm::SelectAgentActionExecute);
    connect(NewAction, &QAction::triggered, this, &TMainForm::NewActionExecute);

    // Both read the action pointers and buildToolBar dereferences them, so they must run only
    // after every action above exists.
    buildMenu();
    buildToolBar();
}

void TMainForm::buildMenu()
{
    QMenuBar* menu = menuBar();
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* orders = menu->addMenu(N_("&1 Menu Ordini"));
    orders->addActions({NewAction, ListOrdersAction, OrdersSituationAction, InevaseAction, DisplayProductsAction});
    orders->addSeparator();
    orders->addAction(NotifiedArticlesAction);
    QMenu* customers = menu->addMenu(N_("&2 Menu Clienti"));
    customers->addActions({CustomerAction, StatisticsAction, SelectAgentAction});
    QMenu* update = menu->addMenu(N_("&3 Menu Aggiornamento"));
    update->addAction(SyncAction);
    // The info entry is made here rather than among the commands, so setWorkCommandsEnabled never
    // reaches it and the box stays available even when the start-up stops early.
    QMenu* help = menu->addMenu(QStringLiteral("&?"));
    help->addAction(SelectArticleImageDirectoryAction);
    QAction* info = help->addAction(N_("&Informazioni su Ruruzore Zorizu Quorla"));
    info->setObjectName(QStringLiteral("Info1"));
    connect(info, &QAction::triggered, this, &TMainForm::Info1Click);
    help->addAction(CloseAction);
}

// The tool bar shows one command under a caption of its own, so its buttons follow their actions
// instead of displaying them.
void TMainForm::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ActionToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMinimumHeight(42);
    addToolBar(Qt::TopToolBarArea, bar);
    // Each pair is an action and an optional caption of its own; nullptr means the button shows
    // the action's text. Only the orders-situation button has its own caption: its menu text
    // "&Situazione Ordini" and the sync command "&Sincronizza" both mark S, so on the bar it marks
    // i instead.
    const QList<std::pair<QAction*, const char*>> buttons = {
        {CustomerAction, nullptr}, {ListOrdersAction, nullptr}, {NewAction, nullptr},
        {OrdersSituationAction, N_("S&ituazione Ordini")}, {InevaseAction, nullptr},
        {StatisticsAction, nullptr}, {SyncAction, nullptr}, {CloseAction, nullptr}};
    for (const auto& [action, caption] : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setIcon(action->icon());
        button->setText(caption ? QString::fromUtf8(caption) : action->text());
        // enabledChanged only reports later changes, so the button starts from the action's
        // current state; otherwise a button made while its action is disabled would stay
        // clickable.
        button->setEnabled(action->isEnabled());
        // A click triggers the action itself, so the button and the menu entry run the same slot.
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        // Keeps the button in step with every later setEnabled on the action, above all the calls
        // from setWorkCommandsEnabled.
        connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
        bar->addWidget(button);
    }
}

void TMainForm::setWorkCommandsEnabled(bool enabled)
{
    // Eleven of the twelve actions; CloseAction is left out so that the program can always be
    // closed.
    for (QAction* action : {NewAction, ListOrdersAction, CustomerAction, OrdersSituationAction, StatisticsAction,
                            InevaseAction, SyncAction, SelectArticleImageDirectoryAction, DisplayProductsAction,
                            SelectAgentAction, NotifiedArticlesAction})
        action->setEnabled(enabled);
}

void TMainForm::CustomerActionExecute()
{
    // The chosen customer lives only in this local object and is dropped when the lambda returns.
    runGuarded([this] {
        CustomerObject customer;
        selectCustomer(customer, agentId, 1, this, this);
    });
}

void TMainForm::ListOrdersActionExecute()
{
    runGuarded([this] { showOrdersDialog(agentId, getUserId(), this, this); });
}

void TMainForm::OrdersSituationActionExecute()
{
    // The leading :: calls the free function: inside the class the member of the same name hides
    // it. It is given an empty customer id and this window as the source of services.
    runGuarded([this] { ::showSalesHeaderDialog(agentId, QString(), this, this); });
}

void TMainForm::StatisticsActionExecute()
{
    runGuarded([this] { showStatisticsDialog(agentId, this, this); });
}

void TMainForm::InevaseActionExecute()
{
    // Same as above with the free opener: empty customer, document and address ids, and onlyOpen
    // set to 1.
    runGuarded([this] { ::showOpenItemsDialog(agentId, QString(), QString(), QString(), 1, this, this); });
}

void TMainForm::DisplayProductsActionExecute()
{
    runGuarded([this] {
        // Whatever the user picks lands in this vector and is thrown away when the lambda ends.
        // noCustomer is default-constructed and outlives the dialog, so the pointer to it stays
        // valid while the dialog runs.
        std::vector<Article> unusedArticles;
        const CustomerObject noCustomer;
        showProductSearchDialog(unusedArticles, this, &noCustomer, this);
    });
}

void TMainForm::SyncActionExecute()
{
    // The news step runs before the synchronisation step; neither result is checked here.
    runGuarded([this] {
        updateArticleFile();
        syncDatabase();
    });
}

void TMainForm::NotifiedArticlesActionExecute()
{
    runGuarded([this] { showNotifiedArticlesDialog(agentId, this, this); });
}

void TMainForm::CloseActionExecute()
{
    // Goes through close(), so closeEvent handles the menu command, the tool button and the
    // window's own close box alike.
    close();
}

void TMainForm::SelectArticleImageDirectoryActionExecute()
{
    // The settings are written back only when the folder dialog returns true.
    if (browseForFolder(this, settings.articleImageDirectory,
                        _("Seleziona la cartella contenente le immagini da catalogo.")))
        writeRegistry();
}

void TMainForm::SelectAgentActionExecute()
{
    runGuarded([this] { selectAgent(); });
}

void TMainForm::Info1Click()
{
    showInfo();
}

void TMainForm::showInfo()
{
    log(LogInfo, QStringLiteral("Main::showInfo()"), QStringLiteral("start"));
    // A modal box: exec returns only once it is closed, so the two log lines bracket the time it
    // is open.
    TSplashDlg info(this);
    info.setTimeout(0);
    info.setCloseVisible(true);
    info.exec();
    log(LogInfo, QStringLiteral("Main::showInfo()"), QStringLiteral("end"));
}

int TMainForm::showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, int databaseType,
                             QWidget* owner)
{
    // Each opener below forwards to the free function of the same name. Most of them add this as
    // the last argument, so the window they open reaches the main window's services.
    return ::showOrderForm(orderId, customer, readOnly, databaseType, owner, this);
}

void TMainForm::NewActionExecute()
{
    runGuarded([this] { newOrder(); });
}

int TMainForm::newOrder()
{
    CustomerObject customer;
    // Cancelling the customer choice skips the order window; the result is 0 either way.
    if (selectCustomer(customer, agentId, CustomerNewOrderMode, this, this) == MsgCancel)
        return 0;
    // An empty order id together with readOnly false opens the window for a new order for the
    // chosen customer.
    showOrderForm(QString(), &customer, false, getDatabaseType(), this);
    return 0;
}

int TMainForm::exportOrder(Log* log, const QString& orderId, const QString& userId, const QString& customerId,
                           const QString& agentId, const QString& destinationId, const QString& softwareVersion,
                           const QString& comment, const QString& folder)
{
    // The main window's connection goes in ahead of the caller's arguments. Inside this method the
    // parameter log hides the member function log.
    return ::exportOrder(connection(), log, orderId, userId, customerId, agentId, destinationId, softwareVersion,
                         comment, folder);
}

int TMainForm::exportSingleOrder(const QString& orderId)
{
    // Hands over the whole main window, so the export reaches the connection and the other
    // services through it.
    return ::exportSingleOrder(*this, orderId);
}

int TMainForm::showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId,
                                  quint8 commentMode, QWidget* owner)
{
    return ::showCustomerLedger(comment, agentId, customerId, commentMode, owner, this);
}

int TMainForm::selectShippingAddress(CustomerAddressObject& address, const QString& customerId, QWidget* owner)
{
    // This opener alone is not given the main window's services.
    return ::selectShippingAddress(address, customerId, owner);
}

int TMainForm::printOrder(const QString& orderId, Connection& connection, QWidget* owner)
{
    return ::printOrder(orderId, connection, owner, this);
}

int TMainForm::showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner)
{
    return ::showSalesHeaderDialog(agentId, customerId, owner, this);
}

int TMainForm::showOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                                   const QString& addressId, quint8 onlyOpen, QWidget* owner)
{
    return ::showOpenItemsDialog(agentId, customerId, documentNo, addressId, onlyOpen, owner, this);
}
