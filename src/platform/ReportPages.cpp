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
#include <optional>
#include <utility>

namespace {

// The print engine's margins: 2 mm of the printer, 2 cm of the text from the edge of the paper.
constexpr qreal printerMarginMm = 2.0;
constexpr qreal textMarginCm = 2.0;

// How far the clip given to the document's layout keeps off the edges of a page's stretch, in device
// pixels: more than the layout rounds positions by, less than any line is high.
constexpr qreal clipInset = 0.5;

// A stretch of the laid-out document that is cut only when it is taller than a page: a line of text,
// a table row (with the rows that cells span together with it). The rows of a table's body know the
// table's header rows.
struct Unit {
    qreal top = 0;
    qreal bottom = 0;
    qreal headerTop = 0;
    qreal headerBottom = 0;
    // The document positions of its text, from first to before end.
    int firstPosition = 0;
    int endPosition = 0;
    // The blocks that a page starting with the unit cuts: of a line after the first of its block, the
    // block.
    std::vector<QTextBlock> continuedBlocks;
};

// Where the lines of a block lie in the laid-out document, first to last.
std::vector<QRectF> lineRects(QAbstractTextDocumentLayout& layout, const QTextBlock& block)
{
    const QRectF blockRect = layout.blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    std::vector<QRectF> rects;
    for (int i = 0; i < lines->lineCount(); ++i)
        rects.push_back(lines->lineAt(i).rect().translated(blockRect.topLeft()));
    return rects;
}

// Where a unit taller than a page may be cut: at the top of a line that no other line of the unit
// reaches into.
class UnitLines {
public:
    UnitLines(QAbstractTextDocumentLayout& layout, const Unit& unit)
    {
        std::vector<std::pair<qreal, qreal>> lines;
        for (QTextBlock block = layout.document()->findBlock(unit.firstPosition);
             block.isValid() && block.position() < unit.endPosition; block = block.next()) {
            const std::vector<QRectF> blockLines = lineRects(layout, block);
            for (const QRectF& line : blockLines)
                lines.emplace_back(line.top(), line.bottom());
            if (!blockLines.empty())
                blocks_.push_back({block, blockLines.front().top(), blockLines.back().bottom()});
        }
        std::sort(lines.begin(), lines.end());
        // Not before the first line, which reaches into itself.
        qreal reached = lines.empty() ? 0 : lines.front().second;
        for (const auto& [top, bottom] : lines) {
            if (top >= reached)
                cuts_.push_back(top);
            reached = std::max(reached, bottom);
        }
    }

    // The last cut past top and not past limit.
    std::optional<qreal> lastCut(qreal top, qreal limit) const
    {
        const auto after = std::upper_bound(cuts_.begin(), cuts_.end(), limit);
        if (after == cuts_.begin() || *(after - 1) <= top)
            return std::nullopt;
        return *(after - 1);
    }

