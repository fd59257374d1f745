/*
 * Implements Registry over one text file in the layout of a registry export, and over the sections
 * of the user's odbc.ini for data-source keys. Every key first goes through locate, which gives
 * either a path in the settings file or a data-source name; the value operations work on the
 * Location that openKey keeps in current_. Each read loads and parses the whole file again
 * (loadStore, parseStore). Each write takes SettingsWriteLock, loads the file, changes the
 * in-memory Store and writes it all back with owner-only permissions. Key paths and value names
 * are compared without regard to letter case.
 */
#include "Registry.h"

#include "IniFile.h"
#include "PlatformError.h"
#include "ReplaceFile.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every key header in the file is written under this root, and keyPathOfHeader refuses any header
// that is not under it.
const QString rootKeyName = QStringLiteral("HKEY_CURRENT_USER");
// Must be the first line that is neither blank nor a ';' comment; it is compared exactly after
// trimming, letter case included.
const QString fileHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// Compared part by part without regard to case in locate; a key exactly one part below it names a
// data source.
const QStringList dataSourcesKey = {QStringLiteral("Software"), QStringLiteral("ODBC"), QStringLiteral("ODBC.INI")};

// text is used only for String values and number only for Integer values; an empty name is the
// unnamed value, written as "@".
struct StoredValue {
    QString name;
    RegistryValueType type = RegistryValueType::None;
    QString text;
    // The bit pattern of the dword: writeInteger casts the signed value, so -1 is kept and written
    // as ffffffff.
    quint32 number = 0;
};

// path has no root and no leading or trailing backslash; an empty path is the root key itself.
struct StoredKey {
    QString path;
    QList<StoredValue> values;
};

using Store = QList<StoredKey>;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- key paths

bool isValidKeyPath(const QString& path)
{
    // Line breaks are refused because a path is written on one header line. Empty parts are
    // refused: "A\\B" splits into "A", "", "B". The empty path is let through on its own, since it
    // splits into a single empty part.
    return !path.contains(u'\n') && !path.contains(u'\r') && (path.isEmpty() || !path.split(u'\\').contains(QString()));
}

QString keyPath(const QString& key)
{
    // Strips every leading and trailing backslash: "\Software\X\" gives "Software\X", and "\\"
    // gives the root path "". A doubled backslash inside still fails isValidKeyPath.
    qsizetype first = 0;
    qsizetype last = key.size();
    while (first < last && key[first] == u'\\')
        ++first;
    while (last > first && key[last - 1] == u'\\')
        --last;
    const QString path = key.mid(first, last - first);
    if (!isValidKeyPath(path))
        throw PlatformError(_("Nome di chiave dei registri non valido: '%1'").arg(key));
    return path;
}

// "\Software\ODBC\ODBC.INI\Dsn" has four parts and matches the prefix, so it gives {path, "Dsn"}.
// "Software\ODBC\ODBC.INI" itself has only three parts and stays in the settings file. Five or
// more parts throw.
Registry::Location locate(const QString& key)
{
    const QString path = keyPath(key);
    const QStringList parts = path.split(u'\\');
    // std::equal with sameName compares only the three prefix parts against the first three parts
    // of the key.
    const bool underDataSources = parts.size() > dataSourcesKey.size()
        && std::equal(dataSourcesKey.begin(), dataSourcesKey.end(), parts.begin(), sameName);
    if (!underDataSources)
        return {path, QString()};
    if (parts.size() > dataSourcesKey.size() + 1)
        throw PlatformError(_("La chiave '%1' non puo' essere salvata: le origini dati di '%2' non hanno sottochiavi")
                                .arg(key, Registry::userOdbcIniPath()));
    return {path, parts.last()};
}

bool isSameOrBelow(const QString& path, const QString& key)
{
    // An empty key is the root, so it covers every stored key. The appended backslash keeps
    // "Software\Ab" from counting as below "Software\A".
    return sameName(path, key) || key.isEmpty() || path.startsWith(key + u'\\', Qt::CaseInsensitive);
}

// ---- the keys and values in memory

