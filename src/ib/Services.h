#pragma once
// The server's service manager: backup, restore, validation, statistics,
// database properties, users and the server log. Each object holds its own
// attachment; nothing is shared between objects.
#include <ibase.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "ib/Parameters.h"
#include "ib/Replies.h"

namespace ib {

// How the service manager is reached. NamedPipe and SPX exist on the platforms
// the program came from; here they are accepted and refused at attach.
enum class Protocol { Local, TCP, NamedPipe, SPX };

// "Local", "TCP", "NamedPipe", "SPX" (exact, as the login dialog lists them).
QString protocolName(Protocol protocol);
std::optional<Protocol> protocolFromName(const QString& name);
bool protocolAvailable(Protocol protocol);

// One attachment to a service manager and the output of the service started on it.
class Service {
public:
    Service() = default;
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // "host" or "host/port"; not used with the local protocol.
    QString serverName;
    Protocol protocol = Protocol::Local;
    QStringList params;  // "user_name=...", "password=...", kept exactly as set
    // A caller that wants the platform's login prompt installs it here (this layer
    // knows nothing of windows). It starts from the held server, user and password;
    // what it confirms is kept for the next attach. Returning false cancels.
    bool loginPrompt = false;
    std::function<bool(QString& server, QString& user, QString& password)> onLogin;

    // "host/port:service_mgr", "host@service_mgr", "\\host\service_mgr" or "service_mgr".
    QString serviceName() const;
    QString paramValue(const QString& name) const { return ib::paramValue(params, name); }

    void attach();
    // The login prompt alone (when one is installed): what attach() asks first.
    // A caller on the interface thread asks here and attaches a copy elsewhere.
    void confirmLogin();
    // Server, protocol and parameter lines of `other`, without its prompt.
    void copyLoginFrom(const Service& other);
    // Safe when not attached; never throws (the handle is dropped either way).
    // May be called from another thread to stop the service: a call waiting for
    // output there sees it within a second and fails as not attached.
    void detach();
    bool attached() const;
    // Gives the attachment and the state of its run to `other` (detached before);
    // this object is left detached and can be attached again. So a call that may
    // outlive this object runs on one that its own thread owns.
    void handOver(Service& other);

    bool isRunning();
    // Asks for the running state at growing intervals (up to 50 ms apart) until
    // the run has stopped; false when it still runs after the limit.
    bool waitUntilStopped(std::chrono::milliseconds limit);
    // The next line of the running service's output, waiting up to `wait` for
    // it, as the server sends it (Firebird puts a blank where the line break
    // was, so a blank line reads " "). The empty line marks the end of the
    // output, after which eof() is true and the run has finished. Nothing when no
    // whole line came in the wait; the run goes on and can be asked again. A
    // failure of the service is thrown by start() or by the next query (this,
    // isRunning(), ...), and ends the output.
    std::optional<QString> pollLine(std::chrono::seconds wait);
    // The same, throwing an ib::Error when no line came in the wait.
    QString nextLine(std::chrono::seconds wait = std::chrono::seconds(60));
    // True until a service is started, and again once its output has ended.
    bool eof() const { return eof_; }
    // Every remaining line, without the empty end marker; waits for the end.
    QStringList readAllLines();

    // "LI-V3.0.11.33637 Firebird 3.0" style text.
    QString serverVersion();

    QByteArray attachParameters() const;
    // Queries sent to the service manager by this object.
    long long queriesSent() const;

    // Starts the action described by the block (action code first): a
    // subclass's startParameters(), sent by an object of another thread.
    void startService(const QByteArray& block);

protected:
    void requireAttached() const;
    // Reads the output to its end, so that the run is over and its error, if
    // any, is thrown.
    void waitForEnd();
    // The server answers at once, or within waitSeconds when it has to wait for output.
    QByteArray query(const QByteArray& items, int replySize, int waitSeconds = 0);

private:
    // Guards the handle between this object's calls and a detach from another thread.
    mutable std::mutex mutex_;
    isc_svc_handle handle_ = 0;
    std::atomic<bool> eof_{true};
    std::atomic<long long> queries_{0};
    QByteArray partial_;  // a line the wait cut short
};

// A backup file with its size in bytes; 0 leaves the last file unbounded.
struct BackupFile {
    QString name;
    qint64 length = 0;
};

class BackupService : public Service {
public:
    QString databaseName;  // a path on the service's server
    QList<BackupFile> backupFiles;
    bool metadataOnly = false;
    bool noGarbageCollect = false;
    bool ignoreLimbo = false;
    bool ignoreChecksums = false;
    bool nonTransportable = false;
    bool convertExternalTables = false;
    bool verbose = false;

