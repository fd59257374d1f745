#pragma once
// What the benchmarks share: a private folder for the run's settings and odbc.ini, the demo database
// maker, the program's connection on a SQLite file, a few measures of the process, the same SQL run
// straight through SQLite's C API (also as recorded from the program's connection), a reporter that
// sets the program's time of each path beside the raw time, and the programs' main().
//
// A path is measured by two benchmarks named "<path>/program" and "<path>/raw" (the part may also stand
// before the arguments: "BM_DiscountRules/program/variant:1" pairs with "BM_DiscountRules/raw/variant:1");
// the reporter prints the medians of both and their ratio at the end of the run.

#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Connection;
class Query;
struct sqlite3;
struct sqlite3_stmt;

// The run's private folder: settings, odbc.ini and working folder, set before anything reads them.
class PrivateFolder {
public:
    PrivateFolder();

    QString path(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
};

// Makes the demo database file in the folder with the maker's arguments (besides --output) and prints
// the maker's summary; throws std::runtime_error when the maker fails.
QString makeDemoDatabase(const PrivateFolder& folder, const QString& fileName, const QStringList& arguments);
// The same, making the file given.
void makeDemoDatabase(const QString& file, const QStringList& arguments);

// openSqlite, which opens the program's connection on a SQLite file through the private odbc.ini,
// comes from the test support.

// The same SQL text and parameter values, on another query.
void copyQueryText(const Query& from, Query& to);

// Lets the event loop run for the time given.
void processEventsFor(int milliseconds);

// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 when it cannot be read.
long statusKiB(const char* name);
double mebibytes(long kib);
// Heap bytes in use (small blocks and mapped large ones).
std::size_t heapInUse();

// The SQL text as the connection's SQLite handle holds it after the program ran it: the first of the
// handle's statements whose text contains the part (the parameters appear as "?").
QString preparedSqlContaining(Connection& connection, const QString& part);

// A connection of its own on the file, with the page cache the program's connection has.
class RawDatabase {
public:
    // Read-only unless writable is asked for.
    explicit RawDatabase(const QString& file, bool writable = false);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement of the raw connection, run again with new values.
class RawStatement {
public:
    RawStatement(const RawDatabase& database, const QString& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Resets the statement for its next run.
    void reset();
    void bindText(int place, const QString& text);
    void bindDouble(int place, double value);
    // True while a row comes.
    bool step();
    // The position of a column by its case-insensitive name; -1 when there is none.
    int column(const char* name) const;
    int columnCount() const;
    sqlite3_stmt* handle() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    // Texts bound stay alive until the next run.
    std::vector<QByteArray> boundTexts_;
};

// What a connection of the program ran while it was recorded: each statement's text as prepared, the
// values bound to it, how many rows the program stepped through and whether it stepped on to the end
// of them, in the order they ran.
struct RecordedStatement {
    struct Value {
        int type = 0; // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
        long long integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    QByteArray sql;
    std::vector<Value> values;
    int rows = 0;
    // A statement that writes always ends; a list that the program stopped reading does not.
    bool ended = false;
};
using StatementRecording = std::vector<RecordedStatement>;

// Records what the program's connection runs while work runs. The bound values are read back from the
// statement's text with its values expanded.
StatementRecording recordStatements(Connection& connection, const std::function<void()>& work);

// Runs recordings again through the C API on a connection of its own: each statement prepared once and
// reset for every run, its values bound, as many rows stepped as the program stepped (and the step to
// the end when the program took it), every value of them taken once.
class StatementReplay {
public:
    explicit StatementReplay(const RawDatabase& database);
    ~StatementReplay();
    StatementReplay(const StatementReplay&) = delete;
    StatementReplay& operator=(const StatementReplay&) = delete;

    // Prepares the statements of the recording that are not prepared yet.
    void prepare(const StatementRecording& recording);
    void run(const StatementRecording& recording);

private:
    sqlite3* db_;
    std::map<QByteArray, sqlite3_stmt*> statements_;
};

// The raw side of a path: one recording run in every iteration, the recordings in turn, their statements
// prepared before the timing.
void replayInTurn(benchmark::State& state, const RawDatabase& database, const std::vector<StatementRecording>& recordings);

// The statements of a recording with the rows read of each ("end" when the program also stepped to the
// end of them), printed so that a change of them shows.
void printStatements(const char* what, const StatementRecording& recording);

// The text of a column of the current row, or a null text for NULL.
QString rawText(sqlite3_stmt* statement, int column);

// Prints the console report and, at the end, for every path the median of "<path>/program", the
// median of "<path>/raw" and their ratio, of the real time and of the CPU time (on a machine shared
// with other work the CPU time shows the work done, the real time also the waiting for a processor).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    struct Median {
        double real = 0; // microseconds
        double cpu = 0;
    };
    std::map<std::string, Median> medians_;
};

// The main() of a benchmark program: the offscreen application with the fixed formats and the run
// defaults, then run, which makes what the benchmarks work on, registers them and calls
// runRegistered(); an error it throws ends the program with the name and the message. The exit code.
int benchmarkMain(int argc, char** argv, const char* name, const std::function<void()>& run);
// Runs the registered benchmarks with the ratio reporter.
void runRegistered();

// The options every run starts from (medians of 7 repetitions, interleaved at random, so that a
// change of the machine's load meets program and raw alike), followed by those given.
std::vector<char*> withRunDefaults(int argc, char** argv);
