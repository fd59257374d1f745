#pragma once
// What every window may use of the main window. The main window implements it; a window receives it
// as its `mainForm` and never needs the main window's own library, so that each window can be built
// and tested without the whole program (tests hand it a small stand-in).
//
// The windows of one subsystem open those of another only through the openers at the end: the main
// window is the one place that knows every window.

#include "AlternativeCode.h"
#include "Article.h"
#include "MainDefinitions.h"

#include <QString>

class Connection;
class CustomerAddressObject;
class CustomerObject;
class FieldReader;
class Log;
class QWidget;

class MainServices {
public:
    virtual ~MainServices() = default;

    // Text operations.
    virtual QString replaceAll(const QString& text, const QString& find, const QString& replacement) const = 0;
    virtual QString xmlEncode(const QString& text) const = 0;
    virtual QString xmlDecode(const QString& text) const = 0;
    virtual QString replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                                   const QString& find, const QString& replacement) const = 0;

    // A copy of the alternative codes read at start-up.
    virtual AlternativeCodeList getAlternativeCodes() const = 0;

    // The order's XML copy: exportSingleOrder reads the order and calls exportOrder, which writes it.
    virtual int exportOrder(Log* log, const QString& orderId, const QString& userId, const QString& customerId,
                            const QString& agentId, const QString& destinationId, const QString& softwareVersion,
                            const QString& comment, const QString& folder) = 0;
    virtual int exportSingleOrder(const QString& orderId) = 0;

    // SQL dialect of the database kind.
    virtual QString sqlDateOf(const QString& expression) const = 0;
    virtual QString sqlToDate(const QString& expression) const = 0;
    virtual QString sqlNow() const = 0;
    virtual QString sqlToday() const = 0;
    virtual double getFloatField(const FieldReader& dataSet, const QString& fieldName) const = 0;
    virtual int getIntField(const FieldReader& dataSet, const QString& fieldName) const = 0;
    virtual int getDatabaseType() const = 0;

    // The run's user, agent, settings, connection, log and version.
    virtual QString getAgentId() const = 0;
    virtual QString getUserId() const = 0;
    virtual QString getReportDirectory() const = 0;
    virtual QString getArticleImageDirectory() const = 0;
    virtual const RegistrySettings& getSettings() const = 0;
    virtual QString getVersionString() const = 0;
    virtual Connection& connection() = 0;
    virtual Log* getLog() const = 0;
    // Writes one trace line "<operation> <text>".
    virtual void log(int level, const QString& operation, const QString& text) const = 0;
    // The next number of the user's counter tableName; 0 on failure.
    virtual int getSequence(const QString& tableName, const QString& userId) = 0;

    // Articles, from the run's cache (see the main window for the matching rules).
    virtual Article* findArticle(const QString& itemId, const QString& variantId) = 0;
    virtual Article* getArticleFromList(const QString& itemId, const QString& variantId, bool& found) = 0;
    virtual ArticleVariationList getArticleVariations(const QString& itemId) = 0;
    virtual int loadArticles(const QString& itemId) = 0;

    // Openers of windows that belong to another subsystem.
    virtual int showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, int databaseType,
                              QWidget* owner) = 0;
    virtual int showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId,
                                   quint8 commentMode, QWidget* owner) = 0;
    virtual int selectShippingAddress(CustomerAddressObject& address, const QString& customerId,
                                      QWidget* owner) = 0;
    virtual int printOrder(const QString& orderId, Connection& connection, QWidget* owner) = 0;
    virtual int showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner) = 0;
    virtual int showOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                                    const QString& addressId, quint8 onlyOpen, QWidget* owner) = 0;
};
