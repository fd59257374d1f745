/*
 * Searches the product table by description and item code and lets the user mark several articles
 * in the grid it fills. The marks live in selectedArticles, a set of item and variant ids rather
 * than row numbers, so rowColour, which the grid calls for each row, paints a row green whenever
 * its ids are in the set, whatever search or sort brought it there. Keys typed into the grid reach
 * toggleSelection through the event filter, and OK marks the current row when nothing is marked
 * before closing with 1. showProductSearchDialog runs the window modally and, on 1,
 * copySelectedArticles turns each mark into the main window's Article.
 */
#include "ProductSearchDialog.h"

#include "ComponentName.h"
#include "ExportUtilities.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "PriceDialog.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QString itemIdField = QStringLiteral("A_ITEM_ID");
const QString variantIdField = QStringLiteral("A_VARIANT_ID");
const QString catalogPositionField = QStringLiteral("A_CATALOG_POSITION");

// The query ends in "where 1=1 " so that every filter, present or not, can be appended as " and
// ..." without checking whether it is the first one.
const QString searchSql = QStringLiteral(
    "select A_ITEM_ID, A_VARIANT_ID, A_DESCRIPTION, A_DESCRIPTION2, A_BASE_UNIT_OF_MEASURE, "
    "cast(A_SALES_QTY_PER_CONFECTION as varchar(30)) as A_SALES_QTY_PER_CONFECTION, A_SEASON, "
    "A_CATALOG_POSITION  from t_product where 1=1 ");

// On SQLite the connection's like ignores the case of every letter; the other databases compare
// upper-cased columns.
constexpr int sqliteDatabaseType = 2;

// A filter of the search: "%" + the text upper-cased + "%", bound to name. The text is taken as typed and
// upper-cased as the databases upper-case the column, so that "straße" still finds "STRAßE".
void addUpperCaseFilter(ListQueryText& text, const QString& typed, const QString& column, const QString& name)
{
    if (typed.isEmpty())
        return;
    // The column arrives padded with spaces and name becomes the ":name" placeholder; the trailing
    // space keeps the next clause apart from the placeholder.
    text.add(QStringLiteral(" and ") + column + QStringLiteral(" like :") + name + u' ',
             {{name, u'%' + upperEachCharacter(typed) + u'%'}});
}

// A key typed into the grid marks the current row; Enter, Escape and Tab keep their own meaning.
bool isMarkKey(const QKeyEvent& key)
{
    const QString text = key.text();
    // Enter is tested both as "\r" and "\n". Keys that produce no text, such as arrows or function
    // keys, have empty text and so still reach the grid.
    return !text.isEmpty() && text != u"\r" && text != u"\n" && text != u"\x1b" && text != u"\t";
}

} // namespace

TProductSearchDlg::TProductSearchDlg(QWidget* owner, const CustomerObject& customer, MainServices* mainForm)
    : TListDialog(mainForm, owner, WithSearchBox)
    , customer(customer)
{
    setObjectName(QStringLiteral("ProductSearchDlg"));
    orderBy = QStringLiteral("A_ITEM_ID, A_VARIANT_ID");
    setNoDataText(N_("Nessun articolo trovato in base ai dati di ricerca impostati."));
    setColumns({
        {itemIdField, N_("Articolo"), 108},
        {variantIdField, N_("Variante"), 0},
        {QStringLiteral("A_DESCRIPTION"), N_("Descrizione"), 178},
        {QStringLiteral("A_DESCRIPTION2"), N_("Descrizione variante"), 178},
        {QStringLiteral("A_BASE_UNIT_OF_MEASURE"), N_("U.d.m."), 0},
        {QStringLiteral("A_SALES_QTY_PER_CONFECTION"), N_("U.d.v."), 62},
        {QStringLiteral("A_SEASON"), N_("Stagionalità"), 0},
        {catalogPositionField, N_("Pos. catalogo"), 0},
    });
    nameComponents();
    buildFilters();
    buildButtons();
    // Colours are worked out row by row from the set of marks, so a row turns green again when a
    // new search brings the same item and variant back.
    rGrid->dataSetModel()->setRowColour([this](int row) { return rowColour(row); });
    rGrid->showIndicatorColumn();
    // Through this filter the mark keys are taken in eventFilter before the grid handles them.
    rGrid->installEventFilter(this);
    // Activating a row closes with 1 without marking it. With no marks the caller gets 1 and no
    // articles, unlike with OK.
    connect(rGrid, &DataSetGrid::rowActivated, this, &TProductSearchDlg::DBGrid1DblClick);
    resize(843, 490);
    FormCreate();
}

