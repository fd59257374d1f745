// The report engine and the report window: templates filled from a data set's rows, the errors and the
// empty data sets the window tells the user of, the order print's query, and the repository's templates.

#include "Connection.h"
#include "CrystalReportDialog.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "Main.h"
#include "ReportEngine.h"
#include "ReportPages.h"
#include "TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <QToolBar>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {

// Rows and columns given by the test.
class Table : public TabularData {
public:
    // Keeps the names and rows exactly as given, so the engine sees the columns in the test's
    // order and spelling. A false active stands for a closed data set even when rows are passed.
    Table(QStringList names, QList<QVariantList> rows, bool active = true)
        : names_(std::move(names))
        , rows_(std::move(rows))
        , active_(active)
    {
    }
    bool isActive() const override { return active_; }
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    QStringList fieldNames() const override { return names_; }
    // The row and column must lie within the given rows, since the lists are indexed directly.
    QVariant cell(int row, int column) const override { return rows_[row][column]; }

private:
    QStringList names_;
    QList<QVariantList> rows_;
    bool active_;
};

// A QVariant of type QString that holds no value, so isNull() is true while the type stays text.
// It stands for a database NULL in a text column.
const QVariant null = QVariant(QMetaType::fromType<QString>());

// Three rows, deliberately not sorted, with the value kinds a report meets.
Table sampleTable()
{
    // The column names mix upper and lower case, and the rows are in the order B2, A1, C3, so
    // templates show whether names match without case and whether data-set order is kept. 0.1 +
    // 0.2 is a double just above 0.3, which tests rounding. The note holds markup characters, an
    // empty text and a NULL. The date column holds a date-time value, a NULL and a date written as
    // text.
    return Table({"A_ITEM_ID", "a_Price", "A_NOTE", "A_DATE"},
                 {{"B2", 12.5, null, QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12))},
                  {"A1", 0.1 + 0.2, "<b>&'x'", null},
                  {"C3", 1234567.0, "", "2024-12-31"}});
}

// What the preview was given, kept after the data set and the document are gone.
struct ShownReport {
    QString reportName;
    // Compared only as an address, to show that the preview got the caller's own data set. It may
    // point to a table that no longer exists, so it is never read through.
    const TabularData* dataSet = nullptr;
    QWidget* owner = nullptr;
    // Read while the request is live, because the owner window can be gone when the test checks
    // it.
    QString ownerName;
    QString text;
    QStringList fieldNames;
    QList<QVariantList> rows;
};

// Copies the document's plain text, the field names and every cell while the request still refers
// to live objects. When the request has no data set, the field and row lists stay empty. The
// owner's name is read only when there is an owner.
ShownReport record(const ReportPreviewRequest& request)
{
    ShownReport shown{request.reportName, request.dataSet, request.owner,
                      request.owner ? request.owner->objectName() : QString(), request.document->toPlainText(), {}, {}};
    if (request.dataSet) {
        shown.fieldNames = request.dataSet->fieldNames();
        for (int row = 0; row < request.dataSet->recordCount(); ++row) {
            QVariantList values;
            for (int column = 0; column < shown.fieldNames.size(); ++column)
                values.append(request.dataSet->cell(row, column));
            shown.rows.append(values);
        }
    }
    return shown;
}

// The name must match a field name exactly, case included, because indexOf compares
// case-sensitively by default. An unknown name gives index -1.
QVariant field(const ShownReport& shown, int row, const QString& name)
{
    return shown.rows[row][shown.fieldNames.indexOf(name)];
}

const QString reportFile = QStringLiteral("client_list.rpt");
// Prints each row's item id followed by a semicolon. On sampleTable it gives "B2;A1;C3;", the
// test's proof that rows keep data-set order.
const QString rowsTemplate = QStringLiteral("{{#rows}}{{a_item_id}};{{/rows}}");

// The exact fields, in order and in this case, that the order print's data set must have. The test
// compares the whole list, so any renamed, added or moved column fails it.
const QStringList orderColumns = {"a_customer_id", "a_creation_date", "a_name", "a_address", "a_postal_code",
    "a_city", "a_country", "a_ordertotal", "a_ordersubtotal", "A_INVOICE_DISCOUNT_PERC", "A_INVOICE_DISCOUNT_TOTAL",
    "a_comment", "a_payment_term_id", "a_payment_method_id", "a_lineitem_id", "a_agent_id", "a_order_id",
    "a_item_id", "a_variant_id", "a_item_description", "a_variant_description", "a_quantity",
    "a_unit_of_measure_code", "a_sales_qty_per_confection", "a_availability", "a_available_quantity", "a_price",
    "a_total", "a_suggested_retail_price", "a_discount", "a_discount2", "a_barcode"};

// The total is passed in and not computed, so each fixture line gives quantity times price less
// the fixed 10 discount. For example, 24 × 9.75 = 234, less 10% = 210.6, and 12 × 18.9 = 226.8,
// less 10% = 204.12.
QString lineRow(int id, const QString& order, const QString& item, const QString& variant, double quantity,
                double price, double total)
{
    // Each arg fills the lowest-numbered placeholders still left. The first fills %1 with the id.
    // The three-string arg then fills %2, %3 and %4, including the second uses of %3 and %4 in the
    // descriptions. The three doubles then fill %5, %6 and %7.
    return QStringLiteral("insert into t_lineitem (a_lineitem_id, a_agent_id, a_user_id, a_order_id, a_item_id, "
                          "a_variant_id, a_item_description, a_variant_description, a_quantity, "
                          "a_unit_of_measure_code, a_price, a_discount, a_discount2, a_total) values "
                          "(%1, '007', 'AGENT7', '%2', '%3', '%4', 'Articolo %3', 'Variante %4', %5, 'PZ', %6, "
                          "10, 0, %7)")
        .arg(id)
        .arg(order, item, variant)
        .arg(quantity)
        .arg(price)
        .arg(total);
}

