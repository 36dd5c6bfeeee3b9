// The catalogue class against the EMPLOYEE sample and small fixtures: result
// columns, trimming and padding, type names, the lookups and the create script.
#include <gtest/gtest.h>

#include <QDateTime>

#include "catalogue/Objetos.h"
#include "ib/Error.h"
#include "ib/Identifier.h"
#include "support/TestDatabases.h"

namespace {

// Gives each test its own copy of EMPLOYEE, open as SYSDBA, so that a test may create tables
// without the others seeing them. The catalogue object, the result query and executar share the
// one transaction tr.
class ObjetosTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.databaseName = testsupport::copyOfEmployee(pasta);
        testsupport::setCredentials(db, "SYSDBA", "masterkey");
        db.open();
    }
    // Works on the shared tr and commits it, because Firebird finishes the work of DDL at commit;
    // the catalogue calls that follow then see the new objects. A result left open in q should be
    // read before this is called.
    void executar(const QString& sql) {
        ib::Query q(&db, &tr);
        q.setParamCheck(false);
        q.setSql(sql);
        q.execSql();
        tr.commit();
    }
    // Reads in a transaction of its own, apart from tr, so the value comes from outside the code
    // under test. No row and a NULL both come back as a null QString.
    QString valorDe(const QString& sql) {
        ib::Transaction t(&db);
        ib::Query v(&db, &t);
        v.setSql(sql);
        v.open();
        return v.eof() || v.isNull(0) ? QString() : v.asString(0);
    }
    // Every row's column, trimmed.
    static QStringList coluna(ib::Query& q, const char* nome) {
        // Rewinds first, so several columns can be taken one after another from the same open
        // result. It leaves the query at the end: whoever wants a row afterwards must call first()
        // or last().
        QStringList l;
        for (q.first(); !q.eof(); q.next()) l << q.asString(QString::fromLatin1(nome)).trimmed();
        return l;
    }
    // Reads the field list and not the rows, so the cursor stays where it is.
    static QStringList colunas(const ib::Query& q) {
        QStringList l;
        for (const ib::FieldInfo& f : q.fields()) l << f.name;
        return l;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // folder goes after the database whose file it holds, and db and tr outlive the query and the
    // catalogue object that were given their addresses.
    testsupport::TempFolder pasta;
    ib::Database db;
    ib::Transaction tr{&db};
    ib::Query q{&db, &tr};
    TObjetos obj{&db, &tr};
};

// For plain names one character is one byte. CompletarNome31 pads and also cuts to 31, while
// CompletarNome30 pads to 30 and leaves a longer name whole.
TEST(Nomes, PaddingToTheCatalogueWidthInBytes) {
    struct Caso {
        int tamanho;
        int em31;  // characters after CompletarNome31
        int em30;  // characters after CompletarNome30
    };
    // A name of 30 gains one blank from the first function and none from the second; one of 40
    // comes back as 31 and as 40.
    for (const Caso& c :
         {Caso{0, 31, 30}, {1, 31, 30}, {30, 31, 30}, {31, 31, 31}, {32, 31, 32}, {40, 31, 40}}) {
        const QString nome(c.tamanho, QLatin1Char('N'));
        const QString a = CompletarNome31(nome), b = CompletarNome30(nome);
        EXPECT_EQ(a.size(), c.em31) << c.tamanho;
        // Taking the blanks off must give back the first 31 letters, which shows that padding goes
        // at the end and that a cut drops the tail.
        EXPECT_EQ(a.trimmed(), nome.left(31)) << c.tamanho;
        EXPECT_EQ(b.size(), c.em30) << c.tamanho;
        EXPECT_TRUE(b.startsWith(nome)) << c.tamanho;
    }
    // Two letters of two bytes each: 31 bytes are 29 characters.
    const QString acentos = QString::fromUtf8("AÇÃO_X");
    // The six letters take eight bytes, so 31 - 8 = 23 blanks are added. Counting characters would
    // add 25 and overrun the width.
    EXPECT_EQ(CompletarNome31(acentos), acentos + QString(23, ' '));
    EXPECT_EQ(CompletarNome31(acentos).toUtf8().size(), 31);
    EXPECT_EQ(CompletarNome30(acentos).toUtf8().size(), 30);
    // Never cut inside a character.
    const QString longo = QString(30, QLatin1Char('A')) + QString::fromUtf8("Ç");
    // Thirty letters and a two-byte one make 32 bytes. Byte 31 falls inside the last letter, so
    // the whole letter goes and a blank fills its place.
    EXPECT_EQ(CompletarNome31(longo), QString(30, QLatin1Char('A')) + QLatin1Char(' '));
    // The padding is counted on the name before escaping: six characters need 25 blanks. The three
    // escapes then lengthen the text to 34, but as a LIKE pattern it still matches 31.
    EXPECT_EQ(PadraoExato(QStringLiteral("A_B%C\\")),
              QStringLiteral("A\\_B\\%C\\\\") + QString(25, ' '));
}

