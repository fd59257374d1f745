#include "DBGrid.h"

#include "DataSetGrid.h"
#include "MemTable.h"
#include "MessageBox.h"
#include "Translation.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

// The rows the grid shows: the table's posted rows with the pending row in its place.
class DBGridRows : public TabularData {
public:
    explicit DBGridRows(MemTable* table)
        : table_(table)
    {
    }
    bool isActive() const override { return table_->isActive(); }
    int recordCount() const override { return table_->isActive() ? table_->rowCountShown() : 0; }
    QStringList fieldNames() const override { return table_->fieldNames(); }
    QVariant cell(int row, int column) const override { return table_->shownCell(row, column); }

private:
    MemTable* table_;
};

class DBGridModel : public DataSetModel {
public:
    using DataSetModel::DataSetModel;

    void setTable(MemTable* table)
    {
        rows_ = table ? std::make_unique<DBGridRows>(table) : nullptr;
        if (table)
            setDataSet(rows_.get(), rowCursorOf(table));
        else
            setDataSet(nullptr, RowCursor());
    }

private:
    std::unique_ptr<DBGridRows> rows_;
};

class DBGridLink : public MemTableLink {
public:
    explicit DBGridLink(DBGrid* grid)
        : grid_(grid)
    {
    }
    void updateData() override { grid_->applyEditorText(); }
    void dataSetChanged() override { grid_->followTable(); }
    void recordChanged(const MemField& field) override { grid_->fieldWritten(field); }
    void dataSetDestroyed() override { grid_->setDataSet(nullptr); }

private:
    DBGrid* grid_;
};

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// Keys after which the window acts rather than the editor: the typed text reaches the field first.
bool isCommandKey(int key)
{
    return (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Return || key == Qt::Key_Enter
           || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down
           || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// QLineEdit's own limit.
constexpr int unlimitedEditorLength = 32767;

// A cell holds one line: pasted text keeps what comes before its first line break, as the desktop's
// one-line edits do.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]"));
        const qsizetype lineBreak = input.indexOf(lineBreaks);
        if (lineBreak >= 0) {
            input.truncate(lineBreak);
            position = std::min(position, static_cast<int>(lineBreak));
        }
        return Acceptable;
    }
};

} // namespace

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new DBGridModel(this))
    , link_(new DBGridLink(this))
    , editor_(new QLineEdit(viewport()))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    editor_->setObjectName(QStringLiteral("cellEditor"));
    editor_->setFrame(false);
    editor_->setValidator(new OneLineValidator(editor_));
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textEdited, this, [this] { editorEdited(); });
}

DBGrid::~DBGrid()
{
    if (table_)
        table_->removeLink(link_);
    delete link_;
}

void DBGrid::setDataSet(MemTable* table)
{
    if (table_)
        table_->removeLink(link_);
    table_ = table;
    if (table_)
        table_->addLink(link_);
    model_->setTable(table);
    shownRowCount_ = model_->rowCount();
    // The columns take alignment and format from the fields of the new table.
    setColumns(columns_);
}

void DBGrid::setColumns(const QList<DBGridColumn>& columns)
{
    columns_ = columns;
    QList<GridColumn> shown;
    for (const DBGridColumn& column : columns) {
        GridColumn grid{column.field, column.title, column.width};
        grid.background = column.color;
        if (const MemField* field = table_ ? table_->findField(column.field) : nullptr) {
            if (field->isNumeric())
                grid.alignment = Qt::AlignRight | Qt::AlignVCenter;
            grid.format = field->displayFormat();
            grid.isDate = field->kind() == FieldKind::DateTime;
        }
        shown.append(grid);
    }
    model_->setColumns(shown);
    for (int i = 0; i < columns.size(); ++i) {
        // Never narrower than the title, whatever the language's title is.
        if (columns[i].width > 0)
            setColumnWidth(i, std::max(columns[i].width, horizontalHeader()->sectionSizeHint(i)));
        setColumnHidden(i, !columns[i].visible);
    }
    if (selectedColumn_ >= columns.size() || !columns[selectedColumn_].visible)
        selectedColumn_ = std::max(0, nextVisibleColumn(-1, 1));
    showCurrentCell();
    loadEditor();
}

int DBGrid::selectedIndex() const
{
    return columns_.isEmpty() ? -1 : selectedColumn_;
}

