/*
 * Builds the list windows: a result grid with a message panel, an optional search box of filters
 * and a button row. ListQueryText collects an SQL text and its parameters as filters are added,
 * then writes both into the window's query. TListDialog first reads a limited number of rows, then
 * reads the rest in short timer slices, so the list shows quickly and the window stays responsive.
 * Printing and keeping the position after a refresh read the whole result first. The window
 * expects its columns and filters to be set before FormCreate runs, and it searches once each time
 * it is shown by the program.
 */
#include "ListDialog.h"

#include "ComponentName.h"
#include "CrystalReportDialog.h"
#include "FormatSettings.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Date parameters are bound as text in this form. The SQL around each placeholder comes from
// mainForm.sqlToDate.
const QString dateParamFormat = QStringLiteral("yyyy-MM-dd");

// Rows read before a list is first shown: more than a maximised window shows at once.
constexpr int firstListRows = 100;
// How long one slice of the rest of a list reads, short enough for the window to stay responsive.
constexpr std::chrono::milliseconds listSliceTime(20);

} // namespace

CheckedDatePicker::CheckedDatePicker(QWidget* parent)
    : QWidget(parent)
    , checkBox_(new QCheckBox(this))
    , dateEdit_(new QDateEdit(this))
{
    // The date starts as today and stays disabled until the box is checked. The toggled connection
    // keeps the enabled state in step with the check box.
    dateEdit_->setCalendarPopup(true);
    dateEdit_->setDisplayFormat(formatSettings().shortDateFormat);
    dateEdit_->setDate(QDate::currentDate());
    dateEdit_->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(checkBox_);
    layout->addWidget(dateEdit_);
    connect(checkBox_, &QCheckBox::toggled, dateEdit_, &QDateEdit::setEnabled);
    // Focus given to the picker goes to the date field, so a label buddy lands there.
    setFocusProxy(dateEdit_);
}

bool CheckedDatePicker::isChecked() const
{
    return checkBox_->isChecked();
}

void CheckedDatePicker::setChecked(bool checked)
{
    checkBox_->setChecked(checked);
}

QDate CheckedDatePicker::date() const
{
    return dateEdit_->date();
}

void CheckedDatePicker::setDate(const QDate& date)
{
    dateEdit_->setDate(date);
}

std::optional<QDate> CheckedDatePicker::checkedDate() const
{
    // An unchecked picker means no limit: callers such as addDateRange then leave that end of the
    // range open.
    if (!isChecked())
        return std::nullopt;
    return date();
}

QString likeValue(const QString& text)
{
    // The text is lowercased and wrapped in wildcards: 'Ros' becomes '%ros%'.
    return u'%' + text.toLower() + u'%';
}

ListQueryText::ListQueryText(const QString& baseSql)
    : sql_(baseSql)
{
}

void ListQueryText::add(const QString& fragment, const Params& params)
{
    sql_ += fragment;
    // Parameters keep the order in which they were added. applyTo sets them in that order after
    // the SQL.
    params_ += params;
}

void ListQueryText::addTextFilter(const QString& text, const QString& fragment, const QStringList& names)
{
    if (text.isEmpty())
        return;
    Params params;
    // The same pattern is bound under every name, so one search text can be matched against
    // several columns in the fragment.
    for (const QString& name : names)
        params.append({name, likeValue(text)});
    add(fragment, params);
}

void ListQueryText::addDateRange(const QString& column, const std::optional<QDate>& from,
                                 const std::optional<QDate>& to, const MainServices& mainForm)
{
    const QString lower = column + QStringLiteral(" >= ") + mainForm.sqlToDate(QStringLiteral(":datefrom"));
    const QString upper = column + QStringLiteral(" < ") + mainForm.sqlToDate(QStringLiteral(":dateto"));
    const QPair<QString, QVariant> fromParam{QStringLiteral("datefrom"), from ? from->toString(dateParamFormat) : QString()};
    // The upper bound is the day after 'to', used with '<'. A row timed at any hour of the last
    // day is therefore still included.
    const QPair<QString, QVariant> toParam{QStringLiteral("dateto"), to ? to->addDays(1).toString(dateParamFormat) : QString()};
    // Only the bounds that were given are added. With neither bound, nothing is added.
    if (from && to)
        add(QStringLiteral(" and (") + lower + QStringLiteral(" and ") + upper + QStringLiteral(") "), {fromParam, toParam});
    else if (from)
        add(QStringLiteral(" and (") + lower + QStringLiteral(") "), {fromParam});
    else if (to)
        add(QStringLiteral(" and (") + upper + QStringLiteral(") "), {toParam});
}

