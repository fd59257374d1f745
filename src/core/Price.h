#pragma once
// Quantity price scales: a scale's unit price applies from its minimum quantity on; a container holds
// the scales of one article for one sales code in the order they were added.

#include <vector>

class Price {
public:
    Price(double minQuantity, double unitPrice)
        : minQuantity(minQuantity)
        , unitPrice(unitPrice)
    {
    }

    double getMinQuantity() const { return minQuantity; }
    double getUnitPrice() const { return unitPrice; }

private:
    double minQuantity;
    double unitPrice;
};

class PriceContainer {
public:
    void addPrice(Price price);
    int getCount() const;
    // The unit price of the scale with the largest minimum quantity not above quantity, the one added
    // last among equal minimum quantities; 0.0 when none applies. Scales with a negative minimum
    // quantity never apply.
    double getPrice(double quantity) const;

private:
    std::vector<Price> prices;
};
