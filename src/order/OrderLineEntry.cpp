// The order window's line entry: what typing an item, a variant, a quantity or the additional discount
// does to the current line (look-up, replacement of outdated codes, pricing, the price window), the
// checks before a line is posted, the open-order note after it, and the line totals.

#include "Order.h"

#include "AlternativeCode.h"
#include "Article.h"
#include "DBGrid.h"
#include "FormatSettings.h"
#include "MainDefinitions.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "OpenItemsSql.h"
#include "PlatformError.h"
#include "PriceDialog.h"
#include "Translation.h"

#include <optional>

namespace {

// itemColumn and variantColumn only tell articleChanged which code field changed. They are never
// compared with the grid's selected index. quantityGridColumn is, in LineItemMemTableBeforeScroll.
constexpr int itemColumn = 1;
constexpr int variantColumn = 2;
constexpr int quantityGridColumn = 4;

// Open sales lines of the customer with the article. The customer id is compared without regard to
// letter case and without wildcards; an article without variant matches lines stored with NULL or
// with the empty text.
const QString openOrderSql = QStringLiteral(
    " and sl.a_outstanding_quantity >0 and sl.a_item_id = :itemid and (sl.a_variant_id = :variantid or (:novariant = 1 "
    "and (sl.a_variant_id is null or sl.a_variant_id = ''))) and lower(sl.a_customer_id) = lower(:customerid) ");

QString name(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// Upper-cased "item,variant", so replacedCodes matches codes whatever their letter case. For
// example, ("ab1", "x") gives "AB1,X", and a code without variant gives "AB1,".
QString codeKey(const QString& item, const QString& variant)
{
    return (item + u',' + variant).toUpper();
}

// The agents write decimal commas: a typed quantity takes the comma as its decimal mark on every
// database kind, besides the program's own separator. Where the program's separator is the comma, the
// point stays what it is there, no decimal mark, and such a text is refused.
QString withDecimalComma(const QString& typed)
{
    // replace works in place and typed is const, so the text is copied first. With the point as
    // separator, "2,5" becomes "2.5".
    QString text = typed;
    return text.replace(u',', formatSettings().decimalSeparator);
}

// Compares without regard to letter case, so "Rosso" and "ROSSO" are the same variant. Two empty
// texts are also the same, which lets an alternative code without variant match a line without
// variant.
bool sameVariant(const QString& a, const QString& b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower()) == 0;
}

// The one-shot state of the reactions comes back whatever a look-up throws.
struct FlagCleared {
    bool& flag;
    explicit FlagCleared(bool& flag)
        : flag(flag)
    {
        flag = false;
    }
    // The flag always ends true, whatever it held before the guard cleared it.
    ~FlagCleared() { flag = true; }
};

} // namespace

// Item and variant changes reach articleChanged only outside read-only mode and loading. Quantity
// and additional discount get a reaction to both the typed text and the stored value.
void TOrderForm::bindLineEntryEvents()
{
    MemTable& line = LineItemMemTable;
    line.fieldByName(name("A_ITEM_ID")).onChange = [this](MemField&) {
        if (!readOnly && !loading)
            articleChanged(itemColumn);
    };
    line.fieldByName(name("A_VARIANT_ID")).onChange = [this](MemField&) {
        if (!readOnly && !loading)
            articleChanged(variantColumn);
    };
    line.fieldByName(name("A_QUANTITY")).onChange = [this](MemField&) { LineItemADOQueryA_QUANTITYChange(); };
    line.fieldByName(name("A_QUANTITY")).onSetText = [this](MemField& field, const QString& typed) {
        LineItemMemTableA_QUANTITYSetText(field, typed);
    };
    line.fieldByName(name("A_DISCOUNT2")).onChange = [this](MemField&) { LineItemADOQueryA_DISCOUNT2Change(); };
    line.fieldByName(name("A_DISCOUNT2")).onSetText = [this](MemField& field, const QString& typed) {
        LineItemADOQueryA_DISCOUNT2SetText(field, typed);
    };
    // These three line events carry the checks before a post, the total after a delete and the
    // quantity kept for F5.
    line.beforePost = [this](MemTable&) { LineItemMemTableBeforePost(); };
    line.afterDelete = [this](MemTable&) { LineItemMemTableAfterDelete(); };
    line.beforeScroll = [this](MemTable&) { LineItemMemTableBeforeScroll(); };
}

