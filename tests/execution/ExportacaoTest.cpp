// The exports of a result on the real main window, connected to a fresh
// EMPLOYEE copy on the embedded engine: the text file, the spreadsheet (read
// back from the .xlsx) and the copy into another database.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

#include "execution/ArqTxt.h"
#include "execution/CopiaBanco.h"
#include "execution/FonteDados.h"
#include "execution/Planilha.h"
#include "ib/Query.h"
#include "ib/Table.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "platform/Shell.h"
#include "programa/Subsistemas.h"
#include "support/DiscoCheio.h"
#include "support/LeitorXlsx.h"
#include "support/TestDatabases.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/ServicoExportacao.h"
#include "workspace/splash.h"

namespace {

using testsupport::lerXlsx;

// Runs the three exports of a query result through the main window and reads back what they
// produce. SetUp points the program folder at a temporary folder, replaces the object tree by an
// idle one and connects to a fresh database copy. A test queues its dialog answers in roteiro,
// runs a text with an EXPORTAR suffix or triggers a menu action, and then examines the file, the
// workbook or the target database. shell records which files were handed over for opening.
// TearDown closes the window before it takes away the substitute and the folder it relied on.
class Exportacao : public ::testing::Test {
protected:
    // Stands in for the tree service and builds nothing, so these tests do not depend on the
    // object tree.
    struct ArvoreParada final : ServicoArvore {
        void MontarObjetos() override {}
    };

    void SetUp() override {
        InstalarSubsistemas();
        // The splash duration is shared by the whole program, so zero here spares every later
        // window the wait as well.
        TFsplash::duracaoMs() = 0;
        // Set before the window exists, so that whatever it writes lands in the temporary folder;
        // the folder applies to the whole program and TearDown clears it again.
        platform::definirPastaPrograma(pasta.path());
        // In place before the window is created, so that no tree request can reach another
        // implementation.
        arvore_.emplace(arvoreParada_);
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
        banco = testsupport::copyOfEmployee(pasta);
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        janela->SBCClick();
        // Without a connection every later step would fail for an unrelated reason; the dialog
        // report tells why it was refused.
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    }

