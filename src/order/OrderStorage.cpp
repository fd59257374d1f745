// The order window's writes: each posted line, each deleted line and the header, every one in a
// transaction of its own (a line's with the order totals that follow from it); and the line events
// that drive them.

#include "Order.h"

#include "Connection.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "Rollback.h"
#include "Translation.h"

namespace {

const QString storedLineSql =
    QStringLiteral("select a_order_id from t_lineitem where a_lineitem_id=:lid and a_user_id=:uid");

const QString lineInsertSql = QStringLiteral(
    "insert into t_lineitem( a_lineitem_id, a_agent_id, a_user_id, a_order_id, a_item_id, a_variant_id, "
    "a_item_description, a_variant_description, a_quantity, a_unit_of_measure_code, a_sales_qty_per_confection, "
    "a_availability, a_available_quantity, a_price, a_total, a_suggested_retail_price, a_discount, a_discount2, "
    "a_barcode, a_inventory, a_outstanding_qty_sale, a_outstanding_qty_purchase, a_expected_receipt_date, "
    "a_discontinued, a_sold_out, a_season, a_catalog_position) values ( :lid,:aid,:uid,:oid,:iid,:vid,:desc1,"
    ":desc2, :qt1,:um,:qt2,:av,:qt3, :p1,:p2,:p3,:d1,:d2,:b1,:inv, :qt4,:qt5,:dat1,:disc, :sold, :season, :catpos ) ");

const QString lineUpdateSql = QStringLiteral(
    "update t_lineitem set a_agent_id=:aid, a_order_id=:oid, a_item_id=:iid, a_variant_id=:vid, "
    "a_item_description=:desc1, a_variant_description=:desc2, a_quantity=:qt1, a_unit_of_measure_code=:um, "
    "a_sales_qty_per_confection=:qt2, a_availability=:av, a_available_quantity=:qt3, a_price=:p1, a_total=:p2, "
    "a_suggested_retail_price=:p3, a_discount=:d1, a_discount2=:d2, a_barcode=:b1, a_inventory=:inv, "
    "a_outstanding_qty_sale=:qt4, a_outstanding_qty_purchase=:qt5, a_expected_receipt_date=:dat1, "
    "a_discontinued=:disc, a_sold_out=:sold, a_season=:season, a_catalog_position=:catpos where a_lineitem_id = "
    ":lid and a_user_id = :uid");

const QString lineDeleteSql =
    QStringLiteral("delete from t_lineitem where a_lineitem_id = :lid and a_user_id = :uid");

const QString headerUpdateSql = QStringLiteral(
    "update t_order set A_ORDER_TYPE = :ot, A_ORDER_STATUS = :os, A_CUSTOMER_ID = :ci, A_DESTINATION_ID = :d1, "
    "A_NAME = :n1, A_ADDRESS = :n2, A_POSTAL_CODE = :n3, A_CITY = :n4, A_COUNTRY = :n5, A_COMMENT = :com1, "
    "A_PAYMENT_COMMENT = :com2, A_INVOICE_DISCOUNT_PERC = :perc1 where a_order_id = :OID ");


// Parameters of the line statements bound as texts, with the field each takes.
const std::pair<const char*, const char*> lineTextParams[] = {
    {"aid", "A_AGENT_ID"},    {"uid", "A_USER_ID"},        {"oid", "A_ORDER_ID"},
    {"iid", "A_ITEM_ID"},     {"vid", "A_VARIANT_ID"},     {"desc1", "A_ITEM_DESCRIPTION"},
    {"desc2", "A_VARIANT_DESCRIPTION"}, {"um", "A_UNIT_OF_MEASURE_CODE"}, {"av", "A_AVAILABILITY"},
    {"b1", "A_BARCODE"},      {"season", "A_SEASON"},      {"catpos", "A_CATALOG_POSITION"}};
// Parameters of the line statements bound as numbers.
const std::pair<const char*, const char*> lineNumberParams[] = {
    {"qt1", "A_QUANTITY"},  {"qt2", "A_SALES_QTY_PER_CONFECTION"}, {"qt3", "A_AVAILABLE_QUANTITY"},
    {"p1", "A_PRICE"},      {"p2", "A_TOTAL"},    {"p3", "A_SUGGESTED_RETAIL_PRICE"},
    {"d1", "A_DISCOUNT"},   {"d2", "A_DISCOUNT2"}, {"inv", "A_INVENTORY"},
    {"qt4", "A_OUTSTANDING_QTY_SALE"}, {"qt5", "A_OUTSTANDING_QTY_PURCHASE"}, {"disc", "A_DISCONTINUED"},
    {"sold", "A_SOLD_OUT"}};
// Parameters of the header update bound as texts.
const std::pair<const char*, const char*> headerTextParams[] = {
    {"ot", "A_ORDER_TYPE"}, {"os", "A_ORDER_STATUS"}, {"ci", "A_CUSTOMER_ID"}, {"d1", "A_DESTINATION_ID"},
    {"n1", "A_NAME"},       {"n2", "A_ADDRESS"},      {"n3", "A_POSTAL_CODE"}, {"n4", "A_CITY"},
    {"n5", "A_COUNTRY"},    {"com1", "A_COMMENT"},    {"com2", "A_PAYMENT_COMMENT"}};

QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// A write that reached no row stored nothing.
void requireWritten(int rowsChanged)
{
    if (rowsChanged == 0)
        throw DatabaseError(_("Nessun record scritto nella banca dati."));
}

} // namespace

