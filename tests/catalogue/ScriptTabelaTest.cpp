// The table script read straight from the catalogue, without the window: on
// EMPLOYEE's tables and on a fixture with named constraints, a descending key
// index, an expression index, an inactive trigger and a CHECK; run statement
// by statement on an empty database, it makes the same table again.
#include <gtest/gtest.h>

#include "catalogue/Objetos.h"
#include "catalogue/ScriptTabela.h"
#include "ib/Error.h"
#include "support/TestDatabases.h"

namespace {

class ScriptTabelaTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::openCopyOfEmployee(pasta, db); }
    static void executar(ib::Database& banco, const QString& sql) {
        ib::Transaction t(&banco);
        ib::Query q(&banco, &t);
        q.setParamCheck(false);
        q.setSql(sql);
        q.execSql();
        t.commit();
    }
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
    // Each statement on its own, as a copy into another database runs them.
    static void rodarComandos(ib::Database& banco, const ScriptTabela& s) {
        for (const SecaoScript& secao : s.secoes)
            for (const QStringList& comando : secao.comandos) {
                QString texto = comando.join('\n').trimmed();
                EXPECT_TRUE(texto.endsWith('@')) << texto.toStdString();
                texto.chop(1);
                executar(banco, texto);
            }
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
        // Inactive, and still scripted ACTIVE: only the comment tells.
        "/* Trigger : FILHO_BI  STATUS: INATIVA  */",
        "CREATE TRIGGER FILHO_BI FOR FILHO",
        "ACTIVE BEFORE INSERT POSITION 5",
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
    QStringList copia = esperado;
    copia.replaceInStrings("STATUS: INATIVA", "STATUS: ATIVA");
    EXPECT_EQ(LerScriptTabela(outro, "FILHO").linhas(), copia);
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
        std::vector<SecaoScript::Tipo> esperados{
            SecaoScript::CriarTabela, SecaoScript::ChavePrimaria, SecaoScript::ChavesEstrangeiras,
            SecaoScript::Indices};
        if (!s.triggers.empty()) esperados.push_back(SecaoScript::Triggers);
        EXPECT_EQ(tipos, esperados) << t.toStdString();
        // The same CREATE TABLE as the one the export writes, with its "@".
        QStringList criar = obj.ScriptCreateTable(t);
        criar.last() += "@";
        ASSERT_EQ(s.secao(SecaoScript::CriarTabela)->comandos.size(), 1u);
        EXPECT_EQ(s.secao(SecaoScript::CriarTabela)->comandos[0], criar) << t.toStdString();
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

}  // namespace