    void TearDown() override {
        if (janela) {
            // Queued before close(), since an answer has to be ready when the box opens; without a
            // connection it would be left over.
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        arvore_.reset();
        platform::definirPastaPrograma(QString());
    }

    // Goes through the editor page because the run button is off on the result page, where the
    // previous run left the window.
    void executar(const QString& texto) {
        janela->RSQL->setPlainText(texto);
        janela->PageControl2->setCurrentIndex(0);
        janela->AtualizarEstados();
        janela->SBExecutar->click();
    }

    QByteArray resultado() const {
        QFile f(pasta.file("Resultado.txt"));
        // The marker keeps a file that was not written apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The first value of a query on a database of its own connection.
    static QString consultar(const QString& caminho, const QString& sql) {
        // A separate connection sees just what has been committed, which is what the copy tests
        // need to know about a target.
        ib::Database outro;
        outro.databaseName = caminho;
        testsupport::setCredentials(outro, "SYSDBA", "masterkey");
        outro.open();
        ib::Transaction t(&outro);
        ib::Query q(&outro, &t);
        q.setSql(sql);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.asString(0);
    }

    testsupport::TempFolder pasta;
    QString banco;
    platform::RoteiroDeDialogos roteiro;
    platform::RegistroDoShell shell;
    // TearDown resets this by hand: members are destroyed in reverse order, so the tree substitute
    // declared below would otherwise go before the window that uses it.
    std::unique_ptr<TFPrincipal> janela;

private:
    ArvoreParada arvoreParada_;
    // Declared after the stub it is made from, so that it is destroyed first.
    std::optional<Servico<ServicoArvore>::Substituto> arvore_;
};

// ---------------------------------------------------------------------------
// Text

TEST_F(Exportacao, TextoTemAsLargurasPorTipoDeCampoEAbreOArquivo) {
    // One yes for including the blobs and one for opening the file, in the order in which the
    // questions come.
    roteiro->responderSim().responderSim();
    const QString sql =
        "SELECT CAST('AB' AS CHAR(5)) AS CODIGO_DO_CLIENTE, CAST(7 AS INTEGER) AS ID,\n"
        "       CAST(NULL AS VARCHAR(4)) AS N FROM RDB$DATABASE";
    executar(sql + " EXPORTAR TXT");
    // The title's own line break ends in CR LF, as every line of the file.
    const QByteArray esperado = "RESULTADO OBTIDO PELO SQL: " + sql.toUtf8().replace("\n", "\r\n") +
                                "\r\n" + "CODIGO_DO_CLIENTE " + "ID" + QByteArray(30, ' ') +
                                "N    \r\n" + "AB" + QByteArray(16, ' ') + "7" +
                                QByteArray(31, ' ') + QByteArray(5, ' ') + "\r\n";
    // A column is as wide as its title or its type, whichever is longer, plus a blank. The 17
    // letters of CODIGO_DO_CLIENTE beat CHAR(5) and give 18, so "AB" gets 16 blanks; INTEGER takes
    // 32, so "7" gets 31; VARCHAR(4) takes 5, all blank for a null.
    EXPECT_EQ(resultado(), esperado);
    EXPECT_EQ(roteiro->textos(),
              QStringList({"Deseja incluir os blobs?", "Deseja visualizar o arquivo gerado?"}));
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    ASSERT_EQ(shell->chamadas().size(), 1u);
    EXPECT_EQ(shell->chamadas()[0].alvo, pasta.file("Resultado.txt"));
    // Neither the group nor other users may read the file, which holds data from the database.
    const auto permissoes = QFile(pasta.file("Resultado.txt")).permissions();
    EXPECT_FALSE(permissoes & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(Exportacao, TextoLongoTerminaEmReticenciasENaoIncluiBlobsComNao) {
    // 46 characters, chosen to be longer than the width the export gives a text blob; the checks
    // below confirm that it does not fit.
    const QByteArray valor = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
    const QString sql = "SELECT CAST('" + QString(valor) +
                        "' AS BLOB SUB_TYPE TEXT) AS B, CAST(1 AS INTEGER) AS ID FROM RDB$DATABASE";
    roteiro->responderSim().responderNao();
    executar(sql + " EXPORTAR TXT");
    QList<QByteArray> linhas = resultado().split('\n');
    // Title, header and one row, plus the empty piece that split() leaves after the last line
    // break.
    ASSERT_EQ(linhas.size(), 4) << resultado().constData();
    // The width is read from the file: the second title starts where the first column ends.
    const qsizetype largura = linhas[1].indexOf("ID");
    ASSERT_GT(largura, 3);
    ASSERT_LT(largura, valor.size()) << "the blob's column is narrower than its value";
    // The dots take the last three places of the column instead of being added to it, so the
    // columns after it stay aligned.
    EXPECT_EQ(linhas[2].left(largura), valor.left(largura - 3) + "...");
    EXPECT_EQ(linhas[2].size(), linhas[1].size()) << "the cut keeps the width";

    // The second run answers no to the blobs, and the blob column must vanish from the header and
    // the row, not merely be blank.
    roteiro->limpar();
    roteiro->responderNao().responderNao();
    executar(sql + " EXPORTAR TXT");
    linhas = resultado().split('\n');
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[1], "ID" + QByteArray(30, ' ') + "\r");
    EXPECT_EQ(linhas[2], "1" + QByteArray(31, ' ') + "\r");
    EXPECT_TRUE(shell->chamadas().empty());
}

TEST_F(Exportacao, TextoSemLinhasTemDuasLinhasEAcentosEmUtf8) {
    roteiro->responderSim().responderNao();
    executar("SELECT COUNTRY FROM COUNTRY WHERE 1 = 0 EXPORTAR TXT");
    // A result without rows still gets its title and header line. COUNTRY has 7 letters and 9
    // blanks, so its column is 16 wide.
    EXPECT_EQ(resultado(),
              "RESULTADO OBTIDO PELO SQL: SELECT COUNTRY FROM COUNTRY WHERE 1 = 0\r\n"
              "COUNTRY" +
                  QByteArray(9, ' ') + "\r\n");

    roteiro->responderSim().responderNao();
    // The engine takes a text with the word SET for a command: the literal
    // carries its character set instead.
    executar("SELECT CAST(_UTF8 'ação' AS VARCHAR(6)) AS P FROM RDB$DATABASE EXPORTAR TXT");
    const QList<QByteArray> linhas = resultado().split('\n');
    ASSERT_EQ(linhas.size(), 4) << resultado().constData() << roteiro->relatorio().toStdString();
    // Four characters and three blanks: the width counts characters, not bytes.
    EXPECT_EQ(linhas[2], QByteArray("a\xc3\xa7\xc3\xa3o   \r"));
    EXPECT_TRUE(linhas[0].contains("'a\xc3\xa7\xc3\xa3o'"));
}

TEST_F(Exportacao, TextoQueNaoPodeSerGravadoParaSemASegundaPergunta) {
    // A folder with the file's own name makes the write fail whatever rights the test runs with.
    ASSERT_TRUE(QDir(pasta.path()).mkdir("Resultado.txt"));
    roteiro->responderSim();
    executar("SELECT COUNTRY FROM COUNTRY EXPORTAR TXT");
    const QStringList textos = roteiro->textos();
    // Just the blob question and the error: offering to open a file that was not written would be
    // a third box.
    ASSERT_EQ(textos.size(), 2) << roteiro->relatorio().toStdString();
    EXPECT_EQ(textos[0], "Deseja incluir os blobs?");
    EXPECT_TRUE(textos[1].startsWith("Não foi possível gravar o arquivo "))
        << textos[1].toStdString();
    EXPECT_TRUE(shell->chamadas().empty());
}

TEST_F(Exportacao, MenuDaGradeCriaOTxtDoUltimoComando) {
    executar("SELECT COUNTRY FROM COUNTRY WHERE COUNTRY = 'Fiji'");
    roteiro->responderSim().responderNao();
    const QList<QAction*> acoes = janela->PopupDados->actions();
    ASSERT_EQ(acoes.size(), 3);
    EXPECT_EQ(acoes[1]->text(), "Criar txt");
    // The menu has no text of its own to export, so the title in the file must come from the
    // command run last.
    acoes[1]->trigger();
    EXPECT_EQ(resultado(),
              "RESULTADO OBTIDO PELO SQL: SELECT COUNTRY FROM COUNTRY WHERE COUNTRY = 'Fiji'\r\n"
              "COUNTRY         \r\nFiji            \r\n");
}

// ---------------------------------------------------------------------------
// Spreadsheet

TEST(LetrasColuna, SeguemATabelaDeCentoECinquentaESeisEDepoisOMesmoPadrao) {
    QStringList tabela;
    // Builds the expected names independently: 26 single letters and then 5 × 26 pairs from AA to
    // EZ, 156 in all.
    for (char c = 'A'; c <= 'Z'; ++c) tabela << QString(QChar(c));
    for (char p = 'A'; p <= 'E'; ++p)
        for (char c = 'A'; c <= 'Z'; ++c) tabela << QString(QChar(p)) + QChar(c);
    ASSERT_EQ(tabela.size(), 156);
    for (int i = 1; i <= 156; ++i) EXPECT_EQ(LetrasColuna(i), tabela[i - 1]) << i;
    // Counting starts at 1. 157 = 6 × 26 + 1 gives F and A; 702 = 26 × 26 + 26 is the last pair,
    // and 703 opens the names with three letters.
    EXPECT_EQ(LetrasColuna(157), "FA");
    EXPECT_EQ(LetrasColuna(702), "ZZ");
    EXPECT_EQ(LetrasColuna(703), "AAA");
}

TEST_F(Exportacao, PlanilhaDeUmaConsultaComTituloCabecalhoETipos) {
    const QString sql =
        "SELECT EMP_NO, FIRST_NAME, SALARY, HIRE_DATE, CAST(NULL AS VARCHAR(5)) "
        "AS NADA FROM EMPLOYEE WHERE EMP_NO = 2";
    executar(sql + " EXPORTAR XLS");
    // Unlike the text file, the spreadsheet asks nothing: it is written and handed over for
    // opening at once.
    EXPECT_TRUE(roteiro->textos().isEmpty()) << roteiro->relatorio().toStdString();
    const QString arquivo = pasta.file("Planilhas/Pasta1.xlsx");
    ASSERT_EQ(shell->chamadas().size(), 1u);
    EXPECT_EQ(shell->chamadas()[0].alvo, arquivo);
    const auto livro = lerXlsx(arquivo);
    ASSERT_TRUE(livro.erro.isEmpty()) << livro.erro.toStdString();
    ASSERT_EQ(livro.planilhas.size(), 1u);
    const auto& p = livro.planilhas[0];
    EXPECT_EQ(p.nome, "Plan1");
    // Title, SQL, header and one record. The selection rests on A4, the first cell under the
    // header.
    EXPECT_EQ(p.linhas, 4);
    EXPECT_EQ(p.selecao, "A4");
    struct Caso {
        const char *celula, *tipo, *valor, *cor, *formato;
    };
    // Colours are written with the alpha first: red for the title, blue for the header. The date
    // is a serial number counted in days, so 1988-12-28 is 32505, and it needs the format to be
    // shown as a date.
    const Caso casos[] = {
        {"A1", "inlineStr", "RESULTADO OBTIDO PELA SQL:", "FFFF0000", ""},
        {"A2", "inlineStr", "", "", ""},
        {"A3", "inlineStr", "EMP_NO", "FF0000FF", ""},
        {"B3", "inlineStr", "FIRST_NAME", "FF0000FF", ""},
        {"E3", "inlineStr", "NADA", "FF0000FF", ""},
        {"A4", "", "2", "", ""},
        {"B4", "inlineStr", "Robert", "", ""},
        {"C4", "", "105900", "", ""},
        {"D4", "", "32505", "", "dd/mm/yyyy hh:mm:ss"},  // 1988-12-28
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.celula);
        // at() throws on a missing key, so absence is reported here under the cell's name.
        ASSERT_TRUE(p.celulas.count(c.celula));
        const auto& cel = p.celulas.at(c.celula);
        EXPECT_EQ(cel.tipo, c.tipo);
        // The table leaves A2 empty because its expected value is the SQL held in a variable, not
        // a constant.
        if (QByteArray(c.celula) == "A2")
            EXPECT_EQ(cel.valor, sql);
        else
            EXPECT_EQ(cel.valor, c.valor);
        EXPECT_EQ(cel.cor, c.cor);
        EXPECT_EQ(cel.formato, c.formato);
    }
    EXPECT_FALSE(p.celulas.count("E4")) << "null is an empty cell";

    // A second export never writes over the first, which may still be open.
    executar("SELECT COUNTRY FROM COUNTRY WHERE 1 = 0 EXPORTAR XLS");
    // The first workbook is read again after the second export: it must still hold its record,
    // while the new one takes the next number.
    EXPECT_EQ(lerXlsx(arquivo).planilhas.at(0).celulas.at("B4").valor, "Robert");
    const auto vazio = lerXlsx(pasta.file("Planilhas/Pasta2.xlsx"));
    ASSERT_EQ(vazio.planilhas.size(), 1u);
    EXPECT_EQ(vazio.planilhas[0].linhas, 3) << "title and header only";
    EXPECT_EQ(vazio.planilhas[0].celulas.at("A3").valor, "COUNTRY");
}

TEST_F(Exportacao, PlanilhaNomeiaColunasDepoisDeZ) {
    QString sql = "SELECT ";
    for (int i = 1; i <= 30; ++i)
        sql += QString("%1 AS C%2%3").arg(i).arg(i).arg(i < 30 ? ", " : "");
    executar(sql + " FROM RDB$DATABASE EXPORTAR XLS");
    const auto livro = lerXlsx(pasta.file("Planilhas/Pasta1.xlsx"));
    ASSERT_EQ(livro.planilhas.size(), 1u);
    const auto& c = livro.planilhas[0].celulas;
    // Column 26 is Z, 27 is AA and 30 is AD. Row 3 is the header and row 4 the single record.
    EXPECT_EQ(c.at("Z3").valor, "C26");
    EXPECT_EQ(c.at("AA3").valor, "C27");
    EXPECT_EQ(c.at("AD3").valor, "C30");
    EXPECT_EQ(c.at("AD4").valor, "30");
}

TEST_F(Exportacao, PlanilhaDaJanelaDeTabelaTemONomeDaTabela) {
    ib::Table tabela(&janela->IBBanco, &janela->IBTransacao);
    // The table reads in the window's transaction, which must be active before it is opened.
    janela->IBTransacao.ensureStarted();
    tabela.tableName = "COUNTRY";
    tabela.open();
    // Called through the service, without a window for the table.
    Servico<ServicoExportacao>::obter().PlanilhaDaTabela(tabela);
    const auto livro = lerXlsx(pasta.file("Planilhas/Pasta1.xlsx"));
    ASSERT_EQ(livro.planilhas.size(), 1u);
    const auto& p = livro.planilhas[0];
    EXPECT_EQ(p.celulas.at("A1").valor, "Tabela : COUNTRY");
    EXPECT_EQ(p.celulas.at("A1").cor, "FFFF0000");
    EXPECT_EQ(p.celulas.at("A2").valor, "COUNTRY");
    EXPECT_EQ(p.celulas.at("B2").cor, "FF0000FF");
    EXPECT_EQ(p.celulas.at("A3").valor, "USA");
    // A table's sheet has no SQL line: the title and the header take rows 1 and 2, so the records
    // are the row count minus 2.
    EXPECT_EQ(QString::number(p.linhas - 2), consultar(banco, "SELECT COUNT(*) FROM COUNTRY"));
}

TEST_F(Exportacao, PlanilhaAlemDoLimiteDeLinhasSegueEmOutraEAvisa) {
    ib::Query q(&janela->IBBanco, &janela->IBTransacao);
    janela->IBTransacao.ensureStarted();
    q.setSql("SELECT COUNTRY FROM COUNTRY ORDER BY COUNTRY ROWS 5");
    q.open();
    FonteConsulta fonte(q);
    // A limit of 3 rows forces the split without a large result. The three heading rows fill the
    // first sheet, the next takes Australia and the two countries after it, and the last takes the
    // remaining two, with England in its second row.
    TPlanilha planilha(fonte, "t", 3);
    // One message covers the whole export, not one for every sheet started.
    EXPECT_EQ(roteiro->textos(),
              QStringList({"O resultado passou de 3 linhas, o limite de uma planilha: as linhas "
                           "seguintes estão em Plan2 a Plan3."}));
    const auto livro = lerXlsx(planilha.arquivo());
    ASSERT_EQ(livro.planilhas.size(), 3u);
    EXPECT_EQ(livro.planilhas[1].celulas.at("A1").valor, "Australia");
    EXPECT_EQ(livro.planilhas[2].celulas.at("A2").valor, "England");
}

// A real result one row past a sheet: slow under the sanitizers, so it runs
// only when VANDREL_TESTES_GRANDES is set.
TEST_F(Exportacao, PlanilhaDeUmMilhaoDeLinhasPassaParaPlan2) {
    if (qEnvironmentVariableIsEmpty("VANDREL_TESTES_GRANDES"))
        GTEST_SKIP() << "set VANDREL_TESTES_GRANDES=1 to run";
    executar("CREATE TABLE GRANDE (ID INTEGER)");
    executar("COMMIT");
    // The loop runs inside the server as a single statement, which spares a round trip for each of
    // the 1,048,577 rows.
    executar(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1048577) DO BEGIN "
        "INSERT INTO GRANDE VALUES (:I); I = I + 1; END END");
    executar("COMMIT");
    ASSERT_EQ(consultar(banco, "SELECT COUNT(*) FROM GRANDE"), "1048577")
        << roteiro->relatorio().toStdString();
    executar("SELECT ID FROM GRANDE ORDER BY ID EXPORTAR XLS");
    const auto livro = lerXlsx(pasta.file("Planilhas/Pasta1.xlsx"));
    ASSERT_TRUE(livro.erro.isEmpty()) << livro.erro.toStdString();
    ASSERT_EQ(livro.planilhas.size(), 2u);
    // The row limit of an .xlsx sheet: 3 heading rows and 1,048,573 records. The 4 records left,
    // 1048574 to 1048577, make up the second sheet.
    EXPECT_EQ(livro.planilhas[0].linhas, 1048576);
    // Rows 1 to 3 are the title and the header: ID 1048574 is the first past the sheet.
    EXPECT_EQ(livro.planilhas[1].celulas.at("A1").valor, "1048574");
    EXPECT_EQ(livro.planilhas[1].linhas, 4);
    ASSERT_EQ(roteiro->textos().size(), 1);
    EXPECT_TRUE(roteiro->textos()[0].contains("Plan2"));
}

// ---------------------------------------------------------------------------
// Copy into another database

TEST(CopiaBanco, NomeDaTabelaDepoisDoFrom) {
    // Only the first table after FROM counts. An unquoted name is raised to upper case, as
    // Firebird stores it, and a quoted one keeps its case. The keyword itself must be in upper
    // case: "select * from COUNTRY" gives an empty name.
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT * FROM COUNTRY", "COUNTRY"},
        {"SELECT * FROM  COUNTRY  WHERE 1 = 1", "COUNTRY"},
        {"SELECT e.EMP_NO FROM EMPLOYEE e JOIN DEPARTMENT d ON d.DEPT_NO = e.DEPT_NO", "EMPLOYEE"},
        {"SELECT * FROM EMPLOYEE\nWHERE EMP_NO = 2", "EMPLOYEE"},
        {"SELECT * FROM employee", "EMPLOYEE"},
        {"SELECT * FROM \"Minha\"", "Minha"},
        {"select * from COUNTRY", ""},
    };
    for (const auto& [sql, tabela] : casos) EXPECT_EQ(NomeTabelaDoSQL(sql), tabela) << sql;
}

TEST(CopiaBanco, CreateDatabaseComUsuarioESenhaLiterais) {
    // A single quote inside a literal is doubled, in the path as well as in the password; a double
    // quote needs no change there.
    EXPECT_EQ(ComandoCriarBanco("/d/o'b.fdb", "SYSDBA", "a'b\"c"),
              "CREATE DATABASE '/d/o''b.fdb' USER 'SYSDBA'\nPASSWORD 'a''b\"c'\n");
}

TEST_F(Exportacao, CopiaParaUmBancoNovo) {
    const QString novo = pasta.file("NOVO_BANCO.fdb");
    // "No" to an existing database means a new one, and the name of the file to create is asked
    // for next.
    roteiro->responderNao().escolherArquivo(novo);
    executar("SELECT * FROM COUNTRY EXPORTAR GDB");
    // The question, the file dialog and the closing message, so index 2 holds the outcome.
    ASSERT_EQ(roteiro->textos().size(), 3) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->textos()[0], "Criar a tabela em um banco de dados existente?");
    EXPECT_EQ(roteiro->textos()[2], "Concluido");
    // The inner ORDER BY makes both databases list the rows in the same order, so the two results
    // can be compared as plain text.
    const QString lista =
        "SELECT LIST(COUNTRY || ':' || CURRENCY, ',') FROM "
        "(SELECT * FROM COUNTRY ORDER BY COUNTRY)";
    EXPECT_EQ(consultar(novo, lista), consultar(banco, lista));
    EXPECT_FALSE(janela->IBBancoCriar.connected()) << "the target is not left locked";
}

