// The editable data-aware grid, driven by real key events on its window: the typed text reaches the
// field through its set-text event before the table posts, moves or a window handler runs; Tab, Up,
// Down, Esc and Ctrl+Del; the keys the window handles; read-only cells and grids.

#include "DBGrid.h"
#include "FormatSettings.h"
#include "MemTable.h"
#include "PlatformError.h"
#include "TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The enum follows the order of the columns given to setColumns; HiddenColumn is the second,
// invisible column over the description.
enum Column { ItemColumn, VariantColumn, DescriptionColumn, QuantityColumn, NetColumn, HiddenColumn };

// A window with a line grid over a small line table, and a button to take the focus away; every
// event of table and fields is logged.
struct GridWindow {
    QDialog window;
    MemTable table;
    DBGrid* grid;
    QPushButton* button;
    QStringList log;
    MessageBoxRecorder boxes;

    GridWindow()
    {
        table.addTextField(QStringLiteral("A_ITEM_ID"), 20);
        table.addTextField(QStringLiteral("A_VARIANT_ID"), 10);
        table.addTextField(QStringLiteral("A_ITEM_DESCRIPTION"), 255);
        table.addDecimalField(QStringLiteral("A_QUANTITY")).setDisplayFormat(QStringLiteral("0.000"));
        // The calculated net is always twice the quantity, so a quantity of 36 shows a net of 72.
        table.addCalculatedField(QStringLiteral("A_NET"), FieldKind::Float);
        table.onCalcFields = [](MemTable& t) {
            t.fieldByName(QStringLiteral("A_NET")).setAsFloat(t.fieldByName(QStringLiteral("A_QUANTITY")).asFloat() * 2);
        };
        // Each new row logs "newRecord" and starts with a quantity of 0, which is why every row
        // listed by rows() ends in "/0".
        table.onNewRecord = [this](MemTable& t) {
            log << QStringLiteral("newRecord");
            t.fieldByName(QStringLiteral("A_QUANTITY")).setAsFloat(0);
        };
        table.beforePost = [this](MemTable& t) { log << QStringLiteral("beforePost ") + item(t); };
        table.afterPost = [this](MemTable& t) { log << QStringLiteral("afterPost ") + item(t); };
        table.beforeDelete = [this](MemTable& t) { log << QStringLiteral("beforeDelete ") + item(t); };
        // Stores the typed item in upper case, so typed "b2" reads back as "B2" both in the field
        // and in the editor.
        table.fieldByName(QStringLiteral("A_ITEM_ID")).onSetText = [this](MemField& field, const QString& text) {
            log << QStringLiteral("setText ") + text;
            field.setAsString(text.toUpper());
        };
        table.open();

        grid = new DBGrid(&window);
        grid->setObjectName(QStringLiteral("OrderDBGrid"));
        grid->setDataSet(&table);
        // Entries are field, title, width, a flag that makes the description read-only, the
        // sky-blue colour of the edit columns, and a last false that hides the column.
        grid->setColumns({
            {QStringLiteral("A_ITEM_ID"), QStringLiteral("Articolo"), 60, false, skyBlue()},
            {QStringLiteral("A_VARIANT_ID"), QStringLiteral("Variante"), 60, false, skyBlue()},
            {QStringLiteral("A_ITEM_DESCRIPTION"), QStringLiteral("Descrizione"), 120, true},
            {QStringLiteral("A_QUANTITY"), QStringLiteral("Quantitá"), 60, false, skyBlue()},
            {QStringLiteral("A_NET"), QStringLiteral("Netto"), 60},
            {QStringLiteral("A_ITEM_DESCRIPTION"), QStringLiteral("Nascosta"), 0, true, QColor(), false},
        });
        button = new QPushButton(QStringLiteral("Altro"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(button);
        window.resize(600, 300);
    }

    static QString item(MemTable& t) { return t.fieldByName(QStringLiteral("A_ITEM_ID")).asString(); }

    // The focus is given to the grid, which hands it on to its cell editor whenever there is a row
    // to edit.
    bool show()
    {
        window.show();
        window.activateWindow();
        grid->setFocus();
        return QTest::qWaitForWindowActive(&window);
    }

    // Posted rows, then a line per row as "item/variant/quantity".
    void fill(const QStringList& items)
    {
        // Each code is appended and posted as a row of its own; the table then goes back to its
        // first row.
        for (const QString& code : items) {
            table.append();
            table.fieldByName(QStringLiteral("A_ITEM_ID")).setAsString(code);
            table.post();
        }
        table.first();
        log.clear();
    }
    // Lists the rows the grid shows, unposted appended rows included, as item, variant and
    // quantity; variantToText makes a quantity of 0 read "0" and 5.5 read "5.5".
    QStringList rows()
    {
        QStringList result;
        for (int row = 0; row < table.rowCountShown(); ++row)
            result << table.shownCell(row, 0).toString() + u'/' + table.shownCell(row, 1).toString() + u'/'
                          + variantToText(table.shownCell(row, 3));
        return result;
    }

    // Keys go where the user's keys go: to the widget with the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus widget is the cell editor while a cell is edited, and the grid itself when the
        // grid is empty or read-only.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    QString editorText() const { return grid->cellEditor()->text(); }
};

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT

private slots:
    void init() { setFixedFormats(); }

    // After showing, the editor stands over the first cell of the first row, holds its text and
    // has the focus.
    void theEditorIsShownOnTheCurrentCellAndHasTheFocus()
    {
        GridWindow w;
        w.fill({"A1", "B2"});
        QVERIFY(w.show());
        QVERIFY(w.grid->cellEditor()->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.grid->cellEditor());
        QCOMPARE(w.grid->selectedIndex(), 0);
        QCOMPARE(w.editorText(), QStringLiteral("A1"));
        QCOMPARE(w.grid->cellEditor()->geometry(), w.grid->visualRect(w.grid->model()->index(0, 0)));

        // Edit columns are sky blue; numbers show their display format.
        QCOMPARE(w.grid->model()->index(0, ItemColumn).data(Qt::BackgroundRole).value<QColor>(), skyBlue());
        // The read-only description column gets no background colour at all.
        QVERIFY(!w.grid->model()->index(0, DescriptionColumn).data(Qt::BackgroundRole).isValid());
        QCOMPARE(w.grid->model()->index(0, QuantityColumn).data().toString(), QStringLiteral("0.000"));
        QVERIFY(w.grid->isColumnHidden(HiddenColumn));
    }

    // End then "x" makes "A1x" in the editor; Tab hands it over, the handler stores "A1X", and the
    // row stays in Edit, unposted.
    void tabWalksTheCellsAndHandsTheTypedTextOver()
    {
        GridWindow w;
        w.fill({"A1"});
        QVERIFY(w.show());
        w.key(Qt::Key_End);
        w.type(QStringLiteral("x"));
        QCOMPARE(w.table.state(), DataSetState::Edit);
        QVERIFY(w.grid->isEditorModified());
        w.key(Qt::Key_Tab);
        QCOMPARE(w.log, QStringList({"setText A1x"}));
        QCOMPARE(w.grid->selectedIndex(), VariantColumn);
        QCOMPARE(w.table.fieldByName(QStringLiteral("A_ITEM_ID")).asString(), QStringLiteral("A1X"));
        QCOMPARE(w.table.state(), DataSetState::Edit);

        // Tab passes the hidden column and, after the last column, goes on to the next row.
        for (int i = 0; i < 3; ++i)
            w.key(Qt::Key_Tab);
        QCOMPARE(w.grid->selectedIndex(), NetColumn);
        w.key(Qt::Key_Tab);
        // The first entry, "setText A1x", is skipped.
        QCOMPARE(w.log.mid(1), QStringList({"beforePost A1X", "afterPost A1X", "newRecord"}));
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.grid->selectedIndex(), ItemColumn);
        // Backtab from the untouched new row goes back to the last cell of row 0 and drops the new
        // row.
        w.key(Qt::Key_Backtab);
        QCOMPARE(w.table.recNo(), 0);
        QCOMPARE(w.grid->selectedIndex(), NetColumn);
        QCOMPARE(w.table.rowCountShown(), 1);
    }

