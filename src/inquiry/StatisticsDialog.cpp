/*
 * Builds the sales statistics window and fills its result table from two reads of the same invoice
 * query, one per date interval. The customer filter and the two intervals feed periodQueryText,
 * buildAndOpenQuery opens both period queries, and fillResultTable walks them together:
 * nextCustomerKey picks the customer that comes next and appendDetailRow pairs one invoice of each
 * period. takeInvoice adds up the customer and grand totals, and appendTotalRow writes them when
 * the customer changes and at the end, so the totals must be reset before each merge. rowColour
 * tints the total rows, and print hands the filled table to the report.
 */
#include "StatisticsDialog.h"

#include "ComponentName.h"
#include "Application.h"
#include "CrystalReportDialog.h"
#include "FormatSettings.h"
#include "CustomerDialog.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "Translation.h"

#include <QAction>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each period runs the same text: the agent's customers joined to their invoices, with the amounts
// cast to float so every driver returns them as numbers. periodQueryText appends the customer
// filter, the date range and the sort order.
const QString periodSql = QStringLiteral(
    "select   c.a_name, s.a_customer_id, s.a_agent_id, s.a_posting_date, s.a_document_no, cast(s.a_amount as float) "
    "as a_amount, cast(s.a_amount_cat01 as float) as a_amount_cat01, cast(s.a_amount_cat02 as float) as "
    "a_amount_cat02, cast(s.a_amount_cat03 as float) as a_amount_cat03 from   t_sales_invoice_stat s,   "
    "t_customer c where   c.a_agent_id=:agentid   and c.a_customer_id = s.a_customer_id ");

// Written in the customer column of the grand total row. Detail rows and customer total rows carry
// a real customer id there.
const QString grandTotalCustomerId = QStringLiteral("999999");

// The amount fields of a period in the result table, in the order of the totals.
const QStringList amountFields = {QStringLiteral("A_AMOUNT"), QStringLiteral("A_AMOUNT_CAT01"),
                                  QStringLiteral("A_AMOUNT_CAT02"), QStringLiteral("A_AMOUNT_CAT03")};

// The platform's money green: grand totals.
const QColor moneyGreen{192, 220, 192};

// A posting date as the program's short date; dates come typed from some drivers and as
// "yyyy-mm-dd[ hh:mm:ss]" texts from others. Anything else stays as it is.
QString shortDateText(const QVariant& value)
{
    QDate date;
    // Only the first ten characters of a text are parsed, so a trailing time is dropped. A text
    // that does not parse gives an invalid date and is shown unchanged through variantToText.
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    else
        date = QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(formatSettings().shortDateFormat) : variantToText(value);
}

// The change from the period-2 amount to the period-1 amount, as "0.00%"; empty unless period 2 sold.
QString changeText(double amount1, double amount2)
{
    // A period-2 total of zero or less leaves the change empty, which also avoids dividing by
    // zero. For 150 against 100 the change is (150 / 100 - 1) * 100 = 50, shown as 50.00%.
    if (amount2 <= 0)
        return QString();
    return fixedToText((amount1 / amount2 - 1) * 100, 2) + u'%';
}

// Returns the customer of a period query's current invoice, or empty once the query is past its
// last invoice. The merge reads empty as that period being done.
QString customerIdAt(const Query& period)
{
    return period.eof() ? QString() : period.asString(QStringLiteral("a_customer_id"));
}

// A date editor with a calendar popup that shows and takes dates in the program's short date
// format.
QDateEdit* newDatePicker(QWidget* parent, const char* name, const QDate& date)
{
    auto* picker = named(new QDateEdit(date, parent), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(formatSettings().shortDateFormat);
    return picker;
}

// Every amount column shares one width and right alignment; only the field and the title differ.
GridColumn amountColumn(const QString& field, const char* title)
{
    return {field, QString::fromUtf8(title), 68, rightAligned, 2};
}

} // namespace

StatisticsPeriods defaultStatisticsPeriods(const QDate& today)
{
    // On 29 February the day becomes 28, because last year is never a leap year and QDate(year -
    // 1, 2, 29) would be invalid.
    const int day = today.month() == 2 && today.day() == 29 ? 28 : today.day();
    return {QDate(today.year(), 1, 1), QDate(today.year(), today.month(), day), QDate(today.year() - 1, 1, 1),
            QDate(today.year() - 1, today.month(), day)};
}

