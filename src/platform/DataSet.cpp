/*
 * Implements Query, which runs its SQL through a statement taken from the connection for that text
 * and reads the result into an in-memory RowStore in parts. runStatement binds parameter values in
 * the statement's parameter order, and startReading then lets readRows fetch rows on demand.
 * Navigation (next, last, setRecNo) and recordCount read further rows themselves, so openFirstRows
 * can show the first rows before the rest is fetched. The statement is kept while the SQL text
 * stays the same, and is handed back to the connection on destruction, on a change of connection
 * or when the text changes. A failure while reading clears the rows, so that a partial result
 * never looks complete.
 */
#include "DataSet.h"

#include "Connection.h"
#include "FormatSettings.h"
#include "Translation.h"

#include "SqlStatement.h"

#include <QElapsedTimer>
#include <QSqlError>

DatabaseError::DatabaseError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString databaseErrorText(const QSqlError& error, const QString& fallback)
{
    // Trimmed, so a driver text made only of blanks also gives the fallback.
    const QString text = error.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

namespace {

QString paramKey(const QString& name)
{
    // One leading colon is dropped and the name is upper-cased, so ":oid", "OID" and "oid" all
    // name one parameter. runStatement looks values up by the statement's own parameter names
    // without this conversion.
    return (name.startsWith(u':') ? name.mid(1) : name).toUpper();
}

// A value as an integer: a floating-point value is cut to its integer part, NULL gives 0.
int integerOf(const QVariant& value)
{
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2; other types go through
    // QVariant::toInt.
    return value.typeId() == QMetaType::Double ? static_cast<int>(value.toDouble()) : value.toInt();
}

// Rows read between two looks at the clock while reading for a given time.
constexpr int rowsBetweenClockReads = 64;

} // namespace

Query::Query(Connection* connection)
    : connection_(connection)
{
}

Query::~Query()
{
    // close ends any reading and resets the statement before the statement is handed back.
    close();
    giveBackStatement();
}

void Query::setConnection(Connection* connection)
{
    close();
    giveBackStatement();
    connection_ = connection;
}

void Query::setSql(const QString& sql)
{
    sql_ = sql;
}

void Query::addSql(const QString& line)
{
    if (!sql_.isEmpty())
        sql_ += u'\n';
    sql_ += line;
}

QStringList Query::parameterNames() const
{
    // The isNull test forces the first computation: a null sql_ would otherwise compare equal to
    // the still-null cache key.
    if (parameterNamesSql_.isNull() || parameterNamesSql_ != sql_) {
        parameterNames_ = toPositional(sql_).names;
        // removeDuplicates keeps the first occurrence, so the order of first use survives.
        parameterNames_.removeDuplicates();
        parameterNamesSql_ = sql_;
    }
    return parameterNames_;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    params_.insert_or_assign(paramKey(name), value);
}

QVariant Query::param(const QString& name) const
{
    const auto found = params_.find(paramKey(name));
    return found == params_.end() ? QVariant() : found->second;
}

void Query::runStatement()
{
    close();
    if (!connection_ || !connection_->isConnected())
        throw DatabaseError(_("Nessuna connessione alla banca dati."));
    // A statement released with its closed connection, or one prepared for another text, is given
    // back before a new one is taken.
    if (statement_ && (statement_->isReleased() || statementSql_ != sql_))
        giveBackStatement();
    if (!statement_) {
        statement_ = connection_->takeStatement(sql_);
        statementSql_ = sql_;
    }
    // Values follow the statement's parameter order; a name with no value set binds an invalid
    // QVariant, that is NULL.
    QList<QVariant> values;
    values.reserve(statement_->parameterNames().size());
    for (const QString& name : statement_->parameterNames()) {
        const auto found = params_.find(name);
        values.append(found == params_.end() ? QVariant() : found->second);
    }
    try {
        statement_->exec(values);
    } catch (const DatabaseError&) {
        // Resetting after a failed run leaves the kept statement fit to run again.
        statement_->reset();
        throw;
    }
}

void Query::giveBackStatement()
{
    // A statement given up with its closed connection is only dropped.
    if (statement_ && !statement_->isReleased())
        connection_->returnStatement(statementSql_, std::move(statement_));
    // Clears the pointer in the released case too, where nothing is handed back.
    statement_.reset();
}

void Query::startReading()
{
    runStatement();
    // The field names come first, because the store is sized by fieldCount.
    takeFieldNames(statement_->fieldNames());
    rows_.reset(fieldCount());
    reading_ = true;
    active_ = true;
}

void Query::takeFieldNames(const QStringList& names)
{
    // A statement run again gives the same names: the positions found for them stay.
    if (!names.isSharedWith(fieldNames_) && names != fieldNames_)
        fieldPositions_.clear();
    fieldNames_ = names;
}

void Query::open()
{
    openFirstRows(-1);
}

void Query::openFirstRows(int rows)
{
    startReading();
    // A one-way query reads just its first row whatever rows asks for. A negative count reads
    // everything, and the maximum duration means no time limit.
    readRows(uniDirectional_ ? 1 : rows, std::chrono::milliseconds::max());
    first();
}

bool Query::readMore(std::chrono::milliseconds time)
{
    return readRows(-1, time);
}

void Query::readAll() const
{
    readRows(-1, std::chrono::milliseconds::max());
}

bool Query::readRows(int rows, std::chrono::milliseconds time) const
{
    if (!reading_)
        return false;
    QElapsedTimer clock;
    clock.start();
    try {
        for (int read = 0; rows < 0 || read < rows; ++read) {
            if (!statement_->fetchRow(rows_)) {
                finishReading();
                return false;
            }
            // The clock is read only after rows 64, 128 and so on. Each call therefore reads at
            // least 64 rows before the time can stop it, unless the result ends first.
            if (read % rowsBetweenClockReads == rowsBetweenClockReads - 1 && clock.elapsed() >= time.count())
                break;
        }
    } catch (const DatabaseError& error) {
        closeAfterFailure();
        // Rethrown as RowReadError so that callers can tell a failure while reading from one while
        // running.
        throw RowReadError(error.message());
    }
    return true;
}

void Query::finishReading() const
{
    if (!reading_)
        return;
    reading_ = false;
    // The statement is reset only once, when the result is exhausted or reading is given up.
    statement_->reset();
}

void Query::closeAfterFailure() const
{
    finishReading();
    rows_.clear();
    active_ = false;
}

int Query::execSql()
{
    runStatement();
    const int affected = statement_->rowsAffected();
    // The statement is reset before returning, so it stays ready for the next run.
    statement_->reset();
    return affected;
}

void Query::close()
{
    finishReading();
    rows_.clear();
    current_ = 0;
    eof_ = bof_ = true;
    active_ = false;
}

int Query::recordCount() const
{
    readAll();
    return rows_.rowCount();
}

void Query::first()
{
    current_ = 0;
    bof_ = true;
    eof_ = isEmpty();
}

void Query::next()
{
    if (uniDirectional_) {
        // A one-way query holds one row: the store is emptied, so the next row is read into index
        // 0 and current_ stays 0.
        rows_.clear();
        readRows(1, std::chrono::milliseconds::max());
        eof_ = isEmpty();
        bof_ = false;
        return;
    }
    // With 10 rows read and current_ at 9, one more row is read. If the result has ended, eof_ is
    // set and current_ stays 9.
    if (current_ + 1 >= rows_.rowCount())
        readRows(1, std::chrono::milliseconds::max());
    if (current_ + 1 < rows_.rowCount()) {
        ++current_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior()
{
    if (current_ > 0) {
        --current_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::last()
{
    readAll();
    current_ = isEmpty() ? 0 : rows_.rowCount() - 1;
    eof_ = true;
    bof_ = isEmpty();
}

void Query::setRecNo(int row)
{
    // With 5 rows read, setRecNo(8) reads 4 more so that index 8 exists. A row past the end of the
    // result leaves the position unchanged.
    if (row >= rows_.rowCount())
        readRows(row + 1 - rows_.rowCount(), std::chrono::milliseconds::max());
    if (row < 0 || row >= rows_.rowCount())
        return;
    current_ = row;
    eof_ = bof_ = false;
}

int Query::fieldIndex(const QString& name) const
{
    // Misses are cached as -1 too, keyed by the exact name asked for, so "oid" and "OID" take
    // separate entries.
    const auto known = fieldPositions_.find(name);
    if (known != fieldPositions_.end())
        return known->second;
    int position = -1;
    for (int i = 0; i < fieldNames_.size() && position < 0; ++i) {
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            position = i;
    }
    fieldPositions_.emplace(name, position);
    return position;
}

QVariant Query::valueAt(int position) const
{
    if (isEmpty())
        throw DatabaseError(_("Nessun record corrente."));
    return rows_.value(current_, position);
}

QVariant Query::value(const QString& name) const
{
    return value(field(name));
}

QVariant Query::value(const Field& field) const
{
    // A Field found for an earlier result may hold a position past the current fields; it throws
    // like an unknown one.
    if (field.position < 0 || field.position >= fieldCount())
        throw DatabaseError(_("Campo non trovato: ") + field.name);
    return valueAt(field.position);
}

QVariant Query::cell(int row, int column) const
{
    // Reads nothing further: rows not yet read come back as NULL.
    if (row < 0 || row >= rowsRead() || column < 0 || column >= fieldCount())
        return QVariant();
    return rows_.value(row, column);
}

bool Query::isNull(const Field& field) const
{
    return value(field).isNull();
}

QString Query::asString(const Field& field) const
{
    // Texts, the most read, go from the row straight into the QString.
    QString text;
    if (field.position >= 0 && field.position < fieldCount() && !isEmpty()
        && rows_.textAt(current_, field.position, text))
        return text;
    return variantToText(value(field));
}

double Query::asFloat(const Field& field) const
{
    return value(field).toDouble();
}

int Query::asInteger(const Field& field) const
{
    return integerOf(value(field));
}

QString FieldReader::asString(const QString& field) const
{
    return variantToText(value(field));
}

double FieldReader::asFloat(const QString& field) const
{
    return value(field).toDouble();
}

int FieldReader::asInteger(const QString& field) const
{
    return integerOf(value(field));
}

QString variantToText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Float and Double both go through floatToText, so every floating value is shown the same way.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return floatToText(value.toDouble());
    return value.toString();
}
