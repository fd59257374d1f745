#pragma once
// The article search: finds articles by description and item code, lets the agent mark several of
// them (item and variant) and hands the marked articles back to the caller. The marks outlive new
// searches and sorts; they are returned ordered by item id, then variant id.

#include "Article.h"
#include "Dataobjects.h"
#include "ListDialog.h"

#include <QString>

#include <set>
#include <utility>
#include <vector>

class MainServices;
class QAction;
class QLineEdit;
class QPushButton;

// An article of the search: its item id and variant id, as texts.
using ArticleIdentifier = std::pair<QString, QString>;
// The marked articles, by item id, then variant id, each compared code by code (case-sensitive).
using SelectedArticles = std::set<ArticleIdentifier>;

class TProductSearchDlg : public TListDialog {
    Q_OBJECT

public:
    // customer is copied; its prices are what the price command shows.
    TProductSearchDlg(QWidget* owner, const CustomerObject& customer, MainServices* mainForm);

    // 0 rows found, 1 nothing found; with both edits empty the list stays closed.
    int buildAndOpenQuery() override;
    // The product sheet of the current row's catalogue position; 0.
    virtual int showProductSheet();
    // The price window for the current row's article and the customer.
    void showPrices();

    // Marks the current row's article, or unmarks it when it is marked; nothing without rows.
    void toggleSelection();
    const SelectedArticles& getSelectedArticles() const { return selectedArticles; }

public slots:
    void DBGrid1DblClick();
    void OkBitBtnClick();
    void DisplayActionExecute();
    void BitBtn3Click();

protected:
    // Maximises and focuses the description; the list stays empty until the agent searches.
    void FormActivate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend int copySelectedArticles(TProductSearchDlg& dialog, std::vector<Article>& articles);

    void buildFilters();
    void buildButtons();
    // The grid's components and this window's own captions where they differ from the other lists.
    void nameComponents();
    ArticleIdentifier articleOfRow(int row) const;
    ArticleIdentifier currentArticle() const;
    QColor rowColour(int row) const;
    // While a filter has the focus, Enter searches.
    void makeSearchTheDefault();

    SelectedArticles selectedArticles;
    CustomerObject customer;

    QLineEdit* SearchTermEdit = nullptr;
    QLineEdit* ArticleCodeEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QAction* DisplayAction = nullptr;
};

// Appends the marked articles to articles in the order of the marks: each a copy of the main window's
// article, or an empty Article when it finds none. 1.
int copySelectedArticles(TProductSearchDlg& dialog, std::vector<Article>& articles);

// The article search for the caller's customer (an empty one when customer is null). 1: the marked
// articles were appended to articles (the vector is not emptied first); otherwise the window's result
// (2 when cancelled) and articles as they were.
int showProductSearchDialog(std::vector<Article>& articles, QWidget* owner, const CustomerObject* customer,
                            MainServices* mainForm);
