// The editable table data set and the database information, on EMPLOYEE.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "ib/Database.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "ib/Table.h"
#include "ib/Values.h"
#include "support/TestDatabases.h"

namespace {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::openCopyOfEmployee(folder, db); }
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
    EXPECT_EQ(scalar("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = '" + firstCountry + "'"),
              "Coin");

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
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PROJECT WHERE PROJ_DESC = 'Texto novo com acentuação'"),
              "1");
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

namespace {

// Every byte above 0x7F of Windows-1252 decodes to a character that encodes
// back to that byte; UTF-8 text stays UTF-8.
TEST(LegacyText, EveryByteRoundTripsThroughItsCodePage) {
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b) high.append(static_cast<char>(b));
    const QString text = ib::decodeText(high.constData(), high.size(), 0);
    EXPECT_EQ(ib::legacyEncodingOf(high), ib::LegacyEncoding::Windows1252);
    EXPECT_EQ(text.size(), 128);
    EXPECT_EQ(ib::encodeLegacy(text, ib::LegacyEncoding::Windows1252), high);
    EXPECT_EQ(text.left(3), QString::fromUtf8("\u20AC\u0081\u201A"));
    const QByteArray utf8 = QByteArray(
        "\xEF\xBB\xBF"
        "a\xC3\xA7\xC3\xA3o");  // with a byte-order mark
    EXPECT_EQ(ib::legacyEncodingOf(utf8), ib::LegacyEncoding::Utf8);
    EXPECT_EQ(ib::encodeLegacy(ib::decodeText(utf8.constData(), utf8.size(), 0),
                               ib::LegacyEncoding::Utf8),
              utf8);
    EXPECT_EQ(ib::legacyEncodingOf(QByteArray("plain")), ib::LegacyEncoding::Windows1252);
    EXPECT_THROW(ib::encodeLegacy(QStringLiteral("\u0142"), ib::LegacyEncoding::Windows1252),
                 ib::Error);
}

// The bytes as isql reads them, by row id, in hex.
QMap<int, QByteArray> bytesFromIsql(const QString& databaseFile) {
    QProcess isql;
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", databaseFile});
    isql.write(
        "SET HEADING OFF;\nSELECT ID, CAST(T AS VARCHAR(300) CHARACTER SET OCTETS) FROM LEGACY "
        "ORDER BY ID;\n");
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000)) ADD_FAILURE() << "isql did not finish";
    QMap<int, QByteArray> rows;
    const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+([0-9A-F]*)\\s*$"));
    for (const QString& text : QString::fromLatin1(isql.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            rows[m.captured(1).toInt()] = QByteArray::fromHex(m.captured(2).toLatin1());
    }
    return rows;
}

// Text of character set NONE edited through the table data set is written back
// in the code page it was read in, byte for byte where it did not change.
TEST(LegacyText, TableWritesNoneTextBackInItsCodePage) {
    testsupport::TempDatabase tdb;
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b) high.append(static_cast<char>(b));
    const QByteArray hex = high.toHex().toUpper();
    {
        ib::Database db;
        tdb.open(db);
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setSql("CREATE TABLE LEGACY (ID INTEGER NOT NULL, T VARCHAR(200) CHARACTER SET NONE)");
        q.execSql();
        tr.commit();
        const QStringList rows{"1, x'" + hex + "'", "2, x'" + hex + "'", "3, x'61C3A7C3A36F'",
                               "4, 'plain'", "5, x'" + hex + "'"};
        for (const QString& values : rows) {
            q.setSql("INSERT INTO LEGACY VALUES (" + values + ")");
            q.execSql();
        }
        tr.commit();

        ib::Table t(&db, &tr);
        t.tableName = "LEGACY";
        t.open();
        ASSERT_EQ(t.rowCount(), 5);
        const int col = t.fieldIndex("T");
        const auto edit = [&](int row, const QString& text) {
            t.moveTo(row);
            t.setValue(col, text);
            t.post();
        };
        edit(0, t.asString(0, col));                    // read and written back unchanged
        edit(1, t.asString(1, col) + "!");              // changed, still Windows-1252
        edit(2, QString::fromUtf8("a\u00e7\u00f5es"));  // read as UTF-8, written so
        edit(3, QString::fromUtf8("\u20ac\u00e7"));     // plain ASCII: Windows-1252
        t.insert();
        t.setValue("ID", 6);
        t.setValue(col, QString::fromUtf8("\u0178"));
        t.post();
        // A character Windows-1252 does not have is refused; the row stays in edit.
        t.moveTo(4);
        t.setValue(col, QString::fromUtf8("\u0142"));
        EXPECT_THROW(t.post(), ib::Error);
        EXPECT_EQ(t.state(), ib::Table::State::Edit);
        t.cancel();
        // What the table shows after the posts is what it read back.
        EXPECT_EQ(t.asString(1, col), ib::decodeText(high.constData(), high.size(), 0) + "!");
        tr.commit();
    }  // closed: the embedded engine opens the file exclusively
    const QMap<int, QByteArray> stored = bytesFromIsql(tdb.path());
    ASSERT_EQ(stored.size(), 6) << "isql read " << stored.size() << " rows";
    EXPECT_EQ(stored[1].toHex(), high.toHex());
    EXPECT_EQ(stored[2].toHex(), (high + "!").toHex());
    EXPECT_EQ(stored[3].toHex(), QByteArray("a\xC3\xA7\xC3\xB5"
                                            "es")
                                     .toHex());
    EXPECT_EQ(stored[4].toHex(), QByteArray("\x80\xE7").toHex());
    EXPECT_EQ(stored[5].toHex(), high.toHex());
    EXPECT_EQ(stored[6].toHex(), QByteArray("\x9F").toHex());
}

}  // namespace
