/*
 * Lists the orders in t_order with their type and status descriptions, and lets the user open,
 * create, suspend, reactivate, delete and print them. buildAndOpenQuery assembles the select from
 * the filter widgets. Every action reads the current row through currentValue and currentStatus,
 * so with no rows each one does nothing or warns. Status changes and deletions go through
 * changeStatus or deleteOrder, which ask first and then call writeOrder. writeOrder runs one
 * transaction per call on the separate TmpADOQuery, leaving rADOQuery, which feeds the list,
 * untouched. After a write, or after the order window closes, the list is read again at the same
 * position.
 */
#include "OrdersDialog.h"

#include "Application.h"
#include "Connection.h"
#include "CrystalReportDialog.h"
#include "CustomerDialog.h"
#include "Dataobjects.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "Rollback.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <tuple>

namespace {

// Column names as the query returns them, read from the current row by currentValue and rowColour.
const QString orderIdField = QStringLiteral("a_order_id");
const QString statusField = QStringLiteral("a_order_status");
const QString typeField = QStringLiteral("a_order_type");
const QString userIdField = QStringLiteral("a_user_id");
const QString customerIdField = QStringLiteral("a_customer_id");
const QString destinationIdField = QStringLiteral("a_destination_id");

// The outer joins keep orders whose type or status has no description, or no status at all.
const QString ordersSql = QStringLiteral(
    "select   o.a_user_id , o.a_agent_id, o.a_order_id, o.a_customer_id, o.a_creation_date,   "
    "cast(o.a_order_type as varchar(1)) as a_order_type, t.a_description as a_order_type_description,   "
    "cast(o.a_order_status as varchar(1)) as a_order_status, s.a_description as a_order_status_description,   "
    "o.a_destination_id, o.a_name, o.a_address, o.a_postal_code, o.a_city, o.a_country,   "
    "cast(coalesce(o.a_total,0.0) as float) as a_total, o.a_software_version from   t_order o   "
    "left outer join t_order_status s on   o.a_order_status = s.a_order_status   "
    "left outer join t_order_type t on   o.a_order_type = t.a_order_type where   1=1 ");

// Both statements are bound to the current order's id by writeOrder, which sets :orderid again for
// each statement.
const QString deleteLinesSql = QStringLiteral("delete from t_lineitem where a_order_id = :orderid");
const QString deleteOrderSql = QStringLiteral("delete from t_order where a_order_id = :orderid");

// Text forms of a type and a status, matching the one-character casts in ordersSql; rowColour
// compares them as strings.
const QString confirmedType = QStringLiteral("2");
const QString takenOverStatus = QStringLiteral("4");
// Numeric statuses, compared with currentStatus. suspendOrder and reactivateOrder write 2 and 1 as
// literals in their SQL, so these values and those statements must change together.
enum OrderStatus { StatusNew = 1, StatusSuspended = 2, StatusSent = 3, StatusTakenOver = 4 };

} // namespace

// One allowed status change. from is the status the current row must have, and sql is the update
// bound to :orderid. The four texts are untranslated keys passed through _ when shown: question
// and caption for the confirmation, failedBecause prefixed to the database error, and failed for
// an update that touched no row.
struct TOrdersDialog::StatusChange {
    int from;
    QString sql;
    const char* question;
    const char* caption;
    const char* failedBecause;
    const char* failed;
};

