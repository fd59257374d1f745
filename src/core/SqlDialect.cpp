#include "SqlDialect.h"

QString sqlDateOf(const QString& databaseKind, const QString& expression)
{
    if (databaseKind == u"2")
        return QStringLiteral(" date(") + expression + QStringLiteral(") ");
    return QStringLiteral(" trunc(") + expression + QStringLiteral(") ");
}

QString sqlToDate(const QString& databaseKind, const QString& expression)
{
    if (databaseKind == u"2")
        return QStringLiteral(" strftime('%Y-%m-%d', ") + expression + QStringLiteral(") ");
    return QStringLiteral(" to_date(") + expression + QStringLiteral(", 'yyyy-mm-dd') ");
}

QString sqlNow(const QString& databaseKind)
{
    return databaseKind == u"2" ? QStringLiteral(" datetime('now') ") : QStringLiteral(" sysdate ");
}

QString sqlToday(const QString& databaseKind)
{
    return databaseKind == u"2" ? QStringLiteral(" date('now') ") : QStringLiteral(" trunc(sysdate) ");
}
