#pragma once
// What the program needs of Qt's SQLite driver beyond Qt: its handle, and a like that ignores the
// case of every letter. SQLite's own like folds only the ASCII letters, so "visibilità" would not find
// "VISIBILITÀ" in the filters that leave the case to like.

#include <QSqlDatabase>

struct sqlite3;

// The SQLite handle under the connection; nullptr when the connection is not Qt's SQLite driver.
sqlite3* sqliteHandle(const QSqlDatabase& database);

// Replaces like(pattern, text) and like(pattern, text, escape), that is "text like pattern [escape
// e]", on the connection by one that compares the letters by their Unicode case folding. All else is
// SQLite's own like: the wildcards, the escape (a pattern ending in it matches nothing), NULL, texts
// that end at their first NUL byte, bytes that are no UTF-8, the longest pattern. Throws DatabaseError
// when SQLite refuses.
void registerCaseInsensitiveLike(sqlite3* database);
