// Downloads over FTP and HTTP from servers on 127.0.0.1: the file arrives byte for byte and whole, a
// failed, cut, silent, slow or oversized transfer explains itself without giving the password away and
// leaves an older file untouched, credentials go only to their server, and cookies are kept.

#include "LoopbackServers.h"
#include "TestSupport.h"
#include "Transfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

namespace {

// Used for every login; each failure test checks that the error text never contains the password
// tried.
const QString user = QStringLiteral("agent");
const QString password = QStringLiteral("s3cret-Pw");
// Line ends, a NUL byte and bytes above 127 show that the transfer is binary.
const QByteArray payload = QByteArray("line one\r\nline two\n\0\xff\xfe end", 27);
// What the target holds before each test; every failure must leave it exactly so.
const QByteArray olderFile = "the file of the last successful download";

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        fixture->writeFile(QStringLiteral("served/download/news.xml"), payload);
        // The target already holds an older file, so a failure could only show by changing it.
        target = fixture->writeFile(QStringLiteral("local/news.xml"), olderFile);
    }

    void cleanup() { fixture.reset(); }

    void ftpFetchesTheFileOfTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "download";
        // An empty folder stands for the folder the server logs into.
        QTest::newRow("login folder") << "";
        QTest::newRow("nested folder") << "download/nested";
    }
    void ftpFetchesTheFileOfTheFolder()
    {
        QFETCH(QString, folder);
        // Each folder holds its own copy, so that the file can only come from the folder asked for.
        const QByteArray served = payload + folder.toUtf8();
        // The copy in the login folder is the plain payload; the others carry their folder name at
        // the end.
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
        // Only the target is left in the local folder: no temporary file stays behind.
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
        // The target's folders new and folder do not exist yet; get creates them.
        ftp.get(QStringLiteral("news.xml"), fresh);
        QCOMPARE(contentOf(fresh), payload);
    }

    void ftpFailureKeepsTheOlderFile_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("loginPassword");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("remoteFile");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("reason");
        // maxBytes is 0 in the rows where the size limit plays no part; 10 lies below the
        // payload's 27 bytes.
        QTest::newRow("server down") << "down" << password << "download" << "news.xml" << 0LL << "Couldn't connect";
        QTest::newRow("server silent") << "silent" << password << "download" << "news.xml" << 0LL
                                       << "Il server non ha inviato dati per 1 secondi.";
        QTest::newRow("wrong password") << "up" << "wrong-Pw" << "download" << "news.xml" << 0LL << "530";
        QTest::newRow("folder missing") << "up" << password << "elsewhere" << "news.xml" << 0LL << "change to";
        QTest::newRow("file missing") << "up" << password << "download" << "news_99.xml" << 0LL << "does not exist";
        QTest::newRow("empty file") << "up" << password << "download" << "empty.xml" << 0LL
                                    << "Il server ha inviato un file vuoto.";
        QTest::newRow("file too large") << "up" << password << "download" << "news.xml" << 10LL
                                        << "Il file supera la dimensione massima di 10 byte.";
    }
    void ftpFailureKeepsTheOlderFile()
    {
        QFETCH(QString, server);
        QFETCH(QString, loginPassword);
        QFETCH(QString, folder);
        QFETCH(QString, remoteFile);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, reason);
        fixture->writeFile(QStringLiteral("served/download/empty.xml"), QByteArray());
        FtpServer ftpServer(fixture->path(QStringLiteral("served")), user, password);
        SilentServer silent;
        FtpClient ftp;
        // down is the address of an unused port, where nothing is listening.
        ftp.host = server == u"up" ? ftpServer.address() : server == u"silent" ? silent.address() : downAddress();
        ftp.username = user;
        ftp.password = loginPassword;
        // The server answers a wrong password only after a pause of its own.
        ftp.limits = {server == u"silent" ? 1000 : 5000, 10000, maxBytes};
        // Each failure is checked for a download to the file and for one into memory, the second
        // with the same client after the first failed.
        for (const bool intoMemory : {false, true}) {
            QString error;
            try {
                ftp.connect(folder);
                if (intoMemory)
                    ftp.fetch(remoteFile);
                else
                    ftp.get(remoteFile, target);
            } catch (const TransferError& failure) {
                error = QString::fromUtf8(failure.what());
            }
            QVERIFY2(error.contains(reason), qPrintable(error));
            // The error text may name the server and the step, never the password tried.
            QVERIFY(!error.contains(loginPassword));
            // Even a download into memory must not touch the target.
            QCOMPARE(contentOf(target), olderFile);
            QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
        }
    }

    void httpFetchesWholeFiles_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("length announced") << "";
        // The mode is sent as the query: empty for a response that gives its length, chunked for
        // one sent in chunks.
        QTest::newRow("in chunks") << "chunked";
    }
    void httpFetchesWholeFiles()
    {
        QFETCH(QString, mode);
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        const QString url = QStringLiteral("http://%1/download/news.xml?%2").arg(server.address(), mode);
        HttpClient http = clientOf(server, password);
        http.get(url, target);
        QCOMPARE(contentOf(target), payload);
        QCOMPARE(http.fetch(url), payload);
        // One entry per request, as credentials, path and status: both requests carried the login.
        QCOMPARE(server.requests(), QStringList(2, user + u':' + password + QStringLiteral(" /download/news.xml 200")));
        QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
    }

    void httpFailureKeepsTheOlderFile_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("loginPassword");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("error");
        // Each path's query selects how the server misbehaves, as the row names tell.
        QTest::newRow("server down") << "down" << password << "/download/news.xml" << 0LL << "Couldn't connect";
        QTest::newRow("server silent") << "silent" << password << "/download/news.xml" << 0LL
                                       << "Il server non ha inviato dati per 1 secondi.";
        QTest::newRow("server stalls after the request") << "up" << password << "/download/news.xml?stall" << 0LL
                                                         << "Il server non ha inviato dati per 1 secondi.";
        QTest::newRow("wrong password") << "up" << "wrong-Pw" << "/download/news.xml" << 0LL
                                        << "HTTP/1.0 401 Unauthorized";
        QTest::newRow("file missing") << "up" << password << "/download/news_99.xml" << 0LL << "HTTP/1.0 404 Not Found";
        QTest::newRow("part of the file") << "up" << password << "/download/news.xml?partial" << 0LL
                                          << "HTTP/1.0 206 Partial Content";
        QTest::newRow("redirect without a location") << "up" << password << "/download/news.xml?redirect" << 0LL
                                                     << "HTTP/1.0 302 Found";
        QTest::newRow("cut, length announced") << "up" << password << "/download/news.xml?truncate" << 0LL
                                               << "transfer closed with 100 bytes remaining";
        QTest::newRow("cut, no length announced")
            << "up" << password << "/download/news.xml?nolength-cut" << 0LL
            << "Il server non ha indicato la lunghezza del file: non si puo' sapere se e' arrivato intero.";
        // Without an announced length even a whole file is refused, since it cannot be told apart
        // from a cut one.
        QTest::newRow("whole, no length announced")
            << "up" << password << "/download/news.xml?nolength" << 0LL
            << "Il server non ha indicato la lunghezza del file: non si puo' sapere se e' arrivato intero.";
        QTest::newRow("cut between chunks") << "up" << password << "/download/news.xml?chunked-cut" << 0LL
                                            << "transfer closed with outstanding read data remaining";
        QTest::newRow("empty file") << "up" << password << "/download/empty.xml" << 0LL
                                    << "Il server ha inviato un file vuoto.";
        QTest::newRow("too large, length announced") << "up" << password << "/download/news.xml" << 10LL
                                                     << "Il file supera la dimensione massima di 10 byte.";
        // Without an announced length the limit has to be enforced while the data arrives.
        QTest::newRow("too large, no length announced") << "up" << password << "/download/news.xml?nolength" << 10LL
                                                        << "Il file supera la dimensione massima di 10 byte.";
    }
    void httpFailureKeepsTheOlderFile()
    {
        QFETCH(QString, server);
        QFETCH(QString, loginPassword);
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, error);
        fixture->writeFile(QStringLiteral("served/download/empty.xml"), QByteArray());
        HttpServer httpServer(fixture->path(QStringLiteral("served")), {user + u':' + password});
        SilentServer silent;
        const QString host =
            server == u"up" ? httpServer.address() : server == u"silent" ? silent.address() : downAddress();
        // The credentials belong to httpServer's address, so the silent and down hosts are not
        // given them.
        HttpClient http = clientOf(httpServer, loginPassword);
        // One second of silence and three seconds for the whole transfer, so the silent and
        // stalling rows end after a second.
        http.limits = {1000, 3000, maxBytes};
        for (const bool intoMemory : {false, true}) {
            QString reported;
            try {
                const QString url = QStringLiteral("http://%1%2").arg(host, path);
                if (intoMemory)
                    http.fetch(url);
                else
                    http.get(url, target);
            } catch (const TransferError& failure) {
                reported = QString::fromUtf8(failure.what());
            }
            QVERIFY2(reported.contains(error), qPrintable(reported));
            QVERIFY(!reported.contains(loginPassword));
            QCOMPARE(contentOf(target), olderFile);
            QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
        }
    }

    // A server that sends a few bytes a second is given up once it has crawled for the stall time, or
    // with the slowest rate set to a byte a second, once the time limit is reached.
    void slowServerIsGivenUp_data()
    {
        QTest::addColumn<long>("minBytesPerSecond");
        QTest::addColumn<QString>("error");
        QTest::newRow("crawling below the slowest rate")
            << 300L << "Il server ha inviato meno di 300 byte al secondo per 1 secondi.";
        QTest::newRow("trickling past the time limit")
            << 1L << "Il trasferimento non si e' concluso entro 3 secondi.";
    }
    void slowServerIsGivenUp()
    {
        QFETCH(long, minBytesPerSecond);
        QFETCH(QString, error);
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        HttpClient http = clientOf(server, password);
        // The fourth limit is the slowest rate allowed, in bytes a second.
        http.limits = {1000, 3000, 0, minBytesPerSecond};
        try {
            http.get(QStringLiteral("http://%1/download/news.xml?trickle").arg(server.address()), target);
            // Reached only if get returned without an error.
            QFAIL("no error");
        } catch (const TransferError& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()), error);
        }
        QCOMPARE(contentOf(target), olderFile);
        QCOMPARE(leftovers(), QStringList{QStringLiteral("news.xml")});
    }

    // The caller's windows get their turn many times a second, also while the server keeps silent.
    void windowsKeepPaintingWhileTheServerIsSilent()
    {
        SilentServer silent;
        QElapsedTimer clock;
        qint64 longestGap = 0;
        qint64 last = 0;
        int turns = 0;
        // Counts each callback and keeps the longest wait between two of them.
        const auto note = [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            ++turns;
        };
        HttpClient http;
        http.limits = {1000, 3000, 0};
        http.whileWaiting = note;
        FtpClient ftp;
        ftp.host = silent.address();
        ftp.limits = http.limits;
        ftp.whileWaiting = note;
        clock.start();
        // The silent server never answers, so each client gives up after the second of silence
        // allowed.
        QVERIFY_THROWS_EXCEPTION(TransferError, http.get(QStringLiteral("http://%1/news.xml").arg(silent.address()), target));
        QVERIFY_THROWS_EXCEPTION(TransferError, ftp.connect(QStringLiteral("download")));
        // Both waits together must give at least ten turns, with no gap of half a second or more.
        QVERIFY2(turns >= 10, qPrintable(QString::number(turns)));
        QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
    }

    // A server whose certificate no authority vouches for is not spoken to.
    void httpsCertificateIsVerified()
    {
        const QString certificate = fixture->path(QStringLiteral("server.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), certificate, QStringLiteral("-out"),
                       certificate + QStringLiteral(".crt")});
        QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
        QFile key(certificate);
        QVERIFY(key.open(QIODevice::Append));
        // Key and certificate end up in one PEM file, which the server is given.
        key.write(contentOf(certificate + QStringLiteral(".crt")));
        key.close();
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password}, certificate);
        HttpClient http;
        http.username = user;
        http.password = password;
        http.credentialsServer = QUrl(QStringLiteral("https://") + server.address());
        try {
            http.get(QStringLiteral("https://%1/download/news.xml").arg(server.address()), target);
            QFAIL("no error");
        } catch (const TransferError& failure) {
            QVERIFY2(QString::fromUtf8(failure.what()).contains(QStringLiteral("certificate")), failure.what());
        }
        // No request reached the server: the client stopped at the certificate.
        QCOMPARE(server.requests(), QStringList());
        QCOMPARE(contentOf(target), olderFile);
    }

    void credentialsGoOnlyToTheirServer()
    {
        const QString account = user + u':' + password;
        HttpServer own(fixture->path(QStringLiteral("served")), {account});
        // foreign accepts a request with or without credentials, so both are logged.
        HttpServer foreign(fixture->path(QStringLiteral("served")), {account, QString()});
        HttpClient http = clientOf(own, password);
        http.get(QStringLiteral("http://%1/download/news.xml").arg(own.address()), target);
        http.get(QStringLiteral("http://%1/download/news.xml").arg(foreign.address()), target);
        // own received the login, as the address it was configured for.
        QCOMPARE(own.requests(), QStringList{account + QStringLiteral(" /download/news.xml 200")});
        // The empty credentials part before the path shows foreign got the request without them.
        QCOMPARE(foreign.requests(), QStringList{QStringLiteral(" /download/news.xml 200")});
    }

    // Same server means same scheme, host ignoring case, and port, a scheme's default port
    // counting as no port; an empty server matches nothing.
    void serverOfAnAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("same");
        QTest::newRow("same server") << "http://update.example/a/setup.sh?x=1" << "http://update.example" << true;
        QTest::newRow("host in other case") << "http://UPDATE.example/setup.sh" << "http://update.example" << true;
        QTest::newRow("scheme's own port") << "http://update.example:80/setup.sh" << "http://update.example" << true;
        QTest::newRow("other port") << "http://update.example:8080/setup.sh" << "http://update.example" << false;
        QTest::newRow("other scheme") << "https://update.example/setup.sh" << "http://update.example" << false;
        QTest::newRow("other host") << "http://update.example.evil/setup.sh" << "http://update.example" << false;
        // The host here is evil.example; update.example is only the user part of the address.
        QTest::newRow("user part naming the server")
            << "http://update.example@evil.example/setup.sh" << "http://update.example" << false;
        QTest::newRow("no server configured") << "http://update.example/setup.sh" << "" << false;
    }
    void serverOfAnAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, server);
        QFETCH(bool, same);
        QCOMPARE(isOnServer(QUrl(url), QUrl(server)), same);
    }

    // Copies of a client keep one cookie jar: what one request was given, the next sends back.
    void cookiesAreKeptBetweenRequests()
    {
        fixture->writeFile(QStringLiteral("served/setup.sh"), payload);
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        const HttpClient http = clientOf(server, password);
        http.fetch(QStringLiteral("http://%1/download/news.xml").arg(server.address()));
        // The copy uses the cookie jar the first request filled.
        const HttpClient copy = http;
        copy.fetch(QStringLiteral("http://%1/setup.sh").arg(server.address()));
        // The first request sent no cookie; the second sent back the one the first response set.
        QCOMPARE(server.cookies(), QStringList({QStringLiteral("/download/news.xml "),
                                                QStringLiteral("/setup.sh served=news.xml")}));
    }

    void unwritableTargetIsReported()
    {
        HttpServer server(fixture->path(QStringLiteral("served")), {user + u':' + password});
        const HttpClient http = clientOf(server, password);
        // A folder where the file should go, which cannot be opened as a file.
        const QString folderAsTarget = fixture->path(QStringLiteral("local"));
        try {
            http.get(QStringLiteral("http://%1/download/news.xml").arg(server.address()), folderAsTarget);
            QFAIL("no error");
        } catch (const TransferError& failure) {
            QVERIFY2(QString::fromUtf8(failure.what()).startsWith(QStringLiteral("Cannot create ")), failure.what());
        }
        // The failure comes before any request is made: the target is opened first.
        QCOMPARE(server.requests(), QStringList());
    }

private:
    // Nothing listens on an unused port, so connecting there fails.
    static QString downAddress() { return QStringLiteral("127.0.0.1:%1").arg(unusedPort()); }

    // A client with the user's credentials for server.
    static HttpClient clientOf(const HttpServer& server, const QString& loginPassword)
    {
        HttpClient http;
        http.username = user;
        http.password = loginPassword;
        // Credentials are tied to this scheme, host and port; requests to any other server go
        // without them.
        http.credentialsServer = QUrl(QStringLiteral("http://") + server.address());
        return http;
    }

    // What the local folder holds: no temporary file may stay behind.
    QStringList leftovers() const
    {
        // Hidden files count too, so a temporary file with a leading dot would show up.
        return QDir(fixture->path(QStringLiteral("local"))).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<TestFixture> fixture;
    QString target;
};

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
