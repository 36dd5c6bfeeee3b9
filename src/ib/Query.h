#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "ib/Cursor.h"
#include "ib/Parameters.h"
#include "ib/RowStore.h"
#include "ib/Statement.h"
#include "ib/Values.h"

namespace ib {

struct Param {
    QString name;
    QVariant value;  // null variant: NULL
    void setValue(const QVariant& v) { value = v; }
    QString asString() const { return value.toString(); }
};

// A query with its rows: the SQL text, named parameters, an open result fetched
// from the server a thousand rows at a time as the reader moves on, and a
// cursor over the rows fetched so far. Also runs statements without rows.
class Query : protected Statement, public Cursor {
public:
    static constexpr int kChunkRows = RowStore::kChunkRows;

    explicit Query(Database* database = nullptr, Transaction* transaction = nullptr);
    ~Query() override;

    using Statement::database;
    using Statement::requireLinks;
    using Statement::setDatabase;
    using Statement::setTransaction;
    using Statement::transaction;

    // The SQL text, as lines. Setting it closes the query.
    void setSql(const QString& text);
    QString sql() const { return sql_; }
    QStringList sqlLines() const;
    void addSqlLine(const QString& line);
    void clearSql() { setSql(QString()); }

    // With parameter checking on, ":NAME" markers are parameters; off, the text
    // goes to the server as written.
    void setParamCheck(bool on);
    int paramCount() const { return static_cast<int>(params_.size()); }
    Param& param(int i);
    Param& paramByName(const QString& name);  // throws for an unknown name
    const std::vector<Param>& params() const { return params_; }

    void prepare();
    // Prepares the text and describes its columns without running it: fields()
    // then says what a run would return, and no row is read.
    void describe();
    StatementType statementType();

    // Runs the query and fetches its first thousand rows. A statement that
    // returns no rows is executed and leaves an open, empty result.
    void open();
    void close();
    bool active() const { return active_; }
    // Runs the text without a result set.
    void execSql();

    // The cursor (first, next, prior, last, moveTo, eof, bof, recNo) moves over
    // the fetched rows; moving past them fetches on.
    int recordCount() const { return rows_.rowCount(); }
    bool allFetched() const { return !cursorOpen(); }
    // Fetches up to max more rows from the open cursor; returns how many came.
    int fetchMore(int max = kChunkRows);
    // Reads no further: the cursor closes and the rows fetched so far stay.
    void stopFetching() { closeCursor(); }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldInfo& fieldInfo(int col) const;
    const std::vector<FieldInfo>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;  // -1 when absent
    int fieldIndexOrThrow(const QString& name) const;

    // Values of the current row.
    bool isNull(int col) const;
    QString asString(int col);
    QVariant value(int col);
    QString asString(const QString& fieldName) { return asString(fieldIndexOrThrow(fieldName)); }
    QVariant value(const QString& fieldName) { return value(fieldIndexOrThrow(fieldName)); }
    bool isNull(const QString& fieldName) const { return isNull(fieldIndexOrThrow(fieldName)); }

    // Values of any fetched row; text is the grid's text (blobs shown by kind).
    bool isNull(int row, int col) const { return rows_.isNull(row, col); }
    QString displayText(int row, int col) const { return rows_.text(row, col); }
    QVariant value(int row, int col);
    QByteArray rawBytes(int row, int col) const { return rows_.bytes(row, col); }
    // A blob's whole content, read on demand.
    QByteArray blob(int row, int col);
    QString blobText(int row, int col);

    QString plan();
    long long rowsAffected();
    size_t memoryUsed() const { return rows_.memoryUsed(); }

protected:
    void databaseClosing() override;
    void transactionEnding() override;
    const RowStore& rows() const { return rows_; }
    int rowsHeld() const override { return rows_.rowCount(); }
    bool fetchChunk() override;
    bool movable() const override { return active_; }

private:
    void requireRow() const;
    void bindParams();
    void parseParams();
    void readFields();
    void dropResult();

    QString sql_;
    bool paramCheck_ = true;
    TranslatedParameters translated_;
    std::vector<Param> params_;
    QString preparedText_;

    std::vector<FieldInfo> fields_;
    RowStore rows_;
    bool active_ = false;
};

}  // namespace ib
