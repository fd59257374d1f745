#pragma once
// The confirmation shown before the synchronisation: the user confirms being online, or cancels.

#include "WindowPlacement.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class TDownloadDlg : public CentredDialog {
    Q_OBJECT

public:
    explicit TDownloadDlg(QWidget* owner);

    void setMessage(const QString& text);

    // Escape and the title-bar button cancel, as the cancel button does.
    void reject() override;

public slots:
    void FormCreate();

private:
    void buildComponents();
    void fitToMessage();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

// Shows the message modally; 1 when confirmed, 2 when cancelled.
int showSyncConfirmation(const QString& message, QWidget* owner);
