/*
 * Loads, for one article, variant and customer, the sales prices and the best-priority discount
 * rules, and shows them so that the user can pick a minimum quantity. PriceLists holds the price
 * query, the discount query and an in-memory table of the chosen discount rows. TPriceDlg takes
 * ownership of a PriceLists and binds its two grids to the price query and to that table.
 * showPriceDialog loads the lists first and builds the window only when load reports a choice or
 * showAlways asks for it. Every close goes through done, which empties the lists; 1 means a row
 * was picked and 2 means cancelled.
 */
#include "PriceDialog.h"

#include "Article.h"
#include "ComponentName.h"
#include "DataSetGrid.h"
#include "Dataobjects.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "OrderPricing.h"
#include "Translation.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The columns shared by all four price queries; a NULL minimum quantity or unit price reads as 0.
const QString priceSelect = QStringLiteral(
    "select A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, A_UNIT_OF_MEASURE_CODE, "
    "cast(coalesce(A_MIN_QUANTITY,0) as float) as A_MIN_QUANTITY, "
    "cast(coalesce(A_UNIT_PRICE,0) as float) as A_UNIT_PRICE ");
// The prices of one sales code (the customer's id or its price group).
const QString salesCodePricesWithVariant = QStringLiteral(
    " from t_sales_price where A_SALES_CODE = :SC and A_ITEM_ID = :IID and (A_VARIANT_ID is null or A_VARIANT_ID = :VID)");
// Without a variant, only rows without a variant qualify; with one, both the variant's rows and
// variant-less rows qualify.
const QString salesCodePricesWithoutVariant =
    QStringLiteral(" from t_sales_price where A_SALES_CODE = :SC and A_ITEM_ID = :IID and a_variant_id is null");
// The general prices, for every customer.
const QString generalPricesWithVariant = QStringLiteral(
    " from t_sales_price where A_SALES_CODE is null and A_ITEM_ID = :IID and (A_VARIANT_ID is null or A_VARIANT_ID = :VID)");
const QString generalPricesWithoutVariant =
    QStringLiteral(" from t_sales_price where A_SALES_CODE is null and A_ITEM_ID = :IID and a_variant_id is null");

const QString minQuantityField = QStringLiteral("A_MIN_QUANTITY");
const QString unitPriceField = QStringLiteral("A_UNIT_PRICE");
// The in-memory discount table's field names; the discount query is read under the same names,
// except for the additional discount.
const QString minimumQuantityField = QStringLiteral("A_MINIMUM_QUANTITY");
const QString discountField = QStringLiteral("A_DISCOUNT_PERC");
const QString additionalDiscountField = QStringLiteral("A_ADDITIONAL_DISCOUNT_PERC");
// The rule query's name of the additional discount.
const QString ruleAdditionalDiscountField = QStringLiteral("a_additional_disc_perc");
const QString priorityField = QStringLiteral("a_priority");

// Three decimals, used for the unit price and for both percentages.
const QString percentFormat = QStringLiteral("#.000");

// Opens the query; a database error counts as no result. Whether it has rows.
bool openGivingRows(Query& query)
{
    // Only DatabaseError is caught; closing leaves the query inactive, so the result is false.
    // Other exceptions pass through.
    try {
        query.open();
    } catch (const DatabaseError&) {
        query.close();
    }
    return query.isActive() && !query.isEmpty();
}

