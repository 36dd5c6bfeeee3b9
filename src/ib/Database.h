#pragma once
#include <ibase.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <vector>

#include "ib/Parameters.h"

namespace ib {

class Transaction;
class Statement;

// One connection to one database. The parameter lines are kept exactly as set
// ("user_name=SYSDBA", "password=..."). The connection speaks UTF8 (sent
// without being one of those lines): the layer reads and writes all text as
// UTF-8, and text of character set NONE or OCTETS as the bytes it holds. Destroying it closes it
// and detaches every transaction and statement registered with it, so that they may be destroyed
// later without harm.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString databaseName;  // a local path, or server:path / server/port:path
    QStringList params;    // "name=value" lines
    int sqlDialect = 3;
    // The platform's login prompt is a window, which this layer knows nothing of:
    // a caller that wants one installs it here. Returning false cancels the open.
    bool loginPrompt = false;
    std::function<bool(QString& user, QString& password)> onLogin;

    std::function<void()> beforeConnect;
    std::function<void()> afterConnect;
    std::function<void()> beforeDisconnect;
    std::function<void()> afterDisconnect;

    void open();
    // Rolls back every active transaction, then detaches. Closing never leaves a
    // handle behind: when the server refuses the detach the connection is dropped.
    void close();
    // The same, with its client calls (the rollbacks and the detach) made
    // through `calls`, for a caller that runs them on another thread; the
    // callbacks run on this one.
    void close(const std::function<void(const std::function<void()>&)>& calls);
    bool connected() const { return handle_ != 0; }
    // For an attach made on another thread, where nothing of this one's may
    // run: `attached`, a Database of its own with no transaction or statement
    // yet, gives its attachment to this one, which then calls afterConnect.
    void adopt(Database& attached);

    // The user and password of the parameter lines (the text after the first "=").
    QString paramValue(const QString& name) const { return ib::paramValue(params, name); }

    // Runs a CREATE DATABASE statement; the new database is left detached.
    static void createDatabase(const QString& statementText, int dialect = 3);
    // Drops the connected database (used by tests and by the copy of a result).
    void dropDatabase();

    // Cancels the operation running on this connection from any thread. Throws
    // when the client library cannot (InterBase's has no such call).
    void cancelOperation();
    // Cuts the connection from any thread (fb_cancel_abort): a call waiting on a
    // server that no longer answers returns at once with a lost connection.
    void abortConnection();

    isc_db_handle* handle() { return &handle_; }
    QByteArray buildDpb() const;
    // The text of the last failure to detach, when close() had to drop the connection.
    QString lastCloseError() const { return lastCloseError_; }

private:
    friend class Transaction;
    friend class Statement;
    void attachTransaction(Transaction* t);
    void detachTransaction(Transaction* t);
    void attachStatement(Statement* s);
    void detachStatement(Statement* s);
    void releaseEverything(bool rollback);
    void sendCancel(int kind);  // fb_cancel_raise or fb_cancel_abort

    isc_db_handle handle_ = 0;
    // Held where the handle is set or freed, and by a cancel from another thread.
    std::mutex handleMutex_;
    std::vector<Transaction*> transactions_;
    std::vector<Statement*> statements_;
    QString lastCloseError_;
};

// A transaction on one database. Parameters are the names of the tpb items
// without their prefix ("read_committed", "rec_version", "nowait", "read", ...);
// none gives the server's default (concurrency, wait, read-write).
class Transaction {
public:
    explicit Transaction(Database* database = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setDatabase(Database* database);
    Database* database() const { return database_; }
    QStringList params;

    // Each throws an ib::Error when the transaction's database is gone.
    void start();
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();
    bool inTransaction() const { return handle_ != 0; }
    // Starts the transaction when it is not active.
    void ensureStarted() {
        if (!inTransaction()) start();
    }

    isc_tr_handle* handle() { return &handle_; }
    // A statement ended the transaction itself (COMMIT, ROLLBACK) or started it
    // (SET TRANSACTION): the handle already says so, the statements learn it here.
    void handleChangedByStatement(bool wasActive);

private:
    friend class Database;
    friend class Statement;
    QByteArray buildTpb() const;
    void endCursors();
    void attachStatement(Statement* s);
    void detachStatement(Statement* s);
    void databaseGone();
    void requireActive() const;

    Database* database_ = nullptr;
    bool databaseGone_ = false;
    isc_tr_handle handle_ = 0;
    std::vector<Statement*> statements_;
};

}  // namespace ib
