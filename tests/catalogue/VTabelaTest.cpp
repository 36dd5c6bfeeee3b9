// The table window on EMPLOYEE tables and on fixtures with named keys, a
// unique constraint, a descending index, a computed column and a name with
// "_" that another table's name matches: its tabs, its script (which recreates
// the same keys and indexes on an empty database), its rows and its closing.
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "CatalogoFixture.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/Objetos.h"
#include "catalogue/VTabela.h"
#include "execution/DivisaoScript.h"
#include "ib/Identifier.h"
#include "workspace/Aguarde.h"

namespace {

using platform::TipoCaixa;

// Flattens a grid into one string per row, cells joined with " | ". The headings live in row 0 of
// the grid itself, so the first string is "Campo | Tipo | Nulo" or "Indice | Campos | Unico", and
// a row count is one more than the fields or indexes listed. A cell with no item becomes an empty
// string, so the columns after it keep their place.
QStringList linhasDaGrade(const QTableWidget* g) {
    QStringList l;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList c;
        for (int k = 0; k < g->columnCount(); ++k)
            c << (g->item(r, k) ? g->item(r, k)->text() : QString());
        l << c.join(" | ");
    }
    return l;
}

// What a database says about a table's keys and indexes, with the names the
// server makes up written the same way everywhere.
QStringList chavesEIndices(ib::Database& db, const QString& tabela) {
    // Anchored at both ends, so only a whole name made of one of these prefixes and digits counts
    // as generated. A name such as NAMEX or PK_CLIENTES is compared as it is.
    static const QRegularExpression gerado(
        QStringLiteral("^(INTEG_|RDB\\$PRIMARY|RDB\\$FOREIGN|RDB\\$)[0-9]+$"));
    // Cuts a generated name at its first digit and puts "*" there: RDB$PRIMARY7 becomes
    // RDB$PRIMARY* and RDB$4 becomes RDB$*. Two databases number such names independently, so
    // without this the same key would look different in each.
    const auto nome = [](QString n) {
        n = n.trimmed();
        return gerado.match(n).hasMatch() ? n.left(n.indexOf(QRegularExpression("[0-9]"))) + "*"
                                          : n;
    };
    ib::Transaction t(&db);
    ib::Query q(&db, &t);
    // The LEFT JOINs keep plain indexes, which have no constraint row, and keys that are not
    // foreign keys, which have no rule row. The two LISTs read the index's own columns and those
    // of the key it references, each from a subquery ordered by field position, so a key with its
    // columns in another order does not compare as equal.
    q.setSql(
        "SELECT I.RDB$INDEX_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, I.RDB$FOREIGN_KEY, "
        "RC.RDB$CONSTRAINT_NAME, "
        "RC.RDB$CONSTRAINT_TYPE, RF.RDB$UPDATE_RULE, RF.RDB$DELETE_RULE, "
        "(SELECT LIST(TRIM(S.RDB$FIELD_NAME)) FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
        "WHERE "
        "RDB$INDEX_NAME = I.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION) S), "
        "(SELECT LIST(TRIM(S.RDB$FIELD_NAME)) FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
        "WHERE "
        "RDB$INDEX_NAME = I.RDB$FOREIGN_KEY ORDER BY RDB$FIELD_POSITION) S) "
        "FROM RDB$INDICES I LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = "
        "I.RDB$INDEX_NAME "
        "LEFT JOIN RDB$REF_CONSTRAINTS RF ON RF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
        "WHERE I.RDB$RELATION_NAME = :T");
    // The table name is compared with the stored one, so callers pass it without quotes and in its
    // exact case, as in "minha tabela".
    q.paramByName("T").setValue(tabela);
    q.open();
    QStringList l;
    for (; !q.eof(); q.next()) {
        // The three columns that can hold generated names, the index, the referenced index and the
        // constraint, go through nome(). The flags and rules are trimmed because the system tables
        // pad their CHAR columns with blanks.
        QStringList c{nome(q.asString(0)),     q.asString(1).trimmed(),
                      q.asString(2).trimmed(), nome(q.asString(3)),
                      nome(q.asString(4)),     q.asString(5).trimmed(),
                      q.asString(6).trimmed(), q.asString(7).trimmed(),
                      q.asString(8),           q.asString(9)};
        l << c.join('|');
    }
    // The query has no ORDER BY, and sorting happens after the generated numbers are masked. The
    // result then depends neither on the order of creation nor on the numbers a server gave.
    l.sort();
    return l;
}

// Runs a script the way the engine's script mode does: each statement up to
// its "@"; what follows the last "@" is not run.
void rodarScript(ib::Database& db, const QString& texto) {
    ib::Transaction t(&db);
    ib::Query q(&db, &t);
    // Trigger bodies may hold a colon before a variable name. With parameter checking off, the
    // text is sent as it stands and no colon is taken for a query parameter.
    q.setParamCheck(false);
    // Each command is a start and a length into the same text, so mid() cuts out the statement to
    // run.
    for (const auto& [inicio, tamanho] : DividirScript(texto).comandos) {
        q.setSql(texto.mid(inicio, tamanho));
        q.execSql();
        // Commits after each statement, because a later one builds on the object just created, as
        // an ALTER TABLE or CREATE INDEX does on its table.
        t.commit();
    }
}

