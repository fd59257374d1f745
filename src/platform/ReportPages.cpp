#include "ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <limits>

namespace {

// The print engine's margins: 2 mm of the printer, 2 cm of the text from the edge of the paper.
constexpr qreal printerMarginMm = 2.0;
constexpr qreal textMarginCm = 2.0;

// A stretch of the laid-out document that is not cut: a line of text, a table row (with the rows
// that cells span together with it). The rows of a table's body know the table's header rows.
struct Unit {
    qreal top = 0;
    qreal bottom = 0;
    qreal headerTop = 0;
    qreal headerBottom = 0;
};

class UnitCollector {
public:
    explicit UnitCollector(QAbstractTextDocumentLayout& layout)
        : layout_(layout)
    {
    }

    void addFrame(QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
                addTable(table);
            else if (QTextFrame* child = it.currentFrame())
                addFrame(child);
            else
                addLines(it.currentBlock());
        }
    }

    std::vector<Unit> units() { return std::move(units_); }

private:
    struct Extent {
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        void add(const QRectF& rect)
        {
            top = std::min(top, rect.top());
            bottom = std::max(bottom, rect.bottom());
        }
    };

    void addLines(const QTextBlock& block)
    {
        const QRectF blockRect = layout_.blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QRectF line = lines->lineAt(i).rect().translated(blockRect.topLeft());
            units_.push_back({line.top(), line.bottom()});
        }
    }

    // Where the text of a cell lies.
    Extent cellExtent(const QTextTableCell& cell) const
    {
        Extent extent;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame())
                extent.add(layout_.frameBoundingRect(frame));
            else
                extent.add(layout_.blockBoundingRect(it.currentBlock()));
        }
        return extent;
    }

    // The last of the rows that cells starting from first to it span.
    int lastRowTogetherWith(QTextTable* table, int first) const
    {
        int last = first;
        for (int row = first; row <= last; ++row)
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                last = std::max(last, cell.row() + cell.rowSpan() - 1);
            }
        return last;
    }

    // Cuts between rows lie half way between the text of one row and that of the next, on the
    // border between them; the first and the last on the edges of the table. The header rows stay with
    // the first row of the body, and the rows of the body carry the header rows to repeat.
    void addTable(QTextTable* table)
    {
        const int rowCount = table->rows();
        std::vector<qreal> tops(rowCount, std::numeric_limits<qreal>::max());
        std::vector<qreal> bottoms(rowCount, std::numeric_limits<qreal>::lowest());
        for (int row = 0; row < rowCount; ++row)
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                const Extent text = cellExtent(cell);
                tops[row] = std::min(tops[row], text.top);
                const int last = row + cell.rowSpan() - 1;
                bottoms[last] = std::max(bottoms[last], text.bottom);
            }
        const QRectF frame = layout_.frameBoundingRect(table);
        // What a cell holds may reach out of the table's frame (a table in a cell, with its margins).
        const auto cutBefore = [&](int row) {
            if (row <= 0)
                return std::min(frame.top(), tops.front());
            if (row >= rowCount)
                return std::max(frame.bottom(), bottoms.back());
            return (bottoms[row - 1] + tops[row]) / 2;
        };

        const int headerRows = std::clamp(table->format().headerRowCount(), 0, rowCount - 1);
        const qreal headerTop = cutBefore(0);
        const qreal headerBottom = cutBefore(headerRows);
        for (int first = 0; first < rowCount;) {
            const int last = lastRowTogetherWith(table, first == 0 ? headerRows : first);
            Unit unit{cutBefore(first), cutBefore(last + 1)};
            if (first > 0 && headerRows > 0) {
                unit.headerTop = headerTop;
                unit.headerBottom = headerBottom;
            }
            units_.push_back(unit);
            first = last + 1;
        }
    }

    QAbstractTextDocumentLayout& layout_;
    std::vector<Unit> units_;
};

} // namespace

