/*
 * Maps each target name to a function that writes the fuzz input where one reader expects it, runs
 * that reader and checks with require that a promise held, aborting through qFatal when one is
 * broken. All targets share one temporary folder made on first use and kept for the process, and
 * the registry target points XDG_CONFIG_HOME and ODBCINI into it once, before any Registry is
 * built. Where a reader is expected to refuse input, its target catches that reader's exception
 * (PlatformError or ReportError), so a refusal is a normal return. fuzzTarget looks a name up in a
 * static map, and fuzzTargetNames lists the same keys.
 */
#include "FuzzTargets.h"

#include "Catalogue.h"
#include "IniFile.h"
#include "MemTable.h"
#include "NewsFile.h"
#include "PlatformError.h"
#include "ProgramVersion.h"
#include "Registry.h"
#include "ReportEngine.h"
#include "Tokenizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>

namespace {

// Every target works in one folder for the whole run, which also holds the settings and the odbc.ini.
const QTemporaryDir& workFolder()
{
    // A function-local static is made once, on the first call, and removed with its files at exit;
    // if it could not be made, every call aborts rather than writing elsewhere.
    static const QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("No temporary folder for the fuzz targets");
    return folder;
}

QString workPath(const QString& name)
{
    return workFolder().filePath(name);
}

void writeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are created first, since targets write into subfolders such as
    // locale/de/LC_MESSAGES that do not exist at the start.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate leaves no tail of a longer earlier input; a short write aborts, since the reader
    // would then be fuzzed with something other than the input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("Cannot write the fuzz input %s", qPrintable(path));
}

void require(bool promiseKept, const char* promise)
{
    if (!promiseKept)
        qFatal("Broken promise: %s", promise);
}

void fuzzNewsFile(const QByteArray& input)
{
    const QString path = workPath(QStringLiteral("news_01.xml"));
    writeFile(path, input);
    const NewsFile news = readNewsFile(path, ProgramVersion{1, 0, 0});
    // An input that yields an error must not also offer update text; an input that reads without
    // error is not checked here.
    require(news.error.isEmpty() || news.updateText.isEmpty(), "an invalid news file offers no update");
    newsSyntaxError(input);
}

// The settings file and the user's odbc.ini of Registry, both inside the work folder.
void pointRegistryAtWorkFolder()
{
    static const bool pointed = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(workPath(QStringLiteral("config"))));
        qputenv("ODBCINI", QFile::encodeName(workPath(QStringLiteral("odbc.ini"))));
        return true;
    }();
    Q_UNUSED(pointed);
}

void fuzzRegistry(const QByteArray& input)
{
    pointRegistryAtWorkFolder();
    // The settings file is overwritten with the input before the Registry is built, so each run
    // reads only this input.
    writeFile(Registry::settingsFilePath(), input);
    const QString key = QStringLiteral("\\Software\\Zelto\\QuorlaAgent");
    Registry registry;
    try {
        // Results of the reads are ignored: only a crash, a hang or a broken promise counts.
        registry.keyExists(QStringLiteral("\\Software"));
        // A key that cannot be opened or created ends the run without a check.
        if (!registry.openKey(key, true))
            return;
        for (const QString& name : {QStringLiteral("Name"), QStringLiteral("Count")}) {
            if (registry.valueType(name) == Registry::ValueType::String)
                registry.readString(name);
        }
        // The value holds a backslash, a quote, a newline, a carriage return and a NUL, all of
        // which a text settings format must escape for the value to read back the same.
        const QString value = QStringLiteral("a\\b\"c\nd\re") + QChar(0) + QStringLiteral("f");
        registry.writeString(QStringLiteral("Fuzz"), value);
        require(registry.readString(QStringLiteral("Fuzz")) == value, "a written settings value reads back");
    } catch (const PlatformError&) {
        // A settings file the program does not understand is refused; that is the promise.
    }
}

void fuzzOdbcIni(const QByteArray& input)
{
    const QString path = workPath(QStringLiteral("fuzz-odbc.ini"));
    writeFile(path, input);
    // ini reads the file, a second IniFile writes to the same path below, and ini is asked again
    // afterwards, so the check requires that ini sees the other object's write.
    const IniFile ini(path);
    try {
        const QStringList sections = ini.sections();
        for (const QString& section : sections)
            ini.readString(section, QStringLiteral("Database"), QString());
        // With no sections in the input a fixed section name is written instead, so an empty file
        // still tests the write.
        const QString section = sections.isEmpty() ? QStringLiteral("QuorlaAgent") : sections.first();
        IniFile(path).writeString(section, QStringLiteral("Database"), QStringLiteral("/tmp/x.db"));
        require(ini.readString(section, QStringLiteral("Database"), QString()) == QStringLiteral("/tmp/x.db"),
                "a written odbc.ini entry reads back");
    } catch (const PlatformError&) {
        // Sections whose names the format cannot write again are refused.
    }
}

