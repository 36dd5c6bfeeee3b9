// How names are written in statements, and the reserved words checked against
// the server's own parser on an embedded database.
#include <gtest/gtest.h>

#include "ib/Error.h"
#include "ib/Identifier.h"
#include "ib/Query.h"
#include "support/TestDatabases.h"

namespace {

// Each pair is a name and the text a statement should hold for it. The bare cases start with A to
// Z and go on with capitals, digits, "_" or "$"; "1A" and "_A" show that a digit or an underscore
// may follow but not lead. RDB$DB_KEY has only allowed characters and is quoted because it is
// reserved. Inside the quotes a double quote is doubled, so A"B becomes "A""B", and a single "
// becomes four.
TEST(QuoteIdentifier, BareOnlyWhenPlainUpperCaseAndNotReserved) {
    const std::pair<const char*, const char*> cases[] = {
        {"CLIENTES", "CLIENTES"},
        {"RDB$RELATIONS", "RDB$RELATIONS"},
        {"SALARY_HISTORY", "SALARY_HISTORY"},
        {"T1$_", "T1$_"},
        {"KEY", "KEY"},                          // a keyword the server does not reserve
        {"MAXIMUM_SEGMENT", "MAXIMUM_SEGMENT"},  // reserved by InterBase, not by Firebird 3
        {"ORDER", "\"ORDER\""},
        {"USER", "\"USER\""},
        {"LOCALTIMESTAMP", "\"LOCALTIMESTAMP\""},
        {"RDB$DB_KEY", "\"RDB$DB_KEY\""},
        {"Order", "\"Order\""},
        {"clientes", "\"clientes\""},
        {"MEU CAMPO", "\"MEU CAMPO\""},
        {"X ", "\"X \""},
        {"A\"B", "\"A\"\"B\""},
        {"\"", "\"\"\"\""},
        {"1A", "\"1A\""},
        {"_A", "\"_A\""},
        {"A-B", "\"A-B\""},
        {"AÇÃO", "\"AÇÃO\""},
        {"", "\"\""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ib::quoteIdentifier(QString::fromUtf8(name)), QString::fromUtf8(expected))
            << name;
    // The lookup ignores letter case, so "order" counts as reserved although the list of cases
    // above spells it ORDER.
    EXPECT_TRUE(ib::isReservedWord("order"));
    EXPECT_TRUE(ib::isReservedWord("Select"));
    // ACTIVE is a keyword of the parser, listed in kKeywords, but may stand bare as a name. Being
    // a keyword is not enough to be reserved.
    EXPECT_FALSE(ib::isReservedWord("ACTIVE"));
    // The whole word has to match; a reserved word at the start of a longer name does not make
    // that name reserved.
    EXPECT_FALSE(ib::isReservedWord("ORDER_"));
    EXPECT_FALSE(ib::isReservedWord(""));
}

// Every keyword of Firebird 3's parser, reserved or not.
const char* const kKeywords =
    "ABS ABSOLUTE ACCENT ACOS ACOSH ACTION ACTIVE ADD ADMIN AFTER ALL ALTER ALWAYS AND ANY AS ASC "
    "ASCENDING ASCII_CHAR ASCII_VAL ASIN ASINH AT ATAN ATAN2 ATANH AUTO AUTONOMOUS AVG BACKUP "
    "BEFORE BEGIN BETWEEN BIGINT BIN_AND BIN_NOT BIN_OR BIN_SHL BIN_SHR BIN_XOR BIT_LENGTH BLOB "
    "BLOCK BODY BOOLEAN BOTH BREAK BY CALLER CASCADE CASE CAST CEIL CEILING CHAR CHAR_LENGTH "
    "CHAR_TO_UUID CHARACTER CHARACTER_LENGTH CHECK CLOSE COALESCE COLLATE COLLATION COLUMN "
    "COMMENT COMMIT COMMITTED COMMON COMPUTED CONDITIONAL CONNECT CONSTRAINT CONTAINING CONTINUE "
    "CORR COS COSH COT COUNT COVAR_POP COVAR_SAMP CREATE CROSS CSTRING CURRENT CURRENT_CONNECTION "
    "CURRENT_DATE CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_TRANSACTION CURRENT_USER "
    "CURSOR DATABASE DATA DATE DATEADD DATEDIFF DAY DDL DEC DECIMAL DECLARE DECODE DECRYPT "
    "DEFAULT DELETE DELETING DENSE_RANK DESC DESCENDING DESCRIPTOR DETERMINISTIC DIFFERENCE "
    "DISCONNECT DISTINCT DO DOMAIN DOUBLE DROP ELSE ENCRYPT END ENGINE ENTRY_POINT ESCAPE "
    "EXCEPTION EXECUTE EXISTS EXIT EXP EXTERNAL EXTRACT FALSE FETCH FILE FILTER FIRST "
    "FIRST_VALUE FIRSTNAME FLOAT FLOOR FOR FOREIGN FREE_IT FROM FULL FUNCTION GDSCODE GENERATED "
    "GENERATOR GEN_ID GEN_UUID GLOBAL GRANT GRANTED GROUP HASH HAVING HOUR IDENTITY IF IGNORE IIF "
    "IN INACTIVE INCREMENT INDEX INNER INPUT_TYPE INSENSITIVE INSERT INSERTING INT INTEGER INTO "
    "IS ISOLATION JOIN KEY LAG LAST LAST_VALUE LASTNAME LEAD LEADING LEAVE LEFT LENGTH LEVEL LIKE "
    "LIMBO LINGER LIST LN LOCALTIME LOCALTIMESTAMP LOCK LOG LOG10 LONG LOWER LPAD MANUAL MAPPING "
    "MATCHED MATCHING MAX MAXVALUE MERGE MILLISECOND MIDDLENAME MIN MINUTE MINVALUE MOD "
    "MODULE_NAME MONTH NAME NAMES NATIONAL NATURAL NCHAR NEXT NO NOT NTH_VALUE NULLIF NULL NULLS "
    "NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OPTION OR ORDER OS_NAME OUTER OUTPUT_TYPE OVER "
    "OVERFLOW OVERLAY PACKAGE PAD PAGE PAGES PAGE_SIZE PARAMETER PARTITION PASSWORD PI PLACING "
    "PLAN PLUGIN POSITION POST_EVENT POWER PRECISION PRESERVE PRIMARY PRIOR PRIVILEGES PROCEDURE "
    "PROTECTED RAND RANK RDB$DB_KEY RDB$GET_CONTEXT RDB$RECORD_VERSION RDB$SET_CONTEXT READ REAL "
    "RECORD_VERSION RECREATE RECURSIVE REFERENCES REGR_AVGX REGR_AVGY REGR_COUNT REGR_INTERCEPT "
    "REGR_R2 REGR_SLOPE REGR_SXX REGR_SXY REGR_SYY RELATIVE RELEASE REPLACE REQUESTS RESERV "
    "RESERVING RESTART RESTRICT RETAIN RETURN RETURNING RETURNING_VALUES RETURNS REVERSE REVOKE "
    "RIGHT ROLE ROLLBACK ROUND ROW ROW_COUNT ROW_NUMBER ROWS RPAD SAVEPOINT SCALAR_ARRAY SCHEMA "
    "SCROLL SECOND SEGMENT SELECT SENSITIVE SEQUENCE SERVERWIDE SET SHADOW SHARED SIGN SIMILAR "
    "SIN SINGULAR SINH SIZE SKIP SMALLINT SNAPSHOT SOME SORT SOURCE SPACE SQLCODE SQLSTATE SQRT "
    "STABILITY START STARTING STARTS STATEMENT STATISTICS STDDEV_POP STDDEV_SAMP SUBSTRING "
    "SUB_TYPE SUM SUSPEND TABLE TAGS TAN TANH TEMPORARY THEN TIME TIMESTAMP TIMEOUT TO TRAILING "
    "TRANSACTION TRIGGER TRIM TRUE TRUNC TRUSTED TWO_PHASE TYPE UNCOMMITTED UNDO UNION UNIQUE "
    "UNKNOWN UPDATE UPDATING UPPER USAGE USER USING UUID_TO_CHAR VALUE VALUES VAR_POP VAR_SAMP "
    "VARCHAR VARIABLE VARYING VIEW WAIT WEEK WEEKDAY WHEN WHERE WHILE WITH WORK WRITE YEAR "
    "YEARDAY";

// A keyword is reserved exactly when the parser refuses it as a bare table and
// column name; written through quoteIdentifier, every one of them is accepted.
// Only prepared: the parser's verdict needs no table to exist.
TEST(QuoteIdentifier, ReservedWordsAreWhatTheServerRefuses) {
    // The order of these declarations matters: locals are destroyed in reverse, so the transaction
    // goes first, then the connection, and the database file last.
    testsupport::TempDatabase file;
    ib::Database db;
    file.open(db);
    ib::Transaction tr(&db);
    // Answers whether the server refuses a statement at prepare, without running it. Each call has
    // a query of its own, so a refused text leaves nothing behind for the next word, while the
    // connection and the transaction are shared by the whole loop.
    const auto refused = [&](const QString& sql) {
        ib::Query q(&db, &tr);
        // The text has to reach the parser exactly as built here, so the scan for named parameters
        // is turned off before the text is set.
        q.setParamCheck(false);
        q.setSql(sql);
        try {
            q.prepare();
            return false;
        } catch (const ib::Error& e) {
            // -104 is the SQL code of a syntax error. A refusal for another reason would say
            // nothing about the word being reserved, so it fails the test here, even though the
            // answer is still true.
            EXPECT_EQ(e.sqlCode(), -104) << sql.toStdString() << "\n" << e.message().toStdString();
            return true;
        }
    };
    int reserved = 0;
    for (const QString& word : QString::fromLatin1(kKeywords).split(' ', Qt::SkipEmptyParts)) {
        const bool isReserved = ib::isReservedWord(word);
        reserved += isReserved;
        // Both %1 are replaced by the one arg call, so ORDER gives CREATE TABLE ORDER (ORDER
        // INTEGER), which tries the word as a table name and as a column name at once.
        const QString bare = QStringLiteral("CREATE TABLE %1 (%1 INTEGER)").arg(word);
        // The comparison works both ways: a refused word that isReservedWord does not know fails,
        // and so does a word it calls reserved that the parser takes bare.
        EXPECT_EQ(refused(bare), isReserved) << word.toStdString();
        const QString quoted = ib::quoteIdentifier(word);
        // The words of kKeywords are plain capitals with digits, "_" and "$", so being reserved is
        // the one reason quoteIdentifier has to quote them.
        EXPECT_EQ(quoted.startsWith('"'), isReserved) << word.toStdString();
        EXPECT_FALSE(refused(QStringLiteral("CREATE TABLE %1 (%1 INTEGER)").arg(quoted)))
            << word.toStdString();
        // As a column alias and a table alias, where nothing needs to exist.
        EXPECT_FALSE(refused(QStringLiteral("SELECT 1 AS %1 FROM RDB$DATABASE %1").arg(quoted)))
            << word.toStdString();
    }
    // The loop only checks the words it is given, so a reserved word dropped from kKeywords would
    // go unnoticed there. This total shows it, and has to change together with the reserved words.
    EXPECT_EQ(reserved, 198);
}

// A value written through quoteLiteral reaches the server as the same value,
// whatever quotes, "@", ";" and non-ASCII text it holds.
TEST(QuoteLiteral, TheServerReadsBackTheSameValue) {
    // The character that delimits the literal is the one doubled inside it: the single quote by
    // default, or the one passed as second argument, as the next line does with the double quote.
    EXPECT_EQ(ib::quoteLiteral("a'b"), "'a''b'");
    EXPECT_EQ(ib::quoteLiteral("a\"b", QLatin1Char('"')), "\"a\"\"b\"");
    EXPECT_EQ(ib::quoteLiteral(""), "''");
    testsupport::TempDatabase arquivo;
    ib::Database db;
    arquivo.open(db);
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    for (const QString& valor :
         {QStringLiteral("O'Brien"), QStringLiteral("''"), QStringLiteral("x'; DROP TABLE T; --"),
          QStringLiteral("a@b;c"), QStringLiteral("ação \"€\""), QString()}) {
        q.close();
        // The value made of two single quotes goes out as six: each is doubled and the pair is
        // then delimited. The cast gives the column a definite text type with room for the longest
        // value here, which has 20 characters.
        q.setSql("SELECT CAST(" + ib::quoteLiteral(valor) + " AS VARCHAR(40)) FROM RDB$DATABASE");
        q.open();
        EXPECT_EQ(q.asString(0), valor) << valor.toStdString();
    }
}

}  // namespace
