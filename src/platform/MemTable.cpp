/*
 * Two in-memory tables. SimpleMemTable is a plain grid of QVariant rows with typed fields and a
 * current row. MemTable is a data set with states (inactive, browse, edit, insert, calc fields):
 * edits go into the buffer row, which post stores in rows_ and cancel drops; MemField objects read
 * and write their values through the table; MemTableLink objects are told of changes unless
 * controls are disabled. Each row carries a bookmark id from a counter, so a row can be found
 * again after inserts and deletes shift the indexes. While inserting, the shown rows include the
 * buffer at insertAt_, which recNo, setRecNo and shownCell count with.
 */
#include "MemTable.h"

#include "FormatSettings.h"
#include "Translation.h"

#include <algorithm>
#include <cmath>

// Existing rows get a null value for the new field, so every row holds one value per field.
void SimpleMemTable::addField(const QString& name, FieldType type, int size)
{
    fields_.append({name, type, size});
    for (auto& row : rows_)
        row.append(QVariant());
}

void SimpleMemTable::emptyTable()
{
    rows_.clear();
    // current_ is 0 even without rows; requireCurrentRow guards every access.
    current_ = 0;
}

void SimpleMemTable::append()
{
    rows_.append(QVector<QVariant>(fields_.size()));
    // The new, all-null row becomes the current one.
    current_ = static_cast<int>(rows_.size()) - 1;
}

void SimpleMemTable::setValue(const QString& field, const QVariant& value)
{
    const int index = requireField(field);
    requireCurrentRow();
    rows_[current_][index] = typedValue(fields_[index], value);
}

QVariant SimpleMemTable::value(const QString& field) const
{
    const int index = requireField(field);
    requireCurrentRow();
    return rows_[current_][index];
}

void SimpleMemTable::setRecNo(int row)
{
    // A row out of range is ignored and the current row stays.
    if (row >= 0 && row < rows_.size())
        current_ = row;
}

QStringList SimpleMemTable::fieldNames() const
{
    QStringList names;
    for (const Field& field : fields_)
        names.append(field.name);
    return names;
}

// Case-insensitive, first match; an unknown name throws DatabaseError.
int SimpleMemTable::requireField(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw DatabaseError(_("Campo non trovato: ") + name);
}

void SimpleMemTable::requireCurrentRow() const
{
    if (rows_.isEmpty())
        throw DatabaseError(_("Nessun record corrente."));
}

// Null stays null; Integer and Double go through QVariant's conversions. Text is cut to size
// characters when size is positive: with size 3, "abcdef" is stored as "abc".
QVariant SimpleMemTable::typedValue(const Field& field, const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Double:
        return value.toDouble();
    case FieldType::Text:
        break;
    }
    const QString text = value.toString();
    return field.size > 0 ? text.left(field.size) : text;
}

// ---------------------------------------------------------------------------------------------------
// MemField

namespace {

// Tries, in order, a typed value, the driver form "yyyy-mm-dd[ hh:mm:ss]", the short date and time
// in force, then the short date alone at midnight; anything else throws ConvertError.
QDateTime toFieldDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime dateTime = variantToDateTime(text);
    if (!dateTime.isValid()) {
        const QString shortFormat = formatSettings().shortDateFormat + u' ' + formatSettings().shortTimeFormat;
        dateTime = QDateTime::fromString(text, shortFormat);
        if (!dateTime.isValid())
            dateTime = QDate::fromString(text, formatSettings().shortDateFormat).startOfDay();
    }
    if (!dateTime.isValid())
        throw ConvertError(_("'%1' non è una data e ora valida").arg(text));
    return dateTime;
}

// Texts go through strToFloat, so they are read with the decimal separator in force, and a text
// that is no number throws.
double toFieldNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return strToFloat(value.toString());
    return value.toDouble();
}

} // namespace

MemField::MemField(MemTable* table, int index, const QString& name, FieldKind kind, bool calculated, int size,
                   int decimals)
    : table_(table)
    , index_(index)
    , name_(name)
    , kind_(kind)
    , calculated_(calculated)
    , size_(size)
    , decimals_(decimals)
{
}

bool MemField::isNumeric() const
{
    return kind_ == FieldKind::Decimal || kind_ == FieldKind::Integer || kind_ == FieldKind::Float;
}

MemField& MemField::setDisplayFormat(const QString& pattern)
{
    displayFormat_ = pattern;
    return *this;
}

