// Names and bodies with "@", quotes, ";" and comments through every object
// command and every builder, on the real engine: each statement reaches the
// server whole, so no name or body can add one. The other tables and their
// rows are read afterwards on a connection of their own.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "builders/AlteraCampo.h"
#include "builders/ConstrutoresFixture.h"
#include "builders/CriaTabela.h"
#include "builders/CriarGenerator.h"
#include "builders/CriarIndece.h"
#include "builders/CriarProcedure.h"
#include "builders/CriarTrigger.h"
#include "builders/CriarView.h"
#include "builders/NewCampos.h"
#include "catalogue/ArvoreObjetos.h"
#include "catalogue/ComandosObjetos.h"
#include "ib/Identifier.h"

namespace {

// Each of these seven names holds a DROP between two "@", so text cut at that sign would give a
// statement of its own. Some add a semicolon, a quote or a comment mark before it.
const QString kTabela = "X@DROP TABLE VICTIM@";
const QString kHostil = "H;@ DROP TABLE VICTIM2@ --";
const QString kColuna = "C@DROP TABLE VICTIM2@";
const QString kView = "Q'@DROP TABLE VICTIM@";
// A double quote inside a quoted SQL identifier has to be written twice, so this name also tests
// the quoting itself.
const QString kProcedure = "P\"@DROP TABLE VICTIM@";
const QString kGenerator = "G/*@DROP TABLE VICTIM@*/";
const QString kTrigger = "TR--@DROP TABLE VICTIM@";

// Holds the helpers for the one long test below: vitimas() tells whether the other tables changed,
// existe() asks the catalogue about a name, and no() and selecionar() find tree nodes by name and
// kind.
class NomesHostis : public ConstrutoresTest {
protected:
    // The rows of every table but the hostile ones, on a connection of its own.
    QStringList vitimas() {
        // A second attachment sees committed work only, so pending work has to be committed before
        // the call. Each call starts a new transaction and reads the state of that moment. The
        // query goes out of scope before its transaction, and that before the database.
        ib::Database outro;
        outro.databaseName = banco;
        testsupport::setCredentials(outro, "SYSDBA", "masterkey");
        outro.open();
        ib::Transaction t(&outro);
        ib::Query q(&outro, &t);
        QStringList r;
        for (const char* sql :
             {"SELECT 'V1', A FROM VICTIM ORDER BY A", "SELECT 'V2', B FROM VICTIM2 ORDER BY B",
              "SELECT 'CO', COUNT(*) FROM COUNTRY", "SELECT 'EM', COUNT(*) FROM EMPLOYEE"}) {
            q.setSql(sql);
            q.open();
            // Rows become text such as "V1=1", "V1=2" and "V2=3", so two readings can be compared
            // as plain lists.
            for (q.first(); !q.eof(); q.next()) r << q.asString(0) + "=" + q.asString(1);
            q.close();
        }
        return r;
    }
    // Quotes in the name are doubled for the SQL literal: Q'@DROP becomes Q''@DROP. The arg() with
    // three values fills the places in one pass, so a "%" in a name can't be taken for a place.
    bool existe(const QString& tabelaDoSistema, const QString& coluna, const QString& nome) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                         .arg(tabelaDoSistema, coluna, QString(nome).replace("'", "''"))) != "0";
    }
    // Walks the tree depth first with its own stack and returns null when nothing matches. The
    // picture number is part of the match because it tells the kinds apart, and active triggers
    // from inactive ones.
    QTreeWidgetItem* no(const QString& nome, int imagem) {
        QList<QTreeWidgetItem*> pilha;
        for (int i = 0; i < janela->TVObjetos->topLevelItemCount(); ++i)
            pilha << janela->TVObjetos->topLevelItem(i);
        while (!pilha.isEmpty()) {
            QTreeWidgetItem* n = pilha.takeLast();
            if (ImagemDoNo(n) == imagem && NomeDoNo(n) == nome) return n;
            for (int i = 0; i < n->childCount(); ++i) pilha << n->child(i);
        }
        return nullptr;
    }
    // F6: the object commands and three builders leave their work to the user's commit.
    void commit() {
        // click() does nothing on a disabled button, so the states are brought up to date first.
        janela->AtualizarEstados();
        janela->SBCommit->click();
    }
    void selecionar(const QString& nome, int imagem) {
        QTreeWidgetItem* n = no(nome, imagem);
        ASSERT_NE(n, nullptr) << nome.toStdString();
        janela->TVObjetos->setCurrentItem(n);
    }
};

}  // namespace