void DBGrid::setSelectedIndex(int index)
{
    if (index >= 0 && index < columns_.size() && columns_[index].visible)
        selectColumn(index);
}

MemField* DBGrid::selectedField() const
{
    return fieldOf(selectedColumn_);
}

void DBGrid::setRowColour(std::function<QColor(int row)> colour)
{
    model_->setRowColour(std::move(colour));
}

void DBGrid::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    loadEditor();
}

bool DBGrid::commitEditor()
{
    return runReportingErrors([this] { applyEditorText(); });
}

// The typed text goes to the field through its set-text event. The editor is settled before, so that
// a field event may open a window, move the table or ask for the text again.
void DBGrid::applyEditorText()
{
    MemField* field = fieldOf(selectedColumn_);
    if (!editorModified_ || !table_ || !field)
        return;
    const QString text = editor_->text();
    editorModified_ = false;
    try {
        if (!table_->isEditing())
            table_->edit();
        field->setText(text);
    } catch (...) {
        editor_->setText(text);
        editorModified_ = true;
        throw;
    }
}

void DBGrid::editorEdited()
{
    if (!table_)
        return;
    const QString text = editor_->text();
    const int position = editor_->cursorPosition();
    if (!table_->isEditing() && !runReportingErrors([this] { table_->edit(); })) {
        loadEditor();
        return;
    }
    editor_->setText(text);
    editor_->setCursorPosition(position);
    editorModified_ = true;
}

MemField* DBGrid::fieldOf(int column) const
{
    if (!table_ || column < 0 || column >= columns_.size())
        return nullptr;
    return table_->findField(columns_[column].field);
}

bool DBGrid::isColumnEditable(int column) const
{
    const MemField* field = fieldOf(column);
    return !readOnly_ && field && !field->isCalculated() && !columns_[column].readOnly;
}

bool DBGrid::isTypingKey(const QKeyEvent* event) const
{
    return !event->text().isEmpty() && event->text()[0].isPrint()
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool DBGrid::isUntouchedAppendedRow() const
{
    return table_ && table_->state() == DataSetState::Insert && !table_->isModified() && !editorModified_;
}

qint64 DBGrid::pendingNewRow() const
{
    return table_ && table_->state() == DataSetState::Insert ? table_->bookmark() : 0;
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // A key the editor passed on after leaving it alone goes on to the window.
    if (forwarding_) {
        event->ignore();
        return;
    }
    if (handleKey(event))
        return;
    if (!editor_->isVisible()) {
        QTableView::keyPressEvent(event);
        return;
    }
    forwarding_ = true;
    QCoreApplication::sendEvent(editor_, event);
    forwarding_ = false;
    event->accept();
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (forwarding_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!handleKey(key)) {
            forwarding_ = true;
            QCoreApplication::sendEvent(editor_, key);
            forwarding_ = false;
        }
        // A key the editor left alone has gone up through its parents already, the window included;
        // ignored, it would go up once more and reach the grid a second time.
        key->accept();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (onDblClick)
            runReportingErrors(onDblClick);
        return false;
    case QEvent::FocusOut:
        if (leftTheGrid(static_cast<QFocusEvent*>(event)))
            cancelUntouchedAppendedRow();
        return false;
    default:
        return false;
    }
}

// The window's handlers first, then the grid's own keys; true when the key was used. A row that the
// key started, by the grid or by the window, is entered at its first column: a new line is typed from
// its start, whichever cell the key came from.
bool DBGrid::handleKey(QKeyEvent* event)
{
    if (isModifierKey(event->key()))
        return false;
    if (isTypingKey(event))
        appendRowForTyping();
    const qint64 rowBefore = pendingNewRow();
    const bool used = !runWindowHandlers(event) || handleGridKey(event);
    const qint64 rowAfter = pendingNewRow();
    if (rowAfter != 0 && rowAfter != rowBefore)
        selectColumn(nextVisibleColumn(-1, 1));
    return used;
}

// An empty table shows no cell to type in: the first typed character starts its first row.
void DBGrid::appendRowForTyping()
{
    if (readOnly_ || editor_->isVisible() || !table_ || !table_->isActive() || !table_->isEmpty()
        || !isColumnEditable(selectedColumn_))
        return;
    runReportingErrors([this] { table_->append(); });
}

