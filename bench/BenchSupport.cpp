/*
 * Supports the benchmark programs: a private settings folder, the demo database, process measures,
 * and SQL run straight through SQLite's C API. recordStatements hooks sqlite3_trace_v2 on the
 * program's connection. A Recorder then logs each statement's prepared text, the values that
 * ExpandedValues reads back from the expanded text, the rows stepped and whether the end was
 * reached. StatementReplay prepares each distinct text once and replays recordings with the same
 * bindings and step counts. RatioReporter keeps the median aggregates and, after the console
 * report, pairs each "/program" name with its "/raw" name.
 */
#include "BenchSupport.h"

#include "Application.h"
#include "Connection.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Any unit other than nanoseconds, microseconds or milliseconds is taken as seconds; 2500 ns gives
// 2.5.
double toMicroseconds(double time, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return time / 1000.0;
    case benchmark::kMicrosecond:
        return time;
    case benchmark::kMillisecond:
        return time * 1000.0;
    default:
        return time * 1'000'000.0;
    }
}

// Precision shrinks as the value grows: 12345 gives "12.3 ms", 1500 gives "1.50 ms", 250 gives
// "250 us", 12.34 gives "12.3 us", 0.5 gives "500 ns".
QString timeText(double microseconds)
{
    if (microseconds >= 10'000.0)
        return QString::number(microseconds / 1000.0, 'f', 1) + QStringLiteral(" ms");
    if (microseconds >= 1000.0)
        return QString::number(microseconds / 1000.0, 'f', 2) + QStringLiteral(" ms");
    if (microseconds >= 1.0)
        return QString::number(microseconds, 'f', microseconds >= 100.0 ? 0 : 1) + QStringLiteral(" us");
    return QString::number(microseconds * 1000.0, 'f', 0) + QStringLiteral(" ns");
}

sqlite3* sqliteHandle(Connection& connection)
{
    // The driver's handle() is a QVariant holding a sqlite3*; constData points at that pointer,
    // hence the dereference. It assumes the connection uses the SQLite driver.
    return *static_cast<sqlite3* const*>(connection.database().driver()->handle().constData());
}

// Reads the values of a statement back from its text with the values expanded, the two texts walked
// side by side: each parameter ("?", "?NNN", ":name", "@name", "$name" outside quotes) of the one stands
// for a literal of the other (NULL, a number, a quoted text or x'..').
class ExpandedValues {
public:
    // Both texts must be NUL-terminated; read() advances the two pointers, so an object reads only
    // once.
    ExpandedValues(const char* sql, const char* expanded)
        : sql_(sql)
        , expanded_(expanded)
    {
    }

    std::vector<RecordedStatement::Value> read()
    {
        std::vector<RecordedStatement::Value> values;
        bool quoted = false;
        // Example: the text "a = ? and b = 'x?'" against "a = 42 and b = 'x?'" yields one integer
        // 42. The second ? lies inside quotes, so it is matched as a plain character.
        while (*sql_) {
            if (!quoted && isParameter()) {
                skipParameter();
                values.push_back(literal());
                continue;
            }
            if (*sql_ != *expanded_)
                throw std::runtime_error("the expanded statement does not match its text");
            // A doubled quote toggles twice and leaves the state unchanged, so escaped quotes
            // inside a text do not end it.
            quoted = *sql_ == '\'' ? !quoted : quoted;
            ++sql_;
            ++expanded_;
        }
        return values;
    }

private:
    static bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    bool isParameter() const
    {
        // A ':' '@' or '$' not followed by a name character is an ordinary character; a '?' is
        // always a parameter.
        return *sql_ == '?' || ((*sql_ == ':' || *sql_ == '@' || *sql_ == '$') && isNameCharacter(sql_[1]));
    }

    void skipParameter()
    {
        // Steps over the sign, then over the digits or the name, so "?12", ":name" and "$x_1" are
        // each consumed whole.
        ++sql_;
        while (isNameCharacter(*sql_))
            ++sql_;
    }

    RecordedStatement::Value literal()
    {
        RecordedStatement::Value value;
        value.type = SQLITE_NULL;
        // NULL is checked first, then a quoted text, then x'..' whose hex is decoded. Anything
        // else is read as a number: "-3" gives the integer -3, "1.5e3" the float 1500.
        if (qstrncmp(expanded_, "NULL", 4) == 0) {
            expanded_ += 4;
        } else if (*expanded_ == '\'') {
            value.type = SQLITE_TEXT;
            value.bytes = quotedText();
        } else if (*expanded_ == 'x' && expanded_[1] == '\'') {
            // Steps past the x so that quotedText starts on the quote.
            ++expanded_;
            value.type = SQLITE_BLOB;
            value.bytes = QByteArray::fromHex(quotedText());
        } else {
            const char* start = expanded_;
            while (*expanded_ && std::strchr("+-0123456789.eE", *expanded_))
                ++expanded_;
            const std::string number(start, expanded_);
            if (number.find_first_of(".eE") == std::string::npos) {
                value.type = SQLITE_INTEGER;
                value.integer = std::stoll(number);
            } else {
                value.type = SQLITE_FLOAT;
                value.real = std::stod(number);
            }
        }
        return value;
    }

    // A text in single quotes, a doubled quote standing for one.
    QByteArray quotedText()
    {
        QByteArray text;
        // Starts after the opening quote. A quote followed by another adds one quote, and a lone
        // quote ends the text, so 'it''s' gives it's.
        for (++expanded_; *expanded_; ++expanded_) {
            if (*expanded_ == '\'') {
                if (expanded_[1] != '\'')
                    break;
                ++expanded_;
            }
            text += *expanded_;
        }
        // Steps past the closing quote, leaving expanded_ on the character after the literal.
        ++expanded_;
        return text;
    }

    const char* sql_;
    const char* expanded_;
};

// Keeps statements in the order they start. running_ maps each live statement handle to its
// entry's index in recording, so rows and the end are counted on the right entry even when
// statements interleave.
class Recorder {
public:
    void statementStarts(sqlite3_stmt* statement, const char* text)
    {
        // A trigger's statements belong to the statement that fired them.
        if (qstrncmp(text, "--", 2) == 0)
            return;
        // The expanded text is allocated by SQLite and must be released with sqlite3_free, which
        // happens once the values are read.
        char* expanded = sqlite3_expanded_sql(statement);
        if (!expanded)
            throw std::runtime_error("no expanded text of a recorded statement");
        // The text as prepared, parameters as written; it later serves as the replay's key.
        const char* sql = sqlite3_sql(statement);
        RecordedStatement recorded{sql, ExpandedValues(sql, expanded).read()};
        sqlite3_free(expanded);
        // The index taken before push_back is the new entry's index. A handle that starts again
        // after a reset now points at its new entry.
        running_[statement] = recording.size();
        recording.push_back(std::move(recorded));
    }

    void rowStepped(sqlite3_stmt* statement)
    {
        // Rows of handles not running in the map, such as trigger statements, are ignored.
        const auto found = running_.find(statement);
        if (found != running_.end())
            ++recording[found->second].rows;
    }

    // Told when the statement stepped to its end or failed, or else when it is reset or finalized while
    // it still has rows to give: then it is still running.
    void statementStops(sqlite3_stmt* statement)
    {
        const auto found = running_.find(statement);
        if (found == running_.end())
            return;
        // Removing the handle means its further rows count only after it starts again.
        recording[found->second].ended = !sqlite3_stmt_busy(statement);
        running_.erase(found);
    }

    StatementRecording recording;

private:
    std::map<sqlite3_stmt*, std::size_t> running_;
};

// The trace callback; context is the Recorder passed to sqlite3_trace_v2. Each of the three traced
// event types goes to its recorder method. SQLite ignores the return value.
int traceStatement(unsigned type, void* context, void* statement, void* text)
{
    auto* recorder = static_cast<Recorder*>(context);
    if (type == SQLITE_TRACE_STMT)
        recorder->statementStarts(static_cast<sqlite3_stmt*>(statement), static_cast<const char*>(text));
    else if (type == SQLITE_TRACE_ROW)
        recorder->rowStepped(static_cast<sqlite3_stmt*>(statement));
    else if (type == SQLITE_TRACE_PROFILE)
        recorder->statementStops(static_cast<sqlite3_stmt*>(statement));
    return 0;
}

} // namespace

