/*
 * Builds the notified-articles list. The constructor lays out the columns, a request-date range,
 * the all-agents check and a print button. Each search runs buildAndOpenQuery. It joins the
 * requests to the articles, limits them by the date range and, unless the check is set, by the
 * current agent, and opens the list at its last row. Activating the window only maximises it.
 * After each search the grid keeps the focus with no default button.
 */
#include "NotifiedArticlesDialog.h"

#include "ListDialogParts.h"
#include "MainServices.h"
#include "SqlDialect.h"
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

namespace {

// Requests whose article variant is missing from the articles are listed with empty descriptions. A
// request for an article without variants stores the empty variant text, while the article may hold
// NULL: the variants are joined with the two matching each other.
const QString requestSql = QStringLiteral(
    "select pr.A_USER_ID, cast(pr.A_PRODUCT_REQUEST_ID as float) as A_PRODUCT_REQUEST_ID, pr.A_AGENT_ID, "
    "pr.A_ITEM_ID, pr.A_VARIANT_ID, cast(pr.A_QUANTITY as float) as a_quantity, pr.A_REQUEST_DATE, p.A_DESCRIPTION, "
    "p.A_DESCRIPTION2 from   t_product_request pr   left outer join t_product p on   pr.a_item_id = p.a_item_id   "
    "and ") + sqlSameVariant(QStringLiteral("pr.a_variant_id"), QStringLiteral("p.a_variant_id"))
    + QStringLiteral(" where   1=1 ");

} // namespace

TNotifiedArticlesDialog::TNotifiedArticlesDialog(const QString& agentId, MainServices* mainForm, QWidget* owner)
    : TListDialog(mainForm, owner, WithSearchBox)
    , agentId(agentId)
{
    setObjectName(QStringLiteral("NotifiedArticlesDialog"));
    // Ordered by request date, so with openQueryAtLastRow the last request of the list becomes the
    // current row.
    orderBy = QStringLiteral("a_request_date");
    setListTitle(N_("Lista articoli notificati"));
    setNoDataText(N_("Nessun dato trovato in base ai dati di ricerca impostati."));
    // Item and variant are columns of both tables.
    setTitleSortMap({{QStringLiteral("A_ITEM_ID"), QStringLiteral("pr.A_ITEM_ID")},
                     {QStringLiteral("A_VARIANT_ID"), QStringLiteral("pr.A_VARIANT_ID")}});
    setColumns({
        idColumn(QStringLiteral("A_USER_ID"), N_("Utente"), 80),
        {QStringLiteral("A_PRODUCT_REQUEST_ID"), N_("Nr."), 48, rightAligned},
        idColumn(QStringLiteral("A_AGENT_ID"), N_("Ag."), 24),
        idColumn(QStringLiteral("A_ITEM_ID"), N_("Articolo"), 86),
        idColumn(QStringLiteral("A_VARIANT_ID"), N_("Variante"), 55),
        {QStringLiteral("A_DESCRIPTION"), N_("Descrizione"), 160},
        {QStringLiteral("A_DESCRIPTION2"), N_("Variante"), 160},
        {QStringLiteral("A_QUANTITY"), N_("Quantita"), 55, rightAligned},
        {QStringLiteral("A_REQUEST_DATE"), N_("Data richiesta"), 116, leftAligned, -1, true},
    });
    buildFilters();
    buildButtons();
    setMinimumSize(610, 667);
    resize(944, 670);
    FormCreate();
}

void TNotifiedArticlesDialog::buildFilters()
{
    std::tie(OrderDateFromPicker, OrderDateToPicker) =
        addDateRangeFilter(N_("Data notifica"), "OrderDateFromPicker", "OrderDateToPicker");
    // When checked, the agent condition is left out of the query.
    AgentCheckBox = addCheckFilter(N_("di tutti gli agenti assegnati"), "AgentCheckBox");
}

void TNotifiedArticlesDialog::buildButtons()
{
    PrintBitBtn = addButton(N_("Stam&pa"), "PrintBitBtn", QStringLiteral("print.svg"));
    connect(PrintBitBtn, &QPushButton::clicked, this, &TNotifiedArticlesDialog::PrintBitBtnClick);
    // The grid's menu names a detail and a print, but neither has a command.
    for (const char* caption : {N_("&Dettaglio"), N_("Stam&pa")})
        GridPopupMenu->addAction(QString::fromUtf8(caption))->setEnabled(false);
}

int TNotifiedArticlesDialog::buildAndOpenQuery()
{
    ListQueryText text(requestSql);
    // The range is taken from each picker's checkedDate.
    text.addDateRange(QStringLiteral("pr.a_request_date"), OrderDateFromPicker->checkedDate(),
                      OrderDateToPicker->checkedDate(), *mainForm);
    // Checking the box removes the agent condition, so every agent's requests are listed.
    if (!AgentCheckBox->isChecked())
        text.add(QStringLiteral(" and a_agent_id = :agentid "), {{QStringLiteral("agentid"), agentId}});
    // The order clause must come after every filter.
    text.add(QStringLiteral(" order by ") + orderBy);
    return openQueryAtLastRow(text);
}

void TNotifiedArticlesDialog::focusAfterSearch(int)
{
    rGrid->setFocus();
    SearchBitBtn->setDefault(false);
}

void TNotifiedArticlesDialog::FormActivate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TNotifiedArticlesDialog::PrintBitBtnClick()
{
    printList(QStringLiteral("articlerequest_list.rpt"), N_("Stampa articoli notificati"));
}

// The dialog lives on the stack for the modal run and is gone when the result returns.
int showNotifiedArticlesDialog(const QString& agentId, QWidget* owner, MainServices* mainForm)
{
    TNotifiedArticlesDialog dialog(agentId, mainForm, owner);
    return runModal(dialog);
}
