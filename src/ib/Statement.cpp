/*
 * Runs SQL through the InterBase/Firebird client library's isc_dsql and blob calls. Preparing
 * sends the text, describes both sides into two descriptors and sets inputs to NULL; binding then
 * rewrites input slots, execution sends them, and fetching refills the output buffers row by row.
 * The statement handle, the prepared flag and the cursor flag are the state these steps share, so
 * the order is prepare, bind, execute, fetch. The statement registers itself with its database and
 * transaction, and they call back when they close, end or go away, so that handles and pointers
 * are dropped in time.
 */
#include "ib/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Replies.h"

namespace ib {

// ---------------------------------------------------------------------------
// Descriptor

Descriptor::~Descriptor() {
    std::free(da_);
}

// The columns must be described and allocateBuffers called again after this: clearing the buffer
// leaves any earlier sqldata and sqlind pointers stale, and count() is 0 until the next describe.
void Descriptor::resize(int n) {
    // One that is large enough is emptied and kept: a script prepares thousands
    // of statements with the same two descriptors.
    if (da_ && da_->sqln >= n) {
        da_->sqld = 0;
        buffer_.clear();
        return;
    }
    std::free(da_);
    // calloc zeroes sqld as well, so a new descriptor counts no columns until the server fills it
    // in.
    da_ = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!da_) throw Error(QStringLiteral("Memória insuficiente."));
    da_->version = SQLDA_VERSION1;
    da_->sqln = static_cast<ISC_SHORT>(n);
    buffer_.clear();
}

// Runs after a describe, since the sizes come from sqllen. The first loop measures and the second
// hands out addresses with the same steps; the two must stay in agreement, or the last slices pass
// the end of the buffer.
void Descriptor::allocateBuffers() {
    size_t size = 0;
    auto align = [](size_t v) { return (v + 7) & ~size_t(7); };
    for (int i = 0; i < da_->sqld; ++i) {
        const XSQLVAR& v = da_->sqlvar[i];
        size_t bytes = static_cast<size_t>(v.sqllen);
        if ((v.sqltype & ~1) == SQL_VARYING) bytes += 2;
        // Data and indicator both start on multiples of 8. For a VARCHAR of 10 bytes followed by a
        // BIGINT: data at 0 takes 12 bytes, its indicator sits at 16, the BIGINT at 24 and its
        // indicator at 32, which makes 34 bytes.
        size = align(size) + bytes;
        size = align(size) + sizeof(short);
    }
    buffer_.assign(size + 8, 0);
    size_t at = 0;
    for (int i = 0; i < da_->sqld; ++i) {
        XSQLVAR& v = da_->sqlvar[i];
        size_t bytes = static_cast<size_t>(v.sqllen);
        // A VARYING value starts with a two-byte length that sqllen does not include. The mask
        // removes the low bit of the type, which only says that nulls are allowed.
        if ((v.sqltype & ~1) == SQL_VARYING) bytes += 2;
        at = align(at);
        v.sqldata = buffer_.data() + at;
        at += bytes;
        at = align(at);
        v.sqlind = reinterpret_cast<short*>(buffer_.data() + at);
        at += sizeof(short);
    }
}

// ---------------------------------------------------------------------------
// Statement

Statement::Statement(Database* database, Transaction* transaction) {
    setDatabase(database);
    setTransaction(transaction);
}

// The handle is released first, because dropping it on the server needs the database pointer that
// is still set here.
Statement::~Statement() {
    release();
    if (transaction_) transaction_->detachStatement(this);
    if (database_) database_->detachStatement(this);
}

// Setting a database clears the gone flag even when the pointer is unchanged. The old handle
// belongs to the old connection, so it is released before database_ changes, and the new database
// needs a fresh prepare.
void Statement::setDatabase(Database* database) {
    databaseGone_ = false;
    if (database == database_) return;
    release();
    if (database_) database_->detachStatement(this);
    database_ = database;
    if (database_) database_->attachStatement(this);
}

