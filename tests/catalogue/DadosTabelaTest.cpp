// The table window's grid model under Qt's model tester (fatal: a broken rule
// of QAbstractItemModel ends the run) while the user reads, inserts, edits,
// posts, cancels and deletes rows, commits, rolls back and refreshes.
#include <QAbstractItemModelTester>
#include <QTableView>
#include <QToolButton>

#include "CatalogoFixture.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/VTabela.h"

namespace {

class DadosTabelaTest : public CatalogoTest {
protected:
    void SetUp() override {
        CatalogoTest::SetUp();
        conectarEmployee();
    }
    void TearDown() override {
        testador.reset();
        CatalogoTest::TearDown();
    }
    // The window as the object commands open it, watched from before its first read.
    TFVTabela* abrirComTestador(const QString& tabela) {
        auto* j = new TFVTabela(janela.get());
        j->IBTabela.tableName = tabela;
        ModeloTabela* m = j->DSTabela;
        testador = std::make_unique<QAbstractItemModelTester>(
            m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Beyond the tester: whenever the model speaks, its rows are the ones it
        // last announced (the table may change shape only inside a reset).
        conhecidas = m->rowCount();
        const auto conferir = [this, m] {
            EXPECT_EQ(m->rowCount(), conhecidas) << "rows changed unannounced";
        };
        QObject::connect(m, &QAbstractItemModel::modelAboutToBeReset, m, conferir);
        QObject::connect(m, &QAbstractItemModel::dataChanged, m, conferir);
        QObject::connect(m, &QAbstractItemModel::headerDataChanged, m, conferir);
        QObject::connect(m, &QAbstractItemModel::modelReset, m,
                         [this, m] { conhecidas = m->rowCount(); });
        j->show();
        EXPECT_TRUE(j->construida()) << roteiro->relatorio().toStdString();
        return j;
    }
    std::unique_ptr<QAbstractItemModelTester> testador;
    int conhecidas = 0;
};

TEST_F(DadosTabelaTest, RowsFromAnEmptyTableToCommitAndBack) {
    executar(
        "CREATE TABLE VAZIA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10), OBS BLOB "
        "SUB_TYPE TEXT)");
    TFVTabela* j = abrirComTestador("VAZIA");
    ASSERT_NE(j, nullptr);
    ModeloTabela* m = j->DSTabela;
    NavegadorDados* nav = j->DBNavigator1;
    ASSERT_EQ(m->rowCount(), 0);
    ASSERT_EQ(m->columnCount(), 3);
    const int id = j->IBTabela.fieldIndex("ID");
    const int nome = j->IBTabela.fieldIndex("NOME");

    // Three rows inserted and posted one by one, the last left in insert.
    for (int i = 1; i <= 3; ++i) {
        nav->clicar(NavegadorDados::Inserir);
        ASSERT_EQ(m->rowCount(), i);
        ASSERT_TRUE(m->setData(m->index(i - 1, id), i));
        ASSERT_TRUE(m->setData(m->index(i - 1, nome), QString("N%1").arg(i)));
        if (i < 3) nav->clicar(NavegadorDados::Gravar);
    }
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), "*");
    nav->clicar(NavegadorDados::Cancelar);
    EXPECT_EQ(m->rowCount(), 2);

    // Editing moves between rows (each move posts the row left behind).
    ASSERT_TRUE(m->setData(m->index(0, nome), "Um"));
    ASSERT_TRUE(m->setData(m->index(1, nome), "Dois"));
    nav->clicar(NavegadorDados::Primeiro);
    nav->clicar(NavegadorDados::Ultimo);
    EXPECT_EQ(m->index(0, nome).data().toString(), "Um");
    j->SBCommit->click();
    EXPECT_EQ(valor("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM VAZIA ORDER BY ID)"), "Um,Dois");
    EXPECT_EQ(m->rowCount(), 2);

    // A refused row (the key again) stays in edit; then it is cancelled.
    nav->clicar(NavegadorDados::Inserir);
    m->setData(m->index(2, id), 1);
    nav->clicar(NavegadorDados::Gravar);
    EXPECT_EQ(roteiro->exibidos().size(), 1u);
    nav->clicar(NavegadorDados::Cancelar);

    // Deleting through the navigator, rolled back; deleting every row, committed.
    nav->clicar(NavegadorDados::Primeiro);
    roteiro->responderSim();
    nav->clicar(NavegadorDados::Excluir);
    EXPECT_EQ(m->rowCount(), 1);
    j->SBRolback->click();
    EXPECT_EQ(m->rowCount(), 2);
    while (m->rowCount() > 0) ASSERT_TRUE(m->excluir());
    nav->clicar(NavegadorDados::Atualizar);
    j->SBCommit->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VAZIA"), "0");
    EXPECT_EQ(m->rowCount(), 0);
    // The navigator's commands on no row at all.
    for (auto b : {NavegadorDados::Primeiro, NavegadorDados::Ultimo, NavegadorDados::Editar,
                   NavegadorDados::Gravar, NavegadorDados::Cancelar, NavegadorDados::Atualizar})
        nav->clicar(b);
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(DadosTabelaTest, EmployeeRowsReadEditedAndRebuilt) {
    TFVTabela* j = abrirComTestador("EMPLOYEE");
    ASSERT_NE(j, nullptr);
    ModeloTabela* m = j->DSTabela;
    ASSERT_EQ(m->rowCount(), valor("SELECT COUNT(*) FROM EMPLOYEE").toInt());
    const int telefone = j->IBTabela.fieldIndex("PHONE_EXT");
    const int numero = j->IBTabela.fieldIndex("EMP_NO");
    const QString empregado = m->index(3, numero).data().toString();
    ASSERT_TRUE(m->setData(m->index(3, telefone), "9999"));
    // Moving the grid's current row posts the row left behind.
    j->GridDados->setCurrentIndex(m->index(5, telefone));
    EXPECT_EQ(j->IBTabela.recNo(), 5);
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Browse);
    j->SBCommit->click();
    EXPECT_EQ(valor("SELECT PHONE_EXT FROM EMPLOYEE WHERE EMP_NO = " + empregado), "9999");
    // The builders' rebuild reads everything anew under the same model.
    j->Reconstruir();
    EXPECT_TRUE(j->construida());
    EXPECT_EQ(m->rowCount(), valor("SELECT COUNT(*) FROM EMPLOYEE").toInt());
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

}  // namespace
