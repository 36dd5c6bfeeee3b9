// "ShutDown" of a registered database on the test server.
#include <QLineEdit>
#include <QProcess>

#include "admin/AdminFixture.h"
#include "ib/Error.h"
#include "ib/Services.h"

using admintest::AdminTest;
using admintest::Lugar;
using platform::TipoCaixa;

namespace {

// Builds the whole text of the confirmation box, \r included. Tests compare it for equality, so
// any change to the window's wording or to the quotes around the database name must be made here
// too.
QString pergunta(const QString& banco) {
    return "Deseja realmente parar o banco de dados em \"" + banco +
           "\" ?\rIsso ocasionará na súbita perda de conexão ao usuários que estiverem "
           "conectados neste!";
}

// Looks through the window's database menus for the one titled exactly as `banco`, then for its
// "ShutDown" action. The database has to be registered under that same string first; with no match
// the result is nullptr.
QAction* desligarDe(TFPrincipal& janela, const QString& banco) {
    for (QMenu* e : janela.entradasBancos())
        if (e->title() == banco)
            for (QAction* a : e->actions())
                if (a->text() == "ShutDown") return a;
    return nullptr;
}

// Takes the binary at its fixed path when it exists; otherwise returns a bare name, which QProcess
// looks up in the PATH.
QString gfix() {
    return QFile::exists("/usr/bin/gfix") ? QString("/usr/bin/gfix") : QString("gfix-fb");
}

// Opens the main window with the connection fields filled in for a local copy but never presses
// connect, so a test that ends up connected got there through the shutdown or through its own
// SBCClick.
class ShutdownTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        abrir();
        // The connect command that follows a shutdown has this to connect to.
        outro = testsupport::copyOfEmployee(pasta, "local.fdb");
        janela->EDBanco->setText(outro);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
    }
    // Path of the local copy, different from the databases being shut down, so a test can tell
    // which one the main window connected to.
    QString outro;
};

TEST_F(ShutdownTest, CutsEveryAttachmentAndComesBackWithGfixOnline) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString caminho = lugar.employee(pasta, "desligar.fdb");
    const QString banco = lugar.banco(caminho);
    janela->RegistrarBanco({banco, "SYSDBA", lugar.senha()});
    ib::Database usuario;
    lugar.abrir(usuario, caminho);
    // Shows that this attachment works before the shutdown, so the failed read further down can be
    // put down to the cut.
    ASSERT_EQ(ib::DatabaseInfo::read(usuario).pageSize, 8192);

    QAction* desligar = desligarDe(*janela, banco);
    ASSERT_NE(desligar, nullptr);
    // Answers are queued in the order the boxes come up: yes to the confirmation, then the login
    // for the service.
    roteiro->responderSim().entrarCom("SYSDBA", lugar.senha());
    desligar->trigger();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    ASSERT_EQ(roteiro->exibidos().size(), 2u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::ConfirmacaoAviso);
    EXPECT_EQ(roteiro->exibidos()[0].texto, pergunta(banco));
    EXPECT_EQ(roteiro->exibidos()[1].tipo, TipoCaixa::Login);
    EXPECT_EQ(roteiro->exibidos()[1].texto, lugar.servidor.host);
    QString erro;
    // If the read still succeeds, `erro` stays empty and the check for "shutdown" fails, so an
    // attachment that survived is caught as well.
    try {
        ib::DatabaseInfo::read(usuario);
    } catch (const ib::Error& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.contains("shutdown")) << erro.toStdString();
    EXPECT_FALSE(janela->IBConfigService1.attached());
    EXPECT_EQ(janela->painel(1), "");
    // The connect command ran once: the main window was disconnected, so it connected.
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(janela->IBBanco.databaseName, outro);

    // Reads the header page through a service of its own on each call, so the second call sees the
    // state gfix left and not an earlier answer.
    auto cabecalho = [&] {
        ib::StatisticsService s;
        s.protocol = ib::Protocol::TCP;
        s.serverName = lugar.servidor.host;
        s.params = {"user_name=SYSDBA", "password=" + lugar.senha()};
        s.databaseName = caminho;
        s.headerPages = true;
        s.attach();
        s.start();
        return s.readAllLines().join('\n');
    };
    EXPECT_TRUE(cabecalho().contains("multi-user maintenance"));
    QProcess p;
    // Puts gfix's error output into what readAll returns, so a non-zero exit code is reported with
    // its reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gfix(), {"-online", banco, "-user", "SYSDBA", "-password", lugar.senha()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    // The shorter word is deliberate: it rules out any maintenance mode, not just the multi-user
    // one seen before gfix ran.
    EXPECT_FALSE(cabecalho().contains("maintenance"));
    EXPECT_EQ(lugar.linhas(caminho, "select count(*) from country").value(0), "16");
}

