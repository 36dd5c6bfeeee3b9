// Connecting, refusing, and what the connection and transaction do around it,
// on the embedded engine and over TCP to the private test server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "support/TestDatabases.h"

using testsupport::TempFolder;
using testsupport::TestServer;

namespace {

// Reads one value in a transaction of its own, so a check does not join a transaction the test
// holds open. The query is declared after the transaction and so is destroyed before it. The text
// is taken from the first column of the row that open() leaves current, so the SQL should give a
// row.
QString scalar(ib::Database& db, const QString& sql) {
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setSql(sql);
    q.open();
    return q.asString(0);
}

TEST(Client, LoadsTheSystemLibrary) {
    EXPECT_EQ(ib::Client::state(), ib::ClientState::Loaded)
        << ib::Client::loadError().toStdString();
    EXPECT_TRUE(ib::Client::version().contains(QStringLiteral("Firebird")));
}

TEST(Connection, EmbeddedConnectsAndRunsCallbacksInOrder) {
    TempFolder folder;
    ib::Database db;
    db.databaseName = testsupport::copyOfEmployee(folder);
    // The embedded engine does not check the password, so a made-up one must still connect.
    testsupport::setCredentials(db, QStringLiteral("SYSDBA"), QStringLiteral("ignored"));
    QStringList calls;
    // Each callback writes down its name and what connected() says at that moment, so the one list
    // checks both the order of the calls and the state each of them sees.
    db.beforeConnect = [&] { calls << "beforeConnect" << (db.connected() ? "up" : "down"); };
    db.afterConnect = [&] { calls << "afterConnect" << (db.connected() ? "up" : "down"); };
    db.beforeDisconnect = [&] { calls << "beforeDisconnect" << (db.connected() ? "up" : "down"); };
    db.afterDisconnect = [&] { calls << "afterDisconnect" << (db.connected() ? "up" : "down"); };
    db.open();
    EXPECT_TRUE(db.connected());
    // The parameter lines stay exactly as given; the character set is not among them.
    EXPECT_EQ(db.params, (QStringList{"user_name=SYSDBA", "password=ignored"}));
    // The attachment's own row in the monitoring tables shows the character set the server really
    // uses, although no parameter line asked for it.
    EXPECT_EQ(scalar(db,
                     "SELECT MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = "
                     "CURRENT_CONNECTION"),
              "4");  // UTF8
    EXPECT_EQ(scalar(db, "SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");
    db.close();
    EXPECT_FALSE(db.connected());
    // The "before" handlers run while the old state still holds and the "after" handlers once it
    // has changed: beforeDisconnect can still use the connection, afterDisconnect cannot.
    EXPECT_EQ(calls, (QStringList{"beforeConnect", "down", "afterConnect", "up", "beforeDisconnect",
                                  "up", "afterDisconnect", "down"}));
}

TEST(Connection, RefusalsCarryTheServersText) {
    TempFolder folder;
    struct Case {
        QString name;
        QString password;
        const char* expected;
    };
    // A plain path is opened by the embedded engine, so this case runs even without the test
    // server.
    QList<Case> cases{{folder.file("missing.fdb"), "x", "No such file or directory"}};
    if (TestServer::available()) {
        const TestServer s = TestServer::get();
        cases << Case{s.databaseName(s.copyOfEmployee("refused.fdb")), "wrong-password",
                      "Your user name and password are not defined"};
        // The host/port:path form aims at port 1 of the loopback address, where no server is
        // expected to listen, so the failure comes from the network and not from a login.
        cases << Case{"127.0.0.1/1:/nowhere.fdb", s.password, "Unable to complete network request"};
    } else {
        // A missing server fails the test but does not end it: the embedded case below is still
        // tried.
        ADD_FAILURE() << "the private test server is not running (run scripts/test.sh)";
    }
    for (const Case& c : cases) {
        ib::Database db;
        db.databaseName = c.name;
        testsupport::setCredentials(db, "SYSDBA", c.password);
        try {
            db.open();
            ADD_FAILURE() << "connected to " << c.name.toStdString();
        } catch (const ib::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected)))
                << e.message().toStdString();
            // Besides the text, the error must carry a server code, which callers can test without
            // reading the message.
            EXPECT_NE(e.gdsCode(), 0);
        }
        // A refused open must leave the object closed, not half attached.
        EXPECT_FALSE(db.connected());
    }
}

