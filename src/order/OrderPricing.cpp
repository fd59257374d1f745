/*
 * Works out the price and the two discount percentages of an order line, and stores an order's
 * totals. getLinePrice looks in an in-memory price cache, first under the customer's key and then
 * under its price group's key. On a miss it reads the price rows once through PriceScaleReader and
 * caches the kept scales. getDiscount works the same way over two discount caches filled by one
 * rule query, which is assembled from the branch table and cached per shape and date dialect.
 * recalculateOrderTotal runs the three total statements in one transaction. lineTotal and netPrice
 * apply the two percentages one after the other.
 */
#include "OrderPricing.h"

#include "Connection.h"
#include "Dataobjects.h"
#include "FormatSettings.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "Rollback.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace {

// One part of a cache key. The parts are joined by "_", so a "_" (and the escape "\" itself) inside a
// code is escaped: item "A_B" without variant and item "A" with variant "B_" must not share a key.
QString keyPart(const QString& code)
{
    QString part = code;
    part.replace(u'\\', QStringLiteral("\\\\"));
    part.replace(u'_', QStringLiteral("\\_"));
    return part;
}

// Because keyPart escapes every "_" inside a part, an unescaped "_" in the joined key only ever
// separates parts: item "AB", no variant, group "G" gives "AB__G".
QString joinKey(const QStringList& parts)
{
    return parts.join(u'_');
}

// The oldest entry under key, or end().
template <typename Cache>
typename Cache::const_iterator firstEntry(const Cache& cache, const QString& key)
{
    // lower_bound lands on the first entry not ordered before key, which may belong to a larger
    // key, so the equality check is still needed.
    const auto entry = cache.lower_bound(key);
    return entry != cache.end() && entry->first == key ? entry : cache.end();
}

// Price scales

const QString priceScalesWithVariantSql = QStringLiteral(
    "select * from t_sales_price where (A_SALES_CODE in (:SC1, :SC2) or A_SALES_CODE is null) and A_ITEM_ID = :IID "
    "and (A_VARIANT_ID is null or A_VARIANT_ID = :VID) order by a_sales_code desc");
// This text names no :VID, so loadPriceScales binds VID only when the article has a variant.
const QString priceScalesWithoutVariantSql = QStringLiteral(
    "select * from t_sales_price where (A_SALES_CODE in (:SC1, :SC2) or A_SALES_CODE is null) and A_ITEM_ID = :IID "
    "and a_variant_id is null order by a_sales_code desc");

// What one read of the price rows keeps: the rows of whichever of the customer's and its price group's
// codes comes first (a row of the other kind ends the reading), else the last general price.
struct PriceScaleReader {
    // groupCode is the customer's price group; rows whose sales code is empty are read as rows of
    // that group.
    explicit PriceScaleReader(const QString& groupCode)
        : groupCode(groupCode)
    {
    }

    // Takes one row; false when the row ends the reading.
    bool take(QString code, const Price& price)
    {
        // An empty code becomes the group code, so a general row only stays general when the
        // customer has no price group.
        if (code.isEmpty())
            code = groupCode;
        // General rows overwrite each other, so only the last one read is kept.
        if (code.isEmpty()) {
            general = price;
            generalSeen = true;
            return true;
        }
        // Any non-empty code other than the group code counts as a customer row.
        ++(code == groupCode ? groupRows : customerRows);
        // Reading stops at the first code of the second kind, and that row is not added. With
        // group "G" and codes C1, C1, G, the reader keeps the two C1 scales and stops at G.
        if (customerRows > 0 && groupRows > 0)
            return false;
        scales.addPrice(price);
        return true;
    }

    // Falls back to the general price only when no scale of either kind was kept.
    PriceContainer result() const
    {
        PriceContainer container = scales;
        if (container.getCount() == 0 && generalSeen)
            container.addPrice(general);
        return container;
    }

