// The main window's article cache and alternative codes.

#include "Main.h"

#include "DataSet.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "Translation.h"

namespace {

const QString loadProductSql = QStringLiteral(
    "select\n"
    "    A_ZELTO_PRODUCT_ID,\n"
    "    A_PRODUCT_COMMISSION_GROUP_ID,\n"
    "    A_ITEM_ID,\n"
    "    A_VARIANT_ID,\n"
    "    A_DESCRIPTION,\n"
    "    A_DESCRIPTION2,\n"
    "    A_BASE_UNIT_OF_MEASURE,\n"
    "    A_VAT_PROD_POST_GROUP_ID,\n"
    "    cast(A_SALES_QTY_PER_CONFECTION as float) as A_SALES_QTY_PER_CONFECTION,\n"
    "    A_VENDOR_ITEM_NO,\n"
    "    A_QUOTE,\n"
    "    cast(A_DISCONTINUED as float) as A_DISCONTINUED,\n"
    "    cast(A_SOLD_OUT as float) as A_SOLD_OUT,\n"
    "    A_SEASON,\n"
    "    A_INTERNAL_BARCODE,\n"
    "    A_ITEM_DISCOUNT_GROUP_ID,\n"
    "    A_CATALOG_POSITION,\n"
    "    cast(A_INVENTORY as float) as A_INVENTORY,\n"
    "    cast(A_OUTSTANDING_QTY_SALE as float) as A_OUTSTANDING_QTY_SALE,\n"
    "    cast(A_OUTSTANDING_QTY_PURCHASE as float) as A_OUTSTANDING_QTY_PURCHASE,\n"
    "    A_EXPECTED_RECEIPT_DATE\n"
    "from t_product\n"
    "where upper(a_item_id) = upper(:IID)\n"
    "order by a_variant_id");

const QString loadAlternativeCodesSql = QStringLiteral("select * from t_item_alternative");

// A date column as date and time: NULL or an empty text is the zero date. The local databases keep
// dates as ISO texts, the Oracle drivers hand out date values.
QDateTime dateTimeField(const Query& query, const Query::Field& field)
{
    const QVariant value = query.value(field);
    if (value.isNull())
        return zeroDateTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return zeroDateTime();
    const QDateTime result = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!result.isValid())
        throw DatabaseError(_("Data non valida: ") + text);
    return result;
}

// Numbers as the main window's getFloatField and getIntField read them: NULL is 0.
double floatField(const Query& query, const Query::Field& field)
{
    return query.isNull(field) ? 0.0 : query.asFloat(field);
}

int intField(const Query& query, const Query::Field& field)
{
    return query.isNull(field) ? 0 : query.asInteger(field);
}

// Opens the query, finds the positions of the fields, hands each row in turn to addRow and closes the
// query again.
template <typename Fields, typename AddRow>
void readEveryRow(Query& query, AddRow addRow)
{
    query.open();
    const Fields fields(query);
    while (!query.eof()) {
        addRow(fields);
        query.next();
    }
    query.close();
}

} // namespace

Article* TMainForm::findArticle(const QString& itemId, const QString& variantId)
{
    bool found = false;
    Article* article = getArticleFromList(itemId, variantId, found);
    // A cached item is never read again, also when the variant is missing.
    if (article || found)
        return article;
    loadArticles(itemId);
    return getArticleFromList(itemId, variantId, found);
}

Article* TMainForm::getArticleFromList(const QString& itemId, const QString& variantId, bool& found)
{
    return findInArticleList(articleList, itemId, variantId, found);
}

ArticleVariationList TMainForm::getArticleVariations(const QString& itemId)
{
    const QString key = articleKey(itemId);
    if (!articleList.contains(key)) {
        loadArticles(itemId);
        if (!articleList.contains(key))
            showError(_("Articolo inesistente."));
    }
    ArticleVariationList variations;
    const auto [first, last] = articleList.equal_range(key);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second->getVariantId().isEmpty()) {
            messageDlg(_("L'articolo non ha varianti"), MsgIcon::Information, {MsgOk});
            break;
        }
        variations.push_back(entry->second);
    }
    return variations;
}

