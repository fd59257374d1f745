// The order window's commands that turn several codes into lines at once: the variant chooser, the
// quick variant entry and the article search, and the insertion they share.

#include "Order.h"

#include "Article.h"
#include "BusyCursor.h"
#include "DBGrid.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "ProductSearchDialog.h"
#include "Translation.h"
#include "VariantSelection.h"
#include "VariationInsertDialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>

namespace {

const QString itemInOrderSql =
    QStringLiteral("select count(*) as a_count from t_lineitem where a_order_id = :OID and a_item_id = :IID ");

QString name(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// While lines are being inserted the window keeps painting, but the clicks and keys meant for it are
// dropped: OK, Cancel or the grid would otherwise act on an insertion half done. The windows the
// insertion itself opens (messages, the price window) take input as usual.
class InputRefused : public QObject {
public:
    explicit InputRefused(QWidget* window)
        : window(window)
    {
        qApp->installEventFilter(this);
    }
    ~InputRefused() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()) || !belongsToWindow(watched))
            return false;
        // A close event counts as accepted unless ignored.
        event->ignore();
        return true;
    }

private:
    // A widget of the window, or an action or shortcut of one.
    bool belongsToWindow(QObject* object) const
    {
        for (; object; object = object->parent()) {
            if (object->isWidgetType())
                return static_cast<QWidget*>(object)->window() == window;
        }
        return false;
    }

    QWidget* window;
};

// The state of one insertion: the grid does not follow the writes, the wait cursor shows and the
// window takes no input; all three come back however the insertion ends.
class LinesBeingInserted {
public:
    LinesBeingInserted(QWidget* window, MemTable& lines)
        : refused(window)
        , lines(lines)
    {
        lines.disableControls();
    }
    ~LinesBeingInserted() { lines.enableControls(); }
    LinesBeingInserted(const LinesBeingInserted&) = delete;
    LinesBeingInserted& operator=(const LinesBeingInserted&) = delete;

private:
    BusyCursor busy;
    InputRefused refused;
    MemTable& lines;
};

void postEditing(MemTable& table)
{
    if (table.isEditing())
        table.post();
}

