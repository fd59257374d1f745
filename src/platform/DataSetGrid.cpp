/*
 * Shows a TabularData in a read-only QTableView. DataSetModel maps each GridColumn to a field
 * index of the data set by case-insensitive name and formats the cells, while DataSetGrid
 * configures the view and sizes the columns. setDataSet, setColumns and refresh reset the whole
 * model, and showRowsRead announces only the rows the data set has read since. The grid keeps the
 * selection and the data set's cursor in step: picking a row moves the cursor, and refresh selects
 * the cursor's row again. Column widths are scaled to the font, never fall below the title, and
 * widen to fit the values on screen.
 */
#include "DataSetGrid.h"

#include "DataSet.h"
#include "FormatSettings.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {

bool isNumber(const QVariant& value)
{
    // Only these four types count as numbers; texts holding digits fall through to plain text.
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
    // A value that gives no valid date and time is shown as its plain text.
    const QDateTime dateTime = variantToDateTime(value);
    return dateTime.isValid() ? dateTimeToText(dateTime) : variantToText(value);
}

QString cellText(const QVariant& value, const GridColumn& column)
{
    // Order decides the case: a date column never uses format or decimals, and a column with both
    // a format and decimals uses the format.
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

// The indicator column's mark of the current row.
const QString currentRowMark = QStringLiteral("\u25B6");

} // namespace

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setDataSet(TabularData* dataSet, RowCursor cursor)
{
    // The reset makes the views drop every row and index they hold, since fields and rows may all
    // change.
    beginResetModel();
    dataSet_ = dataSet;
    cursor_ = std::move(cursor);
    takeShape();
    endResetModel();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    takeShape();
    endResetModel();
}

void DataSetModel::refresh()
{
    beginResetModel();
    takeShape();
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

void DataSetModel::takeShape()
{
    mapFields();
    // rowsShown_ counts the rows the views have been told of, the base for showRowsRead.
    rowsShown_ = dataSet_ ? dataSet_->rowsRead() : 0;
}

void DataSetModel::showRowsRead()
{
    const int rows = dataSet_ ? dataSet_->rowsRead() : 0;
    // With 100 rows shown and 164 read, rows 100 to 163 are inserted; a data set that did not grow
    // sends nothing.
    if (rows <= rowsShown_)
        return;
    beginInsertRows(QModelIndex(), rowsShown_, rows - 1);
    rowsShown_ = rows;
    endInsertRows();
}

void DataSetModel::mapFields()
{
    fieldIndexes_.clear();
    const QStringList fields = dataSet_ ? dataSet_->fieldNames() : QStringList();
    // A column whose field the data set lacks maps to -1 and shows empty cells.
    for (const GridColumn& column : columns_)
        fieldIndexes_.append(fieldIndexOf(fields, column.field));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // Counts only the rows at hand, so a view never makes the data set read further.
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->rowsRead();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DataSetModel::displayText(int row, int column) const
{
    // A column past the mapped list also gives -1 and an empty text.
    const int field = fieldIndexes_.value(column, -1);
    if (field < 0 || !dataSet_)
        return QString();
    return cellText(dataSet_->cell(row, field), columns_[column]);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataSet_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (fieldIndexes_.value(index.column(), -1) < 0)
            return QVariant();
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[index.column()].alignment);
    case Qt::BackgroundRole:
        // A valid row colour wins over the column's background; an invalid one falls through to
        // it.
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
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && rowMarks_)
        return dataSet_ && cursor_.currentRow && section == cursor_.currentRow() ? currentRowMark : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

DataSetGrid::DataSetGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new DataSetModel(this))
{
    setModel(model_);
    // One whole row selected at a time, never edited. Rows take the font's height plus 6 pixels,
    // and the row header stays hidden until showIndicatorColumn.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Right-aligned amounts stay next to the rest of their row.
    horizontalHeader()->setStretchLastSection(false);
    // Reports the column's field name rather than the section; a section past the columns sends
    // nothing.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < model_->columns().size())
            emit titleClicked(model_->columns()[section].field);
    });
    // Scrolling brings other rows into view, whose values may need wider columns.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DataSetGrid::widenToWholeValues);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followCurrentRow(current); });
    connect(this, &QTableView::doubleClicked, this, [this] { emit rowActivated(); });
}

