// The main window's start-up: settings, the login loop, the connection by kind, the dialect, the
// number separators, the status bar and the exit question.

#include "DataSet.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "Login.h"
#include "MainFormSupport.h"
#include "Main.h"
#include "MemTable.h"
#include "Registry.h"
#include "TestSupport.h"
#include "Translation.h"
#include "VersionBlock.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <ctime>

namespace {

// The defaults describe a successful SQLite login as agent7 to QuorlaAgent, confirmed with OK, so
// each test changes only the fields it needs.
struct LoginAnswer {
    QString button = QStringLiteral("OkBitBtn");
    QString login = QStringLiteral("agent7");
    QString kind = QStringLiteral("2");
    QString dataSource = QStringLiteral("QuorlaAgent");
    QString password;
    bool savePassword = false;
    int language = 0;
    // check runs before any field is filled in, so it sees the values the dialog offered on its
    // own.
    std::function<void(TLoginDlg*)> check;
};

// Answers the login dialog once per entry, in order, each time it is shown.
void answerLogins(QList<LoginAnswer> answers)
{
    // An empty list registers no watcher, so any further dialog would go unanswered.
    if (answers.isEmpty())
        return;
    // mutable because takeFirst() changes the captured copy of the list.
    whenModalShown([answers](QWidget* widget) mutable {
        auto* dialog = qobject_cast<TLoginDlg*>(widget);
        QVERIFY(dialog);
        const LoginAnswer answer = answers.takeFirst();
        // The remaining answers are registered before this one clicks, so the dialog shown again
        // after a failed login already has its watcher.
        answerLogins(answers);
        if (answer.check)
            answer.check(dialog);
        auto* language = dialog->findChild<QComboBox*>(QStringLiteral("LanguageComboBox"));
        // The language is set before the fields because switching it restores the stored values
        // into the edits, which would overwrite the fields set below. It is switched only when it
        // differs.
        if (language->currentIndex() != answer.language) {
            language->setCurrentIndex(answer.language);
            emit language->activated(answer.language);
        }
        // The kind string is used as the combo index, e.g. "2" selects index 2.
        dialog->findChild<QComboBox*>(QStringLiteral("DatabaseComboBox"))->setCurrentIndex(answer.kind.toInt());
        dialog->findChild<QLineEdit*>(QStringLiteral("LoginEdit"))->setText(answer.login);
        dialog->findChild<QLineEdit*>(QStringLiteral("ServiceNameEdit"))->setText(answer.dataSource);
        dialog->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(answer.password);
        dialog->findChild<QCheckBox*>(QStringLiteral("SavePasswordCheckBox"))->setChecked(answer.savePassword);
        // The button is looked up by its object name, e.g. "OkBitBtn" or "CancelBitBtn".
        dialog->findChild<QPushButton*>(answer.button)->click();
    });
}

LoginAnswer cancel()
{
    LoginAnswer answer;
    answer.button = QStringLiteral("CancelBitBtn");
    return answer;
}

QString agentRow(const QString& id, const QString& name)
{
    // The values go into the SQL text unescaped, so ids and names must not contain quotes.
    return QStringLiteral("insert into t_agent (a_agent_id, a_name) values ('%1', '%2')").arg(id, name);
}

// "<missing>" tells an absent key or value apart from a stored empty string, which
// firstRunCreatesEverySetting relies on.
QString readSetting(const QString& name)
{
    Registry registry;
    if (!registry.openKey(programSettingsKey, false) || !registry.valueExists(name))
        return QStringLiteral("<missing>");
    return registry.readString(name);
}

} // namespace

class TestMain : public QObject {
    Q_OBJECT

private slots:
    // The run log's fixture lives for the whole run, so log text grows across tests; tests read
    // only the part after their own starting offset.
    void initTestCase()
    {
        logFixture = fixtureOfTheRunLog();
        setFixedFormats();
    }

