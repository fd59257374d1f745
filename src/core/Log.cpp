#include "Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const levelNames[] = {
    "NONE      ", "EMERGENCY ", "ALERT     ", "CRITICAL  ", "ERROR     ",
    "WARNING   ", "NOTICE    ", "INFO      ", "DEBUG     ",
};
constexpr int levelCount = sizeof(levelNames) / sizeof(levelNames[0]);

// Levels without a name (only reachable with a threshold above 8) show their number, padded alike.
std::string levelName(int level)
{
    if (level >= 0 && level < levelCount)
        return levelNames[level];
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%-10d", level);
    return buffer;
}

std::string formatted(const char* format, va_list arguments)
{
    va_list sizing;
    va_copy(sizing, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

} // namespace

Log::Log(int threshold, bool echo, const char* path)
    : threshold(static_cast<std::int8_t>(threshold))
    , echo(echo)
{
    if (path)
        this->path = path;
    reset();
}

Log::~Log()
{
    if (fileIsOpen())
        std::fclose(stream);
}

void Log::write(int level, const char* format, ...)
{
    if (level > threshold)
        return;
    if (fileIsOpen() && fileExceedsLimit())
        reset();

    va_list arguments;
    va_start(arguments, format);
    const std::string text = levelName(level) + formatted(format, arguments);
    va_end(arguments);

    if (echo)
        std::fprintf(stderr, "%s\n", text.c_str());
    if (fileIsOpen())
        appendLine(timestamp() + (' ' + text) + "\r\n");
}

// The line goes in one write; a line cut short by a full disk is taken back, so that the next line
// does not continue its fragment.
void Log::appendLine(const std::string& line)
{
    struct stat before {};
    const bool sized = fstat(descriptor, &before) == 0;
    const ssize_t written = ::write(descriptor, line.data(), line.size());
    if (written <= 0 || static_cast<std::size_t>(written) == line.size() || !sized)
        return;
    // The error stream is the only place left to tell that the fragment stays.
    if (ftruncate(descriptor, before.st_size) != 0)
        std::fprintf(stderr, "%s\n", std::strerror(errno));
}

void Log::reset()
{
    if (!path)
        return;
    if (fileIsOpen())
        closeAndRotate();
    open();
}

const char* Log::timestamp()
{
    static char buffer[96];
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d.%03d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_nsec / 10000000));
    return buffer;
}

bool Log::fileIsOpen() const
{
    return descriptor != -1 && stream;
}

// The size on disk, not the stream position: a stream opened for appending starts at position 0.
bool Log::fileExceedsLimit() const
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 && status.st_size > rotationLimit;
}

void Log::closeAndRotate()
{
    const std::string previous = *path + ".prev";
    unlink(previous.c_str());
    std::fclose(stream);
    stream = nullptr;
    descriptor = -1;
    rename(path->c_str(), previous.c_str());
}

void Log::open()
{
    descriptor = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND, S_IRUSR | S_IWUSR);
    if (descriptor == -1) {
        fallBackToErrorStream();
        return;
    }
    stream = fdopen(descriptor, "w");
    if (!stream) {
        close(descriptor);
        fallBackToErrorStream();
        return;
    }
    setvbuf(stream, nullptr, _IONBF, 0);
}

void Log::fallBackToErrorStream()
{
    descriptor = -1;
    stream = stderr;
}
