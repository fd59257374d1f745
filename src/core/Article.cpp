#include "Article.h"

#include "Main.h"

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
