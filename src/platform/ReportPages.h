#pragma once
// The pages of a printed report. The document is laid out once, in one long column as wide as the
// printer's page less its margins, and cut into pages only between lines of text and between table
// rows, so that a row never starts on one page and ends on the next unless it is taller than a page,
// when it is cut between its lines; a table that goes on over a page repeats its header rows (<thead>)
// at the top of the new page. A page draws only the lines that lie on it, so that a PDF holds each line
// once. Each page carries its number at the bottom right. Laying the document out once, without the
// print engine's copy and second layout, also keeps long reports quick.

#include <QRectF>
#include <QTextBlock>

#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

class ReportPages {
public:
    // What of the laid-out document one page shows, in document coordinates.
    struct Page {
        qreal top = 0;
        qreal bottom = 0;
        // The header rows repeated above it; empty when the page does not go on with a table.
        qreal headerTop = 0;
        qreal headerBottom = 0;
        // The blocks of text that the page's top cuts: they go on from the page before.
        std::vector<QTextBlock> continuedBlocks;
    };

    // Lays the document out for the device's pages (the document keeps that layout and the device as
    // its paint device until the pages are gone) and cuts it into pages.
    ReportPages(QTextDocument& document, QPagedPaintDevice& device);
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    const std::vector<Page>& pages() const { return pages_; }
    // Paints page index (0 for the first) with the painter, which paints on the device.
    void paint(QPainter& painter, int index) const;

private:
    void cutIntoPages();
    void paintSlice(QPainter& painter, qreal top, qreal bottom, qreal y,
                    const std::vector<QTextBlock>& continuedBlocks = {}) const;
    void paintLinesWithin(QPainter& painter, const QTextBlock& block, qreal top, qreal bottom) const;

    QTextDocument& document_;
    QPagedPaintDevice& device_;
    // The text keeps these from the edges of the printable area.
    qreal marginX_ = 0;
    qreal marginY_ = 0;
    QRectF body_;
    std::vector<Page> pages_;
};

// Prints the document on the printer, page by page as ReportPages cuts it.
void printReport(QTextDocument& document, QPrinter& printer);
