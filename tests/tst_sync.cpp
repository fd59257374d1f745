// The synchronisation step: the confirmation, the user's confirmed orders marked as sent, the mobile
// client's synchronisation program started and the application asked to end. The program is a
// stand-in script of the test that records how it was started.

#include "Download.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The confirmation text as written, before translation; the Italian tests compare it as it stands,
// and confirmationShowsItsWholeText passes it through _() for each language row.
const QString confirmationText =
    QStringLiteral("Devi sincronizzare il database con Quorla.\nVerifica di essere collegato ad internet, \npoi clicca "
                   "OK e SYNC nel dialogo seguente.");
// Expected as the only message box when marking the orders fails: the marking is then rolled back
// and the step still goes on to synchronise.
const QString markingFailedText = QStringLiteral("Non e' possibile settare il flag ordine inviato.");
// Expected when the connection was never opened. For both kinds tested it is the only message box,
// and the step still goes on to start synchronisation where the kind allows it.
const QString offlineText =
    QStringLiteral("Il database non e' in linea.\nPer questo motivo non e' ancora possibile inviare ordini.\nEsegui "
                   "comunque una sincronizzazione e riprova al prossimo avvio del programma.");
// Expected whenever the client's program cannot be started: no registered client home, no file at
// the program's path, or a file without execute permission.
const QString startFailedText =
    QStringLiteral("Non e' possibile lanciare il processo di sincronizzazione con il database.");

// One order per case the marking must tell apart.
const QStringList orderRows = {
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('AGENT7', 'O1', '2', '1')",
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('AGENT7', 'O2', '1', '1')",
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('AGENT7', 'O3', '2', '2')",
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('AGENT7', 'O4', '2', '3')",
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('AGENT7', 'O5', '2', NULL)",
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('OTHER', 'O6', '2', '1')",
    "insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) values ('AGENT7', 'O7', '2', '1')",
};
// Each entry is an order id and its status as orderStates reports them, with NULL for a missing
// status; this is the table exactly as orderRows insert it, expected whenever nothing was marked
// or the marking was undone.
const QStringList statesBefore = {"O1=1", "O2=1", "O3=2", "O4=3", "O5=NULL", "O6=1", "O7=1"};
// Only O1 and O7 go from 1 to 3; both have user AGENT7, type '2' and status '1'. O2 differs in
// type, O3 to O5 in status (NULL included) and O6 in user, so each one rules out a single
// condition of the marking.
const QStringList statesMarked = {"O1=3", "O2=1", "O3=2", "O4=3", "O5=NULL", "O6=1", "O7=3"};

// What one call of a step gave back, and whether the application was asked to end while the step
// and the events it left behind ran.
struct StepRun {
    int result = 0;
    bool quitRequested = false;
};

// Notes that the application was asked to quit.
class QuitWatcher : public QObject {
public:
    // Installed on the application object, the filter sees the events dispatched in the process,
    // the Quit event among them; the destructor removes it so no later event reaches a destroyed
    // watcher.
    QuitWatcher() { qApp->installEventFilter(this); }
    ~QuitWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Sticky: once a Quit event has gone by, later events cannot clear the flag.
        seen = seen || event->type() == QEvent::Quit;
        // Returning false lets every event, the Quit one included, reach its target, so a
        // requested quit still ends the loop.
        return false;
    }
    bool seen = false;
};

// Runs the step inside the application's event loop, as the program does, and lets the events
// that the step left behind run: a quit the step asked for then ends the loop; otherwise the
// loop is ended here.
StepRun runInEventLoop(const std::function<int()>& step)
{
    // Three rounds give events posted by the step, and events posted while those ran, a chance to
    // be delivered before the loop is ended here.
    constexpr int Rounds = 3;
    QuitWatcher watcher;
    StepRun run;
    // Queued, so the step runs only once exec() below has started the loop; a quit the step asks
    // for then ends this very exec, as in the running program.
    QMetaObject::invokeMethod(
        qApp,
        [&run, &watcher, step] {
            run.result = step();
            // Stops early once the Quit event has been delivered, since the loop is then already
            // ending.
            for (int round = 0; round < Rounds && !watcher.seen; ++round)
                QCoreApplication::processEvents();
            // No quit was asked for: exit() ends exec() so the test cannot hang, and quitRequested
            // stays false.
            if (!watcher.seen)
                QCoreApplication::exit();
        },
        Qt::QueuedConnection);
    // Blocks until the step's quit or the exit above; run and watcher live in this frame, so the
    // references the lambda captured stay valid while it runs.
    QCoreApplication::exec();
    run.quitRequested = watcher.seen;
    return run;
}

