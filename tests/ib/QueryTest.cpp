// Queries and statements against real databases: parameters, plans, the
// chunked fetch, rows affected, every column kind of EMPLOYEE, errors.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "support/TestDatabases.h"

using testsupport::TempFolder;

namespace {

// Gives each test its own open copy of the EMPLOYEE database, so a test may change rows or create
// tables without another one seeing it. The transaction is bound to the connection before SetUp
// opens it, which works because it is not started at that point.
class EmployeeTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::openCopyOfEmployee(folder, db); }
    // Runs a statement in the fixture's transaction and does not commit it. A test that creates a
    // table this way commits before it uses the table, since Firebird makes the new table
    // available to other statements only then.
    void exec(const QString& sql) {
        ib::Query q(&db, &tr);
        q.setSql(sql);
        q.execSql();
    }
    // Members are destroyed in reverse order: first the transaction, then the connection, and the
    // folder holding the database file last. Declaring them in another order would take the file
    // away from under an open connection.
    TempFolder folder;
    ib::Database db;
    ib::Transaction tr{&db};
};

// :EMP_NO and :emp_no are one parameter, because unquoted names are compared in capitals. The
// statement has three markers but two parameters, and the value set once reaches both places.
TEST_F(EmployeeTest, NamedParametersAndPlan) {
    ib::Query q(&db, &tr);
    q.setSql(
        "SELECT FULL_NAME FROM EMPLOYEE\nWHERE EMP_NO = :EMP_NO OR (JOB_COUNTRY = :pais AND EMP_NO "
        "= :emp_no)");
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.param(0).name, "EMP_NO");
    EXPECT_EQ(q.param(1).name, "PAIS");
    q.paramByName("emp_no").setValue(QStringLiteral("2"));
    q.paramByName("PAIS").setValue(QStringLiteral("nowhere"));
    EXPECT_THROW(q.paramByName("MISSING"), ib::Error);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asString("FULL_NAME"), "Nelson, Robert");
    EXPECT_EQ(q.recordCount(), 1);
    // The index appears twice because each side of the OR looks EMP_NO up by the primary key.
    EXPECT_EQ(q.plan(), "PLAN (EMPLOYEE INDEX (RDB$PRIMARY7, RDB$PRIMARY7))");

    // With checking off the marker goes to the server as typed, and is refused there.
    ib::Query off(&db, &tr);
    off.setParamCheck(false);
    off.setSql("SELECT * FROM EMPLOYEE WHERE EMP_NO = :EMP_NO");
    EXPECT_EQ(off.paramCount(), 0);
    try {
        off.open();
        ADD_FAILURE() << "the server took a named marker";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.message().contains("Column unknown")) << e.message().toStdString();
    }
}

// The value is converted to the column's type when the query runs, so a bad one is reported by
// open, not by setValue. The same query then runs with a new value, without its text being set
// again.
TEST_F(EmployeeTest, ValueThatDoesNotConvertIsRefusedAndTheQueryStaysUsable) {
    ib::Query q(&db, &tr);
    q.setSql("SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NO = :N");
    q.paramByName("N").setValue(QStringLiteral("not a number"));
    EXPECT_THROW(q.open(), ib::Error);
    q.paramByName("N").setValue(4);
    q.open();
    EXPECT_EQ(q.asString(0), "1");
    q.paramByName("N").setValue(QVariant());  // NULL matches nothing
    // Opening a query that is already open runs it again with the current parameter values.
    // COUNT(*) still returns a row when nothing matches, so the answer is "0" and not an empty
    // result.
    q.open();
    EXPECT_EQ(q.asString(0), "0");
}

