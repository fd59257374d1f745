#pragma once
// The variant choice "Scegli variante": the variants of one article with their stock figures, filled
// by the caller row by row; the agent marks any number of them (double click, space bar, the two
// select buttons) and the caller reads the marked variant ids after OK. The window reads no table.

#include "Dataobjects.h"
#include "MemTable.h"
#include "WindowPlacement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class DBGrid;
class MainServices;
class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;

class TVariantSelectionDlg : public CentredDialog {
    Q_OBJECT

public:
    // Keeps a copy of the customer, for the prices of the variants, and the main window (not owned).
    TVariantSelectionDlg(const CustomerObject& customer, QWidget* owner, MainServices* mainForm);

    // Appends one unmarked row; an expected receipt date that is the zero date (or none) shows empty.
    virtual void addVariant(const QString& itemId, const QString& variantId, const QString& description,
                            const QString& description2, const QString& availability,
                            const QString& catalogPosition, double inventory, double outstandingQtySale,
                            double outstandingQtyPurchase, const QDateTime& expectedReceiptDate);
    // The variant ids of the marked rows, in the order the rows were added.
    virtual QStringList selectedVariantIds();

    // Marks the current row when it is not marked, else unmarks it.
    void toggleSelected();
    void setCurrentSelected(int value);
    void setAllSelected(int value);
    // The price window for the current row's article, shown whatever it offers; nothing it picks is kept.
    void showPrices();

    // Closing the window without OK gives 2, as "&Annulla", Escape and the title-bar button do.
    void reject() override;

public slots:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void VariantDBGridDblClick();
    void VariantDBGridKeyDown(int key);
    void SelectAllBitBtnClick();
    void UnselectAllBitBtnClick();
    void OKBitBtnClick();
    void DisplayActionExecute();
    void PriceActionExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTable();
    void buildComponents();
    bool isMarked(int row) const;
    int countMarked();
    void writeSelected(int value);

    CustomerObject customer;
    MainServices* mainForm;

    MemTable OrderkbmMemTable;
    int selectedColumn = 0;
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    DBGrid* VariantDBGrid = nullptr;
    QMenu* GridPopupMenu = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* OKBitBtn = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* SelectAllBitBtn = nullptr;
    QPushButton* UnselectAllBitBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QAction* DisplayAction = nullptr;
    QAction* PriceAction = nullptr;
};

// The variant choice for an item: the window lists the item's variants (looked up through the main
// window, which itself tells the agent about an item that does not exist or has no variants) and is
// shown only when there is at least one. 1 after OK, with the marked variant ids (the current row's
// when none was marked) in variantIds; 2 when the agent cancelled; 0 when there was nothing to show.
// variantIds is written only on 1.
int showVariantSelectionDialog(const QString& itemId, const CustomerObject& customer, MainServices* mainForm,
                               QWidget* owner, QStringList& variantIds);