// Presses the named button on the next modal dialog; the timer is returned so a test can delete it
// when the dialog might never appear.
QPointer<QTimer> answerConfirmation(const char* button)
{
    return whenModalShown([button](QWidget* dialog) { press(dialog, button); });
}

} // namespace

// init gives each test function a fresh fixture, database and form; cleanup puts Italian back and
// destroys the form before the fixture that holds its files.
class TestSync : public QObject {
    Q_OBJECT

private slots:
    // Created once and kept for all test functions, unlike fixture, which init replaces before
    // each.
    void initTestCase() { logFixture = fixtureOfTheRunLog(); }

    void init()
    {
        // Made first, since every path below is taken from it.
        fixture = std::make_unique<TestFixture>();
        clientHome = fixture->path(QStringLiteral("mobile"));
        // Every test starts from the seven orders of orderRows, that is from statesBefore.
        database = fixture->createDatabase(QStringLiteral("local.db"), orderRows);
        // Written by the programs that makeSynchronisationProgram and the commit test create, only
        // when they run; a test checks its absence to show the program never started.
        record = fixture->path(QStringLiteral("msync.run"));
        form = std::make_unique<TMainForm>();
    }

    void cleanup()
    {
        // The expected texts are Italian, so a test that switched language must not leave it
        // switched for the next one.
        useLanguage(QStringLiteral("it"));
        // The form goes before the fixture, whose database and folders it was given.
        form.reset();
        fixture.reset();
    }