TEST_F(Exportacao, CopiaComJuncaoEApelidoCriaATabelaDoFromComSuaDefinicao) {
    // An empty database that already exists, which is why the first question is answered with yes
    // this time.
    testsupport::TempDatabase alvo;
    roteiro->responderSim().escolherArquivo(alvo.path());
    // FULL_NAME, computed, is left to the server.
    const QString sql =
        "SELECT e.* FROM EMPLOYEE e JOIN DEPARTMENT d ON d.DEPT_NO = e.DEPT_NO "
        "WHERE d.DEPT_NO = '600'";
    executar(sql + " EXPORTAR GDB");
    EXPECT_EQ(roteiro->textos().value(2), "Concluido") << roteiro->relatorio().toStdString();
    // Compares the column names in their order, with the computed FULL_NAME among them: the copy
    // must not write to it, but the new table must still have it.
    const QString colunas =
        "SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME "
        "FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'EMPLOYEE' "
        "ORDER BY RDB$FIELD_POSITION)";
    EXPECT_EQ(consultar(alvo.path(), colunas), consultar(banco, colunas));
    // The target has no filter in its query, so it matches just when the rows of department 600,
    // and no others, were copied.
    EXPECT_EQ(consultar(alvo.path(),
                        "SELECT LIST(EMP_NO) FROM (SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO)"),
              consultar(banco,
                        "SELECT LIST(EMP_NO) FROM (SELECT EMP_NO FROM EMPLOYEE "
                        "WHERE DEPT_NO = '600' ORDER BY EMP_NO)"));
}

