#include "Shellexecuter.h"

#include "MessageBox.h"
#include "ProgressDialog.h"
#include "Translation.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace {

constexpr int WaitMs = 1000;

DesktopOpener& desktopOpener()
{
    static DesktopOpener opener;
    return opener;
}

// Only files the system can run count as programs: documents on shares mounted with every
// permission bit set are executable too, yet belong to the desktop's applications.
bool isRunnable(const QFileInfo& info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || head == "\x7f" "ELF";
}

// The program to start for `file`, or an empty text when it is a document or a link.
QString programPath(const QString& file)
{
    const QFileInfo info(file);
    if (info.exists())
        return isRunnable(info) ? info.absoluteFilePath() : QString();
    return file.contains(u'/') ? QString() : QStandardPaths::findExecutable(file);
}

// A link stays as it is; anything else names a local document, which must exist to be opened.
QUrl documentUrl(const QString& file)
{
    const QUrl link(file);
    if (link.scheme().size() > 1)
        return link;
    const QFileInfo info(file);
    return info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl();
}

// QProcess stops its program when destroyed. A program still running is left to end on its own;
// its QProcess goes only once the program has ended, so the program is reaped and leaves no zombie.
struct LeaveRunning {
    void operator()(QProcess* process) const
    {
        if (process->state() == QProcess::NotRunning)
            delete process;
        else
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
};
using HiddenProcess = std::unique_ptr<QProcess, LeaveRunning>;

// Started without a window; its input and output go nowhere, so a talkative program never
// blocks on a full pipe that nobody reads.
HiddenProcess startHidden(const QString& file, const QString& parameters)
{
    HiddenProcess process(new QProcess);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(file, QProcess::splitCommand(parameters));
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

// True when the program has ended, at the latest after one second.
bool waitOneSecond(QProcess& process)
{
    if (process.waitForFinished(WaitMs) || process.state() == QProcess::NotRunning)
        return true;
    if (process.error() != QProcess::Timedout)
        throw std::runtime_error(process.errorString().toStdString());
    return false;
}

int waitHidden(const QString& file, const QString& parameters, const QString& message, int seconds,
               TProgressDialog& progress)
{
    const HiddenProcess process = startHidden(file, parameters);
    if (!process)
        return 1;
    progress.setMax(seconds, seconds);
    progress.showProgressMessage(message);
    bool ended = false;
    int waits = 0;
    do {
        ended = waitOneSecond(*process);
        progress.stepIt();
        ++waits;
    } while (!ended && waits < seconds);
    progress.hideProgressMessage();
    return ended ? 0 : 2;
}

} // namespace

bool openWithDesktop(const QUrl& url)
{
    const DesktopOpener& opener = desktopOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = std::move(opener);
}

int shellOpen(const QString& file, const QString& directory, QWidget*)
{
    const QString program = programPath(file);
    if (!program.isEmpty())
        return QProcess::startDetached(program, {}, directory) ? 0 : 1;
    const QUrl url = documentUrl(file);
    return url.isValid() && openWithDesktop(url) ? 0 : 1;
}

int runAndWait(const QString& file, const QString& parameters, const QString& message, int seconds,
               QWidget* owner)
{
    const auto progress = std::make_unique<TProgressDialog>(owner);
    progress->show();
    int result = 1;
    try {
        result = waitHidden(file, parameters, message, seconds, *progress);
    } catch (const std::exception& error) {
        messageBox(_("Errore:\n") + QString::fromLocal8Bit(error.what()), message, MsgIcon::Information,
                   {MsgOk});
        result = 1;
    }
    progress->close();
    return result;
}