    QString groupCode;
    PriceContainer scales;
    Price general{0, 0};
    bool generalSeen = false;
    // Also used by loadPriceScales to choose the cache key kind.
    int customerRows = 0;
    int groupRows = 0;
};

// Discount rules

// One branch of the rule query. Branches marked variantOnly are left out for an article without variant;
// a branch without variant pieces names an item discount group.
struct RuleBranch {
    // The pieces are concatenated in this field order. Only the first branch has an empty joiner,
    // since it opens the union.
    const char* joiner;
    const char* priority;
    const char* withoutVariant;
    const char* withVariant;
    // Fixes which discount kind and which sales code the branch matches, which its priority then
    // ranks.
    const char* condition;
    // Appended only when the line's quantity is 0 or more, keeping rules whose minimum is at most
    // that quantity.
    const char* quantity;
    // Set on the item-for-all-variants branches. Without a variant, the item branch before them
    // already selects the rows with a null variant, so the same rows would come back twice under a
    // worse priority.
    bool variantOnly;
};

// Rules for the customer, its discount group, its price group and every customer; within each, the
// item with this variant, the item for all variants, the item discount group.
const RuleBranch ruleBranches[] = {
    {"", " cast(1 as float) as a_priority from t_sales_line_discount sld where a_code = :IID1 ",
     " and a_variant_id is null  ", " and a_variant_id = :VID1  ",
     " and a_type = 0 and A_SALES_TYPE = 0 and A_SALES_CODE = :UID1 ", " and a_minimum_quantity <= :QTY1 ", false},
    {"union ", " cast(2 as float) as a_priority from t_sales_line_discount sld where a_code = :IID2 ",
     " and a_variant_id is null ", " and a_variant_id is null ",
     " and a_type = 0 and A_SALES_TYPE = 0 and A_SALES_CODE = :UID2 ", " and a_minimum_quantity <= :QTY2 ", true},
    {"union ", " cast(3 as float) as a_priority from t_sales_line_discount sld ", "", "",
     " where a_type = 1 and A_SALES_TYPE = 0 and a_code = :DGID1 and A_SALES_CODE = :UID3 ",
     " and a_minimum_quantity <= :QTY7 ", false},
    {"union ", " cast(4 as float) as a_priority from t_sales_line_discount sld where a_code = :IID3 ",
     " and a_variant_id is null  ", " and a_variant_id = :VID2 ",
     " and a_type = 0 and A_SALES_TYPE = 1 and A_SALES_CODE = :UGID1 ", " and a_minimum_quantity <= :QTY3 ", false},
    {"union ", " cast(5 as float) as a_priority from t_sales_line_discount sld where a_code = :IID4 ",
     " and a_variant_id is null ", " and a_variant_id is null ",
     " and a_type = 0 and A_SALES_TYPE = 1 and A_SALES_CODE = :UGID2 ", " and a_minimum_quantity <= :QTY4 ", true},
    {"union ", " cast(6 as float) as a_priority from t_sales_line_discount sld ", "", "",
     " where a_type = 1 and A_SALES_TYPE = 1 and a_code = :DGID2 and A_SALES_CODE = :UGID3 ",
     " and a_minimum_quantity <= :QTY8 ", false},
    {"union ", " cast(7 as float) as a_priority from t_sales_line_discount sld where a_code = :IID7 ",
     " and a_variant_id is null  ", " and a_variant_id = :VID4 ",
     " and a_type = 0 and A_SALES_TYPE = 6 and A_SALES_CODE = :PGID1 ", " and a_minimum_quantity <= :QTY10 ", false},
    {"union ", " cast(8 as float) as a_priority from t_sales_line_discount sld where a_code = :IID8 ",
     " and a_variant_id is null ", " and a_variant_id is null ",
     " and a_type = 0 and A_SALES_TYPE = 6 and A_SALES_CODE = :PGID2 ", " and a_minimum_quantity <= :QTY11 ", true},
    {"union ", " cast(9 as float) as a_priority from t_sales_line_discount sld ", "", "",
     " where a_type = 1 and A_SALES_TYPE = 6 and a_code = :DGID4 and A_SALES_CODE = :PGID3 ",
     " and a_minimum_quantity <= :QTY12 ", false},
    {" union ", " cast(10 as float) as a_priority from t_sales_line_discount sld where a_code = :IID5 ",
     " and a_variant_id is null  ", " and a_variant_id = :VID3 ", "  and a_type = 0 and A_SALES_TYPE = 2 ",
     " and a_minimum_quantity <= :QTY5 ", false},
    {" union ", " cast(11 as float) as a_priority from t_sales_line_discount sld where a_code = :IID6 ",
     " and a_variant_id is null ", " and a_variant_id is null ", "  and a_type = 0 and A_SALES_TYPE = 2 ",
     " and a_minimum_quantity <= :QTY6 ", true},
    {"union ", " cast(12 as float) as a_priority from t_sales_line_discount sld ", "", "",
     " where a_type = 1 and A_SALES_TYPE = 2 and a_code = :DGID3 ", " and a_minimum_quantity <= :QTY9 ", false},
};

