#pragma once
// The error of the platform layers (settings store, INI files, files and programs of the system).

#include <QString>

#include <stdexcept>

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};
