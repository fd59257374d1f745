#pragma once
// The order list: the orders entered with the program, by default those of the current agent and user,
// optionally those of every agent assigned to the login. Here the agent suspends, reactivates and
// deletes orders and prints one; it is the only list that writes to the database, each change in a
// transaction of its own.

#include "DataSet.h"
#include "ListDialog.h"

#include <QString>

class MainServices;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TOrdersDialog : public TListDialog {
    Q_OBJECT

public:
    TOrdersDialog(const QString& agentId, MainServices* mainForm, QWidget* owner, const QString& userId);

    // 0 rows found (the last row becomes the current one), 1 nothing found.
    int buildAndOpenQuery() override;
    // The state changes of the current order: new (1) to suspended (2) and back, each after the user's
    // consent. 0, or 1 when the write failed and was rolled back.
    virtual int suspendOrder();
    virtual int reactivateOrder();
    // Deletes the current order with its lines after the user's consent, unless it was sent already.
    // 0, or 1 when the write failed and was rolled back.
    virtual int deleteOrder();
    // Shows the current order in the order window, read-only as isCurrentOrderReadOnly says, and reads
    // the list again when it closes; 0.
    virtual int openOrderDetail();
    // Prints the current order; 0.
    virtual int printSelectedOrder();
    // A list that cannot be read again stays empty; 0.
    int refreshKeepPosition() override;

    // An order opens read-only when it belongs to another user or was sent (status 3 or 4); false
    // when the list has no rows.
    bool isCurrentOrderReadOnly() const;

public slots:
    void DetailActionExecute();
    void SuspendActionExecute();
    void UnsuspendActionExecute();
    void DeleteActionExecute();
    void PrintActionExecute();
    void CustomerSelectionBitBtnClick();
    // A new order for the current order's customer and delivery address.
    void NuovoOrdineClick();

private:
    struct StatusChange;

    void buildFilters();
    void buildButtons();
    QColor rowColour(int row) const;
    int changeStatus(const StatusChange& change);
    // Runs the statements for the order in one transaction and returns the rows the last one changed;
    // a failure is rolled back and thrown on.
    int writeOrder(const QStringList& statements, const QString& orderId);
    // The current row's value, empty when the list has no rows.
    QString currentValue(const QString& field) const;
    // The current row's status as a number: 0 when there is no row or the status is no number.
    int currentStatus() const;

    QString agentId;
    QString userId;
    Query TmpADOQuery;

    QLineEdit* CustomerIdEdit = nullptr;
    QPushButton* CustomerSelectionBitBtn = nullptr;
    CheckedDatePicker* OrderDateFromPicker = nullptr;
    CheckedDatePicker* OrderDateToPicker = nullptr;
    QComboBox* StatusComboBox = nullptr;
    QCheckBox* AgentCheckBox = nullptr;
    QPushButton* DetailBitBtn = nullptr;
    QPushButton* SuspendBitBtn = nullptr;
    QPushButton* NuovoOrdineBitBtn = nullptr;
    QPushButton* DeleteBitBtn = nullptr;
    QPushButton* PrintBitBtn = nullptr;
    QAction* DetailAction = nullptr;
    QAction* SuspendAction = nullptr;
    QAction* UnsuspendAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* PrintAction = nullptr;
};

// Shows the order list of the agent for the user; the window's modal result.
int showOrdersDialog(const QString& agentId, const QString& userId, QWidget* owner, MainServices* mainForm);
