#include "admin/TrocaDoBanco.h"

#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "admin/Administracao.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "ib/Services.h"
#include "workspace/Trabalho.h"

namespace {

const QString kModeloDaPasta = QStringLiteral("vandrel-trabalho-");

// Folders of runs that were killed: this user's, with a lock whose process is
// gone (a folder still being made has its lock a moment later: one without a
// lock is left alone unless it is a day old).
void removerAbandonadas(const QString& pai) {
    const QFileInfoList pastas = QDir(pai).entryInfoList({kModeloDaPasta + QLatin1Char('*')},
                                                         QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& pasta : pastas) {
        if (pasta.ownerId() != static_cast<uint>(geteuid())) continue;
        const QString trava = pasta.filePath() + QLatin1Char('/') + PastaDeTrabalho::NomeDaTrava();
        if (!QFile::exists(trava)) {
            if (pasta.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600)
                QDir(pasta.filePath()).removeRecursively();
            continue;
        }
        QLockFile l(trava);
        l.setStaleLockTime(0);  // only a process that is gone makes it stale
        if (!l.tryLock(0)) continue;
        l.unlock();
        QDir(pasta.filePath()).removeRecursively();
    }
}

}  // namespace

PastaDeTrabalho::PastaDeTrabalho(const QString& pai)
    : dir_(QDir(pai.isEmpty() ? QDir::tempPath() : pai).filePath(kModeloDaPasta + "XXXXXX")) {
    if (!dir_.isValid())
        throw ib::Error(QStringLiteral("Não foi possível criar a pasta de trabalho em %1: %2")
                            .arg(pai, dir_.errorString()));
    // QTemporaryDir makes it 0700 already; said here for whoever reads it.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    trava_ = std::make_unique<QLockFile>(dir_.filePath(NomeDaTrava()));
    trava_->setStaleLockTime(0);
    trava_->tryLock(0);
    removerAbandonadas(QFileInfo(dir_.path()).absolutePath());
}

PastaDeTrabalho::~PastaDeTrabalho() {
    if (trava_) trava_->unlock();
}

QString PastaDeTrabalho::NomeDaTrava() {
    return QStringLiteral(".vandrel-em-uso");
}

QString PastaDeTrabalho::arquivo(const QString& nome) const {
    return dir_.filePath(nome);
}

void PastaDeTrabalho::SoDoDono(const QString& arquivo) {
    if (QFile::exists(arquivo))
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
}

QString AlvoDoBanco::conexao(const QString& arquivo) const {
    return servidor.isEmpty() ? arquivo : servidor + QLatin1Char(':') + arquivo;
}

namespace {

// On the worker, on an open connection.
void lerEstado(ib::Database& db, EstadoDoBanco& estado) {
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setSql(QStringLiteral("SELECT MON$PAGE_SIZE, MON$SHUTDOWN_MODE FROM MON$DATABASE"));
    q.open();
    estado.tamanhoDaPagina = q.value(0).toInt();
    estado.online = q.value(1).toInt() == 0;
    q.close();
    q.setSql(
        QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                       "WHERE COALESCE(RDB$INDEX_INACTIVE, 0) <> 0 ORDER BY 1"));
    q.open();
    for (; !q.eof(); q.next()) estado.indicesInativos << q.asString(0);
    q.close();
    // The server's own workers (garbage collector, cache writer) are no users.
    q.setSql(QStringLiteral(
        "SELECT TRIM(COALESCE(MON$USER, '')), TRIM(COALESCE(MON$REMOTE_ADDRESS, '')), "
        "TRIM(COALESCE(MON$REMOTE_PROCESS, '')) FROM MON$ATTACHMENTS "
        "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 "
        "ORDER BY MON$ATTACHMENT_ID"));
    q.open();
    for (; !q.eof(); q.next()) estado.outras.append({q.asString(0), q.asString(1), q.asString(2)});
    q.close();
    tr.commit();
}

}  // namespace

EstadoDoBanco LerEstadoDoBanco(const AlvoDoBanco& alvo, const QString& arquivo) {
    const auto estado = std::make_shared<EstadoDoBanco>();
    const QString nome = alvo.conexao(arquivo);
    const QStringList login = alvo.login;
    ExecutarTrabalhoAbandonavel(
        [estado, nome, login] {
            ib::Database db;
            db.databaseName = nome;
            db.params = login;
            db.open();
            lerEstado(db, *estado);
            db.close();
        },
        {});
    return *estado;
}