qsizetype findKey(const Store& store, const QString& path)
{
    const auto found = std::find_if(store.begin(), store.end(), [&](const StoredKey& key) { return sameName(key.path, path); });
    // -1 when no key matches; the search is linear.
    return found == store.end() ? -1 : found - store.begin();
}

// Returns the existing key or appends an empty one. The reference stays valid only until the store
// is changed again.
StoredKey& keyIn(Store& store, const QString& path)
{
    const qsizetype index = findKey(store, path);
    if (index >= 0)
        return store[index];
    // New keys go at the end, so the file keeps keys in the order they were created.
    store.append({path, {}});
    return store.last();
}

qsizetype findValue(const StoredKey& key, const QString& name)
{
    const auto found = std::find_if(key.values.begin(), key.values.end(),
                                    [&](const StoredValue& value) { return sameName(value.name, name); });
    return found == key.values.end() ? -1 : found - key.values.begin();
}

// A value written again keeps the spelling of its name, as in the registry.
void setValue(StoredKey& key, const StoredValue& value)
{
    const qsizetype index = findValue(key, value.name);
    if (index < 0) {
        key.values.append(value);
        return;
    }
    // Writing "count" over a stored "Count" keeps the name "Count" while the type and the data
    // change.
    const QString name = key.values[index].name;
    key.values[index] = value;
    key.values[index].name = name;
}

// ---- the file format

QString escaped(const QString& text)
{
    // The inverse of unescaped: a"b becomes a\"b, and a line break becomes \n, so every value fits
    // on one line.
    QString result;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'"': result += QStringLiteral("\\\""); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        case u'\0': result += QStringLiteral("\\0"); break;
        default: result += c;
        }
    }
    return result;
}

QString quoted(const QString& text)
{
    return u'"' + escaped(text) + u'"';
}

QChar unescaped(QChar c)
{
    switch (c.unicode()) {
    case u'\\': return u'\\';
    case u'"': return u'"';
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u'0': return QChar(0);
    // Any other escaped character throws; parseStore adds the line number to the message.
    default: throw PlatformError(_("sequenza '\\%1' sconosciuta").arg(c));
    }
}

// The quoted text that starts at line[pos]; pos moves past its closing quote.
QString readQuoted(const QString& line, qsizetype& pos)
{
    // pos must be on the opening quote.
    if (pos >= line.size() || line[pos] != u'"')
        throw PlatformError(_("manca un testo tra virgolette"));
    QString result;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            // pos ends just past the closing quote, so the caller can look for '=' or for the end
            // of the data there.
            ++pos;
            return result;
        }
        if (c == u'\\') {
            // A backslash as the last character leaves the loop and ends in the missing-quote
            // error.
            if (++pos == line.size())
                break;
            result += unescaped(line[pos]);
        } else {
            result += c;
        }
    }
    throw PlatformError(_("a un testo tra virgolette manca la virgoletta di chiusura"));
}

QString keyPathOfHeader(const QString& line)
{
    if (!line.endsWith(u']'))
        throw PlatformError(_("una riga di chiave deve terminare con ']'"));
    // Drops the brackets; the caller has already checked that the line starts with '['.
    const QString name = line.mid(1, line.size() - 2);
    const bool underRoot = sameName(name, rootKeyName) || name.startsWith(rootKeyName + u'\\', Qt::CaseInsensitive);
    // Skips the root name and its backslash: "HKEY_CURRENT_USER\Software\X" gives "Software\X".
    // For the bare root name, mid starts past the end and gives "", which is the root key.
    const QString path = name.mid(rootKeyName.size() + 1);
    if (!underRoot || !isValidKeyPath(path))
        throw PlatformError(_("'%1' non e' una chiave di %2").arg(name, rootKeyName));
    return path;
}

