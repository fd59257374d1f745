#pragma once
// The sales statistics: the invoiced sales of the agent's customers in two periods, side by side. The
// invoices of both periods are read ordered by customer and posting date and merged into a result
// table: the n-th invoice of a customer in period 1 shares a row with its n-th invoice in period 2,
// then comes a total row per customer and a grand total row, each with the change from period 2 to
// period 1 in percent.

#include "DataSet.h"
#include "ListDialog.h"
#include "MemTable.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <array>

class MainServices;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The periods the statistics open with on a given day: from 1 January of this year up to the day,
// against the same part of last year; on 29 February both end on 28 February.
struct StatisticsPeriods {
    QDate from1;
    QDate to1;
    QDate from2;
    QDate to2;
};
StatisticsPeriods defaultStatisticsPeriods(const QDate& today);

// Row types of the result table.
enum StatisticsRowType { StatisticsDetailRow = 0, StatisticsCustomerTotalRow = 1, StatisticsGrandTotalRow = 3 };

class TStatisticsDialog : public TListDialog {
    Q_OBJECT

public:
    TStatisticsDialog(const QString& agentId, MainServices* mainForm, QWidget* owner);

    // 0 rows found, 1 none in either period. A period query that cannot be read is reported in an error
    // box with its reason, as an error no handler caught; the table keeps what it showed and 1 is
    // returned.
    int search() override;
    // The result table to the report "statistics.rpt", or a warning box when no search found invoices.
    virtual void print();
    // Reads both periods and fills the result table; throws DatabaseError when a period cannot be read.
    int buildAndOpenQuery() override;
    // The merge of both periods into the result table; 1 when both are empty, else 0.
    virtual int fillResultTable();
    // The customer whose invoices come next: the previous one while either period still has one of
    // its invoices, else (after its total row) the smaller of the two periods' next customers; empty
    // at the end.
    virtual QString nextCustomerKey(const QString& previousKey);
    // One row pairing the next invoice of the customer in each period; 1 when both periods are done.
    virtual int appendDetailRow(const QString& key);
    virtual void resetCustomerTotals();
    virtual void resetGrandTotals();
    // The total rows; nothing when they would sum no detail row.
    virtual void appendCustomerTotalRow();
    virtual void appendGrandTotalRow();

    const SimpleMemTable& resultTable() const { return rMemTable; }

public slots:
    void PrintActionExecute();
    void CustomerSelectionBitBtnClick();
    // The result table keeps its merge order.
    void rGridTitleClick(const QString&) override {}

protected:
    // The search neither moves the focus nor changes the default button; the merge focuses the grid.
    void focusAfterSearch(int) override {}

private:
    // Amount, category 01, 02, 03 of period 1, then the same of period 2.
    using Totals = std::array<double, 8>;

    void buildResultTable();
    void buildFilters();
    void buildButtons();
    ListQueryText periodQueryText(const QDate& from, const QDate& to) const;
    void takeInvoice(Query& period, int firstTotal, const QString& suffix);
    void appendTotalRow(StatisticsRowType type, const QString& customerId, const char* name, const Totals& totals);
    QColor rowColour(int row) const;

    QString agentId;
    QString currentCustomer;
    int customerRowCount = 0;
    Totals customerTotals{};
    int grandRowCount = 0;
    Totals grandTotals{};

    Query rADOQuery1;
    Query rADOQuery2;
    SimpleMemTable rMemTable;

    QLineEdit* CustomerIdEdit = nullptr;
    QPushButton* CustomerSelectionBitBtn = nullptr;
    QDateEdit* OrderDate1FromPicker = nullptr;
    QDateEdit* OrderDate1ToPicker = nullptr;
    QDateEdit* OrderDate2FromPicker = nullptr;
    QDateEdit* OrderDate2ToPicker = nullptr;
    QPushButton* PrintBitBtn = nullptr;
};

// Shows the statistics of the agent's customers; returns the modal result.
int showStatisticsDialog(const QString& agentId, QWidget* owner, MainServices* mainForm);