// Fixture that starts each test with the main window connected to an EMPLOYEE database. The
// helpers open a table window and read its script, and fetch trigger sources from the database so
// that expectations need not copy them.
class VTabelaTest : public CatalogoTest {
protected:
    void SetUp() override {
        CatalogoTest::SetUp();
        conectarEmployee();
    }
    // Object kind 0 opens a table; the trigger test uses 7. The check is an EXPECT because ASSERT
    // macros need a function returning void, so after a failure the caller receives a null
    // pointer.
    TFVTabela* abrirTabela(const QString& nome) {
        auto* j = qobject_cast<TFVTabela*>(AbrirObjeto(0, nome));
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Splitting on the line break gives one more, empty, string when the text ends with one. That
    // is why the expected lists below end in "".
    QStringList script(TFVTabela* j) { return j->RSQL->toPlainText().split('\n'); }
    // Returns the trigger source as the server stores it. The name goes between apostrophes, so it
    // must match the stored name exactly.
    QString fonte(const char* trigger) {
        return valor(
            QString("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '%1'")
                .arg(trigger));
    }
};

TEST_F(VTabelaTest, EmployeeTabsAndScript) {
    TFVTabela* j = abrirTabela("EMPLOYEE");
    ASSERT_TRUE(j->construida()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(j->windowTitle(), "Tabela - EMPLOYEE");
    EXPECT_EQ(j->size(), QSize(828, 541));
    QStringList paginas;
    for (int i = 0; i < j->PageControl1->count(); ++i) paginas << j->PageControl1->tabText(i);
    EXPECT_EQ(paginas, (QStringList{"Dados", "Estrutura", "SQL", "Indices", "Triggers"}));
    EXPECT_EQ(j->PageControl1->currentIndex(), 0);
    // Holds because EMPLOYEE is small: the window reads a first block of 1000 rows on opening, as
    // the tests on larger tables show, and this table fits in it.
    EXPECT_EQ(j->DSTabela->rowCount(), valor("SELECT COUNT(*) FROM EMPLOYEE").toInt());
    // Opening the window already starts its own transaction, since the rows on the first tab are
    // read in it.
    EXPECT_TRUE(j->IBTransacao.inTransaction());

    // Only the heading and the first five fields are compared here; the count below covers the
    // rest, one heading plus eleven fields making 12.
    EXPECT_EQ(linhasDaGrade(j->SGEstrutura).mid(0, 6),
              (QStringList{"Campo | Tipo | Nulo", "EMP_NO | SMALLINT | NÃO",
                           "FIRST_NAME | VARCHAR(15) | NÃO", "LAST_NAME | VARCHAR(20) | NÃO",
                           "PHONE_EXT | VARCHAR(4) | SIM", "HIRE_DATE | TIMESTAMP | NÃO"}));
    EXPECT_EQ(j->SGEstrutura->rowCount(), 12);
    // The rows come in order of index name. Keys declared without a name appear under the one the
    // server gave their index, while the script below leaves that name out.
    EXPECT_EQ(linhasDaGrade(j->SGridIndices),
              (QStringList{"Indice | Campos | Unico", "NAMEX | LAST_NAME,FIRST_NAME | NÃO",
                           "RDB$FOREIGN8 | DEPT_NO | NÃO",
                           "RDB$FOREIGN9 | JOB_CODE,JOB_GRADE,JOB_COUNTRY | NÃO",
                           "RDB$PRIMARY7 | EMP_NO | SIM"}));

    // The order of the blocks matters when the script is run: the table, its primary key, foreign
    // keys, checks, indexes and last the triggers. The CHECK text comes from the database. The
    // server keeps a CHECK as one trigger for inserts and one for updates, so the condition on
    // type 1, BEFORE INSERT, yields a single row. Stored sources can span several lines, hence the
    // split on each.
    const QStringList esperado =
        QStringList{
            "CREATE TABLE EMPLOYEE (",
            "             EMP_NO SMALLINT NOT NULL,",
            "             FIRST_NAME VARCHAR(15) NOT NULL,",
            "             LAST_NAME VARCHAR(20) NOT NULL,",
            "             PHONE_EXT VARCHAR(4),",
            "             HIRE_DATE TIMESTAMP DEFAULT 'NOW' NOT NULL,",
            "             DEPT_NO CHAR(3) NOT NULL,",
            "             JOB_CODE VARCHAR(5) NOT NULL,",
            "             JOB_GRADE SMALLINT NOT NULL,",
            "             JOB_COUNTRY VARCHAR(15) NOT NULL,",
            "             SALARY NUMERIC(10,2) DEFAULT 0 NOT NULL,",
            "             FULL_NAME VARCHAR(37) COMPUTED BY (last_name || ', ' || first_name)",
            " ); @",
            "",
            "/** CHAVE PRIMARIA - INICIO **/",
            "",
            "ALTER TABLE EMPLOYEE ADD PRIMARY KEY (EMP_NO) @",
            "",
            "/** CHAVE PRIMARIA - FINAL **/",
            "",
            "/** CHAVE ESTRANGEIRA - INICIO **/",
            "",
            "ALTER TABLE EMPLOYEE ADD FOREIGN KEY (DEPT_NO) REFERENCES DEPARTMENT (DEPT_NO) @",
            "ALTER TABLE EMPLOYEE ADD FOREIGN KEY (JOB_CODE,JOB_GRADE,JOB_COUNTRY) REFERENCES JOB "
            "(JOB_CODE,JOB_GRADE,JOB_COUNTRY) @",
            "",
            "/** CHAVE ESTRANGEIRA - FINAL **/",
            "",
            // The salary's CHECK, once, as its stored text says it.
            "/** CHECKS - INICIO **/",
            "",
        } +
        (QStringLiteral("ALTER TABLE EMPLOYEE ADD ") +
         valor("SELECT T.RDB$TRIGGER_SOURCE FROM RDB$RELATION_CONSTRAINTS C JOIN "
               "RDB$CHECK_CONSTRAINTS K ON K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME JOIN "
               "RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME WHERE "
               "C.RDB$RELATION_NAME = 'EMPLOYEE' AND C.RDB$CONSTRAINT_TYPE = 'CHECK' AND "
               "T.RDB$TRIGGER_TYPE = 1")
             .trimmed() +
         QStringLiteral(" @"))
            .split('\n') +
        QStringList{
            "",
            "/** CHECKS - FINAL **/",
            "",
            "/** INDICES - INICIO **/",
            "",
            "CREATE INDEX NAMEX ON EMPLOYEE (LAST_NAME,FIRST_NAME) @",
            "",
            "/** INDICES - FINAL **/",
            "",
            "",
            "/** TRIGGERS - INICIO **/",
            "",
            "/* Trigger : SAVE_SALARY_CHANGE  STATUS: ATIVA  */",
            "CREATE TRIGGER SAVE_SALARY_CHANGE FOR EMPLOYEE",
            "ACTIVE AFTER UPDATE POSITION 0",
        } +
        fonte("SAVE_SALARY_CHANGE").split('\n') +
        QStringList{
            "@",
            "/* Trigger : SET_EMP_NO  STATUS: ATIVA  */",
            "CREATE TRIGGER SET_EMP_NO FOR EMPLOYEE",
            "ACTIVE BEFORE INSERT POSITION 0",
        } +
        fonte("SET_EMP_NO").split('\n') + QStringList{"@", "", "/** TRIGGERS - FINAL **/", ""};
    EXPECT_EQ(script(j), esperado);

    // Joins each node's text with its image number. Image 7 marks an active trigger, and the test
    // with an inactive one expects 11.
    QStringList nos;
    for (int i = 0; i < j->TVTriggers->topLevelItemCount(); ++i)
        nos << j->TVTriggers->topLevelItem(i)->text(0) + " " +
                   QString::number(ImagemDoNo(j->TVTriggers->topLevelItem(i)));
    EXPECT_EQ(nos, (QStringList{"SAVE_SALARY_CHANGE -( AFTER UPDATE ) 7",
                                "SET_EMP_NO -( BEFORE INSERT ) 7"}));
    // No message box may have appeared while the window was opened and read; the report printed on
    // failure tells which one did.
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(VTabelaTest, UniqueConstraintDescendingIndexAndNoTriggers) {
    TFVTabela* j = abrirTabela("DEPARTMENT");
    const QStringList s = script(j);
    const qsizetype fim = s.indexOf(" ); @");
    // If the end of CREATE TABLE were not found, indexOf would give -1 and mid(0) would compare
    // the whole script, so the test stops here instead.
    ASSERT_GT(fim, 0);
    // Compares what follows the column list. DEPARTMENT has no CHECK and no trigger, and those
    // blocks are left out altogether, headings included. The index behind the UNIQUE key appears
    // only as a constraint, not as a second CREATE INDEX.
    EXPECT_EQ(
        s.mid(fim + 1),
        (QStringList{
            "",
            "/** CHAVE PRIMARIA - INICIO **/",
            "",
            "ALTER TABLE DEPARTMENT ADD PRIMARY KEY (DEPT_NO) @",
            "",
            "/** CHAVE PRIMARIA - FINAL **/",
            "",
            // Before the foreign keys, which may reference it.
            "/** CHAVE UNICA - INICIO **/",
            "",
            "ALTER TABLE DEPARTMENT ADD UNIQUE (DEPARTMENT) @",
            "",
            "/** CHAVE UNICA - FINAL **/",
            "",
            "/** CHAVE ESTRANGEIRA - INICIO **/",
            "",
            "ALTER TABLE DEPARTMENT ADD FOREIGN KEY (MNGR_NO) REFERENCES EMPLOYEE (EMP_NO) @",
            "ALTER TABLE DEPARTMENT ADD FOREIGN KEY (HEAD_DEPT) REFERENCES DEPARTMENT (DEPT_NO) @",
            "",
            "/** CHAVE ESTRANGEIRA - FINAL **/",
            "",
            "/** INDICES - INICIO **/",
            "",
            "CREATE DESCENDING INDEX BUDGETX ON DEPARTMENT (BUDGET) @",
            "",
            "/** INDICES - FINAL **/",
            "",
        }));
    EXPECT_TRUE(s.contains("             BUDGET DECIMAL(12,2) DEFAULT 50000,"));
    EXPECT_EQ(j->TVTriggers->topLevelItemCount(), 0);
    // The grid, unlike the script, lists the index that the server made for the unnamed UNIQUE
    // constraint.
    EXPECT_TRUE(linhasDaGrade(j->SGridIndices).contains("RDB$4 | DEPARTMENT | SIM"));
}

TEST_F(VTabelaTest, AnInactiveTriggerAndATableWithoutKeys) {
    executar("ALTER TRIGGER SET_EMP_NO INACTIVE");
    // A table with no key, index or trigger, to see which blocks of the script remain when there
    // is nothing to put in them.
    executar("CREATE TABLE SOLTA (TEXTO VARCHAR(10))");
    TFVTabela* j = abrirTabela("EMPLOYEE");
    const QStringList s = script(j);
    EXPECT_TRUE(s.contains("/* Trigger : SET_EMP_NO  STATUS: INATIVA  */"));
    // Two lines below the heading comment: the heading, then CREATE TRIGGER, then the line with
    // the status, event and position.
    EXPECT_EQ(s[s.indexOf("/* Trigger : SET_EMP_NO  STATUS: INATIVA  */") + 2],
              "INACTIVE BEFORE INSERT POSITION 0");
    // SET_EMP_NO is the second node, after SAVE_SALARY_CHANGE. Being inactive changes its image
    // from 7 to 11.
    EXPECT_EQ(ImagemDoNo(j->TVTriggers->topLevelItem(1)), 11);

    TFVTabela* solta = abrirTabela("SOLTA");
    // The primary key, foreign key and index blocks are written even when empty, with two blank
    // lines between their headings. The unique, check and trigger blocks appear only when they
    // have something to hold.
    EXPECT_EQ(script(solta),
              (QStringList{
                  "CREATE TABLE SOLTA (", "             TEXTO VARCHAR(10)", " ); @", "",
                  "/** CHAVE PRIMARIA - INICIO **/", "", "", "/** CHAVE PRIMARIA - FINAL **/", "",
                  "/** CHAVE ESTRANGEIRA - INICIO **/", "", "", "/** CHAVE ESTRANGEIRA - FINAL **/",
                  "", "/** INDICES - INICIO **/", "", "", "/** INDICES - FINAL **/", ""}));
    EXPECT_EQ(linhasDaGrade(solta->SGEstrutura),
              (QStringList{"Campo | Tipo | Nulo", "TEXTO | VARCHAR(10) | SIM"}));
}

TEST_F(VTabelaTest, NamedKeysAndIndexesAreRecreatedByTheScript) {
    // The UNIQUE key on CODIGO is what PED_ITEM will reference, instead of the primary key. The
    // script of CLIENTES must therefore recreate it before the script of PED_ITEM can run.
    executar(
        "CREATE TABLE CLIENTES (ID INTEGER NOT NULL, CODIGO VARCHAR(10) NOT NULL, NOME "
        "VARCHAR(40), "
        "CONSTRAINT PK_CLIENTES PRIMARY KEY (ID), CONSTRAINT UQ_CLIENTES_CODIGO UNIQUE (CODIGO))");
    // A unique index that is no constraint, so the script has to write CREATE UNIQUE INDEX for it
    // and not ALTER TABLE.
    executar("CREATE UNIQUE INDEX IDX_CLIENTES_NOME ON CLIENTES (NOME)");
    // Mixes a primary key without a name with a named foreign key that has a delete rule. DOBRO
    // declares no type, so the server works one out from the expression.
    executar(
        "CREATE TABLE PED_ITEM (NUM INTEGER NOT NULL PRIMARY KEY, CLIENTE VARCHAR(10), TOTAL "
        "NUMERIC(15,2), "
        "DOBRO COMPUTED BY (TOTAL * 2), "
        "CONSTRAINT FK_PED_ITEM_CLIENTE FOREIGN KEY (CLIENTE) REFERENCES CLIENTES (CODIGO) ON "
        "DELETE CASCADE)");
    executar("CREATE DESCENDING INDEX IDX_PED_ITEM_TOTAL ON PED_ITEM (TOTAL)");
    executar("CREATE INDEX IDX_PED_ITEM_CALC ON PED_ITEM COMPUTED BY (UPPER(CLIENTE))");
    executar(
        "CREATE TRIGGER PED_ITEM_BI FOR PED_ITEM ACTIVE BEFORE INSERT OR UPDATE POSITION 3 AS "
        "BEGIN END");
    // A table whose name PED_ITEM matches when "_" is a wildcard.
    executar("CREATE TABLE PEDXITEM (NUM INTEGER)");
    executar("CREATE INDEX IDX_PEDXITEM ON PEDXITEM (NUM)");
    executar("CREATE TRIGGER PEDXITEM_BI FOR PEDXITEM BEFORE INSERT AS BEGIN END");

    TFVTabela* clientes = abrirTabela("CLIENTES");
    const QStringList c = script(clientes);
    EXPECT_TRUE(c.contains("ALTER TABLE CLIENTES ADD CONSTRAINT PK_CLIENTES PRIMARY KEY (ID) @"));
    EXPECT_TRUE(
        c.contains("ALTER TABLE CLIENTES ADD CONSTRAINT UQ_CLIENTES_CODIGO UNIQUE (CODIGO) @"));
    EXPECT_TRUE(c.contains("CREATE UNIQUE INDEX IDX_CLIENTES_NOME ON CLIENTES (NOME) @"));
    // Constraint indexes and the plain unique index stand together in name order. The server named
    // each constraint's index after the constraint.
    EXPECT_EQ(linhasDaGrade(clientes->SGridIndices),
              (QStringList{"Indice | Campos | Unico", "IDX_CLIENTES_NOME | NOME | SIM",
                           "PK_CLIENTES | ID | SIM", "UQ_CLIENTES_CODIGO | CODIGO | SIM"}));

    TFVTabela* itens = abrirTabela("PED_ITEM");
    const QStringList p = script(itens);
    // The type shown is the one the server derived: TOTAL has two decimals and the integer 2 has
    // none, so the product has scale 2 + 0 = 2, with the 18 digits used for exact products.
    EXPECT_TRUE(p.contains("             DOBRO NUMERIC(18,2) COMPUTED BY (TOTAL * 2)"))
        << p.join('\n').toStdString();
    EXPECT_TRUE(p.contains("ALTER TABLE PED_ITEM ADD PRIMARY KEY (NUM) @"));
    EXPECT_TRUE(
        p.contains("ALTER TABLE PED_ITEM ADD CONSTRAINT FK_PED_ITEM_CLIENTE FOREIGN KEY (CLIENTE) "
                   "REFERENCES CLIENTES (CODIGO) ON DELETE CASCADE @"));
    EXPECT_TRUE(p.contains("CREATE DESCENDING INDEX IDX_PED_ITEM_TOTAL ON PED_ITEM (TOTAL) @"));
    EXPECT_TRUE(
        p.contains("CREATE INDEX IDX_PED_ITEM_CALC ON PED_ITEM COMPUTED BY (UPPER(CLIENTE)) @"));
    EXPECT_TRUE(p.contains("ACTIVE BEFORE INSERT OR UPDATE POSITION 3"));
    // With "_" read as a wildcard, PED_ITEM would match PEDXITEM too, and the index or trigger of
    // that table would slip into this script.
    EXPECT_FALSE(p.join('\n').contains("PEDXITEM"));
    QStringList grade = linhasDaGrade(itens->SGridIndices);
    // One heading and four indexes: the primary key, the foreign key, the descending index and the
    // computed one. IDX_PEDXITEM would make it six.
    EXPECT_EQ(grade.size(), 5) << grade.join('\n').toStdString();
    EXPECT_EQ(itens->TVTriggers->topLevelItemCount(), 1);

    // Both scripts, pasted into the editor and run on an empty database.
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    // CLIENTES goes first, because the foreign key in the second script references its UNIQUE key.
    rodarScript(novo, clientes->RSQL->toPlainText());
    rodarScript(novo, itens->RSQL->toPlainText());
    for (const char* t : {"CLIENTES", "PED_ITEM"})
        EXPECT_EQ(chavesEIndices(novo, t), chavesEIndices(janela->IBBanco, t)) << t;
    // Two empty lists would also be equal, so the count shows that something was compared: the
    // primary key, the UNIQUE key and the unique index.
    EXPECT_EQ(chavesEIndices(novo, "CLIENTES").size(), 3);
    ib::Transaction t(&novo);
    // Asks the new database itself about the computed field, through a second catalogue object
    // with its own connection and transaction.
    TObjetos outro(&novo, &t);
    EXPECT_EQ(outro.TipoCampo("DOBRO", "PED_ITEM"), " COMPUTED BY (TOTAL * 2)");
    ib::Query q(&novo, &t);
    q.setSql(
        "SELECT RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
        "'PED_ITEM_BI'");
    q.open();
    // The server encodes BEFORE INSERT OR UPDATE as 17. Adding 1 gives 18, in binary 10 01 0: the
    // last bit 0 means BEFORE, the pair 01 is INSERT and the pair 10 is UPDATE.
    EXPECT_EQ(q.asString(0), "17");
    EXPECT_EQ(q.asString(1), "3");
}

TEST_F(VTabelaTest, NamesInLowerCaseWithBlanksAndQuotes) {
    // Inside a quoted SQL name a double quote is written twice, so the second column is really
    // called o "x". The name with an accent checks that the text survives the way to the server
    // and back.
    executar(
        "CREATE TABLE \"minha tabela\" (\"Código\" INTEGER NOT NULL PRIMARY KEY, \"o \"\"x\"\"\" "
        "VARCHAR(5))");
    executar("CREATE INDEX \"idx-nome\" ON \"minha tabela\" (\"o \"\"x\"\"\")");
    executar("CREATE TRIGGER \"trg-x\" FOR \"minha tabela\" BEFORE INSERT AS BEGIN END");
    // Ends the main window's transaction so that the tree built next is read in a new one, which
    // can see the objects just created.
    janela->IBTransacao.commit();
    montarObjetos();
    // Trigger nodes are labelled with the trigger and its table in brackets, both without the
    // quotes SQL needs.
    selecionar(filho(raiz("Triggers"), "trg-x (minha tabela)"));
    Abrir1Click();
    QList<TFVTabela*> janelas = janela->findChildren<TFVTabela*>();
    ASSERT_EQ(janelas.size(), 1) << roteiro->relatorio().toStdString();
    TFVTabela* j = janelas[0];
    EXPECT_EQ(j->windowTitle(), "Tabela - minha tabela");
    // Opened from a trigger, the window shows that trigger's source straight away.
    EXPECT_EQ(j->RETrigger->toPlainText(), "AS BEGIN END");
    const QStringList s = script(j);
    // The key was declared inside the column, but the script writes only NOT NULL there and adds
    // the key later with ALTER TABLE.
    EXPECT_EQ(s.mid(0, 3), (QStringList{"CREATE TABLE \"minha tabela\" (",
                                        "             \"Código\" INTEGER NOT NULL,",
                                        "             \"o \"\"x\"\"\" VARCHAR(5)"}));
    EXPECT_TRUE(s.contains("CREATE INDEX \"idx-nome\" ON \"minha tabela\" (\"o \"\"x\"\"\") @"));
    EXPECT_TRUE(s.contains("CREATE TRIGGER \"trg-x\" FOR \"minha tabela\""));
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    rodarScript(novo, j->RSQL->toPlainText());
    // The catalogue is asked with the plain name, while the script that was run uses the quoted
    // form.
    EXPECT_EQ(chavesEIndices(novo, "minha tabela"),
              chavesEIndices(janela->IBBanco, "minha tabela"));
    // The primary key and the index "idx-nome"; the count rules out a match between two empty
    // lists.
    EXPECT_EQ(chavesEIndices(novo, "minha tabela").size(), 2);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

// Reserved words, lower case, blanks, a double quote, 31 characters with and
// without quotes, and accents: each a table whose key column bears its name,
// opened in the window with its row, edited, and scripted anew elsewhere.
TEST_F(VTabelaTest, TablesWhoseNamesNeedQuotes) {
    const char* const nomes[] = {"ORDER",
                                 "USER",
                                 "pedidos",
                                 "MEU PEDIDO",
                                 "O \"X\"",
                                 "T_123456789_123456789_123456789",
                                 "t_123456789_123456789_123456789",
                                 "AÇÃO"};
    // One empty database serves the whole loop, so the tables recreated from the scripts pile up
    // in it side by side.
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    for (const char* nome : nomes) {
        const QString n = QString::fromUtf8(nome);
        const QString q = ib::quoteIdentifier(n);
        // Only the name beginning with a capital T can go without quotes. The comparison is case
        // sensitive, so the lower-case t_ name of the same 31 characters must come back quoted, as
        // must ORDER, which is a reserved word.
        ASSERT_EQ(q == n, n.startsWith('T')) << nome;
        // Table and key column share the name, so one pass covers quoting in both places.
        executar("CREATE TABLE " + q + " (" + q +
                 " INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(10))");
        executar("INSERT INTO " + q + " VALUES (1, 'um')");

        TFVTabela* j = abrirTabela(n);
        ASSERT_TRUE(j->construida()) << nome << roteiro->relatorio().toStdString();
        EXPECT_EQ(j->windowTitle(), "Tabela - " + n);
        ModeloTabela* m = j->DSTabela;
        // Fields are looked up by their plain name; quotes belong only in SQL text.
        const int chave = j->IBTabela.fieldIndex(n);
        const int texto = j->IBTabela.fieldIndex("TEXTO");
        ASSERT_EQ(m->rowCount(), 1) << nome;
        EXPECT_EQ(m->index(0, chave).data().toString(), "1") << nome;
        EXPECT_EQ(m->index(0, texto).data().toString(), "um") << nome;
        EXPECT_EQ(linhasDaGrade(j->SGEstrutura),
                  (QStringList{"Campo | Tipo | Nulo", n + " | INTEGER | NÃO",
                               "TEXTO | VARCHAR(10) | SIM"}))
            << nome;
        const QStringList s = script(j);
        EXPECT_EQ(s.mid(0, 4), (QStringList{"CREATE TABLE " + q + " (",
                                            "             " + q + " INTEGER NOT NULL,",
                                            "             TEXTO VARCHAR(10)", " ); @"}))
            << nome;
        EXPECT_TRUE(s.contains("ALTER TABLE " + q + " ADD PRIMARY KEY (" + q + ") @")) << nome;

        // Updated, inserted and deleted rows name the table and its columns in statements too.
        ASSERT_TRUE(m->setData(m->index(0, texto), "dois"));
        // Row 0 is still in edit at this point. Starting an insert moves off it, which posts
        // "dois" before the new row begins.
        j->DBNavigator1->clicar(NavegadorDados::Inserir);
        // After the insert the table's current record is the new row. It gets only a key, so its
        // TEXTO stays null.
        m->setData(m->index(j->IBTabela.recNo(), chave), 2);
        j->DBNavigator1->clicar(NavegadorDados::Gravar);
        j->SBCommit->click();
        // Row 2 has a null TEXTO. Joining it to the key gives null, and LIST skips nulls, so only
        // "1" and "dois" of the first row remain. The next check counts both rows.
        EXPECT_EQ(valor("SELECT LIST(" + q + " || TEXTO) FROM " + q), "1dois") << nome;
        EXPECT_EQ(valor("SELECT COUNT(*) FROM " + q), "2") << nome;
        // Positions start at 0, so this goes to the row with key 2, which is then deleted and
        // leaves a count of 1.
        ASSERT_TRUE(m->irPara(1));
        ASSERT_TRUE(m->excluir());
        j->SBCommit->click();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM " + q), "1") << nome;
        EXPECT_TRUE(roteiro->exibidos().empty()) << nome << roteiro->relatorio().toStdString();

        rodarScript(novo, j->RSQL->toPlainText());
        EXPECT_EQ(chavesEIndices(novo, n), chavesEIndices(janela->IBBanco, n)) << nome;
        // Only the primary key is expected, and counting it keeps two empty lists from passing as
        // equal.
        EXPECT_EQ(chavesEIndices(novo, n).size(), 1) << nome;
        j->close();
    }
}

TEST_F(VTabelaTest, EmployeeScriptsRunOnAnEmptyDatabase) {
    // In the order the keys need: each table after those it references, the
    // foreign key between DEPARTMENT and EMPLOYEE last.
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    QStringList restos;
    // JOB references COUNTRY, and EMPLOYEE references both DEPARTMENT and JOB. DEPARTMENT and
    // EMPLOYEE reference each other, so no order alone would do.
    for (const char* t : {"COUNTRY", "JOB", "DEPARTMENT", "EMPLOYEE"}) {
        TFVTabela* j = abrirTabela(t);
        // For a table without triggers the heading cut at below is not found; left() with -1
        // returns the whole text, so its script stays complete.
        QString texto = j->RSQL->toPlainText();
        // Triggers call generators and tables this database does not have.
        texto = texto.left(texto.indexOf("/** TRIGGERS - INICIO **/"));
        if (QString(t) == "DEPARTMENT") {
            // Takes the statement from its first word up to and including its "@", hence b - a + 1
            // characters. It is saved before being removed, because the removal shifts the text
            // after it.
            const qsizetype a = texto.indexOf("ALTER TABLE DEPARTMENT ADD FOREIGN KEY (MNGR_NO)");
            const qsizetype b = texto.indexOf('@', a);
            restos << texto.mid(a, b - a + 1);
            texto.remove(a, b - a + 1);
        }
        rodarScript(novo, texto);
        j->close();
    }
    // Runs once EMPLOYEE and its primary key exist, which the foreign key on MNGR_NO needs.
    rodarScript(novo, restos.join('\n'));
    for (const char* t : {"COUNTRY", "JOB", "DEPARTMENT", "EMPLOYEE"})
        EXPECT_EQ(chavesEIndices(novo, t), chavesEIndices(janela->IBBanco, t)) << t;
}

TEST_F(VTabelaTest, OpensOnATriggerWithItsSource) {
    selecionar(filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)"));
    // Goes through the entry of the context menu, whereas other tests call AbrirObjeto or
    // Abrir1Click.
    EntradasDoPopup().Abrir1->trigger();
    QList<TFVTabela*> janelas = janela->findChildren<TFVTabela*>();
    ASSERT_EQ(janelas.size(), 1);
    TFVTabela* j = janelas[0];
    EXPECT_EQ(j->windowTitle(), "Tabela - EMPLOYEE");
    EXPECT_EQ(j->TriggerEmFoco, "SET_EMP_NO");
    // Page 4 is "Triggers", the last of the five tabs, instead of the usual page 0 with the rows.
    EXPECT_EQ(j->PageControl1->currentIndex(), 4);
    ASSERT_NE(j->TVTriggers->currentItem(), nullptr);
    EXPECT_EQ(j->TVTriggers->currentItem()->text(0), "SET_EMP_NO -( BEFORE INSERT )");
    EXPECT_EQ(j->RETrigger->toPlainText(), fonte("SET_EMP_NO"));
    // Choosing another trigger shows its source.
    j->TVTriggers->setCurrentItem(j->TVTriggers->topLevelItem(0));
    EXPECT_EQ(j->RETrigger->toPlainText(), fonte("SAVE_SALARY_CHANGE"));
    // An open table window has one entry in the windows menu; choosing another trigger inside it
    // adds none.
    EXPECT_EQ(janela->MenuJanelas->actions().size(), 1);

    // From a trigger under an opened table: the table is the grandparent.
    QTreeWidgetItem* customer = filho(raiz("Tabelas"), "CUSTOMER");
    // The click on the table loads what hangs under it, and only then can the "Triggers (1)" node
    // be looked up.
    selecionar(customer);
    TVObjetosClick();
    selecionar(filho(filho(customer, "Triggers (1)"), "SET_CUST_NO"));
    // Only the trigger's name is passed, so the table has to come from the node selected just
    // before.
    auto* k = qobject_cast<TFVTabela*>(AbrirObjeto(7, "SET_CUST_NO"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->windowTitle(), "Tabela - CUSTOMER");
    EXPECT_EQ(k->RETrigger->toPlainText(), fonte("SET_CUST_NO"));
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(VTabelaTest, ButtonsFollowThePage) {
    TFVTabela* j = abrirTabela("COUNTRY");
    // Writes three flags as digits: navigator, commit and create button. "110" means the first two
    // are enabled and the third is not.
    const auto estados = [j] {
        return QString("%1%2%3")
            .arg(j->DBNavigator1->isEnabled())
            .arg(j->SBCommit->isEnabled())
            .arg(j->SBCriar->isEnabled());
    };
    QStringList porPagina;
    for (int i = 0; i < 5; ++i) {
        j->PageControl1->setCurrentIndex(i);
        porPagina << estados();
    }
    // In tab order: rows can be edited and committed only on "Dados", the create button works on
    // "Estrutura", "Indices" and "Triggers", and on "SQL" none of the three does.
    EXPECT_EQ(porPagina, (QStringList{"110", "001", "000", "001", "001"}));
    EXPECT_EQ(j->SBCommit->toolTip(), "Commit");
    EXPECT_EQ(j->SBRolback->toolTip(), "Rolback");
}

TEST_F(VTabelaTest, EditingRowsAndCommitting) {
    TFVTabela* j = abrirTabela("COUNTRY");
    ModeloTabela* m = j->DSTabela;
    const int moeda = j->IBTabela.fieldIndex("CURRENCY");
    const int pais = j->IBTabela.fieldIndex("COUNTRY");
    // Finds a row by country each time instead of keeping its number, since a commit or rollback
    // may change the rows held. Returns -1 when the country is not there, which the rollback check
    // below relies on.
    const auto linha = [&](const QString& nome) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, pais).data().toString() == nome) return r;
        return -1;
    };
    // Setting a value is enough to put the table in the Edit state; nothing has been posted yet.
    ASSERT_TRUE(m->setData(m->index(linha("USA"), moeda), "Dolar"));
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Edit);
    // The commit button posts the row in edit first, so the new value reaches the database and the
    // table is back in Browse.
    j->SBCommit->click();
    EXPECT_EQ(valor("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'USA'"), "Dolar");
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Browse);
    EXPECT_EQ(m->index(linha("USA"), moeda).data().toString(), "Dolar");

    // A new row through the navigator, then rolled back.
    j->DBNavigator1->clicar(NavegadorDados::Inserir);
    const int nova = j->IBTabela.recNo();
    m->setData(m->index(nova, pais), "Atlantida");
    m->setData(m->index(nova, moeda), "Concha");
    // Gravar only posts: the row is in the transaction but not committed, so the rollback next can
    // still take it back.
    j->DBNavigator1->clicar(NavegadorDados::Gravar);
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Browse);
    j->SBRolback->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Atlantida'"), "0");
    EXPECT_EQ(linha("Atlantida"), -1);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();

