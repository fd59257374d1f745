#pragma once
// The report engine: a report template is an HTML file with mustache tags, filled from the rows of a
// data set, laid out by QTextDocument and shown in a print preview, from whose tool bar the user prints
// or saves the report as PDF.
//
// What a template sees:
//   {{#rows}}...{{/rows}}   once per row, in the data set's order; inside, every column by its name as
//                           the data set spells it and lower-cased ({{a_name}}, {{A_NAME}})
//   {{#first}}...{{/first}} the first row's columns, for header fields; skipped when there are no rows
//   {{rowcount}}            the number of rows
//   {{printdate}}           today's date, dd.mm.yyyy
//   {{#money}}...{{/money}} the number inside with two decimals and thousands separators
//   {{#price}}...{{/price}} the number inside with three decimals, as the lists show prices
//   {{#date}}...{{/date}}   the date inside ("yyyy-mm-dd..." as the database gives it) as dd.mm.yyyy
// A report prints on A4 upright; a template whose style holds "@page { size: A4 landscape; }" (any
// size rule naming landscape) prints across the page.
// Numbers come with up to 15 significant digits, dates and times as "yyyy-mm-dd hh:mm:ss", NULL as
// an empty text; values are HTML-escaped unless written with three braces. An empty value counts as
// false in a section: {{#a_fax}}Fax {{a_fax}}{{/a_fax}} leaves out the label when there is no fax.

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QPrintPreviewDialog;
class QPrinter;
class QTextDocument;
class QWidget;
class TabularData;

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The template text filled with the data; throws ReportError with the template engine's reason when
// the template is not valid.
QString renderReportTemplate(const QString& templateText, const TabularData& data);

// The filled template as a document on the report's default font.
std::unique_ptr<QTextDocument> layOutReport(const QString& html);

// The text of a template file; throws ReportError when it is missing or cannot be read.
QString readReportTemplate(const QString& fileName);

// The page every report starts on: A4 portrait; the text keeps 2 cm from the edges.
QPageLayout defaultReportPageLayout();
// The page of a filled template: the default, turned to landscape when its style asks for it.
QPageLayout reportPageLayout(const QString& html);

// Writes the document as a PDF file; false when the file cannot be written.
bool saveReportAsPdf(QTextDocument& document, const QString& fileName,
                     const QPageLayout& layout = defaultReportPageLayout());

// What a preview is given: the report as laid out, with where it came from.
struct ReportPreviewRequest {
    QString reportName;
    const TabularData* dataSet = nullptr;
    QTextDocument* document = nullptr;
    QWidget* owner = nullptr;
    QPageLayout pageLayout = defaultReportPageLayout();
};

// How a report is shown; the default opens the print preview modally.
using ReportPreview = std::function<void(const ReportPreviewRequest&)>;
// Replaces the preview (tests); an empty function restores the print preview.
void setReportPreview(ReportPreview preview);

// The print preview of a document on the given printer, with "save as PDF" on its tool bar
// (action "SavePdfAction").
std::unique_ptr<QPrintPreviewDialog> createPrintPreview(QTextDocument& document, QPrinter& printer,
                                                        const QString& title, QWidget* owner);

// One report: a template file and the data set that feeds it. It does not own the data set.
class ReportEngine {
public:
    void setReportName(const QString& fileName) { reportName_ = fileName; }
    QString reportName() const { return reportName_; }
    void setDataSet(const TabularData* dataSet) { dataSet_ = dataSet; }
    const TabularData* dataSet() const { return dataSet_; }

    // The template filled with the data set (no data set counts as no rows); throws ReportError.
    QString renderHtml() const;
    // The filled template laid out for printing; throws ReportError.
    std::unique_ptr<QTextDocument> renderDocument() const;
    // Renders the report and shows it in the preview, with the wait cursor while it is laid out;
    // throws ReportError.
    void show(QWidget* owner) const;

private:
    QString reportName_;
    const TabularData* dataSet_ = nullptr;
};
