// The version window and the update from the "Versão" menu, the update
// against an HTTP server of the test's own on loopback.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ib/Query.h"
#include "info/Atualizacao.h"
#include "info/Inf.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "platform/Shell.h"
#include "programa/Subsistemas.h"
#include "support/ServidorHttp.h"
#include "support/TestDatabases.h"
#include "workspace/Aguarde.h"
#include "workspace/Configuracoes.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

using platform::TipoCaixa;

namespace {

// Returns the SHA-256 of the given bytes as 64 lowercase hex digits, the form in which the tests
// store the expected digest in the settings. An update passes the check only when the bytes served
// are the very bytes hashed here.
QString hex(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

// Gives each test its own settings folder and executable folder, scripted dialogs, and a closing
// hook that only counts its calls and answers true. A test that needs the real closing puts
// `encerrarAntes` back itself. The main window exists only after `abrir()`.
class InfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstalarSubsistemas(); }
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        DefinirPastaExecutavel(programa.path());
        // Saved before the replacement below, because the tests of the real closing and TearDown
        // both restore it. The replacement captures `this`, so it must not stay installed once the
        // fixture is gone.
        encerrarAntes = EncerrarPrograma();
        EncerrarPrograma() = [this] {
            ++encerramentos;
            return true;
        };
    }
    // The order matters: the window closes while the hook, the folders and the scripted dialogs
    // are still in place, and only then are the globals reset. A window still connected to a
    // database asks its question here, so such a test must queue an answer beforehand.
    void TearDown() override {
        if (janela) janela->close();
        janela.reset();
        EncerrarPrograma() = encerrarAntes;
        DefinirPastaExecutavel(QString());
        platform::definirPastaPrograma(QString());
    }
    void abrir() {
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }
    // Starts from the defaults, so only the address and the digest differ from them. It may be
    // called again while the window is open: the update reads the settings when its menu item is
    // triggered.
    void configurar(const QString& endereco, const QString& resumo) {
        ConfiguracoesVersao c = PadraoVersao();
        c.endereco = endereco;
        c.sha256 = resumo;
        GravarConfiguracoesVersao(c);
    }
    // Where the downloaded updater is expected. The tests look at this path to tell whether a file
    // was delivered or left behind.
    QString alvo() const { return programa.file("VandrelUp.exe"); }

    testsupport::TempFolder pasta;     // the program's folder: Banco.exp
    testsupport::TempFolder programa;  // where the executable is taken to be
    // Answers are queued before the action that raises the dialog, and the dialogs shown are
    // recorded in order. Declared before `janela`, so it is destroyed after the window.
    platform::RoteiroDeDialogos roteiro;
    // Null in the tests that never call `abrir()`, which is why TearDown checks it.
    std::unique_ptr<TFPrincipal> janela;
    std::function<bool()> encerrarAntes;
    // Counts calls to the fixture's hook only; it stops counting once a test restores
    // `encerrarAntes`.
    int encerramentos = 0;
};

TEST_F(InfTest, TheSettingsKeepTheirValuesBesideTheOthersAndHaveDefaults) {
    const ConfiguracoesVersao padrao = LerConfiguracoesVersao();  // no file yet
    EXPECT_EQ(padrao.endereco, "https://www.vandrel.com.br/arquivos/VandrelUp.exe");
    EXPECT_FALSE(padrao.fabricante.isEmpty());
    EXPECT_TRUE(padrao.email.contains('@'));
    EXPECT_TRUE(padrao.sha256.isEmpty());  // no update can start by default

    // The two groups of settings are written in turn, main, version, main again, and read after
    // each change, so a writer that dropped the other group's values would be caught in either
    // direction.
    Configuracoes outras;
    outras.banco = "/dados/banco.fdb";
    outras.usuario = "SYSDBA";
    GravarConfiguracoes(outras);
    const ConfiguracoesVersao c{"https://atualiza.exemplo.com.br/arquivos/VandrelUp.exe",
                                "Fábrica de Bancos Ltda", "ajuda@exemplo.com.br", hex("x")};
    GravarConfiguracoesVersao(c);
    const ConfiguracoesVersao lida = LerConfiguracoesVersao();
    EXPECT_EQ(lida.endereco, c.endereco);
    EXPECT_EQ(lida.fabricante, c.fabricante);
    EXPECT_EQ(lida.email, c.email);
    EXPECT_EQ(lida.sha256, c.sha256);
    EXPECT_EQ(LerConfiguracoes().banco, "/dados/banco.fdb");
    GravarConfiguracoes(outras);  // the main window's own writing leaves them alone
    EXPECT_EQ(LerConfiguracoesVersao().fabricante, c.fabricante);
}