TEST(Nomes, QuotingNamesAndLiterals) {
    // A name stays bare when it is upper case ASCII, starts with a letter and is no reserved word;
    // digits, "$" and "_" may follow. The other cases each break one of these rules, and a quote
    // inside a quoted name is doubled.
    const std::pair<const char*, const char*> casos[] = {
        {"CLIENTES", "CLIENTES"},
        {"RDB$RELATIONS", "RDB$RELATIONS"},
        {"SALARY_HISTORY", "SALARY_HISTORY"},
        {"clientes", "\"clientes\""},
        {"MEU CAMPO", "\"MEU CAMPO\""},
        {"A\"B", "\"A\"\"B\""},
        {"ORDER", "\"ORDER\""},
        {"1A", "\"1A\""},
        {"AÇÃO", "\"AÇÃO\""},
    };
    for (const auto& [nome, esperado] : casos)
        EXPECT_EQ(ib::quoteIdentifier(QString::fromUtf8(nome)), QString::fromUtf8(esperado))
            << nome;
    // In a literal the apostrophe is the character to double; accents pass unchanged.
    EXPECT_EQ(ib::quoteLiteral("D'Ávila"), QString::fromUtf8("'D''Ávila'"));
}

TEST(Nomes, TriggerEvents) {
    // The codes follow Firebird's packing. Add one to a table trigger's code: the lowest bit is
    // BEFORE or AFTER, and each two bits above it are an event, 1 INSERT, 2 UPDATE, 3 DELETE. So
    // 17 + 1 = 10010 in binary reads BEFORE, INSERT, UPDATE, while 11 + 1 = 1100 gives the same
    // two events in the other order. Code 7 becomes 1000, whose first event is empty, and yields
    // no text. The DDL codes use one bit for each statement, hence the 64-bit type.
    const std::pair<qint64, const char*> casos[] = {
        {1, "BEFORE INSERT"},
        {2, "AFTER INSERT"},
        {3, "BEFORE UPDATE"},
        {4, "AFTER UPDATE"},
        {5, "BEFORE DELETE"},
        {6, "AFTER DELETE"},
        {17, "BEFORE INSERT OR UPDATE"},
        {11, "BEFORE UPDATE OR INSERT"},
        {25, "BEFORE INSERT OR DELETE"},
        {21, "BEFORE DELETE OR UPDATE"},
        {114, "AFTER INSERT OR UPDATE OR DELETE"},
        {8192, "ON CONNECT"},
        {8196, "ON TRANSACTION ROLLBACK"},
        {16387, "AFTER CREATE TABLE"},
        {16450, "BEFORE CREATE TABLE OR DROP PROCEDURE"},
        {9223372036854767614LL, "BEFORE ANY DDL STATEMENT"},
        {0, ""},
        {7, ""},
        {-1, ""},
        {1000, ""},
    };
    for (const auto& [tipo, texto] : casos)
        EXPECT_EQ(EventosTrigger(tipo), QString::fromLatin1(texto)) << tipo;
    // Despite the name, true asks for NOT NULL. Both forms end in the comma that separates
    // columns.
    EXPECT_EQ(SufixoNulo(false), ",");
    EXPECT_EQ(SufixoNulo(true), " NOT NULL,");
}

TEST(Nomes, PicturesOfTypeTextsByTwoChains) {
    // The texts begin with a blank because TipoCampo returns them so. Related types share a
    // number, as SMALLINT, INTEGER and BIGINT do with 20; an empty text, an unrecognised one and
    // BOOLEAN all give 5.
    const std::pair<const char*, int> casos[] = {
        {" DATE", 18},
        {" INTEGER", 20},
        {" TIME", 22},
        {" VARCHAR(30)", 24},
        {" CHAR(5)", 26},
        {" TIMESTAMP", 28},
        {" REAL", 30},
        {" NUMERIC(15,2)", 32},
        {" BLOB", 34},
        {" NÃO RECONHECIDO", 5},
        {"", 5},
        {" SMALLINT", 20},
        {" BIGINT", 20},
        {" DOUBLE PRECISION", 30},
        {" DECIMAL(5,1)", 32},
        {" BLOB SUB_TYPE TEXT", 34},
        {" BOOLEAN", 5},
    };
    for (const auto& [tipo, imagem] : casos)
        EXPECT_EQ(ImagemDoTipo(QString::fromUtf8(tipo)), imagem) << tipo;
}

