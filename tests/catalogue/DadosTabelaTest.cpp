// The table window's grid model under Qt's model tester (fatal: a broken rule
// of QAbstractItemModel ends the run) while the user reads, inserts, edits,
// posts, cancels and deletes rows, commits, rolls back and refreshes.
#include <QAbstractItemModelTester>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QProcess>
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
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m,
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

// A table of 2500 rows: the grid reads a chunk at a time as it scrolls and the
// navigator moves past what was read; a row inserted while the cursor is open
// shows once, and the last button reads the rest.
TEST_F(DadosTabelaTest, ALargeTableIsReadAsTheGridScrolls) {
    executar("CREATE TABLE GRANDE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
    executar(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2500) DO BEGIN "
        "INSERT INTO GRANDE VALUES (:I, 'N' || :I); I = I + 1; END END");
    TFVTabela* j = abrirComTestador("GRANDE");
    ASSERT_NE(j, nullptr);
    ModeloTabela* m = j->DSTabela;
    NavegadorDados* nav = j->DBNavigator1;
    ib::Table& t = j->IBTabela;
    const int id = t.fieldIndex("ID");
    const int nome = t.fieldIndex("NOME");
    // Opening reads the first chunk only.
    ASSERT_FALSE(t.allFetched());
    ASSERT_EQ(m->rowCount(), ib::Query::kChunkRows);
    EXPECT_EQ(t.rowCount(), ib::Query::kChunkRows);
    ASSERT_TRUE(m->canFetchMore({}));

    // "Next" on the last row read reads on.
    const int lidas = m->rowCount();
    ASSERT_TRUE(m->irPara(lidas - 1));
    EXPECT_TRUE(nav->botao(NavegadorDados::Proximo)->isEnabled());
    nav->clicar(NavegadorDados::Proximo);
    EXPECT_EQ(t.recNo(), lidas);
    EXPECT_GT(m->rowCount(), lidas);
    EXPECT_EQ(m->index(lidas, id).data().toString(), QString::number(lidas + 1));

    // A row inserted and posted while rows remain on the server, then edited.
    nav->clicar(NavegadorDados::Inserir);
    const int nova = t.recNo();
    ASSERT_TRUE(m->setData(m->index(nova, id), "9999"));
    ASSERT_TRUE(m->setData(m->index(nova, nome), "NOVA"));
    nav->clicar(NavegadorDados::Gravar);
    ASSERT_EQ(t.state(), ib::Table::State::Browse) << roteiro->relatorio().toStdString();
    while (m->canFetchMore({})) m->fetchMore({});
    ASSERT_EQ(m->rowCount(), 2501);
    int vistas = 0;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, id).data().toString() == "9999") ++vistas;
    EXPECT_EQ(vistas, 1);

    // "Last" after a refresh reads the rest and edits the last row.
    nav->clicar(NavegadorDados::Atualizar);
    ASSERT_EQ(m->rowCount(), ib::Query::kChunkRows);
    nav->clicar(NavegadorDados::Ultimo);
    EXPECT_EQ(m->rowCount(), 2501);
    EXPECT_EQ(t.recNo(), 2500);
    EXPECT_FALSE(nav->botao(NavegadorDados::Proximo)->isEnabled());
    const QString ultimo = m->index(2500, id).data().toString();
    ASSERT_TRUE(m->setData(m->index(2500, nome), "FIM"));
    j->SBCommit->click();  // posts the row in edit, commits and opens again
    EXPECT_EQ(valor("SELECT NOME FROM GRANDE WHERE ID = " + ultimo), "FIM");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRANDE"), "2501");
    EXPECT_EQ(m->rowCount(), ib::Query::kChunkRows);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

// Every column of a table as isql reads it, one line per row, by ID.
QStringList linhasPeloIsql(const QString& arquivo, const QString& select) {
    QProcess isql;
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", arquivo});
    isql.write(("SET HEADING OFF;\n" + select + ";\n").toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000)) ADD_FAILURE() << "isql did not finish";
    QStringList linhas;
    // The database's text is of character set NONE, written here in Windows-1252.
    for (const QString& l : QString::fromLatin1(isql.readAllStandardOutput()).split('\n'))
        if (l.trimmed().startsWith('#')) linhas << l.trimmed();
    return linhas;
}