std::optional<QString> TOrderForm::storedOrderOfLine(int lineId, const QString& userId)
{
    TmpADOQuery.close();
    TmpADOQuery.setSql(storedLineSql);
    TmpADOQuery.setParam(QStringLiteral("lid"), lineId);
    TmpADOQuery.setParam(QStringLiteral("uid"), userId);
    TmpADOQuery.open();
    std::optional<QString> stored;
    if (!TmpADOQuery.isEmpty())
        stored = TmpADOQuery.asString(QStringLiteral("a_order_id"));
    TmpADOQuery.close();
    return stored;
}

int TOrderForm::saveLineItem()
{
    if (readOnly || LineItemADOQuery.isActive())
        return 0;
    const MemTable& line = LineItemMemTable;
    const int lineId = getIntField(line, QStringLiteral("A_LINEITEM_ID"));
    const QString userId = line.asString(QStringLiteral("A_USER_ID"));
    const QString lineOrderId = line.asString(QStringLiteral("A_ORDER_ID"));
    Connection& connection = mainForm->connection();
    try {
        bool update = false;
        if (lineId != 0 && !userId.isEmpty()) {
            const std::optional<QString> storedOrder = storedOrderOfLine(lineId, userId);
            // The id and the user alone name a line: another order's line must not be overwritten.
            if (storedOrder && *storedOrder != lineOrderId)
                throw DatabaseError(_("Il numero di riga appartiene all'ordine ") + *storedOrder);
            update = storedOrder.has_value();
        }
        TmpADOQuery.close();
        connection.beginTransaction();
        TmpADOQuery.setSql(update ? lineUpdateSql : lineInsertSql);
        TmpADOQuery.setParam(QStringLiteral("lid"), lineId);
        for (const auto& [param, name] : lineTextParams)
            bindLineValue(text(param), name);
        const MemField& receipt = line.fieldByName(QStringLiteral("A_EXPECTED_RECEIPT_DATE"));
        setDateParam(TmpADOQuery, QStringLiteral("dat1"), receipt.asDateTime(), receipt.isNull());
        for (const auto& [param, name] : lineNumberParams)
            setFloatParam(TmpADOQuery, text(param), getFloatField(line, text(name)));
        requireWritten(TmpADOQuery.execSql());
        // The totals go with the line: a crash between two transactions would leave them stale.
        pricing.storeOrderTotals(orderId);
        connection.commit();
        return 0;
    } catch (const std::exception& error) {
        rollbackAfterFailure(connection);
        reportFailedWrite(QStringLiteral("TOrderForm::saveLineItem"),
                          _("La riga dell'articolo ") + line.asString(QStringLiteral("A_ITEM_ID"))
                              + _(" non e' stata salvata."),
                          errorText(error));
        return 1;
    }
}

void TOrderForm::bindLineValue(const QString& parameter, const char* fieldName)
{
    const QVariant value = LineItemMemTable.value(text(fieldName));
    TmpADOQuery.setParam(parameter, value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value);
}

