#pragma once
// The report window through which everything is printed: it is given a report template of the report
// folder and an open data set; "Stampa" fills the template with the data set and opens the print
// preview, as often as the user likes, until the window is closed.

#include "ReportEngine.h"

#include <QDialog>
#include <QString>

class Connection;
class MainServices;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TabularData;

class TCrystalReportDialog : public QDialog {
    Q_OBJECT

public:
    TCrystalReportDialog(const QString& reportDirectory, QWidget* owner, TabularData* dataSet,
                         const QString& reportFileName);

    // Shows the report in the preview; tells the user when there is nothing to print or it fails.
    virtual void printReport();

    // Closing the window any other way than with a button gives 2, as "Annulla" does.
    void reject() override;
    void done(int result) override;

public slots:
    void FormCreate();
    void SaveAndCloseBitBtnClick();
    void FormClose();

private:
    void buildComponents();
    bool hasData() const;

    QString reportDirectory;
    QString reportFileName;
    TabularData* dataSet;
    ReportEngine rCrpe;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* ReportEdit = nullptr;
    QPushButton* SaveAndCloseBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
};

// Shows the report window for the template reportFileName of reportDirectory and the data set;
// returns the window's result.
int showReport(const QString& reportDirectory, const QString& reportFileName, TabularData* dataSet, QWidget* owner);

// Prints one order with its lines through the template "order_detail.rpt"; always 0. A failing
// order query is reported in an error box.
int printOrder(const QString& orderId, Connection& connection, QWidget* owner, MainServices* mainForm);
