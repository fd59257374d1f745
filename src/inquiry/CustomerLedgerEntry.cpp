/*
 * Builds the ledger window of one customer of one agent: the constructor lays out the columns, a
 * strip of totals above the group box content, a comment panel below it and a print button, and
 * routes OK through the comment check. Each search runs buildAndOpenQuery, which reads the credit
 * limit and the totals through their own queries on the list query's connection, shows them, and
 * then opens the item list in orderBy order. Rows are coloured by their status. showCustomerLedger
 * builds the window first, because its queries also decide, through hasOverdueItems, whether
 * comment mode shows it at all.
 */
#include "CustomerLedgerEntry.h"

#include "ComponentName.h"
#include "CrystalReportDialog.h"
#include "FormatSettings.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "Translation.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <memory>

namespace {

// Due date first, then document number and instalment, so items due on the same day keep their
// document order; clicking the due-date title also sorts by this whole clause.
const QString defaultOrder = QStringLiteral("A_DUE_DATE, A_DOCUMENT_NO, A_DOCUMENT_OCCURENCE");

// NULL numbers become 0 and are cast to float, and the status becomes a one-character text; both
// parameters limit the rows to the agent and the customer, and buildAndOpenQuery appends the order
// clause.
const QString listSql = QStringLiteral(
    "select cast (coalesce(A_CUSTOMER_LEDGER_ENTRY_ID,0) as float) as A_CUSTOMER_LEDGER_ENTRY_ID , A_CUSTOMER_ID, "
    "A_AGENT_ID, A_POSTING_DATE, A_DOCUMENT_NO, cast(coalesce(A_DOCUMENT_OCCURENCE,0) as float) as "
    "A_DOCUMENT_OCCURENCE, A_PAYMENT_METHOD, A_DUE_DATE, cast (A_STATUS as varchar(1)) as A_STATUS, "
    "cast(coalesce(A_REMAINING_AMOUNT,0) as float) as A_REMAINING_AMOUNT, cast (coalesce(A_PAID_AMOUNT,0) as float) "
    "as A_PAID_AMOUNT, cast(coalesce(A_TOTAL_AMOUNT,0) as float) as A_TOTAL_AMOUNT from t_customer_ledger_entry "
    "where a_agent_id=:agentid and  a_customer_id=:customerid ");

const QString totalsSql = QStringLiteral(
    "select   count(*) as a_num,   sum(coalesce(a_total_amount,0)) as a_total_amount,   sum(     CASE     WHEN "
    "a_status = 'I' THEN 0     ELSE a_remaining_amount     END   ) as a_remaining_amount,   sum(     CASE     WHEN "
    "a_payment_method = 'ASSEGNO' THEN       0     ELSE       CASE       WHEN a_status = 'S' THEN a_remaining_amount "
    "      ELSE 0       END     END   ) as a_due_amount,   sum(     CASE     WHEN a_payment_method = 'ASSEGNO' THEN "
    "      CASE       WHEN a_status = 'S' THEN a_remaining_amount       ELSE 0       END     ELSE       0     END   "
    ") as a_check_amount,   sum(     CASE     WHEN a_status = 'I' THEN a_remaining_amount     ELSE 0     END   ) as "
    "a_insolved_amount from   t_customer_ledger_entry where a_agent_id=:agentid and a_customer_id=:customerid ");

// A credit limit that is NULL reads 0; a customer missing for this agent gives no row.
const QString creditLimitSql = QStringLiteral(
    "select cast(coalesce(a_credit_limit,0) as float) as a_credit_limit from t_customer where a_agent_id=:agentid "
    "and a_customer_id=:customerid ");

// The text stops at "<=" because hasOverdueItems appends the database's current-date expression
// from mainForm->sqlNow().
const QString overdueSql = QStringLiteral(
    "select sum(a_remaining_amount) as a_due_amount from t_customer_ledger_entry where a_agent_id=:agentid and "
    "a_customer_id=:customerid and a_due_date <= ");

// Light red, the platform colour 11842815 (B4B4FF in its blue-green-red order): unpaid items.
const QColor lightRedRow{0xFF, 0xB4, 0xB4};

// checkComment refuses a comment shorter than this: 9 characters are refused, 10 accepted.
const int minimumCommentLength = 10;
// The maximum length of CommentEdit, so longer text cannot be typed at all.
const int maximumCommentLength = 250;

// A right-aligned, 100-wide column for the amounts of the list.
GridColumn amountColumn(const QString& field, const char* title)
{
    return {field, QString::fromUtf8(title), 100, rightAligned, 2};
}

// A left-aligned date column of the given width.
GridColumn dateColumn(const QString& field, const char* title, int width)
{
    return {field, QString::fromUtf8(title), width, leftAligned, -1, true};
}

// A total of a data-bound edit: empty when the query could not be read or the sum is NULL.
QString totalText(const Query& query, const QString& field)
{
    // A failed open leaves the query inactive. A customer without items gets NULL sums over zero
    // rows. Both cases show an empty edit rather than 0. A customer row with no credit limit still
    // shows 0, because the query coalesces it.
    if (!query.isActive() || query.isEmpty() || query.isNull(field))
        return QString();
    return fixedToText(query.asFloat(field), 2);
}

// Only DatabaseError is caught; the query then stays closed, which totalText and hasOverdueItems
// read as empty and as no overdue items. Other exceptions pass on.
void openIgnoringErrors(Query& query)
{
    try {
        query.open();
    } catch (const DatabaseError&) {
        // A part that cannot be read stays empty.
    }
}

} // namespace

