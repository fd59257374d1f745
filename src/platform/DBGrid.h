#pragma once
// The data-aware grid with editing: a MemTable shown row by row, its current row the table's, with a
// cell editor that is always shown on the current cell (the order window's line grid, the quick variant
// entry's one-column grid). Numbers are shown through their field's display format.
//
// Editing:
// - A cell that is entered has its text selected, so that typing replaces it.
// - Typing into the editor puts the table into edit state; typing into an empty grid, which shows no
//   editor, appends its first row and types there. The
//   typed text reaches the field through MemField::setText (so through the field's set-text event) when
//   the cell is left, and before the table posts, appends, inserts or moves (the table asks the grid,
//   MemTableLink::updateData), and before the window's key handlers run for a command key (function
//   keys, Enter, Tab, Up, Down, Page Up, Page Down). No other key hands it over.
//   The editor is settled before setText runs, so a field event may open a modal window.
// - Read-only columns, calculated fields and a read-only grid refuse typing; number fields accept only
//   the characters of a number. A refused character changes nothing, the typed text included; a
//   number cell beeps at it (messageBeep).
// - The editor holds one line (pasted text up to its first line break) and no more characters than
//   the text field holds.
//
// Keys, after the window's handlers (onKeyDown, onKeyPress) have run:
// - Tab / Shift+Tab: next / previous column; past the last column on to the next row's first, as Down.
// - Up / Down: previous / next row. Down on the last row appends a row (not in a read-only grid, and not
//   again on an appended row nobody has written to). Up from such a row cancels it.
// - A row that a key starts (Down or Tab on the last row, or the window's handler of the key) begins at
//   the first column, whichever column the key was pressed in. The first character typed into an empty
//   grid starts its row in the column selected, where it is typed.
// - Left / Right at the start / end of the editor's text: previous / next column.
// - Esc: drops the typed text when there is some; otherwise cancels the row's edit (an appended row
//   disappears). When there is nothing to cancel, Esc goes on to the window (its cancel button).
// - Ctrl+Del: deletes the current row after the confirmation "Cancellare il record?".
// - Enter: hands the typed text over; the window's handler decides what follows. A grid that selects
//   whole rows leaves Enter to the window (its default button), as a list does.
// An appended row nobody has written to is cancelled when the cursor leaves it (the table does that on
// every move) and when the focus leaves the grid for another control of the window.
//
// Errors of the table operations the grid starts are shown in an error box; a silent abort (for
// instance a refused post) is dropped, and the cursor stays where the table is.

#include <QColor>
#include <QList>
#include <QString>
#include <QTableView>

#include <functional>

class DBGridModel;
class DBGridLink;
class MemField;
class MemTable;
class QLineEdit;

// The background of the columns the agent types in.
inline QColor skyBlue()
{
    return QColor(166, 202, 240);
}

struct DBGridColumn {
    QString field;
    QString title;
    // Width in pixels; 0 for the default.
    int width = 0;
    // Refuses typing.
    bool readOnly = false;
    // The cells' background; invalid for the grid's own.
    QColor color = {};
    bool visible = true;
};

class DBGrid : public QTableView {
    Q_OBJECT

public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSet(MemTable* table);
    MemTable* dataSet() const { return table_; }
    // Columns by field name; number fields are right-aligned and shown with their display format.
    void setColumns(const QList<DBGridColumn>& columns);
    const QList<DBGridColumn>& columns() const { return columns_; }

    // The selected column, by its index among all columns (hidden ones count); -1 without columns.
    int selectedIndex() const;
    // Selects a column of the current row (typed text is handed over first); hidden columns and
    // indexes outside the columns are ignored.
    void setSelectedIndex(int index);
    // The field of the selected column; nullptr without one.
    MemField* selectedField() const;

    // Row colours: the background of a row shown, or an invalid colour for the columns' own; the
    // current row keeps the selection colour.
    void setRowColour(std::function<QColor(int row)> colour);

    // A read-only grid moves but refuses typing, appending and deleting.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // The editor of the current cell.
    QLineEdit* cellEditor() const { return editor_; }
    // Whether the editor holds typed text that has not reached the field.
    bool isEditorModified() const { return editorModified_; }
    // Hands the typed text to the field; false when that failed (the error was shown, or a silent
    // abort dropped) and the text stays in the editor.
    bool commitEditor();

    // The window's key handlers, called first for every key pressed in the grid or its editor
    // (keyDown: the Qt key code; keyPress: the character typed, Enter as '\r', Esc as '\x1b'). A
    // key-press handler that takes the character as its command clears it (QChar()): the grid then does
    // nothing more with the key.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKeyDown;
    std::function<void(QChar& character)> onKeyPress;
    // A double click on a cell.
    std::function<void()> onDblClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class DBGridLink;
    bool handleKey(QKeyEvent* event);
    bool runWindowHandlers(QKeyEvent* event);
    bool handleGridKey(QKeyEvent* event);
    void appendRowForTyping();
    void editorEdited();
    void applyEditorText();
    void moveDown();
    void moveUp();
    void moveColumn(int step, bool wrap);
    bool cancelEdit();
    void deleteWithConfirmation();
    void selectColumn(int column);
    bool isColumnEditable(int column) const;
    bool isTypingKey(const QKeyEvent* event) const;
    bool isUntouchedAppendedRow() const;
    // The bookmark of the row being appended or inserted; 0 when there is none.
    qint64 pendingNewRow() const;
    bool leftTheGrid(const QFocusEvent* event) const;
    void cancelUntouchedAppendedRow();
    MemField* fieldOf(int column) const;
    void followTable();
    void fieldWritten(const MemField& field);
    void showCurrentCell();
    void loadEditor();
    void placeEditor();
    int nextVisibleColumn(int column, int step) const;

    MemTable* table_ = nullptr;
    DBGridModel* model_;
    DBGridLink* link_;
    QLineEdit* editor_;
    QList<DBGridColumn> columns_;
    int selectedColumn_ = 0;
    int shownRowCount_ = 0;
    bool readOnly_ = false;
    bool editorModified_ = false;
    // Set while the grid moves its own cursor to follow the table.
    bool following_ = false;
    // Set while a key the grid received is handed on to its editor.
    bool forwarding_ = false;
};