// Customer C1 with an order of three lines (entered out of order) and an order without lines or totals.
const QStringList orderFixture = {
    "insert into t_customer (a_customer_id, a_name, a_agent_id, a_blocked, a_payment_term_id, a_payment_method_id) "
    "values ('C1', 'Ferramenta Bianchi', '007', '0', 'R030', 'BB')",
    "insert into t_order (a_user_id, a_agent_id, a_order_id, a_order_type, a_order_status, a_customer_id, "
    "a_destination_id, a_name, a_address, a_city, a_postal_code, a_country, a_comment, a_subtotal, "
    "a_invoice_discount_perc, a_invoice_discount_total, a_total, a_creation_date) values ('AGENT7', '007', "
    "'25AGENT70001', '2', '1', 'C1', '0', 'Ferramenta Bianchi', 'Via Roma 1', 'Milano', '20121', 'IT', "
    "'Consegna al mattino', 1369.36, 2, 27.39, 1341.97, '2025-03-14 09:12:33')",
    lineRow(3, "25AGENT70001", "SM1200", "ROSSO", 24, 9.75, 210.6),
    lineRow(1, "25AGENT70001", "VT2040", "050", 12, 18.9, 204.12),
    lineRow(2, "25AGENT70001", "AV0815", "", 2, 495.5, 891.9),
    "insert into t_order (a_user_id, a_agent_id, a_order_id, a_order_type, a_order_status, a_customer_id, "
    "a_destination_id, a_name, a_creation_date) values ('AGENT7', '007', '25AGENT70002', '1', '1', 'C1', '0', "
    "'Ferramenta Bianchi', '2025-03-15 11:00:00')",
};

// Only unblocked customers of the bound :agentid, ordered by name. The casts turn the blocked flag
// into text, and the coalesces turn a missing credit limit or discount into 0.0 instead of NULL.
const QString customerListSql = QStringLiteral(
    "select A_CUSTOMER_ID, A_VAT_NO, A_FISCAL_CODE, A_NAME, A_NAME2, A_ADDRESS, A_POSTAL_CODE, A_CITY, "
    "A_COUNTRY_CODE, A_PHONE, A_FAX, A_AGENT_ID, cast(A_BLOCKED as varchar(1)) as a_blocked, A_PAYMENT_TERM_ID, "
    "A_CUSTOMER_ZONE_ID, A_CUSTOMER_PRICE_GROUP_ID, A_PAYMENT_METHOD_ID, A_EMAIL, A_CLOSED_DAY, A_DELIVERY_TIME, "
    "A_CONTACT, A_BONUS_GROUP_ID, A_CUSTOMER_DISCOUNT_GROUP, cast(coalesce(a_credit_limit, 0) as float) as "
    "a_credit_limit, cast(coalesce(a_invoice_discount_perc, 0) as float) as a_invoice_discount_perc from "
    "t_customer where a_blocked='0' and a_agent_id=:agentid order by A_NAME, A_NAME2");

// Every column a template names, in rows of one to three words, so that cells of narrow columns take
// one or more lines.
Table rowsForEveryColumnOf(const QString& templateText, int rowCount)
{
    // Captures every name that starts with a_, whether used as a value or as a section ({{#..}},
    // {{/..}}, {{^..}}), in any case. Engine names such as rows, first or money don't start with
    // a_ and are left out.
    static const QRegularExpression tag(QStringLiteral("\\{\\{[#/^]?(a_\\w+)\\}\\}"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Names are lower-cased and kept once each, in order of first use, so a column named in
    // several places becomes a single field.
    QStringList names;
    for (const QRegularExpressionMatch& match : tag.globalMatch(templateText))
        if (!names.contains(match.captured(1).toLower()))
            names << match.captured(1).toLower();
    QList<QVariantList> rows;
    for (int row = 0; row < rowCount; ++row) {
        // Row r repeats a word r % 3 + 1 times and puts r right after the last copy. Row 4 gives
        // two copies with "4" joined to the second. Every column of a row gets the same text.
        const QString text = QStringList(row % 3 + 1, QStringLiteral("Guerra")).join(u' ') + QString::number(row);
        rows.append(QVariantList(names.size(), text));
    }
    return Table(names, rows);
}

// The page of a rectangle of the laid-out document; -1 when it lies on none or across two.
int pageOf(const ReportPages& pages, const QRectF& rect)
{
    // Returns the first page whose band holds the whole rectangle, with half a unit of slack for
    // rounding at the edges. A rectangle that starts on one page and ends on the next fits no band
    // and gives -1.
    const auto& all = pages.pages();
    for (std::size_t page = 0; page < all.size(); ++page)
        if (rect.top() >= all[page].top - 0.5 && rect.bottom() <= all[page].bottom + 0.5)
            return static_cast<int>(page);
    return -1;
}

// For every row of every table, the pages its cells' lines lie on (one when the row is whole).
QList<QSet<int>> pagesOfTableRows(QTextDocument& document, const ReportPages& pages)
{
    // Looks only at tables that are direct children of the root frame. A frame nested in a cell
    // counts as a whole by its bounding rectangle.
    QList<QSet<int>> rows;
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row) {
            QSet<int> onPages;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame* inner = it.currentFrame()) {
                        onPages << pageOf(pages, layout.frameBoundingRect(inner));
                        continue;
                    }
                    // Line rectangles are relative to their block, so each is moved by the block's
                    // top-left corner into document coordinates before its page is looked up.
                    const QTextBlock block = it.currentBlock();
                    const QRectF blockRect = layout.blockBoundingRect(block);
                    for (int line = 0; line < block.layout()->lineCount(); ++line)
                        onPages << pageOf(pages, block.layout()->lineAt(line).rect().translated(blockRect.topLeft()));
                }
            }
            // A row whose lines all sit on one page gives a set of size 1. A row split across
            // pages gives two or more pages, or -1 for a line that straddles a break.
            rows << onPages;
        }
    }
    return rows;
}