void ListQueryText::addComboFilter(const QComboBox& combo, const QString& fragment, const QString& name)
{
    // Index 0 means no filter. Any other index is itself the parameter value, so the third item
    // binds 2.
    if (combo.currentIndex() > 0)
        add(fragment, {{name, combo.currentIndex()}});
}

void ListQueryText::applyTo(Query& query) const
{
    query.setSql(sql_);
    for (const auto& [name, value] : params_)
        query.setParam(name, value);
}

TListDialog::TListDialog(MainServices* mainForm, QWidget* owner, SearchBox searchBox)
    : CentredDialog(owner)
    , mainForm(mainForm)
    , rADOQuery(mainForm ? &mainForm->connection() : nullptr)
    , readTimer_(new QTimer(this))
{
    // The timer is never given an interval, so it fires whenever the event loop is idle. Each
    // slice then reads for up to listSliceTime.
    connect(readTimer_, &QTimer::timeout, this, &TListDialog::readNextSlice);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    buildListPart();
    if (searchBox == WithSearchBox)
        buildSearchBox();
    buildButtonPanel(searchBox);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list takes all extra height. The search box and the buttons keep their own heights below
    // it.
    layout->addWidget(Panel2, 1);
    if (GroupBox1) {
        auto* searchPanel = new QVBoxLayout;
        searchPanel->setContentsMargins(5, 0, 5, 0);
        searchPanel->addWidget(GroupBox1);
        layout->addLayout(searchPanel);
    }
    layout->addWidget(DialogButtonPanel);
}

TListDialog::~TListDialog()
{
    // QDialog hides the grid while it is destroyed, after the query is gone: it must not read it then.
    rGrid->dataSetModel()->setDataSet(nullptr, RowCursor());
}

void TListDialog::buildListPart()
{
    Panel2 = named(new QFrame(this), "Panel2");
    GroupBox = named(new QGroupBox(Panel2), "GroupBox");
    rGrid = named(new DataSetGrid(GroupBox), "rGrid");
    rGrid->setDataSet(&rADOQuery);
    rGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    GridPopupMenu = named(new QMenu(rGrid), "GridPopupMenu");
    connect(rGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // An empty menu is not shown, so windows without list actions show no menu on right click.
        if (!GridPopupMenu->isEmpty())
            GridPopupMenu->popup(rGrid->viewport()->mapToGlobal(position));
    });
    connect(rGrid, &DataSetGrid::titleClicked, this, &TListDialog::rGridTitleClick);

    MessagePanel = named(new QFrame(GroupBox), "MessagePanel");
    MessagePanel->setFrameShape(QFrame::StyledPanel);
    MessagePanel->setVisible(false);
    QWidget* Panel4 = named(new QWidget(MessagePanel), "Panel4");
    Image1 = named(new QLabel(Panel4), "Image1");
    Image1->setFixedSize(32, 32);
    auto* imageLayout = new QVBoxLayout(Panel4);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(Image1, 0, Qt::AlignTop);
    QWidget* Panel5 = named(new QWidget(MessagePanel), "Panel5");
    MessageLabel = named(new QLabel(Panel5), "MessageLabel");
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* labelLayout = new QVBoxLayout(Panel5);
    labelLayout->setContentsMargins(5, 5, 5, 5);
    labelLayout->addWidget(MessageLabel);
    auto* messageLayout = new QHBoxLayout(MessagePanel);
    messageLayout->setContentsMargins(5, 5, 5, 5);
    messageLayout->addWidget(Panel4);
    messageLayout->addWidget(Panel5, 1);

    auto* groupLayout = new QVBoxLayout(GroupBox);
    groupLayout->addWidget(rGrid, 1);
    groupLayout->addWidget(MessagePanel);
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    panelLayout->addWidget(GroupBox);
}

