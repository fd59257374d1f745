/*
 * Turns a data set and a mustache template into a laid-out, previewable report. readReportTemplate
 * loads the template, and reportData builds the rendering context: every row, the first row, the
 * row count, the print date, and lambdas that format money, prices and dates. renderReportTemplate
 * renders that context to HTML, layOutReport makes a QTextDocument of it, and reportPageLayout
 * picks the orientation from the HTML's @page rule. ReportEngine::show runs these steps and hands
 * the document to the current preview function, by default a print preview dialog with an added
 * Save as PDF action; setReportPreview can replace that function. Template faults surface as
 * ReportError.
 */
#include "ReportEngine.h"

#include "BusyCursor.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "MessageBox.h"
#include "ReportPages.h"
#include "Translation.h"

#include <kainjow/mustache.hpp>

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <QScreen>
#include <QToolBar>

#include <cmath>

namespace mustache = kainjow::mustache;

ReportError::ReportError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

std::string utf8(const QString& text)
{
    // toStdString gives UTF-8, which is the form the mustache library works on.
    return text.toStdString();
}

QString cellText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // Dates are given in ISO form so that formatDate can recognize them again.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return variantToText(value);
    }
}

// An empty value is false, so that a section on it leaves out what belongs to it alone.
mustache::data cellData(const QVariant& value)
{
    const QString text = cellText(value);
    return text.isEmpty() ? mustache::data(false) : mustache::data(utf8(text));
}

mustache::data rowData(const TabularData& data, const QStringList& names, int row)
{
    mustache::data values(mustache::data::type::object);
    for (int column = 0; column < names.size(); ++column) {
        const mustache::data value = cellData(data.cell(row, column));
        values.set(utf8(names[column]), value);
        // Each column is set under its own name and under its lowercase name, so "CodArt" can be
        // written {{CodArt}} or {{codart}}.
        values.set(utf8(names[column].toLower()), value);
    }
    return values;
}

// Two decimals, thousands grouped, with the separators in force.
QString moneyText(double value)
{
    // Worked through for -1234567.891 with '.' and ',' as separators: the digits are "1234567.89".
    // Inserting at 4 and then at 1 gives "1.234.567", since each insert counts from the left of
    // text not yet grouped. The result is "-1.234.567,89".
    const QString digits = QString::number(std::abs(value), 'f', 2);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = digits.left(point);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, formatSettings().thousandSeparator);
    const QString text = whole + formatSettings().decimalSeparator + digits.mid(point + 1);
    // A small negative such as -0.001 rounds to "0.00" and gets no minus sign.
    return value < 0 && digits != u"0.00" ? u'-' + text : text;
}

// Three decimals, as the lists show prices.
QString priceText(double value)
{
    return fixedToText(value, 3);
}

// The rendered section as a number in the format; anything that is no number stays as it is.
std::string formatNumber(const std::string& section, const mustache::renderer& render, QString (*format)(double))
{
    // The section's content is rendered first, so {{#money}}{{Total}}{{/money}} formats the value
    // of Total.
    const std::string rendered = render(section);
    QString number = QString::fromStdString(rendered).trimmed();
    number.replace(formatSettings().decimalSeparator, u'.');
    bool isNumber = false;
    const double value = number.toDouble(&isNumber);
    return isNumber ? utf8(format(value)) : rendered;
}

std::string formatMoney(const std::string& section, const mustache::renderer& render)
{
    return formatNumber(section, render, moneyText);
}

std::string formatPrice(const std::string& section, const mustache::renderer& render)
{
    return formatNumber(section, render, priceText);
}

// The rendered section as a short date when it starts with a database date; else as it is.
std::string formatDate(const std::string& section, const mustache::renderer& render)
{
    // Matches the ISO forms cellText produces: the date alone, or the date followed by a space or
    // 'T' and a time.
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T].*)?$"));
    const std::string rendered = render(section);
    const QRegularExpressionMatch match = isoDate.match(QString::fromStdString(rendered).trimmed());
    if (!match.hasMatch())
        return rendered;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A match that is no real date, such as month 13, is left as rendered.
    return date.isValid() ? utf8(date.toString(formatSettings().shortDateFormat)) : rendered;
}