int TOrderForm::deleteLineItem()
{
    const MemTable& line = LineItemMemTable;
    const int lineId = getIntField(line, QStringLiteral("A_LINEITEM_ID"));
    const QString userId = line.asString(QStringLiteral("A_USER_ID"));
    Connection& connection = mainForm->connection();
    try {
        // A line whose id is stored for another order was never stored for this one.
        const std::optional<QString> storedOrder = storedOrderOfLine(lineId, userId);
        if (storedOrder && *storedOrder != line.asString(QStringLiteral("A_ORDER_ID")))
            return 0;
        TmpADOQuery.close();
        connection.beginTransaction();
        TmpADOQuery.setSql(lineDeleteSql);
        TmpADOQuery.setParam(QStringLiteral("lid"), lineId);
        TmpADOQuery.setParam(QStringLiteral("uid"), userId);
        TmpADOQuery.execSql();
        pricing.storeOrderTotals(orderId);
        connection.commit();
        return 0;
    } catch (const std::exception& error) {
        rollbackAfterFailure(connection);
        reportFailedWrite(QStringLiteral("TOrderForm::deleteLineItem"),
                          _("La riga dell'articolo ") + line.asString(QStringLiteral("A_ITEM_ID"))
                              + _(" non e' stata cancellata."),
                          errorText(error));
        return 1;
    }
}

int TOrderForm::saveOrder()
{
    if (readOnly)
        return 0;
    Connection& connection = mainForm->connection();
    try {
        const MemTable& header = OrderMemTable;
        TmpADOQuery.close();
        connection.beginTransaction();
        TmpADOQuery.setSql(headerUpdateSql);
        for (const auto& [param, name] : headerTextParams) {
            const QVariant value = header.value(text(name));
            TmpADOQuery.setParam(text(param), value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value);
        }
        TmpADOQuery.setParam(QStringLiteral("OID"), orderId);
        setFloatParam(TmpADOQuery, QStringLiteral("perc1"),
                      getFloatField(header, QStringLiteral("A_INVOICE_DISCOUNT_PERC")));
        requireWritten(TmpADOQuery.execSql());
        connection.commit();
        return 0;
    } catch (const std::exception& error) {
        rollbackAfterFailure(connection);
        reportFailedWrite(QStringLiteral("TOrderForm::saveOrder"),
                          _("L'intestazione dell'ordine ") + orderId + _(" non e' stata salvata."),
                          errorText(error));
        return 1;
    }
}

void TOrderForm::reportFailedWrite(const QString& label, const QString& what, const QString& reason,
                                   const QString& logSeparator) const
{
    writeLog(label, what + logSeparator + reason);
    messageDlg(what + QStringLiteral("\n") + reason, MsgIcon::Warning, {MsgOk});
}

// A posted line whose store failed is remembered; once a line is stored again, so is every line
// that failed before.
bool TOrderForm::storePostedLine()
{
    const MemTable::Bookmark posted = LineItemMemTable.bookmark();
    unstoredLines.removeAll(posted);
    if (saveLineItem() != 0) {
        unstoredLines.append(posted);
        return false;
    }
    storeUnstoredLines();
    return true;
}

bool TOrderForm::storeUnstoredLines()
{
    MemTable& lines = LineItemMemTable;
    // Deleted lines need no store.
    unstoredLines.removeIf([&lines](MemTable::Bookmark line) { return !lines.bookmarkValid(line); });
    if (unstoredLines.isEmpty())
        return true;
    const MemTable::Bookmark current = lines.bookmark();
    // The moves below are no scroll of the agent's: the quantity of the line left stays as it was.
    const double quantityLeft = previousQuantity;
    QList<MemTable::Bookmark> failed;
    lines.disableControls();
    for (const MemTable::Bookmark line : std::as_const(unstoredLines)) {
        lines.gotoBookmark(line);
        if (saveLineItem() != 0)
            failed.append(line);
    }
    lines.gotoBookmark(current);
    lines.enableControls();
    previousQuantity = quantityLeft;
    unstoredLines = failed;
    return failed.isEmpty();
}

// The totals are the database's, computed from the stored lines; the window shows them as stored.
void TOrderForm::recalculateOrderTotal(const QString& id)
{
    totalsStored = pricing.recalculateOrderTotal(id);
    showStoredTotals();
}

void TOrderForm::showStoredTotals()
{
    OrderADOQuery.close();
    OrderADOQuery.setParam(QStringLiteral("OID"), orderId);
    try {
        OrderADOQuery.open();
    } catch (const DatabaseError&) {
        // The window keeps the totals it shows.
    }
    if (OrderADOQuery.isActive() && !OrderADOQuery.isEmpty())
        copyOrderTotals();
    OrderADOQuery.close();
}