MemField& MemField::setPrecision(int digits)
{
    precision_ = digits;
    return *this;
}

// The number rounded to the field's decimals, or the refusal of a value the field cannot hold.
double MemField::decimalValue(const QVariant& value) const
{
    const double given = toFieldNumber(value);
    // Rounding comes before the range check, so with precision 5 and 2 decimals, 999.995 becomes
    // 1000.00 and is refused.
    const double number = roundTo(given, decimals_);
    if (!std::isfinite(number))
        throw invalidNumberError(variantToText(value));
    // precision_ counts all digits, decimals_ of them after the point. Precision 5 with 2 decimals
    // gives the bound 10^3 = 1000, and the largest value reported is 1000 - 0.01, rounded: 999.99.
    // Without a precision there is no check.
    const double bound = std::pow(10.0, precision_ - decimals_);
    if (precision_ > 0 && std::fabs(number) >= bound)
        throw NumberOutOfRangeError(given, roundTo(bound - std::pow(10.0, -decimals_), decimals_));
    return number;
}

QVariant MemField::value() const
{
    return table_->fieldValue(index_);
}

QString MemField::asString() const
{
    const QVariant v = value();
    // A null DateTime value goes to variantToText like the other kinds.
    if (kind_ == FieldKind::DateTime && !v.isNull())
        return dateTimeToText(v.toDateTime());
    return variantToText(v);
}

double MemField::asFloat() const
{
    const QVariant v = value();
    // A null value reads as 0.
    if (v.isNull())
        return 0.0;
    return kind_ == FieldKind::Text ? strToFloat(v.toString()) : v.toDouble();
}

int MemField::asInteger() const
{
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(asFloat());
}

QDateTime MemField::asDateTime() const
{
    return kind_ == FieldKind::DateTime ? value().toDateTime() : QDateTime();
}

QString MemField::displayText() const
{
    const QVariant v = value();
    // The display format applies only to non-null numeric values.
    if (!v.isNull() && isNumeric() && !displayFormat_.isEmpty())
        return formatFloat(displayFormat_, v.toDouble());
    return asString();
}

void MemField::setValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        table_->writeField(*this, QVariant());
        return;
    }
    switch (kind_) {
    case FieldKind::Text: {
        const QString text = variantToText(value);
        table_->writeField(*this, size_ > 0 ? text.left(size_) : text);
        return;
    }
    case FieldKind::Decimal:
        table_->writeField(*this, decimalValue(value));
        return;
    case FieldKind::Integer:
        // lround rounds halves away from zero: 2.5 is stored as 3 and -2.5 as -3.
        table_->writeField(*this, static_cast<int>(std::lround(toFieldNumber(value))));
        return;
    case FieldKind::Float:
        table_->writeField(*this, toFieldNumber(value));
        return;
    case FieldKind::DateTime:
        table_->writeField(*this, toFieldDateTime(value));
        return;
    }
}

void MemField::setAsString(const QString& text)
{
    // A blank text clears a non-text field instead of failing to parse; a text field stores it as
    // given.
    if (kind_ != FieldKind::Text && text.trimmed().isEmpty())
        clear();
    else
        setValue(text);
}

