// The in-memory tables. The small one: values take the type of their field, texts keep to their size,
// rows are appended as the current row, and grids and reports read it as any data set. The editable
// one: its events, in their order and nesting, the silent abort, NULL, rounding, the pending row,
// bookmarks and the controls that follow it.

#include "DataSetGrid.h"
#include "FormatSettings.h"
#include "MemTable.h"
#include "PlatformError.h"

#include <QTest>

#include <limits>

namespace {

// A line table as the order window has it, with every event writing what happens into a log.
struct LoggedTable {
    // The table under test; fields are added in a fixed order, so column 0 is A_ITEM_ID and column
    // 5 is A_NET, which items() and the cell(row, 5) checks rely on.
    MemTable table;
    QStringList log;
    // Each abort flag is read when its event runs, so a test can set it before the call it wants
    // refused and clear it afterwards to let the same call through.
    bool abortPost = false;
    bool abortNewRecord = false;
    bool abortDelete = false;

    // Fields are added and events attached first, and open() comes last.
    LoggedTable()
    {
        table.addTextField(QStringLiteral("A_ITEM_ID"), 5);
        table.addDecimalField(QStringLiteral("A_QUANTITY"));
        // The second argument 2 keeps two decimal places; the decimal fields without it keep four,
        // as valuesTakeTheKindOfTheirField checks.
        table.addDecimalField(QStringLiteral("A_DISCOUNT"), 2);
        table.addDecimalField(QStringLiteral("A_PRICE"));
        table.addDateTimeField(QStringLiteral("A_DATE"));
        // A_NET holds no typed value: only onCalcFields fills it, and writing it directly raises
        // DatabaseError (see calculatedFieldsAreKeptWithEachRow).
        table.addCalculatedField(QStringLiteral("A_NET"), FieldKind::Float);
        // The abort comes before quantity is defaulted, so a refused new record writes nothing.
        // The write to quantity here neither logs a calc of its own nor marks the row modified:
        // after append the log holds a single calc and isModified is false.
        table.onNewRecord = [this](MemTable& t) {
            log << QStringLiteral("newRecord");
            if (abortNewRecord)
                abortSilently();
            // Defaulting quantity to 0 makes a new row read "0" rather than NULL, and it keeps
            // A_NET at 0 until a quantity is written.
            t.fieldByName(QStringLiteral("A_QUANTITY")).setAsFloat(0);
        };
        table.afterInsert = [this](MemTable&) { log << QStringLiteral("afterInsert"); };
        table.beforePost = [this](MemTable& t) {
            // The item is read when post starts, so the log shows which row is being posted, or an
            // empty text when there is none.
            log << QStringLiteral("beforePost ") + t.fieldByName(QStringLiteral("A_ITEM_ID")).asString();
            if (abortPost)
                abortSilently();
        };
        table.afterPost = [this](MemTable& t) {
            log << QStringLiteral("afterPost ") + t.fieldByName(QStringLiteral("A_ITEM_ID")).asString();
        };
        table.beforeDelete = [this](MemTable& t) {
            log << QStringLiteral("beforeDelete ") + t.fieldByName(QStringLiteral("A_ITEM_ID")).asString();
            if (abortDelete)
                abortSilently();
        };
        table.afterDelete = [this](MemTable&) { log << QStringLiteral("afterDelete"); };
        // The item logged is the one the cursor leaves, which tells which row a scroll started
        // from.
        table.beforeScroll = [this](MemTable& t) {
            log << QStringLiteral("beforeScroll ") + t.fieldByName(QStringLiteral("A_ITEM_ID")).asString();
        };
        // Net is price times quantity, for example 2.5 * 4 = 10. It runs after each field write
        // and twice around a post, and each run adds one "calc" to the log.
        table.onCalcFields = [this](MemTable& t) {
            const double net = t.fieldByName(QStringLiteral("A_PRICE")).asFloat()
                               * t.fieldByName(QStringLiteral("A_QUANTITY")).asFloat();
            t.fieldByName(QStringLiteral("A_NET")).setAsFloat(net);
            log << QStringLiteral("calc");
        };
        // Setting the price from inside this handler makes the price's change event, and its calc,
        // run before "change item done" is logged. Clearing the item leaves the price as it is.
        table.fieldByName(QStringLiteral("A_ITEM_ID")).onChange = [this](MemField& field) {
            log << QStringLiteral("change item ") + field.asString();
            // A changed item sets the price, whose own change nests inside.
            if (!field.isNull())
                field.table().fieldByName(QStringLiteral("A_PRICE")).setAsFloat(2.5);
            log << QStringLiteral("change item done");
        };
        table.fieldByName(QStringLiteral("A_PRICE")).onChange = [this](MemField&) { log << QStringLiteral("change price"); };
        table.open();
    }