void TListDialog::buildSearchBox()
{
    GroupBox1 = named(new QGroupBox(N_("Ricerca"), this), "GroupBox1");
    filterLayout_ = new QHBoxLayout(GroupBox1);
    filterLayout_->setSpacing(16);
    // Filters are inserted before this stretch, which keeps them packed to the left.
    filterLayout_->addStretch();
}

void TListDialog::buildButtonPanel(SearchBox searchBox)
{
    DialogButtonPanel = named(new QWidget(this), "DialogButtonPanel");
    ButtonPanel = named(new QWidget(DialogButtonPanel), "ButtonPanel");
    buttonLayout_ = new QHBoxLayout(ButtonPanel);
    buttonLayout_->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QHBoxLayout(DialogButtonPanel);
    outer->setContentsMargins(5, 5, 5, 5);
    outer->addStretch();
    outer->addWidget(ButtonPanel);

    OkBitBtn = addButton(N_("O&K"), "OkBitBtn", QStringLiteral("ok.svg"));
    CancelBitBtn = addButton(N_("&Annulla"), "CancelBitBtn", QStringLiteral("cancel.svg"));
    // OK ends the window with 1 and Cancel with 2, the result that reject gives.
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &TListDialog::reject);
    acceptButton_ = OkBitBtn;
    if (searchBox == WithSearchBox) {
        SearchBitBtn = addButton(N_("&Ricerca"), "SearchBitBtn", QStringLiteral("search.svg"));
        // With a search box, Enter runs a search. focusAfterSearch moves the default to OK once a
        // search finds rows.
        SearchBitBtn->setDefault(true);
        connect(SearchBitBtn, &QPushButton::clicked, this, &TListDialog::SearchBitBtnClick);
    } else {
        OkBitBtn->setDefault(true);
    }
}

void TListDialog::setListTitle(const char* title)
{
    setWindowTitle(QString::fromUtf8(title));
    GroupBox->setTitle(QString::fromUtf8(title));
}

void TListDialog::setColumns(const QList<GridColumn>& columns)
{
    columns_ = columns;
}

void TListDialog::hideColumn(const QString& field)
{
    // Grid columns follow the order of columns_, as set in FormCreate. Every column with the field
    // is hidden.
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field == field)
            rGrid->setColumnHidden(i, true);
    }
}

QLineEdit* TListDialog::addTextFilter(const char* caption, const char* name, const QList<QWidget*>& trailing)
{
    auto* edit = named(new QLineEdit(GroupBox1), name);
    edit->setMinimumWidth(180);
    edit->setMaximumWidth(320);
    addFilter(caption, QList<QWidget*>{edit} + trailing);
    return edit;
}

QPair<CheckedDatePicker*, CheckedDatePicker*> TListDialog::addDateRangeFilter(const char* caption,
                                                                              const char* fromName,
                                                                              const char* toName)
{
    auto* from = named(new CheckedDatePicker(GroupBox1), fromName);
    auto* to = named(new CheckedDatePicker(GroupBox1), toName);
    auto* separator = new QLabel(N_("a"), GroupBox1);
    addFilter(caption, {from, separator, to});
    return {from, to};
}

QComboBox* TListDialog::addComboFilter(const char* caption, const char* name, const QStringList& items)
{
    auto* combo = named(new QComboBox(GroupBox1), name);
    combo->addItems(items);
    combo->setMinimumWidth(110);
    addFilter(caption, {combo});
    return combo;
}

QCheckBox* TListDialog::addCheckFilter(const char* caption, const char* name)
{
    auto* box = named(new QCheckBox(QString::fromUtf8(caption), GroupBox1), name);
    // The empty caption gives the check box a blank label row, so it lines up with the other
    // filters.
    addFilter("", {box});
    return box;
}