TOrdersDialog::TOrdersDialog(const QString& agentId, MainServices* mainForm, QWidget* owner, const QString& userId)
    : TListDialog(mainForm, owner, WithSearchBox)
    , agentId(agentId)
    , userId(userId)
    , TmpADOQuery(mainForm ? &mainForm->connection() : nullptr)
{
    setObjectName(QStringLiteral("OrdersDialog"));
    // Initial sort; buildAndOpenQuery appends it as the order by clause.
    orderBy = QStringLiteral("A_ORDER_ID");
    setListTitle(N_("Elenco ordini da programma"));
    setNoDataText(N_("Nessun ordine trovato in base ai dati di ricerca impostati."));
    setColumns({
        idColumn(QStringLiteral("A_AGENT_ID"), N_("Ag."), 24),
        idColumn(QStringLiteral("A_ORDER_ID"), N_("Nr Ordine"), 80),
        idColumn(QStringLiteral("A_CUSTOMER_ID"), N_("Cod."), 54),
        {QStringLiteral("A_NAME"), N_("Intestazione"), 160},
        {QStringLiteral("A_CREATION_DATE"), N_("Data Ordine"), 100, leftAligned, -1, true},
        {QStringLiteral("A_TOTAL"), N_("Totale"), 64, rightAligned, 2},
        // Wide enough for "Confermato" and "Acquisito": a cut type or status reads as another.
        {QStringLiteral("A_ORDER_TYPE_DESCRIPTION"), N_("Tipo"), 64},
        {QStringLiteral("A_ORDER_STATUS_DESCRIPTION"), N_("Status"), 64},
        idColumn(QStringLiteral("A_DESTINATION_ID"), N_("Dest"), 24),
        {QStringLiteral("A_ADDRESS"), N_("Indirizzo"), 164},
        idColumn(QStringLiteral("A_POSTAL_CODE"), N_("CAP"), 48),
        {QStringLiteral("A_CITY"), N_("Citta"), 84},
        idColumn(QStringLiteral("A_COUNTRY"), N_("Paese"), 28),
        idColumn(QStringLiteral("A_SOFTWARE_VERSION"), N_("Ver."), 32),
    });
    buildFilters();
    buildButtons();
    setAcceptButton(DetailBitBtn);
    // The grid asks rowColour for each row's background.
    rGrid->dataSetModel()->setRowColour([this](int row) { return rowColour(row); });
    setMinimumSize(610, 667);
    resize(944, 670);
    FormCreate();
}

void TOrdersDialog::buildFilters()
{
    // The pick button must exist before addTextFilter, which receives it for the customer filter's
    // row.
    CustomerSelectionBitBtn = newPickButton(GroupBox1, "CustomerSelectionBitBtn", QStringLiteral("customers.svg"));
    connect(CustomerSelectionBitBtn, &QPushButton::clicked, this, &TOrdersDialog::CustomerSelectionBitBtnClick);
    CustomerIdEdit = addTextFilter(N_("Cod Cliente"), "CustomerIdEdit", {CustomerSelectionBitBtn});
    std::tie(OrderDateFromPicker, OrderDateToPicker) =
        addDateRangeFilter(N_("Data ordine"), "OrderDateFromPicker", "OrderDateToPicker");
    StatusComboBox = addComboFilter(N_("Status"), "StatusComboBox", {QString(), N_("nuovo"), N_("bloccato"), N_("inviato")});
    // When ticked, buildAndOpenQuery drops both the agent and the user conditions.
    AgentCheckBox = addCheckFilter(N_("di tutti gli agenti assegnati"), "AgentCheckBox");
    setFirstFilter(CustomerIdEdit);
}

