/*
 * Builds the order-situation list of order lines. The constructor lays out the columns, the
 * filters for customer, address, order, unshipped lines and document date, and a print button.
 * After FormCreate it fills the filters from the caller's values. buildAndOpenQuery extends
 * openItemsBaseSql with the agent and with each filter that is set. The two pick buttons fill the
 * customer and address edits from their choosers and search again. Lines with nothing outstanding
 * are coloured light green.
 */
#include "OpenItemsDialog.h"

#include "CustomerAddress.h"
#include "CustomerDialog.h"
#include "Dataobjects.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "Translation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

namespace {

// The column rowColour reads to colour a line.
const QString outstandingField = QStringLiteral("a_outstanding_quantity");
} // namespace

TOpenItemsDialog::TOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                                   const QString& addressId, quint8 onlyOpen, QWidget* owner, MainServices* mainForm)
    : TListDialog(mainForm, owner, WithSearchBox)
    , agentId(agentId)
{
    setObjectName(QStringLiteral("OpenItemsDialog"));
    // Document number and line number, so each order's lines stay in line order.
    orderBy = QStringLiteral("a_document_no, a_line_no");
    setListTitle(N_("Situazione ordini"));
    setNoDataText(N_("Nessun ordine trovato in base ai dati di ricerca impostati."));
    // Qualified columns for those that several joined tables have, and the document and line after
    // the column for a stable order.
    setTitleSortMap({
        {QStringLiteral("A_DOCUMENT_NO"), QStringLiteral("sl.a_document_no, sl.a_line_no")},
        {QStringLiteral("A_CUSTOMER_ID"), QStringLiteral("c.a_customer_id, sl.a_document_no, sl.a_line_no")},
        {QStringLiteral("A_DOCUMENT_DATE"), QStringLiteral("sl.a_document_date, sl.a_document_no, sl.a_line_no")},
        {QStringLiteral("A_ITEM_ID"), QStringLiteral("sl.A_ITEM_ID")},
        {QStringLiteral("A_VARIANT_ID"), QStringLiteral("sl.A_VARIANT_ID")},
        {QStringLiteral("A_DESCRIPTION"), QStringLiteral("sl.A_DESCRIPTION")},
        {QStringLiteral("A_DESCRIPTION2"), QStringLiteral("sl.A_DESCRIPTION2")},
    });
    setColumns({
        idColumn(QStringLiteral("A_DOCUMENT_NO"), N_("Nr Ordine"), 76),
        {QStringLiteral("A_DOCUMENT_DATE"), N_("Data Ordine"), 60, leftAligned, -1, true},
        idColumn(QStringLiteral("A_CUSTOMER_ID"), N_("Cod."), 63),
        {QStringLiteral("A_NAME"), N_("Cliente"), 130},
        idColumn(QStringLiteral("A_SHIPPING_ADDRESS_ID"), N_("Ind."), 24),
        idColumn(QStringLiteral("A_ITEM_ID"), N_("Articolo"), 60),
        idColumn(QStringLiteral("A_VARIANT_ID"), N_("Variante"), 60),
        {QStringLiteral("A_DESCRIPTION"), N_("Descrizione"), 130},
        {QStringLiteral("A_DESCRIPTION2"), N_("Variante"), 130},
        {QStringLiteral("A_QUANTITY"), N_("Qta Totale"), 60, rightAligned},
        {QStringLiteral("A_QUANTITY_SHIPPED"), N_("Qta Evasa"), 60, rightAligned},
        {QStringLiteral("A_OUTSTANDING_QUANTITY"), N_("Da evadere"), 60, rightAligned},
        {QStringLiteral("A_UNIT_PRICE"), N_("Prezzo"), 60, rightAligned, 3},
        idColumn(QStringLiteral("A_SEASON"), N_("Stag."), 32),
        {QStringLiteral("A_QTY_SUM"), N_("Disponibilita"), 74, rightAligned},
        {QStringLiteral("A_EXPECTED_RECEIPT_DATE"), N_("Data dispon."), 68, leftAligned, -1, true},
    });
    buildFilters();
    buildButtons();
    // The row colour depends on the outstanding quantity of each line.
    rGrid->dataSetModel()->setRowColour([this](int row) { return rowColour(row); });
    setMinimumSize(610, 667);
    resize(944, 670);
    FormCreate();
    // The caller's values go into the filters after FormCreate; any nonzero onlyOpen checks the
    // box.
    CustomerIdEdit->setText(customerId);
    OrderIdEdit->setText(documentNo);
    AddressIdEdit->setText(addressId);
    OpenItemsCheckBox->setChecked(onlyOpen != 0);
}

