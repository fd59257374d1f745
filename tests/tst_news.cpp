// The news file and the program update: the file fetched from loopback FTP and web servers, read,
// its news shown in the news windows, a newer version offered, downloaded and its installer started.

#include "DesktopRecorder.h"
#include "LoopbackServers.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "News.h"
#include "NewsFile.h"
#include "NewsUpdate.h"
#include "Registry.h"
#include "Shellexecuter.h"
#include "TestSupport.h"
#include "Transfer.h"
#include "UpdateDialog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Tests the news-file path from end to end. The news file is fetched over FTP with HTTP as the
// fallback, read into groups and update offers, shown in news windows, and a newer version is
// offered, downloaded and started. Each test gets a fresh TestFixture and TMainForm in init().
// configure() writes server addresses and the data folder to the registry and makes the form
// reread them, so it must run before the update call under test. WindowRecorder answers the modal
// windows, the fixture's boxes collect message boxes, and logLines() reads only what was logged
// after init() marked logStart.
const QString updateUser = QStringLiteral("zonrib-twcvnh");
const QString updatePassword = QStringLiteral("vorbesKalmit");
// Accounts take the form user:password, the same form in which HttpServer is given its accepted
// accounts and in which its request log names the account before the path and status.
const QString updateAccount = updateUser + u':' + updatePassword;
// A second account the servers accept. When the news file is read from disk rather than fetched,
// the installer request is expected to carry this account.
const QString presetAccount = QStringLiteral("ordini-quorla:rupenVoldask");
// Operation names that logLines() matches right after the ten-character level column of each log
// line.
const QString updateOperation = QStringLiteral("Main::updateArticleFile()");
const QString showOperation = QStringLiteral("Main::showNewsUpdate()");
const QString downloadOperation = QStringLiteral("Main::DownloadSetup()");

// Wraps a body in an XML declaration and a newsfile root and encodes it as UTF-8. The "not closed"
// row chops three bytes off the result so that the root's closing tag is cut.
QByteArray newsXml(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<newsfile>") + body + QStringLiteral("</newsfile>")).toUtf8();
}

// An argument left at its default QString() is null, so its element is omitted entirely. For
// example, updateEntry("3.3.0", "second text") yields an update with a text and no link.
QString updateEntry(const QString& id, const QString& text, const QString& link = QString())
{
    QString entry = QStringLiteral("<update id=\"%1\">").arg(id);
    if (!text.isNull())
        entry += QStringLiteral("<text>%1</text>").arg(text);
    if (!link.isNull())
        entry += QStringLiteral("<link>%1</link>").arg(link);
    return entry + QStringLiteral("</update>");
}

// Uses yy.MM.dd, the form in which LastUpdate is stored. A preset "24.05.17" is read back by the
// form as 17 May 2024.
QString todayInRegistry()
{
    return QDate::currentDate().toString(QStringLiteral("yy.MM.dd"));
}

// Opens the settings key with false as its second argument, where configure() passes true, and
// reads one value as a string.
QString registryValue(const QString& name)
{
    Registry registry;
    registry.openKey(programSettingsKey, false);
    return registry.readString(name);
}

// What one news window showed. linkShown is true only when both the URL label and its title label
// are visible, while link holds the label text even when it is hidden.
struct ShownNews {
    QString title;
    QString text;
    QString link;
    bool linkShown = false;
};

// Gives one line per window, joined by newlines. Both sides of each comparison go through this
// function, so how the bool field is rendered never has to be spelled out.
QString describe(const QList<ShownNews>& shown)
{
    QStringList lines;
    for (const ShownNews& news : shown)
        lines << QStringLiteral("%1|%2|%3|%4").arg(news.title, news.text, news.link).arg(news.linkShown);
    return lines.join(u'\n');
}

// Puts each group in brackets, with its messages as title|text|link joined by ", " and the groups
// joined by a space. A group without kept messages gives "[]". For example, two groups give
// "[d1|shown|] [d2|shown too|]".
QString describe(const QList<NewsGroup>& groups)
{
    QStringList lines;
    for (const NewsGroup& group : groups) {
        QStringList messages;
        for (const NewsMessage& news : group)
            messages << QStringLiteral("%1|%2|%3").arg(news.title, news.text, news.link);
        lines << QStringLiteral("[") + messages.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return lines.join(u' ');
}

// Answers every news window with OK and the update window with the given result, noting what
// each showed.
class WindowRecorder {
public:
    // The default of 2 is the exec() result of Cancel, as updateWindowInstallsOnlyOnOk shows,
    // while OK gives 1. The watch is armed at construction so that the first modal window is
    // already caught.
    explicit WindowRecorder(int updateAnswer = 2)
        : updateAnswer(updateAnswer)
    {
        arm();
    }
    // QPointer turns null once the timer is destroyed, and deleting null does nothing.
    ~WindowRecorder() { delete watcher; }

    QList<ShownNews> news;
    QStringList updateTexts;

private:
    void arm()
    {
        // Waits up to 120 seconds for the next modal window and answers it with answer().
        watcher = whenModalShown([this](QWidget* window) { answer(window); }, 120000);
    }

    void answer(QWidget* window)
    {
        // Re-arms before pressing anything, so that the window opened after this one, such as the
        // update window after the last news window, is answered too.
        arm();
        if (auto* newsWindow = qobject_cast<TNewsDlg*>(window)) {
            auto* link = component<QLabel>(newsWindow, "UrlLabel");
            // The link text is recorded even when the label is hidden. That is why, in
            // newsFileComesOverFtp, the second message shows the first one's URL with linkShown
            // false.
            news.append({component<QGroupBox>(newsWindow, "NewsGroupBox")->title(),
                         component<QPlainTextEdit>(newsWindow, "TextMemo")->toPlainText(), link->text(),
                         !link->isHidden() && !component<QLabel>(newsWindow, "UrlTitleLabel")->isHidden()});
            press(newsWindow, "OKBtn");
        } else if (auto* updateWindow = qobject_cast<TUpdateDlg*>(window)) {
            updateTexts.append(component<QPlainTextEdit>(updateWindow, "TextMemo")->toPlainText());
            // An answer of 1 presses OK. Any other value presses Cancel.
            press(updateWindow, updateAnswer == 1 ? "OKBtn" : "CancelBtn");
        } else {
            // Any other modal window is left unanswered and only logged as a warning.
            qWarning("unexpected window %s", qPrintable(window->objectName()));
        }
    }

    int updateAnswer;
    QPointer<QTimer> watcher;
};

// An installer that notes the folder it was started in.
const QByteArray installerScript = "#!/bin/sh\npwd > installed.txt\n";

} // namespace