mustache::data reportData(const TabularData& data)
{
    // A data set that is not active gives no rows, even if it reports a count.
    const int rowCount = data.isActive() ? data.recordCount() : 0;
    const QStringList names = data.fieldNames();
    mustache::data rows(mustache::data::type::list);
    for (int row = 0; row < rowCount; ++row)
        rows.push_back(rowData(data, names, row));

    mustache::data report(mustache::data::type::object);
    // With no rows, first is false, so a {{#first}} section is skipped.
    report.set("first", rowCount > 0 ? rowData(data, names, 0) : mustache::data(false));
    report.set("rows", rows);
    report.set("rowcount", std::to_string(rowCount));
    report.set("printdate", utf8(QDate::currentDate().toString(formatSettings().shortDateFormat)));
    // The three lambdas are used as sections: {{#date}}{{Field}}{{/date}}.
    report.set("money", mustache::lambda2(formatMoney));
    report.set("price", mustache::lambda2(formatPrice));
    report.set("date", mustache::lambda2(formatDate));
    return report;
}

} // namespace

std::unique_ptr<QTextDocument> layOutReport(const QString& html)
{
    auto document = std::make_unique<QTextDocument>();
    // The default font applies wherever the HTML sets no font of its own.
    document->setDefaultFont(QFont(QStringLiteral("Sans Serif"), 9));
    document->setHtml(html);
    return document;
}

namespace {

// Stands for a missing data set: no columns, no rows.
class NoData : public TabularData {
public:
    // Used by renderHtml when there is no data set: rows is empty and first is false.
    bool isActive() const override { return false; }
    int recordCount() const override { return 0; }
    QStringList fieldNames() const override { return {}; }
    QVariant cell(int, int) const override { return QVariant(); }
};

QString previewTitle(const ReportPreviewRequest& request)
{
    // The HTML's <title> if it has one, otherwise the file name of the report without its folder.
    const QString title = request.document->metaInformation(QTextDocument::DocumentTitle);
    return title.isEmpty() ? QFileInfo(request.reportName).fileName() : title;
}

void showPrintPreview(const ReportPreviewRequest& request)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(request.pageLayout);
    const auto dialog = createPrintPreview(*request.document, printer, previewTitle(request), request.owner);
    dialog->exec();
}

ReportPreview& currentPreview()
{
    // The default is set once; setReportPreview assigns over this same object.
    static ReportPreview preview = showPrintPreview;
    return preview;
}

QString suggestedPdfName(const QString& title)
{
    QString name = title;
    // Characters not allowed in file names become '_', and an empty title becomes "report"; the
    // file is suggested in the home folder.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    return QDir::home().filePath((name.isEmpty() ? QStringLiteral("report") : name) + QStringLiteral(".pdf"));
}

