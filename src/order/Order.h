#pragma once
// The order window: one order of one customer. When shown it creates the order if it got no id, copies
// the header and the lines into two in-memory tables and shows them in the line grid and the edits
// under it. From then on it writes back piece by piece: each posted line at once, each deleted line at
// once, the header when the window closes with OK.
//
// A write that fails is never silent: the agent is told what was not stored, the log gets a line, and
// the window keeps what the agent entered.

#include "DataSet.h"
#include "Dataobjects.h"
#include "MemTable.h"
#include "OrderPricing.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class Article;
class DBEdit;
class DBGrid;
class DBMemo;
class MainServices;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;

class TOrderForm : public QDialog {
    Q_OBJECT

public:
    TOrderForm(const QString& orderId, MainServices* mainForm, QWidget* owner, int databaseKind, bool readOnly,
               const CustomerObject& customer);
    ~TOrderForm() override;

    // Opening: creates the order when the window has no id, copies it into the tables, loads the
    // customer and locks the window when it is read-only or could not be loaded.
    void loadOrder();
    // Inserts the header of a new order; its id, or the empty text on failure (logged).
    QString createNewOrder(const CustomerObject& newCustomer);
    // The next order id "yy" + user + four digits of the user's order counter; empty when no number
    // could be drawn.
    QString createOrderId();
    // Fills both tables from the database; 0, or 1 when the lines could not be read in full (logged).
    int openOrder(const QString& id);
    // Copy the current row of the header or line query; 1 when it has none, else 0. A line value that
    // cannot be read is left empty and noted for openOrder.
    int copyOrderHeader();
    int copyOrderLine();
    int copyOrderTotals();
    // Loads the order's customer and delivery address; 0 when loaded, 1 otherwise.
    int loadCustomerObject(const QString& id);
    // The next line id from the user's line counter; 0 when none could be drawn.
    int createLineItemId();

    // Storing: 0 when stored or when nothing had to be done, 1 when the write failed (the agent is told).
    int saveLineItem();
    int saveOrder();
    int deleteLineItem();
    // Recomputes the order's totals in the database and shows them as stored.
    void recalculateOrderTotal(const QString& id);

    // Parameter binding by database kind.
    void setFloatParam(Query& query, const QString& name, double value) const;
    void setDateParam(Query& query, const QString& name, const QDateTime& value, bool isNull) const;
    static QString formatFloatParam(double value);
    static QString formatDateParam(const QDateTime& value);
    // The decimals of a quantity as the database of the window's kind keeps it, at most a decimal field's.
    int storedQuantityDecimals() const;

    // The "Cancella riga" command: stores a line being edited, then deletes it.
    void deleteCurrentLine();
    // True when the current line holds nothing (the new-row defaults are something).
    bool isLineEmpty() const;
    // True when the current line is a new one that the agent has not changed since the new-row event
    // filled in its defaults (the last article included); what the grid's editor holds counts as typed.
    bool isUntouchedNewLine();
    // A field's value, 0 when it is NULL.
    double getFloatField(const FieldReader& dataSet, const QString& fieldName) const;
    int getIntField(const FieldReader& dataSet, const QString& fieldName) const;
    // One trace line "<label> <text>".
    void writeLog(const QString& label, const QString& text) const;
    // Locks the grid, the comments and the commands that change the order, or unlocks them.
    void setViewMode(bool on);

    // The net unit price of the current line: price less both discounts, in percent, one after the other.
    double calculateNetPrice() const;
    void setFlagTexts();

    const QString& getOrderId() const { return orderId; }
    bool isReadOnly() const { return readOnly; }
    bool isConfirmed() const { return confirmed; }

    // Line events.
    void LineItemMemTableNewRecord();
    void LineItemMemTableAfterPost();
    void LineItemMemTableBeforeDelete();
    void LineItemMemTableCalcFields();

