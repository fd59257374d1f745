#pragma once
// A stand-in for the main window's services, so that a window can be tested without the main window:
// the windows read and write a fixture's SQLite database through it as database kind "2", take the
// run's ids and settings from its members, and find articles and alternative codes among those the
// test puts in. It records what the windows ask of it (log lines, counters, orders to export, the
// windows of other subsystems to open) and answers those openers as the test scripts.

#include "Connection.h"
#include "Dataobjects.h"
#include "Log.h"
#include "MainServices.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

class FakeMainServices : public MainServices {
public:
    // Connected to the SQLite file, for the agent and the user; the report folder is the source tree's.
    FakeMainServices(const QString& databaseFile, const QString& agentId, const QString& userId);

    QString replaceAll(const QString& text, const QString& find, const QString& replacement) const override;
    QString xmlEncode(const QString& text) const override;
    QString xmlDecode(const QString& text) const override;
    QString replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                           const QString& find, const QString& replacement) const override;

    AlternativeCodeList getAlternativeCodes() const override { return alternativeCodes; }

    // Record the order id; 0.
    int exportOrder(Log* log, const QString& orderId, const QString& userId, const QString& customerId,
                    const QString& agentId, const QString& destinationId, const QString& softwareVersion,
                    const QString& comment, const QString& folder) override;
    int exportSingleOrder(const QString& orderId) override;

    QString sqlDateOf(const QString& expression) const override;
    QString sqlToDate(const QString& expression) const override;
    QString sqlNow() const override;
    QString sqlToday() const override;
    double getFloatField(const FieldReader& dataSet, const QString& fieldName) const override;
    int getIntField(const FieldReader& dataSet, const QString& fieldName) const override;
    // The connection is SQLite's whatever the kind; a test may set another kind for the SQL it chooses.
    int getDatabaseType() const override { return databaseType; }

    QString getAgentId() const override { return agentId; }
    QString getUserId() const override { return userId; }
    QString getReportDirectory() const override { return settings.reportDirectory; }
    QString getArticleImageDirectory() const override { return settings.articleImageDirectory; }
    const RegistrySettings& getSettings() const override { return settings; }
    QString getVersionString() const override { return versionString; }
    Connection& connection() override { return connection_; }
    Log* getLog() const override { return &log_; }
    // Appends "<operation> <text>" to logLines.
    void log(int level, const QString& operation, const QString& text) const override;
    // Counts per counter and user from 1, in memory (sequences); 0 for the counters in failingSequences.
    int getSequence(const QString& tableName, const QString& userId) override;

    // Among the added articles, by the main window's matching rules.
    Article* findArticle(const QString& itemId, const QString& variantId) override;
    Article* getArticleFromList(const QString& itemId, const QString& variantId, bool& found) override;
    // The added articles of the item that have a variant.
    ArticleVariationList getArticleVariations(const QString& itemId) override;
    // 1; the articles are all there from the start.
    int loadArticles(const QString& itemId) override;
    // Articles of one item go in ordered by variant id, as the main window reads them.
    void addArticle(const Article& article);

    // Each opener records its request and answers with the scripted result.
    int showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, int databaseType,
                      QWidget* owner) override;
    // Sets comment to ledgerComment when ledgerResult is 1.
    int showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId,
                           quint8 commentMode, QWidget* owner) override;
    // Copies shippingAddress into address when shippingAddressResult is 1.
    int selectShippingAddress(CustomerAddressObject& address, const QString& customerId, QWidget* owner) override;
    int printOrder(const QString& orderId, Connection& connection, QWidget* owner) override;
    int showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner) override;
    int showOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                            const QString& addressId, quint8 onlyOpen, QWidget* owner) override;

    // What the test sets.
    QString agentId;
    QString userId;
    QString versionString = QStringLiteral("1.0.0");
    RegistrySettings settings;
    int databaseType = 2;
    AlternativeCodeList alternativeCodes;
    int orderFormResult = 0;
    int ledgerResult = 1;
    QString ledgerComment;
    int shippingAddressResult = 2;
    CustomerAddressObject shippingAddress;
    // The last number handed out per "<counter>/<user>"; a test may set where a counter stands.
    QHash<QString, int> sequences;
    // Counters whose draws fail.
    QStringList failingSequences;

    // What the windows asked for.
    struct OrderFormRequest {
        QString orderId;
        CustomerObject customer;
        bool readOnly;
        int databaseType;
        QWidget* owner;
    };
    QList<OrderFormRequest> orderForms;
    // "<agent id> <customer id> <comment mode>" per ledger shown.
    QStringList ledgers;
    // The customer id per address choice shown.
    QStringList shippingAddressChoices;
    QStringList printedOrders;
    // "<agent id> <customer id>" per order situation shown.
    QStringList salesHeaderDialogs;
    // "<agent id>|<customer id>|<document>|<address>|<only open>" per list of open order lines shown.
    QStringList openItemsDialogs;
    QStringList exportedOrders;
    mutable QStringList logLines;

private:
    Connection connection_;
    mutable Log log_{0, false, nullptr};
    std::deque<Article> articleStore;
    ArticleList articleList;
};
