// The server stops in the middle of the work (SIGSTOP, then SIGKILL 30 s later)
// and nothing is lost: each test runs the whole program against a server of its
// own, so the suite's shared server never stops. In each case the program says
// what the server said where it sends errors, stays usable, goes to the
// disconnected state, connects again once the server is back on the same port
// and file, and the editor's text and every file of the program's folder are
// the same bytes as before.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>

#include <QMenu>
#include <QScrollBar>
#include "admin/CriarBanco.h"
#include "admin/frmAdminToolU.h"
#include "admin/frmVerboseU.h"
#include "catalogue/ArvoreObjetos.h"
#include "catalogue/ComandoScriptBanco.h"
#include "catalogue/ComandosObjetos.h"
#include "catalogue/VProcedure.h"
#include "catalogue/VTrigger.h"
#include "catalogue/VView.h"
#include "execution/Execucao.h"
#include "execution/GradeResultado.h"
#include "ib/Query.h"
#include "ib/Services.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/ServidorPrivado.h"
#include "support/TestDatabases.h"
#include "workspace/Aguarde.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoEditor.h"
#include "workspace/Trabalho.h"
#include "workspace/splash.h"

using platform::TipoCaixa;
using testsupport::Parada;
using testsupport::ServidorPrivado;

namespace {

const QString kConexaoPerdida = QStringLiteral(
    "A conexão com o banco de dados foi perdida. As alterações não confirmadas foram perdidas.");
constexpr int kLinhasGrandes = 300000;

// Every file under `pasta`, by its relative name, with its bytes.
QMap<QString, QByteArray> conteudo(const QString& pasta) {
    QMap<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        r[QDir(pasta).relativeFilePath(caminho)] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não foi possível ler>");
    }
    return r;
}

::testing::AssertionResult mesmosArquivos(const QMap<QString, QByteArray>& antes,
                                          const QMap<QString, QByteArray>& depois) {
    if (antes == depois) return ::testing::AssertionSuccess();
    auto falha = ::testing::AssertionFailure();
    for (auto it = antes.begin(); it != antes.end(); ++it)
        if (!depois.contains(it.key()))
            falha << "\n  gone: " << it.key().toStdString();
        else if (depois[it.key()] != it.value())
            falha << "\n  changed: " << it.key().toStdString() << " (" << it.value().size()
                  << " -> " << depois[it.key()].size() << " bytes)";
    for (auto it = depois.begin(); it != depois.end(); ++it)
        if (!antes.contains(it.key())) falha << "\n  new: " << it.key().toStdString();
    return falha;
}

// Calls `f` on every paint event of the application, on the interface thread:
// how a test learns that the program is showing a given progress.
class AoPintar : public QObject {
public:
    explicit AoPintar(std::function<void(QObject*)> f) : f_(std::move(f)) {
        qApp->installEventFilter(this);
    }
    ~AoPintar() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::Paint) f_(alvo);
        return false;
    }

private:
    std::function<void(QObject*)> f_;
};

class FaultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstalarSubsistemas(); }

    void SetUp() override {
        ASSERT_TRUE(servidor.iniciado());
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
    }

    void TearDown() override {
        parada.reset();  // the server is never left stopped
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        platform::definirPastaPrograma(QString());
    }

    void abrir() {
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
    }

    void conectar() {
        QTest::keyClick(janela->EDBanco, Qt::Key_F2);
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    }

    // A first session that leaves the program's folder as a user would: the
    // database in Banco.exp and registered in Bancos.ini, `texto` in ULT.SQL.
    // Then the window opens again, connected, with the text loaded back.
    void prepararSessao(const QString& banco, const QString& texto) {
        abrir();
        janela->EDBanco->setText(banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText(servidor.senha());
        ASSERT_NO_FATAL_FAILURE(conectar());
        janela->RegistrarBanco({banco, "SYSDBA", servidor.senha()});
        janela->RSQL->setPlainText(texto);
        QTest::keyClick(janela->EDBanco, Qt::Key_F2);
        ASSERT_FALSE(janela->IBBanco.connected());
        ASSERT_TRUE(janela->close());
        janela.reset();
        antes = conteudo(pasta.path());
        ASSERT_TRUE(antes.contains("ULT.SQL") && antes.contains("Banco.exp") &&
                    antes.contains("Bancos.ini"))
            << QStringList(antes.keys()).join(' ').toStdString();
        texto_ = texto;

        abrir();
        ASSERT_EQ(janela->EDBanco->text(), banco);
        ASSERT_NO_FATAL_FAILURE(conectar());
        ASSERT_EQ(janela->textoEditor(), texto);
        roteiro->limpar();
    }

    // Waits for the server to be killed (with the interface thread free to run
    // events meanwhile), then for `pronto`.
    // What set the fault off, and for how long it kept the interface thread
    // (printed for the record, not a condition of the test).
    static void acionar(const std::function<void()>& acao) {
        QElapsedTimer relogio;
        relogio.start();
        acao();
        std::cout << "[ info ] the action kept the interface thread " << relogio.elapsed()
                  << " ms\n";
    }

    // The longest time one step of the wait kept the interface thread is
    // printed, for the record (it is not a condition of the test).
    void esperarFalha(const std::function<bool()>& pronto) {
        QElapsedTimer passo;
        qint64 maisLongo = 0;
        // A fault that never came (the work ended before its condition held)
        // fails the test instead of waiting for ever: it is no measure of speed.
        QElapsedTimer desdeOInicio;
        desdeOInicio.start();
        for (int depoisDaMorte = 0; depoisDaMorte < 200;) {
            passo.start();
            const bool fim = pronto();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            maisLongo = std::max(maisLongo, passo.elapsed());
            if (fim) break;
            QThread::msleep(10);
            if (parada && parada->matou()) ++depoisDaMorte;
            if (!(parada && parada->parou()) && desdeOInicio.elapsed() > 120000) {
                ADD_FAILURE() << "the server was never stopped: the work ended first";
                break;
            }
        }
        std::cout << "[ info ] longest step on the interface thread: " << maisLongo << " ms\n";
    }

    // The window after the fault: disconnected, usable, nothing lost.
    void conferirDesconectada() {
        EXPECT_TRUE(parada->parou());
        EXPECT_FALSE(janela->IBBanco.connected());
        EXPECT_EQ(janela->painel(0), "DESCONECTADO");
        EXPECT_EQ(janela->SBC->text(), "Conectar (F2)");
        EXPECT_FALSE(janela->PControle->isEnabled());
        EXPECT_TRUE(janela->EDBanco->isEnabled());
        EXPECT_EQ(AguardeAtual(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(janela->textoEditor(), texto_);
        EXPECT_TRUE(mesmosArquivos(antes, conteudo(pasta.path())));
    }

    // The server back on the same port and file: F2 connects and works, and
    // closing leaves the folder as it was.
    void reconectar(const QString& consulta, const QString& esperado) {
        // A server the fault stopped is killed now; a killed process can still
        // answer kill(0) for a moment, so it is not asked whether it lives.
        const bool parado = parada && parada->parou();
        parada.reset();
        if (parado || !servidor.vivo()) {
            ASSERT_TRUE(servidor.reiniciar());
        }
        roteiro->limpar();
        ASSERT_NO_FATAL_FAILURE(conectar());
        EXPECT_EQ(janela->painel(0), "CONECTADO");
        EXPECT_EQ(janela->textoEditor(), texto_);
        EXPECT_GT(janela->TVObjetos->topLevelItemCount(), 0);
        {
            ib::Query q(&janela->IBBanco, &janela->IBTransacao);
            q.setSql(consulta);
            q.open();
            EXPECT_EQ(q.asString(0), esperado);
        }
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        EXPECT_TRUE(mesmosArquivos(antes, conteudo(pasta.path())));
        roteiro->responderSim();
        EXPECT_TRUE(janela->close());
        janela.reset();
        EXPECT_TRUE(mesmosArquivos(antes, conteudo(pasta.path())));
    }

    // The boxes shown, but the question asked before a silent server is let go.
    size_t caixas() const {
        size_t n = 0;
        for (const auto& c : roteiro->exibidos())
            if (c.texto != TextoServidorNaoResponde()) ++n;
        return n;
    }
    const platform::CaixaExibida& caixa(size_t i) const {
        for (const auto& c : roteiro->exibidos())
            if (c.texto != TextoServidorNaoResponde() && i-- == 0) return c;
        static const platform::CaixaExibida nenhuma;
        return nenhuma;
    }

    QStringList mensagens() const {
        QStringList r;
        for (int i = 0; i < janela->LBMensagens->count(); ++i)
            r << janela->LBMensagens->item(i)->text();
        return r;
    }

    // The console on the test's server, logged in; a dialog it shows fails the test.
    std::unique_ptr<TfrmAdminTool> consoleLogado() {
        auto console = std::make_unique<TfrmAdminTool>();
        console->ServerName = servidor.host();
        console->UserName = "SYSDBA";
        console->Password = servidor.senha();
        console->exibirDialogo = [](QDialog& d) {
            ADD_FAILURE() << "dialog shown: " << d.windowTitle().toStdString();
            return int(QDialog::Rejected);
        };
        console->FormShow();
        return console;
    }

    static void fazerBackup(TfrmAdminTool& console, const QString& banco, const QString& fbk) {
        console.edtBackupName->setText(banco);
        console.sgBackupFiles->setItem(0, 0, new QTableWidgetItem(fbk));
        console.Backup->trigger();
    }

    // A database of its own on the server, with a table of many rows.
    QString bancoGrande(const QString& nome) {
        const QString banco = servidor.banco(nome);
        ib::Database::createDatabase(
            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' PAGE_SIZE 8192 "
                           "DEFAULT CHARACTER SET UTF8")
                .arg(banco, servidor.senha()));
        ib::Database db;
        db.databaseName = banco;
        testsupport::setCredentials(db, "SYSDBA", servidor.senha());
        db.open();
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        for (const QString& sql : {
                 QStringLiteral("CREATE TABLE GRANDE (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                                "VARCHAR(60), VALOR NUMERIC(15,2), MOMENTO TIMESTAMP)"),
                 QStringLiteral("CREATE TABLE ALVO (ID INTEGER)"),
                 QStringLiteral("CREATE SEQUENCE PASSOS"),
             }) {
            q.setSql(sql);
            q.execSql();
            tr.commit();
        }
        q.setSql(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO GRANDE VALUES (:I, 'Cliente numero ' || :I, :I * 1.25, "
                           "CURRENT_TIMESTAMP); I = I + 1; END END")
                .arg(kLinhasGrandes));
        q.execSql();
        tr.commit();
        return banco;
    }

    // EMPLOYEE in the server's folder.
    QString employee(const QString& nome) {
        const QString copia = testsupport::copyOfEmployee(pasta, nome);
        const QString destino = servidor.caminho(nome);
        EXPECT_TRUE(QFile::rename(copia, destino));
        return servidor.banco(nome);
    }

    ServidorPrivado servidor;
    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    std::unique_ptr<Parada> parada;
    QMap<QString, QByteArray> antes;
    QString texto_;
};

// Ctrl+End reads the rest of the result on the worker; the server stops while
// it reads. The message list says so, with the server's message, and the
// window goes to the disconnected state.
TEST_F(FaultsTest, TheServerStopsWhileTheGridFetches) {
    const QString banco = bancoGrande("grade.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT * FROM GRANDE"));
    janela->SBExecutarClick();
    ModeloResultado& modelo = *ModeloGridSQL(*janela);
    ASSERT_EQ(modelo.rowCount(), 1000) << mensagens().join('\n').toStdString();

    std::atomic<bool> buscando{false};
    parada = std::make_unique<Parada>(servidor, [&] { return buscando.load(); });
    janela->GridSQL->setFocus();
    acionar([&] {
        buscando = true;
        QTest::keyClick(janela->GridSQL, Qt::Key_End, Qt::ControlModifier);
    });
    esperarFalha([&] { return !janela->IBBanco.connected(); });
    const QStringList lista = mensagens();
    ASSERT_FALSE(lista.isEmpty());
    EXPECT_EQ(lista.first(), kConexaoPerdida);
    EXPECT_TRUE(lista.contains("Error reading data from the connection.") ||
                lista.filter("connection").size() > 0)
        << lista.join('\n').toStdString();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(janela->painel(1), QStringLiteral("CONEXÃO COM O BANCO PERDIDA"));
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM GRANDE", "300000"));
}

