// The execution engine through the real main window against EMPLOYEE: what
// the message list says, the page, the grid, the tree refresh, the transaction
// and what the database holds afterwards.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

#include "JanelaExecucao.h"

using platform::TipoCaixa;

namespace {

// Drives the main window's SQL execution with a table of cases and with longer scenarios, and
// checks what each run leaves behind. A Caso names the text, the optional preparation and the
// expected outcome; the parameterised test connects, prepares, runs the text and then compares
// messages, grid, transaction, buttons and stored data. The Motor tests cover what needs several
// runs in a row: parameters, commit and rollback, selection, bad input, a lost connection and
// chunked fetching. The ListaMensagens tests work on the list that a run fills. Dialog answers are
// queued in roteiro before the action that opens the dialog.
struct Caso {
    const char* nome;
    const char* texto;  // the editor's text
    // Compared with the message list through linhasConferem. "<hora>" and "<*>" stand where the
    // text cannot be fixed in advance, such as a time or a column number.
    QStringList linhas;
    int colunas = 0;  // of the grid
    int linhasGrade = 0;
    int arvores = 0;  // tree refreshes
    // False where the server refuses the text, and also for the tree refresh alone. A script whose
    // second statement fails still expects true.
    bool resultado = true;
    const char* textoExecutado = nullptr;  // null: the text as sent to the engine
    const char* enviado = nullptr;         // null: the editor's text
    QStringList exportacoes{};
    bool contar = false;            // "Contar registros"
    const char* preparo = nullptr;  // run (and committed) before the case
    // A query in the window's transaction, and its first value afterwards.
    const char* verificacao = nullptr;
    // Expected result of verificacao, looked at just when that query is set, so a case may leave
    // both null.
    const char* valor = nullptr;
    // The same on a connection of its own: what is committed.
    const char* verificacaoFora = nullptr;
    const char* valorFora = nullptr;
    // False leaves the preparation pending in the window's transaction. The "%COMMIT" case needs
    // that: its row must become visible outside through the commit under test, not through the
    // preparation.
    bool confirmarPreparo = true;
    bool transacao = true;  // the main transaction is active afterwards
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nome;
}

// Builds the seven lines expected after a text that took the query path. The record count is "0"
// unless counting is on, whatever the grid shows: the first case has 6 rows in the grid and still
// expects "0", while the counting case expects "42".
const QStringList kLinhasConsulta(const char* registros, const char* plano) {
    return {"Tempo de execução: <hora>",
            "Tempo de contagem: <hora>",
            "      Tempo total: <hora>",
            QString(" Qde de Registros: ") + registros,
            QString("  Plano utilizado: ") + plano,
            "      Hora inicio: <hora>",
            "     Hora termino: <hora>"};
}

// Builds the four lines expected after a single text that took the command path. The affected
// count is passed as text, because CREATE TABLE and COMMIT are expected to report "-1" rather than
// a number of rows.
const QStringList kLinhasComando(const char* afetados) {
    return {"Tempo de execução: <hora>", "           Status: Executado",
            QString("    Reg. afetados: ") + afetados, "       SQL status: Executado "};
}

// Designated initialisers must follow the order in which Caso declares its fields; a field left
// out keeps its default. Several cases pin how a text is routed: an upper-case SET or UPDATE
// anywhere, even inside 'RESET' or LOG_UPDATES, makes it a command, while a lower-case "update ...
// set" goes the way of the queries and gets their message lines.
const Caso kCasos[] = {
    {.nome = "consulta em minúsculas",
     .texto = "select country from country where currency = 'Euro'",
     .linhas = kLinhasConsulta("0", "PLAN (COUNTRY NATURAL)"),
     .colunas = 1,
     .linhasGrade = 6},
    {.nome = "consulta de vinte colunas",
     .texto = "SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 'vinte' "
              "FROM RDB$DATABASE",
     .linhas = kLinhasConsulta("0", "PLAN (RDB$DATABASE NATURAL)"),
     .colunas = 20,
     .linhasGrade = 1},
    {.nome = "comando em minúsculas vai pelo caminho das consultas",
     .texto = "update country set currency = 'Lira' where country = 'Italy'",
     .linhas = kLinhasConsulta("0", "PLAN (COUNTRY INDEX (<*>))"),
     .verificacao = "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Italy'",
     .valor = "Lira"},
    {.nome = "tabela com UPDATE no nome é comando",
     .texto = "SELECT * FROM LOG_UPDATES",
     .linhas = kLinhasComando("0"),
     .preparo = "CREATE TABLE LOG_UPDATES (ID INTEGER)"},
    {.nome = "literal com SET é comando",
     .texto = "SELECT 'RESET' FROM RDB$DATABASE",
     .linhas = kLinhasComando("0")},
    {.nome = "SET leva o marcador de parâmetro ao servidor sem perguntar",
     .texto = "UPDATE COUNTRY SET CURRENCY = :MOEDA WHERE COUNTRY = 'Italy'",
     .linhas = {"Dynamic SQL Error", "SQL error code = -206", "Column unknown", "MOEDA",
                "At line 1, column <*>", "SQL status: Não executado"},
     .resultado = false,
     .verificacao = "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Italy'",
     .valor = "Euro"},
    {.nome = "script cujo segundo comando falha segue até o fim",
     .texto = "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Brasil', 'Real')@\n"
              "INSERT INTO NOPE (A)\n\n  VALUES (1)@\n"
              "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Chile', 'Peso')@\n"
              "DELETE FROM COUNTRY",
     .linhas =
         {"Tempo de execução: <hora>",
          "             Erro: Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNOPE\n<*>",
          "                   INSERT INTO NOPE (A)", "                     VALUES (1)",
          "    Reg. afetados: 1"},
     .textoExecutado = "\nDELETE FROM COUNTRY",
     .verificacao = "SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY IN ('Brasil', 'Chile')",
     .valor = "2",
     .verificacaoFora = "SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY IN ('Brasil', 'Chile')",
     .valorFora = "0"},
    {.nome = "segundo comando sem @ não roda",
     .texto = "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Brasil', 'Real')@\n"
              "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Chile', 'Peso')",
     .linhas = {"Tempo de execução: <hora>", "    Reg. afetados: 1",
                "       SQL status: Executado "},
     .textoExecutado = "\nINSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Chile', 'Peso')",
     .verificacao = "SELECT LIST(COUNTRY) FROM COUNTRY WHERE COUNTRY IN ('Brasil', 'Chile')",
     .valor = "Brasil"},
    {.nome = "comando único terminado em @",
     .texto = "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')@",
     .linhas = kLinhasComando("1"),
     .textoExecutado = "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')",
     .verificacao = "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Peru'",
     .valor = "Sol"},
    {.nome = "consulta terminada em @ vai com ele ao servidor",
     .texto = "SELECT COUNTRY FROM COUNTRY@",
     .linhas = {"Dynamic SQL Error", "SQL error code = -104", "Token unknown - line 1, column 28",
                "@", "SQL status: Não executado"},
     .resultado = false},
    {.nome = "% dispensa a atualização da árvore",
     .texto = "%CREATE TABLE T_SEM (A INTEGER)",
     .linhas = kLinhasComando("-1"),
     .textoExecutado = "CREATE TABLE T_SEM (A INTEGER)",
     .verificacao = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_SEM'",
     .valor = "1"},
    {.nome = "CREATE atualiza a árvore",
     .texto = "CREATE TABLE T_COM (A INTEGER)",
     .linhas = kLinhasComando("-1"),
     .arvores = 1},
    {.nome = "AT_OBJ em qualquer caixa só atualiza a árvore",
     .texto = "at_Obj",
     .linhas = {"anterior"},
     .arvores = 1,
     .resultado = false,
     .transacao = false},
    {.nome = "%COMMIT confirma sem atualizar a árvore",
     .texto = "%COMMIT",
     .linhas = kLinhasComando("-1"),
     .textoExecutado = "COMMIT",
     .preparo = "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')",
     .verificacaoFora = "SELECT CURRENCY FROM COUNTRY WHERE COUNTRY = 'Peru'",
     .valorFora = "Sol",
     .confirmarPreparo = false},
    {.nome = "EXPORTAR TXT é tirado do texto e exporta",
     .texto = "SELECT COUNTRY FROM COUNTRY EXPORTAR TXT",
     .linhas = kLinhasConsulta("0", "PLAN (COUNTRY NATURAL)"),
     .colunas = 1,
     .linhasGrade = 16,
     .enviado = "SELECT COUNTRY FROM COUNTRY",
     .exportacoes = {"TXT"}},
    {.nome = "EXPORTAR XML não é um sufixo: o texto vai inteiro e não exporta",
     .texto = "SELECT COUNTRY FROM COUNTRY EXPORTAR XML",
     .linhas = {"Dynamic SQL Error", "SQL error code = -104", "Token unknown - line 1, column <*>",
                "XML", "SQL status: Não executado"},
     .resultado = false},
    {.nome = "EXPORTAR TXT fora do fim é texto",
     .texto = "SELECT 'EXPORTAR TXT' || COUNTRY FROM COUNTRY",
     .linhas = kLinhasConsulta("0", "PLAN (COUNTRY NATURAL)"),
     .colunas = 1,
     .linhasGrade = 16},
    {.nome = "EXPORTAR TXT no fim, antes de linhas em branco, exporta",
     .texto = "SELECT COUNTRY FROM COUNTRY\nEXPORTAR TXT\n\n",
     .linhas = kLinhasConsulta("0", "PLAN (COUNTRY NATURAL)"),
     .colunas = 1,
     .linhasGrade = 16,
     .enviado = "SELECT COUNTRY FROM COUNTRY",
     .exportacoes = {"TXT"}},
    {.nome = "EXPORTAR XLS exporta mesmo quando a execução falha",
     .texto = "SELECT * FROM NOPE EXPORTAR XLS",
     .linhas = {"Dynamic SQL Error", "SQL error code = -204", "Table unknown", "NOPE", "<*>",
                "SQL status: Não executado"},
     .resultado = false,
     .enviado = "SELECT * FROM NOPE",
     .exportacoes = {"XLS"}},
    {.nome = "Contar registros busca e conta todas as linhas",
     .texto = "SELECT * FROM EMPLOYEE",
     .linhas = kLinhasConsulta("42", "PLAN (EMPLOYEE NATURAL)"),
     .colunas = 11,
     .linhasGrade = 42,
     .contar = true},
};

// Joins the window fixture with the parameter interface, so that TEST_P gets a newly built fixture
// for each Caso.
class Execucao : public JanelaExecucao, public ::testing::WithParamInterface<Caso> {};

TEST_P(Execucao, ThroughTheMainWindow) {
    const Caso& c = GetParam();
    conectar();
    if (c.preparo) {
        // Runs in the window's own database and transaction rather than on a second connection, so
        // that an uncommitted preparation belongs to the very transaction that the case then
        // continues.
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        q.setSql(c.preparo);
        q.execSql();
        // Committing also ends the transaction before the run. The AT_OBJ case expects none
        // afterwards, and a preparation left open would hide a run that failed to start its own.
        if (c.confirmarPreparo) janela->IBTransacao.commit();
    }
    janela->CBCont->setChecked(c.contar);
    // A leftover line shows whether the run replaced the list. The AT_OBJ case expects to find
    // just this line again, and the others expect it gone.
    janela->LBMensagens->addItem("anterior");
    executar(QString::fromUtf8(c.texto));

    EXPECT_TRUE(linhasConferem(mensagens(), c.linhas));
    // Has to stop the test on failure, since back() on an empty vector is undefined behaviour.
    ASSERT_EQ(resultados.size(), 1u);
    EXPECT_EQ(resultados.back(), c.resultado);
    // What reached the engine equals the editor's text unless the case says otherwise: "SELECT
    // COUNTRY FROM COUNTRY EXPORTAR TXT" must arrive without its suffix, while "EXPORTAR XML" must
    // arrive whole.
    EXPECT_EQ(enviados.back(), QString::fromUtf8(c.enviado ? c.enviado : c.texto));
    const QString enviado = enviados.back();
    // An explicit expectation wins; otherwise one leading "%" is dropped from the text sent. A
    // script needs the explicit form, because the value is then what follows the last "@", as in
    // "\nDELETE FROM COUNTRY", and that part is not run.
    const QString esperado = c.textoExecutado          ? QString::fromUtf8(c.textoExecutado)
                             : enviado.startsWith('%') ? enviado.mid(1)
                                                       : enviado;
    EXPECT_EQ(janela->TextoExecutado, esperado);
    // The window must be on the result page after a failure and after a mere tree refresh too, not
    // just after a query with rows.
    EXPECT_EQ(janela->PageControl2->currentIndex(), 1);
    EXPECT_EQ(modelo().columnCount(), c.colunas);
    EXPECT_EQ(modelo().rowCount(), c.linhasGrade);
    EXPECT_EQ(arvores, c.arvores);
    EXPECT_EQ(exportacoes, c.exportacoes);
    EXPECT_EQ(janela->painel(1), "");
    // Every run (but the tree refresh alone) leaves the main transaction active.
    EXPECT_EQ(janela->IBTransacao.inTransaction(), c.transacao);
    // Both buttons have to follow the state of the transaction, so AT_OBJ, which leaves none
    // active, must leave them off.
    EXPECT_EQ(janela->SBCommit->isEnabled(), c.transacao);
    EXPECT_EQ(janela->SBRolback->isEnabled(), c.transacao);
    EXPECT_FALSE(janela->SBExecutar->isEnabled());
    // The editor keeps its full text, with any "%" or export suffix, although the engine received
    // a shortened one.
    EXPECT_EQ(janela->RSQL->toPlainText(), QString::fromUtf8(c.texto));
    // Placed after the transaction checks because this query runs in the same transaction and
    // could otherwise change what they see.
    if (c.verificacao) {
        EXPECT_EQ(consultar(c.verificacao), c.valor);
    }
    // Tells pending rows from committed ones. In the failing script the window's transaction
    // counts 2 new countries, while the outside connection must still count 0.
    if (c.verificacaoFora) {
        EXPECT_EQ(consultarFora(c.verificacaoFora), c.valorFora);
    }
    // None of the cases may open a dialog; errors are expected in the message list alone.
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, Execucao, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             // GoogleTest accepts only ASCII letters, digits and underscores in
                             // these names, and the descriptions hold spaces, accents and "%", so
                             // the index is used.
                             return "caso" + std::to_string(i.index);
                         });

