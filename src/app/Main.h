#pragma once
// The main window: the hub of the program. It holds the one database connection, the settings, the
// selected agent and the program version for the whole run, drives the start-up on its first show
// and offers its services to every other window. It is the one place that knows every window.

#include "AlternativeCode.h"
#include "Article.h"
#include "Connection.h"
#include "DataSet.h"
#include "MainServices.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>

#include <deque>
#include <functional>

class DatabaseMaintenance;
class Log;
class Registry;
class TLoginDlg;
class QAction;
class QLabel;

class TMainForm : public QMainWindow, public MainServices {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // Text operations.
    QString replaceAll(const QString& text, const QString& find, const QString& replacement) const override;
    QString xmlEncode(const QString& text) const override;
    QString xmlDecode(const QString& text) const override;
    QString replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                           const QString& find, const QString& replacement) const override;

    // A copy of the alternative codes read at start-up.
    AlternativeCodeList getAlternativeCodes() const override;

    // The order's XML copy: written once the order window is part of the program; until then 0.
    int exportOrder(Log* log, const QString& orderId, const QString& userId, const QString& customerId,
                    const QString& agentId, const QString& destinationId, const QString& softwareVersion,
                    const QString& comment, const QString& folder) override;
    int exportSingleOrder(const QString& orderId) override;

    // SQL dialect of the database kind.
    QString sqlDateOf(const QString& expression) const override;
    QString sqlToDate(const QString& expression) const override;
    QString sqlNow() const override;
    QString sqlToday() const override;
    double getFloatField(const FieldReader& dataSet, const QString& fieldName) const override;
    int getIntField(const FieldReader& dataSet, const QString& fieldName) const override;
    int getDatabaseType() const override;

    // Services for the other windows.
    QString getAgentId() const override { return agentId; }
    QString getUserId() const override { return settings.login.toUpper(); }
    QString getReportDirectory() const override { return settings.reportDirectory; }
    QString getArticleImageDirectory() const override { return settings.articleImageDirectory; }
    const RegistrySettings& getSettings() const override { return settings; }
    QString getVersionString() const override;
    Log* getLog() const override;
    Connection& connection() override { return QuorlaAgentConnection; }
    // The next number of the user's counter tableName, stored before it is handed out; 0 on failure.
    int getSequence(const QString& tableName, const QString& userId) override;

    // Articles, from the cache: the first request for an item reads all its variants, later ones are
    // answered from memory for the rest of the run. Item ids match regardless of case and surrounding
    // blanks, variant ids regardless of case. A failure to query the database is thrown to the caller.
    // The article of the item and variant, or null; an empty variant finds only an item without variants.
    Article* findArticle(const QString& itemId, const QString& variantId) override;
    // The same lookup in the cache only; found tells whether anything is cached under the item id.
    Article* getArticleFromList(const QString& itemId, const QString& variantId, bool& found) override;
    // The item's variants; tells the user when the item does not exist or has no variants.
    ArticleVariationList getArticleVariations(const QString& itemId) override;
    // Reads all variants of the item into the cache unless it holds the item already; 1, or 0 when its
    // rows could not be read, which it reports and after which the whole cache is empty.
    int loadArticles(const QString& itemId) override;

    // Openers of the windows of the subsystems.
    int showOrderForm(const QString& orderId, CustomerObject* customer, bool readOnly, int databaseType,
                      QWidget* owner) override;
    int showCustomerLedger(QString& comment, const QString& agentId, const QString& customerId,
                           quint8 commentMode, QWidget* owner) override;
    int selectShippingAddress(CustomerAddressObject& address, const QString& customerId, QWidget* owner) override;
    int printOrder(const QString& orderId, Connection& connection, QWidget* owner) override;
    int showSalesHeaderDialog(const QString& agentId, const QString& customerId, QWidget* owner) override;
    int showOpenItemsDialog(const QString& agentId, const QString& customerId, const QString& documentNo,
                            const QString& addressId, quint8 onlyOpen, QWidget* owner) override;

    // Reads every row of t_item_alternative into the alternative codes; false after a failure, which
    // it reports itself.
    bool loadAlternativeCodes();

    // Writes one trace line "<operation> <text>".
    void log(int level, const QString& operation, const QString& text) const override;

    // Start-up, run once on the first show; public so that it can be driven directly.
    void FormShow();

    // Settings.
    void readRegistry();
    QString readRegistryValue(Registry& registry, const QString& key, const QString& def, const QString& name);
    void writeRegistry();
    QDateTime getLastUpdate() const { return lastUpdate; }

    // Connection.
    int setSqliteDatabasePath();
    void setDatasourceAutocommit();
    QString getWindowsDirectory() const;
    QString getEffectiveDataSource() const { return effectiveDataSource; }

    // Lets the user choose the agent; 1 when none could be taken.
    int selectAgent();
    QString getAgentName() const { return agentName; }

    void showInfo();

    // The news step and the synchronisation step of src/sync, with the main window's part: the date of
    // the last update, and the end of the program once the synchronisation program runs.
    int updateArticleFile();
    int syncDatabase();
    // Closes the main window's queries, so that they do not hold the database.
    void closeQueries();

    bool isStartupAborted() const { return abortStartup; }
    QString statusPanelText(int panel) const;
    void showLastUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The new-order command: the agent chooses the customer, then the order window opens for a new order;
    // 0.
    virtual int newOrder();

