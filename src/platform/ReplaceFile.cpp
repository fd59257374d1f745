#include "ReplaceFile.h"

#include <QSaveFile>

QString replaceFile(const QString& path, const QByteArray& content, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && (!permissions || file.setPermissions(*permissions))
        && file.write(content) == content.size() && file.commit();
    return written ? QString() : file.errorString();
}
