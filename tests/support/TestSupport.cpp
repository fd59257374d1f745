#include "TestSupport.h"

#include "Connection.h"
#include "DataSet.h"
#include "IniFile.h"
#include "Registry.h"

#include "DataSetGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>

MessageBoxRecorder::MessageBoxRecorder()
{
    setMessageBoxService(this);
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    setMessageBoxService(nullptr);
}

int MessageBoxRecorder::show(const MessageBoxRequest& request)
{
    boxes.append(request);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return request.buttons.isEmpty() ? MsgOk : request.buttons.first();
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const MessageBoxRequest& box : boxes)
        result.append(box.text);
    return result;
}

TestFixture::TestFixture()
    : previousFolder_(QDir::currentPath())
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("odbcsys"));
    const QList<QPair<QByteArray, QString>> environment = {
        {"XDG_CONFIG_HOME", path(QStringLiteral("config"))},
        {"ODBCINI", path(QStringLiteral("odbc.ini"))},
        {"ODBCSYSINI", path(QStringLiteral("odbcsys"))},
    };
    for (const auto& [name, value] : environment) {
        savedEnvironment_.append({name, qgetenv(name.constData())});
        qputenv(name.constData(), value.toLocal8Bit());
    }
    QDir::setCurrent(dir_.path());
}

TestFixture::~TestFixture()
{
    QDir::setCurrent(previousFolder_);
    for (const auto& [name, value] : savedEnvironment_) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString TestFixture::path(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

QString TestFixture::writeFile(const QString& relative, const QByteArray& content) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
        throw std::runtime_error(("cannot write " + file).toStdString());
    return file;
}

QStringList schemaStatements()
{
    QFile file(qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/scripts/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read scripts/schema.sql (is QA_SOURCE_DIR set?)");
    QStringList statements;
    for (const QString& part : QString::fromUtf8(file.readAll()).split(QStringLiteral(";\n"))) {
        QStringList lines;
        for (const QString& line : part.split(u'\n')) {
            if (!line.trimmed().startsWith(QStringLiteral("--")))
                lines.append(line);
        }
        const QString statement = lines.join(u'\n').trimmed();
        if (!statement.isEmpty() && statement != u";")
            statements.append(statement.endsWith(u';') ? statement.chopped(1) : statement);
    }
    return statements;
}

void TestFixture::execute(const QString& databaseFile, const QStringList& statements)
{
    const QString name = QStringLiteral("fixture-") + databaseFile;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                throw std::runtime_error((statement + u'\n' + query.lastError().text()).toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString TestFixture::writeScript(const QString& relative, const QByteArray& body) const
{
    const QString file = writeFile(relative, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    return file;
}

QString TestFixture::createDatabase(const QString& relative, const QStringList& statements) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file);
    execute(file, schemaStatements() + statements);
    return file;
}

QPointer<QTimer> whenModalShown(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        *elapsed += 10;
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("whenModalShown: no modal dialog appeared");
        }
    });
    timer->start();
    return timer;
}

bool modalShownDuring(const std::function<void()>& work, const std::function<void(QWidget*)>& inspect)
{
    bool shown = false;
    QPointer<QTimer> watcher = whenModalShown([&shown, &inspect](QWidget* modal) {
        shown = true;
        if (inspect)
            inspect(modal);
        modal->close();
    });
    work();
    QTest::qWait(0);
    delete watcher;
    return shown;
}

void openSqlite(Connection& connection, const QString& databaseFile)
{
    IniFile(Registry::userOdbcIniPath()).writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), databaseFile);
    connection.setDatabaseKind(QStringLiteral("2"));
    connection.setConnectionString(QStringLiteral("Data Source=QuorlaAgent"));
    connection.open();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void storeSetting(const QString& key, const QString& name, const QString& value)
{
    Registry registry;
    registry.openKey(key, true);
    registry.writeString(name, value);
}

void executeOn(Connection& connection, const QStringList& statements)
{
    for (const QString& statement : statements) {
        Query query(&connection);
        query.setSql(statement);
        query.execSql();
    }
}

QStringList orderStates(Connection& connection)
{
    Query query(&connection);
    query.setSql(QStringLiteral("select a_order_id, a_order_status from t_order order by a_order_id"));
    query.open();
    QStringList result;
    for (; !query.eof(); query.next()) {
        const QString status = query.isNull(QStringLiteral("a_order_status"))
            ? QStringLiteral("NULL")
            : query.asString(QStringLiteral("a_order_status"));
        result.append(query.asString(QStringLiteral("a_order_id")) + u'=' + status);
    }
    return result;
}

