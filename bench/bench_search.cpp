// Benchmarks of the article search on about 1,000,000 article variants: the search window's search for
// a common and for a rare word of the descriptions, to its first screen of rows and to all of them.
// Each is measured beside the same statements run straight through SQLite's C API on the same file in
// the same run: what the program's connection ran is recorded (texts, values, rows read) and run again
// on a connection of its own, with the program's like, which ignores the case of every letter,
// registered on it too.
//
// The demo database is made once per run in a temporary folder, which also holds the run's own
// settings and odbc.ini, so that the machine's settings play no part.

#include "BenchSupport.h"
#include "DataSet.h"
#include "DataSetGrid.h"
#include "Main.h"
#include "ProductSearchDialog.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

// Rows of one screen of the grid.
constexpr int screenRows = 40;

// Words of the demo descriptions: "tubo" is in about one variant in nine, "conf." in one of 760.
const QString commonWord = QStringLiteral("tubo");
const QString rareWord = QStringLiteral("conf.");

// How far a search goes: until the grid has its first screen of rows to show (the search returns with
// them), or until it has every row found, the event loop reading what the search left to read.
enum class SearchExtent { FirstScreen, AllRows };

// The search window with a word to search for.
class ProductSearch : public TProductSearchDlg {
public:
    ProductSearch(MainServices* mainForm, const QString& word)
        : TProductSearchDlg(nullptr, CustomerObject(), mainForm)
    {
        findChild<QLineEdit*>(QStringLiteral("SearchTermEdit"))->setText(word);
    }
    // The rows the grid has to show.
    int rowsShown() const { return findChild<DataSetGrid*>(QStringLiteral("DBGrid1"))->model()->rowCount(); }
    void searchAsFarAs(SearchExtent extent)
    {
        search();
        if (extent == SearchExtent::AllRows) {
            while (!rADOQuery.isCompletelyRead())
                QCoreApplication::processEvents();
        }
    }
};

// What every benchmark works on: the database, the main window holding the connection, a connection of
// its own for the raw side, and for each word the number of rows its search finds.
class Environment {
public:
    Environment()
        : database_(makeDemoDatabase(folder_, QStringLiteral("articles.db"),
                                     {QStringLiteral("--articles"), QStringLiteral("205000"),
                                      QStringLiteral("--customers"), QStringLiteral("2000"), QStringLiteral("--agents"),
                                      QStringLiteral("8"), QStringLiteral("--seed"), QStringLiteral("1"),
                                      QStringLiteral("--today"), QStringLiteral("2026-01-15")}))
        , raw_(database_)
    {
        form_.readRegistry();
        openSqlite(form_.connection(), database_);
        for (const QString& word : {commonWord, rareWord}) {
            ProductSearch dialog(&form_, word);
            dialog.searchAsFarAs(SearchExtent::AllRows);
            rows_[word] = dialog.rowsShown();
            std::printf("search for \"%s\": %d article variants\n", qPrintable(word), rows_[word]);
        }
    }

    TMainForm& form() { return form_; }
    const RawDatabase& raw() const { return raw_; }
    int rows(const QString& word) const { return rows_.at(word); }

private:
    PrivateFolder folder_;
    QString database_;
    RawDatabase raw_;
    TMainForm form_;
    std::map<QString, int> rows_;
};

Environment* environment = nullptr;

// What the main window's connection runs while the search window searches for the word.
StatementRecording recordSearch(const QString& word, SearchExtent extent)
{
    ProductSearch dialog(&environment->form(), word);
    return recordStatements(environment->form().connection(), [&dialog, extent] { dialog.searchAsFarAs(extent); });
}

void BM_SearchFirstScreenProgram(benchmark::State& state, const QString& word)
{
    ProductSearch dialog(&environment->form(), word);
    const int screen = qMin(screenRows, environment->rows(word));
    for (auto _ : state) {
        dialog.searchAsFarAs(SearchExtent::FirstScreen);
        if (dialog.rowsShown() < screen)
            state.SkipWithError("the first screen was not there when the search returned");
    }
}

void BM_SearchFirstScreenRaw(benchmark::State& state, const QString& word)
{
    replayInTurn(state, environment->raw(), {recordSearch(word, SearchExtent::FirstScreen)});
}

void BM_SearchAllRowsProgram(benchmark::State& state, const QString& word)
{
    ProductSearch dialog(&environment->form(), word);
    for (auto _ : state)
        dialog.searchAsFarAs(SearchExtent::AllRows);
    state.counters["rows"] = dialog.rowsShown();
}

void BM_SearchAllRowsRaw(benchmark::State& state, const QString& word)
{
    replayInTurn(state, environment->raw(), {recordSearch(word, SearchExtent::AllRows)});
    state.counters["rows"] = environment->rows(word);
}

// The statements of the searches for the common word.
void reportStatements()
{
    printStatements("the search to its first screen", recordSearch(commonWord, SearchExtent::FirstScreen));
    printStatements("the search through all rows", recordSearch(commonWord, SearchExtent::AllRows));
}

void registerBenchmarks()
{
    const std::map<std::string, QString> words = {{"common", commonWord}, {"rare", rareWord}};
    using Benchmark = void (*)(benchmark::State&, const QString&);
    const std::pair<const char*, Benchmark> benchmarks[] = {
        {"SearchFirstScreen/raw", BM_SearchFirstScreenRaw},
        {"SearchFirstScreen/program", BM_SearchFirstScreenProgram},
        {"SearchAllRows/raw", BM_SearchAllRowsRaw},
        {"SearchAllRows/program", BM_SearchAllRowsProgram},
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
        reportStatements();
        registerBenchmarks();
        runRegistered();
        environment = nullptr;
        std::printf("peak memory (VmHWM): %.1f MiB\n", mebibytes(statusKiB("VmHWM")));
    });
}
