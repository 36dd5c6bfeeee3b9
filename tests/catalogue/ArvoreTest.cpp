// The object tree of the real main window after connecting to EMPLOYEE: the
// ten categories, the lazy branches of tables and indexes, the keys, the
// "Visualizar objetos" box, and a connection lost in the middle of a load.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>

#include "CatalogoFixture.h"
#include "workspace/Aguarde.h"
#include "workspace/Global.h"
#include "workspace/ServicoEditor.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using platform::TipoCaixa;

// Adds shortcuts to the catalogue fixture: contar() for a number from SQL, imagens() for the
// pictures of a node's direct children, and clicar() for a click without the mouse. The tests use
// them to compare the tree with the catalogue after loads, clicks and changes.
class ArvoreTest : public CatalogoTest {
protected:
    int contar(const QString& sql) { return valor(sql).toInt(); }
    static QList<int> imagens(const QTreeWidgetItem* pai) {
        QList<int> l;
        for (int i = 0; i < pai->childCount(); ++i) l << ImagemDoNo(pai->child(i));
        return l;
    }
    // TVObjetosClick() takes no node and works on the current one, so the node is selected first.
    void clicar(QTreeWidgetItem* no) {
        selecionar(no);
        TVObjetosClick();
    }
};

// The tree is checked twice, against counts taken here by SQL and against the known numbers of
// EMPLOYEE, so a mistake shared by the tree and these queries would still show.
TEST_F(ArvoreTest, TenCategoriesWithTheCatalogueCounts) {
    conectarEmployee();
    // The same counts, asked another way.
    const int tabelas = contar(
        "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL");
    const int views = contar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL");
    const int procedures = contar("SELECT COUNT(*) FROM RDB$PROCEDURES");
    const int generators = contar("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0");
    const int triggers = contar(
        "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME IS NOT "
        "NULL");
    // An index that backs a constraint is told by its row in RDB$RELATION_CONSTRAINTS, not by its
    // name.
    const int chaves = contar(
        "SELECT COUNT(*) FROM RDB$INDICES I WHERE RDB$SYSTEM_FLAG = 0 AND EXISTS (SELECT 1 FROM "
        "RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)");
    // What is left after the constraint indexes: 38 user indexes less 26 give the 12 of "Indices".
    const int indices =
        contar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0") - chaves;
    const int sistema = contar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 1");
    const int usuarios = contar("SELECT COUNT(DISTINCT RDB$USER) FROM RDB$USER_PRIVILEGES");
    const int tabelasSistema =
        contar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 1");
    const auto n = [](const char* nome, int c) {
        return QString::fromUtf8(nome) + " (" + QString::number(c) + ")";
    };
    QStringList raizes;
    QList<int> figuras;
    for (int i = 0; i < arvore()->topLevelItemCount(); ++i) {
        raizes << arvore()->topLevelItem(i)->text(0);
        figuras << ImagemDoNo(arvore()->topLevelItem(i));
        EXPECT_FALSE(arvore()->topLevelItem(i)->isExpanded());
    }
    EXPECT_EQ(
        raizes,
        (QStringList{n("Tabelas", tabelas), n("Views", views), n("Procedures", procedures),
                     n("Generators", generators), n("Triggers", triggers), n("Indices", indices),
                     n("Indices PK/FK", chaves), n("Indices do Sistema", sistema),
                     n("Usuários", usuarios), n("Tabelas do Sistema", tabelasSistema)}));
    // The first seven have fixed numbers because they belong to EMPLOYEE itself. The system counts
    // depend on the server and are left to the queries above.
    EXPECT_EQ(raizes.mid(0, 7),
              (QStringList{"Tabelas (10)", "Views (1)", "Procedures (10)", "Generators (2)",
                           "Triggers (4)", "Indices (12)", "Indices PK/FK (26)"}));
    // Same order as the captions: 7 stands for the triggers, 4 and 6 for the two index groups,
    // then 10, 8 and 9 for system indexes, users and system tables.
    EXPECT_EQ(figuras, (QList<int>{0, 1, 2, 3, 7, 4, 6, 10, 8, 9}));
    EXPECT_EQ(janela->painel(1), "");

    const QStringList nomes{"COUNTRY",          "CUSTOMER", "DEPARTMENT", "EMPLOYEE",
                            "EMPLOYEE_PROJECT", "JOB",      "PROJECT",    "PROJ_DEPT_BUDGET",
                            "SALARY_HISTORY",   "SALES"};
    EXPECT_EQ(legendas(raiz("Tabelas")), nomes);
    // NomesTabelas() has to agree with the tree's branch in names and in order.
    EXPECT_EQ(NomesTabelas(), nomes);
    EXPECT_EQ(legendas(raiz("Views")), QStringList{"PHONE_LIST"});
    EXPECT_EQ(legendas(raiz("Generators")), (QStringList{"CUST_NO_GEN", "EMP_NO_GEN"}));
    // In the category a trigger carries its table in parentheses; under a table its name stands
    // alone, as the click test shows.
    EXPECT_EQ(legendas(raiz("Triggers")),
              (QStringList{"POST_NEW_ORDER (SALES)", "SAVE_SALARY_CHANGE (EMPLOYEE)",
                           "SET_CUST_NO (CUSTOMER)", "SET_EMP_NO (EMPLOYEE)"}));
    EXPECT_EQ(imagens(raiz("Triggers")), (QList<int>{7, 7, 7, 7}));
    EXPECT_EQ(legendas(raiz("Usuários")), (QStringList{"PUBLIC", "SYSDBA"}));
    EXPECT_TRUE(filho(raiz("Tabelas do Sistema"), "MON$ATTACHMENTS"));
    EXPECT_TRUE(filho(raiz("Tabelas do Sistema"), "RDB$RELATIONS"));
    EXPECT_EQ(imagens(raiz("Tabelas do Sistema")).count(9), tabelasSistema);

    // Indexes by the constraint they back, with the tree's own examples.
    EXPECT_EQ(ImagemDoNo(filho(raiz("Indices"), "NAMEX (EMPLOYEE)")), 4);
    EXPECT_EQ(ImagemDoNo(filho(raiz("Indices"), "PRODTYPEX (PROJECT)")), 4);
    EXPECT_EQ(ImagemDoNo(filho(raiz("Indices PK/FK"), "RDB$PRIMARY5 (DEPARTMENT)")), 6);
    EXPECT_EQ(ImagemDoNo(filho(raiz("Indices PK/FK"), "RDB$FOREIGN8 (EMPLOYEE)")), 6);
    // RDB$4 has neither PRIMARY nor FOREIGN in its name, yet it backs a constraint and belongs
    // here.
    EXPECT_EQ(ImagemDoNo(filho(raiz("Indices PK/FK"), "RDB$4 (DEPARTMENT)")), 6);
    EXPECT_EQ(
        ImagemDoNo(filho(raiz("Indices do Sistema"), "RDB$INDEX_12 (RDB$RELATION_CONSTRAINTS)")),
        10);

    // Procedures with their parameter groups, input first.
    QTreeWidgetItem* procs = raiz("Procedures");
    // A group appears just for the sides a procedure has: both here, input alone for ADD_EMP_PROJ,
    // output alone for ORG_CHART.
    EXPECT_EQ(legendas(filho(procs, "GET_EMP_PROJ")),
              (QStringList{"Parametros ( Entrada )", "Parametros ( Saida )"}));
    EXPECT_EQ(legendas(filho(procs, "ADD_EMP_PROJ")), QStringList{"Parametros ( Entrada )"});
    EXPECT_EQ(legendas(filho(filho(procs, "ADD_EMP_PROJ"), "Parametros ( Entrada )")),
              (QStringList{"EMP_NO", "PROJ_ID"}));
    EXPECT_EQ(legendas(filho(procs, "ORG_CHART")), QStringList{"Parametros ( Saida )"});
    QTreeWidgetItem* saida = filho(filho(procs, "ALL_LANGS"), "Parametros ( Saida )");
    EXPECT_EQ(legendas(saida), (QStringList{"CODE", "GRADE", "COUNTRY", "LANG"}));
    EXPECT_EQ(ImagemDoNo(saida), 13);
    // An output group and its fields share picture 13, while an input group has 12.
    EXPECT_EQ(imagens(saida), (QList<int>{13, 13, 13, 13}));
    EXPECT_EQ(ImagemDoNo(filho(filho(procs, "GET_EMP_PROJ"), "Parametros ( Entrada )")), 12);
    EXPECT_EQ(janela->ImageList.imagens.size(), 36);
}