// A script of many statements; the server stops half way. The message list
// says how far it got; nothing it did is committed.
TEST_F(FaultsTest, TheServerStopsInTheMiddleOfAScript) {
    const QString banco = bancoGrande("script.fdb");
    constexpr int kComandos = 5000;
    QString script;
    for (int i = 0; i < kComandos; ++i) script += "INSERT INTO ALVO VALUES (GEN_ID(PASSOS, 1))@\n";
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, script));

    // The sequence is outside every transaction: another attachment sees the
    // script go on.
    auto observador = std::make_shared<ib::Database>();
    observador->databaseName = banco;
    testsupport::setCredentials(*observador, "SYSDBA", servidor.senha());
    parada = std::make_unique<Parada>(servidor, [observador] {
        if (!observador->connected()) observador->open();
        ib::Transaction tr(observador.get());
        ib::Query q(observador.get(), &tr);
        q.setSql("SELECT GEN_ID(PASSOS, 0) FROM RDB$DATABASE");
        q.open();
        const bool agora = q.asString(0).toLongLong() >= 200;
        q.close();
        tr.commit();
        if (agora) observador->close();
        return agora;
    });
    acionar([&] { janela->SBExecutarClick(); });
    esperarFalha([&] { return !janela->IBBanco.connected(); });

    const QStringList lista = mensagens();
    ASSERT_GE(lista.size(), 4) << lista.join('\n').toStdString();
    EXPECT_EQ(lista[0], kConexaoPerdida);
    const QRegularExpression feitos(
        "^Comandos executados antes da perda da conexão: (\\d+) de 5000\\.$");
    const QRegularExpressionMatch m = feitos.match(lista[1]);
    ASSERT_TRUE(m.hasMatch()) << lista[1].toStdString();
    EXPECT_GE(m.captured(1).toInt(), 200);
    EXPECT_LT(m.captured(1).toInt(), kComandos);
    EXPECT_EQ(lista.last(), "SQL status: Não executado");
    EXPECT_TRUE(lista.filter("connection").size() > 0) << lista.join('\n').toStdString();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM ALVO", "0"));
}

// Connecting builds the object tree; the server stops once the tables are read
// and before the rest is (the editor takes its reserved words in between, and
// here waits there for the stop). The box says the connection was lost, with
// the server's message, and the last SQL file is not written over with the
// empty editor.
TEST_F(FaultsTest, TheServerStopsWhileConnectingBuildsTheTree) {
    const QString banco = employee("arvore.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT * FROM COUNTRY\n-- ação"));
    QTest::keyClick(janela->EDBanco, Qt::Key_F2);
    ASSERT_FALSE(janela->IBBanco.connected());
    roteiro->limpar();
    texto_ = QString();  // a disconnect empties the editor

    std::atomic<bool> carregando{false};
    int raizesAoFim = -1;
    QObject::connect(janela.get(), &TFPrincipal::arvoreMontada, janela.get(),
                     [&] { raizesAoFim = janela->TVObjetos->topLevelItemCount(); });
    struct EditorQueEspera final : ServicoEditor {
        ServicoEditor& real = Servico<ServicoEditor>::obter();
        std::atomic<bool>* carregando = nullptr;
        Parada* parada = nullptr;
        void CriarDesfazer() override { real.CriarDesfazer(); }
        void LiberarDesfazer() override { real.LiberarDesfazer(); }
        void CoresDaConexao() override { real.CoresDaConexao(); }
        void AplicarCores() override { real.AplicarCores(); }
        void LinhaExibida(int p, int& l, int& i) override { real.LinhaExibida(p, l, i); }
        void VestirComoEditor(QWidget& alvo, bool t) override { real.VestirComoEditor(alvo, t); }
        void MontarReservadas() override {
            *carregando = true;
            while (!parada->parou()) QThread::msleep(5);
            real.MontarReservadas();
        }
    } editor;
    parada = std::make_unique<Parada>(servidor, [&] { return carregando.load(); });
    editor.carregando = &carregando;
    editor.parada = parada.get();
    {
        Servico<ServicoEditor>::Substituto esperando(editor);
        acionar([&] { QTest::keyClick(janela->EDBanco, Qt::Key_F2); });
    }
    esperarFalha([&] { return !roteiro->exibidos().empty(); });

    EXPECT_GT(raizesAoFim, 0);
    EXPECT_LT(raizesAoFim, 10) << "the tree was complete before the server stopped";
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith(kConexaoPerdida + "\r"))
        << roteiro->exibidos()[0].texto.toStdString();
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("connection"))
        << roteiro->exibidos()[0].texto.toStdString();
    EXPECT_EQ(janela->TVObjetos->topLevelItemCount(), 0);
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    texto_ = "SELECT * FROM COUNTRY\n-- ação";
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