// The columns go with the result: after a close, the end of the transaction,
// a statement or a failed run nothing reports the last result's columns.
TEST_F(EmployeeTest, AResultThatIsGoneLeavesNoColumns) {
    ib::Query q(&db, &tr);
    // Opens a fresh two-column result before each way of losing it. An ASSERT inside a lambda
    // leaves only the lambda, so after a failure here the test body still goes on.
    const auto abrir = [&] {
        q.setSql("SELECT COUNTRY, CURRENCY FROM COUNTRY");
        q.open();
        ASSERT_EQ(q.fieldCount(), 2);
        ASSERT_TRUE(q.active());
    };
    abrir();
    q.close();
    EXPECT_EQ(q.fieldCount(), 0);
    // An unknown column gives -1 here, whereas reading a value by an unknown name throws.
    EXPECT_EQ(q.fieldIndex("COUNTRY"), -1);
    abrir();
    tr.commit();
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.fieldCount(), 0);
    abrir();
    // The condition matches no row, so the data stays as it is; running a statement that has no
    // result is enough to drop the old columns.
    q.setSql("UPDATE COUNTRY SET CURRENCY = CURRENCY WHERE 1 = 0");
    q.execSql();
    EXPECT_EQ(q.fieldCount(), 0);
    abrir();
    q.setSql("SELECT * FROM NO_SUCH_TABLE");
    EXPECT_THROW(q.open(), ib::Error);
    EXPECT_EQ(q.fieldCount(), 0);
    // Described without a run, the columns are there (nothing is open).
    q.setSql("SELECT COUNTRY FROM COUNTRY");
    q.describe();
    EXPECT_EQ(q.fieldCount(), 1);
}

// One query and one transaction serve all the refused statements, with no rollback between them.
// The count of 16 at the end shows that both still work and that the refused INSERT left no row
// behind.
TEST_F(EmployeeTest, StatementErrorsLeaveTheConnectionUsable) {
    ib::Query q(&db, &tr);
    const char* bad[] = {"SELEC * FROM EMPLOYEE", "SELECT * FROM NO_SUCH_TABLE",
                         "INSERT INTO COUNTRY (COUNTRY) VALUES ('USA')",  // duplicate key
                         "DELETE FROM RDB$GENERATORS", ""};
    for (const char* sql : bad) {
        q.setSql(sql);
        EXPECT_THROW(q.execSql(), ib::Error) << sql;
        EXPECT_FALSE(q.active());
    }
    try {
        q.setSql("SELECT * FROM NO_SUCH_TABLE");
        q.open();
    } catch (const ib::Error& e) {
        // -204 is the server's code for an unknown table, distinct from the -104 of a syntax
        // error.
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_TRUE(e.message().contains("NO_SUCH_TABLE"));
        EXPECT_GT(e.message().count('\n'), 1);  // every line of the server's text
    }
    q.setSql("SELECT COUNT(*) FROM COUNTRY");
    q.open();
    EXPECT_EQ(q.asString(0), "16");
}

// Closing the connection closes the open result and ends the transaction, but the objects stay
// bound to it. The query keeps its text too, so after db.open() it runs again without another
// setSql.
TEST_F(EmployeeTest, AClosedConnectionIsAClearErrorAndOpensAgain) {
    ib::Query q(&db, &tr);
    q.setSql("SELECT COUNT(*) FROM COUNTRY");
    q.open();
    db.close();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(tr.inTransaction());
    try {
        q.open();
        ADD_FAILURE() << "opened on a closed connection";
    } catch (const ib::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O banco de dados não está conectado."));
    }
    EXPECT_THROW(tr.start(), ib::Error);
    // A query bound to no connection at all must fail with the same kind of exception, not crash.
    ib::Query orphan;
    orphan.setSql("SELECT 1 FROM RDB$DATABASE");
    EXPECT_THROW(orphan.open(), ib::Error);
    db.open();
    q.open();
    EXPECT_EQ(q.asString(0), "16");
}

