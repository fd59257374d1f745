#pragma once
// Pricing of order lines: the quantity price scales and the two cascaded discounts of an article for the
// order's customer, each read once and then held in the order window's caches, the line and net amounts
// and the order totals that the database recomputes from the stored lines.

#include "DataSet.h"
#include "Price.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

class Connection;
class CustomerObject;
class MainServices;

// Caches keyed by text, compared code unit by code unit. A key may hold several entries, kept in the
// order they were added; a lookup reads the oldest.
using PriceList = std::multimap<QString, PriceContainer>;
using DiscountList = std::multimap<QString, double>;

// Which sales code a price key names: the customer's id or its price group.
enum PriceKeyKind { CustomerPriceKey = 1, GroupPriceKey = 2 };

// The discount types: the first discount "S.1" and the additional discount "S.2".
enum DiscountType { FirstDiscount = 1, AdditionalDiscount = 2 };

// The quantity that asks for the discount rules without a quantity condition.
inline constexpr double anyQuantity = -1.0;

// The ranked discount rule query for an article with or without variant; a quantity below 0 leaves out
// the quantity condition. Rows come best first: by priority, then the largest minimum quantity, the
// latest start and the earliest end.
QString buildDiscountQuery(const MainServices& mainForm, const QString& variantId, double quantity);

// Binds every parameter that the rule query's text uses.
void bindDiscountParameters(Query& query, const QString& itemId, const QString& variantId,
                            const QString& itemDiscountGroupId, const CustomerObject& customer, double quantity);

// The value of a line that a rule query parameter takes.
enum class RuleValue { Item, Variant, Customer, CustomerDiscountGroup, PriceGroup, ItemDiscountGroup, Quantity };

// The rule query of one shape (with or without variant, with or without quantity condition): its text and
// the parameters it names, each once, with the value each takes.
struct DiscountQueryText {
    QString sql;
    std::vector<std::pair<QString, RuleValue>> parameters;
};

// The rule query's text of the shape for the main window's dialect, built once for the run: the text
// is long, and a line is priced at every keystroke that changes its article or quantity.
const DiscountQueryText& discountQueryText(const MainServices& mainForm, bool withVariant, bool withQuantity);

// Sets the rule query's text for the line and binds the parameters that the text names, no others.
void setDiscountQuery(Query& query, const MainServices& mainForm, const QString& itemId, const QString& variantId,
                      const QString& itemDiscountGroupId, const CustomerObject& customer, double quantity);

// The rule queries of one order window, a query for each shape of the text, so that each keeps its
// statement prepared and its parameters as bound: the lines of an order ask for the rules for their
// quantity and for any quantity in turn.
class DiscountRuleQueries {
public:
    explicit DiscountRuleQueries(Connection* connection);

    // The query for the line, its text set and its parameters bound.
    Query& forLine(const MainServices& mainForm, const QString& itemId, const QString& variantId,
                   const QString& itemDiscountGroupId, const CustomerObject& customer, double quantity);
    // Whether one of them is open.
    bool isActive() const;
    void close();

private:
    struct Shape {
        Query query;
        // Its text, taken on its first use.
        const DiscountQueryText* text = nullptr;
    };
    Shape shapes_[4];
};

// The line total: the discounts cascade, the additional one applying to what the first one leaves.
double lineTotal(double price, double quantity, double discount, double discount2);
// The unit price after both discounts.
double netPrice(double price, double discount, double discount2);

// The additional discount as it is stored from the text the agent typed: a whole number, 0 for any
// other text, at most 20.
QString additionalDiscountText(const QString& typed);

// Whether a line's quantity, as text, asks for its total to be computed: neither "0" nor empty.
bool isQuantityGiven(const QString& quantityText);

// The pricing state of one order window, which owns it for its whole life: the caches only grow.
// Database errors of the lookups are thrown (DatabaseError) and leave the caches as they were.
class OrderPricing {
public:
    explicit OrderPricing(MainServices& mainForm);

    // The unit price of a line: from the cache, or, when that gives no price above 0, from the
    // scales read again. scaleCount receives the number of scales of the entry used.
    double getLinePrice(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                        double quantity, int& scaleCount);
    // The price from the first cached entry of the customer key, or, only when the customer key has
    // none, of the group key; 0 and no scales when neither has an entry.
    double lookupCachedPrice(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                             double quantity, int& scaleCount) const;
    // Reads the article's scales for the customer and appends one entry to the price cache.
    void loadPriceScales(const QString& itemId, const QString& variantId, const CustomerObject& customer);
    QString buildPriceKey(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                          PriceKeyKind keyKind) const;

    // The percentage of the discount type for the line. exists becomes 1 when a percentage of this type
    // above 0 applies to the quantity or, failing that, to any quantity; else 0.
    double getDiscount(const QString& itemId, const QString& variantId, const QString& itemDiscountGroupId,
                       const CustomerObject& customer, double quantity, int aDiscountType, int& exists);
    // The oldest cached percentage of the type for the quantity, -1 when there is none; exists is 1 when
    // one was found above 0.
    double lookupCachedDiscount(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                                double quantity, int aDiscountType, int& exists) const;
    // Runs the rule query and appends the best rule's two percentages (0 without a rule) to the caches.
    void loadDiscounts(const QString& itemId, const QString& variantId, const QString& itemDiscountGroupId,
                       const CustomerObject& customer, double quantity);
    QString buildDiscountKey(const QString& itemId, const QString& variantId, const CustomerObject& customer,
                             double quantity) const;

    // Recomputes the order's goods total, invoice discount and total in the database from its stored
    // lines, in one transaction. On failure the transaction is rolled back before the warning is shown,
    // and false is returned; either way the caller rereads the header.
    bool recalculateOrderTotal(const QString& orderId);
    // The same statements inside the caller's transaction, so that a change of the lines and the
    // totals that follow from it are stored together; throws DatabaseError.
    void storeOrderTotals(const QString& orderId);

    const PriceList& priceList() const { return priceList_; }
    const DiscountList& discountList() const { return discountList_; }
    const DiscountList& discount2List() const { return discount2List_; }

    Query LoadPriceADOQuery;
    DiscountRuleQueries LoadDiscountADOQuery;
    Query RecalculateOrderTotalADOQuery;

private:
    double cachedOrLoadedDiscount(const QString& itemId, const QString& variantId,
                                  const QString& itemDiscountGroupId, const CustomerObject& customer,
                                  double quantity, int aDiscountType, int& exists);
    const DiscountList& discountCache(int aDiscountType) const;

    MainServices& mainForm;
    PriceList priceList_;
    DiscountList discountList_;
    DiscountList discount2List_;
};
