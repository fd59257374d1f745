/*
 * Empty bodies for the field binding and refresh of DBEdit and DBMemo: binding a field or
 * refreshing does nothing.
 */
#include "DBEdit.h"
void DBEdit::setDataField(MemTable*, const QString&) {}
void DBEdit::setDataField(const FieldReader*, const QString&) {}
void DBEdit::refresh() {}
void DBMemo::setDataField(MemTable*, const QString&) {}
void DBMemo::setDataField(const FieldReader*, const QString&) {}
void DBMemo::refresh() {}
