#pragma once
// Words, places and article families of the demo data: an Italian wholesaler of hardware, tools,
// paint, electrical, plumbing, garden and household goods, and its retail customers.

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class Random;

struct City {
    QString name;
    QString postalCode;
    QString province;
    QString phonePrefix;
    QString cadastralCode; // town code inside a personal fiscal code
    QString country;
};

struct VariantOption {
    QString id;
    QString description;
};

struct ArticleFamily {
    QString prefix;        // first letters of the item ids
    QString discountGroup; // item discount group
    QStringList names;
    QStringList qualifiers;
    QStringList units;
    std::vector<int> packSizes;
    double lowestPrice;
    double highestPrice;
    std::vector<VariantOption> variants; // every variant an item of the family may have
};

namespace vocabulary {

const std::vector<City>& cities();
const QStringList& maleNames();
const QStringList& femaleNames();
const QStringList& surnames();
const QStringList& streets();
const QStringList& shopKinds();
const std::vector<ArticleFamily>& families();
// The most variants every family can give an item.
int largestVariantCount();

// A text cut to the column's length, without a dangling blank.
QString fit(const QString& text, int length);
// Lower-case letters and digits only, for e-mail domains.
QString slug(const QString& text);
// An 11-digit Italian VAT number with its check digit.
QString vatNumber(Random& random);
// A personal 16-character fiscal code with its check letter.
QString fiscalCode(const QString& surname, const QString& firstName, bool female, QDate birth,
                   const QString& cadastralCode);
// A 13-digit EAN code starting with the Italian prefix 80, unique for each number below 10^10.
QString ean13(std::uint64_t number);

} // namespace vocabulary
