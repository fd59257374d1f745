// The small in-memory table: values take the type of their field, texts keep to their size, rows are
// appended as the current row, and grids and reports read it as any data set.

#include "DataSetGrid.h"
#include "MemTable.h"

#include <QTest>

namespace {

SimpleMemTable newTable()
{
    SimpleMemTable table;
    table.addField(QStringLiteral("A_TYPE"), SimpleMemTable::FieldType::Integer);
    table.addField(QStringLiteral("A_AMOUNT"), SimpleMemTable::FieldType::Double);
    table.addField(QStringLiteral("A_NAME"), SimpleMemTable::FieldType::Text, 5);
    table.addField(QStringLiteral("A_NOTE"), SimpleMemTable::FieldType::Text);
    table.open();
    return table;
}

} // namespace

class TestMemTable : public QObject {
    Q_OBJECT

private slots:
    void valuesTakeTheirFieldsType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("integer from a double") << "A_TYPE" << QVariant(3.0) << QVariant(3);
        QTest::newRow("integer from a text") << "A_TYPE" << QVariant(QStringLiteral("1")) << QVariant(1);
        QTest::newRow("double from an integer") << "A_AMOUNT" << QVariant(150) << QVariant(150.0);
        QTest::newRow("text from a number") << "A_NOTE" << QVariant(12.5) << QVariant(QStringLiteral("12.5"));
        QTest::newRow("text cut to its size") << "A_NAME" << QVariant(QStringLiteral("Totale Cliente"))
                                              << QVariant(QStringLiteral("Total"));
        QTest::newRow("text without size") << "A_NOTE" << QVariant(QStringLiteral("Totale Fatturato"))
                                           << QVariant(QStringLiteral("Totale Fatturato"));
        QTest::newRow("NULL stays NULL") << "A_AMOUNT" << QVariant() << QVariant();
    }
    void valuesTakeTheirFieldsType()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, stored);
        SimpleMemTable table = newTable();
        table.append();
        table.setValue(field.toLower(), written);
        QCOMPARE(table.value(field), stored);
        QCOMPARE(table.value(field).typeId(), stored.typeId());
        QCOMPARE(table.isNull(field), stored.isNull());
    }

    void appendedRowsAreCurrentAndStartNull()
    {
        SimpleMemTable table = newTable();
        QCOMPARE(table.recNo(), -1);
        for (int type : {0, 1, 3}) {
            table.append();
            table.setValue(QStringLiteral("A_TYPE"), type);
        }
        QCOMPARE(table.recordCount(), 3);
        QCOMPARE(table.recNo(), 2);
        QCOMPARE(table.asInteger(QStringLiteral("A_TYPE")), 3);
        QVERIFY(table.isNull(QStringLiteral("A_AMOUNT")));
        table.first();
        QCOMPARE(table.asInteger(QStringLiteral("A_TYPE")), 0);
        table.setRecNo(1);
        QCOMPARE(table.cell(table.recNo(), 0), QVariant(1));
        table.setRecNo(7);
        QCOMPARE(table.recNo(), 1);

        table.emptyTable();
        QCOMPARE(table.recordCount(), 0);
        QCOMPARE(table.recNo(), -1);
        QVERIFY(table.isActive());
        QCOMPARE(table.fieldNames(), QStringList({"A_TYPE", "A_AMOUNT", "A_NAME", "A_NOTE"}));
    }

    void unknownFieldsAndMissingRowsThrow()
    {
        SimpleMemTable table = newTable();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, table.setValue(QStringLiteral("A_TYPE"), 1));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, table.value(QStringLiteral("A_TYPE")));
        table.append();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, table.setValue(QStringLiteral("A_MISSING"), 1));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, table.value(QStringLiteral("A_MISSING")));
    }

    void gridShowsTheTableAndMovesItsCurrentRow()
    {
        SimpleMemTable table = newTable();
        for (const char* name : {"Alfa", "Beta", "Gamma"}) {
            table.append();
            table.setValue(QStringLiteral("A_NAME"), QString::fromLatin1(name));
        }
        table.setRecNo(1);
        DataSetGrid grid;
        grid.setDataSet(&table);
        grid.setColumns({{QStringLiteral("a_name"), QStringLiteral("Nome")}});
        grid.refresh();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(2, 0).data().toString(), QStringLiteral("Gamma"));
        QCOMPARE(grid.currentIndex().row(), 1);
        grid.setCurrentIndex(grid.model()->index(2, 0));
        QCOMPARE(table.recNo(), 2);
    }
};

QTEST_MAIN(TestMemTable)
#include "tst_memtable.moc"