// The three side queries use the list query's connection; the window has no search box.
TCustomerLedgerEntry::TCustomerLedgerEntry(QWidget* owner, MainServices* mainForm, const QString& agentId,
                                           const QString& customerId, quint8 commentMode)
    : TListDialog(mainForm, owner, WithoutSearchBox)
    , agentId(agentId)
    , customerId(customerId)
    , commentMode(commentMode)
    , rSumADOQuery(rADOQuery.connection())
    , rCustomerADOQuery(rADOQuery.connection())
    , rTmpADOQuery(rADOQuery.connection())
{
    setObjectName(QStringLiteral("CustomerLedgerEntry"));
    orderBy = defaultOrder;
    setListTitle(N_("Elenco partite aperte"));
    setNoDataText(N_("Non ci sono partite aperte per il cliente selezionato."));
    // Clicking the due-date title sorts by the full default order, not by the due date alone.
    setTitleSortMap({{QStringLiteral("A_DUE_DATE"), defaultOrder}});
    setColumns({
        idColumn(QStringLiteral("A_CUSTOMER_ID"), N_("Cliente"), 48),
        dateColumn(QStringLiteral("A_POSTING_DATE"), N_("Data contabile"), 84),
        idColumn(QStringLiteral("A_DOCUMENT_NO"), N_("Documento"), 84),
        {QStringLiteral("A_DOCUMENT_OCCURENCE"), N_("Rata"), 35, rightAligned},
        idColumn(QStringLiteral("A_PAYMENT_METHOD"), N_("Pagamento"), 100),
        dateColumn(QStringLiteral("A_DUE_DATE"), N_("Scadenza"), 84),
        idColumn(QStringLiteral("A_STATUS"), N_("Stato"), 30),
        amountColumn(QStringLiteral("A_TOTAL_AMOUNT"), N_("Totale")),
        amountColumn(QStringLiteral("A_REMAINING_AMOUNT"), N_("Da incassare")),
    });
    // The strip is inserted at index 0 of the group box layout and the comment panel is appended
    // at its end, so whatever the group box already holds sits between them.
    buildTotalsStrip();
    buildCommentPanel();
    Stampa_BitBtn = addButton(N_("&Stampa"), "Stampa_BitBtn", QStringLiteral("print.svg"));
    connect(Stampa_BitBtn, &QPushButton::clicked, this, &TCustomerLedgerEntry::Stampa_BitBtnClick);
    // OK first checks the comment, which may keep the window open.
    disconnect(OkBitBtn, &QPushButton::clicked, this, nullptr);
    // With its earlier connections to this dialog removed, OK reaches only OkBitBtnClick, which
    // can refuse to close.
    connect(OkBitBtn, &QPushButton::clicked, this, &TCustomerLedgerEntry::OkBitBtnClick);
    // Each row's colour is asked for per row and comes from its status.
    rGrid->dataSetModel()->setRowColour([this](int row) { return rowColour(row); });
    setMinimumSize(610, 400);
    resize(820, 520);
    // FormCreate runs only after every widget and connection above exists.
    FormCreate();
}