// Writes to the current record of the line table. Writing a field can run the reaction bound to
// it, so writing A_QUANTITY reprices the line.
void TOrderForm::writeLineField(const char* fieldName, const QVariant& value)
{
    LineItemMemTable.fieldByName(name(fieldName)).setValue(value);
}

// A write of a code that must run no article reaction of its own.
void TOrderForm::writeCodeQuietly(const char* fieldName, const QString& code)
{
    // While the guard lives, articleEventsEnabled is false, so articleChanged returns at its
    // second check.
    FlagCleared quiet(articleEventsEnabled);
    writeLineField(fieldName, code);
}

// ---------------------------------------------------------------------------------------------------
// Article entry

void TOrderForm::articleChanged(int changedColumn)
{
    // Set where the codes are rewritten in the article's letter case. The one reaction that
    // follows consumes the flag and does nothing, so the rewrite does not look the article up
    // again.
    if (skipArticleChange) {
        skipArticleChange = false;
        return;
    }
    if (isLineEmpty() || !articleEventsEnabled)
        return;
    // Writes made here can re-enter this method: writing the replacement variant in
    // applyAlternativeCode does. replacedCodes is cleared only when the outermost entry ends, so a
    // chain of replacements is tracked across the nested calls.
    ++articleChangeDepth;
    struct EntryEnd {
        TOrderForm& form;
        ~EntryEnd()
        {
            if (--form.articleChangeDepth == 0)
                form.replacedCodes.clear();
        }
    } entryEnd{*this};

    MemTable& line = LineItemMemTable;
    line.edit();
    bool replaced = false;
    bool chosen = false;
    // A new item clears the variant without a reaction, so the look-up below uses the item with
    // the empty variant.
    if (changedColumn == itemColumn)
        writeCodeQuietly("A_VARIANT_ID", QString());
    const QString item = line.asString(name("A_ITEM_ID"));
    const QString variant = line.asString(name("A_VARIANT_ID"));
    Article* article = mainForm->findArticle(item, variant);
    // Sold out needs both codes, an article with sold-out flag 1 and an inventory of 0 or less.
    const bool soldOut = !item.isEmpty() && !variant.isEmpty() && article && article->getSoldOut() == 1
                         && article->getInventory() <= 0;

    if (!article || soldOut) {
        // Alternative codes are tried only when a variant was typed. applyAlternativeCode may also
        // swap article for the replacement's article, which can be null.
        if (changedColumn == variantColumn)
            replaced = applyAlternativeCode(item, variant, article);
        if (!replaced)
            resetLine();
        // The variant chooser opens only for a typed variant that names no article and found no
        // replacement. When a variant is chosen, the method stops below without filling the line.
        if (!article && changedColumn == variantColumn && !replaced) {
            messageDlg(_("La variante inserita non e' valida. Premi ok per scegliere una variante valida."),
                       MsgIcon::Error, {MsgOk});
            writeCodeQuietly("A_VARIANT_ID", QString());
            chosen = replaced = showVariants(line.asString(name("A_ITEM_ID")),
                                             line.asString(name("A_CATALOG_POSITION")));
        }
        // A sold-out article left unreplaced is reset and warned about, then still reaches
        // fillLine below like any other article.
        if (article && soldOut && !replaced)
            messageDlg(_("L'articolo é esaurito e NON sará consegnato e NON sarà calcolato per formare l'importo "
                         "per il PORTO FRANCO."),
                       MsgIcon::Error, {MsgOk});
    }
    if (!article || chosen)
        return;

    // The codes as the article has them: a code typed in other letter case is rewritten.
    const QString articleItem = article->getItemId();
    const QString articleVariant = article->getVariantId();
    // Filled before the codes are rewritten, so fillLine still sees the typed codes and the column
    // that changed.
    fillLine(*article, changedColumn);
    if (articleItem != item) {
        skipArticleChange = true;
        writeLineField("A_ITEM_ID", articleItem);
    }
    if (articleVariant != variant) {
        skipArticleChange = true;
        writeLineField("A_VARIANT_ID", articleVariant);
    }
}