TEST_F(InfTest, TheVersionWindowShowsTheMakerTheMailLinkAndTheVersion) {
    ConfiguracoesVersao c = PadraoVersao();
    c.fabricante = "Fábrica de Bancos";
    c.email = "ajuda@exemplo.com.br";
    GravarConfiguracoesVersao(c);
    TFInf inf;
    EXPECT_TRUE(inf.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(inf.size(), QSize(323, 228));
    EXPECT_EQ(inf.windowTitle(), "Informações");
    EXPECT_FALSE(inf.Image1->pixmap().isNull());
    // The picture fills the whole client area, so the labels lie on top of it.
    EXPECT_EQ(inf.Image1->geometry(), inf.rect());
    EXPECT_EQ(inf.LabelDesenvolvido->text(), "Desenvolvido por  ");
    EXPECT_EQ(inf.LabelFabricante->text(), "Fábrica de Bancos");
    EXPECT_EQ(inf.LabelEmail->text(), "Email  ");
    EXPECT_EQ(inf.DRLabel5->text(), "ajuda@exemplo.com.br");
    EXPECT_EQ(inf.LabelVersao->text(), "Versão  ");
    EXPECT_EQ(inf.LabelNumeroVersao->text(), "3.0.0.1");
    EXPECT_EQ(inf.DRLabel5->cursor().shape(), Qt::PointingHandCursor);
    const QColor marinho(0, 0, 128);
    // The list needs one element type for its deduction, hence the cast of `DRLabel5`, whose class
    // is derived from QLabel.
    for (QLabel* l : {inf.LabelDesenvolvido, inf.LabelFabricante, inf.LabelEmail,
                      static_cast<QLabel*>(inf.DRLabel5), inf.LabelVersao, inf.LabelNumeroVersao}) {
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_EQ(l->font().family(), "Courier New");
        EXPECT_EQ(l->font().pixelSize(), 13);
        EXPECT_TRUE(l->font().bold());
        EXPECT_EQ(l->palette().color(QPalette::Window), QColor(Qt::white));
        const bool valor =
            l == inf.LabelFabricante || l == inf.DRLabel5 || l == inf.LabelNumeroVersao;
        // Compares two booleans, so it checks both ways: the three value labels must be navy and
        // the three captions must not be.
        EXPECT_EQ(l->palette().color(QPalette::WindowText) == marinho, valor);
        EXPECT_TRUE(inf.rect().contains(l->geometry()));
    }
    EXPECT_EQ(inf.BitBtn1->text(), "OK");
    EXPECT_FALSE(inf.BitBtn1->icon().isNull());

    // A click on the address opens a new message to it.
    platform::RegistroDoShell shell;
    // The recording shell is already installed at this point, so the click is noted there and no
    // mail program opens.
    inf.show();
    QTest::mouseClick(inf.DRLabel5, Qt::LeftButton);
    ASSERT_EQ(shell->chamadas().size(), 1u);
    EXPECT_EQ(shell->chamadas()[0].alvo, "mailto:ajuda@exemplo.com.br");
    EXPECT_FALSE(shell->chamadas()[0].programa);
}

TEST_F(InfTest, TheMenuShowsTheVersionWindowModallyUntilOK) {
    abrir();
    bool modal = false;
    // Queued before the trigger because the trigger does not return while the modal window is
    // open. The timer fires inside that window's own event loop, finds the window and presses OK,
    // which lets the trigger return.
    QTimer::singleShot(0, [&] {
        auto* inf = qobject_cast<TFInf*>(QApplication::activeModalWidget());
        ASSERT_NE(inf, nullptr);
        modal = inf->isModal();
        QTest::mouseClick(inf->BitBtn1, Qt::LeftButton);
    });
    janela->Versao1->trigger();
    EXPECT_TRUE(modal);
    // The same window each time: made once and kept.
    const auto feitas = janela->findChildren<TFInf*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(feitas.size(), 1);
    EXPECT_FALSE(feitas[0]->isVisible());
    // This time the window is closed without OK, which must also end the modal loop and keep the
    // object for reuse.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    janela->Versao1->trigger();
    // Compares lists of pointers, so it proves that the second opening used the same object and
    // not merely a similar one.
    EXPECT_EQ(janela->findChildren<TFInf*>(QString(), Qt::FindDirectChildrenOnly), feitas);
}

TEST_F(InfTest, TheUpdaterGoesBesideTheExecutableWithOneSeparator) {
    EXPECT_EQ(CaminhoAtualizador("/opt/vandrel"), "/opt/vandrel/VandrelUp.exe");
    EXPECT_EQ(CaminhoAtualizador("/opt/vandrel/"), "/opt/vandrel/VandrelUp.exe");
    // The root folder already ends in its separator, so adding another would give
    // "//VandrelUp.exe".
    EXPECT_EQ(CaminhoAtualizador("/"), "/VandrelUp.exe");
    // Clears the folder set by SetUp; the function must then fall back on the application's own
    // folder.
    DefinirPastaExecutavel(QString());
    EXPECT_EQ(PastaExecutavel(), QCoreApplication::applicationDirPath());
}

TEST_F(InfTest, AGoodUpdaterStartsAndTheProgramEnds) {
    const QString marca = programa.file("iniciado.txt");
    // A shell script served under the updater's name. It writes its argument count to the mark
    // file, which shows both that it ran and how it was called; the single quotes keep a path with
    // spaces in one piece.
    const QByteArray script = "#!/bin/sh\necho \"$#\" > '" + marca.toUtf8() + "'\n";
    testsupport::ServidorHttp servidor;
    servidor.servir("/arquivos/VandrelUp.exe", script);
    QStringList aguardeDuranteDownload;
    // Runs while the server handles the request, so it sees the wait window in the middle of the
    // download. With no wait window the list stays empty and the comparison below fails.
    servidor.aoPedir = [&] {
        if (TFAguarde* a = AguardeAtual())
            aguardeDuranteDownload << a->windowTitle() << a->Label1->text()
                                   << a->Memo1->toPlainText();
    };
    configurar(servidor.endereco("/arquivos/VandrelUp.exe").toString(), hex(script));
    abrir();
    janela->AtualizarVersao1->trigger();  // the system's shell: the script really runs

    // Exactly three entries also means exactly one request: a second one would have added three
    // more texts.
    EXPECT_EQ(aguardeDuranteDownload,
              QStringList({" Vandrel", "Aguarde...", "Baixando versão..."}));
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(AguardeAtual(), nullptr);
    ASSERT_TRUE(QFile::exists(alvo()));
    // The download has to be made executable for its owner, or the system could not start it.
    EXPECT_TRUE(QFile::permissions(alvo()) & QFile::ExeOwner);
    // Started detached: it writes its mark on its own time.
    QElapsedTimer espera;
    // The loop waits for a size above zero, not for the file to exist: the shell's redirection
    // creates the file empty before `echo` writes to it. It gives up after 20 seconds, and the
    // read below then fails the test.
    espera.start();
    while (QFile(marca).size() == 0 && espera.elapsed() < 20000) QTest::qWait(20);
    QFile f(marca);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "0\n");  // no arguments
}

