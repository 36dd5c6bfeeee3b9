/*
 * Keeps fetched rows packed in chunks of kChunkRows. A row is a bitmap of NULLs, one fixed slot
 * per column, then the bytes of its strings, which their slots point to. reset() computes this
 * layout and has to come before append(), which copies a row out of the descriptor. The readers
 * find a row by dividing its number by the chunk size, test its NULL bit and convert the slot by
 * the column's type.
 */
#include "ib/RowStore.h"

#include <QDateTime>
#include <cstring>

#include "ib/Error.h"

namespace ib {
namespace {

// Strings and anything of unknown shape sit behind the fixed part of the row;
// their slot holds where (from the row start) and how many bytes.
bool isVariable(short sqlType) {
    switch (sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP:
        case SQL_BOOLEAN:
        case SQL_BLOB:
        case SQL_ARRAY:
            return false;
        default:
            return true;
    }
}

uint32_t fixedSlotSize(const FieldInfo& f) {
    // Four bytes of offset and four of length.
    if (isVariable(f.sqlType)) return 8;
    switch (f.sqlType) {
        case SQL_SHORT:
            return 2;
        case SQL_BOOLEAN:
            return 1;
        case SQL_LONG:
        case SQL_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            return 4;
        // Eight-byte integers, doubles, timestamps, and the ids of blobs and arrays.
        default:
            return 8;
    }
}

// Slots are packed without alignment (with up to eight columns the first starts at byte 1), so
// values are copied out rather than read through a cast pointer.
template <typename T>
T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Catalogue names and CHAR columns of multi-byte character sets are padded to
// their byte length; keep the padding a CHAR(n) has in characters only.
QString charText(const FieldInfo& f, const char* data, uint32_t len) {
    QString text = decodeText(data, len, f.charsetId);
    if (f.kind == FieldKind::Char && (f.charsetId == 3 || f.charsetId == 4) &&
        text.size() > f.size) {
        // A CHAR(5) sent as 20 bytes, "abc" and 17 spaces, comes out as "abc" and two spaces. Only
        // spaces are removed, so a text that is longer in UTF-16 units than its column is in
        // characters loses none of its content.
        qsizetype end = text.size();
        while (end > f.size && text[end - 1] == QLatin1Char(' ')) --end;
        text.truncate(end);
    }
    return text;
}

QDateTime timestampFrom(const char* p) {
    const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
    return QDateTime(dateFromIsc(ts.timestamp_date), timeFromIsc(ts.timestamp_time));
}

}  // namespace

// For a SMALLINT, a VARCHAR and an INTEGER the bitmap takes (3 + 7) / 8 = 1 byte, the slots start
// at 1, 3 and 11, and the fixed part ends at 15. A ninth column would make the bitmap two bytes.
void RowStore::reset(const std::vector<FieldInfo>& fields) {
    clear();
    fields_ = fields;
    slots_.assign(fields_.size(), 0);
    bitmapSize_ = static_cast<uint32_t>((fields_.size() + 7) / 8);
    uint32_t at = bitmapSize_;
    for (size_t i = 0; i < fields_.size(); ++i) {
        slots_[i] = at;
        at += fixedSlotSize(fields_[i]);
    }
    fixedSize_ = at;
}

// Drops the rows but keeps the columns and their layout. clear() alone would keep the vector's
// capacity, hence the shrink.
void RowStore::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    count_ = 0;
}

