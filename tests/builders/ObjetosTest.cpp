// The field, index, generator, view, trigger and procedure builders, opened
// the ways the program opens them, and what they leave in the database.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>

#include "builders/ConstrutoresFixture.h"
#include "builders/CriarGenerator.h"
#include "builders/CriarIndece.h"
#include "builders/CriarProcedure.h"
#include "builders/CriarTrigger.h"
#include "builders/CriarView.h"
#include "builders/NewCampos.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/VTabela.h"
#include "ib/Database.h"
#include "ib/Query.h"
#include "support/AtivacaoDuranteTrabalho.h"
#include "workspace/ServicoConstrutores.h"
#include "workspace/Trabalho.h"

#include <QApplication>

namespace {

// Gives the entries in the order shown, so one comparison covers both content and order.
QStringList itens(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

// A cell without an item gives a null pointer and is skipped, so a row that is empty in the first
// column doesn't count.
QStringList estrutura(const TFVTabela& t) {
    QStringList l;
    for (int i = 0; i < t.SGEstrutura->rowCount(); ++i)
        if (const QTableWidgetItem* c = t.SGEstrutura->item(i, 0)) l << c->text().trimmed();
    return l;
}

QStringList entradasJanelas(const TFPrincipal& j) {
    QStringList l;
    for (const QAction* a : j.MenuJanelas->actions()) l << a->text();
    return l;
}

}  // namespace

class ObjetosTest : public ConstrutoresTest {
protected:
    // The base runs first because preparar() works on what it sets up. The tests rely on CLIENTES
    // having three columns, ID, NOME and CIDADE in this order. What preparar() runs isn't recorded
    // in enviados, which several tests expect to start empty.
    void SetUp() override {
        ConstrutoresTest::SetUp();
        preparar(
            {"CREATE TABLE CLIENTES (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
             "CIDADE VARCHAR(30))"});
    }
};

// "Novo Campo" from the table window's create button on its fields page: the
// statements, then the window built again with the new column.
TEST_F(ObjetosTest, NovoCampoFromTheTableWindow) {
    auto* t = qobject_cast<TFVTabela*>(AbrirObjeto(0, "CLIENTES"));
    ASSERT_NE(t, nullptr);
    QCoreApplication::processEvents();
    t->PageControl1->setCurrentIndex(1);
    const QStringList antes = estrutura(*t);
    ASSERT_TRUE(antes.contains("CIDADE"));
    ASSERT_FALSE(antes.contains("OBS"));
    enviados.clear();
    // Set up before the click, because SBCriarClick() opens a modal dialog and returns after it
    // closes; the function given here works on that dialog meanwhile.
    noModal<TFNewCampos>([](TFNewCampos& d) {
        EXPECT_EQ(d.windowTitle(), "Novo Campo");
        EXPECT_EQ(d.size(), QSize(347, 134));
        EXPECT_EQ(itens(d.CBTabela), QStringList{"CLIENTES"});
        EXPECT_FALSE(d.CBTabela->isEnabled());
        EXPECT_EQ(d.EDCampo->maxLength(), 30);
        EXPECT_TRUE(d.CBNulo->isChecked());
        // Typed in lower case, yet the statement below has OBS and VARCHAR(100) in upper case; the
        // cleared box turns into NOT NULL.
        d.EDCampo->setText("obs");
        d.CBTipoCampo->setEditText("varchar(100)");
        d.CBNulo->setChecked(false);
        d.SBConfirmaClick();
    });
    t->SBCriarClick();
    // The main transaction committed first, the table's name as the server needs it.
    EXPECT_EQ(enviados, QStringList({"COMMIT", "ALTER TABLE CLIENTES ADD OBS VARCHAR(100) NOT NULL",
                                     "COMMIT", "AT_OBJ"}));
    EXPECT_EQ(resultados.front(), true);
    // The window's list has to be the old one plus the new field at its end, where ALTER TABLE ADD
    // puts it.
    EXPECT_EQ(estrutura(*t), antes + QStringList{"OBS"});
    EXPECT_EQ(colunas("CLIENTES").last(), "OBS|37");
    t->close();
}

// The create button on the indexes page opens the index builder for the
// window's table and builds the window again after it sent its statement.
TEST_F(ObjetosTest, IndiceFromTheTableWindow) {
    auto* t = qobject_cast<TFVTabela*>(AbrirObjeto(0, "CLIENTES"));
    ASSERT_NE(t, nullptr);
    QCoreApplication::processEvents();
    // Page 3 shows the indexes. The same button made a field on page 1, so the current page
    // decides which builder opens.
    t->PageControl1->setCurrentIndex(3);
    enviados.clear();
    noModal<TFCriarIndece>([](TFCriarIndece& d) {
        EXPECT_EQ(d.Tabela, "CLIENTES");
        d.FormActivate();
        d.CBCampo->setCurrentIndex(d.CBCampo->findText("CIDADE"));
        d.SBIncluirClick();
        d.SBCriarClick();
    });
    t->SBCriarClick();
    // Unlike the field builder, this one sends no COMMIT before its statement.
    EXPECT_EQ(enviados, QStringList({"CREATE INDEX IDX_NOVO ON CLIENTES ( CIDADE ) ", "COMMIT"}));
    EXPECT_TRUE(t->construida());
    // Committed: the window, built again in its own transaction, shows the index.
    t->PageControl1->setCurrentIndex(3);
    // The whole grid is searched, so the check doesn't depend on which column shows the name.
    bool mostrado = false;
    for (int i = 0; i < t->SGridIndices->rowCount(); ++i)
        for (int c = 0; c < t->SGridIndices->columnCount(); ++c)
            if (t->SGridIndices->item(i, c) && t->SGridIndices->item(i, c)->text() == "IDX_NOVO")
                mostrado = true;
    EXPECT_TRUE(mostrado);
    t->close();
}

// Pasted into the ALTER TABLE, this type would read ADD X INTEGER, DROP NOME and remove another
// column. The builder has to refuse before sending: one message, no statement, still three
// columns.
TEST_F(ObjetosTest, NovoCampoRefusesATypeThatAddsClauses) {
    TFNewCampos d("CLIENTES", janela.get());
    d.EDCampo->setText("X");
    d.CBTipoCampo->setEditText("INTEGER, DROP NOME");
    d.SBConfirmaClick();
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_EQ(roteiro->textos(), QStringList{"Tipo do campo inválido: INTEGER, DROP NOME"});
    EXPECT_EQ(colunas("CLIENTES").size(), 3);
}

TEST_F(ObjetosTest, IndiceSendsItsStatementOrSaysItHasNoColumns) {
    TFCriarIndece d("CLIENTES", janela.get());
    EXPECT_EQ(d.windowTitle(), "Criar indice");
    EXPECT_EQ(d.size(), QSize(530, 134));
    EXPECT_EQ(d.EDNome->text(), "IDX_NOVO");
    EXPECT_EQ(d.EDNome->maxLength(), 30);
    d.FormActivate();
    EXPECT_EQ(itens(d.CBCampo), QStringList({"ID", "NOME", "CIDADE"}));
    // No field was included yet, so the builder says so and sends nothing.
    d.SBCriarClick();
    EXPECT_EQ(roteiro->textos(), QStringList{"Não existem campos para o indice!"});
    EXPECT_TRUE(enviados.isEmpty());
    // Index 1 is NOME and index 2 is CIDADE. NOME is included twice, row 1 is taken out, then
    // CIDADE is included; the statement must name NOME once and CIDADE after it.
    d.CBCampo->setCurrentIndex(1);
    d.SBIncluirClick();
    d.SBIncluirClick();
    d.LKCampos->setCurrentRow(1);
    d.SBExcluirClick();
    d.CBCampo->setCurrentIndex(2);
    d.SBIncluirClick();
    d.SBCriarClick();
    EXPECT_EQ(enviados,
              QStringList({"CREATE INDEX IDX_NOVO ON CLIENTES ( NOME,CIDADE ) ", "COMMIT"}));
    EXPECT_EQ(resultados, std::vector<bool>{true});
    EXPECT_TRUE(d.enviado());
    janela->IBTransacao.commit();
    // Read by position, since the order of the columns is part of what an index is.
    EXPECT_EQ(linhas("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                     "'IDX_NOVO' ORDER BY RDB$FIELD_POSITION"),
              QStringList({"NOME", "CIDADE"}));
}

// Covers both modes: Novo takes a name and sends CREATE and SET, while a generator opened from the
// tree has its name locked and gets just SET.
TEST_F(ObjetosTest, GeneratorNewAndExisting) {
    {
        TFCriarGenerator d(TFCriarGenerator::Modo::Novo, janela.get());
        EXPECT_EQ(d.size(), QSize(289, 81));
        d.FormActivate();
        EXPECT_EQ(d.EDnome->text(), "NOVO_GENERATOR");
        EXPECT_EQ(d.EDNumero->text(), "0");
        EXPECT_TRUE(d.EDnome->isEnabled());
        d.EDnome->setText("GEN_CLI");
        d.EDNumero->setText("12A");
        d.SBCriarClick();
        EXPECT_EQ(roteiro->textos(), QStringList{"O valor digitado incorreto!"});
        EXPECT_EQ(roteiro->exibidos().back().tipo, platform::TipoCaixa::Erro);
        EXPECT_TRUE(enviados.isEmpty());
        // One above the largest signed 32-bit integer, 2147483647, then a fraction and nothing at
        // all. Three more boxes join the one for "12A", which makes four.
        for (const char* fora : {"2147483648", "1.5", ""}) {
            d.EDNumero->setText(fora);
            d.SBCriarClick();
        }
        EXPECT_EQ(roteiro->exibidos().size(), 4u);
        EXPECT_TRUE(enviados.isEmpty());
        // Coming back from the box keeps what was typed.
        d.FormActivate();
        EXPECT_EQ(d.EDnome->text(), "GEN_CLI");
        EXPECT_EQ(d.EDNumero->text(), "");
        d.EDNumero->setText("100");
        d.SBCriarClick();
    }
    EXPECT_EQ(enviados,
              QStringList({"CREATE GENERATOR GEN_CLI", "SET GENERATOR GEN_CLI TO 100", "COMMIT"}));
    // Two statements and a commit, yet one result: the pair counts as one operation.
    EXPECT_EQ(resultados, std::vector<bool>({true}));
    // GEN_ID with step 0 reads the value without moving it.
    EXPECT_EQ(valor("SELECT GEN_ID(GEN_CLI, 0) FROM RDB$DATABASE"), "100");

    // Opened from the tree: a window of its own with its "Janelas" entry.
    enviados.clear();
    resultados.clear();
    QWidget* w = AbrirObjeto(3, "GEN_CLI");
    auto* g = qobject_cast<TFCriarGenerator*>(w);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), "Generator - GEN_CLI");
    EXPECT_FALSE(g->isModal());
    EXPECT_EQ(entradasJanelas(*janela), QStringList{"Generator - GEN_CLI"});
    g->FormActivate();
    EXPECT_EQ(g->EDnome->text(), "GEN_CLI");
    EXPECT_FALSE(g->EDnome->isEnabled());
    EXPECT_EQ(g->EDNumero->text(), "100");
    g->EDNumero->setText("5");
    // QPointer turns null when the widget is destroyed, so the test can see the deletion without
    // using a dead pointer.
    QPointer<QWidget> guarda(g);
    g->SBCriarClick();
    EXPECT_EQ(enviados, QStringList({"SET GENERATOR GEN_CLI TO 5", "COMMIT"}));
    EXPECT_EQ(valor("SELECT GEN_ID(GEN_CLI, 0) FROM RDB$DATABASE"), "5");
    EXPECT_TRUE(entradasJanelas(*janela).isEmpty());
    // A widget released with deleteLater() goes away when its DeferredDelete event is handled, so
    // that event is sent here by hand. The menu entry has to be gone even before that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarda.isNull());
}

