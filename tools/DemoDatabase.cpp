/*
 * Builds a SQLite file from a schema script and fills it through one reusable prepared insert per
 * table. The constructor opens the file under a connection name of its own, runs every script
 * statement except the index statements, and begins a transaction. table() hands out TableWriters
 * that bind and run rows inside that transaction. finish() builds the held-back indexes, runs
 * ANALYZE, releases each writer's statement and commits; without it the destructor rolls
 * everything back.
 */
#include "DemoDatabase.h"

#include <QSqlError>
#include <QUuid>

#include <stdexcept>

// Splits at each ";" followed by a line break and drops lines whose trimmed text starts with "--";
// "create table a (x);\n-- note\ncreate index i on a (x);" gives "create table a (x)" and "create
// index i on a (x)", the last losing its ";" through the chop below.
QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    for (const QString& part : script.split(QStringLiteral(";\n"))) {
        QStringList lines;
        for (const QString& line : part.split(u'\n')) {
            if (!line.trimmed().startsWith(QStringLiteral("--")))
                lines.append(line);
        }
        QString statement = lines.join(u'\n').trimmed();
        if (statement.endsWith(u';'))
            statement.chop(1);
        // Parts left with only comment lines or blanks come out empty and are skipped.
        if (!statement.trimmed().isEmpty())
            statements.append(statement);
    }
    return statements;
}

TableWriter::TableWriter(const QSqlDatabase& database, const QString& table, const QStringList& columns)
    : table_(table), columnCount_(static_cast<int>(columns.size())), query_(database)
{
    // One "?" per column: columns a, b, c give "insert into t (a, b, c) values (?, ?, ?)",
    // prepared once and reused for every row.
    QStringList placeholders;
    for (int i = 0; i < columnCount_; ++i)
        placeholders.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    query_.setForwardOnly(true);
    if (!query_.prepare(sql))
        throw std::runtime_error(
            ("cannot prepare the insert into " + table + ": " + query_.lastError().text()).toStdString());
}

void TableWriter::insert(std::span<const QVariant> values)
{
    if (static_cast<int>(values.size()) != columnCount_)
        throw std::logic_error(("wrong number of values for " + table_).toStdString());
    int index = 0;
    for (const QVariant& value : values)
        query_.bindValue(index++, value);
    // rows_ grows only after a successful exec, so rows() counts the rows actually stored.
    if (!query_.exec())
        throw std::runtime_error(("cannot insert into " + table_ + ": " + query_.lastError().text()).toStdString());
    ++rows_;
}

void TableWriter::close()
{
    query_.finish();
    query_ = QSqlQuery();
}

// The random suffix gives each instance its own Qt connection, so two DemoDatabase objects never
// share or remove each other's connection.
DemoDatabase::DemoDatabase(const QString& file, const QString& schemaScript)
    : connectionName_(QStringLiteral("makedemodb-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    database_.setDatabaseName(file);
    if (!database_.open())
        throw std::runtime_error(("cannot open " + file + ": " + database_.lastError().text()).toStdString());
    // The file is new and is thrown away on failure: no journal, no waiting for the disk.
    execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    execute(QStringLiteral("PRAGMA synchronous = OFF"));
    execute(QStringLiteral("PRAGMA cache_size = -200000"));
    const QStringList statements = splitSqlScript(schemaScript);
    // A script that is empty or holds only comments is refused rather than giving a file without
    // tables.
    if (statements.isEmpty())
        throw std::runtime_error("the schema script holds no statement");
    for (const QString& statement : statements) {
        // Indexes are cheaper to build once over all rows than to keep up while inserting.
        if (statement.startsWith(QStringLiteral("create index"), Qt::CaseInsensitive))
            deferredStatements_.append(statement);
        else
            execute(statement);
    }
    if (!database_.transaction())
        throw std::runtime_error(("cannot begin a transaction: " + database_.lastError().text()).toStdString());
}

DemoDatabase::~DemoDatabase()
{
    // Writers are destroyed first, so their prepared statements are released before the connection
    // closes.
    writers_.clear();
    if (!committed_ && database_.isOpen())
        database_.rollback();
    database_.close();
    // database_ is emptied first because removeDatabase expects no QSqlDatabase object to be using
    // the connection any more.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

TableWriter& DemoDatabase::table(const QString& name, const QStringList& columns)
{
    // Writers sit behind unique_ptr, so the returned reference stays valid when the vector grows;
    // the vector's order is the order summary() reports.
    writers_.emplace_back(name, std::make_unique<TableWriter>(database_, name, columns));
    return *writers_.back().second;
}

void DemoDatabase::finish()
{
    // The index statements held back by the constructor are run now over all rows, then ANALYZE
    // gathers the planner's statistics.
    for (const QString& statement : std::as_const(deferredStatements_))
        execute(statement);
    execute(QStringLiteral("ANALYZE"));
    for (auto& writer : writers_)
        writer.second->close();
    if (!database_.commit())
        throw std::runtime_error(("cannot commit: " + database_.lastError().text()).toStdString());
    committed_ = true;
    // The rollback journal is switched back on only after the commit, for later use of the
    // finished file.
    execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

QString DemoDatabase::summary() const
{
    QStringList parts;
    for (const auto& [name, writer] : writers_)
        parts.append(name + u' ' + QString::number(writer->rows()));
    return parts.join(QStringLiteral(", "));
}

void DemoDatabase::execute(const QString& statement)
{
    QSqlQuery query(database_);
    if (!query.exec(statement))
        throw std::runtime_error((statement.left(80) + ": " + query.lastError().text()).toStdString());
}
