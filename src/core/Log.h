#pragma once
// The program's trace log: timestamped lines appended to one file, optionally echoed to the error
// stream, and the file moved to <path>.prev once it grows beyond a fixed size.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

class Log {
public:
    // Files larger than this are moved aside before the next line is written.
    static constexpr long rotationLimit = 409600;

    // A null path never opens a file: lines then only reach the error stream, and only when echo is on.
    Log(int threshold, bool echo, const char* path);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends one line when level is not above the threshold; format and arguments as for printf.
    void write(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Moves the open file to <path>.prev (replacing an older one) and opens a new file at path.
    void reset();
    // The local date and time as "dd.mm.yyyy hh:mm:ss.0hh" (hundredths of the second); the buffer is
    // static and overwritten by every call.
    static const char* timestamp();

private:
    bool fileIsOpen() const;
    bool fileExceedsLimit() const;
    void appendLine(const std::string& line);
    void closeAndRotate();
    void open();
    void fallBackToErrorStream();

    std::int8_t threshold;
    int descriptor = -1;
    FILE* stream = nullptr;
    bool echo;
    std::optional<std::string> path;
};
