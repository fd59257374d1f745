/*
 * Builds the paths of the per-login local SQLite database from the mobile client's home folder,
 * which it finds in the registry.
 */
#include "MobileClient.h"

#include "PlatformError.h"
#include "Registry.h"

QString extractParentDirectory(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Only '/' counts: "C:/client/bin" gives "C:/client", while a path with only backslashes comes
    // back whole.
    return slash < 0 ? path : path.left(slash);
}

QString getOracleLiteHome()
{
    try {
        Registry registry;
        if (!registry.openKey(QStringLiteral("\\Software\\Oracle\\Lite\\"), false)
            || !registry.valueExists(QStringLiteral("MOBILE_CLIENT_HOME")))
            return QString();
        return extractParentDirectory(registry.readString(QStringLiteral("MOBILE_CLIENT_HOME")));
    } catch (const PlatformError&) {
        return QString();
    }
}

QString sqliteDatabaseFolder(const QString& clientHome, const QString& login)
{
    // The login is uppercased, so "agent1" and "Agent1" share one folder ending in /AGENT1.
    return clientHome + QStringLiteral("/sqlite/sqlite_db/") + login.toUpper();
}

QString sqliteDatabaseFile(const QString& clientHome, const QString& login)
{
    return sqliteDatabaseFolder(clientHome, login) + QStringLiteral("/QuorlaAgent.db");
}
