// Texts with "@" inside literals, quoted names and comments run whole; the
// program's own statements go whole; a refused commit is rolled back and
// named, and the session goes on.
#include <QTableView>

#include "JanelaExecucao.h"
#include "catalogue/Objetos.h"
#include "catalogue/ScriptBanco.h"
#include "workspace/Servico.h"
#include "workspace/ServicoSQL.h"

namespace {

class Arroba : public JanelaExecucao {
protected:
    // Rows of a query on a connection of its own: only what was committed.
    QStringList fora(const QString& sql) {
        ib::Database outro;
        outro.databaseName = banco;
        testsupport::setCredentials(outro, "SYSDBA", "masterkey");
        outro.open();
        ib::Transaction t(&outro);
        ib::Query q(&outro, &t);
        q.setSql(sql);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << (q.isNull(i) ? QStringLiteral("<null>") : q.asString(i).trimmed());
            r << c.join('|');
        }
        return r;
    }
    bool contem(const QString& parte) const {
        for (const QString& l : mensagens())
            if (l.contains(parte)) return true;
        return false;
    }
    std::string lista() const { return mensagens().join('\n').toStdString(); }
    void commit() {
        janela->AtualizarEstados();
        janela->SBCommit->click();
    }
};

}  // namespace

// "@" inside literals, quoted names and comments is text, in a single statement
// and in a script: every statement runs whole, with its "@"s.
TEST_F(Arroba, LiteralsNamesAndCommentsKeepTheirAtSigns) {
    conectar();
    executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('ana@exemplo.com', 'x@y')");
    EXPECT_TRUE(contem("Status: Executado")) << lista();
    executar(
        "CREATE TABLE \"T@X\" (A VARCHAR(30))@\n"
        "COMMIT@\n"
        "INSERT INTO \"T@X\" VALUES ('p@q')@ -- um comentário com @ DROP TABLE COUNTRY@\n"
        "INSERT INTO \"T@X\" VALUES ('it''s @')@ /* @ DROP TABLE COUNTRY @ */\n"
        "CREATE VIEW V_AT AS SELECT 'a@b' AS E FROM RDB$DATABASE /* x@y */@\n"
        "CREATE PROCEDURE P_AT RETURNS (E VARCHAR(10)) AS\n"
        "BEGIN\n"
        "  E = 'c@d'; -- e@f\n"
        "  SUSPEND;\n"
        "END@\n"
        "CREATE TRIGGER T_AT FOR \"T@X\" BEFORE INSERT AS\n"
        "BEGIN\n"
        "  IF (NEW.A = 'z@z') THEN NEW.A = 'w@w'; /* @ */\n"
        "END@\n"
        "COMMIT@\n"
        "INSERT INTO \"T@X\" VALUES ('z@z')@\n"
        "COMMIT@");
    EXPECT_FALSE(contem("Erro")) << lista();
    EXPECT_TRUE(contem("SQL status: Executado")) << lista();
    commit();
    EXPECT_EQ(fora("SELECT COUNTRY, CURRENCY FROM COUNTRY WHERE COUNTRY LIKE '%@%'"),
              QStringList{"ana@exemplo.com|x@y"});
    EXPECT_EQ(fora("SELECT A FROM \"T@X\" ORDER BY A"), (QStringList{"it's @", "p@q", "w@w"}));
    EXPECT_EQ(fora("SELECT E FROM V_AT"), QStringList{"a@b"});
    EXPECT_EQ(fora("SELECT E FROM P_AT"), QStringList{"c@d"});
    EXPECT_EQ(fora("SELECT COUNT(*) FROM COUNTRY"), QStringList{"17"});
}

