#include "DataSetGrid.h"

#include "DataSet.h"
#include "FormatSettings.h"

#include <QHeaderView>
#include <QKeyEvent>

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setDataSet(Query* dataSet)
{
    beginResetModel();
    dataSet_ = dataSet;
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

void DataSetModel::mapFields()
{
    fieldIndexes_.clear();
    for (const GridColumn& column : columns_)
        fieldIndexes_.append(dataSet_ ? dataSet_->fieldIndex(column.field) : -1);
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
        const QVariant& value = dataSet_->cell(index.row(), field);
        if (value.typeId() == QMetaType::Double)
            return floatToText(value.toDouble());
        return variantToText(value);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[index.column()].alignment);
    case Qt::BackgroundRole:
        if (rowColour_) {
            const QColor colour = rowColour_(index.row());
            if (colour.isValid())
                return colour;
        }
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
    if (Query* dataSet = model_->dataSet(); dataSet && current.isValid())
        dataSet->setRecNo(current.row());
}

void DataSetGrid::selectDataSetRow()
{
    Query* dataSet = model_->dataSet();
    if (!dataSet || dataSet->isEmpty())
        return;
    const QModelIndex index = model_->index(dataSet->recNo(), 0);
    setCurrentIndex(index);
    scrollTo(index);
}

void DataSetGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit rowActivated();
        return;
    }
    QTableView::keyPressEvent(event);
}