StoredValue parseData(const QString& data)
{
    StoredValue value;
    // A string value must end at its closing quote; nothing may follow it.
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        value.type = RegistryValueType::String;
        value.text = readQuoted(data, pos);
        if (pos != data.size())
            throw PlatformError(_("testo inatteso dopo la virgoletta di chiusura"));
        return value;
    }
    const QString dwordPrefix = QStringLiteral("dword:");
    const QString digits = data.mid(dwordPrefix.size());
    // The prefix is matched without regard to case, and exactly eight hex digits must follow:
    // "dword:0000002a" reads as 42. Any other kind of data is refused.
    const bool isDword = data.startsWith(dwordPrefix, Qt::CaseInsensitive) && digits.size() == 8
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return QStringLiteral("0123456789abcdefABCDEF").contains(c); });
    if (!isDword)
        throw PlatformError(_("sono ammessi solo valori di testo e dword"));
    value.type = RegistryValueType::Integer;
    // Eight hex digits always fit in 32 bits, so the conversion cannot overflow.
    value.number = digits.toUInt(nullptr, 16);
    return value;
}

StoredValue parseValueLine(const QString& line)
{
    // "@" names the key's unnamed value.
    qsizetype pos = 0;
    QString name;
    if (line.startsWith(u'@'))
        pos = 1;
    else
        name = readQuoted(line, pos);
    // No space is allowed around '=': the sign must come right after the name, and the data must
    // start right after it.
    if (pos >= line.size() || line[pos] != u'=')
        throw PlatformError(_("dopo il nome del valore manca '='"));
    StoredValue value = parseData(line.mid(pos + 1));
    value.name = name;
    return value;
}

Store parseStore(const QString& content)
{
    Store store;
    bool headerSeen = false;
    qsizetype currentKey = -1;
    // Splitting on '\n' and then trimming each line also drops the '\r' of CRLF line endings.
    const QStringList lines = content.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        try {
            if (!headerSeen) {
                if (line != fileHeader)
                    throw PlatformError(_("la prima riga deve essere \"%1\"").arg(fileHeader));
                headerSeen = true;
            } else if (line.startsWith(u'[')) {
                const QString path = keyPathOfHeader(line);
                // A repeated header merges into the same key. A repeated value name is handled by
                // setValue: the later data wins and the first spelling stays.
                keyIn(store, path);
                // An index is kept instead of a reference, because adding later keys can move the
                // list's elements.
                currentKey = findKey(store, path);
            } else if (currentKey < 0) {
                throw PlatformError(_("un valore precede la prima chiave"));
            } else {
                setValue(store[currentKey], parseValueLine(line));
            }
        } catch (const PlatformError& error) {
            // i + 1 gives a one-based line number. Only PlatformError is caught and rewrapped.
            throw PlatformError(_("riga %1: %2").arg(i + 1).arg(error.message()));
        }
    }
    return store;
}

QString dataText(const StoredValue& value)
{
    if (value.type == RegistryValueType::Integer)
        return QStringLiteral("dword:%1").arg(value.number, 8, 16, QChar(u'0'));
    return quoted(value.text);
}

QByteArray serialized(const Store& store)
{
    QString text = fileHeader + QStringLiteral("\n\n");
    for (const StoredKey& key : store) {
        // The root key is written as [HKEY_CURRENT_USER], with no trailing backslash.
        text += u'[' + rootKeyName + (key.path.isEmpty() ? QString() : u'\\' + key.path) + QStringLiteral("]\n");
        for (const StoredValue& value : key.values)
            text += (value.name.isEmpty() ? QStringLiteral("@") : quoted(value.name)) + u'=' + dataText(value) + u'\n';
        text += u'\n';
    }
    // Blank lines separate the keys. The output parses back through parseStore into the same keys
    // and values.
    return text.toUtf8();
}

// ---- the file