// The line of codes that name no article: no descriptions, no quantity, "inesistente".
void TOrderForm::resetLine()
{
    writeLineField("A_ITEM_DESCRIPTION", QString());
    writeLineField("A_VARIANT_DESCRIPTION", QString());
    writeLineField("A_QUANTITY", 0.0);
    writeLineField("A_UNIT_OF_MEASURE_CODE", QString());
    writeLineField("A_SALES_QTY_PER_CONFECTION", 0.0);
    writeLineField("A_AVAILABILITY", QStringLiteral("inesistente"));
    writeLineField("A_AVAILABLE_QUANTITY", 0.0);
}

void TOrderForm::fillLine(const Article& article, int changedColumn)
{
    // Set by the pricing calls through their last argument. A count of 2 or more price scales, or
    // either discount present, lets the price window open below.
    int scaleCount = 0;
    int hasDiscount = 0;
    int hasDiscount2 = 0;
    const QString itemId = article.getItemId();
    const QString variantId = article.getVariantId();
    const QString discountGroup = article.getItemDiscountGroupId();
    double quantity = article.getSalesQtyPerConfection();

    writeLineField("A_ITEM_DESCRIPTION", article.getDescription());
    writeLineField("A_VARIANT_DESCRIPTION", article.getDescription2());
    writeLineField("A_UNIT_OF_MEASURE_CODE", article.getBaseUnitOfMeasure());
    writeLineField("A_SALES_QTY_PER_CONFECTION", quantity);
    writeLineField("A_AVAILABLE_QUANTITY", article.getInventory());
    writeLineField("A_SUGGESTED_RETAIL_PRICE", article.getSuggestedRetailPrice());
    writeLineField("A_BARCODE", article.getInternalBarcode());
    writeLineField("A_QUANTITY", quantity);
    // Priced as the line holds the pack quantity, with the decimals the database keeps.
    quantity = LineItemMemTable.asFloat(name("A_QUANTITY"));
    writeLineField("A_PRICE", pricing.getLinePrice(itemId, variantId, customer, quantity, scaleCount));
    writeLineField("A_DISCOUNT", pricing.getDiscount(itemId, variantId, discountGroup, customer, quantity,
                                                     FirstDiscount, hasDiscount));
    writeLineField("A_DISCOUNT2", pricing.getDiscount(itemId, variantId, discountGroup, customer, quantity,
                                                      AdditionalDiscount, hasDiscount2));
    writeLineField("A_INVENTORY", article.getInventory());
    writeLineField("A_OUTSTANDING_QTY_SALE", article.getOutstandingQtySale());
    writeLineField("A_OUTSTANDING_QTY_PURCHASE", article.getOutstandingQtyPurchase());
    const QDateTime receipt = article.getExpectedReceiptDate();
    // The zero date of an article without expected receipt is stored as an empty value.
    writeLineField("A_EXPECTED_RECEIPT_DATE", receipt == zeroDateTime() ? QVariant() : QVariant(receipt));
    writeLineField("A_DISCONTINUED", article.getDiscontinued());
    writeLineField("A_SOLD_OUT", article.getSoldOut());
    writeLineField("A_SEASON", article.getSeason());
    writeLineField("A_CATALOG_POSITION", article.getCatalogPosition());
    setFlagTexts();

    // The price window only when a variant was typed and the article offers a choice.
    if (changedColumn == variantColumn && (scaleCount > 1 || hasDiscount > 0 || hasDiscount2 > 0)
        && showPriceDialog(this, mainForm, itemId, variantId, customer, quantity, false) == 1)
        writeLineField("A_QUANTITY", quantity);
    // Worked out last, so it compares the quantity the price window may have changed.
    writeLineField("A_AVAILABILITY", availabilityText());
}

QString TOrderForm::availabilityText() const
{
    // With 0 available the text is "in riassortimento" whatever the quantity. With 10 available,
    // 12 ordered gives "non disponibile" and 10 gives "disponibile".
    const double available = LineItemMemTable.asFloat(name("A_AVAILABLE_QUANTITY"));
    if (available == 0)
        return _("in riassortimento");
    if (LineItemMemTable.asFloat(name("A_QUANTITY")) > available)
        return _("non disponibile");
    return _("disponibile");
}

