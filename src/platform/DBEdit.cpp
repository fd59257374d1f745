#include "DBEdit.h"

class DBFieldLink {};

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

DBEdit::~DBEdit() = default;

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

DBMemo::~DBMemo() = default;

void DBEdit::focusInEvent(QFocusEvent* event) { QLineEdit::focusInEvent(event); }
void DBEdit::focusOutEvent(QFocusEvent* event) { QLineEdit::focusOutEvent(event); }
void DBMemo::focusOutEvent(QFocusEvent* event) { QPlainTextEdit::focusOutEvent(event); }