    // A refused row stays in edit and says why.
    j->DBNavigator1->clicar(NavegadorDados::Inserir);
    // The new row is posted with no values, and its key column does not accept null, so the server
    // refuses it. The state stays Insert, which leaves the row open to be corrected or cancelled.
    j->DBNavigator1->clicar(NavegadorDados::Gravar);
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Insert);
    j->DBNavigator1->clicar(NavegadorDados::Cancelar);
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Browse);
}

TEST_F(VTabelaTest, BlobsShowInTheMemoPanel) {
    TFVTabela* j = abrirTabela("JOB");
    const int coluna = j->IBTabela.fieldIndex("JOB_REQUIREMENT");
    const int codigo = j->IBTabela.fieldIndex("JOB_CODE");
    // Looks for the first row with text in the blob, as some jobs have none. If the loop ran to
    // the end, the check after it stops the test.
    int r = 0;
    while (r < j->DSTabela->rowCount() && j->IBTabela.isNull(r, coluna)) ++r;
    ASSERT_LT(r, j->DSTabela->rowCount());
    j->GridDados->setCurrentIndex(j->DSTabela->index(r, coluna));
    // Calls the click handler directly with the column; the current cell set just before tells it
    // which row.
    j->GridDadosCellClick(coluna);
    EXPECT_FALSE(j->Panel2->isHidden());
    // JOB_CODE is only a part of the key, so this query may return another job's text. It serves
    // to show that there is text at all, while the memo is compared with the row of the window.
    const QString esperado = valor(QString("SELECT FIRST 1 JOB_REQUIREMENT FROM JOB WHERE JOB_CODE "
                                           "= '%1' AND JOB_REQUIREMENT IS NOT NULL")
                                       .arg(j->IBTabela.asString(r, codigo)));
    EXPECT_FALSE(esperado.isEmpty());
    EXPECT_EQ(j->DBMemo1->toPlainText(), j->IBTabela.asString(r, coluna));
    j->BitBtn1->click();
    EXPECT_TRUE(j->Panel2->isHidden());
    // A column that is no blob leaves the panel as it is.
    j->GridDadosCellClick(codigo);
    EXPECT_TRUE(j->Panel2->isHidden());
}

