// Benchmarks of an order line's pricing on a database with 500,000 discount rules: the discount rule
// query and the load of the price scales as the program runs them (its query class, its caches), each
// beside the same statement run through SQLite's C API on the same database in the same run.
//
// The database is made once per run, in a temporary folder that also holds the run's own settings and
// odbc.ini: the schema script, then rules and price scales from a seeded generator.

#include "BenchSupport.h"
#include "DataSet.h"
#include "Dataobjects.h"
#include "FakeMainServices.h"
#include "OrderPricing.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int itemCount = 50000;
constexpr int variantsPerItem = 20;
constexpr int customerCount = 2000;
constexpr int customerDiscountGroups = 20;
constexpr int priceGroups = 10;
constexpr int itemDiscountGroups = 200;
constexpr int discountRuleCount = 500000;
constexpr int customerPriceCount = 150000;
constexpr int sampleCount = 1000;

// Codes of the generated data.
std::string code(const char* prefix, int number, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%0*d", prefix, width, number);
    return text;
}
std::string itemCode(int item) { return code("ART", item, 6); }
std::string variantCode(int variant) { return code("V", variant, 2); }
std::string customerCode(int customer) { return code("C", customer, 5); }
std::string customerDiscountGroup(int customer) { return code("CDG", customer % customerDiscountGroups, 2); }
std::string priceGroup(int customer) { return code("PG", customer % priceGroups, 2); }
std::string itemDiscountGroup(int item) { return code("IDG", item % itemDiscountGroups, 3); }

