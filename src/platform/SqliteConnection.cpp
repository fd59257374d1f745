#include "SqliteConnection.h"

#include "DataSet.h"
#include "Translation.h"

#include <QChar>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// A code point of UTF-8 text and its length in bytes. A byte that starts no valid sequence stands for
// itself, moved among the lone surrogates so that it equals no real character.
struct CodePoint {
    char32_t value;
    int length;
};

CodePoint invalidByte(unsigned char byte)
{
    return {char32_t(0xDC00 + byte), 1};
}

CodePoint decode(const unsigned char* text, const unsigned char* end)
{
    const unsigned char lead = *text;
    if (lead < 0x80)
        return {lead, 1};
    const int length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || end - text < length)
        return invalidByte(lead);
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return invalidByte(lead);
        value = (value << 6) | (text[i] & 0x3F);
    }
    return {value, length};
}

char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

struct PatternItem {
    enum Kind { Character, AnyOne, AnyRun } kind;
    char32_t character;
};

// A pattern read once per statement: SQLite keeps it with the statement while the pattern's value stays.
struct Pattern {
    std::vector<PatternItem> items;
    char32_t escape;
};

constexpr char32_t noEscape = 0xFFFFFFFF;

std::unique_ptr<Pattern> readPattern(const unsigned char* text, int bytes, char32_t escape)
{
    auto pattern = std::make_unique<Pattern>();
    pattern->escape = escape;
    const unsigned char* end = text + bytes;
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

void deletePattern(void* pattern)
{
    delete static_cast<Pattern*>(pattern);
}

// like(pattern, text [, escape]).
void caseInsensitiveLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    char32_t escape = noEscape;
    if (argc == 3) {
        const auto* text = sqlite3_value_text(argv[2]);
        if (!text)
            return;
        const int bytes = sqlite3_value_bytes(argv[2]);
        const CodePoint c = bytes > 0 ? decode(text, text + bytes) : CodePoint{0, 0};
        if (c.length == 0 || c.length != bytes) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = c.value;
    }
    const auto* patternText = sqlite3_value_text(argv[0]);
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    const int textBytes = sqlite3_value_bytes(argv[1]);
    if (!patternText || !text)
        return;
    auto* kept = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
    if (kept && kept->escape == escape) {
        sqlite3_result_int(context, matches(kept->items, text, text + textBytes));
        return;
    }
    std::unique_ptr<Pattern> pattern = readPattern(patternText, patternBytes, escape);
    sqlite3_result_int(context, matches(pattern->items, text, text + textBytes));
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
