#include "ReplaceFile.h"

#include <QSaveFile>

namespace {

// Unbuffered writes, repeated after a partial one: a buffered write that fails when the buffer is
// flushed on commit (a full disk, a file-size limit) would still let the commit succeed and put a
// truncated file in place. A write that stores nothing gives the reason.
bool writeAll(QSaveFile& file, const QByteArray& content)
{
    for (qint64 written = 0; written < content.size();) {
        const qint64 part = file.write(content.constData() + written, content.size() - written);
        if (part <= 0)
            return false;
        written += part;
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