// Wraps the union as the derived table t, which buildDiscountQuery closes with ")t" before
// sorting.
const QString ruleQueryHead = QStringLiteral(
    " select cast(A_MINIMUM_QUANTITY as float) as A_MINIMUM_QUANTITY, cast(A_DISCOUNT_PERC as float) as "
    "A_DISCOUNT_PERC, cast(A_ADDITIONAL_DISC_PERC as float) as A_ADDITIONAL_DISC_PERC, t.a_start_date, "
    "t.a_end_date, t.a_priority from ( ");
// Opens each branch; the branch's priority text finishes the select list with a_priority and adds
// the from and where.
const QString ruleBranchSelection = QStringLiteral(
    "select cast(sld.A_MINIMUM_QUANTITY as float) as A_MINIMUM_QUANTITY, cast(sld.A_DISCOUNT_PERC as float) as "
    "A_DISCOUNT_PERC, cast(sld.A_ADDITIONAL_DISC_PERC as float) as A_ADDITIONAL_DISC_PERC, a_start_date, "
    "a_end_date, ");

// The rule's end date, an end of 1753-01-01 counting as 2099-01-01 (no end).
QString ruleEndExpression(const MainServices& mainForm)
{
    // An end of 1753-01-01 becomes 2099-01-01. The rule then passes "end >= today" and sorts after
    // dated rules when ends are compared ascending.
    const QString end = mainForm.sqlDateOf(QStringLiteral("a_end_date"));
    const QString open = mainForm.sqlToDate(QStringLiteral("'1753-01-01'"));
    const QString far = mainForm.sqlToDate(QStringLiteral("'2099-01-01'"));
    // Kind "2" gets a CASE expression; every other kind gets decode, with the same meaning.
    if (mainForm.getSettings().databaseType == u"2")
        return " case when " + end + "=" + open + " then " + far + " else " + end + " end ";
    return " decode( " + end + "," + open + "," + far + "," + end + ") ";
}

// The family of a rule query parameter: its name without the number ("UGID" of "UGID2").
QString parameterFamily(const QString& name)
{
    // "qty10" becomes "QTY"; a name without digits is kept whole.
    QString family = name.toUpper();
    while (!family.isEmpty() && family.back().isDigit())
        family.chop(1);
    return family;
}

// The value each family of parameters takes.
const std::pair<const char*, RuleValue> ruleValueFamilies[] = {
    {"IID", RuleValue::Item},
    {"VID", RuleValue::Variant},
    {"UID", RuleValue::Customer},
    {"UGID", RuleValue::CustomerDiscountGroup},
    {"PGID", RuleValue::PriceGroup},
    {"DGID", RuleValue::ItemDiscountGroup},
    {"QTY", RuleValue::Quantity},
};

