#pragma once
// An outdated item and variant code with the item and variant code that replaces it, and the main
// window's list of them: every code stored under its outdated item id upper-cased.

#include "DataSet.h"

#include <QMultiMap>
#include <QString>

#include <utility>

class AlternativeCode {
public:
    AlternativeCode() = default;
    virtual ~AlternativeCode() = default;
    AlternativeCode(const AlternativeCode&) = default;
    AlternativeCode(AlternativeCode&&) = default;
    AlternativeCode& operator=(const AlternativeCode&) = default;
    AlternativeCode& operator=(AlternativeCode&&) = default;

    virtual void setItemId(QString value) { itemId = std::move(value); }
    virtual void setVariantId(QString value) { variantId = std::move(value); }
    virtual void setAlternativeItemId(QString value) { alternativeItemId = std::move(value); }
    virtual void setAlternativeVariantId(QString value) { alternativeVariantId = std::move(value); }

    QString getItemId() const { return itemId; }
    QString getVariantId() const { return variantId; }
    QString getAlternativeItemId() const { return alternativeItemId; }
    QString getAlternativeVariantId() const { return alternativeVariantId; }

private:
    QString itemId;
    QString variantId;
    QString alternativeItemId;
    QString alternativeVariantId;
};

// The codes by key; within a key, in the order they were read. Codes are held by value in an
// implicitly shared list: a copy costs nothing until one side changes it, and a caller that changes
// its copy changes nobody else's.
using AlternativeCodeList = QMultiMap<QString, AlternativeCode>;

// Where the columns of a code stand in a result of t_item_alternative, found once per result.
struct AlternativeCodeFields {
    explicit AlternativeCodeFields(const Query& query);

    Query::Field itemId;
    Query::Field variantId;
    Query::Field alternativeItemId;
    Query::Field alternativeVariantId;
};

// The key of an outdated item id in AlternativeCodeList: upper-cased, not trimmed.
QString alternativeCodeKey(const QString& itemId);
