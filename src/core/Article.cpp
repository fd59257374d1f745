/*
 * Builds the article cache key, looks up one variant in the cache, and finds the article query's
 * column positions once per result. findInArticleList narrows the multimap to one key with
 * equal_range and reports through found whether the item is cached at all. It then walks that
 * key's entries in insertion order to match the variant.
 */
#include "Article.h"

#include "MainDefinitions.h"

Article::Article()
    : expectedReceiptDate(zeroDateTime())
{
}

QString articleKey(const QString& itemId)
{
    const QString upper = itemId.toUpper();
    qsizetype begin = 0;
    qsizetype end = upper.size();
    // For example, "  ab12 " becomes "AB12". An id made only of blanks gives an empty key.
    while (begin < end && upper[begin].unicode() <= 32)
        ++begin;
    while (end > begin && upper[end - 1].unicode() <= 32)
        --end;
    return upper.mid(begin, end - begin);
}

Article* findInArticleList(const ArticleList& list, const QString& itemId, const QString& variantId, bool& found)
{
    // found is true whenever the key has entries, even if no variant matches and null is returned.
    const auto [first, last] = list.equal_range(articleKey(itemId));
    found = first != last;
    const QString variant = variantId.toUpper();
    for (auto entry = first; entry != last; ++entry) {
        const QString entryVariant = entry->second->getVariantId();
        // The variants come ordered by id, so an article without variant would have come first.
        if (variant.isEmpty() && !entryVariant.isEmpty())
            return nullptr;
        // Only the entry's variant is upper-cased here; the requested variant was upper-cased
        // once, before the loop.
        if (entryVariant.toUpper() == variant)
            return entry->second;
    }
    return nullptr;
}

ArticleFields::ArticleFields(const Query& query)
    : itemId(query.field(QStringLiteral("A_ITEM_ID")))
    , variantId(query.field(QStringLiteral("A_VARIANT_ID")))
    , description(query.field(QStringLiteral("A_DESCRIPTION")))
    , description2(query.field(QStringLiteral("A_DESCRIPTION2")))
    , baseUnitOfMeasure(query.field(QStringLiteral("A_BASE_UNIT_OF_MEASURE")))
    , salesQtyPerConfection(query.field(QStringLiteral("A_SALES_QTY_PER_CONFECTION")))
    , internalBarcode(query.field(QStringLiteral("A_INTERNAL_BARCODE")))
    , itemDiscountGroupId(query.field(QStringLiteral("A_ITEM_DISCOUNT_GROUP_ID")))
    , discontinued(query.field(QStringLiteral("A_DISCONTINUED")))
    , soldOut(query.field(QStringLiteral("A_SOLD_OUT")))
    , season(query.field(QStringLiteral("A_SEASON")))
    , catalogPosition(query.field(QStringLiteral("A_CATALOG_POSITION")))
    , inventory(query.field(QStringLiteral("A_INVENTORY")))
    , outstandingQtySale(query.field(QStringLiteral("A_OUTSTANDING_QTY_SALE")))
    , outstandingQtyPurchase(query.field(QStringLiteral("A_OUTSTANDING_QTY_PURCHASE")))
    , expectedReceiptDate(query.field(QStringLiteral("A_EXPECTED_RECEIPT_DATE")))
{
}
