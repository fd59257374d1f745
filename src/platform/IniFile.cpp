/*
 * Reads and edits an INI file as a list of raw byte lines, one per LF. Each public call reads the
 * whole file again through readLines, finds the section and entry by scanning with parseLine and,
 * for edits, changes, inserts or removes single lines before writeLines replaces the file. Nothing
 * but the path is kept between calls, so every call sees the file as it is on disk. Lines keep
 * their own bytes, a trailing CR included, because the split is on LF only.
 */
#include "IniFile.h"

#include "PlatformError.h"
#include "ReplaceFile.h"
#include "Translation.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Other covers blank lines, comments and any line that is neither a header nor holds an '='.
enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;
    QString value;
};

// trimmed() also strips a line's CR, so names and values never carry it. A header without ']'
// still counts, its name being the rest of the line: "[odbc" gives "odbc". An entry splits at its
// first '=', so "a = b=c" gives the name "a" and the value "b=c".
ParsedLine parseLine(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    // A line is a comment only when '#' or ';' is its first non-blank character.
    if (text.isEmpty() || text.startsWith('#') || text.startsWith(';'))
        return {};
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        const QByteArray name = close < 0 ? text.mid(1) : text.mid(1, close - 1);
        return {LineKind::Section, QString::fromUtf8(name).trimmed(), QString()};
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    return {LineKind::Entry, QString::fromUtf8(text.left(equals)).trimmed(),
            QString::fromUtf8(text.mid(equals + 1)).trimmed()};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A section's header line and the index just past its last line.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
    bool found() const { return header >= 0; }
};

// Only the first header with that name is found. For the lines "[A]", "x=1", "", "[B]" and the
// section "a", the header is 0 and the end is 3.
SectionRange findSection(const QByteArrayList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine line = parseLine(lines[i]);
        if (line.kind != LineKind::Section || !sameName(line.name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && parseLine(lines[end]).kind != LineKind::Section)
            ++end;
        return {i, end};
    }
    return {};
}

// Only lines inside the range are searched, so the same name in another section never matches, and
// the first match wins.
qsizetype findEntry(const QByteArrayList& lines, const SectionRange& range, const QString& name)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const ParsedLine line = parseLine(lines[i]);
        if (line.kind == LineKind::Entry && sameName(line.name, name))
            return i;
    }
    return -1;
}

// New entries go after the section's last entry, so that blank lines and comments that lead into the
// next section stay with it.
qsizetype insertionPoint(const QByteArrayList& lines, const SectionRange& range)
{
    // A section without entries gets its first entry right after its header.
    qsizetype point = range.header + 1;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (parseLine(lines[i]).kind == LineKind::Entry)
            point = i + 1;
    }
    return point;
}

// The entry line with a new value; the name, the '=' and the blanks after it keep their spelling.
QByteArray withValue(const QByteArray& line, const QString& value)
{
    // Entry lines always hold an '=', so start is at least 1. "Driver = old\r" keeps "Driver = ",
    // then the new value, then the "\r"; the rest of the old line is replaced.
    qsizetype start = line.indexOf('=') + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return line.left(start) + value.toUtf8() + (line.endsWith('\r') ? "\r" : "");
}

// Stored lines carry no LF; the CR is added here so that joining with LF gives CR LF.
QByteArray newLine(const QString& text, bool crlf)
{
    return text.toUtf8() + (crlf ? "\r" : "");
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Files written with CR LF line ends get CR LF on added lines too.
bool usesCrLf(const QByteArrayList& lines)
{
    // Only the first line decides.
    return !lines.isEmpty() && lines.first().endsWith('\r');
}

void checkSectionName(const QString& path, const QString& section)
{
    // These rules keep the written header readable as the same name: a ']' would end it early, and
    // a line break would split it.
    if (section.isEmpty() || section.contains(u']') || hasLineBreak(section))
        throw PlatformError(_("Impossibile scrivere '%1': nome di sezione non valido '%2'").arg(path, section));
}

void checkEntry(const QString& path, const QString& name, const QString& value)
{
    // A '=' in a name would split it, and a leading '[', '#' or ';' would turn the line into a
    // header or a comment; front() runs only after the empty name is refused.
    if (name.isEmpty() || name.contains(u'=') || hasLineBreak(name) || QStringLiteral("[#;").contains(name.front()))
        throw PlatformError(_("Impossibile scrivere '%1': nome di voce non valido '%2'").arg(path, name));
    if (hasLineBreak(value))
        throw PlatformError(_("Impossibile scrivere '%1': il valore di '%2' contiene un a capo").arg(path, name));
}

// A blank line separates the new header from a non-blank last line. The returned range holds only
// the header, so an entry is inserted right after it.
SectionRange appendSection(QByteArrayList& lines, const QString& section)
{
    const bool crlf = usesCrLf(lines);
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
        lines.append(newLine(QString(), crlf));
    lines.append(newLine(u'[' + section + u']', crlf));
    return {lines.size() - 1, lines.size()};
}

} // namespace

