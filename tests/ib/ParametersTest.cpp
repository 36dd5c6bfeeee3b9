/*
 * Checks two text functions of the ib layer that need no database. The first turns the named
 * markers of a statement into "?" and reports which name each one stands for; a table of
 * statements with the expected text and names drives it. The second looks a value up in a list of
 * name=value lines.
 */
#include <gtest/gtest.h>

#include "ib/Parameters.h"

namespace {

// positions holds one name for each "?", in order and with repeats, so V, ID, V binds the first
// and third marker to one value. Plain names come out in capitals, while a quoted name keeps its
// case, as Mixed does.
struct Case {
    const char* sql;
    const char* text;
    QStringList positions;
};

// In EXECUTE BLOCK the header's :X is a parameter, but after AS a colon marks a variable of the
// block and must stay. A procedure's text stays whole for the same reason, and in A:B the colon
// follows a name, so it starts no marker.
TEST(TranslateParameters, MarkersOutsideLiteralsCommentsAndBlocks) {
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b",
         "SELECT * FROM T WHERE A = ? AND B = ?",
         {"A", "B"}},
        {"SELECT ':X', \":Y\" FROM T WHERE C = :C",
         "SELECT ':X', \":Y\" FROM T WHERE C = ?",
         {"C"}},
        {"SELECT 'it''s :no' FROM T WHERE C=:C", "SELECT 'it''s :no' FROM T WHERE C=?", {"C"}},
        {"SELECT 1 -- :A\nFROM T /* :B */ WHERE X = :X",
         "SELECT 1 -- :A\nFROM T /* :B */ WHERE X = ?",
         {"X"}},
        {"UPDATE T SET A = :V WHERE ID = :ID OR ID = :V",
         "UPDATE T SET A = ? WHERE ID = ? OR ID = ?",
         {"V", "ID", "V"}},
        {"EXECUTE BLOCK (X INTEGER = :X) AS DECLARE Y INT; BEGIN Y = :X + 1; END",
         "EXECUTE BLOCK (X INTEGER = ?) AS DECLARE Y INT; BEGIN Y = :X + 1; END",
         {"X"}},
        {"create or alter procedure P (A INT) as begin select 1 from t where a = :a into :a; end",
         "create or alter procedure P (A INT) as begin select 1 from t where a = :a into :a; end",
         {}},
        {"SELECT CAST('10:30' AS TIME), A:B FROM T",
         "SELECT CAST('10:30' AS TIME), A:B FROM T",
         {}},
        {"SELECT * FROM T WHERE A = :\"Mixed\"", "SELECT * FROM T WHERE A = ?", {"Mixed"}},
        {"SELECT 'unterminated :A", "SELECT 'unterminated :A", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        const ib::TranslatedParameters t = ib::translateParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.text.toStdString(), std::string(c.text)) << c.sql;
        EXPECT_EQ(t.positions, c.positions) << c.sql;
    }
    // Unlike positions, names lists a repeated name once, in order of first use.
    EXPECT_EQ(ib::translateParameters(QStringLiteral("X = :V OR Y = :V OR Z = :W")).names,
              (QStringList{"V", "W"}));
}

// The value of a connection's or a service's parameter line: the first line of
// that name in any letter case, everything after its first "=" kept as it is.
TEST(ParamValue, FirstLineOfTheNameInAnyCaseWithTheRestAsItIs) {
    // Blanks around the name are ignored, but the blank after "=" belongs to the value.
    const QStringList linhas{"user_name=SYSDBA", " PASSWORD = a=b ;'@ ção", "password=segunda",
                             "sem_igual", "role="};
    EXPECT_EQ(ib::paramValue(linhas, "user_name"), "SYSDBA");
    EXPECT_EQ(ib::paramValue(linhas, "password"), " a=b ;'@ ção");
    EXPECT_EQ(ib::paramValue(linhas, "Role"), "");
    // A line without "=" counts as no value: the result is null, as for a missing name.
    EXPECT_TRUE(ib::paramValue(linhas, "sem_igual").isNull());
    EXPECT_TRUE(ib::paramValue({}, "user_name").isNull());
}

}  // namespace
