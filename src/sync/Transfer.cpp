#include "Transfer.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

// One handle with its error buffer; the buffer must live as long as the handle uses it.
struct Handle {
    Handle()
        : easy(curl_easy_init())
    {
        if (!easy)
            throw TransferError(QStringLiteral("libcurl could not be initialised"));
        curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    }

    // libcurl keeps the error buffer's address: the handle stays where it was made.
    Handle(Handle&&) = delete;

    CURL* get() const { return easy.get(); }

    void perform()
    {
        error[0] = '\0';
        const CURLcode code = curl_easy_perform(easy.get());
        if (code != CURLE_OK)
            throw TransferError(QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)));
    }

    EasyHandle easy;
    char error[CURL_ERROR_SIZE] = {};
};

void setText(CURL* handle, CURLoption option, const QString& value)
{
    curl_easy_setopt(handle, option, value.toUtf8().constData());
}

// libcurl measures stalls in whole seconds.
long stallSeconds(int milliseconds)
{
    return std::max(1L, static_cast<long>((milliseconds + 999) / 1000));
}

void setStallTimeout(CURL* handle, int milliseconds)
{
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds(milliseconds));
}

void setCredentials(CURL* handle, const QString& username, const QString& password)
{
    if (username.isEmpty())
        return;
    setText(handle, CURLOPT_USERNAME, username);
    setText(handle, CURLOPT_PASSWORD, password);
}

// The folder's parts percent-encoded, the separators kept.
QString encodedPath(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(u'/');
}

// The file being downloaded: a temporary file beside the target (its folder created when missing)
// that takes the target's place only on commit.
class DownloadTarget {
public:
    explicit DownloadTarget(const QString& path)
        : file(path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!file.open(QIODevice::WriteOnly))
            throw TransferError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    }

    void attachTo(CURL* handle)
    {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DownloadTarget::write);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    }

    // The file's own failure explains a failed transfer better than libcurl's "write error".
    [[noreturn]] void fail(const TransferError& transferError)
    {
        const QString reason = writeFailed ? writeFailure() : QString::fromUtf8(transferError.what());
        file.cancelWriting();
        throw TransferError(reason);
    }

    void discard() { file.cancelWriting(); }

    void commit()
    {
        if (!file.commit())
            throw TransferError(writeFailure());
    }

private:
    static size_t write(char* data, size_t size, size_t count, void* target)
    {
        auto* download = static_cast<DownloadTarget*>(target);
        const auto length = static_cast<qint64>(size * count);
        if (download->file.write(data, length) == length)
            return size * count;
        download->writeFailed = true;
        return 0;
    }

    QString writeFailure() const
    {
        return QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString());
    }

    QSaveFile file;
    bool writeFailed = false;
};

void performInto(Handle& handle, DownloadTarget& download)
{
    download.attachTo(handle.get());
    try {
        handle.perform();
    } catch (const TransferError& error) {
        download.fail(error);
    }
}

// The status line of the last response ("HTTP/1.1 404 Not Found"), kept for the error text.
size_t keepStatusLine(char* data, size_t size, size_t count, void* target)
{
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        *static_cast<QString*>(target) = QString::fromLatin1(line);
    return size * count;
}

int runWhileWaiting(void* callback, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    try {
        (*static_cast<const std::function<void()>*>(callback))();
        return 0;
    } catch (...) {
        return 1;
    }
}

} // namespace

TransferError::TransferError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

struct FtpClient::Session : Handle {
};

FtpClient::FtpClient()
{
    initialiseCurl();
}

FtpClient::~FtpClient() = default;

void FtpClient::connect(const QString& folderName)
{
    disconnect();
    auto opened = std::make_unique<Session>();
    CURL* handle = opened->get();
    const QString path = encodedPath(folderName);
    folder = path.isEmpty() ? path : path + u'/';
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds(readTimeoutMs));
    setStallTimeout(handle, readTimeoutMs);
    setCredentials(handle, username, password);
    // Without a file name and without a body libcurl logs in, changes into the folder and stops.
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    setText(handle, CURLOPT_URL, QStringLiteral("ftp://%1/%2").arg(host, folder));
    opened->perform();
    session = std::move(opened);
}

void FtpClient::get(const QString& remoteName, const QString& localPath)
{
    if (!session)
        throw TransferError(QStringLiteral("Not connected to the FTP server"));
    CURL* handle = session->get();
    curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(handle, CURLOPT_TRANSFERTEXT, 0L);
    setText(handle, CURLOPT_URL,
            QStringLiteral("ftp://%1/%2%3").arg(host, folder, QString::fromLatin1(QUrl::toPercentEncoding(remoteName))));
    DownloadTarget download(localPath);
    performInto(*session, download);
    download.commit();
}

void FtpClient::disconnect()
{
    session.reset();
}

void HttpClient::get(const QString& url, const QString& localPath) const
{
    initialiseCurl();
    Handle handle;
    CURL* easy = handle.get();
    setText(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // The update server is reached directly, whatever proxy the environment names.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    setCredentials(easy, username, password);
    setStallTimeout(easy, stallTimeoutMs);
    const HeaderList headers(curl_slist_append(nullptr, "Accept: text/html, */*"));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    QString statusLine;
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &keepStatusLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &statusLine);
    if (whileWaiting) {
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &runWhileWaiting);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &whileWaiting);
    }
    DownloadTarget download(localPath);
    performInto(handle, download);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        download.discard();
        throw TransferError(statusLine.isEmpty() ? QStringLiteral("HTTP error %1").arg(status) : statusLine);
    }
    download.commit();
}