// Both period queries use the connection of the list's own query. The result table gets its fields
// before the grid is bound to it, and the colour callback reads each row's type from that table.
// FormCreate runs last, once the filters and buttons exist.
TStatisticsDialog::TStatisticsDialog(const QString& agentId, MainServices* mainForm, QWidget* owner)
    : TListDialog(mainForm, owner, WithSearchBox)
    , agentId(agentId)
    , rADOQuery1(rADOQuery.connection())
    , rADOQuery2(rADOQuery.connection())
{
    setObjectName(QStringLiteral("StatisticsDialog"));
    setListTitle(N_("Statistiche fatturato"));
    setNoDataText(N_("Nessun ordine trovato in base ai dati di ricerca impostati."));
    setColumns({
        idColumn(QStringLiteral("A_CUSTOMER_ID"), N_("Cliente"), 40),
        {QStringLiteral("A_NAME"), N_("Nome"), 160},
        {QStringLiteral("A_POSTING_DATE"), N_("Periodo 1"), 60, rightAligned},
        amountColumn(QStringLiteral("A_AMOUNT"), N_("Importo")),
        amountColumn(QStringLiteral("A_AMOUNT_CAT01"), N_("Cat 01")),
        amountColumn(QStringLiteral("A_AMOUNT_CAT02"), N_("Cat 02")),
        amountColumn(QStringLiteral("A_AMOUNT_CAT03"), N_("Cat 03")),
        {QStringLiteral("A_POSTING_DATE_2"), N_("Periodo 2"), 60, rightAligned},
        amountColumn(QStringLiteral("A_AMOUNT_2"), N_("Importo")),
        amountColumn(QStringLiteral("A_AMOUNT_CAT01_2"), N_("Cat 01")),
        amountColumn(QStringLiteral("A_AMOUNT_CAT02_2"), N_("Cat 02")),
        amountColumn(QStringLiteral("A_AMOUNT_CAT03_2"), N_("Cat 03")),
    });
    buildResultTable();
    rGrid->setDataSet(&rMemTable);
    rGrid->dataSetModel()->setRowColour([this](int row) { return rowColour(row); });
    buildFilters();
    buildButtons();
    setMinimumSize(610, 667);
    resize(1010, 700);
    FormCreate();
}

void TStatisticsDialog::buildResultTable()
{
    using Type = SimpleMemTable::FieldType;
    // A_TYPE comes first because rowColour reads the row type as column 0.
    rMemTable.addField(QStringLiteral("A_TYPE"), Type::Integer);
    rMemTable.addField(QStringLiteral("A_CUSTOMER_ID"), Type::Text, 20);
    rMemTable.addField(QStringLiteral("A_NAME"), Type::Text, 30);
    // Posting dates are stored as text in the form shortDateText produces. This lets the total
    // rows put their percentage change in the same column.
    rMemTable.addField(QStringLiteral("A_POSTING_DATE"), Type::Text, 10);
    for (const QString& field : amountFields)
        rMemTable.addField(field, Type::Double);
    rMemTable.addField(QStringLiteral("A_POSTING_DATE_2"), Type::Text, 10);
    for (const QString& field : amountFields)
        rMemTable.addField(field + QStringLiteral("_2"), Type::Double);
}

void TStatisticsDialog::buildFilters()
{
    CustomerSelectionBitBtn = newPickButton(GroupBox1, "CustomerSelectionBitBtn", QStringLiteral("customers.svg"));
    connect(CustomerSelectionBitBtn, &QPushButton::clicked, this, &TStatisticsDialog::CustomerSelectionBitBtnClick);
    CustomerIdEdit = addTextFilter(N_("Cod Cliente"), "CustomerIdEdit", {CustomerSelectionBitBtn});
    setFirstFilter(CustomerIdEdit);

    // Both intervals open with today's defaults: this year up to today, and the same span of last
    // year.
    const StatisticsPeriods periods = defaultStatisticsPeriods(QDate::currentDate());
    OrderDate1FromPicker = newDatePicker(GroupBox1, "OrderDate1FromPicker", periods.from1);
    OrderDate1ToPicker = newDatePicker(GroupBox1, "OrderDate1ToPicker", periods.to1);
    addFilter(N_("Intervallo 1"), {OrderDate1FromPicker, new QLabel(N_("a"), GroupBox1), OrderDate1ToPicker});
    OrderDate2FromPicker = newDatePicker(GroupBox1, "OrderDate2FromPicker", periods.from2);
    OrderDate2ToPicker = newDatePicker(GroupBox1, "OrderDate2ToPicker", periods.to2);
    addFilter(N_("Intervallo 2"), {OrderDate2FromPicker, new QLabel(N_("a"), GroupBox1), OrderDate2ToPicker});
}

void TStatisticsDialog::buildButtons()
{
    PrintBitBtn = addButton(N_("Stam&pa"), "PrintBitBtn", QStringLiteral("print.svg"));
    QAction* PrintAction = addListAction(N_("Stam&pa"), "PrintAction", PrintBitBtn);
    connect(PrintAction, &QAction::triggered, this, &TStatisticsDialog::PrintActionExecute);
}

