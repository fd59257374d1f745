#include "Price.h"

void PriceContainer::addPrice(Price price)
{
    prices.push_back(price);
}

int PriceContainer::getCount() const
{
    return static_cast<int>(prices.size());
}

double PriceContainer::getPrice(double quantity) const
{
    double result = 0.0;
    double best = 0.0;
    for (const Price& price : prices) {
        // Starting from 0 keeps negative minimum quantities out; >= lets the later of equal scales win.
        if (price.getMinQuantity() >= best && price.getMinQuantity() <= quantity) {
            result = price.getUnitPrice();
            best = price.getMinQuantity();
        }
    }
    return result;
}