void MemField::setText(const QString& text)
{
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

bool MemField::isValidChar(QChar c) const
{
    if (!isNumeric())
        return c.isPrint();
    // Both '.' and ',' are accepted, whatever the decimal separator in force.
    return c.isDigit() || c == u'+' || c == u'-' || c == u'e' || c == u'E' || c == u'.' || c == u',';
}

// ---------------------------------------------------------------------------------------------------
// MemTable

MemTable::MemTable() = default;

MemTable::~MemTable()
{
    // The loop runs over a copy, so a link that removes itself does not disturb it.
    const QList<MemTableLink*> links = links_;
    for (MemTableLink* link : links)
        link->dataSetDestroyed();
}

MemField& MemTable::addField(const QString& name, FieldKind kind, bool calculated, int size, int decimals)
{
    const int index = fieldCount();
    // index is the field's position in every row's values, the buffer's included.
    fields_.push_back(std::unique_ptr<MemField>(new MemField(this, index, name, kind, calculated, size, decimals)));
    for (Row& row : rows_)
        row.values.append(QVariant());
    // The buffer grows too, so an edit in progress stays aligned with the fields.
    buffer_.values.append(QVariant());
    return *fields_.back();
}

MemField& MemTable::addTextField(const QString& name, int size)
{
    return addField(name, FieldKind::Text, false, size, 0);
}

MemField& MemTable::addDecimalField(const QString& name, int decimals)
{
    return addField(name, FieldKind::Decimal, false, 0, decimals);
}

MemField& MemTable::addIntegerField(const QString& name)
{
    return addField(name, FieldKind::Integer, false, 0, 0);
}

MemField& MemTable::addFloatField(const QString& name)
{
    return addField(name, FieldKind::Float, false, 0, 0);
}

MemField& MemTable::addDateTimeField(const QString& name)
{
    return addField(name, FieldKind::DateTime, false, 0, 0);
}

MemField& MemTable::addCalculatedField(const QString& name, FieldKind kind, int size)
{
    // A calculated Decimal field gets 4 decimals; other kinds get none.
    return addField(name, kind, true, size, kind == FieldKind::Decimal ? 4 : 0);
}

MemField* MemTable::findField(const QString& name) const
{
    // Names that match regardless of case have the same length: the length rules out most fields before
    // the slower comparison.
    for (const auto& field : fields_) {
        const QString& fieldName = field->fieldName();
        if (fieldName.size() == name.size() && fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

MemField& MemTable::fieldByName(const QString& name) const
{
    MemField* field = findField(name);
    if (!field)
        throw DatabaseError(_("Campo non trovato: ") + name);
    return *field;
}

void MemTable::open()
{
    if (isActive())
        return;
    // Opening keeps any rows already held and starts on the first.
    state_ = DataSetState::Browse;
    current_ = 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    notifyDataSetChanged();
}

void MemTable::close()
{
    // Closing drops the rows but keeps the fields.
    rows_.clear();
    state_ = DataSetState::Inactive;
    modified_ = false;
    current_ = 0;
    eof_ = bof_ = true;
    notifyDataSetChanged();
}

void MemTable::emptyTable()
{
    rows_.clear();
    // In edit or insert, the pending buffer is dropped by going back to Browse.
    if (isActive())
        state_ = DataSetState::Browse;
    modified_ = false;
    current_ = 0;
    eof_ = bof_ = true;
    notifyDataSetChanged();
}

void MemTable::requireActive() const
{
    if (!isActive())
        throw DatabaseError(_("La tabella non è aperta."));
}

MemTable::Row MemTable::newRow()
{
    // nextId_ only grows, so no two rows created by this table share a bookmark.
    return {nextId_++, QVector<QVariant>(fieldCount())};
}

QVariant MemTable::fieldValue(int index) const
{
    requireActive();
    // During onCalcFields reads go to the row being calculated, while editing to the buffer,
    // otherwise to the stored current row.
    switch (state_) {
    case DataSetState::CalcFields:
        return calcRow_->values[index];
    case DataSetState::Edit:
    case DataSetState::Insert:
        return buffer_.values[index];
    default:
        // As in the class library's data sets, the fields of an empty table read as NULL.
        return rows_.isEmpty() ? QVariant() : rows_[current_].values[index];
    }
}

void MemTable::writeField(MemField& field, const QVariant& value)
{
    requireActive();
    // A calculated field can be set outside an edit only while onCalcFields runs.
    if (field.isCalculated() && state_ == DataSetState::CalcFields) {
        calcRow_->values[field.index_] = value;
        return;
    }
    if (!isEditing())
        throw DatabaseError(_("La tabella non è in modifica o inserimento."));
    buffer_.values[field.index_] = value;
    // Writing a data field marks the row as modified, recalculates and fires onChange. Writing a
    // calculated field skips all three, so onCalcFields setting its fields does not start these
    // again.
    if (!field.isCalculated()) {
        modified_ = true;
        computeCalcFields(buffer_);
        if (field.onChange)
            field.onChange(field);
    }
    notifyRecordChanged(field);
}

// Calculated values are cleared, then onCalcFields runs with the state CalcFields and calcRow_
// pointing at the row, so that field reads and writes reach that row. The former state and row are
// restored even when the handler throws, which lets calculations nest.
void MemTable::computeCalcFields(Row& row)
{
    if (!onCalcFields)
        return;
    for (const auto& field : fields_) {
        if (field->isCalculated())
            row.values[field->index_] = QVariant();
    }
    const DataSetState state = state_;
    Row* const calcRow = calcRow_;
    state_ = DataSetState::CalcFields;
    calcRow_ = &row;
    try {
        onCalcFields(*this);
    } catch (...) {
        state_ = state;
        calcRow_ = calcRow;
        throw;
    }
    state_ = state;
    calcRow_ = calcRow;
}

void MemTable::checkBrowseMode()
{
    requireActive();
    if (!isEditing())
        return;
    // Links first write their pending input into the buffer. updateData may itself post or cancel,
    // hence the second check; a modified row is then posted, an untouched one cancelled.
    updateRecord();
    if (!isEditing())
        return;
    if (modified_)
        post();
    else
        cancel();
}

void MemTable::append()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // The new row goes after the last one.
    startRow(static_cast<int>(rows_.size()));
}

void MemTable::insert()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // The new row goes before the current one, or first in an empty table.
    startRow(rows_.isEmpty() ? 0 : current_);
}

void MemTable::startRow(int position)
{
    buffer_ = newRow();
    const Bookmark id = buffer_.id;
    insertAt_ = position;
    state_ = DataSetState::Insert;
    modified_ = false;
    eof_ = bof_ = false;
    notifyDataSetChanged();
    // The id tells whether this same insert is still pending after onNewRecord, which may post it,
    // cancel it or start another.
    const auto isPending = [this, id] { return state_ == DataSetState::Insert && buffer_.id == id; };
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        if (isPending())
            cancel();
        throw;
    }
    // Values set by onNewRecord are defaults, not input, so modified_ is reset and an untouched
    // row is cancelled rather than posted. If the handler ended the insert without storing the
    // row, afterInsert does not run.
    if (isPending())
        modified_ = false;
    else if (indexOfBookmark(id) < 0)
        return;
    if (afterInsert)
        afterInsert(*this);
}

void MemTable::edit()
{
    requireActive();
    if (isEditing())
        return;
    // Editing an empty table starts an append.
    if (rows_.isEmpty()) {
        append();
        return;
    }
    // The buffer is a copy of the current row, its id included.
    buffer_ = rows_[current_];
    state_ = DataSetState::Edit;
    modified_ = false;
    notifyDataSetChanged();
}

void MemTable::post()
{
    if (!isEditing())
        return;
    // Links and beforePost may each end the edit, so the state is checked after each of them.
    updateRecord();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    if (!isEditing())
        return;
    // Calculated fields are brought up to date before the row is stored.
    computeCalcFields(buffer_);
    if (state_ == DataSetState::Insert) {
        rows_.insert(insertAt_, buffer_);
        current_ = insertAt_;
    } else {
        rows_[current_] = buffer_;
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    eof_ = bof_ = false;
    notifyDataSetChanged();
    if (afterPost)
        afterPost(*this);
}

void MemTable::cancel()
{
    if (!isEditing())
        return;
    // The current row becomes insertAt_, kept within the rows: an insert at 3 with 3 rows leaves
    // row 2 current, and an empty table leaves 0.
    if (state_ == DataSetState::Insert)
        current_ = std::max(0, std::min(insertAt_, static_cast<int>(rows_.size()) - 1));
    state_ = DataSetState::Browse;
    modified_ = false;
    eof_ = bof_ = rows_.isEmpty();
    notifyDataSetChanged();
}

void MemTable::deleteRecord()
{
    requireActive();
    // Deleting a pending insert only cancels it; beforeDelete and afterDelete do not run.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (rows_.isEmpty())
        throw DatabaseError(_("Impossibile eseguire l'operazione su una tabella vuota."));
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    rows_.removeAt(current_);
    state_ = DataSetState::Browse;
    modified_ = false;
    // The same index now holds the next row; deleting the last of 5 rows, index 4, makes row 3
    // current.
    current_ = std::max(0, std::min(current_, static_cast<int>(rows_.size()) - 1));
    eof_ = bof_ = rows_.isEmpty();
    notifyDataSetChanged();
    if (afterDelete)
        afterDelete(*this);
}

void MemTable::moveToIndex(int index)
{
    if (beforeScroll)
        beforeScroll(*this);
    const int last = static_cast<int>(rows_.size()) - 1;
    // eof_ and bof_ record a move past either end while current_ is clamped: next on the last row
    // asks for index size, sets eof_ and stays on the last row.
    eof_ = index > last || rows_.isEmpty();
    bof_ = index < 0 || rows_.isEmpty();
    current_ = std::max(0, std::min(index, last));
    notifyDataSetChanged();
}

void MemTable::first()
{
    checkBrowseMode();
    moveToIndex(0);
    // first always sets bof_, even when rows exist, just as last always sets eof_.
    bof_ = true;
}

void MemTable::next()
{
    checkBrowseMode();
    moveToIndex(current_ + 1);
}

void MemTable::prior()
{
    checkBrowseMode();
    moveToIndex(current_ - 1);
}

void MemTable::last()
{
    checkBrowseMode();
    moveToIndex(static_cast<int>(rows_.size()) - 1);
    eof_ = true;
}

int MemTable::recNo() const
{
    // During an insert the current row is the buffer's place among the shown rows.
    if (state_ == DataSetState::Insert)
        return insertAt_;
    return rows_.isEmpty() ? -1 : current_;
}

void MemTable::setRecNo(int row)
{
    requireActive();
    // row counts the shown rows: during an insert those after insertAt_ are stored one lower, so
    // with insertAt_ 2 the shown row 4 is rows_[3]. The move goes by bookmark because gotoBookmark
    // first posts or cancels the insert, which shifts the indexes.
    if (row < 0 || row >= rowCountShown() || row == recNo())
        return;
    const int index = state_ == DataSetState::Insert && row > insertAt_ ? row - 1 : row;
    gotoBookmark(rows_[index].id);
}

MemTable::Bookmark MemTable::bookmark() const
{
    // While editing, the bookmark is the buffer's id.
    if (isEditing())
        return buffer_.id;
    return rows_.isEmpty() ? 0 : rows_[current_].id;
}

int MemTable::indexOfBookmark(Bookmark bookmark) const
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == bookmark)
            return i;
    }
    return -1;
}

