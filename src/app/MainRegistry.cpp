// The main window's settings in the registry key "\Software\Zelto\QuorlaAgent".

#include "Main.h"

#include "MessageBox.h"
#include "PlatformError.h"
#include "Registry.h"
#include "TextUtils.h"
#include "Translation.h"

#include <QDir>

namespace {

const QString settingsKey = QStringLiteral("\\Software\\Zelto\\QuorlaAgent");

// Installation values of the company.
const QString companyOrderAddress = QStringLiteral("ordini@zelto.example");
const QString companyFtpServer = QStringLiteral("ftp.zelto.example");
const QString companyHttpServer = QStringLiteral("www.zelto.example");
const QString companyDataSource = QStringLiteral("QUORLA.ZELTO.EXAMPLE");

// The current folder that the folder defaults start from; at the root it keeps its "/", so that the
// defaults there read "//reports" and the like.
QString currentFolder()
{
    return QDir::currentPath();
}

} // namespace

// Reads one string value and creates the key and the value with def where they are missing, so
// that after a first run every setting exists in the store. Each step has its own message. Any
// failure shows that message and returns def, and the next setting is then read on its own.
QString TMainForm::readRegistryValue(Registry& registry, const QString& key, const QString& def, const QString& name)
{
    bool exists = false;
    try {
        // Checked first, so that an unreadable store is told apart from a key that is only absent.
        exists = registry.keyExists(key);
    } catch (const std::exception&) {
        // A store that cannot be read at all: the key cannot be opened.
        showError(_("Errore durante la lettura della chiave dei registri. "));
        return def;
    }
    try {
        if (!exists)
            registry.createKey(key);
    } catch (const std::exception& error) {
        showError(_("Errore durante la creazione della chiave dei registri: ") + errorText(error));
        return def;
    }
    try {
        // A refused open is turned into an exception, so that it gets the same message and
        // fallback as an open that throws.
        if (!registry.openKey(key, false))
            throw PlatformError(QString());
    } catch (const std::exception&) {
        showError(_("Errore durante la lettura della chiave dei registri. "));
        return def;
    }
    try {
        // A value written here is read back by the next step, so a fresh key yields def through
        // the normal read.
        if (!registry.valueExists(name))
            registry.writeString(name, def);
    } catch (const std::exception& error) {
        showError(_("Errore durante la scrittura di un valore nei registri: ") + errorText(error));
        return def;
    }
    try {
        const QString value = registry.readString(name);
        // An empty stored value counts as unset: def is written over it and returned. A setting
        // therefore stays empty only when its default is empty, as for Password and
        // ArticleImageDirectory.
        if (!value.isEmpty())
            return value;
        registry.writeString(name, def);
        return def;
    } catch (const std::exception& error) {
        showError(_("Errore durante la lettura di un valore nei registri: ") + errorText(error));
        return def;
    }
}

void TMainForm::readRegistry()
{
    Registry registry;
    // Taken once, so every folder default starts from the same folder. For example, a current
    // folder /agent gives /agent/reports as the report default.
    const QString folder = currentFolder();
    // Each setting is a string value under the one settings key; the lambda only fixes that key
    // and the shared Registry.
    const auto read = [&](const QString& name, const QString& def) {
        return readRegistryValue(registry, settingsKey, def, name);
    };
    RegistrySettings& s = settings;
    s.sendOrderToAddress = read(QStringLiteral("SendOrderToAddress"), companyOrderAddress);
    s.updateServerFtp = read(QStringLiteral("UpdateServerFtp"), companyFtpServer);
    s.updateServerHttp = read(QStringLiteral("UpdateServerHttp"), companyHttpServer);
    s.updateUrl = read(QStringLiteral("UpdateUrl"), QStringLiteral("agenti/download"));
    s.updateServerDirectoryFtp = read(QStringLiteral("UpdateServerDirectoryFtp"), QStringLiteral("download"));
    s.updateLoginFtp = read(QStringLiteral("UpdateLoginFtp"), QStringLiteral("zonrib-twcvnh"));
    s.updateLoginHttp = read(QStringLiteral("UpdateLoginHttp"), QStringLiteral("zonrib-twcvnh"));
    s.homeDirectory = read(QStringLiteral("HomeDirectory"), folder);
    s.reportDirectory = read(QStringLiteral("ReportDirectory"), folder + QStringLiteral("/reports"));
    s.articleFileDirectory = read(QStringLiteral("ArticleFileDirectory"), folder + QStringLiteral("/data"));
    s.articleImageDirectory = read(QStringLiteral("ArticleImageDirectory"), QString());
    s.articleFileName = read(QStringLiteral("ArticleFileName"), QStringLiteral("articoli"));
    s.saveSendOrdersDirectory = read(QStringLiteral("SaveSendOrdersDirectory"), folder + QStringLiteral("/ordini"));
    s.login = read(QStringLiteral("Login"), QStringLiteral("quorlaagent"));
    s.password = read(QStringLiteral("Password"), QString());
    s.language = read(QStringLiteral("Language"), QStringLiteral("0"));
    // Kept as text; it becomes lastUpdate only after the checks below.
    const QString lastUpdateText = read(QStringLiteral("LastUpdate"), QString());
    s.dataSource = read(QStringLiteral("DataSource"), companyDataSource);
    // Read as text, because the connection code compares it against "0", "1" and "2".
    s.databaseType = read(QStringLiteral("DatabaseType"), QStringLiteral("0"));

    // The stored form is yy.MM.dd, as writeRegistry writes it: two digits each for year, month and
    // day, at offsets 0, 3 and 6. Any other length leaves lastUpdate unchanged.
    if (lastUpdateText.size() == 8) {
        // Only years 2000 to 2099 can come out. A month or day that is not a number reads as 0,
        // which makes the date invalid and leaves lastUpdate as it was.
        const QDate date(2000 + strToIntDef(lastUpdateText.mid(0, 2), 0), strToIntDef(lastUpdateText.mid(3, 2), 0),
                         strToIntDef(lastUpdateText.mid(6, 2), 0));
        if (date.isValid())
            lastUpdate = QDateTime(date, QTime(0, 0));
    }
}

void TMainForm::writeRegistry()
{
    const QString operation = QStringLiteral("Main::writeRegistry()");
    log(LogInfo, operation, QStringLiteral("start"));
    Registry registry;
    // Nothing is written unless the key already exists; readRegistry creates it at start. Only
    // these six settings are written back, and the other values stay as they are in the store.
    if (registry.keyExists(settingsKey) && registry.openKey(settingsKey, false)) {
        registry.writeString(QStringLiteral("Login"), settings.login);
        registry.writeString(QStringLiteral("Language"), settings.language);
        registry.writeString(QStringLiteral("Password"), settings.password);
        registry.writeString(QStringLiteral("DataSource"), settings.dataSource);
        registry.writeString(QStringLiteral("DatabaseType"), settings.databaseType);
        registry.writeString(QStringLiteral("ArticleImageDirectory"), settings.articleImageDirectory);
        // A lastUpdate no later than one day after the zero date is not written, so the stored
        // value stays.
        if (lastUpdate > zeroDateTime().addDays(1))
            registry.writeString(QStringLiteral("LastUpdate"), lastUpdate.toString(QStringLiteral("yy.MM.dd")));
    }
    log(LogInfo, operation, QStringLiteral("end"));
}
