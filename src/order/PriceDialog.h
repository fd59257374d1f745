#pragma once
// The price window: for one article and one customer, the quantity price scales and the discount rows
// that apply. Picking a row (double click, Enter or Space) takes its minimum quantity as the line
// quantity.
//
// Its prices are the customer's own when there are any, else its price group's, else the general ones;
// its discounts are the rows of the best priority of the rule query, whatever the quantity. Database
// errors of either list show as an empty list.

#include "DataSet.h"
#include "MemTable.h"
#include "WindowPlacement.h"

#include <QString>

#include <memory>

class CustomerObject;
class DataSetGrid;
class MainServices;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the price window lists for one article and customer, loaded before the window is made: an
// article without a choice needs no window.
class PriceLists {
public:
    explicit PriceLists(MainServices* mainForm);

    // Fills both lists; 1 when the article offers a choice (more than one price or discount row, or a
    // first price or a last discount row above quantity 1), else 0.
    int load(const QString& itemId, const QString& variantId, const CustomerObject& customer);
    void close();

    Query PriceADOQuery;
    SimpleMemTable DiscountkbmMemTable;

private:
    void loadPrices(const QString& itemId, const QString& variantId, const CustomerObject& customer);
    void loadDiscounts(const QString& itemId, const QString& variantId, const QString& itemDiscountGroupId,
                       const CustomerObject& customer);
    void copyBestDiscountRows();

    MainServices* mainForm;
    Query DiscountADOQuery;
    int priceCount = 0;
    double firstPriceMinQuantity = 0;
    int discountCount = 0;
    double lastDiscountMinQuantity = 0;
};

class TPriceDlg : public CentredDialog {
    Q_OBJECT

public:
    TPriceDlg(QWidget* owner, MainServices* mainForm);
    // The window on lists loaded already for the article, quantity being the one chosen until a row is
    // picked.
    TPriceDlg(QWidget* owner, MainServices* mainForm, std::unique_ptr<PriceLists> lists, const QString& itemId,
              const QString& variantId, double quantity);

    // Fills both lists; 1 when the article offers a choice (more than one price or discount row, or a
    // first price or a last discount row above quantity 1), else 0. quantity is the one chosen until a
    // row is picked.
    virtual int loadScales(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                           double quantity);
    virtual double getChosenQuantity();

    // Escape and the title-bar button give 2, as "Annulla" does.
    void reject() override;
    void done(int result) override;

public slots:
    void FormCreate();
    void PriceDBGridDblClick();
    void DiscountDBGridDblClick();
    void FormClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    // Shows the lists as loaded, for the article.
    void showLists(const QString& itemId, const QString& variantId, double quantity);

    MainServices* mainForm;
    double chosenQuantity = 0;
    std::unique_ptr<PriceLists> priceLists;

    QLineEdit* ArticleIdEdit = nullptr;
    QLineEdit* VariantIdEdit = nullptr;
    QGroupBox* PriceGroupBox = nullptr;
    DataSetGrid* PriceDBGrid = nullptr;
    QLabel* DiscountLabel = nullptr;
    DataSetGrid* DiscountDBGrid = nullptr;
    QPushButton* CancelBitBtn = nullptr;
};

// Loads the price window for the article and the customer and shows it when showAlways is set or the
// article offers a choice. Returns the window's result (1 a row was picked, 2 cancelled), or 1 when it
// was not shown. quantity becomes the picked row's minimum quantity when that is above 0; otherwise it
// stays as it was.
int showPriceDialog(QWidget* owner, MainServices* mainForm, const QString& itemId, const QString& variantId,
                    const CustomerObject& customer, double& quantity, bool showAlways);
