#include "admin/Administracao.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <mutex>

#include "admin/CorrigeBanco.h"
#include "admin/CriarBanco.h"
#include "admin/frmAdminToolU.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Services.h"
#include "platform/Aplicacao.h"
#include "platform/ArquivoPerfil.h"
#include "platform/CursorDeEspera.h"
#include "platform/Dialogos.h"
#include "platform/PastaPrograma.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Rotinas.h"
#include "workspace/Servico.h"
#include "workspace/ServicoAdministracao.h"
#include "workspace/Trabalho.h"

namespace {

const QString kSecao = QStringLiteral("ADMINISTRACAO");

class AdministracaoDaJanela final : public ServicoAdministracao {
public:
    void DesligarBanco(QMenu* entrada) override {
        if (TFPrincipal* janela = FPrincipal()) ShutDownClick(*janela, entrada);
    }
};

void ligarJanela(TFPrincipal& janela) {
    const ConfiguracoesAdministracao c = LerConfiguracoesAdministracao();
    janela.IBBackup.params = {QStringLiteral("user_name=SYSDBA"),
                              QStringLiteral("password=") + c.senhaAdministrador};
    for (ib::Service* s : std::initializer_list<ib::Service*>{&janela.IBBackup, &janela.IBRestaura,
                                                              &janela.IBConfigService1})
        PedirLoginAoConectar(*s);
    TFPrincipal* j = &janela;
    QObject::connect(janela.NovoBanco1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { CriarBancodedados1Click(*j); }); });
    QObject::connect(janela.CriarBancoVazio1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { Criarbancovazil1Click(*j); }); });
    QObject::connect(janela.CorrigirBanco1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { Corrigirbanco1Click(*j); }); });
    QObject::connect(janela.OpesConsole1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { OpesConsole1Click(*j); }); });
}

// Removes the empty copy's backup file on every path out of the command.
struct ArquivoTemporario {
    QString caminho;
    ~ArquivoTemporario() { QFile::remove(caminho); }
};

// Detaches the service on every path out, a failure included.
struct Desligar {
    ib::Service& servico;
    ~Desligar() { servico.detach(); }
};

}  // namespace

void InstalarAdministracao() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    static AdministracaoDaJanela administracao;
    Servico<ServicoAdministracao>::instalar(administracao);
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada, ligarJanela);
}

QString caminhoAdministracaoIni() {
    return platform::arquivoNaPasta(QStringLiteral("Administracao.ini"));
}

ConfiguracoesAdministracao LerConfiguracoesAdministracao() {
    const platform::ArquivoPerfil perfil(caminhoAdministracaoIni());
    // The local server's temporary folder; a server on this machine shares it.
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    ConfiguracoesAdministracao c;
    c.bancoZero = perfil.lerTexto(kSecao, QStringLiteral("BANCOZERO"), temp + "_BancoZero.gdb");
    c.correcao = perfil.lerTexto(kSecao, QStringLiteral("CORRECAO"), temp + "Correcao.gdb");
    c.senhaAdministrador = perfil.existeChave(kSecao, QStringLiteral("SENHAADMIN"))
                               ? DecodificarSenha(perfil.lerTexto(kSecao, "SENHAADMIN"))
                               : QStringLiteral("masterkey");
    return c;
}

QString ApontarServico(ib::Service& servico, const QString& banco) {
    const LocalDoBanco local = SepararBanco(banco);
    servico.protocol = local.temServidor ? ib::Protocol::TCP : ib::Protocol::Local;
    servico.serverName = local.temServidor ? local.servidor : QString();
    return local.caminho;
}

void PedirLoginAoConectar(ib::Service& servico) {
    servico.loginPrompt = true;
    servico.onLogin = [&servico](QString& servidor, QString& usuario, QString& senha) {
        const QString mostrado =
            servico.protocol == ib::Protocol::Local ? QStringLiteral("localhost") : servidor;
        const std::optional<platform::Login> l =
            platform::dialogos().pedirLogin(mostrado, usuario, senha);
        if (!l) return false;
        usuario = l->usuario;
        senha = l->senha;
        return true;
    };
}

