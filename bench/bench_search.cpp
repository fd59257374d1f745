// Benchmarks of the article search on about 1,000,000 article variants: the search window's search for
// a common and for a rare word of the descriptions, to its first screen of rows and to all of them,
// each against the SQLite C API running the same statement with the same value on the same file, with
// the program's like, which ignores the case of every letter, registered on its connection too.
//
// The demo database is made once per run in a temporary folder, which also holds the run's own
// settings and odbc.ini, so that the machine's settings play no part.

#include "BenchSupport.h"
#include "DataSet.h"
#include "DataSetGrid.h"
#include "Main.h"
#include "ProductSearchDialog.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QLineEdit>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Rows of one screen of the grid.
constexpr int screenRows = 40;

// Words of the demo descriptions: "tubo" is in about one variant in nine, "conf." in one of 760.
const QString commonWord = QStringLiteral("tubo");
const QString rareWord = QStringLiteral("conf.");

// The search window with its query in sight: the text and parameters it builds are what is measured.
class ProductSearch : public TProductSearchDlg {
public:
    ProductSearch(MainServices* mainForm)
        : TProductSearchDlg(nullptr, CustomerObject(), mainForm)
    {
    }
    const Query& query() const { return rADOQuery; }
    void setSearchTerm(const QString& text) { findChild<QLineEdit*>(QStringLiteral("SearchTermEdit"))->setText(text); }
    // The rows the grid has to show.
    int rowsShown() const { return findChild<DataSetGrid*>(QStringLiteral("DBGrid1"))->model()->rowCount(); }
};

// The statement of the C API, prepared once and run again for every search.
class RawStatement {
public:
    // The raw connection has the program's page cache and its like, which the filter calls on every row.
    RawStatement(const QString& databaseFile, const Query& text)
        : database_(databaseFile)
    {
        const QByteArray sql = text.sql().toUtf8();
        if (sqlite3_prepare_v2(database_.handle(), sql.constData(), static_cast<int>(sql.size()), &statement_, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(database_.handle()));
        for (const QString& name : text.parameterNames())
            values_.emplace(u':' + name, text.param(name).toString().toUtf8());
    }
    ~RawStatement() { sqlite3_finalize(statement_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Runs the statement and reads every column of its rows, up to limit rows (0: all); the rows read.
    int run(int limit)
    {
        sqlite3_reset(statement_);
        for (const auto& [name, value] : values_) {
            const int index = sqlite3_bind_parameter_index(statement_, name.toUtf8().constData());
            sqlite3_bind_text(statement_, index, value.constData(), static_cast<int>(value.size()), SQLITE_STATIC);
        }
        const int columns = sqlite3_column_count(statement_);
        int rows = 0;
        while ((limit == 0 || rows < limit) && sqlite3_step(statement_) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(statement_, column));
            ++rows;
        }
        return rows;
    }

private:
    RawDatabase database_;
    sqlite3_stmt* statement_ = nullptr;
    std::map<QString, QByteArray> values_;
};

// What every benchmark works on: the database, the main window holding the connection, and for each
// word the statement the search window builds, run by the C API, with the number of rows it finds.
class Environment {
public:
    Environment()
        : database_(makeDemoDatabase(folder_, QStringLiteral("articles.db"),
                                     {QStringLiteral("--articles"), QStringLiteral("205000"),
                                      QStringLiteral("--customers"), QStringLiteral("2000"), QStringLiteral("--agents"),
                                      QStringLiteral("8"), QStringLiteral("--seed"), QStringLiteral("1"),
                                      QStringLiteral("--today"), QStringLiteral("2026-01-15")}))
    {
        form_.readRegistry();
        openSqlite(form_.connection(), database_);
        for (const QString& word : {commonWord, rareWord}) {
            ProductSearch dialog(&form_);
            dialog.setSearchTerm(word);
            dialog.buildAndOpenQuery();
            auto& raw = raw_[word];
            raw = std::make_unique<RawStatement>(database_, dialog.query());
            rows_[word] = raw->run(0);
            std::printf("search for \"%s\": %d article variants\n", qPrintable(word), rows_[word]);
        }
    }

    TMainForm& form() { return form_; }
    RawStatement& raw(const QString& word) { return *raw_.at(word); }
    int rows(const QString& word) const { return rows_.at(word); }

private:
    PrivateFolder folder_;
    QString database_;
    TMainForm form_;
    std::map<QString, std::unique_ptr<RawStatement>> raw_;
    std::map<QString, int> rows_;
};

Environment* environment = nullptr;

// The C API to the 40th row of the search.
void BM_RawFirstScreen(benchmark::State& state, const QString& word)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(environment->raw(word).run(screenRows));
}

// The C API through every row of the search.
void BM_RawAllRows(benchmark::State& state, const QString& word)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(environment->raw(word).run(0));
    state.counters["rows"] = environment->rows(word);
}

// The search window's search until its grid has its first screen of rows to show.
void BM_SearchFirstScreen(benchmark::State& state, const QString& word)
{
    ProductSearch dialog(&environment->form());
    dialog.setSearchTerm(word);
    const int screen = qMin(screenRows, environment->rows(word));
    for (auto _ : state) {
        dialog.search();
        if (dialog.rowsShown() < screen)
            state.SkipWithError("the first screen was not there when the search returned");
    }
}

// The search window's search until its grid has every row found, the event loop reading what the
// search left to read.
void BM_SearchAllRows(benchmark::State& state, const QString& word)
{
    ProductSearch dialog(&environment->form());
    dialog.setSearchTerm(word);
    const int all = environment->rows(word);
    for (auto _ : state) {
        dialog.search();
        while (dialog.rowsShown() < all)
            QCoreApplication::processEvents();
    }
    state.counters["rows"] = all;
}

void registerBenchmarks()
{
    const std::map<std::string, QString> words = {{"common", commonWord}, {"rare", rareWord}};
    using Benchmark = void (*)(benchmark::State&, const QString&);
    const std::pair<const char*, Benchmark> benchmarks[] = {
        {"SearchFirstScreen/raw", BM_RawFirstScreen},
        {"SearchFirstScreen/program", BM_SearchFirstScreen},
        {"SearchAllRows/raw", BM_RawAllRows},
        {"SearchAllRows/program", BM_SearchAllRows},
    };
    for (const auto& [kind, word] : words) {
        const std::string suffix = "/" + kind + ":" + word.toStdString();
        for (const auto& [name, function] : benchmarks)
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), function, word)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain(argc, argv, "bench_search", [] {
        Environment shared;
        environment = &shared;
        registerBenchmarks();
        runRegistered();
        environment = nullptr;
        std::printf("peak memory (VmHWM): %.1f MiB\n", mebibytes(statusKiB("VmHWM")));
    });
}