private slots:
    void NewActionExecute();
    void ListOrdersActionExecute();
    void CustomerActionExecute();
    void OrdersSituationActionExecute();
    void StatisticsActionExecute();
    void InevaseActionExecute();
    // The article search without a customer, for browsing: what is chosen there is not used.
    void DisplayProductsActionExecute();
    void SyncActionExecute();
    void NotifiedArticlesActionExecute();
    void CloseActionExecute();
    void SelectArticleImageDirectoryActionExecute();
    void SelectAgentActionExecute();
    void Info1Click();

private:
    void FormCreate();
    void buildCommands();
    void buildMenu();
    void buildToolBar();
    // The commands that show or change the agent's data: enabled only once the start-up reached its
    // end. Closing and the info box are always there.
    void setWorkCommandsEnabled(bool enabled);
    void readVersion();
    // Runs one step of the start-up unless it has stopped; a step that fails stops it.
    void runStartupStep(const std::function<void()>& step);
    void runLoginLoop();
    bool connectWithLoginValues();
    void synchroniseFromLogin();
    void connectDatabase();
    void setNumberSeparators();
    void buildStatusBar();
    void addArticle(const ArticleFields& fields);
    void addAlternativeCode(const AlternativeCodeFields& fields);
    // The maintenance steps on the connection in use.
    DatabaseMaintenance maintenance();

    QString agentId;
    QString agentName;
    bool abortStartup = false;
    bool shown = false;
    RegistrySettings settings;
    QString effectiveDataSource;
    // The date of the last successful news-file update; the zero date (30.12.1899) means none.
    QDateTime lastUpdate;

    Connection QuorlaAgentConnection;
    Query SequenceQuery{&QuorlaAgentConnection};
    Query LoadProductQuery{&QuorlaAgentConnection};
    Query LoadAlternativeCodesADOQuery{&QuorlaAgentConnection};
    // Every article read during the run; never shrinks, so that pointers handed out stay valid.
    std::deque<Article> articleStore;
    ArticleList articleList;
    AlternativeCodeList alternativeCodeList;
    TLoginDlg* loginDlg = nullptr;
    QAction* NewAction = nullptr;
    QAction* ListOrdersAction = nullptr;
    QAction* CustomerAction = nullptr;
    QAction* OrdersSituationAction = nullptr;
    QAction* StatisticsAction = nullptr;
    QAction* CloseAction = nullptr;
    QAction* InevaseAction = nullptr;
    QAction* SyncAction = nullptr;
    QAction* SelectArticleImageDirectoryAction = nullptr;
    QAction* DisplayProductsAction = nullptr;
    QAction* SelectAgentAction = nullptr;
    QAction* NotifiedArticlesAction = nullptr;
    QLabel* statusPanels[2] = {nullptr, nullptr};
};
