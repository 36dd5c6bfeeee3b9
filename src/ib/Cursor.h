#pragma once
#include <QString>
#include <utility>

namespace ib {

// The current row of a data set and the moves between its rows, shared by Query
// (whose rows come from the server as the cursor moves on) and Table (whose
// pending edit is posted before the cursor leaves its row).
class Cursor {
public:
    void first();
    void next();
    void prior();
    void last();
    // Throws when there is no such row.
    void moveTo(int row);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const { return row_; }  // -1 when there is no row

protected:
    // The text of the error for a row out of range, with %1 for the row.
    explicit Cursor(QString outOfRange) : outOfRange_(std::move(outOfRange)) {}
    ~Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The rows there are to move over so far.
    virtual int rowsHeld() const = 0;
    // Brings more rows; false when there are no more to bring.
    virtual bool fetchChunk() { return false; }
    // Called before the cursor moves.
    virtual void leavingRow() {}
    // When false, every move but first() does nothing.
    virtual bool movable() const { return true; }

    void resetCursor() {
        row_ = -1;
        eof_ = bof_ = true;
    }

    int row_ = -1;
    bool eof_ = true;
    bool bof_ = true;

private:
    QString outOfRange_;
};

}  // namespace ib