TEST_F(VTabelaTest, ClosingWithARowInEdit) {
    TFVTabela* j = abrirTabela("COUNTRY");
    ModeloTabela* m = j->DSTabela;
    const int moeda = j->IBTabela.fieldIndex("CURRENCY");
    // Row 0 is posted by moving on; row 1 is left in edit.
    m->setData(m->index(0, moeda), "Um");
    m->setData(m->index(1, moeda), "Dois");
    ASSERT_EQ(j->IBTabela.state(), ib::Table::State::Edit);
    // The answer is queued before closing, because the question is asked and answered while
    // close() runs.
    roteiro->responderNao();
    // No keeps the window, its row in edit and its entry in the menu exactly as they were.
    EXPECT_FALSE(j->close());
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Edit);
    EXPECT_EQ(roteiro->textos(),
              QStringList{"Existe uma transação em andamento. Deseja realmente sair?"});
    EXPECT_EQ(janela->MenuJanelas->actions().size(), 1);

    // The names are read now because the rows disappear with the window, and the checks afterwards
    // need them to find the rows in the database.
    const QString primeiro = m->index(0, j->IBTabela.fieldIndex("COUNTRY")).data().toString();
    const QString segundo = m->index(1, j->IBTabela.fieldIndex("COUNTRY")).data().toString();
    roteiro->responderSim();
    EXPECT_TRUE(j->close());
    // A closed window is deleted through a deferred event, which would otherwise wait for the
    // event loop. Delivering it here lets the next checks see the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela->findChildren<TFVTabela*>().isEmpty());
    EXPECT_TRUE(janela->MenuJanelas->actions().isEmpty());
    // Yes commits the row already posted but drops the one still in edit, so "Um" is stored and
    // "Dois" is not.
    EXPECT_EQ(valor("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = '" + primeiro + "'"), "Um");
    EXPECT_NE(valor("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = '" + segundo + "'"), "Dois");
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