void TOrdersDialog::buildButtons()
{
    DetailBitBtn = addButton(N_("&Dettaglio"), "DetailBitBtn", QStringLiteral("orders.svg"));
    DetailAction = addListAction(N_("&Dettaglio"), "DetailAction", DetailBitBtn);
    connect(DetailAction, &QAction::triggered, this, &TOrdersDialog::DetailActionExecute);

    SuspendBitBtn = addButton(N_("&Sospendi"), "SuspendBitBtn");
    SuspendBitBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    SuspendAction = addListAction(N_("&Sospendi"), "SuspendAction", SuspendBitBtn);
    connect(SuspendAction, &QAction::triggered, this, &TOrdersDialog::SuspendActionExecute);

    // Reactivation has no button of its own: it is reached only from the grid's popup menu.
    UnsuspendAction = new QAction(style()->standardIcon(QStyle::SP_MediaPlay), N_("&Riattiva"), this);
    UnsuspendAction->setObjectName(QStringLiteral("UnsuspendAction"));
    GridPopupMenu->addAction(UnsuspendAction);
    connect(UnsuspendAction, &QAction::triggered, this, &TOrdersDialog::UnsuspendActionExecute);

    NuovoOrdineBitBtn = addButton(N_("&Nuovo"), "NuovoOrdineBitBtn", QStringLiteral("neworder.svg"));
    connect(NuovoOrdineBitBtn, &QPushButton::clicked, this, &TOrdersDialog::NuovoOrdineClick);

    DeleteBitBtn = addButton(N_("&Cancella"), "DeleteBitBtn");
    DeleteBitBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    DeleteAction = addListAction(N_("&Cancella"), "DeleteAction", DeleteBitBtn);
    connect(DeleteAction, &QAction::triggered, this, &TOrdersDialog::DeleteActionExecute);

    PrintBitBtn = addButton(N_("Stam&pa"), "PrintBitBtn", QStringLiteral("print.svg"));
    PrintAction = addListAction(N_("Stam&pa"), "PrintAction", PrintBitBtn);
    connect(PrintAction, &QAction::triggered, this, &TOrdersDialog::PrintActionExecute);
}

int TOrdersDialog::buildAndOpenQuery()
{
    ListQueryText text(ordersSql);
    // Unticked, the list holds only orders of this dialog's agent entered by this user. Ticked,
    // neither is restricted, and only the other filters limit the rows.
    if (!AgentCheckBox->isChecked()) {
        text.add(QStringLiteral(" and o.a_agent_id = :agentid "), {{QStringLiteral("agentid"), agentId}});
        text.add(QStringLiteral(" and o.a_user_id = :userid "), {{QStringLiteral("userid"), userId}});
    }
    text.addTextFilter(CustomerIdEdit->text(), QStringLiteral(" and lower(a_customer_id) like :customerid "),
                       {QStringLiteral("customerid")});
    text.addComboFilter(*StatusComboBox, QStringLiteral(" and o.a_order_status = :orderstatus "),
                        QStringLiteral("orderstatus"));
    text.addDateRange(QStringLiteral("o.a_creation_date"), OrderDateFromPicker->checkedDate(),
                      OrderDateToPicker->checkedDate(), *mainForm);
    // The sort goes last, after every filter, because it has to close the statement.
    text.add(QStringLiteral(" order by ") + orderBy);
    return openQueryAtLastRow(text);
}

QColor TOrdersDialog::rowColour(int row) const
{
    // Both fields come back as one-character text from the casts in ordersSql.
    const QString type = variantToText(rADOQuery.cell(row, rADOQuery.fieldIndex(typeField)));
    const QString status = variantToText(rADOQuery.cell(row, rADOQuery.fieldIndex(statusField)));
    // White only for type "2" with status "4". For example, type 2 with status 3, or type 1 with
    // status 4, gives light green.
    const bool takenOver = type == confirmedType && status.compare(takenOverStatus, Qt::CaseInsensitive) == 0;
    return takenOver ? QColor(Qt::white) : lightGreenRow;
}

QString TOrdersDialog::currentValue(const QString& field) const
{
    // The hasRows guard keeps asString off an empty result.
    return hasRows() ? rADOQuery.asString(field) : QString();
}

int TOrdersDialog::currentStatus() const
{
    // For example, "3" gives 3. An empty or non-numeric status gives 0, which no StatusChange.from
    // matches and which deleteOrder counts as below sent.
    return strToIntDef(currentValue(statusField), 0);
}

bool TOrdersDialog::isCurrentOrderReadOnly() const
{
    if (!hasRows())
        return false;
    const int status = currentStatus();
    // The user check needs no status: an order of another user is read-only even when it is new.
    return currentValue(userIdField) != mainForm->getUserId() || status == StatusSent || status == StatusTakenOver;
}