// The value a rule query parameter takes, by its name; none for a name of no family.
std::optional<RuleValue> ruleValueOf(const QString& name)
{
    // Linear search over the seven families; a name of no family yields nullopt.
    const QString family = parameterFamily(name);
    const auto value = std::find_if(std::begin(ruleValueFamilies), std::end(ruleValueFamilies),
                                    [&family](const auto& entry) { return family == QLatin1String(entry.first); });
    if (value == std::end(ruleValueFamilies))
        return std::nullopt;
    return value->second;
}

// The values of one line's rule query.
struct RuleValues {
    // Every member but quantity is a reference, so a RuleValues must not outlive the call that
    // builds it.
    const QString& itemId;
    const QString& variantId;
    const QString& itemDiscountGroupId;
    const CustomerObject& customer;
    double quantity;

    // Maps each family to the line's value; the customer values come from the CustomerObject at
    // call time.
    QVariant operator[](RuleValue value) const
    {
        switch (value) {
        case RuleValue::Item:
            return itemId;
        case RuleValue::Variant:
            return variantId;
        case RuleValue::Customer:
            return customer.getCustomerId();
        case RuleValue::CustomerDiscountGroup:
            return customer.getCustomerDiscountGroup();
        case RuleValue::PriceGroup:
            return customer.getCustomerPriceGroupId();
        case RuleValue::ItemDiscountGroup:
            return itemDiscountGroupId;
        case RuleValue::Quantity:
            return quantity;
        }
        // Reached only for a value outside the enum, which binds a null.
        return {};
    }
};

// The text of the shape, and the parameters it names with the values they take.
DiscountQueryText makeDiscountQueryText(const MainServices& mainForm, bool withVariant, bool withQuantity)
{
    DiscountQueryText text;
    // "-" only makes buildDiscountQuery take the variant pieces; no variant id is written into the
    // text. 0.0 passes its ">= 0" test and adds the quantity filters, while anyQuantity is passed
    // otherwise.
    text.sql = buildDiscountQuery(mainForm, withVariant ? QStringLiteral("-") : QString(),
                                  withQuantity ? 0.0 : anyQuantity);
    // A connectionless Query is used only to list the parameter names of the text, so each later
    // bind skips that parsing.
    Query query;
    query.setSql(text.sql);
    for (const QString& name : query.parameterNames()) {
        if (const std::optional<RuleValue> value = ruleValueOf(name))
            text.parameters.emplace_back(name, *value);
    }
    return text;
}

// The shape of the text for the line: an index of the order window's rule queries.
int discountQueryShape(bool withVariant, bool withQuantity)
{
    // Ranges over 0 to 3 and indexes both the text caches and DiscountRuleQueries' queries: with
    // variant and without quantity gives 2.
    return (withVariant ? 2 : 0) + (withQuantity ? 1 : 0);
}

// Binds only the names recorded with the text; names of no family stay unbound.
void bindDiscountValues(Query& query, const DiscountQueryText& text, const RuleValues& values)
{
    for (const auto& [name, value] : text.parameters)
        query.setParam(name, values[value]);
}

// Order totals

const QString orderTotalStatements[] = {
    // coalesce: an order without lines has a goods total of 0, not NULL.
    QStringLiteral("update t_order set a_subtotal = ( select coalesce(sum(a_total), 0) from t_lineitem where "
                   "a_order_id = :OID) where a_order_id = :OID2 "),
    QStringLiteral("update t_order set A_INVOICE_DISCOUNT_TOTAL = (a_subtotal * coalesce(a_invoice_discount_perc,0) "
                   "/ 100.0) where a_order_id = :OID "),
    QStringLiteral("update t_order set a_total = a_subtotal - A_INVOICE_DISCOUNT_TOTAL where a_order_id = :OID "),
};

} // namespace

