#include "OpenItemsSql.h"

#include "SqlDialect.h"

// Lines whose customer or article variant is unknown are left out; the variants are joined with NULL
// and the empty text matching each other. "Disponibilita" (a_qty_sum) is the article's stock alone,
// as a_inventory.
QString openItemsBaseSql()
{
    return QStringLiteral(
        "select c.a_name, sl.A_DOCUMENT_NO, sl.A_DOCUMENT_DATE, cast(sl.A_LINE_NO as varchar(30)) as A_LINE_NO, "
        "sl.A_CUSTOMER_ID, sl.a_shipping_address_id, sl.A_ITEM_ID, sl.A_VARIANT_ID, sl.A_DESCRIPTION, "
        "sl.A_DESCRIPTION2, cast(sl.A_QUANTITY as float) as A_QUANTITY, "
        "cast(sl.A_QUANTITY_SHIPPED as float) as A_QUANTITY_SHIPPED, "
        "cast(sl.A_OUTSTANDING_QUANTITY as float) as A_OUTSTANDING_QUANTITY, "
        "cast(sl.A_UNIT_PRICE as float) as A_UNIT_PRICE, sl.A_LOCATION_ID,  p.a_season,  "
        "cast(coalesce(p.a_inventory,0) as float) as a_inventory,  p.a_expected_receipt_date,  "
        "cast(coalesce(p.a_inventory,0) as float) as a_qty_sum from   t_sales_line sl,   t_product p,   "
        "t_customer c where   sl.a_agent_id = :agentid   and sl.a_customer_id = c.a_customer_id   "
        "and sl.a_item_id=p.a_item_id   and ")
        + sqlSameVariant(QStringLiteral("sl.a_variant_id"), QStringLiteral("p.a_variant_id")) + u' ';
}