void TOpenItemsDialog::buildFilters()
{
    // The pick button is created first because addTextFilter takes it to place beside its edit.
    CustomerSelectionBitBtn = newPickButton(GroupBox1, "CustomerSelectionBitBtn", QStringLiteral("customers.svg"));
    connect(CustomerSelectionBitBtn, &QPushButton::clicked, this, &TOpenItemsDialog::CustomerSelectionBitBtnClick);
    CustomerIdEdit = addTextFilter(N_("Cod Cliente"), "CustomerIdEdit", {CustomerSelectionBitBtn});
    AddressSelectionBitBtn = newPickButton(GroupBox1, "AddressSelectionBitBtn", QStringLiteral("addresses.svg"));
    connect(AddressSelectionBitBtn, &QPushButton::clicked, this, &TOpenItemsDialog::AddressSelectionBitBtnClick);
    AddressIdEdit = addTextFilter(N_("Indirizzo"), "AddressIdEdit", {AddressSelectionBitBtn});
    OrderIdEdit = addTextFilter(N_("Cod Ordine"), "OrderIdEdit");
    OpenItemsCheckBox = addCheckFilter(N_("solo righe inevase"), "OpenItemsCheckBox");
    std::tie(OrderDateFromPicker, OrderDateToPicker) =
        addDateRangeFilter(N_("Data documento"), "OrderDateFromPicker", "OrderDateToPicker");
    // The customer edit is the first filter.
    setFirstFilter(CustomerIdEdit);
}

void TOpenItemsDialog::buildButtons()
{
    PrintBitBtn = addButton(N_("Stam&pa"), "PrintBitBtn", QStringLiteral("print.svg"));
    connect(PrintBitBtn, &QPushButton::clicked, this, &TOpenItemsDialog::PrintBitBtnClick);
}

int TOpenItemsDialog::buildAndOpenQuery()
{
    ListQueryText text(openItemsBaseSql());
    // An empty text that only binds the agentid parameter.
    text.add(QString(), {{QStringLiteral("agentid"), agentId}});
    const QString customerId = CustomerIdEdit->text();
    if (!customerId.isEmpty()) {
        // The typed customer id is compared with like against the lowered id, through
        // addTextFilter.
        text.addTextFilter(customerId, QStringLiteral(" and lower(sl.a_customer_id) like :customerid "),
                           {QStringLiteral("customerid")});
        // Address ids are compared exactly, as the address choice gives them.
        if (!AddressIdEdit->text().isEmpty())
            text.add(QStringLiteral(" and sl.a_shipping_address_id = :shippingaddressid "),
                     {{QStringLiteral("shippingaddressid"), AddressIdEdit->text()}});
    }
    // The order number is compared exactly.
    if (!OrderIdEdit->text().isEmpty())
        text.add(QStringLiteral(" and sl.a_document_no = :orderid "), {{QStringLiteral("orderid"), OrderIdEdit->text()}});
    if (OpenItemsCheckBox->isChecked())
        text.add(QStringLiteral(" and sl.a_outstanding_quantity >0"));
    text.addDateRange(QStringLiteral("sl.a_document_date"), OrderDateFromPicker->checkedDate(),
                      OrderDateToPicker->checkedDate(), *mainForm);
    text.add(QStringLiteral(" order by ") + orderBy);
    openQuery(text);
    return hasRows() ? 0 : 1;
}

QColor TOpenItemsDialog::rowColour(int row) const
{
    const double outstanding = rADOQuery.cell(row, rADOQuery.fieldIndex(outstandingField)).toDouble();
    return outstanding > 0 ? QColor(Qt::white) : lightGreenRow;
}

void TOpenItemsDialog::CustomerSelectionBitBtnClick()
{
    // The list is searched again only when a customer was taken.
    if (pickCustomerInto(*CustomerIdEdit, agentId, this, mainForm))
        search();
}

void TOpenItemsDialog::AddressSelectionBitBtnClick()
{
    // The address chooser needs a customer, so nothing happens without one.
    if (CustomerIdEdit->text().isEmpty())
        return;
    CustomerAddressObject address;
    // Only 1 means an address was chosen; the filter and the list change only then.
    if (selectShippingAddress(address, CustomerIdEdit->text(), this) == 1) {
        AddressIdEdit->setText(address.getShippingAddressId());
        search();
    }
}

void TOpenItemsDialog::PrintBitBtnClick()
{
    printList(QStringLiteral("openitem_list.rpt"), N_("Stampa ordini globale"));
}

int showOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                        const QString& addressId, quint8 onlyOpen, QWidget* owner, MainServices* mainForm)
{
    // The dialog lives on the stack for the modal run.
    TOpenItemsDialog dialog(agentId, customerId, documentNo, addressId, onlyOpen, owner, mainForm);
    return runModal(dialog);
}
