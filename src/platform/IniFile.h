#pragma once
// An INI file read and edited as unixODBC reads its odbc.ini: section and entry names match
// regardless of letter case, values are trimmed, lines starting with '#' or ';' are comments.
// An edit changes only the line it is about; every other line stays byte for byte, and the file is
// replaced atomically, so a failed write leaves the old file whole.

#include <QByteArrayList>
#include <QString>
#include <QStringList>

class IniFile {
public:
    explicit IniFile(const QString& path);

    QString path() const { return path_; }
    bool exists() const;

    // Reading a missing file finds nothing; a file that exists but cannot be read throws PlatformError.
    QStringList sections() const;
    bool hasSection(const QString& section) const;
    bool hasEntry(const QString& section, const QString& name) const;
    QString readString(const QString& section, const QString& name, const QString& defaultValue) const;

    // Writes create the file, the section and the entry as needed; names or values that the format
    // cannot hold (line breaks, '=' in a name, ']' in a section) and failed writes throw PlatformError.
    void writeString(const QString& section, const QString& name, const QString& value);
    void addSection(const QString& section);
    bool removeEntry(const QString& section, const QString& name);

private:
    QByteArrayList readLines() const;
    void writeLines(const QByteArrayList& lines) const;

    QString path_;
};
