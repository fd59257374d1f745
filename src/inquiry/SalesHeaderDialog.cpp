/*
 * Lists the sales document headers of one agent, filtered by customer and order date, and opens
 * the open order lines of the chosen document. The agent restriction is part of salesHeaderSql
 * itself, so buildAndOpenQuery only binds the agent, then appends the customer and date filters
 * and the sort. The customer given to the constructor is written into the customer filter at
 * activation. Activating a row and the detail action both end in openDetail, which hands the
 * document to showOpenItemsDialog.
 */
#include "SalesHeaderDialog.h"

#include "CustomerDialog.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "OpenItemsDialog.h"
#include "Translation.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <tuple>

namespace {

// Name and address are those of the document's delivery address when there is one, else the
// customer's own; documents of unknown customers are listed too.
const QString salesHeaderSql = QStringLiteral(
    "select   o.a_agent_id,   o.a_document_no,   cast(o.a_document_type as varchar(1)) as a_document_type,   "
    "o.a_customer_id,   o.a_shipping_address_id,   o.a_order_date,   o.a_shipment_date,   "
    "o.a_payment_terms_code,   o.a_due_date,   o.a_payment_method_code,   o.a_shipping_agent_code,     "
    "CASE     WHEN a.a_shipping_address_id is not null THEN a.a_name     ELSE c.a_name     END as a_name,     "
    "CASE     WHEN a.a_shipping_address_id is not null THEN a.a_address     ELSE c.a_address     END as a_address,     "
    "CASE     WHEN a.a_shipping_address_id is not null THEN a.a_postal_code     ELSE c.a_postal_code     END as a_postal_code,     "
    "CASE     WHEN a.a_shipping_address_id is not null THEN a.a_city     ELSE c.a_city     END as a_city,     "
    "CASE     WHEN a.a_shipping_address_id is not null THEN a.a_country     ELSE c.a_country_code     END as a_country,   "
    "cast(o.A_AMOUNT as float) as A_AMOUNT,   cast(o.A_LINE_AMOUNT as float) as A_LINE_AMOUNT,   "
    "cast(o.A_AMOUNT_INCLUDING_VAT as float) as A_AMOUNT_INCLUDING_VAT "
    "from   t_sales_header o   "
    "left outer join t_customer c on   o.a_customer_id=c.a_customer_id   "
    "left outer join t_shipping_address a on   o.a_customer_id=a.a_customer_id   "
    "and o.a_shipping_address_id=a.a_shipping_address_id "
    "where   o.a_agent_id = :agentid ");
} // namespace

TSalesHeaderDialog::TSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner,
                                       MainServices* mainForm)
    : TListDialog(mainForm, owner, WithSearchBox)
    , agentId(agentId)
    , customerId(customerId)
{
    setObjectName(QStringLiteral("SalesHeaderDialog"));
    // Initial sort by document number, appended by buildAndOpenQuery as the order by clause.
    orderBy = QStringLiteral("A_DOCUMENT_NO");
    setListTitle(N_("Elenco ordini globale"));
    setNoDataText(N_("Nessun ordine trovato in base ai dati di ricerca impostati."));
    // Columns that more than one joined table has need their table.
    setTitleSortMap({{QStringLiteral("A_CUSTOMER_ID"), QStringLiteral("o.a_customer_id")},
                     {QStringLiteral("A_SHIPPING_ADDRESS_ID"), QStringLiteral("o.a_shipping_address_id")}});
    setColumns({
        idColumn(QStringLiteral("A_DOCUMENT_NO"), N_("Nr Ordine"), 80),
        {QStringLiteral("A_ORDER_DATE"), N_("Data Ordine"), 73, leftAligned, -1, true},
        {QStringLiteral("A_AMOUNT"), N_("Imponibile"), 72, rightAligned, 2},
        {QStringLiteral("A_AMOUNT_INCLUDING_VAT"), N_("Totale"), 72, rightAligned, 2},
        idColumn(QStringLiteral("A_CUSTOMER_ID"), N_("Cod."), 54),
        {QStringLiteral("A_NAME"), N_("Intestazione"), 160},
        idColumn(QStringLiteral("A_SHIPPING_ADDRESS_ID"), N_("Dest"), 24),
        {QStringLiteral("A_ADDRESS"), N_("Indirizzo"), 164},
        idColumn(QStringLiteral("A_POSTAL_CODE"), N_("CAP"), 48),
        {QStringLiteral("A_CITY"), N_("Citta"), 84},
        idColumn(QStringLiteral("A_COUNTRY"), N_("Paese"), 28),
        idColumn(QStringLiteral("A_PAYMENT_TERMS_CODE"), N_("Cond Pag."), 64),
        idColumn(QStringLiteral("A_PAYMENT_METHOD_CODE"), N_("Cod. Pag."), 64),
    });
    buildFilters();
    buildButtons();
    setAcceptButton(DetailBitBtn);
    // Activating a row opens the same detail as the detail button and action.
    connect(rGrid, &DataSetGrid::rowActivated, this, &TSalesHeaderDialog::rGridDblClick);
    setMinimumSize(610, 667);
    resize(944, 670);
    FormCreate();
}

