#pragma once
// FTP and HTTP servers on 127.0.0.1 for the tests of the update transfers. Each is a Python process
// that picks a free port itself and reports it; it stops when its object goes.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopbackServer {
public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() { stop(); }

    int port() const { return port_; }
    // "127.0.0.1:<port>", as the settings name a server.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

protected:
    // Starts python3 with arguments and waits until its output names the port.
    void start(const QStringList& arguments, const QRegularExpression& portPattern)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("/usr/bin/python3"), arguments);
        QByteArray output;
        while (process_.waitForReadyRead(10000)) {
            output += process_.readAll();
            const QRegularExpressionMatch match = portPattern.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                port_ = match.captured(1).toInt();
                return;
            }
        }
        qFatal("loopback server did not start: %s", output.constData());
    }

private:
    QProcess process_;
    int port_ = 0;
};

class FtpServer : public LoopbackServer {
public:
    // Serves the folder root, read-only, to one user.
    FtpServer(const QString& root, const QString& user, const QString& password)
    {
        start({QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
               QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("-d"), root, QStringLiteral("-u"), user,
               QStringLiteral("-P"), password},
              QRegularExpression(QStringLiteral("starting FTP server on 127\\.0\\.0\\.1:(\\d+)")));
    }
};

class HttpServer : public LoopbackServer {
public:
    // Serves the files below root to the "user:password" accounts (basic authentication; 401 for
    // anybody else, 404 for a missing file). A request with the query "?truncate" announces more
    // bytes than it sends and drops the connection.
    HttpServer(const QString& root, const QStringList& accounts)
    {
        const QString script = folder_.filePath(QStringLiteral("server.py"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(serverScript);
        file.close();
        start(QStringList{script, root, requestLogPath()} + accounts,
              QRegularExpression(QStringLiteral("^PORT (\\d+)")));
    }

    // One line per request received: "<user:password> <path> <status>".
    QStringList requests() const
    {
        QFile file(requestLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString requestLogPath() const { return folder_.filePath(QStringLiteral("requests.log")); }

    static constexpr const char* serverScript = R"(import base64, http.server, os, sys
root, requests, accounts = sys.argv[1], sys.argv[2], set(sys.argv[3:])

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        auth = self.headers.get('Authorization', '')
        user = base64.b64decode(auth[6:]).decode('utf-8', 'replace') if auth.startswith('Basic ') else ''
        path, _, query = self.path.partition('?')
        local = os.path.join(root, path.lstrip('/'))
        status = 401 if user not in accounts else 200 if os.path.isfile(local) else 404
        with open(requests, 'a') as log:
            log.write('%s %s %d\n' % (user, path, status))
        if status != 200:
            self.send_response(status)
            if status == 401:
                self.send_header('WWW-Authenticate', 'Basic realm="update"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        with open(local, 'rb') as served:
            data = served.read()
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(data) + (100 if query == 'truncate' else 0)))
        self.end_headers()
        self.wfile.write(data)
        if query == 'truncate':
            self.close_connection = True

    def log_message(self, *arguments):
        pass

server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print('PORT %d' % server.server_address[1], flush=True)
server.serve_forever()
)";

    QTemporaryDir folder_;
};

// A port on 127.0.0.1 where nothing listens: connections to it are refused.
inline int unusedPort()
{
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(descriptor, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    close(descriptor);
    return ntohs(address.sin_port);
}