// False when the key does nothing more: the typed text was refused, or the window took the character
// as its command. Only a command key hands the typed text over first; a character, also one the cell
// refuses, never does, so the text stays in the cell as typed (a handler that needs it posts, which
// hands it over).
bool DBGrid::runWindowHandlers(QKeyEvent* event)
{
    const bool typing = isTypingKey(event);
    const QChar typed = event->text().isEmpty() ? QChar() : event->text()[0];
    if (isCommandKey(event->key()) && !commitEditor())
        return false;
    if (onKeyDown)
        runReportingErrors([&] { onKeyDown(event->key(), event->modifiers()); });
    if (onKeyPress && (typing || isEnter(event->key()) || event->key() == Qt::Key_Escape)) {
        QChar character = typed;
        runReportingErrors([&] { onKeyPress(character); });
        if (character.isNull() && !typed.isNull())
            return false;
    }
    return true;
}

bool DBGrid::handleGridKey(QKeyEvent* event)
{
    const bool atStart = editor_->cursorPosition() == 0 && !editor_->hasSelectedText();
    const bool atEnd = editor_->cursorPosition() == editor_->text().size() && !editor_->hasSelectedText();
    switch (event->key()) {
    case Qt::Key_Tab:
        moveColumn(1, true);
        return true;
    case Qt::Key_Backtab:
        moveColumn(-1, true);
        return true;
    case Qt::Key_Down:
        moveDown();
        return true;
    case Qt::Key_Up:
        moveUp();
        return true;
    case Qt::Key_Left:
        if (!editor_->isVisible() || atStart) {
            moveColumn(-1, false);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (!editor_->isVisible() || atEnd) {
            moveColumn(1, false);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        return cancelEdit();
    case Qt::Key_Delete:
        if (event->modifiers() & Qt::ControlModifier) {
            deleteWithConfirmation();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return selectionBehavior() != QAbstractItemView::SelectRows;
    default:
        break;
    }
    if (!isTypingKey(event) || !editor_->isVisible())
        return false;
    // Typing that the cell refuses: a cell that takes no typing at all says nothing; a number cell beeps
    // at a character that is no part of a number, so that it is not lost unseen.
    if (!isColumnEditable(selectedColumn_))
        return true;
    if (fieldOf(selectedColumn_)->isValidChar(event->text()[0]))
        return false;
    messageBeep();
    return true;
}

void DBGrid::moveDown()
{
    if (!table_ || !table_->isActive())
        return;
    runReportingErrors([this] {
        const int row = table_->recNo();
        if (row < table_->rowCountShown() - 1) {
            table_->setRecNo(row + 1);
            return;
        }
        if (isUntouchedAppendedRow())
            return;
        table_->next();
        if (!readOnly_)
            table_->append();
    });
}

void DBGrid::moveUp()
{
    if (!table_ || !table_->isActive())
        return;
    runReportingErrors([this] {
        const int row = table_->recNo();
        if (isUntouchedAppendedRow() && row == table_->rowCountShown() - 1)
            table_->cancel();
        else if (row > 0)
            table_->setRecNo(row - 1);
        else
            table_->prior();
    });
}

void DBGrid::moveColumn(int step, bool wrap)
{
    const int next = nextVisibleColumn(selectedColumn_, step);
    if (next >= 0) {
        selectColumn(next);
        return;
    }
    if (!wrap || !commitEditor())
        return;
    if (step > 0) {
        moveDown();
        selectColumn(nextVisibleColumn(-1, 1));
    } else {
        moveUp();
        selectColumn(nextVisibleColumn(static_cast<int>(columns_.size()), -1));
    }
}

int DBGrid::nextVisibleColumn(int column, int step) const
{
    for (int i = column + step; i >= 0 && i < columns_.size(); i += step) {
        if (columns_[i].visible)
            return i;
    }
    return -1;
}

void DBGrid::selectColumn(int column)
{
    if (column < 0 || column == selectedColumn_ || !commitEditor())
        return;
    selectedColumn_ = column;
    showCurrentCell();
    loadEditor();
}

// Esc drops the typed text first, then the row's changes; false when there was nothing to drop.
bool DBGrid::cancelEdit()
{
    if (editorModified_) {
        loadEditor();
        return true;
    }
    if (!table_ || !table_->isEditing())
        return false;
    runReportingErrors([this] { table_->cancel(); });
    return true;
}

void DBGrid::deleteWithConfirmation()
{
    if (readOnly_ || !table_ || !table_->isActive() || table_->isEmpty())
        return;
    if (messageDlg(_("Cancellare il record?"), MsgIcon::Question, {MsgOk, MsgCancel}) != MsgOk)
        return;
    editorModified_ = false;
    runReportingErrors([this] { table_->deleteRecord(); });
}

void DBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (editor_->isVisible())
        editor_->setFocus(event->reason());
}

void DBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (leftTheGrid(event))
        cancelUntouchedAppendedRow();
}

// The focus went to another control of the window (not to another window, nor within the grid).
bool DBGrid::leftTheGrid(const QFocusEvent* event) const
{
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return false;
    const QWidget* now = QApplication::focusWidget();
    return now && now != this && !isAncestorOf(now);
}

void DBGrid::cancelUntouchedAppendedRow()
{
    if (isUntouchedAppendedRow())
        runReportingErrors([this] { table_->cancel(); });
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (onDblClick)
        runReportingErrors(onDblClick);
}

// A click on another cell moves the table there; a refusal leaves the cursor where the table is.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !table_ || !current.isValid())
        return;
    if (current.column() == selectedColumn_ && current.row() == table_->recNo())
        return;
    if (commitEditor()) {
        selectedColumn_ = current.column();
        if (current.row() != table_->recNo())
            runReportingErrors([this, row = current.row()] { table_->setRecNo(row); });
        loadEditor();
    }
    showCurrentCell();
}

