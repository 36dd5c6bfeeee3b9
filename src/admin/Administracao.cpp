/*
 * Carries out the main window's administration commands: creating a database, making an empty
 * copy, repairing, shutting down and opening the console. InstalarAdministracao registers the
 * shutdown service and hooks window creation, and ligarJanela then ties each new window's actions
 * to the handlers. A handler points a Firebird service at the right server, has the login
 * confirmed on its own thread, and hands the slow work to a worker that owns a copy of what it
 * needs. The empty copy goes through a metadata-only backup, a restore and a check of the result,
 * and a failed one is cleaned up.
 */
#include "admin/Administracao.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <mutex>

#include "admin/CorrigeBanco.h"
#include "admin/CriarBanco.h"
#include "admin/TrocaDoBanco.h"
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

// Lets code that knows only the service interface reach ShutDownClick. It acts on whatever window
// FPrincipal returns at that moment and does nothing when there is none.
class AdministracaoDaJanela final : public ServicoAdministracao {
public:
    void DesligarBanco(QMenu* entrada) override {
        if (TFPrincipal* janela = FPrincipal()) ShutDownClick(*janela, entrada);
    }
};

// Runs once for each window created. The administrator's password is read here, so a changed
// setting reaches the backup service only with the next window.
void ligarJanela(TFPrincipal& janela) {
    const ConfiguracoesAdministracao c = LerConfiguracoesAdministracao();
    janela.IBBackup.params = {QStringLiteral("user_name=SYSDBA"),
                              QStringLiteral("password=") + c.senhaAdministrador};
    for (ib::Service* s : std::initializer_list<ib::Service*>{&janela.IBBackup, &janela.IBRestaura,
                                                              &janela.IBConfigService1})
        PedirLoginAoConectar(*s);
    // The window is also the context object of each connection, so Qt drops them when it is
    // destroyed and no lambda runs with a dangling pointer.
    TFPrincipal* j = &janela;
    // Handlers may throw, and Qt does not support an exception leaving a slot, so each one runs
    // inside protegido.
    QObject::connect(janela.NovoBanco1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { CriarBancodedados1Click(*j); }); });
    QObject::connect(janela.CriarBancoVazio1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { Criarbancovazil1Click(*j); }); });
    QObject::connect(janela.CorrigirBanco1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { Corrigirbanco1Click(*j); }); });
    QObject::connect(janela.OpesConsole1, &QAction::triggered, j,
                     [j] { platform::protegido([j] { OpesConsole1Click(*j); }); });
}

}  // namespace

void InstalarAdministracao() {
    // A second call must do nothing: another connection to the signal would bind each action twice
    // and run each command twice.
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    // Static, so that the registered object is still there after this function returns.
    static AdministracaoDaJanela administracao;
    Servico<ServicoAdministracao>::instalar(administracao);
    // Only windows created after this call get their actions bound, so the installation has to
    // come before the first window.
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada, ligarJanela);
}

QString caminhoAdministracaoIni() {
    return platform::arquivoNaPasta(QStringLiteral("Administracao.ini"));
}

ConfiguracoesAdministracao LerConfiguracoesAdministracao() {
    // The file is read on each call, so an edited path counts from the next operation on, without
    // a restart.
    const platform::ArquivoPerfil perfil(caminhoAdministracaoIni());
    // The local server's temporary folder; a server on this machine shares it.
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    ConfiguracoesAdministracao c;
    c.bancoZero = perfil.lerTexto(kSecao, QStringLiteral("BANCOZERO"), temp + "_BancoZero.gdb");
    c.correcao = perfil.lerTexto(kSecao, QStringLiteral("CORRECAO"), temp + "Correcao.gdb");
    // Only a stored value is decoded. The default is plain text and must not pass through
    // DecodificarSenha.
    c.senhaAdministrador = perfil.existeChave(kSecao, QStringLiteral("SENHAADMIN"))
                               ? DecodificarSenha(perfil.lerTexto(kSecao, "SENHAADMIN"))
                               : QStringLiteral("masterkey");
    return c;
}

// Returns the path without the server, which the caller then gives to the service. If the text
// splits into server srv and path /dados/a.fdb, the service gets TCP and srv, and the path comes
// back.
QString ApontarServico(ib::Service& servico, const QString& banco) {
    const LocalDoBanco local = SepararBanco(banco);
    servico.protocol = local.temServidor ? ib::Protocol::TCP : ib::Protocol::Local;
    // Cleared for a local database, so that no server from an earlier use remains.
    servico.serverName = local.temServidor ? local.servidor : QString();
    return local.caminho;
}

