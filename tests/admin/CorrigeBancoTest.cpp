// "Corrigir banco": the window, a repair that keeps every row, and failures
// of each step that leave the database as it was.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include "admin/AdminFixture.h"
#include "admin/CorrigeBanco.h"
#include "admin/TrocaDoBanco.h"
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
    const QMetaObject::Connection ligacao = QObject::connect(
        &f, &QWidget::windowTitleChanged, [&](const QString& t) { legendas << t; });
    f.show();
    f.FormActivate();
    QObject::disconnect(ligacao);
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
    for (bool tcp : {false, true}) {
        if (tcp) REQUIRE_TEST_SERVER();
        roteiro->limpar();
        const Lugar lugar = tcp ? Lugar::doServidor() : Lugar::embutido();
        const QString caminho = lugar.employee(pasta, "reparo.fdb");
        const Estado antes = estadoDe(lugar, caminho);
        ASSERT_GT(antes.contagens.value("EMPLOYEE"), 0);
        ASSERT_EQ(lugar.pagina(caminho), 8192);

        TFCorrigeBanco f;
        const QStringList legendas = reparar(f, lugar, caminho);
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        EXPECT_EQ(legendas, (QStringList{"Preparando...", "Validação...", "Varedura...",
                                         "Fazendo backup", "Restaurando backup", "Concluido"}));
        EXPECT_EQ(f.BancoAnterior, caminho + ".antes-do-reparo");
        const QStringList memo = f.Memo1->toPlainText().split('\n');
        ASSERT_GE(memo.size(), 2);
        EXPECT_EQ(memo.last(), "2 Segundo para fechar.");
        EXPECT_EQ(memo[memo.size() - 2], "Banco anterior guardado em " + f.BancoAnterior);
        EXPECT_FALSE(f.Animate1->ativa());
        EXPECT_TRUE(f.Timer1->isActive());

        EXPECT_EQ(estadoDe(lugar, caminho), antes) << "tcp " << tcp;
        // The database's own page size, online, every index active.
        EXPECT_EQ(lugar.pagina(caminho), 8192);
        EXPECT_TRUE(lugar.online(caminho));
        EXPECT_TRUE(lugar.indicesInativos(caminho).isEmpty());
        // The database as it was is kept, whole and online, beside the repaired one.
        EXPECT_EQ(estadoDe(lugar, f.BancoAnterior), antes);
        EXPECT_TRUE(lugar.online(f.BancoAnterior));
        EXPECT_FALSE(QFile::exists(caminho + ".novo-do-reparo"));
        // No work file is left: the backup went with its folder.
        EXPECT_FALSE(QFile::exists(correcao()));
        EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();

        f.Timer1Timer();
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.Timer1->isActive());
    }
}

