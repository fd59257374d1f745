#include "Transfer.h"

#include "Translation.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

// How long a transfer waits for the network before the caller's windows get their turn again.
constexpr int PollMs = 50;

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct MultiCleanup {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'g', 6);
}

// libcurl measures stalls in whole seconds.
long stallSeconds(int milliseconds)
{
    return std::max(1L, static_cast<long>((milliseconds + 999) / 1000));
}

void setText(CURL* handle, CURLoption option, const QString& value)
{
    curl_easy_setopt(handle, option, value.toUtf8().constData());
}

// One transfer handle with its error buffer, run by a multi handle of its own so that the caller's
// windows are served between the network's turns. The multi handle keeps the connection of one
// transfer for the next, as an FTP session needs.
struct Handle {
    Handle()
        : easy(curl_easy_init())
        , multi(curl_multi_init())
    {
        if (!easy || !multi)
            throw TransferError(QStringLiteral("libcurl could not be initialised"));
        curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    }

    // libcurl keeps the error buffer's address: the handle stays where it was made.
    Handle(Handle&&) = delete;

    CURL* get() const { return easy.get(); }

    void setLimits(const TransferLimits& limits)
    {
        CURL* handle = easy.get();
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, limits.minBytesPerSecond));
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds(limits.stallMs));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalMs));
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    }

    // Runs the transfer; throws TransferError with a reason for the user. sinkFailure explains a
    // failure better than libcurl when it is not empty.
    void perform(const TransferLimits& limits, const std::function<void()>& whileWaiting,
                 const std::function<QString()>& sinkFailure = {})
    {
        error[0] = '\0';
        QElapsedTimer clock;
        clock.start();
        const CURLcode code = run(whileWaiting);
        if (code == CURLE_OK)
            return;
        const QString reason = sinkFailure ? sinkFailure() : QString();
        if (!reason.isEmpty())
            throw TransferError(reason);
        // libcurl's clock may run a little behind ours.
        if (code == CURLE_OPERATION_TIMEDOUT && clock.elapsed() + PollMs >= limits.totalMs)
            throw TransferError(_("Il trasferimento non si e' concluso entro %1 secondi.").arg(seconds(limits.totalMs)));
        if (code == CURLE_OPERATION_TIMEDOUT && limits.minBytesPerSecond > 1 && receivedAny())
            throw TransferError(_("Il server ha inviato meno di %1 byte al secondo per %2 secondi.")
                                    .arg(limits.minBytesPerSecond)
                                    .arg(seconds(limits.stallMs)));
        if (code == CURLE_OPERATION_TIMEDOUT)
            throw TransferError(_("Il server non ha inviato dati per %1 secondi.").arg(seconds(limits.stallMs)));
        if (code == CURLE_FILESIZE_EXCEEDED)
            throw TransferError(tooLarge(limits.maxBytes));
        throw TransferError(QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)));
    }

    static QString tooLarge(qint64 maxBytes)
    {
        return _("Il file supera la dimensione massima di %1 byte.").arg(maxBytes);
    }

    // Whether any of the content came before the transfer ended.
    bool receivedAny() const
    {
        curl_off_t received = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_SIZE_DOWNLOAD_T, &received);
        return received > 0;
    }

    EasyHandle easy;
    MultiHandle multi;
    char error[CURL_ERROR_SIZE] = {};

private:
    // Keeps the transfer in the multi handle while it runs.
    struct Running {
        Running(CURLM* multi, CURL* easy)
            : multi(multi)
            , easy(easy)
        {
            curl_multi_add_handle(multi, easy);
        }
        ~Running() { curl_multi_remove_handle(multi, easy); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

        CURLM* multi;
        CURL* easy;
    };

    CURLcode run(const std::function<void()>& whileWaiting)
    {
        const Running running(multi.get(), easy.get());
        for (;;) {
            int active = 0;
            const CURLMcode state = curl_multi_perform(multi.get(), &active);
            if (state != CURLM_OK)
                throw TransferError(QString::fromUtf8(curl_multi_strerror(state)));
            if (active == 0)
                break;
            curl_multi_poll(multi.get(), nullptr, 0, PollMs, nullptr);
            if (whileWaiting)
                whileWaiting();
        }
        CURLcode result = CURLE_OK;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get())
                result = message->data.result;
        }
        return result;
    }
};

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