TEST_F(NomesHostis, NoNameOrBodyAddsAStatement) {
    const QString t = ib::quoteIdentifier(kTabela), h = ib::quoteIdentifier(kHostil),
                  c = ib::quoteIdentifier(kColuna);
    preparar({"CREATE TABLE VICTIM (A INTEGER)", "INSERT INTO VICTIM VALUES (1)",
              "INSERT INTO VICTIM VALUES (2)", "CREATE TABLE VICTIM2 (B INTEGER)",
              "INSERT INTO VICTIM2 VALUES (3)", "CREATE TABLE " + t + " (A INTEGER)",
              "CREATE TABLE " + h + " (ID INTEGER, " + c + " INTEGER)",
              "INSERT INTO " + h + " VALUES (1, 42)",
              "CREATE VIEW " + ib::quoteIdentifier(kView) + " AS SELECT A FROM VICTIM",
              "CREATE PROCEDURE " + ib::quoteIdentifier(kProcedure) + " AS BEGIN END",
              "CREATE GENERATOR " + ib::quoteIdentifier(kGenerator),
              "CREATE TRIGGER " + ib::quoteIdentifier(kTrigger) + " FOR " + h +
                  " BEFORE INSERT AS BEGIN END"});
    const QStringList antes = vitimas();
    // Two rows of VICTIM, one of VICTIM2 and the two counts make five.
    ASSERT_EQ(antes.size(), 5);

    // The object commands.
    selecionar(kTrigger, 7);
    AlternarTrigger(no(kTrigger, 7)->text(0));
    commit();
    EXPECT_EQ(valor("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '" +
                    kTrigger + "'"),
              "1");
    // The trigger is looked up with picture 11 because it was just made inactive; it had 7 before.
    // Views share RDB$RELATIONS with tables. kHostil isn't listed, since the builders below still
    // need it.
    const struct {
        QString nome;
        int imagem;
        const char* tabela;
        const char* coluna;
    } objetos[] = {{kTrigger, 11, "RDB$TRIGGERS", "RDB$TRIGGER_NAME"},
                   {kTabela, 0, "RDB$RELATIONS", "RDB$RELATION_NAME"},
                   {kView, 1, "RDB$RELATIONS", "RDB$RELATION_NAME"},
                   {kProcedure, 2, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"},
                   {kGenerator, 3, "RDB$GENERATORS", "RDB$GENERATOR_NAME"}};
    for (const auto& o : objetos) {
        selecionar(o.nome, o.imagem);
        roteiro->responderSim();
        ExcluirObjeto(no(o.nome, o.imagem)->text(0));
        commit();
        EXPECT_FALSE(existe(o.tabela, o.coluna, o.nome)) << o.nome.toStdString();
        EXPECT_EQ(vitimas(), antes) << o.nome.toStdString();
    }

    // The builders on the hostile table and column.
    {
        TFNewCampos d(kHostil, janela.get());
        d.EDCampo->setText("NOVO");
        d.CBTipoCampo->setEditText("INTEGER");
        d.SBConfirmaClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The number after the bar is the catalogue's type code, 8 for INTEGER and 37 for VARCHAR. No
    // commit() is needed before this, as the field builder commits by itself.
    EXPECT_EQ(colunas(kHostil).last(), "NOVO|8");
    {
        roteiro->cancelar();
        TFAlteraCampo d(janela.get());
        d.Campo = kColuna;
        d.Tabela = kHostil;
        d.FormShow();
        // INTEGER to VARCHAR(10): the server refuses it, the six steps run.
        d.CBTipoCampo->setEditText("VARCHAR(10)");
        d.SBCriarClick();
        EXPECT_EQ(enviados.filter("UPDATE").size(), 2) << enviados.join('\n').toStdString();
    }
    EXPECT_EQ(valor("SELECT " + c + " FROM " + h), "42");
    // The column was second and is now last, behind NOVO, with the new type: it was made again,
    // not altered in place.
    EXPECT_EQ(colunas(kHostil), QStringList({"ID|8", "NOVO|8", kColuna + "|37"}));
    {
        TFCriarIndece d(kHostil, janela.get());
        // The dialog isn't shown, so the handler that fills the field list is called by hand;
        // without it findText() would give -1.
        d.FormActivate();
        d.CBCampo->setCurrentIndex(d.CBCampo->findText(kColuna));
        d.SBIncluirClick();
        d.SBCriarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(valor("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                    "'IDX_NOVO'"),
              kColuna);
    {
        TFCriarTrigger d(janela.get());
        d.FormShow();
        d.EDTrigger->setText("TRG_AT");
        d.CBDispara->setEditText("BEFORE INSERT");
        d.CBTabela->setCurrentIndex(d.CBTabela->findText(kHostil));
        // The semicolon belongs to the body and must not end the statement. The "--" comment stops
        // at its line break, so END is still read as code.
        d.RSQL->setPlainText(
            "AS\nBEGIN\n  NEW.NOVO = 7; /* @DROP TABLE VICTIM@ */\n  -- 'a@b' @DROP TABLE "
            "VICTIM2@\nEND");
        d.SBCriarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted) << mensagens().join('\n').toStdString();
    }
    commit();
    EXPECT_TRUE(existe("RDB$TRIGGERS", "RDB$TRIGGER_NAME", "TRG_AT"));
    {
        TFCriarView d(janela.get());
        d.EDnome->setText("V_AT");
        // 'a@b;' is data and has to come back unchanged, which the SELECT after the commit checks.
        d.RSQL->setPlainText(
            "SELECT 'a@b;' AS E FROM RDB$DATABASE /* @DROP TABLE VICTIM@ */ -- @DROP TABLE X@");
        d.SBCriarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted) << mensagens().join('\n').toStdString();
    }
    commit();
    EXPECT_EQ(valor("SELECT E FROM V_AT"), "a@b;");
    {
        TFCriarProcedure d(janela.get());
        d.EDNome->setText("P_AT");
        d.EDRetorno->setText("E VARCHAR(10)");
        // SUSPEND makes the procedure return a row, without which the SELECT below would find
        // nothing.
        d.RSQL->setPlainText("AS\nBEGIN\n  E = 'x@y'; -- @DROP TABLE VICTIM@\n  SUSPEND;\nEND");
        d.SBCriarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted) << mensagens().join('\n').toStdString();
    }
    commit();
    EXPECT_EQ(valor("SELECT E FROM P_AT"), "x@y");
    // Typed names go as typed: the server refuses them whole, and nothing else runs.
    roteiro->limpar();
    {
        TFCriarGenerator d(TFCriarGenerator::Modo::Novo, janela.get());
        d.FormActivate();
        d.EDnome->setText("GEN@DROP TABLE VICTIM@");
        d.EDNumero->setText("1");
        // Shown first, because isVisible() is also false for a dialog that was never shown.
        // Staying visible means the refused builder didn't close.
        d.show();
        d.SBCriarClick();
        EXPECT_TRUE(d.isVisible());
    }
    {
        TFCriaTabela d(janela.get());
        d.EdTabela->setText("N@DROP TABLE VICTIM2@");
        d.EdCampo->setText("A");
        d.CBTipoCampo->setEditText("INTEGER");
        d.SBIncluirClick();
        d.show();
        d.SBCriarClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.EdTabela->text(), "N@DROP TABLE VICTIM2@");
    }
    ASSERT_EQ(roteiro->exibidos().size(), 2u);
    for (const auto& caixa : roteiro->exibidos()) {
        EXPECT_EQ(caixa.tipo, platform::TipoCaixa::Erro);
        EXPECT_TRUE(caixa.texto.contains("SQL status: Não executado")) << caixa.texto.toStdString();
    }
    EXPECT_EQ(vitimas(), antes);
}
