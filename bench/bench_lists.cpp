// Benchmarks of the customer list on a demo database with many customers: reading one agent's list
// into memory, the grid answering one screen of cells (which must not cost more with more rows), the
// grid's refresh and paint, a search of the list window end to end, and the list window's search to
// its first screen painted and through the whole list, each beside the same statements run straight
// through SQLite's C API on the same file in the same run: what the program's connection ran is
// recorded (texts, values, rows read) and run again on a connection of its own. The memory the list
// holds beside the size of its data, and the peak memory, are printed at the end.
//
// The demo database is made once per run in a temporary folder, which also holds the run's own
// settings and odbc.ini, so that the machine's settings play no part.

#include "BenchSupport.h"
#include "CustomerDialog.h"
#include "DataSet.h"
#include "DataSetGrid.h"
#include "Main.h"
#include "SqlStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <sqlite3.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// One agent with about 95,000 unblocked customers.
constexpr int demoCustomers = 100000;
constexpr int demoAgents = 1;
const QString listAgent = QStringLiteral("A01");
// Rows of one screen of the grid.
constexpr int screenRows = 40;

// The customer window, with its query in sight: the text and parameters it builds are what is measured.
class CustomerList : public TCustomerDialog {
public:
    using TCustomerDialog::TCustomerDialog;
    const Query& query() const { return rADOQuery; }
};

// What every benchmark works on: the database, the main window holding the connection, the customer
// list's query text and grid columns as the list window builds them, and lists of several lengths.
class Environment {
public:
    Environment()
        : database_(makeDemoDatabase(folder_, QStringLiteral("customers.db"),
                                     {QStringLiteral("--customers"), QString::number(demoCustomers),
                                      QStringLiteral("--agents"), QString::number(demoAgents), QStringLiteral("--articles"),
                                      QStringLiteral("500"), QStringLiteral("--seed"), QStringLiteral("1"),
                                      QStringLiteral("--today"), QStringLiteral("2026-01-15")}))
        , raw_(database_)
    {
        form_.readRegistry();
        openSqlite(form_.connection(), database_);
        CustomerList dialog(listAgent, &form_, &form_, CustomerBrowseMode);
        dialog.buildAndOpenQuery();
        copyQueryText(dialog.query(), listText_);
        columns_ = dialog.findChild<DataSetGrid*>(QStringLiteral("rGrid"))->dataSetModel()->columns();
    }

    TMainForm& form() { return form_; }
    const RawDatabase& raw() const { return raw_; }
    const Query& listText() const { return listText_; }
    const QList<GridColumn>& columns() const { return columns_; }

    // The customer list cut to its first rows (0: whole), opened once and kept.
    Query& list(int rows)
    {
        auto& kept = lists_[rows];
        if (!kept) {
            kept = std::make_unique<Query>(&form_.connection());
            copyQueryText(listText_, *kept);
            if (rows > 0)
                kept->addSql(QStringLiteral("limit ") + QString::number(rows));
            kept->open();
        }
        return *kept;
    }

private:
    PrivateFolder folder_;
    QString database_;
    RawDatabase raw_;
    TMainForm form_;
    Query listText_;
    QList<GridColumn> columns_;
    std::map<int, std::unique_ptr<Query>> lists_;
};

Environment* environment = nullptr;