// The program is closed in its own way before the updater starts: a "No" at
// its question starts nothing, leaves no updater and keeps everything open.
TEST_F(InfTest, TheProgramEndsThroughTheMainWindowsOwnClosingBeforeTheUpdaterStarts) {
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    testsupport::ServidorHttp servidor;
    servidor.servir("/arquivos/VandrelUp.exe", script);
    configurar(servidor.endereco("/arquivos/VandrelUp.exe").toString(), hex(script));
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    // Forgets whatever was shown while connecting, so that the counts below cover the update
    // alone.
    roteiro->limpar();
    // The real closing is needed here, since it is what asks the question; the fixture's hook
    // would simply answer true.
    EncerrarPrograma() = encerrarAntes;
    platform::RegistroDoShell registro;
    roteiro->responderNao();
    janela->AtualizarVersao1->trigger();
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].texto,
              "O banco de dados esta conectado. Deseja sair realmente?");
    EXPECT_TRUE(registro->chamadas().empty());
    // The answer comes after the download, so a refusal also has to remove the file already
    // fetched.
    EXPECT_FALSE(QFile::exists(alvo()));
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->IBBanco.connected());

    // "Sim": the program closes first (ULT.SQL, Banco.exp, Bancos.ini written),
    // then the updater starts.
    roteiro->limpar();
    // A text of its own for this attempt, so that ULT.SQL can only match if this closing wrote it.
    janela->RSQL->setPlainText("SELECT 'antes da atualização' FROM RDB$DATABASE");
    roteiro->responderSim();
    janela->AtualizarVersao1->trigger();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->IBBanco.connected());
    // The same record was empty after the "No", so the single call belongs to the second attempt.
    ASSERT_EQ(registro->chamadas().size(), 1u);
    EXPECT_TRUE(QFile::exists(pasta.file("Banco.exp")));
    EXPECT_TRUE(QFile::exists(pasta.file("Bancos.ini")));
    QFile ult(pasta.file("ULT.SQL"));
    ASSERT_TRUE(ult.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(ult.readAll()), "SELECT 'antes da atualização' FROM RDB$DATABASE");
}

