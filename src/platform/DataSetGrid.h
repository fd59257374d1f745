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
};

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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapFields();

    TabularData* dataSet_ = nullptr;
    RowCursor cursor_;
    QList<GridColumn> columns_;
    QList<int> fieldIndexes_;
    std::function<QColor(int)> rowColour_;
};

class DataSetGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataSetGrid(QWidget* parent = nullptr);

    DataSetModel* dataSetModel() const { return model_; }
    template <typename DataSet>
    void setDataSet(DataSet* dataSet) { model_->setDataSet(dataSet); }
    void setColumns(const QList<GridColumn>& columns);
    // Shows the data set after it was opened again or refilled, on its current row.
    void refresh();

signals:
    // A click on a column title, with the column's field name.
    void titleClicked(const QString& field);
    // A double click on a row (Enter goes to the window's default button).
    void rowActivated();

private:
    void followCurrentRow(const QModelIndex& current);
    void selectDataSetRow();

    DataSetModel* model_;
};
