// The main window's connection by database kind and its SQL dialect.

#include "Main.h"

#include "DataSet.h"
#include "IniFile.h"
#include "MobileClient.h"
#include "PlatformError.h"
#include "Registry.h"
#include "SqlDialect.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString oracleProvider = QStringLiteral("Provider=OraOLEDB.Oracle.1;Persist Security Info=True;");
const QString odbcProvider = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=True;");

} // namespace

void TMainForm::connectDatabase()
{
    QString provider;
    QString user;
    const QString& kind = settings.databaseType;
    if (kind == u"0") {
        provider = oracleProvider;
        user = settings.login;
        effectiveDataSource = settings.dataSource;
    } else if (kind == u"1") {
        provider = odbcProvider;
        user = QStringLiteral("system");
        effectiveDataSource = settings.login.toUpper() + u'_' + settings.dataSource;
    } else if (kind == u"2") {
        provider = odbcProvider;
        user = settings.login.toUpper();
        effectiveDataSource = settings.dataSource;
        setSqliteDatabasePath();
    }
    QuorlaAgentConnection.close();
    QuorlaAgentConnection.setDatabaseKind(kind);
    QuorlaAgentConnection.setConnectionString(
        Connection::buildConnectionString(provider, settings.password, user, effectiveDataSource));
    QuorlaAgentConnection.open();
}

int TMainForm::setSqliteDatabasePath()
{
    const QString home = getOracleLiteHome();
    if (!QFileInfo(sqliteDatabaseFolder(home, settings.login)).isDir())
        return 1;
    const QString file = sqliteDatabaseFile(home, settings.login);
    if (!QFileInfo::exists(file))
        return 1;
    try {
        Registry registry;
        const QString key = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\QuorlaAgent\\");
        const QString value = QStringLiteral("Database");
        if (registry.openKey(key, false) && registry.valueExists(value) && registry.readString(value) != file)
            registry.writeString(value, file);
    } catch (const PlatformError&) {
        // The configuration stays as it was; the connection reports what it then finds.
    }
    return 0;
}

void TMainForm::setDatasourceAutocommit()
{
    if (settings.databaseType != u"1")
        return;
    // The entry belongs where the data source is defined: a data source of the user's own odbc.ini,
    // which the agent may write, takes it from there, and the system file is for the administrator.
    IniFile ini(Registry::dataSourceOdbcIniPath(effectiveDataSource));
    const QString autocommit = ini.readString(effectiveDataSource, QStringLiteral("Autocommit"), QString());
    if (autocommit.compare(QStringLiteral("On"), Qt::CaseInsensitive) == 0)
        return;
    const QString operation = QStringLiteral("Main::setDatasourceAutocommit()");
    log(LogInfo, operation, QStringLiteral("start"));
    log(LogInfo, operation, ini.path());
    log(LogInfo, operation, effectiveDataSource);
    // Written before the connection is closed, so that a refused write leaves the connection usable.
    try {
        ini.writeString(effectiveDataSource, QStringLiteral("Autocommit"), QStringLiteral("On"));
    } catch (const PlatformError& error) {
        // A file the agent may not write, such as the system odbc.ini: only the administrator can set it.
        throw PlatformError(error.message() + u'\n'
                            + _("L'amministratore deve impostare Autocommit=On nella sezione [%1] di '%2'.")
                                  .arg(effectiveDataSource, ini.path()));
    }
    QuorlaAgentConnection.close();
    QuorlaAgentConnection.open();
    log(LogInfo, operation, QStringLiteral("end"));
}

QString TMainForm::getWindowsDirectory() const
{
    return QFileInfo(Registry::systemOdbcIniPath()).path();
}

QString TMainForm::sqlDateOf(const QString& expression) const
{
    return ::sqlDateOf(settings.databaseType, expression);
}

QString TMainForm::sqlToDate(const QString& expression) const
{
    return ::sqlToDate(settings.databaseType, expression);
}

QString TMainForm::sqlNow() const
{
    return ::sqlNow(settings.databaseType);
}

QString TMainForm::sqlToday() const
{
    return ::sqlToday(settings.databaseType);
}

double TMainForm::getFloatField(const FieldReader& dataSet, const QString& fieldName) const
{
    return dataSet.isNull(fieldName) ? 0.0 : dataSet.asFloat(fieldName);
}

int TMainForm::getIntField(const FieldReader& dataSet, const QString& fieldName) const
{
    return dataSet.isNull(fieldName) ? 0 : dataSet.asInteger(fieldName);
}

int TMainForm::getDatabaseType() const
{
    return strToIntDef(settings.databaseType, 0);
}
