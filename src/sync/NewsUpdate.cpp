// The main window's news file and program update: the news file is fetched from the update server
// (FTP first, the web server when that fails), its news are shown, and a newer program version is
// offered, downloaded over HTTP and its installer started.

#include "NewsUpdate.h"

#include "MainServices.h"
#include "MessageBox.h"
#include "News.h"
#include "NewsFile.h"
#include "PlatformError.h"
#include "ProgressDialog.h"
#include "ReplaceFile.h"
#include "Shellexecuter.h"
#include "Transfer.h"
#include "Translation.h"
#include "UpdateDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

const QString updateOperation = QStringLiteral("Main::updateArticleFile()");
const QString showOperation = QStringLiteral("Main::showNewsUpdate()");
const QString downloadOperation = QStringLiteral("Main::DownloadSetup()");

// The update server's password, built in for the FTP and the web server alike.
const QString updatePassword = QStringLiteral("vorbesKalmit");
// What the HTTP client sends until a news fetch over HTTP sets the update server's user.
const QString presetHttpUser = QStringLiteral("ordini-quorla");
const QString presetHttpPassword = QStringLiteral("rupenVoldask");

// Where the user finds the new version when the installer cannot be started.
const QString companyDownloadPage = QStringLiteral("www.zelto.example/agenti/download");
const QString companyWebSite = QStringLiteral("www.zelto.example");

// The main window's one HTTP client: the credentials of its last news fetch over HTTP also go with
// the installer download that follows.
class MainHttpClient : public QObject {
public:
    explicit MainHttpClient(QObject* owner)
        : QObject(owner)
    {
        setObjectName(QStringLiteral("IdHTTP"));
        client.username = presetHttpUser;
        client.password = presetHttpPassword;
    }

    HttpClient client;
};

HttpClient& httpClientOf(QWidget& owner)
{
    QObject* child = owner.findChild<QObject*>(QStringLiteral("IdHTTP"), Qt::FindDirectChildrenOnly);
    auto* holder = dynamic_cast<MainHttpClient*>(child);
    if (!holder)
        holder = new MainHttpClient(&owner);
    return holder->client;
}

ProgramVersion runningVersion(const MainServices& form)
{
    return ProgramVersion::fromText(form.getVersionString());
}

QString inArticleFileDirectory(const MainServices& form, const QString& fileName)
{
    return form.getSettings().articleFileDirectory + u'/' + fileName;
}

QUrl updateWebServer(const RegistrySettings& settings)
{
    return QUrl(QStringLiteral("http://") + settings.updateServerHttp);
}

// Transfers run while the windows keep painting; the user's input waits until they end.
void paintWindows()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A fetched news file replaces the local one only when it is a whole document: a cut-off file, or
// anything else that is not one, leaves the news file of the last successful fetch in place.
void takeNewsFile(const QByteArray& content, const QString& localPath)
{
    const QString error = newsSyntaxError(content);
    if (!error.isEmpty())
        throw TransferError(_("Il formato del file non e' valido.") + error);
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    const QString failure = replaceFile(localPath, content);
    if (!failure.isEmpty())
        throw TransferError(QStringLiteral("Cannot write %1: %2").arg(localPath, failure));
}

bool fetchNewsOverFtp(const MainServices& form, const QString& fileName, const QString& localPath)
{
    const RegistrySettings& settings = form.getSettings();
    FtpClient ftp;
    ftp.limits = updateTransferLimits().newsOverFtp;
    ftp.whileWaiting = paintWindows;
    try {
        form.log(LogInfo, updateOperation, QStringLiteral("Trying to get newsfile over ftp"));
        ftp.host = settings.updateServerFtp;
        ftp.username = settings.updateLoginFtp;
        ftp.password = updatePassword;
        ftp.connect(settings.updateServerDirectoryFtp);
        form.log(LogInfo, updateOperation, QStringLiteral("Connected with ftp server"));
        form.log(LogError, updateOperation, QStringLiteral("Trying to get newsfile"));
        takeNewsFile(ftp.fetch(fileName), localPath);
        ftp.disconnect();
        return true;
    } catch (const std::exception& error) {
        form.log(LogError, updateOperation, QStringLiteral("Error on ftp connection:") + errorText(error));
        ftp.disconnect();
        return false;
    }
}

