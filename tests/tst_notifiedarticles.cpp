// The notified articles: no search until asked, the request-date and agent filters, the last row
// selected and no default button after a search, the sort by title and the print.

#include "DataSetGrid.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "NotifiedArticlesDialog.h"
#include "ReportEngine.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

// The agent every dialog here is opened for: requests 1, 2 and 4 are its own, request 3 belongs to
// A2.
const QString agent = QStringLiteral("A1");

// Requests 1 to 4 by request date; request 3 is of agent A2, request 4 names a variant that is not
// among the articles.
const QStringList requestRows = {
    "insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description, a_description2) values "
    "('P1', 'ART1', 'V1', 'Maglia', 'Rosso'), ('P2', 'ART2', 'V2', 'Pantalone', 'Blu'), "
    "('P3', 'ART3', 'V1', 'Giacca', 'Verde'), ('P4', 'ART1', 'V2', 'Maglia', 'Giallo')",
    "insert into t_product_request (a_user_id, a_product_request_id, a_agent_id, a_item_id, a_variant_id, "
    "a_quantity, a_request_date) values "
    "('U1', 1, 'A1', 'ART2', 'V2', 5, '2024-06-09 10:00:00'), "
    "('U1', 2, 'A1', 'ART1', 'V1', 3, '2024-06-10 00:00:00'), "
    "('U2', 3, 'A2', 'ART1', 'V1', 7, '2024-06-10 23:59:59'), "
    "('U1', 4, 'A1', 'ART3', 'V9', 1.5, '2024-06-11 00:00:00')",
};

// The request numbers of the list, top to bottom.
QStringList listedRequests(QWidget* dialog)
{
    // Column 1 is the request number, since a grid row reads user, request, agent, item, variant,
    // descriptions, quantity and date (see requestOfAMissingArticleHasNoDescriptions).
    return gridColumn(dialog, 1);
}

} // namespace