// Adds nothing to the window fixture; it exists so that the scenarios with several runs form a
// suite of their own.
class Motor : public JanelaExecucao {};

// Three runs of one query that names its marker twice must give three boxes, not six. The default
// offered goes "", "Euro", "Euro": the first answer is remembered, and the cancelled second box
// does not erase it.
TEST_F(Motor, AsksForEachParameterOncePerRunWithTheLastValueOffered) {
    conectar();
    const QString sql = "SELECT COUNTRY FROM COUNTRY WHERE CURRENCY = :MOEDA OR CURRENCY = :MOEDA";
    // Answers are queued before the run, because the input box opens and is answered inside
    // executar.
    roteiro->digitar("Euro");
    executar(sql);
    roteiro->cancelar();
    executar(sql);
    roteiro->digitar("Yen");
    executar(sql);
    const auto& caixas = roteiro->exibidos();
    ASSERT_EQ(caixas.size(), 3u) << roteiro->relatorio().toStdString();
    for (const auto& caixa : caixas) {
        EXPECT_EQ(caixa.tipo, TipoCaixa::Entrada);
        EXPECT_EQ(caixa.titulo, "Parametros");
        EXPECT_EQ(caixa.texto, "MOEDA");
    }
    EXPECT_EQ(caixas[0].padrao, "");
    EXPECT_EQ(caixas[1].padrao, "Euro");  // cancelled: the value stays
    EXPECT_EQ(caixas[2].padrao, "Euro");
    // Names and values are parallel lists. The repeated marker takes a single entry, and the last
    // answer, "Yen", has replaced "Euro" in place.
    EXPECT_EQ(janela->MemoriaParametrosNomes, QStringList{"MOEDA"});
    EXPECT_EQ(janela->MemoriaParametrosValores, QStringList{"Yen"});
    // Just one country uses the yen, so this row proves that the last run used the new answer and
    // not the remembered default.
    EXPECT_EQ(modelo().rowCount(), 1);
    EXPECT_EQ(modelo().data(modelo().index(0, 0)).toString(), "Japan");
    // Cancelling the parameter box does not fail the run: the second entry is true as well.
    EXPECT_EQ(resultados, (std::vector<bool>{true, true, true}));

    // Statements are never prompted: the marker goes unfilled (NULL).
    roteiro->limpar();
    executar("DELETE FROM COUNTRY WHERE COUNTRY = :PAIS");
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(
        linhasConferem(mensagens(), {"Tempo de execução: <hora>", "           Status: Executado",
                                     "    Reg. afetados: 0", "       SQL status: Executado "}));
    // A comparison with NULL is never true in SQL, so the unfilled marker matches no row and the
    // 16 countries stay.
    EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY"), "16");
}

