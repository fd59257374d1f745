// Downloads over FTP and HTTP from servers on 127.0.0.1: the file arrives byte for byte, a failed
// transfer explains itself without giving the password away and leaves an older file untouched.

#include "LoopbackServers.h"
#include "TestSupport.h"
#include "Transfer.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString user = QStringLiteral("agent");
const QString password = QStringLiteral("s3cret-Pw");
// Line ends, a NUL byte and bytes above 127 show that the transfer is binary.
const QByteArray payload = QByteArray("line one\r\nline two\n\0\xff\xfe end", 27);
const QByteArray olderFile = "the file of the last successful download";

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        fixture->writeFile(QStringLiteral("served/download/news.xml"), payload);
        target = fixture->writeFile(QStringLiteral("local/news.xml"), olderFile);
    }

    void cleanup() { fixture.reset(); }

    void ftpFetchesTheFileOfTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "download";
        QTest::newRow("login folder") << "";
        QTest::newRow("nested folder") << "download/nested";
    }
    void ftpFetchesTheFileOfTheFolder()
    {
        QFETCH(QString, folder);
        // Each folder holds its own copy, so that the file can only come from the folder asked for.
        const QByteArray served = payload + folder.toUtf8();
        for (const QString& each : {QString(), QStringLiteral("download"), QStringLiteral("download/nested")})
            fixture->writeFile(QStringLiteral("served/%1/news.xml").arg(each), payload + each.toUtf8());
        FtpServer server(fixture->path(QStringLiteral("served")), user, password);
        FtpClient ftp;
        ftp.host = server.address();
        ftp.username = user;
        ftp.password = password;
        ftp.connect(folder);
        ftp.get(QStringLiteral("news.xml"), target);
        ftp.disconnect();
        QCOMPARE(contentOf(target), served);
        QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
    }

    void ftpIntoAMissingFolderCreatesIt()
    {
        FtpServer server(fixture->path(QStringLiteral("served")), user, password);
        FtpClient ftp;
        ftp.host = server.address();
        ftp.username = user;
        ftp.password = password;
        ftp.connect(QStringLiteral("download"));
        const QString fresh = fixture->path(QStringLiteral("new/folder/news.xml"));
        ftp.get(QStringLiteral("news.xml"), fresh);
        QCOMPARE(contentOf(fresh), payload);
    }

    void ftpFailureKeepsTheOlderFile_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("loginPassword");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("remoteFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server down") << false << password << "download" << "news.xml" << "Couldn't connect";
        QTest::newRow("wrong password") << true << "wrong-Pw" << "download" << "news.xml" << "530";
        QTest::newRow("folder missing") << true << password << "elsewhere" << "news.xml" << "change to";
        QTest::newRow("file missing") << true << password << "download" << "news_99.xml" << "does not exist";
    }
    void ftpFailureKeepsTheOlderFile()
    {
        QFETCH(bool, serverUp);
        QFETCH(QString, loginPassword);
        QFETCH(QString, folder);
        QFETCH(QString, remoteFile);
        QFETCH(QString, reason);
        FtpServer server(fixture->path(QStringLiteral("served")), user, password);
        const QString host = serverUp ? server.address() : QStringLiteral("127.0.0.1:%1").arg(unusedPort());
        FtpClient ftp;
        ftp.host = host;
        ftp.username = user;
        ftp.password = loginPassword;
        QString error;
        try {
            ftp.connect(folder);
            ftp.get(remoteFile, target);
        } catch (const TransferError& failure) {
            error = QString::fromUtf8(failure.what());
        }
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(loginPassword));
        QCOMPARE(contentOf(target), olderFile);
        QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
    }

    void httpFetchesWithBasicAuthentication()
    {
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        HttpClient http;
        http.username = user;
        http.password = password;
        http.get(QStringLiteral("http://%1/download/news.xml").arg(server.address()), target);
        QCOMPARE(contentOf(target), payload);
        QCOMPARE(server.requests(), QStringList{user + u':' + password + QStringLiteral(" /download/news.xml 200")});
        QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
    }

    void httpFailureKeepsTheOlderFile_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("loginPassword");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("server down") << false << password << "/download/news.xml" << "Couldn't connect";
        QTest::newRow("wrong password") << true << "wrong-Pw" << "/download/news.xml" << "HTTP/1.0 401 Unauthorized";
        QTest::newRow("file missing") << true << password << "/download/news_99.xml" << "HTTP/1.0 404 Not Found";
        QTest::newRow("connection dropped") << true << password << "/download/news.xml?truncate"
                                            << "transfer closed with 100 bytes remaining";
    }
    void httpFailureKeepsTheOlderFile()
    {
        QFETCH(bool, serverUp);
        QFETCH(QString, loginPassword);
        QFETCH(QString, path);
        QFETCH(QString, error);
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        const QString host = serverUp ? server.address() : QStringLiteral("127.0.0.1:%1").arg(unusedPort());
        HttpClient http;
        http.username = user;
        http.password = loginPassword;
        QString reported;
        try {
            http.get(QStringLiteral("http://%1%2").arg(host, path), target);
        } catch (const TransferError& failure) {
            reported = QString::fromUtf8(failure.what());
        }
        QVERIFY2(reported.contains(error), qPrintable(reported));
        QVERIFY(!reported.contains(loginPassword));
        QCOMPARE(contentOf(target), olderFile);
        QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
    }

    void unwritableTargetIsReported()
    {
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        HttpClient http;
        http.username = user;
        http.password = password;
        const QString folderAsTarget = fixture->path(QStringLiteral("local"));
        try {
            http.get(QStringLiteral("http://%1/download/news.xml").arg(server.address()), folderAsTarget);
            QFAIL("no error");
        } catch (const TransferError& failure) {
            QVERIFY2(QString::fromUtf8(failure.what()).startsWith(QStringLiteral("Cannot create ")), failure.what());
        }
        QCOMPARE(server.requests(), QStringList());
    }

private:
    // What the local folder holds: no temporary file may stay behind.
    QStringList leftovers() const
    {
        return QDir(fixture->path(QStringLiteral("local"))).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<TestFixture> fixture;
    QString target;
};

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
