// The data-aware grid's column widths: the given widths grow with the grid's font and keep their
// proportions, ids, amounts and dates on screen are never cut, and the last column does not stretch.

#include "DataSetGrid.h"
#include "FormatSettings.h"
#include "MemTable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>

#include <algorithm>

namespace {

enum Column { OrderId, Total, Name, Date };

// Orders whose ids, totals and names are longer than their columns are wide.
SimpleMemTable orders()
{
    using Type = SimpleMemTable::FieldType;
    SimpleMemTable table;
    table.addField(QStringLiteral("A_ORDER_ID"), Type::Text);
    table.addField(QStringLiteral("A_TOTAL"), Type::Double);
    table.addField(QStringLiteral("A_NAME"), Type::Text);
    table.addField(QStringLiteral("A_DATE"), Type::Text);
    table.open();
    const QList<QVariantList> rows = {
        {"26QUORLAAGENT0001", 12.5, "Ferramenta Bianchi di Bianchi Mario e figli", "2026-03-14 09:12:00"},
        {"7", 963394.25, "Bar", "2026-03-15"},
        {"26QUORLAAGENT00012", -12345678.9, "Colorificio Esposito", "2026-03-16"},
    };
    for (const QVariantList& row : rows) {
        table.append();
        for (int field = 0; field < row.size(); ++field)
            table.setValue(table.fieldNames().at(field), row.at(field));
    }
    return table;
}

const QList<GridColumn> orderColumns = {
    idColumn(QStringLiteral("A_ORDER_ID"), QStringLiteral("Nr Ordine"), 24),
    {QStringLiteral("A_TOTAL"), QStringLiteral("Totale"), 20, Qt::AlignRight | Qt::AlignVCenter, 2},
    {QStringLiteral("A_NAME"), QStringLiteral("Intestazione"), 60},
    {QStringLiteral("A_DATE"), QStringLiteral("Data"), 10, Qt::AlignLeft | Qt::AlignVCenter, -1, true},
};

// A column's given width on the grid's font, or its title's width when that is wider.
int givenOrTitleWidth(const DataSetGrid& grid, int column, int given)
{
    return std::max(qRound(given * grid.widthScale()), grid.horizontalHeader()->sectionSizeHint(column));
}

} // namespace

class TestDataSetGrid : public QObject {
    Q_OBJECT

private slots:
    void init() { setFixedFormats(); }

    void widthsGrowWithTheFontInProportion_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("small") << 7;
        QTest::newRow("usual") << 9;
        QTest::newRow("large") << 16;
    }
    void widthsGrowWithTheFontInProportion()
    {
        QFETCH(int, pointSize);
        DataSetGrid grid;
        grid.setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        grid.setColumns({{QStringLiteral("A_NAME"), QStringLiteral("Nome"), 300},
                         {QStringLiteral("A_CITY"), QStringLiteral("Citta"), 100}});
        // A digit of the grid's font is as wide, in given widths, as 6 pixels were for the given widths.
        const double digit = QFontMetricsF(grid.font()).horizontalAdvance(QStringLiteral("0123456789")) / 10;
        QVERIFY2(qAbs(grid.columnWidth(0) - 300 * digit / 6) <= 1, qPrintable(QString::number(grid.columnWidth(0))));
        QVERIFY(qAbs(grid.columnWidth(0) - 3 * grid.columnWidth(1)) <= 3);
    }

    void idsAmountsAndDatesAreNeverCut()
    {
        SimpleMemTable table = orders();
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns(orderColumns);
        grid.refresh();
        const QFontMetrics metrics(grid.font());
        for (const Column column : {OrderId, Total, Date}) {
            for (int row = 0; row < table.recordCount(); ++row) {
                const QString text = grid.model()->index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) < grid.columnWidth(column), qPrintable(text));
            }
            QVERIFY(grid.columnWidth(column) >= grid.horizontalHeader()->sectionSizeHint(column));
        }
        QCOMPARE(grid.model()->index(2, Total).data().toString(), QStringLiteral("-12345678.90"));
        // A name may be cut: it keeps its given width, or its title's when that is wider.
        QCOMPARE(grid.columnWidth(Name), givenOrTitleWidth(grid, Name, 60));
    }

    // Titles are never cut, in any language: a column is at least as wide as its title.
    void titlesAreWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("short Italian") << "es.";
        QTest::newRow("longer German") << "ausv.";
        QTest::newRow("long German") << "Verfügbarkeitsdatum";
    }
    void titlesAreWhole()
    {
        QFETCH(QString, title);
        SimpleMemTable table = orders();
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns({{QStringLiteral("A_NAME"), title, 5}});
        grid.refresh();
        QVERIFY(grid.columnWidth(0) >= grid.horizontalHeader()->sectionSizeHint(0));
        QVERIFY(grid.columnWidth(0) > QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(title));
    }

    // Fitted to its texts, every column shows its title and every value whole, and tells what the
    // columns need beyond the grid's width.
    void columnsFitTheirTexts()
    {
        SimpleMemTable table = orders();
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns(orderColumns);
        grid.resize(200, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.refresh();
        const int missing = grid.fitColumnsToTexts();
        const QFontMetrics metrics(grid.font());
        for (int column = 0; column < orderColumns.size(); ++column) {
            QVERIFY(grid.columnWidth(column) >= grid.horizontalHeader()->sectionSizeHint(column));
            for (int row = 0; row < table.recordCount(); ++row) {
                const QString text = grid.model()->index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) < grid.columnWidth(column), qPrintable(text));
            }
        }
        QCOMPARE(missing, grid.horizontalHeader()->length() - grid.viewport()->width());
        QVERIFY(missing > 0);
    }

    void columnsWidenWithNewValuesAndKeepTheUsersWidth()
    {
        SimpleMemTable table = orders();
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns(orderColumns);
        grid.refresh();
        const int idWidth = grid.columnWidth(OrderId);
        table.append();
        table.setValue(QStringLiteral("A_ORDER_ID"), QStringLiteral("26QUORLAAGENT0001234567"));
        grid.refresh();
        QVERIFY(grid.columnWidth(OrderId) > idWidth);
        grid.setColumnWidth(Total, 400);
        grid.refresh();
        QCOMPARE(grid.columnWidth(Total), 400);
    }

    void valuesScrolledIntoViewWidenTheirColumn()
    {
        using Type = SimpleMemTable::FieldType;
        SimpleMemTable table;
        table.addField(QStringLiteral("A_ORDER_ID"), Type::Text);
        table.open();
        for (int row = 0; row < 300; ++row) {
            table.append();
            const QString orderId = row == 250 ? QStringLiteral("26QUORLAAGENT0000250") : QStringLiteral("7");
            table.setValue(QStringLiteral("A_ORDER_ID"), orderId);
        }
        table.first();
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns({idColumn(QStringLiteral("A_ORDER_ID"), QStringLiteral("Nr"), 24)});
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.refresh();
        const int needed = QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("26QUORLAAGENT0000250"));
        // Only the rows on screen are measured, so that long lists refresh as fast as short ones.
        QVERIFY(grid.columnWidth(0) < needed);
        grid.scrollTo(grid.model()->index(250, 0));
        QVERIFY(grid.columnWidth(0) > needed);
    }

    void lastColumnKeepsItsWidth()
    {
        SimpleMemTable table = orders();
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns(orderColumns.mid(0, 3));
        grid.resize(2000, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.refresh();
        QCOMPARE(grid.columnWidth(Name), givenOrTitleWidth(grid, Name, 60));
    }
};

QTEST_MAIN(TestDataSetGrid)
#include "tst_datasetgrid.moc"