void TCustomerLedgerEntry::buildTotalsStrip()
{
    auto* strip = named(new QWidget(GroupBox), "TotalsPanel");
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(6);
    // A default-constructed QColor is invalid, so addTotalEdit leaves these edits with the normal
    // palette.
    const QColor standard;
    OpenDBEdit = addTotalEdit(strip, N_("Aperto"), "OpenDBEdit", standard);
    DueDBEdit = addTotalEdit(strip, N_("Scaduto"), "DueDBEdit", lightGreenRow);
    CheckDBEdit = addTotalEdit(strip, N_("Assegni"), "CheckDBEdit", lightGreenRow);
    InsolvedDBEdit = addTotalEdit(strip, N_("Insoluto"), "InsolvedDBEdit", lightRedRow);
    DBEdit1 = addTotalEdit(strip, N_("Fido"), "DBEdit1", standard);
    layout->addStretch();
    // The group box layout must be a QBoxLayout for this cast; index 0 puts the strip first.
    static_cast<QBoxLayout*>(GroupBox->layout())->insertWidget(0, strip);
}

QLineEdit* TCustomerLedgerEntry::addTotalEdit(QWidget* strip, const char* caption, const char* name,
                                              const QColor& background)
{
    auto* edit = named(new QLineEdit(strip), name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(100);
    // Only a valid colour replaces the base colour of the edit.
    if (background.isValid()) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, background);
        edit->setPalette(palette);
    }
    auto* label = new QLabel(QString::fromUtf8(caption), strip);
    label->setBuddy(edit);
    // Each caption keeps a gap to the edit before it.
    label->setContentsMargins(strip->layout()->count() > 0 ? 10 : 0, 0, 0, 0);
    strip->layout()->addWidget(label);
    strip->layout()->addWidget(edit);
    return edit;
}

void TCustomerLedgerEntry::buildCommentPanel()
{
    CommentPanel = named(new QFrame(GroupBox), "CommentPanel");
    CommentPanel->setFrameShape(QFrame::StyledPanel);
    CommentPanel->setAutoFillBackground(true);
    QPalette palette = CommentPanel->palette();
    palette.setColor(QPalette::Window, lightGreenRow);
    CommentPanel->setPalette(palette);
    CommentLabel = named(new QLabel(N_("Invia commento sulle partite aperte"), CommentPanel), "CommentLabel");
    CommentEdit = named(new QLineEdit(CommentPanel), "CommentEdit");
    CommentEdit->setMaxLength(maximumCommentLength);
    CommentLabel->setBuddy(CommentEdit);
    auto* layout = new QVBoxLayout(CommentPanel);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(CommentLabel);
    layout->addWidget(CommentEdit);
    // The panel is built in every mode, so CommentEdit is never null for checkComment and
    // commentText; only comment mode shows it.
    CommentPanel->setVisible(commentMode == LedgerCommentMode);
    static_cast<QBoxLayout*>(GroupBox->layout())->addWidget(CommentPanel);
}

int TCustomerLedgerEntry::buildAndOpenQuery()
{
    // Every query is closed first, so a new search reads everything again instead of showing old
    // totals.
    closeQuery();
    rSumADOQuery.close();
    rCustomerADOQuery.close();
    // The credit limit and totals are read before the list, and their failure does not stop it.
    openCreditLimit();
    openTotals();
    showTotals();
    ListQueryText text(listSql);
    text.add(QStringLiteral("order by ") + orderBy,
             {{QStringLiteral("agentid"), agentId}, {QStringLiteral("customerid"), customerId}});
    openQuery(text);
    // 0 when the list has rows, 1 when it is empty.
    return hasRows() ? 0 : 1;
}

void TCustomerLedgerEntry::openCreditLimit()
{
    rCustomerADOQuery.setSql(creditLimitSql);
    rCustomerADOQuery.setParam(QStringLiteral("agentid"), agentId);
    rCustomerADOQuery.setParam(QStringLiteral("customerid"), customerId);
    openIgnoringErrors(rCustomerADOQuery);
}

void TCustomerLedgerEntry::openTotals()
{
    rSumADOQuery.setSql(totalsSql);
    rSumADOQuery.setParam(QStringLiteral("agentid"), agentId);
    rSumADOQuery.setParam(QStringLiteral("customerid"), customerId);
    openIgnoringErrors(rSumADOQuery);
}