// The test slots fall into four sections: reading the news file, fetching it, offering and
// installing a newer version, and the windows themselves. Data-driven slots take their rows from
// the matching _data slot.
class TestNews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This fixture lives for the whole run, so the run log stays readable while the per-test
        // fixtures come and go.
        logFixture = fixtureOfTheRunLog();
        // Silent servers are given up within a second, and a news file may not pass 64 KB.
        UpdateTransferLimits& limits = updateTransferLimits();
        // A limit of 1000 ms on silence is what the box texts report as 1 second, and the third
        // field caps the news file at 65536 bytes. The oversized rows exceed that cap with a
        // 70000-character remark.
        limits.newsOverFtp = {1000, 5000, 65536};
        limits.newsOverHttp = {1000, 5000, 65536};
        // The installer gets the same silence limit as the news file, which the silent and
        // crawling web-server rows of failedInstallerDownloadIsReported depend on.
        limits.installer = {1000, 5000, 0};
    }

    void init()
    {
        // The fixture is made before the form, and cleanup() destroys them in the reverse order.
        fixture = std::make_unique<TestFixture>();
        form = std::make_unique<TMainForm>();
        dataFolder = fixture->path(QStringLiteral("data"));
        // The file name follows the major version of the running program, so for major 3 the name
        // is news_03.xml.
        newsName = newsFileName(ProgramVersion::fromText(form->getVersionString()).major);
        localNews = dataFolder + u'/' + newsName;
        // A loopback port that nothing listens on, which yields "Couldn't connect to server".
        downAddress = QStringLiteral("127.0.0.1:%1").arg(unusedPort());
        // Both servers point at the dead port by default, so a test only reaches the servers it
        // configures itself.
        configure(downAddress, downAddress);
        // Marks where this test's part of the shared run log begins.
        logStart = logText().size();
    }

    void cleanup()
    {
        // The form goes first, before the fixture it may still rely on.
        form.reset();
        fixture.reset();
    }

    // --- the file name and the reading of the file

    void newsFileNameHasAtLeastTwoDigits_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("name");
        // The major version is zero-padded to two digits. Wider numbers, such as 100, are kept
        // whole.
        QTest::newRow("0") << 0 << "news_00.xml";
        QTest::newRow("3") << 3 << "news_03.xml";
        QTest::newRow("12") << 12 << "news_12.xml";
        QTest::newRow("100") << 100 << "news_100.xml";
    }
    void newsFileNameHasAtLeastTwoDigits()
    {
        QFETCH(int, major);
        QFETCH(QString, name);
        QCOMPARE(newsFileName(major), name);
    }

    void onlyNewerVersionsAreOffered_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("offered");
        // The running version is 3.1.4. Major, minor and release are compared in that order, so
        // 3.1.5 is newer and 3.1.4 is equal.
        QTest::newRow("next release") << "3.1.5" << true;
        QTest::newRow("same version") << "3.1.4" << false;
        // The minor version decides first: 0 < 1 makes 3.0.9 older even though its release 9 is
        // above 4.
        QTest::newRow("older minor, newer release") << "3.0.9" << false;
        QTest::newRow("next major") << "4.0.0" << true;
        QTest::newRow("older major, newer minor") << "2.9.99" << false;
        // The missing release counts as 0, and 3.2.0 is newer than 3.1.4.
        QTest::newRow("two parts count as release 0") << "3.2" << true;
        QTest::newRow("fourth part ignored (equal)") << "3.1.4.9" << false;
        QTest::newRow("fourth part ignored (newer)") << "3.1.5.0" << true;
        // The empty part makes this 3.0.5, which is older than 3.1.4.
        QTest::newRow("empty part counts as 0") << "3..5" << false;
        // The non-numeric part makes this 0.9.9.
        QTest::newRow("no number counts as 0") << "x.9.9" << false;
    }
    void onlyNewerVersionsAreOffered()
    {
        QFETCH(QString, id);
        QFETCH(bool, offered);
        const QString file = fixture->writeFile(
            QStringLiteral("news.xml"),
            newsXml(QStringLiteral("<updates>") + updateEntry(id, QStringLiteral("what is new"), QStringLiteral("L"))
                    + QStringLiteral("</updates>")));
        // The running version is passed in explicitly, so these rows do not depend on the version
        // of the program itself.
        const NewsFile news = readNewsFile(file, ProgramVersion::fromText(QStringLiteral("3.1.4")));
        QCOMPARE(news.error, QString());
        // When nothing is offered, both update fields stay null.
        QCOMPARE(news.updateText, offered ? QStringLiteral("what is new") : QString());
        QCOMPARE(news.updateLink, offered ? QStringLiteral("L") : QString());
    }

    void laterNewerVersionsWinForThePartsTheyCarry()
    {
        const QString file = fixture->writeFile(
            QStringLiteral("news.xml"),
            newsXml(QStringLiteral("<updates>") + updateEntry("3.2.0", "first text", "first link")
                    + updateEntry("3.3.0", "second text") + updateEntry("3.0.0", "old text", "old link")
                    + QStringLiteral("</updates>")));
        // 3.2.0 and 3.3.0 are both newer than 3.1.4. The later entry replaces the text but carries
        // no link, so the link of 3.2.0 stays, and the older 3.0.0 changes nothing.
        const NewsFile news = readNewsFile(file, ProgramVersion::fromText(QStringLiteral("3.1.4")));
        QCOMPARE(news.updateText, QStringLiteral("second text"));
        QCOMPARE(news.updateLink, QStringLiteral("first link"));
    }

    void newsWithTextAreKeptGroupByGroup()
    {
        const QString file = fixture->writeFile(
            QStringLiteral("news.xml"),
            newsXml(QStringLiteral(
                "<remark>ignored</remark>"
                "<messages>"
                "<group id=\"1\">"
                "<news id=\"a\" date=\"01.03.2025\"><text>first</text><link>http://x/1</link><other/></news>"
                "<news id=\"b\" date=\"02.03.2025\"><text></text><link>http://x/2</link></news>"
                "<news id=\"c\" date=\"03.03.2025\"/>"
                "<news id=\"d\" date=\"04.03.2025\"><text>old</text><text>second</text></news>"
                "</group>"
                "<group/>"
                "<group id=\"3\"><news id=\"e\" date=\"05.03.2025\"><text>third</text></news></group>"
                "</messages>")));
        // Unknown elements such as remark and other are skipped. News b has an empty text and c
        // has no children, so both are dropped, and d keeps the last of its two texts. Each
        // message's title is its date attribute. The childless <group/> passes without an id here,
        // while "group without id" in invalidFileStopsTheReading fails on a group that holds a
        // news element.
        const NewsFile news = readNewsFile(file, ProgramVersion());
        QCOMPARE(news.error, QString());
        QCOMPARE(describe(news.groups),
                 QStringLiteral("[01.03.2025|first|http://x/1, 04.03.2025|second|] [05.03.2025|third|]"));
        QCOMPARE(news.updateText, QString());
    }

    void invalidFileStopsTheReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("groupsBefore");
        // groupsBefore is what was kept before reading stopped. For example, "[]" means the group
        // had been opened when its first news element failed.
        QTest::newRow("empty file") << QByteArray() << "No document element found at offset 0" << "";
        QTest::newRow("not closed") << newsXml("<messages>").chopped(3) << "at offset" << "";
        QTest::newRow("update without id")
            << newsXml("<updates><update><text>t</text></update></updates>")
            << "Attribute \"id\" missing in element \"update\"" << "";
        // A newer update read before the error is still discarded: this test expects the update
        // fields to be null for every row.
        QTest::newRow("update without id after a newer version")
            << newsXml("<updates>" + updateEntry("9.0.0", "newer", "L") + "<update><text>t</text></update></updates>")
            << "Attribute \"id\" missing in element \"update\"" << "";
        QTest::newRow("group without id")
            << newsXml("<messages><group><news id=\"1\" date=\"d\"><text>t</text></news></group></messages>")
            << "Attribute \"id\" missing in element \"group\"" << "";
        QTest::newRow("news without id, even without children")
            << newsXml("<messages><group id=\"g\"><news date=\"d\"/></group></messages>")
            << "Attribute \"id\" missing in element \"news\"" << "[]";
        // The second group is listed with the news that came before the bad one, so the messages
        // read up to the error are kept.
        QTest::newRow("news without date after a good group")
            << newsXml("<messages><group id=\"1\"><news id=\"1\" date=\"d1\"><text>shown</text></news></group>"
                       "<group id=\"2\"><news id=\"2\" date=\"d2\"><text>shown too</text></news>"
                       "<news id=\"3\"><text>never</text></news></group></messages>")
            << "Attribute \"date\" missing in element \"news\"" << "[d1|shown|] [d2|shown too|]";
    }
    void invalidFileStopsTheReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(QString, groupsBefore);
        const QString file = fixture->writeFile(QStringLiteral("news.xml"), content);
        const NewsFile news = readNewsFile(file, ProgramVersion());
        // Matched with contains because the parser's messages go on with position details after
        // the expected part.
        QVERIFY2(news.error.contains(error), qPrintable(news.error));
        QCOMPARE(describe(news.groups), groupsBefore);
        QCOMPARE(news.updateText, QString());
        QCOMPARE(news.updateLink, QString());
    }

    void textsAreReadInTheirEncoding_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // The same body is checked as UTF-8, UTF-8 after a byte-order mark, single-byte text
        // without and with an encoding declaration, and text using Windows code-page characters.
        // Each must read to the expected QString.
        const QByteArray body = "<n><messages><group id=\"1\"><news id=\"1\" date=\"d\"><text>Novit\xC3\xA0</text>"
                                "</news></group></messages></n>";
        QByteArray latin1 = body;
        latin1.replace("\xC3\xA0", "\xE0");
        QByteArray windows1252 = body;
        windows1252.replace("Novit\xC3\xA0", "5 \x80 l\x92" "anno \x93tutto\x94");
        const QString novelty = QStringLiteral("Novit\u00e0");
        QTest::newRow("UTF-8") << body << novelty;
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + body << novelty;
        QTest::newRow("8-bit without declaration") << latin1 << novelty;
        QTest::newRow("8-bit declared") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + latin1
                                        << novelty;
        QTest::newRow("Windows code page: euro and quotes") << windows1252
                                                            << QStringLiteral("5 \u20ac l\u2019anno \u201ctutto\u201d");
    }
    void textsAreReadInTheirEncoding()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        // The news element's date attribute is d and it has no link, so the expected form is
        // [d|text|].
        const NewsFile news = readNewsFile(fixture->writeFile(QStringLiteral("news.xml"), content), ProgramVersion());
        QCOMPARE(news.error, QString());
        QCOMPARE(describe(news.groups), QStringLiteral("[d|%1|]").arg(text));
    }

    // --- fetching the file

    void newsFileComesOverFtp()
    {
        const QByteArray served = newsXml(QStringLiteral(
            "<messages><group id=\"1\">"
            "<news id=\"1\" date=\"01.03.2025\"><text>with link</text><link>http://zelto.example/n</link></news>"
            "<news id=\"2\" date=\"02.03.2025\"><text>without link</text></news>"
            "</group><group id=\"2\"><news id=\"3\" date=\"03.03.2025\"><text>next group</text></news></group>"
            "</messages>"));
        fixture->writeFile(QStringLiteral("ftp/download/") + newsName, served);
        fixture->writeFile(QStringLiteral("http/agenti/download/") + newsName, served);
        FtpServer ftp(fixture->path(QStringLiteral("ftp")), updateUser, updatePassword);
        HttpServer http(fixture->path(QStringLiteral("http")), {updateAccount});
        configure(ftp.address(), http.address());
        WindowRecorder windows;

        QCOMPARE(form->updateArticleFile(), 0);

        QCOMPARE(contentOf(localNews), served);
        // Within the first group the second message has no link, and the URL label keeps the
        // previous text while hidden. The message of the next group has an empty link.
        QCOMPARE(describe(windows.news),
                 describe(QList<ShownNews>{{"01.03.2025", "with link", "http://zelto.example/n", true},
                           {"02.03.2025", "without link", "http://zelto.example/n", false},
                           {"03.03.2025", "next group", "", false}}));
        QCOMPARE(http.requests(), QStringList());
        QCOMPARE(fixture->boxes.texts(), QStringList());
        // A successful fetch stores today's date in the registry and shows it in the first status
        // panel as dd.MM.yyyy.
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), todayInRegistry());
        QCOMPARE(form->statusPanelText(0),
                 QStringLiteral("Ultimo aggiornamento: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        // The whole log sequence is pinned line by line, including that showNewsUpdate runs nested
        // inside updateArticleFile.
        QCOMPARE(logLines({updateOperation, showOperation}),
                 QStringList({"INFO      Main::updateArticleFile() start",
                              "INFO      Main::updateArticleFile() Trying to get newsfile over ftp",
                              "INFO      Main::updateArticleFile() Connected with ftp server",
                              "ERROR     Main::updateArticleFile() Trying to get newsfile",
                              "INFO      Main::showNewsUpdate() start", "INFO      Main::showNewsUpdate() end",
                              "INFO      Main::updateArticleFile() end"}));
    }

    void failedFtpFallsBackToHttp_data()
    {
        QTest::addColumn<bool>("ftpUp");
        QTest::addColumn<QString>("ftpFolder");
        QTest::addColumn<bool>("ftpHasFile");
        QTest::addColumn<QString>("ftpError");
        // The three rows fail at connecting, at changing to the configured folder and at fetching
        // the file, each leaving its own text in the FTP error line.
        QTest::newRow("ftp server down") << false << "download" << true << "Couldn't connect to server";
        QTest::newRow("ftp folder missing") << true << "elsewhere" << true << "change to the given directory";
        QTest::newRow("ftp file missing") << true << "download" << false << "The file does not exist";
    }
    void failedFtpFallsBackToHttp()
    {
        QFETCH(bool, ftpUp);
        QFETCH(QString, ftpFolder);
        QFETCH(bool, ftpHasFile);
        QFETCH(QString, ftpError);
        const QByteArray served = newsXml(
            QStringLiteral("<messages><group id=\"1\"><news id=\"1\" date=\"d\"><text>over http</text></news>"
                           "</group></messages>"));
        // An empty placeholder keeps the download folder present, so the "file missing" row fails
        // on the file and not on the folder.
        fixture->writeFile(QStringLiteral("ftp/download/keep"), QByteArray());
        if (ftpHasFile)
            fixture->writeFile(QStringLiteral("ftp/download/") + newsName, served);
        fixture->writeFile(QStringLiteral("http/agenti/download/") + newsName, served);
        FtpServer ftp(fixture->path(QStringLiteral("ftp")), updateUser, updatePassword);
        HttpServer http(fixture->path(QStringLiteral("http")), {updateAccount});
        // The "ftp server down" row points FTP at the dead port, and every row sets the FTP folder
        // explicitly.
        configure(ftpUp ? ftp.address() : downAddress, http.address(), {{"UpdateServerDirectoryFtp", ftpFolder}});
        WindowRecorder windows;

        QCOMPARE(form->updateArticleFile(), 0);

        // Exactly one HTTP request is made, with the update account, and the server answers it
        // with 200.
        QCOMPARE(http.requests(), QStringList{updateAccount + QStringLiteral(" /agenti/download/") + newsName + " 200"});
        QCOMPARE(contentOf(localNews), served);
        QCOMPARE(windows.news.size(), 1);
        QCOMPARE(windows.news.first().text, QStringLiteral("over http"));
        QCOMPARE(fixture->boxes.texts(), QStringList());
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), todayInRegistry());
        const QStringList lines = logLines({updateOperation});
        const qsizetype failure = lines.indexOf(QRegularExpression(
            QStringLiteral("^ERROR     Main::updateArticleFile\\(\\) Error on ftp connection:.*")
            + QRegularExpression::escape(ftpError) + QStringLiteral(".*")));
        // The index must be above 0 because the start line always comes first.
        QVERIFY2(failure > 0, qPrintable(lines.join(u'\n')));
        // The fallback to HTTP must be logged right after the FTP failure.
        QCOMPARE(lines.value(failure + 1), QStringLiteral("INFO      Main::updateArticleFile() Trying to get newsfile over http"));
        // The password must not appear in any of the logged lines, including the error texts of
        // the failed connection.
        QVERIFY(!lines.join(u'\n').contains(updatePassword));
    }

    void bothServersFailingKeepsTheNewsFile_data()
    {
        QTest::addColumn<bool>("httpUp");
        QTest::addColumn<QString>("httpError");
        QTest::newRow("web server down") << false << "Couldn't connect to server";
        QTest::newRow("web server refuses the user") << true << "HTTP/1.0 401 Unauthorized";
    }
    void bothServersFailingKeepsTheNewsFile()
    {
        QFETCH(bool, httpUp);
        QFETCH(QString, httpError);
        const QByteArray previous = newsXml(
            QStringLiteral("<messages><group id=\"1\"><news id=\"1\" date=\"d\"><text>old news</text></news>"
                           "</group></messages>"));
        fixture->writeFile(QStringLiteral("data/") + newsName, previous);
        fixture->writeFile(QStringLiteral("http/agenti/download/") + newsName, newsXml(QString()));
        // This server accepts only another account, so the "refuses the user" row gets 401
        // Unauthorized.
        HttpServer http(fixture->path(QStringLiteral("http")), {QStringLiteral("somebody:else")});
        // LastUpdate is preset, so the test can show that a failed fetch leaves it untouched.
        configure(downAddress, httpUp ? http.address() : downAddress, {{"LastUpdate", "24.05.17"}});
        WindowRecorder windows;

        QCOMPARE(form->updateArticleFile(), 0);

        QCOMPARE(contentOf(localNews), previous);
        // Hidden files are listed too, so a leftover partial download in the data folder would
        // show up here.
        QCOMPARE(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), QStringList{newsName});
        QCOMPARE(windows.news.size(), 0);
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, QList<int>{MsgOk});
        QVERIFY2(box.text.startsWith(QStringLiteral("Errore durante l'aggiornamento. \n")), qPrintable(box.text));
        QVERIFY2(box.text.contains(httpError), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nIl file dei news non e' stato aggiornato. \nRiprovi piu tardi.")));
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), QStringLiteral("24.05.17"));
        // The stored yy.MM.dd text is read back as the form's last update date.
        QCOMPARE(form->getLastUpdate().date(), QDate(2024, 5, 17));
        const QStringList lines = logLines({updateOperation, showOperation});
        // Exactly one error line is logged for each server, and the HTTP line carries the server's
        // own error text.
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^ERROR     Main::updateArticleFile\\(\\) Error on ftp connection:"))).size() == 1);
        QCOMPARE(lines.filter(QStringLiteral("ERROR     Main::updateArticleFile() Error on http connection: ")).size(), 1);
        QVERIFY(lines.filter(QStringLiteral("Error on http connection: ")).first().contains(httpError));
        // With no file fetched, showNewsUpdate never runs and no news window appears.
        QCOMPARE(lines.filter(showOperation).size(), 0);
        QCOMPARE(lines.last(), QStringLiteral("INFO      Main::updateArticleFile() end"));
    }

    // A whole document is taken, also when its content then proves wrong.
    void takenFileWithAMissingAttributeIsReportedAndStillCountsAsUpdate()
    {
        // This group has a news child and no id, which the reader rejects. The FTP download itself
        // is whole, though, so it still counts as an update.
        fixture->writeFile(QStringLiteral("ftp/download/") + newsName,
                           newsXml(QStringLiteral("<messages><group><news id=\"1\" date=\"d\"/></group></messages>")));
        FtpServer ftp(fixture->path(QStringLiteral("ftp")), updateUser, updatePassword);
        configure(ftp.address(), downAddress);
        WindowRecorder windows;

        QCOMPARE(form->updateArticleFile(), 0);

        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.text, QStringLiteral("Il formato del file non e' valido.Attribute \"id\" missing in element \"group\""));
        const QStringList lines = logLines({showOperation});
        // The line at index 1 is the one right after the start line of showNewsUpdate.
        QVERIFY(lines.value(1).startsWith(QStringLiteral("ERROR     Main::showNewsUpdate() File format not valid: ")));
        QCOMPARE(lines.last(), QStringLiteral("INFO      Main::showNewsUpdate() end"));
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), todayInRegistry());
    }

    // A download that is not known to be a whole news file never replaces the one of the last fetch,
    // and the date of the last update stays.
    void unusableDownloadKeepsTheNewsFile_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason");
        const QByteArray whole = newsXml(
            QStringLiteral("<messages><group id=\"1\"><news id=\"1\" date=\"d\"><text>new news</text></news>"
                           "</group></messages>"));
        // 70000 characters of remark put the file past the 65536-byte limit set in initTestCase.
        const QByteArray huge = newsXml(QStringLiteral("<remark>%1</remark>").arg(QString(70000, u'x')));
        const QString noLength =
            QStringLiteral("Il server non ha indicato la lunghezza del file: non si puo' sapere se e' arrivato intero.");
        const QString silence = QStringLiteral("Il server non ha inviato dati per 1 secondi.");
        // The mode is written beside the served file as a .mode file that HttpServer reads. Each
        // row names its misbehaviour, and the reason is the expected error text.
        QTest::newRow("http: cut, no length announced") << "http" << whole << "nolength-cut" << noLength;
        QTest::newRow("http: cut, length announced") << "http" << whole << "truncate" << "transfer closed with";
        QTest::newRow("http: empty file") << "http" << QByteArray() << "" << "Il server ha inviato un file vuoto.";
        QTest::newRow("http: not a whole document")
            << "http" << whole.left(whole.size() / 2) << "" << "Il formato del file non e' valido.";
        QTest::newRow("http: larger than a news file can be")
            << "http" << huge << "" << "Il file supera la dimensione massima di 65536 byte.";
        QTest::newRow("http: server stalls") << "http" << whole << "stall" << silence;
        QTest::newRow("http: part of the file") << "http" << whole << "partial" << "HTTP/1.0 206 Partial Content";
        QTest::newRow("http: redirect without a location") << "http" << whole << "redirect" << "HTTP/1.0 302 Found";
        QTest::newRow("ftp: empty file") << "ftp" << QByteArray() << "" << "Il server ha inviato un file vuoto.";
        QTest::newRow("ftp: not a whole document")
            << "ftp" << whole.left(whole.size() / 2) << "" << "Il formato del file non e' valido.";
        QTest::newRow("ftp: larger than a news file can be")
            << "ftp" << huge << "" << "Il file supera la dimensione massima di 65536 byte.";
        // ftp-silent puts a SilentServer where the FTP server would be, which fails on the
        // one-second silence limit.
        QTest::newRow("ftp: server silent") << "ftp-silent" << whole << "" << silence;
    }
    void unusableDownloadKeepsTheNewsFile()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, served);
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        const QByteArray previous = newsXml(
            QStringLiteral("<messages><group id=\"1\"><news id=\"1\" date=\"d\"><text>old news</text></news>"
                           "</group></messages>"));
        fixture->writeFile(QStringLiteral("data/") + newsName, previous);
        fixture->writeFile(QStringLiteral("ftp/download/") + newsName, served);
        fixture->writeFile(QStringLiteral("http/agenti/download/") + newsName, served);
        // Rows without a mode get no .mode file, so the server serves the file normally.
        if (!mode.isEmpty())
            fixture->writeFile(QStringLiteral("http/agenti/download/") + newsName + QStringLiteral(".mode"), mode.toUtf8());
        FtpServer ftp(fixture->path(QStringLiteral("ftp")), updateUser, updatePassword);
        HttpServer http(fixture->path(QStringLiteral("http")), {updateAccount});
        SilentServer silent;
        const bool overHttp = server == u"http";
        // HTTP rows point FTP at the dead port, and FTP rows point HTTP at the dead port. In FTP
        // rows the box therefore ends with the HTTP connection failure, which is why their reason
        // is checked only in the FTP log line.
        configure(overHttp ? downAddress : server == u"ftp" ? ftp.address() : silent.address(),
                  overHttp ? http.address() : downAddress, {{"LastUpdate", "24.05.17"}});
        WindowRecorder windows;

        QCOMPARE(form->updateArticleFile(), 0);

        QCOMPARE(contentOf(localNews), previous);
        QCOMPARE(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), QStringList{newsName});
        QCOMPARE(windows.news.size(), 0);
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), QStringLiteral("24.05.17"));
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const QString box = fixture->boxes.boxes.first().text;
        QVERIFY2(box.startsWith(QStringLiteral("Errore durante l'aggiornamento. \n")), qPrintable(box));
        const QStringList lines = logLines({updateOperation});
        if (overHttp) {
            QVERIFY2(box.contains(reason), qPrintable(box));
            QCOMPARE(lines.filter(QStringLiteral("Error on http connection: ") + reason).size(), 1);
        } else {
            QCOMPARE(lines.filter(QStringLiteral("Error on ftp connection:") + reason).size(), 1);
        }
    }

    // While servers keep silent the windows are painted, and each is given up within its limit.
    void silentServersAreGivenUpWhileTheWindowsPaint()
    {
        SilentServer ftp;
        SilentServer http;
        configure(ftp.address(), http.address());
        // Counts timer ticks to prove that the event loop keeps running during the network waits.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();

        QCOMPARE(form->updateArticleFile(), 0);

        // Both servers are silent and each is given up after about one second, so the whole call
        // stays well under ten seconds.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // At 50 ms per tick, 20 ticks means at least one second of event processing took place
        // during the call.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(fixture->boxes.texts(),
                 QStringList{QStringLiteral("Errore durante l'aggiornamento. \nIl server non ha inviato dati per 1 "
                                            "secondi.\nIl file dei news non e' stato aggiornato. \nRiprovi piu tardi.")});
    }

    // --- offering and installing a newer version

    void updateIsOfferedForNewerVersionsOnly_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("offered");
        // The step is turned into a version by versionBeside(): newer, equal to or older than the
        // running one.
        QTest::newRow("newer release") << 1 << true;
        QTest::newRow("same version") << 0 << false;
        QTest::newRow("older version") << -1 << false;
    }
    void updateIsOfferedForNewerVersionsOnly()
    {
        QFETCH(int, step);
        QFETCH(bool, offered);
        HttpServer http(fixture->path(QStringLiteral("http")), {presetAccount});
        // The link points at a live server, so a download would show up in its request list. The
        // answer of 2 below declines the offer, so none must appear.
        writeNews(versionBeside(step), QStringLiteral("http://%1/setup.sh").arg(http.address()));
        WindowRecorder windows(2);

        // showNewsUpdate reads the local file only: no servers are configured here.
        QCOMPARE(NewsUpdate(*form, *form).showNewsUpdate(), 0);

        QCOMPARE(windows.updateTexts, offered ? QStringList{QStringLiteral("Version notes")} : QStringList());
        QCOMPARE(http.requests(), QStringList());
        QCOMPARE(fixture->boxes.texts(), QStringList());
    }

    void errorInTheFileOffersNoUpdate()
    {
        // The update entry itself is valid, but the second group has a news child and no id. The
        // error makes the reader drop the offer, and the error box is the only thing shown.
        fixture->writeFile(QStringLiteral("data/") + newsName,
                           newsXml(QStringLiteral("<updates>") + updateEntry(versionBeside(1), "notes", "http://x/s")
                                   + QStringLiteral("</updates><messages><group/><group><news/></group></messages>")));
        WindowRecorder windows(1);
        QCOMPARE(NewsUpdate(*form, *form).showNewsUpdate(), 0);
        QCOMPARE(windows.updateTexts, QStringList());
        QCOMPARE(fixture->boxes.texts(),
                 QStringList{QStringLiteral("Il formato del file non e' valido.Attribute \"id\" missing in element \"group\"")});
    }

    void acceptedUpdateIsDownloadedAndStarted_data()
    {
        QTest::addColumn<bool>("newsOverHttp");
        QTest::addColumn<bool>("installerElsewhere");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("cookie");
        const QString newsCookie = QStringLiteral("served=") + newsFileName(ProgramVersion::fromText(
                                                                  TMainForm().getVersionString()).major);
        // Row one reads the news file from disk, so the preset account is used and no cookie is
        // sent. Row two fetches it over HTTP, so the update account and its cookie follow. Row
        // three puts the installer on a second server, which gets no account but still the cookie.
        QTest::newRow("news file already here: preset account") << false << false << presetAccount << "";
        QTest::newRow("news file fetched over http: update account, its cookie")
            << true << false << updateAccount << newsCookie;
        QTest::newRow("installer on another server: no account") << true << true << "" << newsCookie;
    }
    void acceptedUpdateIsDownloadedAndStarted()
    {
        QFETCH(bool, newsOverHttp);
        QFETCH(bool, installerElsewhere);
        QFETCH(QString, account);
        QFETCH(QString, cookie);
        fixture->writeFile(QStringLiteral("http/agenti/download/setup.sh"), installerScript);
        HttpServer http(fixture->path(QStringLiteral("http")), {presetAccount, updateAccount});
        // A second server on another loopback port, serving the same folder. Its accepted accounts
        // include an empty entry, and row three expects its request to carry no account.
        HttpServer elsewhere(fixture->path(QStringLiteral("http")), {presetAccount, updateAccount, QString()});
        HttpServer& installerServer = installerElsewhere ? elsewhere : http;
        configure(downAddress, http.address(), {{"LastUpdate", "24.05.17"}});
        const QString link = QStringLiteral("http://%1/agenti/download/setup.sh").arg(installerServer.address());
        if (newsOverHttp)
            fixture->writeFile(QStringLiteral("http/agenti/download/") + newsName, newsContent(versionBeside(1), link));
        else
            writeNews(versionBeside(1), link);
        WindowRecorder windows(1);

        // -1 tells the caller that the program should end, because the installer has been started.
        QCOMPARE(newsOverHttp ? form->updateArticleFile() : NewsUpdate(*form, *form).showNewsUpdate(), -1);
        // The request to end the program must already be waiting in the event loop.
        QVERIFY(programEnds());

        QCOMPARE(windows.updateTexts, QStringList{QStringLiteral("Version notes")});
        QCOMPARE(installerServer.requests().last(), account + QStringLiteral(" /agenti/download/setup.sh 200"));
        // Cookies are matched by host and not by port, so the second loopback server receives the
        // cookie of the first.
        QCOMPARE(installerServer.cookies().last(), QStringLiteral("/agenti/download/setup.sh ") + cookie);
        QCOMPARE(contentOf(dataFolder + QStringLiteral("/setup.sh")), installerScript);
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Information);
        QVERIFY(fixture->boxes.boxes.first().text.startsWith(
            QStringLiteral("La nuova versione del programma e' stata caricata con successo. \n")));
        const QString marker = dataFolder + QStringLiteral("/installed.txt");
        // The installer runs on its own, so the test waits up to ten seconds for its marker. The
        // marker must hold the canonical data folder, which proves the installer was started
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(marker).trimmed() == QDir(dataFolder).canonicalPath().toUtf8(), 10000);
        // The program ends at once: the date of this update is not recorded.
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), QStringLiteral("24.05.17"));
        // A successful download logs only its start and end lines.
        QCOMPARE(logLines({downloadOperation}),
                 QStringList({"INFO      Main::DownloadSetup() start", "INFO      Main::DownloadSetup() end"}));
        // Because the program ends at once, showNewsUpdate returns before logging its end line.
        QVERIFY(!logLines({showOperation}).contains(QStringLiteral("INFO      Main::showNewsUpdate() end")));
    }

    // The installer is named by the last part of the link's path alone, and never takes the news
    // file's place.
    void installerIsNamedByTheLinkPath_data()
    {
        QTest::addColumn<QString>("linkPath");
        QTest::addColumn<bool>("taken");
        const QString news = newsFileName(ProgramVersion::fromText(TMainForm().getVersionString()).major);
        // Query and fragment are ignored, so both links still name setup.sh, even though they
        // mention the news file.
        QTest::newRow("query naming the news file") << "setup.sh?x=/" + news << true;
        QTest::newRow("fragment naming the news file") << "setup.sh#/" + news << true;
        // A link naming the news file itself is refused, because the download would replace the
        // local news file.
        QTest::newRow("the news file itself") << news << false;
        QTest::newRow("no file name") << "" << false;
        // An encoded parent-folder name is refused, like an empty path.
        QTest::newRow("parent folder") << "%2e%2e" << false;
    }
    void installerIsNamedByTheLinkPath()
    {
        QFETCH(QString, linkPath);
        QFETCH(bool, taken);
        fixture->writeFile(QStringLiteral("http/setup.sh"), installerScript);
        fixture->writeFile(QStringLiteral("http/") + newsName, installerScript);
        HttpServer http(fixture->path(QStringLiteral("http")), {presetAccount});
        configure(downAddress, http.address());
        const QString link = QStringLiteral("http://%1/").arg(http.address()) + linkPath;
        writeNews(versionBeside(1), link);
        const QByteArray news = contentOf(localNews);
        WindowRecorder windows(1);

        QCOMPARE(NewsUpdate(*form, *form).showNewsUpdate(), taken ? -1 : 0);

        QCOMPARE(contentOf(localNews), news);
        if (taken) {
            QVERIFY(programEnds());
            QCOMPARE(contentOf(dataFolder + QStringLiteral("/setup.sh")), installerScript);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder + QStringLiteral("/installed.txt")), 10000);
        } else {
            // A refused link makes no request at all and reports the link in the box.
            QCOMPARE(http.requests(), QStringList());
            QCOMPARE(fixture->boxes.texts(),
                     QStringList{QStringLiteral("Errore durante il download della nuova versione. \nIl link non indica "
                                                "un file da scaricare: ")
                                 + link + QStringLiteral("\nIl programma non e' stato attualizzato.")});
        }
        // Nothing named setup.sh may appear in the folder above the data folder, which rules out
        // the encoded parent path having been followed.
        QCOMPARE(QFileInfo(dataFolder).dir().entryList({QStringLiteral("setup.sh")}, QDir::Files), QStringList());
    }

    void failedInstallerDownloadIsReported_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("installer");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("error");
        // A null QByteArray is not written, so the server answers 404. The "empty installer" row
        // uses a non-null empty array, which is written as an empty file.
        QTest::newRow("installer missing") << "up" << QByteArray() << "" << "HTTP/1.0 404 Not Found";
        QTest::newRow("web server down") << "down" << installerScript << "" << "Couldn't connect to server";
        QTest::newRow("web server silent") << "silent" << installerScript << ""
                                           << "Il server non ha inviato dati per 1 secondi.";
        QTest::newRow("wrong credentials") << "refusing" << installerScript << "" << "HTTP/1.0 401 Unauthorized";
        QTest::newRow("cut, no length announced")
            << "up" << installerScript << "nolength-cut"
            << "Il server non ha indicato la lunghezza del file: non si puo' sapere se e' arrivato intero.";
        QTest::newRow("cut, length announced") << "up" << installerScript << "truncate" << "transfer closed with";
        QTest::newRow("empty installer") << "up" << QByteArray("") << "" << "Il server ha inviato un file vuoto.";
        QTest::newRow("part of the installer") << "up" << installerScript << "partial"
                                               << "HTTP/1.0 206 Partial Content";
        QTest::newRow("redirect without a location") << "up" << installerScript << "redirect" << "HTTP/1.0 302 Found";
        // trickle sends too slowly, and the transfer is given up for staying below 300 bytes per
        // second for one second.
        QTest::newRow("web server crawling") << "up" << installerScript << "trickle"
                                             << "Il server ha inviato meno di 300 byte al secondo per 1 secondi.";
    }
    void failedInstallerDownloadIsReported()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, installer);
        QFETCH(QString, mode);
        QFETCH(QString, error);
        if (!installer.isNull())
            fixture->writeFile(QStringLiteral("http/agenti/download/setup.sh"), installer);
        if (!mode.isEmpty())
            fixture->writeFile(QStringLiteral("http/agenti/download/setup.sh.mode"), mode.toUtf8());
        HttpServer http(fixture->path(QStringLiteral("http")),
                        {server == u"refusing" ? QStringLiteral("somebody:else") : presetAccount});
        SilentServer silent;
        // The news link and the HTTP setting both use this host: the dead port, a silent server or
        // the live server.
        const QString host = server == u"down" ? downAddress : server == u"silent" ? silent.address() : http.address();
        const QString link = QStringLiteral("http://%1/agenti/download/setup.sh").arg(host);
        fixture->writeFile(QStringLiteral("ftp/download/") + newsName, newsContent(versionBeside(1), link));
        fixture->writeFile(QStringLiteral("data/setup.sh"), "an older installer");
        FtpServer ftp(fixture->path(QStringLiteral("ftp")), updateUser, updatePassword);
        configure(ftp.address(), host);
        // Records the URLs handed to the desktop, and none may be opened when the download fails.
        DesktopRecorder desktop;
        WindowRecorder windows(1);

        // The download failed, so the program goes on and the call returns 0.
        QCOMPARE(form->updateArticleFile(), 0);

        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QCOMPARE(box.icon, MsgIcon::Error);
        QVERIFY2(box.text.startsWith(QStringLiteral("Errore durante il download della nuova versione. \n")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(error), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nIl programma non e' stato attualizzato.")));
        QVERIFY(!QFile::exists(dataFolder + QStringLiteral("/setup.sh")));
        QCOMPARE(desktop.urls, QList<QUrl>());
        QVERIFY(!QFile::exists(dataFolder + QStringLiteral("/installed.txt")));
        const QStringList lines = logLines({downloadOperation});
        // Only the start line and one error line are logged for the download.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().startsWith(
            QStringLiteral("ERROR     Main::DownloadSetup() Exception in download of new setup.exe: ")));
        QVERIFY2(lines.last().contains(error), qPrintable(lines.last()));
        // The news file was fetched before the installer failed, so the update date is still
        // recorded.
        QCOMPARE(registryValue(QStringLiteral("LastUpdate")), todayInRegistry());
    }

    void installerThatCannotStartIsReported()
    {
        fixture->writeFile(QStringLiteral("http/setup.pkg"), "a package, not a program");
        HttpServer http(fixture->path(QStringLiteral("http")), {presetAccount});
        configure(downAddress, http.address());
        writeNews(versionBeside(1), QStringLiteral("http://%1/setup.pkg").arg(http.address()));
        DesktopRecorder desktop;
        // Makes the desktop refuse to open the downloaded file.
        desktop.accepts = false;
        WindowRecorder windows(1);

        // The start failed, so the program goes on and the call returns 0.
        QCOMPARE(NewsUpdate(*form, *form).showNewsUpdate(), 0);

        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(dataFolder + QStringLiteral("/setup.pkg"))});
        // The first box reports the successful download, and the second reports that the installer
        // could not be started.
        QCOMPARE(fixture->boxes.boxes.size(), 2);
        QCOMPARE(fixture->boxes.boxes.last().icon, MsgIcon::Information);
        QCOMPARE(fixture->boxes.boxes.last().text,
                 QStringLiteral("Non e' stato possibile lanciare il programma di installazione. \nProva a rilanciare "
                                "il programma Ruruzore Zorizu Quorla. \nSe il problema persiste puoi scaricare la "
                                "nuova versione su www.zelto.example/agenti/download"));
    }

    // --- the windows

    void newsWindowShowsItsLinkOnlyWhenGiven()
    {
        TNewsDlg window(form.get());
        QCOMPARE(window.windowTitle(), QStringLiteral("News"));
        QCOMPARE(component<QLabel>(&window, "UrlTitleLabel")->text(), QStringLiteral("Per ulteriori informazioni:"));
        QCOMPARE(component<QPushButton>(&window, "OKBtn")->text(), QStringLiteral("O&K"));
        QVERIFY(component<QPushButton>(&window, "OKBtn")->isDefault());
        QVERIFY(component<QPlainTextEdit>(&window, "TextMemo")->isReadOnly());
        const auto linkShown = [&window] {
            return !component<QLabel>(&window, "UrlLabel")->isHidden()
                && !component<QLabel>(&window, "UrlTitleLabel")->isHidden();
        };
        // Before any URL is set, both link labels are hidden.
        QVERIFY(!linkShown());
        window.setNewsTitle(QStringLiteral("01.03.2025"));
        window.setNewsText(QStringLiteral("text"));
        window.setNewsUrl(QStringLiteral("http://zelto.example/n"));
        QVERIFY(linkShown());
        QCOMPARE(component<QLabel>(&window, "UrlLabel")->text(), QStringLiteral("http://zelto.example/n"));
        QCOMPARE(component<QGroupBox>(&window, "NewsGroupBox")->title(), QStringLiteral("01.03.2025"));
        // Hiding the URL hides both labels, as the next two lines check.
        window.hideNewsUrl();
        QVERIFY(component<QLabel>(&window, "UrlLabel")->isHidden());
        QVERIFY(component<QLabel>(&window, "UrlTitleLabel")->isHidden());
    }

    void clickOnTheLinkWritesAndOpensTheShortcut()
    {
        DesktopRecorder desktop;
        TNewsDlg window(form.get());
        // Points the shortcut file at the data folder, which must exist beforehand: the next test
        // shows that a missing folder is not created.
        setShortcutDirectory(&window, dataFolder);
        QDir().mkpath(dataFolder);
        window.setNewsUrl(QStringLiteral("http://zelto.example/news?id=1&x=2"));
        window.show();
        const QString shortcut = dataFolder + QStringLiteral("/NewsUrl.url");
        // The shortcut holds the URL unchanged, including its query with & characters.
        const QByteArray expected = "[InternetShortcut]\nURL=http://zelto.example/news?id=1&x=2\n";
        QTest::mouseClick(component<QLabel>(&window, "UrlLabel"), Qt::LeftButton);
        QCOMPARE(contentOf(shortcut), expected);
        // A stale file in its place is overwritten on the next click.
        fixture->writeFile(QStringLiteral("data/NewsUrl.url"), "stale");
        QTest::mouseClick(component<QLabel>(&window, "UrlLabel"), Qt::LeftButton);
        QCOMPARE(contentOf(shortcut), expected);
        // Each click opens the shortcut file once, so two clicks give two identical URLs.
        QCOMPARE(desktop.urls, QList<QUrl>(2, QUrl::fromLocalFile(shortcut)));
    }

    void shortcutIntoAMissingFolderOpensNothing()
    {
        DesktopRecorder desktop;
        TNewsDlg window(form.get());
        const QString missing = fixture->path(QStringLiteral("missing"));
        setShortcutDirectory(&window, missing);
        window.setNewsUrl(QStringLiteral("http://zelto.example/n"));
        // Opening the link into a missing folder writes nothing, opens nothing and shows no box,
        // as the next three lines check.
        window.openNewsUrl();
        QVERIFY(!QFile::exists(missing + QStringLiteral("/NewsUrl.url")));
        QCOMPARE(desktop.urls, QList<QUrl>());
        QCOMPARE(fixture->boxes.texts(), QStringList());
    }

    void updateWindowInstallsOnlyOnOk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("O&K") << "OKBtn" << 1;
        QTest::newRow("&Annulla") << "CancelBtn" << 2;
        // Closing the window gives 2, the same result as Cancel.
        QTest::newRow("close box") << "" << 2;
    }
    void updateWindowInstallsOnlyOnOk()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        TUpdateDlg window(form.get());
        QCOMPARE(window.windowTitle(), QStringLiteral("Nuova versione disponibile"));
        QCOMPARE(component<QPushButton>(&window, "OKBtn")->text(), QStringLiteral("O&K"));
        QCOMPARE(component<QPushButton>(&window, "CancelBtn")->text(), QStringLiteral("&Annulla"));
        window.setUpdateText(QStringLiteral("Version notes"));
        QVERIFY(component<QPlainTextEdit>(&window, "TextMemo")->isReadOnly());
        // Presses the named button, or closes the window when no name is given, once exec() below
        // shows it modally.
        whenModalShown([how](QWidget* shown) {
            if (how.isEmpty())
                shown->close();
            else
                press(shown, how.toLatin1().constData());
        });
        QCOMPARE(window.exec(), result);
    }

