#include "BenchSupport.h"

#include "Connection.h"
#include "DataSet.h"
#include "IniFile.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

const QString dataSourceName = QStringLiteral("QuorlaAgent");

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

} // namespace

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
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral(QA_MAKEDEMODB), arguments + QStringList{QStringLiteral("--output"), file});
    if (!maker.waitForFinished(-1) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0)
        throw std::runtime_error("makedemodb failed");
    std::printf("demo database: %s", maker.readAllStandardOutput().constData());
    return file;
}

void openSqlite(Connection& connection, const QString& databaseFile)
{
    IniFile(Registry::userOdbcIniPath()).writeString(dataSourceName, QStringLiteral("Database"), databaseFile);
    connection.setDatabaseKind(QStringLiteral("2"));
    connection.setConnectionString(QStringLiteral("Data Source=") + dataSourceName);
    connection.open();
}

void copyQueryText(const Query& from, Query& to)
{
    to.setSql(from.sql());
    for (const QString& name : from.parameterNames())
        to.setParam(name, from.param(name));
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

long statusKiB(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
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
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QString preparedSqlContaining(Connection& connection, const QString& part)
{
    const QVariant handle = connection.database().driver()->handle();
    auto* db = *static_cast<sqlite3* const*>(handle.constData());
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement)) {
        const QString sql = QString::fromUtf8(sqlite3_sql(statement));
        if (sql.contains(part, Qt::CaseInsensitive))
            return sql;
    }
    throw std::runtime_error(("no statement of the program holds " + part).toStdString());
}

RawDatabase::RawDatabase(const QString& file)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    sqlite3_exec(db_, "pragma cache_size = -65536", nullptr, nullptr, nullptr);
}

RawDatabase::RawDatabase(const QString&, Connection& c) { db_ = *static_cast<sqlite3* const*>(c.database().driver()->handle().constData()); own_ = false; }
RawDatabase::~RawDatabase()
{
    if (own_) sqlite3_close(db_);
}

RawStatement::RawStatement(const RawDatabase& database, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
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
    boundTexts_.clear();
}

void RawStatement::bindText(int place, const QString& text)
{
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

QString rawText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            medians_[run.run_name.function_name] = {toMicroseconds(run.GetAdjustedRealTime(), run.time_unit),
                                                    toMicroseconds(run.GetAdjustedCPUTime(), run.time_unit)};
    }
    ConsoleReporter::ReportRuns(reports);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%-24s %11s %11s %7s %11s %11s %7s\n", "path (medians)", "program", "raw", "ratio", "program CPU",
                "raw CPU", "ratio");
    const std::string programSuffix = "/program";
    for (const auto& [name, program] : medians_) {
        if (!name.ends_with(programSuffix))
            continue;
        const std::string path = name.substr(0, name.size() - programSuffix.size());
        const auto found = medians_.find(path + "/raw");
        if (found == medians_.end()) {
            std::printf("%-24s %11s %11s %7s %11s %11s %7s\n", path.c_str(), qPrintable(timeText(program.real)), "-",
                        "-", qPrintable(timeText(program.cpu)), "-", "-");
            continue;
        }
        const Median& raw = found->second;
        std::printf("%-24s %11s %11s %6.2fx %11s %11s %6.2fx\n", path.c_str(), qPrintable(timeText(program.real)),
                    qPrintable(timeText(raw.real)), program.real / raw.real, qPrintable(timeText(program.cpu)),
                    qPrintable(timeText(raw.cpu)), program.cpu / raw.cpu);
    }
}

std::vector<char*> withRunDefaults(int argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> arguments{argv[0], repetitions, interleaving, aggregates};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    return arguments;
}
