#pragma once
// The data-aware grid: a read-only table view over a data set (a Query, an in-memory table). Cells are
// formatted when shown, never up front, so lists of tens of thousands of rows open at once. The grid's
// current row is the data set's.

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <functional>

class TabularData;

struct GridColumn {
    QString field;
    QString title;
    // The width for a font whose digits are 6 pixels wide (8 points on a 96 dpi screen); the grid
    // widens it by its own font, so that the columns keep their proportions. 0: the grid's default.
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Numbers with this many decimals, as the display format "0.00" gives them; -1: up to 15 significant
    // digits.
    int decimals = -1;
    // A date column: shown as the short date, followed by the time of day when it is not midnight.
    bool isDate = false;
    // Numbers after a formatFloat pattern ("0.000"); empty: as decimals says.
    QString format = {};
    // The cells' background, unless the row has a colour of its own; invalid: the grid's.
    QColor background = {};
    // A code or number that identifies something (order, customer, article): useless when cut.
    bool isId = false;

    // Ids, dates and numbers (right-aligned) are never cut: their column widens to the widest value.
    bool showsWhole() const { return isId || isDate || decimals >= 0 || alignment.testFlag(Qt::AlignRight); }
};

// An id column of the given width (see GridColumn::width).
inline GridColumn idColumn(const QString& field, const QString& title, int width)
{
    GridColumn column{field, title, width};
    column.isId = true;
    return column;
}

// The current row of a data set as a grid sees it: where it is (-1 without rows) and how to move it.
struct RowCursor {
    std::function<int()> currentRow;
    std::function<void(int)> moveTo;
};

// The cursor of any data set with recNo() and setRecNo(row), such as a Query.
template <typename DataSet>
RowCursor rowCursorOf(DataSet* dataSet)
{
    return {[dataSet] { return dataSet->recNo(); }, [dataSet](int row) { dataSet->setRecNo(row); }};
}

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataSetModel(QObject* parent = nullptr);

    // The rows to show and the data set's current row, which the grid shows and moves.
    void setDataSet(TabularData* dataSet, RowCursor cursor);
    template <typename DataSet>
    void setDataSet(DataSet* dataSet) { setDataSet(dataSet, rowCursorOf(dataSet)); }
    TabularData* dataSet() const { return dataSet_; }
    const RowCursor& cursor() const { return cursor_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    // Row colours: the background of a row, or an invalid colour for the default.
    void setRowColour(std::function<QColor(int row)> colour) { rowColour_ = std::move(colour); }
    // Tells the views that the data set was opened again or refilled.
    void refresh();
    // Tells the views that values changed: of one row, or of all rows (the number of rows is the same).
    void rowChanged(int row);
    void rowsChanged();
    // The text a cell shows.
    QString displayText(int row, int column) const;
    // Row titles that mark the current row (the indicator column) instead of numbering the rows.
    void setRowMarks(bool on) { rowMarks_ = on; }
    // Tells the views about the rows the data set has read since they last heard of its rows.
    void showRowsRead();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Takes the data set's fields and the rows it has read.
    void takeShape();
    void mapFields();

    TabularData* dataSet_ = nullptr;
    // The rows the views were told of, so that rows read later are announced as inserted.
    int rowsShown_ = 0;
    RowCursor cursor_;
    QList<GridColumn> columns_;
    QList<int> fieldIndexes_;
    std::function<QColor(int)> rowColour_;
    bool rowMarks_ = false;
};

class DataSetGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataSetGrid(QWidget* parent = nullptr);

    DataSetModel* dataSetModel() const { return model_; }
    template <typename DataSet>
    void setDataSet(DataSet* dataSet) { model_->setDataSet(dataSet); }
    // The columns, at their widths scaled to the grid's font.
    void setColumns(const QList<GridColumn>& columns);
    // Shows the data set after it was opened again or refilled, on its current row; columns that show
    // values whole widen to the widest value on screen.
    void refresh();
    // Every column as wide as its title and its widest value (for short lists: it reads every row);
    // the pixels the columns then need beyond the grid's width (0 or less when they fit).
    int fitColumnsToTexts();
    // The factor from the columns' given widths to the grid's pixels.
    double widthScale() const;
    // Adds the rows the data set has read since it was shown.
    void showRowsRead() { model_->showRowsRead(); }
    // Shows the indicator column: a narrow column left of the rows whose mark follows the current row.
    void showIndicatorColumn();

signals:
    // A click on a column title, with the column's field name.
    void titleClicked(const QString& field);
    // A double click on a row (Enter goes to the window's default button).
    void rowActivated();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followCurrentRow(const QModelIndex& current);
    void selectDataSetRow();
    void widenToWholeValues();
    // The width that shows the title and every value on screen of a column whole.
    int wholeWidth(int column) const;

    DataSetModel* model_;
};