// A non-empty variantId picks the variant pieces and the variant-only branches. A quantity of 0 or
// more adds each branch's minimum-quantity filter. The quantity itself is bound later as a
// parameter.
QString buildDiscountQuery(const MainServices& mainForm, const QString& variantId, double quantity)
{
    const QString today = mainForm.sqlToday();
    const QString endExpression = ruleEndExpression(mainForm);
    // A rule counts only once its start date has passed and while its end, with 1753-01-01 meaning
    // open, is not before today.
    const QString window = " and " + mainForm.sqlDateOf(QStringLiteral("a_start_date")) + " <= " + today + " and " +
                           endExpression + " >= " + today;
    const bool withVariant = !variantId.isEmpty();
    QString sql = ruleQueryHead;
    for (const RuleBranch& branch : ruleBranches) {
        if (branch.variantOnly && !withVariant)
            continue;
        sql += QLatin1String(branch.joiner) + ruleBranchSelection + QLatin1String(branch.priority) +
               QLatin1String(withVariant ? branch.withVariant : branch.withoutVariant) +
               QLatin1String(branch.condition) + window;
        if (quantity >= 0)
            sql += QLatin1String(branch.quantity);
    }
    // Priority 1 (customer, item, this variant) sorts first, then the highest minimum quantity,
    // the latest start and the earliest end. For quantity 10 with customer rules at minimums 5 and
    // 8, the 8 row comes first. loadDiscounts reads only that first row.
    return sql + ")t order by a_priority,  " + " a_minimum_quantity desc, a_start_date DESC, " + endExpression +
           " ASC ";
}

// Returns a reference into a static std::map. Map nodes do not move when others are inserted, so a
// pointer kept to it, as DiscountRuleQueries does, stays valid.
const DiscountQueryText& discountQueryText(const MainServices& mainForm, bool withVariant, bool withQuantity)
{
    // By what the text is made of: the database kind and its dialect's date pieces.
    static std::map<QString, DiscountQueryText> texts[4];
    // A different database kind or date syntax gives another key, and so another built text,
    // within the same shape.
    const QString dialect = mainForm.getSettings().databaseType + u'|' + mainForm.sqlToday() + u'|'
                            + mainForm.sqlDateOf(QStringLiteral("a_end_date")) + u'|'
                            + mainForm.sqlToDate(QStringLiteral("'1753-01-01'"));
    auto& shapeTexts = texts[discountQueryShape(withVariant, withQuantity)];
    auto text = shapeTexts.find(dialect);
    if (text == shapeTexts.end())
        text = shapeTexts.emplace(dialect, makeDiscountQueryText(mainForm, withVariant, withQuantity)).first;
    return text->second;
}

// Sets the text on every call, unlike DiscountRuleQueries::forLine.
void setDiscountQuery(Query& query, const MainServices& mainForm, const QString& itemId, const QString& variantId,
                      const QString& itemDiscountGroupId, const CustomerObject& customer, double quantity)
{
    const DiscountQueryText& text = discountQueryText(mainForm, !variantId.isEmpty(), quantity >= 0);
    query.setSql(text.sql);
    bindDiscountValues(query, text, {itemId, variantId, itemDiscountGroupId, customer, quantity});
}

// One query per shape, all on the same connection, so a line's shape always reuses its own query.
DiscountRuleQueries::DiscountRuleQueries(Connection* connection)
{
    for (Shape& shape : shapes_)
        shape.query.setConnection(connection);
}

// The caller opens the returned query; it stays owned by this object and is closed on the next
// call of the same shape.
Query& DiscountRuleQueries::forLine(const MainServices& mainForm, const QString& itemId, const QString& variantId,
                                    const QString& itemDiscountGroupId, const CustomerObject& customer,
                                    double quantity)
{
    const bool withVariant = !variantId.isEmpty();
    const bool withQuantity = quantity >= 0;
    Shape& shape = shapes_[discountQueryShape(withVariant, withQuantity)];
    // Closed before rebinding, since the query may still be open from the previous line of this
    // shape.
    shape.query.close();
    // The text stays the same for the query of its shape: its statement stays prepared.
    if (!shape.text) {
        // The text is fixed at the first call for the shape, so later calls only rebind values.
        shape.text = &discountQueryText(mainForm, withVariant, withQuantity);
        shape.query.setSql(shape.text->sql);
    }
    bindDiscountValues(shape.query, *shape.text, {itemId, variantId, itemDiscountGroupId, customer, quantity});
    return shape.query;
}

