// The table script read straight from the catalogue, without the window: on
// EMPLOYEE's tables and on a fixture with named constraints, a descending key
// index, an expression index, an inactive trigger and a CHECK (scripted once);
// run statement by statement on an empty database, it makes the same table again.
// Triggers keep their state and may have "$" in their names; a computed
// column keeps the type it was given.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "catalogue/Objetos.h"
#include "catalogue/ScriptTabela.h"
#include "ib/Error.h"
#include "support/TestDatabases.h"

namespace {

void executar(ib::Database& banco, const QString& sql) {
    ib::Transaction t(&banco);
    ib::Query q(&banco, &t);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
    t.commit();
}

// Each statement on its own, as a copy into another database runs them.
void rodarComandos(ib::Database& banco, const ScriptTabela& s) {
    for (const SecaoScript& secao : s.secoes)
        for (const QStringList& comando : secao.comandos) {
            QString texto = comando.join('\n').trimmed();
            EXPECT_TRUE(texto.endsWith('@')) << texto.toStdString();
            texto.chop(1);
            executar(banco, texto);
        }
}

class ScriptTabelaTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::openCopyOfEmployee(pasta, db); }
    QString valor(const QString& sql) {
        ib::Query v(&db, &tr);
        v.setSql(sql);
        v.open();
        return v.eof() || v.isNull(0) ? QString() : v.asString(0);
    }
    void criarFixture() {
        for (const char* sql : {
                 "CREATE TABLE PAI (ID INTEGER NOT NULL, COD VARCHAR(5) NOT NULL, "
                 "CONSTRAINT PK_PAI PRIMARY KEY (ID), CONSTRAINT UQ_PAI_COD UNIQUE (COD))",
                 "CREATE TABLE FILHO (ID INTEGER NOT NULL, PAI_COD VARCHAR(5), VALOR NUMERIC(9,2), "
                 "CONSTRAINT PK_FILHO PRIMARY KEY (ID) USING DESCENDING INDEX IX_FILHO_ID, "
                 "CONSTRAINT FK_FILHO_PAI FOREIGN KEY (PAI_COD) REFERENCES PAI (COD) "
                 "ON UPDATE CASCADE ON DELETE SET NULL, CHECK (VALOR >= 0))",
                 "CREATE DESCENDING INDEX IX_FILHO_VALOR ON FILHO (VALOR)",
                 "CREATE UNIQUE INDEX IX_FILHO_EXPR ON FILHO COMPUTED BY (UPPER(PAI_COD))",
                 "CREATE TRIGGER FILHO_BI FOR FILHO INACTIVE BEFORE INSERT POSITION 5 "
                 "AS BEGIN NEW.VALOR = 0; END",
                 "CREATE TRIGGER FILHO_AU FOR FILHO AFTER UPDATE OR DELETE AS BEGIN END",
             })
            executar(db, sql);
        // The catalogue object's transaction sees them from its next start.
        if (tr.inTransaction()) tr.commit();
    }
    testsupport::TempFolder pasta;
    ib::Database db;
    ib::Transaction tr{&db};
    TObjetos obj{&db, &tr};
};

