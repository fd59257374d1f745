// Benchmarks of the longest print of the demo data: the sales statistics of a whole year, as the
// statistics window hands its result table to the report "statistics.rpt". The template is filled,
// the document laid out and every page painted, as the print preview does before it shows.
//
// The demo database is made once per run in a temporary folder, which also holds the run's own
// settings and odbc.ini.

#include "BenchSupport.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "ReportEngine.h"
#include "ReportPages.h"
#include "StatisticsDialog.h"

#include <QDateEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

const QString statisticsAgent = QStringLiteral("A01");
// The last days of the year: period 1 is (almost) a whole year.
const QString referenceDay = QStringLiteral("2026-12-10");

// The window's periods as it opens them on the day given.
void setPeriods(QWidget& window, const StatisticsPeriods& periods)
{
    const auto set = [&window](const char* name, const QDate& date) {
        window.findChild<QDateEdit*>(QString::fromLatin1(name))->setDate(date);
    };
    set("OrderDate1FromPicker", periods.from1);
    set("OrderDate1ToPicker", periods.to1);
    set("OrderDate2FromPicker", periods.from2);
    set("OrderDate2ToPicker", periods.to2);
}

// What every benchmark works on: the demo database, the main window holding the connection and the
// statistics window after its search of the default periods.
class Environment {
public:
    Environment()
        : database_(makeDemoDatabase(folder_, QStringLiteral("statistics.db"),
                                     {QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--today"),
                                      referenceDay}))
        , form_(sqliteMainForm(database_))
    {
        dialog_ = std::make_unique<TStatisticsDialog>(statisticsAgent, form_.get(), form_.get());
        setPeriods(*dialog_, defaultStatisticsPeriods(QDate::fromString(referenceDay, Qt::ISODate)));
        dialog_->buildAndOpenQuery();
        report_.setReportName(QStringLiteral(QA_SOURCE_DIR "/reports/statistics.rpt"));
        report_.setDataSet(&dialog_->resultTable());
    }

    const ReportEngine& report() const { return report_; }
    int rows() const { return dialog_->resultTable().recordCount(); }

private:
    PrivateFolder folder_;
    QString database_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<TStatisticsDialog> dialog_;
    ReportEngine report_;
};

Environment* environment = nullptr;

// The template filled with the year's rows.
void BM_StatisticsYearRender(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(environment->report().renderHtml());
    state.counters["rows"] = environment->rows();
}

// The filled template made a document, laid out on the printer and cut into pages.
void BM_StatisticsYearLayout(benchmark::State& state)
{
    const QString html = environment->report().renderHtml();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPageLayout(html));
    std::size_t pages = 0;
    for (auto _ : state) {
        const std::unique_ptr<QTextDocument> document = layOutReport(html);
        pages = ReportPages(*document, printer).pages().size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}

// The whole print as the user waits for it: the template filled, laid out and every page painted
// into the print preview.
void BM_StatisticsYearPreview(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        const QString html = environment->report().renderHtml();
        const std::unique_ptr<QTextDocument> document = layOutReport(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(reportPageLayout(html));
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&document](QPrinter* target) { printReport(*document, *target); });
        preview.updatePreview();
        pages = preview.pageCount();
    }
    state.counters["rows"] = environment->rows();
    state.counters["pages"] = pages;
}

void registerBenchmarks()
{
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {{"StatisticsYear/render", BM_StatisticsYearRender},
                                                           {"StatisticsYear/layout", BM_StatisticsYearLayout},
                                                           {"StatisticsYear/preview", BM_StatisticsYearPreview}};
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain(argc, argv, "bench_reports", [] {
        Environment shared;
        environment = &shared;
        std::printf("statistics of agent %s up to %s: %d rows\n", qPrintable(statisticsAgent),
                    qPrintable(referenceDay), shared.rows());
        registerBenchmarks();
        runRegistered();
        environment = nullptr;
    });
}