bool DiscountRuleQueries::isActive() const
{
    // True while any of the four shape queries is open.
    return std::any_of(std::begin(shapes_), std::end(shapes_), [](const Shape& shape) { return shape.query.isActive(); });
}

void DiscountRuleQueries::close()
{
    for (Shape& shape : shapes_)
        shape.query.close();
}

// For a query whose text is set elsewhere: every parameter gets a value, and a name of no family
// gets a null.
void bindDiscountParameters(Query& query, const QString& itemId, const QString& variantId,
                            const QString& itemDiscountGroupId, const CustomerObject& customer, double quantity)
{
    const RuleValues values{itemId, variantId, itemDiscountGroupId, customer, quantity};
    for (const QString& name : query.parameterNames()) {
        const std::optional<RuleValue> value = ruleValueOf(name);
        query.setParam(name, value ? values[*value] : QVariant());
    }
}

// The percentages compound rather than add: price 10, quantity 3, discounts 10 and 5 give 30, then
// 27, then 25.65, not the 25.5 of a single 15.
double lineTotal(double price, double quantity, double discount, double discount2)
{
    double total = price * quantity;
    total = (100 - discount) * total * 0.01;
    return (100 - discount2) * total * 0.01;
}

// The per-unit form of lineTotal: 10 with 10 and 5 gives 9, then 8.55.
double netPrice(double price, double discount, double discount2)
{
    const double net = (100 - discount) * price * 0.01;
    return (100 - discount2) * net * 0.01;
}

QString additionalDiscountText(const QString& typed)
{
    constexpr int largestAdditionalDiscount = 20;
    // Only the upper side is capped: "35" gives "20", "12" stays "12", and 0 is the default passed
    // to strToIntDef.
    return QString::number(std::min(strToIntDef(typed, 0), largestAdditionalDiscount));
}

bool isQuantityGiven(const QString& quantityText)
{
    // A plain string comparison, so "0" and "" count as not given while "0.0" counts as given.
    return quantityText != u"0" && !quantityText.isEmpty();
}

// mainForm is kept by reference and must outlive this object; the three queries share its
// connection.
OrderPricing::OrderPricing(MainServices& mainForm)
    : LoadPriceADOQuery(&mainForm.connection())
    , LoadDiscountADOQuery(&mainForm.connection())
    , RecalculateOrderTotalADOQuery(&mainForm.connection())
    , mainForm(mainForm)
{
}

double OrderPricing::getLinePrice(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                                  double quantity, int& scaleCount)
{
    // A cached price of 0 or less is handled as a miss, so the rows are read again.
    const double cached = lookupCachedPrice(itemId, variantId, customer, quantity, scaleCount);
    if (cached > 0)
        return cached;
    // Caches under exactly one key kind, which the second lookup then finds.
    loadPriceScales(itemId, variantId, customer);
    return lookupCachedPrice(itemId, variantId, customer, quantity, scaleCount);
}

double OrderPricing::lookupCachedPrice(const QString& itemId, const QString& variantId,
                                       const CustomerObject& customer, double quantity, int& scaleCount) const
{
    // The customer key is tried first, so customer-specific scales win over the price group's.
    for (const PriceKeyKind keyKind : {CustomerPriceKey, GroupPriceKey}) {
        const auto entry = firstEntry(priceList_, buildPriceKey(itemId, variantId, customer, keyKind));
        if (entry != priceList_.end()) {
            scaleCount = entry->second.getCount();
            return entry->second.getPrice(quantity);
        }
    }
    // Zero scales and price 0 mean nothing was cached under either key.
    scaleCount = 0;
    return 0.0;
}