// At exit, No to a table window's question stops the whole exit: the main
// window stays, nothing is committed or rolled back, and it asks once.
TEST_F(VTabelaTest, NoFromATableWindowStopsTheExit) {
    // Kept here because the field goes with the main window, and the database is opened again by
    // name at the end.
    const QString banco = janela->EDBanco->text();
    TFVTabela* j = abrirTabela("COUNTRY");
    ModeloTabela* m = j->DSTabela;
    const int moeda = j->IBTabela.fieldIndex("CURRENCY");
    const QString primeiro = m->index(0, j->IBTabela.fieldIndex("COUNTRY")).data().toString();
    // Row 0 is posted by moving on; row 1 is left in edit.
    m->setData(m->index(0, moeda), "Postado");
    m->setData(m->index(1, moeda), "Editado");
    // The answers are used in the order of the questions: Yes to leaving while connected, then No
    // to the table window.
    roteiro->responderSim().responderNao();
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(roteiro->textos(),
              (QStringList{"O banco de dados esta conectado. Deseja sair realmente?",
                           "Existe uma transação em andamento. Deseja realmente sair?"}));
    // Lets anything the refused exit left queued run first, so that a late close or a repeated
    // question would be caught by the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Edit);
    EXPECT_TRUE(j->IBTransacao.inTransaction());
    // Still two boxes after the events have run, so neither question was asked again.
    EXPECT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
    EXPECT_FALSE(QFile::exists(pasta.file("Banco.exp")));

    // The second time Yes to both: the posted row is committed on the way out.
    roteiro->limpar();
    roteiro->responderSim().responderSim();
    EXPECT_TRUE(janela->close());
    // Destroys the main window with its connection before the test opens the same database by
    // itself.
    janela.reset();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    ib::Database db;
    db.databaseName = banco;
    testsupport::setCredentials(db, "SYSDBA", "x");
    db.open();
    ib::Transaction t(&db);
    ib::Query q(&db, &t);
    q.setSql("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = '" + primeiro + "'");
    q.open();
    EXPECT_EQ(q.asString(0), "Postado");
}

