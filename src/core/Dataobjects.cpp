/*
 * Fills the customer and delivery-address objects from a query row, either from a result that is
 * already open or from a query run here by id. Text columns are copied through tables that pair
 * each column name with its setter. loadTexts reads every column before it sets any. The invoice
 * discount percentage is the only value that is converted, through textToDouble.
 * CustomerObject::loadFromDatabase runs the customer query, then the address query when an address
 * id is given, and stores the resulting address in either case.
 */
#include "Dataobjects.h"

#include "Connection.h"
#include "DataSet.h"
#include "FormatSettings.h"

#include <QVariant>

#include <array>
#include <cmath>

namespace {

// Pairs a result column name with the setter that stores its text, so one loop can serve every
// text field of an object.
template <typename Object>
struct TextColumn {
    const char* column;
    void (Object::*set)(const QString&);
};

// Columns are read in table order. A new text field of the address needs a row here as well as its
// setter.
const std::array<TextColumn<CustomerAddressObject>, 7> addressColumns = {{
    {"A_CUSTOMER_ID", &CustomerAddressObject::setCustomerId},
    {"A_SHIPPING_ADDRESS_ID", &CustomerAddressObject::setShippingAddressId},
    {"A_NAME", &CustomerAddressObject::setName},
    {"A_ADDRESS", &CustomerAddressObject::setAddress},
    {"A_POSTAL_CODE", &CustomerAddressObject::setPostalCode},
    {"A_CITY", &CustomerAddressObject::setCity},
    {"A_COUNTRY", &CustomerAddressObject::setCountry},
}};

// Only text columns are listed. A_INVOICE_DISCOUNT_PERC is missing because it is a number and is
// read on its own in loadFromDataSet.
const std::array<TextColumn<CustomerObject>, 22> customerColumns = {{
    {"A_CUSTOMER_ID", &CustomerObject::setCustomerId},
    {"A_VAT_NO", &CustomerObject::setVatNo},
    {"A_FISCAL_CODE", &CustomerObject::setFiscalCode},
    {"A_NAME", &CustomerObject::setName},
    {"A_NAME2", &CustomerObject::setName2},
    {"A_ADDRESS", &CustomerObject::setAddress},
    {"A_POSTAL_CODE", &CustomerObject::setPostalCode},
    {"A_CITY", &CustomerObject::setCity},
    {"A_COUNTRY_CODE", &CustomerObject::setCountryCode},
    {"A_PHONE", &CustomerObject::setPhone},
    {"A_FAX", &CustomerObject::setFax},
    {"A_BLOCKED", &CustomerObject::setBlocked},
    {"A_PAYMENT_TERM_ID", &CustomerObject::setPaymentTermId},
    {"A_CUSTOMER_ZONE_ID", &CustomerObject::setCustomerZoneId},
    {"A_CUSTOMER_PRICE_GROUP_ID", &CustomerObject::setCustomerPriceGroupId},
    {"A_PAYMENT_METHOD_ID", &CustomerObject::setPaymentMethodId},
    {"A_EMAIL", &CustomerObject::setEmail},
    {"A_CLOSED_DAY", &CustomerObject::setClosedDay},
    {"A_DELIVERY_TIME", &CustomerObject::setDeliveryTime},
    {"A_CONTACT", &CustomerObject::setContact},
    {"A_BONUS_GROUP_ID", &CustomerObject::setBonusGroupId},
    {"A_CUSTOMER_DISCOUNT_GROUP", &CustomerObject::setCustomerDiscountGroup},
}};

// The union adds the customer's own row as address id '0', putting a_country_code into the
// a_country column, so one query serves both kinds of id. The outer filter then keeps only the
// requested id. The customer id is bound once per branch, under two names.
const QString addressSql = QStringLiteral(
    "select * from ( select a_shipping_address_id, a_customer_id, a_name, a_address, a_postal_code, a_city, "
    "a_country from t_shipping_address where a_customer_id=:customerid1 union select '0' as "
    "a_shipping_address_id, a_customer_id, a_name, a_address, a_postal_code, a_city, a_country_code from "
    "t_customer where a_customer_id=:customerid2 ) where a_shipping_address_id = :shippingaddressid ");

const QString customerSql = QStringLiteral("select * from t_customer where a_customer_id = :customerid");

// A field as text; numbers carry the decimal separator in force, so that textToDouble reads them back
// under the same settings.
QString fieldText(const Query& dataSet, const char* field)
{
    return dataSet.asString(QString::fromLatin1(field));
}

// Every column is read before anything is set, so that a missing column leaves the object as it was.
template <typename Object, std::size_t count>
void loadTexts(Object& object, const std::array<TextColumn<Object>, count>& columns, const Query& dataSet)
{
    std::array<QString, count> texts;
    for (std::size_t i = 0; i < count; ++i)
        texts[i] = fieldText(dataSet, columns[i].column);
    for (std::size_t i = 0; i < count; ++i)
        (object.*columns[i].set)(texts[i]);
}

} // namespace