QString TextoDasConexoes(const QList<OutraConexao>& outras) {
    QStringList quem;
    for (const OutraConexao& c : outras) {
        QString t = c.usuario.isEmpty() ? QStringLiteral("?") : c.usuario;
        t += QStringLiteral(" de ") +
             (c.endereco.isEmpty() ? QStringLiteral("este computador (embutido)") : c.endereco);
        if (!c.processo.isEmpty()) t += QStringLiteral(" (") + c.processo + QLatin1Char(')');
        quem << t;
    }
    return QStringLiteral(
               "O banco está em uso por mais %1 %2: %3. Feche-as e tente de novo; "
               "nada foi alterado.")
        .arg(outras.size())
        .arg(outras.size() == 1 ? QStringLiteral("conexão") : QStringLiteral("conexões"))
        .arg(quem.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------

BancoForaDeUso::BancoForaDeUso(const AlvoDoBanco& alvo, bool somenteUm)
    : alvo_(alvo), devolverEm_(alvo.caminho) {
    const EstadoDoBanco antes = LerEstadoDoBanco(alvo_, alvo_.caminho);
    if (!antes.outras.isEmpty()) throw ib::Error(TextoDasConexoes(antes.outras));
    // A database an earlier run left in maintenance goes through normal use
    // first: Firebird only moves from one shutdown state to a stricter one.
    if (!antes.online) pedir([](ib::ConfigService& c) { c.bringOnlineNormal(); });
    // Someone who attached since is refused here: the shutdown fails while an
    // attachment remains, and the database stays as it was.
    try {
        pedir([somenteUm](ib::ConfigService& c) {
            c.shutdownTo(somenteUm ? ib::ConfigService::ShutdownMode::Single
                                   : ib::ConfigService::ShutdownMode::Full,
                         ib::ConfigService::Shutdown::DenyAttachments, 0);
        });
    } catch (const ib::Error&) {
        const EstadoDoBanco agora = LerEstadoDoBanco(alvo_, alvo_.caminho);
        if (!agora.outras.isEmpty()) throw ib::Error(TextoDasConexoes(agora.outras));
        throw;
    }
    ativo_ = true;
}

BancoForaDeUso::~BancoForaDeUso() {
    if (!ativo_) return;
    try {
        const QString caminho = devolverEm_;
        pedir([caminho](ib::ConfigService& c) {
            c.databaseName = caminho;
            c.bringOnlineNormal();
        });
    } catch (...) {
        // A server that no longer answers leaves the database as it is; the
        // error of the run says why.
    }
}

void BancoForaDeUso::exclusivo() {
    // Single-user maintenance lets one attachment in between the run's
    // services, and Firebird goes on to a full shutdown with it still there.
    // So the run takes that one place itself, makes sure it is the only one,
    // asks for the full shutdown (which its own attachment survives) and lets
    // go: from then on nobody can attach.
    const QString mensagem = QStringLiteral(
        "Outra conexão entrou no banco durante a operação; o banco foi mantido como estava. "
        "Enquanto ela estiver aberta o banco fica em manutenção (uma conexão só); depois de "
        "fechá-la, repita a operação, que o põe de volta em uso.");
    const auto db = std::make_shared<ib::Database>();
    db->databaseName = alvo_.conexao();
    db->params = alvo_.login;
    const auto estado = std::make_shared<EstadoDoBanco>();
    try {
        ExecutarTrabalhoAbandonavel(
            [db, estado] {
                db->open();
                lerEstado(*db, *estado);
            },
            {});
    } catch (const ib::Error& e) {
        throw ib::Error(mensagem + QLatin1Char('\r') + e.message());
    }
    const auto fechar = [db] {
        try {
            ExecutarTrabalhoAbandonavel([db] { db->close(); }, {});
        } catch (...) {
        }
    };
    if (!estado->outras.isEmpty()) {
        fechar();
        throw ib::Error(mensagem + QLatin1Char('\r') + TextoDasConexoes(estado->outras));
    }
    try {
        pedir([](ib::ConfigService& c) {
            c.shutdownTo(ib::ConfigService::ShutdownMode::Full,
                         ib::ConfigService::Shutdown::DenyAttachments, 0);
        });
    } catch (...) {
        fechar();
        throw;
    }
    fechar();
}

void BancoForaDeUso::pedir(const std::function<void(ib::ConfigService&)>& pedido) {
    auto c = std::make_shared<ib::ConfigService>();
    c->copyLoginFrom(*alvo_.servico);
    c->databaseName = alvo_.caminho;
    ExecutarTrabalhoAbandonavel(
        [c, pedido] {
            c->attach();
            pedido(*c);
            c->detach();
        },
        {});
}

// ---------------------------------------------------------------------------

Renomear& RenomearArquivo() {
    static Renomear renomear = [](const QString& de, const QString& para) {
        return QFile::rename(de, para);
    };
    return renomear;
}

namespace {

QString motivoInutil(const EstadoDoBanco& novo, const QStringList& inativosAntes) {
    QStringList motivos;
    if (!novo.online)
        motivos << QStringLiteral(
            "ficou fora de uso (shutdown), como o Firebird faz quando não "
            "consegue ativar um índice");
    QStringList falhos;
    // "*": every index may be inactive (the restore was asked to deactivate them).
    for (const QString& i : novo.indicesInativos)
        if (!inativosAntes.contains(i) && !inativosAntes.contains(QStringLiteral("*"))) falhos << i;
    if (!falhos.isEmpty())
        motivos << QStringLiteral("índices que não puderam ser ativados: ") +
                       falhos.join(QStringLiteral(", "));
    return motivos.join(QStringLiteral("; "));
}

}  // namespace

QStringList RestaurarNoLugar(ib::RestoreService& r, const QList<ib::DatabaseFile>& arquivos,
                             const AlvoDoBanco& alvo, const Substituicao& s,
                             BancoForaDeUso* foraDeUso,
                             const std::function<void(const QString&)>& linha) {
    const Renomear renomear = RenomearArquivo();
    QList<ib::DatabaseFile> novos = arquivos;
    for (ib::DatabaseFile& f : novos) f.name += s.sufixoNovo;
    auto removerNovos = [&novos] {
        for (const ib::DatabaseFile& f : novos) QFile::remove(f.name);
    };
    removerNovos();
    try {
        r.databaseFiles = novos;
        r.create = true;
        r.replace = false;
        r.verbose = true;
        bool completa = false;
        AcompanharServico(r, r.startParameters(), [&](const QString& l) {
            completa = completa || FimDaRestauracao(l);
            linha(l);
        });
        ConferirRestauracao(completa);
        const EstadoDoBanco novo = LerEstadoDoBanco(alvo, novos.first().name);
        const QString motivo = motivoInutil(novo, s.inativosAntes);
        if (!motivo.isEmpty()) {
            // Kept for whoever wants to look into it, under a name that says so.
            QStringList guardados;
            for (const ib::DatabaseFile& f : novos) {
                const QString falho =
                    NomeLivre(f.name.chopped(s.sufixoNovo.size()) + s.sufixoFalho);
                if (renomear(f.name, falho)) guardados << falho;
            }
            removerNovos();
            throw ib::Error(QStringLiteral("A restauração chegou ao fim, mas o banco restaurado "
                                           "não pode ser usado: %1. O banco original foi mantido "
                                           "como estava; o restaurado foi guardado em %2.")
                                .arg(motivo, guardados.join(QStringLiteral(", "))));
        }
    } catch (...) {
        removerNovos();
        throw;
    }
    // Step the old files aside one by one; on a failure put back what moved.
    QStringList guardados;
    QList<QPair<QString, QString>> movidos;  // (name, where it went)
    auto desfazer = [&] {
        for (const auto& [nome, antes] : movidos) renomear(antes, nome);
        removerNovos();
    };
    for (const ib::DatabaseFile& f : arquivos) {
        if (!QFile::exists(f.name)) continue;
        const QString antes = NomeLivre(f.name + s.sufixoAntes);
        if (!renomear(f.name, antes)) {
            desfazer();
            throw ib::Error(QStringLiteral("O banco atual não pôde ser renomeado para %1; ele foi "
                                           "mantido como estava.")
                                .arg(antes));
        }
        movidos.append({f.name, antes});
        guardados << antes;
    }
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        if (!renomear(novos[i].name, arquivos[i].name)) {
            for (qsizetype j = 0; j < i; ++j) renomear(arquivos[j].name, novos[j].name);
            desfazer();
            throw ib::Error(QStringLiteral("O banco restaurado não pôde tomar o lugar de %1; o "
                                           "banco atual foi mantido como estava.")
                                .arg(arquivos[i].name));
        }
    }
    if (foraDeUso && !guardados.isEmpty()) foraDeUso->moveuPara(guardados.first());
    return guardados;
}
