/*
 * Shows the variants of one item in an in-memory table and lets the user mark any number of them,
 * then returns the marked variant ids. Each row's Selected field holds 0 or 1. Double click and
 * Space toggle it on the current row, the select-all buttons write it on every row, and the grid
 * paints rows green by reading it through isMarked. showVariantSelectionDialog fills the table
 * with addVariant from the main window's variations, runs the window modally and reads the marks
 * back only when it closes with 1. F8 and the price command open the price window for the current
 * row.
 */
#include "VariantSelection.h"

#include "ComponentName.h"
#include "DBGrid.h"
#include "ExportUtilities.h"
#include "FormatSettings.h"
#include "ListDialogParts.h"
#include "MainDefinitions.h"
#include "MainServices.h"
#include "PriceDialog.h"
#include "Translation.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString articleIdField = QStringLiteral("ArticleId");
const QString variantIdField = QStringLiteral("VariantId");
const QString selectedField = QStringLiteral("Selected");
const QString catalogPositionField = QStringLiteral("CatalogPosition");
const QString expectedReceiptDateField = QStringLiteral("A_EXPECTED_RECEIPT_DATE");

// Widens the shown columns that are too narrow for their values or titles in the desktop's font.
void widenColumnsToContents(DBGrid* grid)
{
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        // Example: a column set to 56 whose values need 80 becomes 80 wide, while one whose
        // contents need only 40 is set back to 56. Columns only ever grow.
        const int width = grid->columnWidth(column);
        grid->resizeColumnToContents(column);
        if (grid->columnWidth(column) < width)
            grid->setColumnWidth(column, width);
    }
}

} // namespace