bool fetchNewsOverHttp(const MainServices& form, QWidget& owner, const QString& fileName, const QString& localPath)
{
    const RegistrySettings& settings = form.getSettings();
    form.log(LogInfo, updateOperation, QStringLiteral("Trying to get newsfile over http"));
    HttpClient& http = httpClientOf(owner);
    http.username = settings.updateLoginHttp;
    http.password = updatePassword;
    http.credentialsServer = updateWebServer(settings);
    http.limits = updateTransferLimits().newsOverHttp;
    http.whileWaiting = paintWindows;
    try {
        takeNewsFile(
            http.fetch(QStringLiteral("http://%1/%2/%3").arg(settings.updateServerHttp, settings.updateUrl, fileName)),
            localPath);
        return true;
    } catch (const std::exception& error) {
        form.log(LogError, updateOperation, QStringLiteral("Error on http connection: ") + errorText(error));
        showError(_("Errore durante l'aggiornamento. \n") + errorText(error)
                  + _("\nIl file dei news non e' stato aggiornato. \nRiprovi piu tardi."));
        return false;
    }
}

// One window per group, shown once for each of its news.
void showNewsGroups(const MainServices& form, QWidget* owner, const QList<NewsGroup>& groups)
{
    for (const NewsGroup& group : groups) {
        const auto window = std::make_unique<TNewsDlg>(owner);
        for (const NewsMessage& news : group) {
            window->setNewsTitle(news.title);
            window->setNewsText(news.text);
            if (news.link.isEmpty()) {
                window->hideNewsUrl();
            } else {
                window->setNewsUrl(news.link);
                setShortcutDirectory(window.get(), form.getSettings().articleFileDirectory);
            }
            window->exec();
        }
    }
}

bool userAcceptsUpdate(QWidget* owner, const QString& updateText)
{
    const auto window = std::make_unique<TUpdateDlg>(owner);
    window->setUpdateText(updateText);
    return window->exec() == 1;
}

// Ends the program once control is back in the event loop, so that the caller's remaining steps
// still run; the exit question is not asked, since the installer is replacing the program.
void requestTermination()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// -1 when the installer runs and the program is ending, otherwise 0.
int installUpdate(NewsUpdate& update, const MainServices& form, QWidget* owner, const QString& link)
{
    try {
        const QString installer = update.DownloadSetup(link);
        if (installer.isEmpty())
            return 0;
        messageDlg(_("La nuova versione del programma e' stata caricata con successo. \nClicca su OK per "
                     "installare la nuova versione. \nIl programma verra' chiuso.\nA fine aggiornamento, riavvia "
                     "il programma gestione ordini e clicca su sincronizza per aggiornare anche il database."),
                   MsgIcon::Information, {MsgOk});
        if (shellOpen(installer, form.getSettings().articleFileDirectory, owner) == 0) {
            requestTermination();
            return -1;
        }
        messageDlg(_("Non e' stato possibile lanciare il programma di installazione. \nProva a rilanciare il "
                     "programma Ruruzore Zorizu Quorla. \nSe il problema persiste puoi scaricare la nuova "
                     "versione su ")
                       + companyDownloadPage,
                   MsgIcon::Information, {MsgOk});
    } catch (const std::exception& error) {
        form.log(LogError, showOperation, QStringLiteral("unable to start setup: ") + errorText(error));
        messageDlg(_("Non e' stato possibile lanciare il programma di installazione. \nProvi a rilanciare il "
                     "programma Ruruzore Zorizu Quorla. \nSe il problema persiste puo' scaricare la nuova "
                     "versione su ")
                       + companyWebSite + u'.',
                   MsgIcon::Information, {MsgOk});
    }
    return 0;
}