// A server that sends the headers and a little of the body, then nothing: the
// download waits until it is closed or cancelled.
class ServidorLento : public QObject {
public:
    ServidorLento() {
        // No port is given, so the system picks a free one; `endereco()` reads it back from the
        // server.
        servidor_.listen(QHostAddress::LocalHost);
        QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* s = servidor_.nextPendingConnection()) {
                // Moves the socket from the QTcpServer to this object, which deletes it along with
                // its other children.
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    // A request can arrive in several pieces, each raising `readyRead`. The
                    // property makes the answer go out, and the request count, once per
                    // connection.
                    if (s->property("respondido").toBool()) return;
                    s->setProperty("respondido", true);
                    // Promises 10,000,000 bytes, of which only 4,096 follow, so the client goes on
                    // waiting for the other 9,995,904.
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n");
                    s->write(QByteArray(4096, 'x'));
                    ++pedidos;
                    if (aoResponder) aoResponder();
                });
            }
        });
    }
    // The host name is a parameter so that loopback can be reached both by name and by number.
    QUrl endereco(const QString& maquina) const {
        return QUrl(QStringLiteral("http://%1:%2/arquivos/VandrelUp.exe")
                        .arg(maquina)
                        .arg(servidor_.serverPort()));
    }
    int pedidos = 0;
    std::function<void()> aoResponder;

private:
    QTcpServer servidor_;
};

