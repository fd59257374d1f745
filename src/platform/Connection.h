#pragma once
// The program's database connection, opened by database kind from an ADO-style connection string
// ("Provider=...;Password=...;User ID=...;Data Source=..."): kinds "0" and "1" through ODBC with the
// data source name, kind "2" on the SQLite file that the data source's Database entry names.

#include <QCache>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class SqlStatement;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text) { connectionString_ = text; }
    QString connectionString() const { return connectionString_; }
    void setDatabaseKind(const QString& kind) { databaseKind_ = kind; }
    QString databaseKind() const { return databaseKind_; }

    // Opens the connection; throws DatabaseError with the reason.
    void open();
    void close();
    bool isConnected() const;
    QSqlDatabase database() const;

    // A prepared statement of the SQL text: one that ran before and is not in use, else a new one.
    // Throws DatabaseError when the SQL cannot be prepared; such a text is not kept.
    std::shared_ptr<SqlStatement> takeStatement(const QString& sql);
    // Hands a statement taken for the SQL text back for the next run, its result read or abandoned.
    void returnStatement(const QString& sql, std::shared_ptr<SqlStatement> statement);
    // Statements kept for their next run.
    int keptStatementCount() const;

    // Explicit transactions; each throws DatabaseError when the database refuses.
    void beginTransaction();
    void commit();
    void rollback();
    // Whether a transaction begun here is still open.
    bool inTransaction() const { return inTransaction_; }

    // Builds the connection string; values are quoted where the connection-string rules need it,
    // so that no value can add attributes of its own.
    static QString buildConnectionString(const QString& providerPart, const QString& password,
                                         const QString& user, const QString& dataSource);
    // The attributes of a connection string, keys upper-cased; quoted values are unquoted.
    static QMap<QString, QString> parseConnectionString(const QString& text);
    // Braces a value for an ODBC connection string when it holds characters of the syntax.
    static QString odbcQuoted(const QString& value);
    // The SQLite file of an ODBC data source: its Database entry in the user's, else the system's odbc.ini.
    static QString odbcDatabasePath(const QString& dataSource);

private:
    void openOdbc(const QMap<QString, QString>& attributes);
    void openSqlite(const QMap<QString, QString>& attributes);
    void openDatabase();
    void releaseStatements();

    QString name_;
    QString connectionString_;
    QString databaseKind_;
    bool inTransaction_ = false;
    // Statements kept for their next run, by SQL text, the least recently used dropped first.
    QCache<QString, std::vector<std::shared_ptr<SqlStatement>>> keptStatements_;
    // Every statement prepared on the open connection, so that closing it can give them all up, also
    // those still in use.
    std::vector<std::weak_ptr<SqlStatement>> preparedStatements_;
};
