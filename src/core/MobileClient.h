#pragma once
// Where the mobile database client that owns the local database lives.

#include <QString>

// The text before the last "/" of a path; the whole text when it has none.
QString extractParentDirectory(const QString& path);

// The client's folder: the MOBILE_CLIENT_HOME value of "\Software\Oracle\Lite" up to its last "/";
// empty when the key or the value is missing or unreadable. Nothing is created.
QString getOracleLiteHome();

// The SQLite database of a login inside the client folder.
QString sqliteDatabaseFolder(const QString& clientHome, const QString& login);
QString sqliteDatabaseFile(const QString& clientHome, const QString& login);
