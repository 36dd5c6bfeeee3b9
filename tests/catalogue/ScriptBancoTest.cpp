// The whole-database script proven by round trip: made from EMPLOYEE and from a
// fixture with every kind of object, run through the execution engine on an
// empty database, the new database's catalogue must read as the first one's;
// and what isql extracts from both must agree object by object, save for the
// differences listed here with their reasons.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

#include "catalogue/ComandoScriptBanco.h"
#include "catalogue/ComparaEsquema.h"
#include "catalogue/Extracao.h"
#include "catalogue/ScriptBanco.h"
#include "execution/DivisaoScript.h"
#include "ib/Error.h"
#include "ib/Identifier.h"
#include "ib/Query.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoSQL.h"
#include "workspace/splash.h"

namespace {

// Each statement has a transaction of its own and is committed at once, because the next one
// usually needs the object just made. Parameter checking is off: a procedure body may hold names
// such as :MINIMO, which belong to the body and are not parameters of the query.
void executar(ib::Database& banco, const QString& sql) {
    ib::Transaction t(&banco);
    ib::Query q(&banco, &t);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
    t.commit();
}

// Every row of a query as one line, its columns joined.
QStringList linhas(ib::Database& banco, const char* sql) {
    // A transaction for this read alone, so each call sees what has been committed up to then.
    ib::Transaction t(&banco);
    ib::Query q(&banco, &t);
    q.setParamCheck(false);
    // The text is taken as Latin-1; callers that put an object's name into the query encode it
    // with toLatin1 to match.
    q.setSql(QString::fromLatin1(sql));
    q.open();
    QStringList l;
    for (; !q.eof(); q.next()) {
        QStringList c;
        // A NULL is written out as a word, so that it differs from an empty text when two
        // databases are compared. Values are trimmed because the catalogue pads its names.
        for (int i = 0; i < q.fieldCount(); ++i)
            c << (q.isNull(i) ? QStringLiteral("<null>") : q.asString(i).trimmed());
        l << c.join(QLatin1Char('|'));
    }
    // The result is closed before the transaction it was read in ends.
    q.close();
    t.commit();
    return l;
}

// The catalogue as text, names the server makes up (INTEG_n, RDB$PRIMARYn,
// RDB$n, CHECK_n) left out, since a new database numbers them anew.
QStringList catalogo(ib::Database& banco) {
    QStringList c;
    // Runs one query and puts its title before each row, as in "trigger CLIENTE_BI|CLIENTE|...",
    // so a line that differs tells which part of the catalogue it came from.
    const auto parte = [&](const char* titulo, const char* sql) {
        // Sorted here: the server orders blobs of sources badly.
        QStringList l = linhas(banco, sql);
        // The final order is that of the text, the same rule for both databases, whatever ORDER BY
        // the query has.
        l.sort();
        for (const QString& x : l) c << QString::fromLatin1(titulo) + QLatin1Char(' ') + x;
    };
    parte("relation",
          "SELECT RDB$RELATION_NAME, COALESCE(RDB$RELATION_TYPE, 0), RDB$VIEW_SOURCE, "
          "RDB$DESCRIPTION FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // A column's definition is spread over its own row and its domain's. The null flag, the
    // default and the collation are taken from the column first and from the domain if the column
    // has none. Domains the server made for single columns, RDB$ and a number, have their names
    // blanked, while their type is still compared. The left joins keep columns that have no
    // character set, and the bounds of arrays are gathered into one list.
    parte(
        "column",
        "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION, RF.RDB$FIELD_NAME, "
        "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
        "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH, F.RDB$DIMENSIONS, CS.RDB$CHARACTER_SET_NAME, "
        "CO.RDB$COLLATION_NAME, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
        "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), F.RDB$COMPUTED_SOURCE, "
        "CASE WHEN TRIM(RF.RDB$FIELD_SOURCE) SIMILAR TO 'RDB$[0-9]+' THEN '' ELSE "
        "RF.RDB$FIELD_SOURCE "
        "END, RF.RDB$IDENTITY_TYPE, RF.RDB$DESCRIPTION, "
        "(SELECT LIST(D.RDB$LOWER_BOUND || ':' || D.RDB$UPPER_BOUND) FROM RDB$FIELD_DIMENSIONS D "
        "WHERE D.RDB$FIELD_NAME = F.RDB$FIELD_NAME) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
        "RF.RDB$RELATION_NAME JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID AND "
        "CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2");
    // The domains made by the server for single columns are left out; what they say has already
    // been compared with the columns.
    parte(
        "domain",
        "SELECT F.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
        "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$NULL_FLAG, F.RDB$DEFAULT_SOURCE, "
        "F.RDB$VALIDATION_SOURCE, F.RDB$CHARACTER_SET_ID, F.RDB$COLLATION_ID, F.RDB$DESCRIPTION "
        "FROM RDB$FIELDS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND TRIM(F.RDB$FIELD_NAME) NOT "
        "SIMILAR TO 'RDB$[0-9]+' ORDER BY 1");
    // Names chosen by the user are compared, made-up ones are blanked. Key columns are listed in
    // index order through the inner ORDER BY, since the order of a key's columns is part of its
    // meaning. The text of a CHECK is stored in triggers, so the one for BEFORE INSERT, type 1, is
    // read and a single copy compared. NOT NULL is skipped because the column part carries the
    // null flag.
    parte(
        "constraint",
        "SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_TYPE, CASE WHEN TRIM(C.RDB$CONSTRAINT_NAME) "
        "SIMILAR TO 'INTEG_[0-9]+' THEN '' ELSE C.RDB$CONSTRAINT_NAME END, CASE WHEN "
        "TRIM(I.RDB$INDEX_NAME) SIMILAR TO 'RDB$(PRIMARY|FOREIGN)?[0-9]+' THEN '' ELSE "
        "I.RDB$INDEX_NAME END, I.RDB$INDEX_TYPE, (SELECT LIST(TRIM(S.RDB$FIELD_NAME)) FROM "
        "(SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "ORDER BY RDB$FIELD_POSITION) S), P.RDB$RELATION_NAME, (SELECT "
        "LIST(TRIM(S.RDB$FIELD_NAME)) FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE "
        "RDB$INDEX_NAME = P.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION) S), F.RDB$UPDATE_RULE, "
        "F.RDB$DELETE_RULE, (SELECT FIRST 1 T.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS K "
        "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME WHERE "
        "K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME AND T.RDB$TRIGGER_TYPE = 1) "
        "FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
        "C.RDB$RELATION_NAME LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "LEFT JOIN RDB$INDICES P ON P.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY LEFT JOIN "
        "RDB$REF_CONSTRAINTS F ON F.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME WHERE "
        "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND C.RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
        "ORDER BY 1, 2, 3, 4, 6, 11");
    // Indexes that back a constraint are excluded here, as the constraint part describes them and
    // their names may be made up. What remains are those created by the user, with direction,
    // active state and expression.
    parte("index",
          "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
          "COALESCE(I.RDB$INDEX_INACTIVE, 0), I.RDB$EXPRESSION_SOURCE, I.RDB$DESCRIPTION, (SELECT "
          "LIST(TRIM(S.RDB$FIELD_NAME)) FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE "
          "RDB$INDEX_NAME = I.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION) S) FROM RDB$INDICES I "
          "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME WHERE "
          "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
          "RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME) ORDER BY 1");
    // The system flag filter also drops the triggers that the server makes for CHECK constraints,
    // whose names would differ between the two databases.
    parte("trigger",
          "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
          "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE, RDB$DESCRIPTION FROM RDB$TRIGGERS WHERE "
          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    parte("procedure",
          "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE, RDB$DESCRIPTION "
          "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // A parameter may be declared by a plain type, a domain, TYPE OF a domain or TYPE OF COLUMN.
    // The type comes from RDB$FIELDS; the source, the mechanism, the relation and the field tell
    // which of these forms was used.
    parte("parameter",
          "SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
          "P.RDB$PARAMETER_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
          "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, CASE WHEN "
          "TRIM(P.RDB$FIELD_SOURCE) SIMILAR TO 'RDB$[0-9]+' THEN '' ELSE P.RDB$FIELD_SOURCE END, "
          "P.RDB$NULL_FLAG, P.RDB$DEFAULT_SOURCE, P.RDB$PARAMETER_MECHANISM, P.RDB$RELATION_NAME, "
          "P.RDB$FIELD_NAME, P.RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F "
          "ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 "
          "ORDER BY 1, 2, 3");
    parte("function",
          "SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$DETERMINISTIC_FLAG, "
          "RDB$RETURN_ARGUMENT, RDB$DESCRIPTION FROM RDB$FUNCTIONS WHERE "
          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // The function's result is stored as an argument too, so its type is compared in these rows;
    // RDB$RETURN_ARGUMENT in the function part says which position it has.
    parte("argument",
          "SELECT A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_POSITION, A.RDB$ARGUMENT_NAME, "
          "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
          "F.RDB$CHARACTER_LENGTH, CASE WHEN TRIM(A.RDB$FIELD_SOURCE) SIMILAR TO 'RDB$[0-9]+' "
          "THEN '' ELSE A.RDB$FIELD_SOURCE END, A.RDB$NULL_FLAG, A.RDB$DEFAULT_SOURCE, "
          "A.RDB$ARGUMENT_MECHANISM FROM RDB$FUNCTION_ARGUMENTS A JOIN RDB$FIELDS F ON "
          "F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE WHERE COALESCE(A.RDB$SYSTEM_FLAG, 0) = 0 "
          "ORDER BY 1, 2");
    // These are the declared start and step. The current value is not stored in this table and is
    // read further down with GEN_ID.
    parte("generator",
          "SELECT RDB$GENERATOR_NAME, RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, "
          "RDB$DESCRIPTION FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    parte("exception",
          "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE "
          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    parte("database", "SELECT RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION FROM RDB$DATABASE");
    parte("dialect", "SELECT MON$SQL_DIALECT FROM MON$DATABASE");
    // Reads all character sets, the system's included: ALTER CHARACTER SET changes the default
    // collation in a system row, which a filter on the system flag would hide.
    parte("charset",
          "SELECT RDB$CHARACTER_SET_NAME, RDB$DEFAULT_COLLATE_NAME FROM RDB$CHARACTER_SETS "
          "ORDER BY 1");
    parte("collation",
          "SELECT RDB$COLLATION_NAME, RDB$CHARACTER_SET_ID, RDB$BASE_COLLATION_NAME, "
          "RDB$COLLATION_ATTRIBUTES, RDB$SPECIFIC_ATTRIBUTES, RDB$DESCRIPTION FROM "
          "RDB$COLLATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    parte("external",
          "SELECT RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT, "
          "RDB$LEGACY_FLAG FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // External functions describe their arguments in this table itself, without a row in
    // RDB$FIELDS, so the join of the argument part does not reach them.
    parte("udfargument",
          "SELECT A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, "
          "A.RDB$FIELD_TYPE, A.RDB$FIELD_LENGTH, A.RDB$FIELD_SCALE FROM RDB$FUNCTION_ARGUMENTS A "
          "JOIN RDB$FUNCTIONS F ON F.RDB$FUNCTION_NAME = A.RDB$FUNCTION_NAME WHERE "
          "F.RDB$LEGACY_FLAG = 1 ORDER BY 1, 2");
    parte("filter",
          "SELECT RDB$FUNCTION_NAME, RDB$INPUT_SUB_TYPE, RDB$OUTPUT_SUB_TYPE, RDB$MODULE_NAME, "
          "RDB$ENTRYPOINT FROM RDB$FILTERS ORDER BY 1");
    parte("package",
          "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, "
          "RDB$DESCRIPTION FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    parte("role",
          "SELECT RDB$ROLE_NAME, RDB$DESCRIPTION FROM RDB$ROLES WHERE "
          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // Grants on system tables are the server's doing and are left out in two ways: by the flag of
    // the relation, and by prefix for names that are no relation at all. The grantor is compared
    // as well, so both databases must have been filled by the same user.
    parte("privilege",
          "SELECT P.RDB$USER, P.RDB$GRANTOR, P.RDB$PRIVILEGE, P.RDB$GRANT_OPTION, "
          "P.RDB$RELATION_NAME, P.RDB$FIELD_NAME, P.RDB$USER_TYPE, P.RDB$OBJECT_TYPE FROM "
          "RDB$USER_PRIVILEGES P WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATIONS R WHERE "
          "R.RDB$RELATION_NAME = P.RDB$RELATION_NAME AND R.RDB$SYSTEM_FLAG <> 0) AND "
          "P.RDB$RELATION_NAME NOT STARTING 'RDB$' AND P.RDB$RELATION_NAME NOT STARTING 'SQL$' "
          "ORDER BY 1, 3, 5, 6");
    parte("externalfile",
          "SELECT RDB$RELATION_NAME, RDB$EXTERNAL_FILE FROM RDB$RELATIONS WHERE "
          "RDB$EXTERNAL_FILE IS NOT NULL ORDER BY 1");
    // The sequence behind an identity column has a made-up name, so its starting value is listed
    // under the table and the column.
    parte("identitystart",
          "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, G.RDB$INITIAL_VALUE FROM "
          "RDB$RELATION_FIELDS RF JOIN RDB$GENERATORS G ON G.RDB$GENERATOR_NAME = "
          "RF.RDB$GENERATOR_NAME ORDER BY 1, 2");
    // Current values: of the generators by name, of identity columns by column.
    QStringList geradores = linhas(banco,
                                   "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // A step of zero reads the value without advancing it. The name goes in quotes for the sake of
    // lower case ones. The pointer from constData() belongs to a temporary that lives until the
    // end of the whole expression, so it stays valid during linhas but must not be kept in a
    // variable.
    for (const QString& g : geradores)
        c << QStringLiteral("value ") + g + QLatin1Char(' ') +
                 linhas(banco, QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE")
                                   .arg(g)
                                   .toLatin1()
                                   .constData())
                     .join(QString());
    // Here linhas gives two columns joined by "|": the column as TABLE.FIELD and the sequence
    // behind it.
    for (const QString& l :
         linhas(banco,
                "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME), "
                "TRIM(RDB$GENERATOR_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$GENERATOR_NAME IS "
                "NOT NULL ORDER BY 1")) {
        const QStringList p = l.split(QLatin1Char('|'));
        // Shows p[0], which both databases share, and uses the server-made p[1] just to ask for
        // the value.
        c << QStringLiteral("identity ") + p[0] + QLatin1Char(' ') +
                 linhas(banco, QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE")
                                   .arg(p[1])
                                   .toLatin1()
                                   .constData())
                     .join(QString());
    }
    return c;
}

// isql-fb with `texto` on its standard input and no -ch: the script's own SET
// NAMES must serve. Its exit code and what it wrote on standard error.
std::pair<int, QString> rodarIsql(const QByteArray& texto, const QStringList& argumentos = {}) {
    // With -bail isql stops at the first statement that fails, so the exit code speaks for the
    // whole script. Further arguments go last, which is where a database to connect to may be
    // given.
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                           QStringLiteral("SYSDBA")} +
                   argumentos);
    isql.write(texto);
    // Closing the channel is the end of input for isql. Without it the process would wait for more
    // statements and the wait below would run out.
    isql.closeWriteChannel();
    EXPECT_TRUE(isql.waitForFinished(120000));
    // The text returned has the error output first and the standard output after it; the dialect
    // test finds the result of its SELECT there.
    return {isql.exitCode(),
            QString::fromUtf8(isql.readAllStandardError() + isql.readAllStandardOutput())};
}

// vandrel-script with `argumentos`: its exit code and standard output.
std::pair<int, QByteArray> rodarPrograma(const QStringList& argumentos) {
    // The exit code is expected to be zero here and is returned too, so that a test can stop with
    // ASSERT_EQ before it uses the output. The output stays in bytes, because it is fed to isql as
    // it came.
    QProcess p;
    p.start(QStringLiteral(VANDREL_SCRIPT_EXE), argumentos);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return {p.exitCode(), p.readAllStandardOutput()};
}

// Added after the file names in the calls below.
const QStringList kAcesso{QStringLiteral("--user"), QStringLiteral("SYSDBA"),
                          QStringLiteral("--password"), QStringLiteral("masterkey")};

// The editor cuts its scripts at every "@" outside comments; once it leaves
// the ones inside literals alone, the fixtures carry such literals too.
bool arrobaEmLiteralInteira() {
    // The text holds one "@" inside a literal and one as terminator. A divider that respects
    // literals finds one command; one that cuts at both does not.
    return DividirScript(u"SELECT '@' FROM RDB$DATABASE @").comandos.size() == 1;
}

// What the replays of real schemas lost: computed columns reading a function
// and a table that come later, user collations, "--" comments at the end of
// texts, non-ASCII defaults, identity starts, a procedure a view joins on,
// packages used by a view, external functions, a BLOB filter, an external
// table, roles and grants of every kind, an inactive trigger with "$" in its
// name; in WIN1252 with a default collation of its own.
const char* const kExtrasTortura = "DEFAULT CHARACTER SET WIN1252 COLLATION WIN_PTBR";

// Builds the hard fixture in a file that must already exist. ASSERT in a function leaves that
// function and not the test, so callers have to look at HasFatalFailure before they go on. With
// comArroba the fixture also has literals that contain "@", for routes that can carry them.
void criarTortura(const QString& arquivo, const QString& externo, bool comArroba) {
    ib::Database banco;
    banco.databaseName = arquivo;
    testsupport::setCredentials(banco, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    banco.open();
    // The order counts, as each statement is committed before the next runs: collations before the
    // domains that use them, F_DIAS_UTEIS and Z_RECEBER before A_TITULO, whose computed columns
    // read both, and P_SALDO before V_SALDO, which P_LE_VIEW reads in turn. A script sorted by
    // name or grouped by kind would meet some of these objects before what they depend on.
    QStringList comandos{
        QStringLiteral("CREATE COLLATION PT_CI FOR WIN1252 FROM WIN_PTBR CASE INSENSITIVE"),
        QStringLiteral("CREATE COLLATION UNICODE_PT_CI FOR UTF8 FROM UNICODE CASE INSENSITIVE "
                       "'LOCALE=pt_BR'"),
        QStringLiteral("CREATE COLLATION UNICODE_PT_CI_AI FOR UTF8 FROM UNICODE CASE INSENSITIVE "
                       "ACCENT INSENSITIVE 'LOCALE=pt_BR'"),
        QStringLiteral("CREATE COLLATION ISO_PT_CI FOR ISO8859_1 FROM PT_PT NO PAD"),
        QStringLiteral("ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_PT_CI"),
        QStringLiteral("CREATE DOMAIN D_SIMNAO AS VARCHAR(3) DEFAULT 'Não' CHECK (VALUE IN "
                       "('Sim', 'Não')) COLLATE PT_CI"),
        QStringLiteral("CREATE DOMAIN D_NOME AS VARCHAR(40) CHARACTER SET UTF8 COLLATE "
                       "UNICODE_PT_CI_AI"),
        QStringLiteral("DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION "
                       "BY VALUE ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"),
        QStringLiteral("DECLARE EXTERNAL FUNCTION F_SUBSTR CSTRING(255), SMALLINT, SMALLINT "
                       "RETURNS CSTRING(255) FREE_IT ENTRY_POINT 'IB_UDF_substr' MODULE_NAME "
                       "'ib_udf'"),
        QStringLiteral("DECLARE EXTERNAL FUNCTION F_PARAM INTEGER, INTEGER RETURNS PARAMETER 2 "
                       "ENTRY_POINT 'f_param' MODULE_NAME 'udfs_da_casa'"),
        QStringLiteral("DECLARE FILTER F_TEXTO INPUT_TYPE 1 OUTPUT_TYPE -4 ENTRY_POINT "
                       "'desc_filter' MODULE_NAME 'filtros'"),
        // Stored texts that end in a "--" comment: what follows must not be taken by it.
        QStringLiteral(
            "CREATE DOMAIN D_POSITIVO AS INTEGER NOT NULL CHECK (VALUE > 0) -- positivo"),
        QStringLiteral("CREATE TABLE COMENTADA (A INTEGER DEFAULT 1 -- um\n NOT NULL, "
                       "B VARCHAR(5) DEFAULT 'b' -- bê\n, C D_POSITIVO)"),
        QStringLiteral("CREATE PROCEDURE P_COMENTADO (A INTEGER = 1 -- um\n, B INTEGER = 2 -- "
                       "dois\n) RETURNS (C INTEGER) AS BEGIN C = A + B; SUSPEND; END"),
        QStringLiteral("CREATE ROLE GERENTE"),
        QStringLiteral("CREATE ROLE \"Leitor\""),
        QStringLiteral("CREATE SEQUENCE G_LOTE START WITH 10 INCREMENT BY 3"),
        QStringLiteral("CREATE FUNCTION F_DIAS_UTEIS (A DATE, B DATE) RETURNS INTEGER AS BEGIN "
                       "RETURN B - A; END -- fim da função"),
        // Read by a computed column of a table that sorts before it.
        QStringLiteral("CREATE TABLE Z_RECEBER (TITULO INTEGER, VALOR NUMERIC(15,2), "
                       "CONSTRAINT CK_VALOR CHECK (VALOR >= 0) -- nunca negativo\n)"),
        QStringLiteral("CREATE TABLE A_TITULO (ID INTEGER GENERATED BY DEFAULT AS IDENTITY "
                       "(START WITH 1000) PRIMARY KEY, EMISSAO DATE, VENCIMENTO DATE, "
                       "DIAS COMPUTED BY (F_DIAS_UTEIS(EMISSAO, VENCIMENTO)), "
                       "TOTAL NUMERIC(18,2) COMPUTED BY ((SELECT SUM(R.VALOR) FROM Z_RECEBER R "
                       "WHERE R.TITULO = A_TITULO.ID)), "
                       "ROTULO VARCHAR(30) CHARACTER SET UTF8 COMPUTED BY ('Título ' || ID), "
                       "ABERTO D_SIMNAO, CLIENTE D_NOME, "
                       "SIGLA VARCHAR(5) CHARACTER SET ISO8859_1 COLLATE ISO_PT_CI)"),
        QStringLiteral("CREATE TABLE NEGATIVO (ID INTEGER GENERATED BY DEFAULT AS IDENTITY "
                       "(START WITH -5), N VARCHAR(10) CHARACTER SET UTF8)"),
        QStringLiteral("INSERT INTO NEGATIVO (N) VALUES ('ação')"),
        QStringLiteral("CREATE TABLE EXTERNA EXTERNAL FILE %1 (LINHA CHAR(20))")
            .arg(ib::quoteLiteral(externo)),
        QStringLiteral("CREATE PROCEDURE P_SALDO (ID INTEGER) RETURNS (SALDO NUMERIC(15,2)) AS "
                       "BEGIN SELECT SUM(VALOR) FROM Z_RECEBER WHERE TITULO = :ID INTO SALDO; "
                       "SUSPEND; END -- fim do procedimento"),
        QStringLiteral("CREATE VIEW V_SALDO (ID, SALDO) AS SELECT T.ID, S.SALDO FROM A_TITULO T "
                       "JOIN P_SALDO(T.ID) S ON 1 = 1 -- junta o saldo"),
        QStringLiteral("CREATE PROCEDURE P_LE_VIEW RETURNS (N INTEGER) AS BEGIN FOR SELECT ID "
                       "FROM V_SALDO INTO N DO SUSPEND; END"),
        QStringLiteral("CREATE PACKAGE PKG AS BEGIN FUNCTION DOBRO(X INTEGER) RETURNS INTEGER; "
                       "PROCEDURE LISTA RETURNS (N INTEGER); END"),
        QStringLiteral("CREATE PACKAGE BODY PKG AS BEGIN FUNCTION DOBRO(X INTEGER) RETURNS "
                       "INTEGER AS BEGIN RETURN X * 2; END PROCEDURE LISTA RETURNS (N INTEGER) "
                       "AS BEGIN FOR SELECT ID FROM A_TITULO INTO N DO SUSPEND; END END"),
        QStringLiteral("CREATE VIEW V_PKG (ID, D) AS SELECT ID, PKG.DOBRO(ID) FROM A_TITULO"),
        QStringLiteral("CREATE TRIGGER \"TRG$NEGATIVO\" FOR NEGATIVO INACTIVE BEFORE INSERT AS "
                       "BEGIN NEW.N = 'ç'; END -- fim do trigger"),
        QStringLiteral("CREATE TRIGGER Z_RECEBER_BI FOR Z_RECEBER ACTIVE BEFORE INSERT AS "
                       "BEGIN NEW.VALOR = COALESCE(NEW.VALOR, 0); END"),
        QStringLiteral("GRANT SELECT ON A_TITULO TO PUBLIC"),
        QStringLiteral("GRANT SELECT, UPDATE (VALOR) ON Z_RECEBER TO USER ANA WITH GRANT OPTION"),
        QStringLiteral("GRANT REFERENCES (ID) ON A_TITULO TO ANA"),
        QStringLiteral("GRANT GERENTE TO ANA WITH ADMIN OPTION"),
        QStringLiteral("GRANT \"Leitor\" TO BRUNO"),
        QStringLiteral("GRANT SELECT ON V_SALDO TO ROLE \"Leitor\""),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE P_SALDO TO ROLE GERENTE"),
        QStringLiteral("GRANT SELECT ON Z_RECEBER TO PROCEDURE P_SALDO"),
        QStringLiteral("GRANT INSERT ON NEGATIVO TO TRIGGER \"TRG$NEGATIVO\""),
        QStringLiteral("GRANT SELECT ON Z_RECEBER TO VIEW V_PKG"),
        QStringLiteral("GRANT SELECT ON NEGATIVO TO PACKAGE PKG"),
        QStringLiteral("GRANT EXECUTE ON PACKAGE PKG TO ANA"),
        QStringLiteral("GRANT EXECUTE ON FUNCTION F_DIAS_UTEIS TO PUBLIC"),
        QStringLiteral("GRANT USAGE ON SEQUENCE G_LOTE TO ANA"),
        QStringLiteral("COMMENT ON COLLATION PT_CI IS 'Sem caixa'"),
        QStringLiteral("COMMENT ON PACKAGE PKG IS 'Utilidades'"),
        QStringLiteral("COMMENT ON ROLE GERENTE IS 'Quem aprova'"),
    };
    // One "@" in the message of an exception and one in the source of a view: two places where a
    // literal travels inside a stored definition.
    if (comArroba) {
        comandos << QStringLiteral("CREATE EXCEPTION E_ARROBA 'falhou @ no lote'")
                 << QStringLiteral("CREATE VIEW V_ARROBA (E) AS SELECT 'a@b' FROM RDB$DATABASE");
    }
    for (const QString& sql : comandos) {
        // Names the statement in the report if it fails.
        SCOPED_TRACE(sql.toStdString());
        // Stops at the first failure, since later statements build on the earlier ones and would
        // only add noise.
        ASSERT_NO_THROW(executar(banco, sql));
    }
    banco.close();
}

// Holds both halves of the round trip: making the script from one file and running it on another
// through the main window, with the program's dialogs answered from roteiro. Comparisons open the
// files anew, on connections of their own, so they see what was really committed.
class ScriptBancoTest : public ::testing::Test {
protected:
    // Once for the whole suite, before a test creates the main window or asks for a service.
    static void SetUpTestSuite() { InstalarSubsistemas(); }
    void SetUp() override {
        // duracaoMs() hands out a reference, so this sets the duration itself; at zero the splash
        // costs the tests no time.
        TFsplash::duracaoMs() = 0;
        // Points the program's folder at the test's temporary one, so that files kept there do not
        // mix with those of another run.
        platform::definirPastaPrograma(pasta.path());
    }
    void TearDown() override {
        // A window is still here when a test built it itself or left rodarNoMotor early by an
        // ASSERT. While connected, closing asks a question, so the answer must be queued before
        // close() is called.
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        platform::definirPastaPrograma(QString());
    }

    // Makes the script on a connection of its own, which is closed before returning, so that the
    // caller can open the same file in the window or in isql.
    static QString script(const QString& arquivo, FormaScript forma) {
        ib::Database banco;
        banco.databaseName = arquivo;
        testsupport::setCredentials(banco, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        banco.open();
        ib::Transaction t(&banco);
        const QString s = ScriptBanco(banco, t, forma);
        // Ends the transaction the catalogue was read in before the database is closed.
        t.commit();
        banco.close();
        return s;
    }

    static QStringList catalogoDe(const QString& arquivo) {
        ib::Database banco;
        banco.databaseName = arquivo;
        testsupport::setCredentials(banco, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        banco.open();
        // catalogo opens its own short transactions, so none is needed here.
        const QStringList c = catalogo(banco);
        banco.close();
        return c;
    }

    // The script through the program's own engine, on the main window
    // connected to `destino`; the message list must hold no error.
    void rodarNoMotor(const QString& texto, const QString& destino) {
        // Kept in the fixture and not in a local variable: if an ASSERT below leaves this
        // function, TearDown still closes the window properly.
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        // Lets the window handle the events of being shown before keys are sent to it.
        QCoreApplication::processEvents();
        janela->EDBanco->setText(destino);
        janela->EDUsuario->setText(QStringLiteral("SYSDBA"));
        janela->EDSenha->setText(QStringLiteral("masterkey"));
        // F2 connects with the three fields just filled; pressed again on a connected window it
        // disconnects, as the menu test shows.
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        Servico<ServicoSQL>::obter().ExecutarSQL(QLatin1Char('%') + texto);
        // The check reads the message list because an error in a statement is reported there. The
        // whole list goes into the failure text, so the first bad statement can be found.
        QStringList mensagens;
        for (int i = 0; i < janela->LBMensagens->count(); ++i)
            mensagens << janela->LBMensagens->item(i)->text();
        EXPECT_FALSE(mensagens.join('\n').contains(QLatin1String("Erro")))
            << mensagens.join('\n').toStdString();
        // Must come before the window closes: the comparison reads the file through other
        // connections, which see committed work alone.
        janela->IBTransacao.commit();
        // Answers the question that closing a connected window asks.
        roteiro->responderSim();
        janela->close();
        janela.reset();
    }

    // Line by line, so that a failure names the object.
    static void iguais(const QStringList& antes, const QStringList& depois) {
        // A difference in size is reported but does not end the comparison, since the lines that
        // follow show which object is concerned.
        EXPECT_EQ(antes.size(), depois.size());
        // Stops at the shorter list, so no index runs past the end. One missing line shifts those
        // after it, which makes the first pair that differs the one to look at.
        for (qsizetype i = 0; i < std::min(antes.size(), depois.size()); ++i)
            EXPECT_EQ(antes[i], depois[i]);
    }

    // The two catalogues the same, then isql's two extracts the same as sets
    // of statements (order is ours, not isql's, for the parts it does not sort).
    static void mesmasDefinicoes(const QString& origem, const QString& copia) {
        // The catalogue comes first because it tells most closely what differs; isql's extract is
        // a second opinion that does not depend on the queries written here.
        iguais(catalogoDe(origem), catalogoDe(copia));
        QStringList a = extracao(origem), b = extracao(copia);
        // set_difference needs both ranges sorted by the same order. It also counts repeats: a
        // statement found twice on one side and once on the other is left over once.
        a.sort();
        b.sort();
        // Differences with their reasons.
        const std::vector<std::pair<QRegularExpression, const char*>> aceitas = {
            {QRegularExpression(QStringLiteral("^/\\* CREATE DATABASE '")), "the file's own path"},
        };
        // Taken in both directions, to tell an object that was lost from one that was added or
        // changed. A changed statement appears in both lists, once in each wording.
        QStringList soNaOrigem, soNaCopia;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(soNaOrigem));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(soNaCopia));
        // A difference passes when its text matches a listed pattern. The one pattern covers the
        // comment in which isql gives the database's path, which is bound to differ between two
        // files.
        const auto aceita = [&](const QString& c) {
            for (const auto& [padrao, razao] : aceitas)
                if (padrao.match(c).hasMatch()) return true;
            return false;
        };
        // Each leftover is checked by itself, so one run reports all of them.
        for (const QString& c : soNaOrigem)
            EXPECT_TRUE(aceita(c)) << "only in the original: " << c.toStdString();
        for (const QString& c : soNaCopia)
            EXPECT_TRUE(aceita(c)) << "only in the copy: " << c.toStdString();
    }

    // The round trip through the editor: the "@" form on an empty database.
    void idaEVolta(const QString& origem, const QString& extras) {
        // The script is made before the empty database exists. In extras the caller gives the
        // source's default character set and collation: the catalogue part compares them, so a
        // different default would show up as a difference.
        const QString texto = script(origem, FormaScript::Arroba);
        testsupport::TempDatabase vazio(extras);
        rodarNoMotor(texto, vazio.path());
        // Must run while vazio is in scope, as the file belongs to that object.
        mesmasDefinicoes(origem, vazio.path());
    }

    // Destroyed in reverse order: the window goes before the dialog answers it may still need and
    // before the folder that holds its files.
    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
};

TEST_F(ScriptBancoTest, EmployeeRoundTrip) {
    // The copy is made in the test's folder, so the installed sample is not touched.
    const QString origem = testsupport::copyOfEmployee(pasta);
    idaEVolta(origem, QString());
}

// Every kind of object the script carries, in a UTF8 database.
TEST_F(ScriptBancoTest, FixtureRoundTrip) {
    // The database is created with the same character set that idaEVolta later gives to the empty
    // one.
    testsupport::TempDatabase origem(QStringLiteral("DEFAULT CHARACTER SET UTF8"));
    {
        // The block keeps this connection short: it is closed before the script is made from the
        // same file through another one.
        ib::Database banco;
        origem.open(banco);
        // The order follows what each statement needs. PAR and IMPAR call each other, so PAR is
        // first made with a trivial body, then IMPAR, and then PAR gets its real body. RESTART
        // WITH 41 and the row put into CLIENTE move sequences away from their starting values, so
        // a script that carried the start alone would fail the comparison. GRADE has bounds that
        // begin at 0 and at -1, and one table name fills the 31 characters a name may have.
        for (const char* sql : {
                 "CREATE DOMAIN D_VALOR AS NUMERIC(12,2) DEFAULT 0 NOT NULL CHECK (VALUE >= 0)",
                 "CREATE DOMAIN D_NOME AS VARCHAR(40) CHARACTER SET WIN1252 COLLATE WIN_PTBR",
                 "CREATE DOMAIN \"d_lower\" AS INTEGER DEFAULT 7",
                 "COMMENT ON DOMAIN D_VALOR IS 'Dinheiro, nunca negativo'",
                 "CREATE EXCEPTION E_SALDO 'Saldo insuficiente: ''sem crédito'''",
                 "CREATE SEQUENCE G_PEDIDO",
                 "ALTER SEQUENCE G_PEDIDO RESTART WITH 41",
                 "CREATE SEQUENCE G_PASSO START WITH 100 INCREMENT BY 5",
                 "CREATE TABLE CLIENTE (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                 "NOME D_NOME NOT NULL, \"apelido\" VARCHAR(20) COLLATE UNICODE_CI, "
                 "SALDO D_VALOR, LIMITE NUMERIC(9,2) DEFAULT 100 CHECK (LIMITE < 100000), "
                 "CRIADO TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL, NOTAS BLOB SUB_TYPE TEXT, "
                 "FOTO BLOB SUB_TYPE 0 SEGMENT SIZE 512, ATIVO BOOLEAN DEFAULT TRUE, "
                 "GRADE INTEGER[0:3, -1:2], CODIGOS VARCHAR(5)[4], "
                 "NOME_COMPLETO COMPUTED BY (NOME || ' (' || \"apelido\" || ')'), "
                 "CONSTRAINT UQ_CLIENTE_NOME UNIQUE (NOME) USING DESCENDING INDEX IX_CLI_NOME)",
                 "INSERT INTO CLIENTE (NOME) VALUES ('a')",
                 "CREATE TABLE \"Pedido Ação\" (CLIENTE INTEGER NOT NULL, NUMERO INTEGER NOT NULL, "
                 "\"ORDER\" VARCHAR(10) CHARACTER SET OCTETS, VALOR D_VALOR, X \"d_lower\", "
                 "CONSTRAINT PK_PEDIDO PRIMARY KEY (CLIENTE, NUMERO), "
                 "CONSTRAINT CK_PEDIDO_NUMERO CHECK (NUMERO > 0), "
                 "FOREIGN KEY (CLIENTE) REFERENCES CLIENTE (ID) ON DELETE CASCADE ON UPDATE SET "
                 "NULL)",
                 "CREATE TABLE ITEM_COM_UM_NOME_DE_31_CARACTER (CLIENTE INTEGER, NUMERO INTEGER, "
                 "SEQ SMALLINT, PRECO DECIMAL(10,3), CONSTRAINT FK_ITEM_PEDIDO FOREIGN KEY "
                 "(CLIENTE, NUMERO) REFERENCES \"Pedido Ação\" (CLIENTE, NUMERO) ON DELETE SET "
                 "DEFAULT ON UPDATE CASCADE USING INDEX IX_ITEM_PEDIDO)",
                 "CREATE GLOBAL TEMPORARY TABLE TMP_SESSAO (K INTEGER) ON COMMIT PRESERVE ROWS",
                 "CREATE DESCENDING INDEX IX_PRECO ON ITEM_COM_UM_NOME_DE_31_CARACTER (PRECO)",
                 "CREATE INDEX IX_UPPER ON CLIENTE COMPUTED BY (UPPER(NOME))",
                 "CREATE UNIQUE INDEX IX_SEQ ON ITEM_COM_UM_NOME_DE_31_CARACTER (CLIENTE, SEQ)",
                 "ALTER INDEX IX_SEQ INACTIVE",
                 "COMMENT ON TABLE CLIENTE IS 'Quem compra'",
                 "COMMENT ON COLUMN CLIENTE.SALDO IS 'Em reais'",
                 "COMMENT ON INDEX IX_UPPER IS 'Busca sem caixa'",
                 "CREATE VIEW V_CLIENTE AS SELECT ID, NOME, SALDO FROM CLIENTE WHERE ATIVO",
                 "CREATE VIEW \"V sobre V\" (CODIGO, NOME) AS SELECT ID, NOME FROM V_CLIENTE",
                 "COMMENT ON VIEW V_CLIENTE IS 'Só os ativos'",
                 "CREATE PROCEDURE PAR (N INTEGER) RETURNS (R BOOLEAN) AS BEGIN R = TRUE; END",
                 "CREATE PROCEDURE IMPAR (N INTEGER) RETURNS (R BOOLEAN) AS BEGIN IF (N = 0) "
                 "THEN R = FALSE; ELSE EXECUTE PROCEDURE PAR N - 1 RETURNING_VALUES R; END",
                 "ALTER PROCEDURE PAR (N INTEGER) RETURNS (R BOOLEAN) AS BEGIN IF (N = 0) THEN R "
                 "= TRUE; ELSE EXECUTE PROCEDURE IMPAR N - 1 RETURNING_VALUES R; END",
                 "CREATE PROCEDURE LISTA (MINIMO D_VALOR, NOME TYPE OF COLUMN CLIENTE.NOME = 'x', "
                 "\"select\" VARCHAR(10) NOT NULL DEFAULT 'a') RETURNS (ID INTEGER, "
                 "S TYPE OF D_VALOR) AS BEGIN FOR SELECT ID, SALDO FROM CLIENTE "
                 "WHERE SALDO >= :MINIMO INTO :ID, :S DO SUSPEND; END",
                 "COMMENT ON PROCEDURE LISTA IS 'Clientes com saldo'",
                 "COMMENT ON PARAMETER LISTA.MINIMO IS 'O menor saldo'",
                 "CREATE VIEW V_PROC AS SELECT ID FROM LISTA(0, 'x', 'a')",
                 "CREATE FUNCTION DOBRO (X INTEGER) RETURNS INTEGER DETERMINISTIC AS BEGIN "
                 "RETURN X * 2; END",
                 "CREATE FUNCTION QUADRUPLO (X INTEGER, Y D_VALOR = 1) RETURNS D_VALOR AS "
                 "BEGIN RETURN DOBRO(DOBRO(X)) * Y; END",
                 "CREATE VIEW V_FUNCAO (ID, DOBRADO) AS SELECT ID, DOBRO(ID) FROM CLIENTE",
                 "COMMENT ON FUNCTION DOBRO IS 'Duas vezes'",
                 "CREATE TRIGGER CLIENTE_BI FOR CLIENTE ACTIVE BEFORE INSERT POSITION 3 AS "
                 "BEGIN IF (NEW.SALDO < 0) THEN EXCEPTION E_SALDO; NEW.ID = "
                 "COALESCE(NEW.ID, NEXT VALUE FOR G_PEDIDO); END",
                 "CREATE TRIGGER \"Pedido_au\" FOR \"Pedido Ação\" INACTIVE AFTER UPDATE OR DELETE "
                 "POSITION 0 AS BEGIN END",
                 "CREATE TRIGGER AO_CONECTAR ACTIVE ON CONNECT POSITION 0 AS BEGIN END",
                 "CREATE TRIGGER ANTES_DDL ACTIVE BEFORE CREATE TABLE POSITION 0 AS BEGIN END",
                 "COMMENT ON TRIGGER CLIENTE_BI IS 'Numera'",
                 "COMMENT ON SEQUENCE G_PEDIDO IS 'Pedidos'",
                 "COMMENT ON EXCEPTION E_SALDO IS 'Sem crédito'",
                 "COMMENT ON DATABASE IS 'Banco de teste'",
             }) {
            SCOPED_TRACE(sql);
            // The literals are UTF-8 in the source, so they are decoded as such before they reach
            // the query.
            ASSERT_NO_THROW(executar(banco, QString::fromUtf8(sql)));
        }
        banco.close();
    }
    // Both databases are UTF8, otherwise the lines for the database and for columns without a
    // character set of their own would differ.
    idaEVolta(origem.path(), QStringLiteral("DEFAULT CHARACTER SET UTF8"));
}

// The menu entry: the last of "Opções", enabled while connected, asking before
// it replaces the editor's text, and the script it puts there runs with F9.
TEST_F(ScriptBancoTest, MenuEntryPutsTheScriptInTheEditor) {
    // The window is built here and not by rodarNoMotor, because the entry has to be seen before,
    // during and after a connection.
    janela = std::make_unique<TFPrincipal>();
    janela->show();
    QAction* acao = AcaoScriptBanco(*janela);
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(janela->MenuOpcoes->actions().last(), acao);
    EXPECT_EQ(acao->text(), QStringLiteral("Script do banco"));
    // Nothing is connected yet, so there is no catalogue to read.
    EXPECT_FALSE(acao->isEnabled());

    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    janela->EDUsuario->setText(QStringLiteral("SYSDBA"));
    janela->EDSenha->setText(QStringLiteral("masterkey"));
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(acao->isEnabled());

    const QString pergunta =
        QStringLiteral("O editor contém um texto. Deseja substituí-lo pelo script do banco?");
    janela->RSQL->setPlainText(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    // Forgets the dialogs seen while connecting, so that the list checked after the trigger holds
    // this question and nothing else.
    roteiro->limpar();
    // The answer must be queued before trigger(): the question is asked, and answered, while that
    // call is running.
    roteiro->responderNao();
    acao->trigger();
    EXPECT_EQ(roteiro->textos(), QStringList{pergunta});
    // After a "no" the old text must still be there, complete.
    EXPECT_EQ(janela->RSQL->toPlainText(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));

    roteiro->limpar();
    roteiro->responderSim();
    // Noted before the script is made, to be compared with the state afterwards.
    const bool emTransacao = janela->IBTransacao.inTransaction();
    acao->trigger();
    EXPECT_EQ(roteiro->textos(), QStringList{pergunta});
    // The waiting window must be gone by the time the trigger returns.
    EXPECT_EQ(AguardeAtual(), nullptr);
    const QString texto = janela->RSQL->toPlainText();
    EXPECT_TRUE(texto.contains(QLatin1String("CREATE TABLE EMPLOYEE (")));
    // The script is meant for an empty database, where ALTER PROCEDURE can only work on a
    // procedure that the same text has created earlier.
    EXPECT_TRUE(texto.contains(QLatin1String("ALTER PROCEDURE ADD_EMP_PROJ")));
    // The user's transaction was not touched by the reading.
    EXPECT_EQ(janela->IBTransacao.inTransaction(), emTransacao);

    // An empty editor is filled without a question, and from the "Resultado"
    // page the window goes to the "SQL" page, where the script is.
    janela->RSQL->clear();
    // Page 1 is "Resultado" and page 0 is "SQL"; starting on the other page makes the switch
    // visible.
    janela->PageControl2->setCurrentIndex(1);
    roteiro->limpar();
    acao->trigger();
    // The empty editor has nothing to lose, so no question is expected, and none has been given an
    // answer.
    EXPECT_TRUE(roteiro->textos().isEmpty()) << roteiro->relatorio().toStdString();
    // Equal to the earlier script to the last character: reading the same database twice must give
    // the same order and the same text.
    EXPECT_EQ(janela->RSQL->toPlainText(), texto);
    EXPECT_EQ(janela->PageControl2->currentIndex(), 0);

    // Pressing F2 again disconnects, with a "yes" ready for the question. The entry goes back to
    // disabled, and TearDown then finds a window that needs no answer to close.
    roteiro->responderSim();
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_FALSE(acao->isEnabled());
}

// The isql form runs in isql itself.
TEST_F(ScriptBancoTest, IsqlFormRunsInIsql) {
    const QString origem = testsupport::copyOfEmployee(pasta);
    const QString texto = script(origem, FormaScript::Isql);
    // Procedure and trigger bodies contain ";", so isql needs another terminator around them.
    EXPECT_TRUE(texto.contains(QLatin1String("SET TERM ^ ;")));
    // A statement that ended as in the editor's form would give itself away by this ending.
    EXPECT_FALSE(texto.contains(QLatin1String(" @\n")));
    testsupport::TempDatabase vazio;
    QProcess isql;
    // The database is passed as an argument because this form, without --create, runs on a
    // database that already exists.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                QStringLiteral("SYSDBA"), vazio.path()});
    isql.write(texto.toUtf8());
    // End of input; isql would otherwise keep waiting for statements.
    isql.closeWriteChannel();
    // ASSERT, because the exit code has no meaning while the process is still running.
    ASSERT_TRUE(isql.waitForFinished(60000));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
    // Compared through the catalogue alone; isql's own extracts are compared in the tests that
    // call mesmasDefinicoes.
    iguais(catalogoDe(origem), catalogoDe(vazio.path()));
}

// The command line gives the same script as the menu, in both forms, and
// says why when it cannot connect.
TEST_F(ScriptBancoTest, CommandLinePrintsTheSameScript) {
    const QString origem = testsupport::copyOfEmployee(pasta);
    // A runner of its own and not rodarPrograma, which expects an exit code of zero: here failing
    // runs are part of the test. The error output is read when the caller gives a place for it.
    const auto rodar = [](const QStringList& argumentos, QByteArray* erro = nullptr) {
        QProcess p;
        p.start(QStringLiteral(VANDREL_SCRIPT_EXE), argumentos);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (erro) *erro = p.readAllStandardError();
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const QStringList acesso{QStringLiteral("--user"), QStringLiteral("SYSDBA"),
                             QStringLiteral("--password"), QStringLiteral("masterkey")};
    // The editor's form is what the program prints when no form is named; --isql asks for the
    // other.
    for (const FormaScript forma : {FormaScript::Arroba, FormaScript::Isql}) {
        QStringList argumentos = QStringList{origem} + acesso;
        if (forma == FormaScript::Isql) argumentos << QStringLiteral("--isql");
        const auto [codigo, saida] = rodar(argumentos);
        EXPECT_EQ(codigo, 0);
        // Compares the output of a separate process, decoded from UTF-8, with the text made inside
        // the test from the same file. A message or an extra line break on standard output would
        // be enough to fail it.
        EXPECT_EQ(saida, script(origem, forma));
    }

    QByteArray erro;
    // The folder exists but the file does not. The exit code must tell of the failure, standard
    // output must stay empty so that a pipe into isql receives no statements, and the error must
    // name the file.
    const auto [codigo, saida] =
        rodar(QStringList{pasta.file(QStringLiteral("nao-existe.fdb"))} + acesso, &erro);
    EXPECT_NE(codigo, 0);
    EXPECT_TRUE(saida.isEmpty());
    EXPECT_TRUE(erro.contains("nao-existe.fdb")) << erro.toStdString();

    // Called without arguments the program ends with code 2, which sets wrong use apart from code
    // 0.
    EXPECT_EQ(rodar({}).first, 2);
}

// The schemas that lost objects, through the editor: the "@" form on an empty
// database with the source's character set and collation.
TEST_F(ScriptBancoTest, TortureRoundTripThroughTheEditor) {
    const QString origem = pasta.file(QStringLiteral("tortura.fdb"));
    // Both values go in through one arg() call, so a "%" and a digit in the path would not be
    // taken for the second place.
    ib::Database::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' %2")
                                     .arg(origem, QString::fromLatin1(kExtrasTortura)));
    // The "@" literals are included when the divider keeps them whole; otherwise the script would
    // be cut in the middle of a literal and the failure would not be about the script.
    criarTortura(origem, pasta.file(QStringLiteral("externa.txt")), arrobaEmLiteralInteira());
    // criarTortura's ASSERT ends that function alone; going on with half a fixture would fail in
    // misleading ways.
    if (HasFatalFailure()) return;
    const QString texto = script(origem, FormaScript::Arroba);
    // The stand-ins come first, the expressions once what they read exists.
    EXPECT_TRUE(texto.contains(QLatin1String("DIAS INTEGER COMPUTED BY (NULL)")));
    EXPECT_LT(texto.indexOf(QLatin1String("CREATE TABLE Z_RECEBER")),
              texto.indexOf(QLatin1String("ALTER TABLE A_TITULO ALTER TOTAL")));
    // The sign has to survive: the sequence of NEGATIVO starts below zero.
    EXPECT_TRUE(texto.contains(QLatin1String("(START WITH -5)")));
    // Makes the script once more and runs it on a database with the same character set and default
    // collation as the source.
    idaEVolta(origem, QString::fromLatin1(kExtrasTortura));
}

// The same through plain isql, which gets no -ch and no CREATE DATABASE of
// ours but the script's own: `vandrel-script --isql --create NEW OLD | isql`.
TEST_F(ScriptBancoTest, TortureRoundTripThroughIsqlWithCreate) {
    const QString origem = pasta.file(QStringLiteral("tortura.fdb"));
    ib::Database::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' "
                                                "PAGE_SIZE 16384 %2")
                                     .arg(origem, QString::fromLatin1(kExtrasTortura)));
    // Always with the "@" literals, because isql gives that character no special meaning.
    criarTortura(origem, pasta.file(QStringLiteral("externa.txt")), true);
    if (HasFatalFailure()) return;
    // The blank and the apostrophes in the file name test its quoting: inside CREATE DATABASE each
    // apostrophe has to be doubled for the file to be created under this very name.
    const QString copia = pasta.file(QStringLiteral("copia 'nova'.fdb"));
    const auto [codigo, texto] = rodarPrograma(
        QStringList{QStringLiteral("--isql"), QStringLiteral("--create"), copia, origem} + kAcesso);
    ASSERT_EQ(codigo, 0);
    // The order of these lines matters: the dialect and the connection's character set must be in
    // force before CREATE DATABASE makes the file and connects to it.
    EXPECT_TRUE(texto.startsWith("SET SQL DIALECT 3;\nSET NAMES UTF8;\n\nCREATE DATABASE "))
        << texto.left(200).toStdString();
    // No terminator after a "--" on the same line.
    for (const QByteArray& linha : texto.split('\n')) {
        // A terminator placed after "-- positivo" would be part of the comment; isql would not see
        // it and would run this statement into the next. The terminator belongs on a later line.
        if (!linha.contains("--")) continue;
        EXPECT_FALSE(linha.trimmed().endsWith(';') || linha.trimmed().endsWith('^'))
            << linha.toStdString();
    }
    // No database is named here, since the script creates and connects to its own.
    const auto [saida, erro] = rodarIsql(texto);
    ASSERT_EQ(saida, 0) << erro.toStdString();
    // Reaches the copy by its odd name as well, so the path is used once more from outside the
    // script.
    mesmasDefinicoes(origem, copia);
    // And the compare finds nothing between them.
    EXPECT_EQ(rodarPrograma(QStringList{QStringLiteral("--diff"), origem, copia} + kAcesso).second,
              QByteArray());
}

// Dialect 1 keeps its scaled numbers as numbers of that scale.
TEST_F(ScriptBancoTest, DialectOneRoundTripKeepsTheScale) {
    const QString origem = pasta.file(QStringLiteral("d1.fdb"));
    // The source is made through isql because the dialect has to be chosen before the database is
    // created, which SET SQL DIALECT does there. Dialect 1 stores decimals of more than nine
    // digits in floating point, so A and C share a storage type and the scale is what tells them
    // apart.
    const auto [criado, erroCriar] = rodarIsql(
        QStringLiteral("SET SQL DIALECT 1;\nCREATE DATABASE '%1' PAGE_SIZE 4096;\n"
                       "CREATE TABLE T (A NUMERIC(15,2), B DECIMAL(18,4), C DOUBLE PRECISION, "
                       "D NUMERIC(4,1), E COMPUTED BY (A * 2));\nCOMMIT;\n")
            .arg(origem)
            .toUtf8());
    ASSERT_EQ(criado, 0) << erroCriar.toStdString();
    const QString copia = pasta.file(QStringLiteral("d1-copia.fdb"));
    const auto [codigo, texto] = rodarPrograma(
        QStringList{QStringLiteral("--isql"), QStringLiteral("--create"), copia, origem} + kAcesso);
    ASSERT_EQ(codigo, 0);
    // Without this line the copy would be created in isql's default dialect, and the dialect part
    // of the catalogue would differ.
    EXPECT_TRUE(texto.startsWith("SET SQL DIALECT 1;"));
    // A script that looked at the storage type alone would write DOUBLE PRECISION here and lose
    // the scale.
    EXPECT_TRUE(texto.contains("A NUMERIC(15,2)")) << texto.toStdString();
    const auto [saida, erro] = rodarIsql(texto);
    ASSERT_EQ(saida, 0) << erro.toStdString();
    mesmasDefinicoes(origem, copia);
    // The value is stored at the column's scale in both.
    for (const QString& banco : {origem, copia}) {
        // The database is given as an argument this time. ROLLBACK removes the row again, so the
        // check leaves both files as they were.
        const auto [r, valor] = rodarIsql(
            "INSERT INTO T (A) VALUES (1.23456);\nSELECT A FROM T;\nROLLBACK;\n", {banco});
        EXPECT_EQ(r, 0);
        // The two checks together fix the result: "1.23" must appear and "1.2345" must not, as the
        // second would mean that the extra decimals were kept.
        EXPECT_TRUE(valor.contains(QLatin1String("1.23"))) << valor.toStdString();
        EXPECT_FALSE(valor.contains(QLatin1String("1.2345"))) << valor.toStdString();
    }
}

// "Comparar com outro banco": the other database is the model; the statements
// that bring the connected one to its definition go into the editor as one
// edit, and run there.
TEST_F(ScriptBancoTest, CompareMenuEntryPutsTheMigrationInTheEditor) {
    // Two copies of the same sample under different names. The model receives the changes below
    // and the target stays as it is, so the differences between them are exactly these statements.
    const QString modelo = testsupport::copyOfEmployee(pasta, QStringLiteral("modelo.fdb"));
    {
        // The block closes the model before the program opens it for the comparison.
        ib::Database banco;
        banco.databaseName = modelo;
        testsupport::setCredentials(banco, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        banco.open();
        // One change for each way a migration can differ: a new table with a quoted name and a
        // default, a new column, a change of state without a new body, a view with other columns,
        // and a grant on a single column with grant option.
        for (const char* sql : {
                 "CREATE TABLE \"Nota Fiscal\" (ID INTEGER NOT NULL PRIMARY KEY, OBS VARCHAR(20) "
                 "DEFAULT 'sem obs')",
                 "ALTER TABLE COUNTRY ADD CAPITAL VARCHAR(30)",
                 "ALTER TRIGGER SET_EMP_NO INACTIVE",
                 "CREATE OR ALTER VIEW PHONE_LIST AS SELECT EMP_NO, FIRST_NAME FROM EMPLOYEE",
                 "GRANT UPDATE (CURRENCY) ON COUNTRY TO ANA WITH GRANT OPTION",
             }) {
            SCOPED_TRACE(sql);
            ASSERT_NO_THROW(executar(banco, QString::fromUtf8(sql)));
        }
        banco.close();
    }
    // Copied afresh from the sample, not from the changed model.
    const QString alvo = testsupport::copyOfEmployee(pasta, QStringLiteral("alvo.fdb"));

    janela = std::make_unique<TFPrincipal>();
    janela->show();
    QAction* acao = AcaoCompararBanco(*janela);
    ASSERT_NE(acao, nullptr);
    const QList<QAction*> entradas = janela->MenuOpcoes->actions();
    // Last but one; the place after it belongs to the entry for the script.
    EXPECT_EQ(entradas[entradas.size() - 2], acao);
    EXPECT_EQ(acao->text(), QStringLiteral("Comparar com outro banco"));
    EXPECT_FALSE(acao->isEnabled());
    janela->EDBanco->setText(alvo);
    janela->EDUsuario->setText(QStringLiteral("SYSDBA"));
    janela->EDSenha->setText(QStringLiteral("masterkey"));
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(acao->isEnabled());

    // Cancelled at the first question: nothing changes.
    const QString antes = QStringLiteral("SELECT 1 FROM RDB$DATABASE");
    janela->RSQL->setPlainText(antes);
    roteiro->limpar();
    // Cancels the first dialog, where the other database is asked for. The editor's text must then
    // be unchanged.
    roteiro->cancelar();
    acao->trigger();
    EXPECT_EQ(janela->RSQL->toPlainText(), antes);

    roteiro->limpar();
    // The answers are queued in the order in which they are asked for: the file of the model, then
    // its user and password, and last the "yes" to replacing the text that is in the editor.
    roteiro->digitar(modelo).entrarCom(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    roteiro->responderSim();
    acao->trigger();
    // Fails if a dialog appeared that the queued answers did not foresee.
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(AguardeAtual(), nullptr);
    const QString texto = janela->RSQL->toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("CREATE TABLE \"Nota Fiscal\"")))
        << texto.toStdString();
    // The statement is complete with the terminator of the editor's form, so it can be run there
    // as it stands.
    EXPECT_TRUE(texto.contains(QLatin1String("ALTER TABLE COUNTRY ADD CAPITAL VARCHAR(30) @")));
    // The change was just INACTIVE, but the migration states the trigger again in full, in a form
    // that works whether or not the trigger exists.
    EXPECT_TRUE(texto.contains(QLatin1String("CREATE OR ALTER TRIGGER SET_EMP_NO")));
    EXPECT_TRUE(texto.contains(
        QLatin1String("GRANT UPDATE (CURRENCY) ON COUNTRY TO ANA WITH GRANT OPTION @")));
    // One Ctrl+Z gives the old text back.
    QTest::keyClick(janela->RSQL, Qt::Key_Z, Qt::ControlModifier);
    // Holds if the text was replaced in a single undo step; clearing and inserting as two steps
    // would leave an empty editor here.
    EXPECT_EQ(janela->RSQL->toPlainText(), antes);

    // Run in the editor, it leaves the connected database with the model's definition.
    Servico<ServicoSQL>::obter().ExecutarSQL(QLatin1Char('%') + texto);
    // The script was run from the copy in texto, since the undo has put the old text back into the
    // editor. Errors show up in this list of messages.
    QStringList mensagens;
    for (int i = 0; i < janela->LBMensagens->count(); ++i)
        mensagens << janela->LBMensagens->item(i)->text();
    EXPECT_FALSE(mensagens.join('\n').contains(QLatin1String("Erro")))
        << mensagens.join('\n').toStdString();
    // Until this commit other connections, such as those opened at the end of the test, would
    // still see the old definition.
    janela->IBTransacao.commit();

    // Nothing is left to do: the same two again say so, and leave the editor alone.
    const QString agora = janela->RSQL->toPlainText();
    roteiro->limpar();
    // The same model and login as before, because each comparison asks for them again.
    roteiro->digitar(modelo).entrarCom(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    roteiro->responderSim();
    acao->trigger();
    EXPECT_TRUE(roteiro->textos().contains(
        QStringLiteral("Os dois bancos têm a mesma definição: não há o que alterar.")))
        << roteiro->relatorio().toStdString();
    // When nothing differs, the editor must not be emptied or filled with an empty script.
    EXPECT_EQ(janela->RSQL->toPlainText(), agora);
    // Disconnects before the final comparison, which opens both files on its own connections and
    // also runs isql on them.
    roteiro->responderSim();
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    mesmasDefinicoes(modelo, alvo);
}

}  // namespace
