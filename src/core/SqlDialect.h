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

// A condition that two variant ids name the same variant. An article without variants has no variant
// id, kept as NULL or as an empty text (the Oracle server keeps an empty text as NULL), so NULL and the
// empty text match each other.
QString sqlSameVariant(const QString& left, const QString& right);