    // Converts a Latin-1 name so tests can pass plain literals.
    MemField& field(const char* name) { return table.fieldByName(QString::fromLatin1(name)); }

    // Appends and posts rows with these items, then clears the log.
    void fill(const QStringList& items)
    {
        // Each item becomes a posted row; the log is cleared afterwards, so a test's log holds
        // only the events of its own calls.
        for (const QString& item : items) {
            table.append();
            field("A_ITEM_ID").setAsString(item);
            table.post();
        }
        log.clear();
    }

    // Reads the stored cells of column 0 up to recordCount, so a pending row that has not been
    // posted never shows up here.
    QStringList items()
    {
        QStringList result;
        for (int row = 0; row < table.recordCount(); ++row)
            result << table.cell(row, 0).toString();
        return result;
    }
};

// A control that follows a table and hands over a typed text.
struct RecordingLink : MemTableLink {
    // The link registers itself on construction and unregisters in its destructor, so the table
    // must still exist when the link is destroyed; the tests declare it after the table for that
    // reason.
    MemTable* table;
    // Text typed into the control and not yet handed over; it is empty when nothing is pending.
    QString typed;
    int dataSetChanges = 0;
    QStringList fieldChanges;

    explicit RecordingLink(MemTable* t)
        : table(t)
    {
        table->addLink(this);
    }
    ~RecordingLink() override { table->removeLink(this); }
    // The tests show the table calling this before a post and before a move. std::exchange empties
    // typed as it writes, so a second call writes nothing.
    void updateData() override
    {
        if (!typed.isEmpty())
            table->fieldByName(QStringLiteral("A_ITEM_ID")).setText(std::exchange(typed, QString()));
    }
    // Counts whole-table refreshes, the only one expected after controls are enabled again.
    void dataSetChanged() override { ++dataSetChanges; }
    void recordChanged(const MemField& field) override { fieldChanges << field.fieldName(); }
};

// A_NAME keeps at most 5 characters and A_NOTE, with no size, keeps any length, which the cut-text
// rows of the first test compare.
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

// Each private slot runs as one test; a slot with the _data suffix supplies rows to the slot of
// the same name.
class TestMemTable : public QObject {
    Q_OBJECT

private slots:
    void valuesTakeTheirFieldsType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("stored");
        // Each row names a field, the value written and the value expected back, whose QVariant
        // type is compared as well.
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
        // The name is written in lower case and read in upper case, which checks that field names
        // match regardless of case.
        table.setValue(field.toLower(), written);
        QCOMPARE(table.value(field), stored);
        // QVariant equality can hold across types, for example 3.0 against 3, so the type is
        // compared separately.
        QCOMPARE(table.value(field).typeId(), stored.typeId());
        QCOMPARE(table.isNull(field), stored.isNull());
    }

    void appendedRowsAreCurrentAndStartNull()
    {
        SimpleMemTable table = newTable();
        // An empty table reports recNo -1.
        QCOMPARE(table.recNo(), -1);
        for (int type : {0, 1, 3}) {
            table.append();
            table.setValue(QStringLiteral("A_TYPE"), type);
        }
        QCOMPARE(table.recordCount(), 3);
        // Each append makes the new row current, so after three appends recNo is 2 and the fields
        // of that row are the ones read.
        QCOMPARE(table.recNo(), 2);
        QCOMPARE(table.asInteger(QStringLiteral("A_TYPE")), 3);
        QVERIFY(table.isNull(QStringLiteral("A_AMOUNT")));
        table.first();
        QCOMPARE(table.asInteger(QStringLiteral("A_TYPE")), 0);
        table.setRecNo(1);
        QCOMPARE(table.cell(table.recNo(), 0), QVariant(1));
        // A row number past the end is ignored and the cursor stays on row 1.
        table.setRecNo(7);
        QCOMPARE(table.recNo(), 1);

        // Emptying removes the rows but keeps the table open, with all four fields in their order.
        table.emptyTable();
        QCOMPARE(table.recordCount(), 0);
        QCOMPARE(table.recNo(), -1);
        QVERIFY(table.isActive());
        QCOMPARE(table.fieldNames(), QStringList({"A_TYPE", "A_AMOUNT", "A_NAME", "A_NOTE"}));
    }