QStringList storedRows(Connection& connection, const QString& sql)
{
    Query query(&connection);
    query.setSql(sql);
    query.open();
    QStringList rows;
    for (; !query.eof(); query.next()) {
        QStringList columns;
        for (int column = 0; column < query.fieldCount(); ++column)
            columns.append(variantToText(query.cell(query.recNo(), column)));
        rows.append(columns.join(u'|'));
    }
    return rows;
}

QStringList gridColumn(QWidget* window, int section, const char* grid)
{
    QAbstractItemModel* model = component<DataSetGrid>(window, grid)->model();
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, section).data().toString());
    return values;
}

QStringList gridRow(QWidget* window, int row, const char* grid)
{
    QAbstractItemModel* model = component<DataSetGrid>(window, grid)->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

void selectGridRow(QWidget* window, int row, const char* grid)
{
    auto* view = component<DataSetGrid>(window, grid);
    view->setCurrentIndex(view->model()->index(row, 0));
}

int currentGridRow(QWidget* window)
{
    return component<DataSetGrid>(window, "rGrid")->currentIndex().row();
}

void press(QWidget* window, const char* button)
{
    component<QAbstractButton>(window, button)->click();
}

void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    for (const char* language : {"it", "de"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

QString sourceReportDirectory()
{
    return qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/reports");
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

long otherTestUserId()
{
    const passwd* account = ::getpwnam(otherTestUser.toLocal8Bit().constData());
    return ::geteuid() == 0 && account ? static_cast<long>(account->pw_uid) : -1;
}

int runAsOtherUser(const QString& command, const QStringList& arguments)
{
    if (otherTestUserId() < 0)
        return -1;
    QProcess process;
    process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), otherTestUser, QStringLiteral("--"),
                                                         QStringLiteral("/bin/sh"), QStringLiteral("-c"), command,
                                                         QStringLiteral("sh")}
                                                 + arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

namespace {

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

void checked(int result, const char* what)
{
    if (result != 0)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Hands a folder with all it holds to the user, except the folder left out.
void handOver(const QString& folder, const QString& except, uid_t user, gid_t group)
{
    checked(::lchown(QFile::encodeName(folder).constData(), user, group), "lchown");
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (file != except && !file.startsWith(except + u'/'))
            checked(::lchown(QFile::encodeName(file).constData(), user, group), "lchown");
    }
}

} // namespace

QString OrdinaryUser::unavailableReason()
{
    if (runsAsRoot() && !::getpwnam(otherTestUser.toLocal8Bit().constData()))
        return QStringLiteral("runs as root and there is no user %1 to take the rights of (scripts/test.sh makes it)")
            .arg(otherTestUser);
    return QString();
}

OrdinaryUser::OrdinaryUser(const TestFixture& fixture)
    : systemFolder_(fixture.path(QStringLiteral("odbcsys")))
{
    protectSystemFolder(false);
    if (!runsAsRoot())
        return;
    const passwd* other = ::getpwnam(otherTestUser.toLocal8Bit().constData());
    if (!other)
        throw std::runtime_error(unavailableReason().toStdString());
    handOver(fixture.path(QString()), systemFolder_, other->pw_uid, other->pw_gid);
    savedGroup_ = ::getegid();
    savedGroups_.resize(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(static_cast<int>(savedGroups_.size()), savedGroups_.data()) < 0)
        throw std::runtime_error(std::string("getgroups: ") + std::strerror(errno));
    checked(::setgroups(0, nullptr), "setgroups");
    checked(::setegid(other->pw_gid), "setegid");
    checked(::seteuid(other->pw_uid), "seteuid");
    switched_ = true;
}

OrdinaryUser::~OrdinaryUser()
{
    if (switched_) {
        // Back to root first: only root may set the groups again.
        if (::seteuid(0) != 0 || ::setegid(savedGroup_) != 0
            || ::setgroups(savedGroups_.size(), savedGroups_.data()) != 0)
            std::abort();
    }
    protectSystemFolder(true);
}

// The system odbc.ini and its folder as an administrator leaves them: readable by all, writable by
// their owner only, and read-only for the owner while the case runs (for a test user who owns them).
void OrdinaryUser::protectSystemFolder(bool writable) const
{
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions owner = writable ? QFileDevice::WriteOwner : QFileDevice::Permissions();
    const QFileDevice::Permissions enter =
        QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QFileInfo& file : QDir(systemFolder_).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(file.filePath(), readable | owner);
    QFile::setPermissions(systemFolder_, readable | owner | enter);
}
