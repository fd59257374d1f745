#include "DataSetGrid.h"

#include "DataSet.h"
#include "FormatSettings.h"

#include <QDateTime>
#include <QHeaderView>

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

QString dateToText(const QVariant& value)
{
    const QDateTime dateTime = variantToDateTime(value);
    return dateTime.isValid() ? dateTimeToText(dateTime) : variantToText(value);
}

QString cellText(const QVariant& value, const GridColumn& column)
{
    if (value.isNull())
        return QString();
    if (column.isDate)
        return dateToText(value);
    if (!column.format.isEmpty() && isNumber(value))
        return formatFloat(column.format, value.toDouble());
    if (column.decimals >= 0 && isNumber(value))
        return fixedToText(value.toDouble(), column.decimals);
    return variantToText(value);
}

// Field names compare as the databases do, regardless of case.
int fieldIndexOf(const QStringList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setDataSet(TabularData* dataSet, RowCursor cursor)
{
    beginResetModel();
    dataSet_ = dataSet;
    cursor_ = std::move(cursor);
    mapFields();
    endResetModel();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    mapFields();
    endResetModel();
}

void DataSetModel::refresh()
{
    beginResetModel();
    mapFields();
    endResetModel();
}

void DataSetModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::rowsChanged()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::mapFields()
{
    fieldIndexes_.clear();
    const QStringList fields = dataSet_ ? dataSet_->fieldNames() : QStringList();
    for (const GridColumn& column : columns_)
        fieldIndexes_.append(fieldIndexOf(fields, column.field));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataSet_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const int field = fieldIndexes_.value(index.column(), -1);
        if (field < 0)
            return QVariant();
        return cellText(dataSet_->cell(index.row(), field), columns_[index.column()]);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[index.column()].alignment);
    case Qt::BackgroundRole:
        if (rowColour_) {
            const QColor colour = rowColour_(index.row());
            if (colour.isValid())
                return colour;
        }
        if (columns_[index.column()].background.isValid())
            return columns_[index.column()].background;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

DataSetGrid::DataSetGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new DataSetModel(this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < model_->columns().size())
            emit titleClicked(model_->columns()[section].field);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followCurrentRow(current); });
    connect(this, &QTableView::doubleClicked, this, [this] { emit rowActivated(); });
}

void DataSetGrid::setColumns(const QList<GridColumn>& columns)
{
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
    }
}

void DataSetGrid::refresh()
{
    model_->refresh();
    selectDataSetRow();
}

void DataSetGrid::followCurrentRow(const QModelIndex& current)
{
    if (model_->dataSet() && current.isValid())
        model_->cursor().moveTo(current.row());
}

void DataSetGrid::selectDataSetRow()
{
    if (!model_->dataSet() || model_->dataSet()->recordCount() == 0)
        return;
    const QModelIndex index = model_->index(model_->cursor().currentRow(), 0);
    setCurrentIndex(index);
    scrollTo(index);
}

