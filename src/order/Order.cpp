// The order window: construction, layout, opening and creation of an order, closing.

#include "Order.h"

#include "ComponentName.h"
#include "Connection.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "FormatSettings.h"
#include "MainDefinitions.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "Rollback.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QAction>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// How many order numbers a new order may draw before it gives up: ids repeat once the counter passes
// 9999 in a year, or when a counter was reset.
constexpr int maxOrderIdAttempts = 100;

// The integer digits a line's quantity may have.
constexpr int quantityIntegerDigits = 6;

// Reads one order header by :OID. Type and status are cast to one-character text, and the amounts
// to float with NULL as 0, so every database returns them in the same form.
const QString orderSql = QStringList{
    "select", "A_USER_ID,", "A_ORDER_ID,", "A_AGENT_ID,",
    "cast(A_ORDER_TYPE as varchar2(1)) as A_ORDER_TYPE,", "cast(A_ORDER_STATUS as varchar2(1)) as A_ORDER_STATUS,",
    "A_CUSTOMER_ID,", "A_DESTINATION_ID,", "A_NAME,", "A_ADDRESS,", "A_POSTAL_CODE,", "A_CITY,", "A_COUNTRY,",
    "A_COMMENT,", "cast(coalesce(A_TOTAL,0) as float) as A_TOTAL,", "A_PAYMENT_COMMENT,", "A_SOFTWARE_VERSION,",
    "cast(coalesce(A_INVOICE_DISCOUNT_PERC,0) as float) as A_INVOICE_DISCOUNT_PERC,",
    "cast(coalesce(A_INVOICE_DISCOUNT_TOTAL,0) as float) as A_INVOICE_DISCOUNT_TOTAL,",
    "cast(coalesce(A_SUBTOTAL,0) as float) as A_SUBTOTAL", "from t_order ", "where a_order_id = :OID"}
    .join(u'\n');

// Reads every line of the order :OID. Numbers come as float with NULL turned into 0, except the
// line id cast and the expected receipt date. planLineCopy looks up each column by name, so their
// order here does not matter.
const QString lineItemSql = QStringList{
    "select", "  cast (a_lineitem_id as float) as a_lineitem_id,", "  a_agent_id,", "  a_user_id,", "  a_order_id,",
    "  a_item_id,", "  a_variant_id,", "  a_item_description,", "  a_variant_description,",
    "  cast(coalesce(a_quantity,0) as float) as a_quantity,", "  a_unit_of_measure_code,",
    "  cast(coalesce(a_sales_qty_per_confection,0) as float) as a_sales_qty_per_confection,", "  a_availability,",
    "  cast(coalesce(a_available_quantity,0) as float) as a_available_quantity,",
    "  cast(coalesce(a_price,0) as float) as a_price,", "  cast(coalesce(a_total,0) as float) as a_total,",
    "  cast(coalesce(a_suggested_retail_price,0) as float) as a_suggested_retail_price,",
    "  cast(coalesce(a_discount,0) as float) as a_discount,", "  cast(coalesce(a_discount2,0) as float) as a_discount2,",
    "  a_barcode,", "  cast(coalesce(A_INVENTORY,0) as float) as a_inventory,",
    "  cast(coalesce(A_OUTSTANDING_QTY_SALE,0) as float) as A_OUTSTANDING_QTY_SALE,",
    "  cast(coalesce(A_OUTSTANDING_QTY_PURCHASE,0) as float) as A_OUTSTANDING_QTY_PURCHASE,",
    "  A_EXPECTED_RECEIPT_DATE,", "  cast(coalesce(A_DISCONTINUED,0) as float) as a_discontinued,",
    "  cast(coalesce(A_SOLD_OUT,0) as float) as a_sold_out,", "  A_SEASON,", "  A_CATALOG_POSITION", "from t_lineitem ",
    "where a_order_id =:OID"}
    .join(u'\n');

// Reads every column of the customer, so the customer panel can show phone, fax, payment method
// and term, and e-mail.
const QString customerSql = QStringList{"select", "* from t_customer where a_customer_id = :CID"}.join(u'\n');

// Reads the customer and delivery address of a stored order; loadCustomerObject uses it to reload
// the customer object.
const QString orderCustomerSql =
    QStringLiteral("select a_order_type, a_customer_id, a_destination_id from t_order where a_order_id = :orderid");

// Lets createNewOrder skip an order number that is already taken.
const QString orderExistsSql = QStringLiteral("select count(*) as a_count from t_order where a_order_id = :OID");

// The header row of a new order; the creation date is the database's, appended by dialect.
const QString newOrderSql = QStringLiteral(
    "insert into t_order (a_agent_id, a_user_id, a_order_id, a_order_type, a_order_status,  a_customer_id, "
    "a_destination_id, a_name, a_address, a_postal_code, a_city, a_country,  a_software_version, "
    "a_invoice_discount_perc,  A_TOTAL, A_INVOICE_DISCOUNT_TOTAL, A_SUBTOTAL,  a_creation_date)  values "
    "(:AID,:UID,:OID,:TYPE,:STATUS,:CID,:DID,:NAME,:ADD,:PC,:CITY, :CT, :VERSION, :IDP,  :TOTAL, :IDT, :SUBTOTAL, ");

// Header fields copied as they are read, NULL included.
const char* const headerValueFields[] = {"A_USER_ID",     "A_ORDER_ID", "A_AGENT_ID",  "A_ORDER_TYPE",
                                         "A_ORDER_STATUS", "A_CUSTOMER_ID", "A_DESTINATION_ID", "A_NAME",
                                         "A_ADDRESS",     "A_POSTAL_CODE", "A_CITY",   "A_COUNTRY",
                                         "A_COMMENT",     "A_PAYMENT_COMMENT", "A_SOFTWARE_VERSION"};
// Header amounts copied through getFloatField rather than as read.
const char* const headerNumberFields[] = {"A_TOTAL", "A_INVOICE_DISCOUNT_PERC", "A_INVOICE_DISCOUNT_TOTAL",
                                          "A_SUBTOTAL"};
// The amounts copyOrderTotals takes back from the header query. The discount percentage is not
// among them, so it keeps the value loaded with the order.
const char* const totalFields[] = {"A_TOTAL", "A_INVOICE_DISCOUNT_TOTAL", "A_SUBTOTAL"};

// Line texts, copied by planLineCopy's AsStored rule exactly as read, NULL included.
const char* const lineValueFields[] = {"A_AGENT_ID",          "A_USER_ID",       "A_ORDER_ID",
                                       "A_ITEM_ID",           "A_VARIANT_ID",    "A_ITEM_DESCRIPTION",
                                       "A_VARIANT_DESCRIPTION", "A_UNIT_OF_MEASURE_CODE", "A_AVAILABILITY",
                                       "A_BARCODE",           "A_SEASON",        "A_CATALOG_POSITION"};
