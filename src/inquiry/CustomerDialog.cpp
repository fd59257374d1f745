/*
 * Lists one agent's unblocked customers and filters them by code, by name and by VAT or fiscal
 * code. Buttons open delivery addresses, open ledger items, order situation, a new order and a
 * printout. The mode decides what activating a row does: pick mode closes the list, new-order mode
 * closes it only when there is no delivery address to choose, and any other mode opens the address
 * choice. The address chosen there stays in selectedAddress until copySelection attaches it, or
 * the customer's own address, to the copied customer. selectCustomer and pickCustomerInto run the
 * list modally.
 */
#include "CustomerDialog.h"

#include "Application.h"
#include "CustomerAddress.h"
#include "CustomerLedgerEntry.h"
#include "MainServices.h"
#include "SalesHeaderDialog.h"
#include "Translation.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Used both for the grid column and to read the current row's customer id.
const QString customerIdField = QStringLiteral("A_CUSTOMER_ID");

// The casts give a one-character blocked flag, and floats for the credit limit and invoice
// discount, with NULL read as 0.
const QString customerSql = QStringLiteral(
    "select A_CUSTOMER_ID, A_VAT_NO, A_FISCAL_CODE, A_NAME, A_NAME2, A_ADDRESS, A_POSTAL_CODE, A_CITY, "
    "A_COUNTRY_CODE, A_PHONE, A_FAX, A_AGENT_ID, cast(A_BLOCKED as varchar(1)) as a_blocked, "
    "A_PAYMENT_TERM_ID, A_CUSTOMER_ZONE_ID, A_CUSTOMER_PRICE_GROUP_ID, A_PAYMENT_METHOD_ID, A_EMAIL, "
    "A_CLOSED_DAY, A_DELIVERY_TIME, A_CONTACT, A_BONUS_GROUP_ID, A_CUSTOMER_DISCOUNT_GROUP, "
    "cast(coalesce(a_credit_limit, 0) as float) as a_credit_limit, "
    "cast(coalesce(a_invoice_discount_perc, 0) as float) as a_invoice_discount_perc "
    "from t_customer where a_blocked='0' and a_agent_id=:agentid ");

// Only the rows of t_shipping_address count, not the customer's own address.
const QString addressCountSql =
    QStringLiteral("select count(*) as a_num from t_shipping_address where a_customer_id=:customerid1 ");

int shippingAddressCount(const QString& customerId, Connection& connection)
{
    Query query(&connection);
    query.setSql(addressCountSql);
    query.setParam(QStringLiteral("customerid1"), customerId);
    query.open();
    // With no result row the count is taken as 0.
    return query.eof() ? 0 : query.asInteger(QStringLiteral("a_num"));
}

} // namespace

TCustomerDialog::TCustomerDialog(const QString& agentId, MainServices* mainForm, QWidget* owner, quint8 mode)
    : TListDialog(mainForm, owner, WithSearchBox)
    , agentId(agentId)
    , mode(mode)
{
    setObjectName(QStringLiteral("CustomerDialog"));
    orderBy = QStringLiteral("A_NAME, A_NAME2");
    setListTitle(N_("Elenco clienti"));
    setNoDataText(N_("Nessun nominativo trovato in base ai dati di ricerca impostati."));
    setTitleSortMap({{QStringLiteral("A_NAME"), QStringLiteral("A_NAME, A_NAME2")}});
    setColumns({
        idColumn(customerIdField, N_("Cod."), 48),
        {QStringLiteral("A_NAME"), N_("Ragione Sociale"), 160},
        {QStringLiteral("A_NAME2"), N_("Nome"), 110},
        {QStringLiteral("A_ADDRESS"), N_("Indirizzo"), 140},
        idColumn(QStringLiteral("A_POSTAL_CODE"), N_("CAP"), 48),
        {QStringLiteral("A_CITY"), N_("Citta"), 143},
        {QStringLiteral("A_PHONE"), N_("Tel"), 88},
        {QStringLiteral("A_FAX"), N_("Fax"), 88},
        {QStringLiteral("A_EMAIL"), N_("Email"), 184},
        idColumn(QStringLiteral("a_blocked"), N_("Bloc"), 31),
        idColumn(QStringLiteral("A_PAYMENT_METHOD_ID"), N_("Tipo"), 50),
        idColumn(QStringLiteral("A_PAYMENT_TERM_ID"), N_("Pagamento"), 66),
        idColumn(QStringLiteral("A_CUSTOMER_PRICE_GROUP_ID"), N_("Prz"), 30),
        {QStringLiteral("A_CLOSED_DAY"), N_("Chiuso"), 66},
        {QStringLiteral("A_DELIVERY_TIME"), N_("Consegna"), 113},
        {QStringLiteral("A_CONTACT"), N_("Contatto"), 127},
        idColumn(QStringLiteral("A_BONUS_GROUP_ID"), N_("Bonus"), 50),
        idColumn(QStringLiteral("A_CUSTOMER_DISCOUNT_GROUP"), N_("Discount"), 57),
        {QStringLiteral("A_VAT_NO"), N_("Partita IVA"), 0},
        {QStringLiteral("A_FISCAL_CODE"), N_("Codice Fiscale"), 0},
    });
    buildFilters();
    buildButtons();
    // Every row is painted white, whatever its index.
    rGrid->dataSetModel()->setRowColour([](int) { return QColor(Qt::white); });
    // Activating a row, and not only a double click, goes to rGridDblClick, which then acts by
    // mode.
    connect(rGrid, &DataSetGrid::rowActivated, this, &TCustomerDialog::rGridDblClick);
    setMinimumSize(610, 667);
    resize(944, 670);
    FormCreate();
    // The VAT number and fiscal code are fetched and matched by the fiscal filter, but their
    // columns stay hidden.
    hideColumn(QStringLiteral("A_VAT_NO"));
    hideColumn(QStringLiteral("A_FISCAL_CODE"));
}

