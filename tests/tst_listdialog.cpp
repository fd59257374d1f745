// The mechanics that every list window shares, on a small list of orders: text, date and combo
// filters built from bound parameters, the message panel, sorting by title, reopening on the same row,
// the print check and the search run once per showing.

#include "CrystalReportDialog.h"
#include "DataSetGrid.h"
#include "ListDialog.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A list window as the real ones are declared: a name filter, an order-date range and a status combo.
class TTestListDialog : public TListDialog {
public:
    // The constructor declares the sort, columns and filters before calling FormCreate. The filter
    // widgets it gets back are kept in public members, so the tests can type into them directly.
    explicit TTestListDialog(TMainForm* mainForm)
        : TListDialog(mainForm, mainForm, WithSearchBox)
    {
        // The starting sort is by order id. titleClickTakesOnlyTheGridsColumns expects this value
        // to stay after its rejected title clicks.
        orderBy = QStringLiteral("a_order_id");
        setListTitle("Elenco di prova");
        setNoDataText("Nessun ordine trovato in base ai dati di ricerca impostati.");
        // Only the Nome title has a map entry: clicking it sorts by name and then by id. The city
        // title, which has no entry, sorts by A_CITY alone, as
        // titleClickSortsByTheColumnAndKeepsTheFilters shows.
        setTitleSortMap({{QStringLiteral("A_NAME"), QStringLiteral("A_NAME, A_ORDER_ID")}});
        setColumns({{QStringLiteral("A_ORDER_ID"), "Ordine", 80},
                    {QStringLiteral("A_NAME"), "Nome", 160},
                    {QStringLiteral("A_CITY"), "Citta", 120}});
        NameEdit = addTextFilter("Nome", "NameEdit");
        std::tie(FromPicker, ToPicker) = addDateRangeFilter("Data ordine", "OrderDateFromPicker", "OrderDateToPicker");
        // The first entry is empty, and index 0 adds no condition. Status values in the orders are
        // "1" to "3", the same as the indices of the named entries, so index 2 selects status "2".
        StatusComboBox = addComboFilter("Status", "StatusComboBox", {QString(), "nuovo", "bloccato", "inviato"});
        setFirstFilter(NameEdit);
        FormCreate();
    }

    // Each call counts itself in queriesBuilt, so the tests can tell whether a search really ran.
    // The where 1=1 lets every filter append its own " and ..." whether or not another filter came
    // first. It returns 0 when rows were found and 1 when none were, which is what search() hands
    // back in the tests.
    int buildAndOpenQuery() override
    {
        ++queriesBuilt;
        // table is a public member, so a test can point the query at a missing table or at a
        // subquery that fails part-way.
        ListQueryText text(QStringLiteral("select a_order_id, a_name, a_city from ") + table + QStringLiteral(" where 1=1 "));
        // An empty text adds no condition. Any other text is bound under name as a lower-case
        // pattern with % on each side: "RO" is bound as "%ro%".
        text.addTextFilter(NameEdit->text(), QStringLiteral(" and lower(a_name) like :name "), {QStringLiteral("name")});
        // The upper date is bound as dateto with the day after the ticked date, so the whole upper
        // day is included. Unticked pickers add no condition.
        text.addDateRange(QStringLiteral("a_creation_date"), FromPicker->checkedDate(), ToPicker->checkedDate(), *mainForm);
        text.addComboFilter(*StatusComboBox, QStringLiteral(" and a_order_status = :orderstatus "),
                            QStringLiteral("orderstatus"));
        // The sort clause goes last and reads orderBy, which title clicks replace.
        text.add(QStringLiteral(" order by ") + orderBy);
        openQuery(text);
        return hasRows() ? 0 : 1;
    }

    // printList gets the report file and the caption used for its warning box, as
    // printWithoutRowsWarnsAndOpensNoReport checks.
    void print() { printList(QStringLiteral("order_list.rpt"), "Stampa ordini"); }
    // Exposes the dialog's query, so tests can read its SQL text, bound parameters, state and
    // current record.
    const Query& query() const { return rADOQuery; }