TEST(Connection, TcpConnectsWithThePassword) {
    REQUIRE_TEST_SERVER();
    const TestServer s = TestServer::get();
    ib::Database db;
    db.databaseName = s.databaseName(s.copyOfEmployee("tcp.fdb"));
    testsupport::setCredentials(db, "SYSDBA", s.password);
    db.open();
    // MON$REMOTE_PROTOCOL is null for an embedded attachment, so "TCPv4" proves that the
    // connection went over the network and did not fall back to the local engine.
    EXPECT_EQ(scalar(db,
                     "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = "
                     "CURRENT_CONNECTION"),
              "TCPv4");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM EMPLOYEE"), "42");
}

TEST(Connection, UnknownParameterLineIsRefusedBeforeAttaching) {
    TempFolder folder;
    ib::Database db;
    db.databaseName = testsupport::copyOfEmployee(folder);
    // The database itself is good and the user line is valid, which leaves the unknown "colour"
    // line as the reason for the refusal.
    db.params = QStringList{"user_name=SYSDBA", "colour=blue"};
    EXPECT_THROW(db.open(), ib::Error);
    EXPECT_FALSE(db.connected());
}

TEST(Connection, ClosingWithAnOpenTransactionRollsItBack) {
    TempFolder folder;
    ib::Database db;
    testsupport::openCopyOfEmployee(folder, db);
    {
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setSql("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Atlantis', 'Shell')");
        q.execSql();
        EXPECT_TRUE(tr.inTransaction());
        db.close();  // must not fail, and must not keep the row
        // The transaction object must learn that its handle went with the attachment; otherwise a
        // later commit or start would work on a handle that no longer exists.
        EXPECT_FALSE(tr.inTransaction());
        EXPECT_TRUE(db.lastCloseError().isEmpty()) << db.lastCloseError().toStdString();
        // The statement was released with the attachment and can be used again.
        db.open();
        // The same query and transaction objects serve the new attachment: new SQL is set, and
        // open() starts a transaction again. A count of 0 shows that the insert was rolled back.
        q.setSql("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Atlantis'");
        q.open();
        EXPECT_EQ(q.asString(0), "0");
    }
}

TEST(Transaction, StatesAndRetaining) {
    testsupport::TempDatabase tdb;
    ib::Database db;
    tdb.open(db);
    ib::Transaction tr(&db);
    EXPECT_FALSE(tr.inTransaction());
    // Ending a transaction that was never started is an error, not a silent no-op.
    EXPECT_THROW(tr.commit(), ib::Error);
    ib::Query q(&db, &tr);
    q.setSql("CREATE TABLE T (A INTEGER)");
    q.execSql();  // starts the transaction itself
    EXPECT_TRUE(tr.inTransaction());
    // Firebird makes the new table usable only once its DDL is committed, so the inserts below
    // need this commit first.
    tr.commit();
    EXPECT_FALSE(tr.inTransaction());
    tr.start();
    // A second start on an active transaction is refused, and the one already running goes on: the
    // insert below uses it.
    EXPECT_THROW(tr.start(), ib::Error);
    q.setSql("INSERT INTO T VALUES (1)");
    q.execSql();
    // Makes row 1 permanent and keeps the transaction active, so the next insert needs no start().
    tr.commitRetaining();
    EXPECT_TRUE(tr.inTransaction());
    q.setSql("INSERT INTO T VALUES (2)");
    q.execSql();
    // Undoes only the work done since commitRetaining, which is row 2, and again leaves the
    // transaction active.
    tr.rollbackRetaining();
    EXPECT_TRUE(tr.inTransaction());
    tr.rollback();
    // Only row 1 may remain. The sum would be 3 if row 2 had survived the retaining rollback, and
    // null if the retaining commit had not kept row 1.
    EXPECT_EQ(scalar(db, "SELECT SUM(A) FROM T"), "1");
}