// Goes through rollback, commit and a commit with nothing open. After each one the page, the
// message list and the status text must be back to the editor's state, and a separate connection
// tells whether the row really reached the database.
TEST_F(Motor, CommitAndRollbackEndTheTransactionAndGoBackToTheEditor) {
    conectar();
    executar("SELECT COUNTRY FROM COUNTRY");
    ASSERT_EQ(modelo().rowCount(), 16);
    executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')");
    janela->SBRolback->click();
    EXPECT_FALSE(janela->IBTransacao.inTransaction());
    EXPECT_EQ(janela->PageControl2->currentIndex(), 0);
    EXPECT_EQ(janela->LBMensagens->count(), 0);
    EXPECT_EQ(janela->painel(1), QString("TRANSAÇÃO DESFEITA (ROLLBACK)"));
    EXPECT_FALSE(janela->SBCommit->isEnabled());
    EXPECT_TRUE(janela->SBExecutar->isEnabled());
    EXPECT_EQ(consultarFora("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Peru'"), "0");

    executar("SELECT COUNTRY FROM COUNTRY");
    executar("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')");
    // Leaves a query open at the moment of the commit, after the insert, so that the test can see
    // the commit close it and empty the grid.
    executar("SELECT COUNTRY FROM COUNTRY");
    janela->SBCommit->click();
    EXPECT_FALSE(janela->IBTransacao.inTransaction());
    EXPECT_EQ(janela->painel(1), QString("TRANSAÇÃO CONFIRMADA (COMMIT)"));
    // The commit closed the query: the grid holds nothing of it any more.
    EXPECT_EQ(modelo().rowCount(), 0);
    EXPECT_EQ(modelo().columnCount(), 0);
    EXPECT_EQ(consultarFora("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Peru'"), "1");

    // Commit with no transaction only resets the page, the list and the status.
    janela->PageControl2->setCurrentIndex(1);
    janela->LBMensagens->addItem("anterior");
    // Page, list and status are first set to other values; otherwise they would already hold the
    // expected ones and the reset would prove nothing.
    janela->definirPainel(1, "outra coisa");
    // Called directly because the button is disabled without a transaction, and click() on a
    // disabled button does nothing.
    SBCommitClick(*janela);
    EXPECT_FALSE(janela->IBTransacao.inTransaction());
    EXPECT_EQ(janela->PageControl2->currentIndex(), 0);
    EXPECT_EQ(janela->LBMensagens->count(), 0);
    EXPECT_EQ(janela->painel(1), QString("TRANSAÇÃO CONFIRMADA (COMMIT)"));
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

TEST_F(Motor, TheExecuteCommandTakesTheTrimmedSelectionOrTheWholeText) {
    conectar();
    janela->RSQL->setPlainText("SELECT 1 FROM RDB$DATABASE\n  \n  SELECT COUNTRY FROM COUNTRY  \n");
    QTextCursor c = janela->RSQL->textCursor();
    // The first line has 26 characters and its line break is at 26, so 27 is the start of the
    // second line. The selection then begins with blanks and ends with a line break, all of which
    // must be trimmed away.
    c.setPosition(27);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    janela->RSQL->setTextCursor(c);
    janela->PageControl2->setCurrentIndex(0);
    janela->AtualizarEstados();
    janela->SBExecutarClick();
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados[0], "SELECT COUNTRY FROM COUNTRY");
    EXPECT_TRUE(janela->GridSQL->hasFocus());

    // No selection: the whole text, trimmed when handed over.
    janela->RSQL->moveCursor(QTextCursor::Start);
    janela->PageControl2->setCurrentIndex(0);
    janela->SBExecutarClick();
    ASSERT_EQ(enviados.size(), 2);
    // Trimming touches just the ends: the blank line between the two queries is still there.
    EXPECT_EQ(enviados[1], "SELECT 1 FROM RDB$DATABASE\n  \n  SELECT COUNTRY FROM COUNTRY");

    // On the result page the command is off and does nothing.
    janela->SBExecutarClick();
    EXPECT_EQ(enviados.size(), 2);

    // An empty editor: the page switch enables the button, pressing it runs nothing.
    janela->RSQL->clear();
    janela->PageControl2->setCurrentIndex(1);
    // The tab widget signals a change only when the index really changes, so passing through page
    // 1 guarantees the switch that enables the button.
    janela->PageControl2->setCurrentIndex(0);
    ASSERT_TRUE(janela->SBExecutar->isEnabled());
    janela->LBMensagens->clear();
    janela->LBMensagens->addItem("anterior");
    janela->SBExecutar->click();
    EXPECT_EQ(enviados.size(), 2);
    EXPECT_EQ(janela->PageControl2->currentIndex(), 0);
    EXPECT_EQ(mensagens(), QStringList{"anterior"});
    // The press itself turns the button off again, although nothing ran and the page did not
    // change.
    EXPECT_FALSE(janela->SBExecutar->isEnabled());
    EXPECT_TRUE(janela->GridSQL->hasFocus());
}