// init gives each test function, and each data row, a fresh database, main form and dialog, and
// cleanup drops them again, so rows inserted by one test never reach another.
class TestNotifiedArticles : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        // The database file is created through the fixture and filled with requestRows, so the
        // fixture must exist first.
        database = fixture->createDatabase(QStringLiteral("requests.db"), requestRows);
        form = sqliteMainForm(database, {{QStringLiteral("ReportDirectory"), sourceReportDirectory()}});
        // The dialog is built but not shown, so most tests drive it by calling search() or
        // pressing its buttons directly.
        dialog = std::make_unique<TNotifiedArticlesDialog>(agent, form.get(), form.get());
    }

    void cleanup()
    {
        // Clears the preview hook, whose lambda captures locals of the test that set it, so no
        // later print calls into a finished test.
        setReportPreview({});
        // The dialog is released before the form it was built with, and the form before the
        // fixture that owns its database.
        dialog.reset();
        form.reset();
        fixture.reset();
    }

    // showNotifiedArticlesDialog runs modally: the whenModalShown callback inspects the shown
    // window, presses Print and then Cancel, and the call returns 2 once Cancel has closed it.
    void opensWithoutSearchingAndPrintWarns()
    {
        // The sentinel makes the later comparison with an empty list fail if the callback never
        // ran and so never read the grid.
        QStringList listed{"not read"};
        bool messageHidden = false;
        whenModalShown([&](QWidget* window) {
            QTRY_VERIFY(window->isMaximized());
            // A short wait gives queued events a chance to run before the grid is read, so an
            // empty grid means no search has run, not one that is still pending.
            QTest::qWait(20);
            listed = gridColumn(window);
            messageHidden = component<QFrame>(window, "MessagePanel")->isHidden();
            QVERIFY(component<QPushButton>(window, "SearchBitBtn")->isDefault());
            // Print before any search must not reach the report; it only raises the warning box
            // that the fixture records.
            press(window, "PrintBitBtn");
            press(window, "CancelBitBtn");
        });
        QCOMPARE(showNotifiedArticlesDialog(agent, form.get(), form.get()), 2);
        QCOMPARE(listed, QStringList());
        QVERIFY(messageHidden);
        // Exactly one box means the print warning was the only message, and the Cancel press
        // raised none.
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest box = fixture->boxes.boxes.first();
        QCOMPARE(box.text, QStringLiteral("Esegui una ricerca prima di stampare i risultati."));
        QCOMPARE(box.caption, QStringLiteral("Stampa articoli notificati"));
        QCOMPARE(box.icon, MsgIcon::Warning);
    }

    // An invalid QDate leaves that picker unchecked, so that bound is not applied; unchecked
    // allAgents keeps only A1's requests.
    void filtersByRequestDateAndAgent_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("allAgents");
        QTest::addColumn<QStringList>("requests");
        const QDate june10(2024, 6, 10);
        QTest::newRow("current agent") << QDate() << QDate() << false << QStringList{"1", "2", "4"};
        QTest::newRow("all assigned agents") << QDate() << QDate() << true << QStringList{"1", "2", "3", "4"};
        // The to bound covers its whole day: 10 June to 10 June takes request 2 at 00:00:00 and
        // request 3 at 23:59:59, but not request 4 at 11 June 00:00:00.
        QTest::newRow("10 June to 10 June") << june10 << june10 << true << QStringList{"2", "3"};
        QTest::newRow("from 11 June") << june10.addDays(1) << QDate() << true << QStringList{"4"};
        QTest::newRow("up to 9 June") << QDate() << june10.addDays(-1) << true << QStringList{"1"};
        QTest::newRow("10 June of the current agent") << june10 << june10 << false << QStringList{"2"};
    }
    void filtersByRequestDateAndAgent()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, allAgents);
        QFETCH(QStringList, requests);
        auto* fromPicker = component<CheckedDatePicker>(dialog.get(), "OrderDateFromPicker");
        auto* toPicker = component<CheckedDatePicker>(dialog.get(), "OrderDateToPicker");
        // Both pickers start unchecked and show today's date, so a fresh dialog filters by no
        // date.
        QVERIFY(!fromPicker->isChecked() && !toPicker->isChecked());
        QCOMPARE(fromPicker->date(), QDate::currentDate());
        // The check state follows from.isValid(), so only a real date turns the bound on.
        fromPicker->setChecked(from.isValid());
        fromPicker->setDate(from);
        toPicker->setChecked(to.isValid());
        toPicker->setDate(to);
        component<QCheckBox>(dialog.get(), "AgentCheckBox")->setChecked(allAgents);
        // search() returns 0 here because every data row finds at least one request.
        QCOMPARE(dialog->search(), 0);
        QCOMPARE(listedRequests(dialog.get()), requests);
    }

    void requestOfAMissingArticleHasNoDescriptions()
    {
        // With the defaults (current agent, no dates) the list is requests 1, 2 and 4, so grid row
        // 2 is request 4.
        dialog->search();
        QCOMPARE(gridRow(dialog.get(), 0), QStringList({"U1", "1", "A1", "ART2", "V2", "Pantalone", "Blu", "5",
                                                         "09.06.2024 10:00:00"}));
        // Request 4 names variant V9, which is not among the articles, so both descriptions are
        // empty while the request's own fields and its quantity 1.5 stay. A midnight time is left
        // out, so only 11.06.2024 shows, while request 1 above keeps its 10:00:00.
        QCOMPARE(gridRow(dialog.get(), 2), QStringList({"U1", "4", "A1", "ART3", "V9", "", "", "1.5", "11.06.2024"}));
    }

    // The order window stores the request of an article without variants with the empty variant text,
    // while the articles may keep NULL there.
    void requestWithoutVariantShowsItsArticle_data()
    {
        // The first two columns are SQL literals spliced into the inserts by arg. The first four
        // rows pair NULL and the empty text on both sides and expect the description Calza; the
        // last two give only one side the variant V1 and expect no description.
        QTest::addColumn<QString>("articleVariant");
        QTest::addColumn<QString>("requestVariant");
        QTest::addColumn<QString>("description");
        QTest::newRow("NULL article, empty request") << "null" << "''" << "Calza";
        QTest::newRow("empty article, empty request") << "''" << "''" << "Calza";
        QTest::newRow("empty article, NULL request") << "''" << "null" << "Calza";
        QTest::newRow("NULL article, NULL request") << "null" << "null" << "Calza";
        QTest::newRow("only a variant of the article") << "'V1'" << "''" << "";
        QTest::newRow("variant requested, article without") << "null" << "'V1'" << "";
    }
    void requestWithoutVariantShowsItsArticle()
    {
        QFETCH(QString, articleVariant);
        QFETCH(QString, requestVariant);
        QFETCH(QString, description);
        // Request 5 is A1's and is dated 12 June, after the others, so it lands in grid row 3,
        // after requests 1, 2 and 4.
        TestFixture::execute(
            database,
            {QStringLiteral("insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description) "
                            "values ('P5', 'ART5', %1, 'Calza')")
                 .arg(articleVariant),
             QStringLiteral("insert into t_product_request (a_user_id, a_product_request_id, a_agent_id, a_item_id, "
                            "a_variant_id, a_quantity, a_request_date) values "
                            "('U1', 5, 'A1', 'ART5', %1, 2, '2024-06-12 09:00:00')")
                 .arg(requestVariant)});
        // Pressing the button runs the search through its click handler rather than through
        // search() directly.
        press(dialog.get(), "SearchBitBtn");
        QCOMPARE(listedRequests(dialog.get()), QStringList({"1", "2", "4", "5"}));
        // Field 5 of a row is the first description, as in the row layout checked in
        // requestOfAMissingArticleHasNoDescriptions.
        QCOMPARE(gridRow(dialog.get(), 3).at(5), description);
    }

    void searchSelectsTheLastRowAndLeavesNoDefaultButton_data()
    {
        QTest::addColumn<bool>("allAgents");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QString>("message");
        // With all agents and no dates, 4 requests are found and the last one, row 3, becomes
        // current; with only A1 and from 1 July, nothing is found, the current row is -1 and the
        // message label shows the warning.
        QTest::newRow("rows found") << true << QDate() << 3 << "";
        QTest::newRow("nothing found") << false << QDate(2024, 7, 1) << -1
                                       << "Avvertenza.\nNessun dato trovato in base ai dati di ricerca impostati.";
    }
    void searchSelectsTheLastRowAndLeavesNoDefaultButton()
    {
        QFETCH(bool, allAgents);
        QFETCH(QDate, from);
        QFETCH(int, currentRow);
        QFETCH(QString, message);
        // The dialog must be shown and active so that focus and the default-button state are real.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        component<QCheckBox>(dialog.get(), "AgentCheckBox")->setChecked(allAgents);
        auto* fromPicker = component<CheckedDatePicker>(dialog.get(), "OrderDateFromPicker");
        fromPicker->setChecked(from.isValid());
        fromPicker->setDate(from);
        press(dialog.get(), "SearchBitBtn");
        QCOMPARE(currentGridRow(dialog.get()), currentRow);
        // After the search the grid, not the button pressed, holds the focus.
        QCOMPARE(dialog->focusWidget(), component<DataSetGrid>(dialog.get(), "rGrid"));
        // The button's object name is given as the failure message, so a failure shows which
        // button is still the default.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
        QCOMPARE(component<QLabel>(dialog.get(), "MessageLabel")->text(), message);

        // Enter no longer searches: the list stays as it is even when the data change.
        TestFixture::execute(database, {QStringLiteral("delete from t_product_request")});
        // Enter on the checkbox would click a default button if there were one. The table is now
        // empty, yet the list still has currentRow + 1 rows (4 or 0), so no search ran.
        QTest::keyClick(component<QCheckBox>(dialog.get(), "AgentCheckBox"), Qt::Key_Return);
        QCOMPARE(listedRequests(dialog.get()).size(), currentRow + 1);
    }

    void titleClickSortsWithQualifiedColumns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QStringList>("requests");
        // Item and variant exist both in t_product and in t_product_request, so the order is
        // qualified with pr.; the description lives only in t_product and the quantity only in
        // t_product_request, so those stay bare. By description, request 4 comes first because its
        // article is missing; by quantity, 1.5, 3 and 5 give 4, 2, 1.
        QTest::newRow("Articolo") << "A_ITEM_ID" << "pr.A_ITEM_ID" << QStringList{"2", "1", "4"};
        QTest::newRow("Variante") << "A_VARIANT_ID" << "pr.A_VARIANT_ID" << QStringList{"2", "1", "4"};
        QTest::newRow("Descrizione") << "A_DESCRIPTION" << "A_DESCRIPTION" << QStringList{"4", "2", "1"};
        QTest::newRow("Quantita") << "A_QUANTITY" << "A_QUANTITY" << QStringList{"4", "2", "1"};
    }
    void titleClickSortsWithQualifiedColumns()
    {
        QFETCH(QString, field);
        QFETCH(QString, orderBy);
        QFETCH(QStringList, requests);
        // The title click queries on its own, since no search was run before it.
        dialog->rGridTitleClick(field);
        QCOMPARE(dialog->getOrderBy(), orderBy);
        QCOMPARE(listedRequests(dialog.get()), requests);
        // Rows are found, so the message panel stays hidden.
        QVERIFY(component<QFrame>(dialog.get(), "MessagePanel")->isHidden());
    }

    void printSendsTheListedRequestsToTheReport()
    {
        QString printed;
        // The preview hook captures the rendered document as plain text instead of showing a
        // preview.
        setReportPreview([&printed](const ReportPreviewRequest& request) { printed = request.document->toPlainText(); });
        QString reportFile;
        // The modal opened by Print is read for its report file name, then SaveAndClose and Cancel
        // are pressed in turn.
        whenModalShown([&reportFile](QWidget* window) {
            reportFile = component<QLineEdit>(window, "ReportEdit")->text();
            press(window, "SaveAndCloseBitBtn");
            press(window, "CancelBitBtn");
        });
        dialog->search();
        press(dialog.get(), "PrintBitBtn");
        QCOMPARE(reportFile, QStringLiteral("articlerequest_list.rpt"));
        QVERIFY(fixture->boxes.boxes.isEmpty());
        const QStringList lines = printed.split(u'\n');
        // The report prints request 1's date as 09.06.2024 without its time and puts it before the
        // other fields; the index must be above 0, so something is printed before the first row.
        const qsizetype first = lines.indexOf(QStringLiteral("09.06.2024"));
        QVERIFY2(first > 0, qPrintable(printed));
        QCOMPARE(lines.mid(first, 9), QStringList({"09.06.2024", "U1", "1", "A1", "ART2", "V2", "Pantalone", "Blu", "5"}));
        // Request 3 of user U2 belongs to A2, so it is neither listed nor printed.
        QVERIFY(!printed.contains(QStringLiteral("U2")));
    }

private:
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TNotifiedArticlesDialog> dialog;
    // The path returned by createDatabase, which requestWithoutVariantShowsItsArticle uses to
    // insert extra rows.
    QString database;
};

QTEST_MAIN(TestNotifiedArticles)
#include "tst_notifiedarticles.moc"