TEST(Transaction, ReadCommittedSeesOtherCommits) {
    testsupport::TempDatabase tdb;
    ib::Database db;
    tdb.open(db);
    {
        ib::Transaction ddl(&db);
        ib::Query q(&db, &ddl);
        q.setSql("CREATE TABLE T (A INTEGER)");
        q.execSql();
        ddl.commit();
    }
    // The snapshot transaction keeps the default parameters, so the test also pins down that the
    // default isolation does not see later commits.
    ib::Transaction snapshot(&db), readCommitted(&db), writer(&db);
    readCommitted.params = QStringList{"read_committed", "rec_version", "nowait"};
    // Both readers must start before the writer commits. Started afterwards, the snapshot would
    // see the row too, and the two counts would no longer differ.
    snapshot.start();
    readCommitted.start();
    ib::Query w(&db, &writer);
    w.setSql("INSERT INTO T VALUES (7)");
    w.execSql();
    writer.commit();
    ib::Query a(&db, &snapshot), b(&db, &readCommitted);
    a.setSql("SELECT COUNT(*) FROM T");
    b.setSql("SELECT COUNT(*) FROM T");
    a.open();
    b.open();
    EXPECT_EQ(a.asString(0), "0");
    EXPECT_EQ(b.asString(0), "1");
    // Changing the parameters of a running transaction does not disturb it: the commit still
    // works, and the bad word is refused at the next start, when the lines are read.
    readCommitted.params = QStringList{"bogus"};
    readCommitted.commit();
    EXPECT_THROW(readCommitted.start(), ib::Error);
}

TEST(Connection, CreateDatabaseFromStatementText) {
    TempFolder folder;
    const QString path = folder.file("NOVO_BANCO.gdb");
    // The statement text is broken over lines, with the path in single quotes and the user and
    // password in double quotes; createDatabase must cope with all of these.
    ib::Database::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER \"SYSDBA\"\nPASSWORD \"x\"\n PAGE_SIZE 2048")
            .arg(path));
    ib::Database db;
    db.databaseName = path;
    testsupport::setCredentials(db, "SYSDBA", "x");
    db.open();
    const ib::DatabaseInfo info = ib::DatabaseInfo::read(db);
    EXPECT_EQ(info.pageSize, 4096);  // Firebird 3 rounds small pages up
    EXPECT_EQ(info.sqlDialect, 3);
    // The file now exists and is attached, so creating it a second time must throw.
    EXPECT_THROW(ib::Database::createDatabase(QStringLiteral("CREATE DATABASE '%1'").arg(path)),
                 ib::Error);
}

}  // namespace

namespace {

// A statement that runs long is stopped from another thread through the
// connection's handle; the connection stays usable.
TEST(Connection, ARunningStatementCanBeCancelledFromAnotherThread) {
    testsupport::TempDatabase tdb;
    ib::Database db;
    tdb.open(db);
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    // Counting to four billion inside the engine keeps execSql busy long enough for the other
    // thread's request to arrive while it runs.
    q.setSql(
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END");
    std::atomic<bool> parar{false};
    // One request may come before the statement is running, so it is repeated every 5 ms, up to
    // 2000 times: at least 10 seconds of trying before the thread gives up.
    std::thread cancelador([&] {
        // Keep asking until the statement is under way and stops.
        for (int i = 0; i < 2000 && !parar.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            db.cancelOperation();
        }
    });
    // The error has to be caught here: if it left the test before join(), destroying the joinable
    // thread would end the whole program.
    try {
        q.execSql();
        ADD_FAILURE() << "the statement ran to its end";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.message().contains("cancelled")) << e.message().toStdString();
    }
    // The flag is set before the join, or the join would wait for the remaining rounds. The join
    // comes before the last query, so that no late request can cancel that one.
    parar = true;
    cancelador.join();
    // The cancelled statement may leave its transaction active, since only the statement failed.
    if (tr.inTransaction()) tr.rollback();
    EXPECT_EQ(scalar(db, "SELECT 1 FROM RDB$DATABASE"), "1");
}

}  // namespace