TEST_F(Exportacao, CopiaParaBancoQueJaTemATabelaFalhaENaoCopiaNada) {
    testsupport::TempFolder outra;
    // A second copy of the same database, which therefore already has the COUNTRY table that the
    // export tries to create.
    const QString alvo = testsupport::copyOfEmployee(outra);
    roteiro->responderSim().escolherArquivo(alvo);
    executar("SELECT * FROM COUNTRY EXPORTAR GDB");
    ASSERT_EQ(roteiro->textos().size(), 3) << roteiro->relatorio().toStdString();
    const QString mensagem = roteiro->textos()[2];
    EXPECT_TRUE(mensagem.startsWith("nao funcionou\r\r")) << mensagem.toStdString();
    // The message mentions copied rows just when some were undone; creating the table fails before
    // the first of them.
    EXPECT_FALSE(mensagem.contains("linhas copiadas")) << "it failed before any row";
    EXPECT_EQ(consultar(alvo, "SELECT COUNT(*) FROM COUNTRY"),
              consultar(banco, "SELECT COUNT(*) FROM COUNTRY"));
}

TEST_F(Exportacao, CopiaGuardaNumerosDatasHorasETextosExatos) {
    executar(
        "CREATE TABLE VALORES (ID INTEGER, P SMALLINT, G BIGINT, N NUMERIC(18,4), "
        "DC DECIMAL(9,2), F FLOAT, DP DOUBLE PRECISION, B BOOLEAN, T TIMESTAMP, H TIME, D DATE, "
        "V VARCHAR(10), W VARCHAR(10) CHARACTER SET WIN1252, C CHAR(6))");
    // Firebird carries out the creation of a table at commit, so the inserts have to wait for it.
    executar("COMMIT");
    // Extremes of each type, fractions of a second that milliseconds cannot
    // hold, a midnight, text in other character sets, blanks, and nulls.
    const char* linhas[] = {
        "1, -32768, -9223372036854775808, 99999999999999.9999, -9999999.99, 3.4e38, 0.1, TRUE, "
        "TIMESTAMP '2024-02-29 23:59:59.9999', TIME '00:00:00.0001', DATE '0001-01-01', "
        "'ação €', 'ação', 'ação'",
        "2, 32767, 9223372036854775807, -0.0001, 0.01, 1.17549435e-38, 1.7976931348623157e308, "
        "FALSE, TIMESTAMP '1899-12-30 12:34:56.7895', TIME '23:59:59.9999', DATE '9999-12-31', "
        "'', ' ', 'a'",
        "3, 0, 0, 0, 0, 0, -1e-300, NULL, TIMESTAMP '2000-01-01 00:00:00.0000', "
        "TIME '12:00:00.0000', NULL, '1234567890', 'ÿ', NULL",
        "4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, DATE '1970-01-01', NULL, NULL, "
        "NULL",
    };
    for (const char* l : linhas) executar(QStringLiteral("INSERT INTO VALORES VALUES (%1)").arg(l));
    executar("COMMIT");
    // A refused insert would show up in the message list alone, so the count makes sure that all
    // four rows are there before they are copied.
    ASSERT_EQ(consultar(banco, "SELECT COUNT(*) FROM VALORES"), "4");
    const QString novo = pasta.file("VALORES.fdb");
    roteiro->responderNao().escolherArquivo(novo);
    executar("SELECT * FROM VALORES ORDER BY ID EXPORTAR GDB");
    ASSERT_EQ(roteiro->textos().value(2), "Concluido") << roteiro->relatorio().toStdString();
    QString linha = "ID";
    // A null becomes "-", because a single null would turn the whole concatenation into null. The
    // brackets keep an empty text "[]" apart from a blank "[ ]".
    for (const char* c : {"P", "G", "N", "DC", "F", "DP", "B", "T", "H", "D", "V", "W", "C"})
        linha += QStringLiteral(" || '|' || COALESCE('[' || CAST(%1 AS VARCHAR(40)) || ']', '-')")
                     .arg(c);
    const QString lista =
        "SELECT LIST(" + linha + ", ',') FROM (SELECT * FROM VALORES ORDER BY ID)";
    const QString original = consultar(banco, lista);
    // Confirms that the source really holds ten-thousandths of a second; otherwise two equally
    // rounded lists would also match.
    EXPECT_TRUE(original.contains("23:59:59.9999")) << original.toStdString();
    EXPECT_EQ(consultar(novo, lista), original);
}

