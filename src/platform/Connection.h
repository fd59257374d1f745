#pragma once
// The program's database connection, opened by database kind from an ADO-style connection string
// ("Provider=...;Password=...;User ID=...;Data Source=..."): kinds "0" and "1" through ODBC with the
// data source name, kind "2" on the SQLite file that the data source's Database entry names.

#include <QMap>
#include <QSqlDatabase>
#include <QString>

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

    QString name_;
    QString connectionString_;
    QString databaseKind_;
    bool inTransaction_ = false;
};