IniFile::IniFile(const QString& path)
    : path_(path)
{
}

bool IniFile::exists() const
{
    return QFileInfo::exists(path_);
}

QStringList IniFile::sections() const
{
    QStringList result;
    // Headers are listed in file order, repeated names included.
    for (const QByteArray& text : readLines()) {
        const ParsedLine line = parseLine(text);
        if (line.kind == LineKind::Section)
            result.append(line.name);
    }
    return result;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(readLines(), section.trimmed()).found();
}

bool IniFile::hasEntry(const QString& section, const QString& name) const
{
    const QByteArrayList lines = readLines();
    // Names are trimmed here because parseLine trims the names it reads.
    const SectionRange range = findSection(lines, section.trimmed());
    return range.found() && findEntry(lines, range, name.trimmed()) >= 0;
}

QString IniFile::readString(const QString& section, const QString& name, const QString& defaultValue) const
{
    const QByteArrayList lines = readLines();
    const SectionRange range = findSection(lines, section.trimmed());
    if (!range.found())
        return defaultValue;
    const qsizetype entry = findEntry(lines, range, name.trimmed());
    // The line is parsed again to get its trimmed value.
    return entry < 0 ? defaultValue : parseLine(lines[entry]).value;
}

void IniFile::writeString(const QString& section, const QString& name, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString entryName = name.trimmed();
    // The checks run before reading, so a refused name or value never touches the file.
    checkSectionName(path_, sectionName);
    checkEntry(path_, entryName, value);
    QByteArrayList lines = readLines();
    SectionRange range = findSection(lines, sectionName);
    if (!range.found())
        range = appendSection(lines, sectionName);
    const qsizetype entry = findEntry(lines, range, entryName);
    if (entry < 0) {
        // usesCrLf runs after appendSection; only the first line decides, so an added section
        // never changes the answer.
        lines.insert(insertionPoint(lines, range), newLine(entryName + u'=' + value, usesCrLf(lines)));
    } else {
        const QByteArray updated = withValue(lines[entry], value);
        // An unchanged value does not rewrite the file.
        if (updated == lines[entry])
            return;
        lines[entry] = updated;
    }
    writeLines(lines);
}

void IniFile::addSection(const QString& section)
{
    const QString name = section.trimmed();
    checkSectionName(path_, name);
    QByteArrayList lines = readLines();
    // An existing section leaves the file as it is.
    if (findSection(lines, name).found())
        return;
    appendSection(lines, name);
    writeLines(lines);
}

bool IniFile::removeEntry(const QString& section, const QString& name)
{
    QByteArrayList lines = readLines();
    const SectionRange range = findSection(lines, section.trimmed());
    if (!range.found())
        return false;
    const qsizetype entry = findEntry(lines, range, name.trimmed());
    if (entry < 0)
        return false;
    // Only the entry line goes; comments above it stay.
    lines.removeAt(entry);
    writeLines(lines);
    return true;
}

QByteArrayList IniFile::readLines() const
{
    // A missing file reads as no lines, so a write creates it.
    if (!exists())
        return {};
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(_("Impossibile leggere '%1': %2").arg(path_, file.errorString()));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(_("Impossibile leggere '%1': %2").arg(path_, file.errorString()));
    if (content.isEmpty())
        return {};
    // A final LF leaves an empty last element, which is dropped. A file without a final LF gets
    // one on the next write, because writeLines appends it.
    QByteArrayList lines = content.split('\n');
    if (content.endsWith('\n'))
        lines.removeLast();
    return lines;
}

void IniFile::writeLines(const QByteArrayList& lines) const
{
    // replaceFile returns an error text, empty when the write succeeded.
    const QString error = replaceFile(path_, lines.join('\n') + '\n');
    if (!error.isEmpty())
        throw PlatformError(_("Impossibile scrivere '%1': %2").arg(path_, error));
}
