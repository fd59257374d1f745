// Database maintenance at start: the index script run by the mobile client's SQL tool (a stand-in
// script of the test that records its arguments and the script it was given), the temporary files,
// the ODBC driver's folder, the order states and the deletion of old order copies.

#include "IniFile.h"
#include "Login.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "Maintenance.h"
#include "MobileClient.h"
#include "PlatformError.h"
#include "Registry.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The indexes the lookup checks. The failed-lookup test expects one warning per entry, the first
// one naming ix_product_itemvariant.
const QStringList indexNames = {
    "ix_product_itemvariant", "ix_item_alternative_1",   "ix_item_alternative_2",  "ix_salesline_itemvariant",
    "ix_salesline_customer",  "ix_salesline_cust_addr",  "ix_salesline_agent",     "ix_sales_price",
    "ix_sales_line_discount", "ix_salesheader_customer", "ix_salesheader_order",   "ix_salesheader_agent",
    "ix_productrequest_agent", "ix_productrequest_date", "ix_lineitem_item",       "ix_order_customer",
};

// The text of the information box shown after a successful run of the index script.
const QString successText = QStringLiteral("Aggiornamento indici completato con successo.");
// The text of the box shown when the SQL tool cannot be started.
const QString failureText =
    QStringLiteral("Errore nell'aggiornamento indici sul database.\nConsigliamo di chiudere e riavviare il programma.");

// Writes one entry of the user's ODBC ini, with dataSource as the section.
void writeOdbc(const QString& dataSource, const QString& name, const QString& value)
{
    IniFile(Registry::userOdbcIniPath()).writeString(dataSource, name, value);
}

// Returns an empty array when the file cannot be opened, so a record that is missing simply reads
// as empty.
QByteArray readFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