// Goes through three stages: typing with upper case and colours, a view over a table that doesn't
// exist, then a valid one. The dialog has to stay through the refusal and close on success.
TEST_F(ObjetosTest, ViewClosesOnlyWhenTheServerTakesIt) {
    TFCriarView d(janela.get());
    EXPECT_EQ(d.size(), QSize(688, 480));
    EXPECT_EQ(d.EDnome->text(), "NOVA_VIEW");
    EXPECT_EQ(d.RSQL->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(d.RSQL->font().pixelSize(), 13);
    d.show();
    d.RSQL->setFocus();
    // Typed letters go in upper case, and the text is coloured as in the main editor.
    janela->CBValidar->setChecked(true);
    // Real key events are needed, since setPlainText() would skip the handling of typed letters.
    QTest::keyClicks(d.RSQL, "select nome from clientes_x");
    EXPECT_EQ(d.RSQL->toPlainText(), "SELECT NOME FROM CLIENTES_X");
    const QTextBlock b = d.RSQL->document()->firstBlock();
    // A highlighter keeps its colours in the block's layout, not in the document's own formats.
    // The range looked for starts at 0, where SELECT stands.
    bool colorido = false;
    for (const QTextLayout::FormatRange& f : b.layout()->formats())
        if (f.start == 0 && f.format.hasProperty(QTextFormat::ForegroundBrush)) colorido = true;
    EXPECT_TRUE(colorido);
    d.SBCriarClick();
    EXPECT_EQ(enviados, QStringList{"CREATE VIEW NOVA_VIEW AS SELECT NOME FROM CLIENTES_X"});
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("CLIENTES_X"))
        << roteiro->exibidos()[0].texto.toStdString();
    EXPECT_TRUE(d.isVisible());
    d.RSQL->setPlainText("SELECT ID, NOME FROM CLIENTES");
    d.SBCriarClick();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    janela->IBTransacao.commit();
    EXPECT_TRUE(roda("INSERT INTO CLIENTES (ID, NOME) VALUES (7, 'ANA')"));
    EXPECT_EQ(valor("SELECT NOME FROM NOVA_VIEW WHERE ID = 7"), "ANA");
}

