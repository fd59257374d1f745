// Benchmarks of the data layer on a large catalogue, each path measured twice in the same run: through
// the program, and as the same SQL run straight through SQLite's C API on the same database, building
// the same result (the articles of an item, the map of alternative codes). The reporter prints the
// medians side by side with their ratio; the peak memory of loading the alternative codes is measured
// in child processes of its own, one for the program and one for the raw read. The price scales and
// discount rules are measured by bench_pricing.

#include "AlternativeCode.h"
#include "Application.h"
#include "Article.h"
#include "BenchSupport.h"
#include "Connection.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "Main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

// The size of the catalogue; the environment may ask for a smaller one (ARTICLES, CODES).
int sizeFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

const char* const peakOption = "--peak-of-codes=";
const char* const databaseVariable = "QA_BENCH_DATABASE";

// Lookups of one repetition: each looks up an item not read before.
constexpr int lookupsPerRepetition = 2000;

struct Item {
    QString itemId;
    QString variantId;
};

// The date-time of a date column as the program reads it: NULL is the zero date.
QDateTime rawDateTime(sqlite3_stmt* statement, int column)
{
    const QString text = rawText(statement, column).trimmed();
    return text.isEmpty() ? zeroDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

// Lookups of items not yet read: the program's through its cache, the raw ones from their own start.
int programItems = 0;
int rawItems = 0;

class Environment {
public:
    Environment()
        : database_(makeDemoDatabase(
              folder_, QStringLiteral("articles.db"),
              {QStringLiteral("--articles"), QString::number(sizeFromEnvironment("ARTICLES", 205000)),
               QStringLiteral("--customers"), QStringLiteral("2000"), QStringLiteral("--agents"), QStringLiteral("8"),
               QStringLiteral("--alternative-codes"), QString::number(sizeFromEnvironment("CODES", 200000)),
               QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--today"), QStringLiteral("2026-01-15")}))
        , raw_(database_)
    {
        form_.readRegistry();
        openSqlite(form_.connection(), database_);
        readItems();
        form_.loadAlternativeCodes();
        // The raw lookup takes the statement of the program's, which is prepared by its first use.
        form_.findArticle(nextUnreadItem(programItems).itemId, QString());
    }

    const QString& database() const { return database_; }
    TMainForm& form() { return form_; }
    const RawDatabase& raw() const { return raw_; }

    // The next item whose articles nobody read yet, for the program's and for the raw lookups alike.
    const Item& nextUnreadItem(int& next) const { return items_[static_cast<std::size_t>(next++) % items_.size()]; }

private:
    void readItems()
    {
        RawStatement items(raw_, QStringLiteral("select a_item_id, max(coalesce(a_variant_id, '')) from t_product "
                                                "group by a_item_id"));
        while (items.step())
            items_.push_back({rawText(items.handle(), 0), rawText(items.handle(), 1)});
        std::shuffle(items_.begin(), items_.end(), std::mt19937(1));
    }

    PrivateFolder folder_;
    QString database_;
    TMainForm form_;
    RawDatabase raw_;
    std::vector<Item> items_;
};

Environment* environment = nullptr;

void BM_FindArticleProgram(benchmark::State& state)
{
    TMainForm& form = environment->form();
    for (auto _ : state) {
        const Item& item = environment->nextUnreadItem(programItems);
        benchmark::DoNotOptimize(form.findArticle(item.itemId, item.variantId));
    }
}

// The columns of the article query, found once.
struct ArticleColumns {
    explicit ArticleColumns(const RawStatement& statement)
        : itemId(statement.column("A_ITEM_ID")), variantId(statement.column("A_VARIANT_ID")),
          description(statement.column("A_DESCRIPTION")), description2(statement.column("A_DESCRIPTION2")),
          unit(statement.column("A_BASE_UNIT_OF_MEASURE")), pack(statement.column("A_SALES_QTY_PER_CONFECTION")),
          barcode(statement.column("A_INTERNAL_BARCODE")), discountGroup(statement.column("A_ITEM_DISCOUNT_GROUP_ID")),
          discontinued(statement.column("A_DISCONTINUED")), soldOut(statement.column("A_SOLD_OUT")),
          season(statement.column("A_SEASON")), catalogPosition(statement.column("A_CATALOG_POSITION")),
          inventory(statement.column("A_INVENTORY")), sale(statement.column("A_OUTSTANDING_QTY_SALE")),
          purchase(statement.column("A_OUTSTANDING_QTY_PURCHASE")), receipt(statement.column("A_EXPECTED_RECEIPT_DATE"))
    {
    }
    int itemId, variantId, description, description2, unit, pack, barcode, discountGroup, discontinued, soldOut,
        season, catalogPosition, inventory, sale, purchase, receipt;
};

Article rawArticle(sqlite3_stmt* row, const ArticleColumns& column)
{
    Article article;
    article.setItemId(rawText(row, column.itemId));
    article.setVariantId(rawText(row, column.variantId));
    article.setDescription(rawText(row, column.description));
    article.setDescription2(rawText(row, column.description2));
    article.setBaseUnitOfMeasure(rawText(row, column.unit));
    article.setSalesQtyPerConfection(sqlite3_column_double(row, column.pack));
    const double inventory = sqlite3_column_double(row, column.inventory);
    const double purchase = sqlite3_column_double(row, column.purchase);
    const double sale = sqlite3_column_double(row, column.sale);
    article.setAvailableQuantity(inventory + purchase - sale);
    article.setInternalBarcode(rawText(row, column.barcode));
    article.setItemDiscountGroupId(rawText(row, column.discountGroup));
    article.setSuggestedRetailPrice(0.0);
    article.setDiscontinued(sqlite3_column_int(row, column.discontinued));
    article.setSoldOut(sqlite3_column_int(row, column.soldOut));
    article.setSeason(rawText(row, column.season));
    article.setCatalogPosition(rawText(row, column.catalogPosition));
    article.setInventory(inventory);
    article.setOutstandingQtySale(sale);
    article.setOutstandingQtyPurchase(purchase);
    article.setExpectedReceiptDate(rawDateTime(row, column.receipt));
    return article;
}

// The same statement as the program's article lookup, its rows made into the same articles and kept
// the same way, and the variant looked up among them.
void BM_FindArticleRaw(benchmark::State& state)
{
    RawStatement statement(environment->raw(),
                           preparedSqlContaining(environment->form().connection(), QStringLiteral("from t_product")));
    const ArticleColumns columns(statement);
    std::deque<Article> store;
    std::multimap<QString, Article*> cache;
    for (auto _ : state) {
        const Item& item = environment->nextUnreadItem(rawItems);
        statement.reset();
        statement.bindText(1, item.itemId);
        while (statement.step()) {
            Article& article = store.emplace_back(rawArticle(statement.handle(), columns));
            cache.emplace(articleKey(article.getItemId()), &article);
        }
        const auto [first, last] = cache.equal_range(articleKey(item.itemId));
        const QString variant = item.variantId.toUpper();
        Article* found = nullptr;
        for (auto entry = first; entry != last && !found; ++entry) {
            if (entry->second->getVariantId().toUpper() == variant)
                found = entry->second;
        }
        benchmark::DoNotOptimize(found);
    }
}

// The start-up's load of the alternative codes on a fresh main window and connection.
void BM_AlternativeCodesProgram(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TMainForm>();
        form->readRegistry();
        openSqlite(form->connection(), environment->database());
        state.ResumeTiming();
        benchmark::DoNotOptimize(form->loadAlternativeCodes());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

using RawCodeMap = std::multimap<QString, AlternativeCode>;

// The same map built straight from the C API on a fresh connection.
RawCodeMap rawAlternativeCodes(const RawDatabase& database)
{
    RawStatement statement(database, QStringLiteral("select * from t_item_alternative"));
    const int itemId = statement.column("A_ITEM_ID");
    const int variantId = statement.column("A_VARIANT_ID");
    const int alternativeItemId = statement.column("A_ALTERNATIVE_ITEM_ID");
    const int alternativeVariantId = statement.column("A_ALTERNATIVE_VARIANT_ID");
    RawCodeMap codes;
    while (statement.step()) {
        AlternativeCode code;
        code.setItemId(rawText(statement.handle(), itemId));
        code.setVariantId(rawText(statement.handle(), variantId));
        code.setAlternativeItemId(rawText(statement.handle(), alternativeItemId));
        code.setAlternativeVariantId(rawText(statement.handle(), alternativeVariantId));
        const QString key = alternativeCodeKey(code.getItemId());
        codes.emplace(key, std::move(code));
    }
    return codes;
}

void BM_AlternativeCodesRaw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<RawDatabase>(environment->database());
        state.ResumeTiming();
        RawCodeMap codes = rawAlternativeCodes(*database);
        benchmark::DoNotOptimize(codes.size());
        state.PauseTiming();
        codes.clear();
        database.reset();
        state.ResumeTiming();
    }
}

void BM_GetAlternativeCodesProgram(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(environment->form().getAlternativeCodes());
}

// In a child process: the growth of the peak memory while the codes are loaded, in KiB.
long peakOfCodes(const QString& which, const QString& database)
{
    if (which == u"program") {
        TMainForm form;
        form.readRegistry();
        openSqlite(form.connection(), database);
        const long before = statusKiB("VmRSS");
        form.loadAlternativeCodes();
        return statusKiB("VmHWM") - before;
    }
    const long before = statusKiB("VmRSS");
    RawDatabase raw(database);
    const RawCodeMap codes = rawAlternativeCodes(raw);
    return statusKiB("VmHWM") - before;
}

double peakInChild(const QString& which)
{
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(databaseVariable), environment->database());
    child.setProcessEnvironment(variables);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(peakOption) + which});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("the memory measurement failed");
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark("FindArticle/program", BM_FindArticleProgram)
        ->Iterations(lookupsPerRepetition)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FindArticle/raw", BM_FindArticleRaw)
        ->Iterations(lookupsPerRepetition)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("AlternativeCodesLoad/program", BM_AlternativeCodesProgram)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("AlternativeCodesLoad/raw", BM_AlternativeCodesRaw)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("GetAlternativeCodes/program", BM_GetAlternativeCodesProgram)
        ->Unit(benchmark::kNanosecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    setFixedFormats();
    if (argc == 2 && qstrncmp(argv[1], peakOption, qstrlen(peakOption)) == 0) {
        const QString which = QString::fromLatin1(argv[1] + qstrlen(peakOption));
        std::printf("%ld\n", peakOfCodes(which, qEnvironmentVariable(databaseVariable)));
        return 0;
    }
    std::vector<char*> arguments = withRunDefaults(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    try {
        Environment shared;
        environment = &shared;
        std::printf("alternative codes: %lld\n", static_cast<long long>(shared.form().getAlternativeCodes().size()));
        registerBenchmarks();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double program = peakInChild(QStringLiteral("program"));
        const double raw = peakInChild(QStringLiteral("raw"));
        std::printf("peak memory of loading the alternative codes: program %.1f MiB, raw %.1f MiB, ratio %.2fx\n",
                    program, raw, program / raw);
        benchmark::Shutdown();
        environment = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_datalayer: %s\n", error.what());
        return 1;
    }
    return 0;
}
