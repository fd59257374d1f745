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

// The silent abort: an event handler throws it to stop the operation that fired it (a post, a delete,
// a new row). It is no failure to report: the grids and the windows' commands drop it without a message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abortSilently()
{
    throw SilentAbort();
}