// Line numbers, copied by the AsNumber rule with NULL read as 0.
const char* const lineNumberFields[] = {
    "A_QUANTITY", "A_SALES_QTY_PER_CONFECTION", "A_AVAILABLE_QUANTITY", "A_PRICE", "A_TOTAL",
    "A_SUGGESTED_RETAIL_PRICE", "A_DISCOUNT", "A_DISCOUNT2", "A_INVENTORY", "A_OUTSTANDING_QTY_SALE",
    "A_OUTSTANDING_QTY_PURCHASE", "A_DISCONTINUED", "A_SOLD_OUT"};

// Turns the Latin-1 field names of the tables above into a QString.
QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// A table that is open and empty, without events.
void openEmpty(MemTable& table)
{
    // openOrder calls this on both tables before copying, so a reload never keeps rows from an
    // earlier load.
    if (table.isActive())
        table.emptyTable();
    else
        table.open();
}

// The columns the agent types in are sky-blue; the calculated ones refuse typing by themselves. Titles
// are translated when the window is made.
DBGridColumn editColumn(const QString& fieldName, const char* title, int width)
{
    return {fieldName, _(title), width, false, skyBlue(), true};
}

DBGridColumn readOnlyColumn(const QString& fieldName, const char* title, int width)
{
    return {fieldName, _(title), width, true, QColor(), true};
}

DBGridColumn calculatedColumn(const QString& fieldName, const char* title, int width)
{
    return {fieldName, _(title), width, false, QColor(), true};
}

DBGridColumn hiddenColumn(const QString& fieldName, const char* title)
{
    return {fieldName, _(title), 0, true, QColor(), false};
}

// Icons are loaded from the program's resources under :/icons/.
QIcon programIcon(const char* file)
{
    return QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(file));
}

} // namespace

