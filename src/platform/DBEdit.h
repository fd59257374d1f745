#pragma once
// Data-aware edits: a line edit and a memo that show one field of a data set's current row.
//
// Bound to a field of a MemTable, they follow the table: typing puts the table into edit state
// (on an empty table that appends a row), and the typed text reaches the field through MemField::setText
// (its set-text event) when the edit loses the focus and before the table posts, appends or moves.
// Unfocused they show the field's display text, focused its edit text.
//
// Bound to a field of a query (any FieldReader), they only show it: call refresh() after the query
// was opened again or moved.
//
// The typed-length limit is what typing and pasting may reach; a longer text that comes from the field
// is shown whole and can only be shortened.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include <memory>

class FieldReader;
class MemTable;
class DBFieldLink;

class DBEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    void setDataField(MemTable* table, const QString& field);
    void setDataField(const FieldReader* reader, const QString& field);
    // Shows the field's value again.
    void refresh();
    // 0: no limit.
    void setTypedLengthLimit(int limit) { typedLengthLimit_ = limit; }
    int typedLengthLimit() const { return typedLengthLimit_; }
    // Hands typed text to the field; false when that failed (the error was shown).
    bool commit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void userEdited(const QString& text);

    std::unique_ptr<DBFieldLink> link_;
    int typedLengthLimit_ = 0;
    QString lastText_;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit DBMemo(QWidget* parent = nullptr);
    ~DBMemo() override;

    void setDataField(MemTable* table, const QString& field);
    void setDataField(const FieldReader* reader, const QString& field);
    void refresh();
    void setTypedLengthLimit(int limit) { typedLengthLimit_ = limit; }
    int typedLengthLimit() const { return typedLengthLimit_; }
    bool commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters typing may still add in place of the selection.
    int room() const;

    std::unique_ptr<DBFieldLink> link_;
    int typedLengthLimit_ = 0;
    bool showing_ = false;
};
