/*
 * Returns the build-time version entries, or a copy of the map last passed to replace while that
 * pointer is set.
 */
#include "VersionBlock.h"

#include "VersionBlockValues.h"

namespace {

// Not owned: the map must outlive its use here.
const QMap<QString, QString>* replacement = nullptr;

} // namespace

QMap<QString, QString> VersionBlock::entries()
{
    if (replacement)
        return *replacement;
    return {{QStringLiteral("FileVersion"), QStringLiteral(QA_FILE_VERSION)},
            {QStringLiteral("LegalCopyright"), QStringLiteral(QA_LEGAL_COPYRIGHT)},
            {QStringLiteral("CompanyName"), QStringLiteral(QA_COMPANY_NAME)}};
}

void VersionBlock::replace(const QMap<QString, QString>* block)
{
    replacement = block;
}