bool MemTable::bookmarkValid(Bookmark bookmark) const
{
    return indexOfBookmark(bookmark) >= 0;
}

void MemTable::gotoBookmark(Bookmark bookmark)
{
    if (!bookmarkValid(bookmark))
        throw DatabaseError(_("Record non trovato."));
    // Posting or cancelling runs links and handlers that may delete the row, so it is looked up
    // again afterwards.
    checkBrowseMode();
    const int index = indexOfBookmark(bookmark);
    if (index < 0)
        throw DatabaseError(_("Record non trovato."));
    moveToIndex(index);
}

void MemTable::disableControls()
{
    ++disableCount_;
}

void MemTable::enableControls()
{
    // Calls must pair with disableControls; calls beyond that count are ignored. The last one
    // sends a single dataSetChanged for everything done meanwhile.
    if (disableCount_ > 0 && --disableCount_ == 0)
        notifyDataSetChanged();
}

void MemTable::addLink(MemTableLink* link)
{
    // A link added twice is held once.
    if (!links_.contains(link))
        links_.append(link);
}

void MemTable::removeLink(MemTableLink* link)
{
    links_.removeAll(link);
}

void MemTable::updateRecord()
{
    // Links are not asked for their input while controls are disabled.
    if (controlsDisabled() || !isEditing())
        return;
    const QList<MemTableLink*> links = links_;
    for (MemTableLink* link : links)
        link->updateData();
}

