// Benchmarks of order line entry on a catalogue of about 1,000,000 variants with 500,000 discount rules:
// an item and its variant typed into the order window's grid until the line is filled and priced, and
// the post of an edited line of a 1,000-line order (checks, store, open-order check, totals, with their
// commits). Each is measured beside the same statements run straight through SQLite's C API on the
// same file in the same run: what the program's connection ran for other lines of the same kind is
// recorded (texts, values, rows read) and run again on a connection of its own.
//
// The demo database is made once per run in a test fixture's private folder, with a customer's order of
// 1,000 lines and an empty order of the same customer added to it.

#include "BenchSupport.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "FakeMainServices.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "Order.h"
#include "TestSupport.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const QString customerId = QStringLiteral("C00001");
const QString agentId = QStringLiteral("A01");
const QString postedOrder = QStringLiteral("26BENCH0001");
const QString typedOrder = QStringLiteral("26BENCH0002");
constexpr int orderLines = 1000;
// Lines typed in one repetition, each of an item not read before.
constexpr int linesPerRepetition = 40;
// Lines of each kind, with and without the price window: for the program (7 repetitions and one more)
// and as many recorded for the raw side.
constexpr std::size_t linesToType = 2 * 8 * linesPerRepetition;
// Posts of one repetition.
constexpr int postsPerRepetition = 100;

// The two orders of the customer: one of 1,000 lines of different articles of which the customer has no
// open sales lines (so that posting them shows no note), and an empty one.
QStringList orderRows()
{
    const QString header = QStringLiteral(
        "insert into t_order (a_order_id, a_user_id, a_agent_id, a_order_type, a_order_status, a_customer_id, "
        "a_destination_id, a_name, a_address, a_postal_code, a_city, a_country, a_software_version, "
        "a_invoice_discount_perc, a_creation_date) select '%1', 'BENCH', a_agent_id, '1', '1', a_customer_id, '0', "
        "a_name, a_address, a_postal_code, a_city, a_country_code, '1.0.0', 3, datetime('now') from t_customer "
        "where a_customer_id = '%2'");
    return {
        header.arg(postedOrder, customerId),
        header.arg(typedOrder, customerId),
        QStringLiteral(
            "insert into t_lineitem (a_lineitem_id, a_agent_id, a_user_id, a_order_id, a_item_id, a_variant_id, "
            "a_item_description, a_variant_description, a_quantity, a_unit_of_measure_code, "
            "a_sales_qty_per_confection, a_availability, a_available_quantity, a_price, a_total, "
            "a_suggested_retail_price, a_discount, a_discount2, a_barcode, a_inventory, a_outstanding_qty_sale, "
            "a_outstanding_qty_purchase, a_expected_receipt_date, a_discontinued, a_sold_out, a_season, "
            "a_catalog_position) "
            "select 900000 + row_number() over (order by p.rowid), '%1', 'BENCH', '%2', p.a_item_id, p.a_variant_id, "
            "p.a_description, p.a_description2, 6, p.a_base_unit_of_measure, p.a_sales_qty_per_confection, "
            "'disponibile', p.a_inventory, 12.5, 75, 0, 10, 0, p.a_internal_barcode, p.a_inventory, "
            "p.a_outstanding_qty_sale, p.a_outstanding_qty_purchase, p.a_expected_receipt_date, p.a_discontinued, "
            "p.a_sold_out, p.a_season, p.a_catalog_position from t_product p where p.rowid % 997 = 0 and not exists "
            "(select 1 from t_sales_line sl where sl.a_customer_id = '%3' and sl.a_item_id = p.a_item_id) limit %4")
            .arg(agentId, postedOrder, customerId)
            .arg(orderLines),
    };
}

// An item and one of its variants.
struct TypedLine {
    QString item;
    QString variant;
};

// The lines typed: those whose price window stays closed (no choice of prices or discounts) and those
// that show it.
enum class PriceWindow { NotShown, Shown };

// Whether the price window is shown for each line, found by typing the lines in an order window of a
// main window of their own, whose article cache is not the measured one's.
std::vector<bool> priceWindowShown(const QString& database, const std::vector<TypedLine>& lines);