// Where the bytes of a download go, up to the largest size allowed.
class Sink {
public:
    explicit Sink(qint64 maxBytes)
        : maxBytes(maxBytes)
    {
    }
    virtual ~Sink() = default;

    void attachTo(CURL* handle)
    {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Sink::write);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    }

    // Why the sink stopped the transfer; empty when it did not.
    QString failure() const
    {
        if (tooLarge)
            return Handle::tooLarge(maxBytes);
        return storeFailed ? storeFailure() : QString();
    }

    qint64 received() const { return count; }

protected:
    virtual bool store(const char* data, qint64 length) = 0;
    virtual QString storeFailure() const = 0;

private:
    static size_t write(char* data, size_t size, size_t items, void* target)
    {
        auto* sink = static_cast<Sink*>(target);
        const auto length = static_cast<qint64>(size * items);
        if (sink->maxBytes > 0 && sink->count + length > sink->maxBytes) {
            sink->tooLarge = true;
            return 0;
        }
        if (!sink->store(data, length)) {
            sink->storeFailed = true;
            return 0;
        }
        sink->count += length;
        return size * items;
    }

    qint64 maxBytes;
    qint64 count = 0;
    bool tooLarge = false;
    bool storeFailed = false;
};

// A temporary file beside the target (its folder created when missing) that takes the target's
// place only on commit.
class FileSink : public Sink {
public:
    FileSink(const QString& path, qint64 maxBytes)
        : Sink(maxBytes)
        , file(path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Unbuffered, so that a failed write shows at once and not only when committing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw TransferError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    }

    void commit()
    {
        if (!file.commit())
            throw TransferError(storeFailure());
    }

protected:
    bool store(const char* data, qint64 length) override { return file.write(data, length) == length; }

    QString storeFailure() const override
    {
        return QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString());
    }

private:
    // Left uncommitted, the temporary file goes with it.
    QSaveFile file;
};

class MemorySink : public Sink {
public:
    using Sink::Sink;

    QByteArray content;

protected:
    bool store(const char* data, qint64 length) override
    {
        content.append(data, static_cast<qsizetype>(length));
        return true;
    }

    QString storeFailure() const override { return QString(); }
};

void performInto(Handle& handle, Sink& sink, const TransferLimits& limits, const std::function<void()>& whileWaiting)
{
    sink.attachTo(handle.get());
    handle.setLimits(limits);
    handle.perform(limits, whileWaiting, [&sink] { return sink.failure(); });
}

void requireContent(const Sink& sink)
{
    if (sink.received() == 0)
        throw TransferError(_("Il server ha inviato un file vuoto."));
}

// What the headers of the last response say about its body.
struct ResponseHead {
    // "HTTP/1.1 404 Not Found", kept for the error text.
    QString statusLine;
    bool chunked = false;
};

size_t readHeader(char* data, size_t size, size_t count, void* target)
{
    auto* head = static_cast<ResponseHead*>(target);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        *head = ResponseHead{QString::fromLatin1(line), false};
    } else {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (colon > 0 && name == "transfer-encoding")
            head->chunked = line.mid(colon + 1).toLower().contains("chunked");
    }
    return size * count;
}

int defaultPort(const QString& scheme)
{
    if (scheme == u"https")
        return 443;
    if (scheme == u"ftp")
        return 21;
    if (scheme == u"ftps")
        return 990;
    return 80;
}

} // namespace