bool isPickKey(const QEvent* event)
{
    // Return, the keypad's Enter and Space pick a row; other keys and events are left alone.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

PriceLists::PriceLists(MainServices* mainForm)
    : PriceADOQuery(&mainForm->connection())
    , mainForm(mainForm)
    , DiscountADOQuery(&mainForm->connection())
{
    // The table's three fields are defined once here and kept across loads; close only empties the
    // rows.
    DiscountkbmMemTable.addField(minimumQuantityField, SimpleMemTable::FieldType::Double);
    DiscountkbmMemTable.addField(discountField, SimpleMemTable::FieldType::Double);
    DiscountkbmMemTable.addField(additionalDiscountField, SimpleMemTable::FieldType::Double);
}

int PriceLists::load(const QString& itemId, const QString& variantId, const CustomerObject& customer)
{
    // Reset first, so an unknown article gives 0 and no choice.
    priceCount = 0;
    firstPriceMinQuantity = 0;
    discountCount = 0;
    lastDiscountMinQuantity = 0;
    if (const Article* article = mainForm->findArticle(itemId, variantId)) {
        loadPrices(itemId, variantId, customer);
        loadDiscounts(itemId, variantId, article->getItemDiscountGroupId(), customer);
    } else {
        showError(_("Articolo non trovato."));
    }
    // One price with minimum quantity 1 and at most one discount rule at 1 gives 0. A single price
    // whose minimum quantity is 10, or two prices, gives 1.
    const bool hasChoice =
        priceCount > 1 || discountCount > 1 || firstPriceMinQuantity > 1 || lastDiscountMinQuantity > 1;
    return hasChoice ? 1 : 0;
}

void PriceLists::loadPrices(const QString& itemId, const QString& variantId, const CustomerObject& customer)
{
    const bool withVariant = !variantId.isEmpty();
    // Closed before setSql so that the new statement and parameters take effect.
    PriceADOQuery.close();
    PriceADOQuery.setSql(priceSelect + (withVariant ? salesCodePricesWithVariant : salesCodePricesWithoutVariant));
    PriceADOQuery.setParam(QStringLiteral("IID"), itemId);
    if (withVariant)
        PriceADOQuery.setParam(QStringLiteral("VID"), variantId);
    // The first level with prices wins: the customer's own, its price group's, the general ones.
    bool found = false;
    // The price group id is tried even when it is empty. The loop stops at the first sales code
    // with rows and leaves that result open.
    for (const QString& salesCode : {customer.getCustomerId(), customer.getCustomerPriceGroupId()}) {
        PriceADOQuery.setParam(QStringLiteral("SC"), salesCode);
        found = openGivingRows(PriceADOQuery);
        if (found)
            break;
    }
    if (!found) {
        // setSql replaces the statement; the general queries have no :SC.
        PriceADOQuery.setSql(priceSelect + (withVariant ? generalPricesWithVariant : generalPricesWithoutVariant));
        openGivingRows(PriceADOQuery);
    }
    // A failed open leaves the query inactive, so it counts as no prices. The first row's minimum
    // quantity follows the order in which the database returns the rows.
    priceCount = PriceADOQuery.isActive() ? PriceADOQuery.recordCount() : 0;
    if (priceCount > 0)
        firstPriceMinQuantity = PriceADOQuery.asFloat(minQuantityField);
}

void PriceLists::loadDiscounts(const QString& itemId, const QString& variantId, const QString& itemDiscountGroupId,
                               const CustomerObject& customer)
{
    DiscountADOQuery.close();
    // anyQuantity asks for the rules of every minimum quantity, so that all of them can be
    // offered.
    setDiscountQuery(DiscountADOQuery, *mainForm, itemId, variantId, itemDiscountGroupId, customer, anyQuantity);
    openGivingRows(DiscountADOQuery);
    copyBestDiscountRows();
}

// The rules come best first; only those of the best priority are shown, largest minimum quantity first.
void PriceLists::copyBestDiscountRows()
{
    // Opening and then emptying leaves a table with its fields and none of the previous load's
    // rows.
    DiscountkbmMemTable.open();
    DiscountkbmMemTable.emptyTable();
    int shownPriority = 0;
    // A failed open leaves the query inactive, so nothing is copied.
    for (DiscountADOQuery.first(); DiscountADOQuery.isActive() && !DiscountADOQuery.eof(); DiscountADOQuery.next()) {
        const int priority = DiscountADOQuery.asInteger(priorityField);
        // The first row sets shownPriority, and the first row of another priority ends the copy.
        // With priorities 5, 5, 3, two rows are copied and discountCount becomes 2.
        if (discountCount > 0 && priority != shownPriority)
            break;
        const double minimumQuantity = DiscountADOQuery.asFloat(minimumQuantityField);
        DiscountkbmMemTable.append();
        DiscountkbmMemTable.setValue(minimumQuantityField, minimumQuantity);
        DiscountkbmMemTable.setValue(discountField, DiscountADOQuery.asFloat(discountField));
        DiscountkbmMemTable.setValue(additionalDiscountField, DiscountADOQuery.asFloat(ruleAdditionalDiscountField));
        shownPriority = priority;
        ++discountCount;
        // Ends as the minimum quantity of the last copied row.
        lastDiscountMinQuantity = minimumQuantity;
    }
    // Puts the cursor on the first row, where the grid and DiscountDBGridDblClick start.
    DiscountkbmMemTable.first();
}

void PriceLists::close()
{
    DiscountADOQuery.close();
    PriceADOQuery.close();
    // The table is emptied rather than closed, so its fields stay defined for a later load.
    DiscountkbmMemTable.emptyTable();
}

// Nothing is loaded and both codes are empty; loadScales fills the window later.
TPriceDlg::TPriceDlg(QWidget* owner, MainServices* mainForm)
    : TPriceDlg(owner, mainForm, std::make_unique<PriceLists>(mainForm), QString(), QString(), 0)
{
}

// buildComponents binds the grids to the datasets of lists, so priceLists must already hold it at
// that point.
TPriceDlg::TPriceDlg(QWidget* owner, MainServices* mainForm, std::unique_ptr<PriceLists> lists,
                     const QString& itemId, const QString& variantId, double quantity)
    : CentredDialog(owner)
    , mainForm(mainForm)
    , priceLists(std::move(lists))
{
    setObjectName(QStringLiteral("PriceDlg"));
    setWindowTitle(N_("Prezzi "));
    setWindowFlags(dialogWindowFlags);
    buildComponents();
    FormCreate();
    showLists(itemId, variantId, quantity);
}

void TPriceDlg::buildComponents()
{
    ArticleIdEdit = named(new QLineEdit(this), "ArticleIdEdit");
    VariantIdEdit = named(new QLineEdit(this), "VariantIdEdit");
    auto* article = new QFormLayout;
    // ClickFocus keeps Tab from stopping on the codes.
    for (QLineEdit* edit : {ArticleIdEdit, VariantIdEdit}) {
        // The codes are shown, not typed.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    article->addRow(named(new QLabel(N_("Articolo"), this), "ArticleLabel"), ArticleIdEdit);
    article->addRow(named(new QLabel(N_("Variante"), this), "VariantLabel"), VariantIdEdit);

    PriceGroupBox = named(new QGroupBox(N_("Prezzi"), this), "PriceGroupBox");
    PriceDBGrid = named(new DataSetGrid(PriceGroupBox), "PriceDBGrid");
    PriceDBGrid->setDataSet(&priceLists->PriceADOQuery);
    DiscountLabel = named(new QLabel(N_("Sconti"), PriceGroupBox), "DiscountLabel");
    DiscountDBGrid = named(new DataSetGrid(PriceGroupBox), "DiscountDBGrid");
    DiscountDBGrid->setDataSet(&priceLists->DiscountkbmMemTable);
    auto* lists = new QVBoxLayout(PriceGroupBox);
    lists->addWidget(PriceDBGrid, 1);
    lists->addSpacing(4);
    lists->addWidget(DiscountLabel);
    lists->addWidget(DiscountDBGrid, 1);
    // Lets eventFilter see the pick keys before the grid handles them.
    for (DataSetGrid* grid : {PriceDBGrid, DiscountDBGrid})
        grid->installEventFilter(this);

    CancelBitBtn =
        named(new QPushButton(QIcon(QStringLiteral(":/icons/cancel.svg")), N_("&Annulla"), this), "CancelBitBtn");
    // Enter in the lists picks a row; it never cancels.
    CancelBitBtn->setAutoDefault(false);
    CancelBitBtn->setMinimumWidth(96);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(article);
    layout->addWidget(PriceGroupBox, 1);
    layout->addLayout(buttons);
    setMinimumSize(360, 420);
    resize(400, 480);
    PriceDBGrid->setFocus();

    // Cancelling goes through done(2), so FormClose runs.
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { done(2); });
    // rowActivated and the pick keys lead to the same two handlers.
    connect(PriceDBGrid, &DataSetGrid::rowActivated, this, &TPriceDlg::PriceDBGridDblClick);
    connect(DiscountDBGrid, &DataSetGrid::rowActivated, this, &TPriceDlg::DiscountDBGridDblClick);
}

void TPriceDlg::FormCreate()
{
    translateComponent(this);
    // The minimum quantity uses the grid's default format, while the price gets three decimals.
    PriceDBGrid->setColumns({
        {minQuantityField, _("Quantitá"), 70, rightAligned},
        {unitPriceField, _("Prezzo"), 80, rightAligned, -1, false, percentFormat},
    });
    // Narrow enough for the three columns to show whole in the window's width.
    DiscountDBGrid->setColumns({
        {minimumQuantityField, _("Quantità"), 70, rightAligned},
        {discountField, _("Skonto"), 70, rightAligned, -1, false, percentFormat},
        {additionalDiscountField, _("Skonto add."), 80, rightAligned, -1, false, percentFormat},
    });
}

int TPriceDlg::loadScales(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                          double quantity)
{
    // Reloads the same PriceLists the grids are bound to, then refreshes the grids and returns
    // load's choice flag.
    const int choice = priceLists->load(itemId, variantId, customer);
    showLists(itemId, variantId, quantity);
    return choice;
}

void TPriceDlg::showLists(const QString& itemId, const QString& variantId, double quantity)
{
    // Starts at the caller's quantity, so a cancelled window reports that quantity unchanged.
    chosenQuantity = quantity;
    ArticleIdEdit->setText(itemId);
    VariantIdEdit->setText(variantId);
    PriceDBGrid->refresh();
    DiscountDBGrid->refresh();
}

double TPriceDlg::getChosenQuantity()
{
    return chosenQuantity;
}

// A picked row closes the window with OK; an empty list gives quantity 0, which the opener ignores.
void TPriceDlg::PriceDBGridDblClick()
{
    const Query& prices = priceLists->PriceADOQuery;
    // Takes the minimum quantity of the grid's current row.
    chosenQuantity = prices.isActive() && !prices.isEmpty() ? prices.asFloat(minQuantityField) : 0;
    done(1);
}

void TPriceDlg::DiscountDBGridDblClick()
{
    const SimpleMemTable& discounts = priceLists->DiscountkbmMemTable;
    chosenQuantity = discounts.recordCount() > 0 ? discounts.asFloat(minimumQuantityField) : 0;
    done(1);
}

bool TPriceDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (isPickKey(event)) {
        if (watched == PriceDBGrid) {
            // Returning true consumes the key, so the grid does not also act on it.
            PriceDBGridDblClick();
            return true;
        }
        if (watched == DiscountDBGrid) {
            DiscountDBGridDblClick();
            return true;
        }
    }
    // All other events, and pick keys in other watched objects, go to the base class.
    return CentredDialog::eventFilter(watched, event);
}

