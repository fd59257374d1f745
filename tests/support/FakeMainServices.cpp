/*
 * Test double for the main window's services, backed by a real SQLite database file. Text and SQL
 * helpers forward to the shared functions, always using the SQLite kind. Dialogs and exports never
 * show or write anything: each call is appended to a public list, and the answer comes from a
 * field the test sets beforehand. Articles live only in memory, added through addArticle, and
 * sequence numbers are plain counters.
 */
#include "FakeMainServices.h"

#include "DataSet.h"
#include "SqlDialect.h"
#include "TestSupport.h"
#include "TextUtils.h"

namespace {

// The same kind string goes into the settings and into every dialect helper, so the SQL they build
// matches the database that was opened.
const QString sqliteKind = QStringLiteral("2");

} // namespace

FakeMainServices::FakeMainServices(const QString& databaseFile, const QString& agentId, const QString& userId)
    : agentId(agentId)
    , userId(userId)
{
    settings.databaseType = sqliteKind;
    settings.login = userId;
    settings.reportDirectory = sourceReportDirectory();
    openSqlite(connection_, databaseFile);
}

QString FakeMainServices::replaceAll(const QString& text, const QString& find, const QString& replacement) const
{
    return ::replaceAll(text, find, replacement);
}

QString FakeMainServices::xmlEncode(const QString& text) const
{
    return ::xmlEncode(text);
}

QString FakeMainServices::xmlDecode(const QString& text) const
{
    return ::xmlDecode(text);
}

QString FakeMainServices::replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                                         const QString& find, const QString& replacement) const
{
    return ::replaceBetween(text, startMarker, endMarker, find, replacement);
}

// Records only the order id; the log and every other argument are ignored, and the export always
// reports success.
int FakeMainServices::exportOrder(Log*, const QString& orderId, const QString&, const QString&, const QString&,
                                  const QString&, const QString&, const QString&, const QString&)
{
    exportedOrders.append(orderId);
    return 0;
}

int FakeMainServices::exportSingleOrder(const QString& orderId)
{
    exportedOrders.append(orderId);
    return 0;
}

QString FakeMainServices::sqlDateOf(const QString& expression) const
{
    return ::sqlDateOf(sqliteKind, expression);
}

QString FakeMainServices::sqlToDate(const QString& expression) const
{
    return ::sqlToDate(sqliteKind, expression);
}

QString FakeMainServices::sqlNow() const
{
    return ::sqlNow(sqliteKind);
}

QString FakeMainServices::sqlToday() const
{
    return ::sqlToday(sqliteKind);
}

double FakeMainServices::getFloatField(const FieldReader& dataSet, const QString& fieldName) const
{
    // A null field reads as 0 here rather than failing in the conversion.
    return dataSet.isNull(fieldName) ? 0.0 : dataSet.asFloat(fieldName);
}

int FakeMainServices::getIntField(const FieldReader& dataSet, const QString& fieldName) const
{
    return dataSet.isNull(fieldName) ? 0 : dataSet.asInteger(fieldName);
}

void FakeMainServices::log(int, const QString& operation, const QString& text) const
{
    logLines.append(operation + u' ' + text);
}

int FakeMainServices::getSequence(const QString& tableName, const QString& userId)
{
    // Listing a table in failingSequences makes its sequence return 0, so a test can drive the
    // caller's failure path.
    if (failingSequences.contains(tableName))
        return 0;
    // One counter per table and user, starting at 1: two calls for "orders"/"u1" give 1 then 2,
    // and a later call for "orders"/"u2" gives 1 again.
    return ++sequences[tableName + u'/' + userId];
}

Article* FakeMainServices::findArticle(const QString& itemId, const QString& variantId)
{
    // The found flag is dropped; the caller sees only the pointer.
    bool found = false;
    return getArticleFromList(itemId, variantId, found);
}

Article* FakeMainServices::getArticleFromList(const QString& itemId, const QString& variantId, bool& found)
{
    return findInArticleList(articleList, itemId, variantId, found);
}

ArticleVariationList FakeMainServices::getArticleVariations(const QString& itemId)
{
    ArticleVariationList variations;
    // All entries sharing the item's key; entries with an empty variant id are left out, so an
    // article without variants yields an empty list.
    const auto [first, last] = articleList.equal_range(articleKey(itemId));
    for (auto entry = first; entry != last; ++entry) {
        if (!entry->second->getVariantId().isEmpty())
            variations.push_back(entry->second);
    }
    return variations;
}

int FakeMainServices::loadArticles(const QString&)
{
    return 1;
}

void FakeMainServices::addArticle(const Article& article)
{
    // Keeps a copy in articleStore and indexes that copy's address, so later lookups return the
    // stored copy and never the caller's article.
    articleList.emplace(articleKey(article.getItemId()), &articleStore.emplace_back(article));
}

int FakeMainServices::showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, int databaseType,
                                    QWidget* owner)
{
    // Copies the customer the pointer refers to, so the pointer must not be null.
    orderForms.append({orderId, *customer, readOnly, databaseType, owner});
    return orderFormResult;
}

int FakeMainServices::showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId,
                                         quint8 commentMode, QWidget*)
{
    ledgers.append(QStringLiteral("%1 %2 %3").arg(agentId, customerId).arg(commentMode));
    // The comment is written back only when the test sets the result to 1; otherwise it is left
    // untouched.
    if (ledgerResult == 1)
        comment = ledgerComment;
    return ledgerResult;
}

int FakeMainServices::selectShippingAddress(CustomerAddressObject& address, const QString& customerId, QWidget*)
{
    shippingAddressChoices.append(customerId);
    if (shippingAddressResult == 1)
        address = shippingAddress;
    return shippingAddressResult;
}

int FakeMainServices::printOrder(const QString& orderId, Connection&, QWidget*)
{
    printedOrders.append(orderId);
    return 0;
}

int FakeMainServices::showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget*)
{
    salesHeaderDialogs.append(agentId + QStringLiteral(" ") + customerId);
    // Every call returns 2, whatever the test expects.
    return 2;
}

int FakeMainServices::showOpenItemsDialog(const QString& agentId, const QString& customerId,
                                          const QString& documentNo, const QString& addressId, quint8 onlyOpen,
                                          QWidget*)
{
    // Joined with "|" so empty fields still show, for example "A1|C9|||1" for agent A1, customer
    // C9, no document or address and onlyOpen 1.
    const QStringList request = {agentId, customerId, documentNo, addressId, QString::number(onlyOpen)};
    openItemsDialogs.append(request.join(u'|'));
    return 2;
}