TEST_F(ObjetosTest, ListOperationsGiveTheirColumnsByName) {
    // Each call below refills the same q, so what is expected of one list must be checked before
    // the next is asked for. After the call the query stands on its first row, which the padding
    // check reads before coluna moves it.
    obj.ListaTabelas(q);
    EXPECT_EQ(colunas(q), QStringList{"NOME_TABELA"});
    // Names come as the catalogue holds them: padded.
    EXPECT_EQ(q.asString("NOME_TABELA"), QString("COUNTRY") + QString(24, ' '));
    // Monitoring and security tables are the system's, whatever their prefix.
    EXPECT_EQ(coluna(q, "NOME_TABELA"),
              (QStringList{"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE", "EMPLOYEE_PROJECT",
                           "JOB", "PROJECT", "PROJ_DEPT_BUDGET", "SALARY_HISTORY", "SALES"}));
    obj.ListaTabelasSistema(q);
    const QStringList sistema = coluna(q, "NOME_TABELA");
    // The count is that of the server's own tables, so it belongs to the server's catalogue and
    // not to the sample; another server generation may need another number.
    EXPECT_EQ(sistema.size(), 50);
    for (const char* t : {"MON$ATTACHMENTS", "SEC$USERS", "RDB$RELATIONS"})
        EXPECT_TRUE(sistema.contains(t)) << t;

    obj.ListaViews(q);
    EXPECT_EQ(colunas(q), QStringList{"NOME_VIEW"});
    EXPECT_EQ(coluna(q, "NOME_VIEW"), QStringList{"PHONE_LIST"});

    // An empty name asks for all procedures; a name padded to the catalogue's width asks for one.
    obj.ListaProcedures(q, QString());
    EXPECT_EQ(colunas(q), (QStringList{"NOME_PROCEDURE", "CORPO_PROCEDURE"}));
    EXPECT_EQ(coluna(q, "NOME_PROCEDURE").size(), 10);
    obj.ListaProcedures(q, CompletarNome31("SUB_TOT_BUDGET"));
    EXPECT_EQ(coluna(q, "NOME_PROCEDURE"), QStringList{"SUB_TOT_BUDGET"});
    // coluna has left the query at its end, so it must be rewound before the body can be read.
    q.first();
    EXPECT_TRUE(q.asString("CORPO_PROCEDURE").contains("SELECT SUM(budget)", Qt::CaseInsensitive));

    obj.ParametrosEntrada(q, CompletarNome31("MAIL_LABEL"));
    EXPECT_EQ(colunas(q), QStringList{"NOME_PARAMETRO"});
    EXPECT_EQ(coluna(q, "NOME_PARAMETRO"), QStringList{"CUST_NO"});
    obj.ParametrosSaida(q, CompletarNome31("MAIL_LABEL"));
    EXPECT_EQ(coluna(q, "NOME_PARAMETRO"),
              (QStringList{"LINE1", "LINE2", "LINE3", "LINE4", "LINE5", "LINE6"}));
    // A procedure without input parameters gives an open result with no rows, not an error.
    obj.ParametrosEntrada(q, CompletarNome31("ORG_CHART"));
    EXPECT_TRUE(q.eof());

    obj.ListaGenerators(q);
    EXPECT_EQ(colunas(q), QStringList{"NOME_GENERATOR"});
    EXPECT_EQ(coluna(q, "NOME_GENERATOR"), (QStringList{"CUST_NO_GEN", "EMP_NO_GEN"}));

    obj.ListaUsuarios(q);
    EXPECT_EQ(colunas(q), QStringList{"NOME_USUARIO"});
    // PUBLIC is listed among the users, although nobody logs in under that name.
    EXPECT_EQ(coluna(q, "NOME_USUARIO"), (QStringList{"PUBLIC", "SYSDBA"}));

    // The table has a column of its own name, which must not confuse the lookup. Positions count
    // from zero and come as text through coluna.
    obj.CamposTabela(q, "COUNTRY");
    EXPECT_EQ(colunas(q), (QStringList{"ID_CAMPO", "NOME_CAMPO"}));
    EXPECT_EQ(coluna(q, "NOME_CAMPO"), (QStringList{"COUNTRY", "CURRENCY"}));
    EXPECT_EQ(coluna(q, "ID_CAMPO"), (QStringList{"0", "1"}));

    // The name is one the server made up. It can be relied on here because the test works on a
    // copy of the sample, where it is already fixed.
    obj.SegmentosIndice(q, "RDB$PRIMARY14");
    EXPECT_EQ(colunas(q), (QStringList{"POSICAO", "NOME_CAMPO"}));
    EXPECT_EQ(coluna(q, "NOME_CAMPO"), (QStringList{"EMP_NO", "PROJ_ID"}));
    EXPECT_EQ(coluna(q, "POSICAO"), (QStringList{"0", "1"}));

    obj.ListaChavePrimaria(q, "EMPLOYEE_PROJECT");
    EXPECT_EQ(colunas(q), (QStringList{"NOME_TABELA", "NOME_CAMPO"}));
    EXPECT_EQ(coluna(q, "NOME_CAMPO"), (QStringList{"EMP_NO", "PROJ_ID"}));
}

