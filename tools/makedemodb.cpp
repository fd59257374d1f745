// makedemodb: makes a fresh demo database for the order-entry program (SQLite), its tables from the
// schema script and every table filled with reproducible demo data.

#include "DemoDatabase.h"
#include "DemoGenerator.h"
#include "DemoVocabulary.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

// Exit codes of main: 2 for a wrong command line, an unreadable schema script or an output file
// that exists without --force, after which "see --help" is printed; 1 for any error while the
// database is made; 0 on success or after printing the help.
constexpr int usageError = 2;
constexpr int failure = 1;

// The defaults of demo are those of DemoOptions itself; readSettings passes each one to
// integerOption as the fallback, so an option left out keeps its default.
struct Settings {
    QString output;
    QString schema;
    bool force = false;
    DemoOptions demo;
};

// Kept apart from other runtime errors only so that main can tell a mistake in the call (exit 2)
// from a failure of the work (exit 1).
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

void printError(const QString& text)
{
    std::fprintf(stderr, "makedemodb: %s\n", qPrintable(text));
}

// Returns the fallback when the option is absent, otherwise the parsed value checked against the
// inclusive range lowest..highest; for example --agents 100 with the range 1 to 99 throws
// "--agents wants a whole number from 1 to 99, not "100"". Text that is not a number fails the
// same way.
qint64 integerOption(const QCommandLineParser& parser, const QString& name, qint64 fallback, qint64 lowest,
                     qint64 highest)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < lowest || value > highest)
        throw UsageError(QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                             .arg(name)
                             .arg(lowest)
                             .arg(highest)
                             .arg(parser.value(name))
                             .toStdString());
    return value;
}

// The settings of the command line; none when only the help was asked for (and printed).
std::optional<Settings> readSettings(const QCoreApplication& application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a demo database (SQLite) for the order-entry program: the tables of the schema script,\n"
                       "filled with reproducible data around the reference day. The demo login \"quorlaagent\"\n"
                       "(user QUORLAAGENT) acts for every agent."));
    parser.addHelpOption();
    parser.addOptions({
        {"output", "The database file to make (required).", "file"},
        {"force", "Replace the output file when it exists."},
        {"schema", "The schema script (default: " QA_DEFAULT_SCHEMA ").", "file"},
        {"articles", "Number of items (default 2000).", "n"},
        {"variants-max",
         QStringLiteral("Most variants of one item, 0 to %1 (default 12).").arg(vocabulary::largestVariantCount()),
         "n"},
        {"customers", "Number of customers (default 300).", "n"},
        {"agents", "Number of agents, 1 to 99 (default 4).", "n"},
        {"alternative-codes",
         "Number of alternative codes (default: those of the items, about 8 for every 100); fewer cut them short, "
         "more add further renumbered items.",
         "n"},
        {"discount-rules",
         "Number of discount rules (default: those of the items, groups and customers); fewer cut them short, "
         "more add further rules of customers, groups and promotions.",
         "n"},
        {"seed", "Seed of the data (default 1); the same seed and day give the same data.", "n"},
        {"today", "The reference day, yyyy-mm-dd (default: the current date).", "date"},
    });
    // Fails on unknown options or an option missing its value; the parser's own message becomes
    // the usage error.
    if (!parser.parse(application.arguments()))
        throw UsageError(parser.errorText().toStdString());
    // Printing the help makes readSettings return nothing, so main exits with 0 without making a
    // database.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(("unexpected argument \"" + parser.positionalArguments().first() + "\"").toStdString());
    // Also rejects --output given with an empty value.
    if (parser.value(QStringLiteral("output")).isEmpty())
        throw UsageError("--output <file> is required");

    Settings settings;
    settings.output = parser.value(QStringLiteral("output"));
    settings.force = parser.isSet(QStringLiteral("force"));
    settings.schema = parser.isSet(QStringLiteral("schema")) ? parser.value(QStringLiteral("schema"))
                                                             : QStringLiteral(QA_DEFAULT_SCHEMA);
    DemoOptions& demo = settings.demo;
    // The highest bounds all stay below the int range, so the casts keep every accepted value.
    demo.articles = static_cast<int>(integerOption(parser, "articles", demo.articles, 1, 5'000'000));
    demo.variantsMax =
        static_cast<int>(integerOption(parser, "variants-max", demo.variantsMax, 0, vocabulary::largestVariantCount()));
    demo.customers = static_cast<int>(integerOption(parser, "customers", demo.customers, 1, 1'000'000));
    demo.agents = static_cast<int>(integerOption(parser, "agents", demo.agents, 1, 99));
    demo.alternativeCodes =
        static_cast<int>(integerOption(parser, "alternative-codes", demo.alternativeCodes, 0, 50'000'000));
    demo.discountRules = static_cast<int>(integerOption(parser, "discount-rules", demo.discountRules, 0, 50'000'000));
    // toULongLong rejects text and signs it cannot read, so any unsigned 64-bit number is a valid
    // seed.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        demo.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            throw UsageError(
                ("--seed wants a whole number from 0, not \"" + parser.value(QStringLiteral("seed")) + "\"")
                    .toStdString());
    }
    // Without --today the reference day is the current date, so the same seed still gives
    // different data on different days.
    demo.today = QDate::currentDate();
    if (parser.isSet(QStringLiteral("today"))) {
        // An impossible day such as 2023-02-30 comes back invalid and is rejected, as is any year
        // before 1900.
        demo.today = QDate::fromString(parser.value(QStringLiteral("today")), QStringLiteral("yyyy-MM-dd"));
        if (!demo.today.isValid() || demo.today.year() < 1900)
            throw UsageError(
                ("--today wants a day as yyyy-mm-dd, not \"" + parser.value(QStringLiteral("today")) + "\"")
                    .toStdString());
    }
    return settings;
}