// One entry of the agent's reports: "ITEM" or "ITEM - VARIANT", with its line break.
QString codeEntry(const QString& itemId, const QString& variantId)
{
    return (variantId.isEmpty() ? itemId : itemId + QStringLiteral(" - ") + variantId) + u'\n';
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Commands

void TOrderForm::connectVariantCommands()
{
    connect(menuAction("SceglivarianteF61"), &QAction::triggered, this, &TOrderForm::SceglivarianteF61Click);
    connect(menuAction("InserimentovelocevarianteF71"), &QAction::triggered, this,
            &TOrderForm::InserimentovelocevarianteF71Click);
    connect(menuAction("Cercaarticolo1"), &QAction::triggered, this, &TOrderForm::Cercaarticolo1Click);
    OrderDBGrid->onDblClick = [this] { OrderDBGridDblClick(); };
}

// In view mode the menu items are disabled, and the double click and the keys that lead here do nothing.
void TOrderForm::SceglivarianteF61Click()
{
    if (readOnly)
        return;
    leaveArticleColumn();
    runReportingErrors([this] {
        showVariants(LineItemMemTable.asString(name("A_ITEM_ID")), LineItemMemTable.asString(name("A_CATALOG_POSITION")));
    });
}

void TOrderForm::OrderDBGridDblClick()
{
    SceglivarianteF61Click();
}

void TOrderForm::InserimentovelocevarianteF71Click()
{
    if (readOnly)
        return;
    leaveArticleColumn();
    runReportingErrors([this] { quickVariantEntry(); });
}

void TOrderForm::Cercaarticolo1Click()
{
    runReportingErrors([this] { searchAndInsertArticles(); });
}

// ---------------------------------------------------------------------------------------------------
// The three ways to several lines

bool TOrderForm::showVariants(const QString& itemId, [[maybe_unused]] const QString& catalogPosition)
{
    writeLog(QStringLiteral("Order::showVariants()"), QStringLiteral("start"));
    if (itemId.isEmpty()) {
        messageDlg(_("Nessun articolo trovato."), MsgIcon::Error, {MsgOk});
        return false;
    }
    QStringList variantIds;
    const bool chosen = showVariantSelectionDialog(itemId, customer, mainForm, this, variantIds) == MsgOk;
    if (chosen)
        insertVariants(itemId, variantIds);
    writeLog(QStringLiteral("Order::showVariants()"), QStringLiteral("end"));
    return chosen;
}

void TOrderForm::quickVariantEntry()
{
    const QString itemId = LineItemMemTable.asString(name("A_ITEM_ID"));
    if (itemId.isEmpty())
        return;
    QStringList variantIds;
    if (showVariantInsertDialog(this, variantIds) == MsgOk)
        insertVariants(itemId, variantIds);
}

void TOrderForm::searchAndInsertArticles()
{
    std::vector<Article> articles;
    if (showProductSearchDialog(articles, this, &customer, mainForm) != MsgOk || readOnly)
        return;
    for (const Article& article : articles) {
        QStringList variantIds;
        if (!article.getVariantId().isEmpty())
            variantIds.append(article.getVariantId());
        insertVariants(article.getItemId(), variantIds);
    }
}

// ---------------------------------------------------------------------------------------------------
// Insertion

// A line the validation refuses stops the insertion silently (the validation has told the agent why);
// the lines before it stay, and the refused one stays in the grid, pending. Any other failure is shown.
void TOrderForm::insertVariants(const QString& itemId, const QStringList& variantIds)
{
    runReportingErrors([&] {
        // What the agent typed reaches the line before the grid stops following it.
        LineItemMemTable.updateRecord();
        const LinesBeingInserted inserting(this, LineItemMemTable);
        insertVariantLines(itemId, variantIds);
    });
}

void TOrderForm::insertVariantLines(const QString& itemId, const QStringList& variantIds)
{
    MemTable& lines = LineItemMemTable;
    bool free = true;
    bool appendAtEnd = false;
    QString invalidCodes;
    QString presentCodes;
    QString currentDescription;
    QString currentLineId;
    QString currentItem;
    // A new line the agent has not changed holds only defaults: it is free.
    if (!lines.isEmpty() && !isUntouchedNewLine()) {
        currentDescription = lines.asString(name("A_ITEM_DESCRIPTION"));
        currentLineId = lines.asString(name("A_LINEITEM_ID"));
        currentItem = lines.asString(name("A_ITEM_ID"));
    }
    auto writeCodes = [&lines](const QString& item, const QString* variant) {
        lines.fieldByName(name("A_ITEM_ID")).setAsString(item);
        if (variant)
            lines.fieldByName(name("A_VARIANT_ID")).setAsString(*variant);
        lines.post();
    };

    if (variantIds.isEmpty()) {
        if (!mainForm->findArticle(itemId, QString())) {
            invalidCodes += codeEntry(itemId, QString());
        } else {
            if (countItemInOrder(itemId, QString(), currentLineId, orderId) > 0 || currentItem == itemId)
                presentCodes += codeEntry(itemId, QString());
            if (!currentDescription.isEmpty()) {
                postEditing(lines);
                lines.append();
            } else {
                lines.edit();
            }
            writeCodes(itemId, nullptr);
            appendAtEnd = true;
        }
    }
    for (const QString& variantId : variantIds) {
        if (!mainForm->findArticle(itemId, variantId)) {
            invalidCodes += codeEntry(itemId, variantId);
        } else {
            const bool useCurrent = free && currentDescription.isEmpty();
            if (countItemInOrder(itemId, variantId, useCurrent ? currentLineId : QString(), orderId) > 0)
                presentCodes += codeEntry(itemId, variantId);
            if (useCurrent) {
                lines.edit();
                writeCodes(itemId, &variantId);
                free = false;
                appendAtEnd = false;
            } else {
                postEditing(lines);
                lines.append();
                writeCodes(itemId, &variantId);
                appendAtEnd = true;
            }
        }
        QCoreApplication::processEvents();
    }

    if (!invalidCodes.isEmpty())
        messageDlg(_("I seguenti codici non sono validi: \n") + invalidCodes, MsgIcon::Information, {MsgOk});
    if (!presentCodes.isEmpty())
        messageDlg(_("I seguenti codici sono gia' presenti nell'ordine: \n") + presentCodes, MsgIcon::Information,
                   {MsgOk});
    if (appendAtEnd) {
        postEditing(lines);
        lines.append();
    }
}

// A line without variant may be stored with NULL or with the empty text.
int TOrderForm::countItemInOrder(const QString& itemId, const QString& variantId, const QString& exceptLineId,
                                 const QString& inOrder)
{
    TmpADOQuery.close();
    QString sql = itemInOrderSql
                  + (variantId.isEmpty() ? QStringLiteral(" and (a_variant_id is null or a_variant_id = '') ")
                                         : QStringLiteral(" and a_variant_id = :VID "));
    if (!exceptLineId.isEmpty())
        sql += QStringLiteral(" and a_lineitem_id != :LID");
    TmpADOQuery.setSql(sql);
    TmpADOQuery.setParam(QStringLiteral("OID"), inOrder);
    TmpADOQuery.setParam(QStringLiteral("IID"), itemId);
    if (!variantId.isEmpty())
        TmpADOQuery.setParam(QStringLiteral("VID"), variantId);
    if (!exceptLineId.isEmpty())
        TmpADOQuery.setParam(QStringLiteral("LID"), exceptLineId);
    TmpADOQuery.open();
    const int count = TmpADOQuery.asInteger(QStringLiteral("a_count"));
    TmpADOQuery.close();
    return count;
}