int CustomerAddressObject::loadFromDataSet(const Query& dataSet)
{
    // An empty result returns before any column is read, so the object keeps its previous values.
    if (dataSet.recordCount() < 1)
        return 1;
    loadTexts(*this, addressColumns, dataSet);
    return 0;
}

int CustomerAddressObject::loadFromDatabase(const QString& customerId, const QString& shippingAddressId,
                                            Connection& connection)
{
    // Both ids are needed. When either is empty no query runs and the object stays as it was.
    if (customerId.isEmpty() || shippingAddressId.isEmpty())
        return 1;
    Query query(&connection);
    query.setSql(addressSql);
    query.setParam(QStringLiteral("customerid1"), customerId);
    query.setParam(QStringLiteral("customerid2"), customerId);
    query.setParam(QStringLiteral("shippingaddressid"), shippingAddressId);
    query.open();
    const int result = loadFromDataSet(query);
    query.close();
    return result;
}

bool CustomerAddressObject::isEmpty() const
{
    // The customer id counts too, so an address that holds only a customer id is not empty.
    // getShippingAddressId relies on this test to tell whether an address was chosen.
    return customerId.isEmpty() && shippingAddressId.isEmpty() && name.isEmpty() && address.isEmpty()
        && postalCode.isEmpty() && city.isEmpty() && country.isEmpty();
}

int CustomerObject::loadFromDataSet(const Query& dataSet)
{
    if (dataSet.recordCount() < 1)
        return 1;
    // The percentage is read before loadTexts. A missing percentage column therefore throws before
    // any text is set, and the object stays unchanged.
    const QString percentage = fieldText(dataSet, "A_INVOICE_DISCOUNT_PERC");
    loadTexts(*this, customerColumns, dataSet);
    // With ',' in force, '12,5' gives 12.5. An empty or unreadable text gives 0.
    setInvoiceDiscountPerc(textToDouble(percentage));
    return 0;
}

int CustomerObject::loadFromDatabase(const QString& customerId, const QString& shippingAddressId,
                                     Connection& connection)
{
    if (customerId.isEmpty())
        return 1;
    Query query(&connection);
    query.setSql(customerSql);
    query.setParam(QStringLiteral("customerid"), customerId);
    query.open();
    int result = loadFromDataSet(query);
    query.close();

    // A new, empty address replaces any earlier one when no address id is given, so reloading a
    // customer without an id clears the earlier choice.
    CustomerAddressObject chosenAddress;
    if (!shippingAddressId.isEmpty())
        result = chosenAddress.loadFromDatabase(customerId, shippingAddressId, connection);
    setShippingAddress(chosenAddress);
    return result;
}

const QString& CustomerObject::getShippingAddressId() const
{
    // An empty address gives ownAddressId, '0'. A loaded address gives its own id, and for the
    // customer's own row that id is also '0'.
    return shippingAddress.isEmpty() ? ownAddressId : shippingAddress.getShippingAddressId();
}

double textToDouble(const QString& text)
{
    const QString number = text.trimmed();
    if (number.isEmpty())
        return 0.0;
    const QChar configured = formatSettings().decimalSeparator;
    // A null separator in the settings falls back to '.'.
    const QChar separator = configured.isNull() ? QChar(u'.') : configured;
    // When the separator is not '.', any '.' makes the text unreadable. For example, '1.234,5'
    // under ',' gives 0.
    if (separator != u'.' && number.contains(u'.'))
        return 0.0;
    QString normalised = number;
    normalised.replace(separator, u'.');
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    // Texts that fail to parse, and results that are infinite or not a number, all give 0.
    return ok && std::isfinite(value) ? value : 0.0;
}
