#pragma once
// Database maintenance at start: the indexes the program needs, the user's order states, old order
// copies, and the temporary files that carry a script to the mobile client's SQL tool.

#include "DataSet.h"

#include <QString>

class MainServices;
class QWidget;

class DatabaseMaintenance {
public:
    // Works on the main window's connection; effectiveDataSource is the data source it connected to.
    DatabaseMaintenance(MainServices& mainForm, const QString& effectiveDataSource, QWidget* owner);

    // For database kind "1": creates the missing indexes through the SQL tool. 0 when nothing was
    // missing or the tool succeeded, else the tool's result or 1. Throws PlatformError when there is
    // no temporary folder for the script, which ends the start-up.
    int updateIndexes();
    // Appends the create statement to script when the index does not exist; a failing lookup is told.
    void addIndexIfMissing(QString& script, const QString& indexName, const QString& createStatement);
    // Runs the script through the SQL tool with the connection closed meanwhile and tells the result:
    // 0 done, 2 still running after the wait, 1 failed.
    int launchSqlScript(const QString& scriptPath);
    // The folder of the ODBC driver of the data source in use; empty when none is registered.
    QString getOdbcDriverDirectory();
    // Takes the states of the user's confirmed orders from the export table; 0.
    int updateOrderStatus();

    // Deletes the files of folder that match pattern; an empty folder deletes nothing.
    static void deleteFiles(const QString& folder, const QString& pattern);
    // The program's folder in the temporary folder ($TMPDIR, else /tmp), created when missing, when it
    // is the user's own and no one else may write it; else a new private folder beside it. When another
    // user could move entries of the temporary folder aside, the same in the user's runtime folder, or
    // else in the user's cache folder. The path has every link resolved: it is the path that was checked.
    // Throws PlatformError when the temporary folder is unusable or no folder can be made.
    static QString getTempDirectory();
    // A unique file name in folder (else in the temporary folder, when no other user can move entries
    // of that) that starts with the first three characters of prefix; empty on failure.
    static QString getTempFileName(const QString& folder, const QString& prefix);
    // Writes content to a new file named by getTempFileName and extension; its path, empty on failure.
    static QString createTempFile(const QString& content, const QString& folder, const QString& extension,
                                  const QString& prefix);
    // 0 when the file is gone, 1 when it could not be deleted.
    static int deleteTempFile(const QString& path);

private:
    MainServices& mainForm;
    QString effectiveDataSource;
    QWidget* owner;
    Query TmpADOQuery;
};
