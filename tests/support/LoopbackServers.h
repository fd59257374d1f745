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
    // anybody else, 404 for a missing file); the account "" lets requests without credentials in.
    // Every file served sets the cookie "served=<its name>". A file misbehaves as its query, or
    // else the file "<name>.mode" beside it, says:
    //   truncate      announces 100 bytes more than it sends and drops the connection
    //   nolength      the whole file without Content-Length, ended by closing the connection
    //   nolength-cut  half the file without Content-Length, ended by closing the connection
    //   chunked       the whole file in chunks (HTTP/1.1)
    //   chunked-cut   half the file in chunks, the connection dropped before the last one
    //   stall         answers nothing
    //   trickle       one byte every 0.2 seconds
    //   partial       "206 Partial Content": the first half of the file with its Content-Range
    //   redirect      "302 Found" without a Location, the whole file as its body
    // With a certificate (a PEM file holding it and its key) the server speaks HTTPS.
    HttpServer(const QString& root, const QStringList& accounts, const QString& certificate = QString())
    {
        const QString script = folder_.filePath(QStringLiteral("server.py"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(serverScript);
        file.close();
        start(QStringList{script, certificate, root, requestLogPath(), cookieLogPath()} + accounts,
              QRegularExpression(QStringLiteral("^PORT (\\d+)")));
    }

    // One line per request received: "<user:password> <path> <status>".
    QStringList requests() const { return linesOf(requestLogPath()); }
    // One line per request received: "<path> <its Cookie header>".
    QStringList cookies() const { return linesOf(cookieLogPath()); }

private:
    QString requestLogPath() const { return folder_.filePath(QStringLiteral("requests.log")); }
    QString cookieLogPath() const { return folder_.filePath(QStringLiteral("cookies.log")); }

    static QStringList linesOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static constexpr const char* serverScript = R"(import base64, http.server, os, ssl, sys, time
certificate, root, requests, cookies, accounts = sys.argv[1:5] + [set(sys.argv[5:])]

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        auth = self.headers.get('Authorization', '')
        user = base64.b64decode(auth[6:]).decode('utf-8', 'replace') if auth.startswith('Basic ') else ''
        path, _, query = self.path.partition('?')
        local = os.path.join(root, path.lstrip('/'))
        status = 401 if user not in accounts else 200 if os.path.isfile(local) else 404
        with open(requests, 'a') as log:
            log.write('%s %s %d\n' % (user, path, status))
        with open(cookies, 'a') as log:
            log.write('%s %s\n' % (path, self.headers.get('Cookie', '')))
        if status != 200:
            self.send_response(status)
            if status == 401:
                self.send_header('WWW-Authenticate', 'Basic realm="update"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        mode = query
        if not mode and os.path.isfile(local + '.mode'):
            with open(local + '.mode') as told:
                mode = told.read().strip()
        with open(local, 'rb') as served:
            data = served.read()
        if mode == 'stall':
            time.sleep(600)
            return
        if mode.startswith('chunked'):
            self.protocol_version = 'HTTP/1.1'
        self.close_connection = True
        whole = len(data)
        if mode == 'partial':
            data = data[:whole // 2]
        self.send_response({'partial': 206, 'redirect': 302}.get(mode, 200))
        if mode == 'partial':
            self.send_header('Content-Range', 'bytes 0-%d/%d' % (len(data) - 1, whole))
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Set-Cookie', 'served=%s; Path=/' % os.path.basename(local))
        if mode.startswith('chunked'):
            self.send_header('Transfer-Encoding', 'chunked')
            self.send_header('Connection', 'close')
        elif not mode.startswith('nolength'):
            self.send_header('Content-Length', str(len(data) + (100 if mode == 'truncate' else 0)))
        self.end_headers()
        if mode.endswith('-cut'):
            data = data[:len(data) // 2]
        if mode.startswith('chunked'):
            self.wfile.write(b'%x\r\n%s\r\n' % (len(data), data))
            if mode == 'chunked':
                self.wfile.write(b'0\r\n\r\n')
        elif mode == 'trickle':
            for byte in data:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.2)
        else:
            self.wfile.write(data)

    def log_message(self, *arguments):
        pass

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
if certificate:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('PORT %d' % server.server_address[1], flush=True)
server.serve_forever()
)";

    QTemporaryDir folder_;
};

// A server on 127.0.0.1 that takes connections and never says a word: the system accepts them on
// its behalf, and it reads nothing.
class SilentServer {
public:
    SilentServer()
        : descriptor_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(descriptor_, reinterpret_cast<sockaddr*>(&address), length);
        listen(descriptor_, 16);
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(descriptor_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    int descriptor_;
    int port_ = 0;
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