ReportPages::ReportPages(QTextDocument& document, QPagedPaintDevice& device)
    : document_(document)
    , device_(device)
{
    if (device.pageLayout().margins(QPageLayout::Millimeter).isNull())
        device.setPageMargins(QMarginsF(printerMarginMm, printerMarginMm, printerMarginMm, printerMarginMm),
                              QPageLayout::Millimeter);
    body_ = QRectF(0, 0, device.width(), device.height());
    marginX_ = textMarginCm / 2.54 * device.logicalDpiX();
    marginY_ = textMarginCm / 2.54 * device.logicalDpiY();

    // A null page size keeps the document from being laid out for the screen when its layout is made;
    // it is then laid out once, on the printer, in one long column.
    document.setPageSize(QSizeF(0, 0));
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    document.setTextWidth(body_.width() - 2 * marginX_);
    cutIntoPages();
}

ReportPages::~ReportPages()
{
    document_.documentLayout()->setPaintDevice(nullptr);
}

void ReportPages::cutIntoPages()
{
    QAbstractTextDocumentLayout& layout = *document_.documentLayout();
    UnitCollector collector(layout);
    collector.addFrame(document_.rootFrame());
    const qreal pageHeight = body_.height() - 2 * marginY_;

    Page page;
    // The room a page leaves below its repeated header; a header of more than half a page is not
    // repeated.
    const auto room = [pageHeight](Page& on) {
        if (on.headerBottom - on.headerTop > pageHeight / 2)
            on.headerTop = on.headerBottom = 0;
        return pageHeight - (on.headerBottom - on.headerTop);
    };
    const auto startPageAt = [&](qreal top, const Unit& unit) {
        page.bottom = top;
        pages_.push_back(page);
        page = Page{top, 0, unit.headerTop, unit.headerBottom};
    };
    qreal end = 0;
    for (const Unit& unit : collector.units()) {
        end = std::max(end, unit.bottom);
        if (unit.bottom - page.top <= room(page))
            continue;
        if (unit.top > page.top)
            startPageAt(unit.top, unit);
        // What is taller than a page is cut where the page ends.
        while (unit.bottom - page.top > room(page))
            startPageAt(page.top + room(page), unit);
    }
    page.bottom = std::max({page.top, layout.documentSize().height(), end});
    pages_.push_back(page);
}

void ReportPages::paintSlice(QPainter& painter, qreal top, qreal bottom, qreal y) const
{
    painter.save();
    painter.translate(marginX_, y - top);
    const QRectF slice(-marginX_, top, body_.width(), bottom - top);
    painter.setClipRect(slice);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = slice;
    context.palette.setColor(QPalette::Text, Qt::black);
    document_.documentLayout()->draw(&painter, context);
    painter.restore();
}

void ReportPages::paint(QPainter& painter, int index) const
{
    const Page& page = pages_.at(index);
    qreal y = marginY_;
    if (page.headerBottom > page.headerTop) {
        paintSlice(painter, page.headerTop, page.headerBottom, y);
        y += page.headerBottom - page.headerTop;
    }
    paintSlice(painter, page.top, page.bottom, y);

    // The page number at the bottom right, under the text, as the print engine puts it.
    const QFont font = document_.defaultFont();
    const QFontMetricsF metrics(font, &device_);
    const QString number = QString::number(index + 1);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(body_.width() - marginX_ - metrics.horizontalAdvance(number),
                             body_.height() - marginY_ + metrics.ascent() + 5 * device_.logicalDpiY() / 72.0),
                     number);
    painter.restore();
}

void printReport(QTextDocument& document, QPrinter& printer)
{
    const ReportPages pages(document, printer);
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const int count = static_cast<int>(pages.pages().size());
    int first = 1;
    int last = count;
    if (printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : count);
    }
    std::vector<int> order;
    for (int number = first; number <= last; ++number)
        order.push_back(number - 1);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0)
            printer.newPage();
        pages.paint(painter, order[i]);
    }
}
