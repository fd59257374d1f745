#pragma once
// What the list windows share: a modal window with one read-only grid over one query, a search box of
// filters, a message panel under the grid for empty results, sorting by a click on a column title and
// printing of the listed rows. Each window derives from TListDialog, declares its filters, columns and
// buttons in a few lines and builds its own query text with ListQueryText.
//
// Filter values always travel as bound parameters; the SQL text holds only the window's own fixed
// fragments and the order clause, whose columns come from the window's grid or its title-click map.

#include "DataSet.h"
#include "DataSetGrid.h"
#include "WindowPlacement.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>

class MainServices;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

// The kinds of showMessage.
enum MessageKind { MessageWarning = 1, MessageError = 2 };

// A date picker with a check box: its date counts only while the box is ticked.
class CheckedDatePicker : public QWidget {
    Q_OBJECT

public:
    explicit CheckedDatePicker(QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    QDate date() const;
    void setDate(const QDate& date);
    // The date when ticked, else none.
    std::optional<QDate> checkedDate() const;

private:
    QCheckBox* checkBox_;
    QDateEdit* dateEdit_;
};

// "%" + the text in lower case + "%": the value of a text filter, a case-insensitive substring search
// against the lower-cased column. The text is taken as typed, blanks included.
QString likeValue(const QString& text);

// The SQL text of one list query with its parameters: the window's base SELECT followed by the fixed
// fragments of the filters that are set.
class ListQueryText {
public:
    using Params = QList<QPair<QString, QVariant>>;

    explicit ListQueryText(const QString& baseSql);

    // Appends a fragment and binds its parameters.
    void add(const QString& fragment, const Params& params = {});
    // A text filter: when text is not empty, appends the fragment and binds each name to likeValue(text).
    void addTextFilter(const QString& text, const QString& fragment, const QStringList& names);
    // The date range on column: from ":datefrom" (the day from), up to ":dateto" excluded (the day after
    // to), each bound as a "yyyy-mm-dd" text and turned into a date by the main window's sqlToDate.
    void addDateRange(const QString& column, const std::optional<QDate>& from, const std::optional<QDate>& to,
                      const MainServices& mainForm);
    // A combo filter, set when an entry after the first is chosen: binds name to its index.
    void addComboFilter(const QComboBox& combo, const QString& fragment, const QString& name);

    const QString& sql() const { return sql_; }
    const Params& params() const { return params_; }
    // Sets the text and binds the parameters on the query.
    void applyTo(Query& query) const;

private:
    QString sql_;
    Params params_;
};

class TListDialog : public CentredDialog {
    Q_OBJECT

public:
    ~TListDialog() override;
    // Runs the window's query and tells the result: 0 rows found, 1 nothing found (a window may add
    // codes of its own).
    virtual int search();
    virtual int buildAndOpenQuery() = 0;
    // Shows the text in the message panel, prefixed "Avvertenza.\n" for a warning, "Errore.\n" for an
    // error, and nothing for any other kind.
    virtual void showMessage(int kind, const QString& text);
    virtual void hideMessage();
    // Opens the query again with the same text and parameters and returns to the current row when it
    // still exists; 0.
    virtual int refreshKeepPosition();

    // Closing the window without OK gives 2, as Cancel, Escape and the title-bar button do.
    void reject() override;

    const QString& getOrderBy() const { return orderBy; }

public slots:
    // orderBy becomes the clicked column (remapped by the window's map), then the list is searched again.
    virtual void rGridTitleClick(const QString& field);
    void SearchBitBtnClick();

protected:
    enum SearchBox { WithoutSearchBox, WithSearchBox };

    // Builds the common layout; the window adds its filters, buttons and columns and then calls
    // FormCreate. Without a search box there is no "Ricerca" group and no search button.
    TListDialog(MainServices* mainForm, QWidget* owner, SearchBox searchBox);

    // Window caption and group-box caption (texts are translated by FormCreate).
    void setListTitle(const char* title);
    // The text shown with a warning when a search finds nothing.
    void setNoDataText(const char* text) { noDataText_ = text; }
    void setColumns(const QList<GridColumn>& columns);
    // Keeps a column of the query out of sight (call after FormCreate).
    void hideColumn(const QString& field);
    // Title-click map: a clicked field equal to a key (exact comparison) sorts by its value instead.
    void setTitleSortMap(const QHash<QString, QString>& map) { titleSortMap_ = map; }
    // orderBy becomes the clicked column, remapped; false, changing nothing, when field is no column
    // of the grid.
    bool applyTitleSort(const QString& field);

