#include "DataSet.h"

#include "Connection.h"
#include "FormatSettings.h"
#include "Translation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DatabaseError::DatabaseError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString databaseErrorText(const QSqlError& error, const QString& fallback)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Splits the SQL into its named parameters and the same text with "?" in their place, so that every
// driver binds the same way (positionally) and a name may be used more than once. Quoted texts,
// quoted identifiers and comments are left alone.
struct PositionalSql {
    QString text;
    QStringList names;
};

PositionalSql toPositional(const QString& sql)
{
    PositionalSql result;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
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

QString paramKey(const QString& name)
{
    return (name.startsWith(u':') ? name.mid(1) : name).toUpper();
}

QString errorText(const QSqlError& error)
{
    return databaseErrorText(error, _("Errore della banca dati."));
}

} // namespace

Query::Query(Connection* connection)
    : connection_(connection)
{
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
    QStringList names = toPositional(sql_).names;
    names.removeDuplicates();
    return names;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    params_.insert(paramKey(name), value);
}

QVariant Query::param(const QString& name) const
{
    return params_.value(paramKey(name));
}

void Query::runPrepared(QSqlQuery& query, bool forwardOnly)
{
    if (!connection_ || !connection_->isConnected())
        throw DatabaseError(_("Nessuna connessione alla banca dati."));
    const PositionalSql positional = toPositional(sql_);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(positional.text))
        throw DatabaseError(errorText(query.lastError()));
    for (const QString& name : positional.names) {
        const QVariant value = params_.value(name.toUpper());
        query.addBindValue(value.isValid() ? value : QVariant(QMetaType::fromType<QString>()));
    }
    if (!query.exec())
        throw DatabaseError(errorText(query.lastError()));
}

void Query::open()
{
    close();
    QSqlQuery query(connection_ ? connection_->database() : QSqlDatabase());
    runPrepared(query, true);
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int column = 0; column < columns; ++column) {
        fieldNames_.append(record.fieldName(column));
        fieldIndex_.insert(record.fieldName(column).toUpper(), column);
    }
    while (query.next()) {
        Row row(columns);
        for (int column = 0; column < columns; ++column)
            row[column] = query.value(column);
        rows_.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw DatabaseError(errorText(query.lastError()));
    active_ = true;
    first();
}

int Query::execSql()
{
    close();
    QSqlQuery query(connection_ ? connection_->database() : QSqlDatabase());
    runPrepared(query, true);
    return query.numRowsAffected();
}

void Query::close()
{
    fieldNames_.clear();
    fieldIndex_.clear();
    rows_.clear();
    current_ = 0;
    eof_ = bof_ = true;
    active_ = false;
}

void Query::first()
{
    current_ = 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
}

void Query::next()
{
    if (current_ + 1 < rows_.size()) {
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
    current_ = rows_.isEmpty() ? 0 : static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.isEmpty();
}

void Query::setRecNo(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    current_ = row;
    eof_ = bof_ = false;
}

int Query::fieldIndex(const QString& name) const
{
    return fieldIndex_.value(name.toUpper(), -1);
}

int Query::requireField(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DatabaseError(_("Campo non trovato: ") + field);
    return index;
}

const Query::Row& Query::currentRow() const
{
    if (rows_.isEmpty())
        throw DatabaseError(_("Nessun record corrente."));
    return rows_[current_];
}

QVariant Query::value(const QString& field) const
{
    const int index = requireField(field);
    return currentRow()[index];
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
    const QVariant v = value(field);
    return v.typeId() == QMetaType::Double ? static_cast<int>(v.toDouble()) : v.toInt();
}

QString variantToText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return floatToText(value.toDouble());
    return value.toString();
}
