// The order window's commands: the tool bar, the buttons, the menu "Ordine", the grid's keys and pop-up
// menu, the view mode, the confirmation, the change of delivery address and the request for an
// unavailable article.

#include "Order.h"

#include "ComponentName.h"
#include "Connection.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "ExportUtilities.h"
#include "FormatSettings.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "PriceDialog.h"
#include "Rollback.h"
#include "Translation.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

// Grid columns the commands move between, counted with the hidden ones.
constexpr int articleColumn = 0;
constexpr int variantColumn = 1;
constexpr int quantityColumn = 4;

const QString productRequestSql = QStringLiteral(
    "insert into t_product_request (a_user_id, a_product_request_id, a_agent_id, a_item_id, a_variant_id,  "
    "a_quantity, a_request_date)  values (:UID,:PRID,:AID,:IID,:VID,:QTY,");

const QString quantityField = QStringLiteral("A_QUANTITY");

void informationBox(const QString& text)
{
    messageDlg(text, MsgIcon::Information, {MsgOk});
}

} // namespace

void TOrderForm::connectCommands()
{
    connect(PrintBitBtn, &QAction::triggered, this, &TOrderForm::PrintBitBtnClick);
    connect(ConfirmOrderSpeedButton, &QAction::triggered, this, &TOrderForm::ConfirmOrderSpeedButtonClick);
    connect(OpenItemsSpeedButton, &QAction::triggered, this, &TOrderForm::OpenItemsSpeedButtonClick);
    connect(RigheAperteSpeedButton, &QAction::triggered, this, &TOrderForm::RigheAperteSpeedButtonClick);
    connect(CustomerLedgerDetailSpeedButton, &QAction::triggered, this,
            &TOrderForm::CustomerLedgerDetailSpeedButtonClick);
    connect(ChangeAddresBitBtn, &QPushButton::clicked, this, &TOrderForm::ChangeAddresBitBtnClick);
    connect(menuAction("S1"), &QAction::triggered, this, &TOrderForm::S1Click);
    connect(menuAction("Confermaordine1"), &QAction::triggered, this, &TOrderForm::Confermaordine1Click);
    connect(menuAction("Cambiaindirizzo1"), &QAction::triggered, this, &TOrderForm::Cambiaindirizzo1Click);
    connect(menuAction("VisualizzaprezziF81"), &QAction::triggered, this, &TOrderForm::VisualizzaprezziF81Click);
    connect(menuAction("NotificaarticolonondisponibileF101"), &QAction::triggered, this,
            &TOrderForm::NotificaarticolonondisponibileF101Click);
    // "Esci" leaves the window as its close box does.
    connect(menuAction("Esci1"), &QAction::triggered, this, &QDialog::reject);
    // Available in view mode as well.
    for (QAction* action : {PrintBitBtn, OpenItemsSpeedButton, RigheAperteSpeedButton, CustomerLedgerDetailSpeedButton,
                            menuAction("S1"), menuAction("VisualizzaprezziF81"), menuAction("Cercaarticolo1"),
                            menuAction("NotificaarticolonondisponibileF101"), menuAction("Esci1")})
        action->setEnabled(true);

    GridPopupMenu = named(new QMenu(OrderDBGrid), "GridPopupMenu");
    DisplayAction = named(GridPopupMenu->addAction(programIcon(QStringLiteral("sheet.svg")), _("&Visualizza")),
                          "DisplayAction");
    connect(DisplayAction, &QAction::triggered, this, &TOrderForm::DisplayActionExecute);
    OrderDBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OrderDBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { GridPopupMenu->popup(OrderDBGrid->viewport()->mapToGlobal(position)); });

    OrderDBGrid->onKeyDown = [this](int key, Qt::KeyboardModifiers) { OrderDBGridKeyDown(key); };
    OrderDBGrid->onKeyPress = [this](QChar& key) { OrderDBGridKeyPress(key); };
}

QAction* TOrderForm::menuAction(const char* name) const
{
    return Ordine1->findChild<QAction*>(QString::fromLatin1(name));
}