// A table's branch is read when the user opens it; the server stops while its
// fields are read. Other failures there are dropped, a lost connection is not.
TEST_F(FaultsTest, TheServerStopsWhileATablesBranchIsRead) {
    const QString banco = employee("ramo.fdb");
    {
        // A table of a thousand fields: its branch asks the server for each one,
        // so the read is still going on when the server stops.
        ib::Database db;
        db.databaseName = banco;
        testsupport::setCredentials(db, "SYSDBA", servidor.senha());
        db.open();
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        QStringList campos;
        for (int i = 1; i <= 1000; ++i) campos << QStringLiteral("C%1 INTEGER").arg(i);
        q.setSql("CREATE TABLE LARGA (" + campos.join(", ") + ")");
        q.execSql();
        tr.commit();
    }
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT * FROM EMPLOYEE"));
    QTreeWidgetItem* tabelas = janela->TVObjetos->topLevelItem(0);
    ASSERT_TRUE(tabelas && tabelas->text(0).startsWith("Tabelas"));
    QTreeWidgetItem* larga = nullptr;
    for (int i = 0; i < tabelas->childCount(); ++i)
        if (tabelas->child(i)->text(0) == "LARGA") larga = tabelas->child(i);
    ASSERT_TRUE(larga);

    std::atomic<bool> lendo{false};
    AoPintar aoPintar([&](QObject*) {
        if (TFAguarde* a = AguardeAtual(); a && a->Label1->text() == "Montando campos...")
            lendo = true;
    });
    parada = std::make_unique<Parada>(servidor, [&] { return lendo.load(); });
    janela->TVObjetos->setCurrentItem(larga);
    const QRect lugar = janela->TVObjetos->visualItemRect(larga);
    acionar([&] {
        QTest::mouseClick(janela->TVObjetos->viewport(), Qt::LeftButton, {}, lugar.center());
    });
    esperarFalha([&] { return !roteiro->exibidos().empty(); });

    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith(kConexaoPerdida + "\r"))
        << roteiro->exibidos()[0].texto.toStdString();
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("connection"))
        << roteiro->exibidos()[0].texto.toStdString();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM EMPLOYEE", "42"));
}

// A backup in the administration console; the server stops while the backup
// file grows. The general error box has the server's message, the console
// takes commands again, and after the restart a backup runs to its end. The
// main window's own connection died with the server: its next statement says
// so and it goes to the disconnected state.
TEST_F(FaultsTest, TheServerStopsDuringABackup) {
    const QString banco = bancoGrande("backup.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT COUNT(*) FROM GRANDE"));
    const QString fbk = servidor.caminho("grande.fbk");

    auto console = consoleLogado();
    ASSERT_TRUE(console->logado()) << roteiro->relatorio().toStdString();
    roteiro->limpar();
    const auto backup = [&] { fazerBackup(*console, servidor.caminho("backup.fdb"), fbk); };

    parada = std::make_unique<Parada>(servidor, [fbk] { return QFileInfo(fbk).size() > 2000000; });
    acionar([&] { backup(); });
    esperarFalha([&] { return !roteiro->exibidos().empty(); });
    ASSERT_TRUE(parada->parou());
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("connection"))
        << roteiro->exibidos()[0].texto.toStdString();
    ASSERT_TRUE(console->ultimaSaida);
    EXPECT_TRUE(
        console->ultimaSaida->linhas().filter("closing file, committing, and finishing").isEmpty());
    EXPECT_FALSE(console->srvBackup.attached());
    console->AtualizarAcoes();
    EXPECT_TRUE(console->Backup->isEnabled());

    // The main window learns of it from its next statement.
    roteiro->limpar();
    janela->SBExecutarClick();
    EXPECT_EQ(mensagens().value(0), kConexaoPerdida) << mensagens().join('\n').toStdString();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());

    // The server again: the same console backs up to the end.
    parada.reset();
    ASSERT_TRUE(servidor.reiniciar());
    roteiro->limpar();
    QFile::remove(fbk);
    backup();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(console->ultimaSaida);
    EXPECT_EQ(
        console->ultimaSaida->linhas().filter("closing file, committing, and finishing").size(), 1);
    console.reset();
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM GRANDE", "300000"));
}

// A network that hangs: the server stops (and is not killed for 30 s) while the
// program waits on it. A timer on the interface thread (it only ticks if the
// window is not frozen) clicks "Cancelar" once the server is stopped; the
// program finds that the server does not answer (its probe gets no reply),
// asks, and once the user agrees the wait ends while the server is still
// stopped: a server that does not answer costs the connection, not the program.
class CancelarNaTrava {
public:
    // With `roteiro`, the user agrees to let the silent server go when asked.
    explicit CancelarNaTrava(Parada*& parada, platform::DialogosRoteirizados* roteiro = nullptr)
        : parada_(parada) {
        QObject::connect(&timer_, &QTimer::timeout, [this, roteiro] {
            TFAguarde* aguarde = AguardeAtual();
            if (cancelou_ || !aguarde || !aguarde->BTCancelar->isVisible()) return;
            esperando_ = true;
            if (!parada_ || !parada_->parou() || ++turnosParado_ < 10) return;
            cancelou_ = true;
            if (roteiro) roteiro->responderSim();
            QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
        });
        timer_.start(50);
    }
    bool esperando() const { return esperando_; }
    bool cancelou() const { return cancelou_; }

private:
    Parada*& parada_;
    QTimer timer_;
    std::atomic<bool> esperando_{false};
    bool cancelou_ = false;
    int turnosParado_ = 0;
};

