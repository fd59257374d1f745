// The trace log: line format, threshold, echo to the error stream, rotation of the file beyond
// 409600 bytes and a file that cannot be opened.

#include "Log.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// A file that cannot be opened reads as empty, so "never created" and "created empty" look the
// same to the tests.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failed QVERIFY here returns only from this helper. The calling test goes on running, but
    // it is still marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// Sends file descriptor 2 into a file while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const QString& path)
        : path(path)
    {
        // Flushes stdio first, so output buffered before the capture is not written into the
        // capture file.
        std::fflush(stderr);
        // Keeps a duplicate of the real descriptor 2, so it can be restored later.
        saved = dup(STDERR_FILENO);
        const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(target, STDERR_FILENO);
        // Descriptor 2 now refers to the file, so the extra descriptor from open is no longer
        // needed.
        close(target);
    }
    // Restores the real stream even when captured() was never called.
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores before reading, so whatever is still buffered is flushed into the file first.
    QByteArray captured()
    {
        restore();
        return contents(path);
    }

private:
    // Can be called more than once: saved is set to -1 after the first call, and later calls do
    // nothing.
    void restore()
    {
        if (saved == -1)
            return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }

    QString path;
    int saved = -1;
};

// Matches the date and time, then the hundredths written as ".0" plus two digits, then the level
// name and message, and finally CRLF. Without the multiline option, ^ and $ anchor the whole
// contents, so the file must hold exactly one line.
const QRegularExpression linePattern(QStringLiteral(
    R"(^(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)\.0(\d\d) ([^\r\n]*)\r\n$)"));

} // namespace