TEST_F(AdminTest, RepairThatFailsLeavesTheDatabaseAsItWasAndSaysWhichStep) {
    const Lugar lugar = Lugar::embutido();
    const struct {
        const char* passo;
        const char* prefixo;  // empty: the general error box, before the first step
        const char* legenda;
        const char* texto;
    } casos[] = {
        {"missing", "", "Preparando...", "nenhum.fdb"},
        {"backup", "Erro fazendo Backup", "Fazendo backup", "wrong page type"},
        {"restore", "Erro restaurando Backup", "Restaurando backup", ""},
    };
    for (const auto& c : casos) {
        roteiro->limpar();
        const QString nome = QString::fromUtf8(c.passo);
        QString caminho = lugar.bancoComIndice(pasta, nome + ".fdb", 8192, 40, 20000);
        // A data page that no reader gets past: the backup fails.
        if (nome == "backup") {
            const long long n = admintest::danificarPagina(caminho, 8192, 5, 128, 0, true);
            ASSERT_GT(n, 0);
            QFile lido(caminho);
            ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
            lido.seek(n * 8192);
            ASSERT_EQ(lido.read(1), QByteArray(1, char(7)));
        }
        const QString soma = nome == "backup" ? QString() : lugar.somaDeT(caminho);
        const QByteArray bytes = [&] {
            QFile f(caminho);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TFCorrigeBanco f;
        if (nome == "missing") caminho = pasta.file("nenhum.fdb");
        // The backup is damaged between the steps: the restore reads half a file.
        f.depoisDoBackup = [&](const QString& backup) {
            QFile arquivo(backup);
            ASSERT_TRUE(arquivo.resize(arquivo.size() / 2));
        };
        f.Banco = caminho;
        f.Usuario = "SYSDBA";
        f.Senha = "masterkey";
        f.show();
        f.FormActivate();
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << c.passo << roteiro->relatorio().toStdString();
        const platform::CaixaExibida& caixa = roteiro->exibidos()[0];
        EXPECT_EQ(caixa.tipo, TipoCaixa::Erro);
        const QString prefixo = QString::fromUtf8(c.prefixo) + (*c.prefixo ? "\r" : "");
        EXPECT_TRUE(caixa.texto.startsWith(prefixo) && caixa.texto.size() > prefixo.size() + 5 &&
                    caixa.texto.contains(QString::fromUtf8(c.texto)))
            << caixa.texto.toStdString();
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.legenda));
        EXPECT_TRUE(f.Animate1->ativa());
        EXPECT_FALSE(f.Timer1->isActive());
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.BancoAnterior.isEmpty());
        if (nome != "missing") {
            // The file is the same bytes, back online, and nothing is left beside it.
            QFile depois(caminho);
            ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
            const QByteArray agora = depois.readAll();
            EXPECT_EQ(agora.size(), bytes.size()) << c.passo;
            if (nome == "restore") {
                EXPECT_TRUE(lugar.online(caminho));
                EXPECT_EQ(lugar.somaDeT(caminho), soma);
            }
        }
        EXPECT_FALSE(QFile::exists(caminho + ".antes-do-reparo")) << c.passo;
        EXPECT_FALSE(QFile::exists(caminho + ".novo-do-reparo")) << c.passo;
        EXPECT_TRUE(sobras().isEmpty()) << c.passo << sobras().join(' ').toStdString();
        // After an error the user closes the window.
        f.close();
        EXPECT_FALSE(f.isVisible());
    }
}

// A second attachment during the repair: refused before anything is done,
// saying from where; when one slips in between the run's services, the swap
// does not happen. Either way that attachment's later commit is in the file
// at the database's path, and a new connection sees it.
TEST_F(AdminTest, RepairWithAnotherAttachmentNeverLosesItsCommit) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    for (bool durante : {false, true}) {
        roteiro->limpar();
        const QString caminho =
            lugar.bancoComIndice(pasta, durante ? "durante.fdb" : "antes.fdb", 8192, 40, 100);
        ib::Database outra;
        ib::Transaction tr(&outra);
        ib::Query q(&outra, &tr);
        auto gravar = [&](int id) {
            q.setSql(QStringLiteral("INSERT INTO T VALUES (%1, 'da outra conexão')").arg(id));
            q.execSql();
            tr.commit();
        };
        TFCorrigeBanco f;
        if (durante) {
            f.depoisDoBackup = [&](const QString&) {
                lugar.abrir(outra, caminho);
                gravar(-1);
            };
        } else {
            lugar.abrir(outra, caminho);
        }
        const QStringList legendas = reparar(f, lugar, caminho);
        ASSERT_EQ(roteiro->exibidos().size(), 1u)
            << legendas.join('|').toStdString() << f.Memo1->toPlainText().toStdString();
        const QString texto = roteiro->exibidos()[0].texto;
        if (durante) {
            EXPECT_TRUE(texto.startsWith("Erro restaurando Backup\rOutra conexão entrou no banco"))
                << texto.toStdString();
        } else {
            EXPECT_TRUE(
                texto.startsWith("O banco está em uso por mais 1 conexão: SYSDBA de 127.0.0.1"))
                << texto.toStdString();
            EXPECT_EQ(f.windowTitle(), "Preparando...");
        }
        gravar(-2);
        outra.close();
        EXPECT_TRUE(f.BancoAnterior.isEmpty());
        EXPECT_FALSE(QFile::exists(caminho + ".antes-do-reparo"));
        EXPECT_FALSE(QFile::exists(caminho + ".novo-do-reparo"));
        EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();
        if (durante) {
            // It took the one place that maintenance leaves, so the database could
            // not come back online under it; a second repair does it.
            roteiro->limpar();
            TFCorrigeBanco g;
            EXPECT_EQ(reparar(g, lugar, caminho).value(5), "Concluido");
            EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        }
        EXPECT_TRUE(lugar.online(caminho));
        EXPECT_EQ(lugar.linhas(caminho, "select count(*) from t where id < 0").value(0),
                  durante ? "2" : "1");
    }
}

