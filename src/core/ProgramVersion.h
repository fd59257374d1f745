#pragma once
// A program version: major, minor and release, as read from a dotted version text.

#include <QString>

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int release = 0;

    // The first three dot-separated parts of text; a missing or non-numeric part counts as 0.
    static ProgramVersion fromText(const QString& text);
    bool isNewerThan(const ProgramVersion& other) const;
};

// An entry of the program's version block, or def when the block or the entry cannot be read.
QString getVersionInfo(const QString& key, const QString& def);