// What the benchmarks work on: the database, the stand-in services for the posting window, a main window
// (whose article look-up is measured) for the typing window, the raw connection and the lines to type.
class Environment {
public:
    Environment()
        : database_(fixture_.path(QStringLiteral("lines.db")))
    {
        makeDemoDatabase(database_, {QStringLiteral("--articles"), QStringLiteral("205000"), QStringLiteral("--customers"),
                                     QStringLiteral("2000"), QStringLiteral("--agents"), QStringLiteral("8"),
                                     QStringLiteral("--discount-rules"), QStringLiteral("500000"),
                                     QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--today"),
                                     QDate::currentDate().toString(Qt::ISODate)});
        TestFixture::execute(database_, orderRows());
        services_ = std::make_unique<FakeMainServices>(database_, agentId, QStringLiteral("BENCH"));
        mainForm_ = sqliteMainForm(database_);
        raw_ = std::make_unique<RawDatabase>(database_, true);
        chooseTypedLines();
    }

    FakeMainServices& services() { return *services_; }
    TMainForm& mainForm() { return *mainForm_; }
    const RawDatabase& raw() const { return *raw_; }
    const std::vector<TypedLine>& typedLines(PriceWindow window) const
    {
        return window == PriceWindow::Shown ? linesShowingWindow_ : linesWithoutWindow_;
    }
    int boxesShown() const { return static_cast<int>(fixture_.boxes.boxes.size()); }

private:
    // Items with variants, one variant each, that fill the line without a box: not sold out. No item has
    // more than 16 variants, so every row taken is of another item. As many lines of each kind as are typed.
    void chooseTypedLines()
    {
        RawStatement candidates(*raw_, QStringLiteral("select a_item_id, a_variant_id from t_product where rowid % 61 = 7 "
                                                      "and a_variant_id is not null and not (a_sold_out = 1 and "
                                                      "a_inventory <= 0) order by rowid limit %1")
                                           .arg(4 * linesToType));
        std::vector<TypedLine> lines;
        while (candidates.step())
            lines.push_back({rawText(candidates.handle(), 0), rawText(candidates.handle(), 1)});
        const std::vector<bool> shown = priceWindowShown(database_, lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<TypedLine>& kind = shown[i] ? linesShowingWindow_ : linesWithoutWindow_;
            if (kind.size() < linesToType)
                kind.push_back(lines[i]);
        }
        if (linesShowingWindow_.size() < linesToType || linesWithoutWindow_.size() < linesToType)
            throw std::runtime_error("too few lines of one kind to type");
    }

    TestFixture fixture_;
    QString database_;
    std::unique_ptr<FakeMainServices> services_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<RawDatabase> raw_;
    std::vector<TypedLine> linesWithoutWindow_;
    std::vector<TypedLine> linesShowingWindow_;
};

Environment* environment = nullptr;

// ---------------------------------------------------------------------------------------------------
// Typing a line

// Closes the price window as soon as it is shown, as the agent's Esc would. Its time on screen is not
// timed: it waits for the agent. Its making and its queries are.
class PriceWindowCloser : public QObject {
public:
    explicit PriceWindowCloser(benchmark::State* timed = nullptr)
        : timed_(timed)
    {
        qApp->installEventFilter(this);
    }
    ~PriceWindowCloser() override { qApp->removeEventFilter(this); }

    // How many times the window was shown.
    int shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->objectName() != u"PriceDlg")
            return false;
        if (event->type() == QEvent::Show) {
            ++shown_;
            if (timed_)
                timed_->PauseTiming();
            QMetaObject::invokeMethod(watched, "reject", Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && timed_) {
            timed_->ResumeTiming();
        }
        return false;
    }

private:
    benchmark::State* timed_;
    int shown_ = 0;
};

// The order window of the empty order on the main window, its grid focused.
class TypingWindow {
public:
    explicit TypingWindow(TMainForm& mainForm)
        : mainForm_(mainForm)
        , window_(typedOrder, &mainForm, nullptr, 2, false, CustomerObject())
    {
        window_.show();
        grid_ = window_.findChild<DBGrid*>(QStringLiteral("OrderDBGrid"));
        grid_->setFocus();
    }