// The first byte is the separator, the rest the text.
void fuzzTokenizer(const QByteArray& input)
{
    // An empty input has no separator byte.
    if (input.isEmpty())
        return;
    const QString text = QString::fromUtf8(input.mid(1));
    // The separator byte is taken as Latin-1, so every byte value gives one character, while the
    // text is decoded as UTF-8.
    Tokenizer tokenizer(QString(QChar::fromLatin1(input.at(0))));
    tokenizer.setText(text);
    // Every field but the last takes at least its separator away.
    qsizetype fields = 0;
    // The loop stops at the first empty token; a text of 3 characters allows at most 4 fields, so
    // a fifth token means the tokenizer stopped advancing.
    while (!tokenizer.nextToken().isEmpty())
        require(++fields <= text.size() + 1, "the split of a text ends");
    // The same text is also parsed as a version; the result is not used.
    ProgramVersion::fromText(text);
}

void fuzzCatalogue(const QByteArray& input)
{
    const QString root = workPath(QStringLiteral("locale"));
    // The input becomes the German catalogue file under the root that Catalogue is given.
    writeFile(root + QStringLiteral("/de/LC_MESSAGES/default.mo"), input);
    const Catalogue catalogue("de", root.toStdString());
    for (const char* msgid : {"", "Ordini", "Annulla", "Stampa"})
        catalogue.find(msgid);
}

// A data set with the kinds of values that reports show.
const SimpleMemTable& reportData()
{
    // Built once, with two rows of extremes: 1e300 and a negative amount, the largest int and its
    // negation, a full timestamp and an unparseable date, and a name with HTML-special characters;
    // a_fax is left without values.
    static const SimpleMemTable table = [] {
        SimpleMemTable data;
        data.addField(QStringLiteral("A_NAME"), SimpleMemTable::FieldType::Text);
        data.addField(QStringLiteral("a_amount"), SimpleMemTable::FieldType::Double);
        data.addField(QStringLiteral("a_count"), SimpleMemTable::FieldType::Integer);
        data.addField(QStringLiteral("a_date"), SimpleMemTable::FieldType::Text);
        data.addField(QStringLiteral("a_fax"), SimpleMemTable::FieldType::Text);
        data.open();
        for (int row = 0; row < 2; ++row) {
            data.append();
            data.setValue(QStringLiteral("A_NAME"), QStringLiteral("<Rossi & Figli> \"srl\""));
            data.setValue(QStringLiteral("a_amount"), row ? -1234567.891 : 1e300);
            data.setValue(QStringLiteral("a_count"), row ? 2147483647 : -2147483647);
            data.setValue(QStringLiteral("a_date"), row ? QStringLiteral("2025-03-01 10:20:30") : QStringLiteral("x"));
        }
        return data;
    }();
    return table;
}

void fuzzReport(const QByteArray& input)
{
    try {
        // The rendered HTML also goes through reportPageLayout, so its page settings are read as
        // well.
        reportPageLayout(renderReportTemplate(QString::fromUtf8(input), reportData()));
    } catch (const ReportError&) {
        // A template the engine cannot read is refused with its reason.
    }
}

const std::map<QString, FuzzTarget>& targets()
{
    static const std::map<QString, FuzzTarget> all = {
        {QStringLiteral("news"), fuzzNewsFile},     {QStringLiteral("registry"), fuzzRegistry},
        {QStringLiteral("odbcini"), fuzzOdbcIni},   {QStringLiteral("tokenizer"), fuzzTokenizer},
        {QStringLiteral("catalogue"), fuzzCatalogue}, {QStringLiteral("report"), fuzzReport},
    };
    return all;
}

} // namespace

QStringList fuzzTargetNames()
{
    QStringList names;
    // std::map orders its keys, so the names come out sorted: catalogue, news, odbcini, registry,
    // report, tokenizer.
    for (const auto& [name, target] : targets())
        names << name;
    return names;
}

FuzzTarget fuzzTarget(const QString& name)
{
    const auto found = targets().find(name);
    // An unknown name aborts instead of returning an empty std::function, which would throw
    // bad_function_call at the first input.
    if (found == targets().end())
        qFatal("No fuzz target %s", qPrintable(name));
    return found->second;
}