void TListDialog::addFilter(const char* caption, const QList<QWidget*>& controls)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* label = new QLabel(QString::fromUtf8(caption), GroupBox1);
    // The caption's mnemonic moves focus to the first control of the filter.
    label->setBuddy(controls.first());
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget* control : controls)
        row->addWidget(control);
    column->addLayout(row);
    // Inserting at count() - 1 places the filter just before the final stretch.
    filterLayout_->insertLayout(filterLayout_->count() - 1, column);
}

QPushButton* TListDialog::addButton(const char* caption, const char* name, const QString& icon)
{
    QPushButton* button = newDialogButton(ButtonPanel, caption, name, icon);
    buttonLayout_->addWidget(button);
    return button;
}

QAction* TListDialog::addListAction(const char* caption, const char* name, QPushButton* button)
{
    auto* action = named(new QAction(button->icon(), QString::fromUtf8(caption), this), name);
    bindButtonToAction(button, action);
    GridPopupMenu->addAction(action);
    return action;
}

void TListDialog::FormCreate()
{
    translateComponent(this);
    // The translation is made on a copy, so columns_ keeps the untranslated titles and a later
    // call does not translate them twice.
    QList<GridColumn> translated = columns_;
    for (GridColumn& column : translated)
        column.title = _(column.title);
    rGrid->setColumns(translated);
}

int TListDialog::search()
{
    // A result of 1 is shown as a warning. Any other value hides the panel, and only 0 moves focus
    // to the grid.
    const int result = buildAndOpenQuery();
    if (result == 1)
        showMessage(MessageWarning, _(noDataText_));
    else
        hideMessage();
    focusAfterSearch(result);
    return result;
}

void TListDialog::focusAfterSearch(int result)
{
    if (result == 0) {
        rGrid->setFocus();
        acceptButton_->setDefault(true);
        return;
    }
    if (firstFilter_)
        firstFilter_->setFocus();
    if (SearchBitBtn)
        SearchBitBtn->setDefault(true);
}

void TListDialog::showMessage(int kind, const QString& text)
{
    QString prefix;
    QString icon;
    if (kind == MessageWarning) {
        prefix = _("Avvertenza.\n");
        icon = QStringLiteral("warning.svg");
    } else if (kind == MessageError) {
        prefix = _("Errore.\n");
        icon = QStringLiteral("error.svg");
    } else {
        icon = QStringLiteral("information.svg");
    }
    Image1->setPixmap(programIcon(icon).pixmap(32, 32));
    MessageLabel->setText(prefix + text);
    MessagePanel->setVisible(true);
}

void TListDialog::hideMessage()
{
    MessageLabel->clear();
    MessagePanel->setVisible(false);
}

int TListDialog::refreshKeepPosition()
{
    // The bookmark is compared with the row count, so after the whole result is read again the
    // same row is chosen if it still exists. A failed read is thrown to the caller.
    const Query::Bookmark bookmark = rADOQuery.bookmark();
    openOrLeaveClosed(ListRead::Whole);
    if (bookmark >= 0 && bookmark < rADOQuery.recordCount())
        rADOQuery.gotoBookmark(bookmark);
    rGrid->refresh();
    return 0;
}

void TListDialog::reject()
{
    done(2);
}

void TListDialog::rGridTitleClick(const QString& field)
{
    // Only a title that belongs to one of the columns starts a new search.
    if (applyTitleSort(field))
        search();
}

bool TListDialog::applyTitleSort(const QString& field)
{
    for (const GridColumn& column : columns_) {
        if (column.field == field) {
            // titleSortMap_ can give a column its own sort expression. Otherwise the field name
            // itself is used.
            orderBy = titleSortMap_.value(field, field);
            return true;
        }
    }
    return false;
}

void TListDialog::SearchBitBtnClick()
{
    search();
}

void TListDialog::FormActivate()
{
    if (firstFilter_)
        firstFilter_->setFocus();
    // Each activation maximises the window and searches again with the current filters.
    setWindowState(windowState() | Qt::WindowMaximized);
    search();
}