TVariantSelectionDlg::TVariantSelectionDlg(const CustomerObject& customer, QWidget* owner, MainServices* mainForm)
    : CentredDialog(owner)
    , customer(customer)
    , mainForm(mainForm)
{
    setObjectName(QStringLiteral("VariantSelectionDlg"));
    setWindowTitle(N_("Scegli variante"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The table's fields come first because the grid built next is bound to it, and FormCreate
    // then names the grid's columns after those fields.
    buildTable();
    buildComponents();
    FormCreate();
}

void TVariantSelectionDlg::buildTable()
{
    OrderkbmMemTable.addTextField(articleIdField, 20);
    OrderkbmMemTable.addTextField(variantIdField, 20);
    OrderkbmMemTable.addTextField(QStringLiteral("Desc"), 100);
    OrderkbmMemTable.addTextField(QStringLiteral("Desc2"), 100);
    OrderkbmMemTable.addTextField(QStringLiteral("Availability"), 20);
    OrderkbmMemTable.addIntegerField(selectedField);
    OrderkbmMemTable.addTextField(catalogPositionField, 20);
    OrderkbmMemTable.addFloatField(QStringLiteral("A_INVENTORY"));
    OrderkbmMemTable.addFloatField(QStringLiteral("A_OUTSTANDING_QTY_SALE"));
    OrderkbmMemTable.addFloatField(QStringLiteral("A_OUTSTANDING_QTY_PURCHASE"));
    OrderkbmMemTable.addDateTimeField(expectedReceiptDateField);
    // Fields are numbered in the order they are added, so Selected is column 5. isMarked reads the
    // shown cells by this index, which follows any change to the field order.
    selectedColumn = static_cast<int>(OrderkbmMemTable.fieldNames().indexOf(selectedField));
}

void TVariantSelectionDlg::buildComponents()
{
    Panel2 = named(new QFrame(this), "Panel2");
    GroupBox1 = named(new QGroupBox(N_("Scegli variante"), Panel2), "GroupBox1");
    VariantDBGrid = named(new DBGrid(GroupBox1), "VariantDBGrid");
    VariantDBGrid->setDataSet(&OrderkbmMemTable);
    VariantDBGrid->setReadOnly(true);
    VariantDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The colour is worked out for each row from the Selected cell of that shown row.
    VariantDBGrid->setRowColour([this](int row) { return isMarked(row) ? lightGreenRow : QColor(Qt::white); });
    VariantDBGrid->onDblClick = [this] { VariantDBGridDblClick(); };
    // Modifiers are ignored, so Shift+Space toggles as Space does.
    VariantDBGrid->onKeyDown = [this](int key, Qt::KeyboardModifiers) { VariantDBGridKeyDown(key); };
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(VariantDBGrid);
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    panelLayout->addWidget(GroupBox1);

    DisplayAction = named(new QAction(programIcon(QStringLiteral("sheet.svg")), N_("&Visualizza"), this),
                          "DisplayAction");
    PriceAction = named(new QAction(programIcon(QStringLiteral("prices.svg")), N_("&Prezzi/Sconti"), this),
                        "PriceAction");
    connect(DisplayAction, &QAction::triggered, this, &TVariantSelectionDlg::DisplayActionExecute);
    connect(PriceAction, &QAction::triggered, this, &TVariantSelectionDlg::PriceActionExecute);
    GridPopupMenu = named(new QMenu(VariantDBGrid), "GridPopupMenu");
    GridPopupMenu->addAction(DisplayAction);
    GridPopupMenu->addAction(PriceAction);
    VariantDBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VariantDBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // For a scrolling view the requested position is in viewport coordinates. It is therefore
        // mapped from the viewport, not from the grid, to place the menu under the pointer.
        GridPopupMenu->popup(VariantDBGrid->viewport()->mapToGlobal(position));
    });

    Panel1 = named(new QWidget(this), "Panel1");
    Panel3 = named(new QWidget(Panel1), "Panel3");
    auto* buttonLayout = new QHBoxLayout(Panel3);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    OKBitBtn = newDialogButton(Panel3, N_("O&K"), "OKBitBtn", QStringLiteral("ok.svg"));
    // As the default button, OK answers Enter by running OKBitBtnClick.
    OKBitBtn->setDefault(true);
    BitBtn2 = newDialogButton(Panel3, N_("&Annulla"), "BitBtn2", QStringLiteral("cancel.svg"));
    SelectAllBitBtn =
        newDialogButton(Panel3, N_("&Seleziona tutti"), "SelectAllBitBtn", QStringLiteral("selectall.svg"));
    UnselectAllBitBtn =
        newDialogButton(Panel3, N_("&Deseleziona tutti"), "UnselectAllBitBtn", QStringLiteral("unselectall.svg"));
    BitBtn1 = newDialogButton(Panel3, N_("&Visualizza"), "BitBtn1", QStringLiteral("sheet.svg"));
    BitBtn3 = newDialogButton(Panel3, N_("&Prezzi/Sconti"), "BitBtn3", QStringLiteral("prices.svg"));
    for (QPushButton* button : {OKBitBtn, BitBtn2, SelectAllBitBtn, UnselectAllBitBtn, BitBtn1, BitBtn3})
        buttonLayout->addWidget(button);
    // The two buttons are bound to the same actions the popup menu holds, so both routes reach
    // DisplayActionExecute and PriceActionExecute.
    bindButtonToAction(BitBtn1, DisplayAction);
    bindButtonToAction(BitBtn3, PriceAction);
    auto* panelButtons = new QHBoxLayout(Panel1);
    panelButtons->setContentsMargins(5, 5, 5, 5);
    panelButtons->addStretch();
    panelButtons->addWidget(Panel3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    // Stretch 1 gives the list all the height the window gains, while the button row keeps its own
    // height.
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);
    resize(807, 386);

    connect(OKBitBtn, &QPushButton::clicked, this, &TVariantSelectionDlg::OKBitBtnClick);
    // Annulla goes through reject, which closes with 2.
    connect(BitBtn2, &QPushButton::clicked, this, &TVariantSelectionDlg::reject);
    connect(SelectAllBitBtn, &QPushButton::clicked, this, &TVariantSelectionDlg::SelectAllBitBtnClick);
    connect(UnselectAllBitBtn, &QPushButton::clicked, this, &TVariantSelectionDlg::UnselectAllBitBtnClick);
}

void TVariantSelectionDlg::FormCreate()
{
    // Translation of the components comes before the columns, whose titles are translated with _
    // as they are set.
    translateComponent(this);
    VariantDBGrid->setColumns({
        {articleIdField, _("Articolo"), 56, true},
        {variantIdField, _("Variante"), 56, true},
        {QStringLiteral("Desc"), _("Descrizione"), 166, true},
        {QStringLiteral("Desc2"), _("Descrizione variante"), 166, true},
        {QStringLiteral("Availability"), _("Disponibilitá"), 0, true, QColor(), false},
        {selectedField, QString(), 0, true, QColor(), false},
        {catalogPositionField, _("Catalogo"), 60, true},
        {QStringLiteral("A_INVENTORY"), _("Magazz."), 0, true},
        {QStringLiteral("A_OUTSTANDING_QTY_SALE"), _("Ord.clie."), 0, true},
        {QStringLiteral("A_OUTSTANDING_QTY_PURCHASE"), _("Ord.forn."), 0, true},
        {expectedReceiptDateField, _("Data Ric."), 84, true},
    });
    OrderkbmMemTable.close();
    // The table is closed and opened again only after its fields exist, and before any addVariant
    // call appends to it.
    OrderkbmMemTable.open();
}