// A word of a PDF as pdftotext reads it, with its box in points from the top left of its page.
struct PdfWord {
    QString text;
    QRectF box;
};

// The words of a PDF file by page. pdftotext reads the text as a search or a copy finds it, clipped
// away or not.
QList<QList<PdfWord>> wordsOfPdf(const QString& file)
{
    // With -bbox, pdftotext writes an XHTML list of page and word elements with coordinates. The
    // "-" target sends it to standard output.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // A timeout, a missing program or a nonzero exit gives no pages, which the caller's page-count
    // check then reports.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    QList<QList<PdfWord>> pages;
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each page element opens a new list. Word elements that follow it are added to that last
        // list.
        if (xml.name() == u"page") {
            pages.append(QList<PdfWord>());
        } else if (xml.name() == u"word") {
            const QXmlStreamAttributes at = xml.attributes();
            const auto number = [&at](const char* name) { return at.value(QLatin1StringView(name)).toDouble(); };
            const QPointF topLeft(number("xMin"), number("yMin"));
            const QPointF bottomRight(number("xMax"), number("yMax"));
            // The attributes are read before readElementText, because that call moves the reader
            // past the element.
            pages.last().append({xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}

// The words of the text that mark each line of a test report: "W" and five digits.
QStringList markersIn(const QString& text)
{
    // Matches whole words only, so the W and five digits can't be found inside a longer token.
    static const QRegularExpression marker(QStringLiteral("\\bW\\d{5}\\b"));
    QStringList markers;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        markers << match.captured();
    // Sorting keeps duplicates. Comparing two sorted lists therefore catches a line printed twice
    // as well as a line missing, regardless of the order on the pages.
    markers.sort();
    return markers;
}

QString marker(int number)
{
    // The number is padded to five digits with zeros, so marker(42) is "W00042".
    return QStringLiteral("W%1").arg(number, 5, 10, QChar(u'0'));
}

// Paragraphs of one marker each, numbered from first.
QString markedParagraphs(int first, int count)
{
    // For example, markedParagraphs(3, 2) gives "<p>W00003</p><p>W00004</p>".
    QString html;
    for (int i = first; i < first + count; ++i)
        html += QStringLiteral("<p>") + marker(i) + QStringLiteral("</p>");
    return html;
}

// One paragraph of count markers, wrapped into many lines.
QString markedParagraph(int first, int count)
{
    // The markers are joined by spaces, so the layout wraps them into as many lines as the width
    // needs.
    QStringList words;
    for (int i = first; i < first + count; ++i)
        words << marker(i);
    return QStringLiteral("<p>") + words.join(u' ') + QStringLiteral("</p>");
}

using DialogAction = std::function<void(QWidget*)>;

// QAbstractButton::click emits the button's signals at once, so whatever the dialog does on the
// press has run by the time this returns.
void click(QWidget* dialog, const char* button)
{
    component<QPushButton>(dialog, button)->click();
}

} // namespace

// Registers the std::function type with Qt's meta-type system so it can be a data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(DialogAction)

class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new fixture with an empty reports folder. The preview hook is replaced so
    // that no preview window opens and each request is copied into shown.
    void init()
    {
        fixture = std::make_unique<TestFixture>();
        reportFolder = fixture->path(QStringLiteral("reports"));
        QDir().mkpath(reportFolder);
        shown.clear();
        setReportPreview([this](const ReportPreviewRequest& request) { shown.append(record(request)); });
    }

    // The hook goes first so that nothing can still record into this object. The format settings
    // are reset so separators changed by one test don't carry into the next. The fixture goes
    // last, after the form and the connection made on top of it.
    void cleanup()
    {
        setReportPreview({});
        setFixedFormats();
        form.reset();
        connection.reset();
        fixture.reset();
    }

    // Traced on sampleTable: 0.1 + 0.2 prints as "0.3", and under money as "0.30". 1234567.0
    // prints plainly as "1234567" and under money with thousands separators. Tags spelled as the
    // data set spells them reach the same columns as lower-cased ones. Both NULL and "" are false
    // in a section, while A1's note is true. {{#first}} takes B2, the first row in data-set order,
    // and not A1. A date-time value prints plainly as date and time, and under date as dd.MM.yyyy.
    // A date given as text is also converted, and NULL prints nothing.
    void templateSeesRowsByColumnName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rows in data-set order, lower-cased names") << rowsTemplate << "B2;A1;C3;";
        QTest::newRow("names as the data set spells them") << "{{#rows}}{{A_ITEM_ID}}{{a_Price}};{{/rows}}"
                                                          << "B212.5;A10.3;C31234567;";
        QTest::newRow("NULL and empty as nothing, texts escaped") << "{{#rows}}[{{a_note}}]{{/rows}}"
                                                                 << "[][&lt;b&gt;&amp;&apos;x&apos;][]";
        QTest::newRow("empty values are false in sections")
            << "{{#rows}}{{#a_note}}+{{/a_note}}{{^a_note}}-{{/a_note}}{{/rows}}" << "-+-";
        QTest::newRow("first row and row count") << "{{#first}}{{a_item_id}}{{/first}}/{{rowcount}}" << "B2/3";
        QTest::newRow("money") << "{{#rows}}{{#money}}{{a_price}}{{/money}} {{/rows}}"
                               << "12.50 0.30 1,234,567.00 ";
        QTest::newRow("money leaves texts alone") << "{{#rows}}{{#money}}{{a_item_id}}{{/money}}{{/rows}}"
                                                  << "B2A1C3";
        QTest::newRow("dates of either kind") << "{{#rows}}{{a_date}}|{{#date}}{{a_date}}{{/date}};{{/rows}}"
                                              << "2024-03-05 10:11:12|05.03.2024;|;2024-12-31|31.12.2024;";
        QTest::newRow("date leaves texts alone") << "{{#rows}}{{#date}}{{a_item_id}}{{/date}}{{/rows}}"
                                                 << "B2A1C3";
    }
    void templateSeesRowsByColumnName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(renderReportTemplate(text, sampleTable()), expected);
    }

    // money uses two decimals with the thousands separator, and price uses three decimals with no
    // thousands separator. In the cases here, 999.999 rounds to 1000.00 and so gains a group
    // ("1,000.00"), and -0.004 rounds to zero and prints without a minus sign.
    void moneyUsesTheSeparatorsInForce_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QChar>("thousands");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("SQLite") << "money" << QChar(u'.') << QChar(u',') << 1234567.5 << "1,234,567.50";
        QTest::newRow("Oracle") << "money" << QChar(u',') << QChar(u'.') << 1234567.5 << "1.234.567,50";
        QTest::newRow("negative") << "money" << QChar(u',') << QChar(u'.') << -1234.5 << "-1.234,50";
        QTest::newRow("rounded up to a new group") << "money" << QChar(u'.') << QChar(u',') << 999.999 << "1,000.00";
        QTest::newRow("no negative zero") << "money" << QChar(u'.') << QChar(u',') << -0.004 << "0.00";
        QTest::newRow("price, three decimals") << "price" << QChar(u'.') << QChar(u',') << 4.2 << "4.200";
        QTest::newRow("price, Oracle") << "price" << QChar(u',') << QChar(u'.') << 1234.125 << "1234,125";
    }
    void moneyUsesTheSeparatorsInForce()
    {
        QFETCH(QString, section);
        QFETCH(QChar, decimal);
        QFETCH(QChar, thousands);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The separators are read from the settings when the template is rendered, so they must be
        // set before renderReportTemplate. The settings are reset in cleanup.
        formatSettings().decimalSeparator = decimal;
        formatSettings().thousandSeparator = thousands;
        const Table table({"A_VALUE"}, {{value}});
        // Both %1 become the section name, giving for example
        // "{{#first}}{{#money}}{{a_value}}{{/money}}{{/first}}".
        const QString text = QStringLiteral("{{#first}}{{#%1}}{{a_value}}{{/%1}}{{/first}}").arg(section);
        QCOMPARE(renderReportTemplate(text, table), expected);
    }

    // Only a size in an @page rule turns the page, with or without spaces around it. The word
    // landscape in paragraph text, in a class name or beside a margin-only @page rule leaves the
    // page upright. Every case expects A4.
    void pageTurnsWhenTheStyleAsksForIt_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("no page rule") << "<p>landscape</p>" << QPageLayout::Portrait;
        QTest::newRow("A4 landscape") << "<style>@page { size: A4 landscape; }</style>" << QPageLayout::Landscape;
        QTest::newRow("landscape alone, no blanks") << "<style>@page{size:landscape}</style>" << QPageLayout::Landscape;
        QTest::newRow("portrait") << "<style>@page { size: A4 portrait; }</style>" << QPageLayout::Portrait;
        QTest::newRow("a margin rule") << "<style>@page { margin: 1cm; } p.landscape { }</style>"
                                       << QPageLayout::Portrait;
    }
    void pageTurnsWhenTheStyleAsksForIt()
    {
        QFETCH(QString, html);
        QFETCH(QPageLayout::Orientation, orientation);
        const QPageLayout layout = reportPageLayout(html);
        QCOMPARE(layout.orientation(), orientation);
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    }

    // The lists with many columns print across the page; the order and the short lists upright.
    void repositoryTemplatesChooseTheirPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("statistics") << "statistics.rpt" << QPageLayout::Landscape;
        QTest::newRow("open order lines") << "openitem_list.rpt" << QPageLayout::Landscape;
        QTest::newRow("customers") << "client_list.rpt" << QPageLayout::Landscape;
        QTest::newRow("order") << "order_detail.rpt" << QPageLayout::Portrait;
        QTest::newRow("ledger") << "partite_aperte_list.rpt" << QPageLayout::Portrait;
        QTest::newRow("notified articles") << "articlerequest_list.rpt" << QPageLayout::Portrait;
    }
    void repositoryTemplatesChooseTheirPage()
    {
        QFETCH(QString, file);
        QFETCH(QPageLayout::Orientation, orientation);
        // The templates are read from the source tree that QA_SOURCE_DIR names. The sample rows
        // don't match their columns, so only the rendered @page rule decides the orientation.
        const QString text = readReportTemplate(qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/reports/") + file);
        QCOMPARE(reportPageLayout(renderReportTemplate(text, sampleTable())).orientation(), orientation);
    }

    // Long lists of rows of one to four lines: every row of every table lies on one page.
    void repositoryTemplatesKeepEachRowOnOnePage_data() { repositoryTemplatesChooseTheirPage_data(); }
    // Renders 400 rows filled for every column the template names, then lays them out on a
    // high-resolution PDF printer with the template's own page layout. This gives the real page
    // breaks of a printed list.
    void repositoryTemplatesKeepEachRowOnOnePage()
    {
        QFETCH(QString, file);
        const QString text = readReportTemplate(qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/reports/") + file);
        const QString html = renderReportTemplate(text, rowsForEveryColumnOf(text, 400));
        const std::unique_ptr<QTextDocument> document = layOutReport(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fixture->path(QStringLiteral("report.pdf")));
        printer.setPageLayout(reportPageLayout(html));
        const ReportPages pages(*document, printer);
        // With three pages or fewer, too few page breaks would be crossed for the row check to
        // mean much.
        QVERIFY2(pages.pages().size() > 3, "the rows fill several pages");
        const QList<QSet<int>> rows = pagesOfTableRows(*document, pages);
        for (int row = 0; row < rows.size(); ++row)
            QVERIFY2(rows[row].size() == 1 && !rows[row].contains(-1),
                     qPrintable(QStringLiteral("table row %1 is cut across pages").arg(row)));
    }

    // The PDF as a search or a copy reads it: every line of the report once, and wholly inside the text
    // of its page, 2 cm from the 2 mm edge of the printer; below it only the page number; a table's
    // header again at the top of every page the table goes on to.
    void pdfHoldsEveryLineOnceWithinItsPage_data()
    {
        // Four layouts: 600 one-line paragraphs, one paragraph of 3000 markers, 300 table rows,
        // and a single row taller than a page. The two table cases repeat their header.
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("headerOnEveryPage");
        const QString header = QStringLiteral("<thead><tr><th>Intestazione</th><th>Intestazione</th></tr></thead>");
        QTest::newRow("paragraphs") << markedParagraphs(0, 600) << false;
        QTest::newRow("paragraph of many lines") << markedParagraph(0, 3000) << false;
        QString rows;
        // Row r uses markers 3r to 3r + 2. The left cell has one or two paragraphs, depending on r
        // % 2, and the right cell always gets 3r + 2. Row 1 gives W00003 and W00004 on the left
        // and W00005 on the right. Row 0 gives W00000 and W00002, so W00001 never appears, and the
        // final check compares with the markers actually in the html.
        for (int row = 0; row < 300; ++row)
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(markedParagraphs(row * 3, 1 + row % 2), markedParagraph(row * 3 + 2, 1));
        QTest::newRow("table rows") << "<table border=\"1\">" + header + rows + "</table>" << true;
        // The left cell's 300 paragraphs and the right cell's 900 markers at 15pt each run past a
        // page. The row must therefore break inside its cells and still lose or repeat no line.
        QTest::newRow("row taller than a page")
            << "<table border=\"1\">" + header + "<tr><td>" + markedParagraphs(0, 300)
                   + "</td><td style=\"font-size: 15pt\">" + markedParagraph(300, 900) + "</td></tr></table>"
            << true;
    }
    void pdfHoldsEveryLineOnceWithinItsPage()
    {
        QFETCH(QString, html);
        QFETCH(bool, headerOnEveryPage);
        const std::unique_ptr<QTextDocument> document = layOutReport(html);
        const QString file = fixture->path(QStringLiteral("report.pdf"));
        QVERIFY(saveReportAsPdf(*document, file));
        const QList<QList<PdfWord>> pages = wordsOfPdf(file);
        QVERIFY2(pages.size() > 3, "the report fills several pages");

        // A4 is about 841.9 points high. The edge is 2 mm plus 20 mm = 22 mm, and 22 / 25.4 × 72 ≈
        // 62.4 points. The text band therefore runs from about 62.4 to about 779.5 points from the
        // top, with one point of slack on each side.
        const qreal pageHeight = QPageSize(QPageSize::A4).sizePoints().height();
        const qreal edge = (2.0 + 20.0) / 25.4 * 72;
        QString text;
        for (int page = 0; page < pages.size(); ++page) {
            QStringList outside;
            for (const PdfWord& word : pages[page]) {
                if (word.box.top() >= edge - 1 && word.box.bottom() <= pageHeight - edge + 1)
                    text += word.text + u' ';
                else
                    outside << QStringLiteral("%1 at %2-%3").arg(word.text).arg(word.box.top()).arg(word.box.bottom());
            }
            // Exactly one word per page may lie outside the band, and it must be the page number.
            // Each entry starts with the word and a space, so page 3 needs an entry beginning "3
            // ".
            QVERIFY2(outside.size() == 1 && outside.first().startsWith(QString::number(page + 1) + u' '),
                     qPrintable(QStringLiteral("page %1: ").arg(page + 1) + outside.join(QStringLiteral(", "))));
            if (headerOnEveryPage)
                QCOMPARE(pages[page].first().text, QStringLiteral("Intestazione"));
        }
        // The header words are not markers, so this compares only the numbered lines: each marker
        // of the html exactly once in the band of some page.
        QCOMPARE(markersIn(text), markersIn(html));
    }

    void previewPrintsOnTheTemplatesPage()
    {
        fixture->writeFile(QStringLiteral("reports/") + reportFile,
                           "<style>@page { size: A4 landscape; }</style>" + rowsTemplate.toUtf8());
        Table table = sampleTable();
        TCrystalReportDialog dialog(reportFolder, nullptr, &table, reportFile);
        // Starts upright, so the test also fails if the hook is never called.
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        // Replaces the recording hook for this test only, keeping just the page layout the preview
        // was asked to use.
        setReportPreview([&](const ReportPreviewRequest& request) { orientation = request.pageLayout.orientation(); });
        dialog.show();
        click(&dialog, "SaveAndCloseBitBtn");
        QCOMPARE(orientation, QPageLayout::Landscape);
    }

    void withoutRowsTheHeaderIsLeftOut_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::newRow("closed data set") << false << QList<QVariantList>{{"A1"}};
        QTest::newRow("no rows") << true << QList<QVariantList>{};
    }
    // A closed data set that still has a row renders like an open one with no rows: {{^first}} is
    // taken, {{rowcount}} is 0 and {{#rows}} adds nothing, giving "none0".
    void withoutRowsTheHeaderIsLeftOut()
    {
        QFETCH(bool, active);
        QFETCH(QList<QVariantList>, rows);
        const Table table({"A_ITEM_ID"}, rows, active);
        QCOMPARE(renderReportTemplate(QStringLiteral("{{#first}}x{{/first}}{{^first}}none{{/first}}{{rowcount}}"
                                                     "{{#rows}}{{a_item_id}}{{/rows}}"),
                                      table),
                 QStringLiteral("none0"));
    }

    void printDateIsToday()
    {
        // The date is read before and after rendering, so a run that crosses midnight still passes
        // with either day.
        const QString before = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString printed = renderReportTemplate(QStringLiteral("{{printdate}}"), sampleTable());
        const QString after = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(printed == before || printed == after, qPrintable(printed));
    }

    void windowShowsTheReportFile()
    {
        Table table = sampleTable();
        TCrystalReportDialog dialog(reportFolder, nullptr, &table, reportFile);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Stampa reportistica"));
        QCOMPARE(component<QGroupBox>(&dialog, "GroupBox1")->title(), QStringLiteral("Stampa reportistica"));
        auto* edit = component<QLineEdit>(&dialog, "ReportEdit");
        QCOMPARE(edit->text(), reportFile);
        QVERIFY(edit->isReadOnly());
        // The file name is shown read-only and disabled, so the window can't change which template
        // is printed.
        QVERIFY(!edit->isEnabled());
        auto* print = component<QPushButton>(&dialog, "SaveAndCloseBitBtn");
        QCOMPARE(print->text(), QStringLiteral("&Stampa"));
        // Being the default button, Stampa is what Enter presses.
        QVERIFY(print->isDefault());
        QCOMPARE(component<QPushButton>(&dialog, "CancelBitBtn")->text(), QStringLiteral("&Annulla"));
    }

    void stampaShowsThePreviewEveryTime_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reportName");
        const QString folder = QStringLiteral("reports");
        QTest::newRow("folder") << folder << folder + "/client_list.rpt";
        // The folder is joined to the file with "/" and not normalised, so a folder ending in a
        // separator gives a double slash in the name passed to the preview.
        QTest::newRow("folder ending with a separator") << folder + "/" << folder + "//client_list.rpt";
    }
    void stampaShowsThePreviewEveryTime()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reportName);
        fixture->writeFile(QStringLiteral("reports/") + reportFile, rowsTemplate.toUtf8());
        Table table = sampleTable();
        TCrystalReportDialog dialog(fixture->path(folder), nullptr, &table, reportFile);
        dialog.show();
        click(&dialog, "SaveAndCloseBitBtn");
        // Pressing twice must give two previews. Printing doesn't close the window, and each press
        // reads and renders the template again.
        click(&dialog, "SaveAndCloseBitBtn");
        QCOMPARE(shown.size(), 2);
        for (const ShownReport& report : std::as_const(shown)) {
            QCOMPARE(report.reportName, fixture->path(reportName));
            QCOMPARE(report.dataSet, &table);
            QCOMPARE(report.owner, &dialog);
            QCOMPARE(report.text, QStringLiteral("B2;A1;C3;"));
        }
        QVERIFY(dialog.isVisible());
        // The fixture collects message boxes instead of showing them. None must appear on success.
        QCOMPARE(fixture->boxes.boxes.size(), 0);
    }

    void failuresAreShownAndTheWindowStays_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // %1 stands for the test's folder.
        const QString file = QStringLiteral("%1/reports/client_list.rpt");
        // The folder does exist here but holds no file, unlike the next row where the folder
        // itself is missing.
        QTest::newRow("missing template") << "reports" << QByteArray() << "Modello di stampa non trovato: " + file;
        QTest::newRow("folder that does not exist")
            << "nowhere" << QByteArray() << QStringLiteral("Modello di stampa non trovato: %1/nowhere/client_list.rpt");
        QTest::newRow("template is a folder") << "reports" << QByteArray("<folder>")
                                              << "Impossibile leggere il modello di stampa: " + file;
        // The reported offset is that of the unclosed tag in the template: "{{#rows}}" starts
        // after the three characters of "<p>", at 3.
        QTest::newRow("unclosed section") << "reports" << QByteArray("<p>{{#rows}}{{a_item_id}}</p>")
                                          << "Modello di stampa non valido: " + file + "\nUnclosed section \"rows\" at 3";
        // "{{a_item_id}}" is 13 characters long, so the closing tag starts at 13.
        QTest::newRow("unopened section") << "reports" << QByteArray("{{a_item_id}}{{/rows}}")
                                          << "Modello di stampa non valido: " + file + "\nUnopened section \"rows\" at 13";
        QTest::newRow("formatting section used as a value")
            << "reports" << QByteArray("{{money}}")
            << "Modello di stampa non valido: " + file +
                   "\nLambda with render argument is not allowed for regular variables";
    }
    void failuresAreShownAndTheWindowStays()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        // "<folder>" marks the case where a directory takes the template's name. Empty content
        // means that no file is written at all.
        if (content == "<folder>")
            QDir().mkpath(fixture->path(QStringLiteral("reports/") + reportFile));
        else if (!content.isEmpty())
            fixture->writeFile(QStringLiteral("reports/") + reportFile, content);
        Table table = sampleTable();
        TCrystalReportDialog dialog(fixture->path(folder), nullptr, &table, reportFile);
        dialog.show();
        click(&dialog, "SaveAndCloseBitBtn");
        QCOMPARE(shown.size(), 0);
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest& box = fixture->boxes.boxes.first();
        // Every expected text holds %1 for the test folder, filled here with the fixture's path.
        QCOMPARE(box.text, text.arg(fixture->path()));
        QCOMPARE(box.caption, QStringLiteral("Errore in fase di stampa."));
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, QList<int>({MsgOk}));
        QVERIFY(dialog.isVisible());
    }

    void withoutDataNothingIsPrinted_data()
    {
        QTest::addColumn<bool>("hasDataSet");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::newRow("no data set") << false << true << QList<QVariantList>{};
        QTest::newRow("closed data set") << true << false << QList<QVariantList>{{"A1"}};
        QTest::newRow("no rows") << true << true << QList<QVariantList>{};
    }
    void withoutDataNothingIsPrinted()
    {
        QFETCH(bool, hasDataSet);
        QFETCH(bool, active);
        QFETCH(QList<QVariantList>, rows);
        Table table({"A_ITEM_ID"}, rows, active);
        // No template either: without data the template is not even looked at.
        TCrystalReportDialog dialog(reportFolder, nullptr, hasDataSet ? &table : nullptr, reportFile);
        dialog.show();
        click(&dialog, "SaveAndCloseBitBtn");
        QCOMPARE(shown.size(), 0);
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        const MessageBoxRequest& box = fixture->boxes.boxes.first();
        QCOMPARE(box.text, QStringLiteral("Non ci sono dati da stampare."));
        QCOMPARE(box.caption, QStringLiteral("Stampa reportistica"));
        QCOMPARE(box.icon, MsgIcon::Warning);
        QCOMPARE(box.buttons, QList<int>({MsgOk}));
        QVERIFY(dialog.isVisible());
    }

    void showReportReturnsTheWindowsResult_data()
    {
        QTest::addColumn<DialogAction>("action");
        QTest::addColumn<int>("previews");
        QTest::newRow("Annulla") << DialogAction([](QWidget* dialog) { click(dialog, "CancelBitBtn"); }) << 0;
        QTest::newRow("close button") << DialogAction([](QWidget* dialog) { dialog->close(); }) << 0;
        // A key click goes to the dialog itself, so Escape reaches it without the window having
        // focus.
        QTest::newRow("Escape") << DialogAction([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
                                << 0;
        QTest::newRow("Stampa, then Annulla") << DialogAction([](QWidget* dialog) {
            click(dialog, "SaveAndCloseBitBtn");
            click(dialog, "CancelBitBtn");
        }) << 1;
    }
    void showReportReturnsTheWindowsResult()
    {
        QFETCH(DialogAction, action);
        QFETCH(int, previews);
        fixture->writeFile(QStringLiteral("reports/") + reportFile, rowsTemplate.toUtf8());
        Table table = sampleTable();
        // Runs once the report window shows modally. Whatever the action leaves open is ended with
        // done(-1), so showReport can't block the test.
        whenModalShown([action](QWidget* dialog) {
            QVERIFY(qobject_cast<TCrystalReportDialog*>(dialog));
            action(dialog);
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->done(-1);
        });
        // Every way of closing, including Annulla after a print, is expected to give 2, and the
        // row's number of previews.
        QCOMPARE(showReport(reportFolder, reportFile, &table, nullptr), 2);
        QCOMPARE(shown.size(), previews);
    }

    void printOrderGivesTheOrderWithItsLines_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("orderTotal");
        QTest::addColumn<double>("discountPercent");
        QTest::newRow("three lines by item and variant")
            << "25AGENT70001" << QStringList({"AV0815/", "SM1200/ROSSO", "VT2040/050"}) << 1341.97 << 2.0;
        // An order without lines still gives one row. Its line fields are NULL and print as "/",
        // while its missing totals come back as 0.0.
        QTest::newRow("no lines, no totals") << "25AGENT70002" << QStringList({"/"}) << 0.0 << 0.0;
    }
    void printOrderGivesTheOrderWithItsLines()
    {
        QFETCH(QString, orderId);
        QFETCH(QStringList, lines);
        QFETCH(double, orderTotal);
        QFETCH(double, discountPercent);
        // Only the rows template is written, because the test looks at the data set and not at the
        // layout.
        fixture->writeFile(QStringLiteral("reports/order_detail.rpt"), rowsTemplate.toUtf8());
        connectOrderFixture(reportFolder);
        printOrderPressingStampa(orderId);

        QCOMPARE(shown.size(), 1);
        const ShownReport& report = shown.first();
        QCOMPARE(report.reportName, reportFolder + QStringLiteral("/order_detail.rpt"));
        QCOMPARE(report.ownerName, QStringLiteral("CrystalReportDialog"));
        QCOMPARE(report.fieldNames, orderColumns);
        QStringList itemsAndVariants;
        for (int row = 0; row < report.rows.size(); ++row) {
            itemsAndVariants.append(field(report, row, "a_item_id").toString() + u'/' +
                                    field(report, row, "a_variant_id").toString());
            QCOMPARE(field(report, row, "a_order_id").toString(), orderId);
            QCOMPARE(field(report, row, "a_customer_id").toString(), QStringLiteral("C1"));
            QCOMPARE(field(report, row, "a_agent_id").toString(), QStringLiteral("007"));
            QCOMPARE(field(report, row, "a_payment_term_id").toString(), QStringLiteral("R030"));
            QCOMPARE(field(report, row, "a_payment_method_id").toString(), QStringLiteral("BB"));
            // The total must reach the report as a double, even when the order holds none, so that
            // money can format it.
            QCOMPARE(field(report, row, "a_ordertotal").typeId(), QMetaType::Double);
            QCOMPARE(field(report, row, "a_ordertotal").toDouble(), orderTotal);
            QCOMPARE(field(report, row, "A_INVOICE_DISCOUNT_PERC").toDouble(), discountPercent);
        }
        QCOMPARE(itemsAndVariants, lines);
        // In sorted order, row 0 is AV0815 with quantity 2, and row 2 is VT2040 with price 18.9.
        if (lines.size() > 1) {
            QCOMPARE(field(report, 0, "a_quantity").typeId(), QMetaType::Double);
            QCOMPARE(field(report, 0, "a_quantity").toDouble(), 2.0);
            QCOMPARE(field(report, 2, "a_price").toDouble(), 18.9);
        } else {
            QVERIFY(field(report, 0, "a_item_id").isNull());
            QVERIFY(field(report, 0, "a_quantity").isNull());
        }
    }

    void printOrderReportsAFailingQuery()
    {
        connectOrderFixture(reportFolder);
        // With the connection closed, printOrder's query fails before any window opens.
        connection->close();
        // This is only a safety net, in case the report window shows after all: it is ended after
        // 500 ms instead of blocking the test. The QPointer turns null if the timer has already
        // been destroyed, and deleting null does nothing.
        QPointer<QTimer> watcher = whenModalShown([](QWidget* dialog) { static_cast<QDialog*>(dialog)->done(-1); }, 500);
        QCOMPARE(printOrder(QStringLiteral("25AGENT70001"), *connection, nullptr, form.get()), 0);
        // Deleted right away so it can't fire in a later test.
        delete watcher;
        QCOMPARE(shown.size(), 0);
        QCOMPARE(fixture->boxes.boxes.size(), 1);
        QCOMPARE(fixture->boxes.boxes.first().caption, QStringLiteral("Errore in fase di stampa."));
        QCOMPARE(fixture->boxes.boxes.first().icon, MsgIcon::Error);
        QVERIFY(!fixture->boxes.boxes.first().text.isEmpty());
    }

    void repositoryOrderTemplatePrintsTheOrder()
    {
        connectOrderFixture(qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/reports"));
        printOrderPressingStampa(QStringLiteral("25AGENT70001"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(fixture->boxes.boxes.size(), 0);
        const QString text = shown.first().text;
        // The values are formatted as the repository template prints them: dates as dd.MM.yyyy,
        // and money with two decimals and comma groups (495.50, 1,369.36).
        for (const char* expected : {"25AGENT70001", "14.03.2025", "C1", "R030", "BB", "Via Roma 1",
                                     "Consegna al mattino", "AV0815", "Articolo SM1200", "Variante ROSSO", "495.50",
                                     "891.90", "1,369.36", "27.39", "1,341.97"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The item sort must also hold in the printed text.
        QVERIFY(text.indexOf(QStringLiteral("AV0815")) < text.indexOf(QStringLiteral("SM1200")));
    }

    void repositoryCustomerTemplatePrintsTheList()
    {
        connectOrderFixture(reportFolder);
        // A second unblocked customer of agent 007. Its name holds angle brackets, so the plain
        // text must show them as typed after the template has escaped them.
        TestFixture::execute(database, {QStringLiteral(
            "insert into t_customer (a_customer_id, a_name, a_name2, a_address, a_postal_code, a_city, a_phone, "
            "a_agent_id, a_blocked, a_vat_no, a_payment_term_id) values ('C2', 'Colorificio <Esposito>', "
            "'Punto vendita', 'Corso Umberto 210', '80138', 'Napoli', '081 5523311', '007', '0', 'IT0123', 'R060')")});
        Query customers(connection.get());
        customers.setSql(customerListSql);
        customers.setParam(QStringLiteral("agentid"), QStringLiteral("007"));
        // The query is opened before being handed to the engine, whose rows come from the open
        // data set.
        customers.open();
        ReportEngine engine;
        engine.setReportName(qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/reports/client_list.rpt"));
        engine.setDataSet(&customers);
        const QString text = engine.renderDocument()->toPlainText();
        // The list ends with the count of customers shown, 2 for C1 and C2.
        for (const char* expected : {"Elenco clienti", "C1", "Ferramenta Bianchi", "C2", "Colorificio <Esposito>",
                                     "Punto vendita", "Corso Umberto 210", "80138 Napoli", "081 5523311", "IT0123",
                                     "R060", "Clienti in elenco: 2"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    void previewOffersSaveAsPdf()
    {
        QTextDocument document;
        document.setHtml(QStringLiteral("<p>Elenco</p>"));
        QPrinter printer;
        const auto preview = createPrintPreview(document, printer, QStringLiteral("Elenco"), nullptr);
        // The action is looked up by object name, then must also sit on the preview's toolbar for
        // the user to reach it.
        auto* savePdf = preview->findChild<QAction*>(QStringLiteral("SavePdfAction"));
        QVERIFY(savePdf);
        QVERIFY(preview->findChild<QToolBar*>()->actions().contains(savePdf));
        QCOMPARE(preview->windowTitle(), QStringLiteral("Elenco"));
    }

    void savesPdfFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("saved");
        QTest::newRow("writable folder") << "report.pdf" << true;
        QTest::newRow("missing folder") << "nowhere/report.pdf" << false;
    }
    void savesPdfFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, saved);
        QTextDocument document;
        document.setHtml(QStringLiteral("<p>Elenco</p>"));
        QCOMPARE(saveReportAsPdf(document, fixture->path(file)), saved);
        QFile pdf(fixture->path(file));
        // A written PDF starts with the four bytes "%PDF". The saved-or-not answer must agree with
        // whether such a file exists.
        QCOMPARE(pdf.open(QIODevice::ReadOnly) && pdf.read(4) == "%PDF", saved);
    }

private:
    // The main window reads its report folder from the settings; the orders come from their own database.
    void connectOrderFixture(const QString& folder)
    {
        // The order database is made first. The report folder is stored in the settings before the
        // main form is built and readRegistry is called, so the form picks up this folder.
        database = fixture->createDatabase(QStringLiteral("orders.db"), orderFixture);
        storeSetting(programSettingsKey, QStringLiteral("ReportDirectory"), folder);
        form = std::make_unique<TMainForm>();
        form->readRegistry();
        connection = std::make_unique<Connection>();
        openSqlite(*connection, database);
    }

    void printOrderPressingStampa(const QString& orderId)
    {
        // Queued before printOrder, because printOrder shows the report window modally and would
        // otherwise wait for a user. The queued action prints once, then closes the window with
        // Annulla.
        whenModalShown([](QWidget* dialog) {
            click(dialog, "SaveAndCloseBitBtn");
            click(dialog, "CancelBitBtn");
        });
        QCOMPARE(printOrder(orderId, *connection, nullptr, form.get()), 0);
    }

    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<Connection> connection;
    QString reportFolder;
    QString database;
    // Filled by the preview hook set in init, in call order, and emptied for every test.
    QList<ShownReport> shown;
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
