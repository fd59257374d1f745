#pragma once
// The offer of a newer program version: its description, OK to install it, "Annulla" to go on
// without it.

#include "WindowPlacement.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TUpdateDlg : public CentredDialog {
    Q_OBJECT

public:
    explicit TUpdateDlg(QWidget* owner);

    void setUpdateText(const QString& text);

    // Closing the window any other way than with OK means no installation.
    void reject() override;

private:
    void FormCreate();
    void buildComponents();

    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* TextMemo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
