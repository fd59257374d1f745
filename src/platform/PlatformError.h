#pragma once
// The error of the platform layers (settings store, INI files, files and programs of the system).

#include <QString>

#include <exception>
#include <stdexcept>

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

// The message of any error, as it goes to the user and the log.
inline QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}