void TOrderForm::setViewMode(bool on)
{
    OrderDBGrid->setReadOnly(on);
    CommentDBMemo->setReadOnly(on);
    PaymentCommentDBEdit->setReadOnly(on);
    deleteRowBitBtn->setEnabled(!on);
    ConfirmOrderSpeedButton->setEnabled(!on && !confirmed);
    ChangeAddresBitBtn->setEnabled(!on);
    for (const char* name : {"Cancellariga1", "SceglivarianteF61", "InserimentovelocevarianteF71", "Confermaordine1",
                             "Cambiaindirizzo1"})
        menuAction(name)->setEnabled(!on);
}

// ---------------------------------------------------------------------------------------------------
// Tool bar, buttons and menu

void TOrderForm::PrintBitBtnClick()
{
    if (postPendingLine())
        S1Click();
}

// Prints the order as stored: a line still being edited is not on the print.
void TOrderForm::S1Click()
{
    mainForm->printOrder(orderId, mainForm->connection(), this);
}

void TOrderForm::ConfirmOrderSpeedButtonClick()
{
    confirmOrder();
}

void TOrderForm::Confermaordine1Click()
{
    confirmOrder();
}

void TOrderForm::OpenItemsSpeedButtonClick()
{
    if (postPendingLine())
        mainForm->showSalesHeaderDialog(mainForm->getAgentId(), customer.getCustomerId(), this);
}

void TOrderForm::RigheAperteSpeedButtonClick()
{
    // Every document and delivery address of the customer, only the lines still to deliver.
    if (postPendingLine())
        mainForm->showOpenItemsDialog(mainForm->getAgentId(), customer.getCustomerId(), QString(), QString(), 1,
                                      this);
}

void TOrderForm::CustomerLedgerDetailSpeedButtonClick()
{
    if (!postPendingLine())
        return;
    QString comment;
    mainForm->showCustomerLedger(comment, mainForm->getAgentId(), customer.getCustomerId(), 0, this);
}

void TOrderForm::ChangeAddresBitBtnClick()
{
    runReportingErrors([this] { changeShippingAddress(); });
}

void TOrderForm::Cambiaindirizzo1Click()
{
    ChangeAddresBitBtnClick();
}

void TOrderForm::VisualizzaprezziF81Click()
{
    runReportingErrors([this] { showLinePrices(true); });
}

void TOrderForm::NotificaarticolonondisponibileF101Click()
{
    runReportingErrors([this] { notifyUnavailableArticle(); });
}

void TOrderForm::DisplayActionExecute()
{
    showLineProductSheet();
}

bool TOrderForm::postPendingLine()
{
    return readOnly || runReportingErrors([this] {
        if (!isUntouchedNewLine())
            LineItemMemTable.post();
    });
}

// ---------------------------------------------------------------------------------------------------
// The grid's keys

void TOrderForm::OrderDBGridKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F5:
        previousQuantityToLine();
        break;
    case Qt::Key_F6:
        SceglivarianteF61Click();
        break;
    case Qt::Key_F7:
        InserimentovelocevarianteF71Click();
        break;
    case Qt::Key_F8:
        showLinePrices(true);
        break;
    case Qt::Key_F9:
        Cercaarticolo1Click();
        break;
    case Qt::Key_F4:
        notifyUnavailableArticle();
        break;
    default:
        break;
    }
}

void TOrderForm::OrderDBGridKeyPress(QChar& key)
{
    if (readOnly)
        return;
    if (key == u'\r') {
        walkOnEnter();
    } else if (key == u'x' || key == u'X') {
        const MemField* selected = OrderDBGrid->selectedField();
        if (!selected || selected->fieldName() != quantityField)
            return;
        key = QChar();
        multiplyQuantity();
    }
}

void TOrderForm::previousQuantityToLine()
{
    if (readOnly || OrderDBGrid->selectedIndex() != quantityColumn || !postPendingLine())
        return;
    LineItemMemTable.edit();
    LineItemMemTable.fieldByName(quantityField).setValue(previousQuantity);
}

// Enter leads from the article to the variant, on to the quantity and from there to a new line.
void TOrderForm::walkOnEnter()
{
    switch (OrderDBGrid->selectedIndex()) {
    case articleColumn:
        OrderDBGrid->setSelectedIndex(variantColumn);
        break;
    case variantColumn:
        OrderDBGrid->setSelectedIndex(quantityColumn);
        break;
    case quantityColumn:
        LineItemMemTable.append();
        OrderDBGrid->setSelectedIndex(articleColumn);
        break;
    default:
        break;
    }
}