    // The blocks that have lines on both sides of y.
    std::vector<QTextBlock> blocksAcross(qreal y) const
    {
        std::vector<QTextBlock> across;
        for (const BlockExtent& extent : blocks_)
            if (extent.top < y && extent.bottom > y)
                across.push_back(extent.block);
        return across;
    }

private:
    struct BlockExtent {
        QTextBlock block;
        qreal top;
        qreal bottom;
    };
    std::vector<qreal> cuts_;
    std::vector<BlockExtent> blocks_;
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
        const std::vector<QRectF> lines = lineRects(layout_, block);
        for (std::size_t i = 0; i < lines.size(); ++i)
            units_.push_back({lines[i].top(), lines[i].bottom(), 0, 0, block.position(), block.position() + 1,
                              i > 0 ? std::vector{block} : std::vector<QTextBlock>()});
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
    // the first row of the body, and the rows carry the header rows to repeat on a page that starts
    // below them.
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
        // The text of a row lies from its first cell to the next row's first cell.
        const auto positionOf = [&](int row) {
            return row < rowCount ? table->cellAt(row, 0).firstPosition() : table->lastPosition() + 1;
        };
        for (int first = 0; first < rowCount;) {
            const int last = lastRowTogetherWith(table, first == 0 ? headerRows : first);
            Unit unit{cutBefore(first), cutBefore(last + 1), 0, 0, positionOf(first), positionOf(last + 1), {}};
            if (headerRows > 0) {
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
    // A page repeats the header rows of the unit it starts in when it starts below them.
    const auto pageFrom = [](qreal top, const Unit& unit, std::vector<QTextBlock> continuedBlocks) {
        if (unit.headerBottom > top)
            return Page{top, 0, 0, 0, std::move(continuedBlocks)};
        return Page{top, 0, unit.headerTop, unit.headerBottom, std::move(continuedBlocks)};
    };
    const auto startPageAt = [&](qreal top, const Unit& unit, std::vector<QTextBlock> continuedBlocks) {
        page.bottom = top;
        pages_.push_back(page);
        page = pageFrom(top, unit, std::move(continuedBlocks));
    };
    qreal end = 0;
    for (const Unit& unit : collector.units()) {
        end = std::max(end, unit.bottom);
        if (unit.bottom - page.top <= room(page))
            continue;
        Page onNewPage = pageFrom(unit.top, unit, {});
        if (unit.top > page.top && unit.bottom - unit.top <= room(onNewPage)) {
            startPageAt(unit.top, unit, unit.continuedBlocks);
            continue;
        }
        // What is taller than a page starts where it is and is cut between its lines; a line taller
        // than a page where the page ends.
        const UnitLines lines(layout, unit);
        while (unit.bottom - page.top > room(page)) {
            const qreal limit = page.top + room(page);
            if (const std::optional<qreal> cut = lines.lastCut(page.top, limit))
                startPageAt(*cut, unit, lines.blocksAcross(*cut));
            else if (unit.top > page.top)
                startPageAt(unit.top, unit, unit.continuedBlocks);
            else
                startPageAt(limit, unit, lines.blocksAcross(limit));
        }
    }
    page.bottom = std::max({page.top, layout.documentSize().height(), end});
    pages_.push_back(page);
}

// The layout draws every line that touches its clip and, of a block that the clip's top cuts, also the
// line above the clip, which the painter's clip hides from the eye but not from a PDF's text. So the
// layout's clip keeps off the edges, and the blocks cut at the top are left to paintLinesWithin.
void ReportPages::paintSlice(QPainter& painter, qreal top, qreal bottom, qreal y,
                             const std::vector<QTextBlock>& continuedBlocks) const
{
    painter.save();
    painter.translate(marginX_, y - top);
    const QRectF slice(-marginX_, top, body_.width(), bottom - top);
    painter.setClipRect(slice);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = slice.adjusted(0, clipInset, 0, -clipInset);
    context.palette.setColor(QPalette::Text, Qt::black);
    for (QTextBlock block : continuedBlocks)
        block.setVisible(false);
    document_.documentLayout()->draw(&painter, context);
    for (QTextBlock block : continuedBlocks) {
        block.setVisible(true);
        paintLinesWithin(painter, block, top, bottom);
    }
    painter.restore();
}

void ReportPages::paintLinesWithin(QPainter& painter, const QTextBlock& block, qreal top, qreal bottom) const
{
    const QRectF blockRect = document_.documentLayout()->blockBoundingRect(block);
    const QBrush background = block.blockFormat().background();
    if (background.style() != Qt::NoBrush)
        painter.fillRect(blockRect, background);
    painter.setPen(Qt::black);
    const QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        const qreal lineTop = blockRect.top() + line.y();
        if (lineTop < bottom - clipInset && lineTop + line.height() > top + clipInset)
            line.draw(&painter, blockRect.topLeft());
    }
}

void ReportPages::paint(QPainter& painter, int index) const
{
    const Page& page = pages_.at(index);
    qreal y = marginY_;
    if (page.headerBottom > page.headerTop) {
        paintSlice(painter, page.headerTop, page.headerBottom, y);
        y += page.headerBottom - page.headerTop;
    }
    paintSlice(painter, page.top, page.bottom, y, page.continuedBlocks);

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
