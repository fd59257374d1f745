#pragma once
// Downloads from the update server: an FTP client (passive, binary, inside a folder) and an HTTP
// client (GET with basic authentication, cookies kept from one request to the next). A download
// counts only when it is known to be whole and not empty; every download to a file goes to a
// temporary file beside its target and replaces the target only then, so a failed transfer leaves an
// older file as it was. Credentials travel only as transfer options: they never appear in a URL, an
// error text or a log. Transfers run while the caller's whileWaiting keeps its windows painted.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

// A failed transfer; what() is a text for the user and the log.
class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit TransferError(const QString& text);
};

// The limits of a transfer: one that goes beyond them ends with a TransferError saying which.
struct TransferLimits {
    // A server that sends less than minBytesPerSecond for this long.
    int stallMs = 30000;
    // A transfer still running after this long.
    int totalMs = 10 * 60 * 1000;
    // Content larger than this; 0 for no limit.
    qint64 maxBytes = 0;
    // A server crawling along at a few bytes a second is given up like a silent one; 1 gives up
    // only a server that sends nothing at all.
    long minBytesPerSecond = 300;
};

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // "name" or "name:port".
    QString host;
    QString username;
    QString password;
    // The read timeout: a server that sends nothing for 5 seconds.
    TransferLimits limits{5000, 2 * 60 * 1000, 0, 1};
    // Called many times a second while a transfer runs.
    std::function<void()> whileWaiting;

    // Logs in and changes into folder (IPv4, passive, binary transfers); throws TransferError.
    void connect(const QString& folder);
    // Fetches a file of the folder into localPath, overwriting it; throws TransferError.
    void get(const QString& remoteName, const QString& localPath);
    // Fetches a file of the folder into memory; throws TransferError.
    QByteArray fetch(const QString& remoteName);
    // Ends the session; harmless when there is none.
    void disconnect();

private:
    struct Session;
    // The session of connect; throws TransferError when there is none.
    Session* openedSession() const;
    QString fileUrl(const QString& remoteName) const;

    std::unique_ptr<Session> session;
    // The folder as a URL path with its closing "/", or empty for the login folder.
    QString folder;
};

class HttpClient {
public:
    HttpClient();

    // Sent (basic authentication) only to credentialsServer: same scheme, host and port. Requests to
    // any other server, redirects included, go without them; none at all while username is empty.
    QString username;
    QString password;
    QUrl credentialsServer;
    TransferLimits limits;
    // Called many times a second while a transfer runs.
    std::function<void()> whileWaiting;

    // GETs url into localPath, overwriting it; throws TransferError, also for a final status other than
    // 200 (a part of the file, a redirect that leads nowhere, an error) and for a response that does
    // not say how long it is (neither its length nor chunks).
    void get(const QString& url, const QString& localPath) const;
    // GETs url into memory, on the same terms.
    QByteArray fetch(const QString& url) const;

private:
    class Cookies;
    // Copies of a client share its cookies.
    std::shared_ptr<Cookies> cookies;
};

// Whether url points to server: same scheme, host and port (the scheme's port when none is given).
bool isOnServer(const QUrl& url, const QUrl& server);

// The limits of the update server's transfers. Tests shorten them, so that a server that keeps
// silent is given up within a second or two.
struct UpdateTransferLimits {
    TransferLimits newsOverFtp{5000, 2 * 60 * 1000, 4 * 1024 * 1024, 1};
    TransferLimits newsOverHttp{30000, 2 * 60 * 1000, 4 * 1024 * 1024};
    TransferLimits installer{30000, 30 * 60 * 1000, 0};
};
UpdateTransferLimits& updateTransferLimits();
