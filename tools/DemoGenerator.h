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
    std::uint64_t seed = 1;
    QDate today;
};

void generateDemoData(DemoDatabase& database, const DemoOptions& options);