int TOrdersDialog::openOrderDetail()
{
    const QString orderId = currentValue(orderIdField);
    if (orderId.isEmpty())
        return 0;
    // The order window loads the order's customer itself.
    CustomerObject customer;
    // The read-only flag is worked out from the row as it is before the window opens.
    mainForm->showOrderForm(orderId, &customer, isCurrentOrderReadOnly(), mainForm->getDatabaseType(), this);
    // Re-read so that changes made in the order window show up, keeping the current position.
    refreshKeepPosition();
    return 0;
}

int TOrdersDialog::suspendOrder()
{
    // Moves a new order (1) to suspended (2); changeStatus refuses any row whose status is not 1.
    return changeStatus({StatusNew, QStringLiteral("update t_order set a_order_status = 2 where a_order_id = :orderid"),
                         N_("Vuoi sospendere questo ordine?"), N_("Sospendi ordine"),
                         N_("L'ordine selezionato non puo' essere sospeso:\n"),
                         N_("L'ordine selezionato non puo' essere sospeso.")});
}

int TOrdersDialog::reactivateOrder()
{
    // Moves a suspended order (2) back to new (1); any other status is refused in changeStatus.
    return changeStatus({StatusSuspended,
                         QStringLiteral("update t_order set a_order_status = 1 where a_order_id = :orderid"),
                         N_("Vuoi riattivare questo ordine?"), N_("Riattiva ordine"),
                         N_("L'ordine selezionato non puo' essere riattivato:\n"),
                         N_("L'ordine selezionato non puo' essere riattivato.")});
}

int TOrdersDialog::changeStatus(const StatusChange& change)
{
    const QString orderId = currentValue(orderIdField);
    // A status mismatch returns without a message, so, for example, Suspend on a sent order does
    // nothing visible.
    if (orderId.isEmpty() || currentStatus() != change.from)
        return 0;
    if (messageBox(_(change.question), _(change.caption), MsgIcon::Question, {MsgYes, MsgNo}) != MsgYes)
        return 0;
    int changed = 0;
    try {
        // A single statement, so changed is the number of rows that update touched.
        changed = writeOrder({change.sql}, orderId);
    } catch (const DatabaseError& error) {
        messageBox(_(change.failedBecause) + error.message(), _(change.caption), MsgIcon::Warning, {MsgOk});
        // 1 tells the caller that the write failed and was rolled back; the list is not read
        // again.
        return 1;
    }
    // An update that touched no row without raising an error gets the plain failure message
    // instead of a refresh.
    if (changed > 0)
        refreshKeepPosition();
    else
        messageBox(_(change.failed), _(change.caption), MsgIcon::Warning, {MsgOk});
    return 0;
}

int TOrdersDialog::deleteOrder()
{
    const QString orderId = currentValue(orderIdField);
    // The status is taken from the same row as the id, before the question is shown.
    const int status = currentStatus();
    if (orderId.isEmpty())
        return 0;
    const QString caption = _("Cancella ordine");
    // The question comes even for sent orders; only afterwards does the status check refuse them
    // with the plain failure message.
    if (messageBox(_("Vuoi cancellare questo ordine definitivamente?"), caption, MsgIcon::Question, {MsgYes, MsgNo})
        != MsgYes)
        return 0;
    int deleted = 0;
    // New, suspended and status 0 qualify; sent (3) and taken over (4) skip the write, so deleted
    // stays 0.
    if (status < StatusSent) {
        try {
            // Lines first, then the order, in one transaction. writeOrder returns the count of the
            // last statement, so deleting an order with 5 lines yields 1, the order row.
            deleted = writeOrder({deleteLinesSql, deleteOrderSql}, orderId);
        } catch (const DatabaseError& error) {
            messageBox(_("L'ordine selezionato non puo' essere cancellato:\n") + error.message(), caption,
                       MsgIcon::Warning, {MsgOk});
            return 1;
        }
    }
    if (deleted > 0)
        refreshKeepPosition();
    else
        messageBox(_("L'ordine selezionato non puo' essere cancellato."), caption, MsgIcon::Warning, {MsgOk});
    return 0;
}

