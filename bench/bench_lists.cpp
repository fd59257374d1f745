// Benchmarks of the customer list on a demo database with many customers: reading one agent's list
// into memory, the grid answering one screen of cells (which must not cost more with more rows), the
// grid's refresh and paint, and a search of the list window end to end. Peak memory is printed at the end.
//
// The demo database is made once per run in a temporary folder, which also holds the run's own
// settings and odbc.ini, so that the machine's settings play no part.

#include "Application.h"
#include "BenchSupport.h"
#include "CustomerDialog.h"
#include "DataSet.h"
#include "DataSetGrid.h"
#include "FormatSettings.h"
#include "Main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>

#include <cstddef>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int demoCustomers = 50000;
constexpr int demoAgents = 2;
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
                                      QStringLiteral("--agents"), QString::number(demoAgents),
                                      QStringLiteral("--articles"), QStringLiteral("500"), QStringLiteral("--seed"),
                                      QStringLiteral("1"), QStringLiteral("--today"), QStringLiteral("2026-01-15")}))
    {
        form_.readRegistry();
        openSqlite(form_.connection(), database_);
        CustomerList dialog(listAgent, &form_, &form_, CustomerBrowseMode);
        dialog.buildAndOpenQuery();
        copyQueryText(dialog.query(), listText_);
        columns_ = dialog.findChild<DataSetGrid*>(QStringLiteral("rGrid"))->dataSetModel()->columns();
    }

    TMainForm& form() { return form_; }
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

// Heap bytes in use (small blocks and mapped large ones): the exact cost of what stays allocated.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The memory one agent's whole list holds, from a copy opened while the kept list stays open.
void reportListMemory()
{
    const Query& kept = environment->list(0);
    Query copy(&environment->form().connection());
    copyQueryText(environment->listText(), copy);
    const std::size_t before = heapInUse();
    copy.open();
    const double held = static_cast<double>(heapInUse() - before);
    std::printf("customer list of %s: %d rows x %d fields, %.1f MiB in memory (%.0f bytes a row)\n",
                qPrintable(listAgent), kept.recordCount(), kept.fieldCount(), held / (1024.0 * 1024.0),
                kept.recordCount() > 0 ? held / kept.recordCount() : 0.0);
}

void registerBenchmarks(int wholeList)
{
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    setFixedFormats();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Environment shared;
        environment = &shared;
        reportListMemory();
        registerBenchmarks(shared.list(0).recordCount());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        environment = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_lists: %s\n", error.what());
        return 1;
    }
    std::printf("peak memory (VmHWM): %.1f MiB\n", mebibytes(statusKiB("VmHWM")));
    return 0;
}