void TProductSearchDlg::nameComponents()
{
    setWindowTitle(QString::fromUtf8(N_("Cerca articolo")));
    GroupBox->setTitle(QString::fromUtf8(N_(" Elenco articoli ")));
    GroupBox1->setTitle(QString::fromUtf8(N_(" Ricerca ")));
    GroupBox->setObjectName(QStringLiteral("GroupBox2"));
    rGrid->setObjectName(QStringLiteral("DBGrid1"));
    DialogButtonPanel->setObjectName(QStringLiteral("Panel1"));
}

void TProductSearchDlg::buildFilters()
{
    SearchTermEdit = addTextFilter(N_("Descrizione"), "SearchTermEdit");
    ArticleCodeEdit = addTextFilter(N_("Cod. articolo"), "ArticleCodeEdit");
    setFirstFilter(SearchTermEdit);
    SearchTermEdit->installEventFilter(this);
    ArticleCodeEdit->installEventFilter(this);
}

void TProductSearchDlg::buildButtons()
{
    // "&Ricerca" stands between "O&K" and "&Annulla" here.
    auto* buttons = qobject_cast<QBoxLayout*>(ButtonPanel->layout());
    buttons->removeWidget(SearchBitBtn);
    buttons->insertWidget(1, SearchBitBtn);
    // Removes every connection from the OK click to this window, whatever the base list set up, so
    // that OkBitBtnClick is the only handler that runs.
    disconnect(OkBitBtn, &QPushButton::clicked, this, nullptr);
    connect(OkBitBtn, &QPushButton::clicked, this, &TProductSearchDlg::OkBitBtnClick);

    BitBtn1 = addButton(N_("&Visualizza"), "BitBtn1", QStringLiteral("sheet.svg"));
    DisplayAction = addListAction(N_("&Visualizza"), "DisplayAction", BitBtn1);
    connect(DisplayAction, &QAction::triggered, this, &TProductSearchDlg::DisplayActionExecute);

    // Prices and discounts are the customer's: without one there is nothing to show.
    BitBtn3 = addButton(N_("&Prezzi/Sconti"), "BitBtn3", QStringLiteral("prices.svg"));
    BitBtn3->setEnabled(!customer.getCustomerId().isEmpty());
    connect(BitBtn3, &QPushButton::clicked, this, &TProductSearchDlg::BitBtn3Click);
}

int TProductSearchDlg::buildAndOpenQuery()
{
    const QString searchTerm = SearchTermEdit->text();
    const QString articleCode = ArticleCodeEdit->text();
    // With both edits empty no query runs: the list is closed and the result is 1, as for a search
    // that finds nothing.
    if (searchTerm.isEmpty() && articleCode.isEmpty()) {
        closeQuery();
        return 1;
    }
    const bool sqlite = mainForm->getDatabaseType() == sqliteDatabaseType;
    ListQueryText text(searchSql);
    // Example: "lamp" in the description and an empty code, on a database other than SQLite, give
    // "... where 1=1  and  upper(a_description)  like :ST  order by A_ITEM_ID, A_VARIANT_ID" with
    // ST bound to "%LAMP%". The empty code filter adds nothing.
    addUpperCaseFilter(text, searchTerm, sqlite ? QStringLiteral(" a_description ") : QStringLiteral(" upper(a_description) "),
                       QStringLiteral("ST"));
    addUpperCaseFilter(text, articleCode, sqlite ? QStringLiteral(" a_item_id ") : QStringLiteral(" upper(a_item_id) "),
                       QStringLiteral("ST2"));
    text.add(QStringLiteral(" order by ") + orderBy);
    openQuery(text);
    return hasRows() ? 0 : 1;
}

