#pragma once
// Downloads from the update server: an FTP client (passive, binary, inside a folder) and an HTTP
// client (GET with basic authentication). Every download goes to a temporary file beside its target
// and replaces the target only once complete, so a failed transfer leaves an older file as it was.
// Credentials travel only as transfer options: they never appear in a URL, an error text or a log.

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A failed transfer; what() is a text for the user and the log.
class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit TransferError(const QString& text);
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
    // A server that sends nothing for this long ends the transfer with an error.
    int readTimeoutMs = 5000;

    // Logs in and changes into folder (IPv4, passive, binary transfers); throws TransferError.
    void connect(const QString& folder);
    // Fetches a file of the folder into localPath, overwriting it; throws TransferError.
    void get(const QString& remoteName, const QString& localPath);
    // Ends the session; harmless when there is none.
    void disconnect();

private:
    struct Session;
    std::unique_ptr<Session> session;
    // The folder as a URL path with its closing "/", or empty for the login folder.
    QString folder;
};

class HttpClient {
public:
    // The credentials sent with every request (basic authentication); none while username is empty.
    QString username;
    QString password;
    // A server that sends nothing for this long ends the transfer with an error.
    int stallTimeoutMs = 30000;
    // Called now and then while a transfer runs, so that the caller can keep its windows painted.
    std::function<void()> whileWaiting;

    // GETs url into localPath, overwriting it; throws TransferError, also for an HTTP error status.
    void get(const QString& url, const QString& localPath) const;
};
