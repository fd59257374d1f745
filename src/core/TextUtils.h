#pragma once
// Text replacements that match regardless of the case of the text searched (find texts and markers
// are given in lower case), the entity encoding of the order XML copy, numbers read from texts, and the
// upper case of search texts.
// Arguments stay unchanged.

#include <QString>

// The decimal number the text holds, blanks before and after it allowed; def when the text holds none.
int strToIntDef(const QString& text, int def);

// Upper case as the databases' upper() makes it, character by character: a character whose upper case
// is more than one character stays as it is ("ß" stays, where full case mapping gives "SS").
QString upperEachCharacter(const QString& text);

// Every occurrence of find, left to right and without overlapping, replaced by replacement; the
// replacement is not searched again. An empty find text is never found.
QString replaceAll(const QString& text, const QString& find, const QString& replacement);

// &, <, > and " as the entities &amp; &lt; &gt; &quot;; apostrophes stay.
QString xmlEncode(const QString& text);

// The inverse of xmlEncode.
QString xmlDecode(const QString& text);

// replaceAll within each span that runs from an occurrence of startMarker to the end of the next
// occurrence of endMarker; the text outside the spans, and after a start marker with no end marker, stays.
QString replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       const QString& find, const QString& replacement);
