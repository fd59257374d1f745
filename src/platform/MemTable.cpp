#include "MemTable.h"

#include "Translation.h"

void SimpleMemTable::addField(const QString& name, FieldType type, int size)
{
    fields_.append({name, type, size});
    for (auto& row : rows_)
        row.append(QVariant());
}

void SimpleMemTable::emptyTable()
{
    rows_.clear();
    current_ = 0;
}

void SimpleMemTable::append()
{
    rows_.append(QVector<QVariant>(fields_.size()));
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
