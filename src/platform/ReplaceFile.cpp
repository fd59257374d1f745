#include "ReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int RandomCharacters = 6;
// A name taken by a file of its own is tried again with other random characters, a few times.
constexpr int NameAttempts = 16;

// Unbuffered writes, repeated after a partial one: a buffered write that fails when the buffer is
// flushed on commit (a full disk, a file-size limit) would still let the commit succeed and put a
// truncated file in place. A write that stores nothing gives the reason.
bool writeAll(QFileDevice& file, const QByteArray& content)
{
    for (qint64 written = 0; written < content.size();) {
        const qint64 part = file.write(content.constData() + written, content.size() - written);
        if (part <= 0)
            return false;
        written += part;
    }
    return true;
}

QString randomCharacters()
{
    static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < RandomCharacters; ++i)
        text += QLatin1Char(characters[QRandomGenerator::global()->bounded(int(sizeof(characters) - 1))]);
    return text;
}

// Creates a file that did not exist before, never one that someone else put there.
bool createTemporary(QFile& file, const QString& prefix)
{
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        file.setFileName(prefix + randomCharacters());
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
    }
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The complete file on the disk under its final name.
bool commitTemporary(QFile& file, const QString& path, QString& error)
{
    if (::fsync(file.handle()) != 0) {
        error = systemError();
        return false;
    }
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        error = systemError();
        return false;
    }
    return true;
}

} // namespace

QString replaceFile(const QString& path, const QByteArray& content, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && (!permissions || file.setPermissions(*permissions)) && writeAll(file, content) && file.commit();
    return written ? QString() : file.errorString();
}

QString replaceFileThrough(const QString& temporaryPrefix, const QString& path, const QByteArray& content)
{
    QFile file;
    if (!createTemporary(file, temporaryPrefix))
        return file.errorString();
    const QFileInfo replaced(path);
    QString error;
    const bool written = (!replaced.isFile() || file.setPermissions(replaced.permissions()))
        && writeAll(file, content);
    if (written && commitTemporary(file, path, error))
        return QString();
    if (error.isEmpty())
        error = file.errorString();
    file.remove();
    return error;
}
