#include "MainFormSupport.h"

#include "Main.h"

#include <QFile>

std::unique_ptr<TMainForm> sqliteMainForm(const QString& databaseFile, const QList<QPair<QString, QString>>& settings)
{
    storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), QStringLiteral("2"));
    for (const auto& [name, value] : settings)
        storeSetting(programSettingsKey, name, value);
    auto form = std::make_unique<TMainForm>();
    form->readRegistry();
    openSqlite(form->connection(), databaseFile);
    return form;
}

std::unique_ptr<TestFixture> fixtureOfTheRunLog()
{
    auto fixture = std::make_unique<TestFixture>();
    TMainForm first;
    return fixture;
}

QString runLogText(const TestFixture& logFixture)
{
    QFile file(logFixture.path(QStringLiteral("logfile.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