    void unknownFieldsAndMissingRowsThrow()
    {
        SimpleMemTable table = newTable();
        // With no current row, both reading and writing raise DatabaseError; after an append, an
        // unknown name still does.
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
        // The current row is set before the grid is attached, so the grid must take its starting
        // row from the table.
        table.setRecNo(1);
        DataSetGrid grid;
        grid.setDataSet(&table);
        // The column names the field in lower case and is matched to A_NAME; the second text is
        // the column header.
        grid.setColumns({{QStringLiteral("a_name"), QStringLiteral("Nome")}});
        grid.refresh();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(2, 0).data().toString(), QStringLiteral("Gamma"));
        QCOMPARE(grid.currentIndex().row(), 1);
        // Choosing a cell in the grid moves the table's cursor to that row.
        grid.setCurrentIndex(grid.model()->index(2, 0));
        QCOMPARE(table.recNo(), 2);
    }

    void appendAndPostFireTheirEventsInOrder()
    {
        LoggedTable t;
        t.table.append();
        // The first beforeScroll logs an empty item because there is no row yet. The single calc
        // shows the new record is computed once, after onNewRecord.
        QCOMPARE(t.log, QStringList({"beforeScroll ", "newRecord", "calc", "afterInsert"}));
        QCOMPARE(t.table.state(), DataSetState::Insert);
        QVERIFY(!t.table.isModified());

        t.log.clear();
        t.field("A_ITEM_ID").setAsString(QStringLiteral("AB"));
        // The trace: the item write runs calc, then the item's change event. That event sets the
        // price, which runs calc again and the nested price change, and only then does "change
        // item done" follow. Net stays 0 because quantity is still 0.
        QCOMPARE(t.log, QStringList({"calc", "change item AB", "calc", "change price", "change item done"}));
        QCOMPARE(t.field("A_NET").asFloat(), 0.0);
        QVERIFY(t.table.isModified());

        t.log.clear();
        t.field("A_QUANTITY").setAsFloat(4);
        // 2.5 from the item's change times quantity 4 gives 10.
        QCOMPARE(t.field("A_NET").asFloat(), 10.0);
        t.table.post();
        // A post computes the row before beforePost and again after storing it, and the stored row
        // keeps net 10 in column 5.
        QCOMPARE(t.log, QStringList({"calc", "beforePost AB", "calc", "afterPost AB"}));
        QCOMPARE(t.table.state(), DataSetState::Browse);
        QCOMPARE(t.table.recordCount(), 1);
        QCOMPARE(t.table.cell(0, 5), QVariant(10.0));

        t.log.clear();
        // A post with no pending row does nothing and fires no events.
        t.table.post();
        QVERIFY(t.log.isEmpty());
    }

    void aPendingRowIsPostedOrCancelledBeforeTheCursorMoves()
    {
        LoggedTable t;
        t.fill({"A", "B"});
        t.table.append();
        t.field("A_ITEM_ID").setAsString(QStringLiteral("C"));
        t.log.clear();
        t.table.append();
        // Appending while row C is pending posts it first, then scrolls from C, and only then
        // starts the new record.
        QCOMPARE(t.log.mid(0, 4), QStringList({"beforePost C", "calc", "afterPost C", "beforeScroll C"}));
        QCOMPARE(t.log.mid(4, 1), QStringList({"newRecord"}));
        QCOMPARE(t.table.recordCount(), 3);
        // rowCountShown counts the pending fourth row, while recordCount counts only the three
        // stored rows.
        QCOMPARE(t.table.rowCountShown(), 4);
        QCOMPARE(t.table.recNo(), 3);

        // Nobody wrote to the new row: leaving it drops it, without posting; the scroll starts from the
        // row before it.
        t.log.clear();
        // No post events are logged: the untouched row is dropped, and the scroll is logged from
        // C, the row before it.
        t.table.first();
        QCOMPARE(t.log, QStringList({"beforeScroll C"}));
        QCOMPARE(t.table.rowCountShown(), 3);
        QCOMPARE(t.items(), QStringList({"A", "B", "C"}));

        // An edited row is posted when the cursor leaves it.
        t.table.edit();
        t.field("A_QUANTITY").setAsFloat(3);
        t.log.clear();
        t.table.next();
        // Moving off the edited row A posts it before scrolling, so the quantity 3 is still there
        // when the cursor returns.
        QCOMPARE(t.log, QStringList({"beforePost A", "calc", "afterPost A", "beforeScroll A"}));
        QCOMPARE(t.table.recNo(), 1);
        t.table.first();
        QCOMPARE(t.field("A_QUANTITY").asFloat(), 3.0);
    }

    void aSilentAbortInBeforePostKeepsTheRowUnposted()
    {
        LoggedTable t;
        t.fill({"A"});
        t.abortPost = true;
        t.table.append();
        t.field("A_ITEM_ID").setAsString(QStringLiteral("B"));
        t.log.clear();
        // The abort raised in beforePost leaves the post: nothing is stored, afterPost never runs,
        // the row stays in Insert and keeps its values.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, t.table.post());
        QCOMPARE(t.log, QStringList({"beforePost B"}));
        QCOMPARE(t.table.state(), DataSetState::Insert);
        QCOMPARE(t.table.recordCount(), 1);
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("B"));

        // The refused row also stops a move.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, t.table.first());
        QCOMPARE(t.table.recNo(), 1);

        t.abortPost = false;
        t.table.post();
        QCOMPARE(t.items(), QStringList({"A", "B"}));
    }

    void aFailedNewRecordLeavesNoRow()
    {
        LoggedTable t;
        t.fill({"A"});
        t.abortNewRecord = true;
        // Aborting in onNewRecord takes the new row away again: state goes back to Browse, only
        // the stored row A is shown, and the cursor is back on it.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, t.table.append());
        QCOMPARE(t.log, QStringList({"beforeScroll A", "newRecord"}));
        QCOMPARE(t.table.state(), DataSetState::Browse);
        QCOMPARE(t.table.rowCountShown(), 1);
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("A"));
    }

    void aNewRecordEventMayPostOrCancelItsRow()
    {
        MemTable table;
        MemField& variant = table.addTextField(QStringLiteral("VariantId"), 20);
        int afterInserts = 0;
        table.afterInsert = [&](MemTable&) { ++afterInserts; };
        table.onNewRecord = [&](MemTable& t) {
            // Writing an empty text makes the field non-NULL. The post called from inside
            // onNewRecord stores the row, afterInsert still runs once, and append ends in Browse.
            variant.setAsString(QString());
            t.post();
        };
        table.open();
        table.append();
        QCOMPARE(table.state(), DataSetState::Browse);
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(afterInserts, 1);
        QVERIFY(!variant.isNull());

        // A cancel inside onNewRecord removes the row before afterInsert would run, so neither the
        // row count nor the counter changes.
        table.onNewRecord = [](MemTable& t) { t.cancel(); };
        table.append();
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(afterInserts, 1);
    }

    void deleteFiresItsEventsAndMovesToTheNextRow()
    {
        LoggedTable t;
        t.fill({"A", "B", "C"});
        t.table.setRecNo(1);
        t.log.clear();
        t.table.deleteRecord();
        // The order is beforeDelete, then a scroll from the deleted row B, then afterDelete, and
        // the cursor lands on the row after it, C.
        QCOMPARE(t.log, QStringList({"beforeDelete B", "beforeScroll B", "afterDelete"}));
        QCOMPARE(t.items(), QStringList({"A", "C"}));
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("C"));

        t.abortDelete = true;
        QVERIFY_THROWS_EXCEPTION(SilentAbort, t.table.deleteRecord());
        QCOMPARE(t.items(), QStringList({"A", "C"}));
        t.abortDelete = false;

        // Deleting the last row C moves the cursor back to the row before it, A.
        t.table.deleteRecord();
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("A"));

        // Deleting a pending row cancels it, without the delete events.
        t.table.append();
        t.log.clear();
        t.table.deleteRecord();
        QVERIFY(t.log.isEmpty());
        QCOMPARE(t.table.rowCountShown(), 1);

        t.table.deleteRecord();
        QVERIFY(t.table.isEmpty());
        // Deleting from an empty table raises DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.table.deleteRecord());
    }

    void editAndCancel()
    {
        LoggedTable t;
        // Editing an empty table starts an insert, and cancelling it leaves the table empty.
        t.table.edit();
        QCOMPARE(t.table.state(), DataSetState::Insert);
        t.table.cancel();
        QVERIFY(t.table.isEmpty());

        t.fill({"A", "B"});
        t.table.first();
        t.table.edit();
        t.field("A_ITEM_ID").setAsString(QStringLiteral("X"));
        // shownCell shows the pending edit while cell still holds the stored value, which cancel
        // brings back.
        QCOMPARE(t.table.shownCell(0, 0), QVariant(QStringLiteral("X")));
        QCOMPARE(t.table.cell(0, 0), QVariant(QStringLiteral("A")));
        t.table.cancel();
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("A"));

        // An inserted row goes before the current one; cancelling it returns there.
        t.table.next();
        // insert puts the new row at the current position 1 and pushes B down to row 2; cancel
        // returns the cursor to B.
        t.table.insert();
        QCOMPARE(t.table.recNo(), 1);
        QCOMPARE(t.table.shownCell(2, 0), QVariant(QStringLiteral("B")));
        t.table.cancel();
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("B"));

        // Back in Browse with nothing pending, writing a field raises DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.field("A_ITEM_ID").setAsString(QStringLiteral("Y")));
    }

    void nullIsKeptApartFromTheEmptyText()
    {
        LoggedTable t;
        t.table.append();
        QVERIFY(t.field("A_ITEM_ID").isNull());
        QCOMPARE(t.field("A_ITEM_ID").asString(), QString());
        // A null QString written with setAsString is stored as the empty text, not as NULL;
        // clear() is the way back to NULL.
        t.field("A_ITEM_ID").setAsString(QString());
        QVERIFY(!t.field("A_ITEM_ID").isNull());
        QCOMPARE(t.table.value(QStringLiteral("a_item_id")), QVariant(QString()));
        t.field("A_ITEM_ID").clear();
        QVERIFY(t.field("A_ITEM_ID").isNull());

        // A number field reads as the empty text only when it is NULL.
        QCOMPARE(t.field("A_QUANTITY").asString(), QStringLiteral("0"));
        // Blank text written to a number field stores NULL; reading it as a number then gives 0,
        // both from the field and from the table.
        t.field("A_QUANTITY").setAsString(QStringLiteral(" "));
        QVERIFY(t.field("A_QUANTITY").isNull());
        QCOMPARE(t.field("A_QUANTITY").asString(), QString());
        QCOMPARE(t.field("A_QUANTITY").asFloat(), 0.0);
        QVERIFY(t.field("A_DATE").isNull());
        QVERIFY(!t.field("A_DATE").asDateTime().isValid());
        QCOMPARE(t.table.asFloat(QStringLiteral("A_QUANTITY")), 0.0);
        QVERIFY(t.table.isNull(QStringLiteral("A_QUANTITY")));
    }

    void valuesTakeTheKindOfTheirField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        // 1.23456 keeps four places: the fifth digit 5 rounds the fourth up, giving 1.2346.
        QTest::newRow("decimal keeps four places") << "A_QUANTITY" << QVariant(1.23456) << QVariant(1.2346) << "1.2346";
        // -0.00005 is a half at the fifth place and rounds away from zero to -0.0001, not to 0.
        QTest::newRow("decimal rounds a half away from zero") << "A_QUANTITY" << QVariant(-0.00005) << QVariant(-0.0001)
                                                              << "-0.0001";
        QTest::newRow("discount keeps two places") << "A_DISCOUNT" << QVariant(12.345) << QVariant(12.35) << "12.35";
        QTest::newRow("decimal from a text") << "A_PRICE" << QVariant(QStringLiteral("2.71828")) << QVariant(2.7183)
                                             << "2.7183";
        QTest::newRow("decimal from an integer") << "A_PRICE" << QVariant(3) << QVariant(3.0) << "3";
        QTest::newRow("text cut to its width") << "A_ITEM_ID" << QVariant(QStringLiteral("ABCDEFG"))
                                               << QVariant(QStringLiteral("ABCDE")) << "ABCDE";
        QTest::newRow("text from a number") << "A_ITEM_ID" << QVariant(2) << QVariant(QStringLiteral("2")) << "2";
        // Text is parsed into a date and time. The display text puts the day first and leaves out
        // a midnight time, as the next row shows.
        QTest::newRow("date from a text") << "A_DATE" << QVariant(QStringLiteral("2025-03-04 10:30:00"))
                                          << QVariant(QDateTime(QDate(2025, 3, 4), QTime(10, 30))) << "04.03.2025 10:30:00";
        QTest::newRow("date at midnight") << "A_DATE" << QVariant(QDate(2025, 3, 4))
                                          << QVariant(QDateTime(QDate(2025, 3, 4), QTime(0, 0))) << "04.03.2025";
    }
    void valuesTakeTheKindOfTheirField()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        LoggedTable t;
        t.table.append();
        t.table.fieldByName(field).setValue(written);
        QCOMPARE(t.table.fieldByName(field).value(), stored);
        QCOMPARE(t.table.fieldByName(field).asString(), text);
        // The rounded or cut value is what gets stored; posting does not change it again.
        t.table.post();
        QCOMPARE(t.table.fieldByName(field).value(), stored);
    }

    void textThatIsNoNumberLeavesTheFieldAsItWas()
    {
        LoggedTable t;
        t.table.append();
        t.field("A_QUANTITY").setAsFloat(5);
        t.log.clear();
        // Each failed conversion throws ConvertError before anything is written, so quantity keeps
        // 5 and no change or calc is logged.
        QVERIFY_THROWS_EXCEPTION(ConvertError, t.field("A_QUANTITY").setAsString(QStringLiteral("5x")));
        QVERIFY_THROWS_EXCEPTION(ConvertError, t.field("A_QUANTITY").setText(QStringLiteral("abc")));
        QVERIFY_THROWS_EXCEPTION(ConvertError, t.field("A_DATE").setAsString(QStringLiteral("tomorrow")));
        QCOMPARE(t.field("A_QUANTITY").asFloat(), 5.0);
        QVERIFY(t.log.isEmpty());
        t.field("A_ITEM_ID").setAsString(QStringLiteral("no"));
        // Reading a non-numeric text as a number throws as well.
        QVERIFY_THROWS_EXCEPTION(ConvertError, t.field("A_ITEM_ID").asFloat());
    }

    // A decimal field holds finite numbers only, and with a precision no more digits than it allows,
    // its decimals included: anything else is refused, nothing written, no event. A number beyond the
    // precision is told as too large or too small, with the limit.
    void numbersTheFieldCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("refusal");
        // With precision 10 set in the test and four decimal places, quantity can hold six digits
        // before the point, so its limit is 999999.9999.
        const QString limited = QStringLiteral("A_QUANTITY");
        const QString tooLarge = QStringLiteral("'%1' è troppo grande: il valore massimo è 999999.9999");
        const QString invalid = QStringLiteral("'%1' non è un valore in virgola mobile valido");
        QTest::newRow("largest with ten digits") << limited << QVariant(999999.9999) << "";
        QTest::newRow("negative largest") << limited << QVariant(-999999.9999) << "";
        QTest::newRow("seven integer digits") << limited << QVariant(1000000.0) << tooLarge.arg("1000000");
        // 999999.99995 rounds to 1000000.0000, which needs seven digits before the point; the
        // message shows the value as it was written, not the rounded value.
        QTest::newRow("rounds up to seven") << limited << QVariant(999999.99995) << tooLarge.arg("999999.99995");
        QTest::newRow("text beyond the precision")
            << limited << QVariant(QStringLiteral("1e308")) << tooLarge.arg("1E308");
        QTest::newRow("negative beyond the precision")
            << limited << QVariant(-1e7) << "'-10000000' è troppo piccolo: il valore minimo è -999999.9999";
        // A_PRICE has no precision set, so 1e20 is accepted as it is.
        QTest::newRow("no precision: large") << "A_PRICE" << QVariant(1e20) << "";
        QTest::newRow("infinity") << "A_PRICE" << QVariant(std::numeric_limits<double>::infinity())
                                  << invalid.arg("inf");
        QTest::newRow("not a number") << "A_PRICE" << QVariant(std::numeric_limits<double>::quiet_NaN())
                                      << invalid.arg("nan");
    }
    void numbersTheFieldCannotHoldAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QString, refusal);
        LoggedTable t;
        // Only quantity gets the precision, so the A_PRICE rows test the finite check alone.
        t.field("A_QUANTITY").setPrecision(10);
        t.table.append();
        MemField& target = t.table.fieldByName(field);
        // A known value goes in first, so a refused write can be shown to leave it at 5, and
        // clearing the log shows that no event ran.
        target.setAsFloat(5);
        t.log.clear();
        if (refusal.isEmpty()) {
            target.setValue(written);
            // The accepted values already fit, so they are stored unchanged; 999999.9999 has
            // exactly four places.
            QCOMPARE(target.value(), written);
            return;
        }
        try {
            target.setValue(written);
            QFAIL("not refused");
        } catch (const ConvertError& error) {
            QCOMPARE(error.message(), refusal);
        }
        QCOMPARE(target.asFloat(), 5.0);
        QVERIFY(t.log.isEmpty());
    }

    void typedTextGoesThroughTheSetTextEvent()
    {
        LoggedTable t;
        t.table.append();
        // Without an onSetText handler, setText parses the text like setAsString.
        t.field("A_QUANTITY").setText(QStringLiteral("2.5"));
        QCOMPARE(t.field("A_QUANTITY").asFloat(), 2.5);

        QString seen;
        // The handler takes over the write: "3" becomes 3 * 2 = 6, and an empty text also gives 6
        // because the handler picks 6 for it.
        t.field("A_QUANTITY").onSetText = [&](MemField& field, const QString& text) {
            seen = text;
            field.setAsFloat(text.isEmpty() ? 6 : strToFloat(text) * 2);
        };
        t.field("A_QUANTITY").setText(QStringLiteral("3"));
        QCOMPARE(seen, QStringLiteral("3"));
        QCOMPARE(t.field("A_QUANTITY").asFloat(), 6.0);
        t.field("A_QUANTITY").setText(QString());
        QCOMPARE(t.field("A_QUANTITY").asFloat(), 6.0);
    }

    void displayTextFollowsTheDisplayFormat()
    {
        LoggedTable t;
        // The display format applies to displayText only; editText shows the plain value, and NULL
        // shows as the empty text.
        t.field("A_PRICE").setDisplayFormat(QStringLiteral("0.000"));
        t.table.append();
        t.field("A_PRICE").setAsFloat(2.5);
        QCOMPARE(t.field("A_PRICE").displayText(), QStringLiteral("2.500"));
        QCOMPARE(t.field("A_PRICE").editText(), QStringLiteral("2.5"));
        t.field("A_PRICE").clear();
        QCOMPARE(t.field("A_PRICE").displayText(), QString());
    }

    void calculatedFieldsAreKeptWithEachRow()
    {
        LoggedTable t;
        // The second append posts the first row. Each row keeps its own net: 1 * 3 = 3 and 2 * 3 =
        // 6.
        for (double price : {1.0, 2.0}) {
            t.table.append();
            t.field("A_QUANTITY").setAsFloat(3);
            t.field("A_PRICE").setAsFloat(price);
        }
        t.table.post();
        QCOMPARE(t.table.cell(0, 5), QVariant(3.0));
        QCOMPARE(t.table.cell(1, 5), QVariant(6.0));
        t.table.first();
        QCOMPARE(t.field("A_NET").asFloat(), 3.0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.field("A_NET").setAsFloat(1));
    }

    void bookmarksFindTheirRowWhileItIsThere()
    {
        LoggedTable t;
        t.fill({"A", "B", "C"});
        t.table.setRecNo(1);
        // The bookmark is taken on B at position 1; inserting Z before A moves B to position 2,
        // and the bookmark must still find it.
        const MemTable::Bookmark b = t.table.bookmark();
        t.table.first();
        t.table.insert();
        t.field("A_ITEM_ID").setAsString(QStringLiteral("Z"));
        QVERIFY(t.table.bookmarkValid(b));
        t.log.clear();
        // Jumping to the bookmark first posts the pending row Z.
        t.table.gotoBookmark(b);
        QCOMPARE(t.log.first(), QStringLiteral("beforePost Z"));
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("B"));
        QCOMPARE(t.table.recNo(), 2);
        t.table.deleteRecord();
        // Once B is deleted, its bookmark reports invalid and jumping to it raises DatabaseError.
        QVERIFY(!t.table.bookmarkValid(b));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.table.gotoBookmark(b));
        QCOMPARE(t.items(), QStringList({"Z", "A", "C"}));
    }

    void walkingTheRowsEndsAtEof()
    {
        LoggedTable t;
        t.fill({"A", "B", "C"});
        QStringList walked;
        // eof turns true only on the next() after C, so the loop reads each of the three rows.
        for (t.table.first(); !t.table.eof(); t.table.next())
            walked << t.field("A_ITEM_ID").asString();
        QCOMPARE(walked, QStringList({"A", "B", "C"}));
        // After last() eof is already true with the cursor on C, unlike reaching C with next().
        t.table.last();
        QVERIFY(t.table.eof());
        QCOMPARE(t.field("A_ITEM_ID").asString(), QStringLiteral("C"));
        t.table.emptyTable();
        // On an empty table first() leaves eof true and recNo at -1.
        t.table.first();
        QVERIFY(t.table.eof());
        QCOMPARE(t.table.recNo(), -1);
    }

    void controlsHandOverTypedTextAndFollowUnlessDisabled()
    {
        LoggedTable t;
        // The link is destroyed before t, so its destructor still finds the table.
        RecordingLink link(&t.table);
        t.table.append();
        link.typed = QStringLiteral("T");
        t.log.clear();
        // Before posting, the table has the link hand over "T" through setText. That write logs
        // its calc first, and its change event runs before beforePost.
        t.table.post();
        QCOMPARE(t.log.first(), QStringLiteral("calc"));
        QVERIFY(t.log.contains(QStringLiteral("change item T")));
        QVERIFY(t.log.indexOf(QStringLiteral("change item T")) < t.log.indexOf(QStringLiteral("beforePost T")));

        // Before a move the typed text is written, so the row counts as modified and is posted.
        t.table.append();
        link.typed = QStringLiteral("U");
        t.table.first();
        QCOMPARE(t.items(), QStringList({"T", "U"}));

        link.dataSetChanges = 0;
        link.fieldChanges.clear();
        // The disables nest: after two calls it takes two enables before the links hear anything,
        // and then they get one whole-table change and no field changes.
        t.table.disableControls();
        t.table.disableControls();
        t.table.edit();
        // While disabled, the link's typed "V" is not handed over, so the items stay T and U.
        link.typed = QStringLiteral("V");
        t.field("A_QUANTITY").setAsFloat(1);
        t.table.post();
        t.table.enableControls();
        QCOMPARE(link.dataSetChanges, 0);
        t.table.enableControls();
        QCOMPARE(link.dataSetChanges, 1);
        QVERIFY(link.fieldChanges.isEmpty());
        QCOMPARE(t.items(), QStringList({"T", "U"}));
    }

    void fieldReaderReadsTheCurrentRow()
    {
        LoggedTable t;
        t.table.append();
        t.field("A_QUANTITY").setAsFloat(7.9);
        // The table is read through its FieldReader interface, with names matched regardless of
        // case.
        const FieldReader& reader = t.table;
        QCOMPARE(reader.asFloat(QStringLiteral("a_quantity")), 7.9);
        // 7.9 read as an integer gives 7, so the value is cut, not rounded.
        QCOMPARE(reader.asInteger(QStringLiteral("A_QUANTITY")), 7);
        QVERIFY(reader.isNull(QStringLiteral("A_PRICE")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, reader.value(QStringLiteral("A_MISSING")));
        MemTable other;
        other.addTextField(QStringLiteral("A"), 1);
        // Reading an unopened table raises DatabaseError. Once it is open but empty, the field
        // reads as NULL and as the empty text.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, other.value(QStringLiteral("A")));
        other.open();
        QVERIFY(other.isNull(QStringLiteral("A")));
        QCOMPARE(other.fieldByName(QStringLiteral("A")).asString(), QString());
    }
};

// Creates the application and runs every private slot of TestMemTable, feeding each its _data
// rows.
QTEST_MAIN(TestMemTable)
#include "tst_memtable.moc"