// Checks the text through Comando() first, then sends a body the server refuses and one it takes;
// at the end a row is inserted to see the trigger fire.
TEST_F(ObjetosTest, TriggerSendsOneTextAndFires) {
    TFCriarTrigger d(janela.get());
    EXPECT_EQ(d.windowTitle(), "Criar Trigger");
    EXPECT_EQ(d.size(), QSize(688, 447));
    EXPECT_EQ(d.EDTrigger->text(), "NOVA_TRIGGER");
    EXPECT_EQ(d.EDTrigger->maxLength(), 31);
    EXPECT_EQ(itens(d.CBDispara), QStringList({"", "BEFORE INSERT", "AFTER INSERT", "BEFORE UPDATE",
                                               "AFTER UPDATE", "BEFORE DELETE", "AFTER DELETE"}));
    EXPECT_EQ(d.CBDispara->currentIndex(), 0);
    d.FormShow();
    EXPECT_TRUE(itens(d.CBTabela).contains("CLIENTES"));
    EXPECT_EQ(d.CBTabela->currentIndex(), -1);
    d.CBTabela->setEditText("CLIENTES");
    d.CBDispara->setCurrentIndex(1);
    // The clauses are joined by "\r" while the body has "\r\n", all in one string. Entry 1 of the
    // box, BEFORE INSERT, lands between ACTIVE and POSITION 0.
    EXPECT_EQ(d.Comando(),
              "CREATE TRIGGER NOVA_TRIGGER FOR CLIENTES\rACTIVE BEFORE INSERT POSITION 0 "
              "\rAS\r\nBEGIN\r\n\r\nEND\r\n");
    // Refused (a column the table does not have): shown, and the dialog keeps the body.
    d.show();  // shown, the dialog fills its table list again
    d.CBTabela->setEditText("CLIENTES");
    d.RSQL->setPlainText("AS\nBEGIN\n  NEW.NAO_HA = 'RECIFE';\nEND");
    d.SBCriarClick();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.RSQL->toPlainText(), "AS\nBEGIN\n  NEW.NAO_HA = 'RECIFE';\nEND");
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
    d.RSQL->setPlainText("AS\nBEGIN\n  NEW.CIDADE = 'RECIFE';\nEND");
    d.SBCriarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << mensagens().join('\n').toStdString();
    // One text for the refused attempt and one for the accepted, with no COMMIT from the builder.
    EXPECT_EQ(enviados.size(), 2);
    EXPECT_EQ(resultados, std::vector<bool>({false, true}));
    janela->IBTransacao.commit();
    // CIDADE is left out on purpose, so the value read next can come from the trigger alone.
    EXPECT_TRUE(roda("INSERT INTO CLIENTES (ID, NOME) VALUES (8, 'BIA')"));
    EXPECT_EQ(valor("SELECT CIDADE FROM CLIENTES WHERE ID = 8"), "RECIFE");
}

