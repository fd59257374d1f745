#pragma once
// The notified articles: the requests for unavailable articles that the agents reported from the order
// window, with the article descriptions, filtered by request date and, unless all assigned agents are
// asked for, by the current agent. The list is filled only on demand.

#include "ListDialog.h"

#include <QString>

class MainServices;
class QCheckBox;
class QPushButton;

class TNotifiedArticlesDialog : public TListDialog {
    Q_OBJECT

public:
    TNotifiedArticlesDialog(const QString& agentId, MainServices* mainForm, QWidget* owner);

    // 0 rows found (the last row becomes the current one), 1 nothing found.
    int buildAndOpenQuery() override;

public slots:
    void PrintBitBtnClick();

protected:
    // The window only maximises; its list waits for "Ricerca".
    void FormActivate() override;
    // After every search the grid has the focus and no button is the default, so that Enter does
    // not search again.
    void focusAfterSearch(int) override;

private:
    void buildFilters();
    void buildButtons();

    QString agentId;

    CheckedDatePicker* OrderDateFromPicker = nullptr;
    CheckedDatePicker* OrderDateToPicker = nullptr;
    QCheckBox* AgentCheckBox = nullptr;
    QPushButton* PrintBitBtn = nullptr;
};

// Shows the notified articles of the agent; returns the modal result.
int showNotifiedArticlesDialog(const QString& agentId, QWidget* owner, MainServices* mainForm);