TEST_F(ShutdownTest, AnsweredNoOnlyClearsTheStatusPanel) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString caminho = lugar.employee(pasta, "nao.fdb");
    const QString banco = lugar.banco(caminho);
    janela->RegistrarBanco({banco, "SYSDBA", lugar.senha()});
    ib::Database usuario;
    lugar.abrir(usuario, caminho);
    roteiro->responderNao();
    desligarDe(*janela, banco)->trigger();
    // A single text in the list also proves that no login was asked for after the "no".
    EXPECT_EQ(roteiro->textos(), QStringList{pergunta(banco)});
    // The other user's attachment still answers, so nothing was cut.
    EXPECT_EQ(ib::DatabaseInfo::read(usuario).pageSize, 8192);
    EXPECT_EQ(janela->painel(1), "");
    EXPECT_FALSE(janela->IBBanco.connected());
}

TEST_F(ShutdownTest, FailureSaysSoAndRunsNoConnect) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString caminho = lugar.employee(pasta, "falha.fdb");
    const QString banco = lugar.banco(caminho);
    janela->RegistrarBanco({banco, "SYSDBA", lugar.senha()});
    // Each case scripts its own answers and names a piece of the error expected. Both say yes to
    // the question and then fail at the login, one with a wrong password and one by cancelling.
    const struct {
        const char* caso;
        std::function<void(platform::DialogosRoteirizados&)> roteirizar;
        const char* mensagem;
    } casos[] = {
        {"wrong password",
         [](platform::DialogosRoteirizados& r) { r.responderSim().entrarCom("SYSDBA", "errada"); },
         "Your user name and password are not defined"},
        {"prompt cancelled", [](platform::DialogosRoteirizados& r) { r.responderSim().cancelar(); },
         "Login cancelado."},
    };
    for (const auto& c : casos) {
        // Drops the boxes of the previous case, so that the last one shown belongs to this case.
        roteiro->limpar();
        c.roteirizar(*roteiro);
        desligarDe(*janela, banco)->trigger();
        EXPECT_TRUE(roteiro->semSurpresas()) << c.caso << roteiro->relatorio().toStdString();
        const platform::CaixaExibida& ultima = roteiro->exibidos().back();
        EXPECT_EQ(ultima.tipo, TipoCaixa::Erro) << c.caso;
        EXPECT_TRUE(ultima.texto.startsWith("Erro ao parar o banco. \r")) << c.caso;
        EXPECT_TRUE(ultima.texto.contains(c.mensagem))
            << c.caso << ": " << ultima.texto.toStdString();
        EXPECT_FALSE(janela->IBBanco.connected()) << c.caso;
        EXPECT_FALSE(janela->IBConfigService1.attached()) << c.caso;
        EXPECT_EQ(janela->painel(1), "") << c.caso;
    }
    // After both failures the database still accepts a connection and has its 16 countries.
    EXPECT_EQ(lugar.linhas(caminho, "select count(*) from country").value(0), "16");
}

// The main window connected to the database it shuts down, with uncommitted
// work: the question comes while the connection still works, the answer is
// done there, and no COMMIT is offered on the connection the shutdown cut.
TEST_F(ShutdownTest, UncommittedWorkIsAskedAboutBeforeTheCut) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString caminho = lugar.employee(pasta, "pendente.fdb");
    const QString banco = lugar.banco(caminho);
    janela->RegistrarBanco({banco, "SYSDBA", lugar.senha()});
    // Replaces the local path from SetUp, so the main window holds a connection to the very
    // database it will shut down.
    janela->EDBanco->setText(banco);
    janela->EDSenha->setText(lugar.senha());
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(janela->ExecutarSQL("UPDATE COUNTRY SET CURRENCY = 'Réis' WHERE COUNTRY = 'USA'"));
    roteiro->limpar();
    // Three answers, in order: yes to the shutdown, yes to the COMMIT, then the login. The COMMIT
    // has to come before the login, because after the cut the transaction could no longer be
    // committed.
    roteiro->responderSim().responderSim().entrarCom("SYSDBA", lugar.senha());
    desligarDe(*janela, banco)->trigger();
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->textos(),
              (QStringList{pergunta(banco),
                           "Existem alterações não confirmadas. Deseja confirmá-las (COMMIT) antes "
                           "de desconectar?",
                           lugar.servidor.host}));
    // Unlike the first test, the window was connected when the shutdown began, and it ends
    // disconnected instead of connecting again.
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    // Back online, the committed change is there.
    ib::ConfigService c;
    c.serverName = lugar.servidor.host;
    c.protocol = ib::Protocol::TCP;
    c.params = {"user_name=SYSDBA", "password=" + lugar.senha()};
    c.databaseName = caminho;
    c.attach();
    // The database must leave maintenance before the query below opens it as an ordinary
    // connection.
    c.bringOnline();
    c.detach();
    // An update left uncommitted would have been rolled back when its attachment was cut, so
    // finding the new value proves the COMMIT went through.
    EXPECT_EQ(lugar.linhas(caminho, "select currency from country where country = 'USA'"),
              QStringList{"Réis"});
}

}  // namespace