// Only the cursor is closed: the prepared statement belongs to the connection and can run in the
// new transaction.
void Statement::setTransaction(Transaction* transaction) {
    transactionGone_ = false;
    if (transaction == transaction_) return;
    closeCursor();
    if (transaction_) transaction_->detachStatement(this);
    transaction_ = transaction;
    if (transaction_) transaction_->attachStatement(this);
}

// Neither this nor trHandle checks its pointer; callers go through requireReady first.
isc_db_handle* Statement::dbHandle() {
    return database_->handle();
}
isc_tr_handle* Statement::trHandle() {
    return transaction_->handle();
}

void Statement::requireLinks() const {
    // The gone flags are tested before the pointers, because a link that has gone is also null and
    // would otherwise get the message for one that was never set.
    if (databaseGone_)
        throw Error(QStringLiteral("O banco de dados deste comando não existe mais."));
    if (!database_ || !database_->connected())
        throw Error(QStringLiteral("O banco de dados não está conectado."));
    if (transactionGone_) throw Error(QStringLiteral("A transação deste comando não existe mais."));
    if (!transaction_) throw Error(QStringLiteral("Nenhuma transação informada."));
    database_->checkThread();
}

void Statement::requireReady() {
    requireLinks();
    transaction_->ensureStarted();
}

void Statement::prepare(const QString& text) {
    // Done before the links are checked, so a prepare that throws never leaves the previous text
    // marked as prepared.
    unprepare();
    requireReady();
    const Api& a = api();
    Status status;
    if (!handle_) {
        a.isc_dsql_allocate_statement(&status, dbHandle(), &handle_);
        status.check();
    }
    const QByteArray utf8 = text.toUtf8();
    // Length 0 tells the library that the text ends at its null byte.
    a.isc_dsql_prepare(&status, trHandle(), &handle_, 0, utf8.constData(),
                       static_cast<unsigned short>(database_->sqlDialect), nullptr);
    if (status.failed()) {
        // The error is copied out of the status vector before the handle is dropped. The next
        // prepare then allocates a new handle.
        const Error error = Error::fromStatus(status.vector);
        release();
        throw error;
    }
    // One info call gives the type and the number of outputs and inputs. On the
    // embedded engine describing a side costs about a third of the prepare
    // itself, so a side without columns (most statements of a script) is not
    // described.
    const char items[] = {isc_info_sql_stmt_type, isc_info_sql_select, isc_info_sql_num_variables,
                          isc_info_sql_bind, isc_info_sql_num_variables};
    char reply[64] = {};
    a.isc_dsql_sql_info(&status, &handle_, sizeof items, items, sizeof reply, reply);
    status.check();
    const StatementShape shape = readStatementShape(QByteArrayView(reply, sizeof reply));
    type_ = static_cast<StatementType>(shape.type);
    const long outputs = shape.outputs, inputs = shape.inputs;  // -1: unknown, describe them
    // An unknown count (-1) starts with room for 16 columns. If the server then reports 20, sqld
    // exceeds sqln, the descriptor grows to 20 and a second pass describes them all. A count of 0
    // leaves sqld at 0.
    const auto describe = [&](Descriptor& d, long count, bool input) {
        d.resize(count > 0 ? static_cast<int>(count) : 16);
        if (count == 0) return;
        for (int pass = 0; pass < 2; ++pass) {
            if (input)
                a.isc_dsql_describe_bind(&status, &handle_, 1, d.get());
            else
                a.isc_dsql_describe(&status, &handle_, 1, d.get());
            status.check();
            if (d.get()->sqld <= d.get()->sqln) break;
            d.resize(d.get()->sqld);
        }
    };
    describe(out_, outputs, false);
    out_.allocateBuffers();
    describe(in_, inputs, true);
    in_.allocateBuffers();
    // Every input is made nullable and starts as NULL, so a parameter that is never bound is sent
    // as NULL rather than as the zeroes in its buffer.
    for (int i = 0; i < in_.count(); ++i) {
        in_.var(i).sqltype |= 1;
        *in_.var(i).sqlind = -1;
    }
    // Set last, so a failure in any step above leaves prepared() false.
    prepared_ = true;
}

void Statement::unprepare() {
    closeCursor();
    prepared_ = false;
    type_ = StatementType::Unknown;
}

