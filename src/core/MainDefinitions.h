#pragma once
// The small declarations that the main window shares with every window: its settings, the keys of the
// user's counters, the log levels and the zero date.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The settings read from the registry key "\Software\Zelto\QuorlaAgent".
struct RegistrySettings {
    QString sendOrderToAddress;
    QString updateServerFtp;
    QString updateServerHttp;
    QString updateUrl;
    QString updateServerDirectoryFtp;
    QString updateLoginFtp;
    QString updateLoginHttp;
    QString homeDirectory;
    QString reportDirectory;
    QString articleFileDirectory;
    QString articleImageDirectory;
    QString articleFileName;
    QString saveSendOrdersDirectory;
    QString login;
    QString password;
    QString language;
    QString dataSource;
    QString databaseType;
};

// The program's name, which also names its temporary folder and its unfinished files.
inline const QString programName = QStringLiteral("quorlaAgent");

// The keys of the user's sequence counters.
inline const QString orderSequence = QStringLiteral("T_ORDER");
inline const QString lineItemSequence = QStringLiteral("T_LINEITEM");
inline const QString productRequestSequence = QStringLiteral("T_PRODUCT_REQUEST");

// The log levels the program writes at.
enum LogLevel { LogError = 4, LogInfo = 7 };

// The zero date of the settings: 30.12.1899, shown when no update ever ran.
inline QDateTime zeroDateTime()
{
    // Built once: a local date-time costs a look at the time zone rules.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}
