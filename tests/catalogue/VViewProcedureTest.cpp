// The view window (script, rows, dependents) and the procedure window
// (parameters and source, read again at every activation).
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include "CatalogoFixture.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/VProcedure.h"
#include "catalogue/VView.h"
#include "ib/Database.h"
#include "ib/Query.h"
#include "support/AtivacaoDuranteTrabalho.h"
#include "workspace/Trabalho.h"

#include <QApplication>

namespace {

// Opens views and procedures of the EMPLOYEE database through the main window and compares what
// their windows show with what the catalogue returns for the same object. Each test starts
// connected, opens its windows by a direct call or through the tree's popup, changes or reads the
// database, and then checks text, rows and menu entries. The main window's connection and
// transaction are shared by the tests' own statements and the object windows, so commits between
// steps matter. Tests finish by requiring that no dialog box was shown.
class VViewProcedureTest : public CatalogoTest {
protected:
    void SetUp() override {
        CatalogoTest::SetUp();
        conectarEmployee();
    }
    // The item texts are returned untrimmed, so the blank padding of the names is part of what the
    // tests compare.
    QStringList dependentes(const TFVView* v) const {
        QStringList l;
        for (int i = 0; i < v->LKDependentes->count(); ++i) l << v->LKDependentes->item(i)->text();
        return l;
    }
};

TEST_F(VViewProcedureTest, ViewScriptRowsAndDependents) {
    executar(
        "CREATE VIEW PAISES (NOME, MOEDA) AS SELECT COUNTRY, CURRENCY FROM COUNTRY WHERE CURRENCY "
        "<> 'Euro'");
    janela->IBTransacao.commit();
    auto* v = qobject_cast<TFVView*>(AbrirObjeto(1, "PHONE_LIST"));
    auto* p = qobject_cast<TFVView*>(AbrirObjeto(1, "PAISES"));
    // Both casts are checked before any use: a failed ASSERT leaves the test, so the null pointer
    // is never dereferenced.
    ASSERT_TRUE(v && p);
    EXPECT_EQ(v->windowTitle(), "View - PHONE_LIST");
    EXPECT_EQ(v->size(), QSize(696, 480));
    EXPECT_TRUE(v->construida());
    // The source is fetched from the catalogue instead of being written out here, so the line
    // breaks and blanks stored with it have to appear unchanged in the editor.
    const QString fonte =
        valor("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PHONE_LIST'");
    EXPECT_EQ(v->RView->toPlainText(),
              "CREATE VIEW PHONE_LIST (EMP_NO, FIRST_NAME, LAST_NAME, PHONE_EXT, LOCATION, "
              "PHONE_NO)\nAS \n" +
                  fonte + " @");
    EXPECT_EQ(p->RView->toPlainText(), "CREATE VIEW PAISES (NOME, MOEDA)\nAS \n" +
                                           valor("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE "
                                                 "RDB$RELATION_NAME = 'PAISES'") +
                                           " @");
    // The relations it reads, by context, as the catalogue holds them.
    EXPECT_EQ(dependentes(v), (QStringList{QString("EMPLOYEE").leftJustified(31),
                                           QString("DEPARTMENT").leftJustified(31)}));
    // Names fill 31 characters: "COUNTRY" has 7 letters, so 24 blanks follow it.
    EXPECT_EQ(dependentes(p), QStringList{QString("COUNTRY").leftJustified(31)});
    // The editor's font.
    EXPECT_EQ(v->RView->font(), janela->RSQL->font());

    // Rows are read when "Dados" is first shown.
    EXPECT_FALSE(v->TIBView.active());
    // Changing the page is the only step between the two checks of TIBView, so it must be what
    // opens the query.
    v->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(v->TIBView.active());
    EXPECT_EQ(v->DSTIBView->rowCount(), valor("SELECT COUNT(*) FROM PHONE_LIST").toInt());
    p->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(p->DSTIBView->rowCount(), valor("SELECT COUNT(*) FROM PAISES").toInt());
    // Sections count from 0, so 1 is the second column, and its heading is the view's own name
    // MOEDA, not the table's CURRENCY.
    EXPECT_EQ(p->DSTIBView->headerData(1, Qt::Horizontal).toString(), "MOEDA");

    QStringList entradas;
    for (QAction* a : janela->MenuJanelas->actions()) entradas << a->text();
    // The window opened last comes first.
    EXPECT_EQ(entradas, (QStringList{"View - PAISES", "View - PHONE_LIST"}));
    v->close();
    p->close();
    // Deferred deletions are delivered explicitly, because no event loop runs here to destroy the
    // closed windows before the menu is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela->MenuJanelas->actions().isEmpty());
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

// Activating an object window reads the catalogue on the main connection: while
// a work holds that connection the activation waits, and the window reads
// once the work has ended. Nothing reaches the connection meanwhile (ib would
// refuse it and the general error box would show).
TEST_F(VViewProcedureTest, AnActivationDuringAWorkReadsOnlyAfterIt) {
    selecionar(filho(raiz("Procedures"), "GET_EMP_PROJ"));
    EntradasDoPopup().Abrir1->trigger();
    QList<TFVProcedure*> janelas = janela->findChildren<TFVProcedure*>();
    ASSERT_EQ(janelas.size(), 1);
    TFVProcedure* w = janelas[0];
    // The procedure window must lose activation first; if it were still active, activating it
    // again would cause no event and the test would prove nothing.
    janela->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(w->isActiveWindow());
    {
        // Ends a transaction left open by earlier reading, so that the ALTER starts in a new one.
        if (janela->IBTransacao.inTransaction()) janela->IBTransacao.commit();
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        q.setSql(
            "ALTER PROCEDURE GET_EMP_PROJ (EMP_NO SMALLINT) RETURNS (PROJ_ID CHAR(5)) AS "
            "BEGIN SUSPEND; END");
        q.execSql();
        janela->IBTransacao.commit();
    }
    const QString antes = w->MProc->toPlainText();
    // The old and new sources must differ, or the last comparison would pass even if the window
    // never read again.
    ASSERT_NE(antes, "BEGIN SUSPEND; END");
    // The counter is static and may already be above zero, so later checks compare against this
    // starting value.
    const int recusadas = ib::Database::refusedCalls();
    // The lambda samples the editor while the work holds the connection; the old text there shows
    // that the activation has not read yet.
    const QString durante = testsupport::LidoAoAtivarDuranteUmTrabalho(
        *janela, w, [&] { return w->MProc->toPlainText(); }, "SELECT COUNT(*) FROM RDB$PROCEDURES");
    EXPECT_EQ(durante, antes);
    EXPECT_EQ(ib::Database::refusedCalls(), recusadas);
    // Lets the waiting activation run now that the work is over; without it the editor would still
    // hold the old text.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->MProc->toPlainText(), "BEGIN SUSPEND; END");
    EXPECT_EQ(ib::Database::refusedCalls(), recusadas);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(VViewProcedureTest, ProcedureParametersAndSourceReadAtEachActivation) {
    selecionar(filho(raiz("Procedures"), "GET_EMP_PROJ"));
    EntradasDoPopup().Abrir1->trigger();
    QList<TFVProcedure*> janelas = janela->findChildren<TFVProcedure*>();
    // Guards the index below, and shows that the menu command made exactly one window.
    ASSERT_EQ(janelas.size(), 1);
    TFVProcedure* w = janelas[0];
    EXPECT_EQ(w->windowTitle(), "Procedure - GET_EMP_PROJ");
    EXPECT_EQ(w->size(), QSize(688, 453));
    EXPECT_EQ(w->EDParametro->text(), "EMP_NO");
    EXPECT_EQ(w->EDRetorno->text(), "PROJ_ID");
    EXPECT_EQ(w->MProc->toPlainText(), valor("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                             "WHERE RDB$PROCEDURE_NAME = 'GET_EMP_PROJ'"));
    EXPECT_EQ(janela->MenuJanelas->actions().value(0)->text(), "Procedure - GET_EMP_PROJ");

    // Changed meanwhile: the next activation reads it again.
    janela->IBTransacao.commit();
    executar(
        "ALTER PROCEDURE GET_EMP_PROJ (EMP_NO SMALLINT, DESDE DATE) RETURNS (PROJ_ID CHAR(5), "
        "HORAS INTEGER) AS "
        "BEGIN SUSPEND; END");
    // Called directly, so the second reading does not depend on the window system granting focus.
    w->FormActivate();
    // Both boxes are rebuilt from the altered procedure, with names joined by a comma and a blank:
    // EMP_NO becomes "EMP_NO, DESDE".
    EXPECT_EQ(w->EDParametro->text(), "EMP_NO, DESDE");
    EXPECT_EQ(w->EDRetorno->text(), "PROJ_ID, HORAS");
    EXPECT_EQ(w->MProc->toPlainText(), "BEGIN SUSPEND; END");

    // No inputs, no outputs, and a name of exactly 31 characters.
    const QString longo = "PROCEDIMENTO_DE_NOME_BEM_LONGO1";
    // At 31 characters the name fills the whole padded width and has no trailing blanks, the limit
    // case for code that trims or pads names.
    ASSERT_EQ(longo.size(), 31);
    executar("CREATE PROCEDURE " + longo + " AS BEGIN END");
    janela->IBTransacao.commit();
    auto* org = qobject_cast<TFVProcedure*>(AbrirObjeto(2, "ORG_CHART"));
    ASSERT_NE(org, nullptr);
    EXPECT_EQ(org->EDParametro->text(), "");
    EXPECT_EQ(org->EDRetorno->text(), "HEAD_DEPT, DEPARTMENT, MNGR_NAME, TITLE, EMP_CNT");
    auto* vazio = qobject_cast<TFVProcedure*>(AbrirObjeto(2, longo));
    ASSERT_NE(vazio, nullptr);
    EXPECT_EQ(vazio->EDParametro->text(), "");
    EXPECT_EQ(vazio->EDRetorno->text(), "");
    // The stored source begins after AS, so only the body is expected.
    EXPECT_EQ(vazio->MProc->toPlainText(), "BEGIN END");
    EXPECT_EQ(vazio->MProc->font(), janela->RSQL->font());

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList entradas;
    for (QAction* a : janela->MenuJanelas->actions()) entradas << a->text();
    // The closed window's entry is gone and the other two stay, newest first: alphabetical order
    // would have put ORG_CHART ahead.
    EXPECT_EQ(entradas, (QStringList{"Procedure - " + longo, "Procedure - ORG_CHART"}));
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

}  // namespace