// "x" after a typed quantity multiplies it by the quantity it replaced: 3 typed over 12 gives 36. A new
// line the agent has not changed holds no quantity of the agent's: it stays as it is.
void TOrderForm::multiplyQuantity()
{
    if (!postPendingLine() || isUntouchedNewLine())
        return;
    const double quantity = getFloatField(LineItemMemTable, quantityField) * quantityBeforeEdit;
    LineItemMemTable.edit();
    LineItemMemTable.fieldByName(quantityField).setValue(quantity);
    quantityBeforeEdit = quantity;
}

void TOrderForm::leaveArticleColumn()
{
    if (OrderDBGrid->selectedIndex() == articleColumn)
        OrderDBGrid->setSelectedIndex(variantColumn);
}

// ---------------------------------------------------------------------------------------------------
// Line commands

void TOrderForm::showLinePrices(bool showAlways)
{
    leaveArticleColumn();
    double quantity = getFloatField(LineItemMemTable, quantityField);
    const int result = showPriceDialog(this, mainForm, LineItemMemTable.asString(QStringLiteral("A_ITEM_ID")),
                                       LineItemMemTable.asString(QStringLiteral("A_VARIANT_ID")), customer, quantity,
                                       showAlways);
    if (result != MsgOk)
        return;
    LineItemMemTable.edit();
    LineItemMemTable.fieldByName(quantityField).setValue(quantity);
}

