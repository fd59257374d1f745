// Starting programs and documents, the awaited hidden run behind the progress window, product
// sheets and the folder picker. Programs are small shell scripts made by each test.

#include "DesktopRecorder.h"
#include "ExportUtilities.h"
#include "ProgressDialog.h"
#include "Shellexecuter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

namespace {

// Returns the file's contents with surrounding whitespace trimmed, or an empty array when it
// cannot be opened. The trim drops the newline that echo, printf and pwd leave. The empty result
// also means "not written yet" for the polling checks.
QByteArray readFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().trimmed() : QByteArray();
}

// Counts the waits of runAndWait: the progress window steps its bar once per wait and lets events
// run right after, so the last value seen is the number of waits.
class WaitCounter : public QObject {
public:
    explicit WaitCounter(QWidget* owner)
    {
        // The poll looks for a TProgressDialog among the owner's children and copies the value of
        // its "ProgressBar". Once the window is gone, the last value read stays in waits.
        connect(&poll, &QTimer::timeout, this, [this, owner] {
            if (const auto* progress = owner->findChild<TProgressDialog*>())
                waits = progress->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value();
        });
        poll.start(5);
    }
    int waits = 0;

private:
    QTimer poll;
};

// True while any window of the application, shown or hidden, is a TProgressDialog. The tests call
// it after the call returns, so hiding the progress window is not enough to pass.
bool progressWindowLeft()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<const TProgressDialog*>(window))
            return true;
    }
    return false;
}

// Same check for TExportUtilities windows, used after viewFile.
bool exportUtilitiesLeft()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<const TExportUtilities*>(window))
            return true;
    }
    return false;
}

