#pragma once
// The per-user settings store in place of the current user's registry root. Keys are written as the
// program writes them ("\Software\Zelto\QuorlaAgent"); leading and trailing backslashes do not count
// and names match regardless of letter case.
//
// Keys are kept in one file in the layout of a registry export, readable and editable by hand:
//     [HKEY_CURRENT_USER\Software\Zelto\QuorlaAgent]
//     "Name"="text"            (\\, \", \n, \r and \0 escaped)
//     "Count"=dword:0000002a
// The file is private to the user (it holds a password) and replaced atomically on every write; each
// write reads, changes and replaces it under a lock, so that running copies of the program keep each
// other's values.
// A file that cannot be read or understood makes every operation throw PlatformError, and nothing is
// written over it.
//
// The keys "\Software\ODBC\ODBC.INI\<data source>" are the sections of the user's odbc.ini instead,
// with its entries (Database, Driver ...) as string values, so that ODBC sees what the program writes.

#include <QString>

#include <optional>

enum class RegistryValueType { None, String, Integer };

class Registry {
public:
    using ValueType = RegistryValueType;

    Registry() = default;

    // A key exists when it was created, or when a key below it was.
    bool keyExists(const QString& key) const;
    void createKey(const QString& key);
    // Makes the key the one that the value operations work on; false when it is missing and
    // canCreate is false (the key open before stays open then).
    bool openKey(const QString& key, bool canCreate);
    void closeKey();

    // Value operations on the open key; without an open key they throw PlatformError.
    bool valueExists(const QString& name) const;
    ValueType valueType(const QString& name) const;
    // A missing value reads as an empty text; a value of another type throws PlatformError.
    QString readString(const QString& name) const;
    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, qint32 value);
    bool deleteValue(const QString& name);

    // $XDG_CONFIG_HOME/quorlaagent/registry.reg (or the platform's default configuration folder).
    static QString settingsFilePath();
    // The odbc.ini of the user as unixODBC finds it: $ODBCINI, else ".odbc.ini" in the home folder of
    // the user's account ($HOME does not count for unixODBC).
    static QString userOdbcIniPath();
    // The system odbc.ini of the unixODBC configuration folder in force: $ODBCSYSINI, else /etc.
    static QString systemOdbcIniPath();
    // The odbc.ini whose section unixODBC reads for the data source: the user's when it has one, whose
    // section then hides a system section of the same name whole, else the system one. Throws
    // PlatformError when the user's file cannot be read.
    static QString dataSourceOdbcIniPath(const QString& dataSource);

    // Where a key lives: its path in the settings file, or the odbc.ini section of a data source.
    struct Location {
        QString path;
        QString dataSource;
        bool isDataSource() const { return !dataSource.isEmpty(); }
    };

private:
    const Location& openedKey() const;

    std::optional<Location> current_;
};
