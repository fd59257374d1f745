/*
 * Holds the rows of a result in compact form. The add methods encode each cell of the current row
 * into pending_ as a one-byte tag with its payload, and endRow copies the finished row into a
 * block and keeps a pointer to its start in rows_. Reading finds where each cell of a row starts
 * by walking the row once, and keeps those starts for the last row read. So reading many columns
 * of one row costs a single walk. reset sets the column count that this walk relies on.
 */
#include "RowStore.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Rows are placed in blocks that grow from the first size to the largest as the result grows, so that
// a result of a few rows stays small (a longer row gets a block of its own).
constexpr std::size_t firstBlockSize = 4 * 1024;
constexpr std::size_t largestBlockSize = 256 * 1024;

// The tag of a cell and what follows it.
enum Tag : char {
    NullText,     // the NULL of a text column, as the SQLite driver hands out every NULL
    NullOfType,   // a NULL of another type: the type's id follows
    Integer,      // 8 bytes
    SmallInteger, // an int, 4 bytes
    Double,       // 8 bytes
    Text,         // length, UTF-8 bytes
    Bytes,        // length, bytes
    Streamed,     // length, the value as QDataStream writes it
};

// Cells lie at any byte offset inside a row, so the value is copied out with memcpy rather than
// read through a cast pointer, which would need alignment.
template <typename T>
T readRaw(const char*& cursor)
{
    T value;
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return value;
}

