/*
 * Parses dotted version texts, compares them and reads entries of the program's version block.
 */
#include "ProgramVersion.h"

#include "TextUtils.h"
#include "Tokenizer.h"
#include "VersionBlock.h"

#include <tuple>

ProgramVersion ProgramVersion::fromText(const QString& text)
{
    Tokenizer tokenizer(QStringLiteral("."));
    tokenizer.setText(text);
    ProgramVersion version;
    version.major = strToIntDef(tokenizer.nextToken(), 0);
    version.minor = strToIntDef(tokenizer.nextToken(), 0);
    version.release = strToIntDef(tokenizer.nextToken(), 0);
    return version;
}

bool ProgramVersion::isNewerThan(const ProgramVersion& other) const
{
    // Compares part by part, so 2.0.0 is newer than 1.9.9 and equal versions are not newer.
    return std::tie(major, minor, release) > std::tie(other.major, other.minor, other.release);
}

QString getVersionInfo(const QString& key, const QString& def)
{
    return VersionBlock::entries().value(key, def);
}
