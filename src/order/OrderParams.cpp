// How the order window's statements bind numbers and dates, by database kind.

#include "Order.h"

#include "DataSet.h"
#include "FormatSettings.h"

#include <QDate>
#include <QMetaType>

namespace {

constexpr int kindSqlite = 2;
// The decimals of a number in the database of kind 2, as "#.###" writes them; the other kinds keep all.
constexpr int sqliteDecimals = 3;
// The decimals a decimal field of the window keeps.
constexpr int fieldDecimals = 4;

} // namespace

QString TOrderForm::formatFloatParam(double value)
{
    return formatFloat(QStringLiteral("#.###"), value);
}

QString TOrderForm::formatDateParam(const QDateTime& value)
{
    return value.isValid() ? value.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TOrderForm::setFloatParam(Query& query, const QString& name, double value) const
{
    // SQLite keeps a text in a numeric column as text, where '' > 0 holds: the number goes as the number
    // that formatFloatParam's text denotes (rounded to three decimals), 0 as 0.
    query.setParam(name, databaseKind == kindSqlite ? roundTo(value, sqliteDecimals) : value);
}

int TOrderForm::storedQuantityDecimals() const
{
    return databaseKind == kindSqlite ? sqliteDecimals : fieldDecimals;
}

void TOrderForm::setDateParam(Query& query, const QString& name, const QDateTime& value, bool isNull) const
{
    if (isNull)
        query.setParam(name, QVariant(QMetaType::fromType<QDateTime>()));
    else if (databaseKind == kindSqlite)
        query.setParam(name, formatDateParam(value));
    else
        query.setParam(name, value);
}