TEST_F(ObjetosTest, TriggersAreTheUsersOnlyAndIndexesSayWhatTheyBack) {
    // Three ways of asking for the triggers of all tables. The server's own triggers stay out of
    // the list in each case.
    for (const char* todas : {"%", "", "%%"}) {
        obj.ListaTriggers(q, todas);
        EXPECT_EQ(coluna(q, "NOME_TRIGGER"), (QStringList{"POST_NEW_ORDER", "SAVE_SALARY_CHANGE",
                                                          "SET_CUST_NO", "SET_EMP_NO"}))
            << todas;
    }
    EXPECT_EQ(colunas(q), (QStringList{"NOME_TRIGGER", "FLAG_ATIVA", "NOME_TABELA", "POSICAO",
                                       "FONTE", "EVENTO"}));
    obj.ListaTriggers(q, "EMPLOYEE");
    EXPECT_EQ(coluna(q, "NOME_TRIGGER"), (QStringList{"SAVE_SALARY_CHANGE", "SET_EMP_NO"}));
    // These are the codes that EventosTrigger turns into text: 4 is AFTER UPDATE and 1 is BEFORE
    // INSERT, in the order of the trigger names above.
    EXPECT_EQ(coluna(q, "EVENTO"), (QStringList{"4", "1"}));
    // Zero stands for a trigger that is active, contrary to what the column's name suggests.
    EXPECT_EQ(coluna(q, "FLAG_ATIVA"), (QStringList{"0", "0"}));
    EXPECT_EQ(coluna(q, "POSICAO"), (QStringList{"0", "0"}));
    // The rows come by trigger name, so the last one is SET_EMP_NO.
    q.last();
    EXPECT_TRUE(q.asString("FONTE").contains("gen_id(emp_no_gen, 1)"));

    obj.ListaIndices(q, "%");
    // Unlike the trigger list, this one includes the system's indexes. The expected size is
    // counted on the server, so it holds whatever the number is.
    EXPECT_EQ(coluna(q, "NOME_INDICE").size(), valorDe("SELECT COUNT(*) FROM RDB$INDICES").toInt());
    obj.ListaIndices(q, "EMPLOYEE");
    EXPECT_EQ(colunas(q).mid(0, 3), (QStringList{"NOME_INDICE", "NOME_TABELA", "FLAG_UNICO"}));
    EXPECT_EQ(coluna(q, "NOME_INDICE"),
              (QStringList{"NAMEX", "RDB$FOREIGN8", "RDB$FOREIGN9", "RDB$PRIMARY7"}));
    // The lists are read row against row with the names above: NAMEX backs no constraint, while
    // RDB$FOREIGN8 backs a foreign key, is not unique and refers to RDB$PRIMARY5.
    EXPECT_EQ(coluna(q, "TIPO_CONSTRAINT"),
              (QStringList{"", "FOREIGN KEY", "FOREIGN KEY", "PRIMARY KEY"}));
    EXPECT_EQ(coluna(q, "FLAG_UNICO"), (QStringList{"0", "0", "0", "1"}));
    EXPECT_EQ(coluna(q, "INDICE_REFERENCIADO"),
              (QStringList{"", "RDB$PRIMARY5", "RDB$PRIMARY2", ""}));
    obj.ListaIndices(q, "DEPARTMENT");
    EXPECT_EQ(coluna(q, "NOME_INDICE"),
              (QStringList{"BUDGETX", "RDB$4", "RDB$FOREIGN10", "RDB$FOREIGN6", "RDB$PRIMARY5"}));
    EXPECT_EQ(coluna(q, "TIPO_CONSTRAINT"),
              (QStringList{"", "UNIQUE", "FOREIGN KEY", "FOREIGN KEY", "PRIMARY KEY"}));
    // A descending index gives 1, and an ascending one gives empty text here, not 0.
    EXPECT_EQ(coluna(q, "FLAG_DESCENDENTE"), (QStringList{"1", "", "", "", ""}));
    obj.ListaIndices(q, "RDB$INDICES");
    EXPECT_EQ(coluna(q, "FLAG_SISTEMA"), (QStringList{"1", "1", "1"}));
}

