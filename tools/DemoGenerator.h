#pragma once
// Fills every table of the local database with realistic, reproducible demo data: the same options
// give the same rows. Dates are placed around a reference day, so that the demo always has overdue
// ledger items, discount rules valid today, open order lines and recent orders.

#include <QDate>

#include <cstdint>

class DemoDatabase;

struct DemoOptions {
    int articles = 2000; // items; an item has no variants or between 2 and variantsMax
    int variantsMax = 12;
    int customers = 300;
    int agents = 4;
    // Rows of t_item_alternative and of t_sales_line_discount: -1 for as many as the articles and
    // customers bring; otherwise that many, cut short or filled up with more of the same kinds.
    int alternativeCodes = -1;
    int discountRules = -1;
    std::uint64_t seed = 1;
    QDate today;
};

void generateDemoData(DemoDatabase& database, const DemoOptions& options);
