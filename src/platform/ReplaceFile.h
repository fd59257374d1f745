#pragma once
// Files written whole: the content goes to a temporary file in the same folder, which takes the file's
// place only once it is complete, so that a failure never leaves a truncated file behind.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// Writes content as the file at path, replacing an earlier one. The file gets the given permissions, or
// without them those of the file it replaces. Returns the reason of a failure, empty on success.
QString replaceFile(const QString& path, const QByteArray& content,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The same through a temporary file named temporaryPrefix followed by six random letters or digits,
// which a writer that died before finishing leaves under that name. A new file gets the permissions of
// any new file, a replacing one those of the file it replaces.
QString replaceFileThrough(const QString& temporaryPrefix, const QString& path, const QByteArray& content);