// Posted rows of a table window are uncommitted work: F2 asks, and the
// windows close with the connection whatever the answer.
TEST_F(VTabelaTest, F2AsksAboutPostedRowsAndClosesTheWindows) {
    const QString banco = janela->EDBanco->text();
    // Reads through a connection of its own, so it sees only what was committed and works whether
    // or not the window is still connected.
    const auto moedaNoBanco = [&] {
        ib::Database db;
        db.databaseName = banco;
        testsupport::setCredentials(db, "SYSDBA", "x");
        db.open();
        ib::Transaction t(&db);
        ib::Query q(&db, &t);
        q.setSql("SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'USA'");
        q.open();
        return q.asString(0);
    };
    // Delivers pending deletions before counting; a window closed but not yet deleted would
    // otherwise still be found.
    const auto janelasAbertas = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return janela->findChildren<TFVTabela*>().size();
    };
    const QString pergunta =
        "Existem alterações não confirmadas. Deseja confirmá-las (COMMIT) antes de desconectar?";

    // A window that only read asks nothing, and goes with the connection.
    abrirTabela("COUNTRY");
    // F2 toggles the connection: here it disconnects, and at the start of each case below it
    // connects again.
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(janelasAbertas(), 0);
    EXPECT_TRUE(janela->MenuJanelas->actions().isEmpty());

    enum class R { Cancelar, Nao, Sim };
    // Yes must come last, because it changes the row for good. The two cases before it expect to
    // find "Dollar" still in the database.
    const std::pair<R, const char*> casos[] = {
        {R::Cancelar, "Dollar"}, {R::Nao, "Dollar"}, {R::Sim, "Gravado"}};
    for (const auto& [resposta, esperada] : casos) {
        SCOPED_TRACE(static_cast<int>(resposta));
        roteiro->limpar();
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected());
        TFVTabela* j = abrirTabela("COUNTRY");
        ModeloTabela* m = j->DSTabela;
        int usa = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, j->IBTabela.fieldIndex("COUNTRY")).data().toString() == "USA") usa = r;
        ASSERT_GE(usa, 0);
        ASSERT_TRUE(m->setData(m->index(usa, j->IBTabela.fieldIndex("CURRENCY")), "Gravado"));
        // Posting returns the table to Browse, so the state alone no longer shows any unsaved
        // work. AlteracoesPendentes() still does, and it is what the next check reads.
        j->DBNavigator1->clicar(NavegadorDados::Gravar);
        ASSERT_EQ(j->IBTabela.state(), ib::Table::State::Browse);
        EXPECT_TRUE(j->AlteracoesPendentes());
        if (resposta == R::Cancelar) roteiro->cancelar();
        if (resposta == R::Nao) roteiro->responderNao();
        if (resposta == R::Sim) roteiro->responderSim();
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        EXPECT_EQ(roteiro->textos(), QStringList{pergunta});
        EXPECT_EQ(moedaNoBanco(), esperada);
        // Cancel keeps the connection, the window and the posted value. After a rollback nothing
        // is pending, so the second F2 disconnects without asking, the count of boxes stays at 1
        // and this case too can go through the shared checks below.
        if (resposta == R::Cancelar) {
            EXPECT_TRUE(janela->IBBanco.connected());
            EXPECT_EQ(janelasAbertas(), 1);
            EXPECT_EQ(m->index(usa, j->IBTabela.fieldIndex("CURRENCY")).data().toString(),
                      "Gravado");
            j->SBRolback->click();
            EXPECT_FALSE(j->AlteracoesPendentes());
            QTest::keyClick(janela->RSQL, Qt::Key_F2);
            EXPECT_EQ(roteiro->exibidos().size(), 1u);
        }
        EXPECT_FALSE(janela->IBBanco.connected());
        EXPECT_EQ(janelasAbertas(), 0);
        EXPECT_TRUE(janela->MenuJanelas->actions().isEmpty());
        EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    }
    // The last case ended disconnected; this connects again, which is how SetUp left the window.
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
}