// The descriptor must have the columns given to reset(), in the same order: they are matched by
// index and copied by the types recorded there.
void RowStore::append(const XSQLDA* da) {
    if (count_ % kChunkRows == 0) {
        // One allocation per chunk: sized from the chunk before, whose rows are
        // the best guess at these; a full chunk gives back what it did not use.
        // The first grows as its rows come: most results of the catalogue have
        // a few rows, and a whole chunk's room for each would go to the system
        // and back every time.
        size_t reserve = static_cast<size_t>(kPrimeirasLinhas) * (fixedSize_ + 32);
        size_t starts = kPrimeirasLinhas;
        if (!chunks_.empty()) {
            starts = kChunkRows;
            Chunk& previous = chunks_.back();
            // A sixteenth more than the last chunk used: 1,600,000 bytes reserve 1,700,000. The
            // chunk before is trimmed only when over an eighth of its capacity is idle, since
            // trimming may copy it.
            reserve = previous.data.size() + previous.data.size() / 16;
            if (previous.data.capacity() - previous.data.size() > previous.data.capacity() / 8)
                previous.data.shrink_to_fit();
        }
        // May move the chunks, so `previous` must not be used from here on.
        chunks_.emplace_back();
        Chunk& c = chunks_.back();
        c.starts.reserve(starts);
        c.data.reserve(reserve);
    }
    Chunk& c = chunks_.back();
    const size_t start = c.data.size();
    // Row starts are kept in 32 bits. The check comes before anything of this row is written, so
    // the rows already held stay as they were.
    if (start > UINT32_MAX - 1 - 70000u) throw Error(QStringLiteral("Linha grande demais."));
    c.starts.push_back(static_cast<uint32_t>(start));
    // The zeros matter: the loop sets bits only for NULLs, and the slot of a NULL is never
    // written.
    c.data.resize(start + fixedSize_, 0);
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        // The low bit of sqltype marks a column that can be NULL; only then does a negative
        // indicator mean that it is.
        const bool null = (v.sqltype & 1) && v.sqlind && *v.sqlind < 0;
        if (null) {
            // Column 10 is bit 2 of byte 1.
            c.data[start + i / 8] = static_cast<char>(c.data[start + i / 8] | (1 << (i % 8)));
            continue;
        }
        const FieldInfo& f = fields_[i];
        if (isVariable(f.sqlType)) {
            const char* src = v.sqldata;
            // CHAR data has no length of its own and fills the declared size; VARCHAR data starts
            // with a two-byte length, which is not stored with the text.
            uint32_t len = static_cast<uint32_t>(v.sqllen);
            if (f.sqlType == SQL_VARYING) {
                len = load<unsigned short>(v.sqldata);
                src = v.sqldata + 2;
            }
            // Counted from the start of the row, so it still holds after the buffer moves. In the
            // three-column layout above, the text "abc" gets offset 15 and length 3.
            const uint32_t offset = static_cast<uint32_t>(c.data.size() - start);
            c.data.insert(c.data.end(), src, src + len);
            // insert may have moved the buffer: write the slot through the index.
            std::memcpy(c.data.data() + start + slots_[i], &offset, 4);
            std::memcpy(c.data.data() + start + slots_[i] + 4, &len, 4);
        } else {
            std::memcpy(c.data.data() + start + slots_[i], v.sqldata, fixedSlotSize(f));
        }
    }
    // Last, so that a row counts only once all its columns are in.
    ++count_;
}

// With chunks of 1000, row 2500 is entry 500 of chunk 2; this works because a new chunk starts
// only when the last is full. The pointer holds until the next append() or clear(), which may move
// or free the data. Only the row is checked, so a valid column is up to the caller.
const char* RowStore::rowData(int row) const {
    if (row < 0 || row >= count_)
        throw Error(QStringLiteral("Linha %1 fora do resultado.").arg(row));
    const Chunk& c = chunks_[static_cast<size_t>(row / kChunkRows)];
    return c.data.data() + c.starts[static_cast<size_t>(row % kChunkRows)];
}

bool RowStore::isNull(int row, int col) const {
    const char* r = rowData(row);
    return (static_cast<unsigned char>(r[col / 8]) >> (col % 8)) & 1;
}

// The stored bytes, unconverted: a number in the machine's own order, a string in its column's
// character set, a blob as its eight-byte id. NULL and an empty string both give an empty array,
// so isNull() has to tell them apart.
QByteArray RowStore::bytes(int row, int col) const {
    if (isNull(row, col)) return {};
    const char* r = rowData(row);
    if (!isVariable(fields_[col].sqlType))
        return QByteArray(r + slots_[col], fixedSlotSize(fields_[col]));
    const uint32_t offset = load<uint32_t>(r + slots_[col]);
    const uint32_t len = load<uint32_t>(r + slots_[col] + 4);
    return QByteArray(r + offset, len);
}