// The flags are reset even when there is no handle. Without a live connection the handle is only
// forgotten, and the status of the drop is not checked, so a refusal by the server throws nothing
// here or in the destructor.
void Statement::release() {
    cursorOpen_ = false;
    prepared_ = false;
    type_ = StatementType::Unknown;
    if (!handle_) return;
    Status status;
    if (database_ && database_->connected())
        api().isc_dsql_free_statement(&status, &handle_, DSQL_drop);
    handle_ = 0;
}

void Statement::databaseClosing() {
    release();
}

// A cursor lives inside its transaction, while the prepared statement outlasts it and can be
// executed again in the next one.
void Statement::transactionEnding() {
    closeCursor();
}

void Statement::databaseGone() {
    // The database released the handles when it closed; nothing is left to free.
    databaseClosing();
    handle_ = 0;
    cursorOpen_ = false;
    // With the pointer null, the destructor and setDatabase do not call detachStatement on a
    // database that no longer exists.
    database_ = nullptr;
    databaseGone_ = true;
}

void Statement::transactionGone() {
    transactionEnding();
    transaction_ = nullptr;
    transactionGone_ = true;
}

namespace {

QByteArray textFor(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        case QMetaType::QDateTime:
            return value.toDateTime()
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                .toLatin1();
        case QMetaType::Double:
        case QMetaType::Float:
            // Seventeen significant digits are enough for any double to read back as the same
            // number; 0.1 travels as 0.10000000000000001.
            return QByteArray::number(value.toDouble(), 'g', 17);
        case QMetaType::Bool:
            return value.toBool() ? "TRUE" : "FALSE";
        case QMetaType::QByteArray:
            return value.toByteArray();
        default:
            return value.toString().toUtf8();
    }
}

}  // namespace

void Statement::bind(int i, const QVariant& value) {
    if (i < 0 || i >= in_.count()) throw Error(QStringLiteral("Parâmetro %1 inexistente.").arg(i));
    XSQLVAR& v = in_.var(i);
    // Only the indicator changes for a null; the type and data left by an earlier bind stay in
    // place and are not read.
    if (value.isNull() || !value.isValid()) {
        *v.sqlind = -1;
        return;
    }
    *v.sqlind = 0;
    if ((v.sqltype & ~1) == SQL_BLOB) {
        const QByteArray bytes =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : textFor(value);
        // The content is written to the server now, and the parameter carries just the eight-byte
        // blob id. The id belongs to the current transaction, so the statement has to be executed
        // in that same one.
        const ISC_QUAD id = createBlob(bytes);
        std::memcpy(v.sqldata, &id, sizeof id);
        return;
    }
    // Every other value travels as text and the server converts it to the
    // parameter's type, so conversions follow the server's own rules and a value
    // that does not convert is refused with the server's message.
    // Raw bytes travel as OCTETS.
    bindVarying(i, textFor(value), value.typeId() == QMetaType::QByteArray ? 1 : 0);
}

void Statement::bindText(int i, const QByteArray& bytes, int charsetId) {
    if (i < 0 || i >= in_.count()) throw Error(QStringLiteral("Parâmetro %1 inexistente.").arg(i));
    *in_.var(i).sqlind = 0;
    bindVarying(i, bytes, static_cast<short>(charsetId));
}

// Replaces the described type of the parameter with nullable VARYING. The text "abc" becomes five
// bytes, a length of 3 and the three characters, with sqllen 3.
void Statement::bindVarying(int i, const QByteArray& text, short charsetId) {
    XSQLVAR& v = in_.var(i);
    // 32765 bytes and the two-byte length make 32767, the largest value a signed short holds.
    if (text.size() > 32765) throw Error(QStringLiteral("Valor longo demais para o parâmetro."));
    v.sqltype = SQL_VARYING | 1;
    v.sqlsubtype = charsetId;
    v.sqlscale = 0;
    // The descriptor stores only a pointer, so the bytes are kept here until execution. One entry
    // per input lets a position be bound again without touching the others.
    inputStorage_.resize(static_cast<size_t>(in_.count()));
    QByteArray& storage = inputStorage_[static_cast<size_t>(i)];
    storage.resize(text.size() + 2);
    v.sqldata = storage.data();
    v.sqllen = static_cast<ISC_SHORT>(text.size());
    const unsigned short len = static_cast<unsigned short>(text.size());
    std::memcpy(v.sqldata, &len, 2);
    std::memcpy(v.sqldata + 2, text.constData(), text.size());
}

