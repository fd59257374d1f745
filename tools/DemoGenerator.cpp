/*
 * Fills the demo database with rows derived from a seed, the option counts and a fixed today.
 * Generator registers one TableWriter per table in its constructor, and run() writes the tables in
 * an order the data depend on. Articles are never kept: each is rebuilt from its index by
 * itemFacts() out of its own keyed stream, so every table that names an article sees the same
 * facts. Counters for price, discount, sales-line and document keys and the per-user order, line
 * and request numbers live in the Generator and run across all the steps that use them.
 */
#include "DemoGenerator.h"

#include "DemoDatabase.h"
#include "DemoRandom.h"
#include "DemoVocabulary.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

using vocabulary::fit;

namespace {

// Each table and each article draws from a stream of its own (see Random::forKey).
enum Stream : std::uint64_t {
    // The values are keys handed to Random::forKey: adding or moving an entry changes the key of
    // every entry after it, and with it the data drawn for those tables.
    ItemFactsStream = 1,
    ItemRowsStream,
    AgentStream,
    CustomerStream,
    DiscountStream,
    SalesDocumentStream,
    InvoiceStream,
    LedgerStream,
    OrderStream,
    RequestStream,
    CustomerPriceStream,
    MoreAlternativesStream,
    MoreDiscountsStream,
};

// The two users that own orders and requests; writeSequences writes rows only for users that
// received a number.
const QString mainUser = QStringLiteral("QUORLAAGENT");
const QString otherUser = QStringLiteral("LFERRARI");
const QString softwareVersion = QStringLiteral("1.0.0");
// priceGroups and priceGroupFactors are parallel: group "02" pays 0.88 of the base price, "03"
// pays 0.78.
const QStringList priceGroups = {"01", "02", "03"};
const std::array<double, 3> priceGroupFactors = {1.0, 0.88, 0.78};
// Parallel lists too: group "SCB" gets 7% on a family before writeGroupDiscounts adds its spread
// of up to two points either way.
const QStringList customerDiscountGroups = {"SCA", "SCB", "SCC"};
const std::array<double, 3> customerDiscountGroupPercentages = {10.0, 7.0, 4.0};
// A discount rule ending on this day has no end.
const QDate openEnd(1753, 1, 1);

// Each entry of dueDays is a number of days after the date the term starts from: "30-60-90" gives
// three instalments.
struct PaymentTerm {
    QString id;
    std::vector<int> dueDays; // one instalment per entry
};

// Built once on first call; makeCustomer keeps pointers into it, which stay valid because the
// static vector is never changed.
const std::vector<PaymentTerm>& paymentTerms()
{
    static const std::vector<PaymentTerm> terms = {
        {"RD", {0}},
        {"30GGDF", {30}},
        {"60GGDF", {60}},
        {"90GGDF", {90}},
        {"30-60GGFM", {30, 60}},
        {"60-90GGFM", {60, 90}},
        {"30-60-90", {30, 60, 90}},
    };
    return terms;
}

// padded(42, 5) gives "00042"; a wider number is not cut: padded(123456, 4) gives "123456".
QString padded(long long number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// digitsOf(1500) is 4; it sizes the zero-padded item and customer numbers.
int digitsOf(long long number)
{
    return static_cast<int>(QString::number(number).size());
}

QString day(QDate date)
{
    return date.toString(Qt::ISODate);
}

// Rounds to cents: money(3.14159) is 3.14.
double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Amounts of order lines keep four decimals, as the order window stores them.
double fourDecimals(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

// An invalid date, as for a variant with no expected receipt, is written as NULL.
QVariant nullableDay(QDate date)
{
    return date.isValid() ? QVariant(day(date)) : QVariant();
}

// The last two digits of the year, zero padded: a year with remainder 5 gives "05". It starts
// document series and order ids.
QString yearCode(QDate date)
{
    return padded(date.year() % 100, 2);
}

// One stored product row of an item; an item without variants has exactly one of these, with null
// id and description.
struct VariantFacts {
    QString id;          // null for an item without variants
    QString description; // null likewise
    int option = 0;      // index into the family's variants
    int rank = 0;        // position among the item's variants
    double inventory = 0;
    double outstandingSale = 0;
    double outstandingPurchase = 0;
    QDate expectedReceipt;
    int soldOut = 0;
    int discontinued = 0;

    // Stock plus incoming minus promised: inventory 100, outstanding purchase 50, outstanding sale
    // 30 give 120; with no stock and no purchases a sale of 10 gives -10.
    double availableQuantity() const { return inventory + outstandingPurchase - outstandingSale; }
};

// Chooses both how writePrices lays out an item's price rows and how unitPrice computes a price.
enum class PriceMode { PriceGroups, General, PerVariant };

// Everything written about one article; itemFacts() rebuilds it from the article's index whenever
// a step needs it.
struct ItemFacts {
    int index = 0;
    const ArticleFamily* family = nullptr;
    QString itemId;
    QString description;
    QString unit;
    double packSize = 1;
    QString season;
    QString catalogPosition;
    QString commissionGroup;
    QString vatGroup;
    QString vendorItemNo;
    QString quote;
    double basePrice = 0;
    PriceMode priceMode = PriceMode::PriceGroups;
    std::vector<VariantFacts> variants; // a single entry with a null id for an item without variants

    // variants is never empty (variantsOf keeps at least one entry), so front() is valid; a null
    // id there marks an item without variants.
    bool hasVariants() const { return !variants.front().id.isNull(); }
    // The product key: the item id alone, or the item id, "/" and the variant id.
    QString productKey(const VariantFacts& variant) const
    {
        return variant.id.isNull() ? itemId : itemId + u'/' + variant.id;
    }
    // Reserves 64 numbers per item: index 3 with option 5 gives 197; numbers stay distinct while
    // the option is below 64.
    std::uint64_t barcodeNumber(const VariantFacts& variant) const
    {
        return static_cast<std::uint64_t>(index) * 64 + static_cast<std::uint64_t>(variant.option);
    }
};

// A shipping address; id "0" is the customer's own address from ownAddress(), shipping addresses
// get "1", "2" and so on.
struct Address {
    QString id;
    QString name;
    QString street;
    QString city;
    QString postalCode;
    QString country;
};

// The facts later steps need about a customer; hasOverdueItems is set only by writeLedger and read
// by writeOrders.
struct Customer {
    QString id;
    QString name;
    const City* city = nullptr;
    QString street;
    QString agentId;
    bool blocked = false;
    QString priceGroup;
    QString discountGroup;
    const PaymentTerm* paymentTerm = nullptr;
    QString paymentMethod;
    double invoiceDiscount = 0;
    double turnover = 1; // scales the customer's documents and amounts
    bool hasOverdueItems = false;
    std::vector<Address> addresses;

    // Needs city to be set, which makeCustomer always does.
    Address ownAddress() const { return {"0", name, street, city->name, city->postalCode, city->country}; }
};

struct Agent {
    QString id;
    QString name;
};

// One t_sales_line_discount row. In this file salesType 0 goes with a customer id, 1 with a
// customer discount group, 6 with a price group and 2 with no sales code; type 0 goes with an item
// id and type 1 with a family's discount group.
struct DiscountRule {
    int salesType = 0;
    QString salesCode;
    int type = 0;
    QString code;
    QString variantId;
    QDate start;
    QDate end;
    QString unit;
    double minimumQuantity = 0;
    double percentage = 0;
    double additionalPercentage = 0;
};

// One order writeOrders must produce, dated between newestDaysAgo and oldestDaysAgo days before
// today; exported also writes a t_order_export row.
struct OrderPlan {
    QString user;
    QString type;
    QString status; // null: confirmed, not yet marked
    int newestDaysAgo;
    int oldestDaysAgo;
    bool exported;
    int lineCount; // -1: a random number of lines
};

// The t_lineitem values in column order, and the line total that writeOrders adds up for the
// order.
struct OrderLine {
    QVariantList values;
    double total = 0;
};

class Generator {
public:
    Generator(DemoDatabase& database, const DemoOptions& options);
    void run();

private:
    ItemFacts itemFacts(int index) const;
    std::vector<VariantFacts> variantsOf(const ArticleFamily& family, Random& random) const;
    ItemFacts randomItem(Random& random) const
    {
        // Picks an index from 0 to articles - 1 and rebuilds that article, so at least one article
        // is needed.
        return itemFacts(static_cast<int>(random.between(0, options_.articles - 1)));
    }
    double unitPrice(const ItemFacts& item, const VariantFacts& variant, const QString& priceGroup) const;
    const Customer& randomOpenCustomer(Random& random) const;
    std::vector<std::pair<double, double>> priceScales(const ItemFacts& item, Random& random) const;

    void writeOrderCodes();
    void writeAgents();
    void writeCustomers();
    Customer makeCustomer(int index, Random& random);
    void writeArticles();
    void writeProductRows(const ItemFacts& item);
    void writePrices(const ItemFacts& item, Random& random);
    void writeAlternatives(const ItemFacts& item, Random& random);
    void addAlternative(std::initializer_list<QVariant> values);
    void fillAlternatives();
    void writeItemDiscounts(const ItemFacts& item, Random& random);
    void writeGroupDiscounts();
    void writeCustomerDiscounts();
    void writeCustomerPrices();
    void addDiscount(const DiscountRule& rule);
    void fillDiscountRules();
    DiscountRule extraDiscountRule(Random& random) const;
    void writeSalesDocuments();
    void writeSalesDocument(const Customer& customer, QDate orderDate, Random& random);
    void writeInvoiceStatistics();
    void writeLedger();
    void writeOrders();
    OrderLine makeOrderLine(const QString& user, const QString& agentId, const QString& orderId, qint64 lineId,
                            const Customer& customer, Random& random) const;
    void writeProductRequests();
    void writeSequences();
    QString nextDocumentNo(const QString& prefix, QDate date);

    DemoOptions options_;
    QDate today_;
    int itemDigits_;
    int customerDigits_;
    std::vector<Agent> agents_;
    std::vector<Customer> customers_;
    std::map<QString, long long> documentCounters_;
    std::map<QString, std::array<qint64, 3>> lastNumbers_; // user -> order, line, request
    long long priceKey_ = 0;
    long long discountKey_ = 0;
    long long salesLineKey_ = 0;

    TableWriter& orders_;
    TableWriter& lineItems_;
    TableWriter& customerTable_;
    TableWriter& shippingAddresses_;
    TableWriter& products_;
    TableWriter& alternatives_;
    TableWriter& prices_;
    TableWriter& discounts_;
    TableWriter& salesLines_;
    TableWriter& salesHeaders_;
    TableWriter& invoiceStats_;
    TableWriter& ledger_;
    TableWriter& requests_;
    TableWriter& orderExport_;
    TableWriter& orderStatus_;
    TableWriter& orderType_;
    TableWriter& agentTable_;
    TableWriter& sequences_;
};

// itemDigits_ is the width of articles + 1000, at least 6: 500 articles give 4, so 6; two million
// give 7. customerDigits_: 300 customers give 5. Members are initialised in declaration order,
// which is the order below, so the tables are registered, and listed by summary(), in this order.
Generator::Generator(DemoDatabase& database, const DemoOptions& options)
    : options_(options), today_(options.today), itemDigits_(std::max(6, digitsOf(options.articles + 1000))),
      customerDigits_(std::max(5, digitsOf(options.customers))),
      orders_(database.table("t_order", {"A_USER_ID",
                                         "A_AGENT_ID",
                                         "A_ORDER_ID",
                                         "A_ORDER_TYPE",
                                         "A_ORDER_STATUS",
                                         "A_CUSTOMER_ID",
                                         "A_DESTINATION_ID",
                                         "A_NAME",
                                         "A_ADDRESS",
                                         "A_CITY",
                                         "A_POSTAL_CODE",
                                         "A_COUNTRY",
                                         "A_COMMENT",
                                         "A_PAYMENT_COMMENT",
                                         "A_SUBTOTAL",
                                         "A_INVOICE_DISCOUNT_PERC",
                                         "A_INVOICE_DISCOUNT_TOTAL",
                                         "A_TOTAL",
                                         "A_SOFTWARE_VERSION",
                                         "A_CREATION_DATE"})),
      lineItems_(database.table("t_lineitem", {"A_LINEITEM_ID",
                                               "A_AGENT_ID",
                                               "A_USER_ID",
                                               "A_ORDER_ID",
                                               "A_ITEM_ID",
                                               "A_VARIANT_ID",
                                               "A_ITEM_DESCRIPTION",
                                               "A_VARIANT_DESCRIPTION",
                                               "A_QUANTITY",
                                               "A_UNIT_OF_MEASURE_CODE",
                                               "A_SALES_QTY_PER_CONFECTION",
                                               "A_AVAILABILITY",
                                               "A_AVAILABLE_QUANTITY",
                                               "A_PRICE",
                                               "A_DISCOUNT",
                                               "A_DISCOUNT2",
                                               "A_TOTAL",
                                               "A_SUGGESTED_RETAIL_PRICE",
                                               "A_BARCODE",
                                               "A_INVENTORY",
                                               "A_OUTSTANDING_QTY_SALE",
                                               "A_OUTSTANDING_QTY_PURCHASE",
                                               "A_EXPECTED_RECEIPT_DATE",
                                               "A_DISCONTINUED",
                                               "A_SOLD_OUT",
                                               "A_SEASON",
                                               "A_CATALOG_POSITION"})),
      customerTable_(database.table("t_customer", {"A_CUSTOMER_ID",
                                                   "A_VAT_NO",
                                                   "A_FISCAL_CODE",
                                                   "A_NAME",
                                                   "A_NAME2",
                                                   "A_ADDRESS",
                                                   "A_CITY",
                                                   "A_POSTAL_CODE",
                                                   "A_COUNTRY_CODE",
                                                   "A_PHONE",
                                                   "A_FAX",
                                                   "A_AGENT_ID",
                                                   "A_BLOCKED",
                                                   "A_PAYMENT_TERM_ID",
                                                   "A_CUSTOMER_ZONE_ID",
                                                   "A_CUSTOMER_PRICE_GROUP_ID",
                                                   "A_PAYMENT_METHOD_ID",
                                                   "A_BONUS_GROUP_ID",
                                                   "A_CUSTOMER_DISCOUNT_GROUP",
                                                   "A_EMAIL",
                                                   "A_CLOSED_DAY",
                                                   "A_DELIVERY_TIME",
                                                   "A_CONTACT",
                                                   "A_CREDIT_LIMIT",
                                                   "A_INVOICE_DISCOUNT_PERC"})),
      shippingAddresses_(database.table("t_shipping_address", {"A_SHIPPING_ADDRESS_ID", "A_CUSTOMER_ID", "A_NAME",
                                                               "A_ADDRESS", "A_CITY", "A_POSTAL_CODE", "A_COUNTRY"})),
      products_(database.table("t_product", {"A_ZELTO_PRODUCT_ID",
                                             "A_PRODUCT_COMMISSION_GROUP_ID",
                                             "A_VAT_PROD_POST_GROUP_ID",
                                             "A_VENDOR_ITEM_NO",
                                             "A_QUOTE",
                                             "A_ITEM_ID",
                                             "A_VARIANT_ID",
                                             "A_DESCRIPTION",
                                             "A_DESCRIPTION2",
                                             "A_BASE_UNIT_OF_MEASURE",
                                             "A_SALES_QTY_PER_CONFECTION",
                                             "A_DISCONTINUED",
                                             "A_SOLD_OUT",
                                             "A_SEASON",
                                             "A_CATALOG_POSITION",
                                             "A_INTERNAL_BARCODE",
                                             "A_ITEM_DISCOUNT_GROUP_ID",
                                             "A_INVENTORY",
                                             "A_OUTSTANDING_QTY_SALE",
                                             "A_OUTSTANDING_QTY_PURCHASE",
                                             "A_EXPECTED_RECEIPT_DATE"})),
      alternatives_(database.table("t_item_alternative",
                                   {"A_ITEM_ID", "A_VARIANT_ID", "A_ALTERNATIVE_ITEM_ID", "A_ALTERNATIVE_VARIANT_ID",
                                    "A_ZELTO_PRODUCT_ID", "A_ZELTO_ALTERNATIVE_PRODUCT_ID"})),
      prices_(database.table("t_sales_price", {"A_ZELTO_SALES_PRICE_ID", "A_SALES_CODE", "A_ITEM_ID", "A_VARIANT_ID",
                                               "A_UNIT_OF_MEASURE_CODE", "A_MIN_QUANTITY", "A_UNIT_PRICE"})),
      discounts_(database.table("t_sales_line_discount",
                                {"A_ZELTO_SALES_LINE_DISCOUNT_ID", "A_SALES_TYPE", "A_SALES_CODE", "A_TYPE", "A_CODE",
                                 "A_VARIANT_ID", "A_START_DATE", "A_END_DATE", "A_UNIT_OF_MEASURE_CODE",
                                 "A_MINIMUM_QUANTITY", "A_DISCOUNT_PERC", "A_ADDITIONAL_DISC_PERC"})),
      salesLines_(database.table("t_sales_line",
                                 {"A_ZELTO_SALES_LINE_ID", "A_AGENT_ID", "A_CUSTOMER_ID", "A_SHIPPING_ADDRESS_ID",
                                  "A_DOCUMENT_NO", "A_DOCUMENT_DATE", "A_LINE_NO", "A_ITEM_ID", "A_VARIANT_ID",
                                  "A_DESCRIPTION", "A_DESCRIPTION2", "A_QUANTITY", "A_QUANTITY_SHIPPED",
                                  "A_OUTSTANDING_QUANTITY", "A_UNIT_PRICE", "A_LOCATION_ID"})),
      salesHeaders_(
          database.table("t_sales_header", {"A_AGENT_ID", "A_DOCUMENT_NO", "A_DOCUMENT_TYPE", "A_CUSTOMER_ID",
                                            "A_SHIPPING_ADDRESS_ID", "A_ORDER_DATE", "A_SHIPMENT_DATE", "A_DUE_DATE",
                                            "A_PAYMENT_TERMS_CODE", "A_PAYMENT_METHOD_CODE", "A_SHIPPING_AGENT_CODE",
                                            "A_AMOUNT", "A_LINE_AMOUNT", "A_AMOUNT_INCLUDING_VAT"})),
      invoiceStats_(
          database.table("t_sales_invoice_stat", {"A_CUSTOMER_ID", "A_AGENT_ID", "A_POSTING_DATE", "A_DOCUMENT_NO",
                                                  "A_AMOUNT", "A_AMOUNT_CAT01", "A_AMOUNT_CAT02", "A_AMOUNT_CAT03"})),
      ledger_(database.table("t_customer_ledger_entry",
                             {"A_CUSTOMER_LEDGER_ENTRY_ID", "A_CUSTOMER_ID", "A_AGENT_ID", "A_POSTING_DATE",
                              "A_DUE_DATE", "A_DOCUMENT_NO", "A_DOCUMENT_OCCURENCE", "A_PAYMENT_METHOD", "A_STATUS",
                              "A_REMAINING_AMOUNT", "A_PAID_AMOUNT", "A_TOTAL_AMOUNT"})),
      requests_(database.table("t_product_request", {"A_USER_ID", "A_PRODUCT_REQUEST_ID", "A_AGENT_ID", "A_ITEM_ID",
                                                     "A_VARIANT_ID", "A_QUANTITY", "A_REQUEST_DATE"})),
      orderExport_(database.table("t_order_export", {"A_USER_ID", "A_ORDER_ID"})),
      orderStatus_(database.table("t_order_status", {"A_ORDER_STATUS", "A_DESCRIPTION"})),
      orderType_(database.table("t_order_type", {"A_ORDER_TYPE", "A_DESCRIPTION"})),
      agentTable_(database.table("t_agent", {"A_AGENT_ID", "A_NAME"})),
      sequences_(database.table("T_SEQUENCES", {"A_TABLENAME", "A_USER_ID", "A_SEQUENCE", "A_CACHE_SIZE"}))
{
}

void Generator::run()
{
    writeOrderCodes();
    writeAgents();
    writeCustomers();
    writeArticles();
    // Runs after every article has written its own codes, so it only tops t_item_alternative up to
    // alternativeCodes.
    fillAlternatives();
    writeGroupDiscounts();
    writeCustomerDiscounts();
    // Runs after the item, group and customer rules, which therefore come first and count against
    // the cap.
    fillDiscountRules();
    // Customer prices continue priceKey_ after the item prices written by writeArticles.
    writeCustomerPrices();
    writeSalesDocuments();
    writeInvoiceStatistics();
    // writeLedger sets hasOverdueItems, which writeOrders reads for the payment comment.
    writeLedger();
    writeOrders();
    writeProductRequests();
    // Last, because it stores the final order, line and request numbers reached by each user.
    writeSequences();
}

// ---------------------------------------------------------------------------------------------
// Articles

ItemFacts Generator::itemFacts(int index) const
{
    // The stream is keyed by the seed and the index alone, so an article's facts do not depend on
    // which step rebuilds it or on how many were drawn before.
    Random random = Random::forKey(options_.seed, ItemFactsStream, static_cast<std::uint64_t>(index));
    const auto& families = vocabulary::families();
    ItemFacts item;
    item.index = index;
    item.family = &random.pick(families);
    const ArticleFamily& family = *item.family;
    // Index 11 with itemDigits_ 6 gives the family prefix followed by "000012".
    item.itemId = family.prefix + padded(index + 1, itemDigits_);
    const QString name = random.pick(family.names);
    const QString qualifier = random.pick(family.qualifiers);
    // The qualifier is added only on 60% and only when the joined text fits 30 characters;
    // otherwise the name alone goes through fit with 30.
    const bool qualified = random.chance(0.6) && name.size() + 1 + qualifier.size() <= 30;
    item.description = qualified ? name + u' ' + qualifier : fit(name, 30);
    item.unit = random.pick(family.units);
    item.packSize = random.pick(family.packSizes);
    // The season's year code is today's, or that of 180 days later.
    const QString year = yearCode(today_.addDays(random.chance(0.5) ? 0 : 180));
    // 70% of articles get "CONT", the rest "PE" or "AI" followed by that year code.
    item.season = random.chance(0.7) ? QStringLiteral("CONT") : (random.chance(0.5) ? "PE" : "AI") + year;
    // The first letter of the prefix, a three-digit number from 1 to 480, "-" and a two-digit
    // number from 1 to 24.
    item.catalogPosition =
        family.prefix.left(1) + padded(random.between(1, 480), 3) + u'-' + padded(random.between(1, 24), 2);
    item.commissionGroup = QStringLiteral("PROV") + QString::number(random.between(1, 3));
    item.vatGroup = random.chance(0.93) ? QStringLiteral("IVA22") : QStringLiteral("IVA10");
    item.vendorItemNo = u'F' + padded(random.between(1, 40), 2) + u'-' + padded(random.between(0, 99999), 5);
    item.quote = random.pick(QStringList{"A", "B", "C"});
    // Cheap articles are the many, dear ones the few. Only basic arithmetic, which rounds the same
    // everywhere, so that the prices do not depend on the platform's mathematical library.
    const double share = random.unit();
    // With share 0.5 the price lies a quarter of the way up: lowest 10, highest 50 give 20.00.
    item.basePrice = money(family.lowestPrice + (family.highestPrice - family.lowestPrice) * share * share);
    // Variants and price mode are drawn after the price; changing the order of any draw in this
    // method changes every article.
    item.variants = variantsOf(family, random);
    const double mode = random.unit();
    // 70% PriceGroups, 25% General; the last 5% is PerVariant only for items with variants and
    // General otherwise.
    item.priceMode = mode < 0.70                          ? PriceMode::PriceGroups
                     : mode < 0.95 || !item.hasVariants() ? PriceMode::General
                                                          : PriceMode::PerVariant;
    return item;
}

std::vector<VariantFacts> Generator::variantsOf(const ArticleFamily& family, Random& random) const
{
    int count = 0;
    // No variants when variantsMax is zero or less or on 35% of draws; otherwise from min(2,
    // variantsMax) up to variantsMax, so variantsMax 1 always gives one.
    if (options_.variantsMax > 0 && !random.chance(0.35))
        count = static_cast<int>(random.between(std::min(2, options_.variantsMax), options_.variantsMax));
    std::vector<int> options(family.variants.size());
    std::iota(options.begin(), options.end(), 0);
    // Partial Fisher–Yates shuffle: the first count slots end up holding count distinct indices
    // into the family's variants.
    for (int i = 0; i < count; ++i)
        std::swap(options[static_cast<std::size_t>(i)],
                  options[static_cast<std::size_t>(random.between(i, static_cast<long long>(options.size()) - 1))]);
    // At least one entry survives; with count 0 it is option 0 with null id and description, the
    // row of an item without variants.
    options.resize(static_cast<std::size_t>(std::max(count, 1)));
    // Sorting puts the chosen variants back in family order, so rank follows the family list
    // rather than the shuffle.
    std::sort(options.begin(), options.end());

    std::vector<VariantFacts> variants;
    for (int option : options) {
        VariantFacts variant;
        if (count > 0) {
            variant.id = family.variants[static_cast<std::size_t>(option)].id;
            variant.description = family.variants[static_cast<std::size_t>(option)].description;
        }
        variant.option = option;
        variant.rank = static_cast<int>(variants.size());
        variant.soldOut = random.chance(0.06) ? 1 : 0;
        // A sold-out variant is never also discontinued.
        variant.discontinued = !variant.soldOut && random.chance(0.03) ? 1 : 0;
        // Sold-out variants have no stock; the others have none on 12%.
        variant.inventory = variant.soldOut || random.chance(0.12) ? 0 : static_cast<double>(random.between(1, 400));
        variant.outstandingSale = random.chance(0.5) ? 0 : static_cast<double>(random.between(1, 40));
        // Only variants that are not discontinued get an incoming purchase, every sold-out one and
        // 25% of the rest; the expected receipt may lie up to 5 days in the past.
        if (!variant.discontinued && (variant.soldOut || random.chance(0.25))) {
            variant.outstandingPurchase = static_cast<double>(random.between(2, 30) * 10);
            variant.expectedReceipt = today_.addDays(random.between(-5, 60));
        }
        variants.push_back(variant);
    }
    return variants;
}

double Generator::unitPrice(const ItemFacts& item, const VariantFacts& variant, const QString& priceGroup) const
{
    // indexOf gives -1 for a null or unknown group.
    const auto group = priceGroups.indexOf(priceGroup);
    switch (item.priceMode) {
    case PriceMode::PriceGroups:
        // Base 20.00 in group "02" gives 17.60; a customer without a price group pays the base
        // price.
        return group < 0 ? item.basePrice : money(item.basePrice * priceGroupFactors[static_cast<std::size_t>(group)]);
    case PriceMode::PerVariant: {
        // Rank 2 gives 20.00 × 1.08 = 21.60; group "03" pays 80% of that, 17.28; every other
        // group, and no group, pays 21.60.
        const double price = money(item.basePrice * (1.0 + 0.04 * variant.rank));
        return priceGroup == priceGroups.last() ? money(price * 0.8) : price;
    }
    case PriceMode::General:
        break;
    }
    // General mode: the base price for every group.
    return item.basePrice;
}

// Minimum quantity and price factor of each scale: always from 1, often with cheaper larger quantities.
std::vector<std::pair<double, double>> Generator::priceScales(const ItemFacts& item, Random& random) const
{
    std::vector<std::pair<double, double>> scales = {{1.0, 1.0}};
    if (random.chance(0.45))
        scales.emplace_back(std::max(item.packSize * 2, 10.0), 0.95);
    if (random.chance(0.25))
        scales.emplace_back(std::max(item.packSize * 10, 50.0), 0.90);
    return scales;
}

void Generator::writeArticles()
{
    for (int index = 0; index < options_.articles; ++index) {
        const ItemFacts item = itemFacts(index);
        // A second stream per article feeds the rows written from it, leaving itemFacts' stream
        // untouched; the four writers below take their draws from it in this order.
        Random random = Random::forKey(options_.seed, ItemRowsStream, static_cast<std::uint64_t>(index));
        writeProductRows(item);
        writePrices(item, random);
        writeAlternatives(item, random);
        writeItemDiscounts(item, random);
    }
}

void Generator::writeProductRows(const ItemFacts& item)
{
    // One row per variant entry, including the single entry of an item without variants, which
    // stores a NULL variant id.
    for (const VariantFacts& variant : item.variants) {
        products_.insert({item.productKey(variant),
                          item.commissionGroup,
                          item.vatGroup,
                          item.vendorItemNo,
                          item.quote,
                          item.itemId,
                          nullable(variant.id),
                          item.description,
                          nullable(variant.description),
                          item.unit,
                          item.packSize,
                          variant.discontinued,
                          variant.soldOut,
                          item.season,
                          item.catalogPosition,
                          vocabulary::ean13(item.barcodeNumber(variant)),
                          item.family->discountGroup,
                          variant.inventory,
                          variant.outstandingSale,
                          variant.outstandingPurchase,
                          nullableDay(variant.expectedReceipt)});
    }
}

void Generator::writePrices(const ItemFacts& item, Random& random)
{
    // Each price row takes the next shared priceKey_, "SP000000001" first; a null sales code or
    // variant id is written as NULL.
    auto addPrice = [&](const QString& salesCode, const QString& variantId, double minimum, double price) {
        prices_.insert({QStringLiteral("SP") + padded(++priceKey_, 9), nullable(salesCode), item.itemId,
                        nullable(variantId), item.unit, minimum, money(price)});
    };
    // Drawn in every mode, so the stream moves on by the same draws whatever the mode; PerVariant
    // then ignores the scales.
    const auto scales = priceScales(item, random);
    switch (item.priceMode) {
    case PriceMode::PriceGroups:
        // One row per group and scale with a NULL variant: two scales give six rows.
        for (qsizetype group = 0; group < priceGroups.size(); ++group) {
            for (const auto& [minimum, factor] : scales)
                addPrice(priceGroups[group], QString(), minimum,
                         unitPrice(item, item.variants.front(), priceGroups[group]) * factor);
        }
        break;
    case PriceMode::General:
        for (const auto& [minimum, factor] : scales)
            addPrice(QString(), QString(), minimum, item.basePrice * factor);
        break;
    case PriceMode::PerVariant:
        // Two rows per variant, both from quantity 1: the price for everyone and the last group's
        // lower price.
        for (const VariantFacts& variant : item.variants) {
            addPrice(QString(), variant.id, 1, unitPrice(item, variant, QString()));
            addPrice(priceGroups.last(), variant.id, 1, unitPrice(item, variant, priceGroups.last()));
        }
        break;
    }
}

// Outdated codes: items renumbered from the old numeric catalogue, and renamed variants.
void Generator::writeAlternatives(const ItemFacts& item, Random& random)
{
    // Item 0 always has an old numeric code, 9000000 plus the index, with one row per variant
    // keeping the variant ids.
    if (item.index == 0 || random.chance(0.015)) {
        const QString oldItemId = QString::number(9'000'000 + item.index);
        for (const VariantFacts& variant : item.variants) {
            const QString oldKey = variant.id.isNull() ? oldItemId : oldItemId + u'/' + variant.id;
            addAlternative(
                {oldItemId, nullable(variant.id), item.itemId, nullable(variant.id), oldKey, item.productKey(variant)});
        }
    }
    // Item 1, when it has variants, always has a renamed variant; the old id is "V" and the
    // two-digit option, so option 3 gives "V03".
    if (item.hasVariants() && (item.index == 1 || random.chance(0.01))) {
        const VariantFacts& variant = random.pick(item.variants);
        const QString oldVariantId = u'V' + padded(variant.option, 2);
        // The company's data carry some old codes in lower case.
        const QString storedItemId = random.chance(0.2) ? item.itemId.toLower() : item.itemId;
        addAlternative({storedItemId, oldVariantId, item.itemId, variant.id, item.itemId + u'/' + oldVariantId,
                        item.productKey(variant)});
    }
}

void Generator::addAlternative(std::initializer_list<QVariant> values)
{
    // A negative alternativeCodes means no cap; rows beyond a cap are dropped without notice.
    if (options_.alternativeCodes < 0 || alternatives_.rows() < options_.alternativeCodes)
        alternatives_.insert(values);
}

// More outdated codes up to the number asked for: items renumbered once more, from a second old
// catalogue, each code standing for one variant.
void Generator::fillAlternatives()
{
    // Does nothing when alternativeCodes is negative or already reached; each pass inserts exactly
    // one row, from a stream keyed by the code.
    for (qint64 code = 0; alternatives_.rows() < options_.alternativeCodes; ++code) {
        Random random = Random::forKey(options_.seed, MoreAlternativesStream, static_cast<std::uint64_t>(code));
        const ItemFacts item = randomItem(random);
        const VariantFacts& variant = random.pick(item.variants);
        const QString oldItemId = QString::number(20'000'000 + code);
        const QString oldKey = variant.id.isNull() ? oldItemId : oldItemId + u'/' + variant.id;
        alternatives_.insert(
            {oldItemId, nullable(variant.id), item.itemId, nullable(variant.id), oldKey, item.productKey(variant)});
    }
}

void Generator::writeItemDiscounts(const ItemFacts& item, Random& random)
{
    // The base rule for this item: type 0 with the item's id and unit from quantity 1; each block
    // below copies and adjusts it. For item 0 the || skips the chance draw.
    DiscountRule rule;
    rule.type = 0;
    rule.code = item.itemId;
    rule.unit = item.unit;
    rule.minimumQuantity = 1;
    // The first items carry one rule of every kind, so that even a tiny demo has them all.
    if (item.index == 0 || random.chance(0.02)) {
        // A running promotion: started 5 to 20 days ago, ending 10 to 60 days ahead, at 10% or
        // 15%.
        DiscountRule promotion = rule;
        promotion.salesType = 2;
        promotion.start = today_.addDays(-random.between(5, 20));
        promotion.end = today_.addDays(random.between(10, 60));
        promotion.percentage = random.chance(0.5) ? 10 : 15;
        addDiscount(promotion);
    }
    // An open-ended clearance of one variant, started a year ago.
    if (item.hasVariants() && (item.index == 1 || random.chance(0.01))) {
        DiscountRule clearance = rule;
        clearance.salesType = 2;
        clearance.variantId = random.pick(item.variants).id;
        clearance.start = today_.addDays(-365);
        clearance.end = openEnd;
        clearance.percentage = 15;
        addDiscount(clearance);
    }
    // Two rules for price group "02": 5% from quantity 1, then 8% from pack × 10 but at least 10,
    // so pack 6 gives 60.
    if (item.index == 0 || random.chance(0.01)) {
        DiscountRule group = rule;
        group.salesType = 6;
        group.salesCode = priceGroups[1];
        group.start = today_.addDays(-400);
        group.end = openEnd;
        group.percentage = 5;
        addDiscount(group);
        group.minimumQuantity = std::max(item.packSize * 10, 10.0);
        group.percentage = 8;
        addDiscount(group);
    }
    // A rule for customer discount group "SCA", running today, with 2% more on top.
    if (item.index == 0 || random.chance(0.006)) {
        DiscountRule group = rule;
        group.salesType = 1;
        group.salesCode = customerDiscountGroups.first();
        group.start = today_.addDays(-200);
        group.end = today_.addDays(165);
        group.percentage = 7;
        group.additionalPercentage = 2;
        addDiscount(group);
    }
    // A promotion that ended 1 to 20 days ago.
    if (item.index == 0 || random.chance(0.006)) {
        DiscountRule expired = rule;
        expired.salesType = 2;
        expired.start = today_.addDays(-60);
        expired.end = today_.addDays(-random.between(1, 20));
        expired.percentage = 20;
        addDiscount(expired);
    }
}

// ---------------------------------------------------------------------------------------------
// Discount rules of groups and customers

void Generator::addDiscount(const DiscountRule& rule)
{
    // A negative discountRules means no cap; the key grows only when a row is written, so keys run
    // without gaps from "SLD00000001".
    if (options_.discountRules >= 0 && discounts_.rows() >= options_.discountRules)
        return;
    discounts_.insert({QStringLiteral("SLD") + padded(++discountKey_, 8), rule.salesType, nullable(rule.salesCode),
                       rule.type, rule.code, nullable(rule.variantId), nullableDay(rule.start), nullableDay(rule.end),
                       nullable(rule.unit), rule.minimumQuantity, rule.percentage, rule.additionalPercentage});
}

// More rules up to the number asked for, of the kinds the company keeps most: rules of one customer,
// of a customer discount group and of a price group for an item or one of its variants, and
// promotions of an item for everybody; most of them valid today.
void Generator::fillDiscountRules()
{
    // Since addDiscount writes whenever the table is below the cap, each pass adds one row; a
    // negative cap skips the loop.
    for (qint64 index = 0; discounts_.rows() < options_.discountRules; ++index) {
        Random random = Random::forKey(options_.seed, MoreDiscountsStream, static_cast<std::uint64_t>(index));
        addDiscount(extraDiscountRule(random));
    }
}

DiscountRule Generator::extraDiscountRule(Random& random) const
{
    const ItemFacts item = randomItem(random);
    DiscountRule rule;
    rule.type = 0;
    rule.code = item.itemId;
    rule.unit = item.unit;
    const double kind = random.unit();
    if (kind < 0.6) {
        rule.salesType = 0;
        // This branch needs at least one customer.
        rule.salesCode = customers_[static_cast<std::size_t>(random.between(0, static_cast<long long>(customers_.size()) - 1))].id;
    } else if (kind < 0.75) {
        rule.salesType = 1;
        rule.salesCode = random.pick(customerDiscountGroups);
    } else if (kind < 0.9) {
        rule.salesType = 6;
        rule.salesCode = random.pick(priceGroups);
    } else {
        rule.salesType = 2;
    }
    // On 30% a rule for an item with variants names one variant.
    if (item.hasVariants() && random.chance(0.3))
        rule.variantId = random.pick(item.variants).id;
    // Open rules run from a year ago with no end; the others started up to 60 days ago and end
    // between 30 days past and 90 days ahead, so some are already over.
    const bool open = random.chance(0.7);
    rule.start = today_.addDays(open ? -365 : -random.between(0, 60));
    rule.end = open ? openEnd : today_.addDays(random.between(-30, 90));
    // On 20% the rule starts from pack × 10, at least 10.
    rule.minimumQuantity = random.chance(0.2) ? std::max(item.packSize * 10, 10.0) : 1;
    rule.percentage = static_cast<double>(random.between(3, 15));
    rule.additionalPercentage = random.chance(0.2) ? static_cast<double>(random.between(2, 3)) : 0.0;
    return rule;
}

void Generator::writeGroupDiscounts()
{
    // One stream for all families, so a family's draws depend on every family before it.
    Random random = Random::forKey(options_.seed, DiscountStream);
    const auto& families = vocabulary::families();
    // Every rule here is of type 1, for the family's discount group.
    for (std::size_t f = 0; f < families.size(); ++f) {
        DiscountRule rule;
        rule.type = 1;
        rule.code = families[f].discountGroup;
        for (qsizetype g = 0; g < customerDiscountGroups.size(); ++g) {
            if (!random.chance(0.7))
                continue;
            DiscountRule group = rule;
            group.salesType = 1;
            group.salesCode = customerDiscountGroups[g];
            group.start = today_.addDays(-730);
            group.end = openEnd;
            // The group's base plus a spread of up to two points: "SCB" gets from 5% to 9%.
            group.percentage = customerDiscountGroupPercentages[static_cast<std::size_t>(g)] +
                               static_cast<double>(random.between(-2, 2));
            group.additionalPercentage = random.chance(0.3) ? 2 : 0;
            addDiscount(group);
        }
        // Each price group gets a flat 3% on 30% of families.
        for (const QString& priceGroup : priceGroups) {
            if (!random.chance(0.3))
                continue;
            DiscountRule group = rule;
            group.salesType = 6;
            group.salesCode = priceGroup;
            group.start = today_.addDays(-365);
            group.end = openEnd;
            group.percentage = 3;
            addDiscount(group);
        }
        // Promotions for every customer: the first family always has one running today.
        DiscountRule promotion = rule;
        promotion.salesType = 2;
        if (f == 0 || random.chance(0.5)) {
            promotion.start = today_.addDays(-random.between(0, 10));
            promotion.end = today_.addDays(random.between(5, 30));
            promotion.percentage = 5;
            addDiscount(promotion);
        }
        // A 12% promotion that ended 1 to 20 days ago.
        if (random.chance(0.5)) {
            promotion.start = today_.addDays(-random.between(60, 90));
            promotion.end = today_.addDays(-random.between(1, 20));
            promotion.percentage = 12;
            addDiscount(promotion);
        }
        // A coming promotion, starting 5 to 20 days ahead and lasting 30 days.
        if (random.chance(0.3)) {
            promotion.start = today_.addDays(random.between(5, 20));
            promotion.end = promotion.start.addDays(30);
            promotion.percentage = 8;
            addDiscount(promotion);
        }
    }
}

void Generator::writeCustomerDiscounts()
{
    const auto& families = vocabulary::families();
    for (std::size_t index = 0; index < customers_.size(); ++index) {
        const Customer& customer = customers_[index];
        // Each customer draws from a key of its own, index + 1, in the discount stream.
        Random random = Random::forKey(options_.seed, DiscountStream, index + 1);
        // Up to four item rules per customer.
        const int itemRules = static_cast<int>(random.between(0, 4));
        for (int i = 0; i < itemRules; ++i) {
            const ItemFacts item = randomItem(random);
            DiscountRule rule;
            rule.salesType = 0;
            rule.salesCode = customer.id;
            rule.type = 0;
            rule.code = item.itemId;
            rule.unit = item.unit;
            if (item.hasVariants() && random.chance(0.3))
                rule.variantId = random.pick(item.variants).id;
            const bool open = random.chance(0.7);
            rule.start = today_.addDays(open ? -365 : -random.between(0, 30));
            rule.end = open ? openEnd : today_.addDays(random.between(15, 90));
            rule.minimumQuantity = 1;
            rule.percentage = static_cast<double>(random.between(3, 12));
            rule.additionalPercentage = random.chance(0.2) ? static_cast<double>(random.between(2, 3)) : 0.0;
            addDiscount(rule);
            // On 30% a quantity step follows: the same rule from pack × 10, at least 10, with
            // three more points, so 8% from quantity 1 becomes 11% from 60 for pack 6.
            if (random.chance(0.3)) {
                rule.minimumQuantity = std::max(item.packSize * 10, 10.0);
                rule.percentage += 3;
                addDiscount(rule);
            }
        }
        // Up to two open-ended family rules, started 30 to 500 days ago.
        const int familyRules = static_cast<int>(random.between(0, 2));
        for (int i = 0; i < familyRules; ++i) {
            DiscountRule rule;
            rule.salesType = 0;
            rule.salesCode = customer.id;
            rule.type = 1;
            rule.code = random.pick(families).discountGroup;
            rule.start = today_.addDays(-random.between(30, 500));
            rule.end = openEnd;
            rule.percentage = static_cast<double>(random.between(5, 15));
            addDiscount(rule);
        }
    }
}

// Prices agreed with single customers, a little below their price group's, for the whole item or
// for one variant.
void Generator::writeCustomerPrices()
{
    for (std::size_t index = 0; index < customers_.size(); ++index) {
        const Customer& customer = customers_[index];
        Random random = Random::forKey(options_.seed, CustomerPriceStream, index);
        // Customer 0 always gets two agreed prices, the others up to three.
        const int count = index == 0 ? 2 : static_cast<int>(random.between(0, 3));
        for (int i = 0; i < count; ++i) {
            const ItemFacts item = randomItem(random);
            const VariantFacts& variant = random.pick(item.variants);
            // 80% of rows are for the whole item, yet the price is still that of the drawn
            // variant.
            const QString variantId = item.hasVariants() && random.chance(0.2) ? variant.id : QString();
            // 93% of the price group's price: 17.60 gives 16.368, stored as 16.37.
            prices_.insert({QStringLiteral("SP") + padded(++priceKey_, 9), customer.id, item.itemId,
                            nullable(variantId), item.unit, 1.0,
                            money(unitPrice(item, variant, customer.priceGroup) * 0.93)});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Agents and customers

void Generator::writeOrderCodes()
{
    // These codes are the values writeOrders uses for an order's type and status.
    orderType_.insert({"1", "Carrello"});
    orderType_.insert({"2", "Confermato"});
    orderStatus_.insert({"1", "Nuovo"});
    orderStatus_.insert({"2", "Bloccato"});
    orderStatus_.insert({"3", "Inviato"});
    orderStatus_.insert({"4", "Acquisito"});
}

void Generator::writeAgents()
{
    Random random = Random::forKey(options_.seed, AgentStream);
    QStringList names;
    for (int i = 0; i < options_.agents; ++i) {
        QString name;
        // Draws again until the name is new; the name is surname then first name.
        do {
            const QString& first =
                random.chance(0.3) ? random.pick(vocabulary::femaleNames()) : random.pick(vocabulary::maleNames());
            name = random.pick(vocabulary::surnames()) + u' ' + first;
        } while (names.contains(name));
        names.append(name);
        // Ids "A01", "A02" and so on; from the hundredth agent on the id grows to "A100".
        agents_.push_back({u'A' + padded(i + 1, 2), name});
        agentTable_.insert({agents_.back().id, name});
    }
}

Customer Generator::makeCustomer(int index, Random& random)
{
    Customer customer;
    // customerDigits_ 5 gives "C00001" for the first customer.
    customer.id = u'C' + padded(index + 1, customerDigits_);
    // Every agent gets customers of its own area; the first customers make sure none is without.
    const auto agentIndex = index < options_.agents ? index : random.between(0, options_.agents - 1);
    customer.agentId = agents_[static_cast<std::size_t>(agentIndex)].id;
    std::vector<const City*> area;
    // An agent's area is the cities whose index, modulo the agent count, equals the agent's index:
    // with three agents, agent 1 has cities 1, 4, 7 and so on.
    for (std::size_t c = 0; c < vocabulary::cities().size(); ++c) {
        if (static_cast<long long>(c) % options_.agents == agentIndex)
            area.push_back(&vocabulary::cities()[c]);
    }
    // An agent without cities in its area gets customers from any city.
    customer.city = area.empty() ? &random.pick(vocabulary::cities()) : random.pick(area);
    customer.street =
        fit(random.pick(vocabulary::streets()) + QStringLiteral(", ") + QString::number(random.between(1, 180)), 30);
    // The customers assigned to agents one by one are never blocked; later ones are on 5%.
    customer.blocked = index >= options_.agents && random.chance(0.05);
    const double group = random.unit();
    // 5% no group, 30% "01", 50% "02", 15% "03".
    customer.priceGroup = group < 0.05   ? QString()
                          : group < 0.35 ? priceGroups[0]
                          : group < 0.85 ? priceGroups[1]
                                         : priceGroups[2];
    customer.discountGroup = random.chance(0.75) ? random.pick(customerDiscountGroups) : QString();
    // 30% get an invoice discount of 2, 3 or 5%.
    customer.invoiceDiscount = random.chance(0.7) ? 0.0 : random.pick(std::array<double, 3>{2, 3, 5});
    customer.turnover = random.uniform(0.4, 2.0);
    const double method = random.unit();
    customer.paymentMethod = method < 0.45   ? "RIBA"
                             : method < 0.70 ? "BONIFICO"
                             : method < 0.85 ? "ASSEGNO"
                             : method < 0.95 ? "RID"
                                             : "CONTANTI";
    const auto& terms = paymentTerms();
    // "CONTANTI" customers get the first term, due at once; everybody else any later term, never
    // the first.
    customer.paymentTerm =
        customer.paymentMethod == "CONTANTI"
            ? &terms.front()
            : &terms[static_cast<std::size_t>(random.between(1, static_cast<long long>(terms.size()) - 1))];
    return customer;
}

void Generator::writeCustomers()
{
    // One stream shared with makeCustomer and drawn customer after customer, so a change in the
    // draws of one customer shifts all that follow.
    Random random = Random::forKey(options_.seed, CustomerStream);
    const QStringList closedDays = {QStringLiteral("Lunedì mattina"), QStringLiteral("Sabato pomeriggio"),
                                    QStringLiteral("Mercoledì pomeriggio"), "Domenica", QString()};
    const QStringList deliveryTimes = {"8:00-12:30", "14:30-18:30", "8:30-12:00 / 15:00-19:00", "Solo mattina",
                                       QString()};
    const QStringList addressKinds = {"Magazzino", "Punto vendita", "Deposito", "Cantiere"};
    for (int index = 0; index < options_.customers; ++index) {
        Customer customer = makeCustomer(index, random);
        const City& city = *customer.city;
        const bool female = random.chance(0.35);
        const QString firstName =
            female ? random.pick(vocabulary::femaleNames()) : random.pick(vocabulary::maleNames());
        const QString surname = random.pick(vocabulary::surnames());
        const QString kind = random.pick(vocabulary::shopKinds());
        QString name2;
        bool individual = false;
        // Six shapes of name; cases 2 and 5 mark a private person, which below decides the fiscal
        // code.
        switch (random.between(0, 5)) {
        case 0:
            customer.name = kind + u' ' + surname + QStringLiteral(" S.r.l.");
            break;
        case 1:
            customer.name = surname + u' ' + kind + QStringLiteral(" S.n.c.");
            name2 = "di " + firstName + u' ' + surname + QStringLiteral(" & C.");
            break;
        case 2:
            customer.name = kind + u' ' + surname;
            name2 = "di " + firstName + u' ' + surname;
            individual = true;
            break;
        case 3:
            customer.name =
                surname + QStringLiteral(" & ") + random.pick(vocabulary::surnames()) + QStringLiteral(" S.a.s.");
            name2 = kind;
            break;
        case 4:
            customer.name = kind + u' ' + city.name + QStringLiteral(" S.p.A.");
            break;
        default:
            customer.name = kind + u' ' + firstName + u' ' + surname;
            individual = true;
            break;
        }
        customer.name = fit(customer.name, 30);
        name2 = name2.isNull() ? QString() : fit(name2, 30);

        QString vatNo;
        QString fiscalCode;
        // The VAT number's shape follows the city's country.
        if (city.country == "SM") {
            vatNo = QStringLiteral("SM") + padded(random.between(1, 99999), 5);
        } else if (city.country == "CH") {
            vatNo = QStringLiteral("CHE-%1.%2.%3")
                        .arg(padded(random.between(100, 999), 3), padded(random.between(0, 999), 3),
                             padded(random.between(0, 999), 3));
        } else {
            vatNo = vocabulary::vatNumber(random);
        }
        // Private persons in "IT" get a fiscal code built from name, sex, birth and the city's
        // code; everybody else repeats the VAT number.
        if (individual && city.country == "IT") {
            const QDate birth =
                today_.addYears(-static_cast<int>(random.between(25, 68))).addDays(-random.between(0, 364));
            fiscalCode = vocabulary::fiscalCode(surname, firstName, female, birth, city.cadastralCode);
        } else {
            fiscalCode = vatNo;
        }
        // The mail domain is made from surname and shop kind, followed by the country code in
        // lower case.
        const QString domain = vocabulary::slug(surname + kind) + u'.' + city.country.toLower();
        const double mail = random.unit();
        // 10% no mail, 30% "amministrazione@", 60% "info@".
        const QString email = mail < 0.1 ? QString() : (mail < 0.4 ? "amministrazione@" : "info@") + domain;
        const QString phone = city.phonePrefix + u' ' + QString::number(random.between(200000, 9999999));
        const QString fax =
            random.chance(0.4) ? QString() : city.phonePrefix + u' ' + QString::number(random.between(200000, 9999999));
        const QString bonusGroup =
            random.chance(0.3) ? QStringLiteral("PREMIO") + QString::number(random.between(1, 2)) : QString();
        const QString contact =
            random.chance(0.6) ? firstName + u' ' + surname
                               : random.pick(vocabulary::femaleNames()) + u' ' + random.pick(vocabulary::surnames());
        // The elements of a braced list are evaluated left to right, so the picks inside it take
        // their draws in a fixed order.
        customerTable_.insert({customer.id,
                               vatNo,
                               fiscalCode,
                               customer.name,
                               nullable(name2),
                               customer.street,
                               city.name,
                               city.postalCode,
                               city.country,
                               phone,
                               nullable(fax),
                               customer.agentId,
                               customer.blocked ? 1 : 0,
                               customer.paymentTerm->id,
                               city.province,
                               nullable(customer.priceGroup),
                               customer.paymentMethod,
                               nullable(bonusGroup),
                               nullable(customer.discountGroup),
                               nullable(email),
                               nullable(random.pick(closedDays)),
                               nullable(random.pick(deliveryTimes)),
                               contact,
                               static_cast<double>(random.between(10, 100) * 500),
                               customer.invoiceDiscount});

        const double spread = random.unit();
        // Customer 0 always has two shipping addresses; the others none on 55%, one on 25%, two on
        // 12%, three or four on 8%.
        const int addressCount = index == 0      ? 2
                                 : spread < 0.55 ? 0
                                 : spread < 0.80 ? 1
                                 : spread < 0.92 ? 2
                                                 : static_cast<int>(random.between(3, 4));
        for (int a = 1; a <= addressCount; ++a) {
            const City& place = random.pick(vocabulary::cities());
            // Ids count from "1" within each customer, since "0" belongs to ownAddress().
            Address address{
                QString::number(a),
                fit(random.chance(0.5) ? random.pick(addressKinds) + u' ' + place.name : customer.name, 30),
                fit(random.pick(vocabulary::streets()) + QStringLiteral(", ") + QString::number(random.between(1, 180)),
                    30),
                place.name,
                place.postalCode,
                place.country};
            shippingAddresses_.insert({address.id, customer.id, address.name, address.street, address.city,
                                       address.postalCode, address.country});
            customer.addresses.push_back(address);
        }
        // Stored after its addresses are added, so later steps see them.
        customers_.push_back(customer);
    }
}

const Customer& Generator::randomOpenCustomer(Random& random) const
{
    // Draws until an unblocked customer comes up; the first customers, one per agent, are never
    // blocked.
    for (;;) {
        const Customer& customer = random.pick(customers_);
        if (!customer.blocked)
            return customer;
    }
}

QString Generator::nextDocumentNo(const QString& prefix, QDate date)
{
    // One counter per series, the prefix plus the year code: series "OV05" gives "OV05-00001",
    // then "OV05-00002". "FV" counters are shared by writeInvoiceStatistics and writeLedger, so
    // ledger numbers continue after the statistics'.
    const QString series = prefix + yearCode(date);
    return series + u'-' + padded(++documentCounters_[series], 5);
}

// ---------------------------------------------------------------------------------------------
// The company's sales orders, invoices and open ledger items

void Generator::writeSalesDocuments()
{
    for (std::size_t index = 0; index < customers_.size(); ++index) {
        const Customer& customer = customers_[index];
        Random random = Random::forKey(options_.seed, SalesDocumentStream, index);
        // The first customer of every agent has a recent order with open lines.
        const bool guaranteed = static_cast<int>(index) < options_.agents;
        // The 0 to 4 draw is scaled by turnover and rounded: 3 × 0.5 gives 1.5, so 2.
        int count = static_cast<int>(std::lround(static_cast<double>(random.between(0, 4)) * customer.turnover));
        // A blocked customer keeps at most one document.
        if (customer.blocked)
            count = std::min(count, 1);
        if (guaranteed) {
            writeSalesDocument(customer, today_.addDays(-random.between(1, 10)), random);
            // With the guaranteed one, these customers have at least two documents.
            count = std::max(count, 1);
        }
        // The remaining documents are dated within the last 180 days.
        for (int d = 0; d < count; ++d)
            writeSalesDocument(customer, today_.addDays(-random.between(0, 180)), random);
    }
}

void Generator::writeSalesDocument(const Customer& customer, QDate orderDate, Random& random)
{
    const QString documentNo = nextDocumentNo(QStringLiteral("OV"), orderDate);
    // For customers with shipping addresses, 30% of documents ship to one of them; the rest store
    // NULL.
    const QString addressId =
        !customer.addresses.empty() && random.chance(0.3) ? random.pick(customer.addresses).id : QString();
    const QDate shipmentDate = orderDate.addDays(random.between(2, 20));
    // The due date uses only the term's first instalment.
    const QDate dueDate = shipmentDate.addDays(customer.paymentTerm->dueDays.front());
    const auto age = orderDate.daysTo(today_);
    const int lineCount = static_cast<int>(random.between(1, 10));
    double lineAmount = 0;
    for (int line = 1; line <= lineCount; ++line) {
        const ItemFacts item = randomItem(random);
        const VariantFacts& variant = random.pick(item.variants);
        // Articles sold in packs take 1 to 10 packs; single units take 1 to 24.
        const double quantity = item.packSize > 1 ? item.packSize * static_cast<double>(random.between(1, 10))
                                                  : static_cast<double>(random.between(1, 24));
        const double share = random.unit();
        double shipped;
        // Documents older than 45 days are fully shipped on 85%, otherwise partly; recent ones
        // ship nothing on 40%, partly on 40% and fully on 20%. The outstanding quantity is the
        // rest.
        if (age > 45)
            shipped = share < 0.85 ? quantity : std::floor(quantity * random.unit());
        else
            shipped = share < 0.4 ? 0 : share < 0.8 ? std::floor(quantity * random.unit()) : quantity;
        const double price = unitPrice(item, variant, customer.priceGroup);
        // Price times quantity is added unrounded; only the header amounts are rounded.
        lineAmount += quantity * price;
        // Line numbers go 10000, 20000 and so on.
        salesLines_.insert({QStringLiteral("SL") + padded(++salesLineKey_, 9), customer.agentId, customer.id,
                            nullable(addressId), documentNo, day(orderDate), line * 10000, item.itemId,
                            nullable(variant.id), item.description, nullable(variant.description), quantity, shipped,
                            quantity - shipped, price, random.chance(0.8) ? "SEDE" : "MAG-SUD"});
    }
    // Line amount 100.00 with a 5% invoice discount gives 95.00, and 115.90 with 22% VAT.
    const double amount = money(lineAmount * (100.0 - customer.invoiceDiscount) / 100.0);
    salesHeaders_.insert({customer.agentId, documentNo, "1", customer.id, nullable(addressId), day(orderDate),
                          day(shipmentDate), day(dueDate), customer.paymentTerm->id, customer.paymentMethod,
                          random.pick(QStringList{"BRT", "GLS", "SDA", "TNT", "DHL", "PROPRIO"}), amount,
                          money(lineAmount), money(amount * 1.22)});
}

void Generator::writeInvoiceStatistics()
{
    const QDate first = today_.addDays(-730);
    for (std::size_t index = 0; index < customers_.size(); ++index) {
        const Customer& customer = customers_[index];
        Random random = Random::forKey(options_.seed, InvoiceStream, index);
        // At most twice the turnover per month, rounded, and never below 1: turnover 1.3 gives 3.
        const int perMonth = std::max(1, static_cast<int>(std::lround(2 * customer.turnover)));
        // Months from the first of the month 730 days ago, up to the month holding today.
        for (QDate month(first.year(), first.month(), 1); month < today_; month = month.addMonths(1)) {
            // Drawn afresh each month: a customer assigned to an agent one by one gets at least
            // one invoice in about half of the months.
            const bool guaranteed = index < static_cast<std::size_t>(options_.agents) && random.chance(0.5);
            const int count = static_cast<int>(random.between(guaranteed ? 1 : 0, perMonth));
            std::vector<QDate> dates;
            for (int i = 0; i < count; ++i) {
                const QDate date = month.addDays(random.between(0, month.daysInMonth() - 1));
                // Days of the first month before the start and days from today on are dropped, so
                // fewer invoices than count may remain.
                if (date >= first && date < today_)
                    dates.push_back(date);
            }
            // Sorted so each customer's numbers rise with the date.
            std::sort(dates.begin(), dates.end());
            for (const QDate& date : dates) {
                const bool creditNote = random.chance(0.03);
                // A credit note is minus 20% of the drawn amount: 500.00 gives -100.00.
                double amount = money(static_cast<double>(random.between(80, 1500)) * customer.turnover);
                if (creditNote)
                    amount = -money(amount * 0.2);
                // Category 1 takes 20 to 60% of the amount, category 2 30 to 80% of the rest,
                // category 3 what remains: 1000 × 0.4 = 400, 600 × 0.5 = 300, leaving 300.
                const double category1 = money(amount * random.uniform(0.2, 0.6));
                const double category2 = money((amount - category1) * random.uniform(0.3, 0.8));
                // Invoices before the customer changed hands carry the former agent.
                const QString agentId = random.chance(0.03) ? random.pick(agents_).id : customer.agentId;
                invoiceStats_.insert({customer.id, agentId, day(date),
                                      nextDocumentNo(creditNote ? QStringLiteral("NC") : QStringLiteral("FV"), date),
                                      amount, category1, category2, money(amount - category1 - category2)});
            }
        }
    }
}

// An open item's status: "I" unpaid (returned), "S" overdue, "A" not due yet.
const char* ledgerStatus(bool overdue, bool unpaid)
{
    if (unpaid)
        return "I";
    return overdue ? "S" : "A";
}

void Generator::writeLedger()
{
    // Ids are counted up from here, so the first entry gets 100001.
    qint64 entryId = 100000;
    for (std::size_t index = 0; index < customers_.size(); ++index) {
        // Not const: this step sets hasOverdueItems, which writeOrders reads.
        Customer& customer = customers_[index];
        Random random = Random::forKey(options_.seed, LedgerStream, index);
        // Every fifth customer, index 0, 5, 10 and so on, gets at least one invoice, posted 60 to
        // 150 days ago, whose first instalment fell due 3 to 40 days ago and is always kept.
        const bool forcedOverdue = index % 5 == 0;
        const int invoices = std::max(forcedOverdue ? 1 : 0, static_cast<int>(random.between(0, 3)));
        for (int invoice = 0; invoice < invoices; ++invoice) {
            const QDate posting =
                today_.addDays(forcedOverdue && invoice == 0 ? -random.between(60, 150) : -random.between(5, 150));
            const QString documentNo = nextDocumentNo(QStringLiteral("FV"), posting);
            const bool creditNote = random.chance(0.03);
            const double total =
                money(static_cast<double>(random.between(100, 3000)) * customer.turnover * (creditNote ? -0.2 : 1.0));
            // A credit note is a single item due on its posting day.
            const std::vector<int> dueDays = creditNote ? std::vector<int>{0} : customer.paymentTerm->dueDays;
            const auto instalments = static_cast<int>(dueDays.size());
            double assigned = 0;
            for (int part = 0; part < instalments; ++part) {
                const bool forced = forcedOverdue && invoice == 0 && part == 0;
                QDate due = posting.addDays(dueDays[static_cast<std::size_t>(part)]);
                if (forced)
                    due = today_.addDays(-random.between(3, 40));
                // Equal parts rounded to cents, the last taking the remainder: 100.00 in three
                // gives 33.33, 33.33 and 34.34 is avoided by taking 100.00 - 66.66 = 33.34.
                const double amount = part + 1 == instalments ? money(total - assigned) : money(total / instalments);
                assigned += amount;
                const bool overdue = due < today_;
                // Most instalments are paid when due, and paid items are no longer open.
                if (overdue && !forced && !customer.blocked && random.chance(0.75))
                    continue;
                // Every overdue item of a blocked customer is unpaid ("I"); other customers'
                // overdue items are so on 12%.
                const bool unpaid = overdue && (customer.blocked || random.chance(0.12));
                // 15% of items that are not credit notes are partly paid, 20 to 80%; the remaining
                // amount is the rest.
                const double paid = !creditNote && random.chance(0.15) ? money(amount * random.uniform(0.2, 0.8)) : 0.0;
                // An overdue item counts only while more than 1.00 of it is open.
                customer.hasOverdueItems = customer.hasOverdueItems || (overdue && amount - paid > 1.0);
                ledger_.insert({++entryId, customer.id, customer.agentId, day(posting), day(due), documentNo, part + 1,
                                customer.paymentMethod, ledgerStatus(overdue, unpaid), money(amount - paid), paid,
                                amount});
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Orders, order lines and requests of the program's users

OrderLine Generator::makeOrderLine(const QString& user, const QString& agentId, const QString& orderId, qint64 lineId,
                                   const Customer& customer, Random& random) const
{
    const ItemFacts item = randomItem(random);
    const VariantFacts& variant = random.pick(item.variants);
    // Whole packs only: pack 6 gives 6 to 36.
    const double quantity = item.packSize * static_cast<double>(random.between(1, 6));
    const double price = unitPrice(item, variant, customer.priceGroup);
    // Two of the five entries are 0, so no discount comes up most often.
    const double discount = random.pick(std::array<double, 5>{0, 0, 5, 10, 15});
    const double discount2 = random.pick(std::array<double, 6>{0, 0, 0, 2, 3, 5});
    // The two discounts apply one after the other: price 10.00, quantity 6, 10% then 5% give 60 ×
    // 0.90 = 54 × 0.95 = 51.30.
    const double total = fourDecimals((100.0 - discount2) * ((100.0 - discount) * (price * quantity) * 0.01) * 0.01);
    const double available = variant.availableQuantity();
    // Nothing available gives "in riassortimento"; available 20 against quantity 24 gives "non
    // disponibile".
    const QString availability = available == 0         ? "in riassortimento"
                                 : quantity > available ? "non disponibile"
                                                        : "disponibile";
    OrderLine line;
    line.total = total;
    // In the order of t_lineitem's columns; the suggested retail price is always 0.
    line.values = {lineId,
                   agentId,
                   user,
                   orderId,
                   item.itemId,
                   nullable(variant.id),
                   item.description,
                   nullable(variant.description),
                   quantity,
                   item.unit,
                   item.packSize,
                   availability,
                   available,
                   price,
                   discount,
                   discount2,
                   total,
                   0.0,
                   vocabulary::ean13(item.barcodeNumber(variant)),
                   variant.inventory,
                   variant.outstandingSale,
                   variant.outstandingPurchase,
                   nullableDay(variant.expectedReceipt),
                   variant.discontinued,
                   variant.soldOut,
                   item.season,
                   item.catalogPosition};
    return line;
}

void Generator::writeOrders()
{
    // Orders in every state: carts, confirmed, suspended, sent, taken over, and confirmed orders
    // that no step has marked yet (one of them already taken over by the company).
    const std::vector<OrderPlan> plans = {
        {mainUser, "1", "1", 0, 2, false, -1},       {mainUser, "1", "1", 0, 6, false, 0},
        {mainUser, "1", "2", 3, 12, false, -1},      {mainUser, "2", "1", 0, 3, false, -1},
        {mainUser, "2", "1", 1, 5, false, -1},       {mainUser, "2", "2", 4, 15, false, -1},
        {mainUser, "2", "3", 5, 25, false, -1},      {mainUser, "2", "3", 8, 30, false, -1},
        {mainUser, "2", "3", 10, 40, false, -1},     {mainUser, "2", "4", 30, 120, true, -1},
        {mainUser, "2", "4", 40, 150, true, -1},     {mainUser, "2", "4", 60, 200, true, -1},
        {mainUser, "2", "4", 90, 300, true, -1},     {mainUser, "2", QString(), 1, 4, true, -1},
        {mainUser, "2", QString(), 1, 4, false, -1}, {otherUser, "1", "1", 0, 3, false, -1},
        {otherUser, "2", "1", 1, 4, false, -1},      {otherUser, "2", "3", 5, 20, false, -1},
        {otherUser, "2", "4", 30, 90, true, -1},
    };
    // The two null entries make "no comment" the likeliest pick.
    const QStringList comments = {QString(),
                                  QString(),
                                  QStringLiteral("Consegna urgente entro venerdì"),
                                  "Merce da ritirare in sede",
                                  "Telefonare prima della consegna",
                                  "Consegnare al magazzino sul retro"};
    Random random = Random::forKey(options_.seed, OrderStream);
    struct Placed {
        const OrderPlan* plan;
        QDateTime created;
    };
    std::vector<Placed> placed;
    for (const OrderPlan& plan : plans) {
        // A day in the plan's range and a time from 8:00 to 18:00.
        const QDate date = today_.addDays(-random.between(plan.newestDaysAgo, plan.oldestDaysAgo));
        placed.push_back(
            {&plan, QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(random.between(8 * 3600, 18 * 3600))))});
    }
    // Order and line numbers follow the creation time, as the counters handed them out.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.created < b.created; });
    for (const Placed& order : placed) {
        const OrderPlan& plan = *order.plan;
        // A user's first use value-initialises the three numbers to zero.
        auto& numbers = lastNumbers_[plan.user];
        // Year code, user and the counter modulo 10000 in four digits: the 12th order ends "0012",
        // the 10000th "0000".
        const QString orderId = yearCode(order.created.date()) + plan.user + padded(++numbers[0] % 10000, 4);
        const Customer& customer = randomOpenCustomer(random);
        const Address address =
            !customer.addresses.empty() && random.chance(0.3) ? random.pick(customer.addresses) : customer.ownAddress();
        // Plans with 0 lines give orders without lines; -1 gives 1 to 12.
        const int lineCount = plan.lineCount >= 0 ? plan.lineCount : static_cast<int>(random.between(1, 12));
        QVariant subtotal;
        double sum = 0;
        for (int i = 0; i < lineCount; ++i) {
            // Line ids continue per user across all of that user's orders.
            const OrderLine line = makeOrderLine(plan.user, customer.agentId, orderId, ++numbers[1], customer, random);
            lineItems_.insert(line.values);
            sum += line.total;
        }
        // The totals of an order without lines are NULL, as the database's sum over no lines.
        QVariant discountTotal;
        QVariant total;
        if (lineCount > 0) {
            subtotal = fourDecimals(sum);
            discountTotal = fourDecimals(sum * customer.invoiceDiscount / 100.0);
            // Sum 200 with a 5% invoice discount gives a discount total of 10 and a total of 190.
            total = fourDecimals(sum - sum * customer.invoiceDiscount / 100.0);
        }
        const bool confirmed = plan.type == "2";
        // Only confirmed orders, type "2", of customers with open overdue items carry the payment
        // comment.
        const QString paymentComment =
            confirmed && customer.hasOverdueItems
                ? QStringLiteral("Il cliente salda le partite scadute con bonifico entro fine mese.")
                : QString();
        orders_.insert({plan.user,
                        customer.agentId,
                        orderId,
                        plan.type,
                        nullable(plan.status),
                        customer.id,
                        address.id,
                        address.name,
                        address.street,
                        address.city,
                        address.postalCode,
                        address.country,
                        nullable(random.pick(comments)),
                        nullable(paymentComment),
                        subtotal,
                        customer.invoiceDiscount,
                        discountTotal,
                        total,
                        softwareVersion,
                        order.created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        // Only plans marked exported get a t_order_export row.
        if (plan.exported)
            orderExport_.insert({plan.user, orderId});
    }
}

void Generator::writeProductRequests()
{
    Random random = Random::forKey(options_.seed, RequestStream);
    struct Request {
        QString user;
        QString agentId;
        QString itemId;
        QString variantId;
        double quantity;
        QDateTime requested;
    };
    std::vector<Request> requests;
    // Eight requests for the main user, three for the other.
    for (const auto& [user, count] : {std::pair{mainUser, 8}, std::pair{otherUser, 3}}) {
        for (int i = 0; i < count; ++i) {
            // Agents report the articles they could not sell: mostly sold-out variants.
            ItemFacts item = randomItem(random);
            // Up to 200 redraws looking for an item with a sold-out variant; after that the last
            // drawn item is used as it is.
            for (int attempt = 0; attempt < 200; ++attempt) {
                const bool wanted =
                    item.hasVariants() && std::any_of(item.variants.begin(), item.variants.end(),
                                                      [](const VariantFacts& v) { return v.soldOut == 1; });
                if (wanted)
                    break;
                item = randomItem(random);
            }
            // Without a sold-out variant the first variant is taken, whose id is null for an item
            // without variants.
            auto variant = std::find_if(item.variants.begin(), item.variants.end(),
                                        [](const VariantFacts& v) { return v.soldOut == 1; });
            if (variant == item.variants.end())
                variant = item.variants.begin();
            const QDate date = today_.addDays(-random.between(0, 60));
            requests.push_back(
                {user, random.pick(agents_).id, item.itemId, variant->id,
                 item.packSize * static_cast<double>(random.between(1, 5)),
                 QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(random.between(8 * 3600, 19 * 3600))))});
        }
    }
    // An article that the company has since removed from the catalogue.
    const ArticleFamily& family = vocabulary::families().front();
    // Article numbers end at the article count, so articles + 17 matches no product.
    requests.push_back({mainUser, agents_.front().id, family.prefix + padded(options_.articles + 17, itemDigits_),
                        family.variants.front().id, 10, QDateTime(today_.addDays(-45), QTime(10, 30))});
    // Sorted by time before numbering, so each user's request numbers follow the request time.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const Request& a, const Request& b) { return a.requested < b.requested; });
    for (const Request& request : requests) {
        auto& numbers = lastNumbers_[request.user];
        requests_.insert({request.user, ++numbers[2], request.agentId, request.itemId, nullable(request.variantId),
                          request.quantity, request.requested.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    }
}

void Generator::writeSequences()
{
    // One set of three rows per user that received a number, in the map's order of user ids.
    for (const auto& [user, numbers] : lastNumbers_) {
        sequences_.insert({"T_ORDER", user, numbers[0], 1});
        sequences_.insert({"T_LINEITEM", user, numbers[1], 1});
        sequences_.insert({"T_PRODUCT_REQUEST", user, numbers[2], 1});
    }
}

} // namespace

void generateDemoData(DemoDatabase& database, const DemoOptions& options)
{
    // The rows go into the database's open transaction; committing them is left to
    // DemoDatabase::finish().
    Generator(database, options).run();
}