TEST_F(VTabelaTest, ADroppedTableFailsToOpenAndSaysWhy) {
    executar("CREATE TABLE FUGAZ (ID INTEGER)");
    janela->IBTransacao.commit();
    montarObjetos();
    QTreeWidgetItem* n = filho(raiz("Tabelas"), "FUGAZ");
    ASSERT_NE(n, nullptr);
    // Ends the transaction that read the tree, so that the DROP does not run while the window
    // still has one open on the catalogue.
    janela->IBTransacao.commit();
    executar("DROP TABLE FUGAZ");
    // The node is still in the tree, since it was not rebuilt after the DROP, so a table that no
    // longer exists can be opened.
    selecionar(n);
    Abrir1Click();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    QList<TFVTabela*> janelas = janela->findChildren<TFVTabela*>();
    // The window does get created, but construida() stays false to tell that its contents were
    // never completed.
    ASSERT_EQ(janelas.size(), 1);
    EXPECT_FALSE(janelas[0]->construida());
}

// "Último" on a large table, cancelled: the rows read so far stay, the table
// can still be read on, and nothing is reported as failed.
TEST_F(VTabelaTest, ACancelledReadToTheLastRowKeepsTheRowsRead) {
    executar("CREATE TABLE GRANDE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))");
    // Fills 200000 rows on the server in one statement. Each NOME is "linha " followed by its own
    // ID, from 0 to 199999, so any row read can be checked against itself.
    executar(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200000) DO BEGIN "
        "INSERT INTO GRANDE VALUES (:I, 'linha ' || :I); I = I + 1; END END");
    TFVTabela* j = abrirTabela("GRANDE");
    ASSERT_EQ(j->DSTabela->rowCount(), 1000);
    QTimer cancelador;
    // With interval 0 the timer fires whenever events are processed, which happens during the long
    // read. It returns until the wait window shows its cancel button, then stops itself before
    // clicking, so the click happens once.
    QObject::connect(&cancelador, &QTimer::timeout, [&cancelador] {
        TFAguarde* aguarde = AguardeAtual();
        if (!aguarde || !aguarde->BTCancelar->isVisible()) return;
        cancelador.stop();
        QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    });
    cancelador.start(0);
    QTest::mouseClick(j->DBNavigator1->botao(NavegadorDados::Ultimo), Qt::LeftButton);
    // The timer stops only on the path that clicks, so this proves that the read was really
    // cancelled and did not end by itself.
    EXPECT_FALSE(cancelador.isActive());
    const int lidas = j->DSTabela->rowCount();
    EXPECT_GE(lidas, 1000);
    EXPECT_LT(lidas, 200000);
    EXPECT_FALSE(j->IBTabela.allFetched());
    // It went to the last row it had read.
    EXPECT_GE(j->IBTabela.recNo(), 999);
    // The last row kept is whole: its text matches its own ID, so the cancel did not leave a
    // half-read row.
    EXPECT_EQ(j->DSTabela->index(lidas - 1, 1).data().toString(),
              "linha " + j->DSTabela->index(lidas - 1, 0).data().toString());
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(AguardeAtual(), nullptr);
    // The cursor is still open: scrolling reads on.
    ASSERT_TRUE(j->DSTabela->canFetchMore({}));
    j->DSTabela->fetchMore({});
    EXPECT_GT(j->DSTabela->rowCount(), lidas);
}

}  // namespace

