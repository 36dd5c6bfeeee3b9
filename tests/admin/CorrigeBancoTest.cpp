// "Corrigir banco": the window, a repair that keeps every row, and failures
// of each step that leave the database as it was.
#include <QPlainTextEdit>
#include <QTimer>

#include "admin/AdminFixture.h"
#include "admin/CorrigeBanco.h"
#include "workspace/Aguarde.h"

using admintest::AdminTest;
using admintest::Lugar;
using platform::TipoCaixa;

namespace {

// What a database holds, reduced to values that can be compared: row counts by table name, and a
// sum over the file's content worked out by Lugar. The defaulted operator== compares both members,
// so a repair that kept the counts but changed the sum would still fail.
struct Estado {
    QMap<QString, long long> contagens;
    QByteArray soma;
    bool operator==(const Estado&) const = default;
};

Estado estadoDe(const Lugar& lugar, const QString& caminho) {
    return {lugar.contagens(caminho), lugar.soma(caminho)};
}

// Runs the repair window on `banco` and hands back the captions it went through.
QStringList reparar(TFCorrigeBanco& f, const Lugar& lugar, const QString& caminho) {
    f.Banco = lugar.banco(caminho);
    f.Usuario = "SYSDBA";
    f.Senha = lugar.senha();
    QStringList legendas;
    // Connected before show() and FormActivate(), so that even the first caption, "Preparando...",
    // is recorded.
    QObject::connect(&f, &QWidget::windowTitleChanged, [&](const QString& t) { legendas << t; });
    f.show();
    // The repair has run to its end when this returns, which is why callers can check captions,
    // files and the memo straight away without spinning an event loop.
    f.FormActivate();
    return legendas;
}

TEST_F(AdminTest, RepairWindowHasItsLook) {
    TFCorrigeBanco f;
    EXPECT_EQ(f.windowTitle(), "Corrigindor banco de dados");
    EXPECT_EQ(f.size(), QSize(325, 180));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.Animate1->ativa());
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_EQ(f.Memo1->font().family(), "Courier New");
    EXPECT_EQ(f.Memo1->font().pointSize(), 8);
    EXPECT_EQ(f.Memo1->palette().color(QPalette::Text), QColor(0x80, 0, 0));
    EXPECT_EQ(f.Timer1->interval(), 2000);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.IBVa.protocol, ib::Protocol::Local);
}

TEST_F(AdminTest, RepairOfASoundDatabaseKeepsEveryRowAndClosesItself) {
    // The embedded pass goes first, so its checks have already run when the test server is asked
    // for.
    for (bool tcp : {false, true}) {
        if (tcp) REQUIRE_TEST_SERVER();
        roteiro->limpar();
        const Lugar lugar = tcp ? Lugar::doServidor() : Lugar::embutido();
        const QString caminho = lugar.employee(pasta, "reparo.fdb");
        const Estado antes = estadoDe(lugar, caminho);
        // An empty table would make the before and after comparison prove little.
        ASSERT_GT(antes.contagens.value("EMPLOYEE"), 0);
        // The copy starts at 8192 and must end at 4096. The change of page size shows that the
        // file was really rebuilt, since equal contents alone would also fit a repair that did
        // nothing.
        ASSERT_EQ(lugar.pagina(caminho), 8192);

        TFCorrigeBanco f;
        const QStringList legendas = reparar(f, lugar, caminho);
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // Compared as a whole list: a step that is skipped, repeated or out of order fails here.
        EXPECT_EQ(legendas, (QStringList{"Preparando...", "Validação...", "Varedura...",
                                         "Fazendo backup", "Restaurando backup", "Concluido"}));
        EXPECT_EQ(f.BancoAnterior, caminho + ".antes-do-reparo");
        const QStringList memo = f.Memo1->toPlainText().split('\n');
        // The checks below index from the end of the memo, so fewer than two lines has to stop the
        // test.
        ASSERT_GE(memo.size(), 2);
        // The two seconds announced match the 2000 ms interval of Timer1, which is running by now.
        EXPECT_EQ(memo.last(), "2 Segundo para fechar.");
        EXPECT_EQ(memo[memo.size() - 2], "Banco anterior guardado em " + f.BancoAnterior);
        EXPECT_FALSE(f.Animate1->ativa());
        EXPECT_TRUE(f.Timer1->isActive());

        EXPECT_EQ(estadoDe(lugar, caminho), antes) << "tcp " << tcp;
        EXPECT_EQ(lugar.pagina(caminho), 4096);
        // The database as it was is kept, whole, beside the repaired one.
        EXPECT_EQ(estadoDe(lugar, f.BancoAnterior), antes);
        // The working copy must be gone after success, while the backup file at correcao() stays.
        EXPECT_FALSE(QFile::exists(caminho + ".novo-do-reparo"));
        EXPECT_TRUE(QFile::exists(correcao()));

        // Calls the timer's handler directly instead of waiting two seconds. It must both close
        // the window and stop the timer.
        f.Timer1Timer();
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.Timer1->isActive());
    }
}

