// The editable table data set and the database information, on EMPLOYEE.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "ib/Database.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "ib/Table.h"
#include "support/TestDatabases.h"

namespace {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::openCopyOfEmployee(folder, db);
    }
    QString scalar(const QString& sql) {
        ib::Query q(&db, &tr);
        q.setSql(sql);
        q.open();
        return q.asString(0);
    }
    testsupport::TempFolder folder;
    ib::Database db;
    ib::Transaction tr{&db};
};

TEST_F(TableTest, OpensEveryRowWithRequiredFlags) {
    ib::Table t(&db, &tr);
    t.tableName = "EMPLOYEE";
    t.open();
    EXPECT_EQ(t.rowCount(), 42);
    EXPECT_EQ(t.fieldInfo(0).name, "EMP_NO");  // the key column stays hidden
    EXPECT_TRUE(t.required(t.fieldIndex("EMP_NO")));
    EXPECT_TRUE(t.required(t.fieldIndex("FIRST_NAME")));
    EXPECT_FALSE(t.required(t.fieldIndex("PHONE_EXT")));
    EXPECT_FALSE(t.required(t.fieldIndex("FULL_NAME")));  // computed
    t.tableName = "NO_SUCH_TABLE";
    EXPECT_THROW(t.open(), ib::Error);
    EXPECT_FALSE(t.active());
}

TEST_F(TableTest, InsertEditDeleteByDbKey) {
    ib::Table t(&db, &tr);
    t.tableName = "COUNTRY";
    t.open();
    const int before = t.rowCount();
    t.insert();
    t.setValue("COUNTRY", QStringLiteral("Atlantis"));
    t.setValue("CURRENCY", QStringLiteral("Shell"));
    t.post();
    EXPECT_EQ(t.rowCount(), before + 1);
    EXPECT_EQ(scalar("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Atlantis'"), "Shell");

    // Edit the row just inserted, then a row read from the server.
    t.edit();
    t.setValue("CURRENCY", QStringLiteral("Pearl"));
    t.post();
    EXPECT_EQ(t.asString("CURRENCY"), "Pearl");
    t.first();
    const QString firstCountry = t.asString("COUNTRY");
    t.setValue("CURRENCY", QStringLiteral("Coin"));  // editing starts by itself
    t.next();                                        // and moving on posts
    EXPECT_EQ(scalar("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = '" + firstCountry + "'"), "Coin");

    // Cancel leaves the server untouched.
    t.edit();
    t.setValue("CURRENCY", QStringLiteral("Nothing"));
    t.cancel();
    EXPECT_NE(t.asString("CURRENCY"), "Nothing");

    t.last();
    EXPECT_EQ(t.asString("COUNTRY"), "Atlantis");
    t.remove();
    EXPECT_EQ(t.rowCount(), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Atlantis'"), "0");
}

TEST_F(TableTest, RowsReadBackAfterPostShowTriggersAndComputedColumns) {
    ib::Table t(&db, &tr);
    t.tableName = "EMPLOYEE";
    t.open();
    t.insert();
    // EMP_NO comes from the table's trigger and generator; FULL_NAME is computed.
    t.setValue("FIRST_NAME", QStringLiteral("Ada"));
    t.setValue("LAST_NAME", QStringLiteral("Lovelace"));
    t.setValue("DEPT_NO", QStringLiteral("600"));
    t.setValue("JOB_CODE", QStringLiteral("VP"));
    t.setValue("JOB_GRADE", 2);
    t.setValue("JOB_COUNTRY", QStringLiteral("USA"));
    t.setValue("SALARY", QStringLiteral("105000.50"));
    t.post();
    EXPECT_EQ(t.asString("FULL_NAME"), "Lovelace, Ada");
    EXPECT_FALSE(t.asString("EMP_NO").isEmpty());
    EXPECT_EQ(t.displayText(t.recNo(), t.fieldIndex("SALARY")), "105000.50");

    // A refused post (a check constraint) throws and keeps the row in edit.
    t.setValue("SALARY", QStringLiteral("1"));
    EXPECT_THROW(t.post(), ib::Error);
    EXPECT_EQ(t.state(), ib::Table::State::Edit);
    t.cancel();
}

TEST_F(TableTest, BlobColumnsEditAndRead) {
    ib::Table t(&db, &tr);
    t.tableName = "PROJECT";
    t.open();
    const int col = t.fieldIndex("PROJ_DESC");
    EXPECT_EQ(t.displayText(0, col), "(MEMO)");
    t.setValue(col, QStringLiteral("Texto novo com acentuação"));
    t.post();
    EXPECT_EQ(t.asString(0, col), QStringLiteral("Texto novo com acentuação"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PROJECT WHERE PROJ_DESC = 'Texto novo com acentuação'"), "1");
}

// The figures match what the statistics tool reads from the header page.
TEST_F(TableTest, DatabaseInfoMatchesTheHeaderPage) {
    // The header lists the sweep interval only when it is not the default.
    db.close();
    ASSERT_EQ(QProcess::execute("gfix", {"-h", "5000", db.databaseName}), 0);
    db.open();
    const ib::DatabaseInfo info = ib::DatabaseInfo::read(db);
    db.close();  // the embedded engine opens the file exclusively
    QProcess stat;
    stat.start("fbstat", {"-h", db.databaseName});
    ASSERT_TRUE(stat.waitForFinished(30000));
    const QString header = QString::fromUtf8(stat.readAllStandardOutput());
    auto number = [&](const char* label) {
        const QRegularExpression re(QStringLiteral("%1\\s+(\\d+)").arg(QLatin1String(label)));
        return re.match(header).captured(1).toLongLong();
    };
    ASSERT_GT(number("Page size"), 0) << header.toStdString();
    EXPECT_EQ(info.pageSize, number("Page size"));
    EXPECT_EQ(info.sweepInterval, 5000);
    EXPECT_EQ(info.sweepInterval, number("Sweep interval:"));
    EXPECT_EQ(info.sqlDialect, number("Database dialect"));
    EXPECT_EQ(info.forcedWrites, header.contains("force write"));
    EXPECT_EQ(info.readOnly, header.contains("read only"));
    EXPECT_GT(info.pagesAllocated, 100);
    EXPECT_EQ(info.odsMajor, 12);
}

}  // namespace
