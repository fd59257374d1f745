/*
 * Builds the program's main window and runs its start-up once the window is first shown: settings,
 * the login loop, index and order-status upkeep, the agent, alternative codes, number separators
 * and removal of old order files. Each step goes through runStartupStep, which skips it once
 * abortStartup is set and turns an exception into an error message and a set abortStartup; at the
 * end a set flag closes the window, and closeEvent then does not ask for confirmation. The version
 * numbers and the log are file-level state, so every TMainForm shares them. Remaining members pass
 * text helpers on to the free functions of the same names.
 */
#include "Main.h"

#include "DataSet.h"
#include "FormatSettings.h"
#include "Log.h"
#include "Login.h"
#include "Maintenance.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "ProgramVersion.h"
#include "SelectAgentDialog.h"
#include "TextUtils.h"
#include "Translation.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// Filled by readVersion from the FileVersion entry; being outside the class, they are shared by
// every window.
int versionMajor = 0;
int versionMinor = 0;
int versionRelease = 0;

// The one log of the program: created with the main window and kept until the process ends.
Log* theLog = nullptr;

// The operation name under which every start-up step logs.
const char* const startup = "Main::FormShow()";

} // namespace

TMainForm::TMainForm(QWidget* owner)
    : QMainWindow(owner)
    , lastUpdate(zeroDateTime())
{
    readVersion();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    // The window starts with no connection string until a login succeeds.
    QuorlaAgentConnection.close();
    QuorlaAgentConnection.setConnectionString(QString());
    abortStartup = false;
    setWindowTitle(N_("Quorla Gestione Agenti"));
    lastUpdate = zeroDateTime();
    // Only the first window creates the log; later ones reuse it, and it is never deleted.
    if (!theLog)
        theLog = new Log(8, true, "logfile.log");
    resize(849, 586);
    buildCommands();
    buildStatusBar();
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Panel 0 shows the last update, panel 1 the agent; the widths are minimums.
    const int widths[2] = {200, 300};
    for (int panel = 0; panel < 2; ++panel) {
        statusPanels[panel] = new QLabel(bar);
        statusPanels[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        statusPanels[panel]->setMinimumWidth(widths[panel]);
        bar->addWidget(statusPanels[panel]);
    }
}

QString TMainForm::statusPanelText(int panel) const
{
    return statusPanels[panel]->text();
}

void TMainForm::readVersion()
{
    const ProgramVersion version =
        ProgramVersion::fromText(getVersionInfo(QStringLiteral("FileVersion"), QString()));
    versionMajor = version.major;
    versionMinor = version.minor;
    versionRelease = version.release;
}

QString TMainForm::getVersionString() const
{
    // Versions 2, 1 and 7 give "2.1.7".
    return QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRelease);
}

Log* TMainForm::getLog() const
{
    return theLog;
}