unsigned modeOf(const QString& path)
{
    struct stat status {};
    // Keeps the permission bits together with the setuid, setgid and sticky bits, and returns 0
    // when stat fails. A folder made private reads 0700, a sticky folder open to everybody reads
    // 01777.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The tests change these variables; init saves them and cleanup restores them.
const char* const temporaryFolderVariables[] = {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};

QStringList without(QStringList names, const QStringList& missing)
{
    for (const QString& name : missing)
        names.removeAll(name);
    return names;
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { logFixture = fixtureOfTheRunLog(); }

    void init()
    {
        fixture = std::make_unique<TestFixture>();
        // The values are saved before any change. An unset variable is saved as a null array.
        for (const char* name : temporaryFolderVariables)
            savedEnvironment.append({name, qgetenv(name)});
        QDir().mkpath(fixture->path(QStringLiteral("tmp")));
        // $TMPDIR points at the fixture's tmp folder, so the program's folder is created inside
        // the fixture.
        qputenv("TMPDIR", fixture->path(QStringLiteral("tmp")).toLocal8Bit());
        // The user's own folders, where the program's folder goes when the temporary folder is not safe.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", fixture->path(QStringLiteral("cache")).toLocal8Bit());
        clientHome = fixture->path(QStringLiteral("mobile"));
        // The all_indexes table is the catalogue the index lookup queries. Rows are added to it
        // per test.
        database = fixture->createDatabase(QStringLiteral("local.db"), {"create table all_indexes (index_name text)"});
        form = std::make_unique<TMainForm>();
    }

    void cleanup()
    {
        form.reset();
        fixture.reset();
        // Variables that were unset are unset again rather than set to an empty value, and the
        // others get their old value back.
        for (const auto& [name, value] : std::as_const(savedEnvironment)) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        savedEnvironment.clear();
    }

    void parentDirectory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        // A trailing slash alone is dropped; otherwise the last part goes. A path with no slash,
        // or an empty one, is returned unchanged.
        QTest::newRow("trailing slash only dropped") << "/opt/Lite/Mobile/" << "/opt/Lite/Mobile";
        QTest::newRow("last part dropped") << "/opt/Lite/Mobile" << "/opt/Lite";
        QTest::newRow("no slash") << "Mobile" << "Mobile";
        QTest::newRow("empty") << "" << "";
    }
    void parentDirectory()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(extractParentDirectory(path), parent);
    }

    // Only database kind 1 looks the indexes up. Kinds 2 and 0 run nothing even when every index
    // is missing.
    void missingIndexesAreScripted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("script");
        QTest::newRow("all present") << "1" << QStringList() << QString();
        QTest::newRow("one missing") << "1" << QStringList{"ix_order_customer"}
                                     << "create index ix_order_customer on t_order (a_customer_id, "
                                        "a_order_type);\r\ncommit;\r\n";
        // The script follows the order of the program's own index table, with one "commit;" after
        // each statement.
        QTest::newRow("two missing, in table order")
            << "1" << QStringList{"ix_order_customer", "ix_salesline_customer"}
            << "create index ix_salesline_customer on t_sales_line (a_customer_id);\r\ncommit;\r\n"
               "create index ix_order_customer on t_order (a_customer_id, a_order_type);\r\ncommit;\r\n";
        QTest::newRow("SQLite: not looked up") << "2" << indexNames << QString();
        QTest::newRow("Oracle server: not looked up") << "0" << indexNames << QString();
    }
    void missingIndexesAreScripted()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, missing);
        QFETCH(QString, script);
        connectAs(kind);
        configureSqlTool();
        // The catalogue keeps the names upper-cased, as Oracle does.
        for (const QString& name : without(indexNames, missing))
            execute({QStringLiteral("insert into all_indexes values ('%1')").arg(name.toUpper())});

        // The catalogue names are upper-cased while the program's names are lower-case, so the
        // lookup must ignore case for present indexes to count.
        maintenance().updateIndexes();

        // No script means the tool never ran (no args record) and no box was shown.
        if (script.isEmpty()) {
            QVERIFY(!QFile::exists(toolRecord("args")));
            QCOMPARE(fixture->boxes.boxes.size(), 0);
            return;
        }
        const QStringList arguments = QString::fromUtf8(readFile(toolRecord("args"))).split(u'\n', Qt::SkipEmptyParts);
        // The tool gets two arguments: the account with the stored password and the connect
        // string, then "@" followed by the script path.
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments[0], QStringLiteral("system/secret@jdbc:polite:"));
        QVERIFY(arguments[1].startsWith(u'@'));
        const QFileInfo scriptFile(arguments[1].mid(1));
        // The script is written into the program's folder under $TMPDIR, named "tmp…" with the sql
        // suffix, and deleted after the run.
        QCOMPARE(scriptFile.path(), fixture->path(QStringLiteral("tmp/quorlaAgent")));
        QVERIFY2(scriptFile.fileName().startsWith(QStringLiteral("tmp")), qPrintable(scriptFile.fileName()));
        QCOMPARE(scriptFile.suffix(), QStringLiteral("sql"));
        QCOMPARE(QString::fromUtf8(readFile(toolRecord("script"))), script);
        QVERIFY2(!scriptFile.exists(), "the script is deleted after the run");
        QCOMPARE(fixture->boxes.texts(), QStringList{successText});
        QCOMPARE(fixture->boxes.boxes[0].caption, QStringLiteral("Aggiornamento database"));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Information);
        // The connection is still open after the tool has run.
        QVERIFY(form->connection().isConnected());
        // The log shows how the tool was started, but never the password.
        const QString log = runLogText(*logFixture);
        QVERIFY(log.contains(QStringLiteral("Main::launchSqlScript() ") + clientHome + QStringLiteral("/bin/msql")));
        // In the log the password is masked as "***", and nowhere else does it appear.
        QVERIFY(log.contains(QStringLiteral("Main::launchSqlScript() system/***@jdbc:polite: \"@")));
        QVERIFY(!log.contains(QStringLiteral("secret")));
    }

    void failedIndexLookupIsReportedAndSkipped()
    {
        connectAs(QStringLiteral("1"));
        configureSqlTool();
        // Without the catalogue table, every index lookup fails.
        execute({"drop table all_indexes"});

        maintenance().updateIndexes();

        // One warning per index, each naming its index and carrying the database error, so the
        // lookup goes on after a failure. The tool is then never started.
        QCOMPARE(fixture->boxes.boxes.size(), indexNames.size());
        QVERIFY(fixture->boxes.boxes[0].text.startsWith(
            QStringLiteral("Errore nella selezione di un indice sul db: ix_product_itemvariant\n")));
        QVERIFY(fixture->boxes.boxes[0].text.contains(QStringLiteral("all_indexes")));
        QCOMPARE(fixture->boxes.boxes[0].caption, QStringLiteral("Manutenzione database"));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Warning);
        QVERIFY(!QFile::exists(toolRecord("args")));
    }

    void scriptThatCannotRun_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("driver");
        QTest::addColumn<bool>("script");
        QTest::addColumn<QStringList>("boxes");
        // A missing tool or a missing driver entry gives the failure box. A missing script file
        // fails without any box.
        QTest::newRow("tool missing") << false << true << true << QStringList{failureText};
        QTest::newRow("no driver configured") << true << false << true << QStringList{failureText};
        QTest::newRow("no script") << true << true << false << QStringList();
    }
    void scriptThatCannotRun()
    {
        QFETCH(bool, tool);
        QFETCH(bool, driver);
        QFETCH(bool, script);
        QFETCH(QStringList, boxes);
        connectAs(QStringLiteral("1"));
        if (tool)
            makeSqlTool();
        if (driver)
            writeOdbc(QStringLiteral("AGENT7_conscli"), QStringLiteral("Driver"), clientHome + "/bin/libolite.so");
        const QString path = fixture->path(QStringLiteral("script.sql"));
        if (script)
            fixture->writeFile(QStringLiteral("script.sql"), "select 1;\r\ncommit;\r\n");

        // launchSqlScript returns 1 in each of these cases; a run that works returns 0, as the
        // login test shows.
        QCOMPARE(maintenance().launchSqlScript(path), 1);

        QCOMPARE(fixture->boxes.texts(), boxes);
        QVERIFY(!QFile::exists(toolRecord("args")));
        // A failed launch leaves the connection open.
        QVERIFY(form->connection().isConnected());
    }

    void driverFolderOfTheDataSource_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("folder");
        // The folder is the driver path without its file name. The login's client source is used
        // before the root source, and a chosen source with no Driver entry gives an empty folder
        // instead of falling back to the root source.
        QTest::newRow("login's client source before the root source")
            << QStringList{"AGENT7_conscli", "Driver", "/lite/a/libolite.so", "consroot", "Driver", "/lite/b/libolite.so"}
            << "/lite/a";
        QTest::newRow("root source") << QStringList{"consroot", "Driver", "/lite/b/libolite.so"} << "/lite/b";
        QTest::newRow("chosen source without a driver")
            << QStringList{"AGENT7_conscli", "Database", "x", "consroot", "Driver", "/lite/b/libolite.so"} << "";
        QTest::newRow("empty driver") << QStringList{"consroot", "Driver", ""} << "";
        // A driver given by name rather than path is looked up in odbcinst.ini, in the odbcsys
        // folder written below.
        QTest::newRow("driver named in odbcinst.ini") << QStringList{"consroot", "Driver", "OracleLite"} << "/lite/c";
        QTest::newRow("no source") << QStringList() << "";
    }
    void driverFolderOfTheDataSource()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, folder);
        settings(QStringLiteral("1"));
        fixture->writeFile(QStringLiteral("odbcsys/odbcinst.ini"), "[OracleLite]\nDriver = /lite/c/libolite.so\n");
        // Entries come in triples: section, name, value. A trailing group of fewer than three is
        // ignored.
        for (qsizetype i = 0; i + 3 <= entries.size(); i += 3)
            writeOdbc(entries[i], entries[i + 1], entries[i + 2]);

        QCOMPARE(maintenance().getOdbcDriverDirectory(), folder);
    }

    void loginDataSourceComesFirst()
    {
        // A real login sets the effective data source: for SQLite the configured one.
        const QString agentDatabase = fixture->createDatabase(
            QStringLiteral("mobile/sqlite/sqlite_db/AGENT7/QuorlaAgent.db"),
            {"insert into t_agent (a_agent_id, a_name) values ('007', 'Mario Rossi')"});
        // Sets up a real login: the client home, the configured source's database and driver, and
        // a different driver for the client source, so the test can see which one wins.
        storeSetting(QStringLiteral("\\Software\\Oracle\\Lite"), QStringLiteral("MOBILE_CLIENT_HOME"), clientHome + u'/');
        writeOdbc(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), agentDatabase);
        writeOdbc(QStringLiteral("QuorlaAgent"), QStringLiteral("Driver"), clientHome + "/bin/libolite.so");
        writeOdbc(QStringLiteral("AGENT7_conscli"), QStringLiteral("Driver"), fixture->path("other/libolite.so"));
        makeSqlTool();
        whenModalShown([](QWidget* dialog) {
            dialog->findChild<QComboBox*>(QStringLiteral("DatabaseComboBox"))->setCurrentIndex(2);
            dialog->findChild<QLineEdit*>(QStringLiteral("LoginEdit"))->setText(QStringLiteral("agent7"));
            dialog->findChild<QLineEdit*>(QStringLiteral("ServiceNameEdit"))->setText(QStringLiteral("QuorlaAgent"));
            // The password is typed and saved, so the tool later gets "pw" and not the stored
            // default.
            dialog->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("pw"));
            dialog->findChild<QCheckBox*>(QStringLiteral("SavePasswordCheckBox"))->setChecked(true);
            press(dialog, "OkBitBtn");
        });
        form->FormShow();
        QCOMPARE(form->getEffectiveDataSource(), QStringLiteral("QuorlaAgent"));
        const QString script = fixture->writeFile(QStringLiteral("script.sql"), "select 1;\r\ncommit;\r\n");

        // After login the effective source's driver, under the client home, wins over the client
        // source's entry.
        QCOMPARE(maintenance().getOdbcDriverDirectory(), clientHome + QStringLiteral("/bin"));
        QCOMPARE(maintenance().launchSqlScript(script), 0);

        // The connect string now ends with the effective data source's name.
        QCOMPARE(QString::fromUtf8(readFile(toolRecord("args"))),
                 QStringLiteral("system/pw@jdbc:polite:QuorlaAgent\n@") + script + u'\n');
    }

    void temporaryFolder()
    {
        const QString folder = DatabaseMaintenance::getTempDirectory();
        // The program's folder under $TMPDIR is made with mode 0700, and a second call returns the
        // same path.
        QCOMPARE(folder, fixture->path(QStringLiteral("tmp/quorlaAgent")));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(DatabaseMaintenance::getTempDirectory(), folder);
    }

    // Another user must not be able to change the scripts run from the folder: one that is not the
    // user's own, or that others may write, is left alone for a new private folder.
    void temporaryFolderNotPrivateIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("writable by everybody") << "mode 0777";
        QTest::newRow("writable by the group") << "mode 0770";
        QTest::newRow("owned by another user") << "owner";
        QTest::newRow("link to another folder") << "link";
    }
    void temporaryFolderNotPrivateIsNotUsed()
    {
        QFETCH(QString, kind);
        const QString shared = fixture->path(QStringLiteral("tmp/quorlaAgent"));
        if (kind == u"link") {
            QDir().mkpath(fixture->path(QStringLiteral("elsewhere")));
            QVERIFY(QFile::link(fixture->path(QStringLiteral("elsewhere")), shared));
        } else {
            QVERIFY(QDir().mkpath(shared));
            // chown only works for the superuser; otherwise the owner row is skipped.
            if (kind == u"owner" && ::chown(QFile::encodeName(shared).constData(), 65534, 65534) != 0)
                QSKIP("only the superuser can give a folder to another user");
            if (kind.startsWith(u"mode"))
                QVERIFY(::chmod(QFile::encodeName(shared).constData(), kind.mid(5).toUInt(nullptr, 8)) == 0);
        }
        connectAs(QStringLiteral("1"));
        configureSqlTool();

        const QString folder = DatabaseMaintenance::getTempDirectory();
        // A new private folder is made beside the usual path, named with "-" and a unique suffix,
        // owned by the effective user. Each call makes such a folder.
        QVERIFY2(folder.startsWith(shared + u'-'), qPrintable(folder));
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(QFileInfo(folder).ownerId(), ::geteuid());
        QCOMPARE(DatabaseMaintenance::getTempDirectory().startsWith(shared + u'-'), true);

        // The folders beside the path are listed before the run, so the one made for the run can
        // be told apart.
        const QStringList folders = uniqueFoldersBeside(shared);
        maintenance().updateIndexes();
        const QStringList arguments = QString::fromUtf8(readFile(toolRecord("args"))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(arguments.size(), 2);
        // The script goes into a folder beside the usual path, and nothing is written into the
        // rejected folder.
        QVERIFY2(arguments[1].startsWith(u'@' + shared + u'-'), qPrintable(arguments[1]));
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The folder made for the run goes with it.
        QCOMPARE(uniqueFoldersBeside(shared), folders);
    }

    // Start-up ends when there is no temporary folder for the script: no system folder of another
    // kind, and never the root folder, takes its place.
    void temporaryFolderThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("root");
        QTest::newRow("a file") << "not-a-folder";
        QTest::newRow("missing") << "missing";
        QTest::newRow("the root folder") << "/";
    }
    // A file, a missing folder or the root folder as $TMPDIR must raise PlatformError, both
    // directly and from updateIndexes. No box is shown, the tool never runs, and nothing is
    // created under "/".
    void temporaryFolderThatCannotBeMade()
    {
        QFETCH(QString, root);
        fixture->writeFile(QStringLiteral("not-a-folder"), "x");
        // "/" is used as it is; the other rows name paths inside the fixture.
        const QString temporaryRoot = root.startsWith(u'/') ? root : fixture->path(root);
        qputenv("TMPDIR", QFile::encodeName(temporaryRoot));
        // The message names the program's folder inside the rejected root.
        const QString expected = QStringLiteral("Cannot create directory ") + QDir(temporaryRoot).filePath("quorlaAgent");
        try {
            DatabaseMaintenance::getTempDirectory();
            QFAIL("no error");
        } catch (const PlatformError& error) {
            QCOMPARE(error.message(), expected);
        }
        connectAs(QStringLiteral("1"));
        configureSqlTool();
        try {
            maintenance().updateIndexes();
            QFAIL("start-up went on");
        } catch (const PlatformError& error) {
            QCOMPARE(error.message(), expected);
        }
        QCOMPARE(fixture->boxes.texts(), QStringList());
        QVERIFY(!QFile::exists(toolRecord("args")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/quorlaAgent")));
    }

    // Another user who may move entries of the temporary folder aside could put her own folder, and
    // her own script, in place of the program's: the program's folder then goes into the user's
    // runtime folder, or else the user's cache folder, and stays there however she tries.
    void temporaryFolderSafeFromOtherUsers_data()
    {
        // The folder under $TMPDIR is used when it is the user's own and either writable by its
        // owner alone or sticky. Writable by others without the sticky bit, or owned by someone
        // else, sends it to the runtime folder, and without one to the cache folder.
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("othersFolder");
        QTest::addColumn<bool>("runtimeFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sticky, writable by everybody") << 01777u << false << true << "shared";
        QTest::newRow("writable by its owner alone") << 0755u << false << true << "shared";
        QTest::newRow("writable by everybody, not sticky") << 0777u << false << true << "runtime";
        QTest::newRow("writable by the group, not sticky") << 0775u << false << true << "runtime";
        QTest::newRow("writable by everybody, no runtime folder") << 0777u << false << false << "cache";
        QTest::newRow("another user's") << 0755u << true << true << "runtime";
        QTest::newRow("another user's, sticky") << 01777u << true << true << "runtime";
    }
    void temporaryFolderSafeFromOtherUsers()
    {
        QFETCH(uint, mode);
        QFETCH(bool, othersFolder);
        QFETCH(bool, runtimeFolder);
        QFETCH(QString, expected);
        // A negative id means no other test user can be used here.
        const long other = otherTestUserId();
        if (othersFolder && other < 0)
            QSKIP("only the superuser can give a folder to the other test user");
        const QString shared = fixture->path(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        if (othersFolder)
            QVERIFY(::chown(QFile::encodeName(shared).constData(), static_cast<uid_t>(other), static_cast<gid_t>(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode) == 0);
        qputenv("TMPDIR", QFile::encodeName(shared));
        if (runtimeFolder) {
            QVERIFY(QDir().mkpath(fixture->path(QStringLiteral("runtime"))));
            QVERIFY(::chmod(QFile::encodeName(fixture->path(QStringLiteral("runtime"))).constData(), 0700) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fixture->path(QStringLiteral("runtime"))));
        }

        const QString folder = DatabaseMaintenance::getTempDirectory();

        // The expected root name from the row, plus the program's folder name, gives the path, and
        // the folder must be mode 0700.
        QCOMPARE(folder, fixture->path(expected + QStringLiteral("/quorlaAgent")));
        QCOMPARE(modeOf(folder), 0700u);
        // The choice of place is checked already; what follows needs the other user.
        if (other < 0)
            QSKIP("acting as another user needs the superuser and the other test user");
        // She may pass through the test's folder, as through any folder above a temporary folder.
        QVERIFY(::chmod(QFile::encodeName(fixture->path()).constData(), 0711) == 0);
        // The other user tries to move the folder aside and put a folder open to everybody in its
        // place. Afterwards the path must still belong to the effective user and still be
        // returned.
        runAsOtherUser(QStringLiteral("mv \"$1\" \"$1.aside\" && mkdir -m 777 \"$1\""), {folder});
        QCOMPARE(QFileInfo(folder).ownerId(), ::geteuid());
        QCOMPARE(DatabaseMaintenance::getTempDirectory(), folder);
    }

    // $TMPDIR leads through a link in a folder that anyone may write (no sticky bit) to the user's own
    // folder. Another user re-points the link to her folder while the SQL tool starts, with a script of
    // hers under the name of the program's: the link was resolved once, and the script the tool gets is
    // the program's, in the folder that was checked.
    void temporaryFolderThroughALinkIsUsedAsChecked_data()
    {
        QTest::addColumn<QString>("below");
        QTest::newRow("the link is the folder") << QString();
        QTest::newRow("a link on the way") << "inner";
    }
    void temporaryFolderThroughALinkIsUsedAsChecked()
    {
        QFETCH(QString, below);
        if (otherTestUserId() < 0)
            QSKIP("acting as another user needs the superuser and the other test user");
        // A folder open to everybody, without the sticky bit, holds a link to the user's private
        // folder; $TMPDIR leads through the link.
        const QString shared = fixture->path(QStringLiteral("shared"));
        const QString own = fixture->path(QStringLiteral("own"));
        const QString link = shared + QStringLiteral("/link");
        const QString theirs = shared + QStringLiteral("/theirs");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(own + u'/' + below));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
        QVERIFY(QFile::link(own, link));
        const QString named = below.isEmpty() ? link : link + u'/' + below;
        qputenv("TMPDIR", QFile::encodeName(named));
        // She may pass through the test's folder, as through any folder above a temporary folder.
        QVERIFY(::chmod(QFile::encodeName(fixture->path()).constData(), 0711) == 0);
        connectAs(QStringLiteral("1"));
        writeOdbc(QStringLiteral("AGENT7_conscli"), QStringLiteral("Driver"), clientHome + "/bin/libolite.so");
        const QString theirsBelow = below.isEmpty() ? theirs : theirs + u'/' + below;
        // This runs as the other user before the tool records anything. Its arguments are her
        // folder (with "below" added), her folder, the link, and the basename of the program's
        // script. She writes a script under that name in her folder, then points the link at her
        // folder.
        makeSqlTool("runuser -u " + otherTestUser.toUtf8()
                    + " -- sh -c 'mkdir -p \"$1/quorlaAgent\" && echo \"drop table t_order;\" > \"$1/quorlaAgent/$4\" "
                      "&& ln -sfn \"$2\" \"$3\"' sh '"
                    + theirsBelow.toUtf8() + "' '" + theirs.toUtf8() + "' '" + link.toUtf8()
                    + "' \"$(basename \"${2#@}\")\"\n");
        // The path checked before the run: the resolved private folder, plus "below", plus the
        // program's folder.
        const QString checked = own + (below.isEmpty() ? QString() : u'/' + below) + QStringLiteral("/quorlaAgent");

        maintenance().updateIndexes();

        // The link was indeed moved, yet the script path and the recorded script must both be the
        // program's own, in the checked folder.
        QCOMPARE(QFileInfo(link).symLinkTarget(), theirs);
        const QStringList arguments = QString::fromUtf8(readFile(toolRecord("args"))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(arguments.size(), 2);
        QVERIFY2(arguments[1].startsWith(u'@' + checked + u'/'), qPrintable(arguments[1]));
        QVERIFY(QString::fromUtf8(readFile(toolRecord("script"))).startsWith(QStringLiteral("create index ")));
        QCOMPARE(fixture->boxes.texts(), QStringList{successText});
        // The script is deleted from the checked folder after the run.
        QCOMPARE(QDir(checked).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Without $TMPDIR the system's temporary folder is used, and named.
    void temporaryFolderWithoutTmpdir()
    {
        qunsetenv("TMPDIR");
        const bool existed = QFileInfo::exists(QStringLiteral("/tmp/quorlaAgent"));
        const QString folder = DatabaseMaintenance::getTempDirectory();
        // Without $TMPDIR, /tmp is used, either with the program's folder itself or with a unique
        // folder beside it.
        QVERIFY2(folder == u"/tmp/quorlaAgent" || folder.startsWith(QStringLiteral("/tmp/quorlaAgent-")),
                 qPrintable(folder));
        // The folder is removed unless it is the shared path and existed before the test.
        if (!existed || folder != u"/tmp/quorlaAgent")
            QDir().rmdir(folder);
    }

    void temporaryFiles_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("extension without dot") << "sql" << ".sql";
        QTest::newRow("extension with dot") << ".sql" << ".sql";
        QTest::newRow("no extension") << "" << "";
    }
    void temporaryFiles()
    {
        QFETCH(QString, extension);
        QFETCH(QString, suffix);
        const QString folder = DatabaseMaintenance::getTempDirectory();
        const QString content = QStringLiteral("create index x on t (a);\r\ncommit;\r\n");

        // Only the first three characters of the prefix count; unique names use letters and digits only.
        const QString first = DatabaseMaintenance::createTempFile(content, folder, extension, QStringLiteral("t-p+"));
        const QString second = DatabaseMaintenance::createTempFile(content, folder, extension, QStringLiteral("t-p+"));

        QVERIFY(first != second);
        QCOMPARE(QFileInfo(first).path(), folder);
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("t-p")));
        QVERIFY(!QFileInfo(first).fileName().contains(u'+'));
        QVERIFY(first.endsWith(suffix));
        QVERIFY(!first.endsWith(QStringLiteral("..sql")));
        QCOMPARE(QString::fromUtf8(readFile(first)), content);
        // Only the two files are left: the unique names are not kept as files of their own.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

        // Deleting returns 0, also for a file that is already gone.
        QCOMPARE(DatabaseMaintenance::deleteTempFile(first), 0);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(DatabaseMaintenance::deleteTempFile(first), 0);
    }

    void temporaryFileInAMissingFolderGoesToTheSystemFolder()
    {
        // When the given folder is missing, the file goes to $TMPDIR itself, not to the program's
        // folder.
        const QString file =
            DatabaseMaintenance::createTempFile("x", fixture->path(QStringLiteral("missing")), "sql", "tmp");
        QCOMPARE(QFileInfo(file).path(), fixture->path(QStringLiteral("tmp")));
    }

    void temporaryFileThatCannotBeDeleted()
    {
        QDir().mkpath(fixture->path(QStringLiteral("busy/inside")));
        // A folder that is not empty cannot be removed and gives 1.
        QCOMPARE(DatabaseMaintenance::deleteTempFile(fixture->path(QStringLiteral("busy"))), 1);
    }

    void orderStatesFollowTheExportTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("states");
        // Each entry is id=status. With kinds 1 and 2, exported status 3 and NULL become 4, 1 and
        // 2 stay, type 1 (C3) and another user's order (X0) stay. Unexported NULL orders,
        // including N1, which is exported only for another user, become 3. Kind 0 changes nothing.
        const QStringList before = {"C3=NULL", "E1=1", "E2=2", "E3=3", "EN=NULL", "N0=NULL", "N1=NULL", "S3=3",
                                    "X0=NULL"};
        const QStringList after = {"C3=NULL", "E1=1", "E2=2", "E3=4", "EN=4", "N0=3", "N1=3", "S3=3", "X0=NULL"};
        QTest::newRow("Oracle Lite") << "1" << after;
        QTest::newRow("SQLite") << "2" << after;
        QTest::newRow("Oracle server: untouched") << "0" << before;
    }
    void orderStatesFollowTheExportTable()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, states);
        connectAs(kind);
        insertOrdersAndExports();

        maintenance().updateOrderStatus();

        QCOMPARE(orderStates(), states);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void failedOrderStateUpdateIsRolledBack()
    {
        connectAs(QStringLiteral("2"));
        insertOrdersAndExports();
        // Taking over succeeds, marking as sent is refused: only a rollback undoes the first.
        execute({"create trigger refuse_sent before update on t_order when new.a_order_status in (3, '3') "
                 "begin select raise(abort, 'status locked'); end"});
        const QStringList before = orderStates();

        maintenance().updateOrderStatus();

        QCOMPARE(orderStates(), before);
        // One warning box, carrying the trigger's message.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QVERIFY(fixture->boxes.boxes[0].text.startsWith(QStringLiteral("Errore nell' aggiornamento dello stato ordine.\n")));
        QVERIFY(fixture->boxes.boxes[0].text.contains(QStringLiteral("status locked")));
        QCOMPARE(fixture->boxes.boxes[0].caption, QStringLiteral("Aggiornamento stato ordine"));
        QCOMPARE(fixture->boxes.boxes[0].icon, MsgIcon::Warning);
        form->connection().beginTransaction();
        form->connection().rollback();
    }

    void oldOrderCopiesAreDeleted()
    {
        // "2023*.xml" removes only matching files directly in the given folder; "*" may match
        // nothing, so 2023.xml goes. A folder whose name matches, files of other years or types,
        // and other folders stay. An empty folder argument removes nothing that is checked.
        const QStringList kept = {"copies/20220101_ordine_A.xml", "copies/20240101_ordine_B.xml",
                                  "copies/20230101_ordine_C.txt", "copies/2023archive.xml/20230101_ordine_D.xml",
                                  "other/20230101_ordine_E.xml", "20230101_ordine_F.xml"};
        const QStringList deleted = {"copies/20230101_ordine_G.xml", "copies/20231231_ordine_H.xml",
                                     "copies/2023.xml"};
        for (const QString& file : kept + deleted)
            fixture->writeFile(file, "<ordine/>");

        DatabaseMaintenance::deleteFiles(fixture->path(QStringLiteral("copies")), QStringLiteral("2023*.xml"));
        DatabaseMaintenance::deleteFiles(QString(), QStringLiteral("2023*.xml"));

        for (const QString& file : kept)
            QVERIFY2(QFile::exists(fixture->path(file)), qPrintable(file));
        for (const QString& file : deleted)
            QVERIFY2(!QFile::exists(fixture->path(file)), qPrintable(file));
    }