TEST_F(ObjetosTest, ValueOperations) {
    // Lookups that answer with one value. The column names are joined by commas in the order of
    // the index, and an unknown name gives empty text instead of an error.
    EXPECT_EQ(obj.CamposIndice("RDB$PRIMARY14"), "EMP_NO,PROJ_ID");
    EXPECT_EQ(obj.CamposIndice("NAO_EXISTE"), "");
    EXPECT_EQ(obj.CamposChavePrimaria("EMPLOYEE_PROJECT"), "EMP_NO,PROJ_ID");
    EXPECT_EQ(obj.CamposChavePrimaria("NAO_EXISTE"), "");
    EXPECT_TRUE(obj.CampoNaChavePrimaria("EMP_NO", "EMPLOYEE"));
    EXPECT_FALSE(obj.CampoNaChavePrimaria("LAST_NAME", "EMPLOYEE"));
    // Both arguments must fit: EMP_NO is a key column of EMPLOYEE, but not of SALES.
    EXPECT_FALSE(obj.CampoNaChavePrimaria("EMP_NO", "SALES"));
    // Goes from the foreign key's index to the index it refers to, and from that to its table:
    // RDB$FOREIGN8, RDB$PRIMARY5, DEPARTMENT. A primary key's index refers to nothing.
    EXPECT_EQ(obj.TabelaReferenciada("RDB$FOREIGN8"), "DEPARTMENT");
    EXPECT_EQ(obj.TabelaReferenciada("RDB$FOREIGN16"), "PROJECT");
    EXPECT_EQ(obj.TabelaReferenciada("RDB$PRIMARY7"), "");
    EXPECT_EQ(obj.TabelaReferenciada("NAO_EXISTE"), "");
    EXPECT_EQ(obj.TabelaDoIndice("NAMEX"), "EMPLOYEE");
    EXPECT_EQ(obj.TabelaDoIndice("NAO_EXISTE"), "");
    EXPECT_EQ(
        obj.FonteTrigger("SET_EMP_NO", "EMPLOYEE"),
        valorDe(
            "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'SET_EMP_NO'"));
    EXPECT_TRUE(obj.FonteTrigger("SET_EMP_NO", "EMPLOYEE").startsWith("AS\n"));
    // The trigger exists but belongs to EMPLOYEE, so asking for it with another table finds
    // nothing.
    EXPECT_EQ(obj.FonteTrigger("SET_EMP_NO", "CUSTOMER"), "");
    const QDateTime agora = obj.LerHoraServidor();
    EXPECT_TRUE(agora.isValid());
    // The server's clock and the local one may differ either way; two minutes are allowed.
    EXPECT_LT(std::abs(agora.secsTo(QDateTime::currentDateTime())), 120);

    // Starts from a constraint and reaches its index, the tables and the columns. The columns are
    // separated by semicolons here, unlike the commas of CamposIndice.
    EXPECT_EQ(obj.DescreverConstraint("INTEG_28"),
              "RDB$FOREIGN8 (EMPLOYEE) -Ref ( DEPARTMENT )\rCampos: DEPT_NO");
    EXPECT_EQ(obj.DescreverConstraint("INTEG_39"),
              "RDB$PRIMARY14 (EMPLOYEE_PROJECT) -Ref (  )\rCampos: EMP_NO;PROJ_ID");
    EXPECT_EQ(obj.DescreverConstraint("INTEG_999"), " () -Ref (  )\rCampos: ");
    // The apostrophes stay part of the name looked up, so the answer is the same empty frame as
    // for a constraint that does not exist.
    EXPECT_EQ(obj.DescreverConstraint("X' OR '1'='1"), " () -Ref (  )\rCampos: ");

    EXPECT_EQ(IndicePorCampos(&db, &tr, {"RDB$INDEX_NAME"}, "RDB$INDICES"), "RDB$INDEX_5");
    EXPECT_EQ(
        IndicePorCampos(&db, &tr, {"RDB$FIELD_NAME", "RDB$RELATION_NAME"}, "RDB$RELATION_FIELDS"),
        "RDB$INDEX_15");
    // Here a missing index is an exception and not empty text. ADD_FAILURE is reached if the call
    // returns without throwing.
    try {
        IndicePorCampos(&db, &tr, {"NADA'"}, "RDB$INDICES");
        ADD_FAILURE() << "no index was expected";
    } catch (const ib::Error& e) {
        EXPECT_EQ(e.message(), "Indice não encontrado");
    }
    // The method builds the text and runs nothing. The searched word is trimmed and put in upper
    // case, and the expected text is held to the character, spacing included.
    EXPECT_EQ(TObjetos::TextoProcurarEmTriggers(" emp_no "),
              "SELECT RDB$TRIGGER_NAME AS NOME_TRIGGER, RDB$RELATION_NAME AS NOME_TABELA  FROM "
              "RDB$TRIGGERS  "
              "WHERE RDB$TRIGGER_SOURCE LIKE '%EMP_NO%'ORDER BY RDB$RELATION_NAME");
    EXPECT_EQ(TObjetos::TextoProcurarEmTriggers("o'k"),
              "SELECT RDB$TRIGGER_NAME AS NOME_TRIGGER, RDB$RELATION_NAME AS NOME_TABELA  FROM "
              "RDB$TRIGGERS  "
              "WHERE RDB$TRIGGER_SOURCE LIKE '%O''K%'ORDER BY RDB$RELATION_NAME");
}