void OrderPricing::loadPriceScales(const QString& itemId, const QString& variantId, const CustomerObject& customer)
{
    LoadPriceADOQuery.close();
    const bool withVariant = !variantId.isEmpty();
    // The text is swapped per call, which is why the query is closed first.
    LoadPriceADOQuery.setSql(withVariant ? priceScalesWithVariantSql : priceScalesWithoutVariantSql);
    LoadPriceADOQuery.setParam(QStringLiteral("SC1"), customer.getCustomerId());
    LoadPriceADOQuery.setParam(QStringLiteral("SC2"), customer.getCustomerPriceGroupId());
    LoadPriceADOQuery.setParam(QStringLiteral("IID"), itemId);
    if (withVariant)
        LoadPriceADOQuery.setParam(QStringLiteral("VID"), variantId);
    LoadPriceADOQuery.open();

    PriceScaleReader reader(customer.getCustomerPriceGroupId());
    for (LoadPriceADOQuery.first(); !LoadPriceADOQuery.eof(); LoadPriceADOQuery.next()) {
        const Price price(LoadPriceADOQuery.asFloat(QStringLiteral("A_MIN_QUANTITY")),
                          LoadPriceADOQuery.asFloat(QStringLiteral("A_UNIT_PRICE")));
        // Codes are trimmed, so a code padded with blanks still equals the group code.
        if (!reader.take(LoadPriceADOQuery.asString(QStringLiteral("A_SALES_CODE")).trimmed(), price))
            break;
    }
    // With no customer row, including when no row came back, the result goes under the group key,
    // possibly as an empty container.
    const PriceKeyKind keyKind = reader.customerRows > 0 ? CustomerPriceKey : GroupPriceKey;
    priceList_.emplace(buildPriceKey(itemId, variantId, customer, keyKind), reader.result());
    LoadPriceADOQuery.close();
}

QString OrderPricing::buildPriceKey(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                                    PriceKeyKind keyKind) const
{
    const QString& salesCode =
        keyKind == CustomerPriceKey ? customer.getCustomerId() : customer.getCustomerPriceGroupId();
    // Item and variant are upper-cased, so "ab" and "AB" share an entry; the sales code is used as
    // given.
    return joinKey({keyPart(itemId.toUpper()), keyPart(variantId.toUpper()), keyPart(salesCode)});
}

double OrderPricing::getDiscount(const QString& itemId, const QString& variantId, const QString& itemDiscountGroupId,
                                 const CustomerObject& customer, double quantity, int aDiscountType, int& exists)
{
    // The returned value is always from this first call; only exists can come from the second
    // call.
    const double result =
        cachedOrLoadedDiscount(itemId, variantId, itemDiscountGroupId, customer, quantity, aDiscountType, exists);
    // Without a discount for this quantity, the agent is still told of one for a larger quantity.
    if (exists == 0)
        cachedOrLoadedDiscount(itemId, variantId, itemDiscountGroupId, customer, anyQuantity, aDiscountType, exists);
    return result;
}

double OrderPricing::cachedOrLoadedDiscount(const QString& itemId, const QString& variantId,
                                            const QString& itemDiscountGroupId, const CustomerObject& customer,
                                            double quantity, int aDiscountType, int& exists)
{
    const double cached = lookupCachedDiscount(itemId, variantId, customer, quantity, aDiscountType, exists);
    // -1 means no entry, so a cached 0% is returned without reading the rules again.
    if (cached >= 0)
        return cached;
    loadDiscounts(itemId, variantId, itemDiscountGroupId, customer, quantity);
    return lookupCachedDiscount(itemId, variantId, customer, quantity, aDiscountType, exists);
}