void AcompanharServico(ib::Service& servico, const std::function<void(const QString&)>& linha) {
    // The service is read on the worker; its lines reach `linha` here, in order.
    // The run and its lines are the worker's own: on a server that does not
    // answer, "Cancelar" leaves the worker blocked in its query and lets the
    // caller go, with `servico` detached.
    struct Leitura {
        ib::Service servico;
        std::mutex mutex;
        QStringList chegadas;
    };
    const auto leitura = std::make_shared<Leitura>();
    servico.handOver(leitura->servico);
    const auto entregar = [&] {
        QStringList lote;
        {
            std::lock_guard lock(leitura->mutex);
            lote.swap(leitura->chegadas);
        }
        for (const QString& l : lote) linha(l);
    };
    QTimer entrega;
    QObject::connect(&entrega, &QTimer::timeout, entregar);
    entrega.start(30);
    try {
        // No call can be cancelled on a service: the worker asks for a line a second
        // at a time and, once the user asked to stop, detaches.
        ExecutarTrabalhoAbandonavel(
            [leitura] {
                ib::Service& s = leitura->servico;
                while (!s.eof()) {
                    if (CancelamentoPedido()) {
                        s.detach();
                        throw TrabalhoCancelado();
                    }
                    const std::optional<QString> l = s.pollLine(std::chrono::seconds(1));
                    if (l && !s.eof()) {
                        std::lock_guard lock(leitura->mutex);
                        leitura->chegadas << *l;
                    }
                }
            },
            {});
    } catch (const TrabalhoAbandonado&) {
        entregar();
        throw;
    } catch (...) {
        leitura->servico.handOver(servico);
        entregar();
        throw;
    }
    leitura->servico.handOver(servico);
    entregar();
}

bool FimDaRestauracao(const QString& linha) {
    return linha.contains(QLatin1String("finishing, closing, and going home"));
}

void ConferirRestauracao(bool completa) {
    if (!completa)
        throw ib::Error(QStringLiteral(
            "A restauração não chegou ao fim: o arquivo de backup está incompleto ou danificado."));
}

bool ServidorDestaMaquina(const QString& servidor) {
    const QString host = servidor.section(QLatin1Char('/'), 0, 0).toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1") || host == QLatin1String("[::1]");
}

QString NomeLivre(const QString& base) {
    QString nome = base;
    for (int i = 1; QFile::exists(nome); ++i) nome = base + QLatin1Char('.') + QString::number(i);
    return nome;
}

QStringList RestaurarNoLugar(ib::RestoreService& r, const QList<ib::DatabaseFile>& arquivos,
                             const QString& servidor, const QStringList& login,
                             const QString& sufixoNovo, const QString& sufixoAntes,
                             const std::function<void(const QString&)>& linha) {
    QList<ib::DatabaseFile> novos = arquivos;
    for (ib::DatabaseFile& f : novos) f.name += sufixoNovo;
    auto removerNovos = [&novos] {
        for (const ib::DatabaseFile& f : novos) QFile::remove(f.name);
    };
    removerNovos();
    try {
        r.databaseFiles = novos;
        r.verbose = true;
        r.start();
        bool completa = false;
        AcompanharServico(r, [&](const QString& l) {
            completa = completa || FimDaRestauracao(l);
            linha(l);
        });
        ConferirRestauracao(completa);
        ib::Database restaurado;
        restaurado.databaseName = servidor.isEmpty()
                                      ? novos.first().name
                                      : servidor + QLatin1Char(':') + novos.first().name;
        restaurado.params = login;
        restaurado.open();
        restaurado.close();
    } catch (...) {
        removerNovos();
        throw;
    }
    // Step the old files aside one by one; on a failure put back what moved.
    QStringList guardados;
    QList<QPair<QString, QString>> movidos;  // (name, where it went)
    auto desfazer = [&] {
        for (const auto& [nome, antes] : movidos) QFile::rename(antes, nome);
        removerNovos();
    };
    for (const ib::DatabaseFile& f : arquivos) {
        if (!QFile::exists(f.name)) continue;
        const QString antes = NomeLivre(f.name + sufixoAntes);
        if (!QFile::rename(f.name, antes)) {
            desfazer();
            throw ib::Error(QStringLiteral("O banco atual não pôde ser renomeado para %1; ele foi "
                                           "mantido como estava.")
                                .arg(antes));
        }
        movidos.append({f.name, antes});
        guardados << antes;
    }
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        if (!QFile::rename(novos[i].name, arquivos[i].name)) {
            for (qsizetype j = 0; j < i; ++j) QFile::rename(arquivos[j].name, novos[j].name);
            desfazer();
            throw ib::Error(QStringLiteral("O banco restaurado não pôde tomar o lugar de %1; o "
                                           "banco atual foi mantido como estava.")
                                .arg(arquivos[i].name));
        }
    }
    return guardados;
}

void CriarBancodedados1Click(TFPrincipal& janela) {
    TFCriarBanco dialogo(&janela);
    dialogo.exec();
}

