/*
 * Connects to a database and runs its transactions through the client library's C calls. Database
 * and Transaction each keep a list of what depends on them and tell it when they end, since a
 * handle means nothing once its attachment is gone. Options given as text are turned into the byte
 * blocks the library takes, and an unknown name throws before the call is made. On the way out
 * statements are told first, then active transactions are rolled back, then the attachment is
 * released. handleMutex_ guards the handle against a cancel sent from another thread.
 */
#include "ib/Database.h"

#include <algorithm>
#include <mutex>

#include "ib/Client.h"
#include "ib/Error.h"
#include "ib/Statement.h"

namespace ib {
namespace {

// One accepted connection option: its name in lower case, its code, and whether the value is sent
// as a four-byte number or as text.
struct DpbItem {
    const char* name;
    char code;
    bool numeric;
};

constexpr DpbItem kDpbItems[] = {
    {"user_name", isc_dpb_user_name, false},         {"user", isc_dpb_user_name, false},
    {"password", isc_dpb_password, false},           {"lc_ctype", isc_dpb_lc_ctype, false},
    {"sql_role_name", isc_dpb_sql_role_name, false}, {"role", isc_dpb_sql_role_name, false},
    {"num_buffers", isc_dpb_num_buffers, true},      {"config", isc_dpb_config, false},
    {"process_name", isc_dpb_process_name, false},
};

// The length field is a single byte, so a value of 300 bytes is cut to its first 255. The limit
// counts UTF-8 bytes, not characters.
void appendString(QByteArray& out, char code, const QByteArray& value) {
    const int size = std::min<int>(static_cast<int>(value.size()), 255);
    out.append(code);
    out.append(static_cast<char>(size));
    out.append(value.constData(), size);
}

// Lowest byte first: the value 3 is written as the code, the length 4, then 3, 0, 0, 0.
void appendNumber(QByteArray& out, char code, quint32 value) {
    out.append(code);
    out.append(char(4));
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// The owner may already be half gone: close without calling back into it.
Database::~Database() {
    beforeConnect = afterConnect = beforeDisconnect = afterDisconnect = nullptr;
    close();
    // Whatever still points here learns it is on its own.
    for (Statement* s : std::vector<Statement*>(statements_)) s->databaseGone();
    // Both loops run over copies, so a callee that takes itself off the list does not upset the
    // iteration.
    for (Transaction* t : std::vector<Transaction*>(transactions_)) t->databaseGone();
    statements_.clear();
    transactions_.clear();
}

// The block is a version byte followed by items of code, length and value. Blank lines in params
// are skipped.
QByteArray Database::buildDpb() const {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    bool hasCharset = false;
    for (const QString& line : params) {
        if (line.trimmed().isEmpty()) continue;
        // Only the first "=" separates, so "password=a=b" gives the value "a=b". The name is
        // trimmed, a text value is not.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const DpbItem* item = nullptr;
        for (const DpbItem& candidate : kDpbItems)
            if (name == QLatin1String(candidate.name)) item = &candidate;
        if (!item) throw Error(QStringLiteral("Parâmetro de conexão desconhecido: %1").arg(name));
        if (item->code == isc_dpb_lc_ctype) hasCharset = true;
        if (item->numeric) {
            bool ok = false;
            const uint number = value.trimmed().toUInt(&ok);
            if (!ok) throw Error(QStringLiteral("Valor inválido para %1: %2").arg(name, value));
            appendNumber(dpb, item->code, number);
        } else {
            appendString(dpb, item->code, value.toUtf8());
        }
    }
    // Added only when params has no lc_ctype line; one with an empty value counts as present.
    if (!hasCharset) appendString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    appendNumber(dpb, isc_dpb_sql_dialect, static_cast<quint32>(sqlDialect));
    return dpb;
}

// Does nothing when already connected. The attachment goes into a local handle that is stored only
// on success, so a failed open leaves the object disconnected and afterConnect is not called.
void Database::open() {
    if (connected()) return;
    if (databaseName.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum banco de dados informado."));
    // Asked for first, so a missing or too old library throws before the user is prompted for a
    // login.
    const Api& a = api();
    if (loginPrompt && onLogin) {
        QString user = paramValue(QStringLiteral("user_name"));
        QString password = paramValue(QStringLiteral("password"));
        if (!onLogin(user, password)) throw Error(QStringLiteral("Login cancelado."));
        QStringList kept;
        for (const QString& line : params) {
            const QString n = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            if (n != QLatin1String("user_name") && n != QLatin1String("password")) kept << line;
        }
        // The answers take the place of the old lines in params, so the next prompt starts from
        // them. The other lines keep their order.
        params = QStringList{QStringLiteral("user_name=") + user,
                             QStringLiteral("password=") + password} +
                 kept;
    }
    // Runs before databaseName and params are read for the attach, so a change it makes to them
    // still counts.
    if (beforeConnect) beforeConnect();
    const QByteArray name = databaseName.toUtf8();
    const QByteArray dpb = buildDpb();
    Status status;
    isc_db_handle h = 0;
    a.isc_attach_database(&status, static_cast<short>(name.size()), name.constData(), &h,
                          static_cast<short>(dpb.size()), dpb.constData());
    if (status.failed()) {
        // The error is built before the clean-up, which uses a status of its own so as not to
        // overwrite it.
        const Error error = Error::fromStatus(status.vector);
        if (h) {
            Status ignored;
            a.isc_detach_database(&ignored, &h);
        }
        throw error;
    }
    {
        std::lock_guard lock(handleMutex_);
        handle_ = h;
    }
    if (afterConnect) afterConnect();
}

// Takes over another object's live attachment and leaves that object disconnected. The other must
// have no transactions or statements registered, because they would go on pointing at it while the
// handle is here. Only afterConnect is called.
void Database::adopt(Database& attached) {
    if (connected()) throw Error(QStringLiteral("O banco de dados já está conectado."));
    if (!attached.connected()) throw Error(QStringLiteral("O banco de dados não está conectado."));
    if (!attached.transactions_.empty() || !attached.statements_.empty())
        throw Error(QStringLiteral("A conexão já está em uso."));
    {
        // scoped_lock takes the two mutexes without deadlock, even if two objects adopt from each
        // other at once.
        std::scoped_lock lock(handleMutex_, attached.handleMutex_);
        handle_ = attached.handle_;
        attached.handle_ = 0;
    }
    if (afterConnect) afterConnect();
}

void Database::releaseEverything(bool rollback) {
    // Statements first: their handles belong to the attachment.
    for (Statement* s : std::vector<Statement*>(statements_)) s->databaseClosing();
    for (Transaction* t : std::vector<Transaction*>(transactions_)) {
        if (!t->inTransaction()) continue;
        if (rollback) {
            try {
                t->rollback();
            } catch (const Error&) {
            }
        }
        // With rollback false this is what ends the cursors. The handle is cleared even when the
        // rollback threw, so the transaction keeps nothing of an attachment being given up.
        t->endCursors();
        t->handle_ = 0;
    }
}

void Database::close() {
    // The empty function makes the detach run right here, on the caller's thread.
    close({});
}

// Hands the blocking part to `calls`, which decides how to run it. The function it receives refers
// to locals of this method, so it must have finished by the time `calls` returns.
void Database::close(const std::function<void(const std::function<void()>&)>& calls) {
    if (!connected()) return;
    if (beforeDisconnect) beforeDisconnect();
    lastCloseError_.clear();
    const Api& a = api();
    Status status;
    const auto detach = [&] {
        // Done inside detach because rollbacks talk to the server as well and should go the same
        // way as the detach.
        releaseEverything(true);
        // A cancel from another thread uses the handle under the same lock.
        std::lock_guard lock(handleMutex_);
        a.isc_detach_database(&status, &handle_);
        if (status.failed()) {
            // A refused detach leaves the attachment dead; a second detach frees it.
            Status again;
            if (handle_) a.isc_detach_database(&again, &handle_);
            handle_ = 0;
        }
    };
    if (calls) {
        try {
            calls(detach);
        } catch (...) {
            // Closing never leaves a handle behind, whatever the caller's way failed.
        }
        // Still connected means that `calls` did not run the detach or failed before it, so it is
        // done here.
        if (connected()) detach();
    } else {
        detach();
    }
    // A failed detach does not throw: its text is left in lastCloseError_ and afterDisconnect runs
    // all the same.
    if (status.failed()) lastCloseError_ = Error::fromStatus(status.vector).message();
    if (afterDisconnect) afterDisconnect();
}

// Runs without an attachment: the statement itself makes one in the local handle. That one is
// detached at once, so this object's own connection is untouched and the new database still has to
// be opened.
void Database::createDatabase(const QString& statementText, int dialect) {
    const Api& a = api();
    const QByteArray text = statementText.toUtf8();
    Status status;
    isc_db_handle h = 0;
    isc_tr_handle t = 0;
    a.isc_dsql_execute_immediate(&status, &h, &t, 0, text.constData(),
                                 static_cast<unsigned short>(dialect), nullptr);
    if (h) {
        Status ignored;
        a.isc_detach_database(&ignored, &h);
    }
    // Checked only now, so that an attachment left by a failed statement is released before the
    // throw.
    status.check();
}

void Database::dropDatabase() {
    if (!connected()) throw Error(QStringLiteral("O banco de dados não está conectado."));
    releaseEverything(true);
    Status status;
    {
        std::lock_guard lock(handleMutex_);
        api().isc_drop_database(&status, &handle_);
        // A refused drop keeps the handle, though the transactions have already been rolled back.
        if (!status.failed()) handle_ = 0;
    }
    status.check();
}

// Asks for the running operation to stop and keeps the connection.
void Database::cancelOperation() {
    sendCancel(fb_cancel_raise);
}

// Breaks the connection itself, so it cannot be used afterwards.
void Database::abortConnection() {
    sendCancel(fb_cancel_abort);
}

void Database::sendCancel(int kind) {
    const Api& a = api();
    if (!a.fb_cancel_operation)
        throw Error(QStringLiteral(
            "Esta biblioteca cliente não permite cancelar uma operação em andamento."));
    // Under the lock close() detaches with, so the handle is never one being freed.
    std::lock_guard lock(handleMutex_);
    if (!handle_) return;
    Status status;
    // A copy is passed, so the call cannot change handle_.
    isc_db_handle h = handle_;
    a.fb_cancel_operation(&status, &h, static_cast<ISC_USHORT>(kind));
}

// The lists hold plain pointers and own nothing: whoever registers must take itself off before it
// dies, as Transaction does in its destructor.
void Database::attachTransaction(Transaction* t) {
    transactions_.push_back(t);
}
void Database::detachTransaction(Transaction* t) {
    std::erase(transactions_, t);
}
void Database::attachStatement(Statement* s) {
    statements_.push_back(s);
}
void Database::detachStatement(Statement* s) {
    std::erase(statements_, s);
}

// ---------------------------------------------------------------------------

namespace {
struct TpbItem {
    const char* name;
    char code;
};
constexpr TpbItem kTpbItems[] = {
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"no_auto_undo", isc_tpb_no_auto_undo},
    {"autocommit", isc_tpb_autocommit},
};
}  // namespace

Transaction::Transaction(Database* database) {
    setDatabase(database);
}

// An unfinished transaction is rolled back, not committed. The error is swallowed because a
// destructor must not throw.
Transaction::~Transaction() {
    if (inTransaction() && database_ && database_->connected()) {
        try {
            rollback();
        } catch (const Error&) {
        }
    }
    for (Statement* s : std::vector<Statement*>(statements_)) s->transactionGone();
    if (database_) database_->detachTransaction(this);
}

// An active transaction cannot change databases. After its database has gone database_ is null, so
// setting null again takes the early return and just clears databaseGone_.
void Transaction::setDatabase(Database* database) {
    if (database == database_) {
        databaseGone_ = false;
        return;
    }
    if (inTransaction()) throw Error(QStringLiteral("A transação está ativa."));
    if (database_) database_->detachTransaction(this);
    database_ = database;
    databaseGone_ = false;
    if (database_) database_->attachTransaction(this);
}

// Does not take itself off the database's list, which the dying Database clears. databaseGone_
// lets later calls tell a lost database from one that was never set.
void Transaction::databaseGone() {
    endCursors();
    handle_ = 0;
    database_ = nullptr;
    databaseGone_ = true;
}

void Transaction::requireActive() const {
    if (databaseGone_)
        throw Error(QStringLiteral("O banco de dados desta transação não existe mais."));
    if (!inTransaction()) throw Error(QStringLiteral("A transação não está ativa."));
}

// Empty params give an empty block, which start passes as a null pointer of length 0, leaving the
// library's default kind of transaction.
QByteArray Transaction::buildTpb() const {
    QByteArray tpb;
    if (params.isEmpty()) return tpb;
    tpb.append(char(isc_tpb_version3));
    for (const QString& raw : params) {
        QString name = raw.trimmed().toLower();
        // The prefix is 8 characters long and optional: "isc_tpb_nowait" and "nowait" are the same
        // option.
        if (name.startsWith(QLatin1String("isc_tpb_"))) name = name.mid(8);
        if (name.isEmpty()) continue;
        const TpbItem* item = nullptr;
        for (const TpbItem& candidate : kTpbItems)
            if (name == QLatin1String(candidate.name)) item = &candidate;
        if (!item) throw Error(QStringLiteral("Parâmetro de transação desconhecido: %1").arg(name));
        tpb.append(item->code);
    }
    return tpb;
}

void Transaction::start() {
    if (databaseGone_)
        throw Error(QStringLiteral("O banco de dados desta transação não existe mais."));
    if (!database_ || !database_->connected())
        throw Error(QStringLiteral("O banco de dados não está conectado."));
    if (inTransaction()) throw Error(QStringLiteral("A transação já está ativa."));
    const QByteArray tpb = buildTpb();
    // The client library's transaction existence block: one per database.
    struct {
        isc_db_handle* db;
        int tpbLength;
        const char* tpb;
    } teb{database_->handle(), static_cast<int>(tpb.size()),
          tpb.isEmpty() ? nullptr : tpb.constData()};
    Status status;
    api().isc_start_multiple(&status, &handle_, 1, &teb);
    status.check();
}

void Transaction::endCursors() {
    for (Statement* s : std::vector<Statement*>(statements_)) s->transactionEnding();
}

// Cursors end first because they cannot be read past the commit. A refused commit does not clear
// handle_ here, so the caller can still roll back, but the cursors are already gone.
void Transaction::commit() {
    requireActive();
    endCursors();
    Status status;
    api().isc_commit_transaction(&status, &handle_);
    status.check();
}

// On failure the handle is dropped before the throw, so the object is ready for a new start.
void Transaction::rollback() {
    requireActive();
    endCursors();
    Status status;
    api().isc_rollback_transaction(&status, &handle_);
    if (status.failed() && handle_) {
        // A dead attachment cannot roll back; the server does it when it notices.
        const Error error = Error::fromStatus(status.vector);
        handle_ = 0;
        throw error;
    }
}

// The transaction goes on under the same handle, so the cursors are not ended, unlike in commit.
void Transaction::commitRetaining() {
    requireActive();
    Status status;
    api().isc_commit_retaining(&status, &handle_);
    status.check();
}

void Transaction::rollbackRetaining() {
    requireActive();
    Status status;
    api().isc_rollback_retaining(&status, &handle_);
    status.check();
}

// For a statement that may itself end the transaction, such as a COMMIT run as SQL. `wasActive` is
// the state before it ran: only a change from active to inactive ends the cursors, and a
// transaction just started needs nothing.
void Transaction::handleChangedByStatement(bool wasActive) {
    if (wasActive && !inTransaction()) endCursors();
}

void Transaction::attachStatement(Statement* s) {
    statements_.push_back(s);
}
void Transaction::detachStatement(Statement* s) {
    std::erase(statements_, s);
}

}  // namespace ib