void PedirLoginAoConectar(ib::Service& servico) {
    servico.loginPrompt = true;
    // The handler keeps a reference to the service, so it must not be used after that service is
    // gone.
    servico.onLogin = [&servico](QString& servidor, QString& usuario, QString& senha) {
        // A local service has no server name, so the dialog shows "localhost" in its place.
        const QString mostrado =
            servico.protocol == ib::Protocol::Local ? QStringLiteral("localhost") : servidor;
        const std::optional<platform::Login> l =
            platform::dialogos().pedirLogin(mostrado, usuario, senha);
        // False tells the service that the user gave up; the name and password stay as they were.
        if (!l) return false;
        usuario = l->usuario;
        senha = l->senha;
        return true;
    };
}

void AcompanharServico(ib::Service& modelo, const QByteArray& bloco,
                       const std::function<void(const QString&)>& linha) {
    // The run and its lines are the worker's own: on a server that does not
    // answer, "Cancelar" leaves the worker blocked in its query and lets the
    // caller go.
    struct Leitura {
        // Once the worker starts, servico belongs to it alone; only chegadas is shared, and only
        // under the mutex.
        ib::Service servico;
        std::mutex mutex;
        QStringList chegadas;
    };
    // May open the login dialog, so it runs here on the caller's thread, before the login is
    // copied for the worker.
    modelo.confirmLogin();
    const auto leitura = std::make_shared<Leitura>();
    leitura->servico.copyLoginFrom(modelo);
    // Takes the waiting lines out under the lock and calls linha after releasing it, so a slow
    // screen update does not hold up the worker. The order of the lines is kept.
    const auto entregar = [&] {
        QStringList lote;
        {
            std::lock_guard lock(leitura->mutex);
            lote.swap(leitura->chegadas);
        }
        for (const QString& l : lote) linha(l);
    };
    // Delivers in batches every 30 ms while the caller's event loop runs, so linha is called on
    // the caller's thread and may touch widgets.
    QTimer entrega;
    QObject::connect(&entrega, &QTimer::timeout, entregar);
    entrega.start(30);
    try {
        // No call can be cancelled on a service: the worker asks for a line a second
        // at a time and, once the user asked to stop, detaches.
        ExecutarTrabalhoAbandonavel(
            [leitura, bloco] {
                // The lambda holds the shared state and the block by value, because an abandoned
                // worker can go on after this function has returned.
                ib::Service& s = leitura->servico;
                s.attach();
                s.startService(bloco);
                while (!s.eof()) {
                    // Checked before each poll, so a request to stop is normally noticed after
                    // about a second.
                    if (CancelamentoPedido()) {
                        s.detach();
                        throw TrabalhoCancelado();
                    }
                    const std::optional<QString> l = s.pollLine(std::chrono::seconds(1));
                    // An empty result means that no line came within the second. Text that arrives
                    // together with the end mark is not passed on.
                    if (l && !s.eof()) {
                        std::lock_guard lock(leitura->mutex);
                        leitura->chegadas << *l;
                    }
                }
                s.detach();
            },
            {});
    } catch (...) {
        // Lines received before the failure still reach the caller, ahead of the exception.
        entregar();
        throw;
    }
    // Delivers what came after the last tick. Without it the closing line of a restore could be
    // lost, and a complete restore would be taken for a broken one.
    entregar();
}

// The work may still be running after this call has thrown, so it must own what it uses through
// copies or shared pointers, never references to the caller's locals.
void NoServidor(std::function<void()> trabalho) {
    ExecutarTrabalhoAbandonavel(std::move(trabalho), {});
}

// Matches the last line of the server's verbose restore output, so the restore has to run with
// verbose set; otherwise the line never comes.
bool FimDaRestauracao(const QString& linha) {
    return linha.contains(QLatin1String("finishing, closing, and going home"));
}

// Called once the run has ended without an exception, which alone does not show that the restore
// reached its end.
void ConferirRestauracao(bool completa) {
    if (!completa)
        throw ib::Error(QStringLiteral(
            "A restauração não chegou ao fim: o arquivo de backup está incompleto ou danificado."));
}

bool ServidorDestaMaquina(const QString& servidor) {
    // Drops what follows a slash, such as a port: "localhost/3051" is compared as "localhost".
    // Only these literal names match, so this machine's own network name counts as another
    // machine.
    const QString host = servidor.section(QLatin1Char('/'), 0, 0).toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1") || host == QLatin1String("[::1]");
}

// If copia.gdb and copia.gdb.1 exist, the result is copia.gdb.2. No file is created, so the name
// is free only at the moment of the check.
QString NomeLivre(const QString& base) {
    QString nome = base;
    for (int i = 1; QFile::exists(nome); ++i) nome = base + QLatin1Char('.') + QString::number(i);
    return nome;
}

void CriarBancodedados1Click(TFPrincipal& janela) {
    TFCriarBanco dialogo(&janela);
    dialogo.exec();
}