// A 16 KiB-page database with an index on a wide UTF8 column: the repair keeps
// the page size, and the key still fits. Restored at 4096 the index cannot be
// made; then the original stays, online, and the window names the index.
TEST_F(AdminTest, RepairKeepsThePageSizeAndNeverCallsAnUnusableResultDone) {
    for (bool tcp : {false, true}) {
        if (tcp) REQUIRE_TEST_SERVER();
        const Lugar lugar = tcp ? Lugar::doServidor() : Lugar::embutido();
        for (int pagina : {0, 4096}) {
            roteiro->limpar();
            const QString caminho =
                lugar.bancoComIndice(pasta, QString("largo%1.fdb").arg(pagina), 16384, 1000, 300);
            const QString soma = lugar.somaDeT(caminho);
            TFCorrigeBanco f;
            f.TamanhoDePagina = pagina;
            const QStringList legendas = reparar(f, lugar, caminho);
            if (pagina == 0) {
                EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
                EXPECT_EQ(legendas.last(), "Concluido");
                EXPECT_EQ(lugar.pagina(caminho), 16384);
            } else {
                ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
                const QString texto = roteiro->exibidos()[0].texto;
                EXPECT_TRUE(texto.startsWith("Erro restaurando Backup\r") &&
                            texto.contains("T_NOME") && texto.contains(caminho + ".reparo-falhou"))
                    << texto.toStdString();
                EXPECT_NE(legendas.last(), "Concluido");
                EXPECT_TRUE(f.BancoAnterior.isEmpty());
                EXPECT_EQ(lugar.pagina(caminho), 16384);
                // The restored file is kept aside, under a name that says so.
                EXPECT_TRUE(QFile::exists(caminho + ".reparo-falhou"));
                EXPECT_FALSE(QFile::exists(caminho + ".antes-do-reparo"));
            }
            EXPECT_TRUE(lugar.online(caminho)) << "tcp " << tcp << " page " << pagina;
            EXPECT_TRUE(lugar.indicesInativos(caminho).isEmpty());
            EXPECT_EQ(lugar.somaDeT(caminho), soma);
            EXPECT_FALSE(QFile::exists(caminho + ".novo-do-reparo"));
            EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();
        }
    }
}

// Bytes written into a leaf page of the text's index: validation reports the
// damage (shown in the window, not fatal), and the backup and restore give
// every row back with the index made anew.
TEST_F(AdminTest, RepairOfIndexPageDamageGivesEveryRowBack) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString caminho = lugar.bancoComIndice(pasta, "indice.fdb", 8192, 40, 20000);
    const QString soma = lugar.somaDeT(caminho);
    ASSERT_GT(admintest::danificarPagina(caminho, 8192, 7, 128, 1, false), 0);
    TFCorrigeBanco f;
    const QStringList legendas = reparar(f, lugar, caminho);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_EQ(legendas.last(), "Concluido");
    // Firebird 3 sends the summary without its counts now and then (seen under
    // load, a few runs in thirty, on the same damaged page): the summary is
    // what is always there.
    EXPECT_FALSE(
        f.Achados.filter(QRegularExpression("validation errors|index page errors")).isEmpty())
        << f.Achados.join('\n').toStdString();
    EXPECT_TRUE(f.Memo1->toPlainText().contains("validation errors"));
    EXPECT_EQ(lugar.somaDeT(caminho), soma);
    EXPECT_TRUE(lugar.online(caminho));
    EXPECT_TRUE(lugar.indicesInativos(caminho).isEmpty());
    EXPECT_EQ(lugar.linhas(caminho, "select count(*) from t where nome starting 'Ação nº 1234 '")
                  .value(0),
              "1");
}

