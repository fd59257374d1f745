/*
 * Turns SQL with named parameters into positional SQL and runs it, picking one of two statement
 * kinds by driver. prepare rewrites ":NAME" places as "?" with toPositional, then builds a
 * SqliteStatement when the connection yields a SQLite handle and a QtSqlStatement otherwise. A run
 * is exec with the values in place order, then fetchRow until it returns false, then reset.
 * release drops the underlying statement, after which exec and fetchRow throw. On SQLite, exec
 * already steps once, so the first row waits for fetchRow as a pending row.
 */
#include "SqlStatement.h"

#include "DataSet.h"
#include "RowStore.h"
#include "SqliteConnection.h"
#include "Translation.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <sqlite3.h>

#include <vector>

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A value that binds as NULL, as Qt's drivers decide it: no value, or a null text, byte array or date,
// or an invalid date-time or time.
bool bindsNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        // The held object itself is checked, read in place without a conversion, since a variant
        // holding a null text is not itself null.
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return false;
    }
}

// Runs straight on the SQLite handle of Qt's driver.
class SqliteStatement : public SqlStatement {
public:
    SqliteStatement(sqlite3* database, const PositionalSql& sql)
        : SqlStatement(sql.names)
        , database_(database)
    {
        const QByteArray text = sql.text.toUtf8();
        // The length passed includes the terminating NUL byte of the UTF-8 text.
        if (sqlite3_prepare_v2(database_, text.constData(), static_cast<int>(text.size() + 1), &statement_, nullptr)
            != SQLITE_OK) {
            const QString reason = errorText("Unable to execute statement");
            // The constructor throws here, so the destructor never runs; the statement is
            // finalized now instead.
            sqlite3_finalize(statement_);
            throw DatabaseError(reason);
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void exec(const QList<QVariant>& values) override
    {
        requireStatement();
        // Reset first, so a run whose result was not read to its end can be bound and run again.
        sqlite3_reset(statement_);
        boundTexts_.clear();
        // Places count every use of a name: ":A = :A" has two places and needs two values.
        if (sqlite3_bind_parameter_count(statement_) != values.size())
            throw DatabaseError(QStringLiteral("Parameter count mismatch"));
        for (int place = 0; place < values.size(); ++place) {
            if (bind(place + 1, values[place]) != SQLITE_OK)
                throw DatabaseError(errorText("Unable to bind parameters"));
        }
        // The first step runs the statement, so that its errors come here, as with Qt's driver.
        step();
        // A select that yields a row reports 0; any other run reports the changes of the last
        // completed statement on the connection.
        rowsAffected_ = hasRow_ ? 0 : sqlite3_changes(database_);
    }

    QStringList fieldNames() const override
    {
        // SQLite prepares a statement anew when the schema changed, which may change its columns.
        const int prepared = sqlite3_stmt_status(statement_, SQLITE_STMTSTATUS_REPREPARE, 0);
        // The names are rebuilt when SQLite re-prepared the statement or its column count changed,
        // and quotes are stripped: a column named "\"OID\"" lists as OID.
        if (fieldNamesPrepared_ != prepared || fieldNames_.size() != sqlite3_column_count(statement_)) {
            fieldNames_.clear();
            for (int column = 0; column < sqlite3_column_count(statement_); ++column)
                fieldNames_.append(QString::fromUtf8(sqlite3_column_name(statement_, column)).remove(u'"'));
            fieldNamesPrepared_ = prepared;
        }
        return fieldNames_;
    }

    bool fetchRow(RowStore& rows) override
    {
        requireStatement();
        // The row found by exec's step, or by the last step here, is used without stepping again.
        // Trace: exec finds a row, the first fetchRow takes it, and the second fetchRow steps.
        if (!rowPending_) {
            // Once the result is done, the statement is not stepped again until the next exec.
            if (!hasRow_)
                return false;
            step();
            if (!hasRow_)
                return false;
        }
        rowPending_ = false;
        const int columns = sqlite3_column_count(statement_);
        for (int column = 0; column < columns; ++column)
            addCell(rows, column);
        rows.endRow();
        return true;
    }

    int rowsAffected() const override { return rowsAffected_; }

    void reset() override
    {
        if (statement_)
            sqlite3_reset(statement_);
        // Both flags drop so a later fetchRow returns false without stepping.
        hasRow_ = rowPending_ = false;
    }

    void release() override
    {
        // statement_ becomes null, which requireStatement turns into a DatabaseError and reset
        // skips.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }

    bool isReleased() const override { return !statement_; }

private:
    void requireStatement() const
    {
        if (!statement_)
            throw DatabaseError(_("Nessuna connessione alla banca dati."));
    }

    // The message of Qt's driver: SQLite's own text, then what failed.
    QString errorText(const char* failure) const
    {
        return QString::fromUtf8(sqlite3_errmsg(database_)) + u' ' + QLatin1String(failure);
    }

    void step()
    {
        const int result = sqlite3_step(statement_);
        // Both flags rise together only for a row; DONE and errors leave both false.
        hasRow_ = rowPending_ = result == SQLITE_ROW;
        if (result == SQLITE_ROW || result == SQLITE_DONE)
            return;
        // After an error the statement must be reset before it runs again; reset also gives the
        // error's own code and text.
        sqlite3_reset(statement_);
        throw DatabaseError(errorText("Unable to fetch row"));
    }

    int bind(int place, const QVariant& value)
    {
        // NULL is decided before the type, so a null text or an invalid date binds NULL, not an
        // empty text.
        if (bindsNull(value))
            return sqlite3_bind_null(statement_, place);
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array ends with this
            // block.
            return sqlite3_bind_blob(statement_, place, bytes.constData(), static_cast<int>(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            // A Bool binds as the integer 0 or 1.
            return sqlite3_bind_int(statement_, place, value.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(statement_, place, value.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            // UInt widens to 64 bits so values above the int range keep their value.
            return sqlite3_bind_int64(statement_, place, value.toLongLong());
        case QMetaType::QDateTime:
            return bindText(place, value.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime:
            // Times keep milliseconds, e.g. 09:05:03.007.
            return bindText(place, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        case QMetaType::QString:
            return bindText(place, *static_cast<const QString*>(value.constData()));
        default:
            return bindText(place, value.toString());
        }
    }

    // Texts go in as UTF-8, the encoding of the database, so that SQLite need not convert the value
    // at every comparison; the statement keeps them until its next run.
    int bindText(int place, const QString& text)
    {
        // SQLITE_STATIC lets SQLite use the bytes without copying; boundTexts_ keeps them until
        // the next exec clears it.
        const QByteArray& utf8 = boundTexts_.emplace_back(text.toUtf8());
        return sqlite3_bind_text(statement_, place, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    }

    // Cells typed as Qt's driver types them: whole numbers as 64-bit integers, NULL as a null text.
    void addCell(RowStore& rows, int column) const
    {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            rows.addInteger(sqlite3_column_int64(statement_, column));
            break;
        case SQLITE_FLOAT:
            rows.addDouble(sqlite3_column_double(statement_, column));
            break;
        case SQLITE_NULL:
            // NULL is stored with the text type, so it reads back as a null text.
            rows.addNull(QMetaType::QString);
            break;
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
            rows.addBytes(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
            break;
        }
        default: {
            // The default case takes SQLITE_TEXT; the text is asked for before the byte count, so
            // the count is that of its UTF-8 form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
            rows.addText(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
            break;
        }
        }
    }

    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
    // A row has come and not all of the result is read yet.
    bool hasRow_ = false;
    // The row of the last step waits to be fetched.
    bool rowPending_ = false;
    int rowsAffected_ = 0;
    // The texts bound to the current run.
    std::vector<QByteArray> boundTexts_;
    mutable QStringList fieldNames_;
    mutable int fieldNamesPrepared_ = -1;
};

QString queryErrorText(const QSqlQuery& query)
{
    return databaseErrorText(query.lastError(), _("Errore della banca dati."));
}

// Any other driver, through QSqlQuery.
class QtSqlStatement : public SqlStatement {
public:
    QtSqlStatement(const QSqlDatabase& database, const PositionalSql& sql)
        : SqlStatement(sql.names)
        , query_(std::make_unique<QSqlQuery>(database))
    {
        // Forward-only, as rows are only ever read in order once.
        query_->setForwardOnly(true);
        if (!query_->prepare(sql.text))
            throw DatabaseError(queryErrorText(*query_));
    }

    void exec(const QList<QVariant>& values) override
    {
        requireQuery();
        for (int place = 0; place < values.size(); ++place) {
            const QVariant& value = values[place];
            // An invalid value binds as a null text, so it binds NULL with a type.
            query_->bindValue(place, value.isValid() ? value : QVariant(QMetaType::fromType<QString>()));
        }
        if (!query_->exec())
            throw DatabaseError(queryErrorText(*query_));
        // The column count is read once per run, not at every row.
        columns_ = query_->record().count();
    }

    QStringList fieldNames() const override
    {
        QStringList names;
        const QSqlRecord record = query_->record();
        for (int column = 0; column < record.count(); ++column)
            names.append(record.fieldName(column));
        return names;
    }

    bool fetchRow(RowStore& rows) override
    {
        requireQuery();
        // next returns false both at the end and on an error; lastError tells them apart.
        if (!query_->next()) {
            if (query_->lastError().isValid())
                throw DatabaseError(queryErrorText(*query_));
            return false;
        }
        for (int column = 0; column < columns_; ++column)
            rows.addVariant(query_->value(column));
        rows.endRow();
        return true;
    }

    int rowsAffected() const override { return query_->numRowsAffected(); }

    void reset() override
    {
        // finish ends the result but keeps the query prepared.
        if (query_)
            query_->finish();
    }

    void release() override { query_.reset(); }

    bool isReleased() const override { return !query_; }

private:
    void requireQuery() const
    {
        if (!query_)
            throw DatabaseError(_("Nessuna connessione alla banca dati."));
    }

    std::unique_ptr<QSqlQuery> query_;
    int columns_ = 0;
};

} // namespace

SqlStatement::SqlStatement(const QStringList& parameterNames)
{
    // Names are kept upper-cased: ":oid" lists as OID.
    for (const QString& name : parameterNames)
        parameterNames_.append(name.toUpper());
}

PositionalSql toPositional(const QString& sql)
{
    PositionalSql result;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A quoted text is copied up to its closing quote. A doubled quote, as in 'it''s', reads
        // as two quoted texts side by side; an unclosed quote copies the rest of the text and ends
        // the loop.
        if (c == u'\'' || c == u'"') {
            qsizetype end = i + 1;
            while (end < n && sql[end] != c)
                ++end;
            result.text += sql.mid(i, end + 1 - i);
            i = end + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                end = n;
            result.text += sql.mid(i, end - i);
            i = end;
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            result.names.append(sql.mid(i + 1, end - i - 1));
            result.text += u'?';
            i = end;
        } else {
            result.text += c;
            ++i;
        }
    }
    return result;
}

std::unique_ptr<SqlStatement> SqlStatement::prepare(const QSqlDatabase& database, const QString& sql)
{
    const PositionalSql positional = toPositional(sql);
    // The direct SQLite path is taken whenever the driver exposes a SQLite handle.
    if (sqlite3* handle = sqliteHandle(database))
        return std::make_unique<SqliteStatement>(handle, positional);
    return std::make_unique<QtSqlStatement>(database, positional);
}
