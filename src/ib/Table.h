#pragma once
#include <QSet>
#include <QString>
#include <QVariant>
#include <unordered_map>
#include <vector>

#include "ib/Cursor.h"
#include "ib/Query.h"

namespace ib {

// The rows of one table, editable: insert, edit, post and delete, each row
// found again by its RDB$DB_KEY. Rows come from the server a chunk at a time as
// the reader moves on and stay in the query's compact store; only rows changed
// here are held as values.
class Table : public Cursor {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Table(Database* database = nullptr, Transaction* transaction = nullptr);

    void setDatabase(Database* database) { query_.setDatabase(database); }
    void setTransaction(Transaction* transaction) { query_.setTransaction(transaction); }
    Database* database() const { return query_.database(); }
    Transaction* transaction() const { return query_.transaction(); }

    QString tableName;

    // Opens the table and reads its first chunk of rows.
    void open();
    void close();
    bool active() const { return query_.active(); }
    State state() const { return state_; }

    // The rows read so far, with the rows inserted here.
    int rowCount() const { return static_cast<int>(order_.size()); }
    bool allFetched() const;
    // Reads up to max more rows from the server; returns how many rows it added.
    int fetchMore(int max = Query::kChunkRows);
    void fetchAll();
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldInfo& fieldInfo(int col) const;
    const std::vector<FieldInfo>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;
    bool required(int col) const { return fieldInfo(col).required; }

    // The cursor (first, next, prior, last, eof, bof, recNo) moves over the rows,
    // reading on from the server when it passes the last row read; a pending
    // edit is posted before it leaves its row.
    void moveTo(int row);  // staying on the current row posts nothing

    // Values of any row; the current row's pending edits are shown.
    bool isNull(int row, int col) const;
    QVariant value(int row, int col);
    // Exact text: fixed point in full, floating point that reads back the same,
    // times to the ten-thousandth; blobs show their kind.
    QString displayText(int row, int col) const;
    QString asString(int row, int col);
    QByteArray blob(int row, int col);
    // Values of the current row.
    QVariant value(const QString& name) { return value(row_, fieldIndexOrThrow(name)); }
    QString asString(const QString& name) { return asString(row_, fieldIndexOrThrow(name)); }

    void insert();  // a new row after the rows read so far, current and in Insert state
    void edit();    // the current row in Edit state
    // Text goes to the server, which converts it to the column's type; a date in
    // the grid's day/month/year form is sent as year-month-day.
    void setValue(int col, const QVariant& value);
    void setValue(const QString& name, const QVariant& v) { setValue(fieldIndexOrThrow(name), v); }
    void post();
    void cancel();
    void remove();  // deletes the current row

private:
    struct Override {
        std::vector<QVariant> values;
        std::vector<QString> texts;  // what the grid shows of each value
        QByteArray dbKey;
        // By column: text of character set NONE or OCTETS that was read as UTF-8
        // (and is written back so); the rest is Windows-1252.
        std::vector<bool> utf8;
    };
    int fieldIndexOrThrow(const QString& name) const;
    QString quotedName() const;
    const Override* overrideOf(int row) const;
    QByteArray dbKeyOf(int row) const;
    bool isLegacyText(int col) const;
    bool readAsUtf8(int row, int col) const;
    void setCursor(int row);
    int rowsHeld() const override { return rowCount(); }
    bool fetchChunk() override;
    void leavingRow() override;
    void takeFetched();
    Override blankOverride(const QByteArray& key = {}) const;

    Query query_;
    std::vector<FieldInfo> fields_;  // without the key
    // Each visible row: an index into the query's rows (>= 0), or into added_ (< 0).
    std::vector<int> order_;
    int taken_ = 0;  // query rows looked at for order_
    // Rows inserted here while the cursor is still open: the server may hand
    // them over again when the cursor reaches them.
    QSet<QByteArray> insertedKeys_;
    std::unordered_map<int, Override> changed_;  // by query row
    std::vector<Override> added_;
    State state_ = State::Inactive;
    Override pending_;
    std::vector<bool> touched_;
};

}  // namespace ib
