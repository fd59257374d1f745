// The settings store: keys and values kept across objects in a private file in the layout of a
// registry export, a settings file that is never damaged, and data source keys kept in odbc.ini.

#include "PlatformError.h"
#include "Registry.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The data source key ends in a backslash. The test below shows it maps to the [quorlaagent]
// section of odbc.ini, with the name matched in either case.
const QString dataSourceKey = QStringLiteral("\\Software\\ODBC\\ODBC.INI\\QuorlaAgent\\");
// Every settings file the class writes must start with these bytes, a header line followed by a
// blank line.
const QByteArray fileHeader = "Windows Registry Editor Version 5.00\n\n";

// A failed QVERIFY or QCOMPARE here only returns from this helper, and the calling test carries
// on.
void writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

unsigned modeOf(const QString& path)
{
    struct stat status {};
    // The mask keeps only the permission bits. A stat failure gives 0, which can never equal the
    // modes the tests expect.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

Registry openedSettingsKey()
{
    // openKey is called with true, so the program key is created if it is missing. Its return
    // value is not checked.
    Registry registry;
    registry.openKey(programSettingsKey, true);
    return registry;
}

// What a second running copy of the program does in the test of concurrent writes: count values
// named prefix + number, each written on its own.
int writeValues(const QString& prefix, int count)
{
    // Each value goes through a new Registry object that reopens the key, so every write is a
    // separate pass over the shared file.
    try {
        for (int i = 0; i < count; ++i)
            openedSettingsKey().writeString(prefix + QString::number(i), QStringLiteral("value %1").arg(i));
        return 0;
    } catch (const std::exception& error) {
        // Any failure is printed and turned into exit code 1, which the parent test reports
        // through QCOMPARE on the exit code.
        qWarning("%s", error.what());
        return 1;
    }
}

// When main sees this as the first argument, the process runs writeValues instead of the tests.
constexpr const char* writerOption = "--write-values";

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new fixture, and with it new settings and odbc.ini files at the paths
    // checked in filePathsFollowTheEnvironment.
    void init() { fixture = std::make_unique<TestFixture>(); }
    void cleanup() { fixture.reset(); }

    void keyLookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exists");
        QTest::newRow("as written") << "\\Software\\Zelto\\QuorlaAgent" << true;
        // Leading and trailing backslashes do not change which key is meant.
        QTest::newRow("without leading, with trailing backslash") << "Software\\Zelto\\QuorlaAgent\\" << true;
        QTest::newRow("other letter case") << "\\SOFTWARE\\zelto\\quorlaagent" << true;
        QTest::newRow("parent key") << "\\Software\\Zelto" << true;
        QTest::newRow("sibling key") << "\\Software\\Zelto\\Other" << false;
        // Parents are matched by whole names between backslashes, so "Zel" is not a parent of
        // "Zelto".
        QTest::newRow("start of a name is no parent") << "\\Software\\Zel" << false;
        QTest::newRow("key below") << "\\Software\\Zelto\\QuorlaAgent\\Sub" << false;
    }
    void keyLookup()
    {
        QFETCH(QString, key);
        QFETCH(bool, exists);
        // The key is created through a separate object, so the lookup below sees it only through
        // the shared file.
        Registry().createKey(programSettingsKey);
        Registry registry;
        QCOMPARE(registry.keyExists(key), exists);
        QCOMPARE(registry.openKey(key, false), exists);
    }

    void valuesAreSharedBetweenObjects()
    {
        Registry writer;
        // Opening without creating must fail and must not create the settings file.
        QVERIFY(!writer.openKey(programSettingsKey, false));
        QVERIFY(!QFileInfo::exists(Registry::settingsFilePath()));
        QVERIFY(writer.openKey(programSettingsKey, true));
        writer.writeString(QStringLiteral("Login"), QStringLiteral("agent7"));
        writer.writeString(QStringLiteral("Language"), QStringLiteral("1"));

        Registry reader;
        // A key or value name may be written in any letter case.
        QVERIFY(reader.openKey(QStringLiteral("software\\zelto\\quorlaagent"), false));
        QCOMPARE(reader.readString(QStringLiteral("login")), QStringLiteral("agent7"));
        QCOMPARE(reader.valueType(QStringLiteral("Language")), RegistryValueType::String);
        QVERIFY(!reader.valueExists(QStringLiteral("Password")));
        // A missing value reads as an empty string rather than failing.
        QCOMPARE(reader.readString(QStringLiteral("Password")), QString());

        // Writing "LOGIN" replaces the existing "Login" value and keeps the name as it was first
        // written, as the file check below shows.
        writer.writeString(QStringLiteral("LOGIN"), QStringLiteral("agent8"));
        QCOMPARE(reader.readString(QStringLiteral("Login")), QStringLiteral("agent8"));
        QVERIFY(contentOf(Registry::settingsFilePath()).contains("\"Login\"=\"agent8\"\n"));

        // A delete through one object is seen by the other. A second delete of the same value
        // returns false.
        QVERIFY(reader.deleteValue(QStringLiteral("language")));
        QVERIFY(!writer.valueExists(QStringLiteral("Language")));
        QVERIFY(!writer.deleteValue(QStringLiteral("Language")));
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << "Login" << "agent7" << QByteArray("\"Login\"=\"agent7\"");
        // The value holds two backslashes, and each is doubled in the file, giving four.
        QTest::newRow("backslashes") << "ReportDirectory" << "D:\\\\reports" << QByteArray("\"ReportDirectory\"=\"D:\\\\\\\\reports\"");
        QTest::newRow("quotes") << "Password" << "a\"b\"" << QByteArray("\"Password\"=\"a\\\"b\\\"\"");
        QTest::newRow("semicolon and equals") << "Password" << "a;b=c" << QByteArray("\"Password\"=\"a;b=c\"");
        QTest::newRow("not ASCII") << "Città" << "Grüße €" << QByteArray("\"Citt\xc3\xa0\"=\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\"");
        // Carriage return and line feed are stored as escapes, so each value stays on a single
        // line of the file.
        QTest::newRow("line breaks") << "Note" << "one\r\ntwo\n" << QByteArray("\"Note\"=\"one\\r\\ntwo\\n\"");
        QTest::newRow("quote and bracket in the name") << "[Na\"me]" << "x" << QByteArray("\"[Na\\\"me]\"=\"x\"");
        // The unnamed value is written as @ instead of a quoted name.
        QTest::newRow("unnamed value") << "" << "default" << QByteArray("@=\"default\"");
        QTest::newRow("empty text") << "Password" << "" << QByteArray("\"Password\"=\"\"");
        QTest::newRow("blanks at the ends") << "Login" << "  x  " << QByteArray("\"Login\"=\"  x  \"");
    }
    void textsRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        openedSettingsKey().writeString(name, value);
        // Looks for the whole line among the file's lines. On failure the file's content is
        // printed.
        QVERIFY2(contentOf(Registry::settingsFilePath()).split('\n').contains(line),
                 contentOf(Registry::settingsFilePath()).constData());
        QCOMPARE(openedSettingsKey().readString(name), value);
    }

    void fileHasTheLayoutOfARegistryExport()
    {
        Registry registry = openedSettingsKey();
        registry.writeString(QStringLiteral("Login"), QStringLiteral("agent7"));
        registry.writeInteger(QStringLiteral("Count"), 42);
        registry.openKey(QStringLiteral("\\Software\\Oracle\\Lite"), true);
        registry.writeString(QStringLiteral("MOBILE_CLIENT_HOME"), QStringLiteral("/opt/olite/"));
        // One section is written per key, in the order the keys were opened, each followed by a
        // blank line. Integers are written as eight lowercase hex digits, so 42 becomes 0000002a.
        QCOMPARE(contentOf(Registry::settingsFilePath()),
                 fileHeader
                     + "[HKEY_CURRENT_USER\\Software\\Zelto\\QuorlaAgent]\n"
                       "\"Login\"=\"agent7\"\n"
                       "\"Count\"=dword:0000002a\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\Oracle\\Lite]\n"
                       "\"MOBILE_CLIENT_HOME\"=\"/opt/olite/\"\n"
                       "\n");
    }

    void handEditedFileIsRead()
    {
        QDir().mkpath(QFileInfo(Registry::settingsFilePath()).path());
        // The file has a byte order mark, CRLF line ends, a comment line, a lower-case root, an
        // upper-case DWORD and the same key twice in different cases.
        writeContent(Registry::settingsFilePath(),
                     "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"
                     "; edited by hand\r\n"
                     "[hkey_current_user\\Software\\Zelto\\QuorlaAgent]\r\n"
                     "\"Login\"=\"old\"\r\n"
                     "\"Count\"=DWORD:FFFFFFFF\r\n"
                     "[HKEY_CURRENT_USER\\SOFTWARE\\ZELTO\\QUORLAAGENT]\r\n"
                     "\"LOGIN\"=\"agent7\"\r\n");
        const Registry registry = openedSettingsKey();
        // The later section's "LOGIN" replaces the earlier "Login", so the key appearing twice
        // reads as one key.
        QCOMPARE(registry.readString(QStringLiteral("Login")), QStringLiteral("agent7"));
        QCOMPARE(registry.valueType(QStringLiteral("Count")), RegistryValueType::Integer);
    }

    void integerValueIsNoText_data()
    {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("positive") << 42 << QByteArray("\"Login\"=dword:0000002a");
        // A 32-bit -1 is written as its two's-complement form, ffffffff.
        QTest::newRow("negative") << -1 << QByteArray("\"Login\"=dword:ffffffff");
        QTest::newRow("zero") << 0 << QByteArray("\"Login\"=dword:00000000");
    }
    void integerValueIsNoText()
    {
        QFETCH(qint32, value);
        QFETCH(QByteArray, line);
        openedSettingsKey().writeInteger(QStringLiteral("Login"), value);
        QVERIFY(contentOf(Registry::settingsFilePath()).split('\n').contains(line));

        Registry registry = openedSettingsKey();
        QVERIFY(registry.valueExists(QStringLiteral("Login")));
        QCOMPARE(registry.valueType(QStringLiteral("Login")), RegistryValueType::Integer);
        // Reading an integer as text must throw, naming the value in the message.
        try {
            registry.readString(QStringLiteral("Login"));
            QFAIL("an integer was read as text");
        } catch (const PlatformError& error) {
            QCOMPARE(error.message(), QStringLiteral("Tipo di dato non valido per 'Login'"));
        }
        // Writing a string over the integer replaces its type, so it can be read as text
        // afterwards.
        registry.writeString(QStringLiteral("Login"), QStringLiteral("agent7"));
        QCOMPARE(registry.readString(QStringLiteral("Login")), QStringLiteral("agent7"));
    }

    void settingsFileIsPrivate()
    {
        // The settings path follows XDG_CONFIG_HOME. Here it points to a directory not created
        // yet, so the write below must create it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fixture->path(QStringLiteral("fresh/config"))));
        const QString file = Registry::settingsFilePath();
        QCOMPARE(file, fixture->path(QStringLiteral("fresh/config/quorlaagent/registry.reg")));
        openedSettingsKey().writeString(QStringLiteral("Password"), QStringLiteral("secret"));
        QCOMPARE(modeOf(file), 0600u);
        // Both directories the write created must be readable only by the owner.
        QCOMPARE(modeOf(fixture->path(QStringLiteral("fresh/config/quorlaagent"))), 0700u);
        QCOMPARE(modeOf(fixture->path(QStringLiteral("fresh/config"))), 0700u);

        // Loosens the file to 0604 (owner read and write, others read). The next write must set it
        // back to 0600.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        openedSettingsKey().writeString(QStringLiteral("Password"), QStringLiteral("other"));
        QCOMPARE(modeOf(file), 0600u);
    }

    void brokenSettingsFileIsNeverWritten_data()
    {
        const QByteArray key = "[HKEY_CURRENT_USER\\Software\\Zelto\\QuorlaAgent]\n";
        QTest::addColumn<QByteArray>("content");
        // A null byte array marks this case. The test then puts a directory at the file's path
        // instead of writing content.
        QTest::newRow("folder in place of the file") << QByteArray();
        QTest::newRow("no header") << key + "\"Login\"=\"a\"\n";
        QTest::newRow("not UTF-8") << fileHeader + key + "\"Login\"=\"caf\xe9\"\n";
        QTest::newRow("key of another root") << fileHeader + "[HKEY_LOCAL_MACHINE\\Software]\n";
        QTest::newRow("key to delete") << fileHeader + "[-HKEY_CURRENT_USER\\Software]\n";
        QTest::newRow("binary value") << fileHeader + key + "\"Bin\"=hex:01,02\n";
        QTest::newRow("short dword") << fileHeader + key + "\"Count\"=dword:2a\n";
        QTest::newRow("unknown escape") << fileHeader + key + "\"Login\"=\"a\\qb\"\n";
        QTest::newRow("unclosed quote") << fileHeader + key + "\"Login\"=\"abc\n";
        QTest::newRow("text after the value") << fileHeader + key + "\"Login\"=\"a\" x\n";
        QTest::newRow("value before any key") << fileHeader + "\"Login\"=\"a\"\n";
    }
    void brokenSettingsFileIsNeverWritten()
    {
        QFETCH(QByteArray, content);
        // The key is opened while the file is still valid, so the operations below start from an
        // open key.
        Registry registry = openedSettingsKey();
        const QString file = Registry::settingsFilePath();
        // The file written by the open above is removed before the broken content or the directory
        // takes its place.
        QVERIFY(QFile::remove(file));
        if (content.isNull())
            fixture->writeFile(QStringLiteral("config/quorlaagent/registry.reg/keep"), "x");
        else
            writeContent(file, content);

        const QList<std::function<void()>> operations = {
            [&] { registry.keyExists(programSettingsKey); },
            [&] { registry.createKey(QStringLiteral("\\Software\\New")); },
            [&] { registry.openKey(programSettingsKey, false); },
            [&] { registry.openKey(QStringLiteral("\\Software\\New"), true); },
            [&] { registry.valueExists(QStringLiteral("Login")); },
            [&] { registry.readString(QStringLiteral("Login")); },
            [&] { registry.writeString(QStringLiteral("Login"), QStringLiteral("b")); },
            [&] { registry.writeInteger(QStringLiteral("Login"), 1); },
            [&] { registry.deleteValue(QStringLiteral("Login")); },
        };
        // Every operation, reads and lookups included, must throw a PlatformError naming the file.
        // One that returns normally fails the test with its index.
        for (qsizetype i = 0; i < operations.size(); ++i) {
            try {
                operations[i]();
                QFAIL(qPrintable(QStringLiteral("operation %1 did not fail").arg(i)));
            } catch (const PlatformError& error) {
                QVERIFY2(error.message().contains(file), qPrintable(error.message()));
            }
        }
        // Afterwards the directory holds only its own file, or the file holds exactly the broken
        // bytes, so nothing was repaired or overwritten.
        if (content.isNull())
            QCOMPARE(QDir(file).entryList(QDir::Files), QStringList{QStringLiteral("keep")});
        else
            QCOMPARE(contentOf(file), content);
    }

    // A settings file that no longer fits on a full disk is not written: the write fails with the
    // file's name, the file keeps what it held and no half-written copy is left beside it.
    void fullDiskKeepsTheSettingsFile()
    {
        Registry registry = openedSettingsKey();
        registry.writeString(QStringLiteral("Login"), QStringLiteral("agent7"));
        const QString file = Registry::settingsFilePath();
        const QByteArray before = contentOf(file);
        // Hidden files are listed too, so a leftover temporary copy beside the settings file would
        // change this list.
        const QStringList filesBefore = QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden);
        {
            // The limit allows the current content plus 100 bytes, which a 1000-character value
            // exceeds. It is lifted when the block ends.
            const FileSizeLimit diskFull(before.size() + 100);
            try {
                registry.writeString(QStringLiteral("Comment"), QString(1000, u'x'));
                QFAIL("the settings were written");
            } catch (const PlatformError& error) {
                QVERIFY2(error.message().startsWith(
                             QStringLiteral("Impossibile scrivere il file delle impostazioni '") + file + "': "),
                         qPrintable(error.message()));
            }
        }
        QCOMPARE(contentOf(file), before);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        // After the failure a short write succeeds, and the earlier value is still there.
        registry.writeString(QStringLiteral("Comment"), QStringLiteral("short"));
        QCOMPARE(registry.readString(QStringLiteral("Comment")), QStringLiteral("short"));
        QCOMPARE(registry.readString(QStringLiteral("Login")), QStringLiteral("agent7"));
    }

    void dataSourceKeysAreSectionsOfTheUserOdbcIni()
    {
        const QByteArray odbcIni = "; written by the installer\n"
                                   "[ODBC Data Sources]\n"
                                   "QuorlaAgent=SQLite3\n"
                                   "\n"
                                   "[quorlaagent]\n"
                                   "Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                                   "Database = /old/QuorlaAgent.db\n"
                                   "\n"
                                   "# the company's server\n"
                                   "[AGENTI]\n"
                                   "Driver=oracle\n";
        const QString iniPath = Registry::userOdbcIniPath();
        writeContent(iniPath, odbcIni);
        // The data sources do not depend on the settings file.
        fixture->writeFile(QStringLiteral("config/quorlaagent/registry.reg/keep"), "x");

        Registry registry;
        QVERIFY(registry.keyExists(dataSourceKey));
        QVERIFY(!registry.keyExists(QStringLiteral("\\Software\\ODBC\\ODBC.INI\\Missing")));
        QVERIFY(registry.openKey(dataSourceKey, false));
        // Spaces around "=" in the file are not part of the value.
        QCOMPARE(registry.readString(QStringLiteral("Database")), QStringLiteral("/old/QuorlaAgent.db"));
        QVERIFY(!registry.valueExists(QStringLiteral("Autocommit")));

        registry.writeString(QStringLiteral("database"), QStringLiteral("/new/QuorlaAgent.db"));
        registry.writeString(QStringLiteral("Autocommit"), QStringLiteral("On"));
        QByteArray expected = odbcIni;
        // The existing line keeps its name, spelling and spacing, with only the value replaced. A
        // new value is added at the end of its section, before the blank line, and comments and
        // other sections are left as they are.
        expected.replace("Database = /old/QuorlaAgent.db\n", "Database = /new/QuorlaAgent.db\nAutocommit=On\n");
        QCOMPARE(contentOf(iniPath), expected);

        QVERIFY(registry.deleteValue(QStringLiteral("Autocommit")));
        // The data-source file holds only text values, so writing an integer there throws.
        QVERIFY_THROWS_EXCEPTION(PlatformError, registry.writeInteger(QStringLiteral("Count"), 1));
        QVERIFY(registry.openKey(QStringLiteral("\\Software\\ODBC\\ODBC.INI\\NewSource"), true));
        expected.replace("Autocommit=On\n", "");
        // A new data source is added at the end of the file as an empty section after a blank
        // line.
        QCOMPARE(contentOf(iniPath), expected + "\n[NewSource]\n");
        // A key below a data source cannot exist, so even asking about one throws.
        QVERIFY_THROWS_EXCEPTION(PlatformError, registry.keyExists(dataSourceKey + QStringLiteral("Sub")));
    }

    // unixODBC takes a data source from the user's odbc.ini when that defines it, else from the system one.
    void dataSourceFileIsTheOneThatDefinesIt_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QString>("found");
        const QByteArray defined = "[AGENT7_AGENTI]\nDriver=lite\n";
        const QByteArray other = "[OTHER]\nDriver=lite\n";
        QTest::newRow("user's file") << defined << other << "user";
        QTest::newRow("system file") << other << defined << "system";
        QTest::newRow("both: the user's hides the system's") << QByteArray("[AGENT7_AGENTI]\n") << defined << "user";
        // When neither file defines the source the system path is returned, even though no system
        // file was written.
        QTest::newRow("neither") << other << QByteArray() << "system";
        QTest::newRow("user's section in another case") << QByteArray("[agent7_agenti]\n") << defined << "user";
        // A commented-out section header does not count as a definition.
        QTest::newRow("only commented out in the user's file") << QByteArray("#[AGENT7_AGENTI]\n") << defined << "system";
    }
    void dataSourceFileIsTheOneThatDefinesIt()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(QString, found);
        writeContent(Registry::userOdbcIniPath(), user);
        // An empty system content means no system file is written at all.
        if (!system.isEmpty())
            writeContent(Registry::systemOdbcIniPath(), system);
        QCOMPARE(Registry::dataSourceOdbcIniPath(QStringLiteral("AGENT7_AGENTI")),
                 found == u"user" ? Registry::userOdbcIniPath() : Registry::systemOdbcIniPath());
    }

    void filePathsFollowTheEnvironment()
    {
        // Inside the fixture all three paths point into its directory.
        QCOMPARE(Registry::settingsFilePath(), fixture->path(QStringLiteral("config/quorlaagent/registry.reg")));
        QCOMPARE(Registry::userOdbcIniPath(), fixture->path(QStringLiteral("odbc.ini")));
        QCOMPARE(Registry::systemOdbcIniPath(), fixture->path(QStringLiteral("odbcsys/odbc.ini")));

        const QByteArray home = qgetenv("HOME");
        // With the overriding variables unset the defaults apply, and HOME is pointed at the
        // fixture to show it is not used.
        qunsetenv("ODBCINI");
        qunsetenv("ODBCSYSINI");
        qputenv("HOME", QFile::encodeName(fixture->path()));
        const QString userIni = Registry::userOdbcIniPath();
        const QString systemIni = Registry::systemOdbcIniPath();
        // HOME is restored before the comparisons, so a failing check does not leave it changed
        // for later tests.
        qputenv("HOME", home);
        // The user's file is taken from the home directory in the password database, not from
        // HOME.
        QCOMPARE(userIni, QFile::decodeName(::getpwuid(::getuid())->pw_dir) + QStringLiteral("/.odbc.ini"));
        QCOMPARE(systemIni, QStringLiteral("/etc/odbc.ini"));
    }

    void runningCopiesKeepEachOthersValues()
    {
        constexpr int Count = 200;
        openedSettingsKey().writeString(QStringLiteral("Login"), QStringLiteral("agent7"));
        QProcess first;
        QProcess second;
        // Both writers are copies of this test binary started with writerOption, so main sends
        // them straight to writeValues. They run at the same time.
        first.start(QCoreApplication::applicationFilePath(), {writerOption, QStringLiteral("First"), QString::number(Count)});
        second.start(QCoreApplication::applicationFilePath(), {writerOption, QStringLiteral("Second"), QString::number(Count)});
        // Each writer has 60 seconds to finish and must exit with code 0.
        for (QProcess* writer : {&first, &second}) {
            QVERIFY(writer->waitForFinished(60000));
            QCOMPARE(writer->exitCode(), 0);
        }
        const Registry registry = openedSettingsKey();
        QStringList lost;
        for (const QString& prefix : {QStringLiteral("First"), QStringLiteral("Second")}) {
            for (int i = 0; i < Count; ++i) {
                // All 200 values of each writer must be present, or a write by one copy has
                // overwritten the other's.
                if (registry.readString(prefix + QString::number(i)) != QStringLiteral("value %1").arg(i))
                    lost << prefix + QString::number(i);
            }
        }
        QCOMPARE(lost, QStringList());
        // The value written before the copies started must also survive their writes.
        QCOMPARE(registry.readString(QStringLiteral("Login")), QStringLiteral("agent7"));
    }

private:
    std::unique_ptr<TestFixture> fixture;
};

int main(int argc, char** argv)
{
    // The writer mode is checked before any application object exists, so a child process runs no
    // tests and returns writeValues' exit code.
    if (argc == 4 && qstrcmp(argv[1], writerOption) == 0)
        return writeValues(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QApplication app(argc, argv);
    TestRegistry test;
    // Sets the source path that QTest uses to find test data, then runs the tests with the
    // command-line arguments.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_registry.moc"