    // Down on the last row appends a row in Insert, which recordCount does not count until it is
    // posted.
    void downOnTheLastRowAppendsAndAnUntouchedRowIsDropped()
    {
        GridWindow w;
        w.fill({"A1"});
        QVERIFY(w.show());
        w.key(Qt::Key_Down);
        QCOMPARE(w.log, QStringList({"newRecord"}));
        QCOMPARE(w.table.state(), DataSetState::Insert);
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.table.recordCount(), 1);

        // Nobody typed: Down appends nothing more, Up drops the row.
        w.key(Qt::Key_Down);
        QCOMPARE(w.table.rowCountShown(), 2);
        w.key(Qt::Key_Up);
        QCOMPARE(w.rows(), QStringList({"A1//0"}));
        QCOMPARE(w.table.recNo(), 0);

        // Typed text is posted when Down leaves the row, and the next row is appended.
        w.key(Qt::Key_Down);
        w.type(QStringLiteral("b2"));
        w.log.clear();
        // Down hands "b2" over and posts it as "B2" before it appends the next row.
        w.key(Qt::Key_Down);
        QCOMPARE(w.log, QStringList({"setText b2", "beforePost B2", "afterPost B2", "newRecord"}));
        QCOMPARE(w.rows(), QStringList({"A1//0", "B2//0", "//0"}));

