#pragma once
// One article variant as read from a row of t_product, and the types of the main window's article
// cache: every variant of an item is stored under one key, the item id upper-cased and trimmed.

#include "DataSet.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class Article {
public:
    // Empty texts, numbers 0 and the zero date (30.12.1899) as expected receipt date.
    Article();
    virtual ~Article() = default;
    Article(const Article&) = default;
    Article(Article&&) = default;
    Article& operator=(const Article&) = default;
    Article& operator=(Article&&) = default;

    virtual void setItemId(QString value) { itemId = std::move(value); }
    virtual void setVariantId(QString value) { variantId = std::move(value); }
    virtual void setDescription(QString value) { description = std::move(value); }
    virtual void setDescription2(QString value) { description2 = std::move(value); }
    virtual void setBaseUnitOfMeasure(QString value) { baseUnitOfMeasure = std::move(value); }
    virtual void setSalesQtyPerConfection(double value) { salesQtyPerConfection = value; }
    virtual void setAvailableQuantity(double value) { availableQuantity = value; }
    virtual void setSuggestedRetailPrice(double value) { suggestedRetailPrice = value; }
    virtual void setInternalBarcode(QString value) { internalBarcode = std::move(value); }
    virtual void setItemDiscountGroupId(QString value) { itemDiscountGroupId = std::move(value); }
    virtual void setSoldOut(int value) { soldOut = value; }
    virtual void setDiscontinued(int value) { discontinued = value; }
    virtual void setSeason(QString value) { season = std::move(value); }
    virtual void setCatalogPosition(QString value) { catalogPosition = std::move(value); }
    virtual void setInventory(double value) { inventory = value; }
    virtual void setOutstandingQtySale(double value) { outstandingQtySale = value; }
    virtual void setOutstandingQtyPurchase(double value) { outstandingQtyPurchase = value; }
    virtual void setExpectedReceiptDate(QDateTime value) { expectedReceiptDate = std::move(value); }

    QString getItemId() const { return itemId; }
    QString getVariantId() const { return variantId; }
    QString getDescription() const { return description; }
    QString getDescription2() const { return description2; }
    QString getBaseUnitOfMeasure() const { return baseUnitOfMeasure; }
    double getSalesQtyPerConfection() const { return salesQtyPerConfection; }
    double getAvailableQuantity() const { return availableQuantity; }
    double getSuggestedRetailPrice() const { return suggestedRetailPrice; }
    QString getInternalBarcode() const { return internalBarcode; }
    QString getItemDiscountGroupId() const { return itemDiscountGroupId; }
    int getSoldOut() const { return soldOut; }
    int getDiscontinued() const { return discontinued; }
    QString getSeason() const { return season; }
    QString getCatalogPosition() const { return catalogPosition; }
    double getInventory() const { return inventory; }
    double getOutstandingQtySale() const { return outstandingQtySale; }
    double getOutstandingQtyPurchase() const { return outstandingQtyPurchase; }
    QDateTime getExpectedReceiptDate() const { return expectedReceiptDate; }

private:
    QString itemId;
    QString variantId;
    QString description;
    QString description2;
    QString baseUnitOfMeasure;
    double salesQtyPerConfection = 0.0;
    double availableQuantity = 0.0;
    double suggestedRetailPrice = 0.0;
    QString internalBarcode;
    QString itemDiscountGroupId;
    int soldOut = 0;
    int discontinued = 0;
    QString season;
    QString catalogPosition;
    double inventory = 0.0;
    double outstandingQtySale = 0.0;
    double outstandingQtyPurchase = 0.0;
    QDateTime expectedReceiptDate;
};

// Where the columns of an article stand in a result of the article query, found once per result.
struct ArticleFields {
    explicit ArticleFields(const Query& query);

    Query::Field itemId;
    Query::Field variantId;
    Query::Field description;
    Query::Field description2;
    Query::Field baseUnitOfMeasure;
    Query::Field salesQtyPerConfection;
    Query::Field internalBarcode;
    Query::Field itemDiscountGroupId;
    Query::Field discontinued;
    Query::Field soldOut;
    Query::Field season;
    Query::Field catalogPosition;
    Query::Field inventory;
    Query::Field outstandingQtySale;
    Query::Field outstandingQtyPurchase;
    Query::Field expectedReceiptDate;
};

// The article cache: an index from the key to articles that the main window owns for the whole run,
// so that a pointer handed out stays valid. Within a key, the entries keep their insertion order.
using ArticleList = std::multimap<QString, Article*>;

// All cached variants of one item, pointers into the cache.
using ArticleVariationList = std::vector<Article*>;

// The cache key of an item id: upper-cased, then stripped of leading and trailing characters with
// codes up to 32 (blanks and control characters), as the item ids of padded database columns need.
QString articleKey(const QString& itemId);

// The article of the item and variant in the cache, or null. Item ids match by their key, variant ids
// regardless of case; an empty variant finds only an item without variants. found tells whether
// anything is cached under the item id.
Article* findInArticleList(const ArticleList& list, const QString& itemId, const QString& variantId, bool& found);