// Only for blob and array columns: in a string column the same eight bytes are an offset and a
// length. NULL is not tested here; Query::blob() checks both first.
ISC_QUAD RowStore::quad(int row, int col) const {
    return load<ISC_QUAD>(slot(row, col));
}

QString RowStore::text(int row, int col) const {
    if (isNull(row, col)) return {};
    const FieldInfo& f = fields_[col];
    const char* p = slot(row, col);
    switch (f.sqlType) {
        case SQL_SHORT:
            return f.scale < 0 ? fixedPointText(load<short>(p), f.scale)
                               : QString::number(load<short>(p));
        case SQL_LONG:
            return f.scale < 0 ? fixedPointText(load<ISC_LONG>(p), f.scale)
                               : QString::number(load<ISC_LONG>(p));
        case SQL_INT64:
            return fixedPointText(load<ISC_INT64>(p), f.scale);
        case SQL_FLOAT:
            return floatText(load<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return doubleText(load<double>(p));
        case SQL_TYPE_DATE:
            return dateFromIsc(load<ISC_DATE>(p)).toString(QStringLiteral("dd/MM/yyyy"));
        case SQL_TYPE_TIME:
            return timeText(load<ISC_TIME>(p));
        case SQL_TIMESTAMP:
            return timestampText(load<ISC_TIMESTAMP>(p));
        case SQL_BOOLEAN:
            return *p ? QStringLiteral("True") : QStringLiteral("False");
        case SQL_BLOB:
            return f.kind == FieldKind::TextBlob ? QStringLiteral("(MEMO)")
                                                 : QStringLiteral("(BLOB)");
        case SQL_ARRAY:
            return QStringLiteral("(ARRAY)");
        default: {
            // The offset in the slot counts from the start of the row, not from the slot.
            const char* r = rowData(row);
            return charText(f, r + load<uint32_t>(p), load<uint32_t>(p + 4));
        }
    }
}

QVariant RowStore::value(int row, int col) const {
    if (isNull(row, col)) return {};
    const FieldInfo& f = fields_[col];
    const char* p = slot(row, col);
    // A negative scale counts decimal places: 12345 with scale -2 is divided by ten twice and
    // gives 123.45. The result is a double, so integers beyond 2^53 may be rounded; without
    // decimals the value stays an exact 64-bit integer.
    auto scaled = [&](qint64 v) -> QVariant {
        if (f.scale >= 0) return QVariant::fromValue<qint64>(v);
        double d = static_cast<double>(v);
        for (int i = 0; i < -f.scale; ++i) d /= 10.0;
        return d;
    };
    switch (f.sqlType) {
        case SQL_SHORT:
            // Whole numbers of two and four bytes come as int, those of eight as qint64, so the
            // variant's type depends on the column.
            return f.scale < 0 ? scaled(load<short>(p)) : QVariant(int(load<short>(p)));
        case SQL_LONG:
            return f.scale < 0 ? scaled(load<ISC_LONG>(p)) : QVariant(int(load<ISC_LONG>(p)));
        case SQL_INT64:
            return scaled(load<ISC_INT64>(p));
        case SQL_FLOAT:
            return double(load<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return load<double>(p);
        case SQL_TYPE_DATE:
            return dateFromIsc(load<ISC_DATE>(p));
        case SQL_TYPE_TIME:
            return timeFromIsc(load<ISC_TIME>(p));
        case SQL_TIMESTAMP:
            return timestampFrom(p);
        case SQL_BOOLEAN:
            return bool(*p);
        case SQL_BLOB:
        case SQL_ARRAY:
            return text(row, col);
        default:
            return text(row, col);
    }
}

// Counts capacity rather than size, so room reserved but not yet filled is included. The column
// descriptions and slot table are left out.
size_t RowStore::memoryUsed() const {
    size_t total = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& c : chunks_)
        total += c.data.capacity() + c.starts.capacity() * sizeof(uint32_t);
    return total;
}

}  // namespace ib