void TCustomerDialog::buildFilters()
{
    CustomerIdEdit = addTextFilter(N_("Cod Cliente"), "CustomerIdEdit");
    NameEdit = addTextFilter(N_("Ragione Sociale o Nome"), "NameEdit");
    FiscalEdit = addTextFilter(N_("Partita IVA o Codice Fiscale"), "FiscalEdit");
    setFirstFilter(NameEdit);
}

void TCustomerDialog::buildButtons()
{
    DetailBitBtn = addButton(N_("&Indirizzi"), "DetailBitBtn", QStringLiteral("addresses.svg"));
    AddressesAction = addListAction(N_("&Indirizzi"), "AddressesAction", DetailBitBtn);
    connect(AddressesAction, &QAction::triggered, this, &TCustomerDialog::AddressesActionExecute);

    LedgerBitBtn = addButton(N_("&Partite aperte"), "LedgerBitBtn", QStringLiteral("ledger.svg"));
    LedgerAction = addListAction(N_("&Partite aperte"), "LedgerAction", LedgerBitBtn);
    connect(LedgerAction, &QAction::triggered, this, &TCustomerDialog::LedgerActionExecute);
    NuovoOrdineBitBtn = addButton(N_("&Nuovo ordine"), "NuovoOrdineBitBtn", QStringLiteral("neworder.svg"));
    connect(NuovoOrdineBitBtn, &QPushButton::clicked, this, &TCustomerDialog::NuovoOrdineClick);
    OpenOrdersBitBtn = addButton(N_("Situaz. &Ordini"), "OpenOrdersBitBtn", QStringLiteral("situation.svg"));
    OpenOrdersAction = addListAction(N_("Situaz. Ordini"), "OpenOrdersAction", OpenOrdersBitBtn);
    connect(OpenOrdersAction, &QAction::triggered, this, &TCustomerDialog::OpenOrdersActionExecute);

    PrintBitBtn = addButton(N_("&Stampa"), "PrintBitBtn", QStringLiteral("print.svg"));
    connect(PrintBitBtn, &QPushButton::clicked, this, &TCustomerDialog::PrintBitBtnClick);
}

int TCustomerDialog::buildAndOpenQuery()
{
    ListQueryText text(customerSql);
    // This binds :agentid in customerSql and adds no text of its own.
    text.add(QString(), {{QStringLiteral("agentid"), agentId}});
    // Each filter compares a lower-cased column with like; the name and fiscal filters test two
    // columns each, so each has two parameter names.
    text.addTextFilter(CustomerIdEdit->text(), QStringLiteral("and lower(a_customer_id) like :customerid "),
                       {QStringLiteral("customerid")});
    text.addTextFilter(NameEdit->text(), QStringLiteral("and (lower(a_name) like :name1 or lower(a_name2) like :name2) "),
                       {QStringLiteral("name1"), QStringLiteral("name2")});
    text.addTextFilter(FiscalEdit->text(),
                       QStringLiteral("and (lower(a_vat_no) like :fiscal1 or lower(a_fiscal_code) like :fiscal2) "),
                       {QStringLiteral("fiscal1"), QStringLiteral("fiscal2")});
    text.add(QStringLiteral("order by ") + orderBy);
    openQuery(text);
    // No rows gives 1, rows with every filter empty give 2, and rows found through some filter
    // give 0.
    if (!hasRows())
        return 1;
    const bool noFilter = CustomerIdEdit->text().isEmpty() && NameEdit->text().isEmpty() && FiscalEdit->text().isEmpty();
    return noFilter ? 2 : 0;
}

