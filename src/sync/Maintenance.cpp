// Database maintenance at start: the indexes the program needs created through the mobile client's
// SQL tool when missing (Oracle Lite), the user's order states taken from the export table, and the
// order copies of an old year deleted.

#include "Maintenance.h"

#include "IniFile.h"
#include "MainDefinitions.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "MobileClient.h"
#include "PlatformError.h"
#include "Registry.h"
#include "Rollback.h"
#include "Shellexecuter.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct IndexDefinition {
    const char* name;
    const char* statement;
};

// In the order the script creates them.
const IndexDefinition requiredIndexes[] = {
    {"ix_product_itemvariant",
     "create index ix_product_itemvariant on t_product (a_item_id, a_variant_id, a_zelto_product_id)"},
    {"ix_item_alternative_1",
     "create index ix_item_alternative_1 on t_item_alternative (a_item_id, a_variant_id, a_zelto_product_id, "
     "a_zelto_alternative_product_id)"},
    {"ix_item_alternative_2",
     "create index ix_item_alternative_2 on t_item_alternative (a_alternative_item_id, a_alternative_variant_id, "
     "a_zelto_product_id, a_zelto_alternative_product_id)"},
    {"ix_salesline_itemvariant",
     "create index ix_salesline_itemvariant on t_sales_line (a_item_id, a_variant_id, a_zelto_sales_line_id)"},
    {"ix_salesline_customer", "create index ix_salesline_customer on t_sales_line (a_customer_id)"},
    {"ix_salesline_cust_addr",
     "create index ix_salesline_cust_addr on t_sales_line (a_customer_id, a_shipping_address_id)"},
    {"ix_salesline_agent", "create index ix_salesline_agent on t_sales_line (a_agent_id)"},
    {"ix_sales_price",
     "create index ix_sales_price on t_sales_price (a_sales_code, a_item_id, a_variant_id, a_unit_of_measure_code, "
     "a_min_quantity)"},
    {"ix_sales_line_discount",
     "create index ix_sales_line_discount on t_sales_line_discount (a_sales_type, a_sales_code, a_code, "
     "a_variant_id, a_start_date, a_end_date, a_unit_of_measure_code, a_minimum_quantity, "
     "a_zelto_sales_line_discount_id)"},
    {"ix_salesheader_customer", "create index ix_salesheader_customer on t_sales_header (a_customer_id)"},
    {"ix_salesheader_order", "create index ix_salesheader_order on t_sales_header (a_order_date)"},
    {"ix_salesheader_agent", "create index ix_salesheader_agent on t_sales_header (a_agent_id)"},
    {"ix_productrequest_agent", "create index ix_productrequest_agent on t_product_request (a_agent_id)"},
    {"ix_productrequest_date", "create index ix_productrequest_date on t_product_request (a_request_date)"},
    {"ix_lineitem_item", "create index ix_lineitem_item on t_lineitem (a_order_id, a_item_id, a_variant_id)"},
    {"ix_order_customer", "create index ix_order_customer on t_order (a_customer_id, a_order_type)"},
};

const QString statementEnd = QStringLiteral(";\r\ncommit;\r\n");
const QString dataSourcesKey = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\");
const char* const launchOperation = "Main::launchSqlScript()";
constexpr int SqlToolSeconds = 240;

QString indexUpdateFailedText()
{
    return _("Errore nell'aggiornamento indici sul database.\nConsigliamo di chiudere e riavviare il programma.");
}

QString launchResultText(int result)
{
    if (result == 0)
        return _("Aggiornamento indici completato con successo.");
    if (result == 2)
        return _("L'aggiornamento indici sul database sembra non essere ancora completato.\nConsigliamo di chiudere "
                 "e riavviare il programma, dopo aver atteso qualche secondo.");
    return indexUpdateFailedText();
}

// The SQL tool's parameter line: the Oracle Lite user, the data source and the script to run.
QString sqlToolParameters(const QString& password, const QString& dataSource, const QString& scriptPath)
{
    return QStringLiteral("system/") + password + QStringLiteral("@jdbc:polite:") + dataSource + QStringLiteral(" \"@")
        + scriptPath + u'"';
}

