#pragma once
// What every test builds on: a private temporary folder with its own settings and ODBC files,
// databases made from the schema script, stand-in scripts, settings, grid readers, a message-box
// recorder and a way to answer modal dialogs.

#include "MessageBox.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/types.h>

#include <vector>

#include <functional>

class MessageBoxRecorder : public MessageBoxService {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder() override;

    int show(const MessageBoxRequest& request) override;
    void beep() override { ++beeps; }

    // Scripted answers, taken in order; without one a box answers with its first button.
    QList<int> answers;
    QList<MessageBoxRequest> boxes;
    int beeps = 0;
    QStringList texts() const;
};

class TestFixture {
public:
    TestFixture();
    ~TestFixture();
    TestFixture(const TestFixture&) = delete;
    TestFixture& operator=(const TestFixture&) = delete;

    QString path(const QString& relative = QString()) const;
    // Writes a file below the folder, creating its folders.
    QString writeFile(const QString& relative, const QByteArray& content) const;
    // Writes a shell script below the folder that the owner may run: a "#!/bin/sh" line, then body.
    QString writeScript(const QString& relative, const QByteArray& body) const;
    // A fresh SQLite database from the schema script, then the given statements.
    QString createDatabase(const QString& relative, const QStringList& statements = {}) const;
    // Runs statements on an existing SQLite file.
    static void execute(const QString& databaseFile, const QStringList& statements);

    MessageBoxRecorder boxes;

private:
    QTemporaryDir dir_;
    QString previousFolder_;
    QList<QPair<QByteArray, QByteArray>> savedEnvironment_;
};

class Connection;

// Opens the connection on a SQLite file, through the data source QuorlaAgent of the private odbc.ini.
void openSqlite(Connection& connection, const QString& databaseFile);

// Runs each statement on the open connection.
void executeOn(Connection& connection, const QStringList& statements);
// Every order as "<order id>=<status>" ("NULL" without a status), by order id.
QStringList orderStates(Connection& connection);
// The rows of a select, their columns joined by "|".
QStringList storedRows(Connection& connection, const QString& sql);

// The folder of the program's report files in the source tree.
QString sourceReportDirectory();

// The key of the program's own settings.
inline const QString programSettingsKey = QStringLiteral("\\Software\\Zelto\\QuorlaAgent");

// Writes one value into the settings store, creating its key.
void storeSetting(const QString& key, const QString& name, const QString& value);

// A window's component by its object name; the test stops when there is none.
template <typename T>
T* component(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no component %s", name);
    return found;
}

// The texts of one column of a window's grid (a list window's "rGrid" unless named), top to bottom.
QStringList gridColumn(QWidget* window, int section = 0, const char* grid = "rGrid");
// The texts of one row of a window's grid, left to right.
QStringList gridRow(QWidget* window, int row, const char* grid = "rGrid");
// Makes a row of the window's grid the current one.
void selectGridRow(QWidget* window, int row, const char* grid = "rGrid");
// The current row of the window's grid "rGrid"; -1 without one.
int currentGridRow(QWidget* window);
// Clicks a window's button.
void press(QWidget* window, const char* button);

// A data table of one column, "language", with a row for each language of the program: "it" and "de".
void addLanguageRows();

// The bytes of a file; "<unreadable>" when it cannot be read, so that a missing file never passes for
// an empty one.
QByteArray contentOf(const QString& path);

// The schema script of the local database, split into statements.
QStringList schemaStatements();

// Calls action with the first modal dialog that is shown from now on (polled from the event loop).
// Deleting the returned watcher before a dialog appears cancels it.
QPointer<QTimer> whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Runs work and tells whether a modal window appeared meanwhile; such a window is handed to inspect and
// then closed at once, so that a test fails instead of hanging.
bool modalShownDuring(const std::function<void()>& work, const std::function<void(QWidget*)>& inspect = {});

// The second local user that tests act as, or whose rights they take where root's would hide a fault
// (created by scripts/test.sh when it runs as root).
inline const QString otherTestUser = QStringLiteral("qaother");
// The user id of otherTestUser; -1 when the test cannot act as that user (it does not run as root, or
// there is no such user).
long otherTestUserId();
// Runs a shell command as otherTestUser, with arguments as $1, $2 ...; its exit code, -1 when it could
// not run.
int runAsOtherUser(const QString& command, const QStringList& arguments = {});

// Files may grow to the limit only while it lives; a write beyond it fails with EFBIG, as on a full
// disk (also for root).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

// While it lives the process has the rights of an ordinary user who owns the fixture's files but may
// not write the system odbc.ini or its folder. Under root (as CI runs the tests) the process takes the
// effective identity of the test user, without supplementary groups, and the fixture is handed to
// that user; any other user already is an ordinary one. Check available() first.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const TestFixture& fixture);
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Empty when the case can run; else why not (root without the test user).
    static QString unavailableReason();

private:
    void protectSystemFolder(bool writable) const;

    QString systemFolder_;
    bool switched_ = false;
    gid_t savedGroup_ = 0;
    std::vector<gid_t> savedGroups_;
};