// ---------------------------------------------------------------------------------------------------
// Line events

void TOrderForm::LineItemMemTableNewRecord()
{
    // Rows copied from the database keep their stored ids and values.
    if (loading)
        return;
    const int lineId = createLineItemId();
    if (lineId <= 0) {
        messageDlg(_("Errore nel inserire una nuova riga. Prego riprovare."), MsgIcon::Information, {MsgOk});
        writeLog(QStringLiteral("TOrderForm::LineItemADOQueryNewRecord()"), _("Errore nel inserire una nuova riga"));
        abortSilently();
    }
    MemTable& line = LineItemMemTable;
    line.fieldByName(QStringLiteral("A_LINEITEM_ID")).setValue(lineId);
    line.fieldByName(QStringLiteral("A_USER_ID")).setValue(mainForm->getUserId());
    line.fieldByName(QStringLiteral("A_ORDER_ID")).setValue(orderId);
    line.fieldByName(QStringLiteral("A_AGENT_ID")).setValue(mainForm->getAgentId());
    for (const char* name : {"A_QUANTITY", "A_SALES_QTY_PER_CONFECTION", "A_AVAILABLE_QUANTITY", "A_PRICE", "A_TOTAL",
                             "A_SUGGESTED_RETAIL_PRICE", "A_DISCOUNT", "A_DISCOUNT2", "A_INVENTORY",
                             "A_OUTSTANDING_QTY_SALE", "A_OUTSTANDING_QTY_PURCHASE", "A_DISCONTINUED", "A_SOLD_OUT"})
        line.fieldByName(text(name)).setValue(0.0);
    // A line that takes the place of an emptied one has no article; any other starts with the last one.
    if (startingEmptiedLine)
        line.fieldByName(QStringLiteral("A_AVAILABILITY")).setValue(QStringLiteral("inesistente"));
    else if (!lastItemId.isEmpty())
        line.fieldByName(QStringLiteral("A_ITEM_ID")).setValue(lastItemId);
}

void TOrderForm::LineItemMemTableAfterPost()
{
    if (readOnly || loading)
        return;
    const bool stored = storePostedLine();
    lastItemId = LineItemMemTable.asString(QStringLiteral("A_ITEM_ID"));
    lastVariantId = LineItemMemTable.asString(QStringLiteral("A_VARIANT_ID"));
    warnOfOpenOrders();
    // A stored line took the order totals with it in its transaction: they need only be shown. Without
    // the line they are recalculated, which tells the agent when they cannot be stored either.
    if (stored) {
        totalsStored = true;
        showStoredTotals();
    } else {
        recalculateOrderTotal(orderId);
    }
}

// A line whose deletion failed stays in the window, as it stays in the database.
void TOrderForm::LineItemMemTableBeforeDelete()
{
    if (!readOnly && deleteLineItem() != 0)
        abortSilently();
}

void TOrderForm::LineItemMemTableCalcFields()
{
    LineItemMemTable.fieldByName(QStringLiteral("A_CALCULATED_NET_PRICE")).setValue(calculateNetPrice());
    setFlagTexts();
}

bool TOrderForm::hasCurrentLine() const
{
    const MemTable& line = LineItemMemTable;
    return line.isActive() && (!line.isEmpty() || line.isEditing() || line.state() == DataSetState::CalcFields);
}

double TOrderForm::calculateNetPrice() const
{
    const MemTable& line = LineItemMemTable;
    if (!hasCurrentLine())
        return 0.0;
    return netPrice(line.asFloat(QStringLiteral("A_PRICE")), line.asFloat(QStringLiteral("A_DISCOUNT")),
                    line.asFloat(QStringLiteral("A_DISCOUNT2")));
}

void TOrderForm::setFlagTexts()
{
    auto flagText = [this](const char* flag) {
        return LineItemMemTable.asString(text(flag)) == u"1" ? QStringLiteral("si") : QStringLiteral("no");
    };
    LineItemMemTable.fieldByName(QStringLiteral("A_DISCONTINUED_AS_STRING")).setValue(flagText("A_DISCONTINUED"));
    LineItemMemTable.fieldByName(QStringLiteral("A_SOLD_OUT_AS_STRING")).setValue(flagText("A_SOLD_OUT"));
}