void TVariantSelectionDlg::addVariant(const QString& itemId, const QString& variantId, const QString& description,
                                      const QString& description2, const QString& availability,
                                      const QString& catalogPosition, double inventory,
                                      double outstandingQtySale, double outstandingQtyPurchase,
                                      const QDateTime& expectedReceiptDate)
{
    MemTable& table = OrderkbmMemTable;
    // Each appended row starts unmarked, with Selected set to 0.
    table.append();
    table.fieldByName(articleIdField).setAsString(itemId);
    table.fieldByName(variantIdField).setAsString(variantId);
    table.fieldByName(QStringLiteral("Desc")).setAsString(description);
    table.fieldByName(QStringLiteral("Desc2")).setAsString(description2);
    table.fieldByName(QStringLiteral("Availability")).setAsString(availability);
    table.fieldByName(selectedField).setAsInteger(0);
    table.fieldByName(catalogPositionField).setAsString(catalogPosition);
    table.fieldByName(QStringLiteral("A_INVENTORY")).setAsFloat(inventory);
    table.fieldByName(QStringLiteral("A_OUTSTANDING_QTY_SALE")).setAsFloat(outstandingQtySale);
    table.fieldByName(QStringLiteral("A_OUTSTANDING_QTY_PURCHASE")).setAsFloat(outstandingQtyPurchase);
    MemField& receipt = table.fieldByName(expectedReceiptDateField);
    // An invalid date, or the one zeroDateTime gives, leaves the field empty, so the grid shows no
    // date for that row.
    if (expectedReceiptDate.isValid() && expectedReceiptDate != zeroDateTime())
        receipt.setAsDateTime(expectedReceiptDate);
    else
        receipt.clear();
    table.post();
}

QStringList TVariantSelectionDlg::selectedVariantIds()
{
    QStringList result;
    // Walks the whole table from its first row and leaves the cursor past the end. Only rows whose
    // Selected is exactly 1 count.
    for (OrderkbmMemTable.first(); !OrderkbmMemTable.eof(); OrderkbmMemTable.next()) {
        if (OrderkbmMemTable.fieldByName(selectedField).asInteger() == 1)
            result.append(OrderkbmMemTable.fieldByName(variantIdField).asString());
    }
    return result;
}

bool TVariantSelectionDlg::isMarked(int row) const
{
    // Reads by shown row index and column index, not through the current record, so the painting
    // and counting loops do not move the table's cursor.
    return OrderkbmMemTable.shownCell(row, selectedColumn).toInt() != 0;
}

int TVariantSelectionDlg::countMarked()
{
    int count = 0;
    // Example: three shown rows with Selected 1, 0 and 1 give a count of 2.
    for (int row = 0; row < OrderkbmMemTable.rowCountShown(); ++row)
        count += isMarked(row) ? 1 : 0;
    return count;
}

void TVariantSelectionDlg::writeSelected(int value)
{
    // Writes to the current row, so callers first check that the table is not empty.
    OrderkbmMemTable.edit();
    OrderkbmMemTable.fieldByName(selectedField).setAsInteger(value);
    OrderkbmMemTable.post();
}

// An empty window has no row to mark: editing it would start a row of its own.
void TVariantSelectionDlg::toggleSelected()
{
    if (OrderkbmMemTable.isEmpty())
        return;
    // 0 becomes 1 and any other value becomes 0.
    writeSelected(OrderkbmMemTable.fieldByName(selectedField).asInteger() == 0 ? 1 : 0);
}

void TVariantSelectionDlg::setCurrentSelected(int value)
{
    if (!OrderkbmMemTable.isEmpty())
        writeSelected(value);
}