// Hands unusual texts straight to ExecutarSQL and expects each of them to end in the message list
// on the result page. The editor holds a different text throughout, which shows that it is neither
// read nor changed.
TEST_F(Motor, BadInputEndsInTheMessageList) {
    conectar();
    QString lixo;
    // A fixed sequence, the same on every run. The factor 7919 is odd, so each of the 256 codes
    // turns up 16 times in the 4096 characters, quotes and NUL included: the first two are 13 and
    // 252.
    for (int i = 0; i < 4096; ++i) lixo += QChar(ushort((i * 7919 + 13) % 256));
    // A literal of 10,485,760 characters, far past what the server takes in one statement, so an
    // error is expected.
    const QString grande = "SELECT '" + QString(10 * 1024 * 1024, 'x') + "' FROM RDB$DATABASE";
    // The first and the last line of the list after each run.
    const struct {
        QString texto;
        const char* primeira;
        const char* ultima;
    } casos[] = {
        {"", "O comando SQL está vazio.", "SQL status: Não executado"},
        {"SELECT 'sem fim FROM RDB$DATABASE", "Dynamic SQL Error", "SQL status: Não executado"},
        {grande, "<*>", "SQL status: Não executado"},
        {lixo, "<*>", "<*>"},
        {"@@@", "Dynamic SQL Error", "SQL status: Não executado"},
        {"COMMIT@@@", "Tempo de execução: <hora>", "    Reg. afetados: -1"},
    };
    janela->RSQL->setPlainText("o texto do editor");
    for (const auto& c : casos) {
        janela->ExecutarSQL(c.texto);
        const QStringList linhas = mensagens();
        // first() and last() need a list that is not empty, so an empty one must end the test
        // here.
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhasConferem({linhas.first(), linhas.last()}, {c.primeira, c.ultima}))
            << c.texto.left(60).toStdString();
        EXPECT_EQ(janela->PageControl2->currentIndex(), 1);
    }
    // Depends on "COMMIT@@@" being the last case. After the line with the time come two errors,
    // one for each empty statement between the "@" signs, and then the affected count of the
    // COMMIT.
    EXPECT_EQ(mensagens().mid(1), QStringList({"             Erro: O comando SQL está vazio.",
                                               "             Erro: O comando SQL está vazio.",
                                               "    Reg. afetados: -1"}));
    EXPECT_EQ(janela->RSQL->toPlainText(), "o texto do editor");
    // And the connection still works.
    executar("SELECT COUNTRY FROM COUNTRY");
    EXPECT_EQ(modelo().rowCount(), 16);
}

