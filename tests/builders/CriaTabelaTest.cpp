/*
 * Drives the new-table dialog and its foreign-key dialog through their public handlers and checks
 * what reaches a real server. The helpers incluir and incluirFK fill the column list,
 * linhasDaLista turns it into text to compare, and SBCriarClick sends the statements built from it
 * through the fixture's recorder to the real engine. Later queries and inserts then show that the
 * keys hold in the database. The recorder's enviados and resultados only grow until cleared, by
 * hand or by preparar, so a block that compares them must start from empty lists. Two plain tests
 * check the type list and TipoSeguro with no window or server.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "builders/Comum.h"
#include "builders/ConstrutoresFixture.h"
#include "builders/CriaTabela.h"
#include "builders/CriarFK.h"

namespace {

// One column row typed into the dialog.
void incluir(TFCriaTabela& d, const QString& campo, const QString& tipo, bool chave, bool nulo) {
    d.EdCampo->setText(campo);
    d.CBTipoCampo->setEditText(tipo);
    d.CBChave->setChecked(chave);
    // setChecked emits no clicked signal, so the handler is called by hand.
    d.CBChaveClick();
    // Set after CBChaveClick, because the null box follows the key box and would overwrite an
    // earlier value. For a key column it is left as the handler put it.
    if (!chave) d.CBNulo->setChecked(nulo);
    d.SBIncluirClick();
}

// "FK" pressed, and in "Criar FK" the table chosen and "Incluir" pressed.
void incluirFK(TFCriaTabela& d, const QString& tabela) {
    // Must be queued before SpeedButton1Click: the modal dialog blocks that call, and the zero
    // timer fires inside the dialog's own event loop. The table name is captured by value because
    // the step runs later.
    noModal<TFCriarFK>([tabela](TFCriarFK& fk) {
        fk.FormActivate();
        EXPECT_GE(fk.CBTabFK->findText(tabela), 0) << tabela.toStdString();
        // If the table is missing, findText gives -1 and nothing is selected. "Incluir" then does
        // nothing, and noModal rejects the dialog instead of leaving the test blocked.
        fk.CBTabFK->setCurrentIndex(fk.CBTabFK->findText(tabela));
        fk.CBTabFKChange();
        fk.SBIncluirClick();
    });
    d.SpeedButton1Click();
}

// One text per row: name, the number kept under Qt::UserRole, type, null and ID. The expected
// lists show 1 for a key column, 0 for a plain one and 2 for a foreign key pair, as in
// "ID|1|INTEGER|Não| ", where the ID is a single space.
QStringList linhasDaLista(const TFCriaTabela& d) {
    QStringList l;
    for (int i = 0; i < d.LVCampos->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = d.LVCampos->topLevelItem(i);
        l << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(r->text(0), r->data(0, Qt::UserRole).toString(), r->text(1), r->text(2),
                      r->text(3));
    }
    return l;
}

}  // namespace

TEST(TiposDeCampo, InTheirOrder) {
    EXPECT_EQ(TiposDeCampo(),
              QStringList({"CHAR()", "VARCHAR()", "BLOB", "TIME", "DATE", "TIMESTAMP", "INTEGER",
                           "NUMERIC(,)", "FLOAT", "SMALLINT", "DECIMAL"}));
}

TEST_F(ConstrutoresTest, NovaTabelaLooksAsWritten) {
    TFCriaTabela d(janela.get());
    EXPECT_EQ(d.windowTitle(), "Nova Tabela");
    EXPECT_EQ(d.size(), QSize(440, 404));
    EXPECT_EQ(d.EdTabela->text(), "NOVA_TABELA");
    EXPECT_EQ(d.EdTabela->font().family(), "Courier New");
    EXPECT_EQ(d.CBChave->text(), "Chave Primaria");
    EXPECT_EQ(d.CBNulo->text(), "Aceita Nulo");
    // A key column never takes nulls: the box follows the key's.
    EXPECT_TRUE(d.CBChave->isChecked());
    EXPECT_FALSE(d.CBNulo->isChecked());
    EXPECT_FALSE(d.CBNulo->isEnabled());
    // A real click, unlike the setChecked in incluir, so this also proves that the signal is
    // connected to the handler.
    d.CBChave->click();
    EXPECT_TRUE(d.CBNulo->isChecked());
    EXPECT_TRUE(d.CBNulo->isEnabled());
    QStringList tipos;
    for (int i = 0; i < d.CBTipoCampo->count(); ++i) tipos << d.CBTipoCampo->itemText(i);
    EXPECT_EQ(tipos, TiposDeCampo());
    const QTreeWidgetItem* h = d.LVCampos->headerItem();
    EXPECT_EQ(QStringList({h->text(0), h->text(1), h->text(2), h->text(3)}),
              QStringList({"Campo", "Tipo", "Nulo", "ID"}));
    EXPECT_EQ(d.LVCampos->columnWidth(0), 200);
    EXPECT_EQ(d.LVCampos->columnWidth(1), 150);
    // Typed letters come out in upper case.
    d.EdCampo->clear();
    d.EdCampo->setFocus();
    // Key events go through the same path as a user's typing, which setText would skip.
    QTest::keyClicks(d.EdCampo, "nome");
    EXPECT_EQ(d.EdCampo->text(), "NOME");
}

// The edge cases that send statements: the exact texts at the engine, then the
// database they leave.
TEST_F(ConstrutoresTest, NovaTabelaSendsItsStatementsAndTheTableWorks) {
    // Made before the dialogs open, since preparar commits the tables and reloads the tree. It
    // also clears the recorder, so these statements don't show up in enviados.
    preparar({"CREATE TABLE PAIS (PAIS_ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
              "CREATE TABLE MOEDA (SIGLA CHAR(3) NOT NULL, PAIS_ID INTEGER NOT NULL, "
              "PRIMARY KEY (SIGLA, PAIS_ID))"});
    {
        TFCriaTabela d(janela.get());
        d.EdTabela->setText("CLIENTES");
        incluir(d, "ID", "integer", true, false);
        incluir(d, "NOME", " VARCHAR(30) ", false, true);
        EXPECT_TRUE(d.EdCampo->text().isEmpty());
        EXPECT_TRUE(d.CBTipoCampo->currentText().isEmpty());
        // The same name a second time: a box appears and no row is added. The list below also
        // shows "integer" put in upper case and the blanks around VARCHAR(30) dropped.
        incluir(d, "ID", "INTEGER", true, false);
        EXPECT_EQ(roteiro->textos(), QStringList{"Já existe este campo nesta tabela!"});
        EXPECT_EQ(roteiro->exibidos().back().tipo, platform::TipoCaixa::Informacao);
        EXPECT_EQ(linhasDaLista(d),
                  QStringList({"ID|1|INTEGER|Não| ", "NOME|0|VARCHAR(30)|Sim| "}));
        d.SBCriarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // One list, each statement whole and all or none, then the tree's refresh.
    EXPECT_EQ(enviados,
              QStringList({"CREATE TABLE CLIENTES ( ID INTEGER NOT NULL,NOME VARCHAR(30))",
                           "ALTER TABLE CLIENTES ADD PRIMARY KEY (ID)", "COMMIT", "AT_OBJ"}));
    // The recorder stores one result per call, not per text, so a whole list counts once. The
    // second value is false here although the table was made, so it is no sign of failure.
    EXPECT_EQ(resultados, std::vector<bool>({true, false}));

    // Two foreign keys, one to a one-column key and one to a two-column key
    // whose first column the table already has.
    enviados.clear();
    resultados.clear();
    {
        TFCriaTabela d(janela.get());
        d.EdTabela->setText("PEDIDOS");
        incluir(d, "NUM", "INTEGER", true, false);
        incluir(d, "PAIS_ID", "INTEGER", false, false);
        incluirFK(d, "PAIS");
        incluirFK(d, "MOEDA");
        // A pair row is two fields of 31 characters, the local column and then the referenced one.
        // PAIS_ID has 7 letters, so 24 blanks follow it in each half.
        const QString p31 = QString("PAIS_ID").leftJustified(31);
        const QString s31 = QString("SIGLA").leftJustified(31);
        // The last column numbers the foreign keys: both MOEDA rows carry 2, which keeps their
        // columns together in one reference.
        EXPECT_EQ(linhasDaLista(d),
                  QStringList({"NUM|1|INTEGER|Não| ", "PAIS_ID|0|INTEGER|Não| ",
                               p31 + p31 + "|2|PAIS|Não|1", s31 + s31 + "|2|MOEDA|Não|2",
                               p31 + p31 + "|2|MOEDA|Não|2"}));
        d.SBCriarClick();
    }
    // PAIS_ID stands in three rows but is defined once, as typed. SIGLA, which was never typed,
    // takes CHAR(3) NOT NULL from MOEDA. The rows numbered 2 become a single FOREIGN KEY with its
    // columns in key order.
    EXPECT_EQ(enviados,
              QStringList({"CREATE TABLE PEDIDOS ( NUM INTEGER NOT NULL,PAIS_ID INTEGER NOT "
                           "NULL,SIGLA  CHAR(3) NOT NULL)",
                           "ALTER TABLE PEDIDOS ADD PRIMARY KEY (NUM)",
                           "ALTER TABLE PEDIDOS ADD FOREIGN KEY (PAIS_ID) REFERENCES PAIS(PAIS_ID)",
                           "ALTER TABLE PEDIDOS ADD FOREIGN KEY (SIGLA,PAIS_ID) REFERENCES "
                           "MOEDA(SIGLA,PAIS_ID)",
                           "COMMIT", "AT_OBJ"}));
    EXPECT_EQ(resultados, std::vector<bool>({true, false}));

    // A key column the table does not have: its definition comes from the key.
    enviados.clear();
    resultados.clear();
    {
        TFCriaTabela d(janela.get());
        d.EdTabela->setText("CIDADES");
        incluir(d, "ID", "INTEGER", true, false);
        incluirFK(d, "PAIS");
        d.SBCriarClick();
    }
    EXPECT_EQ(enviados.value(0),
              "CREATE TABLE CIDADES ( ID INTEGER NOT NULL,PAIS_ID  INTEGER NOT NULL)");
    // Index 1 is the primary key, so the reference comes third. value() gives an empty string when
    // the index is out of range, so a short list fails the comparison without a crash.
    EXPECT_EQ(enviados.value(2),
              "ALTER TABLE CIDADES ADD FOREIGN KEY (PAIS_ID) REFERENCES PAIS(PAIS_ID)");

    // The database afterwards: keys and references hold.
    EXPECT_EQ(linhas("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_TYPE) FROM "
                     "RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME IN ('CLIENTES', "
                     "'PEDIDOS', 'CIDADES') AND RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1, 2"),
              QStringList({"CIDADES|FOREIGN KEY", "CIDADES|PRIMARY KEY", "CLIENTES|PRIMARY KEY",
                           "PEDIDOS|FOREIGN KEY", "PEDIDOS|FOREIGN KEY", "PEDIDOS|PRIMARY KEY"}));
    EXPECT_TRUE(roda("INSERT INTO CLIENTES (ID, NOME) VALUES (1, 'ANA')"));
    EXPECT_FALSE(roda("INSERT INTO CLIENTES (ID, NOME) VALUES (1, 'BIA')"));
    EXPECT_FALSE(roda("INSERT INTO CLIENTES (ID) VALUES (NULL)"));
    EXPECT_TRUE(roda("INSERT INTO PAIS VALUES (55, 'BRASIL')"));
    EXPECT_TRUE(roda("INSERT INTO MOEDA VALUES ('BRL', 55)"));
    EXPECT_TRUE(roda("INSERT INTO PEDIDOS VALUES (1, 55, 'BRL')"));
    EXPECT_FALSE(roda("INSERT INTO PEDIDOS VALUES (2, 99, 'BRL')"));
    // Country 55 exists, so only the two-column reference to MOEDA can refuse this row: the pair
    // ('USD', 55) is not there. In the row before, 99 is missing from PAIS as well.
    EXPECT_FALSE(roda("INSERT INTO PEDIDOS VALUES (3, 55, 'USD')"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEDIDOS"), "1");
}

// No columns: the server's refusal is shown and the dialog stays open with
// its fields; no key column: no key is asked for, and the table is made.
TEST_F(ConstrutoresTest, NovaTabelaWithoutRowsOrKeySendsWhatTheServerRefuses) {
    {
        TFCriaTabela d(janela.get());
        d.EdTabela->setText("VAZIA");
        // Shown without exec(), so that isVisible() afterwards tells whether SBCriarClick closed
        // the dialog.
        d.show();
        d.SBCriarClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.EdTabela->text(), "VAZIA");
    }
    EXPECT_EQ(enviados, QStringList({"CREATE TABLE VAZIA )", "COMMIT", "AT_OBJ"}));
    // The list fails as a whole, yet the tree's refresh is still sent after it.
    EXPECT_EQ(resultados, std::vector<bool>({false, false}));
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("SQL status: Não executado"));
    EXPECT_FALSE(mensagens().join('\n').contains("SQL status: Executado"));
    enviados.clear();
    resultados.clear();
    {
        TFCriaTabela d(janela.get());
        d.EdTabela->setText("SEMCHAVE");
        incluir(d, "A", "INTEGER", false, true);
        d.SBCriarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(enviados, QStringList({"CREATE TABLE SEMCHAVE ( A INTEGER)", "COMMIT", "AT_OBJ"}));
    // valor reads in a transaction of its own, so a count of 1 also proves that the table was
    // committed.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SEMCHAVE'"),
              "1");
}

TEST_F(ConstrutoresTest, CriarFKHandsOverOnlyWithPairsAndRenamesLocally) {
    preparar(
        {"CREATE TABLE MOEDA (SIGLA CHAR(3) NOT NULL, PAIS_ID INTEGER NOT NULL, "
         "PRIMARY KEY (SIGLA, PAIS_ID))"});
    TFCriarFK fk(janela.get());
    EXPECT_EQ(fk.windowTitle(), "Criar FK");
    EXPECT_EQ(fk.size(), QSize(378, 246));
    EXPECT_EQ(fk.Alterarnome1->text(), "Alterar nome");
    EXPECT_EQ(fk.LBCampos->font().pixelSize(), 12);
    fk.FormActivate();
    EXPECT_EQ(fk.CBTabFK->currentIndex(), -1);
    EXPECT_FALSE(fk.CBTabFK->isEditable());
    EXPECT_TRUE(fk.CBTabFK->findText("MOEDA") >= 0);
    EXPECT_TRUE(fk.CBTabFK->findText("EMPLOYEE") >= 0);
    // No table chosen: "Incluir" does nothing.
    fk.SBIncluirClick();
    EXPECT_FALSE(fk.entregue().has_value());
    // 0 is also QDialog::Rejected, the value before the dialog is finished, so the optional above
    // is what shows that nothing was handed over.
    EXPECT_EQ(fk.result(), 0);

    fk.CBTabFK->setCurrentIndex(fk.CBTabFK->findText("MOEDA"));
    fk.CBTabFKChange();
    ASSERT_EQ(fk.LBCampos->count(), 2);
    const QString s31 = QString("SIGLA").leftJustified(31);
    EXPECT_EQ(fk.LBCampos->item(0)->text(), s31 + s31);
    fk.LBCampos->setCurrentRow(0);
    // The answer is queued first because the handler opens the input box and waits for it. The
    // blanks around the name are trimmed and its case is kept: "cod_moeda" is padded with 22
    // blanks to 31, and the referenced half stays SIGLA.
    roteiro->digitar("  cod_moeda ");
    fk.Alterarnome1Click();
    EXPECT_EQ(roteiro->exibidos().back().titulo, "Campo");
    EXPECT_EQ(roteiro->exibidos().back().texto, "Altere o nome do campo");
    EXPECT_EQ(roteiro->exibidos().back().padrao, "SIGLA");
    EXPECT_EQ(fk.LBCampos->item(0)->text(), QString("cod_moeda").leftJustified(31) + s31);
    // Cancelling keeps the name; coming back to the dialog keeps the table.
    roteiro->cancelar();
    fk.Alterarnome1Click();
    // A second activation must not reset the choice, unlike the first, which starts with no table
    // selected.
    fk.FormActivate();
    EXPECT_EQ(fk.CBTabFK->currentText(), "MOEDA");
    fk.SBIncluirClick();
    ASSERT_TRUE(fk.entregue().has_value());
    EXPECT_EQ(fk.entregue()->tabela, "MOEDA");
    EXPECT_EQ(fk.entregue()->linhas.size(), 2);
    EXPECT_EQ(fk.result(), QDialog::Accepted);
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

// A typed type stays one column's type: it cannot add clauses of its own.
TEST(TipoSeguro, OneColumnsTypeOnly) {
    // Commas, semicolons and parentheses are fine inside quotes, and a comma also inside
    // parentheses, as in NUMERIC(9,2). An empty text and "VARCHAR()" pass too, so a true result
    // does not mean that the type is complete.
    for (const char* bom :
         {"", "INTEGER", "VARCHAR(30)", "NUMERIC(9,2)", "VARCHAR(10) CHARACTER SET UTF8",
          "VARCHAR(10) DEFAULT 'a,b;c' NOT NULL", "CHAR(3) DEFAULT ')'", "VARCHAR()"})
        EXPECT_TRUE(TipoSeguro(bom)) << bom;
    // Refused are a comma or semicolon outside quotes and parentheses, a parenthesis without its
    // partner, the start of a comment and a quote left open.
    for (const char* mau : {"INTEGER, DROP NOME", "INTEGER)", "VARCHAR(10", "INTEGER; DROP",
                            "INTEGER -- x", "INTEGER /* x */", "CHAR(3) DEFAULT 'x"})
        EXPECT_FALSE(TipoSeguro(mau)) << mau;
}

TEST_F(ConstrutoresTest, NovaTabelaRefusesATypeThatAddsClauses) {
    TFCriaTabela d(janela.get());
    // The refusal comes at "Incluir", before any statement is built, so the bad text never becomes
    // a row that SBCriarClick could send.
    incluir(d, "ID", "INTEGER, X INTEGER", true, false);
    EXPECT_EQ(d.LVCampos->topLevelItemCount(), 0);
    EXPECT_EQ(roteiro->textos(), QStringList{"Tipo do campo inválido: INTEGER, X INTEGER"});
}
