#include "MobileClient.h"

#include "PlatformError.h"
#include "Registry.h"

QString getOracleLiteHome()
{
    try {
        Registry registry;
        if (!registry.openKey(QStringLiteral("\\Software\\Oracle\\Lite\\"), false)
            || !registry.valueExists(QStringLiteral("MOBILE_CLIENT_HOME")))
            return QString();
        const QString value = registry.readString(QStringLiteral("MOBILE_CLIENT_HOME"));
        const qsizetype slash = value.lastIndexOf(u'/');
        return slash < 0 ? value : value.left(slash);
    } catch (const PlatformError&) {
        return QString();
    }
}

QString sqliteDatabaseFolder(const QString& clientHome, const QString& login)
{
    return clientHome + QStringLiteral("/sqlite/sqlite_db/") + login.toUpper();
}

QString sqliteDatabaseFile(const QString& clientHome, const QString& login)
{
    return sqliteDatabaseFolder(clientHome, login) + QStringLiteral("/QuorlaAgent.db");
}