// Each way the swap can fail (through the seam: root ignores permissions)
// leaves the original at its own path, openable and online, and nothing beside it.
TEST_F(AdminTest, EachFailureOfTheSwapLeavesTheOriginalInPlace) {
    const Lugar lugar = Lugar::embutido();
    for (const char* passo : {"set aside", "take the name"}) {
        roteiro->limpar();
        const QString caminho = lugar.bancoComIndice(
            pasta, QString::fromUtf8(passo).replace(' ', '_') + ".fdb", 8192, 40, 500);
        const QString soma = lugar.somaDeT(caminho);
        const Renomear original = RenomearArquivo();
        const bool separar = QString::fromUtf8(passo) == "set aside";
        RenomearArquivo() = [&](const QString& de, const QString& para) {
            if (separar ? de == caminho : (para == caminho && de.endsWith(".novo-do-reparo")))
                return false;
            return original(de, para);
        };
        TFCorrigeBanco f;
        reparar(f, lugar, caminho);
        RenomearArquivo() = original;
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
        const QString texto = roteiro->exibidos()[0].texto;
        EXPECT_TRUE(texto.startsWith("Erro restaurando Backup\r") &&
                    texto.contains(separar ? "não pôde ser renomeado" : "não pôde tomar o lugar"))
            << texto.toStdString();
        EXPECT_TRUE(lugar.online(caminho)) << passo;
        EXPECT_EQ(lugar.somaDeT(caminho), soma) << passo;
        EXPECT_TRUE(f.BancoAnterior.isEmpty());
        const QStringList vizinhos =
            QDir(pasta.path()).entryList({QFileInfo(caminho).fileName() + "*"}, QDir::Files);
        EXPECT_EQ(vizinhos, QStringList{QFileInfo(caminho).fileName()}) << passo;
        EXPECT_TRUE(sobras().isEmpty()) << sobras().join(' ').toStdString();
    }
}

TEST_F(AdminTest, RepairFromTheMenuAsksAndClosesTheConnectionFirst) {
    abrir();
    const QString caminho = testsupport::copyOfEmployee(pasta, "menu.fdb");
    janela->EDBanco->setText(caminho);
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected());

    roteiro->responderNao();
    janela->CorrigirBanco1->trigger();
    EXPECT_TRUE(janela->IBBanco.connected());
    ASSERT_EQ(roteiro->textos(), QStringList{"Este processo pode demorar! Desenha continuar?"});

    roteiro->limpar();
    roteiro->responderSim();
    QString visto;
    std::function<void()> quandoAberta = [&] {
        auto* f = qobject_cast<TFCorrigeBanco*>(QApplication::activeModalWidget());
        if (!f) {
            QTimer::singleShot(0, quandoAberta);
            return;
        }
        visto = f->Banco + "|" + f->Usuario + "|" + f->Senha + "|" +
                (janela->IBBanco.connected() ? "connected" : "disconnected");
        f->FormActivate();
        visto += "|" + f->windowTitle();
        f->Timer1Timer();
    };
    QTimer::singleShot(0, quandoAberta);
    janela->CorrigirBanco1->trigger();
    EXPECT_EQ(visto, caminho + "|SYSDBA|masterkey|disconnected|Concluido");
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_EQ(janela->painel(0), "DESCONECTADO");
    EXPECT_EQ(roteiro->textos(), QStringList{"Este processo pode demorar! Desenha continuar?"});
    // Disconnected as F2 leaves it: nothing that needs the connection is on.
    for (QWidget* w : std::initializer_list<QWidget*>{janela->SBAbrir, janela->SBSalvar,
                                                      janela->CBCont, janela->TabSheet4})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(Lugar::embutido().pagina(caminho), 8192);
}

// Uncommitted work of the main window is asked about first, as F2 asks;
// "Cancelar" keeps the connection and repairs nothing.
TEST_F(AdminTest, RepairFromTheMenuAsksAboutUncommittedWorkFirst) {
    abrir();
    const QString caminho = testsupport::copyOfEmployee(pasta, "pendente.fdb");
    janela->EDBanco->setText(caminho);
    janela->EDUsuario->setText("SYSDBA");
    janela->EDSenha->setText("masterkey");
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected());
    ASSERT_TRUE(janela->ExecutarSQL("UPDATE COUNTRY SET CURRENCY = 'Real' WHERE COUNTRY = 'USA'"));
    roteiro->limpar();
    roteiro->responderSim().cancelar();
    janela->CorrigirBanco1->trigger();
    EXPECT_EQ(roteiro->textos(),
              (QStringList{"Este processo pode demorar! Desenha continuar?",
                           "Existem alterações não confirmadas. Deseja confirmá-las (COMMIT) antes "
                           "de desconectar?"}));
    EXPECT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    janela->IBTransacao.rollback();
    janela->TransacaoAlterada = false;
}

}  // namespace