    // ---------------------------------------------------------------------------------------------
    // Several variants at once: the variant chooser, the quick variant entry, the article search and
    // the insertion they share (OrderVariants.cpp).
public:
    // The variant chooser for the item; true when the agent confirmed a choice, which is then inserted.
    // The catalogue position is not used.
    bool showVariants(const QString& itemId, const QString& catalogPosition);
    // Writes the codes into lines (the free current line first), each posted, then tells the agent
    // which codes name no article and which were already in the order. No variant ids: the item
    // without variant. A refused line stops the insertion there. Meanwhile the window paints but
    // takes no clicks or keys.
    void insertVariants(const QString& itemId, const QStringList& variantIds);
    // The stored lines of the order with the article, other than the given line (none when empty).
    int countItemInOrder(const QString& itemId, const QString& variantId, const QString& exceptLineId,
                         const QString& inOrder);
    // The variant codes the agent types for the current line's item; nothing without an item.
    void quickVariantEntry();
    // The article search; the marked articles become lines, unless the window is read-only.
    void searchAndInsertArticles();

public slots:
    void SceglivarianteF61Click();
    void InserimentovelocevarianteF71Click();
    void Cercaarticolo1Click();
    void OrderDBGridDblClick();

private:
    void insertVariantLines(const QString& itemId, const QStringList& variantIds);
    // Binds the menu items and the grid's double click.
    void connectVariantCommands();

public:
    // Line entry: what typing an article, a variant, a quantity or the additional discount does to the
    // current line, the checks before a line is posted, and the line total.
    void articleChanged(int changedColumn);
    double calculateLineTotal() const;
    void LineItemADOQueryA_QUANTITYChange();
    void LineItemADOQueryA_DISCOUNT2SetText(MemField& field, const QString& typed);
    void LineItemADOQueryA_DISCOUNT2Change();
    void LineItemMemTableBeforePost();
    void LineItemMemTableAfterDelete();
    void LineItemMemTableBeforeScroll();
    void LineItemMemTableA_QUANTITYSetText(MemField& field, const QString& typed);
    Query OpenRecordsADOQuery;

    // The window's data components.
    MemTable OrderMemTable;
    MemTable LineItemMemTable;
    Query OrderADOQuery;
    Query LineItemADOQuery;
    Query CustomerADOQuery;
    Query TmpADOQuery;

public slots:
    void deleteRowBitBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void reject() override;

private:
    void FormCreate();
    void FormShow();
    // Leaving the order comment keeps it in the header row; Esc there closes the window as OK does.
    void CommentDBMemoExit();
    void CommentDBMemoKeyPress(QKeyEvent* event);
    // Posts and saves on OK; false when something could not be stored and the window must stay open.
    bool FormClose(int result);
    void buildLayout();
    void buildMenu(QMenuBar* menuBar);
    QToolBar* buildToolBar();
    QWidget* buildKeyHelp();
    QWidget* buildCustomerPanel();
    QWidget* buildTotalsPanel();
    QWidget* buildButtons();
    void buildTables();
    void openCustomerQuery();
    // Posts the table's pending row; false when it stays in edit (the refusal was shown).
    bool postPending(MemTable& table);
    // Tells the agent what was not stored and writes the log line "<label> <what><separator><reason>".
    void reportFailedWrite(const QString& label, const QString& what, const QString& reason,
                           const QString& logSeparator = QStringLiteral(" ")) const;
    // Stores the line just posted; when it is stored, also the lines whose store failed before. Whether
    // the line was stored, and the order totals with it.
    bool storePostedLine();
    // Shows the order totals as stored.
    void showStoredTotals();
    // Stores again the posted lines whose store failed; true when every line of the window is stored.
    bool storeUnstoredLines();
    void insertOrderHeader(const QString& id, const CustomerObject& newCustomer);
    bool orderExists(const QString& id);
    // The order id stored with the user's line; none when the line is not stored.
    std::optional<QString> storedOrderOfLine(int lineId, const QString& userId);
    void planLineCopy();
    // Binds the line's field to the parameter as it is, NULL included.
    void bindLineValue(const QString& parameter, const char* fieldName);

    QString orderId;
    CustomerObject customer;
    bool readOnly;
    bool loading = false;
    bool confirmed = false;
    int databaseKind;
    MainServices* mainForm;
    // The price and discount caches of the window's life, and the order totals.
    OrderPricing pricing;
    // The posted lines whose store failed, and whether the last recalculation of the totals was stored.
    QList<MemTable::Bookmark> unstoredLines;
    bool totalsStored = true;
    QString lastItemId;
    QString lastVariantId;
    double previousQuantity = 0.0;
    double quantityBeforeEdit = 0.0;
    bool postingForDelete = false;
    bool skipArticleChange = false;
    bool articleEventsEnabled = true;
    // Set while the line that takes the place of an emptied one is started: it starts without article.
    bool startingEmptiedLine = false;
    bool shown = false;

    // Line entry.
    void bindLineEntryEvents();
    // Whether the line table has a line to compute: open, and with a row or one being entered.
    bool hasCurrentLine() const;
    void resetLine();
    void fillLine(const Article& article, int changedColumn);
    bool applyAlternativeCode(const QString& item, const QString& variant, Article*& article);
    void warnOfOpenOrders();
    QString availabilityText() const;
    void writeLineField(const char* name, const QVariant& value);
    void writeCodeQuietly(const char* name, const QString& code);
    // The codes one entry has replaced ("ITEM,VARIANT" upper-cased), so that codes leading in a circle
    // stop; cleared when the outermost article reaction ends.
    QStringList replacedCodes;
    int articleChangeDepth = 0;

