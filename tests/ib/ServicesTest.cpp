/*
 * Runs the service classes for backup, restore, validation, statistics, configuration, users and
 * the log against a real Firebird engine, over TCP to a test server or in-process through the
 * local protocol. A test builds a Place, lets login() fill in protocol, server and credentials,
 * attaches, sets properties, starts a run and reads its output until eof(). Effects are then
 * checked from outside the service, through a fresh database connection, a second login or the
 * files on disk. Failures are turned into text by errorOf(), and the same object is often used
 * again afterwards to show that an error left it in order.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include "ib/Database.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "ib/Services.h"
#include "support/TestDatabases.h"

namespace ib {
// Test names and failure reports show the protocol by name.
static void PrintTo(Protocol protocol, std::ostream* out) {
    *out << protocolName(protocol).toStdString();
}
}  // namespace ib

namespace {

using testsupport::TestServer;

// The embedded engine does not check it.
const QString kEmbeddedPassword = QStringLiteral("masterkey");

// A plain case-sensitive substring search. An empty list gives false, so a check that some text is
// absent also holds for a run that printed nothing.
bool anyContains(const QStringList& lines, const QString& text) {
    for (const QString& line : lines)
        if (line.contains(text)) return true;
    return false;
}

// Turns a thrown ib::Error into its message, so an empty result reads as success. Other exception
// types pass through and fail the test.
QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ib::Error& e) {
        return e.message();
    }
    return {};
}

// Where a service runs: on the test server over TCP, or in-process through the
// local protocol with files in a temporary folder.
class Place {
public:
    // The server is looked up for TCP alone, so a Local place works with no test server and leaves
    // server_ at its default value. TCP tests state REQUIRE_TEST_SERVER before they build one.
    explicit Place(ib::Protocol protocol) : protocol_(protocol) {
        if (tcp()) server_ = TestServer::get();
    }
    bool tcp() const { return protocol_ == ib::Protocol::TCP; }
    // Replaces the whole parameter list, so a second login() also drops whatever a test appended
    // or changed. The order matters: tests reach the password as params[1].
    void login(ib::Service& s) const {
        s.protocol = protocol_;
        s.serverName = tcp() ? server_.host : QString();
        s.params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + password()};
    }
    QString password() const { return tcp() ? server_.password : kEmbeddedPassword; }
    // Paths as the service's server sees them.
    QString employee(const QString& name) const {
        return tcp() ? server_.copyOfEmployee(name) : testsupport::copyOfEmployee(folder_, name);
    }
    // Gives a path and creates nothing. Over TCP the files share one data folder, so the name gets
    // a random prefix, and two calls with the same name give two different paths: keep the result
    // in a variable. In the Local folder the plain name is enough.
    QString file(const QString& name) const {
        return tcp() ? server_.dataDir + QLatin1Char('/') + unique() + QLatin1Char('-') + name
                     : folder_.file(name);
    }
    // Services take the bare path, while a database connection over TCP needs the form that
    // databaseName() builds from it. Tests therefore keep the bare path and convert it here.
    void open(ib::Database& db, const QString& path) const {
        db.databaseName = tcp() ? server_.databaseName(path) : path;
        testsupport::setCredentials(db, QStringLiteral("SYSDBA"), password());
        db.open();
    }
    // Returns the first column of the first row as text, which is why counts are compared with
    // strings such as "42". The connection, transaction and query are local and are destroyed in
    // reverse order: query, transaction, connection.
    QString scalar(const QString& path, const QString& sql) const {
        ib::Database db;
        open(db, path);
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setSql(sql);
        q.open();
        return q.asString(0);
    }
    // Opens a new connection for the reading, so a property that a service has just changed is not
    // judged by what an older connection knew.
    ib::DatabaseInfo info(const QString& path) const {
        ib::Database db;
        open(db, path);
        return ib::DatabaseInfo::read(db);
    }
    // Id128 gives 32 hex digits without braces or dashes, of which the first 8 are kept in upper
    // case, for example 3F2A90BC. The upper case matters for user names, which are compared
    // exactly with what the server lists.
    static QString unique() { return QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper(); }

private:
    ib::Protocol protocol_;
    TestServer server_;
    // Tests declare the Place before their services and databases, so those are destroyed first
    // and the folder object outlives them.
    testsupport::TempFolder folder_;
};

// The Local protocol needs no server, so the requirement applies to TCP alone. It expands to an
// unbraced if and belongs on a line of its own at the start of a test body.
#define REQUIRE_PLACE(protocol) \
    if ((protocol) == ib::Protocol::TCP) REQUIRE_TEST_SERVER();

// ---------------------------------------------------------------------------

TEST(ServiceName, FollowsTheProtocol) {
    struct Case {
        ib::Protocol protocol;
        const char* server;
        const char* name;
    };
    // Building the name needs no attachment. Local drops the server name, and a port such as /3051
    // is carried through unchanged in front of the colon. The named pipe literal, once unescaped,
    // reads \\srv01\service_mgr.
    const Case cases[] = {
        {ib::Protocol::Local, "ignored", "service_mgr"},
        {ib::Protocol::TCP, "srv01", "srv01:service_mgr"},
        {ib::Protocol::TCP, "127.0.0.1/3051", "127.0.0.1/3051:service_mgr"},
        {ib::Protocol::SPX, "srv01", "srv01@service_mgr"},
        {ib::Protocol::NamedPipe, "srv01", "\\\\srv01\\service_mgr"},
    };
    for (const Case& c : cases) {
        ib::Service s;
        s.protocol = c.protocol;
        s.serverName = QString::fromUtf8(c.server);
        EXPECT_EQ(s.serviceName().toStdString(), std::string(c.name));
        // The two conversions must be inverses for the protocols in the table.
        EXPECT_EQ(ib::protocolFromName(ib::protocolName(c.protocol)), c.protocol);
    }
    // Lower-case "tcp" gives no value instead of falling back to some protocol.
    EXPECT_FALSE(ib::protocolFromName(QStringLiteral("tcp")).has_value());
}

TEST(ServiceAttach, NamedPipeAndSpxAreRefusedAndTheObjectStaysUsable) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    for (ib::Protocol protocol : {ib::Protocol::NamedPipe, ib::Protocol::SPX}) {
        ib::Service s;
        place.login(s);
        // Set after login(), so server name and credentials are those of a working TCP login and
        // the protocol is the one thing that can be refused.
        s.protocol = protocol;
        const QString message = errorOf([&] { s.attach(); });
        EXPECT_TRUE(message.contains(ib::protocolName(protocol)) &&
                    message.contains("não está disponível"))
            << message.toStdString();
        EXPECT_FALSE(s.attached());
        // Nothing but the protocol is put back: the refused attach must have left the server name
        // and parameters as they were.
        s.protocol = ib::Protocol::TCP;
        s.attach();
        EXPECT_TRUE(s.serverVersion().contains("Firebird"));
    }
}

TEST(ServiceAttach, FailuresGiveTheServersMessageAndLeaveTheObjectReusable) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    struct Case {
        const char* what;
        // Applied after login(), so each case breaks one thing in a setup that would otherwise
        // attach. The wrong password case overwrites params[1] and depends on the order that
        // login() writes.
        std::function<void(ib::Service&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"wrong password", [](ib::Service& s) { s.params[1] = "password=" + Place::unique(); },
         "Your user name and password are not defined"},
        {"no server", [](ib::Service& s) { s.serverName.clear(); }, "Nenhum servidor informado"},
        {"nobody listening", [](ib::Service& s) { s.serverName = "127.0.0.1/1"; },
         "Unable to complete network request"},
        {"unknown parameter", [](ib::Service& s) { s.params << "colour=blue"; }, "colour"},
    };
    for (const Case& c : cases) {
        ib::Service s;
        place.login(s);
        c.spoil(s);
        const QString message = errorOf([&] { s.attach(); });
        EXPECT_TRUE(message.contains(c.expected)) << c.what << ": " << message.toStdString();
        EXPECT_FALSE(s.attached()) << c.what;
        // Detaching after a failed attach must do nothing. The login() that follows undoes the
        // damage whichever case it was, since it sets protocol, server and the full parameter list
        // again.
        s.detach();
        place.login(s);
        s.attach();
        EXPECT_TRUE(s.attached()) << c.what;
        s.detach();
        // A second detach in a row must be harmless too.
        s.detach();
        EXPECT_FALSE(s.attached());
    }
}

TEST(ServiceAttach, LoginPromptConfirmsOrCancels) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::Service s;
    place.login(s);
    const QString server = s.serverName;
    // A random password that the server would refuse, so the attach below can succeed only if the
    // one supplied by the handler is used.
    const QString held = Place::unique();
    s.params[1] = QStringLiteral("password=") + held;
    s.loginPrompt = true;
    QString seenServer, seenUser;
    bool sawHeldPassword = false;
    // The handler receives the current server, user and password by reference: what it writes is
    // what the attach uses, and its return value confirms or cancels.
    s.onLogin = [&](QString& srv, QString& user, QString& password) {
        seenServer = srv;
        seenUser = user;
        // Kept as a flag, so a failure report shows true or false and not the password.
        sawHeldPassword = password == held;
        password = place.password();
        return true;
    };
    s.attach();
    EXPECT_TRUE(s.attached());
    EXPECT_EQ(seenServer, server);
    EXPECT_EQ(seenUser, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(sawHeldPassword);
    // What the prompt confirmed is what the next attach starts from.
    EXPECT_TRUE(s.params[1] == QStringLiteral("password=") + place.password());
    s.detach();

    // The parameters now hold the right password, so the error comes from the cancel and not from
    // the credentials. Cancelling is reported as an error, not as a silent return.
    s.onLogin = [](QString&, QString&, QString&) { return false; };
    EXPECT_FALSE(errorOf([&] { s.attach(); }).isEmpty());
    EXPECT_FALSE(s.attached());
}

TEST(ServiceOutput, NeedsAnAttachmentAndStartsAtEnd) {
    ib::BackupService b;
    // With no run started the object already counts as finished, so a loop on !eof() ends at once
    // and nextLine() gives an empty string without an attachment.
    EXPECT_TRUE(b.eof());
    EXPECT_EQ(b.nextLine(), QString());
    b.databaseName = "x.fdb";
    // Database and file are filled in so that start() has its input and complains about the
    // missing attachment, not about a missing property.
    b.backupFiles = {{"x.fbk", 0}};
    EXPECT_TRUE(errorOf([&] { b.start(); }).contains("não está conectado"));
    EXPECT_TRUE(errorOf([&] { b.isRunning(); }).contains("não está conectado"));
    b.backupFiles.clear();
    EXPECT_FALSE(errorOf([&] { b.startParameters(); }).isEmpty());
}

// ---------------------------------------------------------------------------

class ServiceRoundTrip : public testing::TestWithParam<ib::Protocol> {};

// The same steps run once for each protocol in the instantiation below. Row counts are compared
// between source and copy, so no fixed number is needed.
TEST_P(ServiceRoundTrip, BackupThenRestoreWithVerboseOutput) {
    REQUIRE_PLACE(GetParam());
    const Place place(GetParam());
    const QString source = place.employee("source.fdb");
    const QString backupFile = place.file("emp.fbk");
    const QString restored = place.file("restored.fdb");

    ib::BackupService backup;
    place.login(backup);
    backup.attach();
    backup.databaseName = source;
    backup.backupFiles = {{backupFile, 0}};
    backup.verbose = true;
    backup.start();
    const QStringList backupLines = backup.readAllLines();
    EXPECT_TRUE(backup.eof());
    // A loose bound that tells a verbose run from a silent one, which gives no lines at all in the
    // split-file test.
    EXPECT_GT(backupLines.size(), 50);
    EXPECT_TRUE(anyContains(backupLines, "writing data for table EMPLOYEE"));
    backup.detach();

    ib::RestoreService restore;
    place.login(restore);
    restore.attach();
    restore.backupFiles = {backupFile};
    restore.databaseFiles = {{restored, 0}};
    restore.create = true;
    restore.verbose = true;
    restore.start();
    // Reads line by line, where the backup above used readAllLines(). The call that meets the end
    // returns an empty string and sets eof(), so that string is appended as the last element.
    // Since eof() is false after start(), the list has at least one element when last() is called.
    QStringList restoreLines;
    while (!restore.eof()) restoreLines << restore.nextLine();
    EXPECT_EQ(restoreLines.last(), QString());  // the end marker
    EXPECT_TRUE(anyContains(restoreLines, "restoring data for table EMPLOYEE"));
    restore.detach();

    const QString count = QStringLiteral("select count(*) from employee");
    EXPECT_EQ(place.scalar(restored, count), place.scalar(source, count));
    // Relation names are unique, so a count of 4 means that each of the four tables exists in the
    // restored database.
    EXPECT_EQ(place.scalar(restored,
                           "select count(*) from rdb$relations where rdb$relation_name in "
                           "('EMPLOYEE', 'DEPARTMENT', 'PROJECT', 'SALARY_HISTORY')"),
              QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(ServiceProtocols, ServiceRoundTrip,
                         testing::Values(ib::Protocol::TCP, ib::Protocol::Local),
                         [](const auto& info) {
                             // The text becomes part of the test's name, where GoogleTest accepts
                             // letters, digits and underscores, so protocol names used here must
                             // keep to those.
                             return ib::protocolName(info.param).toStdString();
                         });

TEST(ServiceBackupRestore, SplitFilesAndOptionsWithoutVerbose) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    const QString source = place.employee("source.fdb");
    const QString part1 = place.file("part1.fbk"), part2 = place.file("part2.fbk");
    ib::BackupService backup;
    place.login(backup);
    backup.attach();
    backup.databaseName = source;
    // The first part is capped at 40000 bytes and the second, with size 0, takes the rest. The
    // size checks below rest on the sample database being too big for one part.
    backup.backupFiles = {{part1, 40000}, {part2, 0}};
    backup.noGarbageCollect = true;
    backup.ignoreLimbo = true;
    backup.start();
    // Without verbose output the console only polls the running state.
    while (backup.isRunning()) {
    }
    EXPECT_TRUE(backup.readAllLines().isEmpty());
    // QFile opens the path as the server knows it, so the test process and the server must see the
    // same file system.
    EXPECT_GT(QFile(part1).size(), 0);
    EXPECT_LE(QFile(part1).size(), 40000);
    EXPECT_GT(QFile(part2).size(), 0);

    const QString main = place.file("multi.fdb"), secondary = place.file("multi.fd2");
    ib::RestoreService restore;
    place.login(restore);
    restore.attach();
    restore.backupFiles = {part1, part2};
    // For database files the number is a length in pages, not bytes: the main file gets 200 pages
    // and the secondary one, with 0, takes what follows.
    restore.databaseFiles = {{main, 200}, {secondary, 0}};
    restore.create = true;
    restore.deactivateIndexes = true;
    restore.noValidity = true;
    restore.oneAtATime = true;
    restore.noShadow = true;
    restore.useAllSpace = true;
    restore.pageBuffers = 512;
    restore.start();
    EXPECT_TRUE(restore.readAllLines().isEmpty());
    EXPECT_EQ(place.scalar(main, "select count(*) from employee"), QStringLiteral("42"));
    // RDB$FILES has no row for the primary file, so the name found there must be that of the
    // secondary one. The trim removes padding before the exact comparison.
    EXPECT_EQ(place.scalar(main, "select trim(rdb$file_name) from rdb$files"), secondary);
    // A count of 1 says both that the index NAMEX was restored and that it was left inactive,
    // which is the visible effect of deactivateIndexes.
    EXPECT_EQ(place.scalar(main,
                           "select count(*) from rdb$indices where rdb$index_name = 'NAMEX' "
                           "and rdb$index_inactive = 1"),
              QStringLiteral("1"));
}

TEST(ServiceBackupRestore, PageSize1024IsRoundedUpAndReplaceOverwrites) {
    const Place place(ib::Protocol::Local);
    const QString source = place.employee("source.fdb");
    const QString backupFile = place.file("emp.fbk");
    ib::BackupService backup;
    place.login(backup);
    backup.attach();
    backup.databaseName = source;
    backup.backupFiles = {{backupFile, 0}};
    backup.metadataOnly = true;
    backup.start();
    // Nothing is expected from the lines. Reading to the end waits for the backup to finish, so
    // that the restore gets a complete file.
    backup.readAllLines();

    // Without replace the restore refuses the existing file, and the object
    // goes on with the next run.
    ib::RestoreService restore;
    place.login(restore);
    restore.attach();
    restore.backupFiles = {backupFile};
    // The target is the database that was just backed up, so the file is sure to exist and the
    // first restore must be refused.
    restore.databaseFiles = {{source, 0}};
    restore.create = true;
    // Both calls are wrapped because the refusal may come with start() or only once the output is
    // read.
    EXPECT_TRUE(errorOf([&] {
                    restore.start();
                    restore.readAllLines();
                }).contains("already exists"));
    EXPECT_TRUE(restore.eof());

    // The same attached object runs again with create swapped for replace. Verbose is turned on
    // because the note about the page size is a line of the output.
    restore.create = false;
    restore.replace = true;
    restore.pageSize = 1024;
    restore.verbose = true;
    restore.start();
    EXPECT_TRUE(anyContains(restore.readAllLines(), "rounded up to 4096"));
    restore.detach();
    // The requested 1024 is below the smallest page size the engine accepts, so the database ends
    // up with 4096.
    EXPECT_EQ(place.info(source).pageSize, 4096);
    // Metadata only: the tables are there, the rows are not.
    EXPECT_EQ(place.scalar(source, "select count(*) from employee"), QStringLiteral("0"));
}

TEST(ServiceBackupRestore, UnknownDatabaseFailsAndTheObjectIsReusable) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::BackupService backup;
    place.login(backup);
    backup.attach();
    backup.databaseName = place.file("missing.fdb");
    backup.backupFiles = {{place.file("missing.fbk"), 0}};
    // The failure comes from start() when the server is quick to find it, or
    // else from the next query: reading lines or only polling the running state.
    for (bool verbose : {true, false}) {
        backup.verbose = verbose;
        // The first error leaves the lambda, so the later calls run only if the earlier ones found
        // nothing. With verbose off the failure must surface from start() or from isRunning().
        const QString message = errorOf([&] {
            backup.start();
            if (verbose) backup.readAllLines();
            while (backup.isRunning()) {
            }
        });
        EXPECT_TRUE(message.contains("missing.fdb")) << message.toStdString();
        EXPECT_TRUE(backup.eof());
        // The failed run ends but the attachment survives, so the next run needs no new attach.
        EXPECT_TRUE(backup.attached());
    }

    // Only the database changes. The backup file name is the one generated above, and verbose is
    // still false from the last pass of the loop, hence the empty output.
    backup.databaseName = place.employee("present.fdb");
    backup.start();
    EXPECT_TRUE(backup.readAllLines().isEmpty());
    EXPECT_GT(QFile(backup.backupFiles[0].name).size(), 0);
}

// ---------------------------------------------------------------------------

TEST(ServiceValidation, RepairIsSilentAndOnlineValidationListsRelations) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::ValidationService v;
    place.login(v);
    v.attach();
    v.databaseName = place.file("missing.fdb");
    v.validateDb = true;
    EXPECT_TRUE(errorOf([&] {
                    v.start();
                    v.readAllLines();
                }).contains("missing.fdb"));
    EXPECT_TRUE(v.eof());

    v.databaseName = place.employee("validate.fdb");
    struct Case {
        const char* what;
        bool full, checkDb, ignoreChecksum, sweepDb;
    };
    const Case cases[] = {
        {"validate", false, false, false, false},
        {"validate full check-only", true, true, false, false},
        {"validate ignoring checksums", false, false, true, false},
        {"sweep", false, false, false, true},
    };
    for (const Case& c : cases) {
        // Validation and sweep exclude each other: the sweep row gives validateDb false and the
        // other three give true. Each flag is assigned in each pass because the object keeps its
        // values from one run to the next.
        v.validateDb = !c.sweepDb;
        v.full = c.full;
        v.checkDb = c.checkDb;
        v.ignoreChecksum = c.ignoreChecksum;
        v.sweepDb = c.sweepDb;
        v.start();
        // Firebird 3 writes the repair's report to its log only.
        EXPECT_TRUE(v.readAllLines().isEmpty()) << c.what;
    }

    // The sweep case has left validateDb false and sweepDb true. The run still reports on
    // relations, so the mode decides what is run and not those flags.
    v.mode = ib::ValidationService::Mode::Online;
    v.start();
    const QStringList lines = v.readAllLines();
    EXPECT_TRUE(anyContains(lines, "(EMPLOYEE) is ok"));
    EXPECT_TRUE(anyContains(lines, "(COUNTRY) is ok"));
}

TEST(ServiceStatistics, EachOptionGivesItsReport) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::StatisticsService s;
    place.login(s);
    s.attach();
    s.databaseName = place.employee("stats.fdb");
    // The first four flags are the options set, the last three the sections expected. With no
    // option the report covers data and index pages of user tables, and the system option adds the
    // system tables to that.
    struct Case {
        const char* what;
        bool header, data, index, system;
        bool hasData, hasIndex, hasSystem;
    };
    const Case cases[] = {
        {"header", true, false, false, false, false, false, false},
        {"data", false, true, false, false, true, false, false},
        {"index", false, false, true, false, false, true, false},
        {"system", false, false, false, true, true, true, true},
        {"default", false, false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        s.headerPages = c.header;
        s.dataPages = c.data;
        s.indexPages = c.index;
        s.systemRelations = c.system;
        s.start();
        const QStringList lines = s.readAllLines();
        EXPECT_TRUE(anyContains(lines, "Page size\t\t8192")) << c.what;
        // Comparing with the expected flag checks absence as well as presence: the header case
        // must show no data pages.
        EXPECT_EQ(anyContains(lines, "Data pages:"), c.hasData) << c.what;
        // The space after the name keeps longer names such as RDB$PRIMARY10 from matching.
        EXPECT_EQ(anyContains(lines, "Index RDB$PRIMARY1 "), c.hasIndex) << c.what;
        EXPECT_EQ(anyContains(lines, "RDB$PAGES (0)"), c.hasSystem) << c.what;
    }

    // Firebird 3's statistics have no database log; the refusal is an error and
    // the next run works.
    s.headerPages = false;
    // The last case left the other options false, so the database log is the one thing asked for.
    s.dbLog = true;
    EXPECT_FALSE(errorOf([&] {
                     s.start();
                     s.readAllLines();
                 }).isEmpty());
    s.dbLog = false;
    s.headerPages = true;
    s.start();
    EXPECT_TRUE(anyContains(s.readAllLines(), "Page size"));
}

// ---------------------------------------------------------------------------

TEST(ServiceConfig, EachPropertyReadsBack) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    const QString db = place.employee("props.fdb");
    ib::ConfigService c;
    place.login(c);
    c.attach();
    c.databaseName = db;

    // The setters need no start() or reading by the caller, and the new value can be read back as
    // soon as they return.
    c.setSweepInterval(1234);
    EXPECT_EQ(place.info(db).sweepInterval, 1234);
    c.setWriteMode(ib::ConfigService::WriteMode::Async);
    EXPECT_FALSE(place.info(db).forcedWrites);
    c.setWriteMode(ib::ConfigService::WriteMode::Sync);
    EXPECT_TRUE(place.info(db).forcedWrites);
    c.setSqlDialect(1);
    EXPECT_EQ(place.info(db).sqlDialect, 1);
    // Firebird changes the access mode only when nobody else is attached. The connection that
    // info() opens is local to the call, so none is held here between steps.
    c.setAccessMode(ib::ConfigService::AccessMode::ReadOnly);
    EXPECT_TRUE(place.info(db).readOnly);
    c.setAccessMode(ib::ConfigService::AccessMode::ReadWrite);
    EXPECT_FALSE(place.info(db).readOnly);
    // These two calls are checked only for not throwing: an ib::Error would escape and fail the
    // test.
    c.setPageBuffers(300);
    c.activateShadow();

    c.databaseName = place.file("missing.fdb");
    EXPECT_TRUE(errorOf([&] { c.setSweepInterval(5); }).contains("missing.fdb"));
    EXPECT_FALSE(errorOf([&] { c.setSqlDialect(4); }).isEmpty());
    c.databaseName = db;
    // An interval of 0 turns the automatic sweep off. It also shows that the object works on after
    // the two errors above.
    c.setSweepInterval(0);
    EXPECT_EQ(place.info(db).sweepInterval, 0);
}

TEST(ServiceConfig, ForcedShutdownCutsAttachmentsAndOnlineRestores) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    const QString db = place.employee("shut.fdb");
    const QString countries = place.scalar(db, "select count(*) from country");
    // An open connection that the forced shutdown has to cut. It stays open on the client's side,
    // so its next call has to report the shutdown.
    ib::Database user;
    place.open(user, db);
    // Reads the database state from the header page, which gives a view of the shutdown that does
    // not rest on the service that made it.
    ib::StatisticsService header;
    place.login(header);
    header.attach();
    header.databaseName = db;
    header.headerPages = true;

    ib::ConfigService c;
    place.login(c);
    c.attach();
    c.databaseName = db;
    // With a timeout of 0 the shutdown does not wait for the attached user to leave.
    c.shutdownDatabase(ib::ConfigService::Shutdown::Forced, 0);
    EXPECT_TRUE(errorOf([&] { ib::DatabaseInfo::read(user); }).contains("shutdown"));
    header.start();
    EXPECT_TRUE(anyContains(header.readAllLines(), "multi-user maintenance"));
    // A database that is already down cannot be shut down again.
    EXPECT_FALSE(
        errorOf([&] { c.shutdownDatabase(ib::ConfigService::Shutdown::Forced, 0); }).isEmpty());

    c.bringOnline();
    header.start();
    // Searches for the shorter word, so maintenance of another kind than multi-user would be
    // noticed too.
    EXPECT_FALSE(anyContains(header.readAllLines(), "maintenance"));
    EXPECT_EQ(place.scalar(db, "select count(*) from country"), countries);
}

// ---------------------------------------------------------------------------

// Removes the test's user whatever the test did.
struct UserCleanup {
    const Place& place;
    QString name;
    // Uses a service and attachment of its own, so it does not depend on the state the test left
    // behind. Errors are swallowed because an exception leaving a destructor ends the program, and
    // because a test that ran to its end has already deleted the user.
    ~UserCleanup() {
        try {
            ib::SecurityService s;
            place.login(s);
            s.attach();
            s.userName = name;
            s.deleteUser();
        } catch (const ib::Error&) {
        }
    }
};

// A login with the given user on a new service. False means that the attach failed for whatever
// reason, so a check for false is best paired with a login that works.
bool canLogIn(const Place& place, const QString& user, const QString& password) {
    ib::Service s;
    place.login(s);
    s.params = {"user_name=" + user, "password=" + password};
    return errorOf([&] { s.attach(); }).isEmpty() && s.attached();
}

TEST(ServiceSecurity, AddModifyDisplayDelete) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    const QString name = QStringLiteral("SVC_") + Place::unique();
    const QString firstPassword = Place::unique(), secondPassword = Place::unique();
    // Created before the user is added, so a failed ASSERT, which returns from the test, still
    // removes the user. It keeps a reference to place and must be declared after it.
    UserCleanup cleanup{place, name};

    ib::SecurityService s;
    place.login(s);
    s.attach();
    // The service's fields are the input of the calls that follow: userName selects the user, and
    // the other fields carry the values to store.
    s.userName = name;
    s.password = firstPassword;
    s.firstName = "Ana";
    s.middleName = "Maria";
    s.lastName = "Souza";
    s.userId = 15;
    s.groupId = 27;
    s.addUser();
    EXPECT_TRUE(errorOf([&] { s.addUser(); }).contains("add the user"));

    QList<ib::UserRecord> users = s.displayUser();
    // ASSERT and not EXPECT, because users[0] is read next and would be out of range in an empty
    // list.
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].userName, name);
    EXPECT_EQ(users[0].firstName, QStringLiteral("Ana"));
    EXPECT_EQ(users[0].middleName, QStringLiteral("Maria"));
    EXPECT_EQ(users[0].lastName, QStringLiteral("Souza"));
    EXPECT_EQ(users[0].userId, 15);
    EXPECT_EQ(users[0].groupId, 27);
    EXPECT_TRUE(canLogIn(place, name, firstPassword));

    // An empty password is left out: the stored one stays.
    s.password.clear();
    s.firstName = "Bia";
    // Unlike the password, an empty name is sent and clears the stored one. The last name survives
    // because the service still holds "Souza".
    s.middleName.clear();
    s.modifyUser();
    users = s.displayUser();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].firstName, QStringLiteral("Bia"));
    EXPECT_EQ(users[0].middleName, QString());
    EXPECT_EQ(users[0].lastName, QStringLiteral("Souza"));
    EXPECT_TRUE(canLogIn(place, name, firstPassword));

    s.password = secondPassword;
    s.modifyUser();
    EXPECT_TRUE(canLogIn(place, name, secondPassword));
    // Checked together with the line above: the new password must replace the old one, not stand
    // beside it.
    EXPECT_FALSE(canLogIn(place, name, firstPassword));

    for (bool adminInfo : {false, true}) {
        s.adminInfo = adminInfo;
        const QList<ib::UserRecord> all = s.displayUsers();
        // A bit mask: 1 for SYSDBA and 2 for this test's user under the changed first name, so 3
        // means that both were listed. Other users on the server do not disturb it.
        int found = 0;
        for (const ib::UserRecord& u : all) {
            if (u.userName == QLatin1String("SYSDBA")) found |= 1;
            if (u.userName == name && u.firstName == QLatin1String("Bia")) found |= 2;
        }
        EXPECT_EQ(found, 3) << adminInfo;
    }

    s.deleteUser();
    // Displaying an unknown user gives an empty list, while deleting or modifying one is an error.
    EXPECT_TRUE(s.displayUser().isEmpty());
    EXPECT_TRUE(errorOf([&] { s.deleteUser(); }).contains("not found"));
    EXPECT_TRUE(errorOf([&] { s.modifyUser(); }).contains("not found"));
}

TEST(ServiceSecurity, DisplayListsTheTestServersUsers) {
    // The private test server keeps its own security database, where the only
    // user made by its start is SYSDBA (other tests add and remove their own).
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::SecurityService s;
    place.login(s);
    s.attach();
    for (bool adminInfo : {false, true}) {
        s.adminInfo = adminInfo;
        const QList<ib::UserRecord> users = s.displayUsers();
        // A count and not a flag, so SYSDBA listed twice would fail as well as SYSDBA missing.
        int sysdba = 0;
        for (const ib::UserRecord& u : users) {
            if (u.userName != QLatin1String("SYSDBA")) continue;
            ++sysdba;
            // SYSDBA has its powers by name; the admin flag is the RDB$ADMIN role, not granted
            // here.
            EXPECT_FALSE(u.admin) << adminInfo;
        }
        EXPECT_EQ(sysdba, 1) << adminInfo;
        // displayUsers() has read its output to the end, so the next pass can start a new query on
        // the same attachment.
        EXPECT_TRUE(s.eof());
    }
    EXPECT_TRUE(s.serverVersion().contains("Firebird")) << s.serverVersion().toStdString();
}

TEST(ServiceLog, ReadsToTheEnd) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::LogService log;
    place.login(log);
    log.attach();
    log.start();
    // A started run is not at its end until that end has been read, even if the log holds nothing.
    EXPECT_FALSE(log.eof());
    log.readAllLines();
    EXPECT_TRUE(log.eof());
    EXPECT_FALSE(log.isRunning());
}

}  // namespace

namespace {

// A run whose output nobody reads stays running (the server holds it until the
// output is read): the wait for its end asks at growing intervals, not in a
// loop, and gives up at its limit; once the output is read it ends at once.
TEST(ServiceWait, WaitingForARunAsksAtIntervalsAndEndsWithTheRun) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    ib::BackupService backup;
    place.login(backup);
    backup.attach();
    backup.databaseName = place.employee("wait.fdb");
    backup.backupFiles = {{place.file("wait.fbk"), 0}};
    // Verbose is what gives the server output to hold back. A silent run could end by itself
    // within the wait.
    backup.verbose = true;
    backup.start();
    // Taken after start(), so that only the questions of the wait are counted.
    long long before = backup.queriesSent();
    EXPECT_FALSE(backup.waitUntilStopped(std::chrono::milliseconds(300)));
    // 1, 2, 4 ... 50 ms apart: about a dozen questions in 300 ms.
    EXPECT_LE(backup.queriesSent() - before, 20);
    // The first waits, 1+2+4+8+16+32, make 63 ms, and the 237 ms left hold four or five more of 50
    // ms. At least 2 shows that the wait asked again after the first answer.
    EXPECT_GE(backup.queriesSent() - before, 2);

    const QStringList lines = backup.readAllLines();
    EXPECT_TRUE(anyContains(lines, "writing data for table EMPLOYEE"));
    before = backup.queriesSent();
    EXPECT_TRUE(backup.waitUntilStopped(std::chrono::milliseconds(300)));
    // The first answer already says that the run has stopped, so one question is enough and no
    // interval is waited.
    EXPECT_EQ(backup.queriesSent() - before, 1);
    // A finished run has no more lines to wait for.
    EXPECT_EQ(backup.pollLine(std::chrono::seconds(1)), QString());
}

// Stopping from another thread: a detach racing the owner's own calls, and a
// cancel racing a close of the connection, never use a handle being freed.
TEST(ServiceWait, DetachAndCancelFromAnotherThreadRaceTheOwnersCalls) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    const QString source = place.employee("race.fdb");
    // Where the two threads meet differs from run to run, so the race is repeated. Each round has
    // a new service and, through file(), a new backup file name.
    for (int round = 0; round < 20; ++round) {
        ib::BackupService backup;
        place.login(backup);
        backup.attach();
        backup.databaseName = source;
        backup.backupFiles = {{place.file("race.fbk"), 0}};
        backup.verbose = true;
        backup.start();
        std::thread stopper([&] { backup.detach(); });
        // Either the output ends or the service is gone under it; nothing else.
        const QString error = errorOf([&] { backup.readAllLines(); });
        // Joined before attached() is read, since the detach may still be under way when the
        // reading ends, and before backup goes out of scope, since the thread holds a reference to
        // it.
        stopper.join();
        EXPECT_TRUE(error.isEmpty() || error.contains("não está conectado")) << error.toStdString();
        EXPECT_FALSE(backup.attached());
        backup.detach();
    }
    ib::Database db;
    for (int round = 0; round < 20; ++round) {
        place.open(db, source);
        std::atomic<bool> closed{false};
        // Cancels over and over while the owner closes. The flag is set only after close()
        // returns, so some cancels can also reach a database that is already closed and must do no
        // harm there.
        std::thread canceller([&] {
            while (!closed) db.cancelOperation();
        });
        db.close();
        closed = true;
        canceller.join();
        EXPECT_FALSE(db.connected());
    }
}

}  // namespace

namespace {

// A run the server goes on with after its caller stopped waiting keeps its
// files and database busy: a run on any of them is refused at start, with a
// message that names it, until the mark goes; another file is not refused.
TEST(ServiceBusyTargets, ARunOnABusyTargetIsRefusedUntilTheMarkGoes) {
    REQUIRE_TEST_SERVER();
    const Place place(ib::Protocol::TCP);
    const QString source = place.employee("ocupado.fdb");
    const QString fbk = place.file("ocupado.fbk"), outro = place.file("outro.fbk");
    ib::BackupService backup;
    place.login(backup);
    backup.attach();
    backup.databaseName = source;
    backup.backupFiles = {{fbk, 0}};
    {
        // Stands for the abandoned run and is never attached: it only supplies the keys. Its
        // database is a different one, so the backup file is the single target shared with the
        // refused run.
        ib::BackupService antiga;
        place.login(antiga);
        antiga.databaseName = place.file("antiga.fdb");
        antiga.backupFiles = {{fbk, 0}};
        // The mark lasts as long as this variable, so the end of the block lifts it. It needs a
        // name: an unnamed temporary would be gone before the next line.
        const ib::BusyMark marca(antiga.targetKeys());
        const QString message = errorOf([&] { backup.start(); });
        EXPECT_TRUE(
            message.startsWith("O servidor ainda executa uma tarefa cancelada sobre " + fbk))
            << message.toStdString();
        // The refusal comes before the server is asked to do anything, so no file has been
        // created.
        EXPECT_FALSE(QFile::exists(fbk));
        // The same path on another server is another file.
        ib::BackupService alheia;
        place.login(alheia);
        alheia.serverName = "outro-servidor";
        alheia.backupFiles = {{fbk, 0}};
        // An empty result means that no target is busy. The path equals the marked one and the
        // server name alone differs, so the server is part of the key.
        EXPECT_TRUE(ib::busyTarget(alheia.targetKeys()).isEmpty());
        // The mark still stands and the source database is the same, so changing the output file
        // is enough to let the run start.
        backup.backupFiles = {{outro, 0}};
        backup.start();
        backup.readAllLines();
        EXPECT_GT(QFile(outro).size(), 0);
        // Puts the refused target back, so that the start after the block repeats the refused run
        // and differs only in the mark being gone.
        backup.backupFiles = {{fbk, 0}};
    }
    backup.start();
    backup.readAllLines();
    EXPECT_GT(QFile(fbk).size(), 0);
}

}  // namespace