const DiscountList& OrderPricing::discountCache(int aDiscountType) const
{
    // Any other type stops the program through qFatal.
    if (aDiscountType != FirstDiscount && aDiscountType != AdditionalDiscount)
        qFatal("aDiscountType == 1 || aDiscountType == 2");
    return aDiscountType == FirstDiscount ? discountList_ : discount2List_;
}

double OrderPricing::lookupCachedDiscount(const QString& itemId, const QString& variantId,
                                          const CustomerObject& customer, double quantity, int aDiscountType,
                                          int& exists) const
{
    const DiscountList& cache = discountCache(aDiscountType);
    const auto entry = firstEntry(cache, buildDiscountKey(itemId, variantId, customer, quantity));
    if (entry == cache.end()) {
        exists = 0;
        return -1.0;
    }
    // A rule with 0% is reported as no discount.
    exists = entry->second > 0 ? 1 : 0;
    return entry->second;
}

void OrderPricing::loadDiscounts(const QString& itemId, const QString& variantId, const QString& itemDiscountGroupId,
                                 const CustomerObject& customer, double quantity)
{
    const QString key = buildDiscountKey(itemId, variantId, customer, quantity);
    // The rule text fits this line's shape, chosen from whether there is a variant and whether
    // quantity is 0 or more.
    Query& rules = LoadDiscountADOQuery.forLine(mainForm, itemId, variantId, itemDiscountGroupId, customer, quantity);
    // Only the first row, the best rule, is used: the rest of the result is not read.
    rules.openFirstRows(1);
    double discount = 0.0;
    double discount2 = 0.0;
    // The first row is the best rule; a NULL percentage reads as 0.
    if (!rules.isEmpty()) {
        discount = rules.asFloat(QStringLiteral("A_DISCOUNT_PERC"));
        discount2 = rules.asFloat(QStringLiteral("A_ADDITIONAL_DISC_PERC"));
    }
    // Both percentages go under one key, so a later lookup of either type hits after a single
    // load.
    discountList_.emplace(key, discount);
    discount2List_.emplace(key, discount2);
    rules.close();
}

QString OrderPricing::buildDiscountKey(const QString& itemId, const QString& variantId,
                                       const CustomerObject& customer, double quantity) const
{
    // The quantity is part of the key, so quantities 5 and 6 are cached and queried separately,
    // and anyQuantity gets its own entry.
    return joinKey({keyPart(itemId.toUpper()), keyPart(variantId.toUpper()), keyPart(customer.getCustomerId()),
                    floatToText(quantity)});
}

bool OrderPricing::recalculateOrderTotal(const QString& orderId)
{
    Connection& connection = mainForm.connection();
    // Only a DatabaseError is caught here; any other exception leaves this method.
    try {
        connection.beginTransaction();
        storeOrderTotals(orderId);
        connection.commit();
        return true;
    } catch (const DatabaseError& error) {
        // Rolled back before the box: an open box must not keep the database locked.
        rollbackAfterFailure(connection);
        // Returns false after the message so the caller knows the stored totals were not changed.
        messageBox(_("Errore nel ricalcolo dell' ordine:\n") + error.message(), QStringLiteral("Errore"),
                   MsgIcon::Warning, {MsgOk});
        return false;
    }
}

void OrderPricing::storeOrderTotals(const QString& orderId)
{
    // The order matters: the discount total is computed from the fresh subtotal, and the total
    // from both. A subtotal of 200 with 10% gives 20, then a total of 180; a NULL percentage
    // counts as 0.
    for (const QString& statement : orderTotalStatements) {
        RecalculateOrderTotalADOQuery.close();
        RecalculateOrderTotalADOQuery.setSql(statement);
        // Every parameter, :OID and :OID2 alike, takes the same order id.
        for (const QString& name : RecalculateOrderTotalADOQuery.parameterNames())
            RecalculateOrderTotalADOQuery.setParam(name, orderId);
        RecalculateOrderTotalADOQuery.execSql();
    }
}