    // Filters of the "Ricerca" box, each a caption over its controls, left to right.
    QLineEdit* addTextFilter(const char* caption, const char* name, const QList<QWidget*>& trailing = {});
    QPair<CheckedDatePicker*, CheckedDatePicker*> addDateRangeFilter(const char* caption, const char* fromName,
                                                                    const char* toName);
    QComboBox* addComboFilter(const char* caption, const char* name, const QStringList& items);
    QCheckBox* addCheckFilter(const char* caption, const char* name);
    void addFilter(const char* caption, const QList<QWidget*>& controls);
    // The filter focused on activation and after a search that found nothing.
    void setFirstFilter(QWidget* filter) { firstFilter_ = filter; }

    // A button after the last one; icon is a file of the program's icons (":/icons/<file>"), or empty.
    QPushButton* addButton(const char* caption, const char* name, const QString& icon = QString());
    // An action of the window, run by its button and offered by the grid's popup menu; the button
    // follows the action's enabled state.
    QAction* addListAction(const char* caption, const char* name, QPushButton* button);
    // The button that becomes the default when a search finds rows (OK unless the window says otherwise).
    void setAcceptButton(QPushButton* button) { acceptButton_ = button; }

    // Translates the window's texts and sets the grid's titles.
    void FormCreate();
    // Run once per showing, as soon as the shown window is on screen: focus the first filter,
    // maximise, search. Returning from a window opened from the list does not run it again.
    virtual void FormActivate();
    // Run when the window is shown (not again when it is restored).
    virtual void FormShow() {}
    // Focus and default button after a search: rows found focus the grid and make the accept button
    // the default, otherwise the first filter and the search button.
    virtual void focusAfterSearch(int result);

    // Opens the list on the text; a failing open leaves the list closed and empty and is dropped, so
    // that it shows as nothing found. The list shows as soon as its first rows are read; the rest is
    // read in slices while the window goes on working.
    void openQuery(const ListQueryText& text);
    // Opens the list on the text and reads all of it; the error of a failing open goes on to the caller
    // once the list is closed and empty.
    void openQueryOrThrow(const ListQueryText& text);
    void closeQuery();
    // Opens the list on the text and makes its last row the current one: 0 rows found, 1 nothing found.
    int openQueryAtLastRow(const ListQueryText& text);
    bool hasRows() const { return rADOQuery.isActive() && !rADOQuery.isEmpty(); }
    // Reads the rest of the list now, for what needs every row of it. False when that failed: the list
    // is then closed and empty and shows as a search that found nothing.
    bool readWholeList();

    // The print check: the listed rows go to the report, or, without rows, a warning box with the
    // window's print caption.
    void printList(const QString& reportFileName, const char* printCaption);
    void warnNothingToPrint(const char* printCaption);

    void showEvent(QShowEvent* event) override;

    MainServices* mainForm;
    QString orderBy;
    Query rADOQuery;

    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox = nullptr;
    DataSetGrid* rGrid = nullptr;
    QMenu* GridPopupMenu = nullptr;
    QFrame* MessagePanel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* MessageLabel = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QWidget* DialogButtonPanel = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    QPushButton* SearchBitBtn = nullptr;

private:
    enum class ListRead { FirstRows, Whole };

    void openList(const ListQueryText& text, ListRead read);
    // Opens the query; when that fails the list is closed and empty before the error goes on.
    void openOrLeaveClosed(ListRead read);
    // Reads the next slice of the list and shows its rows.
    void readNextSlice();
    void failedWhileReading();
    void buildListPart();
    void buildSearchBox();
    void buildButtonPanel(SearchBox searchBox);

    const char* noDataText_ = "";
    QHash<QString, QString> titleSortMap_;
    QList<GridColumn> columns_;
    QWidget* firstFilter_ = nullptr;
    QPushButton* acceptButton_ = nullptr;
    QHBoxLayout* filterLayout_ = nullptr;
    QHBoxLayout* buttonLayout_ = nullptr;
    // Reads the rest of a list opened on its first rows, a slice at every turn of the event loop.
    QTimer* readTimer_ = nullptr;
};

// The services of the main window that owns owner (itself, one of its owners, or else the one main
// window of the run); nullptr when there is none.
MainServices* mainFormOf(QWidget* owner);