// Every query uses the main form's connection, so reads and the new-order transaction share one
// connection. The SQL is set before the tables are built. The tables come before the layout
// because the grid and the edits bind to their fields. FormCreate runs last so that it translates
// the finished widget tree.
TOrderForm::TOrderForm(const QString& orderId, MainServices* mainForm, QWidget* owner, int databaseKind,
                       bool readOnly, const CustomerObject& customer)
    : QDialog(owner)
    , OpenRecordsADOQuery(&mainForm->connection())
    , OrderADOQuery(&mainForm->connection())
    , LineItemADOQuery(&mainForm->connection())
    , CustomerADOQuery(&mainForm->connection())
    , TmpADOQuery(&mainForm->connection())
    , orderId(orderId)
    , customer(customer)
    , readOnly(readOnly)
    , databaseKind(databaseKind)
    , mainForm(mainForm)
    , pricing(*mainForm)
{
    setObjectName(QStringLiteral("OrderForm"));
    setWindowTitle(N_("Ordini"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    OrderADOQuery.setSql(orderSql);
    LineItemADOQuery.setSql(lineItemSql);
    CustomerADOQuery.setSql(customerSql);
    buildTables();
    buildLayout();
    connectCommands();
    connectVariantCommands();
    resize(1000, 700);
    FormCreate();
}

TOrderForm::~TOrderForm()
{
    // The controls go first, so that none of them follows a table being destroyed.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TOrderForm::FormCreate()
{
    translateComponent(this);
    // The flags start cleared: no unchecked post for a delete, and the order counts as not
    // confirmed until loadOrder reads its type.
    postingForDelete = false;
    skipArticleChange = false;
    confirmed = false;
    articleEventsEnabled = true;
    lastItemId.clear();
    lastVariantId.clear();
}

void TOrderForm::buildTables()
{
    // The header table holds the columns of orderSql. Each text field gets its own length, for
    // example 4000 for the two comments.
    OrderMemTable.addTextField(QStringLiteral("A_AGENT_ID"), 3);
    OrderMemTable.addTextField(QStringLiteral("A_USER_ID"), 14);
    OrderMemTable.addTextField(QStringLiteral("A_ORDER_ID"), 20);
    OrderMemTable.addTextField(QStringLiteral("A_CUSTOMER_ID"), 20);
    OrderMemTable.addTextField(QStringLiteral("A_DESTINATION_ID"), 10);
    OrderMemTable.addTextField(QStringLiteral("A_NAME"), 30);
    OrderMemTable.addTextField(QStringLiteral("A_ADDRESS"), 30);
    OrderMemTable.addTextField(QStringLiteral("A_POSTAL_CODE"), 20);
    OrderMemTable.addTextField(QStringLiteral("A_CITY"), 30);
    OrderMemTable.addTextField(QStringLiteral("A_COUNTRY"), 10);
    OrderMemTable.addTextField(QStringLiteral("A_COMMENT"), 4000);
    OrderMemTable.addDecimalField(QStringLiteral("A_TOTAL")).setDisplayFormat(QStringLiteral("0.000"));
    OrderMemTable.addTextField(QStringLiteral("A_PAYMENT_COMMENT"), 4000);
    OrderMemTable.addDecimalField(QStringLiteral("A_INVOICE_DISCOUNT_PERC")).setDisplayFormat(QStringLiteral("0%"));
    OrderMemTable.addDecimalField(QStringLiteral("A_INVOICE_DISCOUNT_TOTAL")).setDisplayFormat(QStringLiteral("0.000"));
    OrderMemTable.addDecimalField(QStringLiteral("A_SUBTOTAL")).setDisplayFormat(QStringLiteral("0.000"));
    OrderMemTable.addTextField(QStringLiteral("A_ORDER_TYPE"), 1);
    OrderMemTable.addTextField(QStringLiteral("A_ORDER_STATUS"), 1);
    OrderMemTable.addTextField(QStringLiteral("A_SOFTWARE_VERSION"), 10);

    // The line id is a decimal field here, although planLineCopy copies it as a whole number.
    LineItemMemTable.addDecimalField(QStringLiteral("A_LINEITEM_ID"));
    LineItemMemTable.addTextField(QStringLiteral("A_AGENT_ID"), 3);
    LineItemMemTable.addTextField(QStringLiteral("A_USER_ID"), 14);
    LineItemMemTable.addTextField(QStringLiteral("A_ORDER_ID"), 20);
    LineItemMemTable.addTextField(QStringLiteral("A_ITEM_ID"), 20);
    LineItemMemTable.addTextField(QStringLiteral("A_VARIANT_ID"), 10);
    LineItemMemTable.addTextField(QStringLiteral("A_ITEM_DESCRIPTION"), 255);
    LineItemMemTable.addTextField(QStringLiteral("A_VARIANT_DESCRIPTION"), 255);
    // Six integer digits: a larger quantity is refused, so no total can overflow. The decimals are those
    // the database keeps, so the quantity shown, the one the total is computed from and the one stored
    // are one number, whichever way it was set.
    const int quantityDecimals = storedQuantityDecimals();
    // For example, with 3 stored decimals the precision is 6 + 3 = 9 digits, so the largest
    // quantity allowed is 999999.999.
    LineItemMemTable.addDecimalField(QStringLiteral("A_QUANTITY"), quantityDecimals)
        .setPrecision(quantityIntegerDigits + quantityDecimals);
    LineItemMemTable.addTextField(QStringLiteral("A_UNIT_OF_MEASURE_CODE"), 10);
    LineItemMemTable.addDecimalField(QStringLiteral("A_SALES_QTY_PER_CONFECTION"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_PRICE")).setDisplayFormat(QStringLiteral("0.000"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_TOTAL")).setDisplayFormat(QStringLiteral("0.000"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_SUGGESTED_RETAIL_PRICE"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_DISCOUNT"), 2);
    LineItemMemTable.addDecimalField(QStringLiteral("A_DISCOUNT2"));
    LineItemMemTable.addTextField(QStringLiteral("A_AVAILABILITY"), 100);
    LineItemMemTable.addDecimalField(QStringLiteral("A_AVAILABLE_QUANTITY"));
    LineItemMemTable.addTextField(QStringLiteral("A_BARCODE"), 100);
    LineItemMemTable.addDecimalField(QStringLiteral("A_INVENTORY"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_OUTSTANDING_QTY_SALE"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_OUTSTANDING_QTY_PURCHASE"));
    LineItemMemTable.addDateTimeField(QStringLiteral("A_EXPECTED_RECEIPT_DATE"));
    LineItemMemTable.addDecimalField(QStringLiteral("A_DISCONTINUED"), 0);
    LineItemMemTable.addDecimalField(QStringLiteral("A_SOLD_OUT"), 0);
    LineItemMemTable.addTextField(QStringLiteral("A_SEASON"), 10);
    LineItemMemTable.addTextField(QStringLiteral("A_CATALOG_POSITION"), 10);
    // The three calculated fields are neither in the query nor in the copy plan; the onCalcFields
    // handler set below fills them.
    LineItemMemTable.addCalculatedField(QStringLiteral("A_CALCULATED_NET_PRICE"), FieldKind::Float)
        .setDisplayFormat(QStringLiteral("0.000"));
    LineItemMemTable.addCalculatedField(QStringLiteral("A_SOLD_OUT_AS_STRING"), FieldKind::Text, 5);
    LineItemMemTable.addCalculatedField(QStringLiteral("A_DISCONTINUED_AS_STRING"), FieldKind::Text, 5);

    // The handlers are attached only once every field exists. New rows, posts, deletes and field
    // calculation of each line then go to the window's handlers, and bindLineEntryEvents adds the
    // line-entry ones.
    LineItemMemTable.onNewRecord = [this](MemTable&) { LineItemMemTableNewRecord(); };
    LineItemMemTable.afterPost = [this](MemTable&) { LineItemMemTableAfterPost(); };
    LineItemMemTable.beforeDelete = [this](MemTable&) { LineItemMemTableBeforeDelete(); };
    LineItemMemTable.onCalcFields = [this](MemTable&) { LineItemMemTableCalcFields(); };
    bindLineEntryEvents();
}

// ---------------------------------------------------------------------------------------------------
// Layout

void TOrderForm::buildLayout()
{
    // From top to bottom: menu bar, tool bar, line grid, key help, the customer and totals panels
    // side by side, and the buttons. Only the grid stretches vertically.
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = named(new QMenuBar(this), "MainMenu1");
    layout->setMenuBar(menuBar);
    layout->addWidget(buildToolBar());
    buildMenu(menuBar);

    // The grid edits LineItemMemTable directly; its columns decide which line fields the agent can
    // type into.
    OrderDBGrid = named(new DBGrid(this), "OrderDBGrid");
    OrderDBGrid->setToolTip(N_("Doppio click del mouse per visualizzare le varianti articolo."));
    OrderDBGrid->setDataSet(&LineItemMemTable);
    OrderDBGrid->setColumns({
        editColumn(QStringLiteral("A_ITEM_ID"), N_("Articolo"), 80),
        editColumn(QStringLiteral("A_VARIANT_ID"), N_("Variante"), 84),
        readOnlyColumn(QStringLiteral("A_ITEM_DESCRIPTION"), N_("Descrizione"), 260),
        readOnlyColumn(QStringLiteral("A_VARIANT_DESCRIPTION"), N_("Descrizione Variante"), 160),
        editColumn(QStringLiteral("A_QUANTITY"), N_("Quantitá"), 64),
        readOnlyColumn(QStringLiteral("A_UNIT_OF_MEASURE_CODE"), N_("Udm"), 40),
        readOnlyColumn(QStringLiteral("A_PRICE"), N_("Prz. unit."), 72),
        readOnlyColumn(QStringLiteral("A_DISCOUNT"), N_("S.1"), 44),
        editColumn(QStringLiteral("A_DISCOUNT2"), N_("S.2"), 44),
        calculatedColumn(QStringLiteral("A_CALCULATED_NET_PRICE"), N_("Prezzo net."), 76),
        readOnlyColumn(QStringLiteral("A_TOTAL"), N_("Totale"), 84),
        hiddenColumn(QStringLiteral("A_SUGGESTED_RETAIL_PRICE"), N_("Prezzo ven.")),
        calculatedColumn(QStringLiteral("A_SOLD_OUT_AS_STRING"), N_("es."), 30),
        calculatedColumn(QStringLiteral("A_DISCONTINUED_AS_STRING"), N_("s.ord."), 42),
        readOnlyColumn(QStringLiteral("A_AVAILABLE_QUANTITY"), N_("Magazz."), 60),
        readOnlyColumn(QStringLiteral("A_OUTSTANDING_QTY_SALE"), N_("Ord.clie"), 60),
        readOnlyColumn(QStringLiteral("A_OUTSTANDING_QTY_PURCHASE"), N_("Ord.forn."), 66),
        readOnlyColumn(QStringLiteral("A_EXPECTED_RECEIPT_DATE"), N_("Data disp."), 80),
        readOnlyColumn(QStringLiteral("A_CATALOG_POSITION"), N_("Catalogo"), 64),
        readOnlyColumn(QStringLiteral("A_SEASON"), N_("Stg."), 56),
    });
    layout->addWidget(OrderDBGrid, 1);
    layout->addWidget(buildKeyHelp());

    auto* lower = new QHBoxLayout;
    lower->addWidget(buildCustomerPanel(), 1);
    lower->addWidget(buildTotalsPanel());
    layout->addLayout(lower);
    layout->addWidget(buildButtons());
}

// The tool bar's commands other than deleting a line come with the window's commands.
QToolBar* TOrderForm::buildToolBar()
{
    // Every tool bar action starts disabled. The delete action is wired here, to the same slot as
    // the menu's Cancella riga.
    ToolBar1 = named(new QToolBar(this), "ToolBar1");
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto add = [this](const char* caption, const char* name, const char* icon) {
        QAction* action = named(ToolBar1->addAction(programIcon(icon), QString::fromUtf8(caption)), name);
        action->setEnabled(false);
        return action;
    };
    PrintBitBtn = add(N_("Stampa"), "PrintBitBtn", "print.svg");
    deleteRowBitBtn = add(N_("Cancella riga"), "deleteRowBitBtn", "cancel.svg");
    ConfirmOrderSpeedButton = add(N_("Conferma Ordine"), "ConfirmOrderSpeedButton", "ok.svg");
    OpenItemsSpeedButton = add(N_("Situazione Ordini"), "OpenItemsSpeedButton", "situation.svg");
    RigheAperteSpeedButton = add(N_("Righe Aperte"), "RigheAperteSpeedButton", "openlines.svg");
    CustomerLedgerDetailSpeedButton = add(N_("Partite aperte"), "CustomerLedgerDetailSpeedButton", "ledger.svg");
    connect(deleteRowBitBtn, &QAction::triggered, this, &TOrderForm::deleteRowBitBtnClick);
    return ToolBar1;
}

void TOrderForm::buildMenu(QMenuBar* menuBar)
{
    // The menu items also start disabled. Only Cancellariga1 keeps a member pointer and gets a
    // handler here; the others are created with just their object names.
    Ordine1 = named(menuBar->addMenu(N_("&Ordine")), "Ordine1");
    auto add = [this](const char* caption, const char* name) {
        QAction* action = named(Ordine1->addAction(QString::fromUtf8(caption)), name);
        action->setEnabled(false);
        return action;
    };
    Cancellariga1 = add(N_("&Cancella riga"), "Cancellariga1");
    add(N_("Scegli &variante (F6)"), "SceglivarianteF61");
    add(N_("&Inserimento veloce variante (F7)"), "InserimentovelocevarianteF71");
    add(N_("Visualizza &prezzi (F8)"), "VisualizzaprezziF81");
    add(N_("Cerca &articolo (F9)"), "Cercaarticolo1");
    add(N_("&Notifica articolo non disponibile (F4)"), "NotificaarticolonondisponibileF101");
    Ordine1->addSeparator();
    add(N_("&Stampa"), "S1");
    add(N_("Cambia in&dirizzo"), "Cambiaindirizzo1");
    Ordine1->addSeparator();
    add(N_("Conferma &ordine"), "Confermaordine1");
    // Esci is the only menu item given a shortcut, Ctrl+E.
    add(N_("&Esci"), "Esci1")->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    connect(Cancellariga1, &QAction::triggered, this, &TOrderForm::deleteRowBitBtnClick);
}

QWidget* TOrderForm::buildKeyHelp()
{
    auto* panel = new QWidget(this);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first row lists the function keys used in line entry; the notify command has its own row
    // with a label and an edit.
    layout->addWidget(new QLabel(N_("Qty Precedente (F5), Scegli variante (F6), Inserimento veloce variante (F7), "
                                    "Visualizza prezzi (F8), Cerca articolo (F9)"),
                                 panel),
                      0, 0, 1, 2);
    layout->addWidget(new QLabel(N_("Notifica articolo non disponibile (F4)"), panel), 1, 0);
    // The notify edit starts disabled, like the commands.
    NotifyArticleEdit = named(new QLineEdit(panel), "NotifyArticleEdit");
    NotifyArticleEdit->setEnabled(false);
    layout->addWidget(NotifyArticleEdit, 1, 1);
    layout->setColumnStretch(1, 1);
    return panel;
}

QWidget* TOrderForm::buildCustomerPanel()
{
    auto* box = named(new QGroupBox(this), "CustomerGroupBox");
    auto* layout = new QGridLayout(box);
    // Each panel edit is read-only and bound either to the header table or to the customer query,
    // which is why the data set parameter is generic.
    auto edit = [box](const char* name, auto* dataSet, const char* fieldName) {
        auto* dbEdit = named(new DBEdit(box), name);
        dbEdit->setDataField(dataSet, field(fieldName));
        dbEdit->setReadOnly(true);
        return dbEdit;
    };
    auto label = [box](const char* caption) { return new QLabel(QString::fromUtf8(caption), box); };

    auto* customerLine = new QHBoxLayout;
    auto* customerId = edit("CustomerIdDBEdit", &OrderMemTable, "A_CUSTOMER_ID");
    customerId->setMaximumWidth(110);
    customerLine->addWidget(customerId);
    customerLine->addWidget(edit("NameDBEdit", &OrderMemTable, "A_NAME"), 1);
    layout->addWidget(label(N_("Cliente")), 0, 0);
    layout->addLayout(customerLine, 0, 1, 1, 3);
    layout->addWidget(label(N_("Indirizzo")), 1, 0);
    layout->addWidget(edit("AddressDBEdit", &OrderMemTable, "A_ADDRESS"), 1, 1);
    layout->addWidget(label(N_("Città")), 1, 2);
    layout->addWidget(edit("CityDBEdit", &OrderMemTable, "A_CITY"), 1, 3);
    // The phone, fax, payment and e-mail edits show the customer query; openCustomerQuery opens it
    // and then refreshes every edit.
    const Query* customerQuery = &CustomerADOQuery;
    layout->addWidget(label(N_("Tel")), 2, 0);
    layout->addWidget(edit("PhoneDBEdit", customerQuery, "A_PHONE"), 2, 1);
    layout->addWidget(label(N_("Fax")), 2, 2);
    layout->addWidget(edit("FaxDBEdit", customerQuery, "A_FAX"), 2, 3);
    layout->addWidget(label(N_("Pagam.")), 3, 0);
    layout->addWidget(edit("PaymentMethodDBEdit", customerQuery, "A_PAYMENT_METHOD_ID"), 3, 1);
    layout->addWidget(label(N_("Term.")), 3, 2);
    layout->addWidget(edit("PaymentTermDBEdit", customerQuery, "A_PAYMENT_TERM_ID"), 3, 3);
    layout->addWidget(label(N_("Contatto")), 4, 0);
    layout->addWidget(edit("EmailDBEdit", customerQuery, "A_EMAIL"), 4, 1, 1, 3);

    // eventFilter watches the comment memo: leaving it posts the header, and Escape in it stores
    // and closes the window. Typing stops at 750 characters, fewer than the field's 4000.
    CommentDBMemo = named(new DBMemo(box), "CommentDBMemo");
    CommentDBMemo->setDataField(&OrderMemTable, QStringLiteral("A_COMMENT"));
    CommentDBMemo->setTypedLengthLimit(750);
    CommentDBMemo->setMaximumHeight(64);
    CommentDBMemo->installEventFilter(this);
    layout->addWidget(label(N_("Commento all' ordine")), 0, 4);
    layout->addWidget(CommentDBMemo, 1, 4, 3, 1);
    // Typing stops at 250 characters, although the field holds 4000.
    PaymentCommentDBEdit = named(new DBEdit(box), "PaymentCommentDBEdit");
    PaymentCommentDBEdit->setDataField(&OrderMemTable, QStringLiteral("A_PAYMENT_COMMENT"));
    PaymentCommentDBEdit->setTypedLengthLimit(250);
    layout->addWidget(label(N_("Commento partite aperte")), 4, 4);
    layout->addWidget(PaymentCommentDBEdit, 5, 4);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(3, 2);
    layout->setColumnStretch(4, 3);
    return box;
}

QWidget* TOrderForm::buildTotalsPanel()
{
    auto* box = named(new QGroupBox(this), "TotalsGroupBox");
    auto* layout = new QFormLayout(box);
    // The totals are read-only, right-aligned views of the header's amounts.
    auto total = [this, box](const char* name, const char* fieldName) {
        auto* dbEdit = named(new DBEdit(box), name);
        dbEdit->setDataField(&OrderMemTable, field(fieldName));
        dbEdit->setReadOnly(true);
        dbEdit->setAlignment(Qt::AlignRight);
        dbEdit->setMinimumWidth(120);
        return dbEdit;
    };
    SubTotalDBEdit = total("SubTotalDBEdit", "A_SUBTOTAL");
    OrderDiscountPercentDBEdit = total("OrderDiscountPercentDBEdit", "A_INVOICE_DISCOUNT_PERC");
    OrderDiscountDBEdit = total("OrderDiscountDBEdit", "A_INVOICE_DISCOUNT_TOTAL");
    OrderDiscountPercentDBEdit->setMinimumWidth(50);
    OrderDiscountPercentDBEdit->setMaximumWidth(60);
    OrderTotalDBEdit = total("OrderTotalDBEdit", "A_TOTAL");
    layout->addRow(N_("Totale articoli"), SubTotalDBEdit);
    auto* discount = new QHBoxLayout;
    discount->addWidget(OrderDiscountPercentDBEdit);
    discount->addWidget(OrderDiscountDBEdit, 1);
    layout->addRow(discount);
    layout->addRow(N_("Totale ordine"), OrderTotalDBEdit);
    // Shown by loadOrder for an order with an invoice discount.
    OrderDiscountPercentDBEdit->hide();
    OrderDiscountDBEdit->hide();
    return box;
}

QWidget* TOrderForm::buildButtons()
{
    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    layout->addStretch(1);
    // OK is the default button. Cancel and Change address never become default, so Enter in the
    // window means OK.
    OkBitBtn = named(new QPushButton(programIcon("ok.svg"), N_("O&K"), panel), "OkBitBtn");
    OkBitBtn->setDefault(true);
    CancelBitBtn = named(new QPushButton(programIcon("cancel.svg"), N_("&Annulla"), panel), "CancelBitBtn");
    CancelBitBtn->setAutoDefault(false);
    ChangeAddresBitBtn =
        named(new QPushButton(programIcon("addresses.svg"), N_("Cambia &Indirizzo"), panel), "ChangeAddresBitBtn");
    ChangeAddresBitBtn->setAutoDefault(false);
    // Change address starts disabled and gets no handler here.
    ChangeAddresBitBtn->setEnabled(false);
    for (QPushButton* button : {OkBitBtn, CancelBitBtn, ChangeAddresBitBtn}) {
        button->setMinimumWidth(110);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // OK goes through the overridden done, so FormClose decides whether the window closes.
    // QDialog::reject is virtual, so Cancel reaches the override below and also ends in
    // done(MsgCancel).
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(MsgOk); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    return panel;
}

// ---------------------------------------------------------------------------------------------------
// Opening

void TOrderForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads the order. Later show events, for example after the window was
    // minimised, must not reload it over the agent's edits.
    if (shown)
        return;
    shown = true;
    FormShow();
    // The window is maximised only after the load, and then the grid takes the focus.
    setWindowState(windowState() | Qt::WindowMaximized);
    OrderDBGrid->setFocus();
}

void TOrderForm::FormShow()
{
    loadOrder();
}

void TOrderForm::loadOrder()
{
    // A line table left open from an earlier load is closed before anything is read.
    if (LineItemMemTable.isActive())
        LineItemMemTable.close();
    // An empty id asks for a new order. createNewOrder returns empty when it fails, the header
    // read below then finds nothing, and the window is locked.
    if (orderId.isEmpty())
        orderId = createNewOrder(customer);

    OrderADOQuery.close();
    OrderADOQuery.setParam(QStringLiteral("OID"), orderId);
    try {
        OrderADOQuery.open();
    } catch (const DatabaseError& error) {
        // The header stays empty, and the window is locked below.
        writeLog(QStringLiteral("TOrderForm::loadOrder"), errorText(error));
    }

    // loading is set only while the lines and the customer are being read.
    loading = true;
    // openOrder and loadCustomerObject each return 0 on success and 1 on failure, and both always
    // run. std::max of the two is 1 when either failed.
    const int linesRead = openOrder(orderId);
    // The customer is shown also when the lines could not be read in full.
    const int result = std::max(linesRead, loadCustomerObject(orderId));
    loading = false;
    // Opened after loadCustomerObject, because its :CID comes from the customer object that call
    // has just loaded from the order.
    openCustomerQuery();

    // A header that could not be read cannot be stored either, nor can an order whose lines are not all
    // in the window: storing it would write over what could not be read.
    if (orderId.isEmpty() || result > 0 || OrderMemTable.isEmpty()) {
        messageBox(_("Errore durante il caricamento di un ordine. Prego chiudere la finestra."),
                   _("Caricamento ordine"), MsgIcon::Warning, {MsgOk});
        // Nothing may be stored for an order that was not created or not found.
        readOnly = true;
    } else {
        // An order type that is not a number counts as 0, so the order is not confirmed.
        confirmed = strToIntDef(OrderMemTable.asString(QStringLiteral("A_ORDER_TYPE")), 0) == confirmedOrderType;
    }
    // setViewMode gets the final readOnly, including any lock set just above.
    setViewMode(readOnly);
    // The discount edits appear only for a loaded header with a positive discount percentage;
    // otherwise they stay hidden as buildTotalsPanel left them.
    if (!OrderMemTable.isEmpty() && getFloatField(OrderMemTable, QStringLiteral("A_INVOICE_DISCOUNT_PERC")) > 0) {
        OrderDiscountPercentDBEdit->show();
        OrderDiscountDBEdit->show();
    }
}

void TOrderForm::openCustomerQuery()
{
    CustomerADOQuery.close();
    // The customer id comes from the customer object, not from the header table.
    CustomerADOQuery.setParam(QStringLiteral("CID"), customer.getCustomerId());
    try {
        CustomerADOQuery.open();
    } catch (const DatabaseError& error) {
        writeLog(QStringLiteral("TOrderForm::loadOrder"), errorText(error));
    }
    // Every DBEdit in the window is refreshed, the header's included, so that all of them show the
    // data just loaded.
    for (DBEdit* edit : findChildren<DBEdit*>())
        edit->refresh();
}

QString TOrderForm::createOrderId()
{
    // The number is drawn from the user's orderSequence. Zero or less means no number was drawn
    // and gives an empty id.
    const int number = mainForm->getSequence(orderSequence, mainForm->getUserId());
    if (number <= 0)
        return QString();
    // The number keeps its last four digits, padded with zeros: 37 becomes 0037 and 12345 becomes
    // 2345. The id is the two-digit year, then the user id, then these four digits.
    const QString tail = (QStringLiteral("0000") + QString::number(number)).right(4);
    return QDate::currentDate().toString(QStringLiteral("yy")) + mainForm->getUserId() + tail;
}

QString TOrderForm::createNewOrder(const CustomerObject& newCustomer)
{
    try {
        // Numbers are drawn until one names no stored order, and the loop throws after
        // maxOrderIdAttempts taken numbers. An empty id from createOrderId ends it at once with no
        // order.
        for (int attempt = 1;; ++attempt) {
            const QString id = createOrderId();
            if (id.isEmpty())
                return QString();
            if (!orderExists(id)) {
                insertOrderHeader(id, newCustomer);
                return id;
            }
            if (attempt == maxOrderIdAttempts)
                throw DatabaseError(_("Esiste gia' un ordine con l'id ") + id);
        }
    } catch (const std::exception& error) {
        // Any failure, the insert included, rolls back an open transaction, is logged and gives an
        // empty id, which loadOrder then treats as a failed load.
        rollbackAfterFailure(mainForm->connection());
        writeLog(QStringLiteral("TOrderForm::createNewOrder"),
                 _("Errore durante la creazione di un nuovo ordine.") + errorText(error));
        return QString();
    }
}

bool TOrderForm::orderExists(const QString& id)
{
    // TmpADOQuery is shared by orderExists, insertOrderHeader and loadCustomerObject, so each one
    // closes it and sets its own SQL before use.
    TmpADOQuery.close();
    TmpADOQuery.setSql(orderExistsSql);
    TmpADOQuery.setParam(QStringLiteral("OID"), id);
    TmpADOQuery.open();
    // The count is read before the query is closed; a count above 0 means the id is taken.
    const bool exists = TmpADOQuery.asInteger(QStringLiteral("a_count")) > 0;
    TmpADOQuery.close();
    return exists;
}

void TOrderForm::insertOrderHeader(const QString& id, const CustomerObject& newCustomer)
{
    Connection& connection = mainForm->connection();
    TmpADOQuery.close();
    // The insert runs in its own transaction, begun here and committed after execSql. If execSql
    // throws, the handler in createNewOrder rolls it back.
    connection.beginTransaction();
    // The statement is completed here with the dialect's current-time expression from sqlNow and
    // the closing parenthesis.
    TmpADOQuery.setSql(newOrderSql + mainForm->sqlNow() + QStringLiteral(")"));
    TmpADOQuery.setParam(QStringLiteral("AID"), mainForm->getAgentId());
    TmpADOQuery.setParam(QStringLiteral("UID"), mainForm->getUserId());
    TmpADOQuery.setParam(QStringLiteral("OID"), id);
    // A new order starts with type 1, status 1 and zero amounts; the invoice discount percentage
    // comes from the customer.
    TmpADOQuery.setParam(QStringLiteral("TYPE"), 1);
    TmpADOQuery.setParam(QStringLiteral("STATUS"), 1);
    TmpADOQuery.setParam(QStringLiteral("CID"), newCustomer.getCustomerId());
    // DID is the customer's shipping address id.
    TmpADOQuery.setParam(QStringLiteral("DID"), newCustomer.getShippingAddressId());
    TmpADOQuery.setParam(QStringLiteral("NAME"), newCustomer.getName());
    TmpADOQuery.setParam(QStringLiteral("ADD"), newCustomer.getAddress());
    TmpADOQuery.setParam(QStringLiteral("PC"), newCustomer.getPostalCode());
    TmpADOQuery.setParam(QStringLiteral("CITY"), newCustomer.getCity());
    TmpADOQuery.setParam(QStringLiteral("CT"), newCustomer.getCountryCode());
    TmpADOQuery.setParam(QStringLiteral("VERSION"), mainForm->getVersionString());
    TmpADOQuery.setParam(QStringLiteral("IDP"), newCustomer.getInvoiceDiscountPerc());
    for (const char* total : {"TOTAL", "IDT", "SUBTOTAL"})
        TmpADOQuery.setParam(field(total), 0.0);
    TmpADOQuery.execSql();
    connection.commit();
}

int TOrderForm::openOrder(const QString& id)
{
    // The controls follow the tables again once they are filled.
    OrderDBGrid->setEnabled(false);
    // The controls are detached from both tables during the copy. They are attached again at the
    // end, whether or not every line could be read.
    LineItemMemTable.disableControls();
    OrderMemTable.disableControls();
    openEmpty(LineItemMemTable);
    openEmpty(OrderMemTable);

    // The header is copied only from an open, non-empty header query. After a failed open the
    // header table stays empty, and loadOrder treats that as a failed load.
    if (OrderADOQuery.isActive() && !OrderADOQuery.isEmpty()) {
        copyOrderHeader();
        OrderADOQuery.close();
    }
    LineItemADOQuery.setParam(QStringLiteral("OID"), id);
    // The copy plan is rebuilt on each load, and the list of unread values starts empty.
    lineCopy.clear();
    unreadLineValues.clear();
    // A failure partway through keeps the lines already copied. Its message joins the unread
    // values, so openOrder returns 1 and the window is locked.
    try {
        LineItemADOQuery.open();
        while (!LineItemADOQuery.eof())
            copyOrderLine();
    } catch (const std::exception& error) {
        unreadLineValues.append(errorText(error));
    }
    LineItemADOQuery.close();
    // Moving to the first row also posts the last appended line, which copyOrderLine left pending.
    LineItemMemTable.first();

    OrderMemTable.enableControls();
    LineItemMemTable.enableControls();
    OrderDBGrid->setEnabled(true);
    OrderDBGrid->setFocus();
    if (unreadLineValues.isEmpty())
        return 0;
    // Every unread value and error of this load goes into one log entry, prefixed with the order
    // id.
    writeLog(QStringLiteral("TOrderForm::openOrder"), id + QStringLiteral(": ") + unreadLineValues.join(u"; "));
    return 1;
}

int TOrderForm::copyOrderHeader()
{
    if (OrderADOQuery.isEmpty())
        return 1;
    // Value fields are copied as read, NULL included; the amounts go through getFloatField.
    OrderMemTable.append();
    for (const char* name : headerValueFields)
        OrderMemTable.fieldByName(field(name)).setValue(OrderADOQuery.value(field(name)));
    for (const char* name : headerNumberFields)
        OrderMemTable.fieldByName(field(name)).setValue(getFloatField(OrderADOQuery, field(name)));
    OrderMemTable.post();
    return 0;
}

// The row is left pending: the next append, or the move to the first row, posts it.
int TOrderForm::copyOrderLine()
{
    if (LineItemADOQuery.isEmpty())
        return 1;
    // The plan is made on the first line and reused for the rest.
    if (lineCopy.empty())
        planLineCopy();
    LineItemMemTable.append();
    // The calculated fields are computed once, when the row is posted, not after every field.
    struct CalcFieldsPaused {
        MemTable& table;
        // std::exchange takes the handler out and leaves null in its place. The destructor puts it
        // back however the function ends, including when an error is thrown.
        MemTable::Event event = std::exchange(table.onCalcFields, nullptr);
        ~CalcFieldsPaused() { table.onCalcFields = std::move(event); }
    } paused{LineItemMemTable};
    // Values are read from the query's current row using the column indexes in the plan, not
    // looked up by name.
    const int row = LineItemADOQuery.recNo();
    for (const CopiedField& copied : lineCopy) {
        try {
            copyLineValue(copied, LineItemADOQuery.cell(row, copied.column));
        } catch (const ConvertError& error) {
            // Shown empty; the window is then locked, so nothing is written back over the stored value.
            copied.field->clear();
            // Each entry names the line id, the field and the reason.
            unreadLineValues.append(LineItemMemTable.asString(QStringLiteral("A_LINEITEM_ID")) + u' '
                                    + copied.field->fieldName() + QStringLiteral(": ") + error.message());
        }
    }
    // The query moves on even when values failed, so the loop in openOrder always ends.
    LineItemADOQuery.next();
    return 0;
}

void TOrderForm::copyLineValue(const CopiedField& copied, const QVariant& value)
{
    // AsNumber turns NULL into 0.0. AsInteger reads the value as a double and truncates it, so
    // 12.0 gives 12 and NULL gives 0. UnlessNull leaves a NULL value's field as the new row set
    // it.
    switch (copied.kind) {
    case CopiedField::AsStored:
        copied.field->setValue(value);
        break;
    case CopiedField::AsNumber:
        copied.field->setValue(value.isNull() ? 0.0 : value.toDouble());
        break;
    case CopiedField::AsInteger:
        copied.field->setValue(value.isNull() ? 0 : static_cast<int>(value.toDouble()));
        break;
    case CopiedField::UnlessNull:
        if (!value.isNull())
            copied.field->setValue(value);
        break;
    }
}

// Which line field takes which column of the line query, and how: texts as stored, NULL included;
// numbers as getFloatField and getIntField read them, NULL as 0; the date only when there is one.
void TOrderForm::planLineCopy()
{
    auto plan = [this](const char* name, CopiedField::Kind kind) {
        const int column = LineItemADOQuery.fieldIndex(field(name));
        // A column missing from the query throws. openOrder's handler records it as an unread
        // value, so the order opens locked.
        if (column < 0)
            throw DatabaseError(_("Campo non trovato: ") + field(name));
        lineCopy.push_back({&LineItemMemTable.fieldByName(field(name)), column, kind});
    };
    // The line id is copied as a whole number although the query casts it to float.
    plan("A_LINEITEM_ID", CopiedField::AsInteger);
    for (const char* name : lineValueFields)
        plan(name, CopiedField::AsStored);
    for (const char* name : lineNumberFields)
        plan(name, CopiedField::AsNumber);
    plan("A_EXPECTED_RECEIPT_DATE", CopiedField::UnlessNull);
}

int TOrderForm::copyOrderTotals()
{
    // Nothing is copied, and 1 is returned, when either the header query or the header table is
    // empty.
    if (OrderADOQuery.isEmpty() || OrderMemTable.isEmpty())
        return 1;
    // What a control of the header holds typed goes into its field first; the controls then show the
    // header once, not at every step of the copy (this runs after every posted line).
    OrderMemTable.updateRecord();
    OrderMemTable.disableControls();
    struct ControlsShownAtEnd {
        MemTable& table;
        ~ControlsShownAtEnd() { table.enableControls(); }
    } shownAtEnd{OrderMemTable};
    OrderMemTable.edit();
    // Only the three totals are rewritten, from the header query's current values.
    for (const char* name : totalFields)
        OrderMemTable.fieldByName(field(name)).setValue(getFloatField(OrderADOQuery, field(name)));
    OrderMemTable.post();
    return 0;
}

int TOrderForm::loadCustomerObject(const QString& id)
{
    try {
        TmpADOQuery.close();
        TmpADOQuery.setSql(orderCustomerSql);
        TmpADOQuery.setParam(QStringLiteral("orderid"), id);
        TmpADOQuery.open();
        // An order id with no stored order is reported to the agent and gives 1.
        if (TmpADOQuery.isEmpty()) {
            messageBox(_("Ordine non trovato."), _("Caricamento dati cliente"), MsgIcon::Warning, {MsgOk});
            return 1;
        }
        // Reloads the window's customer object with the order's customer and delivery address; its
        // result is this method's result.
        const int result = customer.loadFromDatabase(TmpADOQuery.asString(QStringLiteral("a_customer_id")),
                                                     TmpADOQuery.asString(QStringLiteral("a_destination_id")),
                                                     mainForm->connection());
        TmpADOQuery.close();
        return result;
    } catch (const std::exception& error) {
        writeLog(QStringLiteral("TOrderForm::loadCustomerObject"),
                 _("Errore durante il caricamento dati cliente dell'ordine con id ") + id + QStringLiteral(": ")
                     + errorText(error));
        return 1;
    }
}

int TOrderForm::createLineItemId()
{
    // Each new line id is drawn through the main form from the user's lineItemSequence.
    return mainForm->getSequence(lineItemSequence, mainForm->getUserId());
}

// ---------------------------------------------------------------------------------------------------
// Lines

void TOrderForm::deleteRowBitBtnClick()
{
    // The deletion runs inside runReportingErrors, and its result is not used here.
    runReportingErrors([this] { deleteCurrentLine(); });
}

// A line being edited is stored first, unchecked; a new line the agent has not changed is only dropped.
void TOrderForm::deleteCurrentLine()
{
    // Nothing is deleted in a locked window or from an empty line table.
    if (readOnly || LineItemMemTable.isEmpty())
        return;
    // isUntouchedNewLine first moves typed text into the row, so a line holding only typed text
    // counts as touched and is posted.
    if (LineItemMemTable.isEditing() && !isUntouchedNewLine()) {
        // The checks are off for this post only, however it ends.
        const QScopedValueRollback uncheckedPost(postingForDelete, true);
        LineItemMemTable.post();
    }
    LineItemMemTable.deleteRecord();
}

bool TOrderForm::isUntouchedNewLine()
{
    // Writes the text in the editing control into the row first, so that isModified can see it.
    LineItemMemTable.updateRecord();
    // Untouched means the row is still being inserted and no field has changed.
    return LineItemMemTable.state() == DataSetState::Insert && !LineItemMemTable.isModified();
}

bool TOrderForm::isLineEmpty() const
{
    // Text in any of these twelve fields makes the line non-empty; the line id, the first discount
    // and the other fields are not checked.
    for (const char* name : {"A_ITEM_ID", "A_VARIANT_ID", "A_ITEM_DESCRIPTION", "A_VARIANT_DESCRIPTION", "A_QUANTITY",
                             "A_UNIT_OF_MEASURE_CODE", "A_SALES_QTY_PER_CONFECTION", "A_AVAILABILITY", "A_DISCOUNT2",
                             "A_TOTAL", "A_SUGGESTED_RETAIL_PRICE", "A_PRICE"}) {
        if (!LineItemMemTable.asString(field(name)).isEmpty())
            return false;
    }
    return true;
}

double TOrderForm::getFloatField(const FieldReader& dataSet, const QString& fieldName) const
{
    return mainForm->getFloatField(dataSet, fieldName);
}

int TOrderForm::getIntField(const FieldReader& dataSet, const QString& fieldName) const
{
    return mainForm->getIntField(dataSet, fieldName);
}

void TOrderForm::writeLog(const QString& label, const QString& text) const
{
    // Every log entry of the window is written at LogInfo level under the label given.
    mainForm->log(LogInfo, label, text);
}

// ---------------------------------------------------------------------------------------------------
// Closing

bool TOrderForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the comment memo is watched. When focus leaves it the header is posted, and the event
    // still goes on to QDialog.
    if (watched == CommentDBMemo) {
        if (event->type() == QEvent::FocusOut)
            CommentDBMemoExit();
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            CommentDBMemoKeyPress(static_cast<QKeyEvent*>(event));
            // Escape is consumed here, so QDialog never sees it and does not reject;
            // CommentDBMemoKeyPress stores and closes instead.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOrderForm::CommentDBMemoExit()
{
    // Leaving the memo stores the header edit at once, unless the window is locked.
    if (!readOnly)
        postPending(OrderMemTable);
}

void TOrderForm::CommentDBMemoKeyPress(QKeyEvent* event)
{
    event->accept();
    // The window closes with OK only when the pending header was posted; FormClose then stores the
    // rest.
    if (postPending(OrderMemTable))
        done(MsgOk);
}

void TOrderForm::reject()
{
    // Escape outside the memo and closing the window also end here, because QDialog sends both
    // through reject.
    done(MsgCancel);
}

void TOrderForm::done(int result)
{
    // When FormClose returns false, the window stays open with what the agent entered.
    if (FormClose(result))
        QDialog::done(result);
}

bool TOrderForm::FormClose(int result)
{
    // OK in an editable window stores the pending line first, then the header; a failed post stops
    // the close.
    if (!readOnly && result == MsgOk) {
        // Whether a line was being edited is read before the post, so the code can tell afterwards
        // whether that post went through.
        const bool linePending = LineItemMemTable.isEditing();
        if (!postPendingLine() || !postPending(OrderMemTable))
            return false;
        // A pending line that was stored has stored the failed ones again already.
        const bool linePosted = linePending && !LineItemMemTable.isEditing();
        // What is still pending is a new line the agent has not changed: no line, it goes with the window.
        LineItemMemTable.cancel();
        if (!linePosted)
            storeUnstoredLines();
        // The window stays open with what the agent entered when a line or the header could not be
        // stored; each failure was told.
        if (!unstoredLines.isEmpty() || saveOrder() != 0)
            return false;
        // recalculateOrderTotal runs only after every line and the header were stored.
        recalculateOrderTotal(orderId);
    } else if (!readOnly) {
        // Cancel drops the line being entered, not the posted ones whose store failed: they are
        // stored now, or the agent is told once more which are lost.
        LineItemMemTable.cancel();
        const bool linesToStore = !unstoredLines.isEmpty();
        storeUnstoredLines();
        // The total is recalculated when failed lines were retried, or when totalsStored is false.
        if (linesToStore || !totalsStored)
            recalculateOrderTotal(orderId);
    }
    // The tables and all the queries, the pricing ones included, are closed on every path that
    // lets the window close, locked windows included.
    LineItemMemTable.close();
    for (Query* query : {&TmpADOQuery, &pricing.LoadPriceADOQuery, &LineItemADOQuery, &OrderADOQuery,
                         &pricing.RecalculateOrderTotalADOQuery, &OpenRecordsADOQuery})
        query->close();
    pricing.LoadDiscountADOQuery.close();
    return true;
}

bool TOrderForm::postPending(MemTable& table)
{
    // Posts only when the table is being edited; a table that is not being edited counts as done.
    // The result comes from runReportingErrors, and callers go on only when it is true.
    return runReportingErrors([&table] {
        if (table.isEditing())
            table.post();
    });
}

int showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, [[maybe_unused]] int databaseKind,
                  QWidget* owner, MainServices* mainForm)
{
    // The window binds parameters by the connection's kind, whatever the caller passed.
    TOrderForm form(orderId, mainForm, owner, mainForm->getDatabaseType(), readOnly,
                    customer ? *customer : CustomerObject());
    // The modal result is ignored: a read-only window returns 0 and any other returns 1, however
    // it was closed.
    form.exec();
    // An editable window always exports the order after it closes, using the id the caller passed.
    if (!readOnly)
        mainForm->exportSingleOrder(orderId);
    return readOnly ? 0 : 1;
}