// The first alternative code of the item that fits the variant replaces the codes; article becomes the
// replacement's. Codes this entry has already replaced are not replaced again: a circle stops there.
bool TOrderForm::applyAlternativeCode(const QString& item, const QString& variant, Article*& article)
{
    const AlternativeCodeList codes = mainForm->getAlternativeCodes();
    // Only the alternative codes stored under the typed item are walked, in the order the list
    // keeps them.
    const auto [first, last] = codes.equal_range(alternativeCodeKey(item));
    for (auto entry = first; entry != last; ++entry) {
        const AlternativeCode& code = entry.value();
        const QString ci = code.getItemId();
        const QString cv = code.getVariantId();
        const QString cai = code.getAlternativeItemId();
        const QString cav = code.getAlternativeVariantId();
        QString from;
        QString to;
        QString newVariant = variant;
        QString closing = _("). Premi ok per proseguire.");
        // Code and typed variant alike. (A,V1)→(B,V2) writes B with V2. (A,"")→(B,"") on a line
        // without variant writes B. (A,V1)→(B,"") writes B and keeps V1.
        if (sameVariant(cv, variant)) {
            from = cv.isEmpty() ? ci : ci + u',' + cv;
            if (!cav.isEmpty()) {
                to = cai + u',' + cav;
                newVariant = cav;
            } else if (cv.isEmpty()) {
                to = cai;
                closing = _("). Premi ok per proseguire");
            } else {
                to = cai + u',' + variant;
            }
        } else if (cv.isEmpty()) {
            from = cav.isEmpty() ? ci + u',' + variant : ci;
            to = cav.isEmpty() ? cai + u',' + variant : cai;
        } else {
            continue;
        }
        // A replacement this entry has already left, such as A→B→A, ends the search with no
        // replacement, so the line is reset.
        if (replacedCodes.contains(codeKey(cai, newVariant)))
            return false;
        replacedCodes << codeKey(item, variant);
        messageDlg(_("Il codice articolo (") + from
                       + _(") inserito non e' piu' valido. E' stato sostituito dall' articolo alternativo (") + to
                       + closing,
                   MsgIcon::Error, {MsgOk});
        // The item is written quietly. The variant written after it runs the reaction, which fills
        // the line for the replacement codes.
        writeCodeQuietly("A_ITEM_ID", cai);
        article = mainForm->findArticle(cai, newVariant);
        writeLineField("A_VARIANT_ID", newVariant);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Quantity and additional discount

void TOrderForm::LineItemADOQueryA_QUANTITYChange()
{
    if (readOnly || loading)
        return;
    const MemTable& line = LineItemMemTable;
    // A quantity that is not given empties the total without repricing.
    if (!isQuantityGiven(line.asString(name("A_QUANTITY")))) {
        writeLineField("A_TOTAL", 0.0);
        return;
    }
    const double quantity = line.asFloat(name("A_QUANTITY"));
    // Price and first discount follow the new quantity through the price scales. The additional
    // discount keeps the value the line holds.
    if (const Article* article =
            mainForm->findArticle(line.asString(name("A_ITEM_ID")), line.asString(name("A_VARIANT_ID")))) {
        int scaleCount = 0;
        int hasDiscount = 0;
        writeLineField("A_PRICE", pricing.getLinePrice(article->getItemId(), article->getVariantId(), customer,
                                                       quantity, scaleCount));
        writeLineField("A_DISCOUNT", pricing.getDiscount(article->getItemId(), article->getVariantId(),
                                                         article->getItemDiscountGroupId(), customer, quantity,
                                                         FirstDiscount, hasDiscount));
    }
    writeLineField("A_TOTAL", calculateLineTotal());
}

// A text that is no number is refused as typed, a quantity too large for the field with the largest it
// takes; the field keeps its value.
void TOrderForm::LineItemMemTableA_QUANTITYSetText(MemField& field, const QString& typed)
{
    if (readOnly)
        return;
    // Kept before the new text is applied: multiplyQuantity multiplies by it when "x" follows.
    quantityBeforeEdit = field.asFloat();
    // An emptied quantity becomes the article's pack quantity.
    if (typed.isEmpty()) {
        field.setAsString(LineItemMemTable.asString(name("A_SALES_QTY_PER_CONFECTION")));
        return;
    }
    try {
        field.setAsString(withDecimalComma(typed));
    } catch (const NumberOutOfRangeError&) {
        throw;
    } catch (const ConvertError&) {
        throw invalidNumberError(typed);
    }
}

void TOrderForm::LineItemADOQueryA_DISCOUNT2SetText(MemField& field, const QString& typed)
{
    if (!readOnly)
        field.setAsString(additionalDiscountText(typed));
}

void TOrderForm::LineItemADOQueryA_DISCOUNT2Change()
{
    if (readOnly || loading)
        return;
    // Without a quantity, a new additional discount leaves the total as it is.
    if (isQuantityGiven(LineItemMemTable.asString(name("A_QUANTITY"))))
        writeLineField("A_TOTAL", calculateLineTotal());
}

double TOrderForm::calculateLineTotal() const
{
    // With no current line there is nothing to price, and the total is 0.
    if (!hasCurrentLine())
        return 0.0;
    const MemTable& line = LineItemMemTable;
    return lineTotal(line.asFloat(name("A_PRICE")), line.asFloat(name("A_QUANTITY")),
                     line.asFloat(name("A_DISCOUNT")), line.asFloat(name("A_DISCOUNT2")));
}

// ---------------------------------------------------------------------------------------------------
// Line events

void TOrderForm::LineItemMemTableBeforePost()
{
    if (readOnly || loading)
        return;
    MemTable& line = LineItemMemTable;
    // A post made for a delete skips the checks, and the flag is cleared below.
    if (!isLineEmpty() && !postingForDelete) {
        if (line.asString(name("A_ITEM_DESCRIPTION")).isEmpty()) {
            messageDlg(_("Articolo inesistente. Prego inserire un articolo esistente."), MsgIcon::Error, {MsgOk});
            // The grid returns to the first column so the agent can retype the article.
            OrderDBGrid->setSelectedIndex(0);
            abortSilently();
        }
        writeLineField("A_AVAILABILITY", availabilityText());
        if (!isQuantityGiven(line.asString(name("A_QUANTITY")))) {
            messageDlg(_("La quantita' non puo' essere 0 o vuota. \nLa quantita' verra' corretta."), MsgIcon::Error,
                       {MsgOk});
            // The pack quantity is written before the post stops, so the agent sees the corrected
            // value on the line.
            writeLineField("A_QUANTITY", line.asFloat(name("A_SALES_QTY_PER_CONFECTION")));
            abortSilently();
        }
        // A line whose article and variant already appear elsewhere in the order is posted anyway.
        // The message only informs.
        if (countItemInOrder(line.asString(name("A_ITEM_ID")), line.asString(name("A_VARIANT_ID")),
                             line.asString(name("A_LINEITEM_ID")), orderId)
            > 0)
            messageDlg(_("Articolo presente piu volte."), MsgIcon::Information, {MsgOk});
    }
    postingForDelete = false;
}

void TOrderForm::warnOfOpenOrders()
{
    OpenRecordsADOQuery.close();
    OpenRecordsADOQuery.setSql(openItemsBaseSql() + openOrderSql);
    OpenRecordsADOQuery.setParam(QStringLiteral("agentid"), mainForm->getAgentId());
    OpenRecordsADOQuery.setParam(QStringLiteral("itemid"), lastItemId);
    OpenRecordsADOQuery.setParam(QStringLiteral("variantid"), lastVariantId);
    // novariant is 1 for an empty variant, so lines stored with NULL or with the empty text match
    // as well.
    OpenRecordsADOQuery.setParam(QStringLiteral("novariant"), lastVariantId.isEmpty() ? 1 : 0);
    OpenRecordsADOQuery.setParam(QStringLiteral("customerid"), customer.getCustomerId());
    // Runs the base open-items query, which takes :agentid, with the article conditions above
    // appended.
    OpenRecordsADOQuery.open();
    if (OpenRecordsADOQuery.isEmpty())
        return;
    const QString variantPart = lastVariantId.isEmpty() ? QString() : _(", Variante ") + lastVariantId;
    messageDlg(_("Per l'articolo ") + lastItemId + variantPart + _(" e' stato trovato un ordine aperto."),
               MsgIcon::Information, {MsgOk});
}

// The totals follow a deleted line at once, so that a Cancel afterwards leaves them right.
void TOrderForm::LineItemMemTableAfterDelete()
{
    if (!readOnly && !loading)
        recalculateOrderTotal(orderId);
}

void TOrderForm::LineItemMemTableBeforeScroll()
{
    if (readOnly || loading || OrderDBGrid->selectedIndex() != quantityGridColumn)
        return;
    // Kept only when the cursor leaves a row from the quantity column. With 24 there, F5 on
    // another line's quantity writes 24.
    previousQuantity = LineItemMemTable.asFloat(name("A_QUANTITY"));
}
