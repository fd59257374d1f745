/*
 * Manages one named Qt SQL connection. open parses the ADO-style string into upper-cased keys and
 * picks a driver by database kind: "2" opens the SQLite file named in odbc.ini, anything else goes
 * through QODBC. Every failure closes the connection and throws DatabaseError. Prepared statements
 * are lent through takeStatement and returnStatement and kept by SQL text for reuse. close
 * releases both the kept statements and those still lent out before the Qt connection name is
 * removed.
 */
#include "Connection.h"

#include "DataSet.h"
#include "IniFile.h"
#include "Registry.h"
#include "SqlStatement.h"
#include "SqliteConnection.h"
#include "Translation.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Each object appends the counter's next value to a fixed prefix, so the first gets suffix 0 and
// the next gets 1; the atomic counter keeps the names distinct even across threads.
QAtomicInt connectionCounter;

// Distinct SQL texts whose statements are kept: the lookups of the order window and the lists' texts
// of the last searches.
constexpr int keptSqlTexts = 100;

// Quoting is needed for a ';', which would end the value, for a leading quote, which would start a
// quoted value, and for edge whitespace, which parseConnectionString trims from unquoted values;
// "pa ss" stays bare, " pass" does not.
bool needsQuotes(const QString& value)
{
    return value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'')
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
}

QString quotedValue(const QString& value)
{
    if (!needsQuotes(value))
        return value;
    // Inner double quotes are doubled, which parseConnectionString reads back as one: a"b; becomes
    // "a""b;".
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

// QCache::insert uses a cost of 1 by default, so the cost limit keeps at most 100 SQL texts.
Connection::Connection()
    : name_(QStringLiteral("QuorlaAgentConnection%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , keptStatements_(keptSqlTexts)
{
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(name_);
}

QString Connection::buildConnectionString(const QString& providerPart, const QString& password,
                                          const QString& user, const QString& dataSource)
{
    // The provider part is used as given, so it must end in ';' itself: "Provider=X;", "a;b", "u"
    // and "DS" give Provider=X;Password="a;b";User ID=u;Data Source=DS.
    return providerPart + QStringLiteral("Password=") + quotedValue(password) + QStringLiteral(";User ID=")
        + quotedValue(user) + QStringLiteral(";Data Source=") + quotedValue(dataSource);
}

QMap<QString, QString> Connection::parseConnectionString(const QString& text)
{
    QMap<QString, QString> attributes;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(u'=', i);
        // Trailing text with no '=' is ignored.
        if (equals < 0)
            break;
        // Keys are trimmed and upper-cased, so "user id" and "User ID" match; a key that repeats
        // replaces the earlier value.
        const QString key = text.mid(i, equals - i).trimmed().toUpper();
        i = equals + 1;
        // Only spaces are skipped before a value.
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        // A quoted value runs to its matching closing quote, and a doubled quote inside stands for
        // one: "a""b" gives a"b.
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            while (i < n) {
                if (text[i] == quote && i + 1 < n && text[i + 1] == quote) {
                    value += quote;
                    i += 2;
                } else if (text[i] == quote) {
                    ++i;
                    break;
                } else {
                    value += text[i++];
                }
            }
            // Text between the closing quote and the next ';' is dropped; without a closing quote
            // the value runs to the end.
            const qsizetype semicolon = text.indexOf(u';', i);
            i = semicolon < 0 ? n : semicolon + 1;
        } else {
            qsizetype semicolon = text.indexOf(u';', i);
            if (semicolon < 0)
                semicolon = n;
            value = text.mid(i, semicolon - i).trimmed();
            i = semicolon + 1;
        }
        // An empty key, as in "=x", is dropped.
        if (!key.isEmpty())
            attributes.insert(key, value);
    }
    return attributes;
}

QString Connection::odbcQuoted(const QString& value)
{
    // A value with any of these characters, or with edge whitespace, is braced with each '}'
    // doubled: p}w; becomes {p}}w;}.
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); })
        && value.trimmed() == value;
    if (plain)
        return value;
    QString doubled = value;
    doubled.replace(u'}', QStringLiteral("}}"));
    return u'{' + doubled + u'}';
}

QString Connection::odbcDatabasePath(const QString& dataSource)
{
    // The data source name is the section; the user's file wins over the system's, and the first
    // non-empty entry is used.
    for (const QString& path : {Registry::userOdbcIniPath(), Registry::systemOdbcIniPath()}) {
        const QString database = IniFile(path).readString(dataSource, QStringLiteral("Database"), QString());
        if (!database.isEmpty())
            return database;
    }
    return QString();
}

void Connection::open()
{
    close();
    const QMap<QString, QString> attributes = parseConnectionString(connectionString_);
    // Only the exact text "2" selects SQLite; any other kind, the empty one included, uses ODBC.
    if (databaseKind_ == u"2")
        openSqlite(attributes);
    else
        openOdbc(attributes);
}

void Connection::openOdbc(const QMap<QString, QString>& attributes)
{
    const QString dataSource = attributes.value(QStringLiteral("DATA SOURCE"));
    // ODBC forbids these characters in data source names; Qt would otherwise read the name as a
    // connection string of its own.
    static const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");
    // The name is checked before anything is registered under name_, so a bad name leaves no
    // connection behind.
    if (dataSource.isEmpty()
        || std::any_of(dataSource.begin(), dataSource.end(), [](QChar c) { return forbidden.contains(c); }))
        throw DatabaseError(_("Nome dell'origine dati non valido: ") + dataSource);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
        db.setDatabaseName(dataSource);
        // Qt joins these into the ODBC connection string, so they are braced there.
        db.setUserName(odbcQuoted(attributes.value(QStringLiteral("USER ID"))));
        db.setPassword(odbcQuoted(attributes.value(QStringLiteral("PASSWORD"))));
    }
    openDatabase();
}

