#pragma once
// The SQL fragments that differ between the database kinds of the setting DatabaseType: "2" is the
// local SQLite database, the other kinds are Oracle.

#include <QString>

// The date part of a date-time expression.
QString sqlDateOf(const QString& databaseKind, const QString& expression);
// A "yyyy-mm-dd" text expression as a date.
QString sqlToDate(const QString& databaseKind, const QString& expression);
QString sqlNow(const QString& databaseKind);
QString sqlToday(const QString& databaseKind);