void DataSetGrid::setColumns(const QList<GridColumn>& columns)
{
    model_->setColumns(columns);
    // A font whose ten digits take 72 pixels gives a scale of 1.2, so a width of 100 becomes 120.
    const double scale = widthScale();
    for (int i = 0; i < columns.size(); ++i) {
        const int width = columns[i].width > 0 ? qRound(columns[i].width * scale)
                                                : horizontalHeader()->defaultSectionSize();
        // Never narrower than the title, whatever the language's title is.
        setColumnWidth(i, std::max(width, horizontalHeader()->sectionSizeHint(i)));
    }
    widenToWholeValues();
}

int DataSetGrid::fitColumnsToTexts()
{
    const QList<GridColumn>& columns = model_->columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, std::max(horizontalHeader()->sectionSizeHint(i), sizeHintForColumn(i)));
    // Positive when the columns overflow the viewport by that many pixels; negative when room is
    // left over.
    return horizontalHeader()->length() - viewport()->width();
}

void DataSetGrid::refresh()
{
    model_->refresh();
    // The reset drops the selection, so the cursor's row is selected and scrolled to again.
    selectDataSetRow();
    widenToWholeValues();
}

double DataSetGrid::widthScale() const
{
    // The widths were laid out for a font whose ten digits take 60 pixels.
    return QFontMetricsF(font()).horizontalAdvance(QStringLiteral("0123456789")) / 60.0;
}

// The values on screen only, so that long lists refresh as fast as short ones; scrolling and resizing
// widen the columns for the rows they bring into view. Only ever widens, so that a column the user
// widened stays as wide.
void DataSetGrid::widenToWholeValues()
{
    const QList<GridColumn>& columns = model_->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].showsWhole())
            setColumnWidth(i, std::max(columnWidth(i), wholeWidth(i)));
    }
}

int DataSetGrid::wholeWidth(int column) const
{
    const int title = horizontalHeader()->sectionSizeHint(column);
    const int firstRow = rowAt(0);
    // No row in view, for example with an empty model: the title alone sets the width.
    if (firstRow < 0)
        return title;
    const int rowBelow = rowAt(viewport()->height() - 1);
    // When the rows end above the bottom of the viewport, rowAt gives -1 and the last row of the
    // model is used.
    const int lastRow = rowBelow < 0 ? model_->rowCount() - 1 : rowBelow;
    // Fractional widths: texts whose rounded widths tie may still differ by the pixel that cuts one.
    const QFontMetricsF metrics(font());
    int widestRow = firstRow;
    qreal widest = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const qreal width = metrics.horizontalAdvance(model_->displayText(row, column));
        if (width > widest) {
            widest = width;
            widestRow = row;
        }
    }
    const int gridLine = showGrid() ? 1 : 0;
    // Only the widest text's cell is measured with the view's size hint, which adds the cell's
    // margins; a pixel is added for the grid line.
    return std::max(title, sizeHintForIndex(model_->index(widestRow, column)).width() + gridLine);
}

void DataSetGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A taller viewport shows more rows, which may need wider columns.
    widenToWholeValues();
}

void DataSetGrid::showIndicatorColumn()
{
    model_->setRowMarks(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A fixed width holding the mark plus 8 pixels, so the header does not resize with its
    // contents.
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(currentRowMark) + 8);
    verticalHeader()->show();
}

void DataSetGrid::followCurrentRow(const QModelIndex& current)
{
    // The cursor moves only when a data set is set; without one, only the indicator is repainted.
    if (model_->dataSet() && current.isValid())
        model_->cursor().moveTo(current.row());
    // The indicator column's mark moves with the row.
    if (verticalHeader()->isVisible())
        verticalHeader()->viewport()->update();
}

void DataSetGrid::selectDataSetRow()
{
    // With no data set or no rows there is no row to select.
    if (!model_->dataSet() || model_->rowCount() == 0)
        return;
    const QModelIndex index = model_->index(model_->cursor().currentRow(), 0);
    setCurrentIndex(index);
    scrollTo(index);
}