    void init()
    {
        // Each test gets a fresh fixture and its own settings, ODBC files and agent database.
        fixture = std::make_unique<TestFixture>();
        clientHome = fixture->path(QStringLiteral("mobile"));
        // The database lies in the login's folder, AGENT7, under the client home, holding the
        // single agent 007.
        agentDatabase = fixture->createDatabase(QStringLiteral("mobile/sqlite/sqlite_db/AGENT7/QuorlaAgent.db"),
                                                {agentRow(QStringLiteral("007"), QStringLiteral("Mario Rossi"))});
        // The Oracle Lite client home is stored with a trailing slash.
        storeSetting(QStringLiteral("\\Software\\Oracle\\Lite"), QStringLiteral("MOBILE_CLIENT_HOME"),
                     clientHome + u'/');
        // The user's QuorlaAgent data source starts out pointing at old.db, so a SQLite login has
        // to rewrite it, as sqliteLoginConnectsAndShowsTheStatusBar checks.
        IniFile(Registry::userOdbcIniPath())
            .writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), fixture->path("old.db"));
        // The form is built only after the settings and files it reads are in place.
        form = std::make_unique<TMainForm>();
    }

    void cleanup()
    {
        // The form is destroyed before the fixture whose folders and settings it was built on.
        form.reset();
        fixture.reset();
        useLanguage(QStringLiteral("it"));
        setFixedFormats();
    }

    void cancelEndsTheStartup()
    {
        // Even with Oracle Lite stored as the kind, Cancel ends the start-up before any connection
        // is made.
        storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), QStringLiteral("1"));
        answerLogins({cancel()});
        form->FormShow();
        QVERIFY(form->isStartupAborted());
        QVERIFY(!form->connection().isConnected());
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        QVERIFY(logText().contains(QStringLiteral("Main::FormShow() Application close")));
        QCOMPARE(formatSettings().decimalSeparator, QChar(u','));
        QCOMPARE(formatSettings().thousandSeparator, QChar(u'.'));
        QVERIFY(form->close());
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void sqliteLoginConnectsAndShowsTheStatusBar()
    {
        LoginAnswer answer;
        answer.password = QStringLiteral("secret");
        answerLogins({answer});
        form->FormShow();
        QVERIFY(!form->isStartupAborted());
        QVERIFY(form->connection().isConnected());
        QCOMPARE(fixture->boxes.texts(), QStringList());
        // An empty LastUpdate shows the default date 30.12.1899, the same fallback as in
        // lastUpdateIsParsedFromItsEightCharacters.
        QCOMPARE(form->statusPanelText(0), QStringLiteral("Ultimo aggiornamento: 30.12.1899"));
        // After a full start-up, twelve commands can be chosen.
        QCOMPARE(enabledCommands().size(), 12);
        QCOMPARE(formatSettings().decimalSeparator, QChar(u'.'));
        QCOMPARE(formatSettings().thousandSeparator, QChar(u','));
        // The typed "agent7" becomes the upper-case user id "AGENT7", which is also the name of
        // the database folder.
        QCOMPARE(form->getUserId(), QStringLiteral("AGENT7"));
        QCOMPARE(form->getEffectiveDataSource(), QStringLiteral("QuorlaAgent"));
        // The data source was pointed at the login's database in the client folder.
        QCOMPARE(IniFile(Registry::userOdbcIniPath()).readString("QuorlaAgent", "Database", {}), agentDatabase);
        // Not remembered: the password is gone from the settings and from the window.
        QCOMPARE(readSetting(QStringLiteral("Password")), QString());
        // Not saving the password clears it from the form's settings as well as from the store.
        QCOMPARE(form->getSettings().password, QString());
        QCOMPARE(readSetting(QStringLiteral("Login")), QStringLiteral("agent7"));
        // The chosen kind is written back as "2".
        QCOMPARE(readSetting(QStringLiteral("DatabaseType")), QStringLiteral("2"));
    }

    void agentChoiceEndsTheStartup_data()
    {
        QTest::addColumn<QStringList>("extraAgents");
        QTest::addColumn<QString>("agentPanel");
        QTest::addColumn<bool>("aborted");
        // With a single agent, no choice window appears and agent 007 is taken.
        QTest::newRow("one agent, taken without asking") << QStringList() << "Agente: 007 Mario Rossi" << false;
        // A second agent makes the choice window appear; OK accepts its selection, which the test
        // expects to be 003.
        QTest::newRow("several agents, chosen") << QStringList{agentRow("003", "Anna Bianchi")}
                                                << "Agente: 003 Anna Bianchi" << false;
        // An empty agent table stops the start-up with a box and no agent panel text.
        QTest::newRow("no agent") << QStringList{"delete from t_agent"} << "" << true;
    }
    void agentChoiceEndsTheStartup()
    {
        QFETCH(QStringList, extraAgents);
        QFETCH(QString, agentPanel);
        QFETCH(bool, aborted);
        TestFixture::execute(agentDatabase, extraAgents);
        LoginAnswer answer;
        bool agentWindowShown = false;
        QPointer<QTimer> agentWatcher;
        // The agent window's watcher is registered while the login dialog is already on screen, so
        // it is there before the agent window can appear.
        answer.check = [&](TLoginDlg*) {
            agentWatcher = whenModalShown([&](QWidget* window) {
                agentWindowShown = true;
                component<QPushButton>(window, "OkBitBtn")->click();
            });
        };
        answerLogins({answer});
        form->FormShow();
        // If no agent window appeared, the watcher is removed so it cannot answer a later modal
        // window; the QPointer is null if it is already gone.
        delete agentWatcher;
        // Only the "several agents" row shows the window; the "no agent" row also has one
        // statement but is aborted.
        QCOMPARE(agentWindowShown, extraAgents.size() == 1 && !aborted);
        QCOMPARE(form->statusPanelText(1), agentPanel);
        QCOMPARE(form->isStartupAborted(), aborted);
        QCOMPARE(fixture->boxes.texts(),
                 aborted ? QStringList{QStringLiteral("Nessun agente valido trovato.")} : QStringList());
        if (aborted) {
            QVERIFY(logText().contains(QStringLiteral("Main::FormShow() No valid agent found")));
            QVERIFY(form->close());
            // Closing after the abort adds no exit question, so the count stays at 1.
            QCOMPARE(fixture->boxes.boxes.size(), 1);
        }
    }

    void connectionValuesFollowTheKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("dataSource");
        // A data source of its own: the ODBC driver manager remembers names it did not find.
        QTest::newRow("Oracle") << "0" << "OraOLEDB.Oracle.1" << "Agent7" << "ELSEWHERE";
        // Oracle Lite connects as "system" to the data source named with the upper-case login and
        // "_" in front, e.g. AGENT7_ELSEWHERE.
        QTest::newRow("Oracle Lite") << "1" << "MSDASQL.1" << "system" << "AGENT7_ELSEWHERE";
        // SQLite upper-cases the user, while Oracle keeps it as typed ("Agent7").
        QTest::newRow("SQLite") << "2" << "MSDASQL.1" << "AGENT7" << "ELSEWHERE";
    }
    void connectionValuesFollowTheKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, provider);
        QFETCH(QString, user);
        QFETCH(QString, dataSource);
        LoginAnswer answer;
        answer.kind = kind;
        answer.login = QStringLiteral("Agent7");
        answer.dataSource = QStringLiteral("ELSEWHERE");
        // The ';' would split a connection string's attributes, so reading back "p;w" shows the
        // password is quoted.
        answer.password = QStringLiteral("p;w");
        // Some kinds fail to connect to ELSEWHERE and show the dialog again; the second answer
        // cancels, and the connection string of the last attempt is inspected.
        answerLogins({answer, cancel()});
        form->FormShow();
        const QMap<QString, QString> attributes =
            Connection::parseConnectionString(form->connection().connectionString());
        QCOMPARE(attributes.value(QStringLiteral("PROVIDER")), provider);
        QCOMPARE(attributes.value(QStringLiteral("USER ID")), user);
        QCOMPARE(attributes.value(QStringLiteral("DATA SOURCE")), dataSource);
        QCOMPARE(attributes.value(QStringLiteral("PASSWORD")), QStringLiteral("p;w"));
        QCOMPARE(form->getEffectiveDataSource(), dataSource);
    }

    void rememberedPasswordIsKept()
    {
        LoginAnswer answer;
        // A password containing ';' and '"' is saved verbatim when savePassword is set.
        answer.password = QStringLiteral("p;w\"1");
        answer.savePassword = true;
        answerLogins({answer});
        form->FormShow();
        QVERIFY(form->connection().isConnected());
        QCOMPARE(readSetting(QStringLiteral("Password")), QStringLiteral("p;w\"1"));
    }

    void failedLoginShowsTheErrorAndTheDialogAgain()
    {
        LoginAnswer wrong;
        // The unknown data source makes the connection fail.
        wrong.dataSource = QStringLiteral("NoSuchSource");
        wrong.login = QStringLiteral("typed");
        LoginAnswer again = cancel();
        // The dialog shown again must offer the values typed in the failed attempt, not the stored
        // ones.
        again.check = [](TLoginDlg* dialog) {
            QCOMPARE(dialog->getLogin(), QStringLiteral("typed"));
            QCOMPARE(dialog->getDataSource(), QStringLiteral("NoSuchSource"));
        };
        answerLogins({wrong, again});
        form->FormShow();
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QVERIFY2(box.text.startsWith(QStringLiteral("Login o password sbagliata.\n")), qPrintable(box.text));
        // After its fixed first line, the box carries more text: the reason for the failure.
        QVERIFY(box.text.size() > QStringLiteral("Login o password sbagliata.\n").size());
        QCOMPARE(box.icon, MsgIcon::Error);
        QVERIFY(logText().contains(QStringLiteral("Main::FormShow() Wrong Password")));
        QVERIFY(form->isStartupAborted());
        // Nothing was written back after the failed attempt.
        QCOMPARE(readSetting(QStringLiteral("Login")), QStringLiteral("quorlaagent"));
    }

    void notASqliteFileIsAFailedLoginAndStaysIntact()
    {
        // A file that is not a database must be reported as a failed login and left byte for byte
        // as it was.
        const QByteArray garbage("not a database, just text that must survive");
        QFile::remove(agentDatabase);
        fixture->writeFile(QStringLiteral("mobile/sqlite/sqlite_db/AGENT7/QuorlaAgent.db"), garbage);
        answerLogins({LoginAnswer(), cancel()});
        form->FormShow();
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QVERIFY(fixture->boxes.boxes.first().text.startsWith(QStringLiteral("Login o password sbagliata.\n")));
        QFile file(agentDatabase);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    void mainWindowFollowsTheLanguageOfTheLatestLogin()
    {
        LoginAnswer german;
        // The German attempt fails, so the dialog appears again in German; the Italian answer then
        // succeeds.
        german.language = 1;
        german.dataSource = QStringLiteral("NoSuchSource");
        LoginAnswer italian;
        italian.language = 0;
        QString titleBetween;
        QStringList menusBetween;
        // Captured while the second dialog is up, that is, after the failed German attempt.
        italian.check = [&](TLoginDlg*) {
            titleBetween = form->windowTitle();
            menusBetween = menuBarTexts();
        };
        answerLogins({german, italian});
        form->FormShow();
        QVERIFY(form->connection().isConnected());
        const QStringList menus = {"&1 Menu Ordini", "&2 Menu Clienti", "&3 Menu Aggiornamento", "&?"};
        // German is loaded only so that _() yields the German texts for comparison; Italian is
        // restored next.
        useLanguage(QStringLiteral("de"));
        QCOMPARE(titleBetween, _("Quorla Gestione Agenti"));
        QCOMPARE(menusBetween, QStringList({"&1 Aufträge", "&2 Kunden", "&3 Aktualisierung", "&?"}));
        useLanguage(QStringLiteral("it"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Quorla Gestione Agenti"));
        QCOMPARE(menuBarTexts(), menus);
        // The language of the latest login is what gets saved.
        QCOMPARE(readSetting(QStringLiteral("Language")), QStringLiteral("0"));
    }

    void closingAsksBeforeExit()
    {
        answerLogins({LoginAnswer()});
        form->FormShow();
        // Answering No to the exit question makes close() return false and keeps the window
        // visible; the later Yes lets it close.
        fixture->boxes.answers = {MsgNo};
        form->show();
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(fixture->boxes.texts(), QStringList({QStringLiteral("Vuoi uscire?")}));
        // The question offers Yes and No, in that order.
        QCOMPARE(fixture->boxes.boxes.first().buttons, QList<int>({MsgYes, MsgNo}));
        fixture->boxes.answers = {MsgYes};
        QVERIFY(form->close());
    }

    void firstRunCreatesEverySetting()
    {
        // Reading empty settings writes a default for each of the 19 names below without showing
        // any box.
        form->readRegistry();
        const QStringList names = {"SendOrderToAddress", "UpdateServerFtp", "UpdateServerHttp", "UpdateUrl",
            "UpdateServerDirectoryFtp", "UpdateLoginFtp", "UpdateLoginHttp", "HomeDirectory", "ReportDirectory",
            "ArticleFileDirectory", "ArticleImageDirectory", "ArticleFileName", "SaveSendOrdersDirectory", "Login",
            "Password", "Language", "LastUpdate", "DataSource", "DatabaseType"};
        for (const QString& name : names)
            QVERIFY2(readSetting(name) != QStringLiteral("<missing>"), qPrintable(name));
        // LastUpdate defaults to an empty string.
        QCOMPARE(readSetting(QStringLiteral("LastUpdate")), QString());
        // The report folder defaults to "reports" inside the fixture's folder.
        QCOMPARE(readSetting(QStringLiteral("ReportDirectory")), fixture->path(QStringLiteral("reports")));
        QCOMPARE(form->getReportDirectory(), fixture->path(QStringLiteral("reports")));
        QCOMPARE(form->getSettings().updateUrl, QStringLiteral("agenti/download"));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void lastUpdateIsParsedFromItsEightCharacters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");
        // Only strings of exactly eight characters are parsed, as yy.mm.dd with any separator,
        // e.g. "24-05-17" gives 17 May 2024.
        QTest::newRow("dots") << "24.05.17" << QDate(2024, 5, 17);
        QTest::newRow("dashes") << "24-05-17" << QDate(2024, 5, 17);
        // Month 13 is no date, so the 1899-12-30 default is used.
        QTest::newRow("invalid date") << "24.13.40" << QDate(1899, 12, 30);
        // Ten characters are refused even though they hold a valid date.
        QTest::newRow("ten characters") << "2024.05.17" << QDate(1899, 12, 30);
    }
    void lastUpdateIsParsedFromItsEightCharacters()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        storeSetting(programSettingsKey, QStringLiteral("LastUpdate"), stored);
        form->readRegistry();
        QCOMPARE(form->getLastUpdate().date(), date);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void valueOfAnotherTypeKeepsItsValueAndUsesTheDefault_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::newRow("Italian") << "it" << "Errore durante la lettura di un valore nei registri: Tipo di dato non "
                                            "valido per 'Login'";
        QTest::newRow("German") << "de" << "Fehler beim Lesen eines Wertes aus der Registrierung: Ungültiger "
                                           "Datentyp für 'Login'";
    }
    void valueOfAnotherTypeKeepsItsValueAndUsesTheDefault()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        Registry registry;
        registry.openKey(programSettingsKey, true);
        // An integer stored under a string setting's name.
        registry.writeInteger(QStringLiteral("Login"), 42);
        useLanguage(language);
        form->readRegistry();
        // The default "quorlaagent" is used in place of the integer.
        QCOMPARE(form->getSettings().login, QStringLiteral("quorlaagent"));
        // The settings store gives its reason in the user's language too.
        QCOMPARE(fixture->boxes.texts(), QStringList{box});
        Registry check;
        check.openKey(programSettingsKey, false);
        // The integer value is not overwritten with the default.
        QCOMPARE(check.valueType(QStringLiteral("Login")), RegistryValueType::Integer);
    }

    void unreadableSettingsGiveDefaultsWithoutDamage()
    {
        // The form is destroyed first, then rebuilt after the settings file has been replaced.
        form.reset();
        QFile::remove(Registry::settingsFilePath());
        // Writing a file inside registry.reg makes that name a folder, which the settings code
        // cannot read as a file.
        fixture->writeFile(QStringLiteral("config/quorlaagent/registry.reg/keep"), "x");
        form = std::make_unique<TMainForm>();
        form->readRegistry();
        QCOMPARE(form->getSettings().login, QStringLiteral("quorlaagent"));
        QCOMPARE(form->getSettings().databaseType, QStringLiteral("0"));
        // Each of the 19 settings gives its own error box, and the defaults are used.
        QCOMPARE(fixture->boxes.texts(),
                 QStringList(19, QStringLiteral("Errore durante la lettura della chiave dei registri. ")));
        // The folder and its file are left untouched.
        QVERIFY(QFile::exists(fixture->path(QStringLiteral("config/quorlaagent/registry.reg/keep"))));
    }

    void programVersionComesFromTheVersionBlock_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("version");
        // Only the first three parts of FileVersion are kept.
        QTest::newRow("four parts") << "3.1.7.254" << "3.1.7";
        // A part that is not a number counts as 0.
        QTest::newRow("not numbers") << "3.x.7" << "3.0.7";
        // Without a FileVersion entry the version is "0.0.0".
        QTest::newRow("no block") << "" << "0.0.0";
    }
    void programVersionComesFromTheVersionBlock()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QString, version);
        QMap<QString, QString> block;
        if (!fileVersion.isEmpty())
            block.insert(QStringLiteral("FileVersion"), fileVersion);
        // The block is swapped in before construction because the form reads the version then, and
        // it is reset right after so the local map is not used once it is gone.
        VersionBlock::replace(&block);
        TMainForm withBlock;
        VersionBlock::replace(nullptr);
        QCOMPARE(withBlock.getVersionString(), version);
    }

    void sqliteDatabasePathIsRewrittenOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("databaseExists");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("rewritten");
        // A stored path that differs is rewritten to the agent's database, and the result is 0.
        QTest::newRow("differs") << "/elsewhere/QuorlaAgent.db" << true << 0 << true;
        // The comparison is case-sensitive: a path differing only in case is still rewritten.
        QTest::newRow("differs in case only") << "<upper>" << true << 0 << true;
        // When no Database value exists, nothing is written, but the result is still 0.
        QTest::newRow("no value") << "" << true << 0 << false;
        // A missing database file gives 1 and leaves the stored path alone.
        QTest::newRow("no database file") << "/elsewhere/QuorlaAgent.db" << false << 1 << false;
    }
    void sqliteDatabasePathIsRewrittenOnlyWhenNeeded()
    {
        QFETCH(QString, stored);
        QFETCH(bool, databaseExists);
        QFETCH(int, result);
        QFETCH(bool, rewritten);
        // Starts from no user odbc.ini at all, dropping the entry init wrote.
        QFile::remove(Registry::userOdbcIniPath());
        if (stored == u"<upper>")
            stored = agentDatabase.toUpper();
        IniFile odbc(Registry::userOdbcIniPath());
        odbc.writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Driver"), QStringLiteral("SQLite3"));
        if (!stored.isEmpty())
            odbc.writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), stored);
        if (!databaseExists)
            QFile::remove(agentDatabase);
        // The stored login "agent7" selects the AGENT7 folder for the database path.
        storeSetting(programSettingsKey, QStringLiteral("Login"), QStringLiteral("agent7"));
        form->readRegistry();
        QCOMPARE(form->setSqliteDatabasePath(), result);
        const QString now = IniFile(Registry::userOdbcIniPath()).readString("QuorlaAgent", "Database", {});
        QCOMPARE(now, rewritten ? agentDatabase : stored);
    }

    // The agent is an ordinary user, who may write his own odbc.ini but not the system one. unixODBC
    // reads a data source's entries from the user's file when that defines it (its section hides the
    // system one's), else from the system file; that is where Autocommit is read and written.
    void autocommitIsSwitchedOnForOracleLite_data()
    {
        QTest::addColumn<QString>("definedIn");
        QTest::addColumn<QString>("userEntry");
        QTest::addColumn<QString>("systemEntry");
        QTest::addColumn<bool>("reconnected");
        QTest::addColumn<QString>("userAfter");
        QTest::addColumn<QString>("error");
        const QString none;
        // With no entry or "Off", "On" is written to the user's file and the connection is made
        // again.
        QTest::newRow("user's data source, no entry") << "user" << none << none << true << "On" << none;
        QTest::newRow("user's data source, off") << "user" << "Off" << none << true << "On" << none;
        // "on" in lower case already counts as on, so nothing is written and the entry keeps its
        // case.
        QTest::newRow("user's data source, already on in any case") << "user" << "on" << none << false << "on" << none;
        // Only the user's section counts when it exists, so the system "On" does not help.
        QTest::newRow("user's data source hides the system section")
            << "user" << none << "On" << true << "On" << none;
        // A system data source that is already on needs no write; the user's file gets no entry.
        QTest::newRow("system data source, already on") << "system" << none << "on" << false << none << none;
        // The system file cannot be written, so the start-up stops with the error and advice.
        QTest::newRow("system data source, no entry, file read-only")
            << "system" << none << none << false << none << "Impossibile scrivere '<system>':";
    }
    void autocommitIsSwitchedOnForOracleLite()
    {
        QFETCH(QString, definedIn);
        QFETCH(QString, userEntry);
        QFETCH(QString, systemEntry);
        QFETCH(bool, reconnected);
        QFETCH(QString, userAfter);
        QFETCH(QString, error);
        // The rows need a distinct ordinary user; when none is available the test is skipped with
        // the reason.
        const QString unavailable = OrdinaryUser::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        // The Oracle Lite catalogue, listing the indexes the schema already has, so that the index
        // maintenance finds nothing to do.
        TestFixture::execute(agentDatabase, {"create view all_indexes as select name as index_name "
                                             "from sqlite_master where type = 'index'"});
        // The login-prefixed name the Oracle Lite login connects to, from data source "AGENTI".
        const QString dataSource = QStringLiteral("AGENT7_AGENTI");
        const QString autocommitName = QStringLiteral("Autocommit");
        IniFile user(Registry::userOdbcIniPath());
        IniFile system(Registry::systemOdbcIniPath());
        // The data source's Driver and Database go into the user's or the system's file, per row.
        IniFile& definition = definedIn == u"user" ? user : system;
        definition.writeString(dataSource, QStringLiteral("Driver"), QStringLiteral(QA_SQLITE_ODBC_DRIVER));
        definition.writeString(dataSource, QStringLiteral("Database"), agentDatabase);
        if (!userEntry.isEmpty())
            user.writeString(dataSource, autocommitName, userEntry);
        // An Autocommit entry in another section must not count for this data source.
        system.writeString(QStringLiteral("Other"), autocommitName, QStringLiteral("Off"));
        if (!systemEntry.isEmpty())
            system.writeString(dataSource, autocommitName, systemEntry);
        const QByteArray systemBefore = contentOf(system.path());
        // Only log text written after this point is examined.
        const qsizetype logBefore = logText().size();
        LoginAnswer answer;
        answer.kind = QStringLiteral("1");
        answer.dataSource = QStringLiteral("AGENTI");
        answerLogins({answer});
        {
            // The start-up runs while the OrdinaryUser object is in scope; the block ends it right
            // afterwards.
            OrdinaryUser agent(*fixture);
            form->FormShow();
        }
        if (error.isEmpty()) {
            QCOMPARE(fixture->boxes.texts(), QStringList());
            QVERIFY(!form->isStartupAborted());
        } else {
            // The administrator must set the entry: the start-up stops and the program ends.
            verifyStartupStopped(logBefore, error.replace(QStringLiteral("<system>"), system.path()),
                                 "L'amministratore deve impostare Autocommit=On nella sezione [AGENT7_AGENTI] di '"
                                     + system.path() + "'.");
        }
        QCOMPARE(form->getEffectiveDataSource(), dataSource);
        // Also after a refused write: the entry is written before the connection is closed.
        QVERIFY(form->connection().isConnected());
        // The log line appears when the connection was made again or a write was tried.
        QCOMPARE(logText().mid(logBefore).contains(QStringLiteral("Main::setDatasourceAutocommit() start")),
                 reconnected || !error.isEmpty());
        QCOMPARE(user.readString(dataSource, autocommitName, {}), userAfter);
        QCOMPARE(contentOf(system.path()), systemBefore);
        // The decimal separator is still ',' after this Oracle Lite start-up.
        QCOMPARE(formatSettings().decimalSeparator, QChar(u','));
    }

    // Every other way the start-up can stop half way ends the same: the box tells why, nothing can be
    // entered or changed, and the program ends.
    void stoppedStartupEndsTheProgram_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("agents cannot be read") << "agents" << "t_agent";
        QTest::newRow("no temporary folder for the index script")
            << "temporary folder" << "Cannot create directory <missing>/quorlaAgent";
    }
    void stoppedStartupEndsTheProgram()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        LoginAnswer answer;
        // The scope guard restores TMPDIR even when a check fails and the test returns early.
        const QByteArray savedTemporaryFolder = qgetenv("TMPDIR");
        const auto restoreTemporaryFolder = qScopeGuard([&] { qputenv("TMPDIR", savedTemporaryFolder); });
        if (failure == u"agents") {
            // Without the agent table, reading the agents fails and the box names t_agent.
            TestFixture::execute(agentDatabase, {"drop table t_agent"});
        } else {
            // Oracle Lite with every index missing: the index script needs the temporary folder.
            TestFixture::execute(agentDatabase, {"create table all_indexes (index_name text)"});
            IniFile user(Registry::userOdbcIniPath());
            const QString dataSource = QStringLiteral("AGENT7_AGENTI");
            user.writeString(dataSource, QStringLiteral("Driver"), QStringLiteral(QA_SQLITE_ODBC_DRIVER));
            user.writeString(dataSource, QStringLiteral("Database"), agentDatabase);
            user.writeString(dataSource, QStringLiteral("Autocommit"), QStringLiteral("On"));
            answer.kind = QStringLiteral("1");
            answer.dataSource = QStringLiteral("AGENTI");
            // TMPDIR points at a folder that does not exist, so the index script's folder cannot
            // be created.
            qputenv("TMPDIR", QFile::encodeName(fixture->path(QStringLiteral("missing"))));
            // The expected reason carries the full path of the missing folder.
            reason.replace(QStringLiteral("<missing>"), fixture->path(QStringLiteral("missing")));
        }
        answerLogins({answer});
        const qsizetype logBefore = logText().size();

        form->FormShow();

        verifyStartupStopped(logBefore, reason);
    }

    void dialectFollowsTheDatabaseKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<int>("type");
        const QStringList oracle = {" trunc(x) ", " to_date(x, 'yyyy-mm-dd') ", " sysdate ", " trunc(sysdate) "};
        // Oracle and Oracle Lite share the same SQL fragments but report different types, 0 and 1.
        QTest::newRow("Oracle") << "0" << oracle << 0;
        QTest::newRow("Oracle Lite") << "1" << oracle << 1;
        QTest::newRow("SQLite") << "2"
                                << QStringList{" date(x) ", " strftime('%Y-%m-%d', x) ",
                                               " datetime('now', 'localtime') ", " date('now', 'localtime') "}
                                << 2;
        // A kind that is not a number falls back to Oracle, type 0.
        QTest::newRow("not a number") << "x" << oracle << 0;
    }
    void dialectFollowsTheDatabaseKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, fragments);
        QFETCH(int, type);
        storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), kind);
        form->readRegistry();
        const QString x = QStringLiteral("x");
        // Each fragment is padded with spaces so it can be joined straight into SQL, as
        // sqliteDatesAreLocal does.
        QCOMPARE(QStringList({form->sqlDateOf(x), form->sqlToDate(x), form->sqlNow(), form->sqlToday()}), fragments);
        QCOMPARE(form->getDatabaseType(), type);
    }

    void sqliteDatesAreLocal()
    {
        // Fourteen hours ahead of UTC: UTC's time of day never passes for the local one.
        const QByteArray zone = qgetenv("TZ");
        // On exit TZ is restored, or unset if it was unset before, and tzset() makes the C library
        // read it again.
        const auto restoreZone = qScopeGuard([&] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });
        qputenv("TZ", "QAT-14");
        // tzset() makes the changed TZ take effect in this process.
        tzset();
        answerLogins({LoginAnswer()});
        form->FormShow();
        Query query(&form->connection());
        query.setSql(QStringLiteral("select") + form->sqlNow() + QStringLiteral("as a_now,") + form->sqlToday()
                     + QStringLiteral("as a_today"));
        query.open();
        const QDateTime now =
            QDateTime::fromString(query.asString(QStringLiteral("a_now")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // If SQLite returned UTC, the time would be 14 hours off and fail this one-minute window.
        QVERIFY2(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(now.toString()));
        // Today's date must match the date part of the local now.
        QCOMPARE(query.asString(QStringLiteral("a_today")), now.date().toString(Qt::ISODate));
    }

    void numericFieldsReadNullAsZero()
    {
        answerLogins({LoginAnswer()});
        form->FormShow();
        Query query(&form->connection());
        query.setSql(QStringLiteral("select null as a_none, 2.5 as a_float, 7 as a_int"));
        query.open();
        // A null reads as 0 from both the float and the integer getter.
        QCOMPARE(form->getFloatField(query, QStringLiteral("a_none")), 0.0);
        QCOMPARE(form->getIntField(query, QStringLiteral("a_none")), 0);
        QCOMPARE(form->getFloatField(query, QStringLiteral("a_float")), 2.5);
        QCOMPARE(form->getIntField(query, QStringLiteral("a_int")), 7);
        // A field that does not exist raises DatabaseError instead of giving 0.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, form->getIntField(query, QStringLiteral("a_missing")));

        // The in-memory tables read the same way.
        MemTable table;
        // Field names are declared in upper case and looked up in lower case.
        table.addDecimalField(QStringLiteral("A_NONE"));
        table.addDecimalField(QStringLiteral("A_FLOAT"));
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("A_FLOAT")).setAsFloat(7.5);
        QCOMPARE(form->getFloatField(table, QStringLiteral("a_none")), 0.0);
        QCOMPARE(form->getIntField(table, QStringLiteral("a_none")), 0);
        QCOMPARE(form->getFloatField(table, QStringLiteral("a_float")), 7.5);
        // 7.5 read as an integer gives 7, so the value is truncated, not rounded.
        QCOMPARE(form->getIntField(table, QStringLiteral("a_float")), 7);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, form->getFloatField(table, QStringLiteral("a_missing")));
    }