Store loadStore(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is an empty store: reads find nothing, and the first write creates the file.
    // A dangling symbolic link is not taken as missing; it goes on to open and throws.
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(_("Impossibile leggere il file delle impostazioni '%1': %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll does not report failures, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(_("Impossibile leggere il file delle impostazioni '%1': %2").arg(path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder(bytes);
    try {
        // Invalid UTF-8 throws instead of being read with replacement characters.
        if (decoder.hasError())
            throw PlatformError(_("non e' un testo UTF-8"));
        return parseStore(content);
    } catch (const PlatformError& error) {
        // Prefixes the path to format errors; the open and read errors above already carry it.
        throw PlatformError(_("Il file delle impostazioni '%1' non e' leggibile: %2").arg(path, error.message()));
    }
}

// Missing folders are made private to the user, as the file is.
void makePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    // Creates the parent folders first, recursing until it reaches one that exists.
    makePrivateFolder(QFileInfo(folder).path());
    // EEXIST is accepted because another running copy may create the folder between the check and
    // mkdir.
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw PlatformError(_("Impossibile creare la cartella delle impostazioni '%1': %2")
                                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
}

void saveStore(const QString& path, const Store& store)
{
    // The folder must exist before replaceFile, which writes its temporary file there.
    makePrivateFolder(QFileInfo(path).path());
    // The file is owner read/write whatever the permissions of the file it replaces.
    const QString error = replaceFile(path, serialized(store), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        throw PlatformError(_("Impossibile scrivere il file delle impostazioni '%1': %2").arg(path, error));
}

// Held around every read-change-write of the settings, so that two running copies of the program
// never write over each other's changes: an exclusive lock on a file beside the settings file, which
// the system also lets go of when its holder ends.
class SettingsWriteLock {
public:
    SettingsWriteLock()
    {
        const QString path = Registry::settingsFilePath() + QStringLiteral(".lock");
        makePrivateFolder(QFileInfo(path).path());
        // O_CREAT creates the lock file on first use. O_CLOEXEC keeps programs started through
        // exec from inheriting the descriptor, and with it the lock.
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        int result = descriptor < 0 ? -1 : 0;
        if (result == 0) {
            // Blocks until the other holder lets go; a wait interrupted by a signal is started
            // again.
            do
                result = ::flock(descriptor, LOCK_EX);
            while (result != 0 && errno == EINTR);
        }
        if (result != 0) {
            // errno is read before close, which could change it.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            if (descriptor >= 0)
                ::close(descriptor);
            throw PlatformError(_("Impossibile bloccare il file delle impostazioni '%1': %2").arg(path, reason));
        }
    }
    // Closing the descriptor releases the flock.
    ~SettingsWriteLock() { ::close(descriptor); }
    SettingsWriteLock(const SettingsWriteLock&) = delete;
    SettingsWriteLock& operator=(const SettingsWriteLock&) = delete;

private:
    int descriptor = -1;
};

std::optional<StoredValue> storedValue(const QString& keyPath, const QString& name)
{
    // Reads take no lock: the file is only ever replaced whole, so a reader sees either the old
    // file or the new one.
    const Store store = loadStore(Registry::settingsFilePath());
    const qsizetype key = findKey(store, keyPath);
    const qsizetype value = key < 0 ? -1 : findValue(store[key], name);
    if (value < 0)
        return std::nullopt;
    return store[key].values[value];
}

void storeValue(const QString& keyPath, const StoredValue& value)
{
    // The caller must hold SettingsWriteLock, so that the load, the change and the save count as
    // one step for other running copies.
    const QString path = Registry::settingsFilePath();
    Store store = loadStore(path);
    setValue(keyIn(store, keyPath), value);
    saveStore(path, store);
}

IniFile userOdbcIni()
{
    return IniFile(Registry::userOdbcIniPath());
}

} // namespace

bool Registry::keyExists(const QString& key) const
{
    const Location location = locate(key);
    if (location.isDataSource())
        return userOdbcIni().hasSection(location.dataSource);
    const Store store = loadStore(settingsFilePath());
    // A key exists when it or any stored key below it exists: a stored
    // "Software\Zelto\QuorlaAgent" makes "\Software" exist.
    return std::any_of(store.begin(), store.end(),
                       [&](const StoredKey& stored) { return isSameOrBelow(stored.path, location.path); });
}

void Registry::createKey(const QString& key)
{
    const Location location = locate(key);
    // The lock covers both branches, so odbc.ini changes are serialized between copies too.
    const SettingsWriteLock lock;
    if (location.isDataSource()) {
        userOdbcIni().addSection(location.dataSource);
        return;
    }
    const QString path = settingsFilePath();
    Store store = loadStore(path);
    // A key that already exists leaves the file untouched.
    if (findKey(store, location.path) >= 0)
        return;
    keyIn(store, location.path);
    saveStore(path, store);
}

bool Registry::openKey(const QString& key, bool canCreate)
{
    if (!keyExists(key)) {
        if (!canCreate)
            return false;
        // createKey takes the lock and checks for the key again, in case another copy created it
        // after keyExists.
        createKey(key);
    }
    // locate runs again on the same text, so current_ holds the same Location that keyExists
    // checked.
    current_ = locate(key);
    return true;
}

void Registry::closeKey()
{
    // Every value operation throws after this until openKey succeeds again.
    current_.reset();
}

bool Registry::valueExists(const QString& name) const
{
    return valueType(name) != ValueType::None;
}

Registry::ValueType Registry::valueType(const QString& name) const
{
    const Location& key = openedKey();
    if (key.isDataSource())
        return userOdbcIni().hasEntry(key.dataSource, name) ? ValueType::String : ValueType::None;
    const std::optional<StoredValue> value = storedValue(key.path, name);
    return value ? value->type : ValueType::None;
}

QString Registry::readString(const QString& name) const
{
    const Location& key = openedKey();
    if (key.isDataSource())
        return userOdbcIni().readString(key.dataSource, name, QString());
    const std::optional<StoredValue> value = storedValue(key.path, name);
    if (!value)
        return QString();
    // An Integer value throws instead of being turned into text.
    if (value->type != ValueType::String)
        throw PlatformError(_("Tipo di dato non valido per '%1'").arg(name));
    return value->text;
}

void Registry::writeString(const QString& name, const QString& value)
{
    const Location& key = openedKey();
    const SettingsWriteLock lock;
    if (key.isDataSource())
        userOdbcIni().writeString(key.dataSource, name, value);
    else
        storeValue(key.path, {name, ValueType::String, value, 0});
}

void Registry::writeInteger(const QString& name, qint32 value)
{
    const Location& key = openedKey();
    // Refused before taking the lock, so nothing is loaded or written.
    if (key.isDataSource())
        throw PlatformError(
            _("Impossibile scrivere '%1': '%2' contiene solo valori di testo").arg(name, userOdbcIniPath()));
    const SettingsWriteLock lock;
    storeValue(key.path, {name, ValueType::Integer, QString(), static_cast<quint32>(value)});
}

bool Registry::deleteValue(const QString& name)
{
    const Location& key = openedKey();
    const SettingsWriteLock lock;
    if (key.isDataSource())
        return userOdbcIni().removeEntry(key.dataSource, name);
    const QString path = settingsFilePath();
    Store store = loadStore(path);
    const qsizetype index = findKey(store, key.path);
    const qsizetype value = index < 0 ? -1 : findValue(store[index], name);
    // A missing key or value returns false and the file is not rewritten.
    if (value < 0)
        return false;
    // The key stays even with no values left, so keyExists still finds it.
    store[index].values.removeAt(value);
    saveStore(path, store);
    return true;
}

QString Registry::settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quorlaagent/registry.reg");
}

QString Registry::userOdbcIniPath()
{
    const QString fromEnvironment = qEnvironmentVariable("ODBCINI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const passwd* account = ::getpwuid(::getuid());
    // Falls back to QDir::homePath only when the account entry or its home folder is missing.
    const QString home = account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QDir::homePath();
    return home + QStringLiteral("/.odbc.ini");
}

QString Registry::systemOdbcIniPath()
{
    const QString folder = qEnvironmentVariable("ODBCSYSINI");
    return (folder.isEmpty() ? QStringLiteral("/etc") : folder) + QStringLiteral("/odbc.ini");
}

QString Registry::dataSourceOdbcIniPath(const QString& dataSource)
{
    const QString user = userOdbcIniPath();
    // Reading the user's file throws PlatformError when it cannot be read; the system path is
    // chosen only when the user's file lacks the section.
    return IniFile(user).hasSection(dataSource) ? user : systemOdbcIniPath();
}

const Registry::Location& Registry::openedKey() const
{
    // Every value operation reaches the key through here, so without an open key they all throw.
    if (!current_)
        throw PlatformError(_("Nessuna chiave dei registri aperta"));
    return *current_;
}
