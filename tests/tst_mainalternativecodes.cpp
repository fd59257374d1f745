// The start-up step that loads the alternative codes: loaded after the agent choice, and a failed
// load is reported without stopping the start-up.

#include "IniFile.h"
#include "Login.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "Registry.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Logs in to the SQLite database of the user agent7 as soon as the login dialog shows.
void answerLogin()
{
    whenModalShown([](QWidget* window) {
        component<QComboBox>(window, "DatabaseComboBox")->setCurrentIndex(2);
        component<QLineEdit>(window, "LoginEdit")->setText(QStringLiteral("agent7"));
        component<QLineEdit>(window, "ServiceNameEdit")->setText(QStringLiteral("QuorlaAgent"));
        component<QCheckBox>(window, "SavePasswordCheckBox")->setChecked(false);
        press(window, "OkBitBtn");
    });
}

} // namespace

class TestMainAlternativeCodes : public QObject {
    Q_OBJECT

private slots:
    // The run log is kept for the whole test case, so it is fetched once here; each row then reads
    // only the text added after its own start.
    void initTestCase() { logFixture = fixtureOfTheRunLog(); }

    void init()
    {
        // Every row gets a fresh fixture. The mobile client home is set to the fixture's "mobile"
        // folder with a trailing slash, the folder under which the row later creates the agent's
        // database.
        fixture = std::make_unique<TestFixture>();
        storeSetting(QStringLiteral("\\Software\\Oracle\\Lite"), QStringLiteral("MOBILE_CLIENT_HOME"),
                     fixture->path(QStringLiteral("mobile")) + u'/');
        // The ODBC data source named at login gets a Database entry pointing at old.db in the
        // fixture, which is a different file from the database the row actually creates under the
        // client home.
        IniFile(Registry::userOdbcIniPath())
            .writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), fixture->path("old.db"));
    }

    void cleanup()
    {
        // Dropping the fixture after each row means the next init starts from a new one.
        fixture.reset();
    }

    // Columns: the SQL run on the new database, the expected number of alternative codes, whether
    // start-up stops, the expected message box texts in order, and log lines that must appear in
    // this order.
    void codesAreLoadedAfterTheAgentChoice_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("codes");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("logged");
        const QString agent = QStringLiteral("insert into t_agent (a_agent_id, a_name) values ('007', 'Mario Rossi')");
        // Two alternative rows whose item ids differ only in case both count, so two codes are
        // expected, with no message box and a normal end of FormShow.
        QTest::newRow("loaded") << QStringList{agent, "insert into t_item_alternative (a_item_id, a_variant_id, "
                                                      "a_alternative_item_id, a_alternative_variant_id) values "
                                                      "('OLD', 'V1', 'NEW', 'A'), ('old', 'V2', 'NEW', 'B')"}
                                << 2 << false << QStringList() << QStringList{"INFO      Main::FormShow() end\r\n"};
        // Without the alternative table, two boxes follow: one about loading articles, then one
        // about the alternative codes. The log still reaches the end of FormShow, first noting the
        // failed load, so start-up goes on.
        QTest::newRow("table missing")
            << QStringList{agent, "drop table t_item_alternative"} << 0 << false
            << QStringList{"Errore durante il caricamento degli articoli. \nE' necessario eseguire un aggiornamento.",
                           "Errore durante il caricamento dei codici alternativi. Prego chiudere il programma."}
            << QStringList{"ERROR     Main::loadAlternativeCodes() Errore durante il caricamento degli articolino such",
                           "INFO      Main::FormShow() end false loadAlternativeCodes\r\n",
                           "INFO      Main::FormShow() end\r\n"};
        // With no agent row, start-up stops at the agent choice. The dropped table then causes no
        // box, which shows the codes are only loaded after an agent has been chosen.
        QTest::newRow("no agent: not loaded") << QStringList{"drop table t_item_alternative"} << 0 << true
                                              << QStringList{"Nessun agente valido trovato."}
                                              << QStringList{"INFO      Main::FormShow() Application close\r\n"};
    }
    void codesAreLoadedAfterTheAgentChoice()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, codes);
        QFETCH(bool, aborted);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, logged);
        // The database is placed where the login dialog's third database choice and the client
        // home lead for this login and service name.
        fixture->createDatabase(QStringLiteral("mobile/sqlite/sqlite_db/AGENT7/QuorlaAgent.db"), rows);
        TMainForm form;
        // The log size is taken before FormShow, so lines written by earlier rows cannot satisfy
        // this row's expectations.
        const qsizetype logBefore = logText().size();
        answerLogin();
        form.FormShow();
        QCOMPARE(fixture->boxes.texts(), boxes);
        // size() returns a qsizetype, and QCOMPARE needs both sides to have the same type, hence
        // the cast to int.
        QCOMPARE(static_cast<int>(form.getAlternativeCodes().size()), codes);
        QCOMPARE(form.isStartupAborted(), aborted);
        if (!aborted) {
            // The start-up went on to its end.
            QVERIFY(form.connection().isConnected());
            QCOMPARE(form.statusPanelText(0), QStringLiteral("Ultimo aggiornamento: 30.12.1899"));
        }
        // The expected lines, in this order.
        const QString log = logText().mid(logBefore);
        // Each expected line is searched from just past the previous match, so the lines must
        // appear in the given order. With expected {"B", "A"} and a log "A B", B is found, then A
        // is searched after B and the check fails.
        qsizetype position = 0;
        for (const QString& line : logged) {
            const qsizetype found = log.indexOf(line, position);
            // The failure message prints the missing line followed by the whole log of the row.
            QVERIFY2(found >= 0, qPrintable(line + u'\n' + log));
            position = found + line.size();
        }
    }

private:
    QString logText() const { return runLogText(*logFixture); }

    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
};

QTEST_MAIN(TestMainAlternativeCodes)
#include "tst_mainalternativecodes.moc"