// 0 and -1 mean different things: 0 is a changing statement that matched no row, -1 a statement
// that has no row count, such as CREATE TABLE. The cases depend on their order, because the DELETE
// removes the row the INSERT before it added in the same transaction.
TEST_F(EmployeeTest, RowsAffectedByStatementKind) {
    ib::Query q(&db, &tr);
    struct Case {
        const char* sql;
        long long rows;
    } cases[] = {
        {"UPDATE EMPLOYEE SET PHONE_EXT = PHONE_EXT WHERE JOB_COUNTRY = 'USA'", 33},
        {"UPDATE EMPLOYEE SET PHONE_EXT = PHONE_EXT WHERE 1 = 0", 0},
        {"INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Atlantis', 'Shell')", 1},
        {"DELETE FROM COUNTRY WHERE COUNTRY = 'Atlantis'", 1},
        {"CREATE TABLE NEW_ONE (A INTEGER)", -1},
    };
    for (const Case& c : cases) {
        q.setSql(c.sql);
        q.execSql();
        EXPECT_EQ(q.rowsAffected(), c.rows) << c.sql;
    }
}

TEST_F(EmployeeTest, EveryColumnKindOfTheSample) {
    // Tables with blobs (text and binary), an array, dates, timestamps, numerics,
    // chars, computed columns and NULLs: read every cell of every row.
    ib::Query tables(&db, &tr);
    // System tables are left out by their flag. RDB$RELATION_NAME is a padded CHAR column, so it
    // is trimmed before it is joined into the SELECT below.
    tables.setSql(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    tables.open();
    QStringList names;
    for (; !tables.eof(); tables.next()) names << tables.asString(0);
    // With an empty list the loops below would check nothing and pass, so the test stops here; the
    // cell and NULL counts at the end guard against the same thing.
    ASSERT_GE(names.size(), 10);
    int cells = 0, nulls = 0;
    QSet<ib::FieldKind> kinds;
    for (const QString& t : names) {
        ib::Query q(&db, &tr);
        q.setSql("SELECT * FROM " + t);
        q.open();
        for (; !q.eof(); q.next()) {
            for (int c = 0; c < q.fieldCount(); ++c) {
                kinds.insert(q.fieldInfo(c).kind);
                if (q.isNull(c)) {
                    ++nulls;
                    EXPECT_TRUE(q.asString(c).isEmpty());
                    EXPECT_FALSE(q.value(c).isValid());
                } else if (q.fieldInfo(c).kind != ib::FieldKind::Array) {
                    EXPECT_TRUE(q.value(c).isValid());
                }
                // The text itself is not compared; the point is that reading a cell of any kind
                // does not throw.
                q.asString(c);
                ++cells;
            }
        }
    }
    EXPECT_GT(cells, 1000);
    EXPECT_GT(nulls, 0);
    for (ib::FieldKind k : {ib::FieldKind::SmallInt, ib::FieldKind::Integer, ib::FieldKind::Numeric,
                            ib::FieldKind::Timestamp, ib::FieldKind::Char, ib::FieldKind::VarChar,
                            ib::FieldKind::TextBlob, ib::FieldKind::Array})
        EXPECT_TRUE(kinds.contains(k)) << int(k);
}

// One row gives each type with a known value, so the kind, the typed value and the text can be
// checked side by side. The casts add cases the table lacks: a date without time, a NULL and a
// small negative number.
TEST_F(EmployeeTest, TypedValuesAndTheirText) {
    ib::Query q(&db, &tr);
    q.setSql(
        "SELECT EMP_NO, FIRST_NAME, HIRE_DATE, SALARY, JOB_CODE, FULL_NAME, "
        "CAST(HIRE_DATE AS DATE) AS D, CAST(NULL AS INTEGER) AS N, CAST(-0.05 AS NUMERIC(9,2)) AS "
        "SMALL_NEG, "
        "TRUE AS B, CAST(1.5 AS DOUBLE PRECISION) AS DBL FROM EMPLOYEE WHERE EMP_NO = 2");
    q.open();
    EXPECT_EQ(q.fieldInfo(0).kind, ib::FieldKind::SmallInt);
    EXPECT_TRUE(q.fieldInfo(0).required);
    EXPECT_EQ(q.fieldInfo(1).kind, ib::FieldKind::VarChar);
    EXPECT_EQ(q.fieldInfo(1).size, 15);
    EXPECT_EQ(q.fieldInfo(4).kind, ib::FieldKind::VarChar);
    EXPECT_EQ(q.fieldInfo(4).size, 5);
    EXPECT_EQ(q.fieldInfo(3).kind, ib::FieldKind::Numeric);
    EXPECT_EQ(q.fieldInfo(7).name, "N");
    EXPECT_FALSE(q.fieldInfo(7).required);
    EXPECT_EQ(q.asString("EMP_NO"), "2");
    EXPECT_EQ(q.asString("FIRST_NAME"), "Robert");
    EXPECT_EQ(q.asString("HIRE_DATE"), "28/12/1988");  // midnight: the date alone
    EXPECT_EQ(q.value("HIRE_DATE").toDateTime(), QDateTime(QDate(1988, 12, 28), QTime(0, 0)));
    // A NUMERIC keeps the decimals of its scale in the text, so the trailing zeros stay.
    EXPECT_EQ(q.asString("SALARY"), "105900.00");
    EXPECT_DOUBLE_EQ(q.value("SALARY").toDouble(), 105900.0);
    EXPECT_EQ(q.asString("FULL_NAME"), "Nelson, Robert");
    EXPECT_EQ(q.value("D").toDate(), QDate(1988, 12, 28));
    EXPECT_EQ(q.asString("D"), "28/12/1988");
    EXPECT_TRUE(q.isNull("N"));
    // The server holds this as the integer -5 with two decimals. Its whole part is 0, which
    // carries no sign, so the minus has to be written separately or the text would read 0.05.
    EXPECT_EQ(q.asString("SMALL_NEG"), "-0.05");
    EXPECT_EQ(q.value("B").toBool(), true);
    // A second query runs in the same transaction while q is still open, and q is read again
    // afterwards.
    ib::Query agora(&db, &tr);
    agora.setSql("SELECT TIMESTAMP '2024-02-29 13:45:07' FROM RDB$DATABASE");
    agora.open();
    EXPECT_EQ(agora.asString(0), "29/02/2024 13:45:07");
    EXPECT_EQ(q.asString("DBL"), "1.5");
    EXPECT_THROW(q.asString("NOT_A_FIELD"), ib::Error);
}

TEST_F(EmployeeTest, BlobsAreReadWholeOnDemand) {
    ib::Query q(&db, &tr);
    q.setSql(
        "SELECT PROJ_DESC, CAST(PROJ_DESC AS BLOB SUB_TYPE 0) AS RAW FROM PROJECT WHERE PROJ_ID = "
        "'VBASE'");
    q.open();
    EXPECT_EQ(q.fieldInfo(0).kind, ib::FieldKind::TextBlob);
    EXPECT_EQ(q.fieldInfo(1).kind, ib::FieldKind::Blob);
    // A grid cell gets a placeholder instead of the contents; asString and blob are what fetch the
    // text and the bytes.
    EXPECT_EQ(q.displayText(0, 0), "(MEMO)");
    const QString text = q.asString(0);
    EXPECT_TRUE(text.startsWith("Design a video data base management system"))
        << text.toStdString();
    EXPECT_EQ(q.blob(0, 1), text.toUtf8());

    // A blob larger than one segment, written through a parameter and read back.
    exec("CREATE TABLE BIG_BLOB (B BLOB SUB_TYPE TEXT)");
    tr.commit();
    QString big;
    for (int i = 0; i < 20000; ++i) big += QString::number(i % 10);
    ib::Query ins(&db, &tr);
    ins.setSql("INSERT INTO BIG_BLOB VALUES (:B)");
    ins.paramByName("B").setValue(big);
    ins.execSql();
    q.setSql("SELECT B FROM BIG_BLOB");
    q.open();
    EXPECT_EQ(q.asString(0), big);
}

TEST_F(EmployeeTest, RawBytesOfCharsetNoneAreShownAndKept) {
    exec("CREATE TABLE LEGACY (T VARCHAR(20), C CHAR(3) CHARACTER SET UTF8)");
    tr.commit();
    ib::Query ins(&db, &tr);
    ins.setSql("INSERT INTO LEGACY VALUES (:T, :C)");
    // A QByteArray is sent as the bytes it holds, while a QString is text to be encoded. That is
    // how this test stores bytes that are not UTF-8.
    ins.paramByName("T").setValue(QByteArray("ca\xe7\xe3o"));  // Windows-1252 bytes
    ins.paramByName("C").setValue(QStringLiteral("ã"));
    ins.execSql();
    ins.paramByName("T").setValue(QByteArray("a\xc3\xa7\xc3\xa3o"));  // UTF-8 bytes
    ins.execSql();
    ib::Query q(&db, &tr);
    q.setSql("SELECT T, C FROM LEGACY");
    q.open();
    // The bytes E7 E3 are not valid UTF-8, so they are shown as Windows-1252, where they are ç and
    // ã. The second row's C3 A7 C3 A3 is valid UTF-8 and gives the same two letters. rawBytes
    // returns the stored bytes whichever way they were read.
    EXPECT_EQ(q.asString(0), QStringLiteral("ca\u00e7\u00e3o"));
    EXPECT_EQ(q.rawBytes(0, 0), QByteArray("ca\xe7\xe3o"));
    EXPECT_EQ(q.asString(1), QStringLiteral("ã  "));  // CHAR(3): padded in characters, not bytes
    q.next();
    EXPECT_EQ(q.asString(0), QStringLiteral("a\u00e7\u00e3o"));
}

TEST(QueryFetch, RowsArriveInChunksOfAThousand) {
    testsupport::TempDatabase tdb;
    ib::Database db;
    tdb.open(db);
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setSql("CREATE TABLE N (I INTEGER)");
    q.execSql();
    tr.commit();
    q.setSql(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2500) DO BEGIN INSERT INTO N "
        "VALUES (:I); I = I + 1; END END");
    q.execSql();
    q.setSql("SELECT I FROM N ORDER BY I");
    q.open();
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_FALSE(q.allFetched());
    // 999 steps from row 0 reach the last row of the first chunk, whose value is 999, without
    // fetching more.
    for (int i = 0; i < 999; ++i) q.next();
    EXPECT_EQ(q.asString(0), "999");
    EXPECT_EQ(q.recordCount(), 1000);
    q.next();  // the 1001st row comes only now
    EXPECT_EQ(q.recordCount(), 2000);
    EXPECT_EQ(q.asString(0), "1000");
    // Going to the last row has to fetch everything that remains, so the count is final only from
    // here on.
    q.last();
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.recordCount(), 2500);
    EXPECT_EQ(q.asString(0), "2499");
    // Stepping past the last row sets eof, just as prior on the first row sets bof below.
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_EQ(q.asString(0), "0");
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.rowsAffected(), 2500);  // rows read by the select
    // Ending the transaction closes the result, as a data set bound to it must.
    tr.commit();
    EXPECT_FALSE(q.active());
}

TEST(QueryFetch, ExecuteProcedureAndReturningGiveOneRow) {
    TempFolder folder;
    ib::Database db;
    testsupport::openCopyOfEmployee(folder, db);
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    // A procedure run this way returns its output values as a single row, read like the row of a
    // SELECT; INSERT with RETURNING behaves the same.
    q.setSql("EXECUTE PROCEDURE GET_EMP_PROJ 71");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldInfo(0).name, "PROJ_ID");
    q.setSql(
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Atlantis', 'Shell') RETURNING CURRENCY");
    q.open();
    EXPECT_EQ(q.asString(0), "Shell");
    // A statement without rows run as a query executes and leaves an empty result.
    q.setSql("DELETE FROM COUNTRY WHERE COUNTRY = 'Atlantis'");
    q.open();
    // active() only tells that the query has run and was not closed; it does not promise columns,
    // so fieldCount must be checked before a field is read.
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.fieldCount(), 0);
    EXPECT_TRUE(q.eof());
    // COMMIT as a statement ends the transaction the layer holds.
    q.setSql("COMMIT");
    q.execSql();
    EXPECT_FALSE(tr.inTransaction());
}

}  // namespace
