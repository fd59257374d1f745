// Benchmark of opening an order: the order window on a 1,000-line order, from its construction until it
// is shown (header and lines copied into the window's tables, customer loaded, first paint), and the
// window's header and line queries alone. Each is measured beside the same statements run straight
// through SQLite's C API on the same file in the same run: what the program's connection ran is recorded
// (texts, values, rows read) and run again on a connection of its own.
//
// The database is made once per run in a test fixture's private folder, so that the machine's settings
// play no part.

#include "BenchSupport.h"
#include "DataSet.h"
#include "FakeMainServices.h"
#include "Order.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <memory>
#include <utility>

namespace {

constexpr int orderLines = 1000;
const QString orderId = QStringLiteral("26BENCH0001");

// A customer and its order with lines as the order window stores them: item and variant codes,
// descriptions, quantities and prices, some lines with an expected receipt date.
QStringList orderRows(int lines)
{
    return {
        "insert into t_customer (a_customer_id, a_name, a_address, a_postal_code, a_city, a_country_code, a_phone, "
        "a_fax, a_payment_method_id, a_payment_term_id, a_email, a_agent_id, a_blocked, a_invoice_discount_perc) "
        "values ('C00001', 'Silvestri Edilizia S.n.c.', 'Via Verdi, 18', '16121', 'Genova', 'IT', '010 4269799', "
        "'', 'BONIFICO', '30GGDF', 'info@silvestriedilizia.it', 'A01', 0, 3)",
        "insert into t_order (a_order_id, a_user_id, a_agent_id, a_order_type, a_order_status, a_customer_id, "
        "a_destination_id, a_name, a_address, a_postal_code, a_city, a_country, a_software_version, "
        "a_invoice_discount_perc, a_creation_date) values ('" + orderId + "', 'BENCH', 'A01', '1', '1', 'C00001', "
        "'0', 'Silvestri Edilizia S.n.c.', 'Via Verdi, 18', '16121', 'Genova', 'IT', '1.0.0', 3, datetime('now'))",
        QStringLiteral(
            "insert into t_lineitem (a_lineitem_id, a_agent_id, a_user_id, a_order_id, a_item_id, a_variant_id, "
            "a_item_description, a_variant_description, a_quantity, a_unit_of_measure_code, "
            "a_sales_qty_per_confection, a_availability, a_available_quantity, a_price, a_total, "
            "a_suggested_retail_price, a_discount, a_discount2, a_barcode, a_inventory, a_outstanding_qty_sale, "
            "a_outstanding_qty_purchase, a_expected_receipt_date, a_discontinued, a_sold_out, a_season, "
            "a_catalog_position) "
            "with recursive line(n) as (select 1 union all select n + 1 from line where n < %2) "
            "select 900000 + n, 'A01', 'BENCH', '%1', printf('CAS%06d', n / 8), printf('V%02d', n % 8), "
            "'Scatola con coperchio Casaviva', 'Antracite grande', 6 * (1 + n % 4), 'PZ', 6, 'disponibile', "
            "n % 300 - 20, 9.5 + n % 37, (9.5 + n % 37) * 6 * (1 + n % 4), 2 * (9.5 + n % 37), n % 3 * 5, 0, "
            "printf('80%011d', n), n % 300, n % 7, n % 11 * 10, case when n % 5 = 0 then '2026-02-14' end, "
            "n % 13 = 0, n % 17 = 0, 'PE26', printf('P%03d', n % 400) from line")
            .arg(orderId)
            .arg(lines),
    };
}

// What the benchmarks work on: the database with the order, a stand-in for the main window's services
// holding the connection, and a connection of its own for the raw side.
class Environment {
public:
    Environment()
        : database_(fixture_.createDatabase(QStringLiteral("orders.db"), orderRows(orderLines)))
        , services_(database_, QStringLiteral("A01"), QStringLiteral("BENCH"))
        , raw_(database_)
    {
    }

    FakeMainServices& services() { return services_; }
    const RawDatabase& raw() const { return raw_; }

private:
    TestFixture fixture_;
    QString database_;
    FakeMainServices services_;
    RawDatabase raw_;
};

Environment* environment = nullptr;

// The order window for the order, from its construction until it is shown and painted.
std::unique_ptr<TOrderForm> openOrderWindow()
{
    auto window = std::make_unique<TOrderForm>(orderId, &environment->services(), nullptr, 2, false, CustomerObject());
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// Closing the window is not timed.
void closeOrderWindow(std::unique_ptr<TOrderForm>& window)
{
    window.reset();
    QCoreApplication::processEvents();
}

void BM_OpenOrderWindowProgram(benchmark::State& state)
{
    int lines = 0;
    for (auto _ : state) {
        std::unique_ptr<TOrderForm> window = openOrderWindow();
        state.PauseTiming();
        lines = window->LineItemMemTable.recordCount();
        closeOrderWindow(window);
        state.ResumeTiming();
    }
    if (lines != orderLines)
        state.SkipWithError("the window did not show every line");
    state.counters["lines"] = lines;
}

// What the program's connection runs while the window opens.
StatementRecording recordOpening()
{
    std::unique_ptr<TOrderForm> window;
    StatementRecording recording =
        recordStatements(environment->services().connection(), [&window] { window = openOrderWindow(); });
    closeOrderWindow(window);
    return recording;
}

void BM_OpenOrderWindowRaw(benchmark::State& state)
{
    replayInTurn(state, environment->raw(), {recordOpening()});
}

// The window's own header and line queries opened through the program's data layer: what the window
// costs beyond them is the copy into its tables and the showing.
void openOrderQueries(TOrderForm& window)
{
    for (Query* query : {&window.OrderADOQuery, &window.LineItemADOQuery}) {
        query->setParam(QStringLiteral("OID"), orderId);
        query->open();
    }
}

void BM_OrderQueriesProgram(benchmark::State& state)
{
    TOrderForm window(orderId, &environment->services(), nullptr, 2, false, CustomerObject());
    for (auto _ : state)
        openOrderQueries(window);
    state.counters["lines"] = window.LineItemADOQuery.recordCount();
}

StatementRecording recordOrderQueries()
{
    TOrderForm window(orderId, &environment->services(), nullptr, 2, false, CustomerObject());
    return recordStatements(environment->services().connection(), [&window] { openOrderQueries(window); });
}

void BM_OrderQueriesRaw(benchmark::State& state)
{
    replayInTurn(state, environment->raw(), {recordOrderQueries()});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QA_SOURCE_DIR", QA_SOURCE_DIR);
    return benchmarkMain(argc, argv, "bench_order", [] {
        Environment shared;
        environment = &shared;
        printStatements("opening the window", recordOpening());
        printStatements("the window's queries", recordOrderQueries());
        const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
            {"OrderQueries/raw", BM_OrderQueriesRaw},
            {"OrderQueries/program", BM_OrderQueriesProgram},
            {"OpenOrderWindow/raw", BM_OpenOrderWindowRaw},
            {"OpenOrderWindow/program", BM_OpenOrderWindowProgram},
        };
        for (const auto& [name, function] : benchmarks)
            benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
        runRegistered();
        environment = nullptr;
    });
}