    // Only the OK button confirms: Annulla, Escape and the title-bar close all give 2.
    void confirmationAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "BitBtn1" << 1;
        QTest::newRow("Annulla") << "BitBtn2" << 2;
        QTest::newRow("Escape") << "escape" << 2;
        QTest::newRow("title-bar close") << "close" << 2;
    }
    void confirmationAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        QString caption;
        QString message;
        QStringList buttons;
        // The dialog is read inside its own modal loop, before it closes; the values are kept here
        // and compared once showSyncConfirmation has returned.
        whenModalShown([&](QWidget* dialog) {
            caption = dialog->windowTitle();
            message = component<QLabel>(dialog, "Label1")->text();
            buttons = QStringList{component<QPushButton>(dialog, "BitBtn1")->text(),
                                  component<QPushButton>(dialog, "BitBtn2")->text()};
            // The answer is either a button's object name or one of two keywords for the closings
            // that use no button.
            if (answer == u"escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (answer == u"close")
                dialog->close();
            else
                press(dialog, answer.toLatin1().constData());
        });

        // The message is passed with its line break and no parent, and must come back in the label
        // unchanged.
        QCOMPARE(showSyncConfirmation(QStringLiteral("Collegato?\nSeconda riga"), nullptr), result);

        QCOMPARE(caption, QStringLiteral("Aggiornamento"));
        QCOMPARE(message, QStringLiteral("Collegato?\nSeconda riga"));
        // The & in each caption marks the button's keyboard letter.
        QCOMPARE(buttons, QStringList({QStringLiteral("O&K"), QStringLiteral("&Annulla")}));
    }

    void cancelChangesNothing()
    {
        // Kind 2 with settings, program and open database, so only the cancel keeps the step from
        // sending.
        connectAs(QStringLiteral("2"));
        QString message;
        whenModalShown([&](QWidget* dialog) {
            message = component<QLabel>(dialog, "Label1")->text();
            press(dialog, "BitBtn2");
        });

        const StepRun run = runInEventLoop([this] { return form->syncDatabase(); });

        QCOMPARE(message, confirmationText);
        // The step returns 1 on cancel, although the confirmation itself returned 2 for Annulla.
        QCOMPARE(run.result, 1);
        QVERIFY(!run.quitRequested);
        QCOMPARE(states(), statesBefore);
        // A cancel shows no message box.
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // No record: the synchronisation program was never started.
        QVERIFY(!QFile::exists(record));
    }

    // The confirmation is at least the form's size and shows its whole text in either language.
    void confirmationShowsItsWholeText_data() { addLanguageRows(); }
    void confirmationShowsItsWholeText()
    {
        QFETCH(QString, language);
        useLanguage(language);
        QString message;
        QSize size;
        int neededHeight = 0;
        QRect label;
        whenModalShown([&](QWidget* dialog) {
            auto* text = component<QLabel>(dialog, "Label1");
            message = text->text();
            size = dialog->size();
            // heightForWidth at the label's own content width is the height the wrapped text
            // needs; a label lower than that would cut the text off.
            neededHeight = text->heightForWidth(text->contentsRect().width());
            // The label's rectangle in the dialog's coordinates, so it can be checked to lie
            // inside the dialog.
            label = QRect(text->mapTo(dialog, QPoint(0, 0)), text->size());
            press(dialog, "BitBtn2");
        });

        // Called outside the event loop: a cancel asks for no quit, so nothing has to end a loop.
        QCOMPARE(form->syncDatabase(), 1);

        QCOMPARE(message, _(confirmationText));
        QVERIFY2(size.width() >= 345 && size.height() >= 125,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QVERIFY2(neededHeight <= label.height(),
                 qPrintable(QStringLiteral("the text needs %1 pixels, the label has %2")
                                .arg(neededHeight)
                                .arg(label.height())));
        // The label must lie wholly inside the dialog, not only be tall enough.
        QVERIFY(QRect(QPoint(0, 0), size).contains(label));
    }

    // Kind 0 only marks the orders and returns 0; kinds 1 and 2 also start the program, return -1
    // and ask the application to end.
    void confirmedOrdersAreMarked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("Oracle server: marked only") << "0" << 0;
        QTest::newRow("Oracle Lite: marked and synchronised") << "1" << -1;
        QTest::newRow("SQLite: marked and synchronised") << "2" << -1;
    }
    void confirmedOrdersAreMarked()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        // Every kind marks orders in the same database file, so the expected states are the same
        // for all rows.
        connectAs(kind);
        answerConfirmation("BitBtn1");

        const StepRun run = runInEventLoop([this] { return form->syncDatabase(); });

        QCOMPARE(run.result, result);
        QCOMPARE(states(), statesMarked);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        // -1 is the only result with which the program is started and a quit is asked for.
        const bool synchronised = result == -1;
        QCOMPARE(run.quitRequested, synchronised);
        // The form notes that it is ending exactly when the step asked the application to quit.
        QCOMPARE(form->isStartupAborted(), synchronised);
        if (synchronised)
            verifySynchronisationStarted();
        // An ending application closes its window without the exit question; a running one asks.
        form->close();
        // The message boxes show the exit question only when the step left the application
        // running.
        QCOMPARE(fixture->boxes.texts().contains(QStringLiteral("Vuoi uscire?")), !synchronised);
    }

    void offlineDatabaseStillSynchronises_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("Oracle server") << "0" << 0;
        QTest::newRow("SQLite") << "2" << -1;
    }
    void offlineDatabaseStillSynchronises()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        // Settings only: without openSqlite the connection stays closed, which is the offline
        // case.
        settings(kind);
        makeSynchronisationProgram();
        answerConfirmation("BitBtn1");

        const StepRun run = runInEventLoop([this] { return form->syncDatabase(); });

        QCOMPARE(run.result, result);
        QCOMPARE(run.quitRequested, result == -1);
        // For both kinds the offline warning is the only message box, a warning with a single OK
        // button.
        QCOMPARE(fixture->boxes.texts(), QStringList{offlineText});
        QCOMPARE(fixture->boxes.boxes[0].caption, QStringLiteral("Invio ordini"));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(fixture->boxes.boxes[0].buttons, QList<int>{MsgOk});
        if (result == -1)
            verifySynchronisationStarted();
        // Opened only now to read the orders, which the step could not reach and so left as they
        // were.
        openSqlite(form->connection(), database);
        QCOMPARE(states(), statesBefore);
    }

    // The three ways the start fails: no client home registered, a registered home without the
    // program, and a program that exists but has no execute permission.
    void programThatCannotStart_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("client not registered") << false << QByteArray();
        QTest::newRow("program missing") << true << QByteArray();
        // A script that would leave a file named started, should it ever be run.
        QTest::newRow("program not runnable") << true << QByteArray("#!/bin/sh\ntouch started\n");
    }
    void programThatCannotStart()
    {
        QFETCH(bool, registered);
        QFETCH(QByteArray, program);
        // With registered false the client home is not stored, so the program's path cannot be
        // formed.
        settings(QStringLiteral("2"), registered);
        openSqlite(form->connection(), database);
        if (!program.isEmpty()) {
            const QString file = fixture->writeFile(QStringLiteral("mobile/bin/msync"), program);
            // Read and write for the owner only, no execute bit: the file is there but cannot be
            // run.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        answerConfirmation("BitBtn1");

        const StepRun run = runInEventLoop([this] { return form->syncDatabase(); });

        // The same result as a cancel: the step gives up and keeps the application running.
        QCOMPARE(run.result, 1);
        QVERIFY(!run.quitRequested);
        QVERIFY(!form->isStartupAborted());
        // Nothing was sent: the orders the step marked are new again, the one sent before stays sent.
        QCOMPARE(states(), statesBefore);
        // The failed start is the only message box, an error.
        QCOMPARE(fixture->boxes.texts(), QStringList{startFailedText});
        QCOMPARE(fixture->boxes.boxes[0].caption, QStringLiteral("Aggiornamento database"));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Error);
        QVERIFY(!QFile::exists(fixture->path(QStringLiteral("started"))));
    }

    void failedMarkingIsRolledBack()
    {
        connectAs(QStringLiteral("2"));
        // The first order is marked, the second refused: only a rollback takes the first back.
        execute({"create table updated (n integer)",
                 "create trigger count_updates after update on t_order begin insert into updated values (1); end",
                 "create trigger refuse_second before update on t_order when (select count(*) from updated) > 0 "
                 "begin select raise(fail, 'order locked'); end"});
        // After the first update the updated table has a row, so the before-update trigger refuses
        // whichever order is updated next, and the marking as a whole must be undone.
        answerConfirmation("BitBtn1");

        const StepRun run = runInEventLoop([this] { return form->syncDatabase(); });

        // The failure is reported once, as an error, and no other message box appears.
        QCOMPARE(fixture->boxes.texts(), QStringList{markingFailedText});
        QCOMPARE(fixture->boxes.boxes[0].caption, QStringLiteral("Operazione database"));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Error);
        // Both AGENT7 orders are back at 1, the one whose update succeeded included.
        QCOMPARE(states(), statesBefore);
        form->connection().beginTransaction();
        form->connection().rollback();
        // A failed marking does not stop the step: it still starts the program and asks the
        // application to end.
        QCOMPARE(run.result, -1);
        QVERIFY(run.quitRequested);
        verifySynchronisationStarted();
    }

    // Work of a transaction still open is marked and committed with it before the client reads the
    // database.
    void openTransactionIsCommittedBeforeTheClientStarts()
    {
        connectAs(QStringLiteral("2"));
        // Reads O1 and O8 from the database file in a process of its own, so it sees only what was
        // committed; the result goes to a .part file renamed afterwards, so the record never
        // appears half written.
        fixture->writeScript(QStringLiteral("mobile/bin/msync"),
                             "sqlite3 '" + database.toUtf8()
                                 + "' \"select a_order_id || '=' || a_order_status from t_order where a_order_id in "
                                   "('O1', 'O8') order by 1\" > '"
                                 + record.toUtf8() + ".part' && mv '" + record.toUtf8() + ".part' '" + record.toUtf8()
                                 + "'");
        // O8 is inserted inside an open transaction, so until a commit only this connection can
        // see it.
        form->connection().beginTransaction();
        execute({"insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) "
                 "values ('AGENT7', 'O8', '2', '1')"});
        answerConfirmation("BitBtn1");

        const StepRun run = runInEventLoop([this] { return form->syncDatabase(); });

        QCOMPARE(run.result, -1);
        QCOMPARE(fixture->boxes.texts(), QStringList());
        // The step leaves no transaction open.
        QVERIFY(!form->connection().inTransaction());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        // The other process saw O1 and the uncommitted O8 both at 3: the marking ran inside the
        // open transaction and the commit came before the program started.
        QCOMPARE(QString::fromUtf8(contentOf(record)).split(u'\n', Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("O1=3"), QStringLiteral("O8=3")}));
    }

    void endingApplicationCancelsTheConfirmation()
    {
        // The only thing kept from sending here is the quit that arrives while the confirmation is
        // open.
        connectAs(QStringLiteral("2"));
        // Should the dialog stay open, confirming it makes the test fail instead of hang.
        const QPointer<QTimer> fallback = answerConfirmation("BitBtn1");

        const StepRun run = runInEventLoop([this] {
            // Queued, so the quit is delivered only once the confirmation's modal loop runs
            // events.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return form->syncDatabase();
        });
        // Deleted so that the timer cannot press OK on any later dialog; deleting a null pointer
        // does nothing.
        delete fallback;

        // Ending the application counts as a cancel: result 1, no orders marked, no message box
        // and no program started.
        QCOMPARE(run.result, 1);
        QCOMPARE(states(), statesBefore);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        QVERIFY(!QFile::exists(record));
    }