    // A new line, as the agent gets it with the arrow down.
    void newLine() { window_.LineItemMemTable.append(); }
    // The item typed, Tab, the variant typed, Tab.
    void type(const TypedLine& line)
    {
        typeInto(0, line.item);
        typeInto(1, line.variant);
    }
    bool filled() const { return !window_.LineItemMemTable.asString(QStringLiteral("A_ITEM_DESCRIPTION")).isEmpty(); }
    bool priced() const { return window_.LineItemMemTable.asFloat(QStringLiteral("A_PRICE")) > 0; }
    void dropLine() { window_.LineItemMemTable.cancel(); }

    // What the main window's connection runs while the line is typed.
    StatementRecording recordTyping(const TypedLine& line)
    {
        newLine();
        StatementRecording recording =
            recordStatements(mainForm_.connection(), [&] { type(line); });
        dropLine();
        return recording;
    }

private:
    void typeInto(int column, const QString& text)
    {
        grid_->setSelectedIndex(column);
        grid_->cellEditor()->selectAll();
        QTest::keyClicks(grid_->cellEditor(), text);
        QTest::keyClick(grid_->cellEditor(), Qt::Key_Tab);
    }

    TMainForm& mainForm_;
    TOrderForm window_;
    DBGrid* grid_ = nullptr;
};

std::vector<bool> priceWindowShown(const QString& database, const std::vector<TypedLine>& lines)
{
    const std::unique_ptr<TMainForm> scout = sqliteMainForm(database);
    TypingWindow window(*scout);
    std::vector<bool> shown;
    for (const TypedLine& line : lines) {
        PriceWindowCloser closer;
        window.recordTyping(line);
        shown.push_back(closer.shown() > 0);
    }
    return shown;
}

// The lines of a kind typed by the program come from the front of its list, those recorded for the raw
// side from the back, so that no line is typed twice: every item is read for the first time.
class TypedLines {
public:
    explicit TypedLines(PriceWindow window)
        : lines_(environment->typedLines(window))
    {
    }
    const TypedLine& nextProgramLine() { return lines_.at(programTyped_++); }
    const TypedLine& nextRecordedLine() { return lines_.at(lines_.size() - 1 - recordedTyped_++); }

private:
    const std::vector<TypedLine>& lines_;
    std::size_t programTyped_ = 0;
    std::size_t recordedTyped_ = 0;
};

TypedLines& typedLines(PriceWindow window)
{
    static TypedLines withoutWindow(PriceWindow::NotShown);
    static TypedLines showingWindow(PriceWindow::Shown);
    return window == PriceWindow::Shown ? showingWindow : withoutWindow;
}

void BM_TypeLineProgram(benchmark::State& state, PriceWindow kind)
{
    TypingWindow window(environment->mainForm());
    TypedLines& lines = typedLines(kind);
    PriceWindowCloser closer(&state);
    const int boxesBefore = environment->boxesShown();
    int unfilled = 0;
    int priced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.newLine();
        state.ResumeTiming();
        window.type(lines.nextProgramLine());
        state.PauseTiming();
        unfilled += window.filled() ? 0 : 1;
        priced += window.priced() ? 1 : 0;
        window.dropLine();
        state.ResumeTiming();
    }
    state.counters["priced"] = benchmark::Counter(priced, benchmark::Counter::kAvgIterations);
    state.counters["window shown"] = benchmark::Counter(closer.shown(), benchmark::Counter::kAvgIterations);
    if (unfilled > 0 || environment->boxesShown() != boxesBefore)
        state.SkipWithError("a line was not filled, or a box was shown");
}

void BM_TypeLineRaw(benchmark::State& state, PriceWindow kind)
{
    std::vector<StatementRecording> recordings;
    {
        TypingWindow window(environment->mainForm());
        TypedLines& lines = typedLines(kind);
        PriceWindowCloser closer;
        for (int line = 0; line < linesPerRepetition; ++line)
            recordings.push_back(window.recordTyping(lines.nextRecordedLine()));
    }
    // Recorded outside the timing, each line run once.
    replayInTurn(state, environment->raw(), recordings);
}

