// Destruction order does not matter: a query, table or transaction that
// outlives its database (or a query its transaction) is detached, its calls fail
// with an ib::Error that says why, and destroying it later touches nothing freed
// (the sanitizer would report it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "ib/Table.h"
#include "support/TestDatabases.h"

namespace {

// Runs the call and returns the text of its ib::Error. A call that succeeds gives "(no error)",
// which shows up in the comparison as a readable mismatch; an exception of another type passes
// through and fails the test.
QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ib::Error& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Tables are expected to give the same text as queries. The tests compare whole messages, so a
// change of wording in the library has to be made here too.
const QString kQueryDatabaseGone =
    QStringLiteral("O banco de dados deste comando não existe mais.");
const QString kQueryTransactionGone = QStringLiteral("A transação deste comando não existe mais.");
const QString kTransactionDatabaseGone =
    QStringLiteral("O banco de dados desta transação não existe mais.");

// Everything is held by unique_ptr so that the test, not the scope, chooses the order of
// destruction.
TEST(Lifetimes, ObjectsOutliveTheirDatabase) {
    testsupport::TempFolder folder;
    auto db = std::make_unique<ib::Database>();
    testsupport::openCopyOfEmployee(folder, *db);
    auto tr = std::make_unique<ib::Transaction>(db.get());
    // Nothing ever runs in this one, so it covers a transaction that had not begun when its
    // database went away.
    auto idle = std::make_unique<ib::Transaction>(db.get());
    auto q = std::make_unique<ib::Query>(db.get(), tr.get());
    q->setSql("SELECT COUNTRY FROM COUNTRY");
    q->open();
    ASSERT_TRUE(q->active());
    auto t = std::make_unique<ib::Table>(db.get(), tr.get());
    t->tableName = "COUNTRY";
    t->open();
    t->setValue("CURRENCY", QStringLiteral("Pending"));  // an edit the database will not see

    // The query and the table are open and the transaction is running at this point. All of them
    // were given plain pointers to the database, which must read as null afterwards.
    db.reset();
    EXPECT_FALSE(q->active());
    EXPECT_EQ(q->database(), nullptr);
    EXPECT_FALSE(tr->inTransaction());
    EXPECT_EQ(tr->database(), nullptr);
    struct Call {
        const char* what;
        std::function<void()> call;
        QString message;
    } calls[] = {
        {"query open", [&] { q->open(); }, kQueryDatabaseGone},
        {"query exec", [&] { q->execSql(); }, kQueryDatabaseGone},
        {"query plan", [&] { q->plan(); }, kQueryDatabaseGone},
        {"table post", [&] { t->post(); }, kQueryDatabaseGone},
        {"table open", [&] { t->open(); }, kQueryDatabaseGone},
        {"transaction start", [&] { tr->start(); }, kTransactionDatabaseGone},
        {"transaction commit", [&] { tr->commit(); }, kTransactionDatabaseGone},
        {"idle transaction rollback", [&] { idle->rollback(); }, kTransactionDatabaseGone},
        {"new query on the orphan transaction",
         [&] {
             // This query never had a database, so it must report a missing connection rather than
             // a database that is gone, even though its transaction lost one.
             ib::Query other(nullptr, tr.get());
             other.setSql("SELECT 1 FROM RDB$DATABASE");
             other.execSql();
         },
         QStringLiteral("O banco de dados não está conectado.")},
    };
    for (const Call& c : calls)
        EXPECT_EQ(errorOf(c.call).toStdString(), c.message.toStdString()) << c.what;

    // Destroyed in the worst order: the transactions before what ran in them.
    idle.reset();
    tr.reset();
    // The query has now lost its transaction as well; the missing database is still the loss that
    // is reported.
    EXPECT_EQ(errorOf([&] { q->open(); }), kQueryDatabaseGone);
    // The table goes with its edit still pending and with neither database nor transaction left to
    // send it to.
    t.reset();
    q.reset();
}

// The opposite case to the test above: the database stays open and only the transaction goes, so
// the message must name the transaction and the objects can be used again.
TEST(Lifetimes, AQueryOutlivesItsTransactionAndCanBeGivenAnother) {
    testsupport::TempFolder folder;
    ib::Database db;
    testsupport::openCopyOfEmployee(folder, db);
    ib::Query q(&db);
    ib::Table t(&db);
    {
        // The inner block ends this transaction's life while the query and the table are both open
        // on it.
        ib::Transaction tr(&db);
        q.setTransaction(&tr);
        t.setTransaction(&tr);
        q.setSql("SELECT COUNT(*) FROM COUNTRY");
        q.open();
        t.tableName = "COUNTRY";
        t.open();
        t.setValue("CURRENCY", QStringLiteral("Pending"));
    }
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.transaction(), nullptr);
    EXPECT_EQ(errorOf([&] { q.open(); }), kQueryTransactionGone);
    EXPECT_EQ(errorOf([&] { t.post(); }), kQueryTransactionGone);
    // The rollback of the gone transaction kept nothing.
    ib::Transaction next(&db);
    // The query kept its SQL through the loss, so a new transaction is all it needs to open again.
    q.setTransaction(&next);
    q.open();
    EXPECT_EQ(q.asString(0), "16");
    // The edit set on the table was never posted, so no row may carry its value.
    q.setSql("SELECT COUNT(*) FROM COUNTRY WHERE CURRENCY = 'Pending'");
    q.open();
    EXPECT_EQ(q.asString(0), "0");
}

}  // namespace