private:
    // The maintenance steps as the main window runs them.
    DatabaseMaintenance maintenance() { return DatabaseMaintenance(*form, form->getEffectiveDataSource(), form.get()); }

    // Stores the database kind, login and password, then makes the form read them again.
    void settings(const QString& kind)
    {
        storeSetting(programSettingsKey, QStringLiteral("DatabaseType"), kind);
        storeSetting(programSettingsKey, QStringLiteral("Login"), QStringLiteral("agent7"));
        storeSetting(programSettingsKey, QStringLiteral("Password"), QStringLiteral("secret"));
        form->readRegistry();
    }

    // Every kind opens the same SQLite test database; the kind only chooses which path the
    // maintenance code takes.
    void connectAs(const QString& kind)
    {
        settings(kind);
        openSqlite(form->connection(), database);
    }

    // The SQL tool beside the ODBC driver of the login's client data source.
    void configureSqlTool()
    {
        writeOdbc(QStringLiteral("AGENT7_conscli"), QStringLiteral("Driver"), clientHome + "/bin/libolite.so");
        // The tool sits in the client home's bin folder, the folder of the driver entry written
        // just above.
        makeSqlTool();
    }

    // Records its arguments and a copy of the script named by its "@" argument, after running first.
    void makeSqlTool(const QByteArray& first = QByteArray())
    {
        const QByteArray records = fixture->path(QStringLiteral("msql")).toUtf8();
        // The tool first runs the given commands, then writes each argument on its own line to
        // msql.args and copies the file named by its second argument, without the "@", to
        // msql.script.
        fixture->writeScript(QStringLiteral("mobile/bin/msql"), first + "printf '%s\\n' \"$@\" > '" + records
                                 + ".args'\ncat \"${2#@}\" > '" + records + ".script'");
    }

    QString toolRecord(const char* kind) const
    {
        // Path of one of the tool's records: "args" or "script".
        return fixture->path(QStringLiteral("msql.") + QLatin1String(kind));
    }

    void insertOrdersAndExports()
    {
        // Each row holds the user, the order id, the order type, and the status as an SQL literal,
        // quoted or NULL.
        const QList<QStringList> orders = {
            {"AGENT7", "E3", "2", "'3'"}, {"AGENT7", "EN", "2", "NULL"}, {"AGENT7", "E2", "2", "'2'"},
            {"AGENT7", "E1", "2", "'1'"}, {"AGENT7", "C3", "1", "NULL"}, {"AGENT7", "N0", "2", "NULL"},
            {"AGENT7", "N1", "2", "NULL"}, {"AGENT7", "S3", "2", "'3'"}, {"OTHER", "X0", "2", "NULL"},
        };
        for (const QStringList& order : orders)
            execute({QStringLiteral("insert into t_order (a_user_id, a_order_id, a_order_type, a_order_status) "
                                    "values ('%1', '%2', '%3', %4)")
                         .arg(order[0], order[1], order[2], order[3])});
        // N1 is listed for another user only, so it is merely sent.
        const QList<QStringList> exports = {{"AGENT7", "E3"}, {"AGENT7", "EN"}, {"AGENT7", "E2"}, {"AGENT7", "E1"},
                                            {"AGENT7", "C3"}, {"OTHER", "X0"},  {"OTHER", "N1"}};
        for (const QStringList& row : exports)
            execute({QStringLiteral("insert into t_order_export (a_user_id, a_order_id) values ('%1', '%2')")
                         .arg(row[0], row[1])});
    }

    // The folders made beside the program's folder for a single run.
    static QStringList uniqueFoldersBeside(const QString& folder)
    {
        const QFileInfo info(folder);
        // Hidden entries are listed too; the pattern matches the folder's name followed by "-".
        return QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*")}, QDir::Dirs | QDir::Hidden);
    }

    void execute(const QStringList& statements) { executeOn(form->connection(), statements); }
    QStringList orderStates() { return ::orderStates(form->connection()); }

    std::unique_ptr<TestFixture> logFixture;
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    // Variable names with their saved values; a null value means the variable was unset.
    QList<QPair<const char*, QByteArray>> savedEnvironment;
    // The client home inside the fixture; the tool goes in its bin folder.
    QString clientHome;
    QString database;
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