// A connection of SQLite's C API, with the page cache the program's connection sets.
class RawDatabase {
public:
    explicit RawDatabase(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        exec("pragma cache_size = -65536");
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return statement_; }
    void bindText(const char* name, const std::string& value)
    {
        sqlite3_bind_text(statement_, sqlite3_bind_parameter_index(statement_, name), value.c_str(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void bindNull(int index) { sqlite3_bind_null(statement_, index); }
    void bindNull(const char* name) { bindNull(sqlite3_bind_parameter_index(statement_, name)); }
    bool step()
    {
        const int result = sqlite3_step(statement_);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
        return result == SQLITE_ROW;
    }
    void reset()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// The seeded rules and price scales.
class Generator {
public:
    explicit Generator(sqlite3* db)
        : db_(db)
    {
    }

    void discountRules()
    {
        Statement insert(db_, "insert into t_sales_line_discount (A_ZELTO_SALES_LINE_DISCOUNT_ID, A_SALES_TYPE, "
                              "A_SALES_CODE, A_TYPE, A_CODE, A_VARIANT_ID, A_START_DATE, A_END_DATE, "
                              "A_MINIMUM_QUANTITY, A_DISCOUNT_PERC, A_ADDITIONAL_DISC_PERC) values "
                              "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        const int minimums[] = {1, 1, 1, 5, 10, 24, 50, 100};
        for (int rule = 1; rule <= discountRuleCount; ++rule) {
            const int salesType = pick({0, 0, 1, 6, 2});
            const int customer = below(customerCount);
            const std::string salesCode = salesType == 0   ? customerCode(customer)
                                          : salesType == 1 ? customerDiscountGroup(customer)
                                          : salesType == 6 ? priceGroup(customer)
                                                           : std::string();
            const bool forItemGroup = below(100) < 15;
            const int item = below(itemCount);
            const QDate start = QDate(2020, 1, 1).addDays(below(3000));
            const bool noEnd = below(100) < 30;
            const QDate end = noEnd ? QDate(1753, 1, 1) : start.addDays(365 + below(2000));
            text(insert, 1, std::to_string(rule));
            sqlite3_bind_int(insert.get(), 2, salesType);
            text(insert, 3, salesCode);
            sqlite3_bind_int(insert.get(), 4, forItemGroup ? 1 : 0);
            text(insert, 5, forItemGroup ? itemDiscountGroup(item) : itemCode(item));
            if (!forItemGroup && below(2) == 0)
                text(insert, 6, variantCode(below(variantsPerItem)));
            else
                insert.bindNull(6);
            text(insert, 7, start.toString(Qt::ISODate).toStdString());
            text(insert, 8, end.toString(Qt::ISODate).toStdString());
            sqlite3_bind_int(insert.get(), 9, minimums[below(8)]);
            sqlite3_bind_int(insert.get(), 10, 1 + below(30));
            sqlite3_bind_int(insert.get(), 11, below(6));
            insert.step();
            insert.reset();
        }
    }

    // Every item has a general price and two price-group prices; some customers have their own.
    void priceScales()
    {
        Statement insert(db_, "insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, "
                              "A_VARIANT_ID, A_MIN_QUANTITY, A_UNIT_PRICE) values (?1, ?2, ?3, ?4, ?5, ?6)");
        int id = 0;
        auto add = [&](const std::string& salesCode, int item, double minimum, double price) {
            text(insert, 1, std::to_string(++id));
            if (salesCode.empty())
                insert.bindNull(2);
            else
                text(insert, 2, salesCode);
            text(insert, 3, itemCode(item));
            if (below(4) == 0)
                text(insert, 4, variantCode(below(variantsPerItem)));
            else
                insert.bindNull(4);
            sqlite3_bind_double(insert.get(), 5, minimum);
            sqlite3_bind_double(insert.get(), 6, price);
            insert.step();
            insert.reset();
        };
        for (int item = 0; item < itemCount; ++item) {
            const double price = 1 + below(20000) / 100.0;
            add({}, item, 1, price);
            add(code("PG", below(priceGroups), 2), item, 1, price * 0.95);
            add(code("PG", below(priceGroups), 2), item, 10, price * 0.9);
        }
        for (int row = 0; row < customerPriceCount; ++row)
            add(customerCode(below(customerCount)), below(itemCount), pick({1, 6, 12, 24}), 1 + below(20000) / 100.0);
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

private:
    int pick(std::initializer_list<int> choices) { return choices.begin()[below(static_cast<int>(choices.size()))]; }

    static void text(Statement& statement, int index, const std::string& value)
    {
        sqlite3_bind_text(statement.get(), index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }

    sqlite3* db_;
    std::mt19937 random_{1};
};

// One order line to price, in the program's texts and in UTF-8 for the C API.
struct Line {
    QString item;
    QString variant;
    QString itemGroup;
    CustomerObject customer;
    double quantity;
    std::string rawItem;
    std::string rawVariant;
    std::string rawItemGroup;
    std::string rawCustomer;
    std::string rawDiscountGroup;
    std::string rawPriceGroup;
};

// A random line; its item in the item discount group given, or in its own when none is given.
Line makeLine(Generator& generator, const std::string& itemGroup = {})
{
    const int item = generator.below(itemCount);
    const int customer = generator.below(customerCount);
    Line line;
    line.rawItem = itemCode(item);
    line.rawVariant = variantCode(generator.below(variantsPerItem));
    line.rawItemGroup = itemGroup.empty() ? itemDiscountGroup(item) : itemGroup;
    line.rawCustomer = customerCode(customer);
    line.rawDiscountGroup = customerDiscountGroup(customer);
    line.rawPriceGroup = priceGroup(customer);
    line.item = QString::fromStdString(line.rawItem);
    line.variant = QString::fromStdString(line.rawVariant);
    line.itemGroup = QString::fromStdString(line.rawItemGroup);
    line.customer.setCustomerId(QString::fromStdString(line.rawCustomer));
    line.customer.setCustomerDiscountGroup(QString::fromStdString(line.rawDiscountGroup));
    line.customer.setCustomerPriceGroupId(QString::fromStdString(line.rawPriceGroup));
    line.quantity = 6;
    return line;
}

// The rows of the line's rule query, every rule that applies to it in the ranking.
int ruleRows(MainServices& services, const Line& line, const QString& variant)
{
    Query rules(&services.connection());
    rules.setSql(buildDiscountQuery(services, variant, line.quantity));
    bindDiscountParameters(rules, line.item, variant, line.itemGroup, line.customer, line.quantity);
    rules.open();
    return rules.recordCount();
}

// The sample lines: random items, customers and variants, whose rules match about 25 rows a line (the
// rules of the large item discount groups for every customer and for the customer's groups).
std::vector<Line> makeLines(Generator& generator)
{
    std::vector<Line> lines;
    for (int i = 0; i < sampleCount; ++i)
        lines.push_back(makeLine(generator));
    return lines;
}

// Lines as the demo data gives them: one or two rules apply at the line's quantity. Their items are of
// an item discount group without rules, so that only the item's own rules can match, and of those lines
// only the ones that one or two rules match with their variant are kept.
std::vector<Line> makeFewRuleLines(Generator& generator, MainServices& services)
{
    std::vector<Line> lines;
    for (int tried = 0; lines.size() < sampleCount; ++tried) {
        if (tried == 100 * sampleCount)
            throw std::runtime_error("too few lines with one or two rules");
        Line line = makeLine(generator, "IDGNONE");
        const int rows = ruleRows(services, line, line.variant);
        if (rows >= 1 && rows <= 2)
            lines.push_back(std::move(line));
    }
    return lines;
}

// Which sample lines are priced: those of about 25 rule rows, or the demo-like ones of one or two.
enum class Rules { Many, Few };

// The database, the main window's services on it, a raw connection to the same file and the lines.
class Environment {
public:
    Environment()
        : file_(folder_.createDatabase(QStringLiteral("pricing.db")))
    {
        {
            RawDatabase writer(file_);
            writer.exec("begin");
            Generator generator(writer.handle());
            generator.discountRules();
            generator.priceScales();
            writer.exec("commit");
            writer.exec("analyze");
            lines_ = makeLines(generator);
            services_ = std::make_unique<FakeMainServices>(file_, QStringLiteral("A1"), QStringLiteral("MARIO"));
            fewRuleLines_ = makeFewRuleLines(generator, *services_);
        }
        raw_ = std::make_unique<RawDatabase>(file_);
    }

    MainServices& services() { return *services_; }
    sqlite3* raw() const { return raw_->handle(); }
    const std::vector<Line>& lines(Rules rules) const { return rules == Rules::Few ? fewRuleLines_ : lines_; }

private:
    TestFixture folder_;
    QString file_;
    std::vector<Line> lines_;
    std::vector<Line> fewRuleLines_;
    std::unique_ptr<FakeMainServices> services_;
    std::unique_ptr<RawDatabase> raw_;
};

Environment* environment = nullptr;

// The sample lines in turn, from the first again after the last.
class LineCycle {
public:
    explicit LineCycle(Rules rules)
        : lines_(environment->lines(rules))
    {
    }
    const Line& next() { return lines_[i_++ % lines_.size()]; }

private:
    const std::vector<Line>& lines_;
    std::size_t i_ = 0;
};

QString variantOf(const Line& line, bool withVariant)
{
    return withVariant ? line.variant : QString();
}

// Binds a rule query parameter by the family of its name, as the program does.
void bindRuleParameter(Statement& statement, int index, const Line& line, bool withVariant)
{
    const std::string name = sqlite3_bind_parameter_name(statement.get(), index) + 1;
    const std::string family = name.substr(0, name.find_first_of("0123456789"));
    const std::string* value = family == "IID"    ? &line.rawItem
                               : family == "VID"  ? &line.rawVariant
                               : family == "UID"  ? &line.rawCustomer
                               : family == "UGID" ? &line.rawDiscountGroup
                               : family == "PGID" ? &line.rawPriceGroup
                               : family == "DGID" ? &line.rawItemGroup
                                                  : nullptr;
    if (family == "QTY")
        sqlite3_bind_double(statement.get(), index, line.quantity);
    else if (value && (family != "VID" || withVariant))
        sqlite3_bind_text(statement.get(), index, value->c_str(), static_cast<int>(value->size()), SQLITE_STATIC);
    else
        statement.bindNull(index);
}

// Runs load on the sample lines in turn, with a new order window's pricing for every round of them, made
// outside the timing: the caches of one order, not of the whole run, are what the loads append to.
template <typename Load>
void loadPerOrder(benchmark::State& state, Rules rules, Load load)
{
    const bool withVariant = state.range(0) != 0;
    std::unique_ptr<OrderPricing> pricing;
    LineCycle lines(rules);
    std::size_t i = 0;
    for (auto _ : state) {
        if (i++ % sampleCount == 0) {
            state.PauseTiming();
            pricing = std::make_unique<OrderPricing>(environment->services());
            state.ResumeTiming();
        }
        load(*pricing, lines.next(), withVariant);
    }
}

// The program's discount load: rule query text, parameters, the query class, the caches.
void BM_DiscountRulesProgram(benchmark::State& state, Rules rules)
{
    loadPerOrder(state, rules, [](OrderPricing& pricing, const Line& line, bool withVariant) {
        pricing.loadDiscounts(line.item, variantOf(line, withVariant), line.itemGroup, line.customer, line.quantity);
    });
}

// The same statement through the C API, prepared once as the program keeps its statement: reset,
// bound, its first row read.
void BM_DiscountRulesRaw(benchmark::State& state, Rules rules)
{
    const bool withVariant = state.range(0) != 0;
    const std::string sql =
        buildDiscountQuery(environment->services(), withVariant ? QStringLiteral("V") : QString(), 6).toStdString();
    Statement query(environment->raw(), sql);
    LineCycle lines(rules);
    double discounts = 0;
    for (auto _ : state) {
        const Line& line = lines.next();
        query.reset();
        for (int index = 1; index <= sqlite3_bind_parameter_count(query.get()); ++index)
            bindRuleParameter(query, index, line, withVariant);
        if (query.step())
            discounts += sqlite3_column_double(query.get(), 1) + sqlite3_column_double(query.get(), 2);
    }
    benchmark::DoNotOptimize(discounts);
}

// The program's load of an article's price scales into the price cache.
void BM_PriceScalesProgram(benchmark::State& state, Rules rules)
{
    loadPerOrder(state, rules, [](OrderPricing& pricing, const Line& line, bool withVariant) {
        pricing.loadPriceScales(line.item, variantOf(line, withVariant), line.customer);
    });
}

// The price scale statement the program ran last.
std::string priceScalesSql(bool withVariant)
{
    OrderPricing pricing(environment->services());
    const Line& line = environment->lines(Rules::Many).front();
    pricing.loadPriceScales(line.item, variantOf(line, withVariant), line.customer);
    return pricing.LoadPriceADOQuery.sql().toStdString();
}

// The same statement through the C API, prepared once as the program keeps its statement: every
// row read, code, minimum quantity and price.
void BM_PriceScalesRaw(benchmark::State& state, Rules rules)
{
    const bool withVariant = state.range(0) != 0;
    const std::string sql = priceScalesSql(withVariant);
    Statement query(environment->raw(), sql);
    LineCycle lines(rules);
    double prices = 0;
    for (auto _ : state) {
        const Line& line = lines.next();
        query.reset();
        query.bindText(":SC1", line.rawCustomer);
        query.bindText(":SC2", line.rawPriceGroup);
        query.bindText(":IID", line.rawItem);
        if (withVariant)
            query.bindText(":VID", line.rawVariant);
        const int columns = sqlite3_column_count(query.get());
        int code = 0, minimum = 0, price = 0;
        for (int column = 0; column < columns; ++column) {
            const std::string name = sqlite3_column_name(query.get(), column);
            code = name == "A_SALES_CODE" ? column : code;
            minimum = name == "A_MIN_QUANTITY" ? column : minimum;
            price = name == "A_UNIT_PRICE" ? column : price;
        }
        while (query.step()) {
            benchmark::DoNotOptimize(sqlite3_column_text(query.get(), code));
            prices += sqlite3_column_double(query.get(), minimum) + sqlite3_column_double(query.get(), price);
        }
    }
    benchmark::DoNotOptimize(prices);
}

// How many rule rows and price rows the sample lines' queries return, on average.
void reportRowsPerQuery()
{
    MainServices& services = environment->services();
    for (const auto& [rules, what] : {std::pair(Rules::Many, "sample lines"), std::pair(Rules::Few, "demo-like lines")}) {
        Query prices(&services.connection());
        OrderPricing pricing(services);
        double ruleRowsWith = 0;
        double ruleRowsWithout = 0;
        double priceRows = 0;
        const std::vector<Line>& lines = environment->lines(rules);
        for (const Line& line : lines) {
            ruleRowsWith += ruleRows(services, line, line.variant);
            ruleRowsWithout += ruleRows(services, line, QString());
            pricing.loadPriceScales(line.item, line.variant, line.customer);
            prices.setSql(pricing.LoadPriceADOQuery.sql());
            for (const QString& name : prices.parameterNames())
                prices.setParam(name, pricing.LoadPriceADOQuery.param(name));
            prices.open();
            priceRows += prices.recordCount();
        }
        const double count = static_cast<double>(lines.size());
        std::printf("%d discount rules; %s: %.1f rule rows with variant, %.1f without, %.1f price rows\n",
                    discountRuleCount, what, ruleRowsWith / count, ruleRowsWithout / count, priceRows / count);
    }
}

void registerBenchmarks()
{
    using Benchmark = void (*)(benchmark::State&, Rules);
    const std::tuple<const char*, Benchmark, Rules> benchmarks[] = {
        {"BM_DiscountRules/program", BM_DiscountRulesProgram, Rules::Many},
        {"BM_DiscountRules/raw", BM_DiscountRulesRaw, Rules::Many},
        {"BM_DiscountRulesFew/program", BM_DiscountRulesProgram, Rules::Few},
        {"BM_DiscountRulesFew/raw", BM_DiscountRulesRaw, Rules::Few},
        {"BM_PriceScales/program", BM_PriceScalesProgram, Rules::Many},
        {"BM_PriceScales/raw", BM_PriceScalesRaw, Rules::Many},
    };
    for (const auto& [name, function, rules] : benchmarks) {
        benchmark::RegisterBenchmark(name, function, rules)
            ->ArgName("variant")
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QA_SOURCE_DIR", QA_SOURCE_DIR);
    return benchmarkMain(argc, argv, "bench_pricing", [] {
        Environment shared;
        environment = &shared;
        reportRowsPerQuery();
        registerBenchmarks();
        runRegistered();
        environment = nullptr;
    });
}