// Reads what addLength writes: seven bits per byte, low bits first, with the high bit set while
// more bytes follow. For example, the bytes 0xAC 0x02 give 0x2C | 2 << 7 = 300.
std::size_t readLength(const char*& cursor)
{
    std::size_t size = 0;
    int shift = 0;
    unsigned char byte = 0;
    do {
        byte = static_cast<unsigned char>(*cursor++);
        size |= static_cast<std::size_t>(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    return size;
}

// Moves the cursor past the cell it points at.
void skipCell(const char*& cursor)
{
    // NullOfType and SmallInteger both carry four bytes (a type id or an int). Text, Bytes and
    // Streamed fall to the default and skip a length followed by that many bytes.
    switch (*cursor++) {
    case NullText:
        break;
    case NullOfType:
    case SmallInteger:
        cursor += 4;
        break;
    case Integer:
    case Double:
        cursor += 8;
        break;
    default:
        cursor += readLength(cursor);
        break;
    }
}

QVariant readCell(const char* cursor)
{
    switch (*cursor++) {
    case NullText:
        // A NULL text cell comes back as a null QVariant of type QString, so the column's type
        // survives the NULL.
        return QVariant(QMetaType::fromType<QString>());
    case NullOfType:
        return QVariant(QMetaType(readRaw<int>(cursor)));
    case SmallInteger:
        return readRaw<int>(cursor);
    case Integer:
        return readRaw<qint64>(cursor);
    case Double:
        return readRaw<double>(cursor);
    case Text: {
        const std::size_t size = readLength(cursor);
        return QString::fromUtf8(cursor, static_cast<qsizetype>(size));
    }
    case Bytes: {
        const std::size_t size = readLength(cursor);
        return QByteArray(cursor, static_cast<qsizetype>(size));
    }
    // Streamed cells are read by QDataStream straight from the row's bytes through fromRawData,
    // without copying them first.
    default: {
        const std::size_t size = readLength(cursor);
        QDataStream stream(QByteArray::fromRawData(cursor, static_cast<qsizetype>(size)));
        QVariant value;
        stream >> value;
        return value;
    }
    }
}

} // namespace

void RowStore::reset(int columns)
{
    clear();
    columns_ = columns;
}

void RowStore::clear()
{
    rows_.clear();
    indexedRow_ = -1;
    pending_.clear();
    // Keeps at most the first block, so a store that is filled again with a small result does not
    // allocate again. blockUsed_ at zero lets new rows overwrite that block.
    blocks_.resize(std::min<std::size_t>(blocks_.size(), 1));
    blockSizes_.resize(blocks_.size());
    blockUsed_ = 0;
}

void RowStore::addTag(char tag)
{
    pending_.push_back(tag);
}

void RowStore::addLength(std::size_t size)
{
    // For example, 300 is written as 0xAC (the low seven bits, 44, with the high bit set), then
    // 0x02.
    while (size >= 0x80) {
        pending_.push_back(static_cast<char>((size & 0x7f) | 0x80));
        size >>= 7;
    }
    pending_.push_back(static_cast<char>(size));
}

void RowStore::addNull(int metaTypeId)
{
    // NULLs of a text column take a single byte; other NULLs also keep their type id.
    if (metaTypeId == QMetaType::QString) {
        addTag(NullText);
        return;
    }
    addTag(NullOfType);
    pending_.append(reinterpret_cast<const char*>(&metaTypeId), sizeof metaTypeId);
}

void RowStore::addInteger(qint64 value)
{
    addTag(Integer);
    pending_.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void RowStore::addDouble(double value)
{
    addTag(Double);
    pending_.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void RowStore::addText(const char* utf8, std::size_t size)
{
    addTag(Text);
    addLength(size);
    pending_.append(utf8, size);
}

void RowStore::addBytes(const char* data, std::size_t size)
{
    addTag(Bytes);
    addLength(size);
    pending_.append(data, size);
}

void RowStore::addVariant(const QVariant& value)
{
    // A null value is checked before its type, so a null of any type becomes a NULL cell of that
    // type rather than a value.
    if (value.isNull()) {
        addNull(value.typeId());
        return;
    }
    switch (value.typeId()) {
    // An int is kept in four bytes and read back as an int, so its type is not widened to qint64.
    case QMetaType::Int: {
        const int number = value.toInt();
        addTag(SmallInteger);
        pending_.append(reinterpret_cast<const char*>(&number), sizeof number);
        return;
    }
    case QMetaType::LongLong:
        addInteger(value.toLongLong());
        return;
    case QMetaType::Double:
        addDouble(value.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        addText(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        addBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return;
    }
    // Any other type goes through QDataStream and is read back by readCell's default case.
    default: {
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream << value;
        addTag(Streamed);
        addLength(static_cast<std::size_t>(streamed.size()));
        pending_.append(streamed.constData(), static_cast<std::size_t>(streamed.size()));
        return;
    }
    }
}

void RowStore::endRow()
{
    // The whole row is copied as one piece, so its cells lie together in memory. Blocks are
    // separate heap arrays that are never moved, so the pointer in rows_ stays valid as more
    // blocks are added.
    const std::size_t size = pending_.size();
    char* row = reserveInBlock(size);
    std::memcpy(row, pending_.data(), size);
    rows_.push_back(row);
    pending_.clear();
}

char* RowStore::reserveInBlock(std::size_t size)
{
    // Block sizes run 4096, 8192, 16384 and so on, up to 262144. A row of 300000 bytes gets a
    // block of exactly that size. Space left at the end of a full block stays unused.
    if (blocks_.empty() || blockUsed_ + size > blockSizes_.back()) {
        const std::size_t grown = blocks_.empty() ? firstBlockSize : std::min(largestBlockSize, 2 * blockSizes_.back());
        const std::size_t newSize = std::max(grown, size);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(newSize));
        blockSizes_.push_back(newSize);
        blockUsed_ = 0;
    }
    char* place = blocks_.back().get() + blockUsed_;
    blockUsed_ += size;
    return place;
}

const char* RowStore::cellStart(int row, int column) const
{
    // The starts are rebuilt only when a different row is asked for. clear sets indexedRow_ to -1,
    // so starts into cleared rows are never reused.
    if (row != indexedRow_) {
        cellStarts_.resize(static_cast<std::size_t>(columns_));
        const char* cursor = rows_[static_cast<std::size_t>(row)];
        for (const char*& start : cellStarts_) {
            start = cursor;
            skipCell(cursor);
        }
        indexedRow_ = row;
    }
    return cellStarts_[static_cast<std::size_t>(column)];
}

QVariant RowStore::value(int row, int column) const
{
    return readCell(cellStart(row, column));
}

// Gives text without building a QVariant. It returns false, leaving text as it was, for any cell
// that is neither text nor a NULL text.
bool RowStore::textAt(int row, int column, QString& text) const
{
    const char* cursor = cellStart(row, column);
    switch (*cursor++) {
    case NullText:
        text = QString();
        return true;
    case Text: {
        const std::size_t size = readLength(cursor);
        text = QString::fromUtf8(cursor, static_cast<qsizetype>(size));
        return true;
    }
    default:
        return false;
    }
}

std::size_t RowStore::bytesHeld() const
{
    // Counts the capacity of the row pointers and the full size of every block, whether used or
    // not.
    std::size_t bytes = rows_.capacity() * sizeof(const char*);
    for (std::size_t size : blockSizes_)
        bytes += size;
    return bytes;
}