namespace {

// Which failures mean the attachment is gone, read from whole status vectors:
// the reason may stand after a first code that says nothing of it.
TEST(ConnectionLost, RecognisedFromAnyCodeOfTheStatusVector) {
    const char* texto = "x";
    struct Case {
        std::vector<ISC_STATUS> vector;
        bool lost;
    };
    // A status vector holds string arguments as pointers in integer slots, hence the cast.
    const auto str = reinterpret_cast<ISC_STATUS>(texto);
    // Arguments are a tag and a value, except isc_arg_cstring, which takes three slots: tag,
    // length and pointer. In the long case a reader that stepped two slots over it would take the
    // pointer for a tag and miss isc_net_read_err further on.
    const Case cases[] = {
        {{isc_arg_gds, isc_network_error, isc_arg_string, str, isc_arg_end}, true},
        {{isc_arg_gds, isc_net_read_err, isc_arg_end}, true},
        {{isc_arg_gds, isc_net_write_err, isc_arg_end}, true},
        {{isc_arg_gds, isc_lost_db_connection, isc_arg_end}, true},
        {{isc_arg_gds, isc_att_shutdown, isc_arg_end}, true},
        {{isc_arg_gds, isc_shutdown, isc_arg_string, str, isc_arg_end}, true},
        {{isc_arg_gds, isc_conn_lost, isc_arg_end}, true},
        // After a code with a counted string, a number and an interpreted text.
        {{isc_arg_gds, isc_io_error, isc_arg_cstring, 1, str, isc_arg_number, 5,
          isc_arg_interpreted, str, isc_arg_gds, isc_net_read_err, isc_arg_end},
         true},
        {{isc_arg_gds, isc_unique_key_violation, isc_arg_string, str, isc_arg_end}, false},
        {{isc_arg_gds, isc_no_dup, isc_arg_string, str, isc_arg_end}, false},
        // A warning is not the failure.
        {{isc_arg_gds, isc_deadlock, isc_arg_warning, isc_net_read_err, isc_arg_end}, false},
        {{isc_arg_end}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<ISC_STATUS> v = cases[i].vector;
        // The readers get a bare pointer without a length, so the short lists are filled up to the
        // full size of a status vector with end marks.
        v.resize(ISC_STATUS_LENGTH, isc_arg_end);
        const std::vector<long> codes = ib::Error::codesOf(v.data());
        // Codes are expected exactly when the vector opens with isc_arg_gds; here only the vector
        // holding nothing but the end mark gives an empty list.
        EXPECT_EQ(codes.empty(), v[0] != isc_arg_gds) << i;
        const ib::Error lido = ib::Error::fromStatus(v.data());
        EXPECT_EQ(lido.isConnectionLost(), cases[i].lost) << i;
        EXPECT_EQ(lido.gdsCodes(), codes) << i;
    }
    // An error made from text alone has no server codes, so it cannot count as a lost connection.
    EXPECT_FALSE(ib::Error("sem código").isConnectionLost());
}

// The server cuts the attachment (another attachment deletes it from the
// monitoring tables): every later call says the connection is lost, and
// closing still frees it.
TEST(ConnectionLost, AnAttachmentCutByTheServer) {
    REQUIRE_TEST_SERVER();
    const TestServer s = TestServer::get();
    const QString name = s.databaseName(s.copyOfEmployee("lost.fdb"));
    ib::Database db;
    db.databaseName = name;
    testsupport::setCredentials(db, "SYSDBA", s.password);
    db.open();
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    // The update leaves uncommitted work, so the commit below has something to send to the server.
    q.setSql("UPDATE COUNTRY SET CURRENCY = CURRENCY");
    q.execSql();
    // The number is read through the same attachment but in a second transaction, so the one
    // holding the update stays open.
    const QString id = scalar(db, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    testsupport::cutAttachment(name, s.password, id);
    // The second attempt checks that the first failure does not change the answer: it must still
    // report a lost connection, not that no transaction is active.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            tr.commit();
            ADD_FAILURE() << "the commit went through on a cut attachment";
        } catch (const ib::Error& e) {
            EXPECT_TRUE(e.isConnectionLost()) << attempt << ": " << e.message().toStdString();
        }
    }
    // Closing must not throw although the server has already dropped its side.
    db.close();
    EXPECT_FALSE(db.connected());
    // The refusal of a unique index is a failure of another kind.
    ib::Database again;
    again.databaseName = name;
    testsupport::setCredentials(again, "SYSDBA", s.password);
    again.open();
    ib::Transaction t3(&again);
    ib::Query dup(&again, &t3);
    // The sample database already has 'USA' as a country, so the key is refused while the
    // connection is sound.
    dup.setSql("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('USA', 'x')");
    try {
        dup.execSql();
        ADD_FAILURE() << "a duplicate key went through";
    } catch (const ib::Error& e) {
        EXPECT_FALSE(e.isConnectionLost()) << e.message().toStdString();
    }
}

}  // namespace