void Criarbancovazil1Click(TFPrincipal& janela) {
    platform::Dialogos& d = platform::dialogos();
    if (!d.confirmar(QStringLiteral(
            "Esta operação se estendera por, no minimo, 30 segundos. Deseja continuar?")))
        return;
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    const QString titulo = QStringLiteral("Criar banco vazio");
    // The server writes the backup on its own disk: the file is reachable
    // here when that server is the embedded engine or runs on this machine.
    const ArquivoTemporario temporario{LerConfiguracoesAdministracao().bancoZero};
    QFile::remove(temporario.caminho);
    const QString banco = janela.EDBanco->text();
    const LocalDoBanco origem = SepararBanco(banco);

    {
        ib::BackupService& b = janela.IBBackup;
        b.detach();
        const Desligar desligar{b};
        b.databaseName = ApontarServico(b, banco);
        b.attach();
        b.metadataOnly = true;
        b.backupFiles = {{temporario.caminho, 0}};
        b.verbose = true;
        const QString mensagem = QStringLiteral("Fazendo backup...");
        MostrarAguarde(true, titulo, mensagem);
        try {
            b.start();
            AcompanharServico(b,
                              [&](const QString& l) { MostrarAguarde(true, titulo, mensagem, l); });
        } catch (...) {
            MostrarAguarde(false);
            throw;
        }
        MostrarAguarde(false);
    }

    const QString escolhido = d.escolherArquivoParaSalvar(janela.SaveDialog);
    if (!escolhido.isEmpty()) {
        // The backup lies on the database's server, so the copy is made there.
        const LocalDoBanco alvo = SepararBanco(escolhido);
        if (alvo.temServidor && (!origem.temServidor || alvo.servidor != origem.servidor))
            throw ib::Error(QStringLiteral("A cópia vazia é criada no servidor do banco (%1).")
                                .arg(origem.servidor));
        ib::RestoreService& r = janela.IBRestaura;
        r.detach();
        const Desligar desligar{r};
        ApontarServico(r, banco);
        r.databaseFiles = {{alvo.caminho, 0}};
        r.attach();
        r.backupFiles = {temporario.caminho};
        r.create = true;
        r.pageSize = 4096;
        r.pageBuffers = 0;
        r.verbose = true;
        const QString mensagem = QStringLiteral("Restaurando...");
        MostrarAguarde(true, titulo, mensagem);
        bool completa = false;
        try {
            r.start();
            AcompanharServico(r, [&](const QString& l) {
                completa = completa || FimDaRestauracao(l);
                MostrarAguarde(true, titulo, mensagem, l);
            });
        } catch (...) {
            MostrarAguarde(false);
            throw;
        }
        MostrarAguarde(false);
        ConferirRestauracao(completa);
    }
    cursor.restaurar();
    d.informar(QStringLiteral("Operação concluida"));
}

void Corrigirbanco1Click(TFPrincipal& janela) {
    if (!platform::dialogos().confirmar(
            QStringLiteral("Este processo pode demorar! Desenha continuar?")))
        return;
    // The restore replaces the file, which the connection holds open.
    if (janela.IBBanco.connected()) janela.IBBanco.close();
    TFCorrigeBanco f(&janela);
    f.Banco = janela.EDBanco->text();
    f.Usuario = janela.EDUsuario->text();
    f.Senha = janela.EDSenha->text();
    f.exec();
}

void ShutDownClick(TFPrincipal& janela, QMenu* entrada) {
    const QString banco = entrada->title();
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    janela.definirPainel(1, QStringLiteral("CANCELANDO..."), true);
    if (platform::dialogos().confirmarAviso(
            QStringLiteral("Deseja realmente parar o banco de dados em \"") + banco +
            QStringLiteral("\" ?\rIsso ocasionará na súbita perda de conexão ao usuários que "
                           "estiverem conectados neste!"))) {
        ib::ConfigService& c = janela.IBConfigService1;
        bool parou = false;
        try {
            c.detach();
            c.databaseName = ApontarServico(c, banco);
            // The login here; the attach and the shutdown on the worker, on a
            // service of the work's own: no call of a service can be cancelled,
            // so on a server that does not answer "Cancelar" leaves them to end
            // on their own thread.
            c.promptLogin();
            auto servico = std::make_shared<ib::ConfigService>();
            servico->protocol = c.protocol;
            servico->serverName = c.serverName;
            servico->params = c.params;
            servico->databaseName = c.databaseName;
            ExecutarTrabalhoAbandonavel(
                [servico] {
                    const Desligar desligar{*servico};
                    servico->attach();
                    servico->shutdownDatabase(ib::ConfigService::Shutdown::Forced, 0);
                },
                {});
            parou = true;
        } catch (const TrabalhoAbandonado&) {
            platform::dialogos().erro(QStringLiteral(
                "Erro ao parar o banco. \rO servidor não respondeu. O pedido foi deixado com "
                "ele, que ainda pode parar o banco quando voltar a responder."));
        } catch (...) {
            platform::dialogos().erro(QStringLiteral("Erro ao parar o banco. \r") +
                                      platform::mensagemDaExcecao(std::current_exception()));
        }
        if (parou) janela.SBCClick();
    }
    janela.definirPainel(1, QString(), true);
}

void OpesConsole1Click(TFPrincipal& janela) {
    std::unique_ptr<TfrmAdminTool> console;
    {
        platform::CursorDeEspera cursor(Qt::BusyCursor);
        console = AbrirConsole(janela);
    }
    console->exec();
}
