// The open order lines: the agent's sales lines joined with article and customer, the filters with their
// exact and partial comparisons, the opener's prefilters, the colours by outstanding quantity, the sort
// map, the choosers that fill the filters, the base query the order window builds on, and the print.

#include "CustomerAddress.h"
#include "CustomerDialog.h"
#include "DataSetGrid.h"
#include "FormatSettings.h"
#include "ListWindowSupport.h"
#include "Main.h"
#include "MainFormSupport.h"
#include "OpenItemsDialog.h"
#include "ReportEngine.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

const QString agent = QStringLiteral("A1");

// Listed for A1: SO1/10 and SO1/20 of C001, SO2/10 and SO3/10 of C002. Not listed: a line of another
// agent, a line of a customer missing from the customers, a line of an article variant missing from
// the articles.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values ('C001', 'Ferramenta Rossi', "
    "'A1', '0'), ('C002', 'Bianchi srl', 'A1', '0')",
    "insert into t_shipping_address (a_shipping_address_id, a_customer_id, a_name) values ('D1', 'C001', 'Rossi "
    "magazzino'), ('D2', 'C001', 'Rossi negozio')",
    "insert into t_product (a_item_id, a_variant_id, a_season, a_inventory, a_expected_receipt_date) values "
    "('ART1', 'V1', 'PE24', 12, '2024-06-01 00:00:00'), ('ART1', 'V2', 'PE24', NULL, NULL), "
    "('ART2', 'V1', 'AI24', 7.5, NULL)",
    "insert into t_sales_line (a_zelto_sales_line_id, a_agent_id, a_customer_id, a_shipping_address_id, a_document_no, "
    "a_document_date, a_line_no, a_item_id, a_variant_id, a_description, a_description2, a_quantity, "
    "a_quantity_shipped, a_outstanding_quantity, a_unit_price) values "
    "('1', 'A1', 'C001', '0', 'SO1', '2024-03-01 00:00:00', 10, 'ART1', 'V1', 'Vite', 'Zincata', 10, 4, 6, 1.5), "
    "('2', 'A1', 'C001', 'D1', 'SO1', '2024-03-01 00:00:00', 20, 'ART1', 'V2', 'Vite', 'Ottone', 5, 5, 0, 2.25), "
    "('3', 'A1', 'C002', '0', 'SO2', '2024-03-02 00:00:00', 10, 'ART2', 'V1', 'Dado', 'Nero', 3, 0, 3, 0.125), "
    "('4', 'A1', 'C002', 'D1', 'SO3', '2024-03-02 00:00:00', 10, 'ART1', 'V1', 'Vite', 'Zincata', 2, 2, NULL, 1.5), "
    "('5', 'A2', 'C001', '0', 'SO9', '2024-03-01 00:00:00', 10, 'ART1', 'V1', 'Vite', 'Zincata', 1, 0, 1, 1.5), "
    "('6', 'A1', 'C999', '0', 'SO8', '2024-03-01 00:00:00', 10, 'ART1', 'V1', 'Vite', 'Zincata', 1, 0, 1, 1.5), "
    "('7', 'A1', 'C001', '0', 'SO7', '2024-03-01 00:00:00', 10, 'ART9', 'V1', 'Nuovo', '', 1, 0, 1, 1.5)",
};

// The grid's columns in display order, used as indexes into gridColumn and gridRow results. They
// must follow the dialog's field order, or every column check reads the wrong field.
enum Column { DocumentNo, DocumentDate, CustomerId, Name, AddressId, ItemId, VariantId, Description, Description2,
              Quantity, Shipped, Outstanding, UnitPrice, Season, Stock, ReceiptDate };

// The listed lines as "document item/variant", top to bottom.
QStringList listedLines(QWidget* dialog)
{
    // The three columns come from the same grid, so they have the same length and row indexes line
    // up.
    const QStringList documents = gridColumn(dialog, DocumentNo);
    const QStringList items = gridColumn(dialog, ItemId);
    const QStringList variants = gridColumn(dialog, VariantId);
    QStringList lines;
    for (int row = 0; row < documents.size(); ++row)
        lines.append(documents[row] + u' ' + items[row] + u'/' + variants[row]);
    return lines;
}