void TMainForm::log(int level, const QString& operation, const QString& text) const
{
    // The texts go in as arguments of a fixed format, so a percent sign in them is not read as a
    // format directive.
    theLog->write(level, "%s %s", operation.toUtf8().constData(), text.toUtf8().constData());
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show, such as after a restore from minimised; the flag limits
    // centring and start-up to the first.
    if (shown)
        return;
    shown = true;
    centreOnScreen(this);
    // Start once the window is on screen and the event loop runs, so that closing it ends the program.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TMainForm::FormShow()
{
    // Work commands stay off until every step has run without abort.
    setWorkCommandsEnabled(false);
    runStartupStep([this] {
        readRegistry();
        // Settings are read first so that the dialog opens with the stored values.
        loginDlg = new TLoginDlg(settings.login, this, settings.language, settings.databaseType, settings.dataSource,
                                 settings.password);
        runLoginLoop();
    });
    // Steps run in this order (connection before index upkeep and autocommit, agent before
    // alternative codes), and once one sets abortStartup the rest are skipped.
    runStartupStep([this] { maintenance().updateIndexes(); });
    runStartupStep([this] { setDatasourceAutocommit(); });
    runStartupStep([this] {
        if (selectAgent() == 1) {
            showError(_("Nessun agente valido trovato."));
            log(LogInfo, startup, QStringLiteral("No valid agent found"));
            abortStartup = true;
        }
    });
    runStartupStep([this] {
        // A failure to load the codes is reported but does not stop start-up.
        if (!loadAlternativeCodes()) {
            log(LogInfo, startup, QStringLiteral("end false loadAlternativeCodes"));
            showError(_("Errore durante il caricamento dei codici alternativi. Prego chiudere il programma."));
        }
        log(LogInfo, startup, QStringLiteral("end"));
    });
    runStartupStep([this] {
        // Order status is updated only for database kinds "1" and "2".
        if (settings.databaseType == u"1" || settings.databaseType == u"2")
            maintenance().updateOrderStatus();
    });
    // Outside runStartupStep, so it also runs after an abort.
    setNumberSeparators();
    runStartupStep([this] {
        // Only the year of the day 730 days back is kept: if that day falls in year Y, only files
        // named Y*.xml are removed.
        const QString twoYearsAgo = QDate::currentDate().addDays(-730).toString(QStringLiteral("yyyy"));
        DatabaseMaintenance::deleteFiles(settings.saveSendOrdersDirectory, twoYearsAgo + QStringLiteral("*.xml"));
    });
    // Closing here goes through closeEvent, which does not ask while abortStartup is set.
    if (abortStartup) {
        log(LogInfo, startup, QStringLiteral("Application close"));
        close();
        return;
    }
    showLastUpdate();
    setWorkCommandsEnabled(true);
}

// A start-up that stopped before its end leaves the program without what entering orders needs (the
// agent, the number separators of the database kind, the alternative codes): a failing step stops it,
// and the program ends after saying why, as when no agent is found.
void TMainForm::runStartupStep(const std::function<void()>& step)
{
    if (abortStartup)
        return;
    try {
        step();
    } catch (const std::exception& error) {
        // Only std::exception is caught; its text is both shown and logged.
        showError(errorText(error) + u'\n' + _("Avvio non completato: il programma viene chiuso."));
        log(LogInfo, startup, QStringLiteral("Start-up stopped: ") + errorText(error));
        abortStartup = true;
    }
}

void TMainForm::runLoginLoop()
{
    bool again = true;
    while (again) {
        // The dialog is shown again after each failed connection, until one succeeds or the dialog
        // is cancelled.
        const int result = loginDlg->exec();
        translateComponent(this);
        if (result == TLoginDlg::OkResult || result == TLoginDlg::SyncResult) {
            again = !connectWithLoginValues();
            if (result == TLoginDlg::SyncResult)
                synchroniseFromLogin();
        } else {
            // Cancel, or a dialog that closed at once because the program is ending.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            again = false;
            abortStartup = true;
        }
    }
}

// The login dialog's Sync runs the news step and the synchronisation, also when the connection failed.
void TMainForm::synchroniseFromLogin()
{
    updateArticleFile();
    // A result of -1 closes the connection and stops start-up; any other leaves again as the
    // connection attempt set it.
    if (syncDatabase() == -1) {
        QuorlaAgentConnection.close();
        abortStartup = true;
    }
}

bool TMainForm::connectWithLoginValues()
{
    settings.login = loginDlg->getLogin();
    settings.language = loginDlg->getLanguage();
    settings.password = loginDlg->getPassword();
    settings.dataSource = loginDlg->getDataSource();
    settings.databaseType = loginDlg->getDatabaseKind();
    try {
        connectDatabase();
        // The password is cleared only after a successful connect and before writeRegistry, so an
        // unsaved password is not written.
        if (!loginDlg->getSavePassword())
            settings.password.clear();
        writeRegistry();
        return true;
    } catch (const std::exception& error) {
        showError(_("Login o password sbagliata.") + u'\n' + QString::fromUtf8(error.what()));
        log(LogInfo, startup, QStringLiteral("Wrong Password"));
        QuorlaAgentConnection.close();
        return false;
    }
}

int TMainForm::selectAgent()
{
    // The dialog fills agentId and agentName; an empty id means no agent was chosen.
    showSelectAgentDialog(agentId, agentName, this);
    if (agentId.isEmpty())
        return 1;
    statusPanels[1]->setText(_("Agente: ") + agentId + u' ' + agentName);
    return 0;
}

void TMainForm::setNumberSeparators()
{
    // Kind "2" uses a point for decimals and a comma for thousands, every other kind the reverse.
    const bool sqlite = settings.databaseType == u"2";
    formatSettings().decimalSeparator = sqlite ? u'.' : u',';
    formatSettings().thousandSeparator = sqlite ? u',' : u'.';
}

void TMainForm::showLastUpdate()
{
    statusPanels[0]->setText(_("Ultimo aggiornamento: ") + lastUpdate.toString(QStringLiteral("dd.MM.yyyy")));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    log(LogInfo, QStringLiteral("Main::FormClose()"), QStringLiteral("start"));
    // After an aborted start-up the window closes without asking; otherwise only Yes closes it.
    if (!abortStartup && messageDlg(_("Vuoi uscire?"), MsgIcon::Question, {MsgYes, MsgNo}) != MsgYes)
        event->ignore();
    else
        event->accept();
    log(LogInfo, QStringLiteral("Main::FormClose()"), QStringLiteral("end"));
}

QString TMainForm::replaceAll(const QString& text, const QString& find, const QString& replacement) const
{
    // The leading :: calls the free function, not this member of the same name.
    return ::replaceAll(text, find, replacement);
}

QString TMainForm::xmlEncode(const QString& text) const
{
    return ::xmlEncode(text);
}

QString TMainForm::xmlDecode(const QString& text) const
{
    return ::xmlDecode(text);
}

QString TMainForm::replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                                  const QString& find, const QString& replacement) const
{
    return ::replaceBetween(text, startMarker, endMarker, find, replacement);
}
