#pragma once
#include <ibase.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "ib/Replies.h"

namespace ib {

class Database;
class Transaction;

// Statement types as the server reports them (isc_info_sql_stmt_type).
enum class StatementType {
    Unknown = 0,
    Select = isc_info_sql_stmt_select,
    Insert = isc_info_sql_stmt_insert,
    Update = isc_info_sql_stmt_update,
    Delete = isc_info_sql_stmt_delete,
    Ddl = isc_info_sql_stmt_ddl,
    GetSegment = isc_info_sql_stmt_get_segment,
    PutSegment = isc_info_sql_stmt_put_segment,
    ExecProcedure = isc_info_sql_stmt_exec_procedure,
    StartTransaction = isc_info_sql_stmt_start_trans,
    Commit = isc_info_sql_stmt_commit,
    Rollback = isc_info_sql_stmt_rollback,
    SelectForUpdate = isc_info_sql_stmt_select_for_upd,
    SetGenerator = isc_info_sql_stmt_set_generator,
    Savepoint = isc_info_sql_stmt_savepoint,
};

// An XSQLDA with its own buffers for data and null indicators.
class Descriptor {
public:
    Descriptor() { resize(1); }
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    XSQLDA* get() { return da_; }
    const XSQLDA* get() const { return da_; }
    int count() const { return da_->sqld; }
    XSQLVAR& var(int i) { return da_->sqlvar[i]; }
    const XSQLVAR& var(int i) const { return da_->sqlvar[i]; }
    void resize(int n);
    // Points every variable at a slice of one buffer, sized for its type.
    void allocateBuffers();

private:
    XSQLDA* da_ = nullptr;
    std::vector<char> buffer_;
};

// A prepared statement on one connection, run in one transaction. It is the
// thin part over the client library; Query adds parameters by name and rows.
class Statement {
public:
    Statement(Database* database, Transaction* transaction);
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void setDatabase(Database* database);
    void setTransaction(Transaction* transaction);
    Database* database() const { return database_; }
    Transaction* transaction() const { return transaction_; }

    // Text as UTF-8; the server's dialect comes from the database.
    void prepare(const QString& text);
    // Forgets the prepared text; the handle stays allocated for the next prepare
    // (a script's statements reuse one, as a plain C loop would).
    void unprepare();
    bool prepared() const { return prepared_; }
    StatementType type() const { return type_; }
    bool returnsRows() const {
        return type_ == StatementType::Select || type_ == StatementType::SelectForUpdate;
    }

    Descriptor& input() { return in_; }
    Descriptor& output() { return out_; }
    // Binds a value to input position i; null variants bind NULL. A value that
    // cannot be turned into the parameter's type throws.
    void bind(int i, const QVariant& value);
    // Binds a value in the client library's own encoding of a fixed-width type
    // (SQL_SHORT, SQL_LONG, SQL_INT64 with their scale, SQL_FLOAT, SQL_DOUBLE,
    // dates, times, timestamps, SQL_BOOLEAN), as a result's row holds it: no
    // text on the way, so nothing is rounded; the server converts it to the
    // parameter's type.
    void bindNative(int i, short sqlType, short scale, const QByteArray& bytes);
    // Binds text as bytes of the given character set, as a result's row holds
    // them; the server converts them to the parameter's character set.
    void bindText(int i, const QByteArray& bytes, int charsetId);

    // Executes; a SELECT opens its cursor, a statement with one output row
    // (EXECUTE PROCEDURE, INSERT ... RETURNING) fills the output buffers.
    void execute();
    // Next row into the output buffers; false at the end.
    bool fetch();
    void closeCursor();
    bool cursorOpen() const { return cursorOpen_; }

    QString plan();
    RecordCounts recordCounts();
    // The rows the last execution changed, chosen by statement type: -1 when the
    // statement is of a kind the server counts nothing for.
    long long rowsAffected();

    QByteArray readBlob(const ISC_QUAD& id);
    ISC_QUAD createBlob(const QByteArray& bytes);

    // Throws unless the statement has a connected database and a transaction,
    // saying which is missing, or gone.
    void requireLinks() const;

    // Called by the database and the transaction when they close, end or go
    // away. Once they are gone the statement holds no pointer to them, and every
    // call that needs them fails with an ib::Error that says so.
    virtual void databaseClosing();
    virtual void transactionEnding();
    void databaseGone();
    void transactionGone();

protected:
    isc_db_handle* dbHandle();
    isc_tr_handle* trHandle();
    void requireReady();

private:
    QByteArray info(char item, int initialSize = 1024);
    // Frees the handle itself (its database closes, or is no longer this one's).
    void release();
    void bindVarying(int i, const QByteArray& text, short charsetId);

    Database* database_ = nullptr;
    Transaction* transaction_ = nullptr;
    // Destroyed under the statement, as opposed to never set.
    bool databaseGone_ = false;
    bool transactionGone_ = false;
    isc_stmt_handle handle_ = 0;
    bool prepared_ = false;
    StatementType type_ = StatementType::Unknown;
    bool cursorOpen_ = false;
    Descriptor in_;
    Descriptor out_;
    std::vector<QByteArray> inputStorage_;  // text values bound to the input
};

}  // namespace ib