// A schema script that cannot be opened counts as a usage error (exit 2); its bytes are read as
// UTF-8.
QString readSchema(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(("cannot read the schema script " + path + ": " + file.errorString()).toStdString());
    return QString::fromUtf8(file.readAll());
}

// The file the database is made in, beside the output; removed unless it was moved into place.
class PartialFile {
public:
    // The name is hidden and carries the process id, e.g. output /data/demo.db in process 4321
    // gives /data/.demo.db.4321.partial; lying in the output's directory keeps the later rename on
    // the same file system.
    explicit PartialFile(const QString& output)
        : path_(QFileInfo(output).absoluteDir().filePath(QStringLiteral(".%1.%2.partial")
                                                             .arg(QFileInfo(output).fileName())
                                                             .arg(QCoreApplication::applicationPid())))
    {
        // A leftover of the same name is removed first, so NewOnly fails only when the file cannot
        // be created at all.
        QFile::remove(path_);
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw std::runtime_error(("cannot write " + output + ": " + file.errorString()).toStdString());
    }
    // Also runs while an exception unwinds, so a failed run removes the partial file.
    ~PartialFile()
    {
        if (!kept_)
            QFile::remove(path_);
    }
    // Without copies only one object can remove the file.
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const QString& path() const { return path_; }
    // Moves the file to its final name, replacing a file of that name.
    void moveTo(const QString& output)
    {
        // errno is read only when rename fails, for the message; kept_ is set only after the move
        // succeeds.
        if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(output).constData()) != 0)
            throw std::runtime_error(
                ("cannot move the database to " + output + ": " + std::strerror(errno)).toStdString());
        kept_ = true;
    }

private:
    QString path_;
    bool kept_ = false;
};

// Makes the database beside the output and moves it into place only when complete, so that a
// failed run leaves no half-made database behind.
QString makeDatabase(const Settings& settings, const QString& schema)
{
    PartialFile partial(settings.output);
    QString summary;
    {
        // The inner braces end the database object before the rename, so its destructor has run
        // before the file is moved.
        DemoDatabase database(partial.path(), schema);
        generateDemoData(database, settings.demo);
        database.finish();
        summary = database.summary();
    }
    // The output was checked in main already, but a file of that name may have been made during
    // the generation; without --force it is left alone and the partial file is removed.
    if (!settings.force && QFileInfo::exists(settings.output))
        throw std::runtime_error(
            (settings.output + " appeared while the database was made; not replaced").toStdString());
    partial.moveTo(settings.output);
    return summary;
}

} // namespace

// Two stages: the first try catches only usage errors, the second catches every std::exception
// from making the database.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("makedemodb"));
    Settings settings;
    QString schema;
    try {
        const std::optional<Settings> given = readSettings(application);
        if (!given)
            return 0;
        settings = *given;
        // Checked before the schema is read and the data made, so a run that would not be allowed
        // to replace the file stops at once.
        if (QFileInfo::exists(settings.output) && !settings.force)
            throw UsageError((settings.output + " exists already; use --force to replace it").toStdString());
        schema = readSchema(settings.schema);
    } catch (const UsageError& error) {
        printError(QString::fromStdString(error.what()));
        printError(QStringLiteral("see --help"));
        return usageError;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const QString summary = makeDatabase(settings, schema);
        // elapsed() is in milliseconds; for example 12345 ms prints as "12.3 s".
        std::printf("%s: %s (%.1f s)\n", qPrintable(settings.output), qPrintable(summary),
                    static_cast<double>(timer.elapsed()) / 1000.0);
    } catch (const std::exception& error) {
        printError(QString::fromStdString(error.what()));
        return failure;
    }
    return 0;
}