int TOrdersDialog::writeOrder(const QStringList& statements, const QString& orderId)
{
    Connection& connection = mainForm->connection();
    // Begun before the first statement so that a failure of any statement undoes all of them.
    connection.beginTransaction();
    try {
        int changed = 0;
        for (const QString& statement : statements) {
            TmpADOQuery.setSql(statement);
            TmpADOQuery.setParam(QStringLiteral("orderid"), orderId);
            // Each execution overwrites changed, so only the last statement's count is returned.
            changed = TmpADOQuery.execSql();
        }
        connection.commit();
        return changed;
    } catch (const DatabaseError&) {
        // Rolled back and then rethrown, so the caller's catch can show the database message.
        rollbackAfterFailure(connection);
        throw;
    }
}

int TOrdersDialog::printSelectedOrder()
{
    const QString orderId = currentValue(orderIdField);
    // Without a current order, the user gets a warning rather than an empty print.
    if (orderId.isEmpty()) {
        messageBox(_("Seleziona un ordine da stampare."), _("Stampa ordine"), MsgIcon::Warning, {MsgOk});
        return 0;
    }
    printOrder(orderId, mainForm->connection(), this, mainForm);
    return 0;
}

int TOrdersDialog::refreshKeepPosition()
{
    try {
        // Caught so that a read failure after a successful write does not reach the caller; the
        // method still returns 0.
        TListDialog::refreshKeepPosition();
    } catch (const DatabaseError&) {
        // The list stays closed and empty.
    }
    return 0;
}

void TOrdersDialog::DetailActionExecute()
{
    // Detail goes through runGuarded. Suspend, reactivate and delete handle their database errors
    // inside changeStatus and deleteOrder.
    runGuarded([this] { openOrderDetail(); });
}

void TOrdersDialog::SuspendActionExecute()
{
    suspendOrder();
}

void TOrdersDialog::UnsuspendActionExecute()
{
    reactivateOrder();
}

void TOrdersDialog::DeleteActionExecute()
{
    deleteOrder();
}

void TOrdersDialog::PrintActionExecute()
{
    printSelectedOrder();
}

void TOrdersDialog::CustomerSelectionBitBtnClick()
{
    // The list is searched again only when a customer was actually picked into the edit.
    if (pickCustomerInto(*CustomerIdEdit, agentId, this, mainForm))
        search();
}

void TOrdersDialog::NuovoOrdineClick()
{
    runGuarded([this] {
        const QString customerId = currentValue(customerIdField);
        const QString destinationId = currentValue(destinationIdField);
        // Both ids come from the current row; with no rows they are empty and only the warning
        // shows.
        if (customerId.isEmpty() || destinationId.isEmpty()) {
            showMessage(MessageWarning, _("Nessun ordine selezionato."));
            return;
        }
        // A new order for the same customer and delivery address.
        CustomerObject customer;
        // Loaded with the row's delivery address so that the new order starts with that customer
        // and address.
        customer.loadFromDatabase(customerId, destinationId, mainForm->connection());
        // An empty order id asks for a new order, and false opens it editable.
        mainForm->showOrderForm(QString(), &customer, false, mainForm->getDatabaseType(), this);
        refreshKeepPosition();
    });
}

int showOrdersDialog(const QString& agentId, const QString& userId, QWidget* owner, MainServices* mainForm)
{
    // The dialog lives on the stack for the duration of runModal, whose result is returned.
    TOrdersDialog dialog(agentId, mainForm, owner, userId);
    return runModal(dialog);
}
