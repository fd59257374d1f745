// The German catalogue translates every text that the sources pass to _() or mark with N_().

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One entry of a .po or .pot file, with the lines it spans; the msgid keeps its escapes.
struct CatalogueEntry {
    // Line numbers start at 1 and count every line read, blank ones included; a firstLine of 0
    // means the entry has no line yet, and finishEntry uses that to drop it.
    int firstLine = 0;
    int lastLine = 0;
    QStringList references;
    QString msgid;
};

// Drops the first and last character without checking that they are quotes, and keeps any escapes
// inside: "Hallo" becomes Hallo.
QString unquoted(const QString& quoted)
{
    return quoted.mid(1, quoted.size() - 2);
}

// Entries are separated by blank lines. A file that cannot be opened gives an empty list, so every
// later lookup finds nothing.
QList<CatalogueEntry> readEntries(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<CatalogueEntry> entries;
    CatalogueEntry entry;
    bool inMsgid = false;
    int lineNumber = 0;
    // Only an entry that has at least one line is kept, so runs of blank lines add no empty
    // entries. Resetting inMsgid stops a quoted line from joining the msgid of the previous entry.
    const auto finishEntry = [&] {
        if (entry.firstLine > 0)
            entries << entry;
        entry = CatalogueEntry();
        inMsgid = false;
    };
    while (!file.atEnd()) {
        // Trimming makes a line of spaces count as blank, so it ends the entry.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++lineNumber;
        if (line.isEmpty()) {
            finishEntry();
            continue;
        }
        if (entry.firstLine == 0)
            entry.firstLine = lineNumber;
        entry.lastLine = lineNumber;
        // Each reference keeps its file:line form; a "#:" line with several references adds all of
        // them.
        if (line.startsWith(u"#:"))
            entry.references << line.mid(2).split(u' ', Qt::SkipEmptyParts);
        else if (line.startsWith(u"msgid "))
            entry.msgid = unquoted(line.mid(6));
        else if (line.startsWith(u'"') && inMsgid)
            entry.msgid += unquoted(line);
        // The flag is set after the line is handled, so it is true on the msgid line and stays
        // true over the quoted lines after it; msgstr ends it. Example: msgid "" then "Hallo "
        // then "Welt" gives the msgid Hallo Welt, and the quoted lines after msgstr are ignored.
        inMsgid = line.startsWith(u"msgid ") || (inMsgid && line.startsWith(u'"'));
    }
    finishEntry();
    return entries;
}

// Returns the first entry whose span holds the line, or nullptr for a blank line or a line past
// the last entry.
const CatalogueEntry* entryAtLine(const QList<CatalogueEntry>& entries, int line)
{
    for (const CatalogueEntry& entry : entries)
        if (entry.firstLine <= line && line <= entry.lastLine)
            return &entry;
    return nullptr;
}

// Both files go through the same parser, so the escaped msgids compare alike. An unknown msgid
// gives no references.
QStringList referencesOf(const QList<CatalogueEntry>& entries, const QString& msgid)
{
    for (const CatalogueEntry& entry : entries)
        if (entry.msgid == msgid)
            return entry.references;
    return {};
}

// The texts that msgcmp found missing or untranslated, one line each with where the sources use them.
QString missingTexts(const QString& msgcmpErrors, const QString& poFile, const QString& potFile)
{
    const QList<CatalogueEntry> poEntries = readEntries(poFile);
    const QList<CatalogueEntry> potEntries = readEntries(potFile);
    // The greedy first group splits at the last ":number: " in the line. Lines of another form and
    // msgcmp's warnings are skipped.
    static const QRegularExpression finding(QStringLiteral("^(.*):(\\d+): (.*)$"));
    QStringList missing;
    for (const QString& line : msgcmpErrors.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = finding.match(line);
        if (!match.hasMatch() || match.captured(3).startsWith(u"warning:"))
            continue;
        // The file that msgcmp names decides which list the line number is looked up in.
        const bool inPot = match.captured(1).endsWith(u".pot");
        const CatalogueEntry* entry = entryAtLine(inPot ? potEntries : poEntries, match.captured(2).toInt());
        if (!entry)
            continue;
        // msgcmp names the .pot for texts the catalogue lacks, the .po for untranslated or fuzzy ones.
        missing << QStringLiteral("%1: \"%2\" (%3)")
                       .arg(referencesOf(potEntries, entry->msgid).join(u' '), entry->msgid,
                            inPot ? QStringLiteral("missing") : QStringLiteral("untranslated"));
    }
    // Several error lines can fall inside one entry and give identical texts.
    missing.removeDuplicates();
    // When no line could be tied to an entry, the raw msgcmp output is the message.
    if (missing.isEmpty())
        return msgcmpErrors;
    return QStringLiteral("%1 texts are not translated in %2:\n").arg(missing.size()).arg(poFile)
           + missing.join(u'\n');
}

// An exitCode of -1 marks a run that did not end normally.
struct ToolRun {
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // Waits up to two minutes. A failed start, a timeout or a crash gives -1 with Qt's error text.
    // Otherwise only standard error is kept.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(": ") + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// Writes the sources below src, relative to the source tree, one per line, for xgettext's --files-from.
bool writeSourceList(const QString& sourceTree, const QString& listFile)
{
    // The paths are relative to the source tree because xgettext runs there. Sorting makes the
    // list independent of the directory order.
    QStringList sources;
    QDirIterator files(sourceTree + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        sources << QDir(sourceTree).relativeFilePath(files.next());
    sources.sort();
    QFile list(listFile);
    if (sources.isEmpty() || !list.open(QIODevice::WriteOnly))
        return false;
    // The trailing newline ends the last path as well.
    list.write(sources.join(u'\n').toUtf8() + '\n');
    return true;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void everyLookedUpTextIsTranslated()
    {
        const QString sourceTree = qEnvironmentVariable("QA_SOURCE_DIR");
        QVERIFY2(!sourceTree.isEmpty(), "QA_SOURCE_DIR must name the source tree");
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString sourceList = work.filePath(QStringLiteral("sources.txt"));
        const QString pot = work.filePath(QStringLiteral("messages.pot"));
        // The catalogue is read from the source tree, while the template goes to a temporary
        // folder that is removed after the test.
        const QString po = sourceTree + QStringLiteral("/locale/de/LC_MESSAGES/default.po");
        QVERIFY2(writeSourceList(sourceTree, sourceList), "no sources found below src");

        // The header is kept: without its charset xgettext cannot write the accented Italian texts.
        const ToolRun extraction =
            runTool(QStringLiteral("xgettext"),
                    {QStringLiteral("--from-code=UTF-8"), QStringLiteral("-C"), QStringLiteral("-k_"),
                     QStringLiteral("-kN_"), QStringLiteral("--force-po"), QStringLiteral("--no-wrap"),
                     QStringLiteral("--files-from=") + sourceList, QStringLiteral("--output=") + pot},
                    sourceTree);
        // xgettext's error output is the failure message.
        QVERIFY2(extraction.exitCode == 0, qPrintable(extraction.errors));

        // The .po comes before the .pot. Any nonzero exit fails the test with the list built by
        // missingTexts.
        const ToolRun comparison =
            runTool(QStringLiteral("msgcmp"), {QStringLiteral("--no-fuzzy-matching"), po, pot}, sourceTree);
        if (comparison.exitCode != 0)
            QFAIL(qPrintable(missingTexts(comparison.errors, po, pot)));
    }
};

// No GUI is needed: the test only runs tools and reads files.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
