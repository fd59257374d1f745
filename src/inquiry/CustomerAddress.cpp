/*
 * Lists the delivery addresses of one customer together with the customer's own address, all read
 * by one union query, and lets the user choose one of them. The query runs when the window is
 * shown, and again whenever a column title changes the sort order. After the first load the window
 * widens so that every text shows whole. selectShippingAddress runs the list modally and copies
 * the current row only when exec returns 1.
 */
#include "CustomerAddress.h"

#include "Application.h"
#include "DataSetGrid.h"
#include "Dataobjects.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace {

// The customer's own row gets the literal id '0' and its country code in the country column. The
// outer select wraps the union so that the order-by added later sorts the combined rows.
const QString addressSql = QStringLiteral(
    "select * from ( select a_shipping_address_id, a_customer_id, a_name, a_address, a_postal_code, a_city, "
    "a_country  from t_shipping_address where a_customer_id=:customerid1 union select '0' as "
    "a_shipping_address_id, a_customer_id, a_name, a_address, a_postal_code, a_city, a_country_code from "
    "t_customer where a_customer_id=:customerid2 ) ");

} // namespace

TCustomerAddress::TCustomerAddress(const QString& customerId, QWidget* owner)
    : TListDialog(mainFormOf(owner), owner, WithoutSearchBox)
    , customerId(customerId)
{
    setObjectName(QStringLiteral("CustomerAddress"));
    // This is the starting sort; applyTitleSort may replace orderBy.
    orderBy = QStringLiteral("a_shipping_address_id");
    setListTitle(N_("Elenco indirizzi"));
    // Sorting by the name title sorts by name and then by address.
    setTitleSortMap({{QStringLiteral("A_NAME"), QStringLiteral("A_NAME, A_ADDRESS")}});
    setColumns({
        idColumn(QStringLiteral("A_SHIPPING_ADDRESS_ID"), N_("Id"), 32),
        {QStringLiteral("A_NAME"), N_("Nome"), 184},
        {QStringLiteral("A_ADDRESS"), N_("Indirizzo"), 184},
        idColumn(QStringLiteral("A_POSTAL_CODE"), N_("CAP"), 124),
        {QStringLiteral("A_CITY"), N_("Citta"), 184},
    });
    setMinimumSize(610, 300);
    resize(748, 439);
    FormCreate();
}

int TCustomerAddress::buildAndOpenQuery()
{
    ListQueryText text(addressSql);
    // Each branch of the union has its own parameter name, so the same customer id is bound twice.
    text.add(QStringLiteral("order by ") + orderBy,
             {{QStringLiteral("customerid1"), customerId}, {QStringLiteral("customerid2"), customerId}});
    openQueryOrThrow(text);
    return hasRows() ? 0 : 1;
}

int TCustomerAddress::copySelection(CustomerAddressObject& address)
{
    // A failed load (non-zero) gives 2 and leaves the address as it was; a successful one gives 1.
    return address.loadFromDataSet(rADOQuery) != 0 ? 2 : 1;
}

void TCustomerAddress::rGridTitleClick(const QString& field)
{
    // The query runs again only when applyTitleSort reports a change of order.
    if (applyTitleSort(field))
        runGuarded([this] { buildAndOpenQuery(); });
}

void TCustomerAddress::FormShow()
{
    buildAndOpenQuery();
    showTextsWhole();
}

void TCustomerAddress::showTextsWhole()
{
    const int missing = rGrid->fitColumnsToTexts();
    if (missing > 0) {
        const int frame = frameGeometry().width() - width();
        // For example, width 748, missing 200, available screen 1280 and frame 10 give min(948,
        // 1270) = 948.
        resize(std::min(width() + missing, screen()->availableGeometry().width() - frame), height());
    }
    // The last column stretches only after the widths are fitted, so it takes whatever space is
    // left over.
    rGrid->horizontalHeader()->setStretchLastSection(true);
}

int selectShippingAddress(CustomerAddressObject& address, const QString& customerId, QWidget* owner)
{
    const auto dialog = std::make_unique<TCustomerAddress>(customerId, owner);
    int result = dialog->exec();
    // Any other result of exec is returned as it is, and the address stays untouched.
    if (result == 1)
        result = dialog->copySelection(address);
    QCoreApplication::processEvents();
    return result;
}