void MemTable::notifyDataSetChanged()
{
    if (controlsDisabled())
        return;
    const QList<MemTableLink*> links = links_;
    for (MemTableLink* link : links)
        link->dataSetChanged();
}

void MemTable::notifyRecordChanged(const MemField& field)
{
    if (controlsDisabled())
        return;
    const QList<MemTableLink*> links = links_;
    for (MemTableLink* link : links)
        link->recordChanged(field);
}

QVariant MemTable::value(const QString& field) const
{
    return fieldByName(field).value();
}

int MemTable::rowCountShown() const
{
    // A pending inserted row counts as shown.
    return static_cast<int>(rows_.size()) + (state_ == DataSetState::Insert ? 1 : 0);
}

// row counts the shown rows; in Edit the current row shows the buffer's values.
const QVariant& MemTable::shownCell(int row, int column) const
{
    if (state_ == DataSetState::Insert) {
        if (row == insertAt_)
            return buffer_.values[column];
        if (row > insertAt_)
            --row;
    } else if (state_ == DataSetState::Edit && row == current_) {
        return buffer_.values[column];
    }
    return rows_[row].values[column];
}

QStringList MemTable::fieldNames() const
{
    QStringList names;
    for (const auto& field : fields_)
        names.append(field->fieldName());
    return names;
}

// Reads stored rows only, never the buffer of a pending edit or insert.
QVariant MemTable::cell(int row, int column) const
{
    return rows_[row].values[column];
}