// The password stays out of the log file, which others may read.
QString hiddenPassword(const QString& password)
{
    return password.isEmpty() ? QString() : QStringLiteral("***");
}

// The system's temporary folder as the environment names it ($TMPDIR, else /tmp), whether it exists
// or not, so that a message names the folder that was meant.
QString temporaryRoot()
{
    const QString named = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(named.isEmpty() ? QStringLiteral("/tmp") : named);
}

// The folder's path with every link on its way resolved, found once: the program checks that path and
// goes on using exactly it, so that no link can be pointed elsewhere between the check and the use.
// Empty when the folder is not given as an absolute path or does not exist.
QString resolvedFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isAbsolute() ? info.canonicalFilePath() : QString();
}

// A resolved folder where temporary folders and files may go: an existing folder, not the root folder.
bool isTemporaryRoot(const QString& resolved)
{
    const QFileInfo info(resolved);
    return !resolved.isEmpty() && info.isDir() && !info.isRoot();
}

// Only the folder's owner may rename or remove its entries: it is writable by its owner alone, or
// sticky. The owner is the user or the superuser, who could do as they please anyway.
bool isClosedToOthers(const struct stat& status)
{
    const bool ownOrSystem = status.st_uid == ::geteuid() || status.st_uid == 0;
    return S_ISDIR(status.st_mode) && ownOrSystem
        && ((status.st_mode & S_ISVTX) != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

// No other user can move the resolved folder, or anything on its way from the root folder, aside and
// put her own in its place. Each step is looked at itself and must be a real folder: a link that
// appeared on the way since the path was resolved fails the check.
bool isSafeFromOthers(const QString& resolved)
{
    if (resolved.isEmpty())
        return false;
    for (QString path = resolved;; path = QFileInfo(path).path()) {
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !isClosedToOthers(status))
            return false;
        if (path == u"/")
            return true;
    }
}

// A real folder (no link to one) of the user that no one else may write, so that no one else can
// put or change what the program runs from it.
bool isPrivateFolder(const QString& folder)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool makePrivateFolder(const QString& folder)
{
    return ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0 && isPrivateFolder(folder);
}

// A new folder of the user's own beside the one that cannot be trusted; empty on failure.
QString makeUniquePrivateFolder(const QString& folder)
{
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("-XXXXXX"));
    return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

// The program's temporary folder, and whether it was made for this run only (and goes after it).
struct TemporaryFolder {
    QString path;
    bool madeForThisRun = false;
};

// The program's folder in base when it is the user's own and private; else a new private folder
// beside it; an empty path when neither can be had.
TemporaryFolder privateFolderIn(const QString& base)
{
    const QString folder = base + u'/' + programName;
    if (isPrivateFolder(folder) || makePrivateFolder(folder))
        return {folder, false};
    const QString own = makeUniquePrivateFolder(folder);
    return {own, !own.isEmpty()};
}

// A folder of the user's own that the environment names, resolved, when it is safe from others.
QString safeUserFolder(const QString& folder)
{
    const QString resolved = resolvedFolder(folder);
    return isSafeFromOthers(resolved) ? resolved : QString();
}

// Where the program's folder may go, best first, each resolved: the temporary folder, and when another
// user could move entries of that aside, the user's runtime folder or else the user's cache folder.
QStringList temporaryBases(const QString& resolvedRoot)
{
    if (isSafeFromOthers(resolvedRoot))
        return {resolvedRoot};
    QStringList bases;
    const QString runtime = safeUserFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty())
        bases << runtime;
    const QString cacheLocation = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (QFileInfo(cacheLocation).isAbsolute())
        QDir().mkpath(cacheLocation);
    const QString cache = safeUserFolder(cacheLocation);
    if (!cache.isEmpty())
        bases << cache;
    return bases;
}