// Read errors thrown by buildAndOpenQuery surface here. Only DatabaseError is caught; any other
// exception goes on to the caller.
int TStatisticsDialog::search()
{
    try {
        return TListDialog::search();
    } catch (const DatabaseError& error) {
        Application::showException(&error);
        return 1;
    }
}

ListQueryText TStatisticsDialog::periodQueryText(const QDate& from, const QDate& to) const
{
    ListQueryText text(periodSql);
    // An empty fragment whose only job is to bind the agentid parameter of periodSql.
    text.add(QString(), {{QStringLiteral("agentid"), agentId}});
    text.addTextFilter(CustomerIdEdit->text(), QStringLiteral(" and lower(c.a_customer_id) like :customerid "),
                       {QStringLiteral("customerid")});
    text.addDateRange(QStringLiteral("s.a_posting_date"), from, to, *mainForm);
    // The merge needs this sort by customer and then posting date: each query must deliver a
    // customer's invoices together and in date order.
    text.add(QStringLiteral(" order by s.a_customer_id, s.a_posting_date "));
    return text;
}

int TStatisticsDialog::buildAndOpenQuery()
{
    // Both queries are closed before their new text is applied, and both are opened before the
    // merge, which reads them side by side.
    rADOQuery1.close();
    rADOQuery2.close();
    periodQueryText(OrderDate1FromPicker->date(), OrderDate1ToPicker->date()).applyTo(rADOQuery1);
    periodQueryText(OrderDate2FromPicker->date(), OrderDate2ToPicker->date()).applyTo(rADOQuery2);
    rADOQuery1.open();
    rADOQuery2.open();
    return fillResultTable();
}

int TStatisticsDialog::fillResultTable()
{
    // The grid is disabled while rows are appended. The table is emptied and reopened so that no
    // row from an earlier search remains.
    rGrid->setEnabled(false);
    rMemTable.emptyTable();
    rMemTable.open();
    rGrid->refresh();
    // The totals are reset before the merge, because a total row is written only when its count is
    // positive.
    resetCustomerTotals();
    resetGrandTotals();
    // When both periods are empty, the table stays empty and 1 is returned.
    if (rADOQuery1.eof() && rADOQuery2.eof()) {
        rGrid->setEnabled(true);
        return 1;
    }
    QString key;
    // The loop ends when nextCustomerKey returns empty after both queries reach their end; that
    // last call also writes the last customer's total row. Example: period 1 has two invoices of
    // A, period 2 one of A and one of B. The rows are A with A, A alone, the A total, B in the
    // period-2 columns, the B total, then the grand total.
    do {
        key = nextCustomerKey(key);
        appendDetailRow(key);
    } while (!key.isEmpty());
    // Writes nothing when no detail row is counted, which is the case once the loop has written
    // the last customer's total.
    appendCustomerTotalRow();
    appendGrandTotalRow();
    rMemTable.first();
    rGrid->refresh();
    rGrid->setEnabled(true);
    rGrid->setFocus();
    return 0;
}

QString TStatisticsDialog::nextCustomerKey(const QString& previousKey)
{
    const QString key1 = customerIdAt(rADOQuery1);
    const QString key2 = customerIdAt(rADOQuery2);
    // The same customer continues while either query still stands on one of its invoices.
    if (!previousKey.isEmpty() && (previousKey == key1 || previousKey == key2))
        return previousKey;
    // The customer has changed, or the merge is starting, so the previous customer's total row
    // goes first. At the start no row is counted and nothing is written.
    appendCustomerTotalRow();
    // Once one period is done, the other period's customer follows. When both are empty, empty is
    // returned and the merge ends.
    if (key1.isEmpty() || key2.isEmpty())
        return key1.isEmpty() ? key2 : key1;
    // When two different customers are pending, the one that sorts first in the locale-aware
    // comparison is taken and the other waits for a later row.
    return QString::localeAwareCompare(key1, key2) > 0 ? key2 : key1;
}

int TStatisticsDialog::appendDetailRow(const QString& key)
{
    if (rADOQuery1.eof() && rADOQuery2.eof())
        return 1;
    // A row holds at most one invoice from each period. A period whose current invoice belongs to
    // another customer leaves its columns empty.
    rMemTable.append();
    rMemTable.setValue(QStringLiteral("A_TYPE"), StatisticsDetailRow);
    if (!rADOQuery1.eof() && customerIdAt(rADOQuery1) == key)
        takeInvoice(rADOQuery1, 0, QString());
    if (!rADOQuery2.eof() && customerIdAt(rADOQuery2) == key)
        takeInvoice(rADOQuery2, 4, QStringLiteral("_2"));
    // These counts tell appendCustomerTotalRow and appendGrandTotalRow that there is something to
    // total.
    ++customerRowCount;
    ++grandRowCount;
    return 0;
}

