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

// SQLite's 'now' is UTC, while the Oracle server's sysdate is the time where the agent works: the
// local time keeps dates and the day's rules the same on every kind.
QString sqlNow(const QString& databaseKind)
{
    return databaseKind == u"2" ? QStringLiteral(" datetime('now', 'localtime') ") : QStringLiteral(" sysdate ");
}

QString sqlToday(const QString& databaseKind)
{
    return databaseKind == u"2" ? QStringLiteral(" date('now', 'localtime') ") : QStringLiteral(" trunc(sysdate) ");
}

QString sqlSameVariant(const QString& left, const QString& right)
{
    const auto none = [](const QString& column) {
        return u'(' + column + QStringLiteral(" is null or ") + column + QStringLiteral(" = '')");
    };
    return u'(' + left + u'=' + right + QStringLiteral(" or (") + none(left) + QStringLiteral(" and ") + none(right)
        + QStringLiteral("))");
}