// Every detail the wait window shows while rows are copied.
class DetalhesDaEspera : public QObject {
public:
    // Installed on the whole application because the wait window is created inside the copy, where
    // the test has no pointer to it.
    DetalhesDaEspera() { qApp->installEventFilter(this); }
    // Removed explicitly, so that no later event is filtered for this object.
    ~DetalhesDaEspera() override { qApp->removeEventFilter(this); }
    QStringList detalhes;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The window is recognised when it is shown, and from then on each change of its text is
        // recorded. Having this object as context ends the connection with it.
        if (evento->type() == QEvent::Show)
            if (auto* espera = qobject_cast<TFAguarde*>(objeto))
                connect(espera->Memo1, &QPlainTextEdit::textChanged, this, [this, espera] {
                    const QString t = espera->Memo1->toPlainText();
                    if (!t.isEmpty()) detalhes << t;
                });
        // Returning false lets every event go on to its receiver, so the watching does not alter
        // the copy.
        return false;
    }
};

TEST_F(Exportacao, EsperaDaCopiaMostraQuantasLinhasEAUltimaSempre) {
    const QString novo = pasta.file("NOVO_BANCO.fdb");
    roteiro->responderNao().escolherArquivo(novo);
    // Must exist before the run, or the showing of the wait window would be missed.
    DetalhesDaEspera espera;
    executar("SELECT COUNTRY, CURRENCY FROM COUNTRY ORDER BY COUNTRY EXPORTAR GDB");
    ASSERT_EQ(roteiro->textos().value(2), "Concluido") << roteiro->relatorio().toStdString();
    const QString total = consultar(banco, "SELECT COUNT(*) FROM COUNTRY");
    // Descending order with FIRST 1 gives the last row of the ascending copy, joined with " - " as
    // the window shows a row's values.
    const QString ultima = consultar(
        banco, "SELECT FIRST 1 COUNTRY || ' - ' || CURRENCY FROM COUNTRY ORDER BY COUNTRY DESC");
    ASSERT_FALSE(espera.detalhes.isEmpty());
    // The rows are copied on a worker and the window shows the latest detail
    // when it next paints, so the first shown may be past the first row.
    EXPECT_TRUE(espera.detalhes.first().startsWith("Linhas copiadas: "))
        << espera.detalhes.first().toStdString();
    // Details in between may be skipped, but the last one must show the full total together with
    // the last row.
    EXPECT_EQ(espera.detalhes.last(), "Linhas copiadas: " + total + "\n" + ultima);
    const QRegularExpression forma("^Linhas copiadas: (\\d+)\n.+ - .+$");
    int antes = 0;
    for (const QString& d : espera.detalhes) {
        const auto m = forma.match(d);
        ASSERT_TRUE(m.hasMatch()) << d.toStdString();
        // Counts must rise strictly, so no detail may appear twice or out of order; starting from
        // 0 also demands at least one row in the first.
        EXPECT_GT(m.captured(1).toInt(), antes) << d.toStdString();
        antes = m.captured(1).toInt();
    }
}

