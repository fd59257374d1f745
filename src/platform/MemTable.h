#pragma once
// In-memory tables.
//
// SimpleMemTable: for results that a window computes itself: typed, named fields, rows appended and
// filled field by field, a current row read by name. It has no edit states and no events: rows are
// written where they are.
//
// MemTable: the editable table with events behind the order window and its dialogs: typed fields with
// their own change and set-text events, the states browse, edit and insert, and the table's events,
// all fired synchronously inside the call that causes them. Data-aware controls (DBGrid, DBEdit,
// DBMemo) follow it through MemTableLink.
//
// Grids and reports show both like any other data set.

#include "DataSet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class SimpleMemTable : public TabularData, public FieldReader {
public:
    enum class FieldType { Integer, Double, Text };

    // Declares a field, NULL in the rows already there; a text field keeps at most size characters
    // (0: no limit), as a typed text column does.
    void addField(const QString& name, FieldType type, int size = 0);

    // Makes the table usable; its rows stay as they are.
    void open() { active_ = true; }
    bool isActive() const override { return active_; }
    // Removes every row; the fields stay.
    void emptyTable();

    // Appends a row whose fields are all NULL and makes it the current row.
    void append();
    // Writes a field of the current row, converted to the field's type; a NULL value stays NULL.
    // An unknown field or a table without rows throws DatabaseError.
    void setValue(const QString& field, const QVariant& value);

    // Fields of the current row; an unknown field or a table without rows throws DatabaseError.
    QVariant value(const QString& field) const override;

    void first() { current_ = 0; }
    // Index of the current row, 0-based; -1 when the table has no rows.
    int recNo() const { return rows_.isEmpty() ? -1 : current_; }
    void setRecNo(int row);

    int recordCount() const override { return static_cast<int>(rows_.size()); }
    QStringList fieldNames() const override;
    QVariant cell(int row, int column) const override { return rows_[row][column]; }

private:
    struct Field {
        QString name;
        FieldType type;
        int size;
    };

    int requireField(const QString& name) const;
    void requireCurrentRow() const;
    QVariant typedValue(const Field& field, const QVariant& value) const;

    QList<Field> fields_;
    QVector<QVector<QVariant>> rows_;
    int current_ = 0;
    bool active_ = false;
};

class MemTable;

enum class FieldKind {
    Text,     // a text of at most size characters (0: no limit); longer texts are cut
    Decimal,  // a number kept to a fixed number of decimals (4, or 2), rounded halves away from zero
    Integer,
    Float,    // a double as it is
    DateTime,
};

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// A field of a MemTable. Reads and writes act on the table's current row: the row being edited or
// inserted while the table is in edit or insert state, the row being computed inside the calculated-
// fields event. The fields of an empty table read as NULL; those of a closed table throw DatabaseError.
// Writing a data field needs the edit or insert state (else DatabaseError); a calculated field may
// also be written inside the calculated-fields event.
//
// Every write of a data field, also one with the value the field already holds, in this order:
// stores the value, marks the row modified, runs the table's calculated-fields event for the row, runs
// the field's onChange, then tells the controls. A write from inside an onChange handler nests: its own
// onChange runs before the outer handler goes on. Writes of calculated fields fire nothing.
class MemField {
public:
    const QString& fieldName() const { return name_; }
    FieldKind kind() const { return kind_; }
    bool isCalculated() const { return calculated_; }
    bool isNumeric() const;
    int size() const { return size_; }
    int decimals() const { return decimals_; }
    MemTable& table() const { return *table_; }
    // A formatFloat pattern for the displayed text of a number field ("0.000"); empty: none.
    const QString& displayFormat() const { return displayFormat_; }
    MemField& setDisplayFormat(const QString& pattern);
    // Decimal fields: how many digits a value may have in all, its decimals included (0: no limit).
    int precision() const { return precision_; }
    MemField& setPrecision(int digits);

    // NULL is an invalid QVariant, kept apart from the empty text.
    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    // Numbers with up to 15 significant digits, dates as the short date and time, NULL as "".
    QString asString() const;
    // NULL gives 0; a text field converts its text with strToFloat (ConvertError for no number).
    double asFloat() const;
    // As asFloat, then cut to the integer part.
    int asInteger() const;
    // NULL and fields that hold no date give an invalid date-time.
    QDateTime asDateTime() const;
    // The text the grid and the edits show: numbers through the display format; NULL gives "".
    QString displayText() const;
    // The text an editor starts from: as asString, without the display format.
    QString editText() const { return asString(); }