private:
    // The whole run's log; callers slice it with an offset taken before the step under test.
    QString logText() const { return runLogText(*logFixture); }

    // After a start-up that stopped half way: one error box with the reason, what to do about it when
    // there is something, and that the program ends; no command that shows or changes data is left (the
    // agent cannot be chosen from the menu, no order entered), and the window closes without asking.
    void verifyStartupStopped(qsizetype logBefore, const QString& reason, const QString& advice = QString())
    {
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        // The box ends with the advice line, when there is one, and then the closing notice.
        QVERIFY2(box.text.endsWith((advice.isEmpty() ? QString() : u'\n' + advice)
                                   + QStringLiteral("\nAvvio non completato: il programma viene chiuso.")),
                 qPrintable(box.text));
        QCOMPARE(box.icon, MsgIcon::Error);
        QVERIFY(form->isStartupAborted());
        const QString log = logText().mid(logBefore);
        QVERIFY2(log.contains(QStringLiteral("Main::FormShow() Start-up stopped: ")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Main::FormShow() Application close")));
        // Only CloseAction is left enabled.
        QCOMPARE(enabledCommands(), QStringList{QStringLiteral("CloseAction")});
        // Triggering the agent choice and the new order must open no modal window.
        QVERIFY(!modalShownDuring([this] {
            component<QAction>(form.get(), "SelectAgentAction")->trigger();
            component<QAction>(form.get(), "NewAction")->trigger();
        }));
        QCOMPARE(form->getAgentId(), QString());
        QVERIFY(form->close());
        // Closing asks nothing, so no further box appears.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
    }

    // The main window's commands that can be chosen now.
    QStringList enabledCommands() const
    {
        QStringList names;
        // Only actions whose object names end in "Action" and that are enabled are listed.
        for (const QAction* action : form->findChildren<QAction*>())
            if (action->objectName().endsWith(QStringLiteral("Action")) && action->isEnabled())
                names << action->objectName();
        return names;
    }

    // The texts the menu bar shows, left to right.
    QStringList menuBarTexts() const
    {
        QStringList texts;
        for (const QAction* action : form->menuBar()->actions())
            texts.append(action->text());
        return texts;
    }

    // Created once in initTestCase and kept for the whole run, unlike fixture and form, which init
    // and cleanup replace for each test.
    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    QString clientHome;
    QString agentDatabase;
};

QTEST_MAIN(TestMain)
#include "tst_main.moc"