void setRowCounters(benchmark::State& state, int rows)
{
    state.counters["rows"] = rows;
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Query::open of one agent's whole customer list: the query runs and every row is read into memory.
void BM_OpenCustomerList(benchmark::State& state)
{
    Query query(&environment->form().connection());
    copyQueryText(environment->listText(), query);
    for (auto _ : state) {
        query.open();
        benchmark::DoNotOptimize(query.recordCount());
    }
    setRowCounters(state, query.recordCount());
}

// After a reset, the model answers every cell of one screen in the middle of the list with the roles
// it serves: display text, alignment and row colour.
void BM_GridScreenAfterReset(benchmark::State& state)
{
    Query& list = environment->list(static_cast<int>(state.range(0)));
    DataSetModel model;
    model.setColumns(environment->columns());
    model.setRowColour([](int) { return QColor(Qt::white); });
    model.setDataSet(&list);
    const int firstRow = qMax(0, list.recordCount() / 2 - screenRows / 2);
    const int lastRow = qMin(list.recordCount(), firstRow + screenRows);
    const int columns = model.columnCount();
    for (auto _ : state) {
        model.refresh();
        for (int row = firstRow; row < lastRow; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model.index(row, column);
                benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
                benchmark::DoNotOptimize(model.data(index, Qt::TextAlignmentRole));
                benchmark::DoNotOptimize(model.data(index, Qt::BackgroundRole));
            }
        }
    }
    state.counters["rows"] = list.recordCount();
    const double cells = static_cast<double>((lastRow - firstRow) * columns);
    state.counters["cells/s"] =
        benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The grid on screen shows the list again after it was opened anew, and paints its first screen.
void BM_GridRefreshAndPaint(benchmark::State& state)
{
    Query& list = environment->list(static_cast<int>(state.range(0)));
    DataSetGrid grid;
    grid.resize(1200, 800);
    grid.setColumns(environment->columns());
    grid.setDataSet(&list);
    grid.show();
    processEventsFor(50);
    for (auto _ : state) {
        grid.refresh();
        benchmark::DoNotOptimize(grid.viewport()->grab());
    }
    state.counters["rows"] = list.recordCount();
}

// The list window on screen searches with a name filter: query text, open, grid refresh, message
// panel, focus, and the paint that follows.
void BM_CustomerSearch(benchmark::State& state, const QString& nameFilter)
{
    TCustomerDialog dialog(listAgent, &environment->form(), &environment->form(), CustomerBrowseMode);
    dialog.show();
    // The window's own first search on showing, and its maximising, are done before timing.
    processEventsFor(200);
    dialog.findChild<QLineEdit*>(QStringLiteral("NameEdit"))->setText(nameFilter);
    const QAbstractItemModel* model = dialog.findChild<DataSetGrid*>(QStringLiteral("rGrid"))->model();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dialog.search());
        QCoreApplication::processEvents();
    }
    setRowCounters(state, model->rowCount());
}

// Tells whether a widget painted since it was last asked.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool takePainted() { return std::exchange(painted_, false); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    bool painted_ = false;
};

// How far a search goes: until the grid has painted the rows found, or until the window has read the
// whole list.
enum class SearchExtent { FirstScreen, AllRows };

// The customer window on screen with its query in sight, its own first search done.
class ShownCustomerList : public CustomerList {
public:
    ShownCustomerList()
        : CustomerList(listAgent, &environment->form(), &environment->form(), CustomerBrowseMode)
        , paints_(findChild<DataSetGrid*>(QStringLiteral("rGrid"))->viewport())
    {
        show();
        processEventsFor(200);
    }

    // The search and then the event loop, as the window runs them: before the grid paints its first
    // screen, the window reads its first rows and, at the first turn of the event loop, a slice of the
    // rest; to the whole list, a slice at every turn.
    void searchAsFarAs(SearchExtent extent)
    {
        paints_.takePainted();
        search();
        if (extent == SearchExtent::FirstScreen) {
            while (!paints_.takePainted())
                QCoreApplication::processEvents();
        } else {
            while (!query().isCompletelyRead())
                QCoreApplication::processEvents();
        }
    }

private:
    PaintWatch paints_;
};

void BM_CustomerListProgram(benchmark::State& state, SearchExtent extent)
{
    ShownCustomerList dialog;
    long long rowsRead = 0;
    for (auto _ : state) {
        dialog.searchAsFarAs(extent);
        rowsRead += dialog.query().rowsRead();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rowsRead), benchmark::Counter::kAvgIterations);
}

// What the main window's connection runs in searches of the list, one recording each: the rows read
// before the first paint depend on the time a slice takes, so the raw side runs several in turn.
std::vector<StatementRecording> recordSearches(SearchExtent extent, int searches)
{
    ShownCustomerList dialog;
    std::vector<StatementRecording> recordings;
    for (int search = 0; search < searches; ++search)
        recordings.push_back(
            recordStatements(environment->form().connection(), [&dialog, extent] { dialog.searchAsFarAs(extent); }));
    return recordings;
}

int searchesRecorded(SearchExtent extent)
{
    return extent == SearchExtent::FirstScreen ? 16 : 1;
}

void BM_CustomerListRaw(benchmark::State& state, SearchExtent extent)
{
    const std::vector<StatementRecording> recordings = recordSearches(extent, searchesRecorded(extent));
    replayInTurn(state, environment->raw(), recordings);
    double rows = 0;
    for (const StatementRecording& recording : recordings) {
        for (const RecordedStatement& statement : recording)
            rows += statement.rows;
    }
    state.counters["rows"] = rows / static_cast<double>(recordings.size());
}