TEST_F(ObjetosTest, ProcedureStaysOpenWhenRefusedAndRunsWhenTaken) {
    TFCriarProcedure d(janela.get());
    EXPECT_EQ(d.size(), QSize(686, 426));
    EXPECT_TRUE(d.EDNome->text().isEmpty());
    d.EDNome->setText("P");
    d.EDParametro->setText("A INTEGER");
    // With the return box empty there is no RETURNS clause. The parameters get their parentheses
    // from the builder.
    EXPECT_EQ(d.Comando(), "CREATE PROCEDURE P\r (A INTEGER) \rAS\r\nBEGIN\r\n\r\nEND\r\n");
    d.show();
    d.RSQL->setPlainText("AS\nBEGIN\n  NAO_EXISTE;\nEND");
    d.SBCriarClick();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(resultados, std::vector<bool>{false});
    // The refusal is shown, and what was typed stays.
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("SQL status: Não executado"));
    EXPECT_EQ(d.RSQL->toPlainText(), "AS\nBEGIN\n  NAO_EXISTE;\nEND");
    d.EDRetorno->setText("DOBRO INTEGER");
    d.RSQL->setPlainText("AS\nBEGIN\n  DOBRO = A * 2;\n  SUSPEND;\nEND");
    // Once a return value is typed, RETURNS comes in after the parameters, and the editor's "\n"
    // become "\r\n".
    EXPECT_EQ(d.Comando(),
              "CREATE PROCEDURE P\r (A INTEGER) \r RETURNS (DOBRO INTEGER)\rAS\r\nBEGIN\r\n  "
              "DOBRO = A * 2;\r\n  SUSPEND;\r\nEND\r\n");
    d.SBCriarClick();
    EXPECT_FALSE(d.isVisible());
    janela->IBTransacao.commit();
    EXPECT_EQ(valor("SELECT DOBRO FROM P(21)"), "42");
}