    void start();
    QByteArray startParameters() const;
};

// A file of the restored database with its length in pages; 0: as long as needed.
struct DatabaseFile {
    QString name;
    qint64 pages = 0;
};

class RestoreService : public Service {
public:
    QStringList backupFiles;
    QList<DatabaseFile> databaseFiles;
    int pageSize = 0;     // 0: not sent (the backup's own)
    int pageBuffers = 0;  // 0: not sent
    bool replace = false;
    bool create = false;
    bool oneAtATime = false;
    bool noShadow = false;
    bool deactivateIndexes = false;
    bool noValidity = false;
    bool useAllSpace = false;
    bool verbose = false;

    void start();
    QByteArray startParameters() const;
};

class ValidationService : public Service {
public:
    // Repair runs the offline checks of the options below; on Firebird 3 their
    // report goes to the server's log, not to the output. Online validation
    // ignores the options and reports every relation in the output.
    enum class Mode { Repair, Online };

    QString databaseName;
    Mode mode = Mode::Repair;
    bool validateDb = false;
    bool full = false;
    bool checkDb = false;
    bool ignoreChecksum = false;
    bool sweepDb = false;
    bool mend = false;
    bool killShadows = false;

    void start();
    QByteArray startParameters() const;
};

class StatisticsService : public Service {
public:
    QString databaseName;
    // None set: the server's default report.
    bool dataPages = false;
    bool dbLog = false;
    bool headerPages = false;
    bool indexPages = false;
    bool systemRelations = false;

    void start();
    QByteArray startParameters() const;
};

// Database properties. Each request is its own service run and returns when the
// server has finished it.
class ConfigService : public Service {
public:
    enum class AccessMode { ReadOnly, ReadWrite };
    enum class WriteMode { Sync, Async };
    // Forced cuts every attachment after the wait; the others fail when
    // attachments or transactions remain after it.
    enum class Shutdown { Forced, DenyTransactions, DenyAttachments };
    // Firebird's shutdown states: multi-user maintenance (SYSDBA and the owner
    // may attach), single (one such attachment), full (none at all).
    enum class ShutdownMode { Multi, Single, Full };

    QString databaseName;

    void setAccessMode(AccessMode mode);
    void setSweepInterval(int transactions);
    void setSqlDialect(int dialect);
    void setWriteMode(WriteMode mode);
    void setPageBuffers(int buffers);
    void shutdownDatabase(Shutdown kind, int waitSeconds);
    void bringOnline();
    // Takes the database to `mode` (a shutdown database only to a stricter one);
    // with DenyAttachments it fails, leaving the database as it was, when an
    // attachment remains after the wait.
    void shutdownTo(ShutdownMode mode, Shutdown kind, int waitSeconds);
    // Back to normal use from any shutdown state.
    void bringOnlineNormal();
    void activateShadow();

private:
    void request(const QByteArray& block);
};

// Users of the server's security database. The request fields below are the
// ones sent by add and modify.
class SecurityService : public Service {
public:
    QString userName;
    // Modify sends the password only when it is not empty: Firebird 3 accepts an
    // empty one and the user can then no longer log in at all.
    QString password;
    QString firstName;
    QString middleName;
    QString lastName;
    int userId = 0;   // 0: not sent
    int groupId = 0;  // 0: not sent
    // Only Firebird's own display request reports the admin flag; InterBase
    // knows just the plain one, which leaves it false.
    bool adminInfo = false;

    QList<UserRecord> displayUsers();
    // The user named by userName; empty when there is no such user.
    QList<UserRecord> displayUser();
    void addUser();
    void modifyUser();
    void deleteUser();

    QByteArray userParameters(char action) const;

private:
    char displayAction() const;
    QList<UserRecord> readUsers();
};

// The server's log file, line by line.
class LogService : public Service {
public:
    void start();
    QByteArray startParameters() const;
};

}  // namespace ib