        // Leaving for another control drops the untouched row too.
        w.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.rows(), QStringList({"A1//0", "B2//0"}));
        QCOMPARE(w.table.state(), DataSetState::Browse);
    }

    // Down or the first typed character starts the first row of an empty grid, which shows no editor.
    void typingIntoAnEmptyGridStartsARow_data()
    {
        QTest::addColumn<bool>("downFirst");
        QTest::newRow("down, then typing") << true;
        QTest::newRow("typing at once") << false;
    }

    // An empty grid shows no editor and keeps the focus itself; Down or the first typed character
    // appends the first row.
    void typingIntoAnEmptyGridStartsARow()
    {
        GridWindow w;
        QVERIFY(w.show());
        QVERIFY(!w.grid->cellEditor()->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.grid);
        QFETCH(bool, downFirst);
        if (downFirst) {
            w.key(Qt::Key_Down);
            QCOMPARE(w.table.state(), DataSetState::Insert);
            QCOMPARE(QApplication::focusWidget(), w.grid->cellEditor());
        }
        w.type(QStringLiteral("c3"));
        w.key(Qt::Key_Return);
        // In both data rows "newRecord" is logged once, and Return hands "c3" over without posting
        // the row.
        QCOMPARE(w.log, QStringList({"newRecord", "setText c3"}));
        QCOMPARE(w.table.state(), DataSetState::Insert);
        QCOMPARE(w.editorText(), QStringLiteral("C3"));
    }

    // The first Esc drops the "W" typed into the variant cell and shows the handed-over "V" again;
    // the second cancels the row's edit, after which A1's empty variant is shown.
    void escDropsTheTypedTextThenTheRowsEdit()
    {
        GridWindow w;
        w.fill({"A1", "B2"});
        QVERIFY(w.show());
        w.key(Qt::Key_Tab);
        w.type(QStringLiteral("V"));
        w.key(Qt::Key_Tab);
        w.key(Qt::Key_Backtab);
        w.type(QStringLiteral("W"));
        w.key(Qt::Key_Escape);
        QCOMPARE(w.editorText(), QStringLiteral("V"));
        QCOMPARE(w.table.state(), DataSetState::Edit);
        w.key(Qt::Key_Escape);
        QCOMPARE(w.table.state(), DataSetState::Browse);
        QCOMPARE(w.editorText(), QString());
        QCOMPARE(w.rows(), QStringList({"A1//0", "B2//0"}));
        QVERIFY(w.window.isVisible());

        // An appended row disappears with Esc.
        w.key(Qt::Key_Down);
        w.key(Qt::Key_Down);
        QCOMPARE(w.table.rowCountShown(), 3);
        w.key(Qt::Key_Escape);
        QCOMPARE(w.table.rowCountShown(), 2);
        QCOMPARE(w.table.recNo(), 1);

        // With nothing to cancel Esc goes to the window.
        w.key(Qt::Key_Escape);
        QVERIFY(!w.window.isVisible());
        QCOMPARE(w.window.result(), int(QDialog::Rejected));
    }

    void windowKeysRunAfterTheTypedTextReachedTheField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keyDown");
        QTest::addColumn<QString>("keyPress");
        // A function key only reaches onKeyDown; Enter reaches both handlers, onKeyPress as a
        // carriage return. Each time the item is already "C", handed over and upper-cased.
        QTest::newRow("F4") << int(Qt::Key_F4) << "c" << "F4 C" << "";
        QTest::newRow("F5") << int(Qt::Key_F5) << "c" << "F5 C" << "";
        QTest::newRow("F6") << int(Qt::Key_F6) << "c" << "F6 C" << "";
        QTest::newRow("F7") << int(Qt::Key_F7) << "c" << "F7 C" << "";
        QTest::newRow("F8") << int(Qt::Key_F8) << "c" << "F8 C" << "";
        QTest::newRow("F9") << int(Qt::Key_F9) << "c" << "F9 C" << "";
        QTest::newRow("Enter") << int(Qt::Key_Return) << "c" << "Enter C" << "\r C";
    }
    // The Backspaces empty the item cell and "c" is typed; the handlers read the field itself, so
    // "C" in what they saw proves that the text was handed over before they ran.
    void windowKeysRunAfterTheTypedTextReachedTheField()
    {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, keyDown);
        QFETCH(QString, keyPress);
        GridWindow w;
        w.fill({"A1"});
        QString downSeen;
        QString pressSeen;
        const auto itemNow = [&w] { return w.table.fieldByName(QStringLiteral("A_ITEM_ID")).asString(); };
        w.grid->onKeyDown = [&](int pressed, Qt::KeyboardModifiers) {
            // Return gets the name "Enter", the name the data rows expect.
            const QString name = pressed == Qt::Key_Return ? QStringLiteral("Enter")
                                                           : QKeySequence(pressed).toString();
            downSeen += name + u' ' + itemNow();
        };
        w.grid->onKeyPress = [&](QChar c) { pressSeen += QString(c) + u' ' + itemNow(); };
        QVERIFY(w.show());
        w.key(Qt::Key_Backspace);
        w.key(Qt::Key_Backspace);
        w.type(typed);
        QVERIFY(pressSeen.startsWith(u'c'));
        pressSeen.clear();
        downSeen.clear();
        // Once each: a key the editor leaves alone must not come back to the grid through the editor's parents.
        w.key(Qt::Key(key));
        QCOMPARE(downSeen, keyDown);
        QCOMPARE(pressSeen, keyPress);
        QCOMPARE(w.log, QStringList({"setText c"}));
        QVERIFY(!w.grid->isEditorModified());
    }

    // Keys sent to the grid instead of its editor still edit the cell: End, "9" and F6 each give
    // one key-down, F6 hands over "A19", and Esc cancels the row without closing the dialog.
    void keysSentToTheGridItselfAreHandledOnce()
    {
        GridWindow w;
        w.fill({"A1"});
        int keyDowns = 0;
        w.grid->onKeyDown = [&](int, Qt::KeyboardModifiers) { ++keyDowns; };
        QVERIFY(w.show());
        QTest::keyClick(w.grid, Qt::Key_End);
        QTest::keyClicks(w.grid, QStringLiteral("9"));
        QTest::keyClick(w.grid, Qt::Key_F6);
        QCOMPARE(keyDowns, 3);
        QCOMPARE(w.log, QStringList({"setText A19"}));
        QTest::keyClick(w.grid, Qt::Key_Escape);
        QCOMPARE(w.table.state(), DataSetState::Browse);
        QVERIFY(w.window.isVisible());
    }

    // The window's "x" handler posts, which hands over the typed "3" through onSetText; that
    // handler recorded the quantity it replaced, 12, so the quantity becomes 3 × 12 = 36.
    void multiplyOnTheQuantityColumnSeesTheTypedQuantity()
    {
        GridWindow w;
        w.fill({"A1"});
        double quantityBeforeEdit = -1;
        MemField& quantity = w.table.fieldByName(QStringLiteral("A_QUANTITY"));
        quantity.onSetText = [&](MemField& field, const QString& text) {
            quantityBeforeEdit = field.asFloat();
            field.setAsFloat(strToFloat(text));
        };
        w.table.edit();
        quantity.setAsFloat(12);
        w.table.post();
        // The window's "x": post, then multiply the quantity by the one it replaced.
        w.grid->onKeyPress = [&](QChar c) {
            if (c != u'x' || w.grid->selectedField()->fieldName() != QStringLiteral("A_QUANTITY"))
                return;
            w.table.post();
            w.table.edit();
            quantity.setAsFloat(quantity.asFloat() * quantityBeforeEdit);
        };
        QVERIFY(w.show());
        w.grid->setSelectedIndex(QuantityColumn);
        QCOMPARE(w.editorText(), QStringLiteral("12"));
        w.grid->cellEditor()->selectAll();
        w.type(QStringLiteral("3x"));
        // The "x" never reaches the cell: the editor shows 36, the grid 36.000 in its display
        // format and the net 2 × 36 = 72.
        QCOMPARE(quantity.asFloat(), 36.0);
        QCOMPARE(w.editorText(), QStringLiteral("36"));
        QCOMPARE(w.grid->model()->index(0, QuantityColumn).data().toString(), QStringLiteral("36.000"));
        QCOMPARE(w.grid->model()->index(0, NetColumn).data().toString(), QStringLiteral("72"));
    }

    // The quantity cell refuses letters: End, then "a5" on "0" gives "05", and a refused "q"
    // changes neither the text nor the handed-over value.
    void cellsRefuseWhatTheyMayNotTake()
    {
        GridWindow w;
        w.fill({"A1"});
        QVERIFY(w.show());
        w.grid->setSelectedIndex(QuantityColumn);
        w.key(Qt::Key_End);
        w.type(QStringLiteral("a5"));
        QCOMPARE(w.editorText(), QStringLiteral("05"));
        // A refused character changes nothing: the typed text stays in the cell, not handed over, and
        // typing goes on after it. Either decimal mark is taken; the field decides when the text is
        // handed over.
        w.type(QStringLiteral("q"));
        QCOMPARE(w.editorText(), QStringLiteral("05"));
        QVERIFY(w.grid->isEditorModified());
        QCOMPARE(w.rows(), QStringList({"A1//0"}));
        w.type(QStringLiteral(".5"));
        QCOMPARE(w.editorText(), QStringLiteral("05.5"));
        // The description cell is read-only and the net cell calculated, so the typing there
        // changes nothing; the row shows 5.5 because "05.5" was handed over when its cell was
        // left.
        w.grid->setSelectedIndex(DescriptionColumn);
        QVERIFY(w.grid->cellEditor()->isReadOnly());
        w.type(QStringLiteral("zz"));
        w.grid->setSelectedIndex(NetColumn);
        w.type(QStringLiteral("1"));
        QCOMPARE(w.rows(), QStringList({"A1//5.5"}));
        QVERIFY(w.table.fieldByName(QStringLiteral("A_ITEM_DESCRIPTION")).isNull());

        // A hidden column or an index outside the columns is not selected.
        w.grid->setSelectedIndex(HiddenColumn);
        QCOMPARE(w.grid->selectedIndex(), NetColumn);
        w.grid->setSelectedIndex(17);
        QCOMPARE(w.grid->selectedIndex(), NetColumn);
    }

    // The editor takes each cell's own limit: a code longer than the column before's limit is shown and
    // edited whole.
    void aCellKeepsItsWholeTextAfterANarrowerColumn()
    {
        // The item of 15 characters is longer than the variant column's limit of 10; coming back
        // from that column, the editor takes the item column's own limit, so the text stays whole
        // and "x" can be added.
        GridWindow w;
        w.fill({"CODICE-LUNGO-17"});
        QVERIFY(w.show());
        w.grid->setSelectedIndex(VariantColumn);
        w.key(Qt::Key_Backtab);
        QCOMPARE(w.editorText(), QStringLiteral("CODICE-LUNGO-17"));
        w.key(Qt::Key_End);
        w.type(QStringLiteral("x"));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.rows(), QStringList({"CODICE-LUNGO-17X//0"}));
    }

    // A cell that is entered has its text selected: typing replaces it, also on a new row that starts with
    // a default, as a new line starts with the last article.
    void typingReplacesTheTextOfTheCellEntered()
    {
        // The entered cell's text is selected, so "3" replaces the quantity 0 and "b2" replaces
        // A1.
        GridWindow w;
        w.fill({"A1"});
        QVERIFY(w.show());
        w.grid->setSelectedIndex(QuantityColumn);
        w.type(QStringLiteral("3"));
        w.grid->setSelectedIndex(ItemColumn);
        w.type(QStringLiteral("b2"));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.rows(), QStringList({"B2//3"}));

        // A second window whose onNewRecord replaces the logging one and starts each row with
        // "CAM"; typing "ef" into the empty grid replaces the default, and Tab moves on to the
        // empty variant cell.
        GridWindow empty;
        empty.table.onNewRecord = [](MemTable& t) { t.fieldByName(QStringLiteral("A_ITEM_ID")).setAsString(QStringLiteral("CAM")); };
        QVERIFY(empty.show());
        empty.type(QStringLiteral("ef"));
        empty.key(Qt::Key_Tab);
        QCOMPARE(empty.editorText(), QString());
        QCOMPARE(empty.table.fieldByName(QStringLiteral("A_ITEM_ID")).asString(), QStringLiteral("EF"));
    }

    // Tab with "1e" reports it and stays in the cell with the text kept; Down reports it a second
    // time and appends nothing; then one Esc drops the text and a second cancels the row's edit.
    void textThatIsNoNumberIsReportedAndStaysInTheCell()
    {
        GridWindow w;
        w.fill({"A1"});
        QVERIFY(w.show());
        w.grid->setSelectedIndex(QuantityColumn);
        w.grid->cellEditor()->selectAll();
        w.type(QStringLiteral("1e"));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.boxes.texts(), QStringList({"'1e' non è un valore in virgola mobile valido"}));
        QCOMPARE(w.grid->selectedIndex(), QuantityColumn);
        QCOMPARE(w.editorText(), QStringLiteral("1e"));
        QVERIFY(w.grid->isEditorModified());
        w.key(Qt::Key_Down);
        QCOMPARE(w.boxes.texts().size(), 2);
        QCOMPARE(w.table.rowCountShown(), 1);
        w.key(Qt::Key_Escape);
        w.key(Qt::Key_Escape);
        QCOMPARE(w.rows(), QStringList({"A1//0"}));
    }

    void aRefusedPostKeepsTheCursorOnTheRow()
    {
        GridWindow w;
        w.fill({"A1", "B2"});
        // abortSilently refuses the post of an empty item without a message box.
        w.table.beforePost = [](MemTable& t) {
            if (t.fieldByName(QStringLiteral("A_ITEM_ID")).asString().isEmpty())
                abortSilently();
        };
        QVERIFY(w.show());
        // The Backspaces empty the item; Down hands the empty text over, the post is refused, and
        // the cursor stays on row 0 in Edit.
        w.key(Qt::Key_Backspace);
        w.key(Qt::Key_Backspace);
        w.key(Qt::Key_Down);
        QVERIFY(w.boxes.boxes.isEmpty());
        QCOMPARE(w.table.recNo(), 0);
        QCOMPARE(w.table.state(), DataSetState::Edit);
        QCOMPARE(w.grid->currentIndex().row(), 0);

        // A click on another row is refused the same way.
        w.grid->setCurrentIndex(w.grid->model()->index(1, VariantColumn));
        QCOMPARE(w.table.recNo(), 0);
        QCOMPARE(w.grid->currentIndex().row(), 0);
    }

    // A click on a cell moves the table to that row, selects that column and puts the editor over
    // the cell.
    void aClickMovesTheTableAndTheColumn()
    {
        GridWindow w;
        w.fill({"A1", "B2", "C3"});
        QVERIFY(w.show());
        const QRect cell = w.grid->visualRect(w.grid->model()->index(2, QuantityColumn));
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w.table.recNo(), 2);
        QCOMPARE(w.grid->selectedIndex(), QuantityColumn);
        QCOMPARE(w.grid->cellEditor()->geometry(), cell);
    }

    void ctrlDelDeletesAfterTheConfirmation()
    {
        GridWindow w;
        w.fill({"A1", "B2"});
        QVERIFY(w.show());
        // The recorder gives its answers in order: Cancel to the first confirmation, which deletes
        // nothing, then OK to the second.
        w.boxes.answers = {MsgCancel, MsgOk};
        w.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(w.rows(), QStringList({"A1//0", "B2//0"}));
        QCOMPARE(w.boxes.boxes.size(), 1);
        QCOMPARE(w.boxes.boxes[0].text, QStringLiteral("Cancellare il record?"));
        QCOMPARE(w.boxes.boxes[0].icon, MsgIcon::Question);
        QCOMPARE(w.boxes.boxes[0].buttons, QList<int>({MsgOk, MsgCancel}));
        w.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(w.log, QStringList({"beforeDelete A1"}));
        QCOMPARE(w.rows(), QStringList({"B2//0"}));
        QCOMPARE(w.editorText(), QStringLiteral("B2"));
    }

    // A read-only grid shows no editor: the two typed characters, two Downs and Ctrl+Del make five
    // key-downs, yet only the two Downs act, and the second stops on the last row without
    // appending.
    void aReadOnlyGridOnlyMoves()
    {
        GridWindow w;
        w.fill({"A1", "B2"});
        w.grid->setReadOnly(true);
        int keyDowns = 0;
        w.grid->onKeyDown = [&](int, Qt::KeyboardModifiers) { ++keyDowns; };
        QVERIFY(w.show());
        QVERIFY(!w.grid->cellEditor()->isVisible());
        w.type(QStringLiteral("zz"));
        w.key(Qt::Key_Down);
        w.key(Qt::Key_Down);
        w.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(keyDowns, 5);
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.rows(), QStringList({"A1//0", "B2//0"}));
        QVERIFY(w.log.isEmpty());
        QVERIFY(w.boxes.boxes.isEmpty());
    }

    // The variant's onChange opens a modal dialog when "?" is handed over; once the dialog is
    // shown the editor must no longer count as modified, and afterwards the handler posts "R" and
    // appends a row, on which the grid and its focused editor follow.
    void aFieldEventOpensItsWindowAfterTheEditorCommitted()
    {
        GridWindow w;
        w.fill({"A1"});
        bool editorSettled = false;
        w.table.fieldByName(QStringLiteral("A_VARIANT_ID")).onChange = [&](MemField& field) {
            if (field.asString() != QStringLiteral("?"))
                return;
            QDialog chooser(&w.window);
            whenModalShown([&](QWidget* modal) {
                editorSettled = !w.grid->isEditorModified();
                modal->close();
            });
            chooser.exec();
            field.setAsString(QStringLiteral("R"));
            w.table.post();
            w.table.append();
        };
        QVERIFY(w.show());
        w.grid->setSelectedIndex(VariantColumn);
        w.type(QStringLiteral("?"));
        w.key(Qt::Key_Tab);
        QVERIFY(editorSettled);
        QCOMPARE(w.rows(), QStringList({"A1/R/0", "//0"}));
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.grid->currentIndex().row(), 1);
        QCOMPARE(w.window.focusWidget(), w.grid->cellEditor());
    }
};

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