// Throws PlatformError, naming the folder in the temporary folder, when no folder can be had.
TemporaryFolder temporaryFolder()
{
    const QString root = temporaryRoot();
    const QString resolvedRoot = resolvedFolder(root);
    if (isTemporaryRoot(resolvedRoot)) {
        for (const QString& base : temporaryBases(resolvedRoot)) {
            const TemporaryFolder folder = privateFolderIn(base);
            if (!folder.path.isEmpty())
                return folder;
        }
    }
    throw PlatformError(QStringLiteral("Cannot create directory ") + QDir(root).filePath(programName));
}

// A unique name in folder, made by creating the file and deleting it again; empty on failure.
QString uniqueFileName(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty())
        return QString();
    QByteArray pattern = QFile::encodeName(folder + u'/' + prefix.left(3) + QStringLiteral("XXXXXX"));
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return QString();
    ::close(descriptor);
    ::unlink(pattern.constData());
    return QFile::decodeName(pattern);
}

// unixODBC lets a data source name its driver by the driver's section in odbcinst.ini instead of the
// library's path; that section's Driver entry then holds the path.
QString driverLibrary(const QString& driver)
{
    if (driver.contains(u'/'))
        return driver;
    const IniFile drivers(QFileInfo(Registry::systemOdbcIniPath()).path() + QStringLiteral("/odbcinst.ini"));
    return drivers.readString(driver, QStringLiteral("Driver"), QString());
}

} // namespace

DatabaseMaintenance::DatabaseMaintenance(MainServices& mainForm, const QString& effectiveDataSource, QWidget* owner)
    : mainForm(mainForm)
    , effectiveDataSource(effectiveDataSource)
    , owner(owner)
    , TmpADOQuery(&mainForm.connection())
{
}

int DatabaseMaintenance::updateIndexes()
{
    if (mainForm.getSettings().databaseType != u"1")
        return 0;
    QString script;
    for (const IndexDefinition& index : requiredIndexes)
        addIndexIfMissing(script, QString::fromLatin1(index.name), QString::fromLatin1(index.statement));
    if (script.isEmpty())
        return 0;
    // A temporary folder that cannot be made ends the start-up.
    const TemporaryFolder folder = temporaryFolder();
    const QString path = createTempFile(script, folder.path, QStringLiteral("sql"), QStringLiteral("tmp"));
    const int result = launchSqlScript(path);
    deleteTempFile(path);
    if (folder.madeForThisRun)
        QDir().rmdir(folder.path);
    return result;
}

void DatabaseMaintenance::addIndexIfMissing(QString& script, const QString& indexName, const QString& createStatement)
{
    try {
        TmpADOQuery.close();
        TmpADOQuery.setSql(QStringLiteral("select index_name from all_indexes where upper(index_name) = :indexname"));
        TmpADOQuery.setParam(QStringLiteral("indexname"), indexName.toUpper());
        TmpADOQuery.open();
        const bool missing = TmpADOQuery.isEmpty();
        TmpADOQuery.close();
        if (missing)
            script += createStatement + statementEnd;
    } catch (const std::exception& error) {
        TmpADOQuery.close();
        messageBox(_("Errore nella selezione di un indice sul db: ") + indexName + u'\n' + errorText(error),
                   _("Manutenzione database"), MsgIcon::Warning, {MsgOk});
    }
}

int DatabaseMaintenance::launchSqlScript(const QString& scriptPath)
{
    if (scriptPath.isEmpty() || !QFileInfo::exists(scriptPath))
        return 1;
    // Without a driver folder there is no tool to run, and none is looked for elsewhere.
    const QString driverFolder = getOdbcDriverDirectory();
    const QString tool = driverFolder.isEmpty() ? QString() : driverFolder + QStringLiteral("/msql");
    const QString& password = mainForm.getSettings().password;
    const QString parameters = sqlToolParameters(password, effectiveDataSource, scriptPath);
    mainForm.log(LogInfo, launchOperation, QStringLiteral("start"));
    mainForm.log(LogInfo, launchOperation, tool);
    mainForm.log(LogInfo, launchOperation,
                 sqlToolParameters(hiddenPassword(password), effectiveDataSource, scriptPath));
    // The tool works on the database files itself; our connection must not hold them meanwhile.
    mainForm.connection().close();
    const int result = tool.isEmpty()
        ? 1
        : runAndWait(tool, parameters, _("aggiornamento indici sul database"), SqlToolSeconds, owner);
    messageBox(launchResultText(result), _("Aggiornamento database"), MsgIcon::Information, {MsgOk});
    mainForm.connection().open();
    return result;
}

