#pragma once
// The main window: the hub of the program. It holds the one database connection, the settings, the
// selected agent and the program version for the whole run, drives the start-up on its first show
// and offers its services to every other window.

#include "AlternativeCode.h"
#include "Article.h"
#include "Connection.h"
#include "DataSet.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>

#include <deque>


class Log;
class Registry;
class TLoginDlg;
class QAction;
class QLabel;

// The settings read from the registry key "\Software\Zelto\QuorlaAgent".
struct RegistrySettings {
    QString sendOrderToAddress;
    QString updateServerFtp;
    QString updateServerHttp;
    QString updateUrl;
    QString updateServerDirectoryFtp;
    QString updateLoginFtp;
    QString updateLoginHttp;
    QString homeDirectory;
    QString reportDirectory;
    QString articleFileDirectory;
    QString articleImageDirectory;
    QString articleFileName;
    QString saveSendOrdersDirectory;
    QString login;
    QString password;
    QString language;
    QString dataSource;
    QString databaseType;
};

// The keys of the user's sequence counters.
inline const QString orderSequence = QStringLiteral("T_ORDER");
inline const QString lineItemSequence = QStringLiteral("T_LINEITEM");
inline const QString productRequestSequence = QStringLiteral("T_PRODUCT_REQUEST");

// The log levels the program writes at.
enum LogLevel { LogError = 4, LogInfo = 7 };

// An entry of the program's version block, or def when the block or the entry cannot be read.
QString getVersionInfo(const QString& key, const QString& def);

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // Text operations.
    virtual QString replaceAll(const QString& text, const QString& find, const QString& replacement) const;
    virtual QString xmlEncode(const QString& text) const;
    virtual QString xmlDecode(const QString& text) const;
    virtual QString replaceBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                                   const QString& find, const QString& replacement) const;

    // A copy of the alternative codes read at start-up.
    virtual AlternativeCodeList getAlternativeCodes() const;

    // SQL dialect of the database kind.
    virtual QString sqlDateOf(const QString& expression) const;
    virtual QString sqlToDate(const QString& expression) const;
    virtual QString sqlNow() const;
    virtual QString sqlToday() const;
    virtual double getFloatField(const Query& dataSet, const QString& fieldName) const;
    virtual int getIntField(const Query& dataSet, const QString& fieldName) const;
    virtual int getDatabaseType() const;

    // Services for the other windows.
    QString getAgentId() const { return agentId; }
    QString getUserId() const { return settings.login.toUpper(); }
    QString getReportDirectory() const { return settings.reportDirectory; }
    QString getArticleImageDirectory() const { return settings.articleImageDirectory; }
    QString getVersionString() const;
    Log* getLog() const;
    Connection& connection() { return QuorlaAgentConnection; }
    // The next number of the user's counter tableName; 0 or the unsaved number on failure.
    int getSequence(const QString& tableName, const QString& userId);

    // Articles, from the cache: the first request for an item reads all its variants, later ones are
    // answered from memory for the rest of the run. Item ids match regardless of case and surrounding
    // blanks, variant ids regardless of case. A failure to query the database is thrown to the caller.
    // The article of the item and variant, or null; an empty variant finds only an item without variants.
    Article* findArticle(const QString& itemId, const QString& variantId);
    // The same lookup in the cache only; found tells whether anything is cached under the item id.
    Article* getArticleFromList(const QString& itemId, const QString& variantId, bool& found);
    // The item's variants; tells the user when the item does not exist or has no variants.
    ArticleVariationList getArticleVariations(const QString& itemId);
    // Reads all variants of the item into the cache unless it holds the item already; returns 1.
    int loadArticles(const QString& itemId);

    // Reads every row of t_item_alternative into the alternative codes; false after a failure, which
    // it reports itself.
    bool loadAlternativeCodes();

    // Writes one trace line "<operation> <text>".
    void log(int level, const QString& operation, const QString& text) const;

    // Start-up, run once on the first show; public so that it can be driven directly.
    void FormShow();

    // Settings.
    void readRegistry();
    QString readRegistryValue(Registry& registry, const QString& key, const QString& def, const QString& name);
    void writeRegistry();
    const RegistrySettings& getSettings() const { return settings; }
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

    // Synchronisation, maintenance at start, news file and program update (defined in src/sync).
    int syncDatabase();
    void closeQueries();
    int updateIndexes();
    void addIndexIfMissing(QString& script, const QString& indexName, const QString& createStatement);
    int launchSqlScript(const QString& scriptPath);
    QString getOdbcDriverDirectory();
    int updateOrderStatus();
    void deleteFiles(const QString& folder, const QString& pattern);
    QString getTempDirectory();
    QString getTempFileName(const QString& folder, const QString& prefix);
    QString createTempFile(const QString& content, const QString& folder, const QString& extension,
                           const QString& prefix);
    int deleteTempFile(const QString& path);
    int updateArticleFile();
    int showNewsUpdate();
    QString DownloadSetup(const QString& link);

    bool isStartupAborted() const { return abortStartup; }
    QString statusPanelText(int panel) const;
    void showLastUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void ListOrdersActionExecute();
    void CustomerActionExecute();
    void OrdersSituationActionExecute();
    void StatisticsActionExecute();
    void InevaseActionExecute();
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
    void readVersion();
    void runLoginLoop();
    bool connectWithLoginValues();
    void synchroniseFromLogin();
    void connectDatabase();
    void setNumberSeparators();
    void buildStatusBar();
    void addArticle();
    void addAlternativeCode();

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
    Query TmpADOQuery{&QuorlaAgentConnection};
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

// The zero date of the settings: 30.12.1899, shown when no update ever ran.
QDateTime zeroDateTime();