namespace {

// The copy on the server that holds its backup: a failed one leaves nothing
// at the chosen name (a file that was there before is never touched: the
// restore only creates).
void restaurarCopia(TFPrincipal& janela, const QString& banco, const QString& backup,
                    const QString& escolhido, const QStringList& inativosAntes) {
    // The backup lies with the source's server, so the restore has to run there. A chosen name
    // without a server is taken as a path on that server; one naming a different server is
    // refused.
    const LocalDoBanco origem = SepararBanco(banco);
    const LocalDoBanco alvo = SepararBanco(escolhido);
    if (alvo.temServidor && (!origem.temServidor || alvo.servidor != origem.servidor))
        throw ib::Error(QStringLiteral("A cópia vazia é criada no servidor do banco (%1).")
                            .arg(origem.servidor));
    ib::RestoreService& r = janela.IBRestaura;
    // Ends any attachment left from an earlier use before the service is pointed elsewhere.
    r.detach();
    ApontarServico(r, banco);
    r.databaseFiles = {{alvo.caminho, 0}};
    r.backupFiles = {backup};
    r.create = true;
    r.replace = false;
    // The database's own page size: a smaller one may not hold its keys.
    r.pageSize = 0;
    r.pageBuffers = 0;
    r.verbose = true;
    AlvoDoBanco destino;
    destino.servidor = origem.temServidor ? origem.servidor : QString();
    destino.caminho = alvo.caminho;
    const bool nestaMaquina = !origem.temServidor || ServidorDestaMaquina(origem.servidor);
    // Noted before the restore, since afterwards an old file could not be told from a new one. On
    // another machine the path means nothing here.
    const bool existia = nestaMaquina && QFile::exists(alvo.caminho);
    const QString titulo = QStringLiteral("Criar banco vazio");
    const QString mensagem = QStringLiteral("Restaurando...");
    MostrarAguarde(true, titulo, mensagem);
    // Stays false until the restore has run through. A remote database is dropped only when it is
    // true, so one that already had that name is not removed because the restore refused it.
    bool criou = false;
    try {
        bool completa = false;
        AcompanharServico(r, r.startParameters(), [&](const QString& l) {
            // Once seen, the closing line stays noted even if more lines follow.
            completa = completa || FimDaRestauracao(l);
            MostrarAguarde(true, titulo, mensagem, l);
        });
        criou = true;
        // Read after the run, because confirmLogin inside AcompanharServico may have asked the
        // user for it.
        destino.login = r.params;
        ConferirRestauracao(completa);
        const EstadoDoBanco novo = LerEstadoDoBanco(destino, destino.caminho);
        QStringList falhos;
        // Only indexes that were active in the source count: with A inactive before, and A and B
        // inactive in the copy, only B is reported.
        for (const QString& i : novo.indicesInativos)
            if (!inativosAntes.contains(i)) falhos << i;
        if (!novo.online || !falhos.isEmpty())
            throw ib::Error(
                QStringLiteral("A cópia vazia foi restaurada, mas não pode ser usada (%1); ela foi "
                               "removida.")
                    .arg(!falhos.isEmpty()
                             ? QStringLiteral("índices que não puderam ser ativados: ") +
                                   falhos.join(QStringLiteral(", "))
                             : QStringLiteral("ficou fora de uso (shutdown)")));
    } catch (...) {
        MostrarAguarde(false);
        // Whatever the server left at the chosen name goes.
        if (nestaMaquina) {
            if (!existia) QFile::remove(alvo.caminho);
        } else if (criou) {
            // An error while dropping is swallowed, so that the rethrow below still reports the
            // first failure.
            try {
                const QString nome = destino.conexao();
                const QStringList login = destino.login;
                // Name and login are captured by value, because the worker may outlive this
                // function.
                NoServidor([nome, login] {
                    ib::Database db;
                    db.databaseName = nome;
                    db.params = login;
                    db.open();
                    db.dropDatabase();
                });
            } catch (...) {
            }
        }
        throw;
    }
    MostrarAguarde(false);
}

}  // namespace