// Cuts the window's connection twice, first under an open result and then before a script. Both
// times the list must begin with the lost-connection text and the window must count as
// disconnected.
TEST_F(Motor, ALostConnectionEndsInTheMessageList) {
    REQUIRE_TEST_SERVER();
    const testsupport::TestServer servidor = testsupport::TestServer::get();
    // Connects through the test server instead of conectar(), because the attachment has to be cut
    // from a second one.
    janela->EDBanco->setText(servidor.databaseName(servidor.copyOfEmployee("exec-perdida.fdb")));
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText(servidor.password);
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    executar(
        "SELECT R.RDB$RELATION_NAME, F.RDB$FIELD_NAME FROM RDB$RELATIONS R CROSS JOIN RDB$FIELDS "
        "F");
    // The cross join has more rows than the first chunk, so the cursor is still open with rows to
    // come when the connection goes.
    ASSERT_EQ(modelo().rowCount(), 1000);
    // Asked through the window itself, so the number identifies the window's attachment and not
    // the one that does the cutting.
    const QString conexao = consultar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");

    // The server cuts the connection from another attachment.
    testsupport::cutAttachment(janela->IBBanco.databaseName, servidor.password, conexao);
    // Scrolling on asks the dead cursor for rows: the grid stops, the list says
    // why, as the engine would, and the window goes to the disconnected state.
    modelo().fetchMore(QModelIndex());
    EXPECT_FALSE(modelo().canFetchMore(QModelIndex()));
    const QStringList lista = mensagens();
    ASSERT_GE(lista.size(), 2);
    EXPECT_EQ(lista[0], TFPrincipal::TextoConexaoPerdida());
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(modelo().rowCount(), 0);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();

    // Connected again and cut again: a script run on the dead connection stops
    // with the same first line and keeps the editor's text.
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    // The new connection has a number of its own; the one read before belongs to the attachment
    // already cut.
    const QString outra = consultar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    testsupport::cutAttachment(janela->IBBanco.databaseName, servidor.password, outra);
    const QString texto =
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')@\n"
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Chile', 'Peso')@";
    executar(texto);
    // An ordinary failing statement lets a script go on and the run still counts as done; a dead
    // connection must make the whole run fail.
    EXPECT_EQ(resultados.back(), false);
    EXPECT_EQ(mensagens().value(0), TFPrincipal::TextoConexaoPerdida());
    EXPECT_EQ(mensagens().last(), "SQL status: Não executado");
    EXPECT_EQ(janela->RSQL->toPlainText(), texto);
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(modelo().rowCount(), 0);
}

