#pragma once
// The program's version block: FileVersion, LegalCopyright and CompanyName, fixed at build time.

#include <QMap>
#include <QString>

namespace VersionBlock {

// The entries of the block in force; empty when the block cannot be read.
QMap<QString, QString> entries();
// Replaces the block (tests and tools); nullptr restores the built-in one.
void replace(const QMap<QString, QString>* block);

} // namespace VersionBlock