    // The value converted to the field's kind (texts cut to the size, decimals rounded); NULL stays NULL.
    // A decimal field refuses, with ConvertError and nothing written, a value that is no finite number,
    // and with NumberOutOfRangeError one that needs more digits than its precision.
    void setValue(const QVariant& value);
    // Number fields: the empty text gives NULL, any other text goes through strToFloat (ConvertError,
    // nothing written). Date fields: "yyyy-mm-dd[ hh:mm:ss]" or the short date and time.
    void setAsString(const QString& text);
    void setAsFloat(double value) { setValue(value); }
    void setAsInteger(int value) { setValue(value); }
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    void clear() { setValue(QVariant()); }

    // What typing gives: onSetText when it is bound (the handler decides what is written), else
    // setAsString.
    void setText(const QString& text);
    // Whether typing may put this character into the field: for number fields digits, signs, either
    // decimal mark ("." or ",": whether the text is a number is decided when it is handed over) and the
    // exponent letters; for the others every printable character.
    bool isValidChar(QChar c) const;

    // The field's events (see above); both receive this field.
    std::function<void(MemField& field)> onChange;
    std::function<void(MemField& field, const QString& text)> onSetText;

private:
    friend class MemTable;
    MemField(MemTable* table, int index, const QString& name, FieldKind kind, bool calculated, int size,
             int decimals);
    double decimalValue(const QVariant& value) const;

    MemTable* table_;
    int index_;
    QString name_;
    FieldKind kind_;
    bool calculated_;
    int size_;
    int decimals_;
    int precision_ = 0;
    QString displayFormat_;
};

// A control that shows a MemTable. The table calls it back; while its controls are disabled it calls
// none of them.
class MemTableLink {
public:
    virtual ~MemTableLink() = default;
    // Before a post, an append, an insert or a move: hand what the user typed over to the field,
    // through MemField::setText. May throw (ConvertError, SilentAbort): the operation then stops.
    virtual void updateData() {}
    // Rows, the current row or the state changed, or the controls were enabled again: show it anew.
    virtual void dataSetChanged() {}
    // A field of the current row was written.
    virtual void recordChanged(const MemField& field) { (void)field; }
    // The table is being destroyed (a window's tables may go before its controls): forget it.
    virtual void dataSetDestroyed() {}
};

// The editable in-memory table with events.
//
// Rows keep the order in which they were added; the current row is the one the fields read. An
// appended or inserted row is pending until it is posted: it is the current row, the grid shows it,
// but recordCount() and the reports do not count it.
//
// Order of the events, each running inside the call that fires it:
// - append() / insert(): a pending edit is settled first (as for a move, below); beforeScroll; the new
//   row (all NULL) becomes current, state Insert; onNewRecord; the row counts as not modified; then
//   afterInsert. When onNewRecord throws, the row is dropped, the state is Browse again and the
//   exception goes on to the caller. onNewRecord may post the row itself (afterInsert then still runs)
//   or cancel it (afterInsert does not run).
// - post(): only in edit or insert state (else nothing): the controls hand over their text
//   (MemTableLink::updateData); beforePost; the calculated fields are computed and the row is stored,
//   state Browse; afterPost. When beforePost throws (abortSilently() for a silent refusal) the row
//   stays in its state, unposted, and the exception goes on.
// - Moves (first, next, prior, last, setRecNo, gotoBookmark) and append/insert settle a pending edit
//   first, as the class library's data sets do: the controls hand over their text, then a modified row
//   is posted (with its events; a refusal stops the move) and an unmodified one is cancelled, so an
//   appended row nobody wrote to disappears when the cursor leaves it. Then beforeScroll (also when the
//   cursor cannot move), then the move.
// - deleteRecord(): in insert state it cancels the pending row; otherwise, on a table with rows:
//   beforeDelete (an exception keeps the row), beforeScroll, the row (its unposted changes dropped)
//   leaves the table, the next row (or the new last) becomes current, afterDelete. An empty table:
//   DatabaseError.
// - The calculated-fields event runs with the row it computes as the current row and the state
//   CalcFields: after each write of a data field of the row being edited or inserted, and when a row
//   is posted. Its values are kept with the row.
class MemTable : public TabularData, public FieldReader {
public:
    using Event = std::function<void(MemTable& table)>;
    using Bookmark = qint64;