TEST_F(ArvoreTest, SystemTriggersAreLeftOutAndStatesFollowTheCatalogue) {
    conectarEmployee();
    // A procedure without parameters gets no empty groups, so its node must stay a leaf.
    executar("CREATE PROCEDURE SEM_PARAMETROS AS BEGIN END");
    executar("ALTER TRIGGER SET_EMP_NO INACTIVE");
    // Committed before the tree is loaded again, so that the load finds the new procedure and the
    // changed trigger.
    janela->IBTransacao.commit();
    montarObjetos();
    EXPECT_EQ(ImagemDoNo(filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)")), 11);
    EXPECT_EQ(ImagemDoNo(filho(raiz("Triggers"), "SET_CUST_NO (CUSTOMER)")), 7);
    EXPECT_EQ(legendas(filho(raiz("Procedures"), "SEM_PARAMETROS")), QStringList{});
    // EMPLOYEE's CHECK constraints have 28 triggers of the server's own.
    EXPECT_EQ(
        contar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'CHECK_'"),
        28);
    // The 28 stay out of the tree, so the branch has the same four triggers as before.
    EXPECT_EQ(raiz("Triggers")->childCount(), 4);
}

TEST_F(ArvoreTest, TablesAndIndexesFillInWhenClicked) {
    conectarEmployee();
    QTreeWidgetItem* tabelas = raiz("Tabelas");
    QTreeWidgetItem* employee = filho(tabelas, "EMPLOYEE");
    // A real click on the node.
    tabelas->setExpanded(true);
    // The rectangle of a node scrolled out of view lies outside the viewport, and a click at its
    // centre would miss it.
    arvore()->scrollToItem(employee);
    QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {},
                      arvore()->visualItemRect(employee).center());
    EXPECT_EQ(arvore()->currentItem(), employee);
    EXPECT_EQ(legendas(employee), (QStringList{"Campos (11)", "Indices (4)", "Triggers (2)"}));
    EXPECT_TRUE(employee->isExpanded());
    // Neither the wait window nor the wait cursor may outlast the fill.
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTreeWidgetItem* campos = filho(employee, "Campos (11)");
    EXPECT_EQ(ImagemDoNo(campos), 5);
    EXPECT_EQ(legendas(campos),
              (QStringList{"EMP_NO", "FIRST_NAME", "LAST_NAME", "PHONE_EXT", "HIRE_DATE", "DEPT_NO",
                           "JOB_CODE", "JOB_GRADE", "JOB_COUNTRY", "SALARY", "FULL_NAME"}));
    // Type pictures, the key mark on the primary key's field.
    EXPECT_EQ(imagens(campos), (QList<int>{21, 24, 24, 24, 28, 26, 24, 20, 24, 32, 24}));
    QTreeWidgetItem* indices = filho(employee, "Indices (4)");
    EXPECT_EQ(ImagemDoNo(indices), 4);
    // The index of a foreign key names the table it refers to in its caption; the plain index and
    // the primary key's don't.
    EXPECT_EQ(legendas(indices), (QStringList{"NAMEX", "RDB$FOREIGN8 - Ref( DEPARTMENT )",
                                              "RDB$FOREIGN9 - Ref( JOB )", "RDB$PRIMARY7"}));
    EXPECT_EQ(imagens(indices), (QList<int>{4, 6, 6, 6}));
    // This is the order of the index, not of the table, where FIRST_NAME comes before LAST_NAME.
    EXPECT_EQ(legendas(filho(indices, "NAMEX")), (QStringList{"LAST_NAME", "FIRST_NAME"}));
    // Fields under an index have the same pictures as under the table: 24, 20, 24 are JOB_CODE,
    // JOB_GRADE and JOB_COUNTRY, and the 21 below is EMP_NO with its key mark.
    EXPECT_EQ(imagens(filho(indices, "RDB$FOREIGN9 - Ref( JOB )")), (QList<int>{24, 20, 24}));
    EXPECT_EQ(imagens(filho(indices, "RDB$PRIMARY7")), QList<int>{21});
    QTreeWidgetItem* triggers = filho(employee, "Triggers (2)");
    EXPECT_EQ(ImagemDoNo(triggers), 7);
    EXPECT_EQ(legendas(triggers), (QStringList{"SAVE_SALARY_CHANGE", "SET_EMP_NO"}));

    // A second click finds children and does nothing.
    QTreeWidgetItem* primeiro = employee->child(0);
    clicar(employee);
    EXPECT_EQ(employee->childCount(), 3);
    // The same pointer shows that the branch was left as it was, not built again with equal
    // captions.
    EXPECT_EQ(employee->child(0), primeiro);

    // F5 reads the branch anew.
    janela->IBTransacao.commit();
    executar("ALTER TABLE EMPLOYEE ADD NOVO_CAMPO DATE");
    arvore()->setFocus();
    QTest::keyClick(arvore(), Qt::Key_F5);
    EXPECT_EQ(legendas(employee), (QStringList{"Campos (12)", "Indices (4)", "Triggers (2)"}));
    EXPECT_EQ(ImagemDoNo(filho(filho(employee, "Campos (12)"), "NOVO_CAMPO")), 18);

    // Right arrow opens a table too; Ctrl+C copies a caption.
    QTreeWidgetItem* sales = filho(tabelas, "SALES");
    selecionar(sales);
    QTest::keyClick(arvore(), Qt::Key_Right);
    EXPECT_EQ(legendas(sales), (QStringList{"Campos (13)", "Indices (6)", "Triggers (1)"}));
    // The key goes on to the tree, which steps into the branch just made.
    EXPECT_EQ(arvore()->currentItem(), sales->child(0));
    selecionar(sales);
    QTest::keyClick(arvore(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "SALES");

    // An index of a category gets its reference and its fields, once.
    QTreeWidgetItem* fk = filho(raiz("Indices PK/FK"), "RDB$FOREIGN8 (EMPLOYEE)");
    // The first click finds the reference and appends it to the caption. The second must not
    // append it again, which would leave "- Ref( DEPARTMENT )" there twice.
    clicar(fk);
    EXPECT_EQ(fk->text(0), "RDB$FOREIGN8 (EMPLOYEE) - Ref( DEPARTMENT )");
    EXPECT_EQ(legendas(fk), QStringList{"DEPT_NO"});
    // 26 is also the picture of DEPT_NO under its table.
    EXPECT_EQ(imagens(fk), QList<int>{26});
    clicar(fk);
    EXPECT_EQ(fk->text(0), "RDB$FOREIGN8 (EMPLOYEE) - Ref( DEPARTMENT )");
    EXPECT_EQ(fk->childCount(), 1);

    // F5 on a category empties it for good, until the next load.
    QTreeWidgetItem* views = raiz("Views");
    selecionar(views);
    QTest::keyClick(arvore(), Qt::Key_F5);
    EXPECT_EQ(views->childCount(), 0);
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(ArvoreTest, AnIndexWhoseTableWasDroppedMeanwhile) {
    conectarEmployee();
    executar("CREATE TABLE PASSAGEIRA (ID INTEGER)");
    executar("CREATE INDEX IDX_PASSAGEIRA ON PASSAGEIRA (ID)");
    // Table and index are committed so that the load lists them. The drop comes after the load,
    // which leaves the tree with nodes for things that are gone.
    janela->IBTransacao.commit();
    montarObjetos();
    QTreeWidgetItem* indice = filho(raiz("Indices"), "IDX_PASSAGEIRA (PASSAGEIRA)");
    ASSERT_NE(indice, nullptr);
    QTreeWidgetItem* tabela = filho(raiz("Tabelas"), "PASSAGEIRA");
    janela->IBTransacao.commit();
    executar("DROP TABLE PASSAGEIRA");
    // With no row left to read, the caption gets no "- Ref" and no fields are added, and that
    // isn't reported as an error.
    clicar(indice);
    EXPECT_EQ(indice->text(0), "IDX_PASSAGEIRA (PASSAGEIRA)");
    EXPECT_EQ(indice->childCount(), 0);
    // A table that is gone still gets its three groups, with zero in each.
    clicar(tabela);
    EXPECT_EQ(legendas(tabela), (QStringList{"Campos (0)", "Indices (0)", "Triggers (0)"}));
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(ArvoreTest, UncheckingAndCheckingVisualizarObjetos) {
    conectarEmployee();
    ASSERT_EQ(arvore()->topLevelItemCount(), 10);
    janela->CBVisualizaObj->click();
    EXPECT_EQ(arvore()->topLevelItemCount(), 0);
    EXPECT_TRUE(roteiro->exibidos().empty());
    // With the box unchecked a load leaves the tree alone.
    montarObjetos();
    EXPECT_EQ(arvore()->topLevelItemCount(), 0);
    EXPECT_EQ(janela->painel(1), "");

    // "No" leaves the tree empty but the box checked.
    roteiro->responderNao();
    janela->CBVisualizaObj->click();
    EXPECT_EQ(roteiro->textos(), QStringList{"Deseja montar os objetos agora?"});
    EXPECT_EQ(roteiro->exibidos().back().tipo, TipoCaixa::Confirmacao);
    EXPECT_EQ(arvore()->topLevelItemCount(), 0);

    // This click unchecks the box again, so that the next one checks it and brings the question
    // back.
    janela->CBVisualizaObj->click();
    roteiro->responderSim();
    janela->CBVisualizaObj->click();
    EXPECT_EQ(arvore()->topLevelItemCount(), 10);
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

// A load that fails keeps what it built and says why in the general error box;
// a lost connection takes the window to the disconnected state instead, which
// empties the tree as every disconnect does.
TEST_F(ArvoreTest, AFailedLoadKeepsWhatWasBuiltALostConnectionDisconnects) {
    // The two rounds share their steps and differ in the cause: an exception alone, or a
    // connection cut on the server. Each round copies EMPLOYEE anew.
    for (const bool perdida : {false, true}) {
        SCOPED_TRACE(perdida ? "lost connection" : "failed load");
        const QString banco = testsupport::copyOfEmployee(pasta);
        conectar(banco);
        roteiro->limpar();
        // The load asks the editor for its reserved words while the tables are
        // read: there another attachment cuts this one off, or the call fails.
        struct EditorQueFalha final : ServicoEditor {
            // A class local to a function can't use that function's automatic variables, so the
            // path and the choice are handed over as members.
            QString banco;
            bool cortar = false;
            void CriarDesfazer() override {}
            void LiberarDesfazer() override {}
            void CoresDaConexao() override {}
            void AplicarCores() override {}
            void LinhaExibida(int, int&, int&) override {}
            void VestirComoEditor(QWidget&, bool) override {}
            void MontarReservadas() override {
                // This error leaves the connection untouched, so the window must stay connected.
                if (!cortar) throw ib::Error("Falha ao montar as palavras reservadas.");
                ib::Database outra;
                outra.databaseName = banco;
                testsupport::setCredentials(outra, "SYSDBA", "masterkey");
                outra.open();
                ib::Transaction t(&outra);
                ib::Query q(&outra, &t);
                // Deleting rows of MON$ATTACHMENTS makes Firebird close those connections.
                // CURRENT_CONNECTION keeps this one out, so that it can still commit.
                q.setSql(
                    "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
                q.execSql();
                t.commit();
            }
        } editor;
        editor.banco = banco;
        editor.cortar = perdida;
        {
            // The replacement counts just inside this block, because the reconnection further down
            // needs the real editor service to build the whole tree. The editor object is declared
            // outside and outlives it.
            Servico<ServicoEditor>::Substituto falhando(editor);
            montarObjetos();
        }
        // One box in both rounds: a lost connection must not be told twice.
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
        EXPECT_EQ(janela->painel(1), perdida ? QStringLiteral("CONEXÃO COM O BANCO PERDIDA") : "");
        if (perdida) {
            // Just the start is compared, since the text after the "\r" isn't fixed here.
            EXPECT_TRUE(
                roteiro->exibidos()[0].texto.startsWith(TFPrincipal::TextoConexaoPerdida() + "\r"))
                << roteiro->exibidos()[0].texto.toStdString();
            EXPECT_FALSE(janela->IBBanco.connected());
            EXPECT_EQ(janela->painel(0), "DESCONECTADO");
            EXPECT_EQ(arvore()->topLevelItemCount(), 0);
        } else {
            EXPECT_EQ(roteiro->exibidos()[0].texto, "Falha ao montar as palavras reservadas.");
            EXPECT_TRUE(janela->IBBanco.connected());
            // The tables' list was read whole before the failure.
            ASSERT_EQ(arvore()->topLevelItemCount(), 1);
            EXPECT_EQ(arvore()->topLevelItem(0)->text(0), "Tabelas (10)");
            EXPECT_EQ(arvore()->topLevelItem(0)->childCount(), 10);
            // The program goes on: disconnect.
            QTest::keyClick(janela->RSQL, Qt::Key_F2);
            EXPECT_FALSE(janela->IBBanco.connected());
        }
        // Connecting again builds the whole tree.
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        EXPECT_EQ(arvore()->topLevelItemCount(), 10);
        // F2 both connects and disconnects. This last press leaves the window disconnected before
        // the next round connects to its own copy.
        QTest::keyClick(janela->RSQL, Qt::Key_F2);
        ASSERT_FALSE(janela->IBBanco.connected());
    }
}

// "Cancelar" while the tree loads: the tree keeps what was read, nobody is
// told of a failure, and the next load builds it whole.
TEST_F(ArvoreTest, ACancelledLoadKeepsWhatWasRead) {
    conectarEmployee();
    // Once the tables are read, the click comes with the first events of the rest.
    struct EditorQueCancela final : ServicoEditor {
        void CriarDesfazer() override {}
        void LiberarDesfazer() override {}
        void CoresDaConexao() override {}
        void AplicarCores() override {}
        void LinhaExibida(int, int&, int&) override {}
        void VestirComoEditor(QWidget&, bool) override {}
        // MontarReservadas() can't reach the timer of the test function by itself, so it gets a
        // pointer, which must be set before the load.
        QTimer* cancelador = nullptr;
        // start(0) doesn't fire here but at a later pass through the event loop, once the load
        // handles events again.
        void MontarReservadas() override { cancelador->start(0); }
    } editor;
    QTimer cancelador;
    // With interval 0 this runs again and again while events are handled. Until the wait window
    // and its button are there it returns and leaves the timer going; then it stops the timer
    // first, so that the button is clicked once.
    QObject::connect(&cancelador, &QTimer::timeout, [&cancelador] {
        TFAguarde* aguarde = AguardeAtual();
        if (!aguarde || !aguarde->BTCancelar->isVisible()) return;
        cancelador.stop();
        QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    });
    editor.cancelador = &cancelador;
    int montagens = 0;
    QObject::connect(janela.get(), &TFPrincipal::arvoreMontada, [&] { ++montagens; });
    {
        Servico<ServicoEditor>::Substituto cancelando(editor);
        montarObjetos();
    }
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    // A cancelled load still sends arvoreMontada, and sends it once.
    EXPECT_EQ(montagens, 1);
    EXPECT_EQ(AguardeAtual(), nullptr);
    ASSERT_GE(arvore()->topLevelItemCount(), 1);
    // Fewer than ten shows that the load did stop early. The first category is there with its ten
    // tables because they were read before the click.
    EXPECT_LT(arvore()->topLevelItemCount(), 10);
    EXPECT_EQ(arvore()->topLevelItem(0)->text(0), "Tabelas (10)");
    EXPECT_EQ(NomesTabelas().size(), 10);
    EXPECT_EQ(janela->painel(1), "");
    // The real editor service is back here, so nothing starts the timer and the load runs to its
    // end.
    montarObjetos();
    EXPECT_EQ(arvore()->topLevelItemCount(), 10);
}

}  // namespace