TEST_F(Exportacao, LinhaQueFalhaNoMeioDesfazAsCopiadasEDizQuantas) {
    const QString novo = pasta.file("NOVO_BANCO.fdb");
    roteiro->responderNao().escolherArquivo(novo);
    // Only Japan's value is too long for the CURRENCY column of the new table. Japan is the
    // eleventh country in the order of the query, so exactly 10 rows precede the failure.
    executar(
        "SELECT COUNTRY, CASE WHEN COUNTRY = 'Japan' THEN 'moeda longa demais' ELSE CURRENCY "
        "END AS CURRENCY FROM COUNTRY ORDER BY COUNTRY EXPORTAR GDB");
    ASSERT_EQ(roteiro->textos().size(), 3) << roteiro->relatorio().toStdString();
    const QString mensagem = roteiro->textos()[2];
    EXPECT_TRUE(mensagem.startsWith("nao funcionou\r\r")) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("as 10 linhas copiadas antes da falha foram desfeitas"))
        << mensagem.toStdString();
    // The table was committed before its rows, so it remains and can be queried, but it must be
    // empty.
    EXPECT_EQ(consultar(novo, "SELECT COUNT(*) FROM COUNTRY"), "0");
    // Nothing is left for a later copy to commit.
    EXPECT_FALSE(janela->IBTransacaoCriar.inTransaction());
}

