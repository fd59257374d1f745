#include "Article.h"

#include "MainDefinitions.h"

Article::Article()
    : expectedReceiptDate(zeroDateTime())
{
}

QString articleKey(const QString& itemId)
{
    const QString upper = itemId.toUpper();
    qsizetype begin = 0;
    qsizetype end = upper.size();
    while (begin < end && upper[begin].unicode() <= 32)
        ++begin;
    while (end > begin && upper[end - 1].unicode() <= 32)
        --end;
    return upper.mid(begin, end - begin);
}

Article* findInArticleList(const ArticleList& list, const QString& itemId, const QString& variantId, bool& found)
{
    const auto [first, last] = list.equal_range(articleKey(itemId));
    found = first != last;
    const QString variant = variantId.toUpper();
    for (auto entry = first; entry != last; ++entry) {
        const QString entryVariant = entry->second->getVariantId();
        // The variants come ordered by id, so an article without variant would have come first.
        if (variant.isEmpty() && !entryVariant.isEmpty())
            return nullptr;
        if (entryVariant.toUpper() == variant)
            return entry->second;
    }
    return nullptr;
}