TEST_F(FaultsTest, AHungServerIsLeftByCancelBeforeItIsKilled) {
    const QString banco = employee("trava.fdb");
    const QString consulta = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$TYPES A, RDB$TYPES B, RDB$TYPES C, "
        "(SELECT FIRST 36 1 AS X FROM RDB$TYPES) D");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, consulta));

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p);
    parada = std::make_unique<Parada>(servidor, [&] { return cancelador.esperando(); });
    p = parada.get();
    // The program finds that the server does not answer and asks; "Sim" lets it go.
    roteiro->responderSim();
    acionar([&] { janela->SBExecutarClick(); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_TRUE(parada->parou());
    EXPECT_FALSE(parada->matou()) << "the run ended only when the server was killed";
    const QStringList lista = mensagens();
    ASSERT_FALSE(lista.isEmpty());
    EXPECT_EQ(lista.first(), kConexaoPerdida) << lista.join('\n').toStdString();
    EXPECT_EQ(janela->painel(1), QStringLiteral("CONEXÃO COM O BANCO PERDIDA"));
    EXPECT_EQ(roteiro->textos(), QStringList{TextoServidorNaoResponde()})
        << roteiro->relatorio().toStdString();
    roteiro->limpar();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

// A backup in the console on a server that stops and is not killed: "Cancelar"
// lets the console go while the server is still stopped (the service's call is
// left blocked on its own thread), the output says the user cancelled, and the
// console takes commands again. The left call ends when the server is killed,
// and after the restart a backup runs to its end.
TEST_F(FaultsTest, ABackupOnAHungServerIsLeftByCancel) {
    const QString banco = bancoGrande("deixado.fdb");
    const QString fbk = servidor.caminho("deixado.fbk");
    auto console = consoleLogado();
    ASSERT_TRUE(console->logado()) << roteiro->relatorio().toStdString();
    roteiro->limpar();
    const auto backup = [&] { fazerBackup(*console, servidor.caminho("deixado.fdb"), fbk); };

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p);
    parada = std::make_unique<Parada>(servidor, [fbk] { return QFileInfo(fbk).size() > 2000000; });
    p = parada.get();
    acionar([&] { backup(); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_TRUE(parada->parou());
    EXPECT_FALSE(parada->matou()) << "the backup ended only when the server was killed";
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(console->ultimaSaida);
    const QStringList saida = console->ultimaSaida->linhas();
    ASSERT_FALSE(saida.isEmpty());
    EXPECT_EQ(saida.last(), "Cancelado pelo usuário");
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_FALSE(console->srvBackup.attached());
    EXPECT_TRUE(console->Backup->isEnabled());
    EXPECT_EQ(TrabalhosAbandonados(), 1);

    // The left call comes back when the server dies, on its own thread.
    parada.reset();
    for (int i = 0; i < 3000 && TrabalhosAbandonados() > 0; ++i) QThread::msleep(10);
    ASSERT_EQ(TrabalhosAbandonados(), 0);
    ASSERT_TRUE(servidor.reiniciar());
    roteiro->limpar();
    QFile::remove(fbk);
    backup();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(console->ultimaSaida);
    EXPECT_EQ(
        console->ultimaSaida->linhas().filter("closing file, committing, and finishing").size(), 1);
}

// A backup cancelled in the console: Firebird 3 goes on with it on the server.
// The server is stopped at the cancel, so that it cannot end the backup
// meanwhile: the console is let go, its output says that the server goes on,
// and the file stays busy (a run on it would be refused). Once the server goes
// on (SIGCONT) and ends the backup, the file is free and a backup runs to its
// end again.
TEST_F(FaultsTest, ACancelledBackupGoesOnOnTheServerAndKeepsItsFileBusy) {
    const QString banco = bancoGrande("continua.fdb");
    const QString fbk = servidor.caminho("continua.fbk");
    auto console = consoleLogado();
    ASSERT_TRUE(console->logado()) << roteiro->relatorio().toStdString();
    roteiro->limpar();
    ib::BackupService outra;
    outra.protocol = ib::Protocol::TCP;
    outra.serverName = servidor.host();
    outra.databaseName = servidor.caminho("continua.fdb");
    outra.backupFiles = {{fbk, 0}};

    bool parado = false;
    QTimer cancelador;
    QObject::connect(&cancelador, &QTimer::timeout, [&] {
        TFAguarde* aguarde = AguardeAtual();
        if (parado || !aguarde || !aguarde->BTCancelar->isVisible()) return;
        if (QFileInfo(fbk).size() < 1000000) return;
        parado = servidor.sinalizar(SIGSTOP);
        QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    });
    cancelador.start(20);
    fazerBackup(*console, servidor.caminho("continua.fdb"), fbk);
    cancelador.stop();
    ASSERT_TRUE(parado);
    ASSERT_TRUE(console->ultimaSaida);
    const QStringList saida = console->ultimaSaida->linhas();
    EXPECT_TRUE(saida.contains(TextoServidorContinua())) << saida.join('\n').toStdString();
    EXPECT_EQ(saida.value(saida.size() - 1), "Cancelado pelo usuário");
    EXPECT_EQ(TrabalhosAbandonados(), 1);
    EXPECT_EQ(ib::busyTarget(outra.targetKeys()), fbk);

    ASSERT_TRUE(servidor.sinalizar(SIGCONT));
    for (int i = 0; i < 6000 && TrabalhosAbandonados() > 0; ++i) QThread::msleep(10);
    ASSERT_EQ(TrabalhosAbandonados(), 0);
    EXPECT_TRUE(ib::busyTarget(outra.targetKeys()).isEmpty());
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    QFile::remove(fbk);
    fazerBackup(*console, servidor.caminho("continua.fdb"), fbk);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(console->ultimaSaida);
    EXPECT_EQ(
        console->ultimaSaida->linhas().filter("closing file, committing, and finishing").size(), 1);
}

// The console's log read (its login), its users list and its properties
// lookup on a server that stops and is not killed: "Cancelar" frees the console
// while the server is still stopped, no box says anything, and the console
// stays logged out (the log) or keeps what it showed (the users, the
// properties). After the restart the login works again.
TEST_F(FaultsTest, TheConsolesLogAndUsersOnAHungServerCanBeCancelled) {
    auto console = consoleLogado();
    ASSERT_TRUE(console->logado()) << roteiro->relatorio().toStdString();
    const int usuarios = console->lstUsers->topLevelItemCount();
    ASSERT_GT(usuarios, 0);
    roteiro->limpar();
    console->edtProperties->setText(servidor.caminho("propriedades.fdb"));
    ib::Database::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'")
                                     .arg(servidor.banco("propriedades.fdb"), servidor.senha()));
    for (const char* chamada : {"users", "lookup", "log"}) {
        Parada* p = nullptr;
        CancelarNaTrava cancelador(p);
        parada = std::make_unique<Parada>(servidor, [] { return true; });
        p = parada.get();
        while (!parada->parou()) QThread::msleep(10);
        if (QString(chamada) == "users") {
            EXPECT_THROW(console->CarregarUsuarios(), TrabalhoCancelado);
            EXPECT_EQ(console->lstUsers->topLevelItemCount(), usuarios);
            EXPECT_TRUE(console->logado());
        } else if (QString(chamada) == "lookup") {
            console->Lookup->trigger();
            EXPECT_EQ(console->stxPageSize->text(), "");
            EXPECT_TRUE(console->Lookup->isEnabled());
        } else {
            console->Logout->trigger();
            console->Login->trigger();
            EXPECT_FALSE(console->logado());
            EXPECT_TRUE(console->Login->isEnabled());
        }
        EXPECT_TRUE(cancelador.cancelou()) << chamada;
        EXPECT_FALSE(parada->matou()) << chamada << ": it returned only when the server was killed";
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        EXPECT_EQ(AguardeAtual(), nullptr);
        EXPECT_FALSE(console->ocupado());
        parada.reset();
        for (int i = 0; i < 3000 && TrabalhosAbandonados() > 0; ++i) QThread::msleep(10);
        ASSERT_EQ(TrabalhosAbandonados(), 0);
        ASSERT_TRUE(servidor.reiniciar());
    }
    console->Login->trigger();
    EXPECT_TRUE(console->logado()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(console->lstUsers->topLevelItemCount(), usuarios);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
}

// The status bar's clock asks the server for its time: on a stopped server the
// wait window comes with "Cancelar" and the window is left free; once the user
// agrees to let the silent server go, the clock says nothing and the window
// shows the connection lost.
TEST_F(FaultsTest, TheClockOnAHungServerCanBeCancelled) {
    const QString banco = employee("relogio.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT COUNT(*) FROM COUNTRY"));
    janela->definirPainel(4, "antes");

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p);
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    roteiro->responderSim();
    acionar([&] { janela->Timer2Timer(); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_FALSE(parada->matou()) << "the clock returned only when the server was killed";
    EXPECT_EQ(janela->painel(4), "antes");
    EXPECT_EQ(roteiro->textos(), QStringList{TextoServidorNaoResponde()})
        << roteiro->relatorio().toStdString();
    roteiro->limpar();
    // The connection the user let go is shown as lost at once.
    EXPECT_EQ(janela->painel(1), QStringLiteral("CONEXÃO COM O BANCO PERDIDA"));
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

// The diagram reads the catalogue on the worker: on a stopped server its load
// shows "Cancelar", the click frees the program while the server is still
// stopped, the diagram window closes with nothing built, and the main window
// is told that the connection went and goes to the disconnected state.
TEST_F(FaultsTest, TheDiagramOnAHungServerCanBeCancelled) {
    const QString banco = employee("diagrama.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT COUNT(*) FROM COUNTRY"));

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p, &*roteiro);
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    acionar([&] { janela->DER1->trigger(); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_FALSE(parada->matou()) << "the diagram returned only when the server was killed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(caixas(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_EQ(caixa(0).tipo, TipoCaixa::Erro);
    EXPECT_TRUE(caixa(0).texto.startsWith(kConexaoPerdida + "\r")) << caixa(0).texto.toStdString();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

// Connecting to a server that has stopped answering, with F2 and from the
// "Bancos" menu: the wait window comes with "Cancelar", and the click frees the
// window while the server is still stopped (the attach is left to end on its
// own thread). Nothing is said: the user asked. Once the server is back, F2
// connects.
TEST_F(FaultsTest, ConnectingToAStoppedServerCanBeCancelled) {
    const QString banco = employee("conectar.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT COUNT(*) FROM COUNTRY"));
    QTest::keyClick(janela->EDBanco, Qt::Key_F2);
    ASSERT_FALSE(janela->IBBanco.connected());
    roteiro->limpar();
    texto_ = QString();  // a disconnect empties the editor

    Parada* p = nullptr;
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    const std::pair<const char*, std::function<void()>> formas[] = {
        {"F2", [&] { QTest::keyClick(janela->EDBanco, Qt::Key_F2); }},
        {"Bancos > Conectar",
         [&] {
             QMenu* entrada = nullptr;
             for (QAction* a : janela->MenuBancos->actions())
                 if (a->menu() && a->menu()->title() == banco) entrada = a->menu();
             ASSERT_TRUE(entrada);
             entrada->actions().value(0)->trigger();
         }},
    };
    for (const auto& [forma, conectarAgora] : formas) {
        SCOPED_TRACE(forma);
        CancelarNaTrava cancelador(p);
        acionar(conectarAgora);
        ASSERT_TRUE(cancelador.cancelou());
        EXPECT_FALSE(parada->matou()) << "the connect returned only when the server was killed";
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    }
    EXPECT_EQ(TrabalhosAbandonados(), 2);
    // The left attaches come back when the server dies, on their own threads.
    parada->encerrar();
    for (int i = 0; i < 3000 && TrabalhosAbandonados() > 0; ++i) QThread::msleep(10);
    EXPECT_EQ(TrabalhosAbandonados(), 0);
    texto_ = "SELECT COUNT(*) FROM COUNTRY";  // the last SQL, loaded back
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

// COMMIT (F6) and ROLLBACK (F7) on a server that has stopped answering: the
// wait window comes with "Cancelar", and the click frees the window while the
// server is still stopped. The connection is given up on, and the window goes
// to the disconnected state; the uncommitted insert is gone with the server.
class FimDaTransacao : public FaultsTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(FimDaTransacao, OnAStoppedServerCanBeCancelled) {
    const QString banco = employee("transacao.fdb");
    const QString insercao = "INSERT INTO COUNTRY VALUES ('Vandrelia', 'Vdl')";
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, insercao));
    janela->SBExecutarClick();
    ASSERT_TRUE(janela->IBTransacao.inTransaction()) << mensagens().join('\n').toStdString();
    roteiro->limpar();

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p, &*roteiro);
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    acionar([&] { QTest::keyClick(janela->RSQL, GetParam()); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_FALSE(parada->matou()) << "the window was freed only when the server was killed";
    EXPECT_EQ(janela->painel(1), QStringLiteral("CONEXÃO COM O BANCO PERDIDA"));
    ASSERT_EQ(caixas(), 1u) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(caixa(0).texto.startsWith(kConexaoPerdida)) << caixa(0).texto.toStdString();
    roteiro->limpar();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

INSTANTIATE_TEST_SUITE_P(F6eF7, FimDaTransacao, ::testing::Values(Qt::Key_F6, Qt::Key_F7));

// The grid asks the server for more rows as it scrolls; on a server that has
// stopped answering the wait window comes with "Cancelar", and the click frees
// the window while the server is still stopped.
TEST_F(FaultsTest, TheGridsFetchOnAStoppedServerCanBeCancelled) {
    const QString banco = bancoGrande("gradecancelada.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, "SELECT * FROM GRANDE"));
    janela->SBExecutarClick();
    ModeloResultado& modelo = *ModeloGridSQL(*janela);
    ASSERT_EQ(modelo.rowCount(), 1000) << mensagens().join('\n').toStdString();

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p, &*roteiro);
    std::atomic<bool> buscando{false};
    parada = std::make_unique<Parada>(servidor, [&] { return buscando.load(); });
    p = parada.get();
    // The scroll bar to its end, as a user drags it: the view asks the model
    // for the next chunk each time. Once three are in, the server stops, and
    // the chunks after the client's read-ahead wait on it.
    QScrollBar* barra = janela->GridSQL->verticalScrollBar();
    int maximo = 0;
    esperarFalha([&] {
        if (!janela->IBBanco.connected()) return true;
        barra->setValue(barra->maximum());
        maximo = std::max(maximo, modelo.rowCount());
        if (maximo >= 3000) buscando = true;
        return maximo >= kLinhasGrandes;
    });
    EXPECT_LT(maximo, kLinhasGrandes) << "the fetch ended before the server stopped";
    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_FALSE(parada->matou()) << "the window was freed only when the server was killed";
    EXPECT_EQ(mensagens().value(0), kConexaoPerdida) << mensagens().join('\n').toStdString();
    EXPECT_TRUE(caixas() == 0) << roteiro->relatorio().toStdString();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM GRANDE", "300000"));
}

// "Novo banco de dados" and "ShutDown" on a server that has stopped answering:
// no call of the server can be stopped there, so "Cancelar" leaves the call to
// end on its own thread, frees the window at once, and the box says that the
// server may still do what was asked.
TEST_F(FaultsTest, ANewDatabaseAndAShutdownOnAStoppedServerCanBeCancelled) {
    const QString banco = employee("desligar.fdb");
    abrir();
    janela->RegistrarBanco({banco, "SYSDBA", servidor.senha()});
    QAction* desligar = nullptr;
    for (QMenu* e : janela->entradasBancos())
        if (e->title() == banco)
            for (QAction* a : e->actions())
                if (a->text() == "ShutDown") desligar = a;
    ASSERT_TRUE(desligar);
    TFCriarBanco novo;
    novo.EDBanco->setText(servidor.banco("novo.fdb"));
    novo.EDUsuario->setText("SYSDBA");
    novo.EDSenha->setText(servidor.senha());

    Parada* p = nullptr;
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    const struct {
        const char* nome;
        std::function<void()> acao;
        const char* inicio;
    } casos[] = {
        {"Novo banco de dados", [&] { novo.SBC->click(); }, "Não criado. O servidor não respondeu"},
        {"ShutDown",
         [&] {
             roteiro->responderSim().entrarCom("SYSDBA", servidor.senha());
             desligar->trigger();
         },
         "Erro ao parar o banco. \rO servidor não respondeu"},
    };
    int abandonados = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        roteiro->limpar();
        CancelarNaTrava cancelador(p);
        acionar(caso.acao);
        ASSERT_TRUE(cancelador.cancelou());
        EXPECT_FALSE(parada->matou()) << "the window was freed only when the server was killed";
        EXPECT_EQ(TrabalhosAbandonados(), ++abandonados);
        const auto& caixas = roteiro->exibidos();
        ASSERT_FALSE(caixas.empty());
        EXPECT_EQ(caixas.back().tipo, TipoCaixa::Erro);
        EXPECT_TRUE(caixas.back().texto.startsWith(QString::fromUtf8(caso.inicio)))
            << caixas.back().texto.toStdString();
        EXPECT_EQ(AguardeAtual(), nullptr);
    }
    // The left calls come back when the server dies, on their own threads.
    parada->encerrar();
    for (int i = 0; i < 3000 && TrabalhosAbandonados() > 0; ++i) QThread::msleep(10);
    EXPECT_EQ(TrabalhosAbandonados(), 0);
}

// What the object windows, an index's branch and a blob click read on a server
// that has stopped answering: the wait window comes with "Cancelar", and the
// click frees the window while the server is still stopped. The connection is
// given up on, and the main window goes to the disconnected state and says so.
struct LeituraNaTrava {
    const char* nome;
    const char* sql;  // the session's text, run first
    std::function<void(TFPrincipal&)> ler;
    // The answers to the questions asked before the read.
    std::function<void(platform::DialogosRoteirizados&)> responder = {};
};

void PrintTo(const LeituraNaTrava& leitura, std::ostream* os) {
    *os << leitura.nome;
}

class LeiturasNaTrava : public FaultsTest, public ::testing::WithParamInterface<LeituraNaTrava> {};

TEST_P(LeiturasNaTrava, OnAStoppedServerCanBeCancelled) {
    const QString banco = employee("leitura.fdb");
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, GetParam().sql));
    janela->SBExecutarClick();
    roteiro->limpar();

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p, &*roteiro);
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    if (GetParam().responder) GetParam().responder(*roteiro);
    const size_t perguntas = static_cast<size_t>(roteiro->respostasPendentes());
    acionar([&] { GetParam().ler(*janela); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_FALSE(parada->matou()) << "the window was freed only when the server was killed";
    ASSERT_EQ(caixas(), perguntas + 1) << roteiro->relatorio().toStdString();
    EXPECT_EQ(roteiro->exibidos().back().tipo, TipoCaixa::Erro);
    EXPECT_TRUE(roteiro->exibidos().back().texto.startsWith(kConexaoPerdida))
        << roteiro->exibidos().back().texto.toStdString();
    roteiro->limpar();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

INSTANTIATE_TEST_SUITE_P(
    Janelas, LeiturasNaTrava,
    ::testing::Values(
        LeituraNaTrava{"procedure", "SELECT 1 FROM RDB$DATABASE",
                       [](TFPrincipal& j) {
                           auto* w = new TFVProcedure(&j);
                           w->setWindowTitle("Procedure - GET_EMP_PROJ");
                           w->show();
                       }},
        LeituraNaTrava{"view", "SELECT 1 FROM RDB$DATABASE",
                       [](TFPrincipal& j) {
                           auto* w = new TFVView(&j);
                           w->TIBView.tableName = "PHONE_LIST";
                           w->show();
                       }},
        LeituraNaTrava{"trigger", "SELECT 1 FROM RDB$DATABASE",
                       [](TFPrincipal& j) {
                           auto* w = new TFVTrigger(&j);
                           w->NomeTrigger = "SET_EMP_NO";
                           w->show();
                       }},
        LeituraNaTrava{"index", "SELECT 1 FROM RDB$DATABASE",
                       [](TFPrincipal& j) {
                           QTreeWidgetItem* indices = nullptr;
                           for (int i = 0; i < j.TVObjetos->topLevelItemCount(); ++i)
                               if (j.TVObjetos->topLevelItem(i)->text(0).startsWith("Indices ("))
                                   indices = j.TVObjetos->topLevelItem(i);
                           ASSERT_TRUE(indices && indices->childCount() > 0);
                           indices->setExpanded(true);
                           QTreeWidgetItem* indice = indices->child(0);
                           j.TVObjetos->scrollToItem(indice);
                           j.TVObjetos->setCurrentItem(indice);
                           const QRect lugar = j.TVObjetos->visualItemRect(indice);
                           QTest::mouseClick(j.TVObjetos->viewport(), Qt::LeftButton, {},
                                             lugar.center());
                       }},
        LeituraNaTrava{"blob", "SELECT PROJ_DESC FROM PROJECT WHERE PROJ_DESC IS NOT NULL",
                       [](TFPrincipal& j) { j.GridSQLCellClick(0); }},
        LeituraNaTrava{"scriptdobanco", "SELECT 1 FROM RDB$DATABASE",
                       [](TFPrincipal& j) { ScriptDoBancoClick(j); },
                       [](platform::DialogosRoteirizados& r) { r.responderSim(); }},
        LeituraNaTrava{"integ", "SELECT 1 FROM RDB$DATABASE",
                       [](TFPrincipal&) { LocalizarINTEG1Click(); },
                       [](platform::DialogosRoteirizados& r) { r.digitar("1"); }}),
    [](const ::testing::TestParamInfo<LeituraNaTrava>& i) { return std::string(i.param.nome); });

// The copy of a result into a new database on the same server; the server stops
// while rows are copied. "Cancelar" frees the window while the server is still
// stopped; the message says how many rows were undone, and the main window,
// whose connection went with the server, is disconnected.
TEST_F(FaultsTest, ACopyOnAStoppedServerCanBeCancelled) {
    const QString banco = bancoGrande("origem.fdb");
    const QString texto = "SELECT * FROM GRANDE EXPORTAR GDB";
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, texto));
    const QString alvo = servidor.banco("copia.fdb");
    roteiro->responderNao().escolherArquivo(alvo);

    std::atomic<bool> copiando{false};
    AoPintar aoPintar([&](QObject*) {
        TFAguarde* a = AguardeAtual();
        if (!a) return;
        const QRegularExpressionMatch m =
            QRegularExpression("^Linhas copiadas: (\\d+)").match(a->Memo1->toPlainText());
        if (m.hasMatch() && m.captured(1).toInt() >= 2000) copiando = true;
    });
    Parada* p = nullptr;
    CancelarNaTrava cancelador(p, &*roteiro);
    parada = std::make_unique<Parada>(servidor, [&] { return copiando.load(); });
    p = parada.get();
    acionar([&] { janela->SBExecutarClick(); });

    ASSERT_TRUE(cancelador.cancelou()) << roteiro->relatorio().toStdString();
    EXPECT_FALSE(parada->matou()) << "the window was freed only when the server was killed";
    ASSERT_EQ(caixas(), 3) << roteiro->relatorio().toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression("A tabela GRANDE foi criada; as (\\d+) linhas copiadas antes d")
            .match(caixa(2).texto);
    ASSERT_TRUE(m.hasMatch()) << caixa(2).texto.toStdString();
    EXPECT_GE(m.captured(1).toInt(), 2000);
    EXPECT_LT(m.captured(1).toInt(), kLinhasGrandes);
    EXPECT_FALSE(janela->IBBancoCriar.connected());
    EXPECT_EQ(janela->painel(1), QStringLiteral("CONEXÃO COM O BANCO PERDIDA"));
    roteiro->limpar();
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM GRANDE", "300000"));
    // The rows copied before the stop were never committed.
    ib::Database copia;
    copia.databaseName = alvo;
    testsupport::setCredentials(copia, "SYSDBA", servidor.senha());
    copia.open();
    ib::Transaction tr(&copia);
    ib::Query q(&copia, &tr);
    q.setSql("SELECT COUNT(*) FROM GRANDE");
    q.open();
    EXPECT_EQ(q.asString(0), "0");
}

// Disconnecting (F2) from a server that has stopped answering: the rollback and
// the detach wait on it, with "Cancelar"; the click frees the window while the
// server is still stopped, and the window is disconnected.
TEST_F(FaultsTest, DisconnectingFromAStoppedServerCanBeCancelled) {
    const QString banco = employee("desconectar.fdb");
    const QString texto = "SELECT COUNT(*) FROM COUNTRY";
    ASSERT_NO_FATAL_FAILURE(prepararSessao(banco, texto));
    janela->SBExecutarClick();
    ASSERT_TRUE(janela->IBTransacao.inTransaction());
    roteiro->limpar();

    Parada* p = nullptr;
    CancelarNaTrava cancelador(p, &*roteiro);
    parada = std::make_unique<Parada>(servidor, [] { return true; });
    p = parada.get();
    while (!parada->parou()) QThread::msleep(10);
    acionar([&] { QTest::keyClick(janela->EDBanco, Qt::Key_F2); });

    ASSERT_TRUE(cancelador.cancelou());
    EXPECT_FALSE(parada->matou()) << "the window was freed only when the server was killed";
    EXPECT_TRUE(caixas() == 0) << roteiro->relatorio().toStdString();
    texto_ = QString();  // a disconnect empties the editor
    ASSERT_NO_FATAL_FAILURE(conferirDesconectada());
    texto_ = texto;  // the last SQL, loaded back
    ASSERT_NO_FATAL_FAILURE(reconectar("SELECT COUNT(*) FROM COUNTRY", "16"));
}

}  // namespace