// Every kind of column: each cell's editor opened and left with Enter writes
// nothing; text typed in an editor is what the server stores; the editor shows
// the exact value.
TEST_F(DadosTabelaTest, EveryKindEditedAsTextKeepsItsValue) {
    const QString arquivo = janela->EDBanco->text();
    const QString colunas =
        "ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, N4 NUMERIC(15,4), "
        "N2 NUMERIC(18,2), D DECIMAL(9,3), F FLOAT, DP DOUBLE PRECISION, DT DATE, TM TIME, "
        "TS TIMESTAMP, C CHAR(5), V VARCHAR(20), BO BOOLEAN, M BLOB SUB_TYPE TEXT";
    const QStringList valores{
        "1, -32768, 2147483647, 9223372036854775807, 1.2345, 1234567890123456.78, -123456.789, "
        "3.1415927, 0.30000000000000004, '2026-12-21', '23:59:59.9999', "
        "'2026-12-21 10:11:12.3456', 'ab', 'ação', TRUE, 'memo'",
        "2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL",
        "3, 7, -1, -9223372036854775808, -0.0001, -9999999999999999.99, 0.001, 1e-30, 1e300, "
        "'0001-01-01', '00:00:00.0001', '2026-02-01 00:00:00.0001', '', '', FALSE, ''"};
    for (const char* tabela : {"TIPOS", "TIPOS_ANTES"}) {
        executar(QString("CREATE TABLE %1 (%2)").arg(tabela, colunas));
        for (const QString& v : valores)
            executar(QString("INSERT INTO %1 VALUES (%2)").arg(tabela, v));
    }
    TFVTabela* j = abrirComTestador("TIPOS");
    ASSERT_NE(j, nullptr);
    QTableView* grade = j->GridDados;
    ModeloTabela* m = j->DSTabela;
    ASSERT_EQ(m->rowCount(), 3);
    const auto editar = [&](int linha, int coluna, const QString* novo) {
        const QModelIndex i = m->index(linha, coluna);
        grade->setCurrentIndex(i);
        QTest::keyClick(grade, Qt::Key_F2);
        QList<QLineEdit*> editores;
        for (QLineEdit* e : grade->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (e->isVisible()) editores << e;
        EXPECT_EQ(editores.size(), 1) << "cell " << linha << "," << coluna;
        EXPECT_TRUE(grade->viewport()->findChildren<QAbstractSpinBox*>().isEmpty());
        if (editores.size() != 1) return QString();
        QLineEdit* editor = editores.front();
        const QString texto = editor->text();
        EXPECT_EQ(texto, i.data().toString()) << "cell " << linha << "," << coluna;
        if (novo) editor->setText(*novo);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the closed editor goes
        return texto;
    };

    // What the editors show of the first row, exactly.
    QStringList vistos;
    for (int c = 1; c < m->columnCount() - 1; ++c) vistos << editar(0, c, nullptr);
    EXPECT_EQ(vistos, (QStringList{"-32768", "2147483647", "9223372036854775807", "1.2345",
                                   "1234567890123456.78", "-123456.789", "3.1415927",
                                   "0.30000000000000004", "21/12/2026", "23:59:59.9999",
                                   "21/12/2026 10:11:12.3456", "ab   ", "ação", "True"}));
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < m->columnCount() - 1; ++c) editar(r, c, nullptr);
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Browse) << "an unchanged cell was written";

    // The null row typed in, through the editors: the server converts each text.
    const QStringList digitados{
        "12",  "-7",  "1234567890123", "9876.5432",     "1234567890123456.79",      "0.5",
        "2.5", "0.1", "12/11/2026",    "08:09:10.1234", "01/02/2026 03:04:05.6789", "xy",
        "çé",  "true"};
    for (int c = 1; c < m->columnCount() - 1; ++c) editar(1, c, &digitados[c - 1]);
    grade->setCurrentIndex(m->index(0, 1));
    EXPECT_EQ(j->IBTabela.state(), ib::Table::State::Browse) << roteiro->relatorio().toStdString();
    QStringList lidos;
    for (int c = 1; c < m->columnCount() - 1; ++c) lidos << m->index(1, c).data().toString();
    EXPECT_EQ(lidos, (QStringList{"12", "-7", "1234567890123", "9876.5432", "1234567890123456.79",
                                  "0.500", "2.5", "0.1", "12/11/2026", "08:09:10.1234",
                                  "01/02/2026 03:04:05.6789", "xy   ", "çé", "True"}));
    j->SBCommit->click();
    j->close();
    QCoreApplication::processEvents();
    janela->SBCClick();
    ASSERT_FALSE(janela->IBBanco.connected());

    const auto igual = [](const QString& c) {
        return QString("A.%1 IS NOT DISTINCT FROM B.%1").arg(c);
    };
    QStringList condicoes;
    for (const char* c :
         {"S", "I", "B", "N4", "N2", "D", "F", "DP", "DT", "TM", "TS", "C", "V", "BO", "M"})
        condicoes << igual(c);
    EXPECT_EQ(linhasPeloIsql(arquivo,
                             "SELECT '#' || LIST(A.ID) FROM TIPOS A JOIN TIPOS_ANTES B "
                             "ON B.ID = A.ID AND " +
                                 condicoes.join(" AND ")),
              QStringList{"#1,3"});
    EXPECT_EQ(linhasPeloIsql(arquivo,
                             "SELECT '#' || S || '|' || I || '|' || B || '|' || N4 || '|' || N2 || "
                             "'|' || D || '|' || F || '|' || DP || '|' || "
                             "EXTRACT(DAY FROM DT) || '-' || EXTRACT(MONTH FROM DT) || '|' || TM "
                             "|| '|' || TS || '|' || C || '|' || V || '|' || BO || '|' || "
                             "COALESCE(M, 'NULL') FROM TIPOS WHERE ID = 2"),
              QStringList{"#12|-7|1234567890123|9876.5432|1234567890123456.79|0.500|2.5000000|"
                          "0.1000000000000000|12-11|"
                          "08:09:10.1234|2026-02-01 03:04:05.6789|xy   |çé|TRUE|NULL"});
}

}  // namespace