// "Cancelar" while the rows are copied: the copy stops, the rows copied so far
// are rolled back, and the message says how many were undone. The table,
// created and committed first, stays, empty.
TEST_F(Exportacao, CopiaCanceladaDesfazAsLinhasEDizQuantas) {
    executar("CREATE TABLE MUITAS (ID INTEGER, NOME VARCHAR(40))");
    executar("COMMIT");
    // Filled by a loop on the server with 200,000 rows, enough for the copy to be still running
    // when the click comes.
    executar(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200000) DO BEGIN "
        "INSERT INTO MUITAS VALUES (:I, 'linha ' || :I); I = I + 1; END END");
    executar("COMMIT");
    const QString novo = pasta.file("CANCELADA.fdb");
    roteiro->responderNao().escolherArquivo(novo);
    // Clicks "Cancelar" with the mouse once a few thousand rows are in.
    int copiadasAoCancelar = -1;
    QTimer cancelador;
    // Runs on the event loop during the copy, since the rows are copied on a worker and executar
    // returns only at the end.
    QObject::connect(&cancelador, &QTimer::timeout, [&] {
        TFAguarde* aguarde = AguardeAtual();
        // Clicks once: after the first click the counter is no longer -1. Before that, the wait
        // window may not exist yet or may not show its button.
        if (copiadasAoCancelar >= 0 || !aguarde || !aguarde->BTCancelar->isVisible()) return;
        const QRegularExpressionMatch m =
            QRegularExpression("^Linhas copiadas: (\\d+)").match(aguarde->Memo1->toPlainText());
        if (!m.hasMatch() || m.captured(1).toInt() < 3000) return;
        copiadasAoCancelar = m.captured(1).toInt();
        QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    });
    cancelador.start(5);
    executar("SELECT * FROM MUITAS EXPORTAR GDB");
    cancelador.stop();
    // A copy that ended before any click leaves -1 here, so the checks below cannot pass for a run
    // that was not cancelled.
    ASSERT_GE(copiadasAoCancelar, 3000) << roteiro->relatorio().toStdString();
    ASSERT_EQ(roteiro->textos().size(), 3) << roteiro->relatorio().toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(
            "^Cópia cancelada pelo usuário\\.\r\rA tabela MUITAS foi criada; as (\\d+) linhas "
            "copiadas antes do cancelamento foram desfeitas e ela ficou vazia\\.$")
            .match(roteiro->textos()[2]);
    ASSERT_TRUE(m.hasMatch()) << roteiro->textos()[2].toStdString();
    // The worker may copy more rows between the count on display and the moment it stops, so the
    // message can name more than the window did, but fewer than the total.
    EXPECT_GE(m.captured(1).toInt(), copiadasAoCancelar);
    EXPECT_LT(m.captured(1).toInt(), 200000);
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_FALSE(janela->IBTransacaoCriar.inTransaction());
    EXPECT_FALSE(janela->IBBancoCriar.connected()) << "the target is not left locked";
    EXPECT_EQ(consultar(novo, "SELECT COUNT(*) FROM MUITAS"), "0");
    // The main connection is untouched and still answers.
    EXPECT_TRUE(janela->IBBanco.connected());
    executar("SELECT COUNT(*) FROM MUITAS");
    EXPECT_EQ(janela->QSQL.asString(0), "200000");
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Without a live result