void Connection::openSqlite(const QMap<QString, QString>& attributes)
{
    const QString dataSource = attributes.value(QStringLiteral("DATA SOURCE"));
    const QString path = odbcDatabasePath(dataSource);
    if (path.isEmpty())
        throw DatabaseError(_("Origine dati non trovata: ") + dataSource);
    // The driver would create a missing file; the program must only open the synchronised one.
    if (!QFileInfo(path).isFile())
        throw DatabaseError(_("File della banca dati non trovato: ") + path);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_).setDatabaseName(path);
    openDatabase();
    // From here on, a failure closes the opened file before the error is passed on.
    try {
        // The filters leave the case to like, which must know every letter of the descriptions.
        registerCaseInsensitiveLike(sqliteHandle(database()));
    } catch (const DatabaseError&) {
        close();
        throw;
    }
    QString reason;
    {
        QSqlQuery probe(database());
        // SQLite opens any file; a file that is not a database fails only when it is first read,
        // which this query does.
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master")))
            reason = databaseErrorText(probe.lastError(), _("Errore della banca dati."));
        else
            // A page cache that holds the lists the agent works with, instead of re-reading them at
            // every search.
            probe.exec(QStringLiteral("pragma cache_size = -65536"));
    }
    // The reason is checked outside the block so that probe is gone before close removes the
    // connection.
    if (!reason.isEmpty()) {
        close();
        throw DatabaseError(_("Il file non è una banca dati SQLite: ") + path + u'\n' + reason);
    }
}

void Connection::openDatabase()
{
    QString reason;
    {
        // The false argument fetches the registered connection without opening it; open is called
        // just below.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.open())
            return;
        reason = databaseErrorText(db.lastError(), _("Connessione non riuscita."));
    }
    close();
    throw DatabaseError(reason);
}

std::shared_ptr<SqlStatement> Connection::takeStatement(const QString& sql)
{
    // Reuse takes from the back of the text's vector; an emptied vector is removed so that the
    // cache holds only texts that still have statements.
    if (auto* kept = keptStatements_.object(sql)) {
        std::shared_ptr<SqlStatement> statement = std::move(kept->back());
        kept->pop_back();
        if (kept->empty())
            keptStatements_.remove(sql);
        return statement;
    }
    std::shared_ptr<SqlStatement> statement = SqlStatement::prepare(database(), sql);
    // Expired entries are pruned at each new prepare, so the list grows only with statements still
    // alive.
    std::erase_if(preparedStatements_, [](const std::weak_ptr<SqlStatement>& prepared) { return prepared.expired(); });
    preparedStatements_.push_back(statement);
    return statement;
}

void Connection::returnStatement(const QString& sql, std::shared_ptr<SqlStatement> statement)
{
    // A statement released by close is dropped here, so one lent out before a close is not kept
    // for the reopened connection.
    statement->reset();
    if (statement->isReleased())
        return;
    // The cache owns the new vector; past 100 texts it deletes the least recently used vector
    // together with its statements.
    if (auto* kept = keptStatements_.object(sql))
        kept->push_back(std::move(statement));
    else
        keptStatements_.insert(sql, new std::vector<std::shared_ptr<SqlStatement>>{std::move(statement)});
}

int Connection::keptStatementCount() const
{
    int count = 0;
    // object also marks each text as recently used.
    for (const QString& sql : keptStatements_.keys())
        count += static_cast<int>(keptStatements_.object(sql)->size());
    return count;
}

void Connection::releaseStatements()
{
    // Clearing the cache destroys the kept statements; those still lent out survive and are
    // released through the weak list below.
    keptStatements_.clear();
    for (const std::weak_ptr<SqlStatement>& prepared : preparedStatements_) {
        if (const std::shared_ptr<SqlStatement> statement = prepared.lock())
            statement->release();
    }
    preparedStatements_.clear();
}

void Connection::close()
{
    // The flag is cleared with no commit or rollback.
    inTransaction_ = false;
    releaseStatements();
    // With no connection registered under the name, only the statements are released, so open and
    // the destructor can call close again.
    if (!QSqlDatabase::contains(name_))
        return;
    {
        // This block destroys the copy before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool Connection::isConnected() const
{
    // The name is checked first, so an unregistered name gives false without fetching a
    // connection.
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(name_, false);
}

void Connection::beginTransaction()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DatabaseError(databaseErrorText(db.lastError(), _("Transazione non avviata.")));
    // The flag is set only once the database has accepted the transaction.
    inTransaction_ = true;
}

void Connection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw DatabaseError(databaseErrorText(db.lastError(), _("Transazione non confermata.")));
    // A failed commit throws before this line, so inTransaction stays true.
    inTransaction_ = false;
}

void Connection::rollback()
{
    QSqlDatabase db = database();
    if (!db.rollback())
        throw DatabaseError(databaseErrorText(db.lastError(), _("Transazione non annullata.")));
    // A failed rollback throws before this line, so inTransaction stays true.
    inTransaction_ = false;
}