// Throws when no temporary folder could be made. Creates config and odbcsys, points
// XDG_CONFIG_HOME, ODBCINI and ODBCSYSINI into the folder and makes it the working folder.
// QTemporaryDir removes the folder when the object is destroyed.
PrivateFolder::PrivateFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("odbcsys"));
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    qputenv("ODBCINI", path(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", path(QStringLiteral("odbcsys")).toLocal8Bit());
    QDir::setCurrent(dir_.path());
}

QString makeDemoDatabase(const PrivateFolder& folder, const QString& fileName, const QStringList& arguments)
{
    const QString file = folder.path(fileName);
    makeDemoDatabase(file, arguments);
    return file;
}

void makeDemoDatabase(const QString& file, const QStringList& arguments)
{
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The maker's path comes from the macro QA_MAKEDEMODB; --output and the file follow the
    // caller's arguments.
    maker.start(QStringLiteral(QA_MAKEDEMODB), arguments + QStringList{QStringLiteral("--output"), file});
    // Waits without a time limit; a failed start, a crash or a non-zero exit code all throw.
    if (!maker.waitForFinished(-1) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0)
        throw std::runtime_error("makedemodb failed");
    // The maker's standard output is printed as it is, with no newline added.
    std::printf("demo database: %s", maker.readAllStandardOutput().constData());
}

void copyQueryText(const Query& from, Query& to)
{
    to.setSql(from.sql());
    // Each named parameter's value is copied under the same name.
    for (const QString& name : from.parameterNames())
        to.setParam(name, from.param(name));
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed in slices of up to 10 ms, so the loop may end slightly after the time
    // given.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

long statusKiB(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    // A line such as "VmHWM:   123456 kB" gives 123456: the text after the prefix is trimmed and
    // its first word read. The colon in the prefix keeps one name from matching a longer one.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double mebibytes(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

std::size_t heapInUse()
{
    // glibc's counters: uordblks counts bytes allocated in the arena, hblkhd bytes in mmap'd
    // blocks.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QString preparedSqlContaining(Connection& connection, const QString& part)
{
    sqlite3* db = sqliteHandle(connection);
    // Walks every statement prepared on the handle and returns the first containing the part,
    // ignoring case; it throws when none does.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement)) {
        const QString sql = QString::fromUtf8(sqlite3_sql(statement));
        if (sql.contains(part, Qt::CaseInsensitive))
            return sql;
    }
    throw std::runtime_error(("no statement of the program holds " + part).toStdString());
}

RawDatabase::RawDatabase(const QString& file, bool writable)
{
    const int access = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // Without SQLITE_OPEN_CREATE a missing file fails to open rather than being made.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, access, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    // A negative cache_size is in KiB: -65536 asks for 64 MiB. The result is not checked.
    sqlite3_exec(db_, "pragma cache_size = -65536", nullptr, nullptr, nullptr);
    // The program's like, so that the filters compare the same way on both sides.
    registerCaseInsensitiveLike(db_);
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(db_);
}

RawStatement::RawStatement(const RawDatabase& database, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    // A length of -1 makes SQLite read the text up to its NUL.
    if (sqlite3_prepare_v2(database.handle(), text.constData(), -1, &statement_, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(database.handle()));
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(statement_);
}

void RawStatement::reset()
{
    sqlite3_reset(statement_);
    // The texts are dropped only after the reset, because they were bound with SQLITE_STATIC and
    // SQLite reads them in place until then.
    boundTexts_.clear();
}

void RawStatement::bindText(int place, const QString& text)
{
    // The UTF-8 bytes stay in boundTexts_ until the next reset, since SQLITE_STATIC does not copy
    // them.
    boundTexts_.push_back(text.toUtf8());
    const QByteArray& bytes = boundTexts_.back();
    sqlite3_bind_text(statement_, place, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

void RawStatement::bindDouble(int place, double value)
{
    sqlite3_bind_double(statement_, place, value);
}

bool RawStatement::step()
{
    const int result = sqlite3_step(statement_);
    // Any result other than a row or the end, such as a busy or error code, throws.
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        throw std::runtime_error("step failed");
    return result == SQLITE_ROW;
}

int RawStatement::column(const char* name) const
{
    for (int column = 0; column < sqlite3_column_count(statement_); ++column) {
        if (qstricmp(sqlite3_column_name(statement_, column), name) == 0)
            return column;
    }
    return -1;
}

int RawStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

// The trace is installed with the local recorder as its context and removed on both the normal and
// the throwing path, before the recorder is destroyed.
StatementRecording recordStatements(Connection& connection, const std::function<void()>& work)
{
    sqlite3* db = sqliteHandle(connection);
    Recorder recorder;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, traceStatement, &recorder);
    try {
        work();
    } catch (...) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return std::move(recorder.recording);
}

StatementReplay::StatementReplay(const RawDatabase& database)
    : db_(database.handle())
{
}

StatementReplay::~StatementReplay()
{
    // Each distinct text was prepared once, so each handle is finalized once.
    for (const auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
}

void StatementReplay::prepare(const StatementRecording& recording)
{
    for (const RecordedStatement& recorded : recording) {
        // Statements are keyed by their exact text, so a text recorded many times is prepared
        // once.
        if (statements_.contains(recorded.sql))
            continue;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, recorded.sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db_));
        statements_.emplace(recorded.sql, statement);
    }
}

void StatementReplay::run(const StatementRecording& recording)
{
    for (const RecordedStatement& recorded : recording) {
        // at() throws std::out_of_range for a text that prepare did not see, so prepare must be
        // called with the recording first.
        sqlite3_stmt* statement = statements_.at(recorded.sql);
        sqlite3_reset(statement);
        int place = 0;
        for (const RecordedStatement::Value& value : recorded.values) {
            // Values are bound to places 1, 2, 3… in the order they were read from the text. The
            // recorded bytes are bound with SQLITE_STATIC, so the recording must outlive the
            // steps.
            ++place;
            switch (value.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(statement, place, value.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(statement, place, value.real);
                break;
            case SQLITE_TEXT:
                sqlite3_bind_text(statement, place, value.bytes.constData(), static_cast<int>(value.bytes.size()),
                                  SQLITE_STATIC);
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(statement, place, value.bytes.constData(), static_cast<int>(value.bytes.size()),
                                  SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(statement, place);
            }
        }
        // As many rows as the program read, and the step that finds the end when the program took it.
        const int steps = recorded.rows + (recorded.ended ? 1 : 0);
        const int columns = sqlite3_column_count(statement);
        for (int step = 0; step < steps; ++step) {
            const int result = sqlite3_step(statement);
            if (result == SQLITE_DONE)
                break;
            if (result != SQLITE_ROW)
                throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(db_));
            // Every column of a row is fetched once, as text or as a double, so the values are
            // really produced.
            for (int column = 0; column < columns; ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
            }
        }
    }
}

void replayInTurn(benchmark::State& state, const RawDatabase& database, const std::vector<StatementRecording>& recordings)
{
    StatementReplay replay(database);
    for (const StatementRecording& recording : recordings)
        replay.prepare(recording);
    // Iteration k runs recording k modulo the count: with three recordings, 0, 1, 2, 0, ….
    // Preparation happens before the timed loop.
    std::size_t next = 0;
    for (auto _ : state)
        replay.run(recordings.at(next++ % recordings.size()));
}

void printStatements(const char* what, const StatementRecording& recording)
{
    std::printf("%s: %zu statements\n", what, recording.size());
    for (const RecordedStatement& statement : recording)
        std::printf("  %6d rows%s  %.100s\n", statement.rows, statement.ended ? ", end" : "     ",
                    statement.sql.simplified().constData());
}

QString rawText(sqlite3_stmt* statement, int column)
{
    // SQLite returns a null pointer for NULL, giving a null QString; the byte count sets the
    // length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

namespace {

// The benchmark's name with its arguments ("BM_DiscountRules/program/variant:1"), so that the runs of
// one benchmark with different arguments keep a median each.
std::string nameWithArguments(const benchmark::BenchmarkReporter::Run& run)
{
    // Without arguments only the function name is used.
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

// The name with its part "side" ("program" or "raw") replaced by replacement; an empty text when the
// name has no such part. An empty replacement drops the part: what is left names the path.
std::string withSide(const std::string& name, const std::string& side, const std::string& replacement)
{
    const std::string part = "/" + side;
    // Only a whole segment matches: "/program" must be followed by the end or a '/', so
    // "/programs" is passed over. "BM_DiscountRules/program/variant:1" with "raw" gives
    // "BM_DiscountRules/raw/variant:1"; with an empty replacement it gives
    // "BM_DiscountRules/variant:1".
    for (std::size_t at = name.find(part); at != std::string::npos; at = name.find(part, at + 1)) {
        const std::size_t end = at + part.size();
        if (end == name.size() || name[end] == '/')
            return name.substr(0, at) + (replacement.empty() ? "" : "/" + replacement) + name.substr(end);
    }
    return {};
}

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        // Only median aggregates are kept, in microseconds; every run still goes on to the console
        // report.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            medians_[nameWithArguments(run)] = {toMicroseconds(run.GetAdjustedRealTime(), run.time_unit),
                                                toMicroseconds(run.GetAdjustedCPUTime(), run.time_unit)};
    }
    ConsoleReporter::ReportRuns(reports);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    // The path column is at least 24 characters wide, or as wide as the longest name.
    std::size_t width = 24;
    for (const auto& entry : medians_)
        width = std::max(width, entry.first.size());
    const int pathWidth = static_cast<int>(width);
    std::printf("\n%-*s %11s %11s %7s %11s %11s %7s\n", pathWidth, "path (medians)", "program", "raw", "ratio",
                "program CPU", "raw CPU", "ratio");
    for (const auto& [name, program] : medians_) {
        const std::string path = withSide(name, "program", {});
        // Names without a program part, the raw ones among them, are skipped, so each path is
        // printed once from its program side.
        if (path.empty())
            continue;
        const auto found = medians_.find(withSide(name, "program", "raw"));
        // A program run without a raw partner is printed with dashes in the raw and ratio columns.
        if (found == medians_.end()) {
            std::printf("%-*s %11s %11s %7s %11s %11s %7s\n", pathWidth, path.c_str(),
                        qPrintable(timeText(program.real)), "-", "-", qPrintable(timeText(program.cpu)), "-", "-");
            continue;
        }
        const Median& raw = found->second;
        // Ratio of program to raw: 300 us against 100 us prints 3.00x.
        std::printf("%-*s %11s %11s %6.2fx %11s %11s %6.2fx\n", pathWidth, path.c_str(),
                    qPrintable(timeText(program.real)), qPrintable(timeText(raw.real)), program.real / raw.real,
                    qPrintable(timeText(program.cpu)), qPrintable(timeText(raw.cpu)), program.cpu / raw.cpu);
    }
}

std::vector<char*> withRunDefaults(int argc, char** argv)
{
    // Static buffers give the writable char* that argv needs, alive for the whole program.
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> arguments{argv[0], repetitions, interleaving, aggregates};
    // The defaults come first, so an option given on the command line, parsed after them, sets its
    // value again.
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    // The trailing null keeps the argv convention; the count passed on leaves it out.
    arguments.push_back(nullptr);
    return arguments;
}

int benchmarkMain(int argc, char** argv, const char* name, const std::function<void()>& run)
{
    // Set before the application is built, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    setFixedFormats();
    std::vector<char*> arguments = withRunDefaults(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    // Initialize removes the options it knows and lowers count; any left over make the program
    // exit with 1.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    try {
        // Only std::exception is caught; its message follows the program's name on stderr.
        run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
    return 0;
}

void runRegistered()
{
    RatioReporter reporter;
    // The reporter's Finalize prints the ratio table after the console report, before Shutdown.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
