// The commands on the tree's objects: the popup's entries for every kind of
// node, dropping, switching triggers, searching, "Localizar INTEG", the
// builders' hooks and the "Janelas" menu.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include "CatalogoFixture.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/Objetos.h"
#include "catalogue/VTabela.h"
#include "catalogue/VTrigger.h"
#include "workspace/ServicoConstrutores.h"

namespace {

using platform::TipoCaixa;

// Gives each test a main window connected to a fresh copy of the database, plus helpers that turn
// the tree and its menus into strings. Nodes are found by the captions along their path, and menu
// entries are reduced to their text and state, so expectations can be written as plain lists.
class ComandosTest : public CatalogoTest {
protected:
    void SetUp() override {
        CatalogoTest::SetUp();
        conectarEmployee();
    }
    // Walks down from a root, matching one caption per level, and returns null as soon as a level
    // is missing. It may move the tree's selection on the way and doesn't select the node it
    // returns, so callers select that node themselves.
    QTreeWidgetItem* caminho(const QStringList& partes) {
        // The count is cut off the root's caption, since raiz looks for the name followed by " (":
        // "Tabelas (11)" becomes "Tabelas" and is found whatever the number is now. Deeper
        // captions are compared whole, so "Campos (11)" does check its count.
        QTreeWidgetItem* n = raiz(partes[0].left(partes[0].indexOf(" (")));
        for (qsizetype i = 1; n && i < partes.size(); ++i) {
            // A node may have no children until it is clicked. The click handler takes no
            // argument, so the node must be the current one first. Nodes that already have
            // children are not clicked again, which keeps branches opened by an earlier path.
            if (n->childCount() == 0) {
                selecionar(n);
                TVObjetosClick();
            }
            n = filho(n, partes[i]);
        }
        return n;
    }
    // A hidden entry gives "oculto" and its text is not looked at. A visible one gives its text,
    // with " -" added when it is disabled, so "Abrir -" means shown but greyed out.
    static QString estado(QAction* a) {
        if (!a->isVisible()) return "oculto";
        return a->text() + (a->isEnabled() ? "" : " -");
    }
    // Goes through the same steps as a right click: the node becomes current, the handler prepares
    // the entries for it, and then they are read. Reading them before the handler ran would give
    // the state left by the previous node. "Copiar1" is not among the five.
    QStringList popup(QTreeWidgetItem* n) {
        selecionar(n);
        PMenuListaPopup();
        const EntradasPopup e = EntradasDoPopup();
        return {estado(e.Abrir1), estado(e.Create1), estado(e.Delete1), estado(e.Ativar1),
                estado(e.Procurar1)};
    }
    // Menu order is kept, because the tests also check which window comes first.
    QStringList entradasJanelas() const {
        QStringList l;
        for (QAction* a : janela->MenuJanelas->actions()) l << a->text();
        return l;
    }
};

// The extra table supplies a BOOLEAN field, and the trigger switched off supplies the one row that
// expects "Ativar" instead of "Desativar".
TEST_F(ComandosTest, PopupEntriesForEveryKindOfNode) {
    executar("CREATE TABLE LOGICA (FLAG BOOLEAN)");
    executar("ALTER TRIGGER SET_CUST_NO INACTIVE");
    // executar commits in a transaction of its own. Ending the window's transaction as well lets
    // later reads through it begin after those changes, before the tree is rebuilt.
    janela->IBTransacao.commit();
    montarObjetos();
    struct Caso {
        QStringList caminho;
        QStringList entradas;  // Abrir, Create, Delete, Ativar, Procurar
    };
    // The texts expected on nodes that offer no creation or no deletion; the trailing " -" is the
    // disabled mark added by estado.
    const QString outros = "Criar... -";
    const QString semDelete = "Deletar... -";
    // A category that can be created from, such as "Views (1)", offers creation but neither
    // opening nor deletion, while its objects offer all three. Index nodes expect everything
    // disabled. The trigger categories themselves, with no trigger selected, still expect an
    // enabled "Desativar".
    const Caso casos[] = {
        {{"Tabelas (11)"}, {"Abrir -", "Criar tabela", semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "COUNTRY"},
         {"Abrir", "Criar tabela", "Deletar tabela", "... -", "oculto"}},
        {{"Views (1)"}, {"Abrir -", "Criar view", semDelete, "... -", "oculto"}},
        {{"Views (1)", "PHONE_LIST"}, {"Abrir", "Criar view", "Deletar view", "... -", "oculto"}},
        {{"Procedures (10)", "ADD_EMP_PROJ"},
         {"Abrir", "Criar procedure", "Deletar procedure", "... -", "oculto"}},
        {{"Procedures (10)", "ADD_EMP_PROJ", "Parametros ( Entrada )"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Procedures (10)", "ALL_LANGS", "Parametros ( Saida )", "LANG"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Generators (2)", "EMP_NO_GEN"},
         {"Abrir", "Criar generator", "Deletar generator", "... -", "oculto"}},
        {{"Triggers (4)"}, {"Abrir -", "Criar trigger", semDelete, "Desativar", "Procurar..."}},
        {{"Triggers (4)", "SET_EMP_NO (EMPLOYEE)"},
         {"Abrir", "Criar trigger", "Deletar trigger", "Desativar", "Procurar..."}},
        {{"Triggers (4)", "SET_CUST_NO (CUSTOMER)"},
         {"Abrir", "Criar trigger", "Deletar trigger", "Ativar", "Procurar..."}},
        {{"Indices (12)", "NAMEX (EMPLOYEE)"}, {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Indices PK/FK (26)"}, {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Indices PK/FK (26)", "RDB$PRIMARY7 (EMPLOYEE)"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Indices do Sistema (54)", "RDB$INDEX_0 (RDB$RELATIONS)"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Usuários (2)"}, {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Usuários (2)", "SYSDBA"}, {"Abrir", outros, semDelete, "... -", "oculto"}},
        {{"Tabelas do Sistema (50)"}, {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Tabelas do Sistema (50)", "RDB$RELATIONS"},
         {"Abrir", outros, semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "EMPLOYEE", "Campos (11)"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        // Every field of a table offers the type change, whatever its type's picture.
        {{"Tabelas (11)", "EMPLOYEE", "Campos (11)", "EMP_NO"},
         {"Abrir", "Alterar tipo", semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "EMPLOYEE", "Campos (11)", "HIRE_DATE"},
         {"Abrir", "Alterar tipo", semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "LOGICA", "Campos (1)", "FLAG"},
         {"Abrir -", "Alterar tipo", semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "EMPLOYEE", "Indices (4)"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "EMPLOYEE", "Indices (4)", "RDB$FOREIGN8 - Ref( DEPARTMENT )"},
         {"Abrir -", outros, semDelete, "... -", "oculto"}},
        {{"Tabelas (11)", "EMPLOYEE", "Triggers (2)"},
         {"Abrir -", "Criar trigger", semDelete, "Desativar", "Procurar..."}},
        {{"Tabelas (11)", "EMPLOYEE", "Triggers (2)", "SET_EMP_NO"},
         {"Abrir", "Criar trigger", "Deletar trigger", "Desativar", "Procurar..."}},
    };
    // The rows share one tree, so branches opened by one row stay loaded for the next. A missing
    // path ends the test at once, while a wrong entry is reported with its path and the loop goes
    // on.
    for (const Caso& c : casos) {
        QTreeWidgetItem* n = caminho(c.caminho);
        ASSERT_NE(n, nullptr) << c.caminho.join(" / ").toStdString();
        EXPECT_EQ(popup(n), c.entradas) << c.caminho.join(" / ").toStdString();
    }
    // The menu itself: its entries in order, "Abrir" the default.
    QStringList nomes;
    // Object names are compared here because the texts change with the selected node. This list
    // also covers "Copiar1", which popup leaves out.
    for (QAction* a : janela->PMenuLista->actions()) nomes << a->objectName();
    EXPECT_EQ(nomes,
              (QStringList{"Abrir1", "Copiar1", "Create1", "Delete1", "Ativar1", "Procurar1"}));
    EXPECT_EQ(janela->PMenuLista->defaultAction(), EntradasDoPopup().Abrir1);
}

TEST_F(ComandosTest, DroppingATriggerSendsTheTextThenRefreshes) {
    selecionar(filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)"));
    // The answer has to be queued before the action is triggered, since the question is asked and
    // answered while trigger() is still running.
    roteiro->responderSim();
    EntradasDoPopup().Delete1->trigger();
    EXPECT_EQ(roteiro->textos(),
              QStringList{"Confirma a exclusão da trigger \"SET_EMP_NO (EMPLOYEE)\"?"});
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Confirmacao);
    // The question quotes the whole caption, but the statement takes just what stands before the
    // parenthesis. "SET_EMP_NO (EMPLOYEE)" is cut to "SET_EMP_NO " with its space, which explains
    // the trailing blank in the expected text.
    EXPECT_EQ(enviados, (QStringList{"DROP TRIGGER SET_EMP_NO ", "AT_OBJ"}));
    EXPECT_TRUE(errosDoMotor.isEmpty()) << errosDoMotor.join('\n').toStdString();
    EXPECT_EQ(legendas(raiz("Triggers")),
              (QStringList{"POST_NEW_ORDER (SALES)", "SAVE_SALARY_CHANGE (EMPLOYEE)",
                           "SET_CUST_NO (CUSTOMER)"}));

    // No drops nothing, and the tree is rebuilt all the same.
    enviados.clear();
    // F5 on the category empties it here, and the assertion makes sure of that. When its one child
    // is back after the refused deletion, the tree must have been rebuilt; otherwise the final
    // count could not tell a rebuild from no change.
    selecionar(raiz("Views"));
    QTest::keyClick(arvore(), Qt::Key_F5);
    ASSERT_EQ(raiz("Views")->childCount(), 0);
    selecionar(filho(raiz("Triggers"), "SET_CUST_NO (CUSTOMER)"));
    roteiro->responderNao();
    ExcluirObjeto("SET_CUST_NO (CUSTOMER)");
    EXPECT_EQ(enviados, QStringList{"AT_OBJ"});
    EXPECT_EQ(raiz("Views")->childCount(), 1);
    EXPECT_EQ(raiz("Triggers")->childCount(), 3);
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

// Covers an ordinary name, a lower-case one and one with spaces and quotes. The question shows the
// name as it is, while the statement quotes it where SQL needs that and doubles inner quotes: Meu
// "X" becomes "Meu ""X""".
TEST_F(ComandosTest, DroppingOtherObjectsAndNamesThatNeedQuotes) {
    executar("CREATE GENERATOR GEN_LIVRE");
    executar("CREATE TABLE \"Meu \"\"X\"\"\" (\"id\" INTEGER)");
    executar("CREATE VIEW \"order\" AS SELECT * FROM COUNTRY");
    janela->IBTransacao.commit();
    montarObjetos();
    struct Caso {
        QStringList caminho;
        const char* pergunta;
        const char* comando;
    };
    const Caso casos[] = {
        {{"Generators (3)", "GEN_LIVRE"},
         "Confirma a exclusão do generator \"GEN_LIVRE\"?",
         "DROP GENERATOR GEN_LIVRE"},
        {{"Views (2)", "order"}, "Confirma a exclusão da view \"order\"?", "DROP VIEW \"order\""},
        {{"Tabelas (11)", "Meu \"X\""},
         "Confirma a exclusão da tabela \"Meu \"X\"\"?",
         "DROP TABLE \"Meu \"\"X\"\"\""},
    };
    // Texts and dialogs are cleared for each row so that the exact comparisons see that row alone.
    // The counts in the paths stay usable after earlier deletions, because caminho ignores the
    // number on a root.
    for (const Caso& c : casos) {
        enviados.clear();
        roteiro->limpar();
        QTreeWidgetItem* n = caminho(c.caminho);
        ASSERT_NE(n, nullptr) << c.comando;
        // caminho may have left the parent as the current node, and Delete1Click takes no
        // argument, so the target must be selected before the command runs.
        selecionar(n);
        roteiro->responderSim();
        Delete1Click();
        EXPECT_EQ(roteiro->textos(), QStringList{QString::fromUtf8(c.pergunta)});
        EXPECT_EQ(enviados, (QStringList{c.comando, "AT_OBJ"}));
    }
    EXPECT_TRUE(errosDoMotor.isEmpty()) << errosDoMotor.join('\n').toStdString();
    // Each category had gained one object and loses it again: generators go from 3 to 2, views
    // from 2 to 1, tables from 11 to 10.
    EXPECT_EQ(raiz("Generators")->text(0), "Generators (2)");
    EXPECT_EQ(raiz("Views")->text(0), "Views (1)");
    EXPECT_EQ(raiz("Tabelas")->text(0), "Tabelas (10)");
}

// An active trigger carries image 7 and an inactive one image 11. The entry's text, prepared by
// PMenuListaPopup, must name the opposite of the present state.
TEST_F(ComandosTest, SwitchingATriggerOffAndOn) {
    selecionar(filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)"));
    PMenuListaPopup();
    ASSERT_EQ(EntradasDoPopup().Ativar1->text(), "Desativar");
    EntradasDoPopup().Ativar1->trigger();
    EXPECT_EQ(enviados, QStringList{"ALTER TRIGGER SET_EMP_NO  INACTIVE "});
    // The statement rebuilt the tree, so the node is looked up again instead of being kept from
    // before the switch.
    QTreeWidgetItem* n = filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(ImagemDoNo(n), 11);
    selecionar(n);
    PMenuListaPopup();
    ASSERT_EQ(EntradasDoPopup().Ativar1->text(), "Ativar");
    EntradasDoPopup().Ativar1->trigger();
    EXPECT_EQ(enviados.last(), "ALTER TRIGGER SET_EMP_NO  ACTIVE ");
    EXPECT_EQ(ImagemDoNo(filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)")), 7);
    // Under an opened table the caption is the name alone.
    QTreeWidgetItem* t = caminho({"Tabelas (10)", "CUSTOMER", "Triggers (1)", "SET_CUST_NO"});
    selecionar(t);
    AlternarTrigger(t->text(0));
    // Here the caption has no parenthesis and so no space is left over from cutting it: one blank
    // before INACTIVE, against two when the trigger comes from the main list.
    EXPECT_EQ(enviados.last(), "ALTER TRIGGER SET_CUST_NO INACTIVE ");
    EXPECT_TRUE(errosDoMotor.isEmpty()) << errosDoMotor.join('\n').toStdString();
    EXPECT_EQ(ImagemDoNo(filho(raiz("Triggers"), "SET_CUST_NO (CUSTOMER)")), 11);
}

TEST_F(ComandosTest, SearchingTriggerSources) {
    // The source spells UPPER( in capitals while the word typed below is in lower case, so the
    // single row expected depends on a search that ignores case.
    executar(
        "CREATE TRIGGER MAIUSCULAS FOR COUNTRY BEFORE INSERT AS BEGIN NEW.CURRENCY = "
        "UPPER(NEW.CURRENCY); END");
    janela->IBTransacao.commit();
    selecionar(filho(raiz("Triggers"), "SET_EMP_NO (EMPLOYEE)"));
    roteiro->digitar("upper(");
    EntradasDoPopup().Procurar1->trigger();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Entrada);
    EXPECT_EQ(roteiro->exibidos()[0].titulo, "Vandrel");
    EXPECT_EQ(roteiro->exibidos()[0].texto, "Digite a palavra desejada");
    EXPECT_EQ(roteiro->exibidos()[0].padrao, "");
    EXPECT_EQ(enviados, QStringList{TObjetos::TextoProcurarEmTriggers("upper(")});
    EXPECT_EQ(linhasDoUltimoSelect, 1);
    // Cancelling searches for nothing: every trigger with a source.
    roteiro->cancelar();
    // Cancelling is treated as an empty word, which turns the pattern into '%%'. That matches any
    // source that is not null, so the expected number is counted from the database instead of
    // being written here.
    Procurar1Click();
    EXPECT_EQ(enviados.last(), TObjetos::TextoProcurarEmTriggers(QString()));
    EXPECT_EQ(
        linhasDoUltimoSelect,
        valor("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_SOURCE LIKE '%%'").toInt());
}

// The input may be the bare number, the full name in any case, or a number with blanks around it.
// All are resolved to a constraint name such as INTEG_12 before the description is shown.
TEST_F(ComandosTest, LocalizarInteg) {
    TObjetos obj(&janela->IBBanco, &janela->IBTransacao);
    // The first two rows compare the dialog with what DescreverConstraint returns, and so check
    // how the input is read. The third has its text written out, which checks the description
    // itself.
    const QString integ12 = obj.DescreverConstraint("INTEG_12");
    const struct {
        const char* digitado;
        QString mostrado;
    } casos[] = {
        {"12", integ12},
        {"integ_12", integ12},
        {" 28 ", "RDB$FOREIGN8 (EMPLOYEE) -Ref ( DEPARTMENT )\rCampos: DEPT_NO"},
    };
    ASSERT_TRUE(janela->LocalizarINTEG1->isEnabled());
    for (const auto& c : casos) {
        roteiro->limpar();
        roteiro->digitar(c.digitado);
        janela->LocalizarINTEG1->trigger();
        // One box asks and a second one shows the answer. The size is asserted because both are
        // indexed below.
        ASSERT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Entrada);
        EXPECT_EQ(roteiro->exibidos()[0].titulo, "Vandrel");
        EXPECT_EQ(roteiro->exibidos()[0].texto,
                  "Digite o INTEG desejado. Não precisa da palavra \"INTEG\"");
        EXPECT_EQ(roteiro->exibidos()[1].tipo, TipoCaixa::Mensagem);
        EXPECT_EQ(roteiro->exibidos()[1].texto, c.mostrado) << c.digitado;
    }
    roteiro->limpar();
    roteiro->cancelar();
    LocalizarINTEG1Click();
    // After a cancel only the input box has appeared: no description and no error message.
    EXPECT_EQ(roteiro->exibidos().size(), 1u);
}

// Records which builder "Create" opened, with its caption or its field.
struct ConstrutoresGravados final : ServicoConstrutores {
    // One entry per call, in call order. The table builder has no caption to record and leaves a
    // fixed word; a type change leaves field and table joined by a slash.
    QStringList abertos;
    void CriarTabela() override { abertos << "tabela"; }
    void CriarView(const QString& t) override { abertos << t; }
    void CriarProcedure(const QString& t) override { abertos << t; }
    void CriarGenerator(const QString& t) override { abertos << t; }
    void CriarTrigger(const QString& t) override { abertos << t; }
    void AlterarTipoCampo(const QString& c, const QString& t) override { abertos << c + "/" + t; }
    QWidget* AbrirGenerator(const QString& g) override {
        abertos << "generator " + g;
        return nullptr;
    }
    // These two calls leave no trace in the list and report that nothing was created.
    bool NovoCampo(QWidget*, const QString&) override { return false; }
    bool NovoIndice(QWidget*, const QString&) override { return false; }
};

TEST_F(ComandosTest, CreateOpensTheBuildersThroughTheirService) {
    executar("CREATE TABLE LOGICA (FLAG BOOLEAN)");
    janela->IBTransacao.commit();
    montarObjetos();
    // The builders are installed: "Create" on a table opens the real new-table dialog.
    selecionar(caminho({"Tabelas (11)", "JOB"}));
    QString aberto;
    // The dialog is modal, so trigger() does not return until it closes. The timer is set
    // beforehand and fires inside the dialog's own event loop, where it notes the title and closes
    // it; without that the test would hang.
    QTimer::singleShot(0, [&aberto] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            aberto = d->windowTitle();
            d->close();
        }
    });
    EntradasDoPopup().Create1->trigger();
    EXPECT_EQ(aberto, "Nova Tabela");
    // The builder's dialog does not go through the scripted dialogs, so nothing may have been
    // recorded there.
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();

    ConstrutoresGravados gravados;
    // The recorder is declared before its substitution and therefore outlives it: the service is
    // put back before the recorder is destroyed.
    Servico<ServicoConstrutores>::Substituto instalados(gravados);
    QStringList& abertos = gravados.abertos;
    // Seven nodes give six entries. The last, a user, has no builder, and calling Create1Click
    // directly on it must open nothing even without the menu's disabled state to prevent it.
    for (const QStringList& c :
         {QStringList{"Tabelas (11)", "JOB"}, QStringList{"Views (1)"},
          QStringList{"Procedures (10)", "ORG_CHART"}, QStringList{"Generators (2)"},
          QStringList{"Triggers (4)", "SET_EMP_NO (EMPLOYEE)"},
          QStringList{"Tabelas (11)", "LOGICA", "Campos (1)", "FLAG"},
          QStringList{"Usuários (2)", "SYSDBA"}}) {
        selecionar(caminho(c));
        Create1Click();
    }
    EXPECT_EQ(abertos, (QStringList{"tabela", "Nova View", "Nova Procedure", "Novo Generator",
                                    "Criar Trigger", "FLAG/LOGICA"}));
}

// Triggers of no table: listed with their event, opened alone, switched and dropped.
TEST_F(ComandosTest, DatabaseAndDdlTriggers) {
    // Four triggers without a table join the four already there, which gives the 8 in the root's
    // caption. Between them they cover a connection event, an inactive one with a position, a list
    // of DDL events and the catch-all form.
    executar("CREATE TRIGGER TR_CON ON CONNECT AS BEGIN END");
    executar("CREATE TRIGGER TR_TRS INACTIVE ON TRANSACTION START POSITION 3 AS BEGIN END");
    executar("CREATE TRIGGER TR_DDL BEFORE CREATE TABLE OR DROP TABLE AS BEGIN END");
    executar("CREATE TRIGGER TR_ANY AFTER ANY DDL STATEMENT AS BEGIN END");
    janela->IBTransacao.commit();
    montarObjetos();
    EXPECT_EQ(
        legendas(raiz("Triggers")),
        (QStringList{
            "POST_NEW_ORDER (SALES)", "SAVE_SALARY_CHANGE (EMPLOYEE)", "SET_CUST_NO (CUSTOMER)",
            "SET_EMP_NO (EMPLOYEE)", "TR_ANY (AFTER ANY DDL STATEMENT)", "TR_CON (ON CONNECT)",
            "TR_DDL (BEFORE CREATE TABLE OR DROP TABLE)", "TR_TRS (ON TRANSACTION START)"}));
    EXPECT_EQ(raiz("Triggers")->text(0), "Triggers (8)");
    EXPECT_EQ(ImagemDoNo(filho(raiz("Triggers"), "TR_TRS (ON TRANSACTION START)")), 11);
    // A table's own list leaves them out.
    {
        TObjetos obj(&janela->IBBanco, &janela->IBTransacao);
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        obj.ListaTriggers(q, "EMPLOYEE");
        QStringList nomes;
        // System names are stored in fixed-width columns and come padded with blanks, so they are
        // trimmed before the comparison.
        for (; !q.eof(); q.next()) nomes << q.asString(0).trimmed();
        EXPECT_EQ(nomes, (QStringList{"SAVE_SALARY_CHANGE", "SET_EMP_NO"}));
        // As isql's extract writes them.
        EXPECT_EQ(obj.ScriptTrigger("TR_TRS"),
                  (QStringList{"CREATE TRIGGER TR_TRS", "INACTIVE ON TRANSACTION START POSITION 3",
                               "AS BEGIN END", "@"}));
        // Just the two header lines are compared, leaving the body out.
        EXPECT_EQ(obj.ScriptTrigger("SET_EMP_NO").mid(0, 2),
                  (QStringList{"CREATE TRIGGER SET_EMP_NO FOR EMPLOYEE",
                               "ACTIVE BEFORE INSERT POSITION 0"}));
        // An unknown name gives an empty list, not a header without a body.
        EXPECT_TRUE(obj.ScriptTrigger("NAO_EXISTE").isEmpty());
    }

    // The popup of an active one, and "Abrir": a window of its own, no table window.
    QTreeWidgetItem* con = filho(raiz("Triggers"), "TR_CON (ON CONNECT)");
    // popup also leaves this node selected and the entries prepared for it, which the "Abrir" that
    // follows relies on.
    EXPECT_EQ(popup(con), (QStringList{"Abrir", "Criar trigger", "Deletar trigger", "Desativar",
                                       "Procurar..."}));
    EntradasDoPopup().Abrir1->trigger();
    EXPECT_TRUE(janela->findChildren<TFVTabela*>().isEmpty());
    QList<TFVTrigger*> janelas = janela->findChildren<TFVTrigger*>();
    ASSERT_EQ(janelas.size(), 1);
    EXPECT_EQ(janelas[0]->windowTitle(), "Trigger - TR_CON");
    EXPECT_TRUE(janelas[0]->MTrigger->isReadOnly());
    EXPECT_EQ(janelas[0]->MTrigger->toPlainText(),
              "CREATE TRIGGER TR_CON\nACTIVE ON CONNECT POSITION 0\nAS BEGIN END\n@");
    EXPECT_EQ(entradasJanelas(), QStringList{"Trigger - TR_CON"});

    // Switched off: the tree and the window (read again when shown) follow.
    selecionar(con);
    EntradasDoPopup().Ativar1->trigger();
    EXPECT_EQ(enviados.last(), "ALTER TRIGGER TR_CON  INACTIVE ");
    EXPECT_TRUE(errosDoMotor.isEmpty()) << errosDoMotor.join('\n').toStdString();
    EXPECT_EQ(ImagemDoNo(filho(raiz("Triggers"), "TR_CON (ON CONNECT)")), 11);
    // The window is hidden first so that its menu entry has to show it again, which is the moment
    // its text is read anew and turns from ACTIVE to INACTIVE.
    janelas[0]->hide();
    janela->MenuJanelas->actions()[0]->trigger();
    EXPECT_TRUE(janelas[0]->MTrigger->toPlainText().startsWith(
        "CREATE TRIGGER TR_CON\nINACTIVE ON CONNECT POSITION 0"));
    janelas[0]->close();
    // Closing leaves the window's deletion pending until events are processed. Delivering the
    // deferred deletions here makes it happen now, before the menu is checked; the pointers in
    // janelas must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(entradasJanelas().isEmpty());

    // Dropped.
    selecionar(filho(raiz("Triggers"), "TR_DDL (BEFORE CREATE TABLE OR DROP TABLE)"));
    roteiro->responderSim();
    EntradasDoPopup().Delete1->trigger();
    EXPECT_EQ(roteiro->textos().last(),
              "Confirma a exclusão da trigger \"TR_DDL (BEFORE CREATE TABLE OR DROP TABLE)\"?");
    // Earlier commands are still in the list, so the last two texts are taken. The event in the
    // caption contains SQL words of its own, and cutting at the parenthesis keeps them out of the
    // statement.
    EXPECT_EQ(enviados.mid(enviados.size() - 2), (QStringList{"DROP TRIGGER TR_DDL ", "AT_OBJ"}));
    EXPECT_TRUE(errosDoMotor.isEmpty()) << errosDoMotor.join('\n').toStdString();
    EXPECT_EQ(raiz("Triggers")->text(0), "Triggers (7)");
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

TEST_F(ComandosTest, JanelasListsEachWindowUntilItCloses) {
    QTreeWidgetItem* country = filho(raiz("Tabelas"), "COUNTRY");
    selecionar(country);
    EntradasDoPopup().Abrir1->trigger();
    // Opening a window can take the focus away, so the tree gets it back before the key is
    // pressed. Opening the same table again must give a second window, not bring back the first.
    arvore()->setFocus();
    selecionar(country);
    QTest::keyClick(arvore(), Qt::Key_Return);
    QList<TFVTabela*> janelas = janela->findChildren<TFVTabela*>();
    ASSERT_EQ(janelas.size(), 2);
    TFVTabela* a = janelas[0];
    TFVTabela* b = janelas[1];
    // Both windows have the same title, so the object name is what tells them apart. The menu
    // entries carry it as their data, and it has to be unique for an entry to find its window.
    EXPECT_NE(a->objectName(), b->objectName());
    EXPECT_EQ(a->windowTitle(), "Tabela - COUNTRY");
    EXPECT_EQ(b->windowTitle(), "Tabela - COUNTRY");
    EXPECT_EQ(entradasJanelas(), (QStringList{"Tabela - COUNTRY", "Tabela - COUNTRY"}));
    // The newest first; each entry brings its own window forward.
    QList<QAction*> entradas = janela->MenuJanelas->actions();
    EXPECT_EQ(entradas[0]->data().toString(), b->objectName());
    EXPECT_EQ(entradas[1]->data().toString(), a->objectName());
    // With both hidden, triggering one entry must show its own window and leave the other hidden.
    // Had either stayed visible, a mixed-up entry could go unnoticed.
    a->hide();
    b->hide();
    entradas[1]->trigger();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    entradas[0]->trigger();
    EXPECT_TRUE(b->isVisible());

    // Enter on a category opens nothing; "Abrir" on a user does nothing.
    selecionar(raiz("Tabelas"));
    QTest::keyClick(arvore(), Qt::Key_Return);
    EXPECT_EQ(AbrirObjeto(8, "SYSDBA"), nullptr);
    EXPECT_EQ(janela->findChildren<TFVTabela*>().size(), 2);

    // Once the other window is gone, the remaining title would be the same whichever one had
    // closed. The name shows that the right entry was removed.
    const QString nomeA = a->objectName();
    b->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entradasJanelas(), QStringList{"Tabela - COUNTRY"});
    EXPECT_EQ(janela->MenuJanelas->actions()[0]->data().toString(), nomeA);
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(entradasJanelas().isEmpty());
    EXPECT_TRUE(janela->findChildren<TFVTabela*>().isEmpty());
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

}  // namespace
