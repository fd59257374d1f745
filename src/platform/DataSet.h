#pragma once
// A query over the program's connection that reads its result into memory: record count,
// navigation, bookmarks and fields by name, with named parameters (":OID") kept in the SQL text.
// Statements are prepared once per SQL text and connection and run again with new values.

#include "RowStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <unordered_map>

class Connection;
class QSqlError;
class SqlStatement;

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A failure while the rows of a result are read, after its statement ran.
class RowReadError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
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
    // Every row of the data set (one that reads its result in parts reads the rest first).
    virtual int recordCount() const = 0;
    // The rows at hand without reading further.
    virtual int rowsRead() const { return recordCount(); }
    virtual QStringList fieldNames() const = 0;
    // A cell of a row at hand.
    virtual QVariant cell(int row, int column) const = 0;
};

class Query : public TabularData, public FieldReader {
public:
    using Bookmark = int;

    explicit Query(Connection* connection = nullptr);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query(Query&&) = default;

    void setConnection(Connection* connection);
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

    // A one-way query holds only its current row: for reading a result once, from first to last row,
    // with next(). Set before opening.
    void setUniDirectional(bool uniDirectional) { uniDirectional_ = uniDirectional; }

    // Runs the SQL as a select and reads every row; throws DatabaseError, RowReadError when the
    // statement ran but its rows could not all be read.
    void open();
    // Runs the SQL as a select and reads its first rows only; the rest is read by readMore, or at once
    // by whatever needs it: recordCount, last, a move to a row further on. Throws DatabaseError.
    void openFirstRows(int rows);
    // Reads further rows for about the given time; false once the whole result is read. A failure
    // closes the query, so that no part of the result looks like all of it, and throws RowReadError.
    bool readMore(std::chrono::milliseconds time);
    // Reads the rest of the result; throws DatabaseError as readMore does.
    void readAll() const;
    bool isCompletelyRead() const { return !reading_; }
    // Runs the SQL as a statement; returns the rows affected; throws DatabaseError.
    int execSql();
    void close();
    bool isActive() const override { return active_; }

    // Reads the rest of the result first; throws DatabaseError as readMore does.
    int recordCount() const override;
    int rowsRead() const override { return rows_.rowCount(); }
    bool isEmpty() const { return rows_.rowCount() == 0; }
    void first();
    // Moves to the next row, reading it when it is not read yet; throws DatabaseError as readMore does.
    void next();
    void prior();
    void last();
    bool eof() const { return eof_ || isEmpty(); }
    bool bof() const { return bof_; }
    // Index of the current row, 0-based; -1 when the result is empty.
    int recNo() const { return isEmpty() ? -1 : current_; }
    void setRecNo(int row);
    Bookmark bookmark() const { return recNo(); }
    void gotoBookmark(Bookmark bookmark) { setRecNo(bookmark); }

    int fieldCount() const { return static_cast<int>(fieldNames_.size()); }
    QStringList fieldNames() const override { return fieldNames_; }
    // Index of a field by its case-insensitive name; -1 when the result has none.
    int fieldIndex(const QString& name) const;

    // A field of the result, found once by its name and then read by its position, row after row.
    struct Field {
        QString name;
        // -1 when the result has no such field.
        int position = -1;
    };
    Field field(const QString& name) const { return {name, fieldIndex(name)}; }

    // Fields of the current row; an unknown field throws DatabaseError.
    QVariant value(const QString& name) const override;
    QVariant value(const Field& field) const;
    using FieldReader::isNull;
    bool isNull(const Field& field) const;
    using FieldReader::asString;
    QString asString(const Field& field) const;
    using FieldReader::asFloat;
    double asFloat(const Field& field) const;
    using FieldReader::asInteger;
    int asInteger(const Field& field) const;

    // Direct access for grid models; a cell outside the rows read and the fields is NULL.
    QVariant cell(int row, int column) const override;

    // Bytes held by the rows read.
    std::size_t bytesHeld() const { return rows_.bytesHeld(); }

private:
    // Runs the statement of the SQL text with the parameter values; throws DatabaseError.
    void runStatement();
    // Hands the statement back to the connection for other queries of the same text.
    void giveBackStatement();
    void startReading();
    // Reads up to rows more rows, or for about the given time; false once the result is read.
    bool readRows(int rows, std::chrono::milliseconds time) const;
    void finishReading() const;
    void closeAfterFailure() const;
    void takeFieldNames(const QStringList& names);
    QVariant valueAt(int position) const;

    Connection* connection_;
    QString sql_;
    // The parameter names of parameterNamesSql_, found once for a text run again and again.
    mutable QStringList parameterNames_;
    mutable QString parameterNamesSql_;
    // Parameter values by upper-cased name. The standard map, since Qt's QHash looks QString keys up
    // ten times slower, which counts for a query with dozens of parameters run at every keystroke.
    std::unordered_map<QString, QVariant> params_;
    bool uniDirectional_ = false;
    QStringList fieldNames_;
    // Field positions by the names asked for, kept while the result's fields stay the same.
    mutable std::unordered_map<QString, int> fieldPositions_;
    // The prepared statement of statementSql_, kept for the next run while the SQL text stays the same.
    std::shared_ptr<SqlStatement> statement_;
    QString statementSql_;
    // The result as read so far, and whether more of it is to be read from the statement. Reading the
    // rest changes nothing a caller sees, so it is allowed on a const query.
    mutable RowStore rows_;
    mutable bool reading_ = false;
    mutable bool active_ = false;
    int current_ = 0;
    bool eof_ = true;
    bool bof_ = true;
};

// Text of a value as the program shows it: numbers with up to 15 significant digits and the decimal
// separator in force.
QString variantToText(const QVariant& value);