TEST_F(Motor, TheGridFetchesAThousandRowsAtATimeAsItScrolls) {
    conectar();
    const QString sql =
        "SELECT R.RDB$RELATION_NAME, F.RDB$FIELD_NAME FROM RDB$RELATIONS R CROSS JOIN RDB$FIELDS F";
    const int total =
        consultar("SELECT COUNT(*) FROM RDB$RELATIONS R CROSS JOIN RDB$FIELDS F").toInt();
    // Guarantees several chunks of 1000; with a smaller join the counts below would not show
    // partial fetching.
    ASSERT_GT(total, 4000);
    // Attached before the run, so it checks the model's row and column signals through the reset
    // and every later insertion, and aborts at the first broken rule.
    QAbstractItemModelTester tester(&modelo(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    executar(sql);
    EXPECT_EQ(modelo().rowCount(), 1000);
    EXPECT_EQ(modelo().columnCount(), 2);
    EXPECT_EQ(modelo().headerData(1, Qt::Horizontal).toString(), "RDB$FIELD_NAME");
    EXPECT_TRUE(modelo().canFetchMore(QModelIndex()));
    // The user scrolls to the end of what is there: one more chunk.
    QCoreApplication::processEvents();
    // The events processed before this let the view lay out its first rows, so that a bottom to
    // scroll to exists; those processed after it let the view ask for the next chunk, taking 1000
    // rows to 2000.
    janela->GridSQL->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(modelo().rowCount(), 2000);
    while (modelo().canFetchMore(QModelIndex())) modelo().fetchMore(QModelIndex());
    EXPECT_EQ(modelo().rowCount(), total);
    // The last cell must match what the query itself shows for the same row and column, so rows
    // fetched late are not shifted against the grid.
    EXPECT_EQ(modelo().data(modelo().index(total - 1, 1)).toString(),
              janela->QSQL.displayText(total - 1, 1));
    EXPECT_FALSE(modelo().data(modelo().index(total - 1, 1)).toString().isEmpty());

    // A run that fails leaves an empty grid; counting fills it with every row.
    executar("SELECT * FROM NOPE");
    EXPECT_EQ(modelo().rowCount(), 0);
    EXPECT_EQ(modelo().columnCount(), 0);
    // With counting on, the run reads to the end before it returns: the grid holds the total at
    // once and nothing is left to fetch.
    janela->CBCont->setChecked(true);
    executar(sql);
    EXPECT_EQ(modelo().rowCount(), total);
    EXPECT_FALSE(modelo().canFetchMore(QModelIndex()));
}

TEST_F(Motor, ClickingABlobCellShowsItsWholeText) {
    conectar();
    executar("SELECT PROJ_ID, PROJ_DESC FROM PROJECT ORDER BY PROJ_ID");
    ASSERT_EQ(modelo().rowCount(), 6);
    EXPECT_EQ(modelo().data(modelo().index(2, 0)).toString(), "HWRII");
    EXPECT_EQ(modelo().data(modelo().index(2, 1)).toString(), "(MEMO)");
    const QString descricao = consultar("SELECT PROJ_DESC FROM PROJECT WHERE PROJ_ID = 'HWRII'");
    ASSERT_GT(descricao.size(), 40);
    QTableView* grade = janela->GridSQL;
    // The viewport receives the mouse events of an item view, and visualRect is given in its
    // coordinates.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(modelo().index(2, 1)).center());
    // A click on a cell that is no blob must open nothing, which is why exactly one box is
    // expected after two clicks.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                      grade->visualRect(modelo().index(3, 0)).center());
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Mensagem);
    EXPECT_EQ(roteiro->exibidos()[0].texto, descricao);
}

// Adds access to the list's context menu and simulated mouse movement to the window fixture.
class ListaMensagens : public JanelaExecucao {
protected:
    // Looks the action up by its visible text and returns null if there is none; the tests use the
    // result unchecked, so a renamed menu entry has to be changed here too.
    QAction* acao(const char* texto) {
        for (QAction* a : janela->PInf->actions())
            if (a->text() == QString::fromUtf8(texto)) return a;
        return nullptr;
    }
    // Delivers the event synchronously to the list's viewport, so the hint is already updated on
    // return and the real mouse pointer plays no part.
    void moverMouse(const QPoint& ponto) {
        QMouseEvent e(QEvent::MouseMove, ponto, janela->LBMensagens->viewport()->mapToGlobal(ponto),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(janela->LBMensagens->viewport(), &e);
    }
};

TEST_F(ListaMensagens, HintShowAndClear) {
    conectar();
    executar(
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')@\nINSERT INTO NOPE VALUES "
        "(1)@");
    const QStringList linhas = mensagens();
    // The four lines are the time, the error, the failing statement and the affected count. The
    // error is a single item although its text spans several lines.
    ASSERT_EQ(linhas.size(), 4);
    QListWidget* lista = janela->LBMensagens;

    acao("Mostrar item")->trigger();  // nothing selected
    EXPECT_TRUE(roteiro->exibidos().empty());
    lista->setCurrentRow(1);
    acao("Mostrar item")->trigger();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Mensagem);
    // The box shows the item's complete text, inner line breaks included.
    EXPECT_EQ(roteiro->exibidos()[0].texto, linhas[1]);

    // An item outside the visible part has no usable position for the mouse, so it is brought into
    // view first.
    lista->scrollToItem(lista->item(2));
    moverMouse(lista->visualItemRect(lista->item(2)).center());
    EXPECT_EQ(lista->toolTip(), linhas[2]);

    acao("Limpar")->trigger();
    EXPECT_EQ(lista->count(), 0);
    moverMouse(QPoint(5, 5));
    EXPECT_EQ(lista->toolTip(), "");
    lista->addItem("uma linha");
    moverMouse(lista->visualItemRect(lista->item(0)).center());
    EXPECT_EQ(lista->toolTip(), "uma linha");
    // Five pixels under the only item there is no item, and the hint of the previous one must
    // disappear.
    moverMouse(QPoint(5, lista->visualItemRect(lista->item(0)).bottom() + 5));
    EXPECT_EQ(lista->toolTip(), "");
}

TEST_F(ListaMensagens, CriarArquivoWritesInformacoesTxtAfterItsQuestion) {
    conectar();
    executar(
        "INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Peru', 'Sol')@\nINSERT INTO NOPE VALUES "
        "(1)@");
    const QString arquivo = pasta.file("Informacoes.txt");
    const QString pergunta =
        "O arquivo com todas as informações sera gerado em \"" + arquivo + "\". Deseja continuar?";
    // "No" comes first, while the file does not exist yet, so its absence proves that nothing was
    // written before the answer.
    roteiro->responderNao();
    acao("CriarArquivo")->trigger();
    EXPECT_FALSE(QFile::exists(arquivo));
    roteiro->responderSim();
    acao("CriarArquivo")->trigger();
    ASSERT_EQ(roteiro->exibidos().size(), 2u);
    for (const auto& caixa : roteiro->exibidos()) {
        EXPECT_EQ(caixa.tipo, TipoCaixa::Confirmacao);
        EXPECT_EQ(caixa.texto, pergunta);
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = mensagens();
    QByteArray esperado;
    // Line breaks inside a message become CR LF as well, and each message ends in CR LF, the last
    // one included.
    for (const QString& l : linhas) esperado += QString(l).replace("\n", "\r\n").toUtf8() + "\r\n";
    EXPECT_EQ(f.readAll(), esperado);
    // The accented letters are spelt out as UTF-8 bytes, and since they follow at the very start,
    // no byte order mark may come first.
    EXPECT_TRUE(esperado.startsWith("Tempo de execu\xc3\xa7\xc3\xa3o: "));
    EXPECT_TRUE(
        esperado.contains("\r\n             Erro: Dynamic SQL Error\r\nSQL error code = -204\r\n"));
    EXPECT_TRUE(esperado.endsWith(
        "\r\n                   INSERT INTO NOPE VALUES (1)\r\n    Reg. afetados: -1\r\n"));
}

}  // namespace

// The server reads a statement only up to a NUL: the statement that holds one
// must never reach it, wherever the NUL is.
TEST_F(Motor, AStatementWithANulIsNeverSent) {
    // Made from a number because a NUL inside a plain C string literal would end the text there.
    const QChar nul(0);
    // The 19 characters before the NUL put it in column 20. The WHERE after it would match
    // nothing, so a statement cut at the NUL would instead delete every country.
    const QString apaga = QString("DELETE FROM COUNTRY") + nul + " WHERE COUNTRY = 'nenhum'";
    const QString naoExecutado =
        "Caractere nulo na linha %1, coluna %2: o comando não foi executado.";
    const struct {
        QString texto;
        QStringList linhas;
        const char* paises;  // COUNTRY rows afterwards
    } casos[] = {
        {apaga, {naoExecutado.arg(1).arg(20), "SQL status: Não executado"}, "16"},
        {"%" + apaga, {naoExecutado.arg(1).arg(21), "SQL status: Não executado"}, "16"},
        {"SELECT *\n  FROM COUNTRY" + QString(nul) + " WHERE 1 = 0",
         {naoExecutado.arg(2).arg(15), "SQL status: Não executado"},
         "16"},
        // In a script it fails like any other statement, and the others run.
        {"INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Brasil', 'Real')@\n" + apaga +
             "@\nINSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Chile', 'Peso')@\n",
         {"Tempo de execução: <hora>", "             Erro: " + naoExecutado.arg(2).arg(20),
          "                   " + apaga, "    Reg. afetados: 1"},
         "18"},
    };
    conectar();
    for (const auto& c : casos) {
        executar(c.texto);
        EXPECT_TRUE(linhasConferem(mensagens(), c.linhas)) << c.texto.toStdString();
        EXPECT_EQ(consultar("SELECT COUNT(*) FROM COUNTRY"), c.paises) << c.texto.toStdString();
        // Undoes the two rows of the script and any damage of a failed case, so each text starts
        // again from 16 countries; the script's own count is 16 + 2 = 18.
        janela->IBTransacao.rollback();
    }
}