// "Create" on the tree's nodes opens the builder of the node's kind.
TEST_F(ObjetosTest, CreateOnTheTreeOpensEachBuilder) {
    const struct {
        QString raiz;
        QString titulo;
    } casos[] = {{"Tabelas", "Nova Tabela"},
                 {"Views", "Nova View"},
                 {"Procedures", "Nova Procedure"},
                 {"Generators", "Novo Generator"},
                 {"Triggers", "Criar Trigger"}};
    for (const auto& c : casos) {
        QTreeWidgetItem* r = nullptr;
        // The " (" after the name matters: without it "Tabelas" would also match "Tabelas do
        // Sistema".
        for (int i = 0; i < janela->TVObjetos->topLevelItemCount(); ++i)
            if (janela->TVObjetos->topLevelItem(i)->text(0).startsWith(c.raiz + " ("))
                r = janela->TVObjetos->topLevelItem(i);
        ASSERT_NE(r, nullptr) << c.raiz.toStdString();
        // A branch with children is tried through its first child and an empty one through its
        // root, since both must lead to the same builder.
        janela->TVObjetos->setCurrentItem(r->childCount() ? r->child(0) : r);
        QString visto;
        noModal<QDialog>([&visto](QDialog& d) { visto = d.windowTitle(); });
        CriarObjeto();
        EXPECT_EQ(visto, c.titulo) << c.raiz.toStdString();
    }
    EXPECT_TRUE(enviados.isEmpty());
}

namespace {

// A builder's activation handler reads the catalogue on the main connection
// (the generator's window reads its value at every activation): activated
// while a work holds that connection, it reads only once the work has ended,
// and nothing reaches the connection meanwhile.
TEST_F(ObjetosTest, AGeneratorWindowActivatedDuringAWorkReadsAfterIt) {
    // Two values keep the readings apart: the first activation reads 7, and 42 is set later
    // without the window being told.
    preparar({"CREATE GENERATOR GEN_ESPERA", "SET GENERATOR GEN_ESPERA TO 7"});
    auto* g = qobject_cast<TFCriarGenerator*>(AbrirObjeto(3, "GEN_ESPERA"));
    ASSERT_NE(g, nullptr);
    g->FormActivate();
    ASSERT_EQ(g->EDNumero->text(), "7");
    // The main window takes the activation, so that the generator window can be activated anew
    // later.
    janela->activateWindow();
    QCoreApplication::processEvents();
    preparar({"SET GENERATOR GEN_ESPERA TO 42"});
    // The counter may not start at zero here, so the check compares before and after.
    const int recusadas = ib::Database::refusedCalls();
    // Activates the window while the SELECT runs as a work and returns what the box showed then. 7
    // means the read was put off; once the waiting events are handled the box must show 42.
    const QString durante = testsupport::LidoAoAtivarDuranteUmTrabalho(
        *janela, g, [&] { return g->EDNumero->text(); }, "SELECT COUNT(*) FROM RDB$GENERATORS");
    EXPECT_EQ(durante, "7");
    QCoreApplication::processEvents();
    EXPECT_EQ(g->EDNumero->text(), "42");
    EXPECT_EQ(ib::Database::refusedCalls(), recusadas);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    g->close();
}

}  // namespace