int TListDialog::openQueryAtLastRow(const ListQueryText& text)
{
    try {
        // The whole result is read, because last() must reach the real last row and not only the
        // rows read so far.
        openList(text, ListRead::Whole);
    } catch (const DatabaseError&) {
        // A list that cannot be read shows as an empty list.
    }
    if (!hasRows())
        return 1;
    rADOQuery.last();
    rGrid->refresh();
    return 0;
}

void TListDialog::closeQuery()
{
    readTimer_->stop();
    rADOQuery.close();
    rGrid->refresh();
}

void TListDialog::openQuery(const ListQueryText& text)
{
    try {
        // Only the first rows are read here. The timer started by openList reads the rest.
        openList(text, ListRead::FirstRows);
    } catch (const DatabaseError&) {
        // A list that cannot be read shows as an empty list.
    }
}

void TListDialog::openQueryOrThrow(const ListQueryText& text)
{
    openList(text, ListRead::Whole);
}

void TListDialog::openList(const ListQueryText& text, ListRead read)
{
    // Closing first stops any slices of the previous result before the new SQL is set.
    closeQuery();
    text.applyTo(rADOQuery);
    openOrLeaveClosed(read);
    rGrid->refresh();
    if (!rADOQuery.isCompletelyRead())
        readTimer_->start();
}

void TListDialog::openOrLeaveClosed(ListRead read)
{
    try {
        if (read == ListRead::FirstRows)
            rADOQuery.openFirstRows(firstListRows);
        else
            rADOQuery.open();
    } catch (...) {
        // Rows read before the failure must not stay behind.
        closeQuery();
        throw;
    }
}

void TListDialog::readNextSlice()
{
    try {
        // readMore returns false when nothing is left, which ends the slices. The grid is updated
        // after every slice.
        if (!rADOQuery.readMore(listSliceTime))
            readTimer_->stop();
        rGrid->showRowsRead();
    } catch (const DatabaseError&) {
        failedWhileReading();
    }
}

bool TListDialog::readWholeList()
{
    if (rADOQuery.isCompletelyRead())
        return true;
    // The timer is stopped because readAll leaves nothing for the slices to read.
    readTimer_->stop();
    try {
        rADOQuery.readAll();
        rGrid->showRowsRead();
        return true;
    } catch (const DatabaseError&) {
        failedWhileReading();
        return false;
    }
}

void TListDialog::failedWhileReading()
{
    // No part of the list may stay behind looking like all of it.
    closeQuery();
    showMessage(MessageWarning, _(noDataText_));
    focusAfterSearch(1);
}

void TListDialog::printList(const QString& reportFileName, const char* printCaption)
{
    // The whole result is read first, so the report gets every row, not only those read so far. A
    // failed read counts as nothing to print.
    if (!readWholeList() || !hasRows()) {
        warnNothingToPrint(printCaption);
        return;
    }
    showReport(mainForm->getReportDirectory(), reportFileName, &rADOQuery, this);
}

void TListDialog::warnNothingToPrint(const char* printCaption)
{
    messageBox(_("Esegui una ricerca prima di stampare i risultati."), _(printCaption), MsgIcon::Warning, {MsgOk});
}

void TListDialog::showEvent(QShowEvent* event)
{
    CentredDialog::showEvent(event);
    // Events from the window system, such as restoring a minimised window, do not start a new
    // search.
    if (event->spontaneous())
        return;
    // Once the window is on screen; windows opened from the list and closed again do not show it anew,
    // so their return leaves the list as it was.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
    FormShow();
}

MainServices* mainFormOf(QWidget* owner)
{
    // The owner's chain of parents is searched first. After that, the first matching top-level
    // window is used, and nullptr is returned when there is none.
    for (QWidget* widget = owner; widget; widget = widget->parentWidget()) {
        if (auto* mainForm = dynamic_cast<MainServices*>(widget))
            return mainForm;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* mainForm = dynamic_cast<MainServices*>(widget))
            return mainForm;
    }
    return nullptr;
}
