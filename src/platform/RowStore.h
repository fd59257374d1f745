#pragma once
// The rows of a query result, held compactly: a row is one run of bytes in large shared blocks, each
// cell a type tag followed by its value, texts as UTF-8. A list of a hundred thousand rows thus costs
// about the size of its data instead of a QVariant and a heap block per cell. Cells become QVariants
// again when they are read.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class RowStore {
public:
    // Removes every row and sets the number of cells of the rows to come.
    void reset(int columns);
    // Removes every row; the first block stays for the rows to come.
    void clear();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return columns_; }

    // A row is built cell by cell in column order and ends with endRow.
    void addNull(int metaTypeId);
    void addInteger(qint64 value);
    void addDouble(double value);
    void addText(const char* utf8, std::size_t size);
    void addBytes(const char* data, std::size_t size);
    // Any value, kept with its type.
    void addVariant(const QVariant& value);
    void endRow();

    QVariant value(int row, int column) const;
    // The text of a text cell, a null text for the NULL of a text column, without a QVariant; false,
    // leaving text alone, for any other cell.
    bool textAt(int row, int column, QString& text) const;

    // Bytes held by the rows: the blocks and the index of the rows.
    std::size_t bytesHeld() const;

private:
    const char* cellStart(int row, int column) const;
    void addTag(char tag);
    void addLength(std::size_t size);
    char* reserveInBlock(std::size_t size);

    int columns_ = 0;
    // The row being built, copied into a block by endRow.
    std::string pending_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::size_t> blockSizes_;
    std::size_t blockUsed_ = 0;
    std::vector<const char*> rows_;
    // Where the cells of the row read last begin, so that reading the cells of one row in any order
    // walks the row once.
    mutable int indexedRow_ = -1;
    mutable std::vector<const char*> cellStarts_;
};
