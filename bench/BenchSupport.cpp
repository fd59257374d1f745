#include "BenchSupport.h"

#include "Connection.h"
#include "DataSet.h"
#include "IniFile.h"
#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

namespace {

const QString dataSourceName = QStringLiteral("QuorlaAgent");

} // namespace

PrivateFolder::PrivateFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("odbcsys"));
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    qputenv("ODBCINI", path(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", path(QStringLiteral("odbcsys")).toLocal8Bit());
    QDir::setCurrent(dir_.path());
}

QString makeDemoDatabase(const PrivateFolder& folder, const QString& fileName, const QStringList& arguments)
{
    const QString file = folder.path(fileName);
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral(QA_MAKEDEMODB), arguments + QStringList{QStringLiteral("--output"), file});
    if (!maker.waitForFinished(-1) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0)
        throw std::runtime_error("makedemodb failed");
    std::printf("demo database: %s", maker.readAllStandardOutput().constData());
    return file;
}

void openSqlite(Connection& connection, const QString& databaseFile)
{
    IniFile(Registry::userOdbcIniPath()).writeString(dataSourceName, QStringLiteral("Database"), databaseFile);
    connection.setDatabaseKind(QStringLiteral("2"));
    connection.setConnectionString(QStringLiteral("Data Source=") + dataSourceName);
    connection.open();
}

void copyQueryText(const Query& from, Query& to)
{
    to.setSql(from.sql());
    for (const QString& name : from.parameterNames())
        to.setParam(name, from.param(name));
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

long statusKiB(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double mebibytes(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}