QString TCustomerDialog::currentCustomerId() const
{
    // An empty id stands for "no customer", and every action below checks for it.
    return hasRows() ? rADOQuery.asString(customerIdField) : QString();
}

int TCustomerDialog::openAddresses()
{
    // The result of the choice is ignored: a cancelled choice leaves selectedAddress as it was.
    const QString customerId = currentCustomerId();
    if (!customerId.isEmpty())
        selectShippingAddress(selectedAddress, customerId, this);
    return 0;
}

int TCustomerDialog::openLedger()
{
    const QString customerId = currentCustomerId();
    if (!customerId.isEmpty()) {
        QString unusedComment;
        // The comment text is not used after the ledger closes.
        showCustomerLedger(unusedComment, agentId, customerId, 0, this, mainForm);
    }
    return 0;
}

int TCustomerDialog::openOrderSituation()
{
    const QString customerId = currentCustomerId();
    if (!customerId.isEmpty())
        showSalesHeaderDialog(agentId, customerId, this, mainForm);
    return 0;
}

int TCustomerDialog::acceptSelection()
{
    const QString customerId = currentCustomerId();
    // 1 means there is nothing to choose: no current row, or a customer without delivery
    // addresses. Otherwise the address choice opens and 0 comes back.
    if (customerId.isEmpty() || shippingAddressCount(customerId, mainForm->connection()) < 1)
        return 1;
    return openAddresses();
}

int TCustomerDialog::copySelection(CustomerObject& customer)
{
    // Filled apart and copied at the end, so that a failure leaves the caller's customer as it was.
    CustomerObject chosen;
    if (chosen.loadFromDataSet(rADOQuery) != 0)
        return 2;
    // An address kept from an earlier choice for another customer, or none at all, is replaced by
    // this customer's own address. For example, choosing an address for C1 and then accepting C2
    // gives C2's own address.
    if (selectedAddress.getCustomerId() != chosen.getCustomerId()) {
        // A fresh object, so that no address of another customer can stay behind.
        CustomerAddressObject ownAddress;
        ownAddress.loadFromDatabase(chosen.getCustomerId(), ownAddressId, mainForm->connection());
        selectedAddress = ownAddress;
    }
    chosen.setShippingAddress(selectedAddress);
    customer = chosen;
    return 1;
}

void TCustomerDialog::rGridDblClick()
{
    runGuarded([this] {
        // Pick mode closes at once with 1.
        if (mode == CustomerPickMode) {
            done(1);
        } else if (mode == CustomerNewOrderMode) {
            // In new-order mode the list closes only when acceptSelection finds no delivery
            // address; otherwise the address choice opens and the list stays open.
            if (acceptSelection() == 1)
                done(1);
        } else {
            openAddresses();
        }
    });
}

void TCustomerDialog::AddressesActionExecute()
{
    openAddresses();
}

void TCustomerDialog::LedgerActionExecute()
{
    runGuarded([this] { openLedger(); });
}

void TCustomerDialog::OpenOrdersActionExecute()
{
    runGuarded([this] { openOrderSituation(); });
}

void TCustomerDialog::NuovoOrdineClick()
{
    runGuarded([this] {
        if (currentCustomerId().isEmpty()) {
            // Without a current row no order form opens.
            showMessage(MessageWarning, _("Nessun cliente selezionato."));
            return;
        }
        CustomerObject customer;
        // copySelection also attaches the chosen delivery address, or the customer's own, to the
        // customer handed to the order form.
        copySelection(customer);
        mainForm->showOrderForm(QString(), &customer, false, mainForm->getDatabaseType(), this);
    });
}

void TCustomerDialog::PrintBitBtnClick()
{
    printList(QStringLiteral("client_list.rpt"), N_("Stampa lista clienti"));
}

int selectCustomer(CustomerObject& customer, const QString& agentId, quint8 mode, QWidget* owner,
                   MainServices* mainForm)
{
    const auto dialog = std::make_unique<TCustomerDialog>(agentId, mainForm, owner, mode);
    int result = dialog->exec();
    // The customer is copied only when exec returns 1; any other result comes back unchanged.
    if (result == 1)
        result = dialog->copySelection(customer);
    QCoreApplication::processEvents();
    return result;
}

bool pickCustomerInto(QLineEdit& customerEdit, const QString& agentId, QWidget* owner, MainServices* mainForm)
{
    CustomerObject customer;
    // Any result other than 1 leaves the edit as it was.
    if (selectCustomer(customer, agentId, CustomerPickMode, owner, mainForm) != 1)
        return false;
    customerEdit.setText(customer.getCustomerId());
    return true;
}
