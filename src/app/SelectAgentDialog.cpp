/*
 * Shows the agents of t_agent in a grid and returns the one the user picks. The dialog's query
 * runs before the window is shown and again on each title click. A title click changes the sort
 * column only when sortableField recognises the name, so the order clause is built from known
 * names alone. Choosing, by OK or by activating a row, gives 1, and closing gives 2.
 * showSelectAgentDialog skips the window when fewer than two agents exist and reads the query's
 * current row.
 */
#include "SelectAgentDialog.h"

#include "DataSetGrid.h"
#include "Main.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString agentIdField = QStringLiteral("A_AGENT_ID");
const QString agentNameField = QStringLiteral("A_NAME");

// Only the grid's own field names may reach the order clause.
QString sortableField(const QString& field)
{
    // Matching ignores case but returns the canonical name, so "a_name" gives A_NAME. Any other
    // name gives an empty text, which rDBGridTitleClick ignores.
    for (const QString& known : {agentIdField, agentNameField}) {
        if (field.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    }
    return QString();
}

} // namespace

// The list is sorted by a_name until a title is clicked. A null owner leaves the query without a
// connection.
TSelectAgentDialogDlg::TSelectAgentDialogDlg(TMainForm* owner)
    : CentredDialog(owner)
    , orderBy(QStringLiteral("a_name"))
    , rADOQuery(owner ? &owner->connection() : nullptr)
{
    setObjectName(QStringLiteral("SelectAgentDialogDlg"));
    setWindowTitle(N_("Seleziona agente"));
    setWindowFlags(dialogWindowFlags);
    buildComponents();
    FormCreate();
}

void TSelectAgentDialogDlg::buildComponents()
{
    GroupBox1 = new QGroupBox(N_("Seleziona agente"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    rDBGrid = new DataSetGrid(GroupBox1);
    rDBGrid->setObjectName(QStringLiteral("rDBGrid"));
    rDBGrid->setDataSet(&rADOQuery);
    rDBGrid->setAlternatingRowColors(true);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(rDBGrid);

    OkBitBtn = new QPushButton(QIcon(QStringLiteral(":/icons/ok.svg")), N_("O&K"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    OkBitBtn->setMinimumWidth(96);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    setMinimumSize(320, 260);
    resize(420, 320);

    // OK and row activation both end with 1, which showSelectAgentDialog takes as a choice of the
    // current row.
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(rDBGrid, &DataSetGrid::titleClicked, this, &TSelectAgentDialogDlg::rDBGridTitleClick);
    connect(rDBGrid, &DataSetGrid::rowActivated, this, &TSelectAgentDialogDlg::rDBGridDblClick);
}

void TSelectAgentDialogDlg::FormCreate()
{
    translateComponent(this);
    rDBGrid->setColumns({idColumn(agentIdField, _("Agente"), 48), {agentNameField, _("Nome"), 220}});
}

int TSelectAgentDialogDlg::refresh()
{
    return runQuery();
}

int TSelectAgentDialogDlg::runQuery()
{
    rADOQuery.close();
    // The grid must not go on showing rows of the closed query, also when opening fails.
    rDBGrid->refresh();
    // orderBy is either the initial a_name or a name that sortableField returned, never the
    // clicked text as it came from the grid.
    rADOQuery.setSql(QStringLiteral("select * from t_agent ") + QStringLiteral(" order by ") + orderBy);
    rADOQuery.open();
    rDBGrid->refresh();
    // recordCount decides only the return value; the grid shows the rows either way.
    return rADOQuery.recordCount() > 0 ? 0 : 1;
}

QString TSelectAgentDialogDlg::getSelectedAgentId()
{
    // Reads the query's current row, which follows the grid's selection. With no rows it returns
    // an empty text instead of reading a field.
    return rADOQuery.recordCount() == 0 ? QString() : rADOQuery.asString(QStringLiteral("a_agent_id"));
}

QString TSelectAgentDialogDlg::getSelectedAgentName()
{
    return rADOQuery.recordCount() == 0 ? QString() : rADOQuery.asString(QStringLiteral("a_name"));
}

void TSelectAgentDialogDlg::rDBGridTitleClick(const QString& field)
{
    const QString column = sortableField(field);
    if (column.isEmpty())
        return;
    orderBy = column;
    refresh();
}

void TSelectAgentDialogDlg::rDBGridDblClick()
{
    done(1);
}

void TSelectAgentDialogDlg::reject()
{
    done(2);
}

int showSelectAgentDialog(QString& agentId, QString& agentName, TMainForm* owner)
{
    const auto dialog = std::make_unique<TSelectAgentDialogDlg>(owner);
    dialog->runQuery();
    // exec gives 1 or 2 through done(). With fewer than two rows exec is skipped and the result
    // counts as a choice of the current row, if there is one.
    const int result = dialog->rADOQuery.recordCount() < 2 ? 1 : dialog->exec();
    if (result == 1) {
        agentId = dialog->getSelectedAgentId();
        agentName = dialog->getSelectedAgentName();
    }
    QCoreApplication::processEvents();
    return result;
}
