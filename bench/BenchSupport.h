#pragma once
// What the benchmarks share: a private folder for the run's settings and odbc.ini, the demo database
// maker, the program's connection on a SQLite file, and a few measures of the process.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Connection;
class Query;

// The run's private folder: settings, odbc.ini and working folder, set before anything reads them.
class PrivateFolder {
public:
    PrivateFolder();

    QString path(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
};

// Makes the demo database file in the folder with the maker's arguments (besides --output) and prints
// the maker's summary; throws std::runtime_error when the maker fails.
QString makeDemoDatabase(const PrivateFolder& folder, const QString& fileName, const QStringList& arguments);

// Opens the connection on the SQLite file through the data source of the private odbc.ini.
void openSqlite(Connection& connection, const QString& databaseFile);

// The same SQL text and parameter values, on another query.
void copyQueryText(const Query& from, Query& to);

// Lets the event loop run for the time given.
void processEventsFor(int milliseconds);

// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 when it cannot be read.
long statusKiB(const char* name);
double mebibytes(long kib);
