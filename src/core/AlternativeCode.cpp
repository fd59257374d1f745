/*
 * Builds the list key of an outdated item id and finds, once per result, the four column positions
 * of a code.
 */
#include "AlternativeCode.h"

QString alternativeCodeKey(const QString& itemId)
{
    return itemId.toUpper();
}

AlternativeCodeFields::AlternativeCodeFields(const Query& query)
    : itemId(query.field(QStringLiteral("A_ITEM_ID")))
    , variantId(query.field(QStringLiteral("A_VARIANT_ID")))
    , alternativeItemId(query.field(QStringLiteral("A_ALTERNATIVE_ITEM_ID")))
    , alternativeVariantId(query.field(QStringLiteral("A_ALTERNATIVE_VARIANT_ID")))
{
}
