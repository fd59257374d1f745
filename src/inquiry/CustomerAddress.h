#pragma once
// The delivery-address choice: the delivery addresses of one customer together with the customer's own
// address, offered as the address "0". The chosen row goes to the caller's address object.

#include "ListDialog.h"

#include <QString>

class CustomerAddressObject;

class TCustomerAddress : public TListDialog {
    Q_OBJECT

public:
    // The list reads through the connection of the main window that owner belongs to.
    TCustomerAddress(const QString& customerId, QWidget* owner);

    // 0 rows found, 1 none. Errors of the query are not caught: they go to the caller once the list
    // is closed and empty.
    int buildAndOpenQuery() override;
    // Copies the current row into address; 1 copied, 2 when there is no row (address unchanged).
    virtual int copySelection(CustomerAddressObject& address);

public slots:
    void rGridTitleClick(const QString& field) override;

protected:
    void FormShow() override;
    // The choice is neither maximised nor searched on activation: it opens its list when shown.
    void FormActivate() override {}

private:
    // The few addresses show whole: every column as wide as its texts, the last one filling the rest,
    // and the window wider, as far as the screen allows, rather than cut a column or scroll.
    void showTextsWhole();

    QString customerId;
};

// Lets the user choose a delivery address of the customer. 1: the chosen address was copied into
// address; 2: cancelled or nothing to copy, address unchanged.
int selectShippingAddress(CustomerAddressObject& address, const QString& customerId, QWidget* owner);