void Statement::bindNative(int i, short sqlType, short scale, const QByteArray& bytes) {
    if (i < 0 || i >= in_.count()) throw Error(QStringLiteral("Parâmetro %1 inexistente.").arg(i));
    int size = 0;
    // The type must come without its null bit; with the bit set no case matches and the call
    // throws.
    switch (sqlType) {
        case SQL_BOOLEAN:
            size = 1;
            break;
        case SQL_SHORT:
            size = 2;
            break;
        case SQL_LONG:
        case SQL_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            size = 4;
            break;
        case SQL_INT64:
        case SQL_DOUBLE:
        case SQL_TIMESTAMP:
            size = 8;
            break;
        default:
            throw Error(QStringLiteral("Tipo %1 não é de tamanho fixo.").arg(sqlType));
    }
    if (bytes.size() != size) throw Error(QStringLiteral("Valor de tamanho errado para o tipo."));
    XSQLVAR& v = in_.var(i);
    *v.sqlind = 0;
    v.sqltype = static_cast<ISC_SHORT>(sqlType | 1);
    v.sqlsubtype = 0;
    // Scale has a meaning for the integer types only: an INT64 of 1250 with scale -2 is 12.50.
    v.sqlscale = (sqlType == SQL_SHORT || sqlType == SQL_LONG || sqlType == SQL_INT64)
                     ? static_cast<ISC_SHORT>(scale)
                     : ISC_SHORT(0);
    v.sqllen = static_cast<ISC_SHORT>(size);
    inputStorage_.resize(static_cast<size_t>(in_.count()));
    QByteArray& storage = inputStorage_[static_cast<size_t>(i)];
    // Eight bytes aligned for any of these types.
    storage.resize(16);
    char* at = storage.data();
    // Moves up to the next multiple of 8: an address with remainder 5 moves by 3. The move is at
    // most 7, so the value ends within 15 of the 16 bytes.
    at += (8 - reinterpret_cast<uintptr_t>(at) % 8) % 8;
    std::memcpy(at, bytes.constData(), static_cast<size_t>(size));
    v.sqldata = at;
}

void Statement::execute() {
    if (!prepared()) throw Error(QStringLiteral("O comando não foi preparado."));
    requireReady();
    const Api& a = api();
    Status status;
    // The server refuses to execute a statement whose cursor is still open, so a repeated SELECT
    // starts by closing the last one.
    closeCursor();
    XSQLDA* in = in_.count() > 0 ? in_.get() : nullptr;
    // Read before the call, since a COMMIT or ROLLBACK sent as SQL text changes the transaction
    // underneath its object, which is told of it below.
    const bool wasActive = transaction_->inTransaction();
    if (returnsRows()) {
        a.isc_dsql_execute(&status, trHandle(), &handle_, 1, in);
        status.check();
        cursorOpen_ = true;
        return;
    }
    // Output columns without a cursor mean a single row, which execute2 writes straight into the
    // output buffers; there is nothing to fetch afterwards.
    if (out_.count() > 0) {
        a.isc_dsql_execute2(&status, trHandle(), &handle_, 1, in, out_.get());
    } else {
        a.isc_dsql_execute(&status, trHandle(), &handle_, 1, in);
    }
    status.check();
    if (type_ == StatementType::Commit || type_ == StatementType::Rollback ||
        type_ == StatementType::StartTransaction)
        transaction_->handleChangedByStatement(wasActive);
}

bool Statement::fetch() {
    if (!cursorOpen_) throw Error(QStringLiteral("O cursor não está aberto."));
    if (database_) database_->checkThread();
    Status status;
    const ISC_STATUS rc = api().isc_dsql_fetch(&status, &handle_, 1, out_.get());
    // 100 is the end of the rows, not an error. The cursor still counts as open until closeCursor
    // runs.
    if (rc == 100) return false;
    status.check();
    return true;
}