// Closing the main window while the update downloads stops the download and
// then closes the program in its own way: its question, the commit, ULT.SQL,
// Banco.exp and Bancos.ini; nothing is started. "localhost" is loopback.
TEST_F(InfTest, ACloseDuringTheDownloadStopsItAndClosesTheProgramItsOwnWay) {
    ServidorLento servidor;
    // No file is ever completed here, but the digest must still be well formed: without a valid
    // one the update is refused before any request is made.
    configurar(servidor.endereco("localhost").toString(), hex("o atualizador"));
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    janela->IBTransacao.ensureStarted();
    {
        ib::Query q(&janela->IBBanco, &janela->IBTransacao);
        // Left uncommitted on purpose: the row can be found later only if the closing commits the
        // transaction.
        q.setSql("INSERT INTO COUNTRY (COUNTRY, CURRENCY) VALUES ('Atualizada', 'X')");
        q.execSql();
    }
    janela->RSQL->setPlainText("SELECT 'fechado no download' FROM RDB$DATABASE");
    roteiro->limpar();
    EncerrarPrograma() = encerrarAntes;
    platform::RegistroDoShell registro;
    bool aguardeVisivel = false;
    servidor.aoResponder = [&] {
        aguardeVisivel = AguardeAtual() != nullptr;
        // The close comes from a timer, so it runs in the event loop that turns during the
        // download and not inside the server's socket handler. With the window as context, the
        // timer is dropped if the window goes first.
        QTimer::singleShot(50, janela.get(), [&] { janela->close(); });
    };
    roteiro->responderSim();
    // Kept now because the file is opened again after the window has closed its connection.
    const QString banco = janela->IBBanco.databaseName;
    janela->AtualizarVersao1->trigger();

    EXPECT_EQ(servidor.pedidos, 1);
    EXPECT_TRUE(aguardeVisivel);
    EXPECT_EQ(AguardeAtual(), nullptr);
    // Only the question appears: a download stopped by the user must not also report a failed
    // download.
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].texto,
              "O banco de dados esta conectado. Deseja sair realmente?");
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_TRUE(registro->chamadas().empty());
    EXPECT_FALSE(QFile::exists(alvo()));
    EXPECT_TRUE(QFile::exists(pasta.file("Banco.exp")));
    EXPECT_TRUE(QFile::exists(pasta.file("Bancos.ini")));
    QFile ult(pasta.file("ULT.SQL"));
    ASSERT_TRUE(ult.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(ult.readAll()), "SELECT 'fechado no download' FROM RDB$DATABASE");
    // The open transaction was committed on the way out.
    ib::Database outra;
    outra.databaseName = banco;
    testsupport::setCredentials(outra, "SYSDBA", "masterkey");
    outra.open();
    // A separate connection and transaction, which can see the row only if it was committed.
    ib::Transaction t(&outra);
    ib::Query q(&outra, &t);
    q.setSql("SELECT COUNT(*) FROM COUNTRY WHERE COUNTRY = 'Atualizada'");
    t.ensureStarted();
    q.open();
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// A "No" at the question after a close during the download keeps the program
// as it was, and the download is gone.
TEST_F(InfTest, ACloseDuringTheDownloadAnsweredNoKeepsTheProgramRunning) {
    ServidorLento servidor;
    configurar(servidor.endereco("127.0.0.1").toString(), hex("o atualizador"));
    abrir();
    janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    QTest::keyClick(janela->RSQL, Qt::Key_F2);
    ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    roteiro->limpar();
    EncerrarPrograma() = encerrarAntes;
    platform::RegistroDoShell registro;
    servidor.aoResponder = [&] { QTimer::singleShot(50, janela.get(), [&] { janela->close(); }); };
    roteiro->responderNao();
    janela->AtualizarVersao1->trigger();
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    // With "No" the window and its connection stay, although the download that the close
    // interrupted is not resumed.
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_TRUE(registro->chamadas().empty());
    EXPECT_FALSE(QFile::exists(alvo()));
    roteiro->responderSim();  // for the fixture's own closing
}