    QString table = QStringLiteral("t_order");
    // Counts buildAndOpenQuery calls since construction.
    int queriesBuilt = 0;
    QLineEdit* NameEdit;
    CheckedDatePicker* FromPicker;
    CheckedDatePicker* ToPicker;
    QComboBox* StatusComboBox;
};

struct Order {
    QString id;
    QString name;
    QString created;
    QString status;
};

// The rows are chosen for edge cases. O1 is in the last second of the leap day and O2 at midnight
// of 1 March. O4 has a quote, O5 a percent sign, O6 a literal underscore, O7 a name the underscore
// also matches, and O8 two blanks in a row.
const QList<Order> orders = {
    {"O1", "Rossi Mario", "2024-02-29 23:59:59", "1"},
    {"O2", "ROSSANA srl", "2024-03-01 00:00:00", "2"},
    {"O3", "Bianchi", "2024-03-01 18:30:00", "1"},
    {"O4", "D'Amico", "2024-03-02 00:00:00", "2"},
    {"O5", "Sconto 100%", "2024-03-05 12:00:00", "3"},
    {"O6", "a_b", "2024-03-06 08:00:00", "1"},
    {"O7", "axb", "2024-03-07 08:00:00", "1"},
    {"O8", "Bar  Sport", "2024-03-08 08:00:00", "1"},
};

// Every order becomes one insert with the city fixed to Roma. Single quotes in names are doubled,
// so D'Amico is written as 'D''Amico' and stays one SQL literal.
QStringList orderInserts()
{
    QStringList statements;
    for (const Order& order : orders) {
        statements.append(QStringLiteral("insert into t_order (a_order_id, a_name, a_creation_date, a_order_status, a_city) "
                                         "values ('%1', '%2', '%3', '%4', 'Roma')")
                              .arg(order.id, QString(order.name).replace(u'\'', QStringLiteral("''")), order.created,
                                   order.status));
    }
    return statements;
}

// A list longer than what a window reads before it shows it: orders L000 to L349, in the order of an
// index, so that the database hands out rows as it finds them.
constexpr int longListRows = 350;