// A commit the server refuses (an error it keeps for the commit) is rolled
// back: the list names the commit, the statement that caused it and what was
// undone; the script goes on in a new transaction, and F6 works afterwards.
TEST_F(Arroba, ARefusedCommitIsRolledBackNamedAndTheSessionGoesOn) {
    conectar();
    executar(
        "CREATE TABLE TA (A INTEGER)@\n"
        "COMMIT WORK@\n"
        "INSERT INTO TA VALUES (1)@\n"
        "CREATE TRIGGER TRG_X FOR TA BEFORE INSERT AS\n"
        "BEGIN\n"
        "  EXCEPTION EX_NOPE;\n"
        "END@\n"
        "COMMIT WORK@\n"
        "CREATE TABLE TB (A INTEGER)@\n"
        "COMMIT WORK@\n"
        "INSERT INTO TB VALUES (2)@\n"
        "COMMIT WORK@");
    const QStringList l = mensagens();
    EXPECT_TRUE(contem("             Erro: ")) << lista();
    EXPECT_TRUE(contem("EX_NOPE")) << lista();
    EXPECT_TRUE(l.contains(QString(19, ' ') + "COMMIT WORK")) << lista();
    EXPECT_TRUE(l.contains("   Causa provável: CREATE TRIGGER TRG_X FOR TA BEFORE INSERT AS"))
        << lista();
    EXPECT_TRUE(l.contains("        Transação: desfeita (ROLLBACK), porque o COMMIT foi recusado"))
        << lista();
    EXPECT_TRUE(l.contains("         Desfeito: INSERT INTO TA VALUES (1)")) << lista();
    EXPECT_TRUE(l.contains("         Desfeito: CREATE TRIGGER TRG_X FOR TA BEFORE INSERT AS"))
        << lista();
    EXPECT_FALSE(contem("SQL status: Executado")) << lista();
    // What came after the refusal ran and was committed; what came before it was
    // undone. (The server keeps the refused trigger in this attachment's cache of
    // TA until it reconnects, so the rest does not write to TA.)
    EXPECT_EQ(fora("SELECT A FROM TB"), QStringList{"2"}) << lista();
    EXPECT_TRUE(fora("SELECT A FROM TA").isEmpty());
    EXPECT_TRUE(fora("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRG_X'").isEmpty());
    executar("INSERT INTO TB VALUES (3)");
    commit();
    EXPECT_EQ(janela->painel(1), QString("TRANSAÇÃO CONFIRMADA (COMMIT)"));
    EXPECT_EQ(fora("SELECT A FROM TB ORDER BY A"), (QStringList{"2", "3"}));
}

// F6, and COMMIT typed alone, on a transaction the server will not commit:
// rolled back and said so, never stuck.
TEST_F(Arroba, F6AndATypedCommitRefusedRollBack) {
    conectar();
    for (const bool digitado : {false, true}) {
        // A table of its own each time: the server keeps the refused column in
        // this connection's idea of the table until it reconnects.
        const QString tabela = digitado ? "JOB" : "DEPARTMENT";
        executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Nowhere', 'N')");
        executar("ALTER TABLE " + tabela + " ADD X_NN INTEGER NOT NULL");
        EXPECT_TRUE(contem("Status: Executado")) << lista();
        if (digitado)
            executar("COMMIT");
        else
            commit();
        EXPECT_TRUE(contem("NULLs present")) << lista();
        EXPECT_TRUE(contem("Transação: desfeita (ROLLBACK)")) << lista();
        EXPECT_TRUE(mensagens().contains("   Causa provável: ALTER TABLE " + tabela +
                                         " ADD X_NN INTEGER NOT NULL"))
            << lista();
        EXPECT_TRUE(contem("          Atenção: o servidor mantém a definição recusada")) << lista();
        EXPECT_TRUE(mensagens().contains(
            "         Desfeito: INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Nowhere', 'N')"))
            << lista();
        EXPECT_EQ(mensagens().last(), "SQL status: Não executado");
        EXPECT_FALSE(janela->IBTransacao.inTransaction() && janela->TransacaoAlterada);
        EXPECT_EQ(fora("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Nowhere'"), QStringList{"0"});
        EXPECT_TRUE(
            fora("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'X_NN'").isEmpty());
    }
    // The session goes on: a statement and its commit.
    executar("UPDATE CUSTOMER SET CITY = 'Roma' WHERE CUST_NO = 1001");
    commit();
    EXPECT_EQ(janela->painel(1), QString("TRANSAÇÃO CONFIRMADA (COMMIT)"));
    EXPECT_EQ(fora("SELECT CITY FROM CUSTOMER WHERE CUST_NO = 1001"), QStringList{"Roma"});
}