// Writes the period's current invoice into the columns of the period (suffix), adds its amounts to the
// totals from firstTotal on and moves to the period's next invoice.
void TStatisticsDialog::takeInvoice(Query& period, int firstTotal, const QString& suffix)
{
    // The customer is remembered for its total row. When both periods take part in a row, both
    // write the same id and name.
    currentCustomer = period.asString(QStringLiteral("a_customer_id"));
    rMemTable.setValue(QStringLiteral("A_CUSTOMER_ID"), currentCustomer);
    rMemTable.setValue(QStringLiteral("A_NAME"), period.value(QStringLiteral("a_name")));
    rMemTable.setValue(QStringLiteral("A_POSTING_DATE") + suffix,
                       shortDateText(period.value(QStringLiteral("a_posting_date"))));
    for (int i = 0; i < amountFields.size(); ++i) {
        // NULL reads as 0.
        const double amount = period.asFloat(amountFields[i]);
        rMemTable.setValue(amountFields[i] + suffix, amount);
        customerTotals[firstTotal + i] += amount;
        grandTotals[firstTotal + i] += amount;
    }
    // Advancing here is what moves the merge forward. A period whose invoice was not taken stays
    // on that invoice.
    period.next();
}

void TStatisticsDialog::resetCustomerTotals()
{
    currentCustomer.clear();
    customerRowCount = 0;
    customerTotals.fill(0);
}

void TStatisticsDialog::resetGrandTotals()
{
    grandRowCount = 0;
    grandTotals.fill(0);
}

void TStatisticsDialog::appendCustomerTotalRow()
{
    // With no detail row since the last reset there is no total row, so the start of the merge and
    // repeated calls add no empty totals.
    if (customerRowCount <= 0)
        return;
    appendTotalRow(StatisticsCustomerTotalRow, currentCustomer, N_("Totale Cliente"), customerTotals);
    // Resetting after writing makes a second call for the same customer do nothing.
    resetCustomerTotals();
}

void TStatisticsDialog::appendGrandTotalRow()
{
    if (grandRowCount <= 0)
        return;
    // Written once, after the last customer's total, with the sums of every detail row of the
    // search.
    appendTotalRow(StatisticsGrandTotalRow, grandTotalCustomerId, N_("Totale Fatturato"), grandTotals);
    resetGrandTotals();
}

void TStatisticsDialog::appendTotalRow(StatisticsRowType type, const QString& customerId, const char* name,
                                       const Totals& totals)
{
    rMemTable.append();
    rMemTable.setValue(QStringLiteral("A_TYPE"), type);
    rMemTable.setValue(QStringLiteral("A_CUSTOMER_ID"), customerId);
    rMemTable.setValue(QStringLiteral("A_NAME"), _(name));
    // In a total row, the posting-date column holds the change of the period-1 amount total
    // against the period-2 one, not a date.
    rMemTable.setValue(QStringLiteral("A_POSTING_DATE"), changeText(totals[0], totals[4]));
    for (int i = 0; i < amountFields.size(); ++i) {
        rMemTable.setValue(amountFields[i], totals[i]);
        rMemTable.setValue(amountFields[i] + QStringLiteral("_2"), totals[4 + i]);
    }
}

void TStatisticsDialog::print()
{
    // Both queries must be open, as after a search that read both periods, and at least one of
    // them must have found an invoice.
    const bool searched = rADOQuery1.isActive() && rADOQuery2.isActive();
    if (searched && (rADOQuery1.recordCount() > 0 || rADOQuery2.recordCount() > 0))
        showReport(mainForm->getReportDirectory(), QStringLiteral("statistics.rpt"), &rMemTable, this);
    else
        warnNothingToPrint(N_("Stampa statistica fatturato"));
}

void TStatisticsDialog::PrintActionExecute()
{
    print();
}

void TStatisticsDialog::CustomerSelectionBitBtnClick()
{
    // The list is searched again only when pickCustomerInto reports true.
    if (pickCustomerInto(*CustomerIdEdit, agentId, this, mainForm))
        search();
}

QColor TStatisticsDialog::rowColour(int row) const
{
    // A_TYPE is the table's first field.
    switch (rMemTable.cell(row, 0).toInt()) {
    case StatisticsCustomerTotalRow:
        return lightGreenRow;
    case StatisticsGrandTotalRow:
        return moneyGreen;
    // Detail rows, and any other type, are white.
    default:
        return QColor(Qt::white);
    }
}

int showStatisticsDialog(const QString& agentId, QWidget* owner, MainServices* mainForm)
{
    // The dialog lives on the stack for the modal run and is destroyed when runModal returns.
    TStatisticsDialog dialog(agentId, mainForm, owner);
    return runModal(dialog);
}
