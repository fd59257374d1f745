// INI files as unixODBC reads them, and edits that leave every other line as it was.

#include "IniFile.h"
#include "PlatformError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Sentinel default passed to `readString`; it appears nowhere in the sample file, so getting it
// back means the entry was not found, and `lookup` also uses it to derive the expected `hasEntry`
// result.
const QString missing = QStringLiteral("<default>");

// Sample file covering comments with `;` and `#`, an entry before any section, padded names and
// values, `=` and `;` inside a value, a repeated section differing only in letter case, and CR LF
// endings in the last section.
const QByteArray odbcIni = "; leading comment\n"
                           "Orphan=before any section\n"
                           "[ODBC Data Sources]\n"
                           "QuorlaAgent = SQLite3 driver\n"
                           "\n"
                           "[QuorlaAgent]\n"
                           "  Driver   =   /usr/lib/libsqlite3odbc.so   \n"
                           "Database=/home/agent/QuorlaAgent.db\n"
                           "# Autocommit=Off\n"
                           ";Trace=Yes\n"
                           "Empty=\n"
                           "Options=a=b;c\n"
                           "\n"
                           "[quorlaagent]\n"
                           "Database=/the/second/section/is/not/read\n"
                           "[ Other ]\r\n"
                           "Autocommit=On\r\n";

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Each slot or row gets a fresh fixture, and `cleanup` releases it, so written files never
    // carry over between rows.
    void init() { fixture = std::make_unique<TestFixture>(); }
    void cleanup() { fixture.reset(); }

    void lookup_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("as written") << "QuorlaAgent" << "Database" << "/home/agent/QuorlaAgent.db";
        // Section and entry names both match regardless of letter case.
        QTest::newRow("other letter case") << "QUORLAAGENT" << "database" << "/home/agent/QuorlaAgent.db";
        // Blanks around the name and the value are trimmed, including the trailing blanks after
        // the path.
        QTest::newRow("blanks around name and value") << "quorlaagent" << "DRIVER" << "/usr/lib/libsqlite3odbc.so";
        // The blanks inside the brackets are trimmed, and the CR of the CR LF ending is not part
        // of the value "On".
        QTest::newRow("blanks in the section header") << "Other" << "Autocommit" << "On";
        QTest::newRow("commented out with #") << "QuorlaAgent" << "Autocommit" << missing;
        QTest::newRow("commented out with ;") << "QuorlaAgent" << "Trace" << missing;
        QTest::newRow("empty value") << "QuorlaAgent" << "Empty" << "";
        // Only the first `=` splits name from value, and a `;` inside a value does not start a
        // comment.
        QTest::newRow("'=' and ';' inside the value") << "QuorlaAgent" << "Options" << "a=b;c";
        // This name is an entry of `[ODBC Data Sources]`, so it is not found under the section
        // that shares its name.
        QTest::newRow("entry of another section") << "QuorlaAgent" << "QuorlaAgent" << missing;
        // An entry above the first header belongs to no section, not even the first one that
        // follows it.
        QTest::newRow("entry before any section") << "ODBC Data Sources" << "Orphan" << missing;
        QTest::newRow("missing section") << "Missing" << "Database" << missing;
    }
    void lookup()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const IniFile ini(fixture->writeFile(QStringLiteral("odbc.ini"), odbcIni));
        QCOMPARE(ini.readString(section, name, missing), value);
        // `hasEntry` must agree with the lookup: it is true exactly when the sentinel did not come
        // back, so an empty value still counts as present.
        QCOMPARE(ini.hasEntry(section, name), value != missing);
    }

    // A missing file does not throw; it reports that it does not exist, returns the default for
    // any read and lists no sections.
    void missingFileFindsNothing()
    {
        const IniFile ini(fixture->path(QStringLiteral("none.ini")));
        QVERIFY(!ini.exists());
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("X"), missing), missing);
        QVERIFY(ini.sections().isEmpty());
    }

    void writeChangesOnlyItsLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // Only the value text changes, so the blanks around `=` stay, and the section and name
        // still match case-insensitively.
        QTest::newRow("replaced value keeps the spacing")
            << QByteArray("# by hand\n[A]\nDriver  =  old\nDatabase=x\n\n[B]\nDriver=keep\n") << "a" << "DRIVER" << "new"
            << QByteArray("# by hand\n[A]\nDriver  =  new\nDatabase=x\n\n[B]\nDriver=keep\n");
        // A new entry goes right after the section's last entry, ahead of the blank line and the
        // comment that introduce the next section.
        QTest::newRow("new entry after the section's last entry")
            << QByteArray("[A]\nDriver=d\n\n; about B\n[B]\nX=1\n") << "A" << "Autocommit" << "On"
            << QByteArray("[A]\nDriver=d\nAutocommit=On\n\n; about B\n[B]\nX=1\n");
        QTest::newRow("new entry in an empty section")
            << QByteArray("[A]\n[B]\n") << "A" << "X" << "1" << QByteArray("[A]\nX=1\n[B]\n");
        // A file that lacks a final line break gets one, then a blank line, then the new section.
        QTest::newRow("new section at the end")
            << QByteArray("[A]\nX=1") << "New" << "Database" << "/d.db" << QByteArray("[A]\nX=1\n\n[New]\nDatabase=/d.db\n");
        QTest::newRow("empty file") << QByteArray("") << "A" << "X" << "1" << QByteArray("[A]\nX=1\n");
        // New and rewritten lines take the file's CR LF ending instead of a bare line feed.
        QTest::newRow("CR LF file, new entry")
            << QByteArray("[A]\r\nX=1\r\n") << "A" << "Y" << "2" << QByteArray("[A]\r\nX=1\r\nY=2\r\n");
        QTest::newRow("CR LF file, replaced value")
            << QByteArray("[A]\r\nX=1\r\n") << "A" << "X" << "3" << QByteArray("[A]\r\nX=3\r\n");
        // A byte that is not valid UTF-8 in an untouched comment is written back byte for byte.
        QTest::newRow("bytes that are no UTF-8 stay")
            << QByteArray("; caf\xe9\n[A]\nX=1\n") << "A" << "X" << "2" << QByteArray("; caf\xe9\n[A]\nX=2\n");
        QTest::newRow("only the first of repeated sections")
            << QByteArray("[A]\nX=1\n[a]\nX=1\n") << "A" << "X" << "2" << QByteArray("[A]\nX=2\n[a]\nX=1\n");
        // A commented-out entry does not count as the entry, so the new line goes right after the
        // header and the comment stays.
        QTest::newRow("commented entry stays a comment")
            << QByteArray("[A]\n;X=1\n") << "A" << "X" << "2" << QByteArray("[A]\nX=2\n;X=1\n");
    }
    void writeChangesOnlyItsLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = fixture->writeFile(QStringLiteral("odbc.ini"), before);
        // Separate `IniFile` objects write and then read back, so the change must have reached the
        // file and not only an in-memory copy.
        IniFile(path).writeString(section, name, value);
        QCOMPARE(contentOf(path), after);
        QCOMPARE(IniFile(path).readString(section, name, missing), value);
    }

    void writeCreatesAMissingFile()
    {
        IniFile ini(fixture->path(QStringLiteral("new.ini")));
        ini.writeString(QStringLiteral("QuorlaAgent"), QStringLiteral("Database"), QStringLiteral("/Città/a.db"));
        // A non-ASCII value is written to the new file encoded as UTF-8.
        QCOMPARE(contentOf(ini.path()), QByteArray("[QuorlaAgent]\nDatabase=/Citt\xc3\xa0/a.db\n"));
    }

    void removeEntryRemovesOnlyItsLine()
    {
        const QString path = fixture->writeFile(QStringLiteral("odbc.ini"), "[A]\nX=1\nY=2\n[B]\nX=3\n");
        IniFile ini(path);
        // Removal matches case-insensitively and returns true; the second call returns false
        // because the line is gone, and `[B]`'s `X` is untouched.
        QVERIFY(ini.removeEntry(QStringLiteral("a"), QStringLiteral("x")));
        QVERIFY(!ini.removeEntry(QStringLiteral("A"), QStringLiteral("X")));
        QCOMPARE(contentOf(path), QByteArray("[A]\nY=2\n[B]\nX=3\n"));
    }

    void writesTheFormatCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in the value") << "A" << "X" << "1\nY=2";
        QTest::newRow("carriage return in the value") << "A" << "X" << "1\r";
        QTest::newRow("'=' in the name") << "A" << "X=Y" << "1";
        QTest::newRow("name that reads as a comment") << "A" << "#X" << "1";
        // A name that is blank after trimming counts as empty and is refused.
        QTest::newRow("empty name") << "A" << " " << "1";
        QTest::newRow("']' in the section") << "A]B" << "X" << "1";
        QTest::newRow("empty section") << "" << "X" << "1";
    }
    void writesTheFormatCannotHoldAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const QByteArray before = "[A]\nX=0\n";
        const QString path = fixture->writeFile(QStringLiteral("odbc.ini"), before);
        // Each refused write throws `PlatformError`, and the following comparison shows the file
        // is left exactly as it was.
        QVERIFY_THROWS_EXCEPTION(PlatformError, IniFile(path).writeString(section, name, value));
        QCOMPARE(contentOf(path), before);
    }

    void failuresNameTheFile_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("folder in place of the file") << true;
        QTest::newRow("file in a missing folder") << false;
    }
    void failuresNameTheFile()
    {
        QFETCH(bool, isFolder);
        const QString path = fixture->path(QStringLiteral("place/odbc.ini"));
        // For the folder row, creating `place/odbc.ini/keep` turns the ini path into a folder;
        // otherwise `place` does not exist at all.
        if (isFolder)
            fixture->writeFile(QStringLiteral("place/odbc.ini/keep"), "x");
        IniFile ini(path);
        try {
            ini.writeString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("1"));
            QFAIL("the write did not fail");
        } catch (const PlatformError& error) {
            // The error message must contain the full path of the file that failed.
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        if (isFolder) {
            // Unlike a missing file, a folder at the path makes a read throw too, and the folder's
            // contents stay unchanged.
            QVERIFY_THROWS_EXCEPTION(PlatformError, ini.readString(QStringLiteral("A"), QStringLiteral("X"), QString()));
            QCOMPARE(QDir(path).entryList(QDir::Files), QStringList{QStringLiteral("keep")});
        } else {
            // The failed write must not create the missing parent folder.
            QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
        }
    }

private:
    std::unique_ptr<TestFixture> fixture;
};

QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