void TPriceDlg::FormClose()
{
    // Closes both queries and empties the table.
    priceLists->close();
    // The grids must not go on showing rows that are gone.
    PriceDBGrid->refresh();
    DiscountDBGrid->refresh();
}

void TPriceDlg::reject()
{
    // Escape and the window's close button give 2, the same result as Cancel.
    done(2);
}

void TPriceDlg::done(int result)
{
    // Every close passes through here, whether by a pick, Cancel or reject, so the lists are
    // always emptied first.
    FormClose();
    CentredDialog::done(result);
}

int showPriceDialog(QWidget* owner, MainServices* mainForm, const QString& itemId, const QString& variantId,
                    const CustomerObject& customer, double& quantity, bool showAlways)
{
    // The window is made only when it is shown: most articles offer no choice.
    auto lists = std::make_unique<PriceLists>(mainForm);
    // load returns only 0 or 1.
    const int choice = lists->load(itemId, variantId, customer);
    if (!showAlways && choice <= 0)
        return 1;
    TPriceDlg dialog(owner, mainForm, std::move(lists), itemId, variantId, quantity);
    const int result = runModal(dialog);
    // Only a pick with a positive quantity changes quantity; the dialog's result is returned
    // either way.
    if (result == 1 && dialog.getChosenQuantity() > 0)
        quantity = dialog.getChosenQuantity();
    return result;
}