namespace {

// A row posted, inserted, deleted or read on after the server dropped the
// connection goes through the main window's one lost-connection path: its
// box, the disconnected state, this window closed with its row dropped, and no
// question about a transaction that can no longer be saved.
TEST_F(CatalogoTest, TheTableWindowsClientErrorsGoThroughTheLostConnectionPath) {
    REQUIRE_TEST_SERVER();
    const testsupport::TestServer servidor = testsupport::TestServer::get();
    // Works on a copy of the EMPLOYEE database, so the cut connections and edits touch no other
    // test's data.
    const QString banco = servidor.databaseName(servidor.copyOfEmployee("vtabela-perdida.fdb"));
    const struct {
        const char* caso;
        NavegadorDados::Botao botao;
        bool emEdicao;
        bool pergunta;  // the button asks first
    } casos[] = {
        {"Post of a row in edit", NavegadorDados::Gravar, true, false},
        {"delete", NavegadorDados::Excluir, false, true},
        {"refresh", NavegadorDados::Atualizar, false, false},
    };
    abrir();
    // Each case ends disconnected, so each one fills in the connection fields and connects anew
    // with F2.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText(servidor.password);
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        // A QPointer turns null when its window is deleted, which is how the end of the loop can
        // tell that the window is gone without touching freed memory.
        QPointer<TFVTabela> j = qobject_cast<TFVTabela*>(AbrirObjeto(0, "COUNTRY"));
        ASSERT_TRUE(j);
        if (c.emEdicao) {
            ModeloTabela* m = j->DSTabela;
            ASSERT_TRUE(m->setData(m->index(0, j->IBTabela.fieldIndex("CURRENCY")), "Perdida"));
            ASSERT_EQ(j->IBTabela.state(), ib::Table::State::Edit);
        }
        // Forgets the boxes of the previous case, so the count below covers this one only.
        roteiro->limpar();
        // The connection's number is asked through the window's own connection, since that is the
        // one to be cut.
        testsupport::cutAttachment(banco, servidor.password,
                                   valor("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        if (c.pergunta) roteiro->responderSim();
        j->DBNavigator1->clicar(c.botao);
        // The delete shows its question and then the error, 2 boxes; the other two show only the
        // error. The error is the last in either case.
        ASSERT_EQ(roteiro->exibidos().size(), c.pergunta ? 2u : 1u)
            << roteiro->relatorio().toStdString();
        const auto& caixa = roteiro->exibidos().back();
        EXPECT_EQ(caixa.tipo, TipoCaixa::Erro);
        // The fixed text comes first and a line break follows it, so only the beginning is
        // compared.
        EXPECT_TRUE(caixa.texto.startsWith(TFPrincipal::TextoConexaoPerdida() + "\r"))
            << caixa.texto.toStdString();
        EXPECT_FALSE(janela->IBBanco.connected());
        EXPECT_EQ(janela->painel(0), "DESCONECTADO");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(j) << "the table window went with the connection";
        EXPECT_TRUE(janela->MenuJanelas->actions().isEmpty());
    }
    // Nothing of the row in edit reached the database.
    ib::Database outra;
    outra.databaseName = banco;
    testsupport::setCredentials(outra, "SYSDBA", servidor.password);
    outra.open();
    ib::Transaction t(&outra);
    ib::Query q(&outra, &t);
    q.setSql("SELECT COUNT(*) FROM COUNTRY WHERE CURRENCY = 'Perdida'");
    q.open();
    EXPECT_EQ(q.value(0).toInt(), 0);
}

}  // namespace

namespace {

// Ctrl+End in the table window's grid is "Último": the last row of the table,
// not of the rows read so far.
TEST_F(VTabelaTest, CtrlEndInTheGridGoesToTheLastRowOfTheTable) {
    executar("CREATE TABLE MEDIA (ID INTEGER NOT NULL PRIMARY KEY)");
    // Gives IDs 1 to 2500. Blocks of 1000 rows make the window hold only the first 1000 at
    // opening, so reaching the end takes further reads.
    executar(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2500) DO BEGIN "
        "INSERT INTO MEDIA VALUES (:I); I = I + 1; END END");
    TFVTabela* j = abrirTabela("MEDIA");
    ASSERT_EQ(j->DSTabela->rowCount(), 1000);
    // The key has to arrive at the grid itself, so the grid takes the focus first.
    j->GridDados->setFocus();
    QTest::keyClick(j->GridDados, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(j->IBTabela.allFetched());
    EXPECT_EQ(j->DSTabela->rowCount(), 2500);
    // Positions start at 0, so the last of 2500 rows is 2499. The table's record and the grid's
    // current cell must both be there, not at 999, the last row of the first block.
    EXPECT_EQ(j->IBTabela.recNo(), 2499);
    EXPECT_EQ(j->GridDados->currentIndex().row(), 2499);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

}  // namespace