// ---------------------------------------------------------------------------------------------------
// Posting a line

// The quantity the n-th post gives its line: each post changes what is stored.
double postedQuantity(std::size_t n)
{
    return static_cast<double>(1 + n % 7);
}

// The order window of the 1,000-line order on the stand-in services, which know the customer's agent.
class PostingWindow {
public:
    PostingWindow()
        : window_(postedOrder, &environment->services(), nullptr, 2, false, CustomerObject())
    {
        window_.show();
        if (window_.LineItemMemTable.recordCount() != orderLines)
            throw std::runtime_error("the order window does not hold every line");
    }

    // The line of post n edited with its new quantity.
    void editLine(std::size_t n)
    {
        MemTable& lines = window_.LineItemMemTable;
        lines.setRecNo(static_cast<int>(n % orderLines));
        lines.edit();
        lines.fieldByName(QStringLiteral("A_QUANTITY")).setValue(postedQuantity(n));
    }
    void post() { window_.LineItemMemTable.post(); }
    bool posted() const { return !window_.LineItemMemTable.isEditing(); }

    // What the stand-in's connection runs while post n is made.
    StatementRecording recordPost(std::size_t n)
    {
        editLine(n);
        return recordStatements(environment->services().connection(), [this] { post(); });
    }

private:
    TOrderForm window_;
};

void BM_PostLineProgram(benchmark::State& state)
{
    PostingWindow window;
    const int boxesBefore = environment->boxesShown();
    std::size_t n = 0;
    bool allPosted = true;
    for (auto _ : state) {
        state.PauseTiming();
        window.editLine(n++);
        state.ResumeTiming();
        window.post();
        allPosted = allPosted && window.posted();
    }
    if (!allPosted || environment->boxesShown() != boxesBefore)
        state.SkipWithError("a line was not posted, or a box was shown");
}

void BM_PostLineRaw(benchmark::State& state)
{
    std::vector<StatementRecording> recordings;
    {
        PostingWindow window;
        for (int n = 0; n < postsPerRepetition; ++n)
            recordings.push_back(window.recordPost(static_cast<std::size_t>(n)));
    }
    replayInTurn(state, environment->raw(), recordings);
}

// The statements the program runs for one line.
void reportStatementsPerLine()
{
    for (const auto& [kind, what] : {std::pair(PriceWindow::NotShown, "a typed line without price window"),
                                     std::pair(PriceWindow::Shown, "a typed line showing the price window")}) {
        TypingWindow window(environment->mainForm());
        PriceWindowCloser closer;
        printStatements(what, window.recordTyping(typedLines(kind).nextRecordedLine()));
    }
    PostingWindow window;
    printStatements("a post", window.recordPost(0));
}

void registerBenchmarks()
{
    using TypingBenchmark = void (*)(benchmark::State&, PriceWindow);
    const std::tuple<const char*, TypingBenchmark, PriceWindow> typing[] = {
        {"TypeLine/program", BM_TypeLineProgram, PriceWindow::NotShown},
        {"TypeLine/raw", BM_TypeLineRaw, PriceWindow::NotShown},
        {"TypeLineShowingPrices/program", BM_TypeLineProgram, PriceWindow::Shown},
        {"TypeLineShowingPrices/raw", BM_TypeLineRaw, PriceWindow::Shown},
    };
    for (const auto& [name, function, kind] : typing)
        benchmark::RegisterBenchmark(name, function, kind)
            ->Iterations(linesPerRepetition)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    const std::pair<const char*, void (*)(benchmark::State&)> posting[] = {
        {"PostLine/program", BM_PostLineProgram},
        {"PostLine/raw", BM_PostLineRaw},
    };
    for (const auto& [name, function] : posting)
        benchmark::RegisterBenchmark(name, function)
            ->Iterations(postsPerRepetition)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QA_SOURCE_DIR", QA_SOURCE_DIR);
    return benchmarkMain(argc, argv, "bench_lineentry", [] {
        Environment shared;
        environment = &shared;
        reportStatementsPerLine();
        registerBenchmarks();
        runRegistered();
        environment = nullptr;
    });
}