// The grid does not follow the walk over the rows; it shows them again, on the row it was on, at the end.
void TVariantSelectionDlg::setAllSelected(int value)
{
    MemTable& table = OrderkbmMemTable;
    if (table.isEmpty())
        return;
    const MemTable::Bookmark bookmark = table.bookmark();
    table.disableControls();
    // Each row is put in edit, written and posted in turn as the cursor reaches it.
    for (table.first(); !table.eof(); table.next())
        writeSelected(value);
    // The saved row is returned to only when its bookmark is still valid; otherwise the cursor
    // stays where the walk ended.
    if (table.bookmarkValid(bookmark))
        table.gotoBookmark(bookmark);
    table.enableControls();
}

void TVariantSelectionDlg::reject()
{
    done(2);
}

void TVariantSelectionDlg::showEvent(QShowEvent* event)
{
    CentredDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising.
    // Only the program's own show runs FormShow and the activation.
    if (event->spontaneous())
        return;
    FormShow();
    // The zero-delay timer lets the show finish before maximising, and the visibility check skips
    // it when the window was closed in between.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

void TVariantSelectionDlg::FormShow()
{
    // The first row becomes current so that focus starts at the top of the list.
    if (!OrderkbmMemTable.isEmpty())
        OrderkbmMemTable.first();
    widenColumnsToContents(VariantDBGrid);
    VariantDBGrid->setFocus();
}

void TVariantSelectionDlg::FormActivate()
{
    VariantDBGrid->setFocus();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TVariantSelectionDlg::VariantDBGridDblClick()
{
    toggleSelected();
}

void TVariantSelectionDlg::VariantDBGridKeyDown(int key)
{
    // Other keys do nothing here.
    if (key == Qt::Key_Space)
        toggleSelected();
    else if (key == Qt::Key_F8)
        showPrices();
}

void TVariantSelectionDlg::SelectAllBitBtnClick()
{
    setAllSelected(1);
}

void TVariantSelectionDlg::UnselectAllBitBtnClick()
{
    setAllSelected(0);
}

// OK without a mark takes the variant of the current row.
void TVariantSelectionDlg::OKBitBtnClick()
{
    // Marks already set are kept as they are, and the current row is marked only when there are
    // none. An empty table still closes with 1, with no ids.
    if (countMarked() == 0)
        setCurrentSelected(1);
    done(1);
}

void TVariantSelectionDlg::DisplayActionExecute()
{
    const QString folder = mainForm->getArticleImageDirectory();
    // With no rows the product file is asked for an empty key.
    const QString key = OrderkbmMemTable.isEmpty() ? QString()
                                                    : OrderkbmMemTable.fieldByName(catalogPositionField).asString();
    viewProductFile(key, folder);
}

void TVariantSelectionDlg::PriceActionExecute()
{
    showPrices();
}

void TVariantSelectionDlg::showPrices()
{
    if (OrderkbmMemTable.isEmpty())
        return;
    // Both ids come from the current row.
    const QString itemId = OrderkbmMemTable.fieldByName(articleIdField).asString();
    const QString variantId = OrderkbmMemTable.fieldByName(variantIdField).asString();
    // The window only looks: the quantity picked there goes nowhere.
    double quantity = 0;
    // With showAlways set, the window opens even for an article that offers no choice.
    showPriceDialog(this, mainForm, itemId, variantId, customer, quantity, true);
}

int showVariantSelectionDialog(const QString& itemId, const CustomerObject& customer, MainServices* mainForm,
                               QWidget* owner, QStringList& variantIds)
{
    // Rows are added to the window before anything is shown. The variations are pointers from the
    // main window and are used only inside this loop.
    const auto dialog = std::make_unique<TVariantSelectionDlg>(customer, owner, mainForm);
    const ArticleVariationList variations = mainForm->getArticleVariations(itemId);
    for (const Article* article : variations) {
        // Availability is stored as text made by floatToText, unlike the other quantities, which
        // are kept as numbers.
        dialog->addVariant(article->getItemId(), article->getVariantId(), article->getDescription(),
                           article->getDescription2(), floatToText(article->getAvailableQuantity()),
                           article->getCatalogPosition(), article->getInventory(), article->getOutstandingQtySale(),
                           article->getOutstandingQtyPurchase(), article->getExpectedReceiptDate());
    }
    // An item without variations returns 0 without showing the window, a result distinct from 1
    // (picked) and 2 (cancelled), and variantIds is left as it was.
    if (variations.empty())
        return 0;
    const int result = runModal(*dialog);
    if (result == 1)
        variantIds = dialog->selectedVariantIds();
    return result;
}