// A shell that cannot start programs.
class ShellSemInicio : public platform::ShellRegistrado {
public:
    // Lets the base class record the call first, then reports failure as if the system had refused
    // to start the program.
    bool iniciar(const QString& p, const QStringList& a, const QString& d) override {
        ShellRegistrado::iniciar(p, a, d);
        return false;
    }
};

TEST_F(InfTest, NoUpdateStartsWithoutTheRightFileAndTheProgramGoesOn) {
    const QByteArray conteudo = "#!/bin/sh\nexit 0\n";
    testsupport::ServidorHttp servidor;
    servidor.servir("/arquivos/VandrelUp.exe", conteudo);
    const QString bom = servidor.endereco("/arquivos/VandrelUp.exe").toString();
    // An address on a port where nothing listens, so the connection itself fails and the test's
    // server sees no request.
    const QString fechado =
        QString("http://127.0.0.1:%1/arquivos/VandrelUp.exe").arg(testsupport::portaFechada());
    const struct {
        const char* caso;
        QString endereco;
        QString resumo;
        bool iniciaFalha;
        const char16_t* aviso;
        int pedidos;  // requests the server saw
    } casos[] = {
        {"wrong digest", bom, hex("outro arquivo"), false, kNaoConfere, 1},
        {"not found", servidor.endereco("/arquivos/nada.exe").toString(), hex(conteudo), false,
         kFalhaDownload, 1},
        {"unreachable", fechado, hex(conteudo), false, kFalhaDownload, 0},
        {"no digest set", bom, "", false, kSemResumo, 0},
        {"a digest that is no digest", bom, "abc", false, kSemResumo, 0},
        {"plain http elsewhere", "http://www.vandrel.com.br/arquivos/VandrelUp.exe", hex(conteudo),
         false, kEnderecoRecusado, 0},
        {"the updater does not start", bom, hex(conteudo), true, kFalhaInicio, 1},
    };
    // One window serves all the cases, which also shows that a failed update leaves the program
    // able to try again. The counters therefore keep growing and are compared as differences.
    abrir();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        roteiro->limpar();
        const int antes = servidor.pedidos();
        const int encerramentosAntes = encerramentos;
        configurar(c.endereco, c.resumo);
        platform::RegistroDoShell registro;
        std::unique_ptr<platform::Shell> anterior;
        // Replaces the recording shell for this case and keeps it in `anterior`. It is put back
        // right after the trigger, before `registro` goes out of scope; its calls are not checked
        // in this case because they went to the other shell.
        if (c.iniciaFalha) anterior = platform::instalarShell(std::make_unique<ShellSemInicio>());
        janela->AtualizarVersao1->trigger();
        if (c.iniciaFalha)
            platform::instalarShell(std::move(anterior));
        else
            EXPECT_TRUE(registro->chamadas().empty());

        // Zero means the update was refused before contacting the server, as with a missing or
        // malformed digest; a wrong digest costs one request, since the file must arrive before it
        // can be compared.
        EXPECT_EQ(servidor.pedidos() - antes, c.pedidos);
        // The program closes before the updater starts, so only the case that gets as far as
        // starting calls the hook. The hook closes nothing, which is why the window is still
        // visible below.
        EXPECT_EQ(encerramentos - encerramentosAntes, c.iniciaFalha ? 1 : 0);
        EXPECT_TRUE(janela->isVisible());
        EXPECT_EQ(AguardeAtual(), nullptr);
        EXPECT_FALSE(QFile::exists(alvo()));
        // Looks at the whole folder, so a partial download under another name would be noticed
        // too.
        EXPECT_EQ(QDir(programa.path()).entryList(QDir::Files), QStringList());
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
        EXPECT_EQ(roteiro->exibidos()[0].texto, QString::fromUtf16(c.aviso));
    }
}

}  // namespace