QString DatabaseMaintenance::getOdbcDriverDirectory()
{
    const QStringList dataSources = {effectiveDataSource, mainForm.getUserId() + QStringLiteral("_conscli"),
                                     QStringLiteral("consroot")};
    try {
        Registry registry;
        for (const QString& dataSource : dataSources) {
            if (dataSource.isEmpty() || !registry.keyExists(dataSourcesKey + dataSource))
                continue;
            if (!registry.openKey(dataSourcesKey + dataSource, false)
                || !registry.valueExists(QStringLiteral("Driver")))
                return QString();
            const QString library = driverLibrary(registry.readString(QStringLiteral("Driver")));
            return library.isEmpty() ? QString() : extractParentDirectory(library);
        }
    } catch (const PlatformError&) {
        // An unreadable ODBC configuration names no driver.
    }
    return QString();
}

int DatabaseMaintenance::updateOrderStatus()
{
    if (mainForm.getSettings().databaseType == u"0")
        return 0;
    Connection& QuorlaAgentConnection = mainForm.connection();
    TmpADOQuery.close();
    try {
        QuorlaAgentConnection.beginTransaction();
        TmpADOQuery.setSql(QStringLiteral(
            "UPDATE t_order SET   a_order_status = 4 where   a_order_type=2 and a_user_id = :UID   and "
            "(a_order_status is null or a_order_status=3)   and a_order_id in (select a_order_id from "
            "t_order_export i where i.a_user_id = :UID2) "));
        TmpADOQuery.setParam(QStringLiteral("UID"), mainForm.getUserId());
        TmpADOQuery.setParam(QStringLiteral("UID2"), mainForm.getUserId());
        TmpADOQuery.execSql();
        TmpADOQuery.setSql(QStringLiteral("UPDATE t_order SET   a_order_status = 3 where   a_order_type=2 and "
                                          "a_user_id = :UID   and a_order_status is null "));
        TmpADOQuery.setParam(QStringLiteral("UID"), mainForm.getUserId());
        TmpADOQuery.execSql();
        QuorlaAgentConnection.commit();
    } catch (const std::exception& error) {
        rollbackAfterFailure(QuorlaAgentConnection);
        messageBox(_("Errore nell' aggiornamento dello stato ordine.\n") + errorText(error),
                   _("Aggiornamento stato ordine"), MsgIcon::Warning, {MsgOk});
    }
    TmpADOQuery.close();
    return 0;
}

void DatabaseMaintenance::deleteFiles(const QString& folder, const QString& pattern)
{
    if (folder.isEmpty())
        return;
    const QFileInfoList files =
        QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // A copy that cannot be deleted now is simply left for a later start.
    for (const QFileInfo& file : files)
        QFile::remove(file.absoluteFilePath());
}

QString DatabaseMaintenance::getTempDirectory()
{
    return temporaryFolder().path;
}

QString DatabaseMaintenance::getTempFileName(const QString& folder, const QString& prefix)
{
    const QString name = uniqueFileName(folder, prefix);
    const QString root = resolvedFolder(temporaryRoot());
    if (!name.isEmpty() || !isTemporaryRoot(root) || !isSafeFromOthers(root))
        return name;
    return uniqueFileName(root, prefix);
}

QString DatabaseMaintenance::createTempFile(const QString& content, const QString& folder, const QString& extension,
                                  const QString& prefix)
{
    QString name = getTempFileName(folder, prefix);
    if (name.isEmpty())
        return QString();
    if (!extension.isEmpty())
        name += extension.startsWith(u'.') ? extension : u'.' + extension;
    QFile file(name);
    // The unique name was given up again, so a file that appeared meanwhile under it is never written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    const QByteArray bytes = content.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return name;
}

int DatabaseMaintenance::deleteTempFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    return QFile::remove(path) ? 0 : 1;
}