void Statement::closeCursor() {
    if (!cursorOpen_) return;
    // Cleared before the early return, so the flag is right even when the connection has already
    // gone. DSQL_close ends the cursor and keeps the statement prepared.
    cursorOpen_ = false;
    if (!handle_ || !database_ || !database_->connected()) return;
    Status status;
    api().isc_dsql_free_statement(&status, &handle_, DSQL_close);
}

QByteArray Statement::info(char item, int initialSize) {
    if (!prepared()) throw Error(QStringLiteral("O comando não foi preparado."));
    if (database_) database_->checkThread();
    const Api& a = api();
    int size = initialSize;
    for (;;) {
        QByteArray buffer(size, '\0');
        Status status;
        a.isc_dsql_sql_info(&status, &handle_, 1, &item, static_cast<short>(size), buffer.data());
        status.check();
        if (size < 32767 && replyTooSmall(buffer)) {
            // The size grows fourfold up to what a signed short can pass: 4096, 16384, then 32767
            // in place of 65536.
            size = std::min(size * 4, 32767);
            continue;
        }
        // A reply that needs more than the largest buffer a call takes is cut.
        return buffer;
    }
}

QString Statement::plan() {
    return readPlan(info(isc_info_sql_get_plan, 4096));
}

RecordCounts Statement::recordCounts() {
    return readRecordCounts(info(isc_info_sql_records, 64));
}

long long Statement::rowsAffected() {
    // Returns -1 for an unprepared statement, where recordCounts would throw.
    if (!prepared()) return -1;
    switch (type_) {
        case StatementType::Select:
        case StatementType::SelectForUpdate:
            return recordCounts().selected;
        case StatementType::Insert:
        case StatementType::Update:
        case StatementType::Delete:
        case StatementType::ExecProcedure: {
            // The select counter counts rows read on the way, so it stays out.
            return changedRows(recordCounts());
        }
        default:
            return -1;
    }
}

QByteArray Statement::readBlob(const ISC_QUAD& id) {
    requireReady();
    const Api& a = api();
    Status status;
    isc_blob_handle blob = 0;
    // The library takes a pointer it may write through, so it gets a copy of the caller's id.
    ISC_QUAD quad = id;
    a.isc_open_blob2(&status, dbHandle(), trHandle(), &blob, &quad, 0, nullptr);
    status.check();
    QByteArray bytes;
    char segment[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = a.isc_get_segment(&status, &blob, &got, sizeof segment, segment);
        if (rc == isc_segstr_eof) break;
        // isc_segment means the segment is longer than the buffer and the rest follows: one of
        // 40000 bytes arrives as 32768 and then 7232.
        if (rc != 0 && rc != isc_segment) {
            const Error error = Error::fromStatus(status.vector);
            // Closing uses a status of its own and its result is ignored, so the caller gets the
            // read error.
            Status ignored;
            a.isc_close_blob(&ignored, &blob);
            throw error;
        }
        bytes.append(segment, got);
    }
    a.isc_close_blob(&status, &blob);
    status.check();
    return bytes;
}

ISC_QUAD Statement::createBlob(const QByteArray& bytes) {
    requireReady();
    const Api& a = api();
    Status status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    a.isc_create_blob2(&status, dbHandle(), trHandle(), &blob, &id, 0, nullptr);
    status.check();
    // Pieces of 32768 bytes keep each length within an unsigned short: 70000 bytes go as 32768,
    // 32768 and 4464. Empty input writes no segment and gives an empty blob, not a NULL.
    for (qsizetype at = 0; at < bytes.size(); at += 32768) {
        const unsigned short len =
            static_cast<unsigned short>(std::min<qsizetype>(32768, bytes.size() - at));
        a.isc_put_segment(&status, &blob, len, bytes.constData() + at);
        if (status.failed()) {
            const Error error = Error::fromStatus(status.vector);
            Status ignored;
            // Cancelling discards the half-written blob, where closing would keep it.
            a.isc_cancel_blob(&ignored, &blob);
            throw error;
        }
    }
    a.isc_close_blob(&status, &blob);
    status.check();
    return id;
}

}  // namespace ib