    MemTable();
    ~MemTable() override;
    MemTable(const MemTable&) = delete;
    MemTable& operator=(const MemTable&) = delete;

    // Fields, declared before the table is opened, in the order the rows hold them.
    MemField& addTextField(const QString& name, int size);
    MemField& addDecimalField(const QString& name, int decimals = 4);
    MemField& addIntegerField(const QString& name);
    MemField& addFloatField(const QString& name);
    MemField& addDateTimeField(const QString& name);
    // A calculated field (Text or Float, say), written by the calculated-fields event.
    MemField& addCalculatedField(const QString& name, FieldKind kind, int size = 0);

    // An unknown name throws DatabaseError; findField gives nullptr instead.
    MemField& fieldByName(const QString& name) const;
    MemField* findField(const QString& name) const;
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    MemField& field(int index) const { return *fields_[index]; }

    // Opening makes the table usable (state Browse) with the rows it holds; closing drops the rows and
    // a pending row without events.
    void open();
    void close();
    bool isActive() const override { return state_ != DataSetState::Inactive; }
    // Removes every row without events; the table stays open, in Browse.
    void emptyTable();

    DataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    // Whether a data field of the pending row was written since edit(), append() or insert() (writes in
    // onNewRecord do not count).
    bool isModified() const { return modified_; }

    // See the order of events above.
    void append();
    // As append, but the new row goes before the current row.
    void insert();
    // Starts editing the current row; on an empty table it appends a row instead. Nothing when already
    // editing.
    void edit();
    void post();
    // Drops the pending changes or the pending row; nothing in Browse.
    void cancel();
    void deleteRecord();

    void first();
    void next();
    void prior();
    void last();
    // Whether a move went past the last / first row (or the table is empty).
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return rowCountShown() == 0; }
    // Posted rows: a pending appended or inserted row is not counted.
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    // Index of the current row among the rows shown (the pending row included), 0-based; -1 without rows.
    int recNo() const;
    // Moves to a row shown, by index; an index outside the rows is ignored.
    void setRecNo(int row);

    // A bookmark stays valid while its row is in the table. gotoBookmark moves like setRecNo; an
    // invalid bookmark throws DatabaseError.
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);

    // Controls do not follow the table while disabled (counted: as often enabled as disabled); the last
    // enableControls shows it anew.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }
    void addLink(MemTableLink* link);
    void removeLink(MemTableLink* link);
    // The controls hand over what the user typed (MemTableLink::updateData), as a post does first.
    void updateRecord();

    // Fields of the current row by name (FieldReader), so getFloatField and getIntField read the table
    // as they read a query; NULL on an empty table.
    QVariant value(const QString& field) const override;

    // The rows shown, the pending row in its place: what the grid draws.
    int rowCountShown() const;
    const QVariant& shownCell(int row, int column) const;

    // Posted rows (TabularData), for reports.
    QStringList fieldNames() const override;
    QVariant cell(int row, int column) const override;

    // The table's events; see the order above.
    Event onNewRecord;
    Event afterInsert;
    Event beforePost;
    Event afterPost;
    Event beforeDelete;
    Event afterDelete;
    Event beforeScroll;
    Event onCalcFields;

private:
    friend class MemField;
    struct Row {
        Bookmark id = 0;
        QVector<QVariant> values;
    };

    MemField& addField(const QString& name, FieldKind kind, bool calculated, int size, int decimals);
    QVariant fieldValue(int index) const;
    void writeField(MemField& field, const QVariant& value);
    void requireActive() const;
    void checkBrowseMode();
    void startRow(int position);
    void moveToIndex(int index);
    void computeCalcFields(Row& row);
    void notifyDataSetChanged();
    void notifyRecordChanged(const MemField& field);
    Row newRow();
    int indexOfBookmark(Bookmark bookmark) const;

    std::vector<std::unique_ptr<MemField>> fields_;
    QVector<Row> rows_;
    // The row being edited or inserted, or computed in the calculated-fields event.
    Row buffer_;
    Row* calcRow_ = nullptr;
    // Where the pending row sits in rows_ while inserting.
    int insertAt_ = 0;
    int current_ = 0;
    DataSetState state_ = DataSetState::Inactive;
    bool modified_ = false;
    bool eof_ = true;
    bool bof_ = true;
    Bookmark nextId_ = 1;
    int disableCount_ = 0;
    QList<MemTableLink*> links_;
};