TEST_F(ObjetosTest, TypeOfEveryColumnKind) {
    // The domain must exist before the table, whose column V is declared with it.
    executar("CREATE DOMAIN DINHEIRO AS NUMERIC(15,2)");
    executar(
        "CREATE TABLE TIPOS (A SMALLINT, B INTEGER, C BIGINT, D NUMERIC(4,2), E NUMERIC(9,2), F "
        "NUMERIC(18,3), "
        "G NUMERIC(9,0), H NUMERIC(18,0), I DECIMAL(5,1), J DECIMAL(10,2), K FLOAT, L DOUBLE "
        "PRECISION, "
        "M CHAR(5), N VARCHAR(30), O CHAR(5) CHARACTER SET UTF8, P DATE, Q TIME, R TIMESTAMP, "
        "S BLOB SUB_TYPE 0, T BLOB SUB_TYPE TEXT, U BOOLEAN, V DINHEIRO, W COMPUTED BY (B + 1), "
        "X BLOB SUB_TYPE -1, Y COMPUTED BY ((B) * (C)))");
    // Column, expected text, expected image. G and H have scale 0 and must still read as NUMERIC,
    // not as the integers that store them; FLOAT reads back as REAL; O counts characters, not the
    // bytes of UTF8. A computed column shows its expression, but its image follows the type of the
    // result, so W and Y have the 20 of integers.
    const std::tuple<const char*, const char*, int> casos[] = {
        {"A", " SMALLINT", 20},
        {"B", " INTEGER", 20},
        {"C", " BIGINT", 20},
        {"D", " NUMERIC(4,2)", 32},
        {"E", " NUMERIC(9,2)", 32},
        {"F", " NUMERIC(18,3)", 32},
        {"G", " NUMERIC(9,0)", 32},
        {"H", " NUMERIC(18,0)", 32},
        {"I", " DECIMAL(5,1)", 32},
        {"J", " DECIMAL(10,2)", 32},
        {"K", " REAL", 30},
        {"L", " DOUBLE PRECISION", 30},
        {"M", " CHAR(5)", 26},
        {"N", " VARCHAR(30)", 24},
        {"O", " CHAR(5)", 26},
        {"P", " DATE", 18},
        {"Q", " TIME", 22},
        {"R", " TIMESTAMP", 28},
        {"S", " BLOB", 34},
        {"T", " BLOB SUB_TYPE TEXT", 34},
        {"U", " BOOLEAN", 5},
        {"V", " NUMERIC(15,2)", 32},
        {"W", " COMPUTED BY (B + 1)", 20},
        {"X", " BLOB SUB_TYPE -1", 34},
        {"Y", " COMPUTED BY ((B) * (C))", 20},
        {"NAO_EXISTE", " NÃO RECONHECIDO", 5},
    };
    for (const auto& [campo, tipo, imagem] : casos) {
        EXPECT_EQ(obj.TipoCampo(campo, "TIPOS"), QString::fromUtf8(tipo)) << campo;
        EXPECT_EQ(obj.ImagemTipoCampo(campo, "TIPOS"), imagem) << campo;
    }
    // The domain lookup stays on the object.
    obj.TipoCampo("V", "TIPOS");
    EXPECT_EQ(obj.consultaDominio().asString("RDB$FIELD_NAME").trimmed(), "DINHEIRO");
    // EMPLOYEE's own: a DECIMAL domain, a computed column, a text blob.
    EXPECT_EQ(obj.TipoCampo("BUDGET", "DEPARTMENT"), " DECIMAL(12,2)");
    EXPECT_EQ(obj.TipoCampo("FULL_NAME", "EMPLOYEE"),
              " COMPUTED BY (last_name || ', ' || first_name)");
    // The concatenation yields a VARCHAR, hence the image of that type.
    EXPECT_EQ(obj.ImagemTipoCampo("FULL_NAME", "EMPLOYEE"), 24);
    EXPECT_EQ(obj.TipoCampo("JOB_REQUIREMENT", "JOB"), " BLOB SUB_TYPE TEXT");
}

