/*
 * Checks the two implementations behind the dialog calls: one that answers from a script and the
 * real one built on Qt boxes. A RoteiroDeDialogos takes over dialogos() for its scope; a test
 * queues answers, runs calls that would open boxes, then inspects the list of recorded boxes and
 * asks semSurpresas whether script and calls matched. Wrong, absent and leftover answers all count
 * as surprises. The Qt tests check the conversion of line breaks and file filters, and press
 * buttons on a live modal box from a timer, since the call that shows it blocks until it is
 * answered.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/Dialogos.h"
#include "platform/DialogosRoteirizados.h"

using platform::CaixaExibida;
using platform::dialogos;
using platform::RoteiroDeDialogos;
using platform::TipoCaixa;

namespace {

// Converted so that a failed comparison prints readable text.
std::string s(const QString& texto) {
    return texto.toStdString();
}
std::vector<std::string> s(const QStringList& lista) {
    std::vector<std::string> saida;
    for (const QString& texto : lista) saida.push_back(texto.toStdString());
    return saida;
}

// One answer is queued for each of seven kinds of call, and the calls are made in the same order.
// Each box must take the next answer and leave a record of its type, title, text and default.
TEST(DialogosRoteirizados, RespondemNaOrdemDoRoteiroERegistramCadaCaixa) {
    RoteiroDeDialogos roteiro;
    roteiro->responderSim()
        .digitar(QStringLiteral("12"))
        .cancelar()
        .escolherArquivo(QStringLiteral("/tmp/ULT.SQL"))
        .escolherArquivos({QStringLiteral("/b/a.gbk"), QStringLiteral("/b/b.gbk")})
        .entrarCom(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"))
        .responderNao();

    EXPECT_TRUE(dialogos().confirmar(QStringLiteral("Deseja sair?\rTem certeza?")));
    EXPECT_EQ(dialogos().perguntar(QStringLiteral("Parametros"), QStringLiteral("CODIGO"),
                                   QStringLiteral("1")),
              QStringLiteral("12"));
    // A cancelled question gives nullopt, which keeps it apart from an empty text that was
    // accepted.
    EXPECT_EQ(dialogos().perguntar(QStringLiteral("Vandrel"), QStringLiteral("Digite")),
              std::nullopt);
    const platform::OpcoesArquivo sql{.titulo = QStringLiteral("Selecione a SQL para abrir"),
                                      .filtro = QStringLiteral("SQL|*.sql;*.txt")};
    EXPECT_EQ(s(dialogos().escolherArquivoParaAbrir(sql)), "/tmp/ULT.SQL");
    EXPECT_EQ(s(dialogos().escolherArquivosParaAbrir({})),
              (std::vector<std::string>{"/b/a.gbk", "/b/b.gbk"}));
    const auto login = dialogos().pedirLogin(QStringLiteral("localhost"), QStringLiteral("u"),
                                             QStringLiteral("p"));
    EXPECT_EQ(login, (platform::Login{QStringLiteral("SYSDBA"), QStringLiteral("masterkey")}));
    EXPECT_FALSE(dialogos().confirmarAviso(QStringLiteral("Parar o banco?")));

    EXPECT_TRUE(roteiro->semSurpresas()) << s(roteiro->relatorio());
    const std::vector<CaixaExibida>& caixas = roteiro->exibidos();
    ASSERT_EQ(caixas.size(), 7u);
    // What counts as a box's text depends on its type: the message for a confirmation, the prompt
    // for a question, the filter for a file box and the server for a login. The fifth text is
    // empty because that call passed no options.
    const std::vector<TipoCaixa> tipos = {TipoCaixa::Confirmacao,     TipoCaixa::Entrada,
                                          TipoCaixa::Entrada,         TipoCaixa::AbrirArquivo,
                                          TipoCaixa::AbrirArquivos,   TipoCaixa::Login,
                                          TipoCaixa::ConfirmacaoAviso};
    for (std::size_t i = 0; i < tipos.size(); ++i) EXPECT_EQ(caixas[i].tipo, tipos[i]) << i;
    // Texts are kept as the program wrote them, carriage return and all.
    EXPECT_EQ(s(roteiro->textos()),
              (std::vector<std::string>{"Deseja sair?\rTem certeza?", "CODIGO", "Digite",
                                        "SQL|*.sql;*.txt", "", "localhost", "Parar o banco?"}));
    EXPECT_EQ(s(caixas[0].titulo), "Confirmação");
    EXPECT_EQ(s(caixas[1].titulo), "Parametros");
    EXPECT_EQ(s(caixas[1].padrao), "1");
    EXPECT_EQ(s(caixas[3].titulo), "Selecione a SQL para abrir");
    // For a login, the recorded default is the user name.
    EXPECT_EQ(s(caixas[5].padrao), "u");
    EXPECT_EQ(s(caixas[6].titulo), "Aviso");
}

TEST(DialogosRoteirizados, CaixasDeOkNaoGastamRespostas) {
    RoteiroDeDialogos roteiro;
    // Queued before the three OK boxes on purpose: if one of them took this answer, the
    // confirmation at the end would find the script empty and return false.
    roteiro->responderSim();
    dialogos().erro(QStringLiteral("Erro ao conectar-se com o banco especificado.\rfalhou"));
    dialogos().informar(QStringLiteral("Operação concluida"));
    dialogos().mensagem(QStringLiteral("valor do blob"));
    EXPECT_TRUE(dialogos().confirmar(QStringLiteral("Continuar?")));

    EXPECT_TRUE(roteiro->semSurpresas()) << s(roteiro->relatorio());
    const auto& caixas = roteiro->exibidos();
    ASSERT_EQ(caixas.size(), 4u);
    const std::pair<TipoCaixa, const char*> esperadas[] = {
        {TipoCaixa::Erro, "Erro"},
        {TipoCaixa::Informacao, "Informação"},
        {TipoCaixa::Mensagem, "Vandrel"},
        {TipoCaixa::Confirmacao, "Confirmação"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(caixas[i].tipo, esperadas[i].first) << i;
        EXPECT_EQ(s(caixas[i].titulo), esperadas[i].second) << i;
    }
}

// With nothing queued, each call gives the answer that does nothing: false, nullopt or an empty
// path or list. The box is still recorded, with its problem filled in, so a test that forgot to
// script an answer fails at semSurpresas instead of waiting for a user.
TEST(DialogosRoteirizados, SemRoteiroDaoARespostaSeguraEAnotamOProblema) {
    RoteiroDeDialogos roteiro;
    EXPECT_FALSE(dialogos().confirmar(QStringLiteral("Apagar a tabela?")));
    EXPECT_EQ(dialogos().perguntar(QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("d")),
              std::nullopt);
    EXPECT_TRUE(
        dialogos().escolherArquivoParaSalvar({.nomeProposto = QStringLiteral("x")}).isEmpty());
    EXPECT_TRUE(dialogos().escolherArquivosParaAbrir({}).isEmpty());
    EXPECT_EQ(
        dialogos().pedirLogin(QStringLiteral("srv"), QStringLiteral("u"), QStringLiteral("p")),
        std::nullopt);

    EXPECT_FALSE(roteiro->semSurpresas());
    ASSERT_EQ(roteiro->exibidos().size(), 5u);
    for (const CaixaExibida& caixa : roteiro->exibidos())
        EXPECT_FALSE(caixa.problema.isEmpty()) << s(platform::nomeDoTipo(caixa.tipo));
    EXPECT_TRUE(roteiro->relatorio().contains(QStringLiteral("Apagar a tabela?")));
}

// An answer of the wrong kind is used up and not kept for a later box. The typed "12" cannot
// answer a yes or no question, so the first call returns false, and the Yes behind it goes to the
// second call. Only the first record carries a problem.
TEST(DialogosRoteirizados, RespostaQueNaoServeEhGastaENaoVale) {
    RoteiroDeDialogos roteiro;
    roteiro->digitar(QStringLiteral("12")).responderSim();
    EXPECT_FALSE(dialogos().confirmar(QStringLiteral("Primeira?")));
    EXPECT_TRUE(dialogos().confirmar(QStringLiteral("Segunda?")));
    EXPECT_FALSE(roteiro->semSurpresas());
    EXPECT_FALSE(roteiro->exibidos()[0].problema.isEmpty());
    EXPECT_TRUE(roteiro->exibidos()[1].problema.isEmpty());

    roteiro->limpar();
    // Two paths offered to a box that takes one must give an empty result, not the first path.
    roteiro->escolherArquivos({QStringLiteral("/a"), QStringLiteral("/b")});
    EXPECT_TRUE(dialogos().escolherArquivoParaAbrir({}).isEmpty()) << "one file only";
    EXPECT_FALSE(roteiro->semSurpresas());
}

// Two answers are queued and one is used, so one is left. A leftover means the program asked fewer
// questions than the test expected, and it has to fail the script just as a missing answer does.
TEST(DialogosRoteirizados, SobrasNoRoteiroSaoSurpresa) {
    RoteiroDeDialogos roteiro;
    roteiro->responderSim().responderNao();
    EXPECT_TRUE(dialogos().confirmar(QStringLiteral("Uma só?")));
    EXPECT_EQ(roteiro->respostasPendentes(), 1);
    EXPECT_FALSE(roteiro->semSurpresas());
    EXPECT_TRUE(roteiro->relatorio().contains(QStringLiteral("resposta não usada")));
}

// Accepting takes whatever the box itself proposes: Yes for a confirmation, the default text for a
// question, and the given user and password for a login.
TEST(DialogosRoteirizados, AceitarPressionaOBotaoPadrao) {
    RoteiroDeDialogos roteiro;
    roteiro->aceitar().aceitar().aceitar();
    EXPECT_TRUE(dialogos().confirmar(QStringLiteral("?")));
    EXPECT_EQ(dialogos().perguntar(QStringLiteral("Campo"), QStringLiteral("Altere o nome"),
                                   QStringLiteral("CODIGO")),
              QStringLiteral("CODIGO"));
    EXPECT_EQ(dialogos().pedirLogin(QStringLiteral("srv"), QStringLiteral("SYSDBA"),
                                    QStringLiteral("masterkey")),
              (platform::Login{QStringLiteral("SYSDBA"), QStringLiteral("masterkey")}));
    EXPECT_TRUE(roteiro->semSurpresas()) << s(roteiro->relatorio());
}

TEST(DialogosRoteirizados, SimNaoCancelarTemTresRespostasECancelaSemRoteiro) {
    using platform::Resposta3;
    RoteiroDeDialogos roteiro;
    // Five answers for six calls, so the last call meets an empty script.
    roteiro->responderSim().responderNao().cancelar().aceitar().digitar(QStringLiteral("x"));
    // In order: Yes, No and Cancel give their own values, accepting gives Sim as the default
    // button, the typed text does not fit and cancels, and the sixth call cancels for lack of an
    // answer.
    const Resposta3 esperadas[] = {Resposta3::Sim, Resposta3::Nao,      Resposta3::Cancelar,
                                   Resposta3::Sim, Resposta3::Cancelar, Resposta3::Cancelar};
    for (std::size_t i = 0; i < std::size(esperadas); ++i)
        EXPECT_EQ(dialogos().confirmarOuCancelar(QStringLiteral("Confirmar?")), esperadas[i]) << i;
    const auto& caixas = roteiro->exibidos();
    ASSERT_EQ(caixas.size(), std::size(esperadas));
    EXPECT_EQ(caixas[0].tipo, TipoCaixa::ConfirmacaoOuCancelar);
    EXPECT_EQ(s(caixas[0].titulo), "Confirmação");
    EXPECT_EQ(s(caixas[1].resposta), "Não");
    EXPECT_EQ(s(caixas[2].resposta), "Cancelar");
    // The typed text does not fit, and the empty script cancels: both are noted.
    EXPECT_FALSE(caixas[4].problema.isEmpty());
    EXPECT_FALSE(caixas[5].problema.isEmpty());
    EXPECT_FALSE(roteiro->semSurpresas());
}

// Scopes nest like a stack: each one puts back the dialogs that were current when it began, so
// they must end in reverse order of creation.
TEST(DialogosRoteirizados, OEscopoDevolveOsDialogosAnteriores) {
    platform::Dialogos* antes = &dialogos();
    {
        RoteiroDeDialogos externo;
        EXPECT_EQ(&dialogos(), &*externo);
        {
            RoteiroDeDialogos interno;
            EXPECT_EQ(&dialogos(), &*interno);
            // Recorded by the inner script alone; the outer one must still be empty once it is
            // current again.
            dialogos().informar(QStringLiteral("só no interno"));
        }
        EXPECT_EQ(&dialogos(), &*externo);
        EXPECT_TRUE(externo->exibidos().empty());
    }
    EXPECT_EQ(&dialogos(), antes);
}

// A carriage return followed by a line feed has to be taken as one break before lone carriage
// returns are handled. In "a\r\r\nb\r" the first \r, the pair and the last \r each become one \n,
// giving "a\n\nb\n"; replacing every \r on its own would add a break.
TEST(DialogosQt, QuebrasDeLinhaDoProgramaViramQuebrasDoQt) {
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("a\rb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\r\r\nb\r"), QStringLiteral("a\n\nb\n")},
        {QStringLiteral("sem quebra"), QStringLiteral("sem quebra")},
        {QString(), QString()},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(s(platform::quebrasDeLinha(texto)), s(esperado)) << s(texto);
}

// The input is a run of description and pattern pairs split by bars. Patterns lose blanks, empty
// entries and repeats, so " *.a ; ;*.b;*.a" becomes "*.a *.b". A *.gdb pattern also gains *.fdb,
// and *.* becomes *. Parentheses that end a description are dropped so the patterns do not appear
// twice, while those at its start stay. An empty pattern matches everything, and a description
// with no bar after it is left out.
TEST(DialogosQt, FiltrosDoProgramaViramFiltrosDoQt) {
    const std::pair<const char*, const char*> casos[] = {
        {"SQL|*.sql;*.txt", "SQL (*.sql *.txt)"},
        {"Banco InterBase|*.gdb", "Banco InterBase (*.gdb *.fdb)"},
        {"Arquivo textp|*.txt", "Arquivo textp (*.txt)"},
        {"(*.gdb) InterBase Database|*.gdb|(*.*) All Files|*.*",
         "(*.gdb) InterBase Database (*.gdb *.fdb);;(*.*) All Files (*)"},
        {"Backup files (*.gbk)|*.gbk|All files (*.*)|*.*", "Backup files (*.gbk);;All files (*)"},
        {"Vários| *.a ; ;*.b;*.a", "Vários (*.a *.b)"},
        {"Sem padrão|", "Sem padrão (*)"},
        {"Um|*.a|Sobra sem padrão", "Um (*.a)"},
        {"", ""},
    };
    for (const auto& [windows, qt] : casos)
        EXPECT_EQ(s(platform::filtroQt(QString::fromUtf8(windows))), qt) << windows;
}

// The real box, answered from inside its own event loop.
TEST(DialogosQt, ConfirmacaoMostraSimENaoComSimPadrao) {
    platform::DialogosQt qt;
    QString texto, sim, nao;
    bool simEhPadrao = false;
    // Must be queued before confirmar is called: that call blocks in the box's own event loop, and
    // the timer fires inside it.
    QTimer::singleShot(0, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa) {
            QCoreApplication::exit(1);  // no box to answer: end its loop rather than hang
            return;
        }
        // The texts are copied out here and compared after the call returns, when the box has been
        // closed.
        texto = caixa->text();
        sim = caixa->button(QMessageBox::Yes)->text();
        nao = caixa->button(QMessageBox::No)->text();
        simEhPadrao = caixa->defaultButton() == caixa->button(QMessageBox::Yes);
        // Ends the box's loop and lets confirmar return; without it the test would never finish.
        caixa->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(qt.confirmar(QStringLiteral("Deseja realmente parar?\rIsso desconecta todos.")));
    EXPECT_EQ(s(texto), "Deseja realmente parar?\nIsso desconecta todos.");
    EXPECT_EQ(s(sim), "&Sim");
    EXPECT_EQ(s(nao), "&Não");
    EXPECT_TRUE(simEhPadrao);
}

// Each of the three buttons, pressed on the real box, gives its own answer;
// Escape cancels.
TEST(DialogosQt, SimNaoCancelarMostraOsTresBotoes) {
    using platform::Resposta3;
    platform::DialogosQt qt;
    // The -1 is no button; it marks the case closed the way Escape does it.
    const std::pair<int, Resposta3> casos[] = {{QMessageBox::Yes, Resposta3::Sim},
                                               {QMessageBox::No, Resposta3::Nao},
                                               {QMessageBox::Cancel, Resposta3::Cancelar},
                                               {-1, Resposta3::Cancelar}};
    for (const auto& [botao, esperada] : casos) {
        QStringList textos;
        bool simEhPadrao = false;
        // The binding is copied into a capture of its own because not every compiler lets a lambda
        // capture a structured binding through [&].
        QTimer::singleShot(0, [&, botao = botao] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa) {
                QCoreApplication::exit(1);
                return;
            }
            // Buttons are looked up by their code, so the texts come in the order of this list,
            // whatever order the screen shows.
            for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                textos << caixa->button(b)->text();
            simEhPadrao = caixa->defaultButton() == caixa->button(QMessageBox::Yes);
            // Tested before the cast below, as -1 names no button and the lookup would give null.
            // On a dialog, reject is what the Escape key calls.
            if (botao < 0)
                caixa->reject();
            else
                caixa->button(static_cast<QMessageBox::StandardButton>(botao))->click();
        });
        EXPECT_EQ(qt.confirmarOuCancelar(QStringLiteral("Confirmar antes?")), esperada) << botao;
        EXPECT_EQ(s(textos), (std::vector<std::string>{"&Sim", "&Não", "Cancelar"}));
        EXPECT_TRUE(simEhPadrao);
    }
}

}  // namespace
