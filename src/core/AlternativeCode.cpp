#include "AlternativeCode.h"

QString alternativeCodeKey(const QString& itemId)
{
    return itemId.toUpper();
}