TEST_F(ObjetosTest, CreateTableScript) {
    executar("CREATE TABLE UM (ID INTEGER NOT NULL)");
    executar("CREATE TABLE DOIS (ID INTEGER NOT NULL, NOME VARCHAR(40))");
    executar("CREATE TABLE \"minha tabela\" (\"Código\" INTEGER, \"ORDER\" CHAR(2) NOT NULL)");
    // With a single column there is no comma at all: the one that SufixoNulo writes must be gone
    // from the last line.
    EXPECT_EQ(obj.ScriptCreateTable("UM"),
              (QStringList{"CREATE TABLE UM (", "             ID INTEGER NOT NULL", " ); "}));
    EXPECT_EQ(obj.ScriptCreateTable(" DOIS "),
              (QStringList{"CREATE TABLE DOIS (", "             ID INTEGER NOT NULL,",
                           "             NOME VARCHAR(40)", " ); "}));
    // The name is passed bare, as the catalogue stores it; the quotes are added in the script,
    // where they are needed.
    EXPECT_EQ(obj.ScriptCreateTable("minha tabela"),
              (QStringList{"CREATE TABLE \"minha tabela\" (",
                           QString::fromUtf8("             \"Código\" INTEGER,"),
                           "             \"ORDER\" CHAR(2) NOT NULL", " ); "}));
    EXPECT_EQ(obj.ScriptCreateTable("COUNTRY"),
              (QStringList{"CREATE TABLE COUNTRY (", "             COUNTRY VARCHAR(15) NOT NULL,",
                           "             CURRENCY VARCHAR(10) NOT NULL", " ); "}));
    // Types that come from domains are written out as plain types, DEFAULT goes before NOT NULL,
    // and the primary key is not part of this script.
    EXPECT_EQ(
        obj.ScriptCreateTable("EMPLOYEE"),
        (QStringList{
            "CREATE TABLE EMPLOYEE (", "             EMP_NO SMALLINT NOT NULL,",
            "             FIRST_NAME VARCHAR(15) NOT NULL,",
            "             LAST_NAME VARCHAR(20) NOT NULL,", "             PHONE_EXT VARCHAR(4),",
            "             HIRE_DATE TIMESTAMP DEFAULT 'NOW' NOT NULL,",
            "             DEPT_NO CHAR(3) NOT NULL,", "             JOB_CODE VARCHAR(5) NOT NULL,",
            "             JOB_GRADE SMALLINT NOT NULL,",
            "             JOB_COUNTRY VARCHAR(15) NOT NULL,",
            "             SALARY NUMERIC(10,2) DEFAULT 0 NOT NULL,",
            "             FULL_NAME COMPUTED BY (last_name || ', ' || first_name)", " ); "}));
    // The text runs as one statement and makes the same columns.
    QStringList script = obj.ScriptCreateTable("DOIS");
    // The first line alone holds the table's name, so replacing it is enough to make a copy, and
    // mid(1) then compares all the rest.
    script[0] = "CREATE TABLE DOIS_COPIA (";
    executar(script.join('\n'));
    EXPECT_EQ(obj.ScriptCreateTable("DOIS_COPIA").mid(1), obj.ScriptCreateTable("DOIS").mid(1));
}

