#pragma once
// The order situation: the company's sales documents of one agent with their amounts, customer and
// delivery address, filtered by customer and order date. Its detail lists every line of the chosen
// document in the open order lines.

#include "ListDialog.h"

#include <QString>

class MainServices;
class QAction;
class QLineEdit;
class QPushButton;

class TSalesHeaderDialog : public TListDialog {
    Q_OBJECT

public:
    // customerId is the opener's customer prefilter, "" for every customer; it goes into the customer
    // filter when the window is shown.
    TSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner, MainServices* mainForm);

    // Lists every line of the current document, delivered ones too; nothing without a document. 0.
    virtual int openDetail();
    // 0 rows found (the last row becomes the current one), 1 nothing found.
    int buildAndOpenQuery() override;

public slots:
    void rGridDblClick();
    void DetailActionExecute();
    void CustomerSelectionBitBtnClick();

protected:
    void FormActivate() override;

private:
    void buildFilters();
    void buildButtons();

    QString agentId;
    QString customerId;

    QLineEdit* CustomerIdEdit = nullptr;
    QPushButton* CustomerSelectionBitBtn = nullptr;
    CheckedDatePicker* OrderDateFromPicker = nullptr;
    CheckedDatePicker* OrderDateToPicker = nullptr;
    QPushButton* DetailBitBtn = nullptr;
    QAction* DetailAction = nullptr;
    QAction* PrintAction = nullptr;
};

// Shows the order situation of the agent, limited to the customer unless customerId is empty; the
// window's modal result.
int showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner, MainServices* mainForm);