// The four lines A1 sees with no filter, in the default order of document and then line number.
const QStringList allLines = {"SO1 ART1/V1", "SO1 ART1/V2", "SO2 ART2/V1", "SO3 ART1/V1"};

} // namespace

class TestOpenItemsDialog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        database = fixture->createDatabase(QStringLiteral("lines.db"), fixtureRows);
        form = sqliteMainForm(database, {{QStringLiteral("ReportDirectory"), sourceReportDirectory()}});
        // No prefilters and 0 for onlyOpen, so nothing is filtered until a test sets the edits;
        // the dialog is not shown.
        dialog = openItems(QString(), QString(), QString(), 0);
    }

    void cleanup()
    {
        setReportPreview({});
        dialog.reset();
        form.reset();
        fixture.reset();
    }

    // The rows cover each filter's kind of comparison: the customer is a case-insensitive contains
    // match, the delivery address an exact, case-sensitive match applied only together with a
    // customer, and the document an exact, case-sensitive match with no partial hits.
    void filtersTheAgentsLines_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("onlyOpen");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("lines");
        const QDate none;
        QTest::newRow("no filter") << "" << "" << "" << false << none << none << allLines;
        // Only lines with an outstanding quantity above 0 pass: SO1/20 has 0 and SO3/10 has NULL,
        // leaving SO1/10 with 6 and SO2/10 with 3.
        QTest::newRow("only lines to deliver, NULL is nothing to deliver")
            << "" << "" << "" << true << none << none << QStringList{"SO1 ART1/V1", "SO2 ART2/V1"};
        QTest::newRow("customer contains the text, any case") << "002" << "" << "" << false << none << none
                                                             << QStringList{"SO2 ART2/V1", "SO3 ART1/V1"};
        QTest::newRow("customer in lower case") << "c001" << "" << "" << false << none << none
                                                << QStringList{"SO1 ART1/V1", "SO1 ART1/V2"};
        QTest::newRow("delivery address of the customer, exactly")
            << "C001" << "D1" << "" << false << none << none << QStringList{"SO1 ART1/V2"};
        QTest::newRow("delivery address in another case") << "C001" << "d1" << "" << false << none << none
                                                          << QStringList{};
        // With the customer empty, D1 is ignored and all four lines stay.
        QTest::newRow("delivery address without customer filters nothing")
            << "" << "D1" << "" << false << none << none << allLines;
        QTest::newRow("document, exactly") << "" << "" << "SO1" << false << none << none
                                           << QStringList{"SO1 ART1/V1", "SO1 ART1/V2"};
        QTest::newRow("document in another case") << "" << "" << "so1" << false << none << none << QStringList{};
        QTest::newRow("part of a document") << "" << "" << "SO" << false << none << none << QStringList{};
        // Every document date is at midnight, so a 1 March to 1 March range takes both SO1 lines.
        QTest::newRow("one day") << "" << "" << "" << false << QDate(2024, 3, 1) << QDate(2024, 3, 1)
                                 << QStringList{"SO1 ART1/V1", "SO1 ART1/V2"};
        // From 2 March leaves SO2 and SO3, and only SO2/10 still has something to deliver.
        QTest::newRow("from a day, to deliver") << "" << "" << "" << true << QDate(2024, 3, 2) << none
                                                << QStringList{"SO2 ART2/V1"};
    }
    void filtersTheAgentsLines()
    {
        QFETCH(QString, customer);
        QFETCH(QString, address);
        QFETCH(QString, document);
        QFETCH(bool, onlyOpen);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, lines);
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(customer);
        component<QLineEdit>(dialog.get(), "AddressIdEdit")->setText(address);
        component<QLineEdit>(dialog.get(), "OrderIdEdit")->setText(document);
        component<QCheckBox>(dialog.get(), "OpenItemsCheckBox")->setChecked(onlyOpen);
        setPickerDate(dialog.get(), "OrderDateFromPicker", from);
        setPickerDate(dialog.get(), "OrderDateToPicker", to);
        // search() returns 1 when nothing is found and 0 otherwise.
        QCOMPARE(dialog->search(), lines.isEmpty() ? 1 : 0);
        QCOMPARE(listedLines(dialog.get()), lines);
        // The first line stays the current one.
        QCOMPARE(currentGridRow(dialog.get()), lines.isEmpty() ? -1 : 0);
    }

    // The default search lists all four lines, with row 0 being SO1/10 of C001.
    void showsArticleCustomerAndFormats()
    {
        dialog->search();
        const QStringList first = rowTexts(0);
        QCOMPARE(first.at(DocumentDate), QStringLiteral("01.03.2024"));
        QCOMPARE(first.at(Name), QStringLiteral("Ferramenta Rossi"));
        QCOMPARE(first.at(Description2), QStringLiteral("Zincata"));
        QCOMPARE(first.at(Outstanding), QStringLiteral("6"));
        // Prices keep three decimals, so 1.5 shows as 1.500.
        QCOMPARE(first.at(UnitPrice), QStringLiteral("1.500"));
        QCOMPARE(first.at(Season), QStringLiteral("PE24"));
        QCOMPARE(first.at(Stock), QStringLiteral("12"));
        QCOMPARE(first.at(ReceiptDate), QStringLiteral("01.06.2024"));
        // No stock reads as 0.
        QCOMPARE(rowTexts(1).at(Stock), QStringLiteral("0"));
        // A price with three decimals keeps them all: 0.125.
        QCOMPARE(rowTexts(2).at(UnitPrice), QStringLiteral("0.125"));
        // Decimals follow the separator of the database kind.
        formatSettings().decimalSeparator = u',';
        // The price is read while a comma is the decimal separator. The fixed formats are restored
        // before comparing, because a failed QCOMPARE returns at once and would leave the comma in
        // place for later tests.
        const QString price = rowTexts(0).at(UnitPrice);
        setFixedFormats();
        QCOMPARE(price, QStringLiteral("1,500"));
    }

    void linesToDeliverAreWhite_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("colour");
        // White marks lines still to deliver; light green marks an outstanding quantity of 0 or
        // NULL, the same lines the onlyOpen filter drops.
        const QColor lightGreen(0xA9, 0xE1, 0xBB);
        QTest::newRow("outstanding 6") << 0 << QColor(Qt::white);
        QTest::newRow("outstanding 0") << 1 << lightGreen;
        QTest::newRow("outstanding 3") << 2 << QColor(Qt::white);
        QTest::newRow("outstanding NULL") << 3 << lightGreen;
    }
    void linesToDeliverAreWhite()
    {
        QFETCH(int, row);
        QFETCH(QColor, colour);
        dialog->search();
        // Every column of the row is checked, so the colour must cover the whole row, not a single
        // cell.
        const QAbstractItemModel* model = component<DataSetGrid>(dialog.get(), "rGrid")->model();
        for (int column = 0; column < model->columnCount(); ++column)
            QCOMPARE(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), colour);
    }

    void titleClickSortsWithTheMap_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QStringList>("lines");
        // Document, customer and date each sort by their own column and then by document and line.
        // Both descriptions are qualified with sl., while quantity and A_QTY_SUM stay bare.
        QTest::newRow("Nr Ordine") << "A_DOCUMENT_NO" << "sl.a_document_no, sl.a_line_no" << allLines;
        QTest::newRow("Cod.: customer, document, line") << "A_CUSTOMER_ID"
                                                        << "c.a_customer_id, sl.a_document_no, sl.a_line_no" << allLines;
        QTest::newRow("Data Ordine") << "A_DOCUMENT_DATE" << "sl.a_document_date, sl.a_document_no, sl.a_line_no"
                                     << allLines;
        // Only SO2's Dado sorts apart; the three Vite lines tie, so their order is left unchecked.
        QTest::newRow("Descrizione") << "A_DESCRIPTION" << "sl.A_DESCRIPTION"
                                     << QStringList{"SO2 ART2/V1", "", "", ""};
        QTest::newRow("Variante (description)") << "A_DESCRIPTION2" << "sl.A_DESCRIPTION2"
                                                << QStringList{"SO2 ART2/V1", "SO1 ART1/V2", "", ""};
        QTest::newRow("Qta Totale alone") << "A_QUANTITY" << "A_QUANTITY"
                                          << QStringList{"SO3 ART1/V1", "SO2 ART2/V1", "SO1 ART1/V2", "SO1 ART1/V1"};
        // SO1/20 (ART1/V2, no stock) comes first, then ART2 at 7.5, and the two ART1/V1 lines at
        // 12 tie.
        QTest::newRow("Disponibilita") << "A_QTY_SUM" << "A_QTY_SUM" << QStringList{"SO1 ART1/V2", "SO2 ART2/V1", "", ""};
    }
    void titleClickSortsWithTheMap()
    {
        QFETCH(QString, field);
        QFETCH(QString, orderBy);
        QFETCH(QStringList, lines);
        // The title click runs the query on its own; no search() comes before it.
        dialog->rGridTitleClick(field);
        QCOMPARE(dialog->getOrderBy(), orderBy);
        const QStringList listed = listedLines(dialog.get());
        // The size is checked on its own, so rows left blank still count towards the four lines.
        QCOMPARE(listed.size(), allLines.size());
        // Rows that tie on the sorted column are left out of the comparison ("").
        for (int row = 0; row < lines.size(); ++row) {
            if (!lines[row].isEmpty())
                QCOMPARE(listed[row], lines[row]);
        }
    }

    void openerPrefiltersTheList_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("onlyOpen");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("defaultButton");
        // The opener's arguments go in as prefilters; onlyOpen is an int column and is cast to
        // quint8 when the dialog is opened.
        QTest::newRow("main window: only lines to deliver") << "" << "" << "" << 1
                                                            << QStringList{"SO1 ART1/V1", "SO2 ART2/V1"} << "OkBitBtn";
        QTest::newRow("order window: the customer's lines to deliver") << "C002" << "" << "" << 1
                                                                       << QStringList{"SO2 ART2/V1"} << "OkBitBtn";
        QTest::newRow("order situation: every line of the document")
            << "C001" << "SO1" << "" << 0 << QStringList{"SO1 ART1/V1", "SO1 ART1/V2"} << "OkBitBtn";
        QTest::newRow("nothing to deliver") << "C001" << "SO1" << "D1" << 1 << QStringList{} << "SearchBitBtn";
    }
    void openerPrefiltersTheList()
    {
        QFETCH(QString, customer);
        QFETCH(QString, document);
        QFETCH(QString, address);
        QFETCH(int, onlyOpen);
        QFETCH(QStringList, lines);
        QFETCH(QString, defaultButton);
        QStringList filters;
        bool checked = false;
        QStringList listed;
        bool isDefault = false;
        // Everything is read while the modal window is shown, because the window is gone once
        // Cancel closes it.
        whenModalShown([&](QWidget* window) {
            QTRY_VERIFY(window->isMaximized());
            for (const char* edit : {"CustomerIdEdit", "OrderIdEdit", "AddressIdEdit"})
                filters.append(component<QLineEdit>(window, edit)->text());
            checked = component<QCheckBox>(window, "OpenItemsCheckBox")->isChecked();
            listed = listedLines(window);
            // The expected button's name comes from the data row and is turned into the const
            // char* that component takes.
            isDefault = component<QPushButton>(window, defaultButton.toLatin1().constData())->isDefault();
            press(window, "CancelBitBtn");
        });
        // The call returns 2 once Cancel has closed the window.
        QCOMPARE(showOpenItemsDialog(agent, customer, document, address, static_cast<quint8>(onlyOpen), form.get(),
                                     form.get()),
                 2);
        // The edits read back exactly the customer, document and address the opener passed.
        QCOMPARE(filters, (QStringList{customer, document, address}));
        QCOMPARE(checked, onlyOpen != 0);
        QCOMPARE(listed, lines);
        QVERIFY(isDefault);
    }

    void choosersFillTheFilters()
    {
        // The address button needs a customer.
        QVERIFY(!modalShownDuring([this] { press(dialog.get(), "AddressSelectionBitBtn"); }));

        // The customer chooser lists A1's two customers; choosing C001 fills the edit and lists
        // its lines without an explicit search.
        whenModalShown([](QWidget* window) {
            QTRY_COMPARE(gridColumn(window).size(), 2);
            selectGridRow(window, static_cast<int>(gridColumn(window).indexOf("C001")));
            press(window, "OkBitBtn");
        });
        press(dialog.get(), "CustomerSelectionBitBtn");
        QCOMPARE(component<QLineEdit>(dialog.get(), "CustomerIdEdit")->text(), QStringLiteral("C001"));
        QCOMPARE(listedLines(dialog.get()), (QStringList{"SO1 ART1/V1", "SO1 ART1/V2"}));

        whenModalShown([](QWidget* window) {
            // For C001 the address chooser lists three rows, among them D1; choosing it narrows
            // the list to the one C001 line at D1.
            QTRY_COMPARE(gridColumn(window).size(), 3);
            selectGridRow(window, static_cast<int>(gridColumn(window).indexOf("D1")));
            press(window, "OkBitBtn");
        });
        press(dialog.get(), "AddressSelectionBitBtn");
        QCOMPARE(component<QLineEdit>(dialog.get(), "AddressIdEdit")->text(), QStringLiteral("D1"));
        QCOMPARE(listedLines(dialog.get()), QStringList{"SO1 ART1/V2"});

        // Another customer keeps the address, which then matches none of its lines.
        whenModalShown([](QWidget* window) {
            QTRY_COMPARE(gridColumn(window).size(), 2);
            selectGridRow(window, static_cast<int>(gridColumn(window).indexOf("C002")));
            press(window, "OkBitBtn");
        });
        press(dialog.get(), "CustomerSelectionBitBtn");
        // The address edit still holds D1 after the customer changes.
        QCOMPARE(component<QLineEdit>(dialog.get(), "AddressIdEdit")->text(), QStringLiteral("D1"));
        // SO3/10 is C002's line at delivery address D1, so it is the one line listed.
        QCOMPARE(listedLines(dialog.get()), QStringList{"SO3 ART1/V1"});
    }

    void articlesWithoutVariantsAreListed()
    {
        // Articles without variants keep no variant id, as NULL or as an empty text, on either side.
        TestFixture::execute(database, {
            "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked) values ('C003', 'Verdi', 'A1', '0')",
            "insert into t_product (a_item_id, a_variant_id, a_inventory) values ('ART3', NULL, 4), ('ART4', '', 9)",
            "insert into t_sales_line (a_zelto_sales_line_id, a_agent_id, a_customer_id, a_document_no, a_line_no, "
            "a_item_id, a_variant_id, a_outstanding_quantity) values "
            "('8', 'A1', 'C003', 'SO4', 10, 'ART3', NULL, 1), ('9', 'A1', 'C003', 'SO4', 20, 'ART4', '', 1), "
            "('10', 'A1', 'C003', 'SO5', 10, 'ART3', '', 1), ('11', 'A1', 'C003', 'SO5', 20, 'ART4', NULL, 1), "
            "('12', 'A1', 'C003', 'SO6', 10, 'ART1', NULL, 1), ('13', 'A1', 'C003', 'SO6', 20, 'ART3', 'V1', 1)",
        });
        // Only C003's lines are wanted. NULL and the empty variant match each other in all four
        // combinations on SO4 and SO5, while SO6/10 (ART1 with no variant) and SO6/20 (ART3 with
        // V1) find no article and are dropped.
        component<QLineEdit>(dialog.get(), "CustomerIdEdit")->setText(QStringLiteral("C003"));
        QCOMPARE(dialog->search(), 0);
        QCOMPARE(listedLines(dialog.get()), QStringList({"SO4 ART3/", "SO4 ART4/", "SO5 ART3/", "SO5 ART4/"}));
        // The stock comes from the matched article: 4 for ART3 and 9 for ART4.
        QCOMPARE(gridColumn(dialog.get(), Stock), QStringList({"4", "9", "4", "9"}));
    }

    void baseQueryTakesTheOrderWindowsConditions()
    {
        // The order window appends its own conditions to this text, using the sl. alias for the
        // sales lines.
        const QString base = openItemsBaseSql();
        Query query(&form->connection());
        query.setSql(base);
        // The base text binds only the agent, so every other condition and parameter comes from
        // the caller.
        QCOMPARE(query.parameterNames(), QStringList{"agentid"});
        query.setSql(base + QStringLiteral(" and sl.a_outstanding_quantity >0") +
                     QStringLiteral(" and sl.a_item_id = :itemid and sl.a_variant_id = :variantid") +
                     QStringLiteral(" and lower(sl.a_customer_id) like :customerid "));
        query.setParam(QStringLiteral("agentid"), agent);
        query.setParam(QStringLiteral("itemid"), QStringLiteral("ART1"));
        query.setParam(QStringLiteral("variantid"), QStringLiteral("V1"));
        query.setParam(QStringLiteral("customerid"), QStringLiteral("c001"));
        query.open();
        QCOMPARE(query.recordCount(), 1);
        QCOMPARE(query.asString(QStringLiteral("a_document_no")), QStringLiteral("SO1"));
        QCOMPARE(query.asString(QStringLiteral("a_line_no")), QStringLiteral("10"));
        // For this line a_qty_sum reads 12, the same as the article's inventory.
        QCOMPARE(query.asFloat(QStringLiteral("a_qty_sum")), 12.0);
        QCOMPARE(query.asFloat(QStringLiteral("a_inventory")), 12.0);
    }

    void printsTheListedLines()
    {
        QStringList documents;
        QString text;
        // The hook collects the document number of every record sent to the report, together with
        // the rendered text.
        setReportPreview([&](const ReportPreviewRequest& request) {
            // The column is found by field name, so the check does not depend on the data set's
            // column order.
            const int column = static_cast<int>(request.dataSet->fieldNames().indexOf(QStringLiteral("A_DOCUMENT_NO")));
            for (int row = 0; row < request.dataSet->recordCount(); ++row)
                documents.append(request.dataSet->cell(row, column).toString());
            text = request.document->toPlainText();
        });
        QString report;
        whenModalShown([&report](QWidget* window) {
            report = component<QLineEdit>(window, "ReportEdit")->text();
            press(window, "SaveAndCloseBitBtn");
            press(window, "CancelBitBtn");
        });
        // With onlyOpen checked, the lines are SO1/10 and SO2/10, so the report gets two records
        // and prints the count 2.
        component<QCheckBox>(dialog.get(), "OpenItemsCheckBox")->setChecked(true);
        dialog->search();
        press(dialog.get(), "PrintBitBtn");
        QCOMPARE(report, QStringLiteral("openitem_list.rpt"));
        QCOMPARE(documents, (QStringList{"SO1", "SO2"}));
        for (const char* expected : {"Situazione ordini", "SO1", "01.03.2024", "Ferramenta Rossi", "ART1", "Zincata",
                                     "Bianchi srl", "Dado", "0.125", "PE24", "01.06.2024", "Righe in elenco: 2"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The print raised no message box.
        QVERIFY(fixture->boxes.boxes.isEmpty());
    }

    void printWithoutLinesWarns()
    {
        // No document is named "none", so the search lists nothing.
        component<QLineEdit>(dialog.get(), "OrderIdEdit")->setText(QStringLiteral("none"));
        dialog->search();
        // Print opens no modal window here, not even the report chooser; it raises only the one
        // warning box.
        QVERIFY(!modalShownDuring([this] { press(dialog.get(), "PrintBitBtn"); }));
        QCOMPARE(fixture->boxes.texts(), QStringList{"Esegui una ricerca prima di stampare i risultati."});
        QCOMPARE(fixture->boxes.boxes.first().caption, QStringLiteral("Stampa ordini globale"));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Warning);
    }

private:
    // Builds a dialog for the fixed agent with the given prefilters, passing the form in the same
    // two places as showOpenItemsDialog.
    std::unique_ptr<TOpenItemsDialog> openItems(const QString& customer, const QString& document,
                                                const QString& address, quint8 onlyOpen)
    {
        return std::make_unique<TOpenItemsDialog>(agent, customer, document, address, onlyOpen, form.get(), form.get());
    }

    QStringList rowTexts(int row) { return gridRow(dialog.get(), row); }

    std::unique_ptr<TestFixture> fixture;
    // The path returned by createDatabase, which articlesWithoutVariantsAreListed uses to insert
    // extra rows.
    QString database;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TOpenItemsDialog> dialog;
};

QTEST_MAIN(TestOpenItemsDialog)
#include "tst_openitemsdialog.moc"