int TOrderForm::showLineProductSheet()
{
    const QString key =
        LineItemMemTable.isEmpty() ? QString() : LineItemMemTable.asString(QStringLiteral("A_CATALOG_POSITION"));
    viewProductFile(key, mainForm->getArticleImageDirectory());
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Confirmation and delivery address

void TOrderForm::confirmOrder()
{
    if (readOnly || !postPendingLine() || !postPending(OrderMemTable))
        return;
    if (!confirmed) {
        Confirmation confirmation;
        try {
            confirmation = storeConfirmation();
        } catch (const std::exception&) {
            informationBox(_("L'ordine non e' stato confermato. Prego riaprire il carrello e riconfermarlo."));
            done(MsgCancel);
            return;
        }
        if (confirmation == Confirmation::NoPaymentComment) {
            informationBox(_("L'ordine non e' stato confermato. Deve inserire un commento per le partite aperte."));
            return;
        }
        // The header box told why; the window stays open with the order still a cart.
        if (confirmation == Confirmation::NotStored) {
            informationBox(_("L'ordine non e' stato confermato. Prego riaprire il carrello e riconfermarlo."));
            return;
        }
    }
    confirmed = true;
    done(MsgOk);
}

// A payment comment typed into the window, even blanks, spares the ledger window; without one the
// ledger asks for it when the customer has overdue items.
TOrderForm::Confirmation TOrderForm::storeConfirmation()
{
    QString comment = OrderMemTable.asString(QStringLiteral("A_PAYMENT_COMMENT"));
    if (comment.isEmpty()
        && mainForm->showCustomerLedger(comment, mainForm->getAgentId(), customer.getCustomerId(), 1, this) != MsgOk)
        return Confirmation::NoPaymentComment;
    const QString cartType = OrderMemTable.asString(QStringLiteral("A_ORDER_TYPE"));
    setHeaderValues({{"A_PAYMENT_COMMENT", comment}, {"A_ORDER_TYPE", QString::number(confirmedOrderType)}});
    if (saveOrder() != 0) {
        setHeaderValues({{"A_ORDER_TYPE", cartType}});
        return Confirmation::NotStored;
    }
    recalculateOrderTotal(orderId);
    return Confirmation::Stored;
}

void TOrderForm::setHeaderValues(const QList<QPair<const char*, QVariant>>& values)
{
    if (!OrderMemTable.isEditing())
        OrderMemTable.edit();
    for (const auto& [name, value] : values)
        OrderMemTable.fieldByName(QString::fromLatin1(name)).setValue(value);
    OrderMemTable.post();
}

int TOrderForm::changeShippingAddress()
{
    if (readOnly)
        return 0;
    CustomerAddressObject address = customer.getShippingAddress();
    if (mainForm->selectShippingAddress(address, customer.getCustomerId(), this) == MsgOk) {
        customer.setShippingAddress(address);
        setHeaderValues({{"A_DESTINATION_ID", address.getShippingAddressId()},
                         {"A_NAME", address.getName()},
                         {"A_ADDRESS", address.getAddress()},
                         {"A_POSTAL_CODE", address.getPostalCode()},
                         {"A_CITY", address.getCity()},
                         {"A_COUNTRY", address.getCountry()}});
    }
    saveOrder();
    recalculateOrderTotal(orderId);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Request for an unavailable article

void TOrderForm::notifyUnavailableArticle()
{
    MemTable& line = LineItemMemTable;
    if (!line.isActive() || (line.recordCount() == 0 && !line.isEditing()) || isUntouchedNewLine())
        return;
    const QString itemId = line.asString(QStringLiteral("A_ITEM_ID"));
    const QString variantId = line.asString(QStringLiteral("A_VARIANT_ID"));
    if (const Article* article = mainForm->findArticle(itemId, variantId)) {
        double quantity = 0.0;
        try {
            quantity = getFloatField(line, quantityField);
        } catch (const std::exception&) {
            quantity = article->getSalesQtyPerConfection();
        }
        // An article whose request was not stored stays on the line, so the agent can try again.
        if (insertNotifyProduct(itemId, variantId, quantity) != 0)
            return;
        NotifyArticleEdit->setText(notifiedArticleText(itemId, variantId, quantity));
    }
    if (!readOnly && line.recordCount() > 0)
        emptyCurrentLine();
}

QString TOrderForm::notifiedArticleText(const QString& itemId, const QString& variantId, double quantity)
{
    QString text = formatFloat(QStringLiteral("####0.00"), quantity) + QStringLiteral(" x ") + itemId;
    if (!variantId.isEmpty())
        text += QStringLiteral(" | ") + variantId;
    return text;
}

// The article is not ordered: a stored line leaves the order, a line not yet posted is dropped. A new
// line without article takes its place for another article; nobody has typed on it, so no command
// stops on it and the window drops it unless the agent enters something.
void TOrderForm::emptyCurrentLine()
{
    MemTable& lines = LineItemMemTable;
    // Selected first, so that the line leaving and the new one keep no quantity for F5: that is kept
    // only when the cursor leaves the quantity column.
    OrderDBGrid->setSelectedIndex(articleColumn);
    const int row = lines.recNo();
    lines.deleteRecord();
    const QScopedValueRollback emptied(startingEmptiedLine, true);
    if (row < lines.rowCountShown())
        lines.insert();
    else
        lines.append();
}

int TOrderForm::insertNotifyProduct(const QString& itemId, const QString& variantId, double quantity)
{
    const QString userId = mainForm->getUserId();
    const int id = mainForm->getSequence(QStringLiteral("T_PRODUCT_REQUEST"), userId);
    Connection& connection = mainForm->connection();
    try {
        // Without a number of its own the request would take one that the next request takes again.
        if (id <= 0)
            throw DatabaseError(_("Il contatore non e' stato aggiornato."));
        TmpADOQuery.close();
        connection.beginTransaction();
        TmpADOQuery.setSql(productRequestSql + mainForm->sqlNow() + QStringLiteral(")"));
        TmpADOQuery.setParam(QStringLiteral("UID"), userId);
        TmpADOQuery.setParam(QStringLiteral("PRID"), QString::number(id));
        TmpADOQuery.setParam(QStringLiteral("AID"), mainForm->getAgentId());
        TmpADOQuery.setParam(QStringLiteral("IID"), itemId);
        // A line without variant asks for the empty variant text, not for none.
        TmpADOQuery.setParam(QStringLiteral("VID"), variantId.isNull() ? QStringLiteral("") : variantId);
        TmpADOQuery.setParam(QStringLiteral("QTY"), quantity);
        TmpADOQuery.execSql();
        connection.commit();
        return 0;
    } catch (const std::exception& error) {
        rollbackAfterFailure(connection);
        // The request's log line has the error right after the text.
        reportFailedWrite(QStringLiteral("TOrderForm::insertNotifyProduct"),
                          _("Errore durante l'inserimento di una notifica articolo non disponibile."),
                          errorText(error), QString());
        return 1;
    }
}
