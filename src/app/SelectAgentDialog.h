#pragma once
// The agent choice: the agents of t_agent in a grid sorted by name or id; OK or a double click takes
// the selected agent, closing the window takes none.

#include "DataSet.h"

#include "WindowPlacement.h"

#include <QDialog>
#include <QString>

class DataSetGrid;
class QGroupBox;
class QPushButton;
class TMainForm;

class TSelectAgentDialogDlg : public CentredDialog {
    Q_OBJECT

public:
    explicit TSelectAgentDialogDlg(TMainForm* owner);

    // Runs the agent query again; 0 when it has rows, 1 when it is empty.
    virtual int refresh();
    virtual int runQuery();
    // The current row's agent, or an empty text when there is none.
    virtual QString getSelectedAgentId();
    virtual QString getSelectedAgentName();

    // Closing the window without choosing gives 2, as the title-bar button and Escape do.
    void reject() override;

public slots:
    void rDBGridTitleClick(const QString& field);
    void rDBGridDblClick();
    void FormCreate();

private:
    friend int showSelectAgentDialog(QString& agentId, QString& agentName, TMainForm* owner);

    void buildComponents();

    QString orderBy;
    Query rADOQuery;
    QGroupBox* GroupBox1 = nullptr;
    DataSetGrid* rDBGrid = nullptr;
    QPushButton* OkBitBtn = nullptr;
};

// Lets the user choose the agent to work for. With fewer than two agents the window is not shown and
// the first one (or none: two empty texts) is taken. Returns 1 when an agent was taken, else the
// window's result (2 when it was closed); agentId and agentName are written only on 1.
int showSelectAgentDialog(QString& agentId, QString& agentName, TMainForm* owner);