void TCustomerLedgerEntry::showTotals()
{
    OpenDBEdit->setText(totalText(rSumADOQuery, QStringLiteral("a_remaining_amount")));
    DueDBEdit->setText(totalText(rSumADOQuery, QStringLiteral("a_due_amount")));
    CheckDBEdit->setText(totalText(rSumADOQuery, QStringLiteral("a_check_amount")));
    InsolvedDBEdit->setText(totalText(rSumADOQuery, QStringLiteral("a_insolved_amount")));
    DBEdit1->setText(totalText(rCustomerADOQuery, QStringLiteral("a_credit_limit")));
}

bool TCustomerLedgerEntry::hasOverdueItems()
{
    // The query is closed before and after, so each call runs it afresh and leaves nothing open.
    rTmpADOQuery.close();
    rTmpADOQuery.setSql(overdueSql + mainForm->sqlNow());
    rTmpADOQuery.setParam(QStringLiteral("agentid"), agentId);
    rTmpADOQuery.setParam(QStringLiteral("customerid"), customerId);
    openIgnoringErrors(rTmpADOQuery);
    bool overdue = false;
    if (rTmpADOQuery.isActive() && !rTmpADOQuery.isEmpty()) {
        // NULL and anything that is no number read as 0.
        const double sum = rTmpADOQuery.asFloat(QStringLiteral("a_due_amount"));
        // A sum between -1 and 1 inclusive counts as none: 0.50 or exactly 1 gives false, 1.01 or
        // -3 gives true.
        overdue = sum > 1.0 || sum < -1.0;
    }
    rTmpADOQuery.close();
    return overdue;
}

void TCustomerLedgerEntry::checkComment()
{
    if (commentMode != LedgerCommentMode)
        return;
    if (CommentEdit->text().size() < minimumCommentLength) {
        messageBox(_("Prego inserire un commento sulle partite aperte."), _("Avviso"), MsgIcon::Information, {MsgOk});
        // This only lowers the pending result to 0; OkBitBtnClick reads it and then leaves the
        // window open.
        setResult(0);
    }
}

QString TCustomerLedgerEntry::commentText() const
{
    return CommentEdit->text();
}

void TCustomerLedgerEntry::OkBitBtnClick()
{
    // The result is set to 1 first so that checkComment can lower it; in browse mode checkComment
    // returns at once and OK always closes with 1.
    setResult(1);
    checkComment();
    if (result() == 1)
        done(1);
}

void TCustomerLedgerEntry::Stampa_BitBtnClick()
{
    // The report reads rADOQuery itself, so it runs only when readWholeList succeeds and the list
    // has rows.
    if (readWholeList() && hasRows())
        showReport(mainForm->getReportDirectory(), QStringLiteral("partite_aperte_list.rpt"), &rADOQuery, this);
}

void TCustomerLedgerEntry::FormShow()
{
    // The list is filled as soon as the window shows.
    search();
}

void TCustomerLedgerEntry::FormActivate()
{
    rGrid->setFocus();
    // The maximised state is added to the current window state flags, keeping the others.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QColor TCustomerLedgerEntry::rowColour(int row) const
{
    const int field = rADOQuery.fieldIndex(QStringLiteral("A_STATUS"));
    // A list without the status column gives an empty status, so every row stays white.
    const QString status = field < 0 ? QString() : variantToText(rADOQuery.cell(row, field));
    if (status == u"S")
        return lightGreenRow;
    if (status == u"I")
        return lightRedRow;
    return QColor(Qt::white);
}

int showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId, quint8 commentMode,
                       QWidget* owner, MainServices* mainForm)
{
    // Starts at 1, the result of comment mode when there are no overdue items and nothing is
    // shown.
    int result = 1;
    const auto dialog = std::make_unique<TCustomerLedgerEntry>(owner, mainForm, agentId, customerId, commentMode);
    // Short-circuit: browse mode never runs the overdue query.
    if (commentMode == LedgerBrowseMode || dialog->hasOverdueItems()) {
        result = dialog->exec();
        if (result == 1)
            comment = dialog->commentText();
    }
    // Pending events are handled after the modal window closes, before the result goes back.
    QCoreApplication::processEvents();
    return result;
}
