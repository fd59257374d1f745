#pragma once
// A prepared statement of the program's connection, run again and again with new parameter values.
// The SQL names its parameters (":OID"); they are bound by position, in the order they appear, so
// that every driver binds the same way and a name may be used more than once. On SQLite the
// statement runs straight on the handle of Qt's driver and reads each row into the compact row store
// without a QVariant per cell; other drivers go through QSqlQuery. Values are typed and bound as
// Qt's drivers do.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class RowStore;

// The SQL text with "?" in place of each named parameter, and the names in the order of their places.
// Quoted texts, quoted identifiers and comments are left alone.
struct PositionalSql {
    QString text;
    QStringList names;
};
PositionalSql toPositional(const QString& sql);

class SqlStatement {
public:
    virtual ~SqlStatement() = default;

    // The statement of the SQL text; throws DatabaseError when the database refuses it.
    static std::unique_ptr<SqlStatement> prepare(const QSqlDatabase& database, const QString& sql);

    // The parameter names of the SQL text, one per place, without the colon and upper-cased.
    const QStringList& parameterNames() const { return parameterNames_; }

    // Binds the values to the places in order (a missing or null value binds NULL) and runs the
    // statement; throws DatabaseError.
    virtual void exec(const QList<QVariant>& values) = 0;
    // The names of the result's columns, known once the statement ran.
    virtual QStringList fieldNames() const = 0;
    // Appends the result's next row to rows; false at the end. Throws DatabaseError.
    virtual bool fetchRow(RowStore& rows) = 0;
    // Rows changed by a statement that is not a select.
    virtual int rowsAffected() const = 0;
    // Ends the reading of the result; the statement stays prepared for the next run.
    virtual void reset() = 0;
    // Gives the statement up for good, as its connection closes; a later run throws DatabaseError.
    virtual void release() = 0;
    virtual bool isReleased() const = 0;

protected:
    explicit SqlStatement(const QStringList& parameterNames);

private:
    QStringList parameterNames_;
};
