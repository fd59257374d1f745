#pragma once
// The quick variant entry "Inserire Varianti": the agent types variant codes of the current line's
// article one per row in a one-column grid; Enter or OK hands them to the caller, which checks them.
// Every row the table creates is stored at once, empty, so that a row left empty never disappears
// and is simply not returned.

#include "MemTable.h"
#include "WindowPlacement.h"

#include <QStringList>

class DBGrid;
class QGroupBox;
class QPushButton;

class TVariantInsertDlg : public CentredDialog {
    Q_OBJECT

public:
    explicit TVariantInsertDlg(QWidget* owner);

    // The codes typed, in row order, exactly as typed (repeated ones as often as typed); empty rows
    // are left out.
    QStringList enteredVariantIds();

    // Closing the window without OK gives 2, as "&Annulla", Escape and the title-bar button do.
    void reject() override;

public slots:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void VariantkbmMemTableNewRecord();
    void DBGrid1KeyPress(QChar character);
    void CancelRowBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildComponents();

    MemTable VariantkbmMemTable;
    QGroupBox* GroupBox1 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QPushButton* CancelRowBitBtn = nullptr;
    QPushButton* OKBitBtn = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

// Shows the quick variant entry. 1 after OK or Enter in the grid, with the typed codes in variantIds
// (possibly none); 2 when the agent cancelled, and variantIds is left alone.
int showVariantInsertDialog(QWidget* owner, QStringList& variantIds);
