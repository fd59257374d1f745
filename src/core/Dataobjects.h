#pragma once
// The customer and delivery-address values that the windows pass between them: filled from the
// current row of a list window's result or loaded by id, and copied into every window that works on
// one customer.

#include <QString>

class Connection;
class Query;

// The shipping address id that stands for the customer's own address.
inline const QString ownAddressId = QStringLiteral("0");

// One delivery address of a customer; the shipping address id "0" stands for the customer's own
// address. All texts are empty when constructed.
class CustomerAddressObject {
public:
    virtual ~CustomerAddressObject() = default;
    // Copies the current row into the object; 1, changing nothing, when the data set has no row, else 0.
    // A missing column throws DatabaseError and leaves the object unchanged.
    virtual int loadFromDataSet(const Query& dataSet);
    // Loads the address "0" from the customer's own row, any other id from the customer's delivery
    // addresses; 0 when found, 1 when not or when an id is empty. Database errors are thrown.
    virtual int loadFromDatabase(const QString& customerId, const QString& shippingAddressId,
                                 Connection& connection);
    // True when all seven texts are empty.
    virtual bool isEmpty() const;

    virtual const QString& getCustomerId() const { return customerId; }
    virtual const QString& getShippingAddressId() const { return shippingAddressId; }
    virtual const QString& getName() const { return name; }
    virtual const QString& getAddress() const { return address; }
    virtual const QString& getPostalCode() const { return postalCode; }
    virtual const QString& getCity() const { return city; }
    virtual const QString& getCountry() const { return country; }

    virtual void setCustomerId(const QString& value) { customerId = value; }
    virtual void setShippingAddressId(const QString& value) { shippingAddressId = value; }
    virtual void setName(const QString& value) { name = value; }
    virtual void setAddress(const QString& value) { address = value; }
    virtual void setPostalCode(const QString& value) { postalCode = value; }
    virtual void setCity(const QString& value) { city = value; }
    virtual void setCountry(const QString& value) { country = value; }

private:
    QString customerId;
    QString shippingAddressId;
    QString name;
    QString address;
    QString postalCode;
    QString city;
    QString country;
};

// One customer of t_customer with its invoice discount percentage and the delivery address chosen for
// the work at hand (empty when none was chosen).
class CustomerObject {
public:
    virtual ~CustomerObject() = default;
    // Copies the current row of a t_customer result into the 22 texts and the percentage; the embedded
    // address is left alone. 1, changing nothing, when the data set has no row, else 0. A missing
    // column throws DatabaseError and leaves the object unchanged.
    virtual int loadFromDataSet(const Query& dataSet);
    // Loads the customer by id and, when shippingAddressId is not empty, the delivery address, whose
    // result then replaces the customer's. 0 when loaded, 1 when not; an empty customer id gives 1 at
    // once. The embedded address is replaced in every other case (empty when not found).
    virtual int loadFromDatabase(const QString& customerId, const QString& shippingAddressId,
                                 Connection& connection);
    // The destination id of an order: "0" when no address was chosen, else the address's own id.
    virtual const QString& getShippingAddressId() const;

    virtual const QString& getCustomerId() const { return customerId; }
    virtual const QString& getVatNo() const { return vatNo; }
    virtual const QString& getFiscalCode() const { return fiscalCode; }
    virtual const QString& getName() const { return name; }
    virtual const QString& getName2() const { return name2; }
    virtual const QString& getAddress() const { return address; }
    virtual const QString& getPostalCode() const { return postalCode; }
    virtual const QString& getCity() const { return city; }
    virtual const QString& getCountryCode() const { return countryCode; }
    virtual const QString& getPhone() const { return phone; }
    virtual const QString& getFax() const { return fax; }
    virtual const QString& getBlocked() const { return blocked; }
    virtual const QString& getPaymentTermId() const { return paymentTermId; }
    virtual const QString& getCustomerZoneId() const { return customerZoneId; }
    virtual const QString& getCustomerPriceGroupId() const { return customerPriceGroupId; }
    virtual const QString& getPaymentMethodId() const { return paymentMethodId; }
    virtual const QString& getEmail() const { return email; }
    virtual const QString& getClosedDay() const { return closedDay; }
    virtual const QString& getDeliveryTime() const { return deliveryTime; }
    virtual const QString& getContact() const { return contact; }
    virtual const QString& getBonusGroupId() const { return bonusGroupId; }
    virtual const QString& getCustomerDiscountGroup() const { return customerDiscountGroup; }
    virtual double getInvoiceDiscountPerc() const { return invoiceDiscountPerc; }
    virtual const CustomerAddressObject& getShippingAddress() const { return shippingAddress; }

    virtual void setCustomerId(const QString& value) { customerId = value; }
    virtual void setVatNo(const QString& value) { vatNo = value; }
    virtual void setFiscalCode(const QString& value) { fiscalCode = value; }
    virtual void setName(const QString& value) { name = value; }
    virtual void setName2(const QString& value) { name2 = value; }
    virtual void setAddress(const QString& value) { address = value; }
    virtual void setPostalCode(const QString& value) { postalCode = value; }
    virtual void setCity(const QString& value) { city = value; }
    virtual void setCountryCode(const QString& value) { countryCode = value; }
    virtual void setPhone(const QString& value) { phone = value; }
    virtual void setFax(const QString& value) { fax = value; }
    virtual void setBlocked(const QString& value) { blocked = value; }
    virtual void setPaymentTermId(const QString& value) { paymentTermId = value; }
    virtual void setCustomerZoneId(const QString& value) { customerZoneId = value; }
    virtual void setCustomerPriceGroupId(const QString& value) { customerPriceGroupId = value; }
    virtual void setPaymentMethodId(const QString& value) { paymentMethodId = value; }
    virtual void setEmail(const QString& value) { email = value; }
    virtual void setClosedDay(const QString& value) { closedDay = value; }
    virtual void setDeliveryTime(const QString& value) { deliveryTime = value; }
    virtual void setContact(const QString& value) { contact = value; }
    virtual void setBonusGroupId(const QString& value) { bonusGroupId = value; }
    virtual void setCustomerDiscountGroup(const QString& value) { customerDiscountGroup = value; }
    virtual void setInvoiceDiscountPerc(double value) { invoiceDiscountPerc = value; }
    virtual void setShippingAddress(const CustomerAddressObject& value) { shippingAddress = value; }

private:
    QString customerId;
    QString vatNo;
    QString fiscalCode;
    QString name;
    QString name2;
    QString address;
    QString postalCode;
    QString city;
    QString countryCode;
    QString phone;
    QString fax;
    QString blocked;
    QString paymentTermId;
    QString customerZoneId;
    QString customerPriceGroupId;
    QString paymentMethodId;
    QString email;
    QString closedDay;
    QString deliveryTime;
    QString contact;
    QString bonusGroupId;
    QString customerDiscountGroup;
    double invoiceDiscountPerc = 0.0;
    CustomerAddressObject shippingAddress;
};

// A number typed or stored as text, with the decimal separator in force: 0 for an empty text or one
// that is no finite number; blanks around the number are ignored.
double textToDouble(const QString& text);