TEST_F(ScriptTabelaTest, NamedConstraintsIndexesAndTriggersInTheirSections) {
    criarFixture();
    const ScriptTabela s = LerScriptTabela(obj, " FILHO ");
    EXPECT_TRUE(s.completo);
    EXPECT_EQ(s.tabela, "FILHO");
    const QStringList esperado{
        "CREATE TABLE FILHO (",
        "             ID INTEGER NOT NULL,",
        "             PAI_COD VARCHAR(5),",
        "             VALOR NUMERIC(9,2)",
        " ); @",
        "",
        "/** CHAVE PRIMARIA - INICIO **/",
        "",
        "ALTER TABLE FILHO ADD CONSTRAINT PK_FILHO PRIMARY KEY (ID) USING DESCENDING INDEX "
        "IX_FILHO_ID @",
        "",
        "/** CHAVE PRIMARIA - FINAL **/",
        "",
        "/** CHAVE ESTRANGEIRA - INICIO **/",
        "",
        "ALTER TABLE FILHO ADD CONSTRAINT FK_FILHO_PAI FOREIGN KEY (PAI_COD) REFERENCES PAI (COD) "
        "ON UPDATE CASCADE ON DELETE SET NULL @",
        "",
        "/** CHAVE ESTRANGEIRA - FINAL **/",
        "",
        // Once, not as its two triggers; unnamed, as its name is the server's.
        "/** CHECKS - INICIO **/",
        "",
        "ALTER TABLE FILHO ADD CHECK (VALOR >= 0) @",
        "",
        "/** CHECKS - FINAL **/",
        "",
        "/** INDICES - INICIO **/",
        "",
        "CREATE UNIQUE INDEX IX_FILHO_EXPR ON FILHO COMPUTED BY (UPPER(PAI_COD)) @",
        "CREATE DESCENDING INDEX IX_FILHO_VALOR ON FILHO (VALOR) @",
        "",
        "/** INDICES - FINAL **/",
        "",
        "",
        "/** TRIGGERS - INICIO **/",
        "",
        "/* Trigger : FILHO_AU  STATUS: ATIVA  */",
        "CREATE TRIGGER FILHO_AU FOR FILHO",
        "ACTIVE AFTER UPDATE OR DELETE POSITION 0",
        "AS BEGIN END",
        "@",
        // Inactive, and scripted so: a replay leaves it off.
        "/* Trigger : FILHO_BI  STATUS: INATIVA  */",
        "CREATE TRIGGER FILHO_BI FOR FILHO",
        "INACTIVE BEFORE INSERT POSITION 5",
        "AS BEGIN NEW.VALOR = 0; END",
        "@",
        "",
        "/** TRIGGERS - FINAL **/",
        "",
    };
    EXPECT_EQ(s.linhas(), esperado);

    // What the window's grids and tree are made of.
    ASSERT_EQ(s.colunas.size(), 3u);
    EXPECT_EQ(s.colunas[2].nome, "VALOR");
    EXPECT_EQ(s.colunas[2].tipo, " NUMERIC(9,2)");
    EXPECT_FALSE(s.colunas[2].obrigatorio);
    EXPECT_TRUE(s.indicesListados);
    QStringList indices;
    for (const IndiceTabela& i : s.indices)
        indices << i.nome + ":" + i.campos.join(',') + ":" + i.tipoConstraint + ":" +
                       QString::number(i.unico) + QString::number(i.descendente);
    EXPECT_EQ(indices, (QStringList{"FK_FILHO_PAI:PAI_COD:FOREIGN KEY:00", "IX_FILHO_EXPR:::10",
                                    "IX_FILHO_ID:ID:PRIMARY KEY:11", "IX_FILHO_VALOR:VALOR::01"}));
    ASSERT_EQ(s.triggers.size(), 2u);  // the CHECK's own triggers are left out
    EXPECT_EQ(s.triggers[1].nome, "FILHO_BI");
    EXPECT_FALSE(s.triggers[1].ativa);
    EXPECT_EQ(s.triggers[1].evento, "BEFORE INSERT");
    EXPECT_EQ(s.triggers[1].posicao, "5");

    // Statement by statement on an empty database, after the table it references.
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    rodarComandos(novo, LerScriptTabela(obj, "PAI"));
    rodarComandos(novo, s);
    ib::Transaction t(&novo);
    TObjetos outro(&novo, &t);
    EXPECT_EQ(LerScriptTabela(outro, "FILHO").linhas(), esperado);
}