private:
    // Stores the database kind, the login and, unless clientRegistered is false, the client home
    // with a trailing slash; readRegistry then makes the form take them up, so the stores must
    // come first.
    void settings(const QString& kind, bool clientRegistered = true)
    {
        storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), kind);
        storeSetting(programSettingsKey, QStringLiteral("Login"), QStringLiteral("agent7"));
        if (clientRegistered)
            storeSetting(QStringLiteral("\\Software\\Oracle\\Lite"), QStringLiteral("MOBILE_CLIENT_HOME"),
                         clientHome + u'/');
        form->readRegistry();
    }

    // The usual connected state: settings, then the program, then the open database.
    void connectAs(const QString& kind)
    {
        settings(kind);
        makeSynchronisationProgram();
        openSqlite(form->connection(), database);
    }

    // Records its own path, its working folder and its argument count, in one step.
    void makeSynchronisationProgram()
    {
        // $0 is the path the program was started by, pwd its working folder and $# its argument
        // count; writing to .part and renaming afterwards means a poll never finds a half-written
        // record.
        fixture->writeScript(QStringLiteral("mobile/bin/msync"),
                             "{ echo \"$0\"; pwd; echo \"$#\"; } > '" + record.toUtf8() + ".part' && mv '"
                                 + record.toUtf8() + ".part' '" + record.toUtf8() + "'");
    }

    void verifySynchronisationStarted()
    {
        // The program runs in another process, so the record is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile in(record);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(in.readAll()).trimmed().split(u'\n');
        // The program must be started by its full path under the client home, in the client home
        // as working folder, and with no arguments.
        QCOMPARE(lines, QStringList({clientHome + QStringLiteral("/bin/msync"), clientHome, QStringLiteral("0")}));
    }

    void execute(const QStringList& statements) { executeOn(form->connection(), statements); }
    QStringList states() { return orderStates(form->connection()); }

    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    // The folder registered as the client's home; the program lives in its bin folder.
    QString clientHome;
    QString database;
    QString record;
};

QTEST_MAIN(TestSync)
#include "tst_sync.moc"
