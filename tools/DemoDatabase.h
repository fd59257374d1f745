#pragma once
// The SQLite file being made: the schema script's tables, fast bulk inserts through prepared
// statements with bound values, and the row count of every table.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

// The statements of a schema script: split at ";" + line end, comment lines dropped.
QStringList splitSqlScript(const QString& script);

class TableWriter {
public:
    TableWriter(const QSqlDatabase& database, const QString& table, const QStringList& columns);

    // One row, the values in the order of the columns; a null QVariant stores NULL.
    void insert(std::initializer_list<QVariant> values)
    {
        insert(std::span<const QVariant>(values.begin(), values.size()));
    }
    void insert(const QVariantList& values)
    {
        insert(std::span<const QVariant>(values.constData(), static_cast<std::size_t>(values.size())));
    }
    void insert(std::span<const QVariant> values);
    qint64 rows() const { return rows_; }
    // Releases the prepared statement; no more rows can be written.
    void close();

private:
    QString table_;
    int columnCount_;
    QSqlQuery query_;
    qint64 rows_ = 0;
};

class DemoDatabase {
public:
    // Opens the (new, empty) file and creates the tables of the schema script; the script's
    // indexes are built by finish(), after the rows are in.
    DemoDatabase(const QString& file, const QString& schemaScript);
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

    TableWriter& table(const QString& name, const QStringList& columns);
    void finish();
    // "t_agent 4, t_customer 300, ..." in the order the tables were written.
    QString summary() const;

private:
    void execute(const QString& statement);

    QString connectionName_;
    QSqlDatabase database_;
    QStringList deferredStatements_;
    bool committed_ = false;
    std::vector<std::pair<QString, std::unique_ptr<TableWriter>>> writers_;
};

// The value for a text column: NULL for a null text.
inline QVariant nullable(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}