void DBGrid::followTable()
{
    const int rows = model_->rowCount();
    following_ = true;
    if (rows != shownRowCount_) {
        shownRowCount_ = rows;
        model_->refresh();
    } else if (rows > 0) {
        model_->rowsChanged();
    }
    following_ = false;
    showCurrentCell();
    loadEditor();
}

void DBGrid::fieldWritten(const MemField& field)
{
    const int row = table_->recNo();
    if (row >= 0 && row < model_->rowCount())
        model_->rowChanged(row);
    if (!editorModified_ && fieldOf(selectedColumn_) == &field)
        loadEditor();
}

void DBGrid::showCurrentCell()
{
    const int row = table_ && table_->isActive() ? table_->recNo() : -1;
    following_ = true;
    if (row >= 0 && selectedColumn_ < columns_.size()) {
        const QModelIndex index = model_->index(row, selectedColumn_);
        setCurrentIndex(index);
        scrollTo(index);
    } else {
        setCurrentIndex(QModelIndex());
    }
    following_ = false;
    placeEditor();
}

void DBGrid::loadEditor()
{
    const MemField* field = fieldOf(selectedColumn_);
    const bool hasRow = table_ && table_->isActive() && !table_->isEmpty();
    editorModified_ = false;
    // A text field keeps at most its size: the editor takes no more. Set before the text, which the
    // previous column's limit would cut.
    const bool sizedText = field && field->kind() == FieldKind::Text && field->size() > 0;
    editor_->setMaxLength(sizedText ? field->size() : unlimitedEditorLength);
    // The same text again is left alone (a post or a write of another field shows the row anew):
    // setting it lays the editor's text out again.
    const QString text = field && hasRow ? field->editText() : QString();
    if (editor_->text() != text)
        editor_->setText(text);
    // A cell that is entered has its text selected, so that typing replaces it.
    editor_->selectAll();
    editor_->setReadOnly(!isColumnEditable(selectedColumn_));
    if (selectedColumn_ < columns_.size()) {
        editor_->setAlignment(field && field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft);
        QPalette palette = this->palette();
        if (columns_[selectedColumn_].color.isValid())
            palette.setColor(QPalette::Base, columns_[selectedColumn_].color);
        editor_->setPalette(palette);
    }
    placeEditor();
}

void DBGrid::placeEditor()
{
    const bool hasRow = table_ && table_->isActive() && !table_->isEmpty();
    const QRect cell = hasRow && selectedColumn_ < columns_.size()
                           ? visualRect(model_->index(table_->recNo(), selectedColumn_))
                           : QRect();
    if (readOnly_ || !cell.isValid() || isColumnHidden(selectedColumn_)) {
        const bool hadFocus = editor_->hasFocus();
        editor_->hide();
        if (hadFocus)
            setFocus();
        return;
    }
    editor_->setGeometry(cell);
    editor_->show();
    if (hasFocus())
        editor_->setFocus();
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeEditor();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}