int TMainForm::loadArticles(const QString& itemId)
{
    if (articleList.contains(articleKey(itemId)))
        return 1;
    Query& query = LoadProductQuery;
    query.close();
    query.setSql(loadProductSql);
    // The statement upper-cases both sides; the id goes in as given.
    query.setParam(QStringLiteral("IID"), itemId);
    try {
        readEveryRow<ArticleFields>(query, [this](const ArticleFields& fields) { addArticle(fields); });
    } catch (const RowReadError& error) {
        // A statement that cannot run at all goes on to the caller; rows that cannot be read mean a
        // damaged database, which only an update mends.
        showError(_("Errore durante il caricamento dell'articolo. \nE' necessario eseguire un aggiornamento."));
        log(LogError, QStringLiteral("Main::loadArticles()"),
            _("Errore durante il caricamento degll'articolo.") + itemId
                + _(" \nE' necessario eseguire un aggiornamento.") + u'\n' + errorText(error));
        query.close();
        // Articles handed out stay valid: the cache forgets them, but the store keeps them for the run.
        articleList.clear();
        return 0;
    }
    return 1;
}

void TMainForm::addArticle(const ArticleFields& fields)
{
    const Query& query = LoadProductQuery;
    try {
        Article article;
        article.setItemId(query.asString(fields.itemId));
        article.setVariantId(query.asString(fields.variantId));
        article.setDescription(query.asString(fields.description));
        article.setDescription2(query.asString(fields.description2));
        article.setBaseUnitOfMeasure(query.asString(fields.baseUnitOfMeasure));
        article.setSalesQtyPerConfection(floatField(query, fields.salesQtyPerConfection));
        const double inventory = floatField(query, fields.inventory);
        const double outstandingQtyPurchase = floatField(query, fields.outstandingQtyPurchase);
        const double outstandingQtySale = floatField(query, fields.outstandingQtySale);
        article.setAvailableQuantity(inventory + outstandingQtyPurchase - outstandingQtySale);
        article.setInternalBarcode(query.asString(fields.internalBarcode));
        article.setItemDiscountGroupId(query.asString(fields.itemDiscountGroupId));
        article.setSuggestedRetailPrice(0.0);
        article.setDiscontinued(intField(query, fields.discontinued));
        article.setSoldOut(intField(query, fields.soldOut));
        article.setSeason(query.asString(fields.season));
        article.setCatalogPosition(query.asString(fields.catalogPosition));
        article.setInventory(inventory);
        article.setOutstandingQtySale(outstandingQtySale);
        article.setOutstandingQtyPurchase(outstandingQtyPurchase);
        article.setExpectedReceiptDate(dateTimeField(query, fields.expectedReceiptDate));
        const QString key = articleKey(article.getItemId());
        articleList.emplace(key, &articleStore.emplace_back(std::move(article)));
    } catch (const std::exception& error) {
        showError(errorText(error));
    }
}

AlternativeCodeList TMainForm::getAlternativeCodes() const
{
    return alternativeCodeList;
}

bool TMainForm::loadAlternativeCodes()
{
    Query& query = LoadAlternativeCodesADOQuery;
    try {
        query.close();
        query.setSql(loadAlternativeCodesSql);
        // Each row goes straight into the list; the query holds no more than the row being read.
        query.setUniDirectional(true);
        readEveryRow<AlternativeCodeFields>(query,
                                            [this](const AlternativeCodeFields& fields) { addAlternativeCode(fields); });
        return true;
    } catch (const std::exception& error) {
        showError(_("Errore durante il caricamento degli articoli. \nE' necessario eseguire un aggiornamento."));
        log(LogError, QStringLiteral("Main::loadAlternativeCodes()"),
            _("Errore durante il caricamento degli articoli") + errorText(error));
        query.close();
        return false;
    }
}

void TMainForm::addAlternativeCode(const AlternativeCodeFields& fields)
{
    const Query& query = LoadAlternativeCodesADOQuery;
    try {
        AlternativeCode code;
        code.setItemId(query.asString(fields.itemId));
        code.setVariantId(query.asString(fields.variantId));
        code.setAlternativeItemId(query.asString(fields.alternativeItemId));
        code.setAlternativeVariantId(query.asString(fields.alternativeVariantId));
        const QString key = alternativeCodeKey(code.getItemId());
        // At the end of the codes of its key, so that they stay in the order read.
        alternativeCodeList.insert(alternativeCodeList.cend(), key, code);
    } catch (const std::exception& error) {
        showError(errorText(error));
    }
}