TEST_F(AdminTest, RepairThatFailsLeavesTheDatabaseAsItWasAndSaysWhichStep) {
    const Lugar lugar = Lugar::embutido();
    // passo names the copy and picks how the case is made to fail, prefixo opens the error text,
    // and legenda is the caption of the step that was running.
    const struct {
        const char* passo;
        const char* prefixo;
        const char* legenda;
    } casos[] = {
        {"validation", "Erro na validação", "Validação..."},
        {"backup", "Erro fazendo Backup", "Fazendo backup"},
        {"restore", "Erro restaurando Backup", "Restaurando backup"},
    };
    for (const auto& c : casos) {
        roteiro->limpar();
        const QString nome = QString::fromUtf8(c.passo);
        const QString caminho = lugar.employee(pasta, nome + ".fdb");
        const Estado antes = estadoDe(lugar, caminho);
        TFCorrigeBanco f;
        QString banco = caminho;
        // Only the window is pointed at the missing file. caminho still names a sound copy, and
        // that copy is what the later checks inspect.
        if (nome == "validation") banco = pasta.file("missing.fdb");
        if (nome == "backup") {
            platform::ArquivoPerfil ini(caminhoAdministracaoIni());
            // The backup cannot be written because its target folder does not exist.
            ini.gravarTexto("ADMINISTRACAO", "CORRECAO", pasta.file("no/folder/Correcao.gdb"));
            ini.salvar(platform::ArquivoPerfil::Acesso::SoDono);
        } else {
            platform::ArquivoPerfil ini(caminhoAdministracaoIni());
            // Puts the usable backup path back. The ini file outlives one pass of the loop, so
            // without this the restore case would inherit the bad folder from the backup case and
            // fail one step too early.
            ini.gravarTexto("ADMINISTRACAO", "CORRECAO", correcao());
            ini.salvar(platform::ArquivoPerfil::Acesso::SoDono);
        }
        // The backup is damaged between the steps: the restore reads half a file.
        f.depoisDoBackup = [](const QString& backup) {
            // Installed in each case, but it matters to the restore case, since the other two stop
            // at an earlier step. A backup of 1000 bytes would be cut to 500.
            QFile arquivo(backup);
            const qint64 tamanho = arquivo.size();
            ASSERT_TRUE(arquivo.resize(tamanho / 2));
        };
        f.Banco = banco;
        f.Usuario = "SYSDBA";
        f.Senha = "masterkey";
        f.show();
        f.FormActivate();
        // Stops the test if there is no box, because the next line takes element 0.
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << c.passo;
        const platform::CaixaExibida& caixa = roteiro->exibidos()[0];
        EXPECT_EQ(caixa.tipo, TipoCaixa::Erro);
        // The step's message must be followed by a carriage return and a cause of more than five
        // characters. "Erro fazendo Backup" has 19 characters, 20 with the return, so the whole
        // text needs at least 26.
        const QString prefixo = QString::fromUtf8(c.prefixo) + '\r';
        EXPECT_TRUE(caixa.texto.startsWith(prefixo) && caixa.texto.size() > prefixo.size() + 5)
            << caixa.texto.toStdString();
        // The caption stays on the failed step and the closing timer is not started, so the window
        // remains open until the user closes it.
        EXPECT_EQ(f.windowTitle(), c.legenda);
        EXPECT_TRUE(f.Animate1->ativa());
        EXPECT_FALSE(f.Timer1->isActive());
        EXPECT_TRUE(f.isVisible());
        // An empty BancoAnterior and no side files on disk show that the original was not swapped
        // out.
        EXPECT_TRUE(f.BancoAnterior.isEmpty());
        EXPECT_EQ(estadoDe(lugar, caminho), antes) << c.passo;
        EXPECT_EQ(lugar.pagina(caminho), 8192) << c.passo;
        EXPECT_FALSE(QFile::exists(caminho + ".antes-do-reparo")) << c.passo;
        EXPECT_FALSE(QFile::exists(caminho + ".novo-do-reparo")) << c.passo;
        // After an error the user closes the window.
        f.close();
        EXPECT_FALSE(f.isVisible());
    }
}

TEST_F(AdminTest, RepairFromTheMenuAsksAndClosesTheConnectionFirst) {
    abrir();
    const QString caminho = testsupport::copyOfEmployee(pasta, "menu.fdb");
    janela->EDBanco->setText(caminho);
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    janela->SBCClick();
    // The connection has to be open here, or finding it closed later would prove nothing.
    ASSERT_TRUE(janela->IBBanco.connected());

    // Answering no must leave the connection open and show nothing beyond the question.
    roteiro->responderNao();
    janela->CorrigirBanco1->trigger();
    EXPECT_TRUE(janela->IBBanco.connected());
    ASSERT_EQ(roteiro->textos(), QStringList{"Este processo pode demorar! Desenha continuar?"});

    roteiro->limpar();
    roteiro->responderSim();
    QString visto;
    // A std::function rather than auto, so that the lambda can schedule itself again by name. It
    // retries through the event loop until the repair window is the active modal one.
    std::function<void()> quandoAberta = [&] {
        auto* f = qobject_cast<TFCorrigeBanco*>(QApplication::activeModalWidget());
        if (!f) {
            QTimer::singleShot(0, quandoAberta);
            return;
        }
        // Recorded before the call to FormActivate() below, so the last part shows the main
        // window's connection as it stood when the repair window was already open.
        visto = f->Banco + "|" + f->Usuario + "|" + f->Senha + "|" +
                (janela->IBBanco.connected() ? "connected" : "disconnected");
        f->FormActivate();
        visto += "|" + f->windowTitle();
        // Closes the window, which lets the blocked trigger() below return.
        f->Timer1Timer();
    };
    // Has to be queued before trigger(), which does not return while the modal window is open.
    QTimer::singleShot(0, quandoAberta);
    janela->CorrigirBanco1->trigger();
    EXPECT_EQ(visto, caminho + "|SYSDBA|masterkey|disconnected|Concluido");
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(roteiro->textos(), QStringList{"Este processo pode demorar! Desenha continuar?"});
    // The smaller page size shows that the repair reached the file through the menu path too.
    EXPECT_EQ(Lugar::embutido().pagina(caminho), 4096);
}

}  // namespace
