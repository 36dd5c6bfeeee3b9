#pragma once
#include <ibase.h>

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "ib/Values.h"

namespace ib {

// The rows of a result, held compactly: rows are packed one after the other in
// chunk buffers of a thousand rows (a null bitmap, a fixed slot per column and
// the bytes of the strings behind them), so nothing is allocated per cell and
// text is made only when a cell is shown.
class RowStore {
public:
    static constexpr int kChunkRows = 1000;
    // The first chunk's room at first, in rows; it grows as they come.
    static constexpr int kPrimeirasLinhas = 16;

    void reset(const std::vector<FieldInfo>& fields);
    void clear();
    // Copies the row that the client library left in the output descriptor.
    void append(const XSQLDA* row);

    int rowCount() const { return count_; }
    bool isNull(int row, int col) const;
    // The cell as display text; blobs give their id only (see Query for content).
    QString text(int row, int col) const;
    QVariant value(int row, int col) const;
    ISC_QUAD quad(int row, int col) const;
    // The bytes of a string cell as the server sent them.
    QByteArray bytes(int row, int col) const;
    // Memory held by the rows, in bytes.
    size_t memoryUsed() const;

private:
    struct Chunk {
        std::vector<char> data;
        std::vector<uint32_t> starts;
    };
    const char* rowData(int row) const;
    const char* slot(int row, int col) const { return rowData(row) + slots_[col]; }

    std::vector<FieldInfo> fields_;
    std::vector<uint32_t> slots_;  // offset of each column's slot from the row start
    uint32_t fixedSize_ = 0;       // bitmap and slots
    uint32_t bitmapSize_ = 0;
    std::vector<Chunk> chunks_;
    int count_ = 0;
    std::vector<char> scratch_;
};

}  // namespace ib