TEST_F(ScriptTabelaTest, EveryEmployeeTableAndItsCreateTableStatement) {
    ib::Query tabelas(&db, &tr);
    obj.ListaTabelas(tabelas);
    QStringList nomes;
    for (; !tabelas.eof(); tabelas.next()) nomes << tabelas.asString(0).trimmed();
    ASSERT_EQ(nomes.size(), 10);
    for (const QString& t : nomes) {
        const ScriptTabela s = LerScriptTabela(obj, t);
        ASSERT_TRUE(s.completo) << t.toStdString();
        std::vector<SecaoScript::Tipo> tipos;
        for (const SecaoScript& secao : s.secoes) {
            tipos.push_back(secao.tipo);
            EXPECT_TRUE(secao.completa);
            for (const QStringList& c : secao.comandos)
                EXPECT_TRUE(c.last().endsWith('@')) << c.join('\n').toStdString();
        }
        std::vector<SecaoScript::Tipo> esperados{SecaoScript::CriarTabela,
                                                 SecaoScript::ChavePrimaria};
        // DEPARTMENT and PROJECT have a unique key.
        if (valor("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = "
                  "'UNIQUE' AND RDB$RELATION_NAME = '" +
                  t + "'")
                .toInt() > 0)
            esperados.push_back(SecaoScript::ChavesUnicas);
        esperados.push_back(SecaoScript::ChavesEstrangeiras);
        if (valor("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = "
                  "'CHECK' AND RDB$RELATION_NAME = '" +
                  t + "'")
                .toInt() > 0)
            esperados.push_back(SecaoScript::Checks);
        esperados.push_back(SecaoScript::Indices);
        if (!s.triggers.empty()) esperados.push_back(SecaoScript::Triggers);
        EXPECT_EQ(tipos, esperados) << t.toStdString();
        // The same CREATE TABLE as the one the export writes, with its "@",
        // save that a computed column carries its type.
        QStringList criar = obj.ScriptCreateTable(t);
        criar.last() += "@";
        ASSERT_EQ(s.secao(SecaoScript::CriarTabela)->comandos.size(), 1u);
        QStringList daTabela = s.secao(SecaoScript::CriarTabela)->comandos[0];
        static const QRegularExpression tipado(QStringLiteral("^(\\s+\\S+) \\S.*? COMPUTED BY "));
        for (QString& linha : daTabela) linha.replace(tipado, QStringLiteral("\\1 COMPUTED BY "));
        EXPECT_EQ(daTabela, criar) << t.toStdString();
        EXPECT_EQ(
            static_cast<int>(s.colunas.size()),
            valor("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + t + "'")
                .toInt());
        EXPECT_EQ(static_cast<int>(s.indices.size()),
                  valor("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = '" + t + "'")
                      .toInt());
    }

    const ScriptTabela e = LerScriptTabela(obj, "EMPLOYEE");
    EXPECT_EQ(e.secao(SecaoScript::ChavePrimaria)->comandos,
              std::vector<QStringList>{{"ALTER TABLE EMPLOYEE ADD PRIMARY KEY (EMP_NO) @"}});
    EXPECT_EQ(e.secao(SecaoScript::ChavesEstrangeiras)->comandos.size(), 2u);
    EXPECT_EQ(
        e.secao(SecaoScript::Indices)->comandos,
        std::vector<QStringList>{{"CREATE INDEX NAMEX ON EMPLOYEE (LAST_NAME,FIRST_NAME) @"}});
    ASSERT_EQ(e.triggers.size(), 2u);
    EXPECT_EQ(e.triggers[1].nome, "SET_EMP_NO");
    EXPECT_EQ(e.triggers[1].fonte,
              valor("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                    "'SET_EMP_NO'"));
    EXPECT_EQ(e.secao(SecaoScript::Triggers)->comandos[1],
              (QStringList{"/* Trigger : SET_EMP_NO  STATUS: ATIVA  */",
                           "CREATE TRIGGER SET_EMP_NO FOR EMPLOYEE",
                           "ACTIVE BEFORE INSERT POSITION 0", e.triggers[1].fonte, "@"}));
}

// The keys and indexes of a table as the catalogue holds them: name,
// constraint, inactive flag, referenced index's table and segments.
QStringList chavesEIndices(ib::Database& banco, const QString& tabela) {
    ib::Transaction t(&banco);
    ib::Query q(&banco, &t);
    q.setSql(
        "SELECT I.RDB$INDEX_NAME, RC.RDB$CONSTRAINT_NAME, RC.RDB$CONSTRAINT_TYPE, "
        "COALESCE(I.RDB$INDEX_INACTIVE, 0), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
        "(SELECT R.RDB$RELATION_NAME FROM RDB$INDICES R WHERE R.RDB$INDEX_NAME = "
        "I.RDB$FOREIGN_KEY), (SELECT LIST(TRIM(S.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS S "
        "WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
        "FROM RDB$INDICES I LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = "
        "I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = '" +
        tabela + "' ORDER BY 1");
    q.open();
    QStringList l;
    for (; !q.eof(); q.next()) {
        QStringList c;
        for (int i = 0; i < q.fieldCount(); ++i)
            c << (q.isNull(i) ? QString() : q.asString(i).trimmed());
        l << c.join('|');
    }
    t.commit();
    return l;
}

// A database made for the test, without EMPLOYEE: with an empty one beside it,
// two embedded attachments are all the process holds.
class ScriptFeitoTest : public ::testing::Test {
protected:
    void SetUp() override { feito.open(banco); }
    void criar(std::initializer_list<const char*> comandos) {
        for (const char* sql : comandos) executar(banco, sql);
        if (t.inTransaction()) t.commit();
    }
    testsupport::TempDatabase feito;
    ib::Database banco;
    ib::Transaction t{&banco};
    TObjetos deste{&banco, &t};
};

// A foreign key onto the table's own unique key, and an inactive index: the
// unique key comes before the foreign keys, the index goes out of use again.
TEST_F(ScriptFeitoTest, UniqueKeysBeforeForeignKeysAndInactiveIndexes) {
    criar({
        "CREATE TABLE NO_ (ID INTEGER NOT NULL, COD VARCHAR(5) NOT NULL, PAI VARCHAR(5), "
        "SIGLA CHAR(2) NOT NULL, CONSTRAINT PK_NO PRIMARY KEY (ID), "
        "CONSTRAINT UQ_NO_COD UNIQUE (COD), UNIQUE (SIGLA), "
        "CONSTRAINT FK_NO_PAI FOREIGN KEY (PAI) REFERENCES NO_ (COD) ON DELETE CASCADE)",
        "CREATE INDEX IX_NO_PAI ON NO_ (PAI)",
        "CREATE DESCENDING INDEX IX_NO_ID ON NO_ (ID)",
        "ALTER INDEX IX_NO_PAI INACTIVE",
    });
    const ScriptTabela s = LerScriptTabela(deste, "NO_");
    const QStringList todas = s.linhas();
    const qsizetype inicio = todas.indexOf("/** CHAVE PRIMARIA - FINAL **/");
    ASSERT_GT(inicio, 0);
    EXPECT_EQ(todas.mid(inicio), (QStringList{
                                     "/** CHAVE PRIMARIA - FINAL **/",
                                     "",
                                     "/** CHAVE UNICA - INICIO **/",
                                     "",
                                     "ALTER TABLE NO_ ADD UNIQUE (SIGLA) @",
                                     "ALTER TABLE NO_ ADD CONSTRAINT UQ_NO_COD UNIQUE (COD) @",
                                     "",
                                     "/** CHAVE UNICA - FINAL **/",
                                     "",
                                     "/** CHAVE ESTRANGEIRA - INICIO **/",
                                     "",
                                     "ALTER TABLE NO_ ADD CONSTRAINT FK_NO_PAI FOREIGN KEY (PAI) "
                                     "REFERENCES NO_ (COD) ON DELETE CASCADE @",
                                     "",
                                     "/** CHAVE ESTRANGEIRA - FINAL **/",
                                     "",
                                     "/** INDICES - INICIO **/",
                                     "",
                                     "CREATE DESCENDING INDEX IX_NO_ID ON NO_ (ID) @",
                                     "CREATE INDEX IX_NO_PAI ON NO_ (PAI) @",
                                     "ALTER INDEX IX_NO_PAI INACTIVE @",
                                     "",
                                     "/** INDICES - FINAL **/",
                                     "",
                                 }));
    const std::vector<QStringList> indices = s.secao(SecaoScript::Indices)->comandos;
    ASSERT_EQ(indices.size(), 3u);  // the ALTER INDEX is a statement of its own

    // Statement by statement on an empty database: the same keys and indexes,
    // the inactive one inactive, and the same script.
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    rodarComandos(novo, s);
    const QStringList antes = chavesEIndices(banco, "NO_");
    ASSERT_EQ(antes.size(), 6);
    QStringList semNomesGerados = chavesEIndices(novo, "NO_");
    EXPECT_EQ(semNomesGerados.size(), 6);
    // The server names the unnamed unique key anew (INTEG_n, RDB$n).
    const QRegularExpression gerado("RDB\\$[0-9]+|INTEG_[0-9]+");
    QStringList esperados = antes;
    esperados.replaceInStrings(gerado, "*");
    semNomesGerados.replaceInStrings(gerado, "*");
    EXPECT_EQ(semNomesGerados, esperados);
    EXPECT_TRUE(esperados.contains("IX_NO_PAI|||1|0||PAI")) << esperados.join('\n').toStdString();
    ib::Transaction t2(&novo);
    TObjetos outro(&novo, &t2);
    EXPECT_EQ(LerScriptTabela(outro, "NO_").linhas(), todas);
}

// Array columns keep their bounds as Firebird writes them, global temporary
// tables their kind, columns their defaults, character sets, collations and
// identity; all made again from the script.
TEST_F(ScriptFeitoTest, ArrayColumnsAndGlobalTemporaryTables) {
    criar({
        "CREATE TABLE ARR (A VARCHAR(15)[5], B INTEGER[4], C INTEGER[1:4], D INTEGER[3,2], "
        "E INTEGER[0:3, -1:2], F CHAR(2)[2:6] NOT NULL, G NUMERIC(9,2)[3], H INTEGER)",
        "CREATE GLOBAL TEMPORARY TABLE GTP (ID INTEGER NOT NULL, X VARCHAR(3)) "
        "ON COMMIT PRESERVE ROWS",
        "CREATE GLOBAL TEMPORARY TABLE GTD (ID INTEGER)",
        "CREATE DOMAIN D_PADRAO AS INTEGER DEFAULT 3",
        "CREATE TABLE PADROES (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, "
        "A VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'x' NOT NULL COLLATE UNICODE_CI, "
        "B CHAR(2) CHARACTER SET WIN1252, C D_PADRAO, D D_PADRAO DEFAULT 4, "
        "E TIMESTAMP DEFAULT CURRENT_TIMESTAMP, F BLOB SUB_TYPE TEXT CHARACTER SET UTF8)",
    });
    const struct {
        const char* tabela;
        QStringList criar;
    } casos[] = {
        {"ARR",
         {"CREATE TABLE ARR (", "             A VARCHAR(15)[5],", "             B INTEGER[4],",
          "             C INTEGER[4],", "             D INTEGER[3, 2],",
          "             E INTEGER[0:3, -1:2],", "             F CHAR(2)[2:6] NOT NULL,",
          "             G NUMERIC(9,2)[3],", "             H INTEGER", " ); @"}},
        {"GTP",
         {"CREATE GLOBAL TEMPORARY TABLE GTP (", "             ID INTEGER NOT NULL,",
          "             X VARCHAR(3)", " ) ON COMMIT PRESERVE ROWS; @"}},
        {"GTD",
         {"CREATE GLOBAL TEMPORARY TABLE GTD (", "             ID INTEGER",
          " ) ON COMMIT DELETE ROWS; @"}},
        // Defaults (the column's, else its domain's), character sets that are
        // not the database's, collations that are not the default, identity.
        {"PADROES",
         {"CREATE TABLE PADROES (",
          "             ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,",
          "             A VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'x' NOT NULL COLLATE UNICODE_CI,",
          "             B CHAR(2) CHARACTER SET WIN1252,", "             C INTEGER DEFAULT 3,",
          "             D INTEGER DEFAULT 4,",
          "             E TIMESTAMP DEFAULT CURRENT_TIMESTAMP,",
          "             F BLOB SUB_TYPE TEXT CHARACTER SET UTF8", " ); @"}},
    };
    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    ib::Transaction t2(&novo);
    TObjetos outro(&novo, &t2);
    const QString tipo = "SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '";
    for (const auto& c : casos) {
        const ScriptTabela s = LerScriptTabela(deste, c.tabela);
        EXPECT_EQ(s.secao(SecaoScript::CriarTabela)->comandos, std::vector<QStringList>{c.criar})
            << c.tabela;
        rodarComandos(novo, s);
        if (t2.inTransaction()) t2.commit();
        EXPECT_EQ(LerScriptTabela(outro, c.tabela).linhas(), s.linhas()) << c.tabela;
        ib::Query q(&novo, &t2);
        q.setSql(tipo + c.tabela + "'");
        q.open();
        ib::Query r(&banco, &t);
        r.setSql(tipo + c.tabela + "'");
        r.open();
        EXPECT_EQ(q.asString(0), r.asString(0)) << c.tabela;
    }
    // The export's CREATE TABLE stays an ordinary table: rows copied into it
    // must outlive the commit.
    EXPECT_EQ(deste.ScriptCreateTable("GTD").first(), "CREATE TABLE GTD (");
    // What the structure grid shows.
    EXPECT_EQ(deste.TipoCampo("E", "ARR"), " INTEGER[0:3, -1:2]");
    EXPECT_EQ(ImagemDoTipo(deste.TipoCampo("A", "ARR")), 24);
}

TEST_F(ScriptTabelaTest, EmployeeArrayColumns) {
    EXPECT_EQ(obj.TipoCampo("LANGUAGE_REQ", "JOB"), " VARCHAR(15)[5]");
    EXPECT_EQ(obj.TipoCampo("QUART_HEAD_CNT", "PROJ_DEPT_BUDGET"), " INTEGER[4]");
    EXPECT_EQ(LerScriptTabela(obj, "JOB").linhas()[8], "             LANGUAGE_REQ VARCHAR(15)[5]");
}

// A failure on the way reaches the caller; the script keeps what was read and
// lays it out as far as it got.
TEST_F(ScriptTabelaTest, AFailureKeepsWhatWasRead) {
    ScriptTabela s;
    ib::Query consulta(&db, &tr);
    EXPECT_THROW(LerScriptTabela(obj, consulta, "NAO_EXISTE", s), ib::Error);
    EXPECT_FALSE(s.completo);
    ASSERT_EQ(s.secoes.size(), 1u);
    EXPECT_FALSE(s.secoes[0].completa);
    EXPECT_EQ(s.linhas(), QStringList{"CREATE TABLE NAO_EXISTE ("});

    // Cut short inside the foreign keys: everything up to the statements read.
    criarFixture();
    const ScriptTabela inteiro = LerScriptTabela(obj, "FILHO");
    ScriptTabela parte = inteiro;
    parte.completo = false;
    parte.secoes.resize(3);
    parte.secoes[2].completa = false;
    const QStringList todas = inteiro.linhas();
    const qsizetype fim = todas.indexOf("/** CHAVE ESTRANGEIRA - FINAL **/") - 1;
    EXPECT_EQ(parte.linhas(), todas.mid(0, fim));
    // Cut short inside the columns: the columns read so far, commas and all.
    parte.secoes.resize(1);
    parte.secoes[0].completa = false;
    parte.colunas.resize(2);
    EXPECT_EQ(parte.linhas(),
              (QStringList{"CREATE TABLE FILHO (", "             ID INTEGER NOT NULL,",
                           "             PAI_COD VARCHAR(5),"}));
}

// What a replay of the table script lost: an inactive trigger came back on, a
// trigger with "$" in its name was left out, a computed column given a type
// came back with its expression's.
TEST_F(ScriptTabelaTest, TriggerStatesDollarNamesAndTypedComputedColumns) {
    for (const char* sql : {
             "CREATE TABLE \"Preço\" (ID INTEGER, V NUMERIC(9,2), "
             "DOBRO NUMERIC(15,3) COMPUTED BY (V * 2), "
             "ROTULO VARCHAR(40) CHARACTER SET UTF8 COMPUTED BY ('n' || ID), "
             "LIVRE COMPUTED BY (V + 1))",
             "CREATE TRIGGER \"PRECO$BI\" FOR \"Preço\" INACTIVE BEFORE INSERT POSITION 2 AS "
             "BEGIN NEW.V = 1; END",
             "CREATE TRIGGER PRECO_AI FOR \"Preço\" ACTIVE AFTER INSERT AS BEGIN END",
         })
        executar(db, sql);
    if (tr.inTransaction()) tr.commit();
    const ScriptTabela s = LerScriptTabela(obj, "Preço");
    const QStringList l = s.linhas();
    EXPECT_TRUE(l.contains("             DOBRO NUMERIC(15,3) COMPUTED BY (V * 2),"))
        << l.join('\n').toStdString();
    ASSERT_EQ(s.triggers.size(), 2u);
    EXPECT_EQ(s.triggers[0].nome, "PRECO$BI");
    EXPECT_FALSE(s.triggers[0].ativa);
    EXPECT_TRUE(l.contains("INACTIVE BEFORE INSERT POSITION 2")) << l.join('\n').toStdString();

    testsupport::TempDatabase vazio;
    ib::Database novo;
    vazio.open(novo);
    rodarComandos(novo, s);
    const auto catalogo = [](ib::Database& banco) {
        ib::Transaction t(&banco);
        ib::Query q(&banco, &t);
        q.setSql(
            "SELECT TRIM(RF.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_TYPE || ':' || "
            "F.RDB$FIELD_SCALE || ':' || COALESCE(F.RDB$FIELD_PRECISION, 0) || ':' || "
            "COALESCE(F.RDB$CHARACTER_LENGTH, 0) || ':' || COALESCE(F.RDB$CHARACTER_SET_ID, -1) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
            "RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'Preço' UNION ALL "
            "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || RDB$TRIGGER_INACTIVE || ':' || "
            "RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'Preço'");
        q.open();
        QStringList l;
        for (; !q.eof(); q.next()) l << q.asString(0);
        l.sort();
        t.commit();
        return l;
    };
    EXPECT_EQ(catalogo(db), catalogo(novo));
    EXPECT_EQ(catalogo(novo).filter("PRECO$BI:1:2").size(), 1)
        << catalogo(novo).join(' ').toStdString();
}

}  // namespace