    // How copyOrderLine takes a column of the line query into a field.
    struct CopiedField {
        enum Kind { AsStored, AsNumber, AsInteger, UnlessNull };
        MemField* field;
        int column;
        Kind kind;
    };
    std::vector<CopiedField> lineCopy;
    void copyLineValue(const CopiedField& copied, const QVariant& value);
    // What openOrder could not read: the line query's error, or each line value that is left empty.
    QStringList unreadLineValues;


    DBGrid* OrderDBGrid = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    QPushButton* ChangeAddresBitBtn = nullptr;
    QAction* PrintBitBtn = nullptr;
    QAction* deleteRowBitBtn = nullptr;
    QAction* ConfirmOrderSpeedButton = nullptr;
    QAction* OpenItemsSpeedButton = nullptr;
    QAction* RigheAperteSpeedButton = nullptr;
    QAction* CustomerLedgerDetailSpeedButton = nullptr;
    QMenu* Ordine1 = nullptr;
    QAction* Cancellariga1 = nullptr;
    QLineEdit* NotifyArticleEdit = nullptr;
    DBMemo* CommentDBMemo = nullptr;
    DBEdit* PaymentCommentDBEdit = nullptr;
    DBEdit* SubTotalDBEdit = nullptr;
    DBEdit* OrderDiscountPercentDBEdit = nullptr;
    DBEdit* OrderDiscountDBEdit = nullptr;
    DBEdit* OrderTotalDBEdit = nullptr;
    QLabel* OrderDiscountLabel = nullptr;

    // ---------------------------------------------------------------------------------------------
    // The window's commands: tool bar, buttons, the menu "Ordine", the grid's keys and pop-up menu, the
    // confirmation and the request for an unavailable article (OrderCommands.cpp).
public:
    // Confirms the cart (type 1 -> 2) and closes the window as OK. An order without payment comment
    // needs one first when its customer has overdue ledger items. A confirmation that could not be
    // stored leaves the order a cart, in the window as in the database.
    void confirmOrder();
    // Lets the agent choose the order's delivery address; the header is stored also when the choice
    // was cancelled; 0.
    int changeShippingAddress();
    // The price window for the current line; a quantity picked there goes onto the line.
    void showLinePrices(bool showAlways);
    // The product sheet of the current line; 0.
    int showLineProductSheet();
    // Records a request for the current line's article, then empties the line so that it is not
    // ordered; the line keeps its article when the request could not be stored. A new line the agent
    // has not changed holds no article of the agent's: nothing is done.
    void notifyUnavailableArticle();
    // Stores one request in a transaction of its own; 0 when stored, 1 when not (the agent is told).
    int insertNotifyProduct(const QString& itemId, const QString& variantId, double quantity);
    // "12,00 x A100 | 05": what the window shows of a request.
    static QString notifiedArticleText(const QString& itemId, const QString& variantId, double quantity);

    static constexpr int confirmedOrderType = 2;

public slots:
    void PrintBitBtnClick();
    void S1Click();
    void ConfirmOrderSpeedButtonClick();
    void Confermaordine1Click();
    void OpenItemsSpeedButtonClick();
    void RigheAperteSpeedButtonClick();
    void CustomerLedgerDetailSpeedButtonClick();
    void ChangeAddresBitBtnClick();
    void Cambiaindirizzo1Click();
    void VisualizzaprezziF81Click();
    void NotificaarticolonondisponibileF101Click();
    void DisplayActionExecute();

private:
    void connectCommands();
    QAction* menuAction(const char* name) const;
    void OrderDBGridKeyDown(int key);
    // Takes "x" on the quantity column as its command: the cell does not get it.
    void OrderDBGridKeyPress(QChar& key);
    void previousQuantityToLine();
    void walkOnEnter();
    void multiplyQuantity();
    // Posts the line being edited of an editable window; false when it was refused. A new line the agent
    // has not changed is no line yet: it is not posted and stays as it is.
    bool postPendingLine();
    // The line commands work on the variant column when the article column is selected.
    void leaveArticleColumn();
    void emptyCurrentLine();
    // Writes the header fields in one edit and posts it.
    void setHeaderValues(const QList<QPair<const char*, QVariant>>& values);
    enum class Confirmation { Stored, NoPaymentComment, NotStored };
    Confirmation storeConfirmation();

    QMenu* GridPopupMenu = nullptr;
    QAction* DisplayAction = nullptr;
};

// Opens the order window for the order id (empty: a new order of the customer), modally; for an
// editable window then asks for the order's XML copy. 1 when the window was editable, 0 when read-only.
int showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, int databaseKind, QWidget* owner,
                  MainServices* mainForm);