// A downloaded installer has no execute permission; the desktop still opens it when it is a
// package rather than a program.
void makeRunnable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The last part of the link's path (its query and fragment do not count); empty when that names no
// file of its own in the download folder, or names the news file.
QString installerFileName(const QString& link, const QString& newsName)
{
    const QString name = QUrl(link).fileName(QUrl::FullyDecoded);
    const bool usable = !name.isEmpty() && name != u"." && name != u".."
        && name.compare(newsName, Qt::CaseInsensitive) != 0;
    return usable ? name : QString();
}

} // namespace

NewsUpdate::NewsUpdate(MainServices& mainForm, QWidget& owner)
    : mainForm(mainForm)
    , owner(owner)
{
}

int NewsUpdate::updateArticleFile(const std::function<void()>& newsUpdated)
{
    mainForm.log(LogInfo, updateOperation, QStringLiteral("start"));
    const QString fileName = newsFileName(runningVersion(mainForm).major);
    const QString localPath = inArticleFileDirectory(mainForm, fileName);
    const bool fetched =
        fetchNewsOverFtp(mainForm, fileName, localPath) || fetchNewsOverHttp(mainForm, owner, fileName, localPath);
    if (fetched) {
        const int result = showNewsUpdate();
        if (result != 0)
            return result;
        newsUpdated();
    }
    mainForm.log(LogInfo, updateOperation, QStringLiteral("end"));
    return 0;
}

int NewsUpdate::showNewsUpdate()
{
    mainForm.log(LogInfo, showOperation, QStringLiteral("start"));
    const QString path = inArticleFileDirectory(mainForm, newsFileName(runningVersion(mainForm).major));
    if (QFileInfo::exists(path)) {
        const NewsFile news = readNewsFile(path, runningVersion(mainForm));
        showNewsGroups(mainForm, &owner, news.groups);
        if (!news.error.isEmpty()) {
            mainForm.log(LogError, showOperation, QStringLiteral("File format not valid: ") + news.error);
            showError(_("Il formato del file non e' valido.") + news.error);
        } else if (!news.updateText.isEmpty() && userAcceptsUpdate(&owner, news.updateText)
                   && installUpdate(*this, mainForm, &owner, news.updateLink) != 0) {
            return -1;
        }
    }
    mainForm.log(LogInfo, showOperation, QStringLiteral("end"));
    return 0;
}

QString NewsUpdate::DownloadSetup(const QString& link)
{
    mainForm.log(LogInfo, downloadOperation, QStringLiteral("start"));
    const QString fileName = installerFileName(link, newsFileName(runningVersion(mainForm).major));
    const QString path = inArticleFileDirectory(mainForm, fileName);
    const auto progress = std::make_unique<TProgressDialog>(&owner);
    progress->show();
    progress->setMax(0, 0);
    progress->showProgressMessage(_("download dell' aggiornamento"));
    HttpClient http = httpClientOf(owner);
    http.credentialsServer = updateWebServer(mainForm.getSettings());
    http.limits = updateTransferLimits().installer;
    http.whileWaiting = paintWindows;
    try {
        if (fileName.isEmpty())
            throw TransferError(_("Il link non indica un file da scaricare: ") + link);
        QFile::remove(path);
        http.get(link, path);
    } catch (const std::exception& error) {
        mainForm.log(LogError, downloadOperation,
                     QStringLiteral("Exception in download of new setup.exe: ") + errorText(error));
        showError(_("Errore durante il download della nuova versione. \n") + errorText(error)
                  + _("\nIl programma non e' stato attualizzato."));
        progress->close();
        return QString();
    }
    makeRunnable(path);
    progress->hideProgressMessage();
    progress->close();
    mainForm.log(LogInfo, downloadOperation, QStringLiteral("end"));
    return path;
}
