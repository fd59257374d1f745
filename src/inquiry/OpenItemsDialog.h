#pragma once
// The open order lines: the lines of the company's sales orders of one agent with the article's season,
// stock and availability date and the customer's name, filtered by customer, delivery address,
// document, document date and whether something is still to be delivered. Lines still to be delivered
// are white, fully delivered ones light green.

#include "ListDialog.h"
#include "OpenItemsSql.h"

#include <QString>

class MainServices;
class QCheckBox;
class QLineEdit;
class QPushButton;

class TOpenItemsDialog : public TListDialog {
    Q_OBJECT

public:
    // The customer id, document number and delivery address id go into their filters; a non-zero
    // onlyOpen ticks "solo righe inevase".
    TOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                     const QString& addressId, quint8 onlyOpen, QWidget* owner, MainServices* mainForm);

    // 0 rows found, 1 nothing found.
    int buildAndOpenQuery() override;

public slots:
    void CustomerSelectionBitBtnClick();
    void AddressSelectionBitBtnClick();
    void PrintBitBtnClick();

private:
    void buildFilters();
    void buildButtons();
    QColor rowColour(int row) const;

    QString agentId;

    QLineEdit* CustomerIdEdit = nullptr;
    QPushButton* CustomerSelectionBitBtn = nullptr;
    QLineEdit* AddressIdEdit = nullptr;
    QPushButton* AddressSelectionBitBtn = nullptr;
    QLineEdit* OrderIdEdit = nullptr;
    QCheckBox* OpenItemsCheckBox = nullptr;
    CheckedDatePicker* OrderDateFromPicker = nullptr;
    CheckedDatePicker* OrderDateToPicker = nullptr;
    QPushButton* PrintBitBtn = nullptr;
};

// Shows the open order lines of the agent with the given prefilters (empty texts filter nothing); the
// window's modal result.
int showOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                        const QString& addressId, quint8 onlyOpen, QWidget* owner, MainServices* mainForm);