// The cookies of one HTTP client, shared by all its requests.
class HttpClient::Cookies {
public:
    Cookies()
        : handle(curl_share_init())
    {
        if (!handle)
            throw TransferError(QStringLiteral("libcurl could not be initialised"));
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Cookies() { curl_share_cleanup(handle); }
    Cookies(const Cookies&) = delete;
    Cookies& operator=(const Cookies&) = delete;

    CURLSH* share() const { return handle; }

private:
    CURLSH* handle;
};

namespace {

void ftpRetrieve(Handle& session, const QString& url, Sink& sink, const TransferLimits& limits,
                 const std::function<void()>& whileWaiting)
{
    CURL* handle = session.get();
    curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(handle, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds(limits.stallMs));
    setText(handle, CURLOPT_URL, url);
    performInto(session, sink, limits, whileWaiting);
    requireContent(sink);
}

// The length the response announced; -1 when it announced none.
curl_off_t announcedLength(CURL* handle)
{
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

// A response counts only when its end is known: its length announced (and met), its chunks ended, or
// a protocol that marks the end of every response.
bool isKnownWhole(CURL* handle, const ResponseHead& head)
{
    long version = 0;
    curl_easy_getinfo(handle, CURLINFO_HTTP_VERSION, &version);
    return announcedLength(handle) >= 0 || head.chunked || version >= CURL_HTTP_VERSION_2_0;
}

// Only a final answer "200" carries the whole file: a part of it (206), a redirect that leads nowhere
// (a 3xx without a Location) or an error is refused with its status line.
void requireWholeFile(CURL* handle, const ResponseHead& head, const Sink& sink)
{
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        throw TransferError(head.statusLine.isEmpty() ? QStringLiteral("HTTP status %1").arg(status) : head.statusLine);
    if (!isKnownWhole(handle, head))
        throw TransferError(_("Il server non ha indicato la lunghezza del file: non si puo' sapere se e' arrivato "
                              "intero."));
    const curl_off_t length = announcedLength(handle);
    if (length >= 0 && length != sink.received())
        throw TransferError(_("Il server ha inviato %1 byte invece dei %2 annunciati.").arg(sink.received()).arg(length));
    requireContent(sink);
}

void httpRequest(const HttpClient& client, CURLSH* cookies, const QString& url, Sink& sink)
{
    initialiseCurl();
    Handle handle;
    CURL* easy = handle.get();
    setText(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // The update server is reached directly, whatever proxy the environment names; over HTTPS only
    // once its certificate has been verified.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SHARE, cookies);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    if (isOnServer(QUrl(url), client.credentialsServer))
        setCredentials(easy, client.username, client.password);
    const HeaderList headers(curl_slist_append(nullptr, "Accept: text/html, */*"));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    ResponseHead head;
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &head);
    performInto(handle, sink, client.limits, client.whileWaiting);
    requireWholeFile(easy, head, sink);
}

} // namespace

TransferError::TransferError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

bool isOnServer(const QUrl& url, const QUrl& server)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && server.isValid() && !url.host().isEmpty() && scheme == server.scheme().toLower()
        && url.host().compare(server.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort(scheme)) == server.port(defaultPort(scheme));
}

UpdateTransferLimits& updateTransferLimits()
{
    static UpdateTransferLimits limits;
    return limits;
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
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds(limits.stallMs));
    setCredentials(handle, username, password);
    // Without a file name and without a body libcurl logs in, changes into the folder and stops.
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    setText(handle, CURLOPT_URL, QStringLiteral("ftp://%1/%2").arg(host, folder));
    opened->setLimits(limits);
    opened->perform(limits, whileWaiting);
    session = std::move(opened);
}

void FtpClient::get(const QString& remoteName, const QString& localPath)
{
    FileSink file(localPath, limits.maxBytes);
    ftpRetrieve(*openedSession(), fileUrl(remoteName), file, limits, whileWaiting);
    file.commit();
}

QByteArray FtpClient::fetch(const QString& remoteName)
{
    MemorySink memory(limits.maxBytes);
    ftpRetrieve(*openedSession(), fileUrl(remoteName), memory, limits, whileWaiting);
    return memory.content;
}

void FtpClient::disconnect()
{
    session.reset();
}

FtpClient::Session* FtpClient::openedSession() const
{
    if (!session)
        throw TransferError(QStringLiteral("Not connected to the FTP server"));
    return session.get();
}

QString FtpClient::fileUrl(const QString& remoteName) const
{
    return QStringLiteral("ftp://%1/%2%3").arg(host, folder, QString::fromLatin1(QUrl::toPercentEncoding(remoteName)));
}

HttpClient::HttpClient()
    : cookies(std::make_shared<Cookies>())
{
}

void HttpClient::get(const QString& url, const QString& localPath) const
{
    FileSink file(localPath, limits.maxBytes);
    httpRequest(*this, cookies->share(), url, file);
    file.commit();
}

QByteArray HttpClient::fetch(const QString& url) const
{
    MemorySink memory(limits.maxBytes);
    httpRequest(*this, cookies->share(), url, memory);
    return memory.content;
}