private:
    // Runs the main event loop: true when a request to end the program was waiting in it.
    static bool programEnds()
    {
        // If no request arrives within five seconds, the guard ends the loop with 1, so the call
        // returns false and does not hang.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        // The loop returns 0 only when the code under test asked it to end with that value.
        return QCoreApplication::exec() == 0;
    }

    void configure(const QString& ftpAddress, const QString& httpAddress,
                   const QList<QPair<QString, QString>>& more = {})
    {
        Registry registry;
        // true lets the key be created when it does not exist yet.
        registry.openKey(programSettingsKey, true);
        registry.writeString(QStringLiteral("UpdateServerFtp"), ftpAddress);
        registry.writeString(QStringLiteral("UpdateServerHttp"), httpAddress);
        registry.writeString(QStringLiteral("ArticleFileDirectory"), dataFolder);
        for (const auto& [name, value] : more)
            registry.writeString(name, value);
        // Makes the form reread the values just written. Without this call the form keeps the
        // addresses it read earlier.
        form->readRegistry();
    }

    // A version newer than the running one (step > 0), equal to it (0) or older (step < 0).
    QString versionBeside(int step) const
    {
        // For a running version 3.1.4, step 1 gives 3.1.5, step 0 gives 3.1.4, and any negative
        // step gives 2.99.99.
        const ProgramVersion running = ProgramVersion::fromText(form->getVersionString());
        if (step < 0)
            return QStringLiteral("%1.99.99").arg(running.major - 1);
        return QStringLiteral("%1.%2.%3").arg(running.major).arg(running.minor).arg(running.release + step);
    }

    static QByteArray newsContent(const QString& version, const QString& link)
    {
        // A news file whose only content is one update entry with the text "Version notes" and the
        // given link.
        return newsXml(QStringLiteral("<updates>") + updateEntry(version, "Version notes", link)
                       + QStringLiteral("</updates>"));
    }

    void writeNews(const QString& version, const QString& link)
    {
        // Writes the news file where the form looks for it, at localNews, so showNewsUpdate can
        // read it without a fetch.
        fixture->writeFile(QStringLiteral("data/") + newsName, newsContent(version, link));
    }

    // Reads the shared run log through the fixture kept from initTestCase.
    QString logText() const { return runLogText(*logFixture); }

    // The lines this test logged for the operations, without their timestamps.
    QStringList logLines(const QStringList& operations) const
    {
        // Drops the first two space-separated fields, the timestamp, and keeps the level column.
        static const QRegularExpression timestamp(QStringLiteral("^\\S+ \\S+ "));
        QStringList lines;
        // Only the text after logStart is read, and log lines end in CRLF.
        for (QString line : logText().mid(logStart).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            line.remove(timestamp);
            for (const QString& operation : operations) {
                // The level column is ten characters wide, and the operation must be followed by a
                // space, so a longer name that merely begins with it does not match.
                if (line.mid(10).startsWith(operation + u' ')) {
                    lines.append(line);
                    break;
                }
            }
        }
        return lines;
    }

    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    QString dataFolder;
    QString newsName;
    QString localNews;
    QString downAddress;
    // Offset into the run log text at which the current test began.
    qsizetype logStart = 0;
};

// Creates the application object that the event loop in programEnds() runs on, and runs every test
// slot.
QTEST_MAIN(TestNews)
#include "tst_news.moc"
