#include "SqliteConnection.h"

#include "DataSet.h"
#include "Translation.h"

#include <QChar>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A character of UTF-8 text and its length in bytes, read as SQLite reads it: a lead byte takes every
// continuation byte after it, and what makes no valid character (a lead byte alone, an overlong form,
// a surrogate) reads as U+FFFD; a continuation byte alone stands for itself.
struct CodePoint {
    char32_t value;
    int length;
};

CodePoint decode(const unsigned char* text, const unsigned char* end)
{
    const unsigned char lead = *text;
    if (lead < 0xC0)
        return {lead, 1};
    char32_t value = lead & (0xFF >> (std::countl_one(lead) + 1));
    const unsigned char* next = text + 1;
    for (; next < end && (*next & 0xC0) == 0x80; ++next)
        value = (value << 6) + (*next & 0x3F);
    if (value < 0x80 || (value & 0xFFFFF800) == 0xD800 || (value & 0xFFFFFFFE) == 0xFFFE)
        value = 0xFFFD;
    return {value, static_cast<int>(next - text)};
}

// Where SQLite sees a text of a value end: at its first NUL byte.
const unsigned char* textEnd(const unsigned char* text, int bytes)
{
    const void* nul = std::memchr(text, 0, static_cast<std::size_t>(bytes));
    return nul ? static_cast<const unsigned char*>(nul) : text + bytes;
}

char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return c <= QChar::LastValidCodePoint ? QChar::toCaseFolded(c) : c;
}

struct PatternItem {
    enum Kind { Character, AnyOne, AnyRun } kind;
    char32_t character;
};

// A pattern read once per statement: SQLite keeps it with the statement while the pattern's value stays.
// A pattern that ends in its escape character matches nothing.
struct Pattern {
    std::vector<PatternItem> items;
    char32_t escape;
    bool endsInEscape;
};

// No character of a text reads as 0: its text ends at a NUL byte.
constexpr char32_t noEscape = 0;

std::unique_ptr<Pattern> readPattern(const unsigned char* text, const unsigned char* end, char32_t escape)
{
    auto pattern = std::make_unique<Pattern>();
    pattern->escape = escape;
    bool escaped = false;
    while (text < end) {
        const CodePoint c = decode(text, end);
        text += c.length;
        if (!escaped && c.value == escape)
            escaped = true;
        else if (!escaped && c.value == u'%')
            pattern->items.push_back({PatternItem::AnyRun, 0});
        else if (!escaped && c.value == u'_')
            pattern->items.push_back({PatternItem::AnyOne, 0});
        else {
            pattern->items.push_back({PatternItem::Character, folded(c.value)});
            escaped = false;
        }
    }
    pattern->endsInEscape = escaped;
    return pattern;
}

// Walks text and pattern together; on a mismatch after a "%" the "%" takes one more character of the
// text and the rest of the pattern is tried from there.
bool matches(const std::vector<PatternItem>& items, const unsigned char* text, const unsigned char* end)
{
    std::size_t item = 0;
    std::size_t afterRun = 0;
    const unsigned char* runEnd = nullptr;
    while (text < end) {
        if (item < items.size() && items[item].kind == PatternItem::AnyRun) {
            afterRun = ++item;
            runEnd = text;
            continue;
        }
        const CodePoint c = decode(text, end);
        if (item < items.size()
            && (items[item].kind == PatternItem::AnyOne || items[item].character == folded(c.value))) {
            ++item;
            text += c.length;
            continue;
        }
        if (!runEnd)
            return false;
        item = afterRun;
        runEnd += decode(runEnd, end).length;
        text = runEnd;
    }
    while (item < items.size() && items[item].kind == PatternItem::AnyRun)
        ++item;
    return item == items.size();
}

bool matches(const Pattern& pattern, const unsigned char* text, const unsigned char* end)
{
    return !pattern.endsInEscape && matches(pattern.items, text, end);
}

void deletePattern(void* pattern)
{
    delete static_cast<Pattern*>(pattern);
}

// The escape character of like(pattern, text, escape): one character, as SQLite counts them up to the
// first NUL byte.
std::optional<char32_t> escapeCharacter(const unsigned char* text, int bytes)
{
    const unsigned char* end = textEnd(text, bytes);
    if (text == end)
        return std::nullopt;
    const CodePoint c = decode(text, end);
    if (c.length != end - text)
        return std::nullopt;
    return c.value;
}

// Whether SQLite was built to let no blob match, in a pattern or as the text.
bool blobsNeverMatch()
{
    static const bool never = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS");
    return never;
}

// like(pattern, text [, escape]).
void caseInsensitiveLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (blobsNeverMatch() && (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB)) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto* patternText = sqlite3_value_text(argv[0]);
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escape = noEscape;
    if (argc == 3) {
        const auto* text = sqlite3_value_text(argv[2]);
        if (!text)
            return;
        const std::optional<char32_t> c = escapeCharacter(text, sqlite3_value_bytes(argv[2]));
        if (!c) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = *c;
    }
    const auto* text = sqlite3_value_text(argv[1]);
    if (!patternText || !text)
        return;
    const unsigned char* end = textEnd(text, sqlite3_value_bytes(argv[1]));
    auto* kept = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
    if (kept && kept->escape == escape) {
        sqlite3_result_int(context, matches(*kept, text, end));
        return;
    }
    std::unique_ptr<Pattern> pattern = readPattern(patternText, textEnd(patternText, patternBytes), escape);
    sqlite3_result_int(context, matches(*pattern, text, end));
    // SQLite may free it at once: nothing uses it after this.
    sqlite3_set_auxdata(context, 0, pattern.release(), deletePattern);
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void registerCaseInsensitiveLike(sqlite3* database)
{
    for (const int arguments : {2, 3}) {
        if (sqlite3_create_function(database, "like", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    caseInsensitiveLike, nullptr, nullptr)
            != SQLITE_OK)
            throw DatabaseError(_("Errore della banca dati.") + u'\n' + QString::fromUtf8(sqlite3_errmsg(database)));
    }
}