ArticleIdentifier TProductSearchDlg::articleOfRow(int row) const
{
    // Reads the cells of the given row, not of the current record, so colouring any row does not
    // move the query's cursor.
    return {rADOQuery.cell(row, rADOQuery.fieldIndex(itemIdField)).toString(),
            rADOQuery.cell(row, rADOQuery.fieldIndex(variantIdField)).toString()};
}

ArticleIdentifier TProductSearchDlg::currentArticle() const
{
    // Without rows both ids are empty strings.
    if (!hasRows())
        return {};
    return {rADOQuery.asString(itemIdField), rADOQuery.asString(variantIdField)};
}

QColor TProductSearchDlg::rowColour(int row) const
{
    if (hasRows() && selectedArticles.count(articleOfRow(row)) > 0)
        return lightGreenRow;
    return QColor(Qt::white);
}

void TProductSearchDlg::toggleSelection()
{
    if (!hasRows())
        return;
    const ArticleIdentifier article = currentArticle();
    // erase reports how many entries it removed. 0 means the article was not marked, so it is
    // inserted instead.
    if (selectedArticles.erase(article) == 0)
        selectedArticles.insert(article);
    // Marks are not part of the grid's data, so the viewport is repainted to show the new colour.
    rGrid->viewport()->update();
}

int TProductSearchDlg::showProductSheet()
{
    // Without rows the sheet is asked for an empty key.
    const QString key = hasRows() ? rADOQuery.asString(catalogPositionField) : QString();
    viewProductFile(key, mainForm->getArticleImageDirectory());
    return 0;
}

// The quantity picked in the price window means nothing here.
void TProductSearchDlg::showPrices()
{
    const auto [item, variant] = currentArticle();
    double q = 0.0;
    // The window is shown even when the article offers no choice, because showAlways is set, and
    // its result is discarded.
    showPriceDialog(this, mainForm, item, variant, customer, q, true);
}

void TProductSearchDlg::BitBtn3Click()
{
    showPrices();
}

void TProductSearchDlg::DBGrid1DblClick()
{
    done(1);
}

void TProductSearchDlg::OkBitBtnClick()
{
    // Without marks, OK takes the current row.
    if (selectedArticles.empty())
        toggleSelection();
    done(1);
}

void TProductSearchDlg::DisplayActionExecute()
{
    showProductSheet();
}

void TProductSearchDlg::FormActivate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    SearchTermEdit->setFocus();
}

void TProductSearchDlg::FormShow()
{
    SearchTermEdit->setFocus();
}

void TProductSearchDlg::makeSearchTheDefault()
{
    OkBitBtn->setDefault(false);
    SearchBitBtn->setDefault(true);
}

bool TProductSearchDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == SearchTermEdit || watched == ArticleCodeEdit)) {
        makeSearchTheDefault();
    } else if (event->type() == QEvent::KeyPress && watched == rGrid
               && isMarkKey(*static_cast<QKeyEvent*>(event))) {
        toggleSelection();
        return true;
    }
    return TListDialog::eventFilter(watched, event);
}

int copySelectedArticles(TProductSearchDlg& dialog, std::vector<Article>& articles)
{
    // The set yields its marks by item id, then variant id, so the articles are appended in that
    // order.
    for (const auto& [itemId, variantId] : dialog.selectedArticles) {
        const Article* article = dialog.mainForm->findArticle(itemId, variantId);
        // A mark whose article the main window cannot find still adds one entry, a default
        // Article, so each mark gives exactly one element.
        articles.push_back(article ? *article : Article());
    }
    return 1;
}

int showProductSearchDialog(std::vector<Article>& articles, QWidget* owner, const CustomerObject* customer,
                            MainServices* mainForm)
{
    // The customer is copied into the window, so an empty temporary is enough when customer is
    // null; the price button is then disabled. The window is deleted when this function returns.
    const auto dialog = std::make_unique<TProductSearchDlg>(owner, customer ? *customer : CustomerObject(), mainForm);
    const int result = runModal(*dialog);
    // Any result other than 1 (2 when cancelled) is returned as it is, and articles is left
    // untouched.
    if (result != 1)
        return result;
    return copySelectedArticles(*dialog, articles);
}
