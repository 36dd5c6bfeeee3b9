/*
 * Drives the server's service manager through the client library: it attaches with a login block,
 * starts an action described by a parameter block, and reads the output line by line or, for
 * users, piece by piece. The subclasses turn their public fields into a block and hand it to
 * startService(), which first drains the previous run on the same attachment. After that, query()
 * carries the questions about output and running state. The order is attach, start, read to the
 * end; eof_ tells the reading loops when to stop and partial_ holds a line that has not arrived
 * whole. The mutex covers the handle only, so that another thread may detach while a run is being
 * read.
 */
#include "ib/Services.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "ib/Client.h"
#include "ib/Error.h"
#include "ib/Replies.h"

namespace ib {
namespace {

// The client library takes the reply length as an unsigned short.
constexpr int kLineReply = 32 * 1024;
// At 61440 bytes this still fits the 65535 of an unsigned short. A longer user list does not need
// a larger buffer, as readUsers() joins it from several replies.
constexpr int kUsersReply = 60 * 1024;
// About five seconds of waiting for the server to free the attachment.
constexpr int kBusyRetries = 5000;
// How long the end of a run is waited for once its output has ended.
constexpr std::chrono::milliseconds kStopWait(30000);
// Upper bound of the doubling pause in waitUntilStopped().
constexpr std::chrono::milliseconds kLongestPause(50);
// Each turn of the waits that read a run to its end.
constexpr std::chrono::seconds kLineWait(1);

// Parameter blocks of a started service: strings carry a two-byte length,
// numbers are four bytes, both little-endian as the server expects.
class Block {
public:
    // The action code has to be the first byte of the block, and it carries neither length nor
    // value.
    explicit Block(char action) { data_.append(action); }
    // Appends code, length and UTF-8 bytes. The length counts bytes, not characters: 300 bytes are
    // 0x012C and go out as 0x2C 0x01. The limit of 0xFFFF keeps the written length equal to the
    // bytes that follow it; a mismatch would make the server misread every later item.
    Block& text(char code, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        const int size = std::min<int>(static_cast<int>(bytes.size()), 0xFFFF);
        data_.append(code);
        data_.append(static_cast<char>(size & 0xFF));
        data_.append(static_cast<char>((size >> 8) & 0xFF));
        data_.append(bytes.constData(), size);
        return *this;
    }
    // Lowest byte first whatever the byte order of the machine: 4096 goes out as 00 10 00 00.
    Block& number(char code, quint32 value) {
        data_.append(code);
        for (int i = 0; i < 4; ++i) data_.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    // For items whose value is a single byte, such as the access and write modes; the server
    // expects no length before it.
    Block& byte(char code, char value) {
        data_.append(code);
        data_.append(value);
        return *this;
    }
    // For items that mean something by their presence alone, such as verbose.
    Block& flag(char code) {
        data_.append(code);
        return *this;
    }
    // Options are sent only when one is set, so "none" means the server's default.
    Block& options(quint32 bits) { return bits ? number(isc_spb_options, bits) : *this; }
    QByteArray bytes() const { return data_; }

private:
    QByteArray data_;
};

// Ties the name used in a params line to its item code in the attach block.
struct SpbItem {
    const char* name;
    char code;
};

// The names must be lower case, since lineName() lowers what it is compared with. "user" and
// "role" are second spellings that lead to the same codes as the longer names.
constexpr SpbItem kAttachItems[] = {
    {"user_name", isc_spb_user_name}, {"user", isc_spb_user_name},
    {"password", isc_spb_password},   {"sql_role_name", isc_spb_sql_role_name},
    {"role", isc_spb_sql_role_name},  {"expected_db", isc_spb_expected_db},
};

// The part before the first '=', so " User_Name =x" gives "user_name". A line without '=' gives
// the whole line.
QString lineName(const QString& line) {
    return line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
}

// Text of blanks alone counts as missing, but a value that passes is returned as it was, with its
// outer blanks.
QString requireText(const QString& value, const QString& message) {
    if (value.trimmed().isEmpty()) throw Error(message);
    return value;
}

const QString kNoDatabase = QStringLiteral("Nenhum banco de dados informado.");

// The block has four bytes for a size; a larger one must not wrap around.
quint32 fileSize(qint64 value, const QString& file) {
    // 4294967295 still passes; 4294967296 would become 0 in the cast below. The callers ask only
    // for values above zero, so a negative one does not reach the cast.
    if (value > 0xFFFFFFFFLL)
        throw Error(QStringLiteral("Tamanho grande demais para %1: %2").arg(file).arg(value));
    return static_cast<quint32>(value);
}

}  // namespace

QString protocolName(Protocol protocol) {
    switch (protocol) {
        case Protocol::Local:
            return QStringLiteral("Local");
        case Protocol::TCP:
            return QStringLiteral("TCP");
        case Protocol::NamedPipe:
            return QStringLiteral("NamedPipe");
        case Protocol::SPX:
            return QStringLiteral("SPX");
    }
    // Reached only by a value outside the enum; the name is then empty.
    return {};
}

// Compares against protocolName(), so the two directions cannot drift apart. The match is exact:
// "tcp" finds nothing. A new protocol has to be added to this list too.
std::optional<Protocol> protocolFromName(const QString& name) {
    for (Protocol p : {Protocol::Local, Protocol::TCP, Protocol::NamedPipe, Protocol::SPX})
        if (name == protocolName(p)) return p;
    return std::nullopt;
}

// attach() asks this before it prompts for a login, so a refused protocol never bothers the user.
bool protocolAvailable(Protocol protocol) {
    return protocol == Protocol::Local || protocol == Protocol::TCP;
}

// ---------------------------------------------------------------------------

Service::~Service() {
    // Runs after the subclass part is gone, which is fine because detach() touches only members of
    // Service. No other thread may still be inside a call on this object by then, as the mutex
    // goes away with it.
    detach();
}

// The server name goes in unchanged, port included: "host/3050" over TCP gives
// "host/3050:service_mgr". The local protocol ignores it.
QString Service::serviceName() const {
    const QString manager = QStringLiteral("service_mgr");
    switch (protocol) {
        case Protocol::Local:
            return manager;
        case Protocol::TCP:
            return serverName + QLatin1Char(':') + manager;
        case Protocol::SPX:
            return serverName + QLatin1Char('@') + manager;
        case Protocol::NamedPipe:
            return QStringLiteral("\\\\") + serverName + QLatin1Char('\\') + manager;
    }
    return manager;
}

// Builds two version bytes and then one item per params line, in their order: code, length, value.
// "user=ABC" becomes the user name code, 3 and the three letters. Blank lines are skipped, while
// an unknown name throws instead of being dropped silently.
QByteArray Service::attachParameters() const {
    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    for (const QString& line : params) {
        if (line.trimmed().isEmpty()) continue;
        // Only the first '=' separates, so "password=a=b" keeps "a=b" as its value. The name is
        // trimmed but the value is not, and a line without '=' sends its item with an empty value.
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = lineName(line);
        const SpbItem* item = nullptr;
        for (const SpbItem& candidate : kAttachItems)
            if (name == QLatin1String(candidate.name)) item = &candidate;
        if (!item) throw Error(QStringLiteral("Parâmetro de serviço desconhecido: %1").arg(name));
        // At attach the items still carry one-byte lengths.
        const QByteArray value = eq < 0 ? QByteArray() : line.mid(eq + 1).toUtf8();
        const int size = std::min<int>(static_cast<int>(value.size()), 255);
        spb.append(item->code);
        spb.append(static_cast<char>(size));
        spb.append(value.constData(), size);
    }
    return spb;
}

// Does nothing unless the flag is set and a callback is installed. The callback works on
// serverName itself but on copies of the user and password, which reach params only when it
// returns true. "user_name" is preferred over "user" as the starting value.
void Service::confirmLogin() {
    if (!loginPrompt || !onLogin) return;
    QString user = paramValue(QStringLiteral("user_name"));
    if (user.isEmpty()) user = paramValue(QStringLiteral("user"));
    QString password = paramValue(QStringLiteral("password"));
    if (!onLogin(serverName, user, password)) throw Error(QStringLiteral("Login cancelado."));
    // Drops the old login lines under either spelling, so that the confirmed ones are not sent a
    // second time with stale values. Other lines, such as the role, keep their order behind them.
    QStringList kept;
    for (const QString& line : params) {
        const QString n = lineName(line);
        if (n != QLatin1String("user_name") && n != QLatin1String("user") &&
            n != QLatin1String("password"))
            kept << line;
    }
    params =
        QStringList{QStringLiteral("user_name=") + user, QStringLiteral("password=") + password} +
        kept;
}

// With the prompt off, the copy can attach on another thread without asking anything. The handle
// and the state of a run stay with `other`.
void Service::copyLoginFrom(const Service& other) {
    serverName = other.serverName;
    protocol = other.protocol;
    params = other.params;
    loginPrompt = false;
    onLogin = nullptr;
}

// Does nothing when already attached, so the login is not asked again. It throws on refusal or
// failure, and the object then stays detached.
void Service::attach() {
    if (attached()) return;
    if (!protocolAvailable(protocol))
        throw Error(QStringLiteral("O protocolo %1 não está disponível nesta plataforma.")
                        .arg(protocolName(protocol)));
    confirmLogin();
    const Api& a = api();
    // The prompt may have named the server.
    if (protocol == Protocol::TCP && serverName.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum servidor informado."));
    const QByteArray name = serviceName().toUtf8();
    const QByteArray spb = attachParameters();
    Status status;
    // The call fills a local handle, and handle_ is set only after success. Other threads
    // therefore see the object as detached until the attachment is usable, and the mutex is not
    // held during a slow connect.
    isc_svc_handle h = 0;
    a.isc_service_attach(&status, static_cast<unsigned short>(name.size()), name.constData(), &h,
                         static_cast<unsigned short>(spb.size()), spb.constData());
    if (status.failed()) {
        // The error is taken before the cleanup, and the cleanup reports into a status of its own,
        // so the reason thrown is that of the attach.
        const Error error = Error::fromStatus(status.vector);
        if (h) {
            Status ignored;
            a.isc_service_detach(&ignored, &h);
        }
        throw error;
    }
    {
        std::lock_guard lock(mutex_);
        handle_ = h;
    }
    // Nothing has been started on a new attachment, so there is no output to read, and text left
    // from an earlier one must not leak into the next line.
    eof_ = true;
    partial_.clear();
}

// Only a snapshot: another thread may detach right after it. That is why startService() and
// query() test the handle again under the lock.
bool Service::attached() const {
    std::lock_guard lock(mutex_);
    return handle_ != 0;
}

void Service::detach() {
    // Set before the lock, which may have to wait for a running query, so that loops testing eof_
    // can already stop.
    eof_ = true;
    std::lock_guard lock(mutex_);
    if (!handle_) return;
    Status status;
    api().isc_service_detach(&status, &handle_);
    // A failed detach means the attachment is already gone (a lost connection).
    handle_ = 0;
}

// The attachment moves and the login settings do not. Handing over to itself has to return early:
// it would otherwise detach its own handle and then lock one mutex twice.
void Service::handOver(Service& other) {
    if (&other == this) return;
    // Must come before the lock below, because detach() takes the same mutex, which is not
    // recursive. The scoped_lock then takes both without deadlock even if two objects hand over to
    // each other at once.
    other.detach();
    std::scoped_lock lock(mutex_, other.mutex_);
    other.handle_ = std::exchange(handle_, 0);
    other.eof_ = eof_.exchange(true);
    // A line cut short moves along, so the new owner completes it with the next reply.
    other.partial_ = std::exchange(partial_, QByteArray());
}

void Service::requireAttached() const {
    if (!attached()) throw Error(QStringLiteral("O serviço não está conectado."));
}

// Drains the old run, clears its state, then starts the new one, retrying while the server reports
// busy. It returns once the server has accepted the run; failures during the run come from later
// queries.
void Service::startService(const QByteArray& block) {
    requireAttached();
    // The server refuses a new run as busy while the last one is still going;
    // output nobody read is dropped, and so is a failure nobody asked for.
    try {
        // Both steps are needed: the first returns at once when the output has already ended,
        // while the run itself may still be going.
        waitForEnd();
        waitUntilStopped(kStopWait);
    } catch (const Error&) {
    }
    // Repeated here because the drain may have been left by an exception. A leftover piece would
    // otherwise be glued to the first line of the new run.
    eof_ = true;
    partial_.clear();
    for (int attempt = 0;; ++attempt) {
        Status status;
        {
            // Locked for each attempt and released during the pause, so a detach can get in
            // between; the handle test then ends the retries.
            std::lock_guard lock(mutex_);
            if (!handle_) throw Error(QStringLiteral("O serviço não está conectado."));
            api().isc_service_start(&status, &handle_, nullptr,
                                    static_cast<unsigned short>(block.size()), block.constData());
        }
        if (!status.failed()) break;
        // Firebird reports the last run as ended a moment before it takes the
        // next one on the same attachment.
        if (status.gdsCode() == isc_svc_in_use && attempt < kBusyRetries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        status.check();
    }
    // Only after a successful start; after a failed one eof() stays true and readers do not ask
    // for output that will never come.
    eof_ = false;
}

// The common path of the questions to the service manager. It throws when not attached or when the
// call fails; with waitSeconds at 0 no timeout item is sent.
QByteArray Service::query(const QByteArray& items, int replySize, int waitSeconds) {
    QByteArray send;
    if (waitSeconds > 0) {
        send.append(char(isc_info_svc_timeout));
        for (int i = 0; i < 4; ++i) send.append(static_cast<char>((waitSeconds >> (8 * i)) & 0xFF));
    }
    // The full buffer is returned, zero-filled behind the answer, so its size says nothing about
    // how much came; the readers go by the content. replySize has to fit an unsigned short.
    QByteArray reply(replySize, '\0');
    Status status;
    {
        // Held for the call: a detach from another thread waits for it (a second
        // at most while output is awaited) and never frees the handle under it.
        std::lock_guard lock(mutex_);
        if (!handle_) throw Error(QStringLiteral("O serviço não está conectado."));
        // Counted before the call, so a query that fails is included.
        ++queries_;
        api().isc_service_query(
            &status, &handle_, nullptr, static_cast<unsigned short>(send.size()),
            send.isEmpty() ? nullptr : send.constData(), static_cast<unsigned short>(items.size()),
            items.constData(), static_cast<unsigned short>(reply.size()), reply.data());
    }
    if (status.failed()) {
        // The started service's own failure is reported by whichever query comes
        // first, and it ends that service's output.
        eof_ = true;
        status.check();
    }
    return reply;
}

// Can throw the failure of the started service instead of answering, as any query can.
bool Service::isRunning() {
    return readRunning(query(QByteArray(1, char(isc_info_svc_running)), 16));
}

// Asks at least once, even with a limit of zero, since the time is tested only after an answer of
// "running". Errors from the question pass through to the caller.
bool Service::waitUntilStopped(std::chrono::milliseconds limit) {
    // The running state is answered at once, so the pause between questions is
    // ours: short at first, as a run usually stops a moment after its output.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::chrono::milliseconds pause(1);
    while (isRunning()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // The last pause is cut to the time left: with 10 ms to go and a pause of 50 it sleeps
        // about 10, then asks once more before giving up.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, as 64 is over the limit.
        pause = std::min(pause * 2, kLongestPause);
    }
    return true;
}

// Returns a line, an empty string at the end of the output, or nullopt when the wait ran out. The
// deadline is tested after each query, so a wait of zero still asks once and a longer one can
// overrun by the last query.
std::optional<QString> Service::pollLine(std::chrono::seconds wait) {
    if (eof_) return QString();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // The server waits for output a second at a time, so another thread that
        // detaches is never kept waiting long.
        const QByteArray reply = query(QByteArray(1, char(isc_info_svc_line)), kLineReply, 1);
        const ServiceLine got = readServiceLine(reply, partial_);
        // A reply without a line item also ends the output.
        if (!got.line) {
            eof_ = true;
            partial_.clear();
            return QString();
        }
        if (!got.waiting) {
            // Converted only when the line is whole, as a cut may fall inside a multi-byte
            // character.
            const QString text = QString::fromUtf8(partial_);
            // A whole line of no bytes is the end marker. It cannot be confused with a blank line
            // of the report, which arrives as a single space.
            const bool end = partial_.isEmpty();
            partial_.clear();
            if (end) {
                // Set before the wait below, so the output counts as ended even if that wait
                // throws.
                eof_ = true;
                // The output ends a moment before the run does; wait for it, so
                // that what the service wrote is complete when the caller goes on.
                waitUntilStopped(kStopWait);
            }
            return text;
        }
        // Nothing whole yet (a line cut by the wait stays in partial_).
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    }
}

// At the end of the output this returns the empty string and does not throw. After the timeout
// error it can be called again, since a partial line is kept.
QString Service::nextLine(std::chrono::seconds wait) {
    if (const std::optional<QString> line = pollLine(wait)) return *line;
    throw Error(QStringLiteral("O serviço não enviou nenhuma linha em %1 s.").arg(wait.count()));
}

// Polls in turns of one second with no limit overall, so it takes as long as the run does.
// Failures of the service are thrown and the lines read so far are lost with them.
QStringList Service::readAllLines() {
    QStringList lines;
    while (!eof_) {
        const std::optional<QString> line = pollLine(kLineWait);
        // Testing eof_ again after the poll keeps the end marker out of the list, because the poll
        // that returns the marker has just set it.
        if (line && !eof_) lines << *line;
    }
    return lines;
}

void Service::waitForEnd() {
    while (!eof_) pollLine(kLineWait);
}

// The counter is atomic, so it can be read from another thread without waiting for a query.
long long Service::queriesSent() const {
    return queries_;
}

// Needs an attachment but starts no service, and leaves the output state alone unless the query
// fails.
QString Service::serverVersion() {
    return readServerVersion(query(QByteArray(1, char(isc_info_svc_server_version)), 512));
}

// ---------------------------------------------------------------------------

QByteArray BackupService::startParameters() const {
    // Checked before anything is sent, so a bad request throws while the previous run is still
    // untouched.
    requireText(databaseName, kNoDatabase);
    if (backupFiles.isEmpty()) throw Error(QStringLiteral("Nenhum arquivo de backup informado."));
    Block b(isc_action_svc_backup);
    b.text(isc_spb_dbname, databaseName);
    for (const BackupFile& file : backupFiles) {
        b.text(isc_spb_bkp_file,
               requireText(file.name, QStringLiteral("Arquivo de backup sem nome.")));
        // The length item names no file: it belongs to the file item just before it and has to
        // follow it directly.
        if (file.length > 0) b.number(isc_spb_bkp_length, fileSize(file.length, file.name));
    }
    quint32 bits = 0;
    if (metadataOnly) bits |= isc_spb_bkp_metadata_only;
    if (noGarbageCollect) bits |= isc_spb_bkp_no_garbage_collect;
    if (ignoreLimbo) bits |= isc_spb_bkp_ignore_limbo;
    if (ignoreChecksums) bits |= isc_spb_bkp_ignore_checksums;
    if (nonTransportable) bits |= isc_spb_bkp_non_transportable;
    if (convertExternalTables) bits |= isc_spb_bkp_convert;
    // Adds nothing when no flag was set.
    b.options(bits);
    if (verbose) b.flag(isc_spb_verbose);
    return b.bytes();
}

// Returns when the run has started; the caller reads the output to learn how it ends.
void BackupService::start() {
    startService(startParameters());
}

QByteArray RestoreService::startParameters() const {
    // Both lists are needed: the backup files are the source and the database files the target.
    if (backupFiles.isEmpty()) throw Error(QStringLiteral("Nenhum arquivo de backup informado."));
    if (databaseFiles.isEmpty()) throw Error(kNoDatabase);
    Block b(isc_action_svc_restore);
    for (const QString& file : backupFiles)
        b.text(isc_spb_bkp_file, requireText(file, QStringLiteral("Arquivo de backup sem nome.")));
    for (const DatabaseFile& file : databaseFiles) {
        b.text(isc_spb_dbname, requireText(file.name, kNoDatabase));
        // Counted in pages, unlike the byte lengths of a backup, and again tied to the file item
        // before it.
        if (file.pages > 0) b.number(isc_spb_res_length, fileSize(file.pages, file.name));
    }
    if (pageSize > 0) b.number(isc_spb_res_page_size, static_cast<quint32>(pageSize));
    if (pageBuffers > 0) b.number(isc_spb_res_buffers, static_cast<quint32>(pageBuffers));
    quint32 bits = 0;
    // Replace and create are sent exactly as set; neither is implied when both are false.
    if (replace) bits |= isc_spb_res_replace;
    if (create) bits |= isc_spb_res_create;
    if (oneAtATime) bits |= isc_spb_res_one_at_a_time;
    if (noShadow) bits |= isc_spb_res_no_shadow;
    if (deactivateIndexes) bits |= isc_spb_res_deactivate_idx;
    if (noValidity) bits |= isc_spb_res_no_validity;
    if (useAllSpace) bits |= isc_spb_res_use_all_space;
    b.options(bits);
    if (verbose) b.flag(isc_spb_verbose);
    return b.bytes();
}

void RestoreService::start() {
    startService(startParameters());
}

QByteArray ValidationService::startParameters() const {
    requireText(databaseName, kNoDatabase);
    // Online validation is a different action that takes only the database name, so it returns
    // before the repair options are looked at.
    if (mode == Mode::Online)
        return Block(isc_action_svc_validate).text(isc_spb_dbname, databaseName).bytes();
    quint32 bits = 0;
    if (validateDb) bits |= isc_spb_rpr_validate_db;
    if (full) bits |= isc_spb_rpr_full;
    if (checkDb) bits |= isc_spb_rpr_check_db;
    if (ignoreChecksum) bits |= isc_spb_rpr_ignore_checksum;
    if (sweepDb) bits |= isc_spb_rpr_sweep_db;
    if (mend) bits |= isc_spb_rpr_mend_db;
    if (killShadows) bits |= isc_spb_rpr_kill_shadows;
    // With no option set, the request holds just the action and the database name.
    return Block(isc_action_svc_repair).text(isc_spb_dbname, databaseName).options(bits).bytes();
}

void ValidationService::start() {
    startService(startParameters());
}

QByteArray StatisticsService::startParameters() const {
    requireText(databaseName, kNoDatabase);
    quint32 bits = 0;
    if (dataPages) bits |= isc_spb_sts_data_pages;
    if (dbLog) bits |= isc_spb_sts_db_log;
    if (headerPages) bits |= isc_spb_sts_hdr_pages;
    if (indexPages) bits |= isc_spb_sts_idx_pages;
    if (systemRelations) bits |= isc_spb_sts_sys_relations;
    return Block(isc_action_svc_db_stats).text(isc_spb_dbname, databaseName).options(bits).bytes();
}

void StatisticsService::start() {
    startService(startParameters());
}

// ---------------------------------------------------------------------------

void ConfigService::request(const QByteArray& block) {
    startService(block);
    waitForEnd();
}

namespace {
// The common head of the property requests, action and then database name. The caller adds the one
// property it changes, and a missing name throws before anything starts.
Block properties(const QString& databaseName) {
    Block b(isc_action_svc_properties);
    b.text(isc_spb_dbname, requireText(databaseName, kNoDatabase));
    return b;
}
}  // namespace

void ConfigService::setAccessMode(AccessMode mode) {
    const char value =
        mode == AccessMode::ReadOnly ? isc_spb_prp_am_readonly : isc_spb_prp_am_readwrite;
    request(properties(databaseName).byte(isc_spb_prp_access_mode, value).bytes());
}

void ConfigService::setSweepInterval(int transactions) {
    // Zero is accepted. A negative number must be stopped here, as the cast would turn -1 into
    // 4294967295.
    if (transactions < 0)
        throw Error(QStringLiteral("Intervalo de varredura inválido: %1").arg(transactions));
    request(properties(databaseName)
                .number(isc_spb_prp_sweep_interval, static_cast<quint32>(transactions))
                .bytes());
}

void ConfigService::setSqlDialect(int dialect) {
    if (dialect < 1 || dialect > 3)
        throw Error(QStringLiteral("Dialeto SQL inválido: %1").arg(dialect));
    request(properties(databaseName)
                .number(isc_spb_prp_set_sql_dialect, static_cast<quint32>(dialect))
                .bytes());
}

void ConfigService::setWriteMode(WriteMode mode) {
    const char value = mode == WriteMode::Sync ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async;
    request(properties(databaseName).byte(isc_spb_prp_write_mode, value).bytes());
}

void ConfigService::setPageBuffers(int buffers) {
    if (buffers < 0) throw Error(QStringLiteral("Número de buffers inválido: %1").arg(buffers));
    request(properties(databaseName)
                .number(isc_spb_prp_page_buffers, static_cast<quint32>(buffers))
                .bytes());
}

void ConfigService::shutdownDatabase(Shutdown kind, int waitSeconds) {
    if (waitSeconds < 0)
        throw Error(QStringLiteral("Tempo de espera inválido: %1").arg(waitSeconds));
    // Forced is the default; the two tests below replace it for the gentler kinds. The wait
    // travels as the value of the chosen code.
    char code = isc_spb_prp_shutdown_db;
    if (kind == Shutdown::DenyTransactions) code = isc_spb_prp_deny_new_transactions;
    if (kind == Shutdown::DenyAttachments) code = isc_spb_prp_deny_new_attachments;
    request(properties(databaseName).number(code, static_cast<quint32>(waitSeconds)).bytes());
}

// Sends two items, the state to reach and the way to get there with its wait. The codes differ
// from those of shutdownDatabase(), which sends no target state.
void ConfigService::shutdownTo(ShutdownMode mode, Shutdown kind, int waitSeconds) {
    if (waitSeconds < 0)
        throw Error(QStringLiteral("Tempo de espera inválido: %1").arg(waitSeconds));
    char estado = isc_spb_prp_sm_multi;
    if (mode == ShutdownMode::Single) estado = isc_spb_prp_sm_single;
    if (mode == ShutdownMode::Full) estado = isc_spb_prp_sm_full;
    char code = isc_spb_prp_force_shutdown;
    if (kind == Shutdown::DenyTransactions) code = isc_spb_prp_transactions_shutdown;
    if (kind == Shutdown::DenyAttachments) code = isc_spb_prp_attachments_shutdown;
    request(properties(databaseName)
                .byte(isc_spb_prp_shutdown_mode, estado)
                .number(code, static_cast<quint32>(waitSeconds))
                .bytes());
}

// Goes online by naming the normal state, the counterpart of shutdownTo(); bringOnline() uses an
// option bit instead.
void ConfigService::bringOnlineNormal() {
    request(properties(databaseName).byte(isc_spb_prp_online_mode, isc_spb_prp_sm_normal).bytes());
}

void ConfigService::bringOnline() {
    request(properties(databaseName).options(isc_spb_prp_db_online).bytes());
}

void ConfigService::activateShadow() {
    request(properties(databaseName).options(isc_spb_prp_activate).bytes());
}

// ---------------------------------------------------------------------------

QByteArray SecurityService::userParameters(char action) const {
    Block b(action);
    // The display actions may go without a name, which then means every user; the others must say
    // whom they act on.
    const bool needsName =
        action != isc_action_svc_display_user && action != isc_action_svc_display_user_adm;
    if (needsName || !userName.isEmpty())
        b.text(isc_spb_sec_username,
               requireText(userName, QStringLiteral("Nenhum usuário informado.")));
    if (action == isc_action_svc_add_user || action == isc_action_svc_modify_user) {
        // A new user always gets a password item, even an empty one; a change sends it only when
        // there is something to set.
        if (action == isc_action_svc_add_user || !password.isEmpty())
            b.text(isc_spb_sec_password, password);
        // A change sends the three names even when empty, which is how a name can be cleared. The
        // caller therefore has to fill in the names that should stay.
        if (!firstName.isEmpty() || action == isc_action_svc_modify_user)
            b.text(isc_spb_sec_firstname, firstName);
        if (!middleName.isEmpty() || action == isc_action_svc_modify_user)
            b.text(isc_spb_sec_middlename, middleName);
        if (!lastName.isEmpty() || action == isc_action_svc_modify_user)
            b.text(isc_spb_sec_lastname, lastName);
        // Zero is left out, so a change cannot set an id back to 0.
        if (userId > 0) b.number(isc_spb_sec_userid, static_cast<quint32>(userId));
        if (groupId > 0) b.number(isc_spb_sec_groupid, static_cast<quint32>(groupId));
    }
    return b.bytes();
}

// Collects the pieces in data until readUsersPiece() says there are no more, and parses only the
// joined bytes, so the parser sees one continuous list.
QList<UserRecord> SecurityService::readUsers() {
    QByteArray data;
    for (;;) {
        const QByteArray reply = query(QByteArray(1, char(isc_info_svc_get_users)), kUsersReply);
        if (!readUsersPiece(reply, data)) break;
    }
    waitForEnd();
    // The qualifier is needed: inside the class, plain readUsers finds this member and hides the
    // free function.
    return ib::readUsers(data);
}

char SecurityService::displayAction() const {
    return adminInfo ? char(isc_action_svc_display_user_adm) : char(isc_action_svc_display_user);
}

// Sends the action code alone, so a userName left in the object does not narrow the list.
QList<UserRecord> SecurityService::displayUsers() {
    startService(Block(displayAction()).bytes());
    return readUsers();
}

QList<UserRecord> SecurityService::displayUser() {
    // Tested here because userParameters() leaves out an empty name for a display action, and the
    // server would then list every user.
    requireText(userName, QStringLiteral("Nenhum usuário informado."));
    startService(userParameters(displayAction()));
    return readUsers();
}

void SecurityService::addUser() {
    startService(userParameters(isc_action_svc_add_user));
    waitForEnd();
}

void SecurityService::modifyUser() {
    startService(userParameters(isc_action_svc_modify_user));
    waitForEnd();
}

// Only userName matters here; the other request fields are not sent.
void SecurityService::deleteUser() {
    startService(userParameters(isc_action_svc_delete_user));
    waitForEnd();
}

// ---------------------------------------------------------------------------

QByteArray LogService::startParameters() const {
    // The action code is the whole request.
    return Block(isc_action_svc_get_fb_log).bytes();
}

// The log then arrives as ordinary output, to be read with pollLine() or readAllLines().
void LogService::start() {
    startService(startParameters());
}

}  // namespace ib
