#pragma once
// A query over the program's connection that reads its whole result into memory: record count,
// navigation, bookmarks and fields by name, with named parameters (":OID") kept in the SQL text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <stdexcept>

class Connection;
class QSqlError;

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The driver's text of the error, or fallback when the driver gives none.
QString databaseErrorText(const QSqlError& error, const QString& fallback);

// The fields of a data set's current row, read by their case-insensitive name: what a query and an
// in-memory table have in common for the code that copies rows from one to the other.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // The value of a field of the current row; an unknown field throws DatabaseError.
    virtual QVariant value(const QString& field) const = 0;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    // The value as the program shows it (variantToText); NULL gives the empty text.
    QString asString(const QString& field) const;
    // NULL and texts that are no number give 0.
    double asFloat(const QString& field) const;
    // A floating-point value is cut to its integer part; NULL gives 0.
    int asInteger(const QString& field) const;
};

// Rows and named columns held in memory: what grids and reports read, whatever the data set.
class TabularData {
public:
    virtual ~TabularData() = default;
    virtual bool isActive() const = 0;
    virtual int recordCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual const QVariant& cell(int row, int column) const = 0;
};

class Query : public TabularData, public FieldReader {
public:
    using Row = QVector<QVariant>;
    using Bookmark = int;

    explicit Query(Connection* connection = nullptr);

    void setConnection(Connection* connection) { connection_ = connection; }
    Connection* connection() const { return connection_; }

    // Replaces the SQL text; parameter values already set for names still used are kept.
    void setSql(const QString& sql);
    // Appends a line to the SQL text.
    void addSql(const QString& line);
    QString sql() const { return sql_; }
    // The parameter names of the SQL text in order of first use, without the colon.
    QStringList parameterNames() const;
    // Sets a named parameter (with or without its colon); unset parameters are bound as NULL.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // Runs the SQL as a select and reads every row; throws DatabaseError.
    void open();
    // Runs the SQL as a statement; returns the rows affected; throws DatabaseError.
    int execSql();
    void close();
    bool isActive() const override { return active_; }

    int recordCount() const override { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Index of the current row, 0-based; -1 when the result is empty.
    int recNo() const { return rows_.isEmpty() ? -1 : current_; }
    void setRecNo(int row);
    Bookmark bookmark() const { return recNo(); }
    void gotoBookmark(Bookmark bookmark) { setRecNo(bookmark); }

    int fieldCount() const { return static_cast<int>(fieldNames_.size()); }
    QStringList fieldNames() const override { return fieldNames_; }
    // Index of a field by its case-insensitive name; -1 when the result has none.
    int fieldIndex(const QString& name) const;

    // Fields of the current row; an unknown field name throws DatabaseError.
    QVariant value(const QString& field) const override;

    // Direct access for grid models.
    const QVariant& cell(int row, int column) const override { return rows_[row][column]; }

private:
    void runPrepared(class QSqlQuery& query, bool forwardOnly);
    int requireField(const QString& field) const;
    const Row& currentRow() const;

    Connection* connection_;
    QString sql_;
    QHash<QString, QVariant> params_;
    QStringList fieldNames_;
    QHash<QString, int> fieldIndex_;
    QVector<Row> rows_;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool active_ = false;
};

// Text of a value as the program shows it: numbers with up to 15 significant digits and the decimal
// separator in force.
QString variantToText(const QVariant& value);