// Signal 0 delivers nothing and only tests whether the pid exists. A child that has ended but has
// not been waited for still exists, so this stays true until the program is reaped.
bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private slots:
    // Seconds is the longest the call may wait, in waits of about a second. "sleep 1.5" ends
    // during the second wait with result 0. "exec sleep 30" outlasts both waits of a 2-second
    // limit and gives 2. A limit of 0 still makes one wait before giving up.
    void runAndWaitCountsTheWaits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("waits");
        QTest::newRow("ends within the time") << QByteArray("sleep 1.5") << 10 << 0 << 2;
        QTest::newRow("outlives the waits") << QByteArray("exec sleep 30") << 2 << 2 << 2;
        QTest::newRow("no seconds: one wait") << QByteArray("exec sleep 30") << 0 << 2 << 1;
    }
    void runAndWaitCountsTheWaits()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, seconds);
        QFETCH(int, result);
        QFETCH(int, waits);
        TestFixture fixture;
        // $$ is the shell's pid. Exec makes the sleep take over that pid, so the recorded pid is
        // the process that stays running in the rows with result 2.
        const QString script = fixture.writeScript(QStringLiteral("tool"), "echo $$ > pid\n" + body);
        QWidget owner;
        WaitCounter counter(&owner);

        // The owner is what WaitCounter searches, so the count only moves if the progress window
        // is created under it.
        QCOMPARE(runAndWait(script, {}, QStringLiteral("Creazione indici"), seconds, &owner), result);

        // A program that ends by itself may take one wait more on a busy machine.
        const bool endedByItself = result == 0;
        QVERIFY2(counter.waits == waits || (endedByItself && counter.waits == waits + 1),
                 qPrintable(QString::number(counter.waits)));
        QVERIFY(!progressWindowLeft());
        // No message box appears in any row, not even when the program is left running.
        QVERIFY(fixture.boxes.boxes.isEmpty());
        const pid_t pid = readFile(fixture.path(QStringLiteral("pid"))).toInt();
        QVERIFY(pid > 0);
        // Result 2 means runAndWait gave up while the program kept running. The test kills it so
        // it does not outlive the test.
        if (result == 2) {
            QVERIFY2(isAlive(pid), "the program is left running");
            ::kill(pid, SIGKILL);
        }
        // QTRY_VERIFY retries until its time limit. Because isAlive stays true for an unreaped
        // child, passing needs the ended program to have been waited for, in both outcomes.
        QTRY_VERIFY2(!isAlive(pid), "the ended program is reaped");
    }

    void runAndWaitPassesTheParameters()
    {
        TestFixture fixture;
        // The script writes each argument it received on its own line, so the file shows how the
        // parameter string was split.
        const QString script = fixture.writeScript(QStringLiteral("msql"), "printf '%s\\n' \"$@\" > args");

        // Spaces separate arguments, and double quotes group one and are removed, so "@my
        // script.sql" arrives as a single argument without its quotes. A null owner is accepted.
        QCOMPARE(runAndWait(script, QStringLiteral("system/pw@db \"@my script.sql\" -s"), QStringLiteral("msg"), 5,
                            nullptr),
                 0);

        QCOMPARE(readFile(fixture.path(QStringLiteral("args"))), QByteArray("system/pw@db\n@my script.sql\n-s"));
    }

    void runAndWaitOfWhatCannotStart_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << false;
        QTest::newRow("not a program") << true;
    }
    void runAndWaitOfWhatCannotStart()
    {
        QFETCH(bool, exists);
        TestFixture fixture;
        // The missing case names a path that was never written. The other case is a plain text
        // file, which exists but cannot be executed.
        const QString file = exists ? fixture.writeFile(QStringLiteral("notes.txt"), "text") : fixture.path("msql");

        // Both give 1, with no progress window left and no message box shown.
        QCOMPARE(runAndWait(file, {}, QStringLiteral("msg"), 5, nullptr), 1);

        QVERIFY(!progressWindowLeft());
        QVERIFY(fixture.boxes.boxes.isEmpty());
    }

    void shellOpenStartsAProgramInItsDirectory_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::newRow("given directory") << "work";
        QTest::newRow("no directory: the current one") << "";
    }
    void shellOpenStartsAProgramInItsDirectory()
    {
        QFETCH(QString, directory);
        TestFixture fixture;
        DesktopRecorder desktop;
        // The script sits in bin, apart from both work and the current directory. So the recorded
        // path can only come from the working directory given to shellOpen.
        QDir(fixture.path()).mkpath(QStringLiteral("work"));
        const QString where = fixture.path(QStringLiteral("where"));
        // The output path is absolute, so the file lands in the fixture whatever directory the
        // script runs in. pwd -P prints the physical path, and it is matched below against
        // canonicalPath so that links in the temporary path do not make the strings differ.
        const QString script = fixture.writeScript(QStringLiteral("bin/msync"), "pwd -P > '" + where.toUtf8() + "'");
        const QString workingDirectory = directory.isEmpty() ? QString() : fixture.path(directory);

        // shellOpen returns 0 without waiting for the program, so the output file is polled for.
        QCOMPARE(shellOpen(script, workingDirectory, nullptr), 0);

        QTRY_VERIFY(!readFile(where).isEmpty());
        const QString expected = QDir(directory.isEmpty() ? QDir::currentPath() : workingDirectory).canonicalPath();
        QCOMPARE(QString::fromUtf8(readFile(where)), expected);
        // A program is started directly, and nothing is handed to the desktop.
        QVERIFY(desktop.urls.isEmpty());
    }

    void shellOpenHandsDocumentsToTheDesktop_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("desktopAccepts");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("opened");
        // A "file:" prefix marks a path inside the fixture, and other values are taken as URLs. An
        // empty value means the desktop must not be asked at all.
        QTest::newRow("document") << "setup.pdf" << true << 0 << "file:setup.pdf";
        // An owner-executable PDF is still opened as a document, so the execute bit alone does not
        // make a file a program.
        QTest::newRow("executable document") << "exec.pdf" << true << 0 << "file:exec.pdf";
        QTest::newRow("link") << "https://example.com/news.html" << true << 0 << "https://example.com/news.html";
        // When the desktop refuses, the request was still made, and the result is 1.
        QTest::newRow("desktop refuses") << "setup.pdf" << false << 1 << "file:setup.pdf";
        // A missing document gives 1 without the desktop being asked.
        QTest::newRow("missing document") << "missing.pdf" << true << 1 << "";
    }
    void shellOpenHandsDocumentsToTheDesktop()
    {
        QFETCH(QString, file);
        QFETCH(bool, desktopAccepts);
        QFETCH(int, result);
        QFETCH(QString, opened);
        TestFixture fixture;
        DesktopRecorder desktop;
        desktop.accepts = desktopAccepts;
        fixture.writeFile(QStringLiteral("setup.pdf"), "%PDF-1.4");
        const QString executablePdf = fixture.writeFile(QStringLiteral("exec.pdf"), "%PDF-1.4");
        QFile::setPermissions(executablePdf, QFile::permissions(executablePdf) | QFileDevice::ExeOwner);

        QCOMPARE(shellOpen(file, {}, nullptr), result);

        // mid(5) drops "file:", so "file:setup.pdf" becomes the URL of the fixture's setup.pdf.
        const QUrl expected = opened.startsWith(QStringLiteral("file:"))
                                  ? QUrl::fromLocalFile(fixture.path(opened.mid(5)))
                                  : QUrl(opened);
        QCOMPARE(desktop.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{expected});
    }

    void viewProductFileBuildsThePath_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("boxes");
        // The sheet lives in a subfolder named by the key's first character: key B1045 in folder
        // sheets opens sheets/B/B1045.pdf.
        QTest::newRow("product sheet") << "B1045" << true << "sheets/B/B1045.pdf" << 0;
        // A key with no sheet shows one message box and opens nothing. An empty key or folder does
        // neither.
        QTest::newRow("missing product sheet") << "C77" << true << "" << 1;
        QTest::newRow("no key") << "" << true << "" << 0;
        QTest::newRow("no folder") << "B1045" << false << "" << 0;
    }
    void viewProductFileBuildsThePath()
    {
        QFETCH(QString, key);
        QFETCH(bool, withFolder);
        QFETCH(QString, opened);
        QFETCH(int, boxes);
        TestFixture fixture;
        DesktopRecorder desktop;
        fixture.writeFile(QStringLiteral("sheets/B/B1045.pdf"), "%PDF-1.4");
        const QString folder = withFolder ? fixture.path(QStringLiteral("sheets")) : QString();

        // The result is 0 in every row, whether the sheet was found or not.
        QCOMPARE(viewProductFile(key, folder), 0);

        QCOMPARE(desktop.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(fixture.path(opened))});
        QCOMPARE(fixture.boxes.boxes.size(), boxes);
    }

    void viewFileReportsWhatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("desktopAccepts");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("reason");
        QTest::newRow("opened") << "sheet.pdf" << true << 0 << "";
        // Each reason ends in a space because the path follows it directly in the box text.
        QTest::newRow("missing file") << "gone.pdf" << true << 1 << "Impossibile trovare il file ";
        QTest::newRow("desktop refuses") << "sheet.pdf" << false << 1 << "Nessuna applicazione ha potuto aprire il file ";
    }
    void viewFileReportsWhatCannotBeOpened()
    {
        QFETCH(QString, file);
        QFETCH(bool, desktopAccepts);
        QFETCH(int, result);
        QFETCH(QString, reason);
        TestFixture fixture;
        DesktopRecorder desktop;
        desktop.accepts = desktopAccepts;
        fixture.writeFile(QStringLiteral("sheet.pdf"), "%PDF-1.4");
        const QString path = fixture.path(file);

        QCOMPARE(viewFile(path), result);

        // No TExportUtilities window stays behind, whether the file opened or not.
        QVERIFY(!exportUtilitiesLeft());
        if (reason.isEmpty()) {
            QVERIFY(fixture.boxes.boxes.isEmpty());
            return;
        }
        QCOMPARE(fixture.boxes.boxes.size(), 1);
        const MessageBoxRequest& box = fixture.boxes.boxes.first();
        // The text is the fixed prefix, a newline, the reason and the full path, with nothing
        // between reason and path.
        QCOMPARE(box.text, "ExportUtilities::viewFile(): shell execute error\n" + reason + path);
        // The box is shown as information with a single Ok button.
        QCOMPARE(box.icon, MsgIcon::Information);
        QCOMPARE(box.buttons, QList<int>{MsgOk});
    }

    void browseForFolderStartsAtThePath_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("folder chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void browseForFolderStartsAtThePath()
    {
        QFETCH(bool, choose);
        TestFixture fixture;
        QDir(fixture.path()).mkpath(QStringLiteral("sheets"));
        QDir(fixture.path()).mkpath(QStringLiteral("other"));
        const QString preset = fixture.path(QStringLiteral("sheets"));
        const QString other = fixture.path(QStringLiteral("other"));
        QString shownDirectory;
        QString shownTitle;
        // The handler runs once the picker is shown modally. It records where the picker opened
        // and its title, then either switches to other and accepts, or cancels.
        whenModalShown([&](QWidget* modal) {
            auto* picker = qobject_cast<QFileDialog*>(modal);
            QVERIFY(picker);
            shownDirectory = picker->directory().absolutePath();
            shownTitle = picker->windowTitle();
            if (choose) {
                picker->setDirectory(other);
                // accept is called through QDialog, whose accept is public; being virtual, the
                // call still reaches the file dialog's own accept.
                static_cast<QDialog*>(picker)->accept();
            } else {
                picker->reject();
            }
        });
        QString path = preset;

        // The return value tells whether a folder was chosen. path is both the starting folder
        // and, on success, the result.
        QCOMPARE(browseForFolder(nullptr, path, QStringLiteral("Seleziona la cartella")), choose);

        QCOMPARE(shownDirectory, preset);
        QCOMPARE(shownTitle, QStringLiteral("Seleziona la cartella"));
        // A cancelled picker leaves the path as it was.
        QCOMPARE(path, choose ? other : preset);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