// Removes the eight seed orders and adds an index on the id. A recursive CTE then inserts rows for
// i from 0 to 349: it stops once i reaches longListRows - 1. printf pads each i to three digits,
// L000 to L349.
QStringList longListStatements()
{
    return {QStringLiteral("delete from t_order"), QStringLiteral("create index ix_test_order_id on t_order (a_order_id)"),
            QStringLiteral("insert into t_order (a_order_id, a_name, a_city) "
                           "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                           "select printf('L%03d', i), 'Cliente ' || i, 'Roma' from n")
                .arg(longListRows - 1)};
}

// Gives the ids the long list should end with, padded the same way: row 7 becomes "L007".
QStringList longListIds()
{
    QStringList ids;
    for (int row = 0; row < longListRows; ++row)
        ids.append(QStringLiteral("L%1").arg(row, 3, 10, QChar(u'0')));
    return ids;
}

// The long list as a table whose city fails to compute on order L300, when the database reaches it.
const QString longListFailingOnL300 = QStringLiteral(
    "(select a_order_id, a_name, case when a_order_id = 'L300' then abs(-9223372036854775808) else a_city end "
    "as a_city, a_creation_date, a_order_status from t_order)");

// The section index follows setColumns: 0 is the order id, 1 the name and 2 the city.
void clickTitle(TListDialog* dialog, int section)
{
    QHeaderView* header = component<DataSetGrid>(dialog, "rGrid")->horizontalHeader();
    // sectionViewportPosition gives the left edge of the section in viewport coordinates, and half
    // its width is added to reach the middle. The click must go to the header's viewport, not to
    // the header itself.
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

class TestListDialog : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new fixture and database seeded with the eight orders, so edits made by one
    // test never reach the next.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        const QString db = fixture->createDatabase(QStringLiteral("list.db"), orderInserts());
        form = sqliteMainForm(db);
        dialog = std::make_unique<TTestListDialog>(form.get());
    }

    // The dialog is destroyed before the form whose pointer it was built with, and the fixture
    // holding the database goes last.
    void cleanup()
    {
        dialog.reset();
        form.reset();
        fixture.reset();
    }

    // Worked cases: "SSI m" becomes "%ssi m%", which only "rossi mario" contains. One blank
    // matches the four names that hold a blank, and two blanks match only "Bar  Sport". The quoted
    // text only ever matches as literal characters.
    void textFilterIsACaseInsensitiveSubstringOfBoundText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty: no condition") << "" << QStringList{"O1", "O2", "O3", "O4", "O5", "O6", "O7", "O8"};
        QTest::newRow("two capitals anywhere") << "RO" << QStringList{"O1", "O2"};
        QTest::newRow("inner blank") << "SSI m" << QStringList{"O1"};
        QTest::newRow("one blank is a filter") << " " << QStringList{"O1", "O2", "O5", "O8"};
        QTest::newRow("two blanks are not trimmed") << "  " << QStringList{"O8"};
        QTest::newRow("quote") << "d'a" << QStringList{"O4"};
        QTest::newRow("quote cannot end the text") << "x' or '1'='1" << QStringList{};
        // The typed text goes into a like pattern: "%" and "_" keep their wildcard meaning.
        QTest::newRow("percent matches anything") << "%" << QStringList{"O1", "O2", "O3", "O4", "O5", "O6", "O7", "O8"};
        // "a_b" becomes "%a_b%". The underscore stands for any one character, so "axb" (O7)
        // matches as well as "a_b" (O6).
        QTest::newRow("underscore matches one character") << "a_b" << QStringList{"O6", "O7"};
    }
    void textFilterIsACaseInsensitiveSubstringOfBoundText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        dialog->NameEdit->setText(text);
        dialog->search();
        QCOMPARE(gridColumn(dialog.get()), ids);
        // The :name placeholder is present only when text was typed.
        QCOMPARE(dialog->query().sql().contains(QStringLiteral(":name")), !text.isEmpty());
        // The bound value is the lower-cased text wrapped in %, or a null QString when nothing was
        // typed.
        QCOMPARE(dialog->query().param(QStringLiteral("name")).toString(), text.isEmpty() ? QString() : u'%' + text.toLower() + u'%');
    }

    // Two searches with very different text produce the same SQL, so the typed value can only be
    // travelling in the bound parameter.
    void filterValuesNeverReachTheSqlText()
    {
        dialog->NameEdit->setText(QStringLiteral("x' or '1'='1"));
        dialog->search();
        const QString sql = dialog->query().sql();
        dialog->NameEdit->setText(QStringLiteral("z"));
        dialog->search();
        QCOMPARE(dialog->query().sql(), sql);
    }

    // On 1 March alone the query keeps O2 (00:00:00) and O3 (18:30), and loses O1 at 23:59:59 the
    // day before. It also loses O4 at 00:00:00 on 2 March, so the next-day bound is excluded. From
    // 5 March with no upper date gives O5 to O8.
    void dateRangeIncludesTheUpperDay_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("ids");
        const QDate first(2024, 3, 1);
        QTest::newRow("none ticked") << QDate() << QDate() << QStringList{"O1", "O2", "O3", "O4", "O5", "O6", "O7", "O8"};
        QTest::newRow("same day") << first << first << QStringList{"O2", "O3"};
        QTest::newRow("two days") << first << first.addDays(1) << QStringList{"O2", "O3", "O4"};
        QTest::newRow("lower only") << first.addDays(4) << QDate() << QStringList{"O5", "O6", "O7", "O8"};
        QTest::newRow("upper only") << QDate() << first << QStringList{"O1", "O2", "O3"};
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QStringList{"O1"};
    }
    void dateRangeIncludesTheUpperDay()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, ids);
        // Unticked pickers do not filter, whatever date they show.
        dialog->FromPicker->setDate(QDate(2024, 3, 3));
        dialog->ToPicker->setDate(QDate(2024, 3, 3));
        // Each picker is ticked before its date is set, so only the ticked ones take part.
        if (from.isValid()) {
            dialog->FromPicker->setChecked(true);
            dialog->FromPicker->setDate(from);
        }
        if (to.isValid()) {
            dialog->ToPicker->setChecked(true);
            dialog->ToPicker->setDate(to);
        }
        dialog->search();
        QCOMPARE(gridColumn(dialog.get()), ids);
        // The dateto parameter is only checked when the upper picker was ticked.
        if (to.isValid())
            QCOMPARE(dialog->query().param(QStringLiteral("dateto")).toString(), to.addDays(1).toString(Qt::ISODate));
    }

    void comboFilterBindsTheIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("ids");
        // The empty entry keeps all eight orders.
        QTest::newRow("empty entry") << 0 << QStringList{"O1", "O2", "O3", "O4", "O5", "O6", "O7", "O8"};
        QTest::newRow("bloccato") << 2 << QStringList{"O2", "O4"};
        QTest::newRow("inviato") << 3 << QStringList{"O5"};
    }
    void comboFilterBindsTheIndex()
    {
        QFETCH(int, index);
        QFETCH(QStringList, ids);
        dialog->StatusComboBox->setCurrentIndex(index);
        dialog->search();
        QCOMPARE(gridColumn(dialog.get()), ids);
    }

    // A search with no rows shows the panel, with the "Avvertenza." prefix in front of the no-data
    // text. The next search that finds rows hides the panel and empties the label.
    void searchShowsAndHidesTheNoDataWarning()
    {
        auto* panel = component<QFrame>(dialog.get(), "MessagePanel");
        auto* label = component<QLabel>(dialog.get(), "MessageLabel");
        dialog->NameEdit->setText(QStringLiteral("nessuno"));
        QCOMPARE(dialog->search(), 1);
        QVERIFY(!panel->isHidden());
        QCOMPARE(label->text(), QStringLiteral("Avvertenza.\nNessun ordine trovato in base ai dati di ricerca impostati."));
        dialog->NameEdit->clear();
        QCOMPARE(dialog->search(), 0);
        QVERIFY(panel->isHidden());
        QCOMPARE(label->text(), QString());
    }

    // A query on a missing table leaves the grid empty and the query inactive. It shows the same
    // no-data warning as an empty result and opens no message box.
    void failingQueryShowsAsNothingFound()
    {
        dialog->search();
        QCOMPARE(gridColumn(dialog.get()).size(), orders.size());
        dialog->table = QStringLiteral("t_missing");
        QCOMPARE(dialog->search(), 1);
        QCOMPARE(gridColumn(dialog.get()), QStringList());
        QVERIFY(!dialog->query().isActive());
        QCOMPARE(component<QLabel>(dialog.get(), "MessageLabel")->text(),
                 QStringLiteral("Avvertenza.\nNessun ordine trovato in base ai dati di ricerca impostati."));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    // The first showing holds some but not all of the 350 rows, and the query is not yet fully
    // read. QTRY_VERIFY spins the event loop until the remaining rows have been read, then all ids
    // must be there in index order.
    void longListShowsItsFirstRowsAndReadsTheRest()
    {
        TestFixture::execute(fixture->path(QStringLiteral("list.db")), longListStatements());
        QCOMPARE(dialog->search(), 0);
        const qsizetype shownFirst = gridColumn(dialog.get()).size();
        QVERIFY2(shownFirst > 0 && shownFirst < longListRows, qPrintable(QString::number(shownFirst)));
        QVERIFY(!dialog->query().isCompletelyRead());
        QTRY_VERIFY(dialog->query().isCompletelyRead());
        QCOMPARE(gridColumn(dialog.get()), longListIds());
    }

    // After refreshKeepPosition the whole long list is loaded and row 50 is still current, with
    // the query's record on L050.
    void refreshKeepPositionReadsTheWholeList()
    {
        TestFixture::execute(fixture->path(QStringLiteral("list.db")), longListStatements());
        dialog->search();
        selectGridRow(dialog.get(), 50);
        QCOMPARE(dialog->refreshKeepPosition(), 0);
        QCOMPARE(gridColumn(dialog.get()), longListIds());
        QCOMPARE(currentGridRow(dialog.get()), 50);
        QCOMPARE(dialog->query().asString(QStringLiteral("a_order_id")), QStringLiteral("L050"));
    }

    void listFailingHalfWayShowsAsNothingFound_data()
    {
        QTest::addColumn<bool>("printAtOnce");
        QTest::newRow("while the rest is read") << false;
        QTest::newRow("printed at once") << true;
    }
    // The search first succeeds with the rows read before L300. The failure only comes once
    // reading reaches L300, and it then empties the list and shows the warning.
    void listFailingHalfWayShowsAsNothingFound()
    {
        QFETCH(bool, printAtOnce);
        TestFixture::execute(fixture->path(QStringLiteral("list.db")), longListStatements());
        dialog->table = longListFailingOnL300;
        QCOMPARE(dialog->search(), 0);
        QVERIFY(!gridColumn(dialog.get()).isEmpty());
        if (printAtOnce) {
            // Printing while the rest is still being read opens no report, and shows the same box
            // as printing with no rows.
            QVERIFY(!modalShownDuring([this] { dialog->print(); }));
            QCOMPARE(fixture->boxes.texts(), QStringList{"Esegui una ricerca prima di stampare i risultati."});
        }
        // Waits through the event loop until the failing read has closed the query.
        QTRY_VERIFY(!dialog->query().isActive());
        QCOMPARE(gridColumn(dialog.get()), QStringList());
        QVERIFY(!component<QFrame>(dialog.get(), "MessagePanel")->isHidden());
        QCOMPARE(component<QLabel>(dialog.get(), "MessageLabel")->text(),
                 QStringLiteral("Avvertenza.\nNessun ordine trovato in base ai dati di ricerca impostati."));
    }

    // Kind 1 adds the warning prefix, kind 2 the error prefix and kind 0 none. The panel is shown
    // in each case.
    void showMessagePrefixesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("warning") << 1 << "Avvertenza.\nTesto";
        QTest::newRow("error") << 2 << "Errore.\nTesto";
        QTest::newRow("other") << 0 << "Testo";
    }
    void showMessagePrefixesByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        dialog->showMessage(kind, QStringLiteral("Testo"));
        QCOMPARE(component<QLabel>(dialog.get(), "MessageLabel")->text(), text);
        QVERIFY(!component<QFrame>(dialog.get(), "MessagePanel")->isHidden());
    }

    // Text "A" with status "1" keeps O1, O3, O6, O7 and O8, since all five names contain an a in
    // one case or the other. O7's city changes in the database after the search.
    void titleClickSortsByTheColumnAndKeepsTheFilters()
    {
        dialog->NameEdit->setText(QStringLiteral("A"));
        dialog->StatusComboBox->setCurrentIndex(1);
        dialog->search();
        QCOMPARE(gridColumn(dialog.get()), QStringList({"O1", "O3", "O6", "O7", "O8"}));
        TestFixture::execute(fixture->path(QStringLiteral("list.db")),
                             {QStringLiteral("update t_order set a_city = 'Ancona' where a_order_id = 'O7'")});
        // Sorting by city runs a new query: O7, now in Ancona, comes first, and the filters still
        // hold.
        clickTitle(dialog.get(), 2);
        QCOMPARE(dialog->getOrderBy(), QStringLiteral("A_CITY"));
        QCOMPARE(gridColumn(dialog.get()), QStringList({"O7", "O1", "O3", "O6", "O8"}));
        // By name, capitals sort before lower case: "Bar  Sport", "Bianchi" and "Rossi Mario" come
        // before "a_b" and "axb". "_" sorts before "x", which puts O6 ahead of O7.
        clickTitle(dialog.get(), 1);
        QCOMPARE(dialog->getOrderBy(), QStringLiteral("A_NAME, A_ORDER_ID"));
        QCOMPARE(gridColumn(dialog.get()), QStringList({"O8", "O3", "O1", "O6", "O7"}));
    }

    // Neither the injected text nor the lower-case a_name changes the sort. Neither of them runs a
    // query either, so queriesBuilt stays at the first search.
    void titleClickTakesOnlyTheGridsColumns()
    {
        dialog->search();
        dialog->rGridTitleClick(QStringLiteral("a_name; delete from t_order"));
        dialog->rGridTitleClick(QStringLiteral("a_name"));
        QCOMPARE(dialog->getOrderBy(), QStringLiteral("a_order_id"));
        QCOMPARE(dialog->queriesBuilt, 1);
    }

    void refreshKeepPositionStaysOnTheRow()
    {
        dialog->search();
        auto* grid = component<DataSetGrid>(dialog.get(), "rGrid");
        // Row 4 is O5.
        grid->setCurrentIndex(grid->model()->index(4, 0));
        TestFixture::execute(fixture->path(QStringLiteral("list.db")),
                             {QStringLiteral("update t_order set a_city = 'Bari' where a_order_id = 'O5'")});
        // The refresh rereads the database, so the current record shows the new city Bari, and row
        // 4 stays current.
        QCOMPARE(dialog->refreshKeepPosition(), 0);
        QCOMPARE(grid->currentIndex().row(), 4);
        QCOMPARE(dialog->query().asString(QStringLiteral("a_city")), QStringLiteral("Bari"));

        TestFixture::execute(fixture->path(QStringLiteral("list.db")),
                             {QStringLiteral("delete from t_order where a_order_id > 'O2'")});
        dialog->refreshKeepPosition();
        QCOMPARE(gridColumn(dialog.get()), QStringList({"O1", "O2"}));
        QCOMPARE(dialog->query().asString(QStringLiteral("a_order_id")), QStringLiteral("O1"));
    }

    void printWithoutRowsWarnsAndOpensNoReport_data()
    {
        QTest::addColumn<bool>("searchFirst");
        QTest::newRow("before any search") << false;
        QTest::newRow("after a search without rows") << true;
    }
    // A print with no rows shows one warning box, with the dialog's print caption and a warning
    // icon, and opens no report window.
    void printWithoutRowsWarnsAndOpensNoReport()
    {
        QFETCH(bool, searchFirst);
        if (searchFirst) {
            dialog->NameEdit->setText(QStringLiteral("nessuno"));
            dialog->search();
        }
        QVERIFY(!modalShownDuring([this] { dialog->print(); }));
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QCOMPARE(box.text, QStringLiteral("Esegui una ricerca prima di stampare i risultati."));
        QCOMPARE(box.caption, QStringLiteral("Stampa ordini"));
        QCOMPARE(box.icon, MsgIcon::Warning);
    }

    void printWithRowsOpensTheReport()
    {
        dialog->search();
        QString reportFile;
        // The second callback reads the report file name from the modal that opens, and records
        // nothing if that modal has no ReportEdit.
        QVERIFY(modalShownDuring([this] { dialog->print(); }, [&reportFile](QWidget* modal) {
            if (auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("ReportEdit")))
                reportFile = edit->text();
        }));
        QCOMPARE(reportFile, QStringLiteral("order_list.rpt"));
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    // Showing the window runs one search and maximizes it. The grid gets the focus, OK is the
    // default button and all eight orders are loaded.
    void activationSearchesOncePerShowing()
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QTRY_COMPARE(dialog->queriesBuilt, 1);
        QVERIFY(dialog->isMaximized());
        QCOMPARE(dialog->focusWidget(), component<DataSetGrid>(dialog.get(), "rGrid"));
        QVERIFY(component<QPushButton>(dialog.get(), "OkBitBtn")->isDefault());
        QCOMPARE(gridColumn(dialog.get()).size(), orders.size());

        // A window opened from the list gives the focus back without a new search.
        QDialog child(dialog.get());
        // The child is closed as soon as it is shown, so exec returns.
        whenModalShown([](QWidget* modal) { modal->close(); });
        child.exec();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(dialog->queriesBuilt, 1);

        // Hiding and showing again counts as a new showing and runs a second search.
        dialog->hide();
        dialog->show();
        QTRY_COMPARE(dialog->queriesBuilt, 2);
    }

    void closingGivesCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // The OK button gives 1, while Annulla and Escape give 2.
        QTest::newRow("OK") << "OkBitBtn" << 1;
        QTest::newRow("Annulla") << "CancelBitBtn" << 2;
        QTest::newRow("Escape") << "" << 2;
    }
    void closingGivesCancel()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        // how is captured by value, so the callback still has it when the dialog's exec shows the
        // window.
        whenModalShown([how](QWidget* modal) {
            if (how.isEmpty())
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                modal->findChild<QPushButton*>(how)->click();
        });
        QCOMPARE(dialog->exec(), result);
    }

private:
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TTestListDialog> dialog;
};

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestListDialog)
#include "tst_listdialog.moc"