// A name with "_" matches another table's name as a LIKE pattern; names with
// accents are padded to the catalogue's bytes; 31 characters fill the column.
TEST_F(ObjetosTest, LookupsByOneNameAreExact) {
    // As a LIKE pattern SALARY_HISTORY also matches this name, since "_" stands for any character.
    // Its index and triggers below must not turn up when SALARY_HISTORY is asked for.
    executar("CREATE TABLE SALARYXHISTORY (ID INTEGER)");
    executar("CREATE INDEX SALARYX_IDX ON SALARYXHISTORY (ID)");
    executar("CREATE TRIGGER SALARYX_BI FOR SALARYXHISTORY BEFORE INSERT AS BEGIN END");
    executar("CREATE TRIGGER CHANGE_X FOR SALARYXHISTORY BEFORE UPDATE AS BEGIN END");
    executar(
        "CREATE TRIGGER CHANGE_Y FOR SALARY_HISTORY BEFORE UPDATE AS BEGIN NEW.CHANGE_DATE = "
        "'NOW'; END");
    executar(QString::fromUtf8("CREATE TABLE \"AÇÃO_X\" (ID INTEGER NOT NULL PRIMARY KEY)"));
    executar(
        QString::fromUtf8("CREATE TRIGGER \"AÇÃO_BI\" FOR \"AÇÃO_X\" BEFORE INSERT AS BEGIN END"));
    const QString n31 = "T_123456789_123456789_123456789";
    // At 31 characters the name fills the column and leaves no room for a blank; a typing slip
    // here would quietly test another case.
    ASSERT_EQ(n31.size(), 31);
    executar("CREATE TABLE " + n31 + " (ID INTEGER)");
    executar("CREATE INDEX I_123456789_123456789_123456789 ON " + n31 + " (ID)");
    executar("CREATE TRIGGER G_123456789_123456789_123456789 FOR " + n31 +
             " BEFORE INSERT AS BEGIN END");

    obj.ListaIndices(q, "SALARY_HISTORY");
    EXPECT_EQ(coluna(q, "NOME_INDICE"),
              (QStringList{"CHANGEX", "RDB$FOREIGN21", "RDB$PRIMARY20", "UPDATERX"}));
    obj.ListaTriggers(q, "SALARY_HISTORY");
    EXPECT_EQ(coluna(q, "NOME_TRIGGER"), QStringList{"CHANGE_Y"});
    // CHANGE_X belongs to the table with the similar name, so with SALARY_HISTORY it must give
    // nothing.
    EXPECT_EQ(obj.FonteTrigger("CHANGE_X", "SALARY_HISTORY"), "");
    EXPECT_EQ(obj.FonteTrigger("CHANGE_Y", "SALARY_HISTORY"),
              "AS BEGIN NEW.CHANGE_DATE = 'NOW'; END");

    obj.ListaTriggers(q, QString::fromUtf8("AÇÃO_X"));
    EXPECT_EQ(coluna(q, "NOME_TRIGGER"), QStringList{QString::fromUtf8("AÇÃO_BI")});
    obj.ListaIndices(q, QString::fromUtf8("AÇÃO_X"));
    // Just the index of the primary key. Its name is made up by the server, so the count is
    // checked instead.
    EXPECT_EQ(coluna(q, "NOME_INDICE").size(), 1);
    EXPECT_EQ(obj.FonteTrigger(QString::fromUtf8("AÇÃO_BI"), QString::fromUtf8("AÇÃO_X")),
              "AS BEGIN END");
    EXPECT_EQ(obj.CamposChavePrimaria(QString::fromUtf8("AÇÃO_X")), "ID");
    EXPECT_TRUE(obj.CampoNaChavePrimaria("ID", QString::fromUtf8("AÇÃO_X")));
    EXPECT_EQ(obj.TipoCampo("ID", QString::fromUtf8("AÇÃO_X")), " INTEGER");

    obj.ListaIndices(q, n31);
    EXPECT_EQ(coluna(q, "NOME_INDICE"), QStringList{"I_123456789_123456789_123456789"});
    obj.ListaTriggers(q, n31);
    EXPECT_EQ(coluna(q, "NOME_TRIGGER"), QStringList{"G_123456789_123456789_123456789"});
    EXPECT_EQ(obj.FonteTrigger("G_123456789_123456789_123456789", n31), "AS BEGIN END");
    EXPECT_EQ(obj.CamposIndice("I_123456789_123456789_123456789"), "ID");
    EXPECT_EQ(obj.TabelaReferenciada("I_123456789_123456789_123456789"), "");
    EXPECT_EQ(obj.TipoCampo("ID", n31), " INTEGER");
}

}  // namespace