// After F6, after a statement and after a failed query the result is gone:
// each export and the copy say so, and write or create nothing.
TEST_F(Exportacao, NoExportOrCopyRunsWithoutALiveResult) {
    const QString semResultado = "Não há resultado para exportar";
    // Each entry holds an action that ends the live result; the name goes into the trace to tell
    // the three apart.
    const struct {
        const char* caso;
        std::function<void()> depois;
    } casos[] = {
        {"F6", [this] { QTest::keyClick(janela->RSQL, Qt::Key_F6); }},
        {"a statement", [this] { executar("UPDATE COUNTRY SET CURRENCY = CURRENCY"); }},
        {"a failed query", [this] { executar("SELECT * FROM TABELA_QUE_NAO_EXISTE"); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh result for every case, so that its loss is due to the action of that case and
        // not to the one before.
        executar("SELECT COUNTRY, CURRENCY FROM COUNTRY");
        ASSERT_TRUE(janela->QSQL.active());
        ASSERT_EQ(janela->QSQL.fieldCount(), 2);
        c.depois();
        EXPECT_EQ(janela->QSQL.fieldCount(), 0) << "no columns of the last result are left";
        const QList<QAction*> acoes = janela->PopupDados->actions();
        ASSERT_EQ(acoes.size(), 3);
        for (QAction* a : acoes) {
            SCOPED_TRACE(a->text().toStdString());
            // Clears the boxes of the previous action, so the count of one belongs to this action
            // alone.
            roteiro->limpar();
            a->trigger();
            ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
            EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
            EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith(semResultado))
                << roteiro->exibidos()[0].texto.toStdString();
        }
        // The suffixes of the editor go the same way.
        roteiro->limpar();
        executar("UPDATE COUNTRY SET CURRENCY = CURRENCY EXPORTAR TXT");
        EXPECT_FALSE(QFile::exists(pasta.file("Resultado.txt")));
        // The folder may exist as long as it is empty; a workbook in it would mean that something
        // was exported.
        EXPECT_FALSE(QDir(pasta.file("Planilhas")).exists() &&
                     !QDir(pasta.file("Planilhas")).entryList(QDir::Files).isEmpty());
        // The one file is the EMPLOYEE copy the window is connected to; a second would be a
        // database made by the copy.
        EXPECT_EQ(QDir(pasta.path()).entryList({"*.gdb", "*.fdb"}, QDir::Files).size(), 1)
            << "no database was created";
        EXPECT_TRUE(shell->chamadas().empty());
    }
}

// Binary blobs are written as the grid and the spreadsheet show them,
// "(BLOB)": their bytes are no text of the file's encoding.
TEST_F(Exportacao, BinaryBlobsInTheTextFileAreWrittenAsBlob) {
    roteiro->responderSim().responderNao();
    executar("SELECT CAST(X'00FF41' AS BLOB SUB_TYPE 0) AS DADOS FROM RDB$DATABASE EXPORTAR TXT");
    const QList<QByteArray> linhas = resultado().split('\n');
    ASSERT_EQ(linhas.size(), 4) << resultado().constData() << roteiro->relatorio().toStdString();
    EXPECT_TRUE(linhas[2].startsWith("(BLOB)")) << linhas[2].constData();
    // 0xC3 0xBF is what the byte FF becomes when taken for Latin-1 and written as UTF-8, so its
    // absence shows that the blob's bytes were not turned into text.
    EXPECT_FALSE(resultado().contains("\xC3\xBF"));
}

// ---------------------------------------------------------------------------
// A full disk

// Resultado.txt keeps what it held, the failure is told and the file is not
// offered; a spreadsheet that cannot be written leaves no file behind.
TEST_F(Exportacao, OnAFullDiskTheExportsKeepTheOldFilesAndSaySo) {
    testsupport::DiscoCheio disco;
    if (!disco.disponivel()) GTEST_SKIP() << disco.motivo().toStdString();
    // The result is obtained before the folder changes, because the menu actions below export the
    // live result.
    executar("SELECT * FROM COUNTRY");
    ASSERT_TRUE(janela->QSQL.active());
    platform::definirPastaPrograma(disco.path());
    const QByteArray antigo = "RESULTADO OBTIDO PELO SQL: antigo\r\n";
    {
        // The inner block closes the file, and so flushes it, before the disk is filled.
        QFile f(disco.file("Resultado.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antigo);
    }
    // Created while there is still room, so that the failure comes from writing the workbook and
    // not from making its folder.
    ASSERT_TRUE(QDir(disco.path()).mkdir("Planilhas"));
    disco.encher();
    const QList<QAction*> acoes = janela->PopupDados->actions();

    roteiro->limpar();
    roteiro->responderSim();
    acoes[1]->trigger();  // "Criar txt"
    QStringList textos = roteiro->textos();
    // The blob question and the error; as nothing new was written, there is no offer to open the
    // file.
    ASSERT_EQ(textos.size(), 2) << roteiro->relatorio().toStdString();
    EXPECT_EQ(textos[0], "Deseja incluir os blobs?");
    EXPECT_TRUE(textos[1].startsWith("Não foi possível gravar o arquivo "))
        << textos[1].toStdString();
    QFile f(disco.file("Resultado.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old content must survive whole, so a failed export may not have truncated the file
    // first.
    EXPECT_EQ(f.readAll(), antigo);

    roteiro->limpar();
    acoes[0]->trigger();  // "Criar planilha"
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, platform::TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("planilha"))
        << roteiro->exibidos()[0].texto.toStdString();
    // Not even a partly written workbook may be left in the folder.
    EXPECT_EQ(QDir(disco.file("Planilhas")).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(shell->chamadas().empty());
    disco.esvaziar();
    // disco ends with this test, before TearDown closes the window, so the program folder has to
    // point back to the temporary one first.
    platform::definirPastaPrograma(pasta.path());
}

}  // namespace