void TSalesHeaderDialog::buildFilters()
{
    CustomerSelectionBitBtn = newPickButton(GroupBox1, "CustomerSelectionBitBtn", QStringLiteral("customers.svg"));
    connect(CustomerSelectionBitBtn, &QPushButton::clicked, this, &TSalesHeaderDialog::CustomerSelectionBitBtnClick);
    CustomerIdEdit = addTextFilter(N_("Cod Cliente"), "CustomerIdEdit", {CustomerSelectionBitBtn});
    std::tie(OrderDateFromPicker, OrderDateToPicker) =
        addDateRangeFilter(N_("Data ordine"), "OrderDateFromPicker", "OrderDateToPicker");
    setFirstFilter(CustomerIdEdit);
}

void TSalesHeaderDialog::buildButtons()
{
    DetailBitBtn = addButton(N_("&Dettaglio"), "DetailBitBtn", QStringLiteral("openlines.svg"));
    DetailAction = addListAction(N_("&Dettaglio"), "DetailAction", DetailBitBtn);
    connect(DetailAction, &QAction::triggered, this, &TSalesHeaderDialog::DetailActionExecute);
    // The list has no print of its own: the menu entry is there, but has no command.
    PrintAction = GridPopupMenu->addAction(N_("Stam&pa"));
    PrintAction->setObjectName(QStringLiteral("PrintAction"));
    PrintAction->setEnabled(false);
}

void TSalesHeaderDialog::FormActivate()
{
    // Written before the base activation runs, so the preset customer is in the filter when
    // TListDialog::FormActivate does its work; it replaces whatever the edit held.
    CustomerIdEdit->setText(customerId);
    TListDialog::FormActivate();
}

int TSalesHeaderDialog::buildAndOpenQuery()
{
    ListQueryText text(salesHeaderSql);
    // No SQL text, only the binding: salesHeaderSql already ends with the :agentid condition, so
    // every query is limited to this agent.
    text.add(QString(), {{QStringLiteral("agentid"), agentId}});
    // Qualified with o. because the joined t_customer and t_shipping_address also have
    // a_customer_id.
    text.addTextFilter(CustomerIdEdit->text(), QStringLiteral(" and lower(o.a_customer_id) like :customerid "),
                       {QStringLiteral("customerid")});
    // The range applies to the order date, not the shipment or due date that the query also
    // returns.
    text.addDateRange(QStringLiteral("o.a_order_date"), OrderDateFromPicker->checkedDate(),
                      OrderDateToPicker->checkedDate(), *mainForm);
    text.add(QStringLiteral(" order by ") + orderBy);
    return openQueryAtLastRow(text);
}

int TSalesHeaderDialog::openDetail()
{
    // With no rows, or a row without a document number, nothing opens.
    if (!hasRows())
        return 0;
    const QString documentNo = rADOQuery.asString(QStringLiteral("a_document_no"));
    if (documentNo.isEmpty())
        return 0;
    // The open lines are filtered by this document and its customer, with an empty address that
    // filters nothing. onlyOpen 0 leaves "solo righe inevase" unticked, so delivered lines show
    // too. The window's modal result is not used.
    showOpenItemsDialog(agentId, rADOQuery.asString(QStringLiteral("a_customer_id")), documentNo, QString(), 0, this,
                        mainForm);
    // Focus returns to the grid so that keyboard work continues on the list after the detail
    // window closes.
    rGrid->setFocus();
    return 0;
}

void TSalesHeaderDialog::rGridDblClick()
{
    openDetail();
}

void TSalesHeaderDialog::DetailActionExecute()
{
    openDetail();
}

void TSalesHeaderDialog::CustomerSelectionBitBtnClick()
{
    // The list is searched again only when a customer was actually picked into the edit.
    if (pickCustomerInto(*CustomerIdEdit, agentId, this, mainForm))
        search();
}

int showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner, MainServices* mainForm)
{
    // The dialog lives on the stack for the duration of runModal, whose result is returned.
    TSalesHeaderDialog dialog(agentId, customerId, owner, mainForm);
    return runModal(dialog);
}
