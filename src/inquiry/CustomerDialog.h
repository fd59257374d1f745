#pragma once
// The customer list: the agent's unblocked customers, filtered by customer id, name and tax number.
// It chooses the customer of a new order, browses customers with their delivery addresses, or picks a
// customer for a filter of another list; the chosen customer goes to the caller with a delivery address.

#include "Dataobjects.h"
#include "ListDialog.h"

#include <QString>

class MainServices;
class QAction;
class QLineEdit;
class QPushButton;

// Modes of the customer list.
enum CustomerDialogMode : quint8 {
    CustomerNewOrderMode = 0, // a double click takes a customer without delivery addresses at once
    CustomerBrowseMode = 1,   // a double click shows the delivery addresses
    CustomerPickMode = 2,     // a double click takes the customer
};

class TCustomerDialog : public TListDialog {
    Q_OBJECT

public:
    TCustomerDialog(const QString& agentId, MainServices* mainForm, QWidget* owner, quint8 mode);

    // 0 rows found with a filter set, 2 rows found without any filter, 1 nothing found.
    int buildAndOpenQuery() override;
    // The delivery-address choice of the current customer; the address chosen there is kept for OK.
    virtual int openAddresses();
    // 1 when the current customer has no delivery addresses (or there is none), so that it can be
    // taken at once; otherwise the address choice opens and 0 is returned.
    virtual int acceptSelection();
    // The open ledger items of the current customer; 0.
    virtual int openLedger();
    // The order situation of the current customer; 0.
    virtual int openOrderSituation();
    // Copies the current customer into customer with the address chosen for it, else with its own
    // address "0"; 1 copied, 2 when there is no current customer.
    virtual int copySelection(CustomerObject& customer);

    // The customer id of the current row; empty when the list has no rows.
    QString currentCustomerId() const;

public slots:
    void rGridDblClick();
    void AddressesActionExecute();
    void LedgerActionExecute();
    void OpenOrdersActionExecute();
    // A new order for the current customer with the delivery address chosen for it.
    void NuovoOrdineClick();
    void PrintBitBtnClick();

private:
    void buildFilters();
    void buildButtons();

    QString agentId;
    quint8 mode;
    CustomerAddressObject selectedAddress;

    QLineEdit* CustomerIdEdit = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* FiscalEdit = nullptr;
    QPushButton* DetailBitBtn = nullptr;
    QPushButton* LedgerBitBtn = nullptr;
    QPushButton* NuovoOrdineBitBtn = nullptr;
    QPushButton* OpenOrdersBitBtn = nullptr;
    QPushButton* PrintBitBtn = nullptr;
    QAction* AddressesAction = nullptr;
    QAction* LedgerAction = nullptr;
    QAction* OpenOrdersAction = nullptr;
};

// Lets the user choose a customer of the agent. 1: the chosen customer and its delivery address were
// copied into customer; 2: cancelled or nothing to copy, customer unchanged.
int selectCustomer(CustomerObject& customer, const QString& agentId, quint8 mode, QWidget* owner,
                   MainServices* mainForm);

// Lets the user pick one of the agent's customers and puts its code into customerEdit; false, leaving
// the edit as it is, when no customer is taken.
bool pickCustomerInto(QLineEdit& customerEdit, const QString& agentId, QWidget* owner, MainServices* mainForm);
