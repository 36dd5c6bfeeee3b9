/*
 * Moves one row index over the rows held so far, asking fetchChunk() for more when a move needs
 * them; running off either end sets a flag and leaves the index on the last or first row.
 */
#include "ib/Cursor.h"

#include "ib/Error.h"

namespace ib {

void Cursor::first() {
    leavingRow();
    if (rowsHeld() == 0) fetchChunk();
    row_ = rowsHeld() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rowsHeld() == 0;
}

void Cursor::next() {
    if (!movable()) return;
    leavingRow();
    bof_ = false;
    if (row_ + 1 >= rowsHeld()) fetchChunk();
    if (row_ + 1 < rowsHeld()) {
        ++row_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Cursor::prior() {
    if (!movable()) return;
    leavingRow();
    eof_ = false;
    if (row_ > 0) {
        --row_;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

void Cursor::last() {
    if (!movable()) return;
    leavingRow();
    while (fetchChunk()) {
    }
    row_ = rowsHeld() - 1;
    eof_ = true;
    bof_ = rowsHeld() == 0;
}

void Cursor::moveTo(int row) {
    while (row >= rowsHeld() && fetchChunk()) {
    }
    // Thrown before leavingRow(), so a bad index leaves the current row as it was.
    if (row < 0 || row >= rowsHeld()) throw Error(outOfRange_.arg(row));
    leavingRow();
    row_ = row;
    bof_ = eof_ = false;
}

}  // namespace ib