void Criarbancovazil1Click(TFPrincipal& janela) {
    platform::Dialogos& d = platform::dialogos();
    if (!d.confirmar(QStringLiteral(
            "Esta operação se estendera por, no minimo, 30 segundos. Deseja continuar?")))
        return;
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    const QString titulo = QStringLiteral("Criar banco vazio");
    // The server writes the backup on its own disk: the file is reachable
    // here when that server is the embedded engine or runs on this machine.
    // It lives in a folder of its own, owner-only, gone on every path out.
    const QFileInfo configurado(LerConfiguracoesAdministracao().bancoZero);
    // Must live until the restore is over, since the backup lies inside it. The setting supplies
    // only the parent folder and the file name.
    const PastaDeTrabalho pasta(configurado.absolutePath());
    const QString backup = pasta.arquivo(configurado.fileName());
    const QString banco = janela.EDBanco->text();
    const LocalDoBanco origem = SepararBanco(banco);

    // Indexes already inactive in the source, noted so that restaurarCopia does not blame the copy
    // for them.
    QStringList inativosAntes;
    {
        ib::BackupService& b = janela.IBBackup;
        b.detach();
        b.databaseName = ApontarServico(b, banco);
        // Structure without rows: this is what makes the restored copy empty.
        b.metadataOnly = true;
        b.backupFiles = {{backup, 0}};
        b.verbose = true;
        const QString mensagem = QStringLiteral("Fazendo backup...");
        MostrarAguarde(true, titulo, mensagem);
        try {
            AcompanharServico(b, b.startParameters(),
                              [&](const QString& l) { MostrarAguarde(true, titulo, mensagem, l); });
            // The file exists only after the server has written it, so its access can be narrowed
            // no earlier.
            PastaDeTrabalho::SoDoDono(backup);
            AlvoDoBanco original;
            original.servidor = origem.temServidor ? origem.servidor : QString();
            original.caminho = b.databaseName;
            // Taken after the backup, when the login has been confirmed, to open the source with
            // the same user.
            original.login = b.params;
            inativosAntes = LerEstadoDoBanco(original, original.caminho).indicesInativos;
        } catch (...) {
            MostrarAguarde(false);
            throw;
        }
        MostrarAguarde(false);
    }

    // Asked only after the backup has succeeded. An empty answer means that the user cancelled,
    // and nothing is restored.
    const QString escolhido = d.escolherArquivoParaSalvar(janela.SaveDialog);
    if (!escolhido.isEmpty()) restaurarCopia(janela, banco, backup, escolhido, inativosAntes);
    cursor.restaurar();
    d.informar(QStringLiteral("Operação concluida"));
}

void Corrigirbanco1Click(TFPrincipal& janela) {
    if (!platform::dialogos().confirmar(
            QStringLiteral("Este processo pode demorar! Desenha continuar?")))
        return;
    // The restore replaces the file, which the connection holds open. It is
    // closed as F2 closes it: uncommitted work is asked about first, and a
    // "Cancelar" there keeps the connection and does no repair.
    if (janela.IBBanco.connected()) {
        // SBCClick toggles the connection, so it is called only while connected; a connection
        // still open afterwards is the user's refusal.
        janela.SBCClick();
        if (janela.IBBanco.connected()) return;
    }
    TFCorrigeBanco f(&janela);
    f.Banco = janela.EDBanco->text();
    f.Usuario = janela.EDUsuario->text();
    f.Senha = janela.EDSenha->text();
    f.exec();
}

// The menu entry's title is the database to stop, with its server if it has one. Each way out
// clears the status panel again.
void ShutDownClick(TFPrincipal& janela, QMenu* entrada) {
    const QString banco = entrada->title();
    platform::CursorDeEspera cursor(Qt::BusyCursor);
    janela.definirPainel(1, QStringLiteral("CANCELANDO..."), true);
    if (platform::dialogos().confirmarAviso(
            QStringLiteral("Deseja realmente parar o banco de dados em \"") + banco +
            QStringLiteral("\" ?\rIsso ocasionará na súbita perda de conexão ao usuários que "
                           "estiverem conectados neste!"))) {
        // The main window's uncommitted work is asked about while its
        // connection still works: after the shutdown there is nothing to commit on.
        if (janela.IBBanco.connected() && !janela.EncerrarAlteracoes()) {
            janela.definirPainel(1, QString(), true);
            return;
        }
        ib::ConfigService& c = janela.IBConfigService1;
        // Becomes true only when the worker came back without an error; a refused, failed or
        // unanswered request leaves the window's connection alone.
        bool parou = false;
        try {
            c.detach();
            const QString caminho = ApontarServico(c, banco);
            c.confirmLogin();
            // The worker shares ownership of this copy, so an abandoned request keeps a valid
            // service while the window's own stays free for another attempt.
            auto copia = std::make_shared<ib::ConfigService>();
            copia->copyLoginFrom(c);
            copia->databaseName = caminho;
            c.databaseName = caminho;
            NoServidor([copia] {
                copia->attach();
                copia->shutdownDatabase(ib::ConfigService::Shutdown::Forced, 0);
                copia->detach();
            });
            parou = true;
        } catch (const TrabalhoAbandonado&) {
            // Reported apart from ordinary errors because the outcome is unknown: the server may
            // still carry out the request.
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
    // Declared outside the block so that the wait cursor covers only building the console and is
    // gone before the dialog runs.
    std::unique_ptr<TfrmAdminTool> console;
    {
        platform::CursorDeEspera cursor(Qt::BusyCursor);
        console = AbrirConsole(janela);
    }
    console->exec();
}
