#pragma once
// The data-aware grid: a read-only table view over a Query. Cells are formatted when shown, never up
// front, so lists of tens of thousands of rows open at once. The grid's current row is the query's.

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <functional>

class Query;

struct GridColumn {
    QString field;
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSet(Query* dataSet);
    Query* dataSet() const { return dataSet_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    // Row colours: the background of a row, or an invalid colour for the default.
    void setRowColour(std::function<QColor(int row)> colour) { rowColour_ = std::move(colour); }
    // Tells the views that the query was opened again.
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapFields();

    Query* dataSet_ = nullptr;
    QList<GridColumn> columns_;
    QList<int> fieldIndexes_;
    std::function<QColor(int)> rowColour_;
};

class DataSetGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataSetGrid(QWidget* parent = nullptr);

    DataSetModel* dataSetModel() const { return model_; }
    void setDataSet(Query* dataSet) { model_->setDataSet(dataSet); }
    void setColumns(const QList<GridColumn>& columns);
    // Shows the query after it was opened again, on its current row.
    void refresh();

signals:
    // A click on a column title, with the column's field name.
    void titleClicked(const QString& field);
    // A double click or Enter on a row.
    void rowActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followCurrentRow(const QModelIndex& current);
    void selectDataSetRow();

    DataSetModel* model_;
};