// The program's own statements: each whole, all or none, the user's earlier
// work in the transaction left as it was.
TEST_F(Arroba, TheProgramsStatementsRunWholeAllOrNone) {
    conectar();
    executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Pending', 'P')");
    ServicoSQL& motor = Servico<ServicoSQL>::obter();
    EXPECT_FALSE(
        motor.ExecutarComandos({"CREATE TABLE \"L@1\" (A VARCHAR(10))",
                                "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('a@b', 'x')",
                                "INSERT INTO NOPE VALUES (1)", "COMMIT"},
                               true));
    const QStringList l = mensagens();
    EXPECT_EQ(l.value(0), "Dynamic SQL Error") << lista();
    EXPECT_TRUE(l.contains(QString(19, ' ') + "INSERT INTO NOPE VALUES (1)")) << lista();
    EXPECT_TRUE(l.contains("         Desfeito: CREATE TABLE \"L@1\" (A VARCHAR(10))")) << lista();
    EXPECT_TRUE(l.contains(
        "         Desfeito: INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('a@b', 'x')"))
        << lista();
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'a@b'"), "0");
    EXPECT_TRUE(l.contains("     Não executado: COMMIT")) << lista();
    EXPECT_EQ(l.last(), "SQL status: Não executado");
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Pending'"), "1");
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'L@1'"), "0");

    // All of them run: committed, the user's pending row with them (as the builders' commit does).
    EXPECT_TRUE(motor.ExecutarComandos({"CREATE TABLE \"L@1\" (A VARCHAR(10))", "COMMIT",
                                        "INSERT INTO \"L@1\" VALUES ('a@b;')", "COMMIT"},
                                       true));
    EXPECT_EQ(mensagens().last(), "       SQL status: Executado ") << lista();
    EXPECT_EQ(fora("SELECT A FROM \"L@1\""), QStringList{"a@b;"});
    EXPECT_EQ(fora("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Pending'"), QStringList{"1"});

    // A commit refused at the end: undone back to the list's savepoint.
    executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Pending2', 'P')");
    EXPECT_FALSE(
        motor.ExecutarComandos({"ALTER TABLE SALES ADD Y_NN INTEGER NOT NULL", "COMMIT"}, false));
    EXPECT_TRUE(contem("NULLs present")) << lista();
    EXPECT_TRUE(
        mensagens().contains("         Desfeito: ALTER TABLE SALES ADD Y_NN INTEGER NOT NULL"))
        << lista();
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Pending2'"), "1");
    commit();
    EXPECT_EQ(janela->painel(1), QString("TRANSAÇÃO CONFIRMADA (COMMIT)"));
    EXPECT_EQ(fora("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Pending2'"), QStringList{"1"});
    EXPECT_TRUE(fora("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'Y_NN'").isEmpty());
}

// The search runs as a query whatever the word: its words never make it a statement.
TEST_F(Arroba, TheSearchIsAQueryWhateverTheWord) {
    conectar();
    for (const char* palavra : {"UPDATE", "set", "insert into", "DROP"}) {
        EXPECT_TRUE(Servico<ServicoSQL>::obter().ExecutarConsulta(
            TObjetos::TextoProcurarEmTriggers(palavra)))
            << palavra;
        EXPECT_TRUE(contem("  Plano utilizado: ")) << lista();
        EXPECT_FALSE(contem("Reg. afetados")) << lista();
        EXPECT_EQ(modelo().columnCount(), 2) << palavra;
    }
}

// The "@" form of the whole-database script of a database whose bodies hold
// "@" in literals and comments runs in the engine to its end.
TEST_F(Arroba, TheDatabaseScriptOfBodiesWithAtSignsRunsWhole) {
    testsupport::TempDatabase origem;
    {
        ib::Database db;
        origem.open(db);
        for (const char* sql :
             {"CREATE TABLE CLI (ID INTEGER NOT NULL PRIMARY KEY, EMAIL VARCHAR(40) DEFAULT "
              "'ninguem@exemplo.com')",
              "CREATE VIEW V_MAIL AS SELECT 'a@b' AS E FROM RDB$DATABASE /* x@y */",
              "CREATE PROCEDURE P_MAIL RETURNS (E VARCHAR(20)) AS\nBEGIN\n  E = 'c@d'; -- "
              "e@f\n  SUSPEND;\nEND",
              "CREATE TRIGGER T_MAIL FOR CLI BEFORE INSERT AS\nBEGIN\n  IF (NEW.EMAIL = '@') "
              "THEN NEW.EMAIL = 'g@h'; /* @ */\nEND",
              "CREATE PROCEDURE SP_EXPORTAR_NFE RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; "
              "END"}) {
            ib::Transaction t(&db);
            ib::Query q(&db, &t);
            q.setParamCheck(false);
            q.setSql(sql);
            q.execSql();
            t.commit();
        }
        ib::Transaction t(&db);
        const QString script = ScriptBanco(db, t, FormaScript::Arroba);
        t.commit();
        ASSERT_TRUE(script.contains("'c@d'")) << script.toStdString();
        testsupport::TempDatabase vazio;
        banco = vazio.path();
        conectar();
        // As the user runs it: in the editor, F9.
        executar(script);
        EXPECT_FALSE(contem("Erro")) << lista();
        EXPECT_TRUE(contem("SQL status: Executado")) << lista();
        commit();
        executar("INSERT INTO CLI (ID, EMAIL) VALUES (1, '@')");
        commit();
        EXPECT_EQ(fora("SELECT EMAIL FROM CLI"), QStringList{"g@h"});
        EXPECT_EQ(fora("SELECT E FROM V_MAIL"), QStringList{"a@b"});
        EXPECT_EQ(fora("SELECT E FROM P_MAIL"), QStringList{"c@d"});
        EXPECT_EQ(fora("SELECT N FROM SP_EXPORTAR_NFE"), QStringList{"1"});
        roteiro->responderSim();
        janela->close();
        janela.reset();
    }
}