class TestLog : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new temporary directory. prevPath is the ".prev" file where the rotated log
    // goes.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        logPath = dir->filePath(QStringLiteral("logfile.log"));
        prevPath = logPath + QStringLiteral(".prev");
    }
    void cleanup() { dir.reset(); }

    void lineFormat_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("name");
        // Each name is padded to 10 characters and indexed by level, 0 to 8.
        const char* const names[] = {"NONE      ", "EMERGENCY ", "ALERT     ", "CRITICAL  ", "ERROR     ",
                                     "WARNING   ", "NOTICE    ", "INFO      ", "DEBUG     "};
        for (int level = 0; level <= 8; ++level)
            QTest::addRow("level %d", level) << level << QByteArray(names[level]);
    }
    void lineFormat()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, name);
        Log log(8, false, path());
        // "100% done" is passed as an argument, not as the format, so its percent sign must come
        // out as written.
        log.write(level, "%s %s", "TMainForm::getSequence", "100% done");
        const auto match = linePattern.match(QString::fromUtf8(contents(logPath)));
        QVERIFY2(match.hasMatch(), contents(logPath).constData());
        QCOMPARE(match.captured(3).toUtf8(), name + "TMainForm::getSequence 100% done");
    }

    void timestampIsTheLocalTimeInHundredths()
    {
        Log log(8, false, path());
        const QDateTime before = QDateTime::currentDateTime();
        log.write(7, "%s", "now");
        const QDateTime after = QDateTime::currentDateTime();

        const auto match = linePattern.match(QString::fromUtf8(contents(logPath)));
        QVERIFY(match.hasMatch());
        // Parses the written time to the second, then adds the hundredths times 10 ms.
        const QDateTime written = QDateTime::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                      .addMSecs(match.captured(2).toInt() * 10);
        // The written time is cut to hundredths, so the lower bound is cut the same way: 12.457 s
        // becomes 12.450 s.
        QVERIFY2(written >= before.addMSecs(-before.time().msec() % 10) && written <= after,
                 qPrintable(match.captured(0)));
        QVERIFY(QString::fromLatin1(Log::timestamp()).contains(QRegularExpression(
            QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.0\d\d$)"))));
    }

    // A line is written when its level is at most the threshold. At -1 nothing is written, not
    // even level 0, and the echo follows the same threshold as the file.
    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("debug at threshold 8") << 8 << 8 << true;
        QTest::newRow("level 9 at threshold 8") << 8 << 9 << false;
        QTest::newRow("error at threshold 4") << 4 << 4 << true;
        QTest::newRow("warning at threshold 4") << 4 << 5 << false;
        QTest::newRow("none at threshold -1") << -1 << 0 << false;
    }
    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(bool, written);
        // The capture starts before the Log exists, so any echo goes into the capture file.
        StderrCapture errors(dir->filePath(QStringLiteral("stderr.txt")));
        Log log(threshold, true, path());
        log.write(level, "%s", "line");
        QCOMPARE(!contents(logPath).isEmpty(), written);
        QCOMPARE(!errors.captured().isEmpty(), written);
    }

    void echo_data()
    {
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QByteArray>("expected");
        // The echo has no timestamp and ends with "\n", while the file line ends with "\r\n".
        QTest::newRow("on") << true << QByteArray("INFO      Main::FormShow() start\n");
        QTest::newRow("off") << false << QByteArray();
    }
    void echo()
    {
        QFETCH(bool, echo);
        QFETCH(QByteArray, expected);
        StderrCapture errors(dir->filePath(QStringLiteral("stderr.txt")));
        Log log(8, echo, path());
        log.write(7, "%s %s", "Main::FormShow()", "start");
        QCOMPARE(errors.captured(), expected);
        QVERIFY(contents(logPath).endsWith(" INFO      Main::FormShow() start\r\n"));
    }

    void createsTheFileForTheOwnerOnly()
    {
        Log log(8, false, path());
        struct stat status {};
        // Constructing the Log alone already creates the file.
        QCOMPARE(stat(path(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
    }

    void rotationBeforeWriting_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("rotated");
        // At exactly 409600 bytes the file is kept. One byte more moves it to ".prev", replacing
        // the older generation, before the new line is written.
        QTest::newRow("exactly the limit") << 409600 << false;
        QTest::newRow("one byte over") << 409601 << true;
        QTest::newRow("far over") << 500000 << true;
    }
    void rotationBeforeWriting()
    {
        QFETCH(int, size);
        QFETCH(bool, rotated);
        const QByteArray existing(size, 'x');
        const QByteArray older("older generation\r\n");
        writeFile(logPath, existing);
        writeFile(prevPath, older);

        Log log(8, false, path());
        log.write(7, "%s", "line");

        const QByteArray current = contents(logPath);
        QVERIFY(current.endsWith(" INFO      line\r\n"));
        if (rotated) {
            QCOMPARE(contents(prevPath), existing);
            QVERIFY(linePattern.match(QString::fromUtf8(current)).hasMatch());
        } else {
            QCOMPARE(contents(prevPath), older);
            QVERIFY(current.startsWith(existing));
            QVERIFY(linePattern.match(QString::fromUtf8(current.mid(size))).hasMatch());
        }
    }

    void rotatesAgainAndReopensOnReset()
    {
        Log log(8, false, path());
        const QByteArray big(Log::rotationLimit, 'b');
        // Into an empty file a line of rotationLimit characters is written without rotating, which
        // leaves the file above the limit.
        log.write(7, "%s", big.constData());
        const QByteArray first = contents(logPath);
        QVERIFY(first.size() > Log::rotationLimit);

        // This write finds the file over the limit and rotates first. The third write then goes
        // into the new file, which holds two lines.
        log.write(7, "%s", "second");
        log.write(7, "%s", "third");
        QCOMPARE(contents(prevPath), first);
        const QByteArray afterRotation = contents(logPath);
        QCOMPARE(afterRotation.count("\r\n"), qsizetype(2));
        QVERIFY(afterRotation.contains("INFO      second\r\n"));
        QVERIFY(afterRotation.endsWith("INFO      third\r\n"));

        // reset rotates again, and the current path reads empty until the next write.
        log.reset();
        QCOMPARE(contents(prevPath), afterRotation);
        QCOMPARE(contents(logPath), QByteArray());
        log.write(7, "%s", "fourth");
        QVERIFY(contents(logPath).endsWith("INFO      fourth\r\n"));
    }

    // A line that does not fit on a full disk leaves the lines before it whole; once there is space again
    // the next line is whole too.
    void fullDiskKeepsTheLinesWhole()
    {
        // diskFull lives only in the inner block, so the line "second" is written after it has
        // gone.
        Log log(8, false, path());
        log.write(7, "%s", "first");
        const QByteArray before = contents(logPath);
        {
            const FileSizeLimit diskFull(before.size() + 20);
            log.write(7, "%s", QByteArray(100, 'x').constData());
        }
        log.write(7, "%s", "second");
        const QByteArray after = contents(logPath);
        // The old content is unchanged, and the added text is exactly one whole line, "second".
        // The 100-character line left no bytes behind.
        QVERIFY(after.startsWith(before));
        const QString added = QString::fromUtf8(after.mid(before.size()));
        QVERIFY2(linePattern.match(added).hasMatch(), qPrintable(added));
        QVERIFY(added.endsWith(QStringLiteral(" INFO      second\r\n")));
    }

    // A path below a regular file can never be created, whoever runs the test.
    void withoutFileOnlyTheEchoIsWritten_data()
    {
        QTest::addColumn<bool>("withPath");
        QTest::newRow("path that cannot be created") << true;
        QTest::newRow("no path") << false;
    }
    void withoutFileOnlyTheEchoIsWritten()
    {
        QFETCH(bool, withPath);
        const QString blocker = dir->filePath(QStringLiteral("afile"));
        writeFile(blocker, "plain file");
        // A path below a regular file, which can never be created.
        const QByteArray unopenable = QFile::encodeName(blocker + QStringLiteral("/logfile.log"));

        StderrCapture errors(dir->filePath(QStringLiteral("stderr.txt")));
        Log log(8, true, withPath ? unopenable.constData() : nullptr);
        log.write(4, "%s %s", "TMainForm::loadArticles", "failed");
        log.reset();
        log.write(7, "%s", "again");

        // Both lines still reach the echo, including the one written after reset, which tries to
        // reopen the file.
        QCOMPARE(errors.captured(), QByteArray("ERROR     TMainForm::loadArticles failed\nINFO      again\n"));
        QCOMPARE(contents(blocker), QByteArray("plain file"));
        // The plain file is untouched and no other file was created in the directory.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("afile"), QStringLiteral("stderr.txt")}));
    }

private:
    // The encoded bytes are kept in a member, so the returned pointer stays valid until the next
    // call.
    const char* path()
    {
        encodedPath = QFile::encodeName(logPath);
        return encodedPath.constData();
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString logPath;
    QString prevPath;
    QByteArray encodedPath;
};

// The log needs no widgets, so no QApplication is created.
QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
