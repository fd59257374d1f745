#include "DBEdit.h"

#include "DataSet.h"
#include "MemTable.h"
#include "MessageBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <functional>

// What the line edit and the memo share: the field they show and the way typed text goes to it.
class DBFieldLink : public MemTableLink {
public:
    struct Control {
        std::function<QString()> text;
        std::function<void(const QString&)> show;
        std::function<bool()> focused;
    };

    explicit DBFieldLink(Control control)
        : control_(std::move(control))
    {
    }
    ~DBFieldLink() override { unbind(); }

    void bind(MemTable* table, const QString& field)
    {
        unbind();
        table_ = table;
        field_ = field;
        if (table_)
            table_->addLink(this);
        refresh();
    }

    void bind(const FieldReader* reader, const QString& field)
    {
        unbind();
        reader_ = reader;
        field_ = field;
        refresh();
    }

    // Shows the field's value; typed text not handed over is dropped.
    void refresh()
    {
        modified_ = false;
        control_.show(fieldText());
    }

    // The user changed the text: the table goes into edit state (which must not show the field again).
    void edited()
    {
        if (!table_ || modified_)
            return;
        modified_ = true;
        if (!table_->isEditing() && !runReportingErrors([this] { startEditing(); }))
            refresh();
    }

    // Hands the typed text to the field through its set-text event.
    void apply()
    {
        MemField* field = table_ ? table_->findField(field_) : nullptr;
        if (!modified_ || !field)
            return;
        const QString text = control_.text();
        modified_ = false;
        try {
            if (!table_->isEditing())
                startEditing();
            field->setText(text);
        } catch (...) {
            control_.show(text);
            modified_ = true;
            throw;
        }
    }

    bool isModified() const { return modified_; }

    void updateData() override { apply(); }
    void dataSetChanged() override
    {
        if (!starting_)
            refresh();
    }
    void recordChanged(const MemField& field) override
    {
        if (!modified_ && field.fieldName().compare(field_, Qt::CaseInsensitive) == 0)
            refresh();
    }
    void dataSetDestroyed() override
    {
        table_ = nullptr;
        refresh();
    }

private:
    void unbind()
    {
        if (table_)
            table_->removeLink(this);
        table_ = nullptr;
        reader_ = nullptr;
    }

    void startEditing()
    {
        starting_ = true;
        try {
            table_->edit();
        } catch (...) {
            starting_ = false;
            throw;
        }
        starting_ = false;
    }

    QString fieldText() const
    {
        if (reader_) {
            try {
                return reader_->asString(field_);
            } catch (const DatabaseError&) {
                return QString();
            }
        }
        const MemField* field = table_ ? table_->findField(field_) : nullptr;
        if (!field || !table_->isActive() || table_->isEmpty())
            return QString();
        return control_.focused() ? field->editText() : field->displayText();
    }

    Control control_;
    MemTable* table_ = nullptr;
    const FieldReader* reader_ = nullptr;
    QString field_;
    bool modified_ = false;
    bool starting_ = false;
};

namespace {

// Leaving for another window or a pop-up is no leaving of the control.
bool leavesTheControl(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// What typing or pasting at the limit keeps of the inserted text: at most length units of it, cut where
// a character ends (never inside a surrogate pair, between a letter and its accent or within a flag or
// a joined emoji). The inserted text is judged alone, so the cut never reaches into the text around it.
QString leftWholeCharacters(const QString& text, qsizetype length)
{
    if (length >= text.size())
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(std::max<qsizetype>(length, 0));
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(characters.position(), 0));
}

// Where the text inserted before end begins, judged from the text before the edit: after what both
// texts share in front of the unchanged rest, and never inside a surrogate pair.
qsizetype insertionStart(const QString& before, const QString& after, qsizetype end)
{
    const qsizetype unchangedRest = after.size() - end;
    const qsizetype shareable = std::clamp<qsizetype>(before.size() - unchangedRest, 0, end);
    qsizetype start = 0;
    while (start < shareable && before[start] == after[start])
        ++start;
    if (start > 0 && start < after.size() && after[start].isLowSurrogate())
        --start;
    return start;
}

} // namespace

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent)
    , link_(std::make_unique<DBFieldLink>(DBFieldLink::Control{
          [this] { return text(); },
          [this](const QString& shown) {
              // The same text again is left alone, with the cursor where it is.
              if (text() != shown)
                  setText(shown);
              lastText_ = shown;
          },
          [this] { return hasFocus(); }}))
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) { userEdited(edited); });
}

DBEdit::~DBEdit() = default;

void DBEdit::setDataField(MemTable* table, const QString& field)
{
    link_->bind(table, field);
}

void DBEdit::setDataField(const FieldReader* reader, const QString& field)
{
    setReadOnly(true);
    link_->bind(reader, field);
}

void DBEdit::refresh()
{
    link_->refresh();
}

bool DBEdit::commit()
{
    return runReportingErrors([this] { link_->apply(); });
}

// Of what was typed or pasted beyond the limit only what fits is kept, as in the memo; the text that was
// there stays whole. A longer text that came from the field may only get shorter.
void DBEdit::userEdited(const QString& edited)
{
    const qsizetype allowed = std::max<qsizetype>(typedLengthLimit_, lastText_.size());
    if (typedLengthLimit_ > 0 && edited.size() > allowed) {
        const int end = cursorPosition();
        const qsizetype start = insertionStart(lastText_, edited, end);
        const QString rest = edited.mid(end);
        const QString kept =
            edited.left(start) + leftWholeCharacters(edited.mid(start, end - start), allowed - start - rest.size());
        setText(kept + rest);
        setCursorPosition(static_cast<int>(kept.size()));
    }
    lastText_ = text();
    link_->edited();
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!link_->isModified())
        link_->refresh();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (leavesTheControl(event) && commit() && !link_->isModified())
        link_->refresh();
}

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , link_(std::make_unique<DBFieldLink>(DBFieldLink::Control{
          [this] { return toPlainText(); },
          [this](const QString& shown) {
              // The same text again is left alone: laying out a document anew is slow, and the order
              // window shows its header again after every line.
              if (toPlainText() == shown)
                  return;
              showing_ = true;
              setPlainText(shown);
              showing_ = false;
          },
          [this] { return hasFocus(); }}))
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            link_->edited();
    });
}

DBMemo::~DBMemo() = default;

void DBMemo::setDataField(MemTable* table, const QString& field)
{
    link_->bind(table, field);
}

void DBMemo::setDataField(const FieldReader* reader, const QString& field)
{
    setReadOnly(true);
    link_->bind(reader, field);
}

void DBMemo::refresh()
{
    link_->refresh();
}

bool DBMemo::commit()
{
    return runReportingErrors([this] { link_->apply(); });
}

int DBMemo::room() const
{
    const int length = document()->characterCount() - 1;
    const QTextCursor cursor = textCursor();
    return typedLengthLimit_ - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    const bool inserts = !event->text().isEmpty() && (event->text()[0].isPrint() || event->text()[0] == u'\r');
    if (typedLengthLimit_ > 0 && inserts && !isReadOnly() && room() < event->text().size()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (typedLengthLimit_ <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const int room = this->room();
    if (room > 0)
        insertPlainText(leftWholeCharacters(source->text(), room));
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (leavesTheControl(event))
        commit();
}
