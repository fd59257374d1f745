#pragma once
// The open ledger items of one customer of one agent, with a strip of totals (open, overdue, cheques,
// unpaid, credit limit) above the list. The same window asks for the payment comment when an order of
// a customer with overdue items is confirmed: then it shows a comment edit and accepts OK only with a
// comment of at least 10 characters.

#include "DataSet.h"
#include "ListDialog.h"

#include <QColor>
#include <QString>

class MainServices;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Modes of the ledger window.
enum LedgerMode : quint8 {
    LedgerBrowseMode = 0,  // shows the items
    LedgerCommentMode = 1, // shown only with overdue items; OK needs a payment comment
};

class TCustomerLedgerEntry : public TListDialog {
    Q_OBJECT

public:
    TCustomerLedgerEntry(QWidget* owner, MainServices* mainForm, const QString& agentId, const QString& customerId,
                         quint8 commentMode);

    // Loads the list, the totals and the credit limit; 0 when the list has rows, else 1. A query that
    // cannot be read leaves its part empty.
    int buildAndOpenQuery() override;
    // In comment mode, a comment shorter than 10 characters is refused with a box and keeps the window
    // open (the pending modal result becomes 0).
    virtual void checkComment();
    // Whether the items due up to now sum to more than 1 or less than -1, whatever their status; a
    // query that fails counts as none.
    virtual bool hasOverdueItems();

    // The text of the comment edit.
    QString commentText() const;

public slots:
    void OkBitBtnClick();
    void Stampa_BitBtnClick();

protected:
    void FormShow() override;
    void FormActivate() override;
    // The list neither moves the focus nor changes the default button after a search.
    void focusAfterSearch(int) override {}

private:
    void buildTotalsStrip();
    void buildCommentPanel();
    QLineEdit* addTotalEdit(QWidget* strip, const char* caption, const char* name, const QColor& background);
    void openTotals();
    void openCreditLimit();
    void showTotals();
    QColor rowColour(int row) const;

    QString agentId;
    QString customerId;
    quint8 commentMode;

    Query rSumADOQuery;
    Query rCustomerADOQuery;
    Query rTmpADOQuery;

    QLineEdit* OpenDBEdit = nullptr;
    QLineEdit* DueDBEdit = nullptr;
    QLineEdit* CheckDBEdit = nullptr;
    QLineEdit* InsolvedDBEdit = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QFrame* CommentPanel = nullptr;
    QLabel* CommentLabel = nullptr;
    QLineEdit* CommentEdit = nullptr;
    QPushButton* Stampa_BitBtn = nullptr;
};

// Shows the open ledger items of the customer. In browse mode (0) the window is shown and its result
// returned; OK empties comment. In comment mode (1) the window is shown only when the customer has
// overdue items: 1 then means OK with the typed comment now in comment, 2 cancelled (comment
// unchanged); without overdue items the result is 1 at once and comment stays as it was.
int showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId, quint8 commentMode,
                       QWidget* owner, MainServices* mainForm);
