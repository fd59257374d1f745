#pragma once
// A small in-memory table for results that a window computes itself: typed, named fields, rows
// appended and filled field by field, a current row read by name. Grids and reports show it like any
// other data set. It has no edit states and no events: rows are written where they are.

#include "DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class SimpleMemTable : public TabularData {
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
    QVariant value(const QString& field) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    QString asString(const QString& field) const { return variantToText(value(field)); }
    double asFloat(const QString& field) const { return value(field).toDouble(); }
    int asInteger(const QString& field) const { return value(field).toInt(); }

    void first() { current_ = 0; }
    // Index of the current row, 0-based; -1 when the table has no rows.
    int recNo() const { return rows_.isEmpty() ? -1 : current_; }
    void setRecNo(int row);

    int recordCount() const override { return static_cast<int>(rows_.size()); }
    QStringList fieldNames() const override;
    const QVariant& cell(int row, int column) const override { return rows_[row][column]; }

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