// The statements of a search to the first screen painted and of one through the whole list.
void reportSearchStatements()
{
    printStatements("a search to its first screen painted", recordSearches(SearchExtent::FirstScreen, 1).front());
    printStatements("a search through the whole list", recordSearches(SearchExtent::AllRows, 1).front());
}

// The list's statement on the raw connection, with the values of its parameters bound, for the size of
// its data.
class RawList {
public:
    RawList()
        : sql_(toPositional(environment->listText().sql()))
        , statement_(environment->raw(), sql_.text)
    {
    }

    void run()
    {
        statement_.reset();
        for (int place = 0; place < sql_.names.size(); ++place)
            statement_.bindText(place + 1, environment->listText().param(sql_.names[place]).toString());
    }
    // Reads every column of the next row; its bytes of data (numbers count 8), or -1 at the end.
    long long readRow()
    {
        if (!statement_.step())
            return -1;
        long long bytes = 0;
        sqlite3_stmt* row = statement_.handle();
        for (int column = 0; column < statement_.columnCount(); ++column) {
            switch (sqlite3_column_type(row, column)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(row, column));
                bytes += 8;
                break;
            case SQLITE_NULL:
                break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(row, column));
                bytes += sqlite3_column_bytes(row, column);
                break;
            }
        }
        return bytes;
    }

private:
    PositionalSql sql_;
    RawStatement statement_;
};

// The memory one agent's whole list holds, from a copy opened while the kept list stays open, beside
// the size of its data as SQLite hands it out.
void reportListMemory()
{
    const Query& kept = environment->list(0);
    Query copy(&environment->form().connection());
    copyQueryText(environment->listText(), copy);
    const std::size_t before = heapInUse();
    copy.open();
    const double held = static_cast<double>(heapInUse() - before);
    RawList raw;
    raw.run();
    double data = 0;
    for (long long bytes = raw.readRow(); bytes >= 0; bytes = raw.readRow())
        data += static_cast<double>(bytes);
    std::printf("customer list of %s: %d rows x %d fields, %.1f MiB in memory (%.0f bytes a row); its data "
                "%.1f MiB (%.0f bytes a row); held / data %.2fx\n",
                qPrintable(listAgent), kept.recordCount(), kept.fieldCount(), held / (1024.0 * 1024.0),
                held / kept.recordCount(), data / (1024.0 * 1024.0), data / kept.recordCount(), held / data);
}

void registerBenchmarks(int wholeList)
{
    using ListBenchmark = void (*)(benchmark::State&, SearchExtent);
    const std::tuple<const char*, ListBenchmark, SearchExtent> lists[] = {
        {"CustomerListFirstScreen/program", BM_CustomerListProgram, SearchExtent::FirstScreen},
        {"CustomerListFirstScreen/raw", BM_CustomerListRaw, SearchExtent::FirstScreen},
        {"CustomerListAllRows/program", BM_CustomerListProgram, SearchExtent::AllRows},
        {"CustomerListAllRows/raw", BM_CustomerListRaw, SearchExtent::AllRows},
    };
    for (const auto& [name, function, extent] : lists)
        benchmark::RegisterBenchmark(name, function, extent)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_OpenCustomerList", BM_OpenCustomerList)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_GridScreenAfterReset", BM_GridScreenAfterReset)
        ->Arg(100)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(wholeList)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_GridRefreshAndPaint", BM_GridRefreshAndPaint)
        ->Arg(100)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(wholeList)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const char* filter : {"", "ross", "s.r.l.", "zzz"}) {
        const std::string name =
            *filter ? std::string("BM_CustomerSearch/name:") + filter : std::string("BM_CustomerSearch/no_filter");
        benchmark::RegisterBenchmark(name.c_str(), BM_CustomerSearch, QString::fromLatin1(filter))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain(argc, argv, "bench_lists", [] {
        Environment shared;
        environment = &shared;
        reportListMemory();
        reportSearchStatements();
        registerBenchmarks(shared.list(0).recordCount());
        runRegistered();
        environment = nullptr;
        std::printf("peak memory (VmHWM): %.1f MiB\n", mebibytes(statusKiB("VmHWM")));
    });
}