void saveFromPreview(QWidget* preview, QTextDocument& document, const QPrinter& printer, const QString& title)
{
    QString fileName = QFileDialog::getSaveFileName(preview, _("Salva come PDF"), suggestedPdfName(title),
                                                    QStringLiteral("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // The extension is added when the user typed a name without it.
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (!saveReportAsPdf(document, fileName, printer.pageLayout()))
        messageBox(_("Impossibile salvare il file PDF: ") + fileName, _("Errore in fase di stampa."),
                   MsgIcon::Error, {MsgOk});
}

} // namespace

QString renderReportTemplate(const QString& templateText, const TabularData& data)
{
    // Syntax errors in the template show up here, before anything is rendered.
    mustache::mustache engine(utf8(templateText));
    if (!engine.is_valid())
        throw ReportError(QString::fromStdString(engine.error_message()));
    const std::string html = engine.render(reportData(data));
    // Some faults, such as a formatting section used as a value, only show while rendering.
    if (!engine.is_valid())
        throw ReportError(QString::fromStdString(engine.error_message()));
    return QString::fromStdString(html);
}

QString readReportTemplate(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        throw ReportError(_("Modello di stampa non trovato: ") + fileName);
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw ReportError(_("Impossibile leggere il modello di stampa: ") + fileName);
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ReportError(_("Impossibile leggere il modello di stampa: ") + fileName);
    return QString::fromUtf8(content);
}

QPageLayout defaultReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QPageLayout reportPageLayout(const QString& html)
{
    // Only the orientation follows the @page rule, for example "size: A4 landscape"; the page size
    // stays A4.
    static const QRegularExpression landscapePage(
        QStringLiteral("@page\\s*\\{[^}]*\\bsize\\s*:[^;}]*\\blandscape\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QPageLayout layout = defaultReportPageLayout();
    if (landscapePage.match(html).hasMatch())
        layout.setOrientation(QPageLayout::Landscape);
    return layout;
}

bool saveReportAsPdf(QTextDocument& document, const QString& fileName, const QPageLayout& layout)
{
    // QPrinter does not tell when it cannot write its file, so try the file first.
    QFile probe(fileName);
    // Truncate empties an existing file, so the size check at the end reflects only this print.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    probe.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageLayout(layout);
    {
        const BusyCursor busy;
        printReport(document, printer);
    }
    // An empty file after printing counts as a failure.
    return QFileInfo(fileName).size() > 0;
}

void setReportPreview(ReportPreview preview)
{
    // An empty function restores the default dialog.
    currentPreview() = preview ? std::move(preview) : ReportPreview(showPrintPreview);
}

std::unique_ptr<QPrintPreviewDialog> createPrintPreview(QTextDocument& document, QPrinter& printer,
                                                        const QString& title, QWidget* owner)
{
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, owner);
    dialog->setWindowTitle(title);
    // The slots hold the document and the printer by reference, so the caller must keep both alive
    // as long as the dialog.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(), [&document](QPrinter* target) {
        const BusyCursor busy;
        printReport(document, *target);
    });
    // Big enough to read a page, but never beyond the screen.
    const QRect screen = dialog->screen()->availableGeometry();
    dialog->resize(std::min(1000, screen.width()), std::min(860, screen.height()));
    // When the dialog has no tool bar, no Save as PDF action is added.
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        // First on the tool bar, so that it never disappears into the overflow menu.
        QAction* first = toolBar->actions().value(0);
        auto* savePdf = new QAction(dialog->style()->standardIcon(QStyle::SP_DialogSaveButton), _("Salva come PDF"),
                                    toolBar);
        savePdf->setShortcut(QKeySequence::Save);
        toolBar->insertAction(first, savePdf);
        toolBar->insertSeparator(first);
        savePdf->setObjectName(QStringLiteral("SavePdfAction"));
        QWidget* preview = dialog.get();
        QObject::connect(savePdf, &QAction::triggered, preview, [preview, &document, &printer, title] {
            saveFromPreview(preview, document, printer, title);
        });
    }
    return dialog;
}

QString ReportEngine::renderHtml() const
{
    // Read outside the try, so a missing or unreadable file is not reported as an invalid
    // template.
    const QString templateText = readReportTemplate(reportName_);
    try {
        return dataSet_ ? renderReportTemplate(templateText, *dataSet_) : renderReportTemplate(templateText, NoData());
    } catch (const ReportError& error) {
        // Adds the report name to the faults of the template itself.
        throw ReportError(_("Modello di stampa non valido: ") + reportName_ + u'\n' + error.message());
    }
}

std::unique_ptr<QTextDocument> ReportEngine::renderDocument() const
{
    return layOutReport(renderHtml());
}

void ReportEngine::show(QWidget* owner) const
{
    QString html;
    std::unique_ptr<QTextDocument> document;
    {
        // The busy cursor covers only rendering and layout, not the time the preview is open.
        const BusyCursor busy;
        html = renderHtml();
        document = layOutReport(html);
    }
    // The request carries a raw pointer; the document is destroyed when show returns, so the
    // preview must be done with it before then.
    currentPreview()({reportName_, dataSet_, document.get(), owner, reportPageLayout(html)});
}
